// Metropolis single-spin flips, periodic ghost copies and the questions for
// fixed boundary sides.
#include <cmath>

#include "platform/platform.h"
#include "promptio/promptio.h"
#include "promptio/services.h"
#include "spinlat/src/lattice.h"

namespace spinlat {

void BuildAcceptance() {
  const long double t = state.temperature;
  const long double h = state.field;
  for (int s = -1; s <= 1; ++s) {
    for (int sum = -6; sum <= 6; ++sum) {
      const float factor = static_cast<float>(std::exp(((-2.0L) * sum + 2.0L * h) * s / t));
      state.acceptance[s + 1][sum + 6] = factor;
      // r < factor with r = k / 2^32 holds exactly when k < ceil(factor * 2^32).
      const double scaled = std::ceil(static_cast<double>(factor) * 0x1p32);
      state.acceptThreshold[s + 1][sum + 6] =
          scaled >= 0x1p32 ? (uint64_t{1} << 32) : static_cast<uint64_t>(scaled);
    }
  }
}

namespace {

// The attempts for one boundary code. The test is free of branches: the
// cell (and at an edge its ghost copy) is always written, unchanged when the
// flip is refused, and the accepted flips are drawn in order after the batch,
// before anything can look at the screen.
template <int kCode>
void RunAttempts() {
  struct Flip {
    int16_t x, y;
    int8_t value;
    int8_t sum;  // of the neighbours when it flipped
  };
  Flip flips[kBatchAttempts];
  int flipCount = 0;
  const int edge = state.edge;
  const int last = edge - 1;
  for (int i = 0; i < kBatchAttempts; ++i) {
    const uint64_t site = NextRandom();  // x from the high half, y from the low half
    const int x = ScaleToRange(static_cast<uint32_t>(site >> 32), edge);
    const int y = ScaleToRange(static_cast<uint32_t>(site), edge);
    int8_t* cell = &state.spin[x + 1][y + 1];
    const int s = *cell;
    const int sum = cell[-kArraySide] + cell[kArraySide] + cell[-1] + cell[1];
    const uint64_t r = NextRandom() >> 32;
    const int accepted = r < state.acceptThreshold[s + 1][sum + 6];
    const int8_t value = static_cast<int8_t>(accepted ? -s : s);
    *cell = value;
    if constexpr (kCode >= kPeriodicX) {
      if (x == 0) Spin(edge, y) = value;
      if (x == last) Spin(-1, y) = value;
    }
    if constexpr (kCode == kPeriodic) {
      if (y == 0) Spin(x, edge) = value;
      if (y == last) Spin(x, -1) = value;
    }
    flips[flipCount] = {static_cast<int16_t>(x), static_cast<int16_t>(y), value, static_cast<int8_t>(sum)};
    flipCount += accepted;
  }
  // A flip to v changes the magnetisation by 2 v and the bonds of the site by
  // 2 v times its neighbour sum: kept exact, at the price of the accepted flips only.
  int magnetisationChange = 0, bondChange = 0;
  for (int i = 0; i < flipCount; ++i) {
    DrawSpin(flips[i].x, flips[i].y, flips[i].value);
    magnetisationChange += 2 * flips[i].value;
    bondChange += 2 * flips[i].value * flips[i].sum;
  }
  state.magnetisation += magnetisationChange;
  state.bondSum += bondChange;
  state.attemptCount += kBatchAttempts;
  state.acceptedCount += static_cast<uint64_t>(flipCount);
}

}  // namespace

void AttemptBatch() {
  switch (state.boundaryCode) {
    case kPeriodic:
      RunAttempts<kPeriodic>();
      break;
    case kPeriodicX:
      RunAttempts<kPeriodicX>();
      break;
    default:
      RunAttempts<kWalls>();
      break;
  }
}

void RefreshGhosts() {
  const int edge = state.edge;
  if (state.boundaryCode >= kPeriodicX) {
    for (int y = 0; y < edge; ++y) {
      Spin(-1, y) = Spin(edge - 1, y);
      Spin(edge, y) = Spin(0, y);
    }
  }
  if (state.boundaryCode == kPeriodic) {
    for (int x = 0; x < edge; ++x) {
      Spin(x, -1) = Spin(x, edge - 1);
      Spin(x, edge) = Spin(x, 0);
    }
  }
}

void AskBoundary(const char* sideName) {
  for (;;) {
    promptio::Write(sideName);
    promptio::Write(" spins (+/-/Random/Cancel) ? ");
    char key = 0;
    do {
      key = promptio::ReadUpKey();
    } while (key != '+' && key != '-' && key != 'C' && key != 'R');
    const char echo[2] = {key, '\0'};
    promptio::WriteLn(echo);
    if (key != 'C') return;
    if (promptio::Confirm("really cancel")) platform::EndProgram(0);
    // A declined cancel asks the same side again.
  }
}

int8_t BoundarySpin() {
  switch (promptio::LastKey) {
    case '+':
      return 1;
    case '-':
      return -1;
    default:
      return RandomReal() < 0.5 ? 1 : -1;
  }
}

}  // namespace spinlat
