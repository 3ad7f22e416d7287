// A canvas that is only memory: what drawing code wrote, pixel by pixel.
#ifndef RGBMATRIX_TESTS_SUPPORT_PIXEL_CANVAS_H
#define RGBMATRIX_TESTS_SUPPORT_PIXEL_CANVAS_H

#include <stdint.h>

#include <string>
#include <vector>

#include "canvas.h"
#include "graphics.h"

namespace rgb_matrix {
namespace test {

class PixelCanvas : public Canvas {
 public:
  PixelCanvas(int width, int height);

  int width() const override { return width_; }
  int height() const override { return height_; }
  void SetPixel(int x, int y, uint8_t red, uint8_t green,
                uint8_t blue) override;
  void Clear() override { Fill(0, 0, 0); }
  void Fill(uint8_t red, uint8_t green, uint8_t blue) override;

  Color At(int x, int y) const { return pixels_[Index(x, y)]; }
  bool Lit(int x, int y) const;
  // One line per row: '#' where a pixel is not black, '.' where it is.
  std::string Art() const;

 private:
  size_t Index(int x, int y) const {
    return static_cast<size_t>(y) * width_ + x;
  }

  int width_;
  int height_;
  std::vector<Color> pixels_;
};

// Art's form of a picture given as rows.
std::string Rows(const std::vector<std::string>& rows);

}  // namespace test
}  // namespace rgb_matrix

#endif  // RGBMATRIX_TESTS_SUPPORT_PIXEL_CANVAS_H
