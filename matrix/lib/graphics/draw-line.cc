// Bresenham's line, walked only where it crosses the canvas.
#include <stdint.h>

#include <algorithm>
#include <utility>

#include "graphics.h"

namespace rgb_matrix {

void DrawLine(Canvas* c, int x0, int y0, int x1, int y1, const Color& color) {
  const bool steep = std::abs(int64_t{y1} - y0) > std::abs(int64_t{x1} - x0);
  // Along the major axis from its lower end, so that a line and its reverse
  // light the same pixels.
  int64_t major0 = steep ? y0 : x0, minor0 = steep ? x0 : y0;
  int64_t major1 = steep ? y1 : x1, minor1 = steep ? x1 : y1;
  if (major0 > major1) {
    std::swap(major0, major1);
    std::swap(minor0, minor1);
  }
  const int64_t major_limit = steep ? c->height() : c->width();
  const int64_t minor_limit = steep ? c->width() : c->height();
  const int64_t first = std::max<int64_t>(major0, 0);
  const int64_t last = std::min<int64_t>(major1, major_limit - 1);
  if (first > last) return;

  // The minor coordinate i steps in is minor0 + step * (i * climb / run)
  // rounded to nearest, halves towards minor0: Bresenham's choice. Kept as
  // quotient and remainder, which stay within 64 bits for any int ends.
  const uint64_t run = static_cast<uint64_t>(major1 - major0);
  const int64_t step = minor1 < minor0 ? -1 : 1;
  const uint64_t climb = static_cast<uint64_t>(std::abs(minor1 - minor0));
  const uint64_t skipped = static_cast<uint64_t>(first - major0);
  uint64_t quotient = run == 0 ? 0 : skipped * climb / run;
  uint64_t remainder = run == 0 ? 0 : skipped * climb % run;
  for (int64_t major = first; major <= last; ++major) {
    const uint64_t offset = quotient + (2 * remainder > run ? 1 : 0);
    const int64_t minor = minor0 + step * static_cast<int64_t>(offset);
    if (minor >= 0 && minor < minor_limit) {
      const int x = static_cast<int>(steep ? minor : major);
      const int y = static_cast<int>(steep ? major : minor);
      c->SetPixel(x, y, color.r, color.g, color.b);
    }
    remainder += climb;
    if (remainder >= run && run != 0) {
      remainder -= run;
      ++quotient;
    }
  }
}

}  // namespace rgb_matrix
