// The text scroll-text shows: from the command line, or from a file that is
// read again whenever it changes (a ticker fed by another program).
#ifndef TOOLS_TEXT_SOURCE_H
#define TOOLS_TEXT_SOURCE_H

#include <sys/types.h>
#include <time.h>

#include <string>

namespace tools {

// Well-formed UTF-8 without NUL bytes.
bool IsUtf8Text(const std::string& text);

// One line: line breaks and tabs become spaces, trailing ones go.
std::string OneLine(std::string text);

class TextSource {
 public:
  // Text given outright.
  explicit TextSource(std::string text) : text_(std::move(text)) {}
  ~TextSource();

  // The file at `path`, which stays open. False with the reason in *error
  // when it cannot be read or is not UTF-8 text.
  bool Open(const char* path, std::string* error);

  const std::string& text() const { return text_; }
  // True when the file changed and now holds other valid text. A change
  // that cannot be read or is not UTF-8 keeps the old text and is reported
  // on stderr once.
  bool Refresh();

 private:
  TextSource(const TextSource&) = delete;
  TextSource& operator=(const TextSource&) = delete;

  bool Read(std::string* text, std::string* error);

  std::string text_;
  std::string path_;
  int fd_ = -1;
  // What the open file looked like when it was read last.
  ino_t inode_ = 0;
  off_t size_ = -1;
  struct timespec modified_ = {0, 0};
  bool complained_ = false;
};

}  // namespace tools

#endif  // TOOLS_TEXT_SOURCE_H
