#include "image-view.h"

#include <limits.h>

#include <string>

namespace py = pybind11;

namespace rgbmatrix_python {
namespace {
// A PIL image can only exist once PIL.Image was imported; no import here.
bool IsPilImage(py::handle image) {
  py::dict modules = py::module_::import("sys").attr("modules");
  if (!modules.contains("PIL.Image")) return false;
  return py::isinstance(image, modules["PIL.Image"].attr("Image"));
}

int Dimension(py::ssize_t n) {
  if (n > INT_MAX) throw py::value_error("set_image: the image is too large");
  return static_cast<int>(n);
}

std::string Shape(const py::buffer_info& b) {
  std::string text = "(";
  for (size_t i = 0; i < b.shape.size(); ++i) {
    if (i > 0) text += ", ";
    text += std::to_string(b.shape[i]);
  }
  return text + (b.shape.size() == 1 ? ",)" : ")");
}
}  // namespace

ImageView::ImageView(py::handle image) {
  if (IsPilImage(image)) {
    FromPil(image);
  } else if (PyObject_CheckBuffer(image.ptr())) {
    FromBuffer(image);
  } else {
    throw py::type_error(
        "set_image takes a PIL Image or a (height, width, 3) uint8 array, "
        "not " +
        py::str(py::type::handle_of(image).attr("__name__"))
            .cast<std::string>());
  }
}

void ImageView::FromPil(py::handle image) {
  py::object rgb = py::reinterpret_borrow<py::object>(image);
  if (py::str(rgb.attr("mode")).cast<std::string>() != "RGB") {
    rgb = rgb.attr("convert")("RGB");
  }
  py::tuple size = rgb.attr("size");
  keep_ = rgb.attr("tobytes")();
  width_ = Dimension(size[0].cast<py::ssize_t>());
  height_ = Dimension(size[1].cast<py::ssize_t>());
  stride_ = size_t{3} * width_;
  data_ = reinterpret_cast<const uint8_t*>(PyBytes_AsString(keep_.ptr()));
}

void ImageView::FromBuffer(py::handle image) {
  buffer_ = py::reinterpret_borrow<py::buffer>(image).request();
  const py::buffer_info& b = buffer_;
  if (b.ndim != 3 || b.shape[2] != 3) {
    throw py::value_error(
        "set_image needs an array shaped (height, width, 3), "
        "not " +
        Shape(b));
  }
  const std::string& format = b.format;
  if (b.itemsize != 1 || (format != "B" && format != "=B" && format != "<B" &&
                          format != ">B" && format != "|B")) {
    throw py::type_error("set_image needs uint8 values, not items of format '" +
                         format + "'");
  }
  if (b.strides[2] != 1 || b.strides[1] != 3 ||
      (b.shape[0] > 1 && b.strides[0] < 3 * b.shape[1])) {
    throw py::value_error(
        "set_image needs the pixels of each row packed (strides (row, 3, 1)), "
        "not strides (" +
        std::to_string(b.strides[0]) + ", " + std::to_string(b.strides[1]) +
        ", " + std::to_string(b.strides[2]) +
        "); numpy.ascontiguousarray(image) makes such a copy");
  }
  width_ = Dimension(b.shape[1]);
  height_ = Dimension(b.shape[0]);
  stride_ = static_cast<size_t>(b.strides[0]);
  data_ = static_cast<const uint8_t*>(b.ptr);
}

}  // namespace rgbmatrix_python
