// One molecular-dynamics step (semi-implicit Euler, unit masses) with the
// time-step control and the friction thermostat; failures go to the handler
// the program installs (its failure panel).
#include <algorithm>
#include <cmath>
#include <limits>

#include "partibox/engine/engine.h"
#include "partibox/engine/pair_forces.h"

namespace partibox {

namespace {

constexpr double kMaxForce = 1000;  // larger components stop the step
// Faster components stop the step: below it the kinetic sums of a whole block
// stay within a single (length units per time unit).
constexpr double kMaxSpeed = 0x1p50;
constexpr double kEmergencyDisplacement = 0.15;  // length units per step
constexpr double kJumpDisplacement = 0.12;
constexpr double kMaxAdaptiveTimeStep = 0.1;

void ExternalForces(int n, float side) {
  SimulationState& s = state;
  if (s.boundaryCondition == kPeriodic) {
    for (int i = 1; i <= n; ++i) s.atomForce[i] = {0, 0};
    return;
  }
  const WallEntry& xLow = s.wallTable[kXLowWall];
  const WallEntry& yLow = s.wallTable[kYLowWall];
  const WallEntry& xHigh = s.wallTable[kXHighWall];
  const WallEntry& yHigh = s.wallTable[kYHighWall];
  for (int i = 1; i <= n; ++i) {
    float x = s.atomPos[i].x, y = s.atomPos[i].y;
    s.atomForce[i].y = static_cast<float>(
        double(yLow.force(y)) - yHigh.force(static_cast<float>(double(side) - y)) - s.gravity);
    s.atomForce[i].x = s.boundaryCondition == kHardWalls
                           ? static_cast<float>(double(xLow.force(x)) -
                                                xHigh.force(static_cast<float>(double(side) - x)))
                           : 0.0f;
  }
}

// Adapts the automatic step to the largest displacement of this step; a
// step with no moving atom (or a non-finite speed) leaves it as it was.
void ControlTimeStep(double largest, double dt) {
  SimulationState& s = state;
  if (!(largest > 0) || !std::isfinite(largest)) return;
  double vmax = std::sqrt(largest);
  double displacement = vmax * dt;
  if (displacement > kEmergencyDisplacement) {
    s.timeStep = static_cast<float>(0.06 / vmax);
    s.adaptiveTimeStep = s.timeStep;
    ReportFailure(true);
  }
  if (displacement > kJumpDisplacement) {
    s.adaptiveTimeStep = static_cast<float>(0.1 / vmax);
  } else {
    s.adaptiveTimeStep = static_cast<float>(0.95 * s.adaptiveTimeStep + 0.0045 / vmax);
  }
  if (s.adaptiveTimeStep > kMaxAdaptiveTimeStep) s.adaptiveTimeStep = float(kMaxAdaptiveTimeStep);
}

// Half the velocity components free to move, the divisor of the kinetic energy
// in Tk: the drift taken out along a periodic axis fixes one component per axis.
double HalfFreeComponents(int n) {
  const SimulationState& s = state;
  if (n < 2 || s.boundaryCondition == kHardWalls) return n;
  return s.boundaryCondition == kSlitPore ? n - 0.5 : n - 1.0;
}

bool ForceTooLarge(const Vec2& f) {
  return !(std::fabs(f.x) <= kMaxForce) || !(std::fabs(f.y) <= kMaxForce);
}

}  // namespace

void MolecularDynamicsStep() {
  SimulationState& s = state;
  if (s.autoTimeStep) s.timeStep = s.adaptiveTimeStep;
  const int n = s.atomCount;
  const float side = s.boxSize;
  ExternalForces(n, side);
  AddPairForces(n, side);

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
    if (!(std::fabs(vx) < kMaxSpeed) || !(std::fabs(vy) < kMaxSpeed) || !std::isfinite(px) ||
        !std::isfinite(py)) {
      ReportFailure(false);
      return;
    }
    v = {vx, vy};
    double q = double(v.x) * v.x + double(v.y) * v.y;
    sum += q;
    if (q > largest) largest = q;
    s.atomPos[i] = {px, py};
    ReportMove(i);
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
    if (!(factor * std::sqrt(largest) < kMaxSpeed)) {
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
  s.blockAverage =
      static_cast<float>(std::min(s.blockSum, double(std::numeric_limits<float>::max())));
}

}  // namespace partibox
