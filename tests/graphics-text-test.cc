// Fonts and text: the project's BDF fixtures spelled out by hand, misc-fixed
// and DejaVu against FreeType's own rendering of each glyph, UTF-8 edge
// cases, outlines, and fonts that do not load.
#include <ft2build.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <limits.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <thread>
#include <vector>
#include FT_FREETYPE_H

#include "graphics.h"
#include "support/font-files.h"
#include "support/pixel-canvas.h"

namespace rgb_matrix {
namespace {

using test::PixelCanvas;
using test::Rows;

const Color kWhite(255, 255, 255);

Font* Loaded(Font* font, const char* path, int pixel_height = 0) {
  const bool loaded =
      pixel_height ? font->LoadFont(path, pixel_height) : font->LoadFont(path);
  EXPECT_TRUE(loaded) << path;
  return font;
}

TEST(FontTest, FixtureMetricsAndWidths) {
  Font font;
  Loaded(&font, test::kTinyBdf);
  EXPECT_EQ(font.height(), 8);
  EXPECT_EQ(font.baseline(), 6);
  const std::pair<uint32_t, int> widths[] = {
      {' ', 3},     {'A', 5},    {0x7f, 4}, {0xe9, 4},    {0x20ac, 6},
      {0x1f600, 6}, {0x200b, 0}, {'B', -1}, {0x4e00, -1}, {0x110000, -1}};
  for (const auto& w : widths) {
    EXPECT_EQ(font.CharacterWidth(w.first), w.second) << std::hex << w.first;
  }
}

TEST(FontTest, UnloadedFontHasNoGlyphsAndDrawsNothing) {
  Font font;
  EXPECT_EQ(font.height(), 0);
  EXPECT_EQ(font.CharacterWidth('A'), -1);
  PixelCanvas canvas(4, 4);
  EXPECT_EQ(DrawText(&canvas, font, 0, 3, kWhite, &kWhite, "A"), 0);
  EXPECT_EQ(canvas.Art(), Rows({"....", "....", "....", "...."}));
}

TEST(DrawTextTest, FixtureGlyphsSitOnTheBaseline) {
  Font font;
  PixelCanvas canvas(12, 8);
  EXPECT_EQ(DrawText(&canvas, *Loaded(&font, test::kTinyBdf), 1, 6, kWhite,
                     nullptr, "Ag"),
            10);
  EXPECT_EQ(canvas.Art(), Rows({"..##........", ".#..#.......", ".#..#..###..",
                                ".####.#..#..", ".#..#.#..#..", ".#..#..###..",
                                ".........#..", ".......##..."}));
}

TEST(DrawTextTest, LetterSpacingMovesEveryGlyphAndCountsInTheAdvance) {
  Font font;
  PixelCanvas canvas(16, 8);
  EXPECT_EQ(DrawText(&canvas, *Loaded(&font, test::kTinyBdf), 0, 6, kWhite,
                     nullptr, "AA", 2),
            14);
  EXPECT_EQ(canvas.Art(),
            Rows({".##.....##......", "#..#...#..#.....", "#..#...#..#.....",
                  "####...####.....", "#..#...#..#.....", "#..#...#..#.....",
                  "................", "................"}));
}

TEST(DrawTextTest, BackgroundFillsTheCellsAndKeepsWhatLiesOutside) {
  Font font;
  Loaded(&font, test::kTinyBdf);
  const Color red(200, 0, 0), blue(0, 0, 100), green(0, 50, 0);
  PixelCanvas canvas(8, 10);
  canvas.Fill(green.r, green.g, green.b);
  EXPECT_EQ(DrawText(&canvas, font, 1, 7, red, &blue, "A"), 5);
  for (int y = 0; y < 10; ++y) {
    for (int x = 0; x < 8; ++x) {
      const bool in_cell = x >= 1 && x < 6 && y >= 1 && y < 9;
      // The glyph's rows 1..6, columns 1..4, as drawn above.
      const bool glyph = x >= 1 && x <= 4 && y >= 1 && y <= 6 &&
                         !(y == 1 && (x == 1 || x == 4)) &&
                         !(y != 1 && y != 4 && (x == 2 || x == 3));
      const Color want = glyph ? red : in_cell ? blue : green;
      const Color got = canvas.At(x, y);
      EXPECT_TRUE(got.r == want.r && got.g == want.g && got.b == want.b)
          << "at " << x << "," << y;
    }
  }
}

TEST(DrawTextTest, Utf8EdgeCasesDrawTheGlyphsTheyStandFor) {
  Font fixture, without_replacement;
  Loaded(&fixture, test::kTinyBdf);
  Loaded(&without_replacement, test::kNoReplacementBdf);
  struct Case {
    const char* what;
    const Font& font;
    std::string text;
    std::string same_as;  // well-formed text of the glyphs expected
  };
  const Case cases[] = {
      {"two, three and four bytes", fixture,
       "\xc3\xa9\xe2\x82\xac\xf0\x9f\x98\x80", ""},
      {"lone continuation", fixture,
       "A\x80"
       "A",
       "A\xef\xbf\xbd"
       "A"},
      {"overlong", fixture, "\xc0\xc1", "\xef\xbf\xbd\xef\xbf\xbd"},
      {"cut three-byte sequence", fixture,
       "\xe2\x82"
       "A",
       "\xef\xbf\xbd"
       "A"},
      {"cut at the end", fixture, "A\xf0\x9f\x98", "A\xef\xbf\xbd"},
      // A glyph with rows but no columns, as a BDF file may give one.
      {"zero-width glyph", fixture,
       "A\xe2\x80\x8b"
       "A",
       "AA"},
      {"codepoint the font lacks", fixture,
       "\xe4\xb8\x80"
       "B",
       "\x7f\x7f"},
      {"ill-formed, no U+FFFD in the font", without_replacement, "A\xff",
       "A\x7f"},
  };
  for (const Case& c : cases) {
    PixelCanvas got(40, 8), want(40, 8);
    const int advance =
        DrawText(&got, c.font, 0, 6, kWhite, nullptr, c.text.c_str());
    if (c.same_as.empty()) continue;
    EXPECT_EQ(advance,
              DrawText(&want, c.font, 0, 6, kWhite, nullptr, c.same_as.c_str()))
        << c.what;
    EXPECT_EQ(got.Art(), want.Art()) << c.what;
  }
  PixelCanvas canvas(17, 6);
  EXPECT_EQ(DrawText(&canvas, fixture, 0, 6, kWhite, nullptr,
                     "\xc3\xa9\xe2\x82\xac\xf0\x9f\x98\x80"),
            16);
  EXPECT_EQ(canvas.Art(), Rows({".................", "..#...###..#.#...",
                                ".#...###.........", "###..###..#...#..",
                                "#.....###..###...", ".##.............."}));
  PixelCanvas marks(10, 6);
  DrawText(&marks, fixture, 0, 6, kWhite, nullptr, "\xff\x7f");
  EXPECT_EQ(marks.Art(), Rows({"..........", "..#.......", ".#.#..###.",
                               "#.#.#.#.#.", ".#.#..#.#.", "..#...###."}));
}

TEST(DrawTextTest, TextMostlyOffTheCanvasOrFarAwayIsClipped) {
  Font font;
  Loaded(&font, test::kTinyBdf);
  PixelCanvas canvas(3, 8);
  EXPECT_EQ(DrawText(&canvas, font, -2, 6, kWhite, nullptr, "A"), 5);
  EXPECT_EQ(canvas.Art(),
            Rows({"#..", ".#.", ".#.", "##.", ".#.", ".#.", "...", "..."}));
  for (const int x : {INT_MIN, INT_MAX - 3}) {
    for (const int y : {INT_MIN, INT_MAX}) {
      PixelCanvas far(3, 8);
      EXPECT_EQ(DrawText(&far, font, x, y, kWhite, &kWhite, "AAA", 1), 18);
      EXPECT_EQ(far.Art(),
                Rows({"...", "...", "...", "...", "...", "...", "...", "..."}));
    }
  }
}

TEST(OutlineTest, RingAroundEachGlyphWithTheSameMetrics) {
  Font font, outline;
  ASSERT_TRUE(Loaded(&font, test::kTinyBdf)->Outline(&outline));
  EXPECT_EQ(outline.height(), font.height());
  EXPECT_EQ(outline.baseline(), font.baseline());
  EXPECT_EQ(outline.CharacterWidth('A'), 5);
  EXPECT_EQ(outline.CharacterWidth('B'), -1);
  PixelCanvas canvas(8, 8);
  EXPECT_EQ(DrawText(&canvas, outline, 1, 7, kWhite, nullptr, "A"), 5);
  EXPECT_EQ(canvas.Art(),
            Rows({".####...", "##..##..", "#.##.#..", "#.##.#..", "#....#..",
                  "#.##.#..", "#.##.#..", "######.."}));
  Font unloaded;
  testing::internal::CaptureStderr();
  EXPECT_FALSE(unloaded.Outline(&outline));
  EXPECT_THAT(testing::internal::GetCapturedStderr(), testing::EndsWith("\n"));
}

// The ring by its definition: the pixels next to a lit one, diagonals
// included, that are not lit themselves.
TEST(OutlineTest, EveryFontsRingIsTheNeighbourhoodOfItsGlyphs) {
  const std::pair<const char*, int> fonts[] = {{test::kFixed6x10, 0},
                                               {test::kDejaVuSans, 14}};
  for (const auto& f : fonts) {
    Font font, outline;
    Loaded(&font, f.first, f.second);
    ASSERT_TRUE(font.Outline(&outline));
    for (const char* glyph : {"W", "\xc3\xb6", "\xe2\x82\xac", "\xce\xa9"}) {
      PixelCanvas plain(24, 24), ring(24, 24);
      DrawText(&plain, font, 4, 17, kWhite, nullptr, glyph);
      DrawText(&ring, outline, 4, 17, kWhite, nullptr, glyph);
      std::string want;
      for (int y = 0; y < 24; ++y) {
        for (int x = 0; x < 24; ++x) {
          bool touches = false;
          for (int dy = -1; dy <= 1; ++dy) {
            for (int dx = -1; dx <= 1; ++dx) {
              const int nx = x + dx, ny = y + dy;
              touches |=
                  nx >= 0 && nx < 24 && ny >= 0 && ny < 24 && plain.Lit(nx, ny);
            }
          }
          want += touches && !plain.Lit(x, y) ? '#' : '.';
        }
        want += '\n';
      }
      EXPECT_EQ(ring.Art(), want) << f.first << " " << glyph;
    }
  }
}

// A scalable font renders a glyph outside ASCII when text first needs it;
// threads drawing at once must all get it whole, the outline too.
TEST(DrawTextTest, ThreadsShareAScalableFontWhileItsGlyphsAreRendered) {
  const char kText[] =
      "\xce\xb1\xce\xb2\xce\xb3\xce\xb4 \xd0\x96\xd0\xb8\xd0\xb2 "
      "\xc3\xa5\xc3\xb8\xc3\xa6";
  Font reference, reference_outline;
  ASSERT_TRUE(
      Loaded(&reference, test::kDejaVuSans, 12)->Outline(&reference_outline));
  PixelCanvas want(120, 16), want_outline(120, 16);
  DrawText(&want, reference, 0, 12, kWhite, nullptr, kText);
  DrawText(&want_outline, reference_outline, 0, 12, kWhite, nullptr, kText);

  Font font, outline;
  ASSERT_TRUE(Loaded(&font, test::kDejaVuSans, 12)->Outline(&outline));
  constexpr int kThreads = 4;
  std::vector<PixelCanvas> got(kThreads, PixelCanvas(120, 16));
  std::vector<PixelCanvas> got_outline(kThreads, PixelCanvas(120, 16));
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      DrawText(&got_outline[t], outline, 0, 12, kWhite, nullptr, kText);
      DrawText(&got[t], font, 0, 12, kWhite, nullptr, kText);
    });
  }
  for (std::thread& thread : threads) thread.join();
  for (int t = 0; t < kThreads; ++t) {
    EXPECT_EQ(got[t].Art(), want.Art()) << "thread " << t;
    EXPECT_EQ(got_outline[t].Art(), want_outline.Art()) << "thread " << t;
  }
}

