#include "panel-wiring.h"

#include <string.h>

namespace pi_check {

using rgb_matrix::gpio_bits_t;
using rgb_matrix::internal::HardwareMapping;
using rgb_matrix::internal::matrix_hardware_mappings;

const HardwareMapping& DemoWiring() {
  const HardwareMapping* h = matrix_hardware_mappings;
  while (h->name != nullptr && strcmp(h->name, "tarnwick_pinout") != 0) ++h;
  return *h;
}

gpio_bits_t AddressLines(const HardwareMapping& h) {
  return h.a | h.b | h.c | h.d | h.e;
}

gpio_bits_t ColourLines(const HardwareMapping& h) {
  return h.p0_r1 | h.p0_g1 | h.p0_b1 | h.p0_r2 | h.p0_g2 | h.p0_b2;
}

gpio_bits_t PanelLines(const HardwareMapping& h) {
  return h.output_enable | h.clock | h.strobe | AddressLines(h) |
         ColourLines(h);
}

int RowPairOf(gpio_bits_t levels, const HardwareMapping& h) {
  const gpio_bits_t lines[] = {h.a, h.b, h.c, h.d, h.e};
  int row = 0;
  for (int bit = 0; bit < 5; ++bit) {
    if (levels & lines[bit]) row |= 1 << bit;
  }
  return row;
}

}  // namespace pi_check
