// Commands on the configuration as a whole: shift, box rescaling, the
// neighbour count and the pressure switch.
#include <cmath>

#include "partibox/engine/engine.h"
#include "partibox/screens/screens.h"
#include "platform/platform.h"
#include "promptio/services.h"

namespace partibox {

namespace {
constexpr double maxDensity = 3.0;  // atoms per unit area the box may reach

// One side off for a shift shorter than the cell; a cell no wider than the
// shift leaves the rest to a remainder.
double WrapShifted(double v, double side) {
  if (v > side) v -= side;
  if (v < 0.0) v += side;
  if (v < 0.0 || v > side) v = FoldByRemainder(v, side);
  return v;
}

}  // namespace

void ShiftConfiguration(double dx, double dy) {
  const double side = state.boxSize;
  for (int i = 1; i <= state.atomCount; ++i) {
    const double x = WrapShifted(double(state.atomPos[i].x) + dx, side);
    const double y = WrapShifted(double(state.atomPos[i].y) - dy, side);
    state.atomPos[i] = {static_cast<float>(x), static_cast<float>(y)};
  }
  ComputePixelPositions();
  Redraw();
}

void RescaleBox(double side) {
  if (side > state.startBoxSize) side = state.startBoxSize;
  const double smallest = std::sqrt(double(state.atomCount) / maxDensity);
  if (smallest > side) side = smallest;
  const double ratio = side / double(state.boxSize);
  state.boxSize = static_cast<float>(side);
  for (int i = 1; i <= state.atomCount; ++i) {
    state.atomPos[i].x = static_cast<float>(double(state.atomPos[i].x) * ratio);
    state.atomPos[i].y = static_cast<float>(double(state.atomPos[i].y) * ratio);
  }
  ComputePixelPositions();
  Redraw();
}

int NeighbourCount(int i) {
  const int bc = state.boundaryCondition;
  const double range2 = state.neighbourRange2;
  const Vec2 a = state.atomPos[i];
  int count = 0;
  for (int j = 1; j <= state.atomCount; ++j) {
    if (j == i) continue;
    const double dx = double(a.x) - double(state.atomPos[j].x);
    const double dy = double(a.y) - double(state.atomPos[j].y);
    const double sx = bc == 0 ? dx * dx : double(MinImageSquare(static_cast<float>(dx)));
    const double sy = bc == 2 ? double(MinImageSquare(static_cast<float>(dy))) : dy * dy;
    if (sx + sy < range2) ++count;
  }
  return count;
}

void CountNeighbours() {
  if (!view.quietMode) {
    promptio::SetTextStyle(promptio::DefaultFont, promptio::HorizDir, 1);
    promptio::SetFillStyle(promptio::SolidFill, 0);
    for (int i = 1; i <= state.atomCount; ++i) {
      const int count = NeighbourCount(i);
      const int px = static_cast<int>(std::lround(double(state.atomPos[i].x) * view.scaleX)) - 4;
      const int py = static_cast<int>(std::lround(double(state.atomPos[i].y) * view.scaleY)) - 4;
      const char mark[2] = {count >= 10 ? ':' : static_cast<char>('0' + count), '\0'};
      promptio::SetColor(neighbourColours[count >= 10 ? 10 : count]);
      promptio::Bar(px, py, px + 8, py + 8);
      promptio::OutTextXY(px + 1, py + 1, mark);
    }
  }
  if (WaitForKey() == platform::kKeyEscape) ExitProgram();
  Redraw();
}

void TogglePressure() {
  state.pressureOn = !state.pressureOn;
  if (!state.pressureOn) {
    SetFullViewport();
    ShowValue(" P=", state.pressure, 8, 5);
  }
}

}  // namespace partibox
