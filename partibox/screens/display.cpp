// The running screen: the cell with walls and atoms on the left, the status
// rows and the key legend in the panel on the right.
#include <cmath>
#include <cstdio>
#include <cstring>

#include "partibox/engine/engine.h"
#include "partibox/screens/screens.h"
#include "promptio/promptio.h"
#include "promptio/services.h"

namespace partibox {

// Draws the running screen from the shared state and view, and refreshes some derived values of
// state on the way. Redraw rebuilds the whole picture; between redraws the engine reaches
// RedrawMovedAtom through the handler set by SetQuietMode, and ShowStatus rewrites the status
// rows. Drawing depends on the current viewport: walls and panel need the full one, while
// ShowStatus ends by selecting the cell, so atoms drawn afterwards are clipped to it. In quiet
// mode nothing is drawn, but the changes ShowStatus makes to state still happen.
View view;

namespace {

constexpr double kMinTemperature = 0.000951337;
constexpr int kRowHeight = 19;      // pixels from one status row to the next
constexpr int kLegendSpacing = 25;  // pixels from one legend entry to the next

// Pascal-style Round: halves away from zero.
int RoundToInt(double v) { return static_cast<int>(std::lround(v)); }

int CellWidth() { return RoundToInt(double(view.scaleX) * double(state.boxSize)); }
int CellHeight() { return RoundToInt(double(view.scaleY) * double(state.boxSize)); }

bool IsAttractive(int wall) { return state.wallTable[wall].potential == AttractiveWallPotential; }

// 15 for an attractive wall, 12 for a repulsive one.
int WallColour(int wall) { return IsAttractive(wall) ? 15 : 12; }

// Bit b of a shownFor mask stands for boundary condition b, so 0b011 shows an entry for conditions
// 0 and 1 and hides it for 2.
constexpr uint8_t kAllConditions = 0b111;
constexpr LegendEntry kLegend[] = {
    {"h H ?     q", "help      quiet", kAllConditions},
    {"m", "toggle MC/MD", kAllConditions},
    {"e", "toggle NVE/NVT", kAllConditions},
    {"t T - +   g G", "change T  gravity", 0b011},
    {"t T - +", "change T", 0b100},
    {"x X y Y", "attr/repuls walls", 0b001},
    {"y Y", "attr/repuls walls", 0b010},
    {"d D", "change dr or dt", kAllConditions},
    {"c C", "trajectory color", kAllConditions},
    {"s S", "atom size", kAllConditions},
    {"l L       o", "box size  restore", kAllConditions},
    {"p", "toggle Pressure", kAllConditions},
    {"n         cursors", "neighbors move cfg", kAllConditions},
    {"SPACE     r", "freeze/go redraw", kAllConditions},
    {"=         ESC", "set parms exit", kAllConditions},
};

// Entries shown with boundary condition bc.
constexpr int ShownEntries(int bc) {
  // Shifting by bc brings its bit to the lowest place: of the 15 entries, 13 count for conditions
  // 0 and 1, and 12 for condition 2.
  int count = 0;
  for (const LegendEntry& entry : kLegend) count += (entry.shownFor >> bc) & 1;
  return count;
}
static_assert(ShownEntries(0) <= kLegendCapacity && ShownEntries(1) <= kLegendCapacity &&
                  ShownEntries(2) <= kLegendCapacity,
              "the key legend runs off the screen");
// Redraw starts the legend 342 pixels above the last row, so (343 - 18) / 25 + 1 = 14 entries fit.
// The 342 here must stay equal to the offset used there.
static_assert((342 + 1 - 18) / kLegendSpacing + 1 == kLegendCapacity,
              "an entry is 18 pixels high (keys, then meaning 10 pixels lower)");

}  // namespace

std::span<const LegendEntry> Legend() { return kLegend; }

void SetCellViewport() {
  if (view.quietMode) return;
  // One pixel inside the wall lines and with clipping on, so the circle of an atom near a wall
  // cannot paint over that wall.
  promptio::SetViewPort(1, 1, CellWidth() - 1, CellHeight() - 1, true);
}

void SetFullViewport() {
  if (view.quietMode) return;
  promptio::SetViewPort(0, 0, promptio::GetMaxX(), promptio::GetMaxY(), false);
}

// Only fills view.screenPos, so it works in quiet mode too. After positions change without the
// move handler, call it before DrawAtoms, which draws from these stored pixels. Atoms are numbered
// from 1.
void ComputePixelPositions() {
  for (int i = 1; i <= state.atomCount; ++i) {
    view.screenPos[i].x =
        static_cast<int16_t>(RoundToInt(double(state.atomPos[i].x) * view.scaleX));
    view.screenPos[i].y =
        static_cast<int16_t>(RoundToInt(double(state.atomPos[i].y) * view.scaleY));
  }
}

int16_t ToPixel(double v) {
  if (!(v > -32768.0)) return -32768;  // NaN too: far off the screen
  if (v >= 32767.0) return 32767;
  return static_cast<int16_t>(std::round(v));
}

void RedrawMovedAtom(int i) {
  if (view.quietMode) return;  // the pixels follow when graphics comes back
  if (view.trailOn) {
    // screenPos still holds the old pixel here, so the old circle is recoloured before the new
    // position overwrites it.
    promptio::SetColor(view.trailColour);
    promptio::Circle(view.screenPos[i].x, view.screenPos[i].y, view.atomRadius);
  }
  promptio::SetColor(15);
  view.screenPos[i].x = ToPixel(double(state.atomPos[i].x) * view.scaleX);
  view.screenPos[i].y = ToPixel(double(state.atomPos[i].y) * view.scaleY);
  promptio::Circle(view.screenPos[i].x, view.screenPos[i].y, view.atomRadius);
}

// Switches only the flag and the engine's move handler; opening or closing graphics is left to the
// caller.
void SetQuietMode(bool quiet) {
  view.quietMode = quiet;
  SetMoveHandler(quiet ? nullptr : RedrawMovedAtom);
}

void DrawAtoms() {
  if (view.quietMode) return;
  promptio::SetColor(15);
  for (int i = 1; i <= state.atomCount; ++i)
    promptio::Circle(view.screenPos[i].x, view.screenPos[i].y, view.atomRadius);
}

// Draws a solid line in the wall's colour where there is a wall, and a dotted one in colour 7
// along a periodic direction. The full viewport stays selected afterwards, so the cell must be
// selected again before atoms are to be clipped.
void DrawWalls() {
  if (view.quietMode) return;
  SetFullViewport();
  const int w = CellWidth(), h = CellHeight();
  const int bc = state.boundaryCondition;
  if (bc == kHardWalls) {
    promptio::SetLineStyle(promptio::SolidLn, 0, 1);
    promptio::SetColor(WallColour(kXLowWall));
    promptio::Line(0, 0, 0, h);
    promptio::SetColor(WallColour(kXHighWall));
    promptio::Line(w, 0, w, h);
  } else {
    promptio::SetLineStyle(promptio::DottedLn, 0, 1);
    promptio::SetColor(7);
    promptio::Line(0, 0, 0, h);
    promptio::Line(w, 0, w, h);
  }
  promptio::SetLineStyle(promptio::SolidLn, 0, 1);
  if (bc != kPeriodic) {
    promptio::SetColor(WallColour(kYLowWall));
    promptio::Line(0, 0, w, 0);
    promptio::SetColor(WallColour(kYHighWall));
    promptio::Line(0, h, w, h);
  } else {
    promptio::SetLineStyle(promptio::DottedLn, 0, 1);
    promptio::SetColor(7);
    promptio::Line(0, 0, w, 0);
    promptio::Line(0, h, w, h);
    // Back to solid, so that later drawing does not inherit the dotted style.
    promptio::SetLineStyle(promptio::SolidLn, 0, 1);
  }
}

namespace {
constexpr int kPanelCharWidth = 16;  // pixels of one character at text size 2

// Label (at most 15 characters) and value text into a fixed buffer: this runs
// after every block, so it must not allocate. room: characters left for the value.
void FormatStatusRow(char* text, size_t size, const char* label, double value, int room) {
  // The precision caps the label at 15 characters, so the returned length is also the offset at
  // which the value begins.
  const int labelLength = std::snprintf(text, size, "%.15s", label);
  char* valueText = text + labelLength;
  const size_t valueSize = size - size_t(labelLength);
  if (value == 0.0)
    std::snprintf(valueText, valueSize, "0.0");
  else
    promptio::FormatPanelNumber(valueText, valueSize, value, value < 0.01 ? 4 : 3, room);
}
}  // namespace

std::string StatusValueText(double value, int room) {
  char text[400];
  FormatStatusRow(text, sizeof text, "", value, room);
  return text;
}

// Paints a bar 16 pixels high before writing, so a shorter text leaves no remains of a longer one.
// The bar takes the current fill style, which Redraw sets to colour 0. With a largest x of 639 and
// panelX at 491 the row holds 149 / 16 = 9 characters, so a label of three leaves room for 6.
void ShowValue(const char* label, double value, int colour, int row) {
  if (view.quietMode) return;
  char text[400];  // room for the widest fixed-point single
  const int room =
      (promptio::GetMaxX() + 1 - view.panelX) / kPanelCharWidth - int(std::strlen(label));
  FormatStatusRow(text, sizeof text, label, value, room);
  const int y = row * kRowHeight;
  promptio::SetColor(colour);
  promptio::SetTextStyle(promptio::DefaultFont, promptio::HorizDir, 2);
  promptio::Bar(view.panelX, y, promptio::GetMaxX(), y + 15);
  promptio::OutTextXY(view.panelX, y, text);
}

void ShowLegendEntry(const char* keys, const char* meaning) {
  if (view.quietMode) return;
  promptio::SetColor(14);
  promptio::OutTextXY(view.panelX, view.panelY, keys);
  promptio::SetColor(11);
  promptio::OutTextXY(view.panelX, view.panelY + 10, meaning);
  view.panelY = static_cast<int16_t>(view.panelY + kLegendSpacing);
}

// A step of 0.0 just shows the present value, which is how Redraw uses it.
void ChangeGravity(double step) {
  if (state.boundaryCondition == kPeriodic) return;  // no walls, no gravity
  state.gravity = static_cast<float>(double(state.gravity) + step);
  // Repeated single-precision steps of 0.01 may end near zero instead of on it; the snap makes
  // such a remainder exactly 0.
  if (std::fabs(double(state.gravity)) < 0.001) state.gravity = 0.0f;
  view.panelY = 40;
  SetFullViewport();
  ShowValue(" g=", state.gravity, 15, 3);
}

void ShowStatus(bool withMeasurements) {
  SetFullViewport();
  const char* mode = state.nvtMode ? (state.mdMode ? "NVT MD   " : "NVT MC   ")
                                   : (state.mdMode ? "NVE MD   " : "NVE MC   ");
  ShowValue(mode, 0.0, 14, 0);

  // The maximum last: a maximum of 0 or below typed in the menu takes T with it.
  if (double(state.temperature) < kMinTemperature)
    state.temperature = static_cast<float>(kMinTemperature);
  if (state.temperature > state.maxTemperature) state.temperature = state.maxTemperature;
  if (state.nvtMode) state.demonEnergy = state.temperature;
  state.halfBox = static_cast<float>(double(state.boxSize) / 2.0);
  ShowValue(" T=", state.temperature, state.nvtMode ? 15 : 8, 1);

  if (state.mdMode) {
    int colour = 15;
    if (state.autoTimeStep) {
      // While automatic adjustment is on, the adaptive value replaces timeStep at each call, so a
      // value set by other means does not last.
      state.timeStep = state.adaptiveTimeStep;
      colour = 12;
    }
    ShowValue("dt=", state.timeStep, colour, 4);
  } else {
    int colour = 15;
    if (state.displacementMode == kAdaptedStep) {
      state.displacement = state.adaptiveDisplacement;
      colour = 12;
    }
    ShowValue("dr=", state.displacement, colour, 4);
  }

  if (withMeasurements) {
    if (state.mdMode)
      ShowValue("Tk=", state.blockAverage, 11, 2);
    else
      ShowValue("Td=", state.blockAverage, state.nvtMode ? 8 : 11, 2);
    ShowValue("ar=", state.acceptanceRatio, state.mdMode ? 8 : 11, 6);
  }
  SetCellViewport();
}

void Redraw() {
  if (view.quietMode) return;
  SetFullViewport();
  promptio::ClearViewPort();
  promptio::SetFillStyle(promptio::SolidFill, 0);
  DrawWalls();
  promptio::SetColor(15);
  // Must be set before the legend and the status rows, which both start at panelX. A largest x of
  // 639 gives 6390 / 13 = 491.
  view.panelX = static_cast<int16_t>(promptio::GetMaxX() * 10 / 13);
  view.panelY = static_cast<int16_t>(promptio::GetMaxY() - 342);
  promptio::SetTextStyle(promptio::DefaultFont, promptio::HorizDir, 1);
  const uint8_t bit = static_cast<uint8_t>(
      1u << (state.boundaryCondition <= kPeriodic ? state.boundaryCondition : 0));
  for (const LegendEntry& entry : kLegend)
    if (entry.shownFor & bit) ShowLegendEntry(entry.keys, entry.meaning);
  ChangeGravity(0.0);
  // Comes before DrawAtoms because it leaves the cell viewport selected.
  ShowStatus(false);
  // In molecular dynamics no circles are drawn here, so the flag goes off and RedrawMovedAtom has
  // no old circle to recolour.
  view.trailOn = !state.mdMode;
  if (view.trailOn) DrawAtoms();
}

}  // namespace partibox
