// One glyph of a FreeType face in the form drawing reads.
#ifndef RGBMATRIX_GLYPH_RENDER_H
#define RGBMATRIX_GLYPH_RENDER_H

#include <ft2build.h>

#include <memory>
#include FT_FREETYPE_H

#include "graphics/glyph-set.h"

namespace rgb_matrix {

struct LibraryCloser {
  void operator()(FT_Library library) const { FT_Done_FreeType(library); }
};
struct FaceCloser {
  void operator()(FT_Face face) const { FT_Done_Face(face); }
};
using LibraryHandle = std::unique_ptr<FT_LibraryRec_, LibraryCloser>;
using FaceHandle = std::unique_ptr<FT_FaceRec_, FaceCloser>;

// False when FreeType cannot load the glyph, or renders it in a pixel mode
// no font of ours should produce (colour, LCD).
bool RenderGlyph(FT_Face face, FT_UInt glyph_index, Glyph* glyph);

}  // namespace rgb_matrix

#endif  // RGBMATRIX_GLYPH_RENDER_H
