#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "led-matrix.h"

namespace rgb_matrix {
namespace {

// Frame canvases come only from a matrix; one without GPIO stays in memory.
class FrameCanvasTest : public ::testing::Test {
 protected:
  void SetUp() override {
    RGBMatrix::Options options;
    options.rows = 32;
    options.cols = 64;
    RuntimeOptions runtime;
    runtime.do_gpio_init = false;
    matrix_.reset(RGBMatrix::CreateFromOptions(options, runtime));
    ASSERT_NE(matrix_, nullptr);
    canvas_ = matrix_->CreateFrameCanvas();
    other_ = matrix_->CreateFrameCanvas();
  }

  static std::string Bytes(const FrameCanvas* c) {
    const char* data;
    size_t len;
    c->Serialize(&data, &len);
    return std::string(data, len);
  }

  std::unique_ptr<RGBMatrix> matrix_;
  FrameCanvas* canvas_ = nullptr;
  FrameCanvas* other_ = nullptr;
};

TEST_F(FrameCanvasTest, ForwardsGeometryAndSettings) {
  EXPECT_EQ(canvas_->width(), 64);
  EXPECT_EQ(canvas_->height(), 32);

  EXPECT_FALSE(canvas_->SetPWMBits(0));
  EXPECT_FALSE(canvas_->SetPWMBits(12));
  EXPECT_EQ(canvas_->pwmbits(), 11);
  EXPECT_TRUE(canvas_->SetPWMBits(7));
  EXPECT_EQ(canvas_->pwmbits(), 7);

  for (auto set_and_stored :
       {std::make_pair(0, 1), {101, 100}, {255, 100}, {42, 42}}) {
    canvas_->SetBrightness(set_and_stored.first);
    EXPECT_EQ(canvas_->brightness(), set_and_stored.second);
  }

  canvas_->set_luminance_correct(false);
  EXPECT_FALSE(canvas_->luminance_correct());
  EXPECT_TRUE(other_->luminance_correct()) << "settings are per canvas";
}

TEST_F(FrameCanvasTest, DrawingReachesTheBitPlanes) {
  const std::string empty = Bytes(canvas_);
  canvas_->SetPixel(-1, 0, 255, 255, 255);
  canvas_->SetPixel(64, 0, 255, 255, 255);
  Color white[4] = {
      {255, 255, 255}, {255, 255, 255}, {255, 255, 255}, {255, 255, 255}};
  canvas_->SetPixels(0, 0, 0, 2, white);
  canvas_->SetPixels(0, 0, 2, -2, white);
  EXPECT_EQ(Bytes(canvas_), empty);

  canvas_->SetPixels(10, 10, 2, 2, white);
  const std::string block = Bytes(canvas_);
  EXPECT_NE(block, empty);
  canvas_->Clear();
  for (int y = 10; y < 12; ++y) {
    for (int x = 10; x < 12; ++x) canvas_->SetPixel(x, y, 255, 255, 255);
  }
  EXPECT_EQ(Bytes(canvas_), block) << "SetPixels == SetPixel per pixel";

  canvas_->Fill(1, 2, 3);
  EXPECT_NE(Bytes(canvas_), block);
  canvas_->Clear();
  EXPECT_EQ(Bytes(canvas_), empty);
}

TEST_F(FrameCanvasTest, SerializeDeserializeAndCopy) {
  canvas_->SetPixel(3, 4, 200, 100, 50);
  const std::string drawn = Bytes(canvas_);
  ASSERT_EQ(drawn.size(), 16u * 64 * 11 * 4);

  EXPECT_FALSE(other_->Deserialize(drawn.data(), drawn.size() - 1));
  EXPECT_FALSE(other_->Deserialize((drawn + "x").data(), drawn.size() + 1));
  EXPECT_NE(Bytes(other_), drawn);
  EXPECT_TRUE(other_->Deserialize(drawn.data(), drawn.size()));
  EXPECT_EQ(Bytes(other_), drawn);

  FrameCanvas* third = matrix_->CreateFrameCanvas();
  third->SetBrightness(5);
  third->CopyFrom(*canvas_);
  EXPECT_EQ(Bytes(third), drawn);
  EXPECT_EQ(third->brightness(), 5) << "settings are not copied";
  third->CopyFrom(*third);
  EXPECT_EQ(Bytes(third), drawn);
}

}  // namespace
}  // namespace rgb_matrix
