#include "fit-geometry.h"

#include <math.h>

#include <algorithm>

namespace tools {
namespace {

double Scale(double width, double height, const FitBox& box) {
  const double across = box.width / width;
  const double down = box.height / height;
  switch (box.fit) {
    case Fit::kContain:
      return std::min(across, down);
    case Fit::kCover:
      return std::max(across, down);
    case Fit::kNone:
      break;
  }
  return 1.0;
}

// At least one pixel; at most 2^30, so that sums stay within int.
int ScaledLength(double length, double scale) {
  return int(std::max(1.0, std::min(round(length * scale), 1073741824.0)));
}

}  // namespace

Placement PlacePicture(double width, double height, const FitBox& box) {
  const double scale = Scale(width, height, box);
  const int w = ScaledLength(width, scale);
  const int h = ScaledLength(height, scale);
  const int x = box.center ? (box.width - w) / 2 : 0;
  const int y = box.center ? (box.height - h) / 2 : 0;
  return {x, y, x + w, y + h};
}

}  // namespace tools
