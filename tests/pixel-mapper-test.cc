// Lookups and configuration of the built-in mappers. Registering changes
// the process-wide registry, so that lives in its own suite.
#include "pixel-mapper.h"

#include <string>
#include <vector>

#include "gtest/gtest.h"

namespace rgb_matrix {
namespace {

using testing::internal::CaptureStderr;
using testing::internal::GetCapturedStderr;

TEST(PixelMapperRegistry, ListsBuiltinsByLowerCasedName) {
  EXPECT_EQ(
      GetAvailablePixelMappers(),
      (std::vector<std::string>{"Mirror", "Rotate", "U-mapper", "V-mapper"}));
}

TEST(PixelMapperRegistry, NamesMatchIgnoringAsciiCaseOnly) {
  const PixelMapper* rotate = FindPixelMapper("Rotate", 1, 1, nullptr);
  ASSERT_NE(rotate, nullptr);
  EXPECT_STREQ(rotate->GetName(), "Rotate");
  EXPECT_EQ(FindPixelMapper("rotate", 1, 1, nullptr), rotate);
  EXPECT_EQ(FindPixelMapper("ROTATE", 1, 1, nullptr), rotate);

  for (const char* name : {"Foo", "", "U_mapper", " Rotate", "Rotate "}) {
    SCOPED_TRACE(std::string("'") + name + "'");
    CaptureStderr();
    EXPECT_EQ(FindPixelMapper(name, 1, 1, nullptr), nullptr);
    EXPECT_EQ(GetCapturedStderr(), std::string(name) + ": no such mapper\n");
  }
}

TEST(PixelMapperRegistry, ParametersAcceptedOrRefusedWithReason) {
  struct {
    const char* mapper;
    int chain, parallel;
    const char* parameter;
    bool accepted;
    const char* message;
  } const kCases[] = {
      {"Rotate", 1, 1, "90", true, ""},
      {"Rotate", 1, 1, " -90", true, ""},
      {"Rotate", 1, 1, "+450", true, ""},
      {"Rotate", 1, 1, "90x", false, "Invalid rotate parameter '90x'\n"},
      {"Rotate", 1, 1, "abc", false, "Invalid rotate parameter 'abc'\n"},
      {"Rotate", 1, 1, "-", false, "Invalid rotate parameter '-'\n"},
      {"Rotate", 1, 1, "90 ", false, "Invalid rotate parameter '90 '\n"},
      // Multiples of 90 beyond int, 2^32 + 90, and beyond long: none is
      // wrapped into a valid angle.
      {"Rotate", 1, 1, "2147483700", false,
       "Invalid rotate parameter '2147483700'\n"},
      {"Rotate", 1, 1, "-2147483700", false,
       "Invalid rotate parameter '-2147483700'\n"},
      {"Rotate", 1, 1, "4294967386", false,
       "Invalid rotate parameter '4294967386'\n"},
      {"Rotate", 1, 1, "99999999999999999999990", false,
       "Invalid rotate parameter '99999999999999999999990'\n"},
      {"Rotate", 1, 1, "45", false,
       "Rotation needs to be multiple of 90 degrees\n"},
      {"Mirror", 1, 1, "Vertical", true,
       "Mirror parameter should be a single character:'V' or 'H'\n"},
      {"Mirror", 1, 1, "x", false,
       "Mirror parameter should be either 'V' or 'H'\n"},
      {"Mirror", 1, 1, "xy", false,
       "Mirror parameter should be a single character:'V' or 'H'\n"
       "Mirror parameter should be either 'V' or 'H'\n"},
      {"U-mapper", 1, 1, nullptr, false,
       "U-mapper: need at least --led-chain=4 for useful folding\n"},
      {"U-mapper", 3, 1, nullptr, false,
       "U-mapper: Chain (--led-chain) needs to be divisible by two\n"},
      {"U-mapper", 2, 1, "ignored", true, ""},
      {"U-mapper", 2, 0, nullptr, false,
       "U-mapper: Parallel (--led-parallel) needs to be at least 1\n"},
      {"V-mapper", 4, 1, "anything", true, ""},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(testing::Message()
                 << c.mapper << ":" << c.parameter << " chain " << c.chain);
    CaptureStderr();
    const PixelMapper* mapper =
        FindPixelMapper(c.mapper, c.chain, c.parallel, c.parameter);
    EXPECT_EQ(GetCapturedStderr(), c.message);
    EXPECT_EQ(mapper != nullptr, c.accepted);
  }
}

// Where (0, 0) of a 128 x 64 matrix ends up under the shared Rotate instance.
void ExpectOriginShows(const PixelMapper* rotate, int want_x, int want_y) {
  int x = -1, y = -1;
  rotate->MapVisibleToMatrix(128, 64, 0, 0, &x, &y);
  EXPECT_EQ(x, want_x);
  EXPECT_EQ(y, want_y);
}

TEST(PixelMapperRegistry, LookupReconfiguresTheSharedInstance) {
  const PixelMapper* by_90 = FindPixelMapper("Rotate", 1, 1, "90");
  ASSERT_NE(by_90, nullptr);
  ExpectOriginShows(by_90, 127, 0);
  EXPECT_EQ(FindPixelMapper("Rotate", 1, 1, "180"), by_90);
  ExpectOriginShows(by_90, 127, 63);

  // A refused parameter keeps the configuration.
  CaptureStderr();
  EXPECT_EQ(FindPixelMapper("Rotate", 1, 1, "45"), nullptr);
  GetCapturedStderr();
  ExpectOriginShows(by_90, 127, 63);
}

TEST(PixelMapperSizes, VisibleSizeOrRefusal) {
  struct {
    const char* mapper;
    const char* parameter;
    int chain, parallel;
    int matrix_width, matrix_height;
    bool accepted;
    int visible_width, visible_height;
    const char* message;
  } const kCases[] = {
      {"Rotate", "90", 1, 1, 128, 64, true, 64, 128, ""},
      {"Rotate", "180", 1, 1, 128, 64, true, 128, 64, ""},
      {"Mirror", "V", 1, 1, 128, 64, true, 128, 64, ""},
      {"U-mapper", nullptr, 4, 1, 128, 32, true, 64, 64, ""},
      {"U-mapper", nullptr, 2, 1, 96, 32, true, 32, 64, ""},
      {"U-mapper", nullptr, 2, 1, 48, 32, true, 0, 64, ""},
      // After a rotation the height need not divide by parallel any more.
      {"U-mapper", nullptr, 2, 3, 128, 64, false, 64, 128,
       "U-mapper For parallel=3 we would expect the height=64 to be "
       "divisible by 3 ??\n"},
      {"V-mapper", nullptr, 4, 1, 128, 32, true, 32, 128, ""},
      {"V-mapper", nullptr, 2, 3, 128, 96, true, 192, 64, ""},
      // Narrower than one column per chained panel, or lower than one row
      // per parallel chain: the mapping would divide by zero.
      {"V-mapper", nullptr, 4, 1, 3, 32, false, 0, 0,
       "V-mapper: a 3x32 matrix is too small for chain=4 and parallel=1\n"},
      {"V-mapper", nullptr, 1, 3, 64, 2, false, 0, 0,
       "V-mapper: a 64x2 matrix is too small for chain=1 and parallel=3\n"},
      {"V-mapper", nullptr, 0, 1, 64, 32, false, 0, 0,
       "V-mapper: a 64x32 matrix is too small for chain=0 and parallel=1\n"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(testing::Message()
                 << c.mapper << " chain " << c.chain << " parallel "
                 << c.parallel << " " << c.matrix_width << "x"
                 << c.matrix_height);
    const PixelMapper* mapper =
        FindPixelMapper(c.mapper, c.chain, c.parallel, c.parameter);
    ASSERT_NE(mapper, nullptr);
    int visible_width = 0, visible_height = 0;
    CaptureStderr();
    EXPECT_EQ(mapper->GetSizeMapping(c.matrix_width, c.matrix_height,
                                     &visible_width, &visible_height),
              c.accepted);
    EXPECT_EQ(GetCapturedStderr(), c.message);
    if (c.accepted || c.visible_width != 0) {
      EXPECT_EQ(visible_width, c.visible_width);
      EXPECT_EQ(visible_height, c.visible_height);
    }
  }
}

}  // namespace
}  // namespace rgb_matrix