// What FreeType itself renders, glyph by glyph, with none of the library's
// cache, decoder or clipping.
class ReferenceText {
 public:
  ReferenceText(const char* path, int pixel_height) {
    FT_Init_FreeType(&library_);
    EXPECT_EQ(FT_New_Face(library_, path, 0, &face_), 0) << path;
    if (pixel_height) {
      FT_Set_Pixel_Sizes(face_, 0, pixel_height);
    } else {
      FT_Select_Size(face_, 0);
    }
  }
  ~ReferenceText() {
    FT_Done_Face(face_);
    FT_Done_FreeType(library_);
  }

  void Draw(PixelCanvas* canvas, int x, int y, const Color& color,
            const Color* background, const std::u32string& text) const {
    if (background) {
      int advance = 0;
      for (const char32_t c : text) advance += Load(c)->advance.x >> 6;
      const int top = y - static_cast<int>(face_->size->metrics.ascender >> 6);
      const int bottom =
          y - static_cast<int>(face_->size->metrics.descender >> 6);
      for (int row = top; row < bottom; ++row) {
        for (int column = x; column < x + advance; ++column) {
          canvas->SetPixel(column, row, background->r, background->g,
                           background->b);
        }
      }
    }
    for (const char32_t c : text) {
      const FT_GlyphSlot slot = Load(c);
      const FT_Bitmap& b = slot->bitmap;
      for (unsigned row = 0; row < b.rows; ++row) {
        for (unsigned column = 0; column < b.width; ++column) {
          const uint8_t* line = b.buffer + row * b.pitch;
          const int a = b.pixel_mode == FT_PIXEL_MODE_MONO
                            ? ((line[column / 8] >> (7 - column % 8)) & 1) * 255
                            : line[column];
          const int px = x + slot->bitmap_left + static_cast<int>(column);
          const int py = y - slot->bitmap_top + static_cast<int>(row);
          if (background && a > 0) {
            auto mix = [a](int fg, int bg) {
              return static_cast<uint8_t>((fg * a + bg * (255 - a) + 127) /
                                          255);
            };
            canvas->SetPixel(px, py, mix(color.r, background->r),
                             mix(color.g, background->g),
                             mix(color.b, background->b));
          } else if (!background && a >= 128) {
            canvas->SetPixel(px, py, color.r, color.g, color.b);
          }
        }
      }
      x += static_cast<int>(slot->advance.x >> 6);
    }
  }

