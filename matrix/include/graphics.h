// Plain colour record for bulk pixel writes.
#ifndef RGBMATRIX_GRAPHICS_H
#define RGBMATRIX_GRAPHICS_H

#include <stdint.h>

namespace rgb_matrix {

struct Color {
  Color() : r(0), g(0), b(0) {}
  Color(uint8_t rr, uint8_t gg, uint8_t bb) : r(rr), g(gg), b(bb) {}
  uint8_t r;
  uint8_t g;
  uint8_t b;
};

}  // namespace rgb_matrix

#endif  // RGBMATRIX_GRAPHICS_H
