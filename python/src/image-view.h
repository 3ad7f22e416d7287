// The pixels of a Python image as the C++ whole-image path takes them.
#ifndef RGBMATRIX_PYTHON_IMAGE_VIEW_H
#define RGBMATRIX_PYTHON_IMAGE_VIEW_H

#include <pybind11/pybind11.h>
#include <stddef.h>
#include <stdint.h>

namespace rgbmatrix_python {

// From a PIL Image (converted to RGB) or a buffer shaped (height, width, 3)
// of uint8 with the 3 bytes of a pixel, and the pixels of a row, packed (a
// numpy array, or a slice of rows and columns of one). TypeError or
// ValueError, saying what was wrong, for anything else.
class ImageView {
 public:
  explicit ImageView(pybind11::handle image);

  const uint8_t* data() const { return data_; }
  int width() const { return width_; }
  int height() const { return height_; }
  size_t stride() const { return stride_; }

 private:
  void FromPil(pybind11::handle image);
  void FromBuffer(pybind11::handle image);

  pybind11::object keep_;  // Owns the pixels (the buffer view or bytes).
  pybind11::buffer_info buffer_;
  const uint8_t* data_ = nullptr;
  int width_ = 0;
  int height_ = 0;
  size_t stride_ = 0;
};

}  // namespace rgbmatrix_python

#endif  // RGBMATRIX_PYTHON_IMAGE_VIEW_H
