#include <algorithm>

#include "graphics/fill-area.h"

namespace rgb_matrix {

void FillArea(Canvas* c, int64_t x, int64_t y, int64_t width, int64_t height,
              const Color& color) {
  const int64_t left = std::max<int64_t>(x, 0);
  const int64_t right = std::min<int64_t>(x + width, c->width());
  const int64_t top = std::max<int64_t>(y, 0);
  const int64_t bottom = std::min<int64_t>(y + height, c->height());
  for (int64_t row = top; row < bottom; ++row) {
    for (int64_t column = left; column < right; ++column) {
      c->SetPixel(static_cast<int>(column), static_cast<int>(row), color.r,
                  color.g, color.b);
    }
  }
}

void FillRect(Canvas* c, int x, int y, int width, int height,
              const Color& color) {
  FillArea(c, x, y, width, height, color);
}

}  // namespace rgb_matrix
