#include "capture.h"

#include <stdio.h>
#include <sys/mman.h>
#include <unistd.h>

namespace pi_check {

std::string CaptureStderr(const std::function<void()>& code) {
  const int file = memfd_create("stderr", 0);
  if (file < 0) {
    code();
    return "(standard error could not be captured)";
  }
  const int saved = dup(2);
  fflush(stderr);
  dup2(file, 2);
  code();
  fflush(stderr);
  dup2(saved, 2);
  close(saved);
  std::string text;
  char buffer[512];
  ssize_t n;
  lseek(file, 0, SEEK_SET);
  while ((n = read(file, buffer, sizeof(buffer))) > 0) text.append(buffer, n);
  close(file);
  return text;
}

}  // namespace pi_check