 private:
  FT_GlyphSlot Load(char32_t c) const {
    EXPECT_EQ(FT_Load_Char(face_, c, FT_LOAD_RENDER), 0);
    return face_->glyph;
  }

  FT_Library library_ = nullptr;
  FT_Face face_ = nullptr;
};

void ExpectSamePixels(const PixelCanvas& got, const PixelCanvas& want,
                      const std::string& what) {
  int differing = 0;
  for (int y = 0; y < got.height(); ++y) {
    for (int x = 0; x < got.width(); ++x) {
      const Color g = got.At(x, y), w = want.At(x, y);
      differing += g.r != w.r || g.g != w.g || g.b != w.b;
    }
  }
  EXPECT_EQ(differing, 0) << what << "\n"
                          << got.Art() << "wanted\n"
                          << want.Art();
}

TEST(DrawTextTest, SystemFontsMatchFreeTypesOwnGlyphs) {
  struct Case {
    const char* path;
    int pixel_height;
  };
  const Case cases[] = {
      {test::kFixed6x10, 0}, {test::kDejaVuSans, 10}, {test::kDejaVuSans, 18}};
  const Color ink(255, 200, 40), paper(10, 20, 90);
  for (const Case& c : cases) {
    Font font;
    Loaded(&font, c.path, c.pixel_height);
    for (const Color* background :
         {static_cast<const Color*>(nullptr), &paper}) {
      PixelCanvas got(128, 24), want(128, 24);
      const int advance = DrawText(&got, font, 2, 17, ink, background,
                                   "Quiz: W\xc3\xb6rld 42 \xe2\x82\xac");
      ReferenceText(c.path, c.pixel_height)
          .Draw(&want, 2, 17, ink, background, U"Quiz: W\u00f6rld 42 \u20ac");
      const std::string what = std::string(c.path) + " at " +
                               std::to_string(c.pixel_height) +
                               (background ? " on paper" : "");
      EXPECT_GT(advance, 40) << what;
      ExpectSamePixels(got, want, what);
    }
  }
}

