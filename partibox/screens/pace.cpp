// The program's own pace, which follows the method the keys and the failure
// panel switch to.
#include "partibox/screens/screens.h"
#include "platform/platform.h"

namespace partibox {

namespace {

// Levels of polls per frame (one poll per sweep or step): 2^2 gives 240
// dynamics steps a second, which carry a gas atom at T = 1 (mean speed 1.25)
// one diameter in a third of a second at dt = 0.01 (docs/window.md). A gas
// atom hops about 0.6 diameters a sweep (dr = 1): at 60 hops a second the gas
// shimmers, at 15 (level -2, a sweep every 4 frames) each hop shows.
constexpr int kGasMonteCarloPace = -2;
constexpr int kDynamicsPace = 2;

}  // namespace

void FollowMethodPace() {
  const int monteCarlo = state.initialCondition == kGas ? kGasMonteCarloPace : kMonteCarloPace;
  platform::SetProgramPace(state.mdMode ? kDynamicsPace : monteCarlo);
}

}  // namespace partibox
