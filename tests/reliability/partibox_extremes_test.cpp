// partibox pushed to extreme parameters by keys and menu answers: the state
// stays finite, the failure panel reports what cannot go on, exit code 0.
#include <gtest/gtest.h>

#include <string>

#include "tests/partibox/screens_support.h"
#include "tools/state_report.h"

namespace {

using partibox::state;

class Extremes : public screens_test::ScratchDir {};

constexpr const char* exitSteps = "key Esc\nkey N\n";

TEST_F(Extremes, StateStaysFinite) {
  const struct {
    const char* name;
    const char* steps;  // after a gas start with hard walls
  } cases[] = {
      // MC menu: an acceptance target beyond a single is asked again; a range
      // whose square is beyond a single too.
      {"menu answers beyond a single",
       "key =\nline 1e39\nline 0.5\nline 3e38\nline 1e20\nline 2\nwait 5\n"},
      // Automatic displacement with an absurd target grows past every bound.
      {"acceptance target far below 0", "key d\nkey d\nkey =\nline -1e30\nline\nline\nwait 20\n"},
      // Friction thermostat with time constant 0: the failure panel, then NVT MC.
      {"thermostat time 0", "key m\nkey =\nline\nline\nline 0\nline\nwait 5\nkey c\nwait 5\n"},
      // A time step of 1e19: the failure panel decreases it.
      {"time step 1e19",
       "key m\nkey =\nline 1e19\nline\nline\nline\nwait 5\nkey Enter\nwait 5\nkey c\nwait 5\n"},
      // A maximum temperature below the lowest one: new MD speeds need T > 0.
      {"negative maximum temperature",
       "key m\nkey =\nline\nline -5\nline\nline\nkey m\nkey m\nwait 5\n"},
      // Heat, gravity and a shrinking box in MD.
      {"hot, heavy and squeezed",
       "key m\nkey =\nline\nline 1e30\nline\nline\n"
       "key T T T T T T T T T T T T T T T T T T T T T T T T T T T T T T T T T T T T T T T T\n"
       "key G G G G G G G G G G G G G G G G G G G G G G G G G G G G G G G G G G G G G G G G\n"
       "key l l l l l l l l l l l l l l l l l l l l\nwait 50\nkey Enter\nwait 20\nkey Enter\nwait "
       "20\nkey c\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(screens_test::RunScript(screens_test::GasStart(0, 30) + c.steps + exitSteps), 0);
    EXPECT_EQ(state_report::CheckPartibox(), "");
    EXPECT_LE(state.temperature, state.maxTemperature);  // the maximum is the last bound applied
    EXPECT_LE(double(state.adaptiveDisplacement), double(state.halfBox));
  }
}

TEST_F(Extremes, RefusedMenuAnswersAreAskedAgain) {
  EXPECT_EQ(screens_test::RunScript(screens_test::GasStart(0) +
                                    "key =\nline 1e39\nline 0.5\nline 7\nline 1e20\nline 2\n" +
                                    exitSteps),
            0);
  EXPECT_FLOAT_EQ(state.targetAcceptance, 0.5f);
  EXPECT_FLOAT_EQ(state.neighbourRange2, 4.0f);
}

}  // namespace
