// The block sums the Monte Carlo and dynamics steps add to, and their means.
#include "partibox/engine/engine.h"

namespace partibox {

void StartBlock() {
  state.blockSum = 0;
  state.blockAverage = 0;
  state.acceptedMoves = 0;
}

void FinishBlock(int32_t steps) {
  const int32_t samples = int32_t(state.atomCount) * steps;
  if (samples <= 0) return;
  state.blockAverage = static_cast<float>(state.blockSum / samples);
  state.acceptanceRatio = static_cast<float>(double(state.acceptedMoves) / samples);
}

}  // namespace partibox
