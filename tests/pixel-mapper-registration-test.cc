// Registering application mappers; changes the process-wide registry.
#include <string>
#include <vector>

#include "gtest/gtest.h"
#include "pixel-mapper.h"

namespace rgb_matrix {
namespace {

// Takes the default SetParameters, which accepts everything.
class NamedIdentity : public PixelMapper {
 public:
  explicit NamedIdentity(const char* name) : name_(name) {}
  const char* GetName() const override { return name_; }
  bool GetSizeMapping(int matrix_width, int matrix_height, int* visible_width,
                      int* visible_height) const override {
    *visible_width = matrix_width;
    *visible_height = matrix_height;
    return true;
  }
  void MapVisibleToMatrix(int, int, int x, int y, int* matrix_x,
                          int* matrix_y) const override {
    *matrix_x = x;
    *matrix_y = y;
  }

 private:
  const char* const name_;
};

TEST(PixelMapperRegistration, JoinsInNameOrderAndReplacesEqualNames) {
  static NamedIdentity mirror("MIRROR");
  static NamedIdentity alpha("Alpha");
  const PixelMapper* builtin_mirror = FindPixelMapper("Mirror", 1, 1, nullptr);
  ASSERT_NE(builtin_mirror, nullptr);

  RegisterPixelMapper(&mirror);
  EXPECT_EQ(
      GetAvailablePixelMappers(),
      (std::vector<std::string>{"MIRROR", "Rotate", "U-mapper", "V-mapper"}));
  EXPECT_EQ(FindPixelMapper("Mirror", 1, 1, nullptr), &mirror);

  RegisterPixelMapper(&alpha);
  EXPECT_EQ(GetAvailablePixelMappers().front(), "Alpha");
  for (const char* parameter : {(const char*)nullptr, "", "anything"}) {
    EXPECT_EQ(FindPixelMapper("alpha", 0, -3, parameter), &alpha);
  }

  // Plain byte order of the lower-cased names: a prefix comes first, and
  // bytes above 0x7f after all ASCII whatever the signedness of char.
  static NamedIdentity etoile("\xc3\x89toile");
  static NamedIdentity rotate2("Rotate2");
  RegisterPixelMapper(&etoile);
  RegisterPixelMapper(&rotate2);
  EXPECT_EQ(
      GetAvailablePixelMappers(),
      (std::vector<std::string>{"Alpha", "MIRROR", "Rotate", "Rotate2",
                                "U-mapper", "V-mapper", "\xc3\x89toile"}));
}

TEST(PixelMapperRegistrationDeathTest, NullMapperIsFatal) {
  EXPECT_DEATH(RegisterPixelMapper(nullptr), "mapper != NULL");
}

}  // namespace
}  // namespace rgb_matrix
