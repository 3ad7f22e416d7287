#include "graphics/glyph-set.h"

#include <utility>

namespace rgb_matrix {

int GlyphSet::Add(Glyph glyph) {
  glyphs_.push_back(std::move(glyph));
  return static_cast<int>(glyphs_.size() - 1);
}

void CollectLitPoints(Glyph *glyph) {
  glyph->lit.clear();
  for (int row = 0; row < glyph->rows; ++row) {
    for (int column = 0; column < glyph->width; ++column) {
      if (glyph->coverage[static_cast<size_t>(row) * glyph->width + column] >= 128) {
        glyph->lit.push_back({glyph->left + column, row - glyph->top});
      }
    }
  }
}

}  // namespace rgb_matrix
