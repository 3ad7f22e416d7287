#include "swap-worker.h"

#include <chrono>

namespace rgbmatrix_python {

SwapWorker::SwapWorker(rgb_matrix::RGBMatrix* matrix)
    : matrix_(matrix), thread_(&SwapWorker::Run, this) {}

SwapWorker::~SwapWorker() {
  if (thread_.joinable()) thread_.join();
}

uint64_t SwapWorker::TryStart(rgb_matrix::FrameCanvas* canvas,
                              unsigned int fraction, int timeout_ms) {
  std::unique_lock<std::mutex> l(mutex_);
  if (!changed_.wait_for(l, std::chrono::milliseconds(timeout_ms),
                         [this] { return !pending_ || stopping_; }) ||
      stopping_) {
    return 0;
  }
  pending_ = true;
  abandoned_ = false;
  canvas_ = canvas;
  fraction_ = fraction;
  ++ticket_;
  changed_.notify_all();
  return ticket_;
}

bool SwapWorker::Wait(uint64_t ticket, int timeout_ms,
                      rgb_matrix::FrameCanvas** previous) {
  std::unique_lock<std::mutex> l(mutex_);
  if (!changed_.wait_for(l, std::chrono::milliseconds(timeout_ms),
                         [&] { return done_ >= ticket; })) {
    return false;
  }
  *previous = previous_;
  pending_ = false;
  changed_.notify_all();
  return true;
}

void SwapWorker::Abandon(uint64_t ticket) {
  std::lock_guard<std::mutex> l(mutex_);
  if (ticket != ticket_ || !pending_) return;
  if (done_ >= ticket) {
    pending_ = false;
  } else {
    abandoned_ = true;
  }
  changed_.notify_all();
}

void SwapWorker::Stop() {
  bool hurry;
  {
    std::lock_guard<std::mutex> l(mutex_);
    stopping_ = true;
    hurry = running_;
    changed_.notify_all();
  }
  // A second waiter resets the frame fraction to 1; the refresh thread then
  // wakes one waiter per frame, so both return within two frames.
  if (hurry) matrix_->SwapOnVSync(nullptr, 1);
  if (thread_.joinable()) thread_.join();
}

void SwapWorker::Run() {
  std::unique_lock<std::mutex> l(mutex_);
  for (;;) {
    changed_.wait(
        l, [this] { return stopping_ || (pending_ && done_ < ticket_); });
    if (stopping_) return;
    const uint64_t ticket = ticket_;
    running_ = true;
    rgb_matrix::FrameCanvas* canvas = canvas_;
    const unsigned int fraction = fraction_;
    l.unlock();
    rgb_matrix::FrameCanvas* previous = matrix_->SwapOnVSync(canvas, fraction);
    l.lock();
    running_ = false;
    previous_ = previous;
    done_ = ticket;
    if (abandoned_) pending_ = false;
    changed_.notify_all();
  }
}

}  // namespace rgbmatrix_python
