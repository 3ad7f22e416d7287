#include "panel-face.h"

#include <algorithm>

#include "multiplex-mappers-internal.h"

namespace rgb_matrix {
namespace emulator {

PanelFace::PanelFace(int multiplexing, int width, int height)
    : width_(width), height_(height) {
  if (multiplexing <= 0) return;
  const internal::MultiplexMapper *mapper =
      internal::GetRegisteredMultiplexMappers()[multiplexing - 1];
  if (!mapper->GetSizeMapping(width, height, &width_, &height_)) {
    width_ = width;
    height_ = height;
    return;
  }
  face_of_.assign(static_cast<size_t>(width) * height, -1);
  for (int y = 0; y < height_; ++y) {
    for (int x = 0; x < width_; ++x) {
      int wired_x, wired_y;
      mapper->MapVisibleToMatrix(width, height, x, y, &wired_x, &wired_y);
      if (wired_x < 0 || wired_x >= width || wired_y < 0 || wired_y >= height) continue;
      face_of_[static_cast<size_t>(wired_y) * width + wired_x] = y * width_ + x;
    }
  }
}

void PanelFace::Show(const PanelImage &wired, PanelImage *face) const {
  face->Resize(width_, height_);
  for (int y = 0; y < wired.height; ++y) {
    for (int x = 0; x < wired.width; ++x) {
      const int at = face_of_[static_cast<size_t>(y) * wired.width + x];
      if (at < 0) continue;
      std::copy_n(&wired.light[(static_cast<size_t>(y) * wired.width + x) * 3], 3,
                  &face->light[static_cast<size_t>(at) * 3]);
      uint64_t &row_time = face->row_time[at / width_];
      row_time = std::max(row_time, wired.row_time[y]);
    }
  }
}

}  // namespace emulator
}  // namespace rgb_matrix
