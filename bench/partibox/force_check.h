// The MD pair forces of a gas with awkward separations against the plain loop
// over pairs, every component bit for bit (any NaN as any NaN): shared by the
// native tests and the browser's rate page, whose kernels differ.
#pragma once

#include <cmath>
#include <cstdint>
#include <cstring>

#include "partibox/engine/engine.h"
#include "partibox/engine/laws.h"
#include "partibox/engine/pair_forces.h"

namespace partibox_bench {

// n atoms at random in a periodic cell of side 30 in boundary condition bc
// (no overlap check: huge forces are part of the check), from 12 atoms on with
// atoms on one column and on one row, half the side apart either way, at x = -0
// and x = 0, and one on top of another.
inline void SetUpEdgeGas(int bc, int n) {
  using namespace partibox;
  state = SimulationState();
  state.boundaryCondition = static_cast<uint8_t>(bc);
  state.boxSize = 30.0f;
  state.halfBox = 15.0f;
  state.atomCount = static_cast<int16_t>(n);
  SeedRandom(77);
  for (int i = 1; i <= n; ++i) {
    state.atomPos[i] = {static_cast<float>(0.5 + 29 * Random01()),
                        static_cast<float>(0.5 + 29 * Random01())};
  }
  if (n < 12) return;  // too few atoms for the special places
  state.atomPos[2] = {3.0f, 18.0f};
  state.atomPos[5] = {-0.0f, 21.5f};
  state.atomPos[6] = {0.0f, 23.0f};    // a separation of -0 from atom 5
  state.atomPos[9] = {3.0f, 3.0f};     // the column of atom 2
  state.atomPos[10] = {18.0f, 3.0f};   // half the side from atom 9
  state.atomPos[11] = {18.0f, 25.0f};  // half the side on the other side of atom 12
  state.atomPos[12] = {3.0f, 10.0f};
  state.atomPos[n - 1] = {7.25f, 3.0f};                                 // the row of atom 9
  state.atomPos[n] = {state.atomPos[n - 5].x, state.atomPos[n - 5].y};  // on top of another
}

// Small external forces of atom i, so that the sums start from values that are not zero.
inline partibox::Vec2 EdgeExternalForce(int i) {
  return {0.001f * float(i % 7), -0.002f * float(i % 5)};
}

// The pair forces of the gas by the plain loop over pairs i < j from the external forces.
inline void PairLoopForces(partibox::Vec2* f) {
  using namespace partibox;
  const int n = state.atomCount;
  const float side = state.boxSize;
  const double half = double(side) / 2;
  for (int i = 1; i <= n; ++i) f[i] = EdgeExternalForce(i);
  for (int i = 1; i <= n; ++i) {
    for (int j = i + 1; j <= n; ++j) {
      float dx = static_cast<float>(double(state.atomPos[i].x) - state.atomPos[j].x);
      float dy = static_cast<float>(double(state.atomPos[i].y) - state.atomPos[j].y);
      if (state.boundaryCondition >= kSlitPore) dx = NearestImage(dx, half, side);
      if (state.boundaryCondition == kPeriodic) dy = NearestImage(dy, half, side);
      const double factor =
          PairForceFactorInline(static_cast<float>(double(dx) * dx + double(dy) * dy));
      f[i] = {static_cast<float>(f[i].x + factor * dx), static_cast<float>(f[i].y + factor * dy)};
      f[j] = {static_cast<float>(f[j].x - factor * dx), static_cast<float>(f[j].y - factor * dy)};
    }
  }
}

inline bool SameForce(float a, float b) {
  if (std::isnan(a) || std::isnan(b)) return std::isnan(a) && std::isnan(b);
  uint32_t x, y;
  std::memcpy(&x, &a, sizeof x);
  std::memcpy(&y, &b, sizeof y);
  return x == y;
}

// True when AddPairForces gives the plain loop's bits in every boundary
// condition, for counts that end the blocks of rows and columns every way.
inline bool EdgeForcesAgree() {
  using namespace partibox;
  static Vec2 expected[kMaxAtoms + 1];
  for (int bc : {kHardWalls, kSlitPore, kPeriodic}) {
    for (int n : {2, 3, 4, 5, 6, 7, 8, 9, 12, 13, 14, 15, 16, 17, 20, 27, 203, 1000}) {
      SetUpEdgeGas(bc, n);
      PairLoopForces(expected);
      for (int i = 1; i <= n; ++i) state.atomForce[i] = EdgeExternalForce(i);
      AddPairForces(n, state.boxSize);
      for (int i = 1; i <= n; ++i) {
        if (!SameForce(state.atomForce[i].x, expected[i].x) ||
            !SameForce(state.atomForce[i].y, expected[i].y))
          return false;
      }
    }
  }
  return true;
}

}  // namespace partibox_bench
