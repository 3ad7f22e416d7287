// Collects what the library prints on standard error while it runs, so that
// a refusal becomes the text of a Python exception.
#ifndef RGBMATRIX_PYTHON_STDERR_CAPTURE_H
#define RGBMATRIX_PYTHON_STDERR_CAPTURE_H

#include <string>

namespace rgbmatrix_python {

// File descriptor 2 goes to a temporary file from construction to Finish()
// (or destruction). Every thread's writes are caught meanwhile, so keep the
// span short.
class StderrCapture {
 public:
  StderrCapture();
  ~StderrCapture();

  // Restores standard error and returns what was written meanwhile.
  std::string Finish();

 private:
  StderrCapture(const StderrCapture&) = delete;
  StderrCapture& operator=(const StderrCapture&) = delete;

  int saved_fd_ = -1;
  int capture_fd_ = -1;
};

}  // namespace rgbmatrix_python

#endif  // RGBMATRIX_PYTHON_STDERR_CAPTURE_H
