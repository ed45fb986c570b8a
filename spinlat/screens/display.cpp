// Lattice picture, status panel, key legend, and the program's own pace.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/platform.h"
#include "promptio/promptio.h"
#include "promptio/services.h"
#include "spinlat/engine/lattice.h"
#include "spinlat/screens/screens.h"

namespace spinlat {

View view;

namespace {

// One row of a bar: the short runs of small cells by two overlapping stores
// rather than a call.
inline void FillRun(uint8_t* row, uint8_t colour, size_t run) {
  if (run >= 8) {
    std::memset(row, colour, run);
  } else if (run >= 4) {
    const uint32_t four = colour * 0x01010101u;
    std::memcpy(row, &four, 4);
    std::memcpy(row + run - 4, &four, 4);
  } else if (run >= 2) {
    const uint16_t two = static_cast<uint16_t>(colour * 0x0101u);
    std::memcpy(row, &two, 2);
    std::memcpy(row + run - 2, &two, 2);
  } else {
    row[0] = colour;
  }
}

}  // namespace

// The cells go straight into the picture, with the pixels DrawSpin's bars
// give: the same corners, the viewport's origin and the clip.
void DrawChangedCells(const int32_t* cells, int count) {
  const int8_t* const spin = &state.spin[0][0];
  // The fill style the last cell's bar leaves.
  promptio::SetFillStyle(promptio::SolidFill,
                         spin[cells[count - 1]] == 1 ? view.plusColour : view.minusColour);
  if (!platform::ScreenIsOpen() || platform::CurrentMode() != platform::Mode::graphics) return;
  int originX, originY, clipX1, clipY1, clipX2, clipY2;
  promptio::GetViewOrigin(originX, originY);
  platform::GetClip(clipX1, clipY1, clipX2, clipY2);
  const uint8_t plus = static_cast<uint8_t>(view.plusColour & (platform::kColourCount - 1));
  const uint8_t minus = static_cast<uint8_t>(view.minusColour & (platform::kColourCount - 1));
  const int width = view.barWidth, height = view.barHeight;
  uint8_t* const pixels = platform::Pixels();
  const int edge = state.edge;
  if (width >= 0 && height >= 0 && view.cellLeft[1] + originX >= clipX1 &&
      view.cellTop[1] + originY >= clipY1 && view.cellLeft[edge] + originX + width <= clipX2 &&
      view.cellTop[edge] + originY + height <= clipY2) {
    // Every cell's bar lies inside the clip, as the lattice's own screen has it.
    const size_t run = static_cast<size_t>(width + 1);
    uint8_t* const corner = pixels + originY * platform::kScreenWidth + originX;
    for (int k = 0; k < count; ++k) {
      const int x = cells[k] / kArraySide, y = cells[k] % kArraySide;
      const uint8_t colour = spin[cells[k]] == 1 ? plus : minus;
      uint8_t* row = corner + view.cellTop[y] * platform::kScreenWidth + view.cellLeft[x];
      for (int line = 0; line <= height; ++line, row += platform::kScreenWidth)
        FillRun(row, colour, run);
    }
    platform::MarkDirty();
    return;
  }
  bool drawn = false;
  for (int k = 0; k < count; ++k) {
    const int x = cells[k] / kArraySide, y = cells[k] % kArraySide;  // one past the cell's indices
    int x1 = view.cellLeft[x] + originX, y1 = view.cellTop[y] + originY;
    int x2 = x1 + width, y2 = y1 + height;
    if (x1 > x2) std::swap(x1, x2);
    if (y1 > y2) std::swap(y1, y2);
    x1 = std::max(x1, clipX1);
    y1 = std::max(y1, clipY1);
    x2 = std::min(x2, clipX2);
    y2 = std::min(y2, clipY2);
    if (x1 > x2 || y1 > y2) continue;
    const uint8_t colour = spin[cells[k]] == 1 ? plus : minus;
    uint8_t* row = pixels + y1 * platform::kScreenWidth + x1;
    const size_t run = static_cast<size_t>(x2 - x1 + 1);
    for (int line = y1; line <= y2; ++line, row += platform::kScreenWidth)
      FillRun(row, colour, run);
    drawn = true;
  }
  if (drawn) platform::MarkDirty();
}

void DrawLattice() {
  const int edge = state.edge;
  for (int x = -state.fixedColumns; x <= edge - 1 + state.fixedColumns; ++x) {
    for (int y = -state.fixedRows; y <= edge - 1 + state.fixedRows; ++y) DrawSpin(x, y, Spin(x, y));
  }
}

void LegendEntry(const char* keyText, const char* explanation) {
  promptio::SetColor(kLegendKeyColour);
  promptio::OutTextXY(view.legendX, view.legendY, keyText);
  promptio::SetColor(kLegendTextColour);
  promptio::OutTextXY(view.legendX, view.legendY + 12, explanation);
  view.legendY = static_cast<int16_t>(view.legendY + kLegendSpacing);
}

namespace {

constexpr LegendRow kLegendRows[] = {
    {"t T - +", "change temperature", LegendRow::always},
    {"h H", "change magn. field", LegendRow::always},
    {"c", "critical point", LegendRow::always},
    {"r", "renorm. group 3*3", LegendRow::periodicOnly},
    {"R", "expand 1->3*3", LegendRow::periodicOnly},
    {"i", "invert boundary c.", LegendRow::notPeriodic},
    {"f", "flip all spins", LegendRow::always},
    {"s", "flip seed (small)", LegendRow::always},
    {"S", "flip seed (large)", LegendRow::always},
    {"SPACE", "freeze/go", LegendRow::always},
    {"ESC", "exit", LegendRow::always},
};

// Entries shown when the rows marked hidden are left out.
constexpr int ShownRows(LegendRow::Shown hidden) {
  int count = 0;
  for (const LegendRow& row : kLegendRows) count += row.shown != hidden;
  return count;
}
static_assert(ShownRows(LegendRow::notPeriodic) <= kLegendCapacity &&
                  ShownRows(LegendRow::periodicOnly) <= kLegendCapacity,
              "the key legend runs off the screen");

void ComputeGeometry() {
  promptio::GetAspectRatio(view.aspectX, view.aspectY);
  if (view.aspectX == 0 || view.aspectY == 0) view.aspectX = view.aspectY = 1;  // square pixels
  const int edge = state.edge;
  view.cellHeight = static_cast<float>(static_cast<long double>(promptio::GetMaxY()) / (edge + 2));
  view.cellWidth =
      static_cast<float>(static_cast<long double>(view.aspectY) * view.cellHeight / view.aspectX);
  view.barWidth = static_cast<int16_t>(std::trunc(view.cellWidth));
  view.barHeight = static_cast<int16_t>(std::trunc(view.cellHeight));
  for (int i = 0; i <= edge + 1; ++i) {
    view.cellLeft[i] = static_cast<int16_t>(std::lround(static_cast<double>(i) * view.cellWidth));
    view.cellTop[i] = static_cast<int16_t>(std::lround(static_cast<double>(i) * view.cellHeight));
  }
}

void DrawStatus() {
  const int panelX = promptio::GetMaxX() * 10 / 13;
  promptio::SetColor(kStatusColour);
  promptio::SetTextStyle(promptio::DefaultFont, promptio::HorizDir, 2);
  promptio::SetFillStyle(promptio::SolidFill, 0);
  promptio::Bar(panelX, 0, promptio::GetMaxX(), kStatusBottom);
  // Characters of a value after its two-character label, up to the screen's edge.
  const int room = (promptio::GetMaxX() + 1 - panelX) / kStatusCharWidth - 2;
  char text[400] = "T=";
  promptio::FormatPanelNumber(text + 2, sizeof text - 2, static_cast<double>(state.temperature), 3,
                              room);
  promptio::OutTextXY(panelX, 1, text);
  text[0] = 'h';
  promptio::FormatPanelNumber(text + 2, sizeof text - 2, static_cast<double>(state.field), 2, room);
  promptio::OutTextXY(panelX, 33, text);
}

void DrawLegend() {
  view.legendX = static_cast<int16_t>(promptio::GetMaxX() * 10 / 13);
  view.legendY = kLegendTop;
  promptio::SetTextStyle(promptio::DefaultFont, promptio::HorizDir, 1);
  const LegendRow::Shown hidden =
      state.boundaryCode == kPeriodic ? LegendRow::notPeriodic : LegendRow::periodicOnly;
  for (const LegendRow& row : kLegendRows)
    if (row.shown != hidden) LegendEntry(row.keys, row.explanation);
}

}  // namespace

std::span<const LegendRow> Legend() { return kLegendRows; }

void ApplyParameters() {
  DeriveParameters();
  FollowEdgePace();  // r and R change the edge
  ComputeGeometry();
  DrawStatus();
  DrawLegend();
}

namespace {

// The program's own pace aims at this many sweeps (L x L attempts) a second
// at every edge, so domains grow at a speed one can watch (see docs/window.md).
constexpr double kSweepsPerSecond = 10;
constexpr double kFramesPerSecond = 60;

}  // namespace

int PaceForEdge(int edge) {
  // Batches of attempts per frame for the wanted sweeps, to the nearest level.
  const double batches = kSweepsPerSecond * edge * edge / (kBatchAttempts * kFramesPerSecond);
  long level = std::lround(std::log2(batches));
  if (level < platform::kSlowestPace) level = platform::kSlowestPace;
  if (level > platform::kFastestPace) level = platform::kFastestPace;
  return static_cast<int>(level);
}

void FollowEdgePace() {
  const int level = PaceForEdge(state.edge);
  if (level != platform::ProgramPace()) platform::SetProgramPace(level);
}

}  // namespace spinlat
