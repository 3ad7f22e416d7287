// Font::Outline: the ring of pixels around each glyph.
#include <stdio.h>

#include <memory>

#include "graphics.h"
#include "graphics/glyph-set.h"

namespace rgb_matrix {
namespace {

// The pixels next to a lit one (diagonals included) that are not lit
// themselves; the bitmap grows by one on every side.
Glyph Ring(const Glyph& glyph) {
  Glyph ring;
  ring.advance = glyph.advance;
  ring.left = glyph.left - 1;
  ring.top = glyph.top + 1;
  ring.width = glyph.width + 2;
  ring.rows = glyph.rows + 2;
  auto lit = [&glyph](int row, int column) {
    return row >= 0 && row < glyph.rows && column >= 0 &&
           column < glyph.width &&
           glyph.coverage[static_cast<size_t>(row) * glyph.width + column] >=
               128;
  };
  ring.coverage.assign(static_cast<size_t>(ring.width) * ring.rows, 0);
  for (int row = 0; row < ring.rows; ++row) {
    for (int column = 0; column < ring.width; ++column) {
      // (row - 1, column - 1) in the glyph's own bitmap.
      if (lit(row - 1, column - 1)) continue;
      bool touches = false;
      for (int dy = -2; dy <= 0 && !touches; ++dy) {
        for (int dx = -2; dx <= 0 && !touches; ++dx)
          touches = lit(row + dy, column + dx);
      }
      if (touches)
        ring.coverage[static_cast<size_t>(row) * ring.width + column] = 255;
    }
  }
  CollectLitPoints(&ring);
  return ring;
}

}  // namespace

bool Font::Outline(Font* into) const {
  if (!glyphs_) {
    fprintf(stderr, "Outline: the font is not loaded\n");
    return false;
  }
  return into->Adopt(glyphs_->Transformed(Ring));
}

}  // namespace rgb_matrix
