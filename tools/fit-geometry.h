// Where a picture scaled to fit the display lands on it.
#ifndef TOOLS_FIT_GEOMETRY_H
#define TOOLS_FIT_GEOMETRY_H

namespace tools {

enum class Fit {
  kContain,  // All of the picture, as large as fits.
  kCover,    // All of the display, the picture cut at its sides.
  kNone,     // Pixel for pixel.
};

struct FitBox {
  int width = 0;  // The display.
  int height = 0;
  Fit fit = Fit::kContain;
  bool center = false;  // Else at the top-left corner.
};

// The display rectangle [x0, x1) x [y0, y1) that a `width` x `height`
// picture fitted into `box` covers, before clipping to the display.
// REQUIRES: width, height and the box's size are positive.
struct Placement {
  int x0, y0, x1, y1;
};
Placement PlacePicture(double width, double height, const FitBox& box);

}  // namespace tools

#endif  // TOOLS_FIT_GEOMETRY_H
