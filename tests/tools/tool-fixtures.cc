#include "tools/tool-fixtures.h"

#include <dirent.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

namespace tool_fixtures {

TempDir::TempDir() {
  const char* base = getenv("TMPDIR");
  std::string pattern =
      std::string(base != nullptr && *base != '\0' ? base : "/tmp") +
      "/rgbmatrix-tools-XXXXXX";
  if (mkdtemp(&pattern[0]) != nullptr) path_ = pattern;
}

TempDir::~TempDir() {
  if (path_.empty()) return;
  DIR* dir = opendir(path_.c_str());
  if (dir != nullptr) {
    while (const struct dirent* entry = readdir(dir)) {
      if (strcmp(entry->d_name, ".") == 0 || strcmp(entry->d_name, "..") == 0) {
        continue;
      }
      const std::string inner = path_ + "/" + entry->d_name;
      if (unlink(inner.c_str()) != 0) rmdir(inner.c_str());
    }
    closedir(dir);
  }
  rmdir(path_.c_str());
}

std::string TempDir::Write(const std::string& name,
                           const std::vector<uint8_t>& bytes) const {
  const std::string file = path_ + "/" + name;
  FILE* out = fopen(file.c_str(), "wb");
  if (out != nullptr) {
    if (!bytes.empty()) fwrite(bytes.data(), 1, bytes.size(), out);
    fclose(out);
  }
  return file;
}

std::vector<uint8_t> ReadAll(const std::string& path) {
  std::vector<uint8_t> bytes;
  FILE* in = fopen(path.c_str(), "rb");
  if (in == nullptr) return bytes;
  uint8_t buffer[65536];
  size_t n;
  while ((n = fread(buffer, 1, sizeof(buffer), in)) > 0) {
    bytes.insert(bytes.end(), buffer, buffer + n);
  }
  fclose(in);
  return bytes;
}

bool Looks(uint32_t pixel, bool r, bool g, bool b) {
  const bool want[3] = {r, g, b};
  for (int c = 0; c < 3; ++c) {
    const uint32_t level = (pixel >> (16 - 8 * c)) & 0xff;
    if (want[c] ? level <= 200 : level >= 40) return false;
  }
  return true;
}

bool OnlyRectangle(const std::vector<uint32_t>& pixels, int width, int x0,
                   int y0, int x1, int y1, bool r, bool g, bool b) {
  for (size_t i = 0; i < pixels.size(); ++i) {
    const int x = int(i % width), y = int(i / width);
    const bool inside = x >= x0 && x < x1 && y >= y0 && y < y1;
    if (inside ? !Looks(pixels[i], r, g, b) : pixels[i] != 0) return false;
  }
  return true;
}

bool AllDark(const std::vector<uint32_t>& pixels, int, int) {
  for (uint32_t p : pixels) {
    if (p != 0) return false;
  }
  return true;
}

}  // namespace tool_fixtures
