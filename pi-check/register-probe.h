// The checks' own view of the SoC's registers, mapped through /dev/mem apart
// from the library, so that what the library did is compared with what the
// board shows.
#ifndef PI_CHECK_REGISTER_PROBE_H
#define PI_CHECK_REGISTER_PROBE_H

#include <stdint.h>
#include <sys/types.h>

#include "backend/bcm-registers.h"

namespace pi_check {

// Pi 2 and Pi 3, the boards QEMU emulates here.
constexpr off_t kPeripheralBase = 0x3F000000;

// One 4096-byte register block at a physical address; null on failure.
volatile uint32_t* MapPhysicalBlock(off_t address);

// A register of a block of the library's table, at its byte offset.
// REQUIRES: the block can be mapped (checked by the first check using it).
uint32_t ProbeRead(rgb_matrix::internal::RegisterBlock block, uint32_t offset);
void ProbeWrite(rgb_matrix::internal::RegisterBlock block, uint32_t offset,
                uint32_t value);

inline uint32_t GpioLevels() {
  return ProbeRead(rgb_matrix::internal::RegisterBlock::kGpio,
                   rgb_matrix::internal::kGPLEV0);
}

// The 3-bit function-select code of a GPIO line (0 input, 1 output).
uint32_t GpioFunction(int line);

}  // namespace pi_check

#endif  // PI_CHECK_REGISTER_PROBE_H
