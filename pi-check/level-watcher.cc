#include "level-watcher.h"

#include "register-probe.h"

namespace pi_check {

LevelWatcher::LevelWatcher(rgb_matrix::gpio_bits_t mask)
    : mask_(mask), thread_(&LevelWatcher::Watch, this) {
  // A new thread can take milliseconds to start on the emulator.
  while (!started_.load()) std::this_thread::yield();
}

LevelWatcher::~LevelWatcher() { Stop(); }

std::vector<rgb_matrix::gpio_bits_t> LevelWatcher::Stop() {
  running_.store(false);
  if (thread_.joinable()) thread_.join();
  return seen_;
}

void LevelWatcher::Watch() {
  seen_.reserve(kMaxChanges);
  while (running_.load(std::memory_order_relaxed) &&
         seen_.size() < kMaxChanges) {
    const rgb_matrix::gpio_bits_t levels = GpioLevels() & mask_;
    if (seen_.empty() || seen_.back() != levels) seen_.push_back(levels);
    started_.store(true, std::memory_order_relaxed);
  }
}

}  // namespace pi_check
