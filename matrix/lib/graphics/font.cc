#include <utility>

#include "graphics.h"
#include "graphics/glyph-set.h"

namespace rgb_matrix {

Font::Font() = default;
Font::~Font() = default;

int Font::height() const { return glyphs_ ? glyphs_->height() : 0; }

int Font::baseline() const { return glyphs_ ? glyphs_->baseline() : 0; }

int Font::CharacterWidth(uint32_t unicode_codepoint) const {
  const Glyph* glyph = glyphs_ ? glyphs_->Find(unicode_codepoint) : nullptr;
  return glyph ? glyph->advance : -1;
}

bool Font::Adopt(std::unique_ptr<GlyphSet> glyphs) {
  if (!glyphs) return false;
  glyphs_ = std::move(glyphs);
  return true;
}

}  // namespace rgb_matrix
