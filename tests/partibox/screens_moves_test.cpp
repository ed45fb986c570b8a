// Configuration moves and the neighbour count, on configurations laid out by
// hand in partibox.dup (dadj 0 keeps Monte Carlo atoms where they are).
#include <cmath>

#include "partibox/engine/engine.h"
#include "screens_support.h"

namespace screens_test {
namespace {

using partibox::state;
using partibox::view;

constexpr double side = 20.0;

// Shifts across walls and periodic sides, from one atom at a known place.
TEST_F(ScratchDir, ShiftsWrapAcrossWallsAndPeriodicSides) {
  const struct {
    int bc;
    const char* key;
    Atom from, to;
  } cases[] = {
      {0, "Left", {0.05, 5}, {side - 0.05, 5}},
      {0, "Right", {side - 0.05, 5}, {0.05, 5}},
      {0, "Up", {5, 0.05}, {5, side - 0.05}},
      {0, "Down", {5, side - 0.05}, {5, 0.05}},
      {1, "Left", {0.5, 5}, {side - 0.6, 5}},
      {1, "Up", {5, 5}, {5, 4.9}},
      {1, "Down", {5, 5}, {5, 5.1}},
      {2, "Up", {5, 0.5}, {5, side - 0.6}},
      {2, "Right", {side - 0.5, 5}, {0.6, 5}},
      {2, "Down", {5, side - 0.5}, {5, 0.6}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.bc) + " " + c.key);
    WriteFile("partibox.dup", DupText(c.bc, side, {c.from, {10, 10}}));
    RunScript(FileStart() + "key " + c.key + "\n");
    EXPECT_NEAR(state.atomPos[1].x, c.to.x, 1e-5);
    EXPECT_NEAR(state.atomPos[1].y, c.to.y, 1e-5);
    // The atom is drawn at its new place.
    EXPECT_EQ(view.screenPos[1].x, std::lround(c.to.x * view.scaleX));
  }
}

// A cell no wider than the long shift: one wrap is not enough, the rest is
// folded by a remainder and no failure panel follows.
TEST_F(ScratchDir, LongShiftsFoldIntoASmallCell) {
  const struct {
    double side;
    const char* key;
    Atom from, to;
  } cases[] = {
      {0.6, "Right", {0.3, 0.3}, {0.2, 0.3}},   {0.6, "Left", {0.3, 0.3}, {0.4, 0.3}},
      {0.6, "Up", {0.3, 0.3}, {0.3, 0.4}},      {0.6, "Down", {0.3, 0.3}, {0.3, 0.2}},
      {1.0, "Right", {0.95, 0.5}, {0.05, 0.5}}, {1.1, "Right", {0.5, 0.5}, {0.5, 0.5}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.side) + " " + c.key);
    WriteFile("partibox.dup", DupText(2, c.side, {c.from}));
    RunScript(FileStart() + "key " + c.key + "\n");
    EXPECT_NEAR(state.atomPos[1].x, c.to.x, 1e-5);
    EXPECT_NEAR(state.atomPos[1].y, c.to.y, 1e-5);
  }
  // The case as a user meets it: a gas of one atom, dr 1, some sweeps after the shift.
  for (const char* key : {"Right", "Left", "Up", "Down"}) {
    SCOPED_TRACE(key);
    RunScript(std::string(startTime) + "key n\nline 2\nline 1\nline 0.6\nline 0\nkey " + key +
              "\nwait 40\n");
    EXPECT_NE(platform::GetPixel(639, 100), 4) << "a failure panel is shown";
    EXPECT_GT(state.atomPos[1].x, 0);
    EXPECT_LT(state.atomPos[1].x, 0.6f);
  }
}

// The box never grows past the start size and never packs more than 3 atoms
// per unit area; o always restores the start size exactly.
TEST_F(ScratchDir, RescaleBounds) {
  RunScript(GasStart(0, 300) + "type " + std::string(60, 'l') + "\n");
  EXPECT_EQ(state.boxSize, 10.0f);  // sqrt(300 / 3)
  RunScript(GasStart(0, 300) + "type " + std::string(60, 'l') + "o\n");
  EXPECT_EQ(state.boxSize, state.startBoxSize);
  RunScript(GasStart(0, 300) + "type LLL\n");
  EXPECT_EQ(state.boxSize, state.startBoxSize);

  // Positions scale with the box; the walls are drawn at the new side.
  WriteFile("partibox.dup", DupText(0, side, {{10, 5}, {4, 16}}));
  RunScript(FileStart() + "key l\n");
  EXPECT_FLOAT_EQ(state.boxSize, float(side / 1.03));
  EXPECT_FLOAT_EQ(state.halfBox, float(side / 1.03 / 2));
  EXPECT_NEAR(state.atomPos[1].x, 10 / 1.03, 1e-5);
  EXPECT_NEAR(state.atomPos[2].y, 16 / 1.03, 1e-5);
  const int cell = static_cast<int>(std::lround(double(view.scaleX) * state.boxSize));
  EXPECT_EQ(platform::GetPixel(cell, cell / 2), 12);
  EXPECT_EQ(platform::GetPixel(cell + 5, cell / 2), 0);
}

