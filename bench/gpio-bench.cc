// The scan-out's write primitive against its floor: GPIO::SetBits and
// WriteMaskedBits on memory-only registers (pi accessors, no board) next to
// loops of the same volatile stores to the same word.
#include <benchmark/benchmark.h>

#include <stdlib.h>

#include "gpio.h"

namespace {

constexpr int kWritesPerIteration = 1024;

rgb_matrix::GPIO *InitializedGpio(int slowdown) {
  static rgb_matrix::GPIO *gpio = new rgb_matrix::GPIO();
  if (!gpio->Init(slowdown)) abort();
  return gpio;
}

// The floor's stores go to plain memory, like the library's in this build.
volatile uint32_t *FloorRegisters() {
  static volatile uint32_t words[16];
  return words;
}

// Words as the scan-out reads them from a frame: unknown to the compiler.
const uint32_t *Values() {
  static uint32_t *values = [] {
    uint32_t *v = new uint32_t[kWritesPerIteration];
    for (int i = 0; i < kWritesPerIteration; ++i) v[i] = 0x0F0F0F0Fu * (i % 7 + 1) + i;
    return v;
  }();
  benchmark::DoNotOptimize(values);
  return values;
}

void BM_SetBits(benchmark::State &state) {
  rgb_matrix::GPIO *gpio = InitializedGpio(state.range(0));
  const uint32_t *values = Values();
  for (auto _ : state) {
    for (int i = 0; i < kWritesPerIteration; ++i) gpio->SetBits(values[i]);
  }
  state.SetItemsProcessed(state.iterations() * kWritesPerIteration);
}
BENCHMARK(BM_SetBits)->Arg(0)->Arg(1);

void BM_VolatileStores(benchmark::State &state) {
  volatile uint32_t *reg = FloorRegisters();
  const uint32_t *values = Values();
  const int repeats = 1 + state.range(0);
  for (auto _ : state) {
    for (int i = 0; i < kWritesPerIteration; ++i) {
      for (int r = 0; r < repeats; ++r) *reg = values[i];
    }
  }
  state.SetItemsProcessed(state.iterations() * kWritesPerIteration);
}
BENCHMARK(BM_VolatileStores)->Arg(0)->Arg(1);

void BM_WriteMaskedBits(benchmark::State &state) {
  rgb_matrix::GPIO *gpio = InitializedGpio(0);
  const uint32_t *values = Values();
  for (auto _ : state) {
    for (int i = 0; i < kWritesPerIteration; ++i) gpio->WriteMaskedBits(values[i], 0xFFFF);
  }
  state.SetItemsProcessed(state.iterations() * kWritesPerIteration);
}
BENCHMARK(BM_WriteMaskedBits);

// Floor: one clear and one set store per call.
void BM_VolatileClearSetStores(benchmark::State &state) {
  volatile uint32_t *reg = FloorRegisters();
  const uint32_t *values = Values();
  for (auto _ : state) {
    for (int i = 0; i < kWritesPerIteration; ++i) {
      reg[0] = ~values[i] & 0xFFFF;
      reg[3] = values[i] & 0xFFFF;
    }
  }
  state.SetItemsProcessed(state.iterations() * kWritesPerIteration);
}
BENCHMARK(BM_VolatileClearSetStores);

}  // namespace
