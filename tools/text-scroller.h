// One line of text on the panel, still or scrolling: every frame drawn on an
// offscreen canvas and swapped in at the frame boundary, the position taken
// from the time since the pass began, so that the speed does not depend on
// the refresh rate.
#ifndef TOOLS_TEXT_SCROLLER_H
#define TOOLS_TEXT_SCROLLER_H

#include <limits.h>

#include "graphics.h"
#include "led-matrix.h"
#include "text-source.h"

namespace tools {

struct ScrollSettings {
  // Pixels a second: > 0 right to left, < 0 left to right, 0 still at x.
  double speed = 30;
  int loops = -1;  // Passes across the display; -1: forever.
  rgb_matrix::Color color = rgb_matrix::Color(255, 255, 255);
  const rgb_matrix::Color* background = nullptr;
  const rgb_matrix::Color* outline = nullptr;
  int x = 0;        // Where still text starts.
  int y = INT_MIN;  // Top of the line; INT_MIN: centred.
  int spacing = 0;  // Extra pixels between letters.
};

// Until the loops are done or a stop signal. A changed file takes effect at
// once for still text, at the next pass for scrolling text.
// REQUIRES: `outline_font` is non-null when settings.outline is.
void ScrollText(rgb_matrix::RGBMatrix* matrix, const rgb_matrix::Font& font,
                const rgb_matrix::Font* outline_font, TextSource* source,
                const ScrollSettings& settings);

}  // namespace tools

#endif  // TOOLS_TEXT_SCROLLER_H
