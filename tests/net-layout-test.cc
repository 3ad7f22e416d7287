// Where universes and DDP bytes land in the region.
#include <string.h>

#include "gtest/gtest.h"
#include "pixel-layout.h"
#include "support/net-packets.h"

namespace {
using namespace net_display;
using test_support::Bytes;

// The region as "x,y" of the pixel each position holds, from a universe
// stream in which pixel n carries bytes (n, n >> 8, 0xaa), any order.
struct Placed {
  int pixel;
  uint8_t third;
};
Placed At(const RegionImage& image, int x, int y, const uint8_t order[3]) {
  const uint8_t* p = image.rgb() + 3 * (size_t{1} * y * image.width() + x);
  uint8_t sent[3];
  for (int k = 0; k < 3; ++k) sent[k] = p[order[k]];
  return {sent[0] | (sent[1] << 8), sent[2]};
}

Bytes Stream(size_t first, size_t count) {
  Bytes b;
  for (size_t n = first; n < first + count; ++n) {
    b.push_back(static_cast<uint8_t>(n));
    b.push_back(static_cast<uint8_t>(n >> 8));
    b.push_back(0xaa);
  }
  return b;
}

TEST(PixelOrderTest, AcceptsThePermutationsOfRgbOnly) {
  uint8_t order[3];
  ASSERT_TRUE(ParsePixelOrder("GRB", order));
  EXPECT_EQ(order[0], 1);
  EXPECT_EQ(order[1], 0);
  EXPECT_EQ(order[2], 2);
  EXPECT_TRUE(ParsePixelOrder("bgr", order));
  EXPECT_EQ(order[0], 2);
  for (const char* bad : {"RRB", "RG", "RGBW", "RGX", "", "R\0B"}) {
    EXPECT_FALSE(ParsePixelOrder(bad, order)) << bad;
  }
}

TEST(PixelLayoutTest, UniversesCoverTheRegionWithoutSplittingPixels) {
  const struct {
    int width, height, channels, per_universe, universes;
  } cases[] = {
      {64, 64, 510, 170, 25}, {64, 64, 512, 170, 25}, {192, 64, 510, 170, 73},
      {10, 1, 3, 1, 10},      {1, 1, 510, 170, 1},    {17, 10, 511, 170, 1},
  };
  for (const auto& c : cases) {
    LayoutConfig config;
    config.width = c.width;
    config.height = c.height;
    config.channels_per_universe = c.channels;
    PixelLayout layout(config);
    EXPECT_EQ(layout.pixels_per_universe(), c.per_universe) << c.channels;
    EXPECT_EQ(layout.universe_count(), c.universes)
        << c.width << "x" << c.height;
  }
}

// Every combination of order and serpentine against the same placement rule.
TEST(PixelLayoutTest, PlacesEveryPixelOfEveryUniverseAndNothingElse) {
  for (const char* order_name : {"RGB", "GRB", "BGR"}) {
    for (bool serpentine : {false, true}) {
      SCOPED_TRACE(std::string(order_name) + (serpentine ? " serpentine" : ""));
      LayoutConfig config;
      config.width = 7;
      config.height = 5;
      config.channels_per_universe = 14;  // 4 pixels, 2 slots spare.
      config.serpentine = serpentine;
      ASSERT_TRUE(ParsePixelOrder(order_name, config.order));
      PixelLayout layout(config);
      ASSERT_EQ(layout.universe_count(), 9);
      RegionImage image(7, 5);
      for (int u = 0; u < 9; ++u) {
        Bytes slots = Stream(4 * u, 4);
        slots.push_back(0x55), slots.push_back(0x55);  // Past the 4 pixels.
        layout.WriteUniverse(u, slots.data(), slots.size(), &image);
      }
      layout.WriteUniverse(9, Stream(0, 1).data(), 3, &image);   // No such.
      layout.WriteUniverse(-1, Stream(0, 1).data(), 3, &image);  // No such.
      for (int y = 0; y < 5; ++y) {
        for (int x = 0; x < 7; ++x) {
          const int along = (serpentine && (y & 1)) ? 6 - x : x;
          const Placed p = At(image, x, y, config.order);
          EXPECT_EQ(p.pixel, y * 7 + along) << x << "," << y;
          EXPECT_EQ(p.third, 0xaa);
        }
      }
    }
  }
}

TEST(PixelLayoutTest, AShortUniverseWritesOnlyItsWholePixels) {
  LayoutConfig config;
  config.width = 4;
  config.height = 1;
  PixelLayout layout(config);
  RegionImage image(4, 1);
  const Bytes slots = {1, 2, 3, 4, 5, 6, 7};  // Two pixels and a bit.
  layout.WriteUniverse(0, slots.data(), slots.size(), &image);
  const Bytes expected = {1, 2, 3, 4, 5, 6, 0, 0, 0, 0, 0, 0};
  EXPECT_EQ(Bytes(image.rgb(), image.rgb() + image.size()), expected);
}

TEST(PixelLayoutTest, DdpBytesFollowThePixelOrderFromAnyOffset) {
  for (bool plain : {true, false}) {
    LayoutConfig config;
    config.width = 3;
    config.height = 2;
    config.serpentine = !plain;
    PixelLayout layout(config);
    RegionImage image(3, 2);
    const Bytes all = Stream(0, 6);
    // In pieces that split pixels, and one running past the end.
    layout.WriteBytes(0, all.data(), 4, &image);
    layout.WriteBytes(4, all.data() + 4, 9, &image);
    const Bytes tail = {all[13], all[14], all[15], all[16], all[17], 9, 9, 9};
    layout.WriteBytes(13, tail.data(), tail.size(), &image);
    layout.WriteBytes(18, tail.data(), 3, &image);  // Past the end.
    layout.WriteBytes(UINT64_MAX - 1, tail.data(), 3, &image);
    for (int y = 0; y < 2; ++y) {
      for (int x = 0; x < 3; ++x) {
        const int along = (!plain && y == 1) ? 2 - x : x;
        EXPECT_EQ(At(image, x, y, config.order).pixel, y * 3 + along)
            << plain << " " << x << "," << y;
      }
    }
  }
}

}  // namespace
