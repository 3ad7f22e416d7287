// Framebuffer hot paths, each beside its floor: the least work any
// implementation of the same frame layout must do.
#include <benchmark/benchmark.h>
#include <string.h>

#include <vector>

#include "color-mapping.h"
#include "framebuffer-internal.h"

namespace rgb_matrix {
namespace internal {
namespace {

constexpr int kRows = 64;
constexpr int kColumns = 128;
constexpr int kPlanes = Framebuffer::kBitPlanes;

struct Frame {
  Frame() {
    Framebuffer::InitHardwareMapping("regular");
    frame = new Framebuffer(kRows, kColumns, 1, 0, "RGB", false, &map);
    frame->Serialize(&data, &bytes);
  }
  ~Frame() {
    delete frame;
    delete map;
  }
  size_t words() const { return bytes / sizeof(gpio_bits_t); }

  PixelDesignatorMap *map = nullptr;
  Framebuffer *frame = nullptr;
  const char *data = nullptr;
  size_t bytes = 0;
};

void BM_Clear(benchmark::State &state) {
  Frame f;
  for (auto _ : state) {
    f.frame->Clear();
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * f.bytes);
}
BENCHMARK(BM_Clear);

void BM_ClearFloor(benchmark::State &state) {
  Frame f;
  std::vector<gpio_bits_t> buffer(f.words());
  for (auto _ : state) {
    memset(buffer.data(), 0, f.bytes);
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * f.bytes);
}
BENCHMARK(BM_ClearFloor);

void BM_Fill(benchmark::State &state) {
  Frame f;
  uint8_t level = 0;
  for (auto _ : state) {
    f.frame->Fill(level, 255 - level, level / 2);
    ++level;
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * f.bytes);
}
BENCHMARK(BM_Fill);

void BM_FillFloor(benchmark::State &state) {
  Frame f;
  std::vector<gpio_bits_t> buffer(f.words());
  gpio_bits_t *words = buffer.data();
  const size_t count = buffer.size();
  gpio_bits_t value = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(value);
    for (size_t i = 0; i < count; ++i) words[i] = value;
    ++value;
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * f.bytes);
}
BENCHMARK(BM_FillFloor);

void BM_SetPixel(benchmark::State &state) {
  Frame f;
  Framebuffer *frame = f.frame;
  for (auto _ : state) {
    for (int y = 0; y < kRows; ++y) {
      for (int x = 0; x < kColumns; ++x) {
        frame->SetPixel(x, y, x, y, x + y);
      }
    }
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * kRows * kColumns);
}
BENCHMARK(BM_SetPixel);

// Designator lookup, CIE lookup at full brightness, and the read-modify-write
// of all 11 planes: the same work without the interface around it.
void BM_SetPixelFloor(benchmark::State &state) {
  Frame f;
  std::vector<gpio_bits_t> buffer(f.words());
  gpio_bits_t *const planes = buffer.data();
  const ColorLookup &lookup = CIE1931LookupTable()[99];
  PixelDesignatorMap *map = f.map;
  // A frame's width is known only at run time.
  static volatile size_t runtime_columns = kColumns;
  const size_t stride = runtime_columns;
  for (auto _ : state) {
    for (int y = 0; y < kRows; ++y) {
      for (int x = 0; x < kColumns; ++x) {
        const PixelDesignator *d = map->get(x, y);
        const uint16_t red = lookup.color[static_cast<uint8_t>(x)];
        const uint16_t green = lookup.color[static_cast<uint8_t>(y)];
        const uint16_t blue = lookup.color[static_cast<uint8_t>(x + y)];
        const gpio_bits_t r_bit = d->r_bit, g_bit = d->g_bit, b_bit = d->b_bit;
        const gpio_bits_t keep = d->mask;
        gpio_bits_t *word = planes + d->gpio_word;
        for (int p = 0; p < kPlanes; ++p) {
          const gpio_bits_t bits =
              (r_bit & -static_cast<gpio_bits_t>((red >> p) & 1)) |
              (g_bit & -static_cast<gpio_bits_t>((green >> p) & 1)) |
              (b_bit & -static_cast<gpio_bits_t>((blue >> p) & 1));
          *word = (*word & keep) | bits;
          word += stride;
        }
      }
    }
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * kRows * kColumns);
}
BENCHMARK(BM_SetPixelFloor);

}  // namespace
}  // namespace internal
}  // namespace rgb_matrix
