#include "stderr-capture.h"

#include <stdio.h>
#include <sys/mman.h>
#include <unistd.h>

namespace rgbmatrix_python {

StderrCapture::StderrCapture() {
  fflush(stderr);
  capture_fd_ = memfd_create("rgbmatrix-stderr", MFD_CLOEXEC);
  if (capture_fd_ < 0) return;  // Nothing caught: the text stays on stderr.
  saved_fd_ = dup(STDERR_FILENO);
  if (saved_fd_ < 0 || dup2(capture_fd_, STDERR_FILENO) < 0) {
    if (saved_fd_ >= 0) close(saved_fd_);
    close(capture_fd_);
    saved_fd_ = capture_fd_ = -1;
  }
}

StderrCapture::~StderrCapture() { Finish(); }

std::string StderrCapture::Finish() {
  std::string text;
  if (capture_fd_ < 0) return text;
  fflush(stderr);
  dup2(saved_fd_, STDERR_FILENO);
  close(saved_fd_);
  char buffer[4096];
  ssize_t n;
  off_t offset = 0;
  while ((n = pread(capture_fd_, buffer, sizeof(buffer), offset)) > 0) {
    text.append(buffer, static_cast<size_t>(n));
    offset += n;
  }
  close(capture_fd_);
  saved_fd_ = capture_fd_ = -1;
  return text;
}

}  // namespace rgbmatrix_python
