// Applying pixel mappers to a matrix, one object at a time or by name from a
// configuration string. Matrices here have no GPIO: the designator map is
// observed through the bit planes of a frame canvas.
#include <string.h>

#include <memory>
#include <string>
#include <vector>

#include "gmock/gmock.h"
#include "gtest/gtest.h"
#include "led-matrix.h"
#include "pixel-mapper.h"

namespace rgb_matrix {
namespace {
using ::testing::internal::CaptureStderr;
using ::testing::internal::GetCapturedStderr;

std::unique_ptr<RGBMatrix> MatrixWithoutGpio(int rows, int cols,
                                             const char* config = nullptr) {
  RGBMatrix::Options options;
  options.rows = rows;
  options.cols = cols;
  options.pixel_mapper_config = config;
  RuntimeOptions runtime;
  runtime.do_gpio_init = false;
  runtime.drop_privileges = 0;
  return std::unique_ptr<RGBMatrix>(
      RGBMatrix::CreateFromOptions(options, runtime));
}

std::string Planes(const FrameCanvas* canvas) {
  const char* data;
  size_t len;
  canvas->Serialize(&data, &len);
  return std::string(data, len);
}

// The bit planes that lighting visible pixel (x, y) alone produces.
std::string PlanesOfPixel(FrameCanvas* canvas, int x, int y) {
  canvas->Clear();
  canvas->SetPixel(x, y, 255, 0, 0);
  return Planes(canvas);
}

// Maps as it is told, and remembers how it was configured.
class ScriptedMapper : public PixelMapper {
 public:
  struct Call {
    std::string name;
    bool has_parameter;
    std::string parameter;
  };

  explicit ScriptedMapper(const char* name, std::vector<Call>* calls = nullptr)
      : name_(name), calls_(calls) {}
  const char* GetName() const override { return name_; }
  bool SetParameters(int, int, const char* parameter) override {
    if (calls_ != nullptr) {
      calls_->push_back(
          {name_, parameter != nullptr, parameter ? parameter : ""});
    }
    return true;
  }
  bool GetSizeMapping(int w, int h, int* vw, int* vh) const override {
    *vw = w;
    *vh = h;
    return size_ok_;
  }
  void MapVisibleToMatrix(int, int, int x, int y, int* mx,
                          int* my) const override {
    if (outside_) return;  // Leaves the preset -1 in place.
    *mx = x;
    *my = y;
  }

  bool size_ok_ = true;
  bool outside_ = false;

 private:
  const char* const name_;
  std::vector<Call>* const calls_;
};

TEST(ApplyPixelMapperTest, NullChangesNothing) {
  auto matrix = MatrixWithoutGpio(16, 32);
  ASSERT_NE(matrix, nullptr);
  EXPECT_TRUE(matrix->ApplyPixelMapper(nullptr));
  EXPECT_EQ(matrix->width(), 32);
  EXPECT_EQ(matrix->height(), 16);
}

TEST(ApplyPixelMapperTest, RefusedGeometryChangesNothing) {
  auto matrix = MatrixWithoutGpio(16, 32);
  ASSERT_NE(matrix, nullptr);
  FrameCanvas* canvas = matrix->CreateFrameCanvas();
  const std::string before = PlanesOfPixel(canvas, 3, 4);
  ScriptedMapper refusing("Refusing");
  refusing.size_ok_ = false;
  EXPECT_FALSE(matrix->ApplyPixelMapper(&refusing));
  EXPECT_EQ(matrix->width(), 32);
  EXPECT_EQ(matrix->height(), 16);
  EXPECT_EQ(PlanesOfPixel(canvas, 3, 4), before);
}

TEST(ApplyPixelMapperTest, MappersComposeOntoWhatCameBefore) {
  auto matrix = MatrixWithoutGpio(8, 16);
  ASSERT_NE(matrix, nullptr);
  FrameCanvas* canvas = matrix->CreateFrameCanvas();
  std::vector<std::string> unmapped;
  for (int y = 0; y < 8; ++y) {
    for (int x = 0; x < 16; ++x)
      unmapped.push_back(PlanesOfPixel(canvas, x, y));
  }

  ASSERT_TRUE(matrix->ApplyPixelMapper(FindPixelMapper("Rotate", 1, 1, "180")));
  // Rotated: the visible corner is the far corner underneath.
  EXPECT_EQ(PlanesOfPixel(canvas, 0, 0), unmapped.back());

  ASSERT_TRUE(matrix->ApplyPixelMapper(FindPixelMapper("Rotate", 1, 1, "180")));
  for (int y = 0; y < 8; ++y) {
    for (int x = 0; x < 16; ++x) {
      ASSERT_EQ(PlanesOfPixel(canvas, x, y), unmapped[y * 16 + x])
          << x << "," << y;
    }
  }
}

TEST(ApplyPixelMapperTest, PixelsMappedOutsideAreReportedAndUndrawable) {
  auto matrix = MatrixWithoutGpio(64, 128);
  ASSERT_NE(matrix, nullptr);
  FrameCanvas* canvas = matrix->CreateFrameCanvas();
  ScriptedMapper lost("Lost");
  lost.outside_ = true;

  CaptureStderr();
  EXPECT_TRUE(matrix->ApplyPixelMapper(&lost));
  const std::string err = GetCapturedStderr();

  int lines = 0;
  for (const char* p = err.c_str(); (p = strchr(p, '\n')) != nullptr; ++p) {
    ++lines;
  }
  EXPECT_EQ(lines, 128 * 64);
  EXPECT_THAT(err,
              ::testing::StartsWith("Error in PixelMapper: (0, 0) -> (-1, -1) "
                                    "[range: 128x64]\n"
                                    "Error in PixelMapper: (1, 0) -> (-1, -1) "
                                    "[range: 128x64]\n"));
  EXPECT_THAT(err,
              ::testing::EndsWith("(127, 63) -> (-1, -1) [range: 128x64]\n"));

  const std::string dark = Planes(canvas);
  for (int y = 0; y < 64; ++y) {
    for (int x = 0; x < 128; ++x) canvas->SetPixel(x, y, 255, 255, 255);
  }
  EXPECT_EQ(Planes(canvas), dark);
}

class NamedPixelMappersTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    static ScriptedMapper first("First", &calls_);
    static ScriptedMapper second("Second", &calls_);
    RegisterPixelMapper(&first);
    RegisterPixelMapper(&second);
  }
  void SetUp() override { calls_.clear(); }
  static std::vector<ScriptedMapper::Call> calls_;
};
std::vector<ScriptedMapper::Call> NamedPixelMappersTest::calls_;

