#include "viewer-picture.h"

#include <stdio.h>

namespace rgb_matrix {
namespace emulator {
namespace {
constexpr char kUpperHalfBlock[] = "\xe2\x96\x80";  // U+2580

// Average of the LEDs in one shrink x shrink block; black outside the frame.
uint32_t BlockColor(const uint32_t* pixels, int width, int height, int shrink,
                    int bx, int by) {
  unsigned r = 0, g = 0, b = 0, n = 0;
  for (int y = by * shrink; y < (by + 1) * shrink && y < height; ++y) {
    for (int x = bx * shrink; x < (bx + 1) * shrink && x < width; ++x) {
      const uint32_t p = pixels[static_cast<size_t>(y) * width + x];
      r += (p >> 16) & 0xff;
      g += (p >> 8) & 0xff;
      b += p & 0xff;
      ++n;
    }
  }
  if (n == 0) return 0;
  return ((r / n) << 16) | ((g / n) << 8) | (b / n);
}

void AppendColor(const char* layer, uint32_t c, std::string* out) {
  char buffer[32];
  const int n = snprintf(buffer, sizeof(buffer), "\x1b[%s;2;%u;%u;%um", layer,
                         (c >> 16) & 0xff, (c >> 8) & 0xff, c & 0xff);
  out->append(buffer, n);
}
}  // namespace

int ShrinkToFit(int width, int height, int columns, int lines) {
  int shrink = 1;
  while ((width + shrink - 1) / shrink > columns ||
         (height + 2 * shrink - 1) / (2 * shrink) > lines) {
    ++shrink;
    if (shrink >= width && shrink >= height) break;
  }
  return shrink;
}

void RenderHalfBlocks(const uint32_t* pixels, int width, int height, int shrink,
                      std::string* out) {
  if (shrink < 1) shrink = 1;
  const int cells_x = (width + shrink - 1) / shrink;
  const int blocks_y = (height + shrink - 1) / shrink;
  for (int cy = 0; cy < blocks_y; cy += 2) {
    // Colours are only sent when they change from the cell before.
    uint32_t fg = ~0u, bg = ~0u;
    for (int cx = 0; cx < cells_x; ++cx) {
      const uint32_t top = BlockColor(pixels, width, height, shrink, cx, cy);
      const uint32_t bottom =
          BlockColor(pixels, width, height, shrink, cx, cy + 1);
      if (top != fg) AppendColor("38", fg = top, out);
      if (bottom != bg) AppendColor("48", bg = bottom, out);
      out->append(kUpperHalfBlock);
    }
    out->append("\x1b[0m\n");
  }
}

}  // namespace emulator
}  // namespace rgb_matrix
