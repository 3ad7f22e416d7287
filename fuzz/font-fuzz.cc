// Font files (BDF, PCF, gzip-compressed PCF) and UTF-8 text from the input:
// LoadFont either loads the font or says no; drawing never leaves the text.
// Input: one byte of drawing choices, the text up to a zero byte, then the
// font file.
#include <stddef.h>
#include <stdint.h>
#include <stdio.h>
#include <string.h>
#include <sys/mman.h>
#include <unistd.h>

#include <string>

#include "graphics.h"

namespace {

class NullCanvas : public rgb_matrix::Canvas {
 public:
  int width() const override { return 48; }
  int height() const override { return 24; }
  void SetPixel(int, int, uint8_t, uint8_t, uint8_t) override {}
  void Clear() override {}
  void Fill(uint8_t, uint8_t, uint8_t) override {}
};

// The font bytes as a file without touching the disk.
std::string MemoryFile(const uint8_t* data, size_t size, int* fd) {
  *fd = memfd_create("font", MFD_CLOEXEC);
  if (*fd < 0 || write(*fd, data, size) != static_cast<ssize_t>(size))
    return "";
  return "/proc/self/fd/" + std::to_string(*fd);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  const uint8_t choices = data[0];
  const uint8_t* text_end =
      static_cast<const uint8_t*>(memchr(data + 1, 0, size - 1));
  if (!text_end) return 0;
  const std::string text(reinterpret_cast<const char*>(data + 1),
                         text_end - (data + 1));
  const uint8_t* font_bytes = text_end + 1;
  const size_t font_size = size - static_cast<size_t>(font_bytes - data);

  int fd = -1;
  const std::string path = MemoryFile(font_bytes, font_size, &fd);
  rgb_matrix::Font font, outline;
  const bool loaded = !path.empty() && font.LoadFont(path.c_str());
  if (fd >= 0) close(fd);
  if (!loaded) return 0;
  if (font.height() <= 0) abort();

  NullCanvas canvas;
  const rgb_matrix::Color ink(255, 255, 255), paper(0, 0, 80);
  const int spacing = static_cast<int8_t>(choices) / 16;
  const rgb_matrix::Font* drawn = &font;
  if ((choices & 1) && font.Outline(&outline)) drawn = &outline;
  DrawText(&canvas, *drawn, -3, font.baseline(), ink,
           (choices & 2) ? &paper : nullptr, text.c_str(), spacing);
  return 0;
}
