// Monte Carlo acceptance rules, displacement modes and their adjustment, and
// the moves it reports.
#include <cmath>

#include "engine_support.h"

namespace engine_test {
namespace {

using namespace partibox;

// One atom in a slit without wall forces (D = 0): the energy change of a move
// is the gravity term (ty - y) g alone; with g = 0 every move costs nothing.
void SetUpLoneAtom(float gravity, bool nvt, float temperature, float demon) {
  SetUpCell(1, 20, {{10, 10}}, 0.0f);
  state.gravity = gravity;
  state.nvtMode = nvt;
  state.temperature = temperature;
  state.demonEnergy = demon;
  state.displacementMode = 1;
  SeedRandom(11);
}

struct RuleCase {
  const char* name;
  float gravity;
  bool nvt;
  float temperature, demon;
  int accepted;  // of 100 moves; -1: some but not all
};

TEST(MonteCarlo, AcceptanceRules) {
  const RuleCase cases[] = {
      {"NVE, empty demon, free move: rejected", 0, false, 1, 0, 0},
      {"NVE, demon pays a free move", 0, false, 1, 0.5f, 100},
      {"NVT, free move: accepted", 0, true, 1, 0, 100},
      {"NVT at T = 0, free move: accepted", 0, true, 0, 0, 100},
      {"NVT with gravity: some rejected", 5, true, 1, 0, -1},
  };
  for (const RuleCase& c : cases) {
    SetUpLoneAtom(c.gravity, c.nvt, c.temperature, c.demon);
    for (int k = 0; k < 100; ++k) MonteCarloSweep();
    if (c.accepted < 0) {
      EXPECT_GT(state.acceptedMoves, 0u) << c.name;
      EXPECT_LT(state.acceptedMoves, 100u) << c.name;
    } else {
      EXPECT_EQ(state.acceptedMoves, uint32_t(c.accepted)) << c.name;
    }
    EXPECT_EQ(state.demonEnergy, c.demon) << c.name;  // free moves cost the demon nothing
  }
}

TEST(MonteCarlo, ZeroTemperatureTakesOnlyDownhillMoves) {
  SetUpLoneAtom(1, true, 0, 0);  // positive g: ty < y lowers the energy
  for (int k = 0; k < 200; ++k) {
    const float before = state.atomPos[1].y;
    MonteCarloSweep();
    EXPECT_LE(state.atomPos[1].y, before);
  }
  EXPECT_GT(state.acceptedMoves, 0u);
}

TEST(MonteCarlo, DemonAndSystemShareAConstantEnergy) {
  SetUpLoneAtom(2, false, 1, 0.3f);
  const double total = state.demonEnergy + 2.0 * state.atomPos[1].y;
  for (int k = 0; k < 1000; ++k) {
    MonteCarloSweep();
    ASSERT_GE(state.demonEnergy, 0);
    EXPECT_NEAR(state.demonEnergy + 2.0 * state.atomPos[1].y, total, 1e-3);
  }
  EXPECT_GT(state.acceptedMoves, 100u);
  // The block sum takes the demon after every move.
  EXPECT_GT(state.blockAverage, 0);
}

// Two atoms almost on one spot free more energy than a single holds when
// pulled apart: the demon
// refuses such a move and stays finite, and so does the block sum.
TEST(MonteCarlo, DemonRefusesEnergyBeyondASingle) {
  SetUpCell(2, 10, {{5, 5}, {5.00001f, 5}, {5.3f, 5}});
  state.nvtMode = false;
  state.demonEnergy = 1;
  for (int k = 0; k < 200; ++k) {
    MonteCarloSweep();
    ASSERT_TRUE(std::isfinite(state.demonEnergy));
    ASSERT_TRUE(std::isfinite(state.blockAverage));
  }
}

// Two atoms on one spot (a hand-edited file, a squeezed box): the first move
// that parts them frees an infinite energy and is accepted in NVT, and no
// energy change is NaN afterwards.
TEST(MonteCarlo, CoincidentAtomsPartInNvt) {
  SetUpCell(2, 10, {{5, 5}, {5, 5}, {7, 5}});
  state.displacementMode = 0;
  SeedRandom(3);
  MonteCarloSweep();
  EXPECT_FALSE(state.atomPos[1].x == state.atomPos[2].x &&
               state.atomPos[1].y == state.atomPos[2].y);
  for (int k = 0; k < 200; ++k) {
    MonteCarloSweep();
    ASSERT_FALSE(std::isnan(state.energyChange));
  }
  EXPECT_LT(PotentialEnergy(), 1e3);
}

struct ModeCase {
  int mode;
  float adaptive;
  float displacement;  // in use for the sweep
};

TEST(MonteCarlo, DisplacementModes) {
  const ModeCase cases[] = {
      {0, 3, 0.5f}, {1, 3, 1.0f}, {2, 3, 10},  {3, 3, 3},
      {4, 3, 3},    {3, 50, 10},  {4, 50, 10},  // cut to half the box first
  };
  for (const ModeCase& c : cases) {
    SetUpLoneAtom(0, true, 1, 0);
    state.displacementMode = static_cast<uint8_t>(c.mode);
    state.adaptiveDisplacement = c.adaptive;
    double largest = 0;
    for (int k = 0; k < 2000; ++k) {
      const Vec2 before = state.atomPos[1];
      MonteCarloSweep();
      EXPECT_EQ(state.displacement, c.displacement) << "mode " << c.mode;
      // A trial across a side lands one side length away: take the nearest image.
      double dx = std::fabs(state.atomPos[1].x - before.x);
      double dy = std::fabs(state.atomPos[1].y - before.y);
      dx = std::min(dx, 20 - dx);
      dy = std::min(dy, 20 - dy);
      largest = std::max(largest, std::hypot(dx, dy));
      state.adaptiveDisplacement = c.adaptive > 10 ? 10 : c.adaptive;  // hold it still
    }
    EXPECT_LE(largest, c.displacement * 1.0001) << "mode " << c.mode;
    EXPECT_GT(largest, c.displacement * 0.9) << "mode " << c.mode;
  }
}

TEST(MonteCarlo, AutomaticAdjustmentFactors) {
  // Accepted: dr x (1 + 0.001 (1 - 1/3)); rejected: dr x (1 - 0.001 / 3).
  SetUpLoneAtom(0, true, 1, 0);
  state.displacementMode = 3;
  state.adaptiveDisplacement = 3;
  MonteCarloSweep();
  EXPECT_FLOAT_EQ(state.adaptiveDisplacement, 3 * 1.00066667f);
  SetUpLoneAtom(0, false, 1, 0);  // the empty demon rejects
  state.displacementMode = 3;
  state.adaptiveDisplacement = 3;
  MonteCarloSweep();
  EXPECT_FLOAT_EQ(state.adaptiveDisplacement, 3 * 0.99966667f);
  state.displacementMode = 4;  // frozen
  MonteCarloSweep();
  EXPECT_FLOAT_EQ(state.adaptiveDisplacement, 3 * 0.99966667f);
}

TEST(MonteCarlo, TrialMovesStayStrictlyInsideThePeriodicCell) {
  // Mode 2 (L/2), and dr 1 or 0.5 in cells narrower than the step.
  const struct {
    float side;
    uint8_t mode;
  } cases[] = {{10, 2}, {0.6f, 1}, {0.3f, 0}, {0.45f, 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.side);
    SetUpCell(2, c.side, {{c.side / 2, c.side / 2}});
    state.displacementMode = c.mode;
    SeedRandom(5);
    for (int k = 0; k < 20000; ++k) {
      MonteCarloSweep();
      ASSERT_GT(state.atomPos[1].x, 0);
      ASSERT_LT(state.atomPos[1].x, c.side);
      ASSERT_GT(state.atomPos[1].y, 0);
      ASSERT_LT(state.atomPos[1].y, c.side);
    }
  }
}

// The engine draws nothing itself: every accepted move goes to the move
// handler, none in quiet mode.
int movesReported = 0;
void CountMove(int) { ++movesReported; }

// Quiet mode or not, every accepted move is reported: the screens decide what to show.
TEST(MonteCarloSweep, AcceptedMovesGoToTheMoveHandler) {
  SetUpCell(2, 20, {{5, 5}, {15, 15}, {5, 15}});
  SeedRandom(3);
  state.displacementMode = 1;
  SetMoveHandler(CountMove);
  movesReported = 0;
  for (int k = 0; k < 5; ++k) MonteCarloSweep();
  SetMoveHandler(nullptr);
  EXPECT_GT(state.acceptedMoves, 0);
  EXPECT_EQ(movesReported, state.acceptedMoves);
}

}  // namespace
}  // namespace engine_test
