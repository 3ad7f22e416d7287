// Lines, circles and rectangles against the definitions of their
// algorithms, and clipped at every edge for any coordinates.
#include <gtest/gtest.h>
#include <limits.h>
#include <stdint.h>
#include <stdlib.h>

#include <functional>
#include <string>
#include <vector>

#include "graphics.h"
#include "support/pixel-canvas.h"

namespace rgb_matrix {
namespace {

using test::PixelCanvas;
using test::Rows;

const Color kWhite(255, 255, 255);

// num / den (den > 0) to the nearest whole number, halves towards zero.
int64_t RoundHalfTowardZero(int64_t num, int64_t den) {
  const int64_t magnitude = llabs(num);
  const int64_t rounded =
      magnitude / den + (2 * (magnitude % den) > den ? 1 : 0);
  return num < 0 ? -rounded : rounded;
}

// Bresenham's line by its definition: one pixel per step of the axis that
// changes most, the nearest to the true line, halves resolved towards the
// end with the lower coordinate on that axis.
bool OnLine(int64_t x0, int64_t y0, int64_t x1, int64_t y1, int64_t x,
            int64_t y) {
  const bool steep = llabs(y1 - y0) > llabs(x1 - x0);
  if (steep) {
    std::swap(x0, y0);
    std::swap(x1, y1);
    std::swap(x, y);
  }
  if (x0 > x1) {
    std::swap(x0, x1);
    std::swap(y0, y1);
  }
  if (x < x0 || x > x1) return false;
  if (x0 == x1) return y == y0;
  return y == y0 + RoundHalfTowardZero((x - x0) * (y1 - y0), x1 - x0);
}

// Whether n >= 0 rounds to b under its square root; never a tie for whole n.
bool RootRoundsTo(int64_t n, int64_t b) {
  if (n < 0) return false;
  if (b == 0) return n == 0;
  return (2 * b - 1) * (2 * b - 1) < 4 * n && 4 * n < (2 * b + 1) * (2 * b + 1);
}

// The midpoint circle by its definition: on the octants beside each axis,
// the pixel nearest to the true circle for every step along that axis.
bool OnCircle(int64_t cx, int64_t cy, int64_t r, int64_t x, int64_t y) {
  const int64_t a = llabs(x - cx), b = llabs(y - cy);
  return (a <= b && RootRoundsTo(r * r - a * a, b)) ||
         (b <= a && RootRoundsTo(r * r - b * b, a));
}

std::string Expected(int width, int height,
                     const std::function<bool(int, int)>& lit) {
  std::string art;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) art += lit(x, y) ? '#' : '.';
    art += '\n';
  }
  return art;
}

TEST(DrawLineTest, EveryOctantAndBoundaryIsTheNearestPixelPerStep) {
  // From the centre to points in all eight octants, on the diagonals and
  // axes between them, and slopes of 1/2 and 2 whose steps tie.
  const int ends[][2] = {{17, 13}, {13, 17}, {7, 17},  {3, 13},  {3, 7},
                         {7, 3},   {13, 3},  {17, 7},  {17, 17}, {3, 17},
                         {3, 3},   {17, 3},  {17, 10}, {10, 17}, {3, 10},
                         {10, 3},  {14, 12}, {12, 14}, {6, 8},   {10, 10}};
  for (const auto& end : ends) {
    for (const bool reversed : {false, true}) {
      PixelCanvas canvas(21, 21);
      if (reversed) {
        DrawLine(&canvas, end[0], end[1], 10, 10, kWhite);
      } else {
        DrawLine(&canvas, 10, 10, end[0], end[1], kWhite);
      }
      EXPECT_EQ(canvas.Art(), Expected(21, 21,
                                       [&](int x, int y) {
                                         return OnLine(10, 10, end[0], end[1],
                                                       x, y);
                                       }))
          << "to " << end[0] << "," << end[1] << (reversed ? " reversed" : "");
    }
  }
}

