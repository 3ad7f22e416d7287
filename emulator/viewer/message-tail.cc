#include "message-tail.h"

namespace rgb_matrix {
namespace emulator {

void MessageTail::Feed(const char* data, size_t length) {
  for (size_t i = 0; i < length; ++i) {
    const char c = data[i];
    if (c == '\n') {
      line_open_ = false;
      continue;
    }
    if (!line_open_) {
      lines_.emplace_back();
      if (lines_.size() > kLines) lines_.pop_front();
      line_open_ = true;
    }
    // Control characters would move the cursor about the picture.
    std::string& line = lines_.back();
    if (line.size() < kLineLength) {
      line.push_back(static_cast<unsigned char>(c) < 0x20 ? ' ' : c);
    }
  }
}

}  // namespace emulator
}  // namespace rgb_matrix
