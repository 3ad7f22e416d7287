#include "support/pixel-canvas.h"

namespace rgb_matrix {
namespace test {

PixelCanvas::PixelCanvas(int width, int height)
    : width_(width),
      height_(height),
      pixels_(static_cast<size_t>(width) * height) {}

void PixelCanvas::SetPixel(int x, int y, uint8_t red, uint8_t green,
                           uint8_t blue) {
  if (x < 0 || x >= width_ || y < 0 || y >= height_) return;
  pixels_[Index(x, y)] = Color(red, green, blue);
}

void PixelCanvas::Fill(uint8_t red, uint8_t green, uint8_t blue) {
  pixels_.assign(pixels_.size(), Color(red, green, blue));
}

bool PixelCanvas::Lit(int x, int y) const {
  const Color c = At(x, y);
  return c.r || c.g || c.b;
}

std::string PixelCanvas::Art() const {
  std::string art;
  for (int y = 0; y < height_; ++y) {
    for (int x = 0; x < width_; ++x) art += Lit(x, y) ? '#' : '.';
    art += '\n';
  }
  return art;
}

std::string Rows(const std::vector<std::string>& rows) {
  std::string art;
  for (const std::string& row : rows) art += row + '\n';
  return art;
}

}  // namespace test
}  // namespace rgb_matrix