TEST(DrawLineTest, ShallowLineTiesTowardsItsLeftEnd) {
  PixelCanvas canvas(5, 3);
  DrawLine(&canvas, 4, 2, 0, 0, kWhite);
  EXPECT_EQ(canvas.Art(), Rows({"##...", "..##.", "....#"}));
}

TEST(DrawCircleTest, RadiiZeroToFiveAndALargeOneAreNearestPixels) {
  for (int r = 0; r <= 5; ++r) {
    PixelCanvas canvas(13, 13);
    DrawCircle(&canvas, 6, 6, r, kWhite);
    EXPECT_EQ(
        canvas.Art(),
        Expected(13, 13, [r](int x, int y) { return OnCircle(6, 6, r, x, y); }))
        << "radius " << r;
  }
  PixelCanvas canvas(101, 101);
  DrawCircle(&canvas, 50, 50, 47, kWhite);
  EXPECT_EQ(canvas.Art(), Expected(101, 101, [](int x, int y) {
              return OnCircle(50, 50, 47, x, y);
            }));
}

TEST(DrawCircleTest, RadiusThreeAsDrawnByHand) {
  PixelCanvas canvas(7, 7);
  DrawCircle(&canvas, 3, 3, 3, kWhite);
  EXPECT_EQ(canvas.Art(), Rows({"..###..", ".#...#.", "#.....#", "#.....#",
                                "#.....#", ".#...#.", "..###.."}));
}

TEST(DrawCircleTest, NegativeRadiusDrawsNothing) {
  PixelCanvas canvas(5, 5);
  DrawCircle(&canvas, 2, 2, -1, kWhite);
  EXPECT_EQ(canvas.Art(), Expected(5, 5, [](int, int) { return false; }));
}

TEST(FillRectTest, FillsExactlyItsArea) {
  PixelCanvas canvas(6, 4);
  FillRect(&canvas, 1, 1, 3, 2, Color(1, 2, 3));
  EXPECT_EQ(canvas.Art(), Rows({"......", ".###..", ".###..", "......"}));
  EXPECT_EQ(canvas.At(3, 2).b, 3);
  for (const int size : {0, -1, INT_MIN}) {
    PixelCanvas empty(6, 4);
    FillRect(&empty, 1, 1, size, 2, kWhite);
    FillRect(&empty, 1, 1, 2, size, kWhite);
    EXPECT_EQ(empty.Art(), Expected(6, 4, [](int, int) { return false; }))
        << size;
  }
}

// A shape drawn on a small canvas is the window of the same shape drawn on
// a larger canvas around it, whichever edges it crosses.
TEST(ShapeClippingTest, SmallCanvasIsTheWindowOfALargeOne) {
  constexpr int kWidth = 12, kHeight = 8, kMargin = 30;
  using Draw = std::function<void(Canvas*, int dx, int dy)>;
  std::vector<std::pair<const char*, Draw>> shapes = {
      {"line across the left edge",
       [](Canvas* c, int dx, int dy) {
         DrawLine(c, dx - 9, dy + 1, dx + 5, dy + 6, kWhite);
       }},
      {"line across the right edge",
       [](Canvas* c, int dx, int dy) {
         DrawLine(c, dx + 20, dy + 2, dx + 3, dy + 7, kWhite);
       }},
      {"steep line across top and bottom",
       [](Canvas* c, int dx, int dy) {
         DrawLine(c, dx + 2, dy - 10, dx + 7, dy + 19, kWhite);
       }},
      {"line through a corner",
       [](Canvas* c, int dx, int dy) {
         DrawLine(c, dx - 5, dy - 3, dx + 16, dy + 11, kWhite);
       }},
      {"line outside",
       [](Canvas* c, int dx, int dy) {
         DrawLine(c, dx - 9, dy - 9, dx + 20, dy - 1, kWhite);
       }},
      {"circle around a corner",
       [](Canvas* c, int dx, int dy) { DrawCircle(c, dx, dy, 5, kWhite); }},
      {"circle larger than the canvas",
       [](Canvas* c, int dx, int dy) {
         DrawCircle(c, dx + 6, dy + 4, 7, kWhite);
       }},
      {"circle over the right and bottom",
       [](Canvas* c, int dx, int dy) {
         DrawCircle(c, dx + 11, dy + 7, 3, kWhite);
       }},
      {"rectangle over every edge",
       [](Canvas* c, int dx, int dy) {
         FillRect(c, dx - 2, dy - 3, 20, 15, kWhite);
       }},
      {"rectangle over the left and top",
       [](Canvas* c, int dx, int dy) {
         FillRect(c, dx - 4, dy - 4, 7, 6, kWhite);
       }},
  };
  for (const auto& shape : shapes) {
    PixelCanvas small(kWidth, kHeight);
    PixelCanvas large(kWidth + 2 * kMargin, kHeight + 2 * kMargin);
    shape.second(&small, 0, 0);
    shape.second(&large, kMargin, kMargin);
    EXPECT_EQ(small.Art(), Expected(kWidth, kHeight,
                                    [&](int x, int y) {
                                      return large.Lit(x + kMargin,
                                                       y + kMargin);
                                    }))
        << shape.first;
  }
}

