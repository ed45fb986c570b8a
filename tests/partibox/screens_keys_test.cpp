// The hot-key table: each row presses one key after a given start and checks
// what the key changed against the state just before it.
#include <cmath>
#include <functional>

#include "partibox/engine/engine.h"
#include "screens_support.h"

namespace screens_test {
namespace {

using partibox::SimulationState;
using partibox::view;
using Check = std::function<void(const Shot& before, const Shot& after)>;

// Drives the simulation through scripted key presses and compares its state before and after. A
// table row carries a boundary condition, the script lines to run first, the key and a check. The
// parameterised test runs the start alone, copies the global state, runs the same start again with
// the key added, and hands both copies to the check. That works only if equal scripts lead to
// equal states, so the key is the one difference between the runs. The check builders return
// closures that hold the expected values. The tests after the table cover longer sequences:
// limits, repeated shrinking, pause, quiet mode and the exit question.
struct KeyCase {
  const char* name;
  // Passed to GasStart: 0 is hard walls, 1 a slit pore periodic in x, 2 periodic on both axes.
  // With 2 the dialog has no wall density question.
  int bc;
  const char* before;  // script lines run ahead of the key (method, earlier keys)
  const char* key;     // the "key" step under test
  Check check;
};

// Both table entries must be the attractive ones. A wall with only its potential or only its force
// switched counts as not attractive.
bool Attractive(const SimulationState& s, int wall) {
  return s.wallTable[wall].potential == partibox::AttractiveWallPotential &&
         s.wallTable[wall].force == partibox::AttractiveWallForce;
}

// The fields that only commands change are equal.
void ExpectUnchanged(const Shot& b, const Shot& a) {
  EXPECT_EQ(a.temperature, b.temperature);
  EXPECT_EQ(a.mdMode, b.mdMode);
  EXPECT_EQ(a.nvtMode, b.nvtMode);
  EXPECT_EQ(a.gravity, b.gravity);
  EXPECT_EQ(a.displacementMode, b.displacementMode);
  EXPECT_EQ(a.autoTimeStep, b.autoTimeStep);
  EXPECT_EQ(a.trailColour, b.trailColour);
  EXPECT_EQ(a.atomRadius, b.atomRadius);
  EXPECT_EQ(a.boxSize, b.boxSize);
  EXPECT_EQ(a.pressureOn, b.pressureOn);
  EXPECT_EQ(a.quietMode, b.quietMode);
  for (int w = 0; w < 4; ++w) EXPECT_EQ(Attractive(a, w), Attractive(b, w));
  // Atoms are numbered from 1, so slot 0 is not compared. The positions must be exactly equal, so
  // a single Monte Carlo move between the two states would show up here as well.
  for (int i = 1; i <= b.atomCount; ++i) {
    EXPECT_EQ(a.atomPos[i].x, b.atomPos[i].x);
    EXPECT_EQ(a.atomPos[i].y, b.atomPos[i].y);
  }
}

// Every atom moved by (dx, dy) in screen terms (dy up), wrapped into the cell.
Check Shifted(double dx, double dy) {
  // Captures by value, because the closure is stored in the table and runs long after Shifted has
  // returned.
  return [dx, dy](const Shot& b, const Shot& a) {
    const double side = b.boxSize;
    // Wraps once, which is enough while the shift is smaller than the box. With side 20.5959, x =
    // 0.05 moved by -0.1 gives -0.05 and wraps to 20.5459.
    auto wrap = [side](double v) { return v > side ? v - side : v < 0 ? v + side : v; };
    for (int i = 1; i <= b.atomCount; ++i) {
      EXPECT_NEAR(a.atomPos[i].x, wrap(b.atomPos[i].x + dx), 1e-4) << "atom " << i;
      // Stored y grows downwards, so a move up by 0.1 lowers y by 0.1.
      EXPECT_NEAR(a.atomPos[i].y, wrap(b.atomPos[i].y - dy), 1e-4) << "atom " << i;
    }
  };
}

// The flag is the state expected after the key, not a flip, so a row has to fit the wall's state
// before it. The other three walls must keep what they had.
Check WallToggled(int wall, bool attractive) {
  return [wall, attractive](const Shot& b, const Shot& a) {
    for (int w = 0; w < 4; ++w)
      EXPECT_EQ(Attractive(a, w), w == wall ? attractive : Attractive(b, w)) << w;
  };
}

Check TemperatureTimes(double factor) {
  return [factor](const Shot& b, const Shot& a) {
    // The product is formed in double and then rounded to float; the comparison tolerates a few
    // units in the last place.
    EXPECT_FLOAT_EQ(a.temperature, float(b.temperature * factor));
    EXPECT_EQ(a.demonEnergy, a.temperature);  // NVT: the demon follows T
  };
}

Check Gravity(float expected) {
  // Near zero this comparison accepts only the very smallest floats. The row that presses G three
  // times and g three times therefore fails if rounding leaves any ordinary remainder.
  return [expected](const Shot&, const Shot& a) { EXPECT_FLOAT_EQ(a.gravity, expected); };
}

// Expects an absolute mode from the ring 0 to 4. A gas starts in mode 1, so three d presses reach
// 4 and a fourth wraps to 0. The time step switch must stay as it was, since d acts on it only in
// molecular dynamics.
Check DisplacementMode(int expected) {
  return [expected](const Shot& b, const Shot& a) {
    EXPECT_EQ(a.displacementMode, expected);
    EXPECT_EQ(a.autoTimeStep, b.autoTimeStep);
  };
}

Check Trail(int expected) {
  return [expected](const Shot&, const Shot& a) { EXPECT_EQ(a.trailColour, expected); };
}

// Takes a function instead of a number because the expected side depends on the state before the
// key, which is known only when the check runs.
Check Box(std::function<double(const SimulationState&)> side) {
  return [side](const Shot& b, const Shot& a) {
    const double want = side(b);
    EXPECT_FLOAT_EQ(a.boxSize, float(want));
    EXPECT_FLOAT_EQ(a.halfBox, float(want / 2));
    // Positions scale with the box: shrinking by 1.03 takes x = 10 to about 9.709. When the side
    // stays the same the ratio is 1 and the atoms must stay put.
    for (int i = 1; i <= b.atomCount; ++i)
      EXPECT_NEAR(a.atomPos[i].x, b.atomPos[i].x * want / b.boxSize, 1e-4) << "atom " << i;
  };
}

// The lines run ahead of the key end in a newline because the script is read line by line. The key
// itself has none, as the test wraps it in its own key step. Several keys in one step are
// separated by spaces.
const KeyCase keyCases[] = {
    {"T raises T in NVT", 0, "", "T", TemperatureTimes(1.1)},
    {"+ raises T in NVT", 0, "", "+", TemperatureTimes(1.1)},
    {"t lowers T in NVT", 0, "", "t", TemperatureTimes(1 / 1.1)},
    {"- lowers T in NVT", 0, "", "-", TemperatureTimes(1 / 1.1)},
    {"T in NVE changes nothing", 0, "key e\n", "T", ExpectUnchanged},
    {"t in NVE changes nothing", 0, "key e\n", "t", ExpectUnchanged},
    {"e toggles NVT/NVE", 0, "", "e",
     [](const Shot& b, const Shot& a) { EXPECT_EQ(a.nvtMode, !b.nvtMode); }},
    {"E toggles NVE/NVT", 0, "key e\n", "E",
     [](const Shot& b, const Shot& a) { EXPECT_EQ(a.nvtMode, !b.nvtMode); }},
    {"m starts MD with fresh velocities", 0, "", "m",
     [](const Shot& b, const Shot& a) {
       EXPECT_TRUE(a.mdMode);
       double sum2 = 0;
       // For 64 atoms with normally distributed components the mean square speed has a standard
       // deviation of 2T / sqrt(64) = 0.25T, so the tolerance of 0.8T is a little over three
       // deviations.
       for (int i = 1; i <= a.atomCount; ++i)
         sum2 += a.atomVel[i].x * a.atomVel[i].x + a.atomVel[i].y * a.atomVel[i].y;
       // Each component has variance T: the mean square speed is about 2T.
       EXPECT_NEAR(sum2 / a.atomCount, 2 * b.temperature, 0.8 * b.temperature);
     }},
    {"m in MD returns to MC with the demon at T", 0, "key m\nkey e\n", "M",
     [](const Shot&, const Shot& a) {
       EXPECT_FALSE(a.mdMode);
       EXPECT_FALSE(a.nvtMode);
       // NVE is on here, so the rule that the demon follows T in NVT does not account for this
       // equality.
       EXPECT_EQ(a.demonEnergy, a.temperature);
     }},
    {"G raises gravity", 0, "", "G", Gravity(0.01f)},
    {"g lowers gravity", 1, "", "g", Gravity(-0.01f)},
    {"G and g back to exactly 0", 0, "key G G G\n", "g g g", Gravity(0.0f)},
    {"G with periodic sides changes nothing", 2, "", "G", Gravity(0.0f)},
    {"x toggles the left wall", 0, "", "x", WallToggled(partibox::kXLowWall, true)},
    {"X toggles the right wall", 0, "", "X", WallToggled(partibox::kXHighWall, true)},
    {"Y toggles the top wall", 1, "", "Y", WallToggled(partibox::kYLowWall, true)},
    {"y toggles the bottom wall", 0, "", "y", WallToggled(partibox::kYHighWall, true)},
    {"x twice makes the wall repulsive again", 0, "key x\n", "x",
     WallToggled(partibox::kXLowWall, false)},
    {"x acts with periodic sides too", 2, "", "x", WallToggled(partibox::kXLowWall, true)},
    {"d in MC steps the displacement mode up", 0, "", "d", DisplacementMode(2)},
    {"D in MC steps it down", 0, "", "D", DisplacementMode(0)},
    {"D wraps from 0 to 4", 0, "key D\n", "D", DisplacementMode(4)},
    {"d wraps from 4 to 0", 0, "key d d d\n", "d", DisplacementMode(0)},
    {"d in MD toggles the automatic time step", 0, "key m\n", "d",
     [](const Shot& b, const Shot& a) {
       EXPECT_EQ(a.autoTimeStep, !b.autoTimeStep);
       EXPECT_EQ(a.displacementMode, b.displacementMode);
       EXPECT_EQ(a.timeStep, a.adaptiveTimeStep);  // now automatic
     }},
    {"c: black -> blue", 0, "", "c", Trail(1)},
    {"c: blue -> white", 0, "key c\n", "c", Trail(15)},
    {"C: black -> white", 0, "", "C", Trail(15)},
    {"C: white -> blue", 0, "key C\n", "C", Trail(1)},
    {"s shrinks the atoms", 0, "", "s",
     [](const Shot& b, const Shot& a) { EXPECT_EQ(a.atomRadius, b.atomRadius * 4 / 5); }},
    {"S restores the atom size", 0, "key s s\n", "S",
     [](const Shot& b, const Shot& a) { EXPECT_EQ(a.atomRadius, b.defaultAtomRadius); }},
    {"l shrinks the box", 0, "", "l",
     Box([](const SimulationState& b) { return b.boxSize / 1.03; })},
    {"b shrinks the box", 2, "", "b",
     Box([](const SimulationState& b) { return b.boxSize / 1.03; })},
    {"L at the start size changes nothing", 0, "", "L",
     Box([](const SimulationState& b) { return b.boxSize; })},
    {"L grows a shrunk box", 0, "key l l\n", "B",
     Box([](const SimulationState& b) { return b.boxSize * 1.03; })},
    {"o restores the start box", 0, "key l l l\n", "o",
     Box([](const SimulationState& b) { return b.startBoxSize; })},
    {"p switches the pressure off", 0, "", "p",
     [](const Shot& b, const Shot& a) { EXPECT_EQ(a.pressureOn, !b.pressureOn); }},
    {"up, hard walls: 0.1", 0, "", "Up", Shifted(0, 0.1)},
    {"down, hard walls: 0.1", 0, "", "Down", Shifted(0, -0.1)},
    {"left, hard walls: 0.1", 0, "", "Left", Shifted(-0.1, 0)},
    {"left, slit pore: 1.1", 1, "", "Left", Shifted(-1.1, 0)},
    {"up, slit pore: 0.1", 1, "", "Up", Shifted(0, 0.1)},
    {"up, periodic: 1.1", 2, "", "Up", Shifted(0, 1.1)},
    {"right, periodic: 1.1", 2, "", "Right", Shifted(1.1, 0)},
    {"q enters quiet mode", 0, "", "q",
     [](const Shot&, const Shot& a) { EXPECT_TRUE(a.quietMode); }},
    {"Q does nothing", 0, "", "Q", ExpectUnchanged},
    {"r redraws and changes nothing", 0, "", "r", ExpectUnchanged},
    {"an unknown key changes nothing", 0, "", "z", ExpectUnchanged},
    {"an extended key other than a cursor changes nothing", 0, "", "F1", ExpectUnchanged},
    {"keys typed ahead of q act in quiet mode", 0, "", "q T p",
     [](const Shot& b, const Shot& a) {
       // No wait separates q from T and p, so they act as commands. After a wait in quiet mode a
       // key would instead bring the graphics back and be used up by that.
       EXPECT_TRUE(a.quietMode);
       EXPECT_FLOAT_EQ(a.temperature, float(b.temperature * 1.1));
       EXPECT_EQ(a.pressureOn, !b.pressureOn);
     }},
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of KeyCase.
// Without it a failing row would be printed as raw bytes.
void PrintTo(const KeyCase& c, std::ostream* os) { *os << c.name; }

class KeyTable : public ScratchDir, public ::testing::WithParamInterface<KeyCase> {};

TEST_P(KeyTable, ChangesTheStateAsItsRowSays) {
  const KeyCase& c = GetParam();
  const std::string start = GasStart(c.bc) + c.before;
  RunScript(start);
  // Must be copied before the second run, which overwrites the global state.
  const auto before = Snapshot();
  RunScript(start + "key " + c.key + "\n");
  // The temporary snapshot lives until the end of this statement, long enough for the check to use
  // it by reference.
  c.check(*before, *Snapshot());
  // The bounds hold for these rows because none of them opens the parameter menu, where a maximum
  // of -1 takes T to -1.
  EXPECT_GE(partibox::state.temperature, 0.000951337f);
  EXPECT_LE(partibox::state.temperature, partibox::state.maxTemperature);
}

INSTANTIATE_TEST_SUITE_P(Keys, KeyTable, ::testing::ValuesIn(keyCases), [](const auto& info) {
  std::string name;
  // Test names may hold only letters, digits and underscores, so "+ raises T in NVT" becomes
  // "__raises_T_in_NVT_1". The cast keeps a negative char out of isalnum, where it would be
  // undefined.
  for (const char* p = info.param.name; *p; ++p)
    name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
  // The index keeps names unique even if two rows turn into the same text. Inserting a row renames
  // those after it.
  return name + "_" + std::to_string(info.index);
});

// Repeated T stops at the maximum temperature, repeated t at the minimum.
TEST_F(ScratchDir, TemperatureKeysStopAtTheLimits) {
  RunScript(GasStart(0) + "type TTTTTTTTTTTTTTTTTTTT\n");
  EXPECT_EQ(partibox::state.temperature, partibox::state.maxTemperature);
  // From the maximum 2.593743 down to the minimum takes 83 divisions by 1.1, so 90 presses reach
  // the limit from any start in range.
  RunScript(GasStart(0) + "type " + std::string(90, 't') + "\n");
  EXPECT_FLOAT_EQ(partibox::state.temperature, 0.000951337f);
}

// s on the radius 8: 6, 4, 3, 2, 1, 0.
TEST_F(ScratchDir, AtomSizeShrinksByFourFifths) {
  RunScript(GasStart(0));
  ASSERT_EQ(view.defaultAtomRadius, 11);  // 480 / 20.6 / 2 on square pixels
  const int expected[] = {8, 6, 4, 3, 2, 1, 0};
  int radius = view.defaultAtomRadius;
  std::string keys;
  // Integer division drops the fraction: 11 * 4 / 5 = 8, so a single s brings the radius to the
  // first expected value.
  while (radius > 8) {
    radius = radius * 4 / 5;
    keys += 's';
  }
  // Each pass starts the program afresh and presses s k more times. The last step, 1 * 4 / 5,
  // gives 0.
  for (size_t k = 0; k < std::size(expected); ++k) {
    RunScript(GasStart(0) + "type " + keys + std::string(k, 's') + "\n");
    EXPECT_EQ(view.atomRadius, expected[k]) << k;
  }
}

// Pause: the run holds until a key; a cursor key there is taken whole and its
// scan code does not act as a command.
TEST_F(ScratchDir, PauseTakesAnExtendedKeyWhole) {
  RunScript(GasStart(0));
  const auto before = Snapshot();
  // 'P' (80) is the scan code of cursor down, 'H' (72) that of cursor up.
  RunScript(GasStart(0) + "key Space\nkey Down\n");
  // If the scan code 80 were read as a second key, it would act as P and flip the pressure switch.
  // If the cursor key itself acted, y would change by 0.1.
  EXPECT_EQ(partibox::state.pressureOn, before->pressureOn);
  EXPECT_EQ(partibox::state.atomPos[1].y, before->atomPos[1].y);
}

// Quiet mode: the three lines on the text screen, any key brings graphics back
// with nothing else taken; Esc there asks the exit question on that screen.
TEST_F(ScratchDir, QuietModeAndBack) {
  RunScript(GasStart(0) + "key q\nwait 5\n");
  EXPECT_TRUE(view.quietMode);
  EXPECT_EQ(platform::CurrentMode(), platform::Mode::text);
  EXPECT_TRUE(TextScreenHas("Hi, I'm now in a quiet mode, running but not showing off"));
  EXPECT_TRUE(TextScreenHas("You can e.g. put me in the background"));
  EXPECT_TRUE(TextScreenHas("... press any key to return to graphics, ESC to quit"));

  // The wait lets quiet mode begin before m arrives; typed directly after q, m would act as a
  // command.
  RunScript(GasStart(0) + "key q\nwait 5\nkey m\n");
  EXPECT_FALSE(view.quietMode);
  EXPECT_FALSE(partibox::state.mdMode);  // the key only ended quiet mode
  EXPECT_EQ(platform::CurrentMode(), platform::Mode::graphics);
  EXPECT_EQ(platform::GetPixel(0, 100), 12);  // the screen is drawn again

  // The result 0 means the program ended by itself; a script that runs out returns
  // kScriptUsedUpCode instead.
  EXPECT_EQ(RunScript(GasStart(0) + "key q\nwait 5\nkey Esc\nkey n\n"), 0);
  EXPECT_TRUE(TextScreenHas("Hi, I'm now in a quiet mode"));
  EXPECT_TRUE(TextScreenHas("write configuration to file PARTIBOX.DUP ? (Y/N/C) N"));
}

// Esc, and a close of the window, both lead to the exit question.
TEST_F(ScratchDir, EscAndWindowCloseAskTheExitQuestion) {
  EXPECT_EQ(RunScript(GasStart(0) + "key Esc\nkey n\n"), 0);
  EXPECT_TRUE(TextScreenHas("write configuration to file PARTIBOX.DUP ? (Y/N/C) N"));
  // Has to be checked before the next run, which answers Y and writes the file into the same
  // directory.
  EXPECT_FALSE(std::filesystem::exists("partibox.dup"));

  EXPECT_EQ(RunScript(GasStart(0) + "wait 3\nclose\nkey y\n"), 0);
  EXPECT_TRUE(TextScreenHas("write configuration to file PARTIBOX.DUP ? (Y/N/C) Y"));
  EXPECT_TRUE(std::filesystem::exists("partibox.dup"));
}

}  // namespace
}  // namespace screens_test
