// Drawing an LED picture in a terminal: two LEDs per character cell, the
// upper one as the foreground of an upper half block, the lower one as the
// background, both in 24-bit colour.
#ifndef EMULATOR_VIEWER_PICTURE_H
#define EMULATOR_VIEWER_PICTURE_H

#include <stdint.h>

#include <string>

namespace rgb_matrix {
namespace emulator {

// The smallest whole shrink factor that fits width x height LEDs into a
// terminal of `columns` x `lines` character cells (at least 1).
int ShrinkToFit(int width, int height, int columns, int lines);

// Appends to *out the escape sequences that draw `pixels` (width x height
// words 0x00RRGGBB, row by row) at the cursor, each `shrink` x `shrink`
// block of LEDs averaged into one cell half. Every line ends with the
// attributes reset and a newline.
void RenderHalfBlocks(const uint32_t* pixels, int width, int height, int shrink,
                      std::string* out);

}  // namespace emulator
}  // namespace rgb_matrix

#endif  // EMULATOR_VIEWER_PICTURE_H
