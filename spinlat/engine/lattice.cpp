// The state record, the generator's seed and the lattices the start-up builds.
#include "spinlat/engine/lattice.h"

#include "platform/random_mix.h"

namespace spinlat {

// Holds the global state record, fills its spins with a start pattern and fixed sides, and derives
// the boundary flags from the boundary code.
LatticeState state;

void SeedRandom(uint64_t seed) {
  // One splitmix step so that neighbouring seeds start far apart.
  state.random.counter = platform::SplitMix64(seed);
}

void FillMinus() {
  for (int x = 0; x <= kMaxEdge; ++x) {
    for (int y = 0; y <= kMaxEdge; ++y) Spin(x, y) = -1;
  }
}

void FillInterface() {
  const int L = state.edge;
  // Writes pairs of rows from the ghost rows inwards: with L = 5, rows -1 to 1 get +1 and rows 5
  // to 3 get -1. Row 2 is not written, so FillMinus has to run before.
  for (int y = -1; y <= L / 2 - 1; ++y) {
    for (int x = -1; x <= L; ++x) {
      Spin(x, y) = 1;
      Spin(x, L - 1 - y) = -1;
    }
  }
}

void FillRandomSpins() {
  const int L = state.edge;
  for (int x = 0; x < L; ++x) {
    // One draw per cell, column by column; another loop order would give a different lattice for
    // the same seed.
    for (int y = 0; y < L; ++y) Spin(x, y) = RandomReal() < state.plusProbability ? 1 : -1;
  }
  RefreshGhosts();
}

int8_t BoundarySpin(char answer) {
  switch (answer) {
    case '+':
      return 1;
    case '-':
      return -1;
    default:
      return RandomReal() < 0.5 ? 1 : -1;
  }
}

void FillBoundaryRow(int y, char answer) {
  for (int x = -1; x <= state.edge; ++x) Spin(x, y) = BoundarySpin(answer);
}

void FillBoundaryColumn(int x, char answer) {
  for (int y = -1; y <= state.edge; ++y) Spin(x, y) = BoundarySpin(answer);
}

void DeriveParameters() {
  state.lastIndex = static_cast<int16_t>(state.edge - 1);
  // Only kWalls fixes the columns; kPeriodicX fixes the rows alone.
  state.fixedColumns = state.boundaryCode == kWalls ? 1 : 0;
  state.fixedRows = state.boundaryCode == kPeriodic ? 0 : 1;
  BuildAcceptance();
}

}  // namespace spinlat
