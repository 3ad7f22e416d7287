// Every format but WebP: GraphicsMagick's C interface, which reports errors
// in a returned record rather than by throwing.
#ifndef TOOLS_MAGICK_DECODER_H
#define TOOLS_MAGICK_DECODER_H

#include <stddef.h>
#include <stdint.h>

#include <string>
#include <vector>

#include "image-loading.h"

namespace tools {

bool DecodeWithMagick(const uint8_t* data, size_t size, const FitBox& box,
                      std::vector<ImageFrame>* frames, std::string* error);

// Once per process, before any other GraphicsMagick call: the library, its
// limits, and no access of its own to files, programs or URLs.
void InitializeMagickOnce();

}  // namespace tools

#endif  // TOOLS_MAGICK_DECODER_H
