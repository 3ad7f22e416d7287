// Input files the tool suites make for themselves, in a folder of their own
// that goes away with the suite.
#ifndef TESTS_TOOLS_TOOL_FIXTURES_H
#define TESTS_TOOLS_TOOL_FIXTURES_H

#include <stdint.h>

#include <string>
#include <vector>

namespace tool_fixtures {

class TempDir {
 public:
  TempDir();
  ~TempDir();  // Removes what is in it, one level deep.
  const std::string& path() const { return path_; }
  // Writes `bytes` to path()/name and returns that path.
  std::string Write(const std::string& name,
                    const std::vector<uint8_t>& bytes) const;

 private:
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  std::string path_;
};

std::vector<uint8_t> ReadAll(const std::string& path);

// 0x00RRGGBB words as the shared frame holds them: a channel counts as on
// above 200, as off below 40.
bool Looks(uint32_t pixel, bool r, bool g, bool b);

// Only the rectangle [x0, x1) x [y0, y1) is lit, in the colour of the three
// switches; everything else is dark.
bool OnlyRectangle(const std::vector<uint32_t>& pixels, int width, int x0,
                   int y0, int x1, int y1, bool r, bool g, bool b);
bool AllDark(const std::vector<uint32_t>& pixels, int width, int height);

}  // namespace tool_fixtures

#endif  // TESTS_TOOLS_TOOL_FIXTURES_H
