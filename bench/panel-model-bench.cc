// How fast the panel model decodes: one 64 x 128, 11-plane frame's register
// writes (slowdown 1, PWM pulser), recorded once on the emulated board and
// replayed into a panel over and over.
#include <benchmark/benchmark.h>

#include <stdlib.h>

#include <vector>

#include "backend/emulated/emulated-board.h"
#include "framebuffer-internal.h"
#include "gpio.h"
#include "panel-on-board.h"

namespace rgb_matrix {
namespace internal {
namespace {

constexpr int kRows = 64;
constexpr int kColumns = 128;

struct Event {
  bool pwm_low;
  RegisterWriteEvent write;  // unless pwm_low
  gpio_bits_t lines;         // if pwm_low
  uint64_t start_ns, end_ns;
};

class Recorder : public BoardObserver {
 public:
  void OnRegisterWrite(const RegisterWriteEvent &w) override {
    events.push_back({false, w, 0, 0, 0});
  }
  void OnPwmLow(gpio_bits_t lines, uint64_t start_ns, uint64_t end_ns) override {
    events.push_back({true, {}, lines, start_ns, end_ns});
  }
  std::vector<Event> events;
};

emulator::PanelConfig Panel() {
  emulator::PanelConfig config;
  config.rows = kRows;
  config.cols = kColumns;
  return config;
}

// One frame as the board saw it, after the bring-up and a first frame.
const std::vector<Event> &Frame(uint64_t *duration_ns) {
  static uint64_t duration = 0;
  static const std::vector<Event> *frame = [] {
    BoardDescription board = DescribePi(kPi3ModelBRevision);
    board.paced = false;
    EmulatedBoard::Configure(board);
    GPIO *io = new GPIO();
    if (!io->Init(1)) abort();
    Framebuffer::InitHardwareMapping("regular");
    PixelDesignatorMap *map = nullptr;
    Framebuffer *fb = new Framebuffer(kRows, kColumns, 1, 0, "RGB", false, &map);
    srand(1);
    for (int y = 0; y < kRows; ++y) {
      for (int x = 0; x < kColumns; ++x) {
        fb->SetPixel(x, y, rand() & 0xFF, rand() & 0xFF, rand() & 0xFF);
      }
    }
    Framebuffer::InitGPIO(io, kRows, 1, true, 130, 0, 0);
    fb->DumpToMatrix(io, 0);
    sOutputEnablePulser->WaitPulseFinished();
    Recorder recorder;
    EmulatedBoard::AddObserver(&recorder);
    const uint64_t start = EmulatedBoard::NowNanos();
    fb->DumpToMatrix(io, 0);
    sOutputEnablePulser->WaitPulseFinished();
    duration = EmulatedBoard::NowNanos() - start;
    EmulatedBoard::RemoveObserver(&recorder);
    return new std::vector<Event>(std::move(recorder.events));
  }();
  *duration_ns = duration;
  return *frame;
}

void BM_PanelModelDecode(benchmark::State &state) {
  uint64_t duration;
  const std::vector<Event> &frame = Frame(&duration);
  emulator::PanelOnBoard panel(Panel());
  size_t writes = 0;
  for (const Event &e : frame) writes += e.pwm_low ? 0 : 1;
  uint64_t offset = 0;
  for (auto _ : state) {
    offset += duration;  // Emulated time goes on from frame to frame.
    for (const Event &e : frame) {
      if (e.pwm_low) {
        panel.OnPwmLow(e.lines, e.start_ns + offset, e.end_ns + offset);
      } else {
        RegisterWriteEvent w = e.write;
        w.time_ns += offset;
        panel.OnRegisterWrite(w);
      }
    }
  }
  benchmark::DoNotOptimize(panel.panel().last_frame().light.data());
  state.SetItemsProcessed(state.iterations() * writes);
  state.counters["writes_per_frame"] = writes;
  state.counters["frames"] = panel.panel().frames_completed();
}
BENCHMARK(BM_PanelModelDecode)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace internal
}  // namespace rgb_matrix
