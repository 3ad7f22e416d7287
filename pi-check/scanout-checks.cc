// One full frame through Framebuffer::DumpToMatrix on the demo panel
// (64 x 128, direct row addressing), with the timer pulser.
#include <memory>

#include "areas.h"
#include "capture.h"
#include "framebuffer-internal.h"
#include "level-watcher.h"
#include "panel-wiring.h"
#include "quiet.h"
#include "register-probe.h"

namespace pi_check {
namespace {

using rgb_matrix::GPIO;
using rgb_matrix::gpio_bits_t;
using rgb_matrix::internal::Framebuffer;
using rgb_matrix::internal::HardwareMapping;
using rgb_matrix::internal::PixelDesignatorMap;

constexpr int kRows = 64;
constexpr int kColumns = 128;
constexpr int kRowPairs = kRows / 2;
constexpr int kLsbNanos = 130;

// Address changes lower lines before raising others, so the watcher may
// catch a transient address; it is never one not visited yet, which keeps
// the order in which row pairs are first seen exact.
const char* RowPairsInOrder(const std::vector<gpio_bits_t>& seen, const HardwareMapping& h) {
  std::vector<bool> visited(kRowPairs, false);
  int next = 0;
  for (gpio_bits_t levels : seen) {
    const int row = RowPairOf(levels, h);
    if (visited[row]) continue;
    if (row != next) return Fail("row pair %d was selected before row pair %d", row, next);
    visited[row] = true;
    ++next;
  }
  if (next != kRowPairs) return Fail("only row pairs 0..%d were selected", next - 1);
  return nullptr;
}

const char* FrameScansOut(const Board&) {
  GPIO io;
  if (const char* why = InitQuietly(&io, 1)) return why;
  Framebuffer::InitHardwareMapping("tarnwick_pinout");
  const HardwareMapping& h = *Framebuffer::hardware_mapping_;
  const std::string said = CaptureStderr(
      [&] { Framebuffer::InitGPIO(&io, kRows, 1, false, kLsbNanos, 0, 0); });
  if (!said.empty()) return Fail("InitGPIO said: %s", said.c_str());
  PixelDesignatorMap* map = nullptr;
  Framebuffer frame(kRows, kColumns, 1, 0, "RGB", false, &map);
  std::unique_ptr<PixelDesignatorMap> owned_map(map);
  frame.Fill(255, 255, 255);

  const gpio_bits_t address = AddressLines(h);
  io.ClearBits(address);
  LevelWatcher watch(address);
  const uint32_t start = rgb_matrix::GetMicrosecondCounter();
  frame.DumpToMatrix(&io, 0);
  rgb_matrix::internal::sOutputEnablePulser->WaitPulseFinished();
  const uint32_t took = rgb_matrix::GetMicrosecondCounter() - start;
  if (const char* why = RowPairsInOrder(watch.Stop(), h)) return why;

  // Every row pair lights each of the 11 planes once, one after the other.
  const uint32_t lit = kRowPairs * ((1 << 11) - 1) * kLsbNanos / 1000;
  if (took < lit) return Fail("the frame took %u us, less than its %u us of light", took, lit);
  const gpio_bits_t levels = GpioLevels();
  const gpio_bits_t low = h.clock | h.strobe | ColourLines(h);
  if (levels & low) return Fail("colour, clock or strobe lines left high: %08x", levels & low);
  if (!(levels & h.output_enable)) return "output enable left active";
  if (RowPairOf(levels, h) != kRowPairs - 1) {
    return Fail("row pair %d selected at the end", RowPairOf(levels, h));
  }
  return nullptr;
}

}  // namespace

std::vector<Check> ScanOutChecks() {
  return {
      {"DumpToMatrix: a full frame, row pairs in order, lines at rest", FrameScansOut},
  };
}

}  // namespace pi_check