TEST(DrawTextTest, DejaVuIsAntiAliasedAndThresholdedWithoutBackground) {
  Font font;
  Loaded(&font, test::kDejaVuSans, 16);
  const Color black(0, 0, 0);
  PixelCanvas blended(24, 20), cut(24, 20);
  DrawText(&blended, font, 1, 15, kWhite, &black, "O");
  DrawText(&cut, font, 1, 15, kWhite, nullptr, "O");
  int greys = 0;
  for (int y = 0; y < 20; ++y) {
    for (int x = 0; x < 24; ++x) {
      const uint8_t level = blended.At(x, y).r;
      greys += level > 0 && level < 255;
      EXPECT_EQ(cut.Lit(x, y), level >= 128) << x << "," << y;
      if (cut.Lit(x, y)) {
        EXPECT_EQ(cut.At(x, y).g, 255);
      }
    }
  }
  EXPECT_GT(greys, 8);
}

class FontLoadingTest : public testing::Test {
 protected:
  // Returns what LoadFont printed on stderr, and whether it loaded; without
  // a pixel height, the bitmap-font form.
  std::string Load(const std::string& path, std::optional<int> pixel_height,
                   bool* loaded) {
    testing::internal::CaptureStderr();
    *loaded = pixel_height ? font_.LoadFont(path.c_str(), *pixel_height)
                           : font_.LoadFont(path.c_str());
    return testing::internal::GetCapturedStderr();
  }
  std::string Scratch(const std::string& name, const std::string& bytes) {
    // Apart from other runs of the suite at the same time.
    const std::string path =
        testing::TempDir() + std::to_string(getpid()) + "-" + name;
    std::ofstream(path, std::ios::binary) << bytes;
    scratch_.push_back(path);
    return path;
  }

