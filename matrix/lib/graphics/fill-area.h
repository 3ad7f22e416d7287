// Rectangle fill in 64-bit coordinates, for callers whose sums leave int.
#ifndef RGBMATRIX_FILL_AREA_H
#define RGBMATRIX_FILL_AREA_H

#include <stdint.h>

#include "graphics.h"

namespace rgb_matrix {

void FillArea(Canvas* c, int64_t x, int64_t y, int64_t width, int64_t height,
              const Color& color);

}  // namespace rgb_matrix

#endif  // RGBMATRIX_FILL_AREA_H
