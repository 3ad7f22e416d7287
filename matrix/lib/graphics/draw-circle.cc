// Midpoint circle. Its pixel on column dx of the octants beside the vertical
// axis is the nearest to the true circle, round(sqrt(r^2 - dx^2)); the other
// octants mirror it. Evaluated per canvas column and row, a circle of any
// size costs the canvas's width and height, not its radius.
#include <math.h>
#include <stdint.h>

#include <algorithm>
#include <initializer_list>

#include "graphics.h"

namespace rgb_matrix {
namespace {

// round(sqrt(n)) for 0 <= n < 2^62; never a tie, since n is whole.
int64_t RoundedRoot(int64_t n) {
  int64_t root = static_cast<int64_t>(sqrt(static_cast<double>(n)));
  while (root * root > n) --root;
  while ((root + 1) * (root + 1) <= n) ++root;
  return n - root * root > root ? root + 1 : root;
}

}  // namespace

void DrawCircle(Canvas* c, int x, int y, int radius, const Color& color) {
  if (radius < 0) return;
  const int64_t width = c->width();
  const int64_t height = c->height();
  const int64_t r = radius;
  auto plot = [&](int64_t px, int64_t py) {
    if (px >= 0 && px < width && py >= 0 && py < height) {
      c->SetPixel(static_cast<int>(px), static_cast<int>(py), color.r, color.g,
                  color.b);
    }
  };
  // Each canvas line within the radius of the centre along one axis holds
  // the two pixels at +-round(sqrt(r^2 - d^2)) across it.
  auto walk = [&](int64_t center, int64_t other_center, int64_t limit,
                  bool lines_are_rows) {
    for (int64_t line = std::max<int64_t>(0, center - r);
         line <= std::min<int64_t>(limit - 1, center + r); ++line) {
      const int64_t along = std::abs(line - center);
      const int64_t across = RoundedRoot(r * r - along * along);
      if (along > across) continue;
      for (const int64_t side :
           {other_center - across, other_center + across}) {
        if (lines_are_rows) {
          plot(side, line);
        } else {
          plot(line, side);
        }
      }
    }
  };
  walk(x, y, width, false);
  walk(y, x, height, true);
}

}  // namespace rgb_matrix
