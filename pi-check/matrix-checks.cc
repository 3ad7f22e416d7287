// A matrix as the demonstration programs make one, on the emulated Pi:
// created from flags, refreshed by its realtime thread, a canvas swapped in,
// deleted. No PWM here, hence --led-no-hardware-pulse; no user database in
// the initramfs, hence --led-no-drop-privs.
#include <time.h>

#include <memory>

#include "areas.h"
#include "capture.h"
#include "framebuffer-internal.h"
#include "led-matrix.h"
#include "level-watcher.h"
#include "panel-wiring.h"
#include "quiet.h"
#include "register-probe.h"

namespace pi_check {
namespace {

using rgb_matrix::FrameCanvas;
using rgb_matrix::gpio_bits_t;
using rgb_matrix::RGBMatrix;
using rgb_matrix::internal::Framebuffer;
using rgb_matrix::internal::HardwareMapping;

constexpr int kRowPairs = 32;

void SleepMilliseconds(long ms) {
  const timespec pause = {ms / 1000, (ms % 1000) * 1000 * 1000};
  nanosleep(&pause, nullptr);
}

// Distinct row pairs among the levels seen, and frames ended. Transient
// addresses (lines lowered before others rise) never show the last row
// pair, so entering it happens once per frame.
struct Refresh {
  int row_pairs = 0;
  int frames = 0;
};

Refresh Watched(const std::vector<gpio_bits_t>& seen, const HardwareMapping& h) {
  std::vector<bool> visited(kRowPairs, false);
  Refresh refresh;
  for (gpio_bits_t levels : seen) {
    const int row = RowPairOf(levels, h);
    if (!visited[row]) ++refresh.row_pairs;
    visited[row] = true;
    if (row == kRowPairs - 1) ++refresh.frames;
  }
  return refresh;
}

const char* MatrixRefreshesSwapsAndGoesDark(const Board&) {
  const char* flags[] = {"pi-check", "--led-rows=64", "--led-cols=128",
                         "--led-gpio-mapping=tarnwick_pinout", "--led-panel-type=FM6126A",
                         "--led-no-hardware-pulse", "--led-no-drop-privs",
                         "--led-slowdown-gpio=1", nullptr};
  int argc = sizeof(flags) / sizeof(flags[0]) - 1;
  char** argv = const_cast<char**>(flags);
  RGBMatrix* matrix = nullptr;
  const std::string said = Unexpected(CaptureStderr([&] {
    matrix = RGBMatrix::CreateFromFlags(&argc, &argv, nullptr, nullptr, true);
  }));
  if (matrix == nullptr) return Fail("CreateFromFlags gave null: %s", said.c_str());
  if (!said.empty()) return Fail("CreateFromFlags said: %s", said.c_str());
  if (argc != 1) return Fail("%d arguments left after the flags", argc);

  const HardwareMapping& h = *Framebuffer::hardware_mapping_;
  const gpio_bits_t address = AddressLines(h);
  matrix->SetPixel(10, 10, 255, 0, 0);
  LevelWatcher refreshing(address);
  SleepMilliseconds(1000);
  const Refresh refresh = Watched(refreshing.Stop(), h);
  if (refresh.row_pairs != kRowPairs || refresh.frames < 2) {
    return Fail("in one second the refresh selected %d row pairs and began %d frames",
                refresh.row_pairs, refresh.frames);
  }

  FrameCanvas* offscreen = matrix->CreateFrameCanvas();
  offscreen->Fill(0, 255, 0);
  const uint32_t start = rgb_matrix::GetMicrosecondCounter();
  FrameCanvas* previous = matrix->SwapOnVSync(offscreen);
  const uint32_t took = rgb_matrix::GetMicrosecondCounter() - start;
  if (previous == nullptr || previous == offscreen) return "SwapOnVSync did not give the old canvas back";
  if (took > 1000 * 1000) return Fail("SwapOnVSync took %u us", took);

  delete matrix;
  const gpio_bits_t dark = GpioLevels();
  const gpio_bits_t colours = ColourLines(h);
  if (dark & colours) return Fail("colour lines left high after delete: %08x", dark & colours);
  if (!(dark & h.output_enable)) return "output enable left active after delete";
  LevelWatcher stopped(address | colours | h.clock);
  SleepMilliseconds(100);
  if (stopped.Stop().size() != 1) return "the lines still change after delete";
  return nullptr;
}

}  // namespace

std::vector<Check> MatrixChecks() {
  return {
      {"RGBMatrix from flags: refreshes, swaps on vsync, stops on delete",
       MatrixRefreshesSwapsAndGoesDark},
  };
}

}  // namespace pi_check
