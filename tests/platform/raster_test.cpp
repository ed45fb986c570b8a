// The raster primitives against known pixels.
#include <algorithm>
#include <cmath>
#include <set>

#include "platform/platform.h"
#include "tests/platform/support.h"

using platform_test::FreshPicture;
using platform_test::LitPixels;
using platform_test::Points;

// Draws with one primitive at a time and checks the result by reading pixels back. A drawing test
// calls FreshPicture before each case, because pixels of an earlier case would otherwise count as
// lit; it then draws, and compares GetPixel or LitPixels with coordinates worked out by hand.
// LitPixels lists pixels whose colour is not 0, row by row, so the shapes under test use nonzero
// colours. The font and palette tests at the end read their tables directly and need no picture.
TEST(FillBar, BothCornersIncludedInAnyOrder) {
  struct Case {
    int x1, y1, x2, y2;
  };
  // The last bar runs off the screen: on 640 by 480 it keeps columns 630 to 639 and rows 470 to
  // 479, so 100 pixels. The third has equal corners and must still light one pixel.
  const Case cases[] = {{10, 20, 30, 25}, {30, 25, 10, 20}, {5, 5, 5, 5}, {630, 470, 700, 500}};
  for (const Case& c : cases) {
    FreshPicture();
    platform::FillBar(c.x1, c.y1, c.x2, c.y2, 4);
    const int left = std::min(c.x1, c.x2), right = std::min(std::max(c.x1, c.x2), platform::kMaxX);
    const int top = std::min(c.y1, c.y2), bottom = std::min(std::max(c.y1, c.y2), platform::kMaxY);
    const Points lit = LitPixels();
    EXPECT_EQ(lit.size(), static_cast<size_t>((right - left + 1) * (bottom - top + 1)));
    EXPECT_EQ(platform::GetPixel(left, top), 4);
    EXPECT_EQ(platform::GetPixel(right, bottom), 4);
    EXPECT_EQ(platform::GetPixel(left - 1, top), 0);
    // For the bar cut at the bottom edge this reads row 480, so it also expects 0 for a point
    // outside the screen.
    EXPECT_EQ(platform::GetPixel(right, bottom + 1), 0);
  }
}

TEST(Clip, EveryPrimitiveStaysInside) {
  FreshPicture();
  // Both corners belong to the clip: 100 to 199 and 50 to 149 make 100 columns by 100 rows.
  platform::SetClip(100, 50, 199, 149);
  platform::FillBar(0, 0, platform::kMaxX, platform::kMaxY, 1);
  platform::ResetClip();
  const Points bar = LitPixels();
  ASSERT_EQ(bar.size(), 100u * 100u);

  FreshPicture();
  // This clip stays set to the end of the test, while the line tests below expect pixels across
  // the full screen after FreshPicture alone.
  platform::SetClip(100, 50, 199, 149);
  platform::DrawLine(0, 0, platform::kMaxX, platform::kMaxY, 2);
  platform::DrawLine(0, 100, platform::kMaxX, 100, 2, true);
  platform::DrawRectangle(90, 40, 150, 120, 3);
  // Centred on the clip's top left corner, so just one quarter of the circle lies inside.
  platform::DrawCircle(100, 50, 30, 5);
  platform::DrawEllipse(150, 100, 300, 300, 6);
  platform::DrawText(180, 60, "WWWW", 7, 2);
  platform::PutPixel(99, 50, 8);
  for (const auto& [x, y] : LitPixels()) {
    EXPECT_TRUE(x >= 100 && x <= 199 && y >= 50 && y <= 149) << x << "," << y;
  }
  // The loop above would pass on an empty picture. This point is on the rectangle's bottom side,
  // and the shapes drawn later do not reach it.
  EXPECT_EQ(platform::GetPixel(120, 120), 3);  // the part inside is drawn
}

