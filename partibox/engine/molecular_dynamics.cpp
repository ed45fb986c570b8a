// One molecular-dynamics step (semi-implicit Euler, unit masses) with the
// time-step control and the friction thermostat; failures go to the handler
// the program installs (its failure panel).
#include <algorithm>
#include <cmath>
#include <limits>

#include "partibox/engine/engine.h"
#include "partibox/engine/laws.h"

namespace partibox {

namespace {

constexpr double maxForce = 1000;  // larger components stop the step
// Faster components stop the step: below it the kinetic sums of a whole block
// stay within a single (length units per time unit).
constexpr double maxSpeed = 0x1p50;
constexpr double emergencyDisplacement = 0.15;  // length units per step
constexpr double jumpDisplacement = 0.12;
constexpr double maxAdaptiveTimeStep = 0.1;

FailureHandler failureHandler = nullptr;

// Pair separations and force factors of two rows of the pair table (static scratch).
struct PairRow {
  float dx[maxAtoms + 1];
  float dy[maxAtoms + 1];
  float factor[maxAtoms + 1];
};
PairRow pairRows[2];

void ExternalForces(int n, float side) {
  SimulationState& s = state;
  if (s.boundaryCondition == 2) {
    for (int i = 1; i <= n; ++i) s.atomForce[i] = {0, 0};
    return;
  }
  const WallEntry& xLow = s.wallTable[xLowWall];
  const WallEntry& yLow = s.wallTable[yLowWall];
  const WallEntry& xHigh = s.wallTable[xHighWall];
  const WallEntry& yHigh = s.wallTable[yHighWall];
  for (int i = 1; i <= n; ++i) {
    float x = s.atomPos[i].x, y = s.atomPos[i].y;
    s.atomForce[i].y = static_cast<float>(
        double(yLow.force(y)) - yHigh.force(static_cast<float>(double(side) - y)) - s.gravity);
    s.atomForce[i].x = s.boundaryCondition == 0
                           ? static_cast<float>(double(xLow.force(x)) -
                                                xHigh.force(static_cast<float>(double(side) - x)))
                           : 0.0f;
  }
}

// A separation above half the side loses one side, then one below minus half
// gains one. Written with copysign instead of branches so that the pair loop
// vectorises: 0.5 - copysign(0.5, half - d) is 1 exactly when d > half, else
// 0, and d - 0 keeps d (a negative zero too).
inline float NearestImage(float d, double half, double side) {
  d = static_cast<float>(double(d) - side * (0.5 - std::copysign(0.5, half - double(d))));
  return static_cast<float>(double(d) - side * (std::copysign(0.5, double(d) + half) - 0.5));
}

// Separations and force factors of atom i with the atoms i+1..n. The loop
// vectorises; on processors with AVX2 a wider copy of it runs (same results:
// no fused multiply-add, every operation rounded as in the plain loop).
template <bool periodicX, bool periodicY>
PARTIBOX_AVX2_CLONES void FillPairRow(PairRow& row, int i, int n, double half, double side) {
  const Vec2* pos = state.atomPos;
  const float xi = pos[i].x, yi = pos[i].y;
  for (int j = i + 1; j <= n; ++j) {
    float dx = static_cast<float>(double(xi) - pos[j].x);
    float dy = static_cast<float>(double(yi) - pos[j].y);
    if constexpr (periodicX) dx = NearestImage(dx, half, side);
    if constexpr (periodicY) dy = NearestImage(dy, half, side);
    row.dx[j] = dx;
    row.dy[j] = dy;
    row.factor[j] = PairForceFactorInline(static_cast<float>(double(dx) * dx + double(dy) * dy));
  }
}

// The reaction terms of one row on the atoms first..n.
void SubtractPairTerms(Vec2* force, const PairRow& row, int first, int n) {
  for (int j = first; j <= n; ++j) {
    force[j].x = static_cast<float>(force[j].x - double(row.factor[j]) * row.dx[j]);
    force[j].y = static_cast<float>(force[j].y - double(row.factor[j]) * row.dy[j]);
  }
}

// Pair forces; along periodic axes the separation takes the nearest image.
// Every force sums its pair terms in the order of the plain double loop
// (i ascending, then j ascending), each sum rounded to single. Two rows are
// taken at once only so that their two running sums overlap in time.
template <bool periodicX, bool periodicY>
void PairForces(int n, float side) {
  Vec2* force = state.atomForce;
  const double half = double(side) / 2;
  PairRow& a = pairRows[0];
  PairRow& b = pairRows[1];
  int i = 1;
  for (; i + 1 < n; i += 2) {
    FillPairRow<periodicX, periodicY>(a, i, n, half, side);
    FillPairRow<periodicX, periodicY>(b, i + 1, n, half, side);
    // The pair (i, i+1) comes first in both sums.
    float fx = static_cast<float>(force[i].x + double(a.factor[i + 1]) * a.dx[i + 1]);
    float fy = static_cast<float>(force[i].y + double(a.factor[i + 1]) * a.dy[i + 1]);
    float gx = static_cast<float>(force[i + 1].x - double(a.factor[i + 1]) * a.dx[i + 1]);
    float gy = static_cast<float>(force[i + 1].y - double(a.factor[i + 1]) * a.dy[i + 1]);
    for (int j = i + 2; j <= n; ++j) {
      fx = static_cast<float>(fx + double(a.factor[j]) * a.dx[j]);
      fy = static_cast<float>(fy + double(a.factor[j]) * a.dy[j]);
      gx = static_cast<float>(gx + double(b.factor[j]) * b.dx[j]);
      gy = static_cast<float>(gy + double(b.factor[j]) * b.dy[j]);
    }
    force[i] = {fx, fy};
    force[i + 1] = {gx, gy};
    // Two passes, not one with two roundings per element: GCC 12's vectoriser
    // drops the rounding to single between two such updates of one value.
    SubtractPairTerms(force, a, i + 2, n);
    SubtractPairTerms(force, b, i + 2, n);
  }
  if (i < n) {  // the last row, a single pair
    FillPairRow<periodicX, periodicY>(a, i, n, half, side);
    force[i].x = static_cast<float>(force[i].x + double(a.factor[n]) * a.dx[n]);
    force[i].y = static_cast<float>(force[i].y + double(a.factor[n]) * a.dy[n]);
    SubtractPairTerms(force, a, n, n);
    state.trialPos = {a.dx[n], a.dy[n]};
  } else if (n >= 2) {
    state.trialPos = {b.dx[n], b.dy[n]};
  }
}

// Adapts the automatic step to the largest displacement of this step; a
// step with no moving atom (or a non-finite speed) leaves it as it was.
void ControlTimeStep(double largest, double dt) {
  SimulationState& s = state;
  if (!(largest > 0) || !std::isfinite(largest)) return;
  double vmax = std::sqrt(largest);
  double displacement = vmax * dt;
  if (displacement > emergencyDisplacement) {
    s.timeStep = static_cast<float>(0.06 / vmax);
    s.adaptiveTimeStep = s.timeStep;
    ReportFailure(true);
  }
  if (displacement > jumpDisplacement) {
    s.adaptiveTimeStep = static_cast<float>(0.1 / vmax);
  } else {
    s.adaptiveTimeStep = static_cast<float>(0.95 * s.adaptiveTimeStep + 0.0045 / vmax);
  }
  if (s.adaptiveTimeStep > maxAdaptiveTimeStep) s.adaptiveTimeStep = float(maxAdaptiveTimeStep);
}

// Half the velocity components free to move, the divisor of the kinetic energy
// in Tk: the drift taken out along a periodic axis fixes one component per axis.
double HalfFreeComponents(int n) {
  const SimulationState& s = state;
  if (n < 2 || s.boundaryCondition == 0) return n;
  return s.boundaryCondition == 1 ? n - 0.5 : n - 1.0;
}

bool ForceTooLarge(const Vec2& f) {
  return !(std::fabs(f.x) <= maxForce) || !(std::fabs(f.y) <= maxForce);
}

}  // namespace

void MolecularDynamicsStep() {
  SimulationState& s = state;
  if (s.autoTimeStep) s.timeStep = s.adaptiveTimeStep;
  const int n = s.atomCount;
  const float side = s.boxSize;
  ExternalForces(n, side);
  switch (s.boundaryCondition) {
    case 0:
      PairForces<false, false>(n, side);
      break;
    case 1:
      PairForces<true, false>(n, side);
      break;
    default:
      PairForces<true, true>(n, side);
      break;
  }

  const double dt = s.timeStep;
  double sum = 0, largest = 0;
  for (int i = 1; i <= n; ++i) {
    if (ForceTooLarge(s.atomForce[i])) {
      ReportFailure(false);
      return;
    }
    Vec2& v = s.atomVel[i];
    const float vx = static_cast<float>(v.x + dt * s.atomForce[i].x);
    const float vy = static_cast<float>(v.y + dt * s.atomForce[i].y);
    const float px = static_cast<float>(s.atomPos[i].x + dt * vx);
    const float py = static_cast<float>(s.atomPos[i].y + dt * vy);
    // A speed or place beyond all bounds is an atom out of the box: stored, it
    // would spoil every later step.
    if (!(std::fabs(vx) < maxSpeed) || !(std::fabs(vy) < maxSpeed) || !std::isfinite(px) ||
        !std::isfinite(py)) {
      ReportFailure(false);
      return;
    }
    v = {vx, vy};
    double q = double(v.x) * v.x + double(v.y) * v.y;
    sum += q;
    if (q > largest) largest = q;
    s.atomPos[i] = {px, py};
    if (!s.quietMode) RedrawMovedAtom(i);
  }

  ControlTimeStep(largest, dt);
  double kinetic = sum / 2;
  const double halfFree = HalfFreeComponents(n);
  s.kineticTemperature = static_cast<float>(kinetic / halfFree);
  if (s.nvtMode) {
    double factor =
        std::exp((double(s.temperature) - s.kineticTemperature) * s.timeStep / s.thermostatTime);
    // A factor that would carry the fastest atom beyond the bound (or none at
    // all: a zero time constant at equal temperatures) is a failure, not a step.
    if (!(factor * std::sqrt(largest) < maxSpeed)) {
      ReportFailure(false);
      return;
    }
    for (int i = 1; i <= n; ++i) {
      s.atomVel[i].x = static_cast<float>(s.atomVel[i].x * factor);
      s.atomVel[i].y = static_cast<float>(s.atomVel[i].y * factor);
    }
    // One factor for all velocities also pumps the motion of the whole cell,
    // which nothing else damps along a periodic axis: take it out every step.
    RemoveDrift(false);
  }
  // The block mean divides by N per step: add N Tk.
  s.blockSum += kinetic * (n / halfFree);
  s.blockAverage = static_cast<float>(std::min(s.blockSum, double(std::numeric_limits<float>::max())));
}

void DrawVelocities() {
  SimulationState& s = state;
  // A temperature of 0 or below (a menu maximum) gives atoms at rest.
  const double scale = std::sqrt(std::max(0.0, 2.0 * double(s.temperature)));
  for (int i = 1; i <= s.atomCount; ++i) {
    float* component[2] = {&s.atomVel[i].x, &s.atomVel[i].y};
    for (float* v : component) {
      double sum = 0.0;  // xi1 - xi2 + xi3 - xi4 + xi5 - xi6, drawn in this order
      for (int k = 0; k < 6; ++k) sum += (k % 2 == 0) ? Random01() : -Random01();
      *v = static_cast<float>(sum * scale);
    }
  }
  RemoveDrift(true);
}

void RemoveDrift(bool keepVariance) {
  SimulationState& s = state;
  const int n = s.atomCount;
  // Walls take momentum themselves; one atom has no motion but its drift.
  if (n < 2 || s.boundaryCondition == 0) return;
  const bool alongY = s.boundaryCondition == 2;
  double sumX = 0, sumY = 0;
  for (int i = 1; i <= n; ++i) {
    sumX += s.atomVel[i].x;
    sumY += s.atomVel[i].y;
  }
  const double meanX = sumX / n, meanY = alongY ? sumY / n : 0.0;
  const double factor = keepVariance ? std::sqrt(double(n) / (n - 1)) : 1.0;
  const double factorY = alongY ? factor : 1.0;
  for (int i = 1; i <= n; ++i) {
    s.atomVel[i].x = static_cast<float>((s.atomVel[i].x - meanX) * factor);
    s.atomVel[i].y = static_cast<float>((s.atomVel[i].y - meanY) * factorY);
  }
}

void SetFailureHandler(FailureHandler handler) { failureHandler = handler; }

void ReportFailure(bool tooLongStep) {
  if (failureHandler != nullptr) failureHandler(tooLongStep);
}

}  // namespace partibox
