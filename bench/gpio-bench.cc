// The scan-out's write primitive against its floor: GPIO::SetBits and
// WriteMaskedBits on memory-only registers (pi accessors, no board) next to
// loops of the same volatile stores to the same word.
#include <benchmark/benchmark.h>

#include <stdlib.h>

#include "backend/bcm-registers.h"
#include "gpio.h"
#include "register-mapping.h"

namespace {

constexpr int kWritesPerIteration = 1024;

rgb_matrix::GPIO *InitializedGpio(int slowdown) {
  static rgb_matrix::GPIO *gpio = new rgb_matrix::GPIO();
  if (!gpio->Init(slowdown)) abort();
  return gpio;
}

// The floor's stores go to the very words SetBits writes: GPSET0 and
// GPCLR0 of the mapped (memory) GPIO block.
volatile uint32_t *FloorSetRegister() {
  InitializedGpio(0);
  return rgb_matrix::internal::s_GPIO_registers + rgb_matrix::internal::kGPSET0 / 4;
}
volatile uint32_t *FloorClearRegister() {
  InitializedGpio(0);
  return rgb_matrix::internal::s_GPIO_registers + rgb_matrix::internal::kGPCLR0 / 4;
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
  // A local copy, as the scan-out keeps one: a register store cannot alias
  // it, so its fields stay in registers.
  rgb_matrix::GPIO gpio = *InitializedGpio(state.range(0));
  const uint32_t *values = Values();
  for (auto _ : state) {
    for (int i = 0; i < kWritesPerIteration; ++i) gpio.SetBits(values[i]);
  }
  state.SetItemsProcessed(state.iterations() * kWritesPerIteration);
}
BENCHMARK(BM_SetBits)->Arg(0)->Arg(1)->Arg(2);

// The stores a slowdown asks for, as a loop: one store and `slowdown` more of
// the same word, the count known only at run time, as SetBits knows it.
void BM_SetBitsFloor(benchmark::State &state) {
  volatile uint32_t *reg = FloorSetRegister();
  const uint32_t *values = Values();
  const int stores = 1 + int(state.range(0));
  for (auto _ : state) {
    for (int i = 0; i < kWritesPerIteration; ++i) {
      const uint32_t value = values[i];
      for (int r = 0; r < stores; ++r) *reg = value;
    }
  }
  state.SetItemsProcessed(state.iterations() * kWritesPerIteration);
}
BENCHMARK(BM_SetBitsFloor)->Arg(0)->Arg(1)->Arg(2);

void BM_WriteMaskedBits(benchmark::State &state) {
  rgb_matrix::GPIO gpio = *InitializedGpio(0);
  const uint32_t *values = Values();
  for (auto _ : state) {
    for (int i = 0; i < kWritesPerIteration; ++i) gpio.WriteMaskedBits(values[i], 0xFFFF);
  }
  state.SetItemsProcessed(state.iterations() * kWritesPerIteration);
}
BENCHMARK(BM_WriteMaskedBits);

// Floor: one clear and one set store per call.
void BM_WriteMaskedBitsFloor(benchmark::State &state) {
  volatile uint32_t *clear = FloorClearRegister();
  volatile uint32_t *set = FloorSetRegister();
  const uint32_t *values = Values();
  for (auto _ : state) {
    for (int i = 0; i < kWritesPerIteration; ++i) {
      *clear = ~values[i] & 0xFFFF;
      *set = values[i] & 0xFFFF;
    }
  }
  state.SetItemsProcessed(state.iterations() * kWritesPerIteration);
}
BENCHMARK(BM_WriteMaskedBitsFloor);

}  // namespace
