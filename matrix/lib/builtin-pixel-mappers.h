// The mappers every process has in its registry.
#ifndef RGBMATRIX_BUILTIN_PIXEL_MAPPERS_H
#define RGBMATRIX_BUILTIN_PIXEL_MAPPERS_H

#include <vector>

#include "pixel-mapper.h"

namespace rgb_matrix {
namespace internal {

// New instances of "Rotate", "U-mapper", "V-mapper" and "Mirror", in this
// order, with their initial configuration. The caller keeps them forever.
std::vector<PixelMapper*> CreateBuiltinPixelMappers();

}  // namespace internal
}  // namespace rgb_matrix

#endif  // RGBMATRIX_BUILTIN_PIXEL_MAPPERS_H
