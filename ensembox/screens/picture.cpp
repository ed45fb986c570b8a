// The picture's origin, colour, window, pen and text cursor over the platform's drawing.
#include "ensembox/screens/picture.h"

#include <cmath>
#include <cstdint>

#include "platform/ellipse_walk.h"
#include "platform/platform.h"

namespace ensembox {
namespace {

// What the picture keeps between calls.
struct GraphicsDevice {
  // Added to the coordinates of Rectangle, Ellipse and Circle; window lines and text do not use
  // it.
  int originX, originY;
  int colour;
  // While this is false MoveToW and LineToW do nothing, so WindowToPixels never divides by the
  // range of an unset window.
  bool windowSet;
  double windowX1, windowY1, windowX2, windowY2;
  bool windowYUp;
  double penX, penY;  // pixels, before rounding
  int textRow, textColumn;
};
GraphicsDevice device;

constexpr int kTextCellWidth = 8;
constexpr int kTextCellHeight = 16;
constexpr int kTextRows = platform::kScreenHeight / kTextCellHeight;
constexpr int kTextColumns = platform::kScreenWidth / kTextCellWidth;
constexpr double kPixelLimit = 1.0e6;  // coordinates are kept within this before rounding

// The negated comparisons send NaN to the lower limit. Limiting comes before rounding because
// converting a value too large for int has no defined result.
int ToPixel(double v) {
  if (!(v > -kPixelLimit)) return static_cast<int>(-kPixelLimit);
  if (!(v < kPixelLimit)) return static_cast<int>(kPixelLimit);
  return static_cast<int>(std::lround(v));
}

void WindowToPixels(double x, double y, double* px, double* py) {
  *px = (x - device.windowX1) / (device.windowX2 - device.windowX1) * platform::kMaxX;
  // Pixel rows count downward, so a window with y upward is flipped: a point a quarter of the way
  // up has t = 0.25 and lands at 0.75 of kMaxY.
  double t = (y - device.windowY1) / (device.windowY2 - device.windowY1);
  *py = device.windowYUp ? (1.0 - t) * platform::kMaxY : t * platform::kMaxY;
}

// One bit for each edge passed: 1 left, 2 right, 4 top, 8 bottom. A point above and left of the
// screen gives 5; 0 means on the screen, edges included.
int OutCode(double x, double y) {
  return (x < 0.0 ? 1 : 0) | (x > platform::kMaxX ? 2 : 0) | (y < 0.0 ? 4 : 0) |
         (y > platform::kMaxY ? 8 : 0);
}

// Cuts the segment to the screen rectangle; false when nothing is left. Each
// cut point is put on its edge exactly, so far-off end points lose no precision.
bool ClipToScreen(double* x1, double* y1, double* x2, double* y2) {
  int code1 = OutCode(*x1, *y1), code2 = OutCode(*x2, *y2);
  // Each round moves one end onto one edge, and an end outside a corner may need more than one
  // cut. The bound stops the loop even if rounding keeps an end just outside.
  for (int round = 0; round < 8; ++round) {
    if ((code1 | code2) == 0) return true;
    // A shared bit puts both ends beyond the same edge, so nothing between them can show.
    if ((code1 & code2) != 0) return false;
    const bool first = code1 != 0;
    const int code = first ? code1 : code2;
    double x, y;
    // The other end lacks the bit chosen here, or the test above would have returned, so the two
    // ends differ in this coordinate and the division is not by zero.
    if (code & 4) {
      y = 0.0, x = *x1 + (*x2 - *x1) * (y - *y1) / (*y2 - *y1);
    } else if (code & 8) {
      y = platform::kMaxY, x = *x1 + (*x2 - *x1) * (y - *y1) / (*y2 - *y1);
    } else if (code & 1) {
      x = 0.0, y = *y1 + (*y2 - *y1) * (x - *x1) / (*x2 - *x1);
    } else {
      x = platform::kMaxX, y = *y1 + (*y2 - *y1) * (x - *x1) / (*x2 - *x1);
    }
    if (first) {
      *x1 = x, *y1 = y, code1 = OutCode(x, y);
    } else {
      *x2 = x, *y2 = y, code2 = OutCode(x, y);
    }
  }
  return (code1 | code2) == 0;
}

constexpr int kTableRadius = 5;  // pixels, the radius of the disks the particle view draws
constexpr int kTableSide = 2 * kTableRadius + 1;

// The pixels of a circle as the platform's midpoint ellipse walks its
// bounding box (even extent: no shifted half), each once, as offsets from
// its centre; the walk is the platform's, so the table gives its pixels.
struct CircleTable {
  int count;
  // Room for 4 * 11 = 44 offsets. The table is built at compile time, where a write past the end
  // would stop the build.
  int dx[4 * kTableSide], dy[4 * kTableSide];
};
constexpr CircleTable MakeCircleTable() {
  // The grid removes duplicates: a point with x = 0 or y = 0 is its own mirror image and is
  // plotted more than once.
  bool on[kTableSide][kTableSide] = {};
  auto plot4 = [&on](long long x, long long y) {
    on[kTableRadius + y][kTableRadius + x] = on[kTableRadius + y][kTableRadius - x] = true;
    on[kTableRadius - y][kTableRadius + x] = on[kTableRadius - y][kTableRadius - x] = true;
  };
  platform::WalkEllipse(kTableRadius, kTableRadius, plot4);
  CircleTable table{};
  for (int row = 0; row < kTableSide; ++row) {
    for (int column = 0; column < kTableSide; ++column) {
      if (!on[row][column]) continue;
      table.dx[table.count] = column - kTableRadius;
      table.dy[table.count] = row - kTableRadius;
      ++table.count;
    }
  }
  return table;
}
constexpr CircleTable kCircle = MakeCircleTable();

}  // namespace

void SetVideoMode(VideoMode mode) {
  if (mode == VideoMode::kStartMode) {
    platform::CloseScreen();
    return;
  }
  platform::SetMode(platform::Mode::graphics);
  platform::ClearPixels(0);
  platform::ResetClip();
  // This also drops the plot window, so real-coordinate lines need a new SetWindow. The zeroed
  // colour equals the cleared background, hence the next line.
  device = GraphicsDevice{};
  device.colour = platform::kColourCount - 1;
}

void SetViewOrg(int x, int y) {
  device.originX = x;
  device.originY = y;
}

void SetClipRgn(int x1, int y1, int x2, int y2) { platform::SetClip(x1, y1, x2, y2); }

void SetViewport(int x1, int y1, int x2, int y2) {
  // The corners are screen pixels, not relative to the origin in force before the call.
  platform::SetClip(x1, y1, x2, y2);
  device.originX = x1;
  device.originY = y1;
}

void ClearScreen() { platform::ClearPixels(0); }

void SetColor(int colour) { device.colour = colour; }

void Rectangle(int x1, int y1, int x2, int y2) {
  platform::DrawRectangle(device.originX + x1, device.originY + y1, device.originX + x2,
                          device.originY + y2, device.colour);
}

void Ellipse(int x1, int y1, int x2, int y2) {
  platform::DrawEllipse(device.originX + x1, device.originY + y1, device.originX + x2,
                        device.originY + y2, device.colour);
}

// The table path writes straight into the pixel buffer, so it must add the origin, keep to the
// clip and mark the picture dirty itself.
void Circle(int x, int y, int radius) {
  if (radius != kTableRadius) {
    Ellipse(x - radius, y - radius, x + radius, y + radius);
    return;
  }
  x += device.originX;
  y += device.originY;
  int left, top, right, bottom;
  platform::GetClip(left, top, right, bottom);
  uint8_t* const pixels = platform::Pixels();
  const uint8_t c = static_cast<uint8_t>(device.colour & (platform::kColourCount - 1));
  // A centre at x = 20 covers columns 15 to 25, so the clip must reach at least that far on both
  // sides.
  if (x - kTableRadius >= left && x + kTableRadius <= right && y - kTableRadius >= top &&
      y + kTableRadius <= bottom) {  // inside the clip: no test a pixel
    uint8_t* const centre = pixels + y * platform::kScreenWidth + x;
    for (int k = 0; k < kCircle.count; ++k)
      centre[kCircle.dy[k] * platform::kScreenWidth + kCircle.dx[k]] = c;
  } else {
    for (int k = 0; k < kCircle.count; ++k) {
      const int px = x + kCircle.dx[k], py = y + kCircle.dy[k];
      if (px >= left && px <= right && py >= top && py <= bottom)
        pixels[py * platform::kScreenWidth + px] = c;
    }
  }
  platform::MarkDirty();
}

bool SetWindow(bool yUp, double x1, double y1, double x2, double y2) {
  // Cleared first, so a refused range leaves no window rather than the previous one. Reversed
  // ranges are accepted and mirror the picture.
  device.windowSet = false;
  if (!std::isfinite(x1) || !std::isfinite(y1) || !std::isfinite(x2) || !std::isfinite(y2) ||
      x1 == x2 || y1 == y2)
    return false;
  device.windowSet = true;
  device.windowYUp = yUp;
  device.windowX1 = x1, device.windowY1 = y1, device.windowX2 = x2, device.windowY2 = y2;
  return true;
}

void MoveToW(double x, double y) {
  if (!device.windowSet) return;
  WindowToPixels(x, y, &device.penX, &device.penY);
}

void LineToW(double x, double y) {
  if (!device.windowSet) return;
  double x1 = device.penX, y1 = device.penY, x2, y2;
  WindowToPixels(x, y, &x2, &y2);
  // The pen takes the unclipped end before any early return, so the next line starts from the true
  // point even if this one is off the screen.
  device.penX = x2, device.penY = y2;
  if (!std::isfinite(x1) || !std::isfinite(y1) || !std::isfinite(x2) || !std::isfinite(y2)) return;
  if (!ClipToScreen(&x1, &y1, &x2, &y2)) return;
  platform::DrawLine(ToPixel(x1), ToPixel(y1), ToPixel(x2), ToPixel(y2), device.colour);
}

void SetTextPosition(int row, int column) {
  // Rows wrap: with 30 rows, 30 becomes 0 and -1 becomes 29, the added kTextRows undoing a
  // negative remainder. PromptParameter relies on this when repeated questions run past the
  // bottom. Columns are held at the edges instead.
  device.textRow = ((row % kTextRows) + kTextRows) % kTextRows;
  device.textColumn = column < 0 ? 0 : (column >= kTextColumns ? kTextColumns - 1 : column);
}

void OutText(const char* text) {
  char cell[2] = {0, 0};
  for (const char* c = text; *c != 0; ++c) {
    if (device.textColumn >= kTextColumns) continue;  // the line ends at the right edge
    const int x = device.textColumn * kTextCellWidth, y = device.textRow * kTextCellHeight;
    // The cell is blanked first so a new character replaces the old one; EchoAnswer erases
    // leftover characters by writing spaces.
    platform::FillBar(x, y, x + kTextCellWidth - 1, y + kTextCellHeight - 1, 0);
    cell[0] = *c;
    // Centres the 8-pixel-high character in its 16-pixel cell, 4 pixels below the top.
    platform::DrawText(x, y + (kTextCellHeight - 8) / 2, cell, device.colour, 1);
    ++device.textColumn;
  }
}

int TextRow() { return device.textRow; }
int TextColumn() { return device.textColumn; }

}  // namespace ensembox
