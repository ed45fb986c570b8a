// partibox's start-up dialog and main loop through the scripted device.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>

#include "partibox/engine/engine.h"
#include "partibox/engine/state.h"
#include "partibox/partibox.h"
#include "partibox/screens/view.h"
#include "platform/headless.h"
#include "platform/platform.h"
#include "tests/common/run_script.h"

namespace {

using partibox::state;
using partibox::view;

class Startup : public test_common::ScratchDir {
 protected:
  int Run(const std::string& script) {
    return test_common::RunScript(script, partibox::Run, echo_);
  }
  static std::string Row(int row) { return test_common::TextRow(row); }
  bool echo_ = false;
};

constexpr int usedUp = platform::headless::kScriptUsedUpCode;

struct DefaultsCase {
  const char* name;
  const char* answers;  // then the script is used up in the first step
  float boxSize;
  int atoms;
  float maxTemperature, timeStep, adaptiveTimeStep, displacement, wallStrength;
  int displacementMode;
  bool pressureOn;
  const char* shownBox = nullptr;
};

TEST_F(Startup, DefaultsOfEachInitialCondition) {
  const DefaultsCase cases[] = {
      {"gas, hard walls", "key n\nline 0\nline\nline\nline\nline 0\n", 20.5959f, 64, 2.593743f,
       0.01f, 0.01f, 1.0f, 6.2831853f, 1, true},
      {"gas, slit pore", "key n\nline 1\nline\nline\nline\nline 0\n", 20.0959f, 64, 2.593743f,
       0.01f, 0.01f, 1.0f, 6.2831853f, 1, true},
      {"gas, periodic: no wall question", "key n\nline 2\nline\nline\nline 0\n", 19.5959f, 64,
       2.593743f, 0.01f, 0.01f, 1.0f, 0, 1, true},
      {"liquid drop", "key y\nline 1\nline 0\nline\nline\nline\nline 0\n", 26.9845f, 127, 0.3f,
       0.05f, 0.05f, 0.5f, 6.2831853f, 3, false, "initial box size L =  26.9844781 ===>"},
      {"crystal", "key y\nline 2\nline 0\nline\nline\nline\nline 0\n", 28.5128f, 169, 0.16f, 0.1f,
       0.05f, 0.1f, 6.2831853f, 3, false, "initial box size L =  28.5128129 ===>"},
      {"gas, chosen values", "key n\nline 0\nline 10\nline 7.5\nline 1\nline 0\n", 7.5f, 10,
       2.593743f, 0.01f, 0.01f, 1.0f, 3.1415927f, 1, true},
  };
  for (const DefaultsCase& c : cases) {
    EXPECT_EQ(Run(c.answers), usedUp) << c.name;
    EXPECT_NEAR(state.boxSize, c.boxSize, 1e-4) << c.name;
    if (c.shownBox) {  // the default as the question shows it, to its last digit
      const auto rows = test_common::TextRows();
      EXPECT_NE(std::find(rows.begin(), rows.end(), std::string(c.shownBox)), rows.end()) << c.name;
    }
    EXPECT_EQ(state.startBoxSize, state.boxSize) << c.name;
    EXPECT_EQ(state.atomCount, c.atoms) << c.name;
    EXPECT_EQ(state.maxTemperature, c.maxTemperature) << c.name;
    EXPECT_EQ(state.timeStep, c.timeStep) << c.name;
    EXPECT_EQ(state.adaptiveTimeStep, c.adaptiveTimeStep) << c.name;
    EXPECT_EQ(state.displacement, c.displacement) << c.name;  // in use for the first sweep
    EXPECT_FLOAT_EQ(state.wallStrength, c.wallStrength) << c.name;
    EXPECT_EQ(state.displacementMode, c.displacementMode) << c.name;
    EXPECT_EQ(state.pressureOn, c.pressureOn) << c.name;
    // The run starts as NVT Monte Carlo with repulsive walls, every step a block.
    EXPECT_FALSE(state.mdMode) << c.name;
    EXPECT_TRUE(state.nvtMode) << c.name;
    EXPECT_EQ(state.stepsPerBlock, 1) << c.name;
    EXPECT_EQ(state.wallTable[partibox::kYHighWall].potential, partibox::RepulsiveWallPotential);
    EXPECT_EQ(view.scaleY, static_cast<float>(479.0 / state.startBoxSize)) << c.name;
    EXPECT_EQ(view.atomRadius, static_cast<int>(view.scaleX / 2)) << c.name;
    EXPECT_EQ(platform::CurrentMode(), platform::Mode::graphics) << c.name;
  }
}

TEST_F(Startup, DialogTextAndColours) {
  // The count 0 ends the program while the dialog is still on the text screen.
  EXPECT_EQ(Run("key n\nline 0\nline 0\n"), 0);
  const char* const rows[] = {
      "",
      "Monte Carlo and molecular dynamics simulations of",
      "2D Lennard-Jones-like particles in a square simulation cell",
      "",
      "Atom-atom potential: u(r)=1/r^8-1/r^4",
      "Attractive atom-wall potential: uwall(r)=pi*D*(3/8/r^7-1/2/r^3)",
      "Repulsive atom-wall potential: uwall(r)=pi*D*3/8/r^7",
      "",
      "special initial conditions ? (Y/N/C) N",
      "select boundary conditions:",
      "  0=hard walls  1=slit pore (periodic in x)  2=periodic = 0 ===>0",
      "number of atoms (max 1000) = 64 ===>0",
      "too few atoms: at least 1",
  };
  for (int row = 0; row < 13; ++row) EXPECT_EQ(Row(row), rows[row]) << "row " << row;
  EXPECT_EQ(platform::TextColourAt(0, 1), 15);   // title
  EXPECT_EQ(platform::TextColourAt(0, 8), 13);   // Confirm
  EXPECT_EQ(platform::TextColourAt(0, 9), 15);   // text after a question
  EXPECT_EQ(platform::TextColourAt(2, 10), 14);  // ReadInteger
  EXPECT_EQ(platform::TextColourAt(0, 11), 14);
}

TEST_F(Startup, AtomCountsOutsideOneToThousandEndTheProgram) {
  for (const char* count : {"0", "1001", "-3"}) {
    EXPECT_EQ(Run(std::string("key n\nline 2\nline ") + count + "\n"), 0) << count;
    EXPECT_NE(Row(12), "") << count;  // the message after the question
  }
  EXPECT_EQ(Run("key n\nline 2\nline 1000\nline\nline 0\n"), usedUp);
  EXPECT_EQ(state.atomCount, 1000);
}

TEST_F(Startup, AnswersOutOfRangeRepeatTheQuestion) {
  // Initial condition 7 and -1, boundary condition 3, box sides 0 and -2 are asked again.
  EXPECT_EQ(Run("key y\nline 7\nline -1\nline 1\nline 3\nline 1\nline\nline 0\nline -2\n"
                "line 15\nline\nline 0\n"),
            usedUp);
  EXPECT_EQ(state.initialCondition, 1);
  EXPECT_EQ(state.boundaryCondition, 1);
  EXPECT_EQ(state.boxSize, 15);
}

TEST_F(Startup, WallDensityBeyondASingleOrNegativeIsAskedAgain) {
  // 1e39 is no single; 3e38 is one, but pi*3e38 is not; -3 pulls the atoms
  // into the walls: all are asked again. 0 is taken.
  const struct {
    const char* answers;
    float wallStrength;
    int asked;
  } cases[] = {
      {"line 1e39\nline 3e38\nline -3\nline 0.5\n", 1.5707964f, 4},
      {"line -0.001\nline 0\n", 0.0f, 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.answers);
    EXPECT_EQ(Run(std::string("key n\nline 0\nline 10\nline 7.5\n") + c.answers + "line 0\n"),
              usedUp);
    EXPECT_FLOAT_EQ(state.wallStrength, c.wallStrength);
    int asked = 0;
    for (int row = 0; row < platform::kTextRows; ++row)
      asked += Row(row).find("density of atoms on walls D") != std::string::npos;
    EXPECT_EQ(asked, c.asked);
  }
}

// An interval that is no finite single would make blocks that never end.
TEST_F(Startup, SamplingIntervalBeyondASingleIsAskedAgain) {
  echo_ = true;
  testing::internal::CaptureStdout();
  const int code = Run("key n\nline 2\nline 16\nline\nline 1e39\nline 1e4000\nline 0.25\n");
  const std::string said = testing::internal::GetCapturedStdout();
  EXPECT_EQ(code, usedUp);
  EXPECT_EQ(state.samplingInterval, 0.25f);
  size_t asked = 0;
  for (size_t at = said.find("measure sampling rate"); at != std::string::npos;
       at = said.find("measure sampling rate", at + 1))
    ++asked;
  EXPECT_EQ(asked, 3u);
}

TEST_F(Startup, FileStartSkipsTheCellQuestions) {
  std::ofstream("partibox.dup", std::ios::binary)
      << "2 n\r\n20.00000 L\r\n1.000 T\r\n0.010 h\r\n2.594 Tmax\r\n1.000 dadj\r\n"
         "6.283 walldens\r\n1 bc\r\n     x         y\r\n  1.50000   2.25000\r\n"
         " 10.00000  19.00000\r\n";
  echo_ = true;
  testing::internal::CaptureStdout();
  const int code = Run("key y\nline 6\nline 0\n");
  const std::string said = testing::internal::GetCapturedStdout();
  EXPECT_EQ(code, usedUp);
  EXPECT_EQ(said.find("select boundary conditions"), std::string::npos);
  EXPECT_EQ(said.find("number of atoms"), std::string::npos);
  EXPECT_NE(said.find("measure sampling rate [in s]"), std::string::npos);
  EXPECT_EQ(state.atomCount, 2);
  EXPECT_EQ(state.boundaryCondition, 1);
  EXPECT_EQ(state.startBoxSize, 20);
  EXPECT_FLOAT_EQ(state.wallStrength, 6.283f);  // already times pi in the file
  EXPECT_NEAR(state.atomPos[1].x, 1.5f, 1.0f);  // one sweep with dadj 1 has run
}

TEST_F(Startup, BlockLengthFollowsTheSamplingInterval) {
  // One poll per sweep at 1 ms each: a block of 1 s settles near 990 sweeps.
  EXPECT_EQ(Run("tick 0.001\nkey n\nline 2\nline 16\nline\nline 1\nwait 30000\n"), usedUp);
  EXPECT_GT(state.stepsPerBlock, 940);
  EXPECT_LT(state.stepsPerBlock, 1040);
  // Interval 0: every step is a block of its own.
  EXPECT_EQ(Run("key n\nline 2\nline 16\nline\nline 0\nwait 500\n"), usedUp);
  EXPECT_EQ(state.stepsPerBlock, 1);
  EXPECT_EQ(Run("key n\nline 2\nline 16\nline\nline -4\nwait 50\n"), usedUp);
  EXPECT_EQ(state.samplingInterval, 0);
}

struct BlockCase {
  int steps;
  double interval, elapsed;
  int next;
};

TEST(NextStepsPerBlock, FactorClampAndRounding) {
  const BlockCase cases[] = {
      {1, 1, 1.99, 1},      // factor 0.5 gives 0.5, rounded to 0, raised to 1
      {5, 1, 1.99, 2},      // 2.5 goes to the even neighbour
      {3, 1, 1.99, 2},      // 1.5 too
      {7, 1, 5, 4},         // at most halved: 3.5 -> 4
      {100, 1, 0, 200},     // at most doubled
      {100, 1, 0.49, 200},  // a block shorter than half the interval doubles
      {100, 1, 2.5, 50},    // one longer than twice halves
      {100, 1, 0.99, 100},
      {10, 1, -86399, 5},    // past midnight: the time is negative, the factor 0.5
      {20000, 1, 0, 32767},  // the 16-bit count does not wrap
  };
  for (const BlockCase& c : cases) {
    EXPECT_EQ(partibox::NextStepsPerBlock(int16_t(c.steps), c.interval, c.elapsed), c.next)
        << c.steps << " steps, " << c.elapsed << " s";
  }
}

TEST_F(Startup, ClosingTheWindowAsksTheExitQuestion) {
  EXPECT_EQ(Run("key n\nline 2\nline 16\nline\nline 0\nclose\nkey n\n"), 0);
  EXPECT_EQ(Row(0), "write configuration to file PARTIBOX.DUP ? (Y/N/C) N");
  EXPECT_FALSE(std::filesystem::exists("partibox.dup"));
}

}  // namespace
