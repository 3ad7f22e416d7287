// Framebuffer::DumpToMatrix: one frame from the bit planes to the panels.
#include <algorithm>

#include "chain-color-bits.h"
#include "framebuffer-internal.h"
#include "gpio.h"
#include "row-address-setter.h"

namespace rgb_matrix {
namespace internal {
namespace {

// Interlaced order: the even row pairs, then the odd ones. With an odd count
// the even ones are one more, so every row pair is visited exactly once.
inline int InterlacedRow(int row_loop, int double_rows) {
  const int evens = (double_rows + 1) / 2;
  return row_loop < evens ? row_loop * 2 : (row_loop - evens) * 2 + 1;
}

}  // namespace

void Framebuffer::DumpToMatrix(GPIO *io, int pwm_low_bit) {
  const HardwareMapping &h = *hardware_mapping_;
  // Locals, so that the register stores cannot be assumed to change them.
  const gpio_bits_t clock = h.clock;
  const gpio_bits_t strobe = h.strobe;
  // Chains not in use never see their colour bits, whatever the buffer has.
  const gpio_bits_t color_clk_mask = ColorBitsOfChains(h, parallel_) | clock;
  const int start_bit = std::max(pwm_low_bit, kBitPlanes - pwm_bits_);
  const int columns = columns_;

  for (int row_loop = 0; row_loop < double_rows_; ++row_loop) {
    const int d_row =
        scan_mode_ == 1 ? InterlacedRow(row_loop, double_rows_) : row_loop;
    for (int b = start_bit; b < kBitPlanes; ++b) {
      const gpio_bits_t *row_data = ValueAt(d_row, 0, b);
      // Stored words never hold the clock bit: each masked write pulls the
      // clock low along with the colour levels, SetBits makes the edge.
      for (int col = 0; col < columns; ++col) {
        io->WriteMaskedBits(row_data[col], color_clk_mask);
        io->SetBits(clock);
      }
      io->ClearBits(color_clk_mask);
      // The previous plane is still lit from its latch; wait before
      // latching this one over it or moving the row.
      sOutputEnablePulser->WaitPulseFinished();
      row_setter_->SetRowAddress(io, d_row);
      io->SetBits(strobe);
      io->ClearBits(strobe);
      sOutputEnablePulser->SendPulse(b);
    }
  }
}

}  // namespace internal
}  // namespace rgb_matrix
