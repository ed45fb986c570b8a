// partibox's own pace, one for each method, measured on the virtual clock.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "partibox/engine/state.h"
#include "partibox/partibox.h"
#include "platform/headless.h"
#include "platform/platform.h"
#include "tests/common/run_script.h"

namespace {

using partibox::state;

class PartiboxPace : public test_common::ScratchDir {
 protected:
  // The default gas (64 atoms, hard walls, T = 1, dt = 0.01), seeded, then the steps.
  int Run(const std::string& steps) {
    platform::CommandLine options;
    options.seedGiven = true;
    options.seed = 2026;
    return test_common::RunScript("tick 0.000001\nkey n\nline 0\nline\nline\nline\nline 1\n" + steps,
                                  partibox::Run, false, options);
  }
};

constexpr int usedUp = platform::headless::kScriptUsedUpCode;

// Monte Carlo: one sweep a frame, 60 a second.
TEST_F(PartiboxPace, MonteCarloMakesSixtySweepsASecond) {
  EXPECT_EQ(Run("pace default\nwait 600\n"), usedUp);
  EXPECT_FALSE(state.mdMode);
  EXPECT_NEAR(600 / platform::headless::VirtualSeconds(), 60, 1);
}

// Dynamics: four steps a frame; a gas atom travels its own diameter (one
// length unit) in about a third of a second. Two runs of the same seed, the
// second 60 steps (a quarter of a second) longer, give each atom's path.
TEST_F(PartiboxPace, DynamicsCarriesAnAtomItsDiameterInAThirdOfASecond) {
  const std::string toDynamics = "pace default\nwait 600\nkey M\nwait 100\n";
  ASSERT_EQ(Run(toDynamics), usedUp);
  ASSERT_TRUE(state.mdMode);
  EXPECT_EQ(platform::Pace(), 2) << "the pace followed the method";
  const double before = platform::headless::VirtualSeconds();
  std::vector<partibox::Vec2> start(state.atomPos + 1, state.atomPos + 1 + state.atomCount);
  ASSERT_EQ(Run(toDynamics + "wait 59\n"), usedUp);
  const double seconds = platform::headless::VirtualSeconds() - before;
  EXPECT_NEAR(seconds, 0.25, 0.02);
  double travelled = 0;
  for (int i = 1; i <= state.atomCount; ++i)
    travelled += std::hypot(state.atomPos[i].x - start[i - 1].x, state.atomPos[i].y - start[i - 1].y);
  const double secondsPerDiameter = seconds / (travelled / state.atomCount);
  EXPECT_GT(secondsPerDiameter, 0.2);
  EXPECT_LT(secondsPerDiameter, 0.5);
  // Back to Monte Carlo, back to its pace.
  ASSERT_EQ(Run(toDynamics + "key m\nwait 10\n"), usedUp);
  EXPECT_EQ(platform::Pace(), 0);
}

}  // namespace
