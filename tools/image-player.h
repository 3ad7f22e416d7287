// Shows fitted images in turn: stills for a while, animations at their own
// frame delays, each frame swapped onto the panel at the next frame
// boundary after it is due.
#ifndef TOOLS_IMAGE_PLAYER_H
#define TOOLS_IMAGE_PLAYER_H

#include <stdint.h>

#include <vector>

#include "image-loading.h"
#include "led-matrix.h"

namespace tools {

// Frames beyond either bound are not kept as canvases but written into one
// of two canvases just before they are shown. 400 stays below the count
// at which the library warns about many canvases.
constexpr size_t kMaxCanvasBytes = size_t{64} << 20;
constexpr size_t kMaxCanvases = 400;

struct ShowSettings {
  int64_t still_ns = 5000000000LL;  // --wait
  int loops = -1;                   // Passes over all files; -1: forever.
  int frame_delay_ms = -1;          // Overrides the animations' own.
  int64_t time_limit_ns = -1;       // The whole show; -1: none.
};

// Returns when the loops are done, the time limit passed or a stop signal
// came, with the last frame still on the panel. REQUIRES: every entry of
// `images` has at least one frame.
void ShowImages(rgb_matrix::RGBMatrix* matrix,
                const std::vector<std::vector<ImageFrame>>& images,
                const ShowSettings& settings);

}  // namespace tools

#endif  // TOOLS_IMAGE_PLAYER_H