bool operator==(const ScriptedMapper::Call& a, const ScriptedMapper::Call& b) {
  return a.name == b.name && a.has_parameter == b.has_parameter &&
         a.parameter == b.parameter;
}
void PrintTo(const ScriptedMapper::Call& c, std::ostream* os) {
  *os << c.name << (c.has_parameter ? ":'" + c.parameter + "'" : "(null)");
}

TEST_F(NamedPixelMappersTest, SegmentsApplyLeftToRightWithTheirParameters) {
  struct Case {
    const char* config;
    std::vector<ScriptedMapper::Call> calls;
    const char* err;
  } cases[] = {
      {"First;Second:90", {{"First", false, ""}, {"Second", true, "90"}}, ""},
      // The first ':' ends the name; the colon alone gives "" not null.
      {"Second:a:b;First:", {{"Second", true, "a:b"}, {"First", true, ""}}, ""},
      {"first;;SECOND", {{"First", false, ""}, {"Second", false, ""}}, ""},
      // Unknown names are skipped; what follows is still applied.
      {"Nope;First", {{"First", false, ""}}, "Nope: no such mapper\n"},
      {" First", {}, " First: no such mapper\n"},
      {":90", {}, "Stray parameter ':90' without mapper name ?\n"},
      {":;;", {}, ""},
      {"", {}, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.config);
    calls_.clear();
    CaptureStderr();
    auto matrix = MatrixWithoutGpio(16, 32, c.config);
    const std::string err = GetCapturedStderr();
    ASSERT_NE(matrix, nullptr);
    EXPECT_EQ(calls_, c.calls);
    EXPECT_EQ(err, c.err);
  }
}

TEST_F(NamedPixelMappersTest, NamedMappersSeeTheGeometryOfTheOnesBefore) {
  // U-mapper folds a chain of four 32x32 panels into 64x64; the rotation
  // then turns that.
  RGBMatrix::Options options;
  options.rows = 32;
  options.cols = 32;
  options.chain_length = 4;
  options.pixel_mapper_config = "U-mapper;Rotate:90";
  RuntimeOptions runtime;
  runtime.do_gpio_init = false;
  runtime.drop_privileges = 0;
  std::unique_ptr<RGBMatrix> matrix(
      RGBMatrix::CreateFromOptions(options, runtime));
  ASSERT_NE(matrix, nullptr);
  EXPECT_EQ(matrix->width(), 64);
  EXPECT_EQ(matrix->height(), 64);
}

}  // namespace
}  // namespace rgb_matrix
