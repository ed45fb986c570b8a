// Moves of the configuration as a whole: the shift around the cell, the
// rescaled box, and each atom's neighbour count.
#include <cmath>

#include "partibox/engine/engine.h"

namespace partibox {

namespace {
constexpr double kMaxDensity = 3.0;  // atoms per unit area the box may reach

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
}

void RescaleBox(double side) {
  if (side > state.startBoxSize) side = state.startBoxSize;
  const double smallest = std::sqrt(double(state.atomCount) / kMaxDensity);
  if (smallest > side) side = smallest;
  const double ratio = side / double(state.boxSize);
  state.boxSize = static_cast<float>(side);
  for (int i = 1; i <= state.atomCount; ++i) {
    state.atomPos[i].x = static_cast<float>(double(state.atomPos[i].x) * ratio);
    state.atomPos[i].y = static_cast<float>(double(state.atomPos[i].y) * ratio);
  }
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
    const double sx = bc == kHardWalls ? dx * dx : double(MinImageSquare(static_cast<float>(dx)));
    const double sy = bc == kPeriodic ? double(MinImageSquare(static_cast<float>(dy))) : dy * dy;
    if (sx + sy < range2) ++count;
  }
  return count;
}

}  // namespace partibox
