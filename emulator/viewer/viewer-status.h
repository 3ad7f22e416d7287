// The last line a program wrote, as a terminal would show it: the refresh
// rate display rewrites itself with backspaces and never ends its line.
#ifndef EMULATOR_VIEWER_STATUS_H
#define EMULATOR_VIEWER_STATUS_H

#include <stddef.h>

#include <string>

namespace rgb_matrix {
namespace emulator {

class StatusLine {
 public:
  void Feed(const char* data, size_t length);
  const std::string& text() const { return line_; }

 private:
  std::string line_;
  size_t cursor_ = 0;
};

}  // namespace emulator
}  // namespace rgb_matrix

#endif  // EMULATOR_VIEWER_STATUS_H
