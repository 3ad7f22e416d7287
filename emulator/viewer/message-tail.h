// The last few lines a program wrote on standard error, for the message
// area under the live picture.
#ifndef EMULATOR_VIEWER_MESSAGE_TAIL_H
#define EMULATOR_VIEWER_MESSAGE_TAIL_H

#include <stddef.h>

#include <deque>
#include <string>

namespace rgb_matrix {
namespace emulator {

class MessageTail {
 public:
  static constexpr size_t kLines = 5;
  static constexpr size_t kLineLength = 160;

  void Feed(const char* data, size_t length);
  // Oldest first; the last may be a line still being written.
  const std::deque<std::string>& lines() const { return lines_; }

 private:
  std::deque<std::string> lines_;
  bool line_open_ = false;
};

}  // namespace emulator
}  // namespace rgb_matrix

#endif  // EMULATOR_VIEWER_MESSAGE_TAIL_H
