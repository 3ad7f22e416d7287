// The pixel-mapper configuration string ("U-mapper;Rotate:90") of a matrix
// with arbitrary text. The first two bytes pick a panel geometry and a
// multiplexing scheme, the rest is the string. Whatever the string, every
// visible pixel must be drawable and land inside the frame (ASan watches the
// writes), and pixels outside the visible area must be ignored.

#include <stddef.h>
#include <stdint.h>
#include <stdlib.h>

#include <string>

#include "led-matrix-impl.h"
#include "led-matrix.h"

using rgb_matrix::FrameCanvas;
using rgb_matrix::RGBMatrix;

namespace {

constexpr size_t kHeaderBytes = 2;
// Each mapper rebuilds the whole map; longer strings only repeat that.
constexpr size_t kMaxConfigBytes = 256;

void Check(bool ok) {
  if (!ok) abort();
}

// Small geometries, so that one input stays fast; 8 and 12 rows included,
// which some multiplexing schemes shrink below what a frame can hold
// (validation must refuse those).
RGBMatrix::Options PickOptions(const uint8_t *h) {
  static const int kRows[] = {8, 12, 16, 64};
  static const int kCols[] = {8, 16, 32, 64};
  RGBMatrix::Options options;
  options.rows = kRows[h[0] & 3];
  options.cols = kCols[(h[0] >> 2) & 3];
  options.chain_length = 1 + ((h[0] >> 4) & 3);
  options.parallel = 1 + ((h[0] >> 6) % 3);
  options.multiplexing = h[1] % 20;
  return options;
}

void DrawEverywhere(FrameCanvas *canvas) {
  const int width = canvas->width();
  const int height = canvas->height();
  Check(width >= 0 && height >= 0);
  for (int y = -1; y <= height; ++y) {
    for (int x = -1; x <= width; ++x) canvas->SetPixel(x, y, 255, 128, 7);
  }
  canvas->Fill(1, 2, 3);
  canvas->Clear();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  if (size < kHeaderBytes || size > kHeaderBytes + kMaxConfigBytes) return 0;
  RGBMatrix::Options options = PickOptions(data);
  const std::string config(reinterpret_cast<const char *>(data) + kHeaderBytes,
                           size - kHeaderBytes);
  options.pixel_mapper_config = config.c_str();
  std::string errors;
  if (!options.Validate(&errors)) return 0;

  // No GPIO: the mappers are applied exactly as for a panel, without a
  // refresh thread.
  RGBMatrix::Impl matrix(nullptr, options);
  DrawEverywhere(matrix.active_);
  // Later canvases share the rearranged map.
  const FrameCanvas *later = matrix.CreateFrameCanvas();
  Check(later->width() == matrix.active_->width() &&
        later->height() == matrix.active_->height());
  return 0;
}
