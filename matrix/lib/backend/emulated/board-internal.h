// What the emulated board's register model and its platform files share.
#ifndef RGBMATRIX_BACKEND_EMULATED_BOARD_INTERNAL_H
#define RGBMATRIX_BACKEND_EMULATED_BOARD_INTERNAL_H

#include <stdint.h>

#include <mutex>

#include "backend/bcm-registers.h"
#include "backend/emulated/emulated-board.h"

namespace rgb_matrix {
namespace internal {
namespace emulated {

// Sets up the default board (a Pi 3, full access) unless one was configured.
void EnsureConfigured();

// Advances emulated time by `nanos` (pacing against real time if asked);
// gives the time after it.
uint64_t Spend(uint64_t nanos);

// The block's storage; what a mapping of it hands out.
volatile uint32_t *BlockStorage(RegisterBlock block);

// Physical peripheral base of the SoC of a board with this revision code; 0
// for a SoC whose register blocks are elsewhere (a Raspberry Pi 5).
uint64_t PeripheralBaseOf(uint32_t revision);

// Description and file state; hold FilesMutex() while using them.
std::mutex &FilesMutex();
BoardDescription &MutableDescription();
std::vector<FileWrite> &MutableFileWrites();

void RecordBusyWait(long nanos, uint32_t iterations);
void ResetPlatformState();

}  // namespace emulated
}  // namespace internal
}  // namespace rgb_matrix

#endif  // RGBMATRIX_BACKEND_EMULATED_BOARD_INTERNAL_H
