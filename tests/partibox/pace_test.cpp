// partibox's own pace, one for each method, measured on the virtual clock.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "partibox/engine/state.h"
#include "partibox/partibox.h"
#include "partibox/screens/view.h"
#include "platform/headless.h"
#include "platform/platform.h"
#include "tests/common/run_script.h"

namespace {

using partibox::state;
using partibox::view;

class PartiboxPace : public test_common::ScratchDir {
 protected:
  // The default gas (64 atoms, hard walls, T = 1, dt = 0.01), seeded, then the steps.
  int Run(const std::string& steps) {
    platform::CommandLine options = test_common::SeededOptions(2026);
    return test_common::RunScript(
        "tick 0.000001\nkey n\nline 0\nline\nline\nline\nline 1\n" + steps, partibox::Run, false,
        options);
  }
};

constexpr int usedUp = platform::headless::kScriptUsedUpCode;

// Monte Carlo: the gas one sweep every 4 frames, 15 a second (each hop of
// about 0.6 diameters shows); the liquid drop and the crystals one a frame.
TEST_F(PartiboxPace, MonteCarloSweepsASecond) {
  EXPECT_EQ(Run("pace default\nwait 600\n"), usedUp);
  EXPECT_FALSE(state.mdMode);
  EXPECT_NEAR(600 / platform::headless::VirtualSeconds(), 15, 0.5);
  EXPECT_EQ(platform::headless::Title(), "partibox - pace 1 step every 4 frames");
  for (const char* start : {"key y\nline 1\n", "key y\nline 2\n"}) {
    EXPECT_EQ(
        test_common::RunScript(std::string("tick 0.000001\n") + start +
                                   "line 0\nline\nline\nline\nline 1\npace default\nwait 600\n",
                               partibox::Run),
        usedUp)
        << start;
    EXPECT_NEAR(600 / platform::headless::VirtualSeconds(), 60, 1) << start;
  }
}

// Quiet mode draws nothing and runs at full speed; when it ends the pace of
// before comes back, unless a pace was chosen meanwhile (Ctrl+End: full speed).
TEST_F(PartiboxPace, QuietModeRunsAtFullSpeedAndBack) {
  constexpr int full = platform::kFullSpeed;
  struct Case {
    const char* name;
    std::string steps;
    bool quiet;          // still in quiet mode at the end
    int pace;            // the running pace at the end
    double mostSeconds;  // virtual seconds the run may take
  } cases[] = {
      {"quiet", "pace default\nwait 60\nkey q\nwait 6000\n", true, full, 5},
      {"quiet and back", "pace default\nwait 60\nkey q\nwait 6000\nkey x\nwait 60\n", false, -2, 9},
      {"a pace of the command line", "pace 64\nwait 60\nkey q\nwait 6000\nkey x\n", false, 6, 1},
      {"Ctrl+End while quiet", "pace default\nwait 60\nkey q\nwait 10\nkey ctrl+end\nkey x\n",
       false, full, 5},
      {"Ctrl+Down while quiet", "pace default\nwait 60\nkey q\nwait 10\nkey ctrl+down\nkey x\n",
       false, 24, 5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Run(c.steps), usedUp);
    EXPECT_EQ(view.quietMode, c.quiet);
    EXPECT_EQ(platform::Pace(), c.pace);
    EXPECT_EQ(platform::FullSpeedHeld(), c.quiet);
    // 6000 paced sweeps would take minutes.
    EXPECT_LT(platform::headless::VirtualSeconds(), c.mostSeconds);
  }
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
    travelled +=
        std::hypot(state.atomPos[i].x - start[i - 1].x, state.atomPos[i].y - start[i - 1].y);
  const double secondsPerDiameter = seconds / (travelled / state.atomCount);
  EXPECT_GT(secondsPerDiameter, 0.2);
  EXPECT_LT(secondsPerDiameter, 0.5);
  // Back to Monte Carlo, back to its pace.
  ASSERT_EQ(Run(toDynamics + "key m\nwait 10\n"), usedUp);
  EXPECT_EQ(platform::Pace(), -2);
}

}  // namespace
