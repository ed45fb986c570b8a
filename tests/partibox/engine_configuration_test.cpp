// Initial configurations, the fold into the cell and the failure panel.
#include <cmath>
#include <limits>
#include <string>

#include "engine_support.h"
#include "platform/headless.h"
#include "platform/platform.h"

namespace engine_test {
namespace {

using namespace partibox;

// One build: the condition and atom count asked for, then the count and temperature that must be
// found in the state afterwards.
struct BuildCase {
  int condition;
  int requested;
  int atoms;
  float temperature;
};

// atomCount is both the request and the result. The crystal conditions start from the largest 1 +
// 3k(k + 1) strictly below the request: 200 gives 169 (k = 7), but 169 itself gives 127 (k = 6).
// From that count condition 3 takes eight atoms, condition 4 takes one and condition 5 adds one.
TEST(BuildInitialConfiguration, CountsAndTemperatures) {
  const BuildCase cases[] = {
      {0, 64, 64, 1.0f},
      {1, 140, 127, 0.15f},
      {2, 200, 169, 0.05f},
      {3, 200, 161, 0.05f},
      {4, 200, 168, 0.05f},
      {5, 200, 170, 0.05f},
      {2, 1000, 919, 0.05f},
      {2, 169, 127, 0.05f},
      {2, 8, 7, 0.05f},
      {2, 7, 1, 0.05f},
      {5, 7, 2, 0.05f},
      // A defect that would leave no atom is left out.
      {3, 7, 1, 0.05f},
      {4, 3, 1, 0.05f},
  };
  for (const BuildCase& c : cases) {
    SetUpCell(0, 40, {});
    state.atomCount = static_cast<int16_t>(c.requested);
    // No case expects 7, so a build that leaves the temperature alone fails.
    state.temperature = 7;
    BuildInitialConfiguration(c.condition);
    EXPECT_EQ(state.atomCount, c.atoms) << "condition " << c.condition << ", " << c.requested;
    EXPECT_EQ(state.temperature, c.temperature) << "condition " << c.condition;
    EXPECT_EQ(state.halfBox, 20);
  }
}

TEST(BuildInitialConfiguration, FromFileOnlySetsHalfTheBox) {
  SetUpCell(0, 12, {{1, 2}, {3, 4}});
  state.temperature = 0.7f;
  // Zeroed so that the 6 checked below can come only from the call.
  state.halfBox = 0;
  BuildInitialConfiguration(6);
  EXPECT_EQ(state.halfBox, 6);
  EXPECT_EQ(state.atomCount, 2);
  EXPECT_EQ(state.temperature, 0.7f);
  EXPECT_EQ(state.atomPos[2].x, 3);
}

// Plain distance without periodic images. Atoms are numbered from 1, so the default skip of 0
// leaves none out; with no atom to measure the result is 1e9.
double NearestDistance(double x, double y, int skip = 0) {
  double best = 1e9;
  for (int i = 1; i <= state.atomCount; ++i) {
    if (i == skip) continue;
    best = std::min(best, std::hypot(state.atomPos[i].x - x, state.atomPos[i].y - y));
  }
  return best;
}

TEST(BuildInitialConfiguration, Sites) {
  const double centre = 20, jitter = 0.3 * std::sqrt(0.05);
  // Ideal crystal: the centre site is taken and every atom has a neighbour at 1.13.
  SetUpCell(0, 40, {});
  state.atomCount = 200;
  BuildInitialConfiguration(2);
  // The probe is the middle of the square of side jitter (about 0.067) above the site, so an atom
  // anywhere in that square is at most 0.047 away.
  EXPECT_LT(NearestDistance(centre + jitter / 2, centre + jitter / 2), jitter);
  for (int i = 1; i <= state.atomCount; ++i) {
    // Two neighbours' offsets differ by less than jitter on each axis, which changes their
    // distance by at most 0.095; the 0.1 covers that.
    EXPECT_NEAR(NearestDistance(state.atomPos[i].x, state.atomPos[i].y, i), 1.13, 0.1) << i;
  }
  // Vacancy: the centre site is empty.
  state.atomCount = 200;
  BuildInitialConfiguration(4);
  // The nearest sites lie 1.13 away and jitter brings them no closer than about 1.03, so 1.0
  // separates an empty centre from a filled one.
  EXPECT_GT(NearestDistance(centre, centre), 1.0);
  // Interstitial: the last atom sits between sites near the centre.
  state.atomCount = 200;
  BuildInitialConfiguration(5);
  // The build has replaced the request of 200 by the real count, so this index is the last atom
  // placed.
  const Vec2 extra = state.atomPos[state.atomCount];
  EXPECT_GE(extra.x, centre + 0.5);
  EXPECT_LT(extra.x, centre + 0.5 + jitter);
  EXPECT_GE(extra.y, centre + 0.5);
  EXPECT_LT(extra.y, centre + 0.5 + jitter);
  // Gas: no atom starts within 0.5 of a wall.
  SetUpCell(0, 10, {});
  state.atomCount = 1000;
  BuildInitialConfiguration(0);
  for (int i = 1; i <= state.atomCount; ++i) {
    EXPECT_GE(state.atomPos[i].x, 0.5f);
    EXPECT_LT(state.atomPos[i].x, 9.5f);
    EXPECT_GE(state.atomPos[i].y, 0.5f);
    EXPECT_LT(state.atomPos[i].y, 9.5f);
  }
}

struct FoldCase {
  const char* name;
  int bc;
  bool md;
  Vec2 position;
  int panels;
  Vec2 folded;  // NaN: anywhere in [0, L] (strictly inside for a lost atom)
};

// A crossing goes unreported only in MD along a periodic axis: x for conditions 1 and 2, y for 2
// alone. Each other bad coordinate raises its own panel. The fold shifts by whole sides, as in
// -35.5 + 4 x 10 = 4.5.
TEST(FoldIntoBox, BoundaryConditionsAndModes) {
  const float inside = std::numeric_limits<float>::quiet_NaN();  // see FoldCase::folded
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  const FoldCase cases[] = {
      {"inside", 0, false, {5, 5}, 0, {5, 5}},
      {"MC past the left wall", 0, false, {-0.5f, 5}, 1, {9.5f, 5}},
      {"MD past the right wall", 0, true, {10.5f, 5}, 1, {0.5f, 5}},
      {"MD slit, periodic side", 1, true, {10.5f, 5}, 0, {0.5f, 5}},
      {"MD slit, past the bottom wall", 1, true, {5, 10.5f}, 1, {5, 0.5f}},
      {"MD periodic, both sides", 2, true, {-0.5f, 10.5f}, 0, {9.5f, 0.5f}},
      {"MC periodic is still a failure", 2, false, {-0.5f, 5}, 1, {9.5f, 5}},
      {"two bad coordinates, two panels", 1, false, {-0.5f, -0.5f}, 2, {9.5f, 9.5f}},
      {"on the wall: reported, left there", 0, false, {0, 5}, 1, {0, 5}},
      {"several sides away", 2, true, {-35.5f, 5}, 0, {4.5f, 5}},
      {"far away: a remainder, no long loop", 2, true, {1e30f, 5}, 0, {inside, 5}},
      {"NaN: reported and placed anew", 2, true, {nan, 5}, 1, {inside, inside}},
      {"infinite: reported and placed anew", 0, false, {inf, 5}, 1, {inside, inside}},
  };
  for (const FoldCase& c : cases) {
    // Atom 1 is a bystander that must not move; atom 2 carries the case.
    SetUpCell(c.bc, 10, {{5, 5}, c.position});
    state.mdMode = c.md;
    state.atomVel[2] = {1, 1};
    ExpectPanels(c.panels, FoldIntoBox, c.name);
    const Vec2 p = state.atomPos[2];
    // One coordinate that is not finite loses the whole atom: both coordinates are drawn again and
    // its velocity is set to zero.
    const bool lost = !std::isfinite(c.position.x) || !std::isfinite(c.position.y);
    for (int axis = 0; axis < 2; ++axis) {
      const float got = axis ? p.y : p.x, want = axis ? c.folded.y : c.folded.x;
      // Tested before the NaN branch, since a lost atom's expected position is NaN too but has the
      // stricter bounds.
      if (lost) {
        EXPECT_TRUE(got > 0 && got < 10) << c.name << ": " << got;
      } else if (std::isnan(want)) {
        EXPECT_TRUE(got >= 0 && got <= 10) << c.name << ": " << got;
      } else {
        EXPECT_EQ(got, want) << c.name << " axis " << axis;
      }
    }
    EXPECT_EQ(state.atomVel[2].x, lost ? 0 : 1) << c.name;
    EXPECT_EQ(state.atomPos[1].x, 5) << c.name;
  }
}

struct PanelCase {
  const char* keys;
  bool mdAfter;
};

TEST(ReportFailure, TextPanelInQuietModeAndItsKeys) {
  const PanelCase cases[] = {
      {"key Enter", true},    {"key x 5 Space Enter", true},  // other keys are ignored
      {"key F9 Enter", true},  // so is an extended key (F9's code is 'C')
      {"key c", false},       {"key C", false},
  };
  for (const PanelCase& c : cases) {
    SetUpCell(2, 10, {{5, 5}});
    state.mdMode = true;
    state.nvtMode = false;
    std::string error;
    // The extra z must still be unread after the panel closes, which shows that ReportFailure took
    // its own keys and no more.
    ASSERT_TRUE(platform::headless::LoadScript(std::string(c.keys) + "\nkey z\n", &error));
    platform::SetStdoutEcho(false);
    ASSERT_TRUE(platform::OpenScreen("engine test"));
    platform::ClearTextScreen();
    ReportFailure(true);
    EXPECT_EQ(state.mdMode, c.mdAfter) << c.keys;
    // nvtMode starts false, so Enter leaves both modes as they were, while c turns MD off and NVT
    // on together.
    EXPECT_EQ(state.nvtMode, !c.mdAfter) << c.keys;
    EXPECT_EQ(platform::ReadKey(), 'z') << c.keys;
    const char* const rows[] = {"Too long timestep: decreased", "Press ENTER to continue",
                                "Press 'c' to continue by NVT MC", "Press '=' to set parms",
                                "Press ESC to exit"};
    for (int row = 0; row < 5; ++row) {
      const std::string text = TextRow(row);
      EXPECT_EQ(text, rows[row]) << c.keys;
      EXPECT_EQ(platform::TextColourAt(0, row), 14);
    }
  }
}

TEST(ReportFailure, EscapeLeavesThroughTheExitQuestion) {
  SetUpCell(2, 10, {{5, 5}});
  std::string error;
  ASSERT_TRUE(platform::headless::LoadScript("key Esc\nkey n\n", &error));
  platform::SetStdoutEcho(false);
  ASSERT_TRUE(platform::OpenScreen("engine test"));
  // Stays -1 if ReportFailure returns instead of throwing ProgramExit, so the check for 0 fails
  // then as well.
  int code = -1;
  try {
    ReportFailure(false);
  } catch (const platform::ProgramExit& exit) {
    code = exit.code;
  }
  EXPECT_EQ(code, 0);
}

}  // namespace
}  // namespace engine_test
