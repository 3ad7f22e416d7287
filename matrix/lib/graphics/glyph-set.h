// A font's glyphs, rendered once: what drawing text reads.
#ifndef RGBMATRIX_GLYPH_SET_H
#define RGBMATRIX_GLYPH_SET_H

#include <stddef.h>
#include <stdint.h>

#include <unordered_map>
#include <vector>

namespace rgb_matrix {

// Offset from the pen on the baseline; dy grows downwards.
struct GlyphPoint {
  int dx;
  int dy;
};

struct Glyph {
  int advance = 0;
  // The bitmap's top-left pixel, from the pen: left columns to the right,
  // top rows above the baseline.
  int left = 0;
  int top = 0;
  int width = 0;
  int rows = 0;
  std::vector<uint8_t> coverage;  // rows x width, 0 blank .. 255 full
  std::vector<GlyphPoint> lit;    // the pixels of at least half coverage
};

class GlyphSet {
 public:
  GlyphSet(int height, int baseline) : height_(height), baseline_(baseline) {}

  int height() const { return height_; }
  int baseline() const { return baseline_; }

  // Null when the font has no glyph for the codepoint.
  const Glyph *Find(uint32_t codepoint) const {
    const auto found = index_.find(codepoint);
    return found == index_.end() ? nullptr : &glyphs_[found->second];
  }
  // What a missing codepoint shows; null when the font has nothing to show.
  const Glyph *default_glyph() const {
    return default_index_ < 0 ? nullptr : &glyphs_[default_index_];
  }
  // The glyph for codepoint, else the default.
  const Glyph *Resolve(uint32_t codepoint) const {
    const Glyph *glyph = Find(codepoint);
    return glyph ? glyph : default_glyph();
  }

  // Returns the glyph's index for MapCodepoint and SetDefault.
  int Add(Glyph glyph);
  void MapCodepoint(uint32_t codepoint, int glyph_index) {
    index_[codepoint] = glyph_index;
  }
  void SetDefault(int glyph_index) { default_index_ = glyph_index; }

  // The same font with every glyph replaced by transform(glyph).
  template <typename Transform>
  GlyphSet Transformed(Transform transform) const {
    GlyphSet result(*this);
    for (Glyph &glyph : result.glyphs_) glyph = transform(glyph);
    return result;
  }

 private:
  int height_;
  int baseline_;
  std::vector<Glyph> glyphs_;
  std::unordered_map<uint32_t, int> index_;
  int default_index_ = -1;
};

// Fills glyph.lit from glyph.coverage.
void CollectLitPoints(Glyph *glyph);

}  // namespace rgb_matrix

#endif  // RGBMATRIX_GLYPH_SET_H
