// Fonts the text tests draw with: the project's fixtures, and Debian's
// misc-fixed (xfonts-base) and DejaVu (fonts-dejavu-core).
#ifndef RGBMATRIX_TESTS_SUPPORT_FONT_FILES_H
#define RGBMATRIX_TESTS_SUPPORT_FONT_FILES_H

namespace rgb_matrix {
namespace test {

constexpr const char* kTinyBdf = MATRIX_TEST_FONTS "/tiny.bdf";
constexpr const char* kNoReplacementBdf =
    MATRIX_TEST_FONTS "/no-replacement.bdf";
constexpr const char* kFixed6x10 = "/usr/share/fonts/X11/misc/6x10.pcf.gz";
constexpr const char* kDejaVuSans =
    "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

}  // namespace test
}  // namespace rgb_matrix

#endif  // RGBMATRIX_TESTS_SUPPORT_FONT_FILES_H