TEST(ShapeClippingTest, ExtremeCoordinatesNeitherOverflowNorWalkOffCanvas) {
  constexpr int kSize = 16;
  struct ExtremeCase {
    const char* what;
    std::function<void(Canvas*)> draw;
    std::function<bool(int, int)> lit;
  };
  const int64_t kFarLeft = -1000000000, kRadius = 1000000003;
  const ExtremeCase cases[] = {
      {"diagonal end to end",
       [](Canvas* c) {
         DrawLine(c, INT_MIN, INT_MIN, INT_MAX, INT_MAX, kWhite);
       },
       [](int x, int y) { return x == y; }},
      // At x = 0 the line has risen by 2^31 / (2^32 - 1), just past a half.
      {"shallow line end to end",
       [](Canvas* c) { DrawLine(c, INT_MIN, 0, INT_MAX, 1, kWhite); },
       [](int, int y) { return y == 1; }},
      {"vertical line end to end",
       [](Canvas* c) { DrawLine(c, 5, INT_MAX, 5, INT_MIN, kWhite); },
       [](int x, int) { return x == 5; }},
      {"line far outside",
       [](Canvas* c) {
         DrawLine(c, INT_MAX, INT_MIN, INT_MAX, INT_MAX, kWhite);
       },
       [](int, int) { return false; }},
      {"circle of a huge radius reaching in",
       [=](Canvas* c) { DrawCircle(c, kFarLeft, 5, kRadius, kWhite); },
       [=](int x, int y) { return OnCircle(kFarLeft, 5, kRadius, x, y); }},
      {"circle of the largest radius",
       [](Canvas* c) { DrawCircle(c, INT_MAX, INT_MIN, INT_MAX, kWhite); },
       [](int, int) { return false; }},
      {"rectangle to the largest size",
       [](Canvas* c) { FillRect(c, -5, -5, INT_MAX, INT_MAX, kWhite); },
       [](int, int) { return true; }},
      {"rectangle from the largest corner",
       [](Canvas* c) {
         FillRect(c, INT_MAX, INT_MAX, INT_MAX, INT_MAX, kWhite);
       },
       [](int, int) { return false; }},
      {"rectangle ending before the canvas",
       [](Canvas* c) {
         FillRect(c, INT_MIN, INT_MIN, INT_MAX, INT_MAX, kWhite);
       },
       [](int, int) { return false; }},
  };
  for (const ExtremeCase& c : cases) {
    PixelCanvas canvas(kSize, kSize);
    c.draw(&canvas);
    EXPECT_EQ(canvas.Art(), Expected(kSize, kSize, c.lit)) << c.what;
  }
}

}  // namespace
}  // namespace rgb_matrix