TEST(DrawLine, KnownPixelsAndFarEndPoints) {
  struct Case {
    int x1, y1, x2, y2;
    Points expected;
  };
  Points row, column, diagonal;
  for (int x = 0; x <= platform::kMaxX; ++x) row.emplace_back(x, 240);
  for (int y = 0; y <= platform::kMaxY; ++y) column.emplace_back(320, y);
  // The line runs from (-1000,-1000) to (2000,2000) and leaves the screen at the bottom, so k
  // stops at kMaxY and not at kMaxX.
  for (int k = 0; k <= platform::kMaxY; ++k) diagonal.emplace_back(k, k);
  // The first case fixes the rounding: at x = 1 the exact y is 0.5 and pixel 1 is lit, at x = 3 it
  // is 1.5 and pixel 2 is lit. The far end points must not shift the visible part.
  const Case cases[] = {
      {0, 0, 4, 2, {{0, 0}, {1, 1}, {2, 1}, {3, 2}, {4, 2}}},
      {7, 9, 7, 9, {{7, 9}}},
      {3, 5, 3, 1, {{3, 1}, {3, 2}, {3, 3}, {3, 4}, {3, 5}}},
      {-1000000, 240, 1000000, 240, row},
      {320, 1000000, 320, -1000000, column},
      {-1000, -1000, 2000, 2000, diagonal},
  };
  for (const Case& c : cases) {
    FreshPicture();
    platform::DrawLine(c.x1, c.y1, c.x2, c.y2, 15);
    Points lit = LitPixels();
    Points expected = c.expected;
    // Both lists are sorted by row, then column, so the order in which a case lists its points
    // does not matter.
    std::sort(lit.begin(), lit.end(), [](auto a, auto b) {
      return std::tie(a.second, a.first) < std::tie(b.second, b.first);
    });
    std::sort(expected.begin(), expected.end(), [](auto a, auto b) {
      return std::tie(a.second, a.first) < std::tie(b.second, b.first);
    });
    EXPECT_EQ(lit, expected) << c.x1 << "," << c.y1 << " - " << c.x2 << "," << c.y2;
  }
}

TEST(DrawLine, DottedIsTwoOnTwoOffFromTheStart) {
  struct Case {
    int x1, x2;
    const char* pattern;  // pixels from x = 10 on
  };
  // A pixel i steps from the start is lit when i % 4 is 0 or 1. From -1, x = 10 is step 11,
  // remainder 3, so dark, and x = 11 is step 12, so lit.
  const Case cases[] = {
      {10, 29, "##..##..##..##..##.."},
      {29, 10, "..##..##..##..##..##"},  // counted from the start at 29
      {-1, 29, ".##..##..##..##..##."},  // clipped start keeps the phase
  };
  for (const Case& c : cases) {
    FreshPicture();
    platform::DrawLine(c.x1, 100, c.x2, 100, 9, true);
    std::string seen;
    for (int x = 10; x < 30; ++x) seen += platform::GetPixel(x, 100) == 9 ? '#' : '.';
    EXPECT_EQ(seen, c.pattern) << c.x1 << " to " << c.x2;
  }
}

TEST(DrawCircle, KnownPixelsSymmetryAndRadius) {
  FreshPicture();
  platform::DrawCircle(100, 100, 5, 14);
  // Offsets from the centre for one eighth of the circle; dy is subtracted below because y grows
  // downwards.
  const Points octant = {{0, 5}, {1, 5}, {2, 5}, {3, 4}};
  for (const auto& [dx, dy] : octant) {
    EXPECT_EQ(platform::GetPixel(100 + dx, 100 - dy), 14) << dx << "," << dy;
  }
  EXPECT_EQ(platform::GetPixel(104, 96), 0);
  EXPECT_EQ(platform::GetPixel(100, 100), 0);
  // The point (0,5) has 4 mirror images and the other three have 8 each: 4 + 3 * 8 = 28.
  EXPECT_EQ(LitPixels().size(), 28u);

  for (int radius : {0, 1, 11, 50, 200}) {
    FreshPicture();
    platform::DrawCircle(320, 240, radius, 15);
    const Points lit = LitPixels();
    const std::set<std::pair<int, int>> set(lit.begin(), lit.end());
    for (const auto& [x, y] : lit) {
      const int dx = x - 320, dy = y - 240;
      // These mirror images are looked up for every lit pixel, so together they force the full
      // eightfold symmetry.
      for (const auto& [mx, my] : Points{{dx, dy}, {-dx, dy}, {dx, -dy}, {dy, dx}, {-dy, -dx}}) {
        EXPECT_TRUE(set.count({320 + mx, 240 + my})) << "radius " << radius;
      }
      // Allows about half a pixel off the true circle. For radius 5 the squared distance may be 20
      // to 30, so (2,5) with 29 passes and (4,4) with 32 would not.
      EXPECT_LE(std::abs(dx * dx + dy * dy - radius * radius), radius) << "radius " << radius;
    }
    EXPECT_TRUE(set.count({320 + radius, 240}) && set.count({320, 240 - radius}));
  }
}