// A perfect triangular patch of spacing 1.13 (3 shells, 37 atoms).
std::vector<Atom> Patch() {
  std::vector<Atom> atoms;
  const int n = 3;
  const double a = 1.13, b = 0.866 * a;
  for (int i = -n; i <= n; ++i)
    for (int j = -n; j <= n; ++j)
      if (std::abs(i) <= n && std::abs(j) <= n && std::abs(i + j) <= n)
        atoms.push_back({side / 2 + (j + i / 2.0) * a, side / 2 + i * b});
  return atoms;
}

// Shell of a patch site: 0 at the centre, 3 on the rim.
int Shell(const Atom& p) {
  const double b = 0.866 * 1.13;
  const int i = static_cast<int>(std::lround((p.y - side / 2) / b));
  const int j = static_cast<int>(std::lround((p.x - side / 2) / 1.13 - i / 2.0));
  return std::max({std::abs(i), std::abs(j), std::abs(i + j)});
}

TEST_F(ScratchDir, NeighbourCountsOnAPerfectCrystal) {
  const std::vector<Atom> atoms = Patch();
  ASSERT_EQ(atoms.size(), 37u);
  WriteFile("partibox.dup", DupText(0, side, atoms));
  RunScript(FileStart() + "key n\n");  // the run ends while the counts are shown
  int inner = 0;
  for (int i = 1; i <= 37; ++i) {
    const int count = partibox::NeighbourCount(i);
    const Atom& p = atoms[size_t(i - 1)];
    if (Shell(p) < 3) {
      EXPECT_EQ(count, 6) << i;
      ++inner;
    } else {
      EXPECT_TRUE(count == 3 || count == 4) << i << ": " << count;
    }
    // A 9 x 9 black square with the digit in its colour, in the cell viewport.
    const int px = 1 + static_cast<int>(std::lround(p.x * view.scaleX)) - 4;
    const int py = 1 + static_cast<int>(std::lround(p.y * view.scaleY)) - 4;
    EXPECT_EQ(
        TextMismatch(px + 1, py + 1, 1, std::to_string(count), partibox::kNeighbourColours[count]),
        "")
        << i;
    EXPECT_EQ(CountColour(15, px, py, px + 8, py + 8) > 0, count == 6) << i;
  }
  EXPECT_EQ(inner, 19);
}

// The range follows the boundary condition; 0 neighbours is black on black,
// 10 or more is ':' in light grey.
TEST_F(ScratchDir, NeighbourCountsFollowTheBoundaries) {
  const std::vector<Atom> pair = {{0.3, 10}, {side - 0.3, 10}, {10, 0.3}, {10, side - 0.3}};
  const struct {
    int bc;
    int counts[4];
  } cases[] = {{0, {0, 0, 0, 0}}, {1, {1, 1, 0, 0}}, {2, {1, 1, 1, 1}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.bc);
    WriteFile("partibox.dup", DupText(c.bc, side, pair));
    RunScript(FileStart() + "key n\n");
    for (int i = 1; i <= 4; ++i) EXPECT_EQ(partibox::NeighbourCount(i), c.counts[i - 1]) << i;
  }

  std::vector<Atom> crowd;
  for (int k = 0; k < 12; ++k)
    crowd.push_back({10 + 0.3 * std::cos(k * 0.5236), 10 + 0.3 * std::sin(k * 0.5236)});
  crowd.push_back({15, 15});
  WriteFile("partibox.dup", DupText(0, side, crowd));
  RunScript(FileStart() + "key n\n");
  EXPECT_EQ(partibox::NeighbourCount(1), 11);
  const int px = 1 + static_cast<int>(std::lround(double(state.atomPos[13].x) * view.scaleX)) - 4;
  const int py = 1 + static_cast<int>(std::lround(double(state.atomPos[13].y) * view.scaleY)) - 4;
  EXPECT_EQ(ColoursIn(px, py, px + 8, py + 8), std::set<int>{0})
      << "no neighbours: only the black square";
  const int qx = 1 + static_cast<int>(std::lround(double(state.atomPos[12].x) * view.scaleX)) - 4;
  const int qy = 1 + static_cast<int>(std::lround(double(state.atomPos[12].y) * view.scaleY)) - 4;
  EXPECT_EQ(TextMismatch(qx + 1, qy + 1, 1, ":", 7), "");  // drawn last, on top

  // Esc at the counts goes to the exit question without a redraw.
  EXPECT_EQ(RunScript(FileStart() + "key n\nkey Esc\nkey n\n"), 0);
  EXPECT_TRUE(TextScreenHas("write configuration to file PARTIBOX.DUP"));
}

}  // namespace
}  // namespace screens_test
