#include <pybind11/pybind11.h>

#include "bindings.h"

PYBIND11_MODULE(_core, m) {
  m.doc() = "Drives chains of HUB75 RGB LED panels from a Raspberry Pi's GPIO.";
  rgbmatrix_python::BindOptions(m);
  rgbmatrix_python::BindMatrix(m);
#ifdef MATRIX_PYTHON_GRAPHICS
  rgbmatrix_python::BindGraphics(m);
#endif
#ifdef MATRIX_BACKEND_EMULATED
  rgbmatrix_python::BindEmulator(m);
#endif
}
