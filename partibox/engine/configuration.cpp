// Initial configurations (gas, liquid drop, hexagonal crystals with defects)
// and the fold of every atom back into the cell after each step.
#include <cmath>

#include "partibox/engine/engine.h"

namespace partibox {

namespace {

constexpr int kMaxFoldSteps = 8;  // farther atoms are brought back by a remainder

// Number of shells of the largest hexagonal patch with fewer sites than wanted.
int PatchShells(int wanted) {
  int n = 1;
  while (3 * n * (n + 1) + 1 < wanted) ++n;
  return n - 1;
}

void PlaceGas() {
  SimulationState& s = state;
  for (int i = 1; i <= s.atomCount; ++i) {
    s.atomPos[i].x = static_cast<float>(Random01() * (double(s.boxSize) - 1) + 0.5);
    s.atomPos[i].y = static_cast<float>(Random01() * (double(s.boxSize) - 1) + 0.5);
  }
  s.temperature = 1;
}

void PlaceCrystal(int condition) {
  SimulationState& s = state;
  const bool drop = condition == kLiquidDrop;
  s.temperature = drop ? 0.15f : 0.05f;
  const int n = PatchShells(s.atomCount);
  // A defect that would leave no atom is left out: the patch keeps its one atom.
  if (n == 0 && (condition == kEdgeDefect || condition == kVacancy)) condition = kIdealCrystal;
  s.atomCount = static_cast<int16_t>(3 * n * (n + 1) + 1);
  if (condition == kEdgeDefect) s.atomCount = static_cast<int16_t>(s.atomCount - (n + 1));
  if (condition == kVacancy) s.atomCount = static_cast<int16_t>(s.atomCount - 1);
  if (condition == kInterstitial) s.atomCount = static_cast<int16_t>(s.atomCount + 1);

  const float a = drop ? 1.35f : 1.13f;           // lattice constant
  const float b = static_cast<float>(0.866 * a);  // row spacing
  const double side = s.boxSize;
  int k = 0;
  for (int i = n; i >= 0; --i) {
    for (int j = -n; j <= n - i; ++j) {
      if (!(condition == kVacancy && i == 0 && j == 1)) ++k;
      s.atomPos[k].x = static_cast<float>((i / 2.0 + j) * a + side / 2);
      s.atomPos[k].y = static_cast<float>(i * double(b) + side / 2);
      if (i != 0) {
        ++k;
        s.atomPos[k].x = s.atomPos[k - 1].x;
        s.atomPos[k].y = static_cast<float>(side - s.atomPos[k - 1].y);
      }
    }
  }
  if (condition == kInterstitial) {
    s.atomPos[s.atomCount].x = static_cast<float>(side / 2 + 0.5);
    s.atomPos[s.atomCount].y = static_cast<float>(side / 2 + 0.5);
  }
  const float jitter = drop ? 1.0f : static_cast<float>(0.3 * std::sqrt(double(s.temperature)));
  for (int i = 1; i <= s.atomCount; ++i) {
    s.atomPos[i].x = static_cast<float>(s.atomPos[i].x + Random01() * jitter);
    s.atomPos[i].y = static_cast<float>(s.atomPos[i].y + Random01() * jitter);
  }
  if (condition == kEdgeDefect) {
    // The right half closes over the removed half row: an edge dislocation.
    for (int i = 1; i <= s.atomCount; ++i) {
      Vec2& p = s.atomPos[i];
      if (!(p.x > side / 2)) continue;
      double t = 0.43 * std::sqrt((p.x - side / 2) / n);
      if (p.y > side / 2) {
        p.x = static_cast<float>(p.x + t);
        p.y = static_cast<float>(p.y - t);
      } else {
        p.x = static_cast<float>(p.x - t);
        p.y = static_cast<float>(p.y + t);
      }
    }
  }
}

// A uniform point strictly inside (0, side); the middle when side is unusable.
float RandomInside(float side) {
  if (!(side > 0) || !std::isfinite(side)) return side / 2;
  for (;;) {
    float v = static_cast<float>(Random01() * side);
    if (v > 0 && v < side) return v;
  }
}

// Brings a finite coordinate back into [0, side]: a few whole sides as the
// step-by-step fold would, a far one by its remainder.
float FoldCoordinate(float v, float side) {
  for (int k = 0; k < kMaxFoldSteps && v < 0; ++k) v = static_cast<float>(double(v) + side);
  for (int k = 0; k < kMaxFoldSteps && v > side; ++k) v = static_cast<float>(double(v) - side);
  if (v < 0 || v > side) {
    v = static_cast<float>(FoldByRemainder(v, side));
    if (v > side) v = side;
  }
  return v;
}

// True when the atom had a non-finite coordinate and was placed anew.
bool ReplaceLostAtom(int i) {
  Vec2& p = state.atomPos[i];
  if (std::isfinite(p.x) && std::isfinite(p.y)) return false;
  p.x = RandomInside(state.boxSize);
  p.y = RandomInside(state.boxSize);
  state.atomVel[i] = {0, 0};
  return true;
}

}  // namespace

void BuildInitialConfiguration(int initialCondition) {
  state.halfBox = static_cast<float>(double(state.boxSize) / 2);
  if (initialCondition == kFromFile) return;
  if (initialCondition == kGas) {
    PlaceGas();
  } else {
    PlaceCrystal(initialCondition);
  }
}

double FoldByRemainder(double v, double side) {
  const double r = std::fmod(v, side);
  return r < 0 ? r + side : r;
}

void FoldIntoBox() {
  SimulationState& s = state;
  for (int i = 1; i <= s.atomCount; ++i) {
    const float side = s.boxSize;
    float x = s.atomPos[i].x;
    if (!(0 < x && x < side)) {
      // Crossing a periodic side in MD is no failure; a lost (non-finite) atom always is.
      if (!(s.mdMode && (s.boundaryCondition == kSlitPore || s.boundaryCondition == kPeriodic)) ||
          !std::isfinite(x)) {
        ReportFailure(false);
      }
      if (!ReplaceLostAtom(i)) s.atomPos[i].x = FoldCoordinate(s.atomPos[i].x, side);
    }
    float y = s.atomPos[i].y;
    if (!(0 < y && y < side)) {
      if (!(s.mdMode && s.boundaryCondition == kPeriodic) || !std::isfinite(y))
        ReportFailure(false);
      if (!ReplaceLostAtom(i)) s.atomPos[i].y = FoldCoordinate(s.atomPos[i].y, side);
    }
  }
}

}  // namespace partibox
