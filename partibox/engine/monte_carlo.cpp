// One Monte Carlo sweep: a trial move per atom, judged by Metropolis in NVT or
// by the Creutz demon in NVE, with the automatic displacement adjustment.
#include <algorithm>
#include <cmath>
#include <limits>

#include "partibox/engine/engine.h"
#include "partibox/engine/laws.h"

namespace partibox {

namespace {

// Pair energies of the trial and the old position with every atom, the
// scratch of one trial move (static: nothing is allocated while the simulation
// runs).
float trialPairEnergy[kMaxAtoms + 1];
float oldPairEnergy[kMaxAtoms + 1];
// Atoms whose pair energies are computed one block ahead of the sum, and the
// short first block.
constexpr int pairBlock = 16;
constexpr int firstPairBlock = 8;

// Pair energies of the trial and the old position with the atoms first..last.
// The loop vectorises. (In the browser the sum's roundings take all the time:
// wasm SIMD here measured no gain.)
template <int boundary>
[[gnu::always_inline]] inline void FillPairEnergies(int first, int last, float tx, float ty,
                                                    float x, float y, float halfBox) {
  const Vec2* pos = state.atomPos;
  for (int j = first; j <= last; ++j) {
    const float sNew = SeparationSquareInline(boundary, tx, ty, pos[j].x, pos[j].y, halfBox);
    const float sOld = SeparationSquareInline(boundary, x, y, pos[j].x, pos[j].y, halfBox);
    trialPairEnergy[j] = PairPotentialInline(sNew);
    oldPairEnergy[j] = PairPotentialInline(sOld);
  }
}

// The single energy change takes the pairs with every other atom in index
// order, rounded at each step. The pair energies of the block after the one
// being summed are computed first, so that their vector work runs while the
// sum waits on its roundings; on processors with AVX-512 or AVX2 a wider copy
// runs (same results: no fused multiply-add, every operation rounded as in
// the plain loop).
template <int boundary>
PARTIBOX_VECTOR_CLONES float AddPairChanges(float change, int i, int n, float tx, float ty, float x,
                                            float y, float halfBox) {
  // A short first block lets the sum start soon after the move does.
  FillPairEnergies<boundary>(1, std::min(n, firstPairBlock), tx, ty, x, y, halfBox);
  int computed = std::min(n, firstPairBlock);  // pair energies are ready for the atoms 1..computed
  for (int first = 1, size = firstPairBlock; first <= n; first += size, size = pairBlock) {
    const int last = std::min(n, first + size - 1);
    const int ahead = std::min(n, last + pairBlock);
    FillPairEnergies<boundary>(computed + 1, ahead, tx, ty, x, y, halfBox);
    computed = ahead;
    const int skip = (i >= first && i <= last) ? i : last + 1;  // the mover itself
    for (int j = first; j < skip; ++j) {
      change = static_cast<float>(double(trialPairEnergy[j]) + change - oldPairEnergy[j]);
    }
    for (int j = skip + 1; j <= last; ++j) {
      change = static_cast<float>(double(trialPairEnergy[j]) + change - oldPairEnergy[j]);
    }
  }
  return change;
}

// Brings a trial coordinate that stepped past one side back by one cell side;
// a step longer than the cell (dr 0.5 or 1 in a small cell) by a remainder.
// A result that rounds onto the side itself is kept just inside the cell.
float WrapTrial(float t, float side) {
  if (t < 0) {
    t = static_cast<float>(double(t) + side);
  } else if (t > side) {
    t = static_cast<float>(double(t) - side);
  }
  if (t < 0 || t > side) t = static_cast<float>(FoldByRemainder(t, side));
  if (t == side) t = std::nextafter(side, 0.0f);
  if (t == 0) t = std::nextafter(0.0f, 1.0f);
  return t;
}

float SweepDisplacement() {
  switch (state.displacementMode) {
    case kHalfStep:
      return 0.5f;
    case kUnitStep:
      return 1.0f;
    case kHalfBoxStep:
      return static_cast<float>(double(state.boxSize) / 2);
    default:
      return state.adaptiveDisplacement;
  }
}

bool Accepted(float change) {
  if (!state.nvtMode) {
    // A demon cannot take more energy than a single holds: such a move (an
    // overlap pulled apart) is refused, so the demon stays finite.
    return change < state.demonEnergy &&
           std::isfinite(static_cast<float>(double(state.demonEnergy) - change));
  }
  double xi = Random01();
  if (!(state.temperature > 0)) return change <= 0;
  return std::log(xi) < -double(change) / state.temperature;
}

}  // namespace

void MonteCarloSweep() {
  SimulationState& s = state;
  if (s.adaptiveDisplacement > s.halfBox) s.adaptiveDisplacement = s.halfBox;
  s.displacement = SweepDisplacement();
  const double dr = s.displacement;
  const float side = s.boxSize;
  const int n = s.atomCount;
  const WallEntry& xLow = s.wallTable[kXLowWall];
  const WallEntry& yLow = s.wallTable[kYLowWall];
  const WallEntry& xHigh = s.wallTable[kXHighWall];
  const WallEntry& yHigh = s.wallTable[kYHighWall];
  for (int i = 1; i <= n; ++i) {
    s.movingPos = s.atomPos[i];
    const float x = s.movingPos.x, y = s.movingPos.y;
    float rx, ry;
    do {
      rx = static_cast<float>(2 * Random01() - 1);
      ry = static_cast<float>(2 * Random01() - 1);
    } while (!(double(rx) * rx + double(ry) * ry < 1));
    s.randomStep = {rx, ry};
    const float tx = WrapTrial(static_cast<float>(x + rx * dr), side);
    const float ty = WrapTrial(static_cast<float>(y + ry * dr), side);
    s.trialPos = {tx, ty};

    float change = 0;
    if (s.boundaryCondition <= kSlitPore) {
      change = static_cast<float>(double(yLow.potential(ty)) - yLow.potential(y) +
                                  yHigh.potential(static_cast<float>(double(side) - ty)) -
                                  yHigh.potential(static_cast<float>(double(side) - y)) -
                                  (double(y) - ty) * s.gravity);
    }
    if (s.boundaryCondition == kHardWalls) {
      change = static_cast<float>(double(xLow.potential(tx)) + change - xLow.potential(x) +
                                  xHigh.potential(static_cast<float>(double(side) - tx)) -
                                  xHigh.potential(static_cast<float>(double(side) - x)));
    }
    switch (s.boundaryCondition) {
      case kHardWalls:
        change = AddPairChanges<kHardWalls>(change, i, n, tx, ty, x, y, s.halfBox);
        break;
      case kSlitPore:
        change = AddPairChanges<kSlitPore>(change, i, n, tx, ty, x, y, s.halfBox);
        break;
      default:
        change = AddPairChanges<kPeriodic>(change, i, n, tx, ty, x, y, s.halfBox);
        break;
    }
    s.energyChange = change;

    if (Accepted(change)) {
      if (!s.nvtMode) s.demonEnergy = static_cast<float>(double(s.demonEnergy) - change);
      ++s.acceptedMoves;
      s.atomPos[i] = s.trialPos;
      ReportMove(i);
      if (s.displacementMode == kAdaptedStep) {
        s.adaptiveDisplacement = static_cast<float>(s.adaptiveDisplacement *
                                                    (1 + 0.001 * (1 - double(s.targetAcceptance))));
      }
    } else if (s.displacementMode == kAdaptedStep) {
      s.adaptiveDisplacement =
          static_cast<float>(s.adaptiveDisplacement * (1 - 0.001 * s.targetAcceptance));
    }
    // An acceptance target far outside 0..1 can grow dr past every bound; the
    // next sweep would cut it to half the box anyway.
    if (!std::isfinite(s.adaptiveDisplacement)) s.adaptiveDisplacement = s.halfBox;
    s.blockSum += s.demonEnergy;
  }
  // Its single copy stops at the largest single rather than running to infinity.
  s.blockAverage =
      static_cast<float>(std::min(s.blockSum, double(std::numeric_limits<float>::max())));
}

}  // namespace partibox