  void TearDown() override {
    for (const std::string& path : scratch_) unlink(path.c_str());
  }

  Font font_;
  std::vector<std::string> scratch_;
};

TEST_F(FontLoadingTest, BadFilesFailWithOneLineNamingThem) {
  std::ifstream fixture(test::kTinyBdf, std::ios::binary);
  const std::string bdf((std::istreambuf_iterator<char>(fixture)),
                        std::istreambuf_iterator<char>());
  ASSERT_GT(bdf.size(), 1000u);
  struct Case {
    const char* what;
    std::string path;
    std::optional<int> pixel_height;
  };
  const Case cases[] = {
      {"missing", "/nonexistent/font.bdf", std::nullopt},
      {"a directory", MATRIX_TEST_FONTS, std::nullopt},
      {"empty", Scratch("empty.bdf", ""), std::nullopt},
      {"not a font", Scratch("text.bdf", "hello, world\n"), std::nullopt},
      {"cut in its header", Scratch("cut-header.bdf", bdf.substr(0, 200)),
       std::nullopt},
      {"cut in a bitmap",
       Scratch("cut-bitmap.bdf", bdf.substr(0, bdf.find("F0") + 2)),
       std::nullopt},
      {"scalable without a size", test::kDejaVuSans, std::nullopt},
      {"bitmap with a size", test::kTinyBdf, 12},
      {"size zero", test::kDejaVuSans, 0},
      {"negative size", test::kDejaVuSans, -4},
  };
  for (const Case& c : cases) {
    bool loaded = true;
    const std::string message = Load(c.path, c.pixel_height, &loaded);
    EXPECT_FALSE(loaded) << c.what;
    EXPECT_EQ(std::count(message.begin(), message.end(), '\n'), 1)
        << c.what << ": " << message;
    EXPECT_THAT(message, testing::EndsWith("\n")) << c.what;
    if (!c.pixel_height || *c.pixel_height > 0) {
      EXPECT_THAT(message, testing::HasSubstr(c.path)) << c.what;
    }
  }
}

TEST_F(FontLoadingTest, GlyphWhoseBitmapNeverComesIsBlank) {
  std::ifstream fixture(test::kTinyBdf, std::ios::binary);
  std::string bdf((std::istreambuf_iterator<char>(fixture)),
                  std::istreambuf_iterator<char>());
  // The euro sign's box, then straight on to the next glyph's encoding.
  const std::string cut =
      "BBX 4 4 1 1\nBITMAP\n70\nE0\nE0\n70\nENDCHAR\nSTARTCHAR replacement\n";
  ASSERT_NE(bdf.find(cut), std::string::npos);
  bdf.replace(bdf.find(cut), cut.size(), "BBX 4 4 1 1\n");
  bool loaded = false;
  Load(Scratch("no-bitmap.bdf", bdf), std::nullopt, &loaded);
  ASSERT_TRUE(loaded);
  PixelCanvas canvas(8, 8);
  EXPECT_EQ(DrawText(&canvas, font_, 0, 6, kWhite, nullptr, "\xe2\x82\xac"),
            font_.CharacterWidth(0x20ac));
  EXPECT_EQ(canvas.Art(), PixelCanvas(8, 8).Art());
}

TEST_F(FontLoadingTest, FailedLoadKeepsTheFontItHad) {
  bool loaded = false;
  EXPECT_EQ(Load(test::kTinyBdf, std::nullopt, &loaded), "");
  ASSERT_TRUE(loaded);
  Load("/nonexistent/font.bdf", std::nullopt, &loaded);
  EXPECT_FALSE(loaded);
  EXPECT_EQ(font_.height(), 8);
  EXPECT_EQ(font_.CharacterWidth('A'), 5);
}

TEST_F(FontLoadingTest, MiscFixedSizesLoadCompressed) {
  const std::pair<const char*, int> fonts[] = {
      {"5x7", 7}, {"6x10", 10}, {"7x13", 13}, {"9x18", 18}};
  for (const auto& f : fonts) {
    bool loaded = false;
    const std::string path =
        std::string("/usr/share/fonts/X11/misc/") + f.first + ".pcf.gz";
    EXPECT_EQ(Load(path, std::nullopt, &loaded), "") << path;
    EXPECT_TRUE(loaded) << path;
    EXPECT_EQ(font_.height(), f.second) << path;
    EXPECT_EQ(font_.CharacterWidth('M'), f.first[0] - '0') << path;
  }
}

}  // namespace
}  // namespace rgb_matrix