TEST(DrawEllipse, TouchesEveryBoxSideAndStaysInside) {
  struct Case {
    int x1, y1, x2, y2;
  };
  const Case cases[] = {{100, 100, 110, 110}, {50, 60, 250, 100}, {10, 10, 17, 40}, {5, 5, 5, 20}};
  for (const Case& c : cases) {
    FreshPicture();
    platform::DrawEllipse(c.x1, c.y1, c.x2, c.y2, 11);
    const Points lit = LitPixels();
    const std::set<std::pair<int, int>> set(lit.begin(), lit.end());
    bool left = false, right = false, top = false, bottom = false;
    for (const auto& [x, y] : lit) {
      EXPECT_TRUE(x >= c.x1 && x <= c.x2 && y >= c.y1 && y <= c.y2) << x << "," << y;
      // Mirroring through the sum of the sides stays in whole numbers even when the centre falls
      // between pixels: in the box from 10 to 17, column 13 pairs with 14.
      EXPECT_TRUE(set.count({c.x1 + c.x2 - x, y}) && set.count({x, c.y1 + c.y2 - y}));
      left |= x == c.x1, right |= x == c.x2, top |= y == c.y1, bottom |= y == c.y2;
    }
    EXPECT_TRUE(left && right && top && bottom) << c.x1 << "," << c.y1;
  }
}

TEST(DrawText, GlyphPixelsAtBothSizes) {
  for (int size : {1, 2}) {
    FreshPicture();
    platform::DrawText(40, 30, "A\xE6", 10, size);
    for (int glyph = 0; glyph < 2; ++glyph) {
      const uint8_t* rows = platform::FontGlyph(glyph == 0 ? 'A' : 0xE6);
      for (int y = 0; y < 8 * size; ++y) {
        for (int x = 0; x < 8 * size; ++x) {
          // Bit 7 is the leftmost dot. Dividing by size turns each dot into a block: at size 2, x
          // = 2 and x = 3 both read bit 6.
          const bool on = (rows[y / size] >> (7 - x / size)) & 1;
          EXPECT_EQ(platform::GetPixel(40 + glyph * 8 * size + x, 30 + y), on ? 10 : 0)
              << "size " << size << " at " << x << "," << y;
        }
      }
    }
  }
}

TEST(Font, EveryGlyphDrawnAndDistinct) {
  std::set<std::vector<uint8_t>> seen;
  std::vector<int> codes;
  for (int code = 33; code <= 126; ++code) codes.push_back(code);
  // The six special characters that DrawScene in script_test.cpp writes.
  for (int code : {0x04, 0x7F, 0xE1, 0xE5, 0xE6, 0xEE}) codes.push_back(code);
  for (int code : codes) {
    const uint8_t* rows = platform::FontGlyph(static_cast<unsigned char>(code));
    std::vector<uint8_t> glyph(rows, rows + 8);
    // A glyph is 8 row bytes, and 8 zero bytes mean no dot at all; the space, code 32, is
    // therefore not in the list.
    EXPECT_NE(std::count(glyph.begin(), glyph.end(), 0), 8) << "glyph " << code << " is empty";
    EXPECT_TRUE(seen.insert(glyph).second) << "glyph " << code << " repeats another";
  }
}

TEST(Palette, TheSixteenStandardColours) {
  // The index is the colour number. Colours 8 to 15 add 0x55 to each channel of 0 to 7, except
  // that yellow's partner is brown, with green at 0x55 instead of 0xAA.
  const struct {
    const char* name;
    uint32_t rgb;
  } colours[16] = {
      {"black", 0x000000},      {"blue", 0x0000AA},          {"green", 0x00AA00},
      {"cyan", 0x00AAAA},       {"red", 0xAA0000},           {"magenta", 0xAA00AA},
      {"brown", 0xAA5500},      {"light grey", 0xAAAAAA},    {"dark grey", 0x555555},
      {"light blue", 0x5555FF}, {"light green", 0x55FF55},   {"light cyan", 0x55FFFF},
      {"light red", 0xFF5555},  {"light magenta", 0xFF55FF}, {"yellow", 0xFFFF55},
      {"white", 0xFFFFFF},
  };
  for (int c = 0; c < 16; ++c)
    EXPECT_EQ(platform::PaletteRgb(c), colours[c].rgb) << colours[c].name;
}
