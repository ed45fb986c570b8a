// One Metropolis attempt of a batch and the batch's end, as every copy of the
// batch (native and the browser's) makes them.
#pragma once

#include <cstdint>

#include "spinlat/engine/lattice.h"

namespace spinlat {

// The accepted flips of a batch so far and the changes they made: a flip to v
// changes the magnetisation by 2 v and the bonds of the site by 2 v times its
// neighbour sum, kept exact.
struct BatchTally {
  int flipCount = 0;
  int magnetisationChange = 0, bondChange = 0;
};

// The attempt at the cell at offset cell of spin with the uniform number u,
// free of branches: the cell's value after it, written there (the caller
// writes the ghost copies); an accepted flip's offset appended to flips.
[[gnu::always_inline]] inline int8_t AttemptAt(int8_t* spin, int32_t cell, uint32_t u,
                                               const uint64_t (*threshold)[13], int32_t* flips,
                                               BatchTally& tally) {
  int8_t* const at = spin + cell;
  const int s = *at;
  const int sum = at[-kArraySide] + at[kArraySide] + at[-1] + at[1];
  const int accepted = u < threshold[s + 1][sum + 6];
  const int change = -2 * s * accepted;  // 2 v on a flip, 0 otherwise
  const int8_t value = static_cast<int8_t>(s + change);
  *at = value;
  tally.magnetisationChange += change;
  tally.bondChange += change * sum;
  flips[tally.flipCount] = cell;
  tally.flipCount += accepted;
  return value;
}

// The batch's accepted flips go to be shown in order, before anything can look
// at the screen; its changes and counts go into the state.
[[gnu::always_inline]] inline void EndBatch(const int32_t* flips, const BatchTally& tally) {
  if (tally.flipCount > 0 && state.showCells != nullptr) state.showCells(flips, tally.flipCount);
  state.magnetisation += tally.magnetisationChange;
  state.bondSum += tally.bondChange;
  state.attemptCount += kBatchAttempts;
  state.acceptedCount += static_cast<uint64_t>(tally.flipCount);
}

}  // namespace spinlat
