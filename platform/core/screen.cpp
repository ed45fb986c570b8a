// The 640 x 480 picture of 16 colour indices and its drawing primitives.
// Every primitive obeys the clip rectangle and marks the picture changed.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "platform/core/state.h"
#include "platform/ellipse_walk.h"
#include "platform/platform.h"

namespace platform {

namespace internal {

// The standard PC palette, 0xRRGGBB.
const uint32_t kPalette[kColourCount] = {
    0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA, 0xAA5500, 0xAAAAAA,
    0x555555, 0x5555FF, 0x55FF55, 0x55FFFF, 0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF,
};

void RenderVisible(uint8_t* out) {
  if (pc.mode == Mode::graphics) {
    std::memcpy(out, pc.pixels, sizeof pc.pixels);
  } else {
    RenderTextScreen(out);
  }
}

}  // namespace internal

using internal::pc;

namespace {

constexpr uint16_t kDottedPattern = 0xCCCC;  // two pixels on, two off, from the line's start

inline bool InClip(int x, int y) {
  return x >= pc.clipX1 && x <= pc.clipX2 && y >= pc.clipY1 && y <= pc.clipY2;
}

inline void Plot(int x, int y, uint8_t colour) {
  if (InClip(x, y)) pc.pixels[y * kScreenWidth + x] = colour;
}

inline uint8_t Index(int colour) { return static_cast<uint8_t>(colour & (kColourCount - 1)); }

// Pixel i of a line from (x1, y1): the minor coordinate is the major step
// times the slope, rounded half up. Only the steps inside the clip along the
// major axis are visited, so a far-off end point costs nothing.
void LineSteps(int x1, int y1, int x2, int y2, uint8_t colour, bool dotted) {
  const long long dx = static_cast<long long>(x2) - x1, dy = static_cast<long long>(y2) - y1;
  const long long adx = std::llabs(dx), ady = std::llabs(dy);
  const int sx = dx < 0 ? -1 : 1, sy = dy < 0 ? -1 : 1;
  const bool xMajor = adx >= ady;
  const long long major = xMajor ? adx : ady, minor = xMajor ? ady : adx;
  const int start = xMajor ? x1 : y1;
  const int step = xMajor ? sx : sy;
  const int low = xMajor ? pc.clipX1 : pc.clipY1, high = xMajor ? pc.clipX2 : pc.clipY2;
  // Range of steps whose major coordinate lies in [low, high].
  long long first = 0, last = major;
  if (step > 0) {
    first = std::max(first, static_cast<long long>(low) - start);
    last = std::min(last, static_cast<long long>(high) - start);
  } else {
    first = std::max(first, static_cast<long long>(start) - high);
    last = std::min(last, static_cast<long long>(start) - low);
  }
  if (first > last) return;
  const long long twoMajor = 2 * (major == 0 ? 1 : major);
  // Error term of the rounded minor offset: offset = floor((2 i minor + major) / 2 major).
  const __int128 numerator = static_cast<__int128>(2 * first) * minor + major;
  long long offset = static_cast<long long>(numerator / twoMajor);
  long long remainder = static_cast<long long>(numerator % twoMajor);
  const int minorStart = xMajor ? y1 : x1;
  const int minorStep = xMajor ? sy : sx;
  for (long long i = first; i <= last; ++i) {
    if (!dotted || (kDottedPattern >> (15 - (i & 15))) & 1) {
      const int a = static_cast<int>(start + step * i);
      const int b = static_cast<int>(minorStart + minorStep * offset);
      if (xMajor) {
        Plot(a, b, colour);
      } else {
        Plot(b, a, colour);
      }
    }
    remainder += 2 * minor;
    while (remainder >= twoMajor) {
      remainder -= twoMajor;
      ++offset;
    }
  }
}

}  // namespace

uint8_t* Pixels() { return pc.pixels; }

uint8_t GetPixel(int x, int y) {
  if (x < 0 || x > kMaxX || y < 0 || y > kMaxY) return 0;
  return pc.pixels[y * kScreenWidth + x];
}

uint32_t PaletteRgb(int colour) { return internal::kPalette[Index(colour)]; }

void ClearPixels(int colour) {
  std::memset(pc.pixels, Index(colour), sizeof pc.pixels);
  MarkDirty();
}

void SetClip(int x1, int y1, int x2, int y2) {
  if (x1 > x2) std::swap(x1, x2);
  if (y1 > y2) std::swap(y1, y2);
  pc.clipX1 = std::max(x1, 0);
  pc.clipY1 = std::max(y1, 0);
  pc.clipX2 = std::min(x2, kMaxX);
  pc.clipY2 = std::min(y2, kMaxY);
}

void ResetClip() { SetClip(0, 0, kMaxX, kMaxY); }

void GetClip(int& x1, int& y1, int& x2, int& y2) {
  x1 = pc.clipX1;
  y1 = pc.clipY1;
  x2 = pc.clipX2;
  y2 = pc.clipY2;
}

void PutPixel(int x, int y, int colour) {
  Plot(x, y, Index(colour));
  MarkDirty();
}

void DrawLine(int x1, int y1, int x2, int y2, int colour, bool dotted) {
  LineSteps(x1, y1, x2, y2, Index(colour), dotted);
  MarkDirty();
}

void DrawRectangle(int x1, int y1, int x2, int y2, int colour) {
  if (x1 > x2) std::swap(x1, x2);
  if (y1 > y2) std::swap(y1, y2);
  const uint8_t c = Index(colour);
  LineSteps(x1, y1, x2, y1, c, false);
  LineSteps(x1, y2, x2, y2, c, false);
  LineSteps(x1, y1, x1, y2, c, false);
  LineSteps(x2, y1, x2, y2, c, false);
  MarkDirty();
}

void FillBar(int x1, int y1, int x2, int y2, int colour) {
  if (x1 > x2) std::swap(x1, x2);
  if (y1 > y2) std::swap(y1, y2);
  x1 = std::max(x1, pc.clipX1);
  y1 = std::max(y1, pc.clipY1);
  x2 = std::min(x2, pc.clipX2);
  y2 = std::min(y2, pc.clipY2);
  if (x1 > x2 || y1 > y2) return;
  for (int y = y1; y <= y2; ++y) {
    std::memset(pc.pixels + y * kScreenWidth + x1, Index(colour), static_cast<size_t>(x2 - x1 + 1));
  }
  MarkDirty();
}

// Midpoint circle: the eight octants of one walk from the top.
void DrawCircle(int cx, int cy, int radius, int colour) {
  if (radius < 0) return;
  const uint8_t c = Index(colour);
  int x = 0, y = radius;
  int decision = 1 - radius;
  while (x <= y) {
    Plot(cx + x, cy + y, c);
    Plot(cx - x, cy + y, c);
    Plot(cx + x, cy - y, c);
    Plot(cx - x, cy - y, c);
    Plot(cx + y, cy + x, c);
    Plot(cx - y, cy + x, c);
    Plot(cx + y, cy - x, c);
    Plot(cx - y, cy - x, c);
    ++x;
    if (decision < 0) {
      decision += 2 * x + 1;
    } else {
      --y;
      decision += 2 * (x - y) + 1;
    }
  }
  MarkDirty();
}

// Midpoint ellipse with semi-axes a = width / 2, b = height / 2; for an odd
// extent the right (lower) half is shifted by one pixel so that the outline
// touches all four sides of the box.
void DrawEllipse(int x1, int y1, int x2, int y2, int colour) {
  if (x1 > x2) std::swap(x1, x2);
  if (y1 > y2) std::swap(y1, y2);
  const uint8_t c = Index(colour);
  const long long a = (static_cast<long long>(x2) - x1) / 2,
                  b = (static_cast<long long>(y2) - y1) / 2;
  const int left = x1 + static_cast<int>(a), top = y1 + static_cast<int>(b);
  const int shiftX = (x2 - x1) & 1, shiftY = (y2 - y1) & 1;
  auto plot4 = [&](long long dx, long long dy) {
    const int px = static_cast<int>(dx), py = static_cast<int>(dy);
    Plot(left + shiftX + px, top + shiftY + py, c);
    Plot(left - px, top + shiftY + py, c);
    Plot(left + shiftX + px, top - py, c);
    Plot(left - px, top - py, c);
  };
  if (a == 0 || b == 0) {
    LineSteps(x1, y1, x2, y1, c, false);
    LineSteps(x1, y2, x2, y2, c, false);
    LineSteps(x1, y1, x1, y2, c, false);
    LineSteps(x2, y1, x2, y2, c, false);
    MarkDirty();
    return;
  }
  WalkEllipse(a, b, plot4);
  MarkDirty();
}

void DrawText(int x, int y, const char* text, int colour, int size) {
  if (text == nullptr) return;
  const int scale = size >= 2 ? 2 : 1;
  const uint8_t c = Index(colour);
  for (const char* p = text; *p != '\0'; ++p, x += 8 * scale) {
    const uint8_t* glyph = FontGlyph(static_cast<unsigned char>(*p));
    for (int row = 0; row < 8; ++row) {
      const uint8_t bits = glyph[row];
      if (bits == 0) continue;
      for (int column = 0; column < 8; ++column) {
        if (!((bits >> (7 - column)) & 1)) continue;
        for (int dy = 0; dy < scale; ++dy) {
          for (int dx = 0; dx < scale; ++dx) Plot(x + column * scale + dx, y + row * scale + dy, c);
        }
      }
    }
  }
  MarkDirty();
}

}  // namespace platform
