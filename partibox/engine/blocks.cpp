// The block sums the Monte Carlo and dynamics steps add to, their means and
// the length of the next block.
#include <cmath>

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

int16_t NextStepsPerBlock(int16_t steps, double samplingInterval, double elapsedSeconds) {
  double factor = samplingInterval / (elapsedSeconds + 0.01);
  if (!(factor >= 0.5)) factor = 0.5;  // a clock past midnight gives a negative time
  if (factor > 2) factor = 2;
  double next = std::nearbyint(steps * factor);  // halves to the even neighbour
  if (next < 1) next = 1;
  if (next > kMaxStepsPerBlock) next = kMaxStepsPerBlock;
  return static_cast<int16_t>(next);
}

}  // namespace partibox
