// Acceptance table, ghost copies per boundary code, drawing of flips, and
// the physics against the exact solution of the square-lattice model.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>
#include <vector>

#include "tests/spinlat/support.h"

namespace {

using spinlat::Spin;
using spinlat::state;
using spinlat_test::SetUpLattice;

float Acceptance(int s, int sum) { return state.acceptance[s + 1][sum + 6]; }

TEST(SpinlatAcceptance, KnownValuesAndSymmetry) {
  SetUpLattice(10, 2, 1.666803f, 0.0f);
  struct Case {
    int s, sum;
    double expected;
  } cases[] = {{1, 4, 0.0082330}, {1, 2, 0.090736}, {-1, -4, 0.0082330}, {-1, -2, 0.090736}};
  for (const auto& c : cases)
    EXPECT_NEAR(Acceptance(c.s, c.sum), c.expected, 5e-7) << c.s << " " << c.sum;
  for (int sum = -6; sum <= 6; ++sum) {
    EXPECT_EQ(Acceptance(1, sum), Acceptance(-1, -sum)) << sum;
    EXPECT_EQ(Acceptance(0, sum), 1.0f);
    if (sum <= 0) {
      EXPECT_GE(Acceptance(1, sum), 1.0f) << sum;
    }
    // The integer test agrees with r < factor at its edge.
    const uint64_t threshold = state.acceptThreshold[2][sum + 6];
    const double factor = Acceptance(1, sum);
    if (factor < 1.0) {
      EXPECT_LT(static_cast<double>(threshold - 1) * 0x1p-32, factor);
      EXPECT_GE(static_cast<double>(threshold) * 0x1p-32, factor);
    } else {
      EXPECT_EQ(threshold, uint64_t{1} << 32);
    }
  }
  // A positive field favours -1: a +1 spin flips more easily.
  state.field = 0.5f;
  spinlat::BuildAcceptance();
  for (int sum = -4; sum <= 4; ++sum) EXPECT_GT(Acceptance(1, sum), Acceptance(-1, -sum)) << sum;
  EXPECT_NEAR(Acceptance(1, 4), std::exp(-2.0 * (4 - 0.5) / 1.666803), 1e-8);
}

// Many attempts at a hot lattice, checked after every batch: periodic ghosts
// copy the opposite edge, fixed ghosts never change, and the screen shows
// every interior cell in the colour of its spin.
TEST(SpinlatAttempts, GhostCopiesAndPictureFollowFlips) {
  for (int code = 0; code <= 2; ++code) {
    for (int edge : {3, 7}) {
      SCOPED_TRACE(testing::Message() << "code " << code << " edge " << edge);
      SetUpLattice(edge, code, 50.0f, 0.0f);
      spinlat_test::FillRandomInterior();
      for (int i = -1; i <= edge; ++i) {  // a fixed ring with both values and a 0
        if (code <= 1) Spin(i, -1) = 1, Spin(i, edge) = (i % 2) ? 1 : -1;
        if (code == 0) Spin(-1, i) = 0, Spin(edge, i) = 1;
      }
      const auto before = state;
      spinlat::DrawLattice();
      int flips = 0;
      for (int batch = 0; batch < 200; ++batch) {
        spinlat::AttemptBatch();
        for (int i = 0; i < edge; ++i) {
          if (code >= 1) {
            ASSERT_EQ(Spin(-1, i), Spin(edge - 1, i));
            ASSERT_EQ(Spin(edge, i), Spin(0, i));
          } else {
            ASSERT_EQ(Spin(-1, i), before.spin[0][i + 1]);
            ASSERT_EQ(Spin(edge, i), before.spin[edge + 1][i + 1]);
          }
          if (code == 2) {
            ASSERT_EQ(Spin(i, -1), Spin(i, edge - 1));
            ASSERT_EQ(Spin(i, edge), Spin(i, 0));
          } else {
            ASSERT_EQ(Spin(i, -1), before.spin[i + 1][0]);
            ASSERT_EQ(Spin(i, edge), before.spin[i + 1][edge + 1]);
          }
        }
      }
      for (int x = 0; x < edge; ++x) {
        for (int y = 0; y < edge; ++y) {
          flips += Spin(x, y) != before.spin[x + 1][y + 1];
          ASSERT_EQ(spinlat_test::CellColour(x, y), Spin(x, y) == 1 ? 1 : 14) << x << "," << y;
        }
      }
      EXPECT_GT(flips, 0);
      for (int c : {0, edge + 1}) {  // corners are nobody's neighbour: never touched
        EXPECT_EQ(state.spin[c][0], before.spin[c][0]);
        EXPECT_EQ(state.spin[c][edge + 1], before.spin[c][edge + 1]);
      }
    }
  }
}

// The engine shows its flips only through the hook it is given: the cells a
// batch reports, flipped in order, turn the lattice before it into the one
// after it, and without a hook the same batches leave the picture as it was.
TEST(SpinlatAttempts, FlipsReachTheScreenOnlyThroughTheHook) {
  static std::vector<int32_t> reported;
  SetUpLattice(7, 2, 3.0f, 0.0f);
  spinlat_test::FillRandomInterior();
  const auto start = state;
  state.showCells = [](const int32_t* cells, int count) {
    reported.insert(reported.end(), cells, cells + count);
  };
  size_t total = 0;
  for (int batch = 0; batch < 100; ++batch) {
    reported.clear();
    auto replay = state;
    spinlat::AttemptBatch();
    total += reported.size();
    EXPECT_EQ(state.acceptedCount - replay.acceptedCount, reported.size());
    for (int32_t cell : reported)
      (&replay.spin[0][0])[cell] = static_cast<int8_t>(-(&replay.spin[0][0])[cell]);
    for (int x = 0; x < 7; ++x) {
      for (int y = 0; y < 7; ++y)
        ASSERT_EQ(replay.spin[x + 1][y + 1], Spin(x, y)) << batch << ": " << x << "," << y;
    }
  }
  EXPECT_GT(total, 0u);
  const auto shown = state;
  state = start;
  state.showCells = nullptr;
  spinlat::DrawLattice();
  for (int batch = 0; batch < 100; ++batch) spinlat::AttemptBatch();
  EXPECT_EQ(std::memcmp(state.spin, shown.spin, sizeof state.spin), 0);
  EXPECT_EQ(state.random.counter, shown.random.counter);
  for (int x = 0; x < 7; ++x) {
    for (int y = 0; y < 7; ++y)
      EXPECT_EQ(spinlat_test::CellColour(x, y), start.spin[x + 1][y + 1] == 1 ? 1 : 14);
  }
}

// Same seed, same trajectory: a checksum of the lattice after a fixed run.
TEST(SpinlatAttempts, FixedSeedTrajectory) {
  auto checksum = [] {
    SetUpLattice(32, 2, 2.2691853f, 0.0f);
    spinlat::SeedRandom(777);
    spinlat_test::FillRandomInterior();
    for (int i = 0; i < 3000; ++i) spinlat::AttemptBatch();
    uint64_t sum = 1469598103934665603ULL;
    for (int x = -1; x <= 32; ++x) {
      for (int y = -1; y <= 32; ++y)
        sum = (sum ^ static_cast<uint8_t>(Spin(x, y))) * 1099511628211ULL;
    }
    return sum;
  };
  const uint64_t first = checksum();
  EXPECT_EQ(first, checksum());
  EXPECT_EQ(first,
            9400076609117141591ULL);  // changes only when the generator or the attempt changes
}

// ---- physics ----

// Complete elliptic integral of the first kind, K(k), by the arithmetic-geometric mean.
double EllipticK(double k) {
  double a = 1.0, b = std::sqrt(std::max(0.0, 1.0 - k * k));
  for (int i = 0; i < 40; ++i) {
    const double mean = 0.5 * (a + b);
    b = std::sqrt(a * b);
    a = mean;
  }
  return std::numbers::pi / (2.0 * a);
}

// Energy per spin of the infinite lattice at temperature t, h = 0.
double ExactEnergy(double t) {
  const double k = 1.0 / t;
  const double kappa = 2.0 * std::sinh(2.0 * k) / (std::cosh(2.0 * k) * std::cosh(2.0 * k));
  const double th = std::tanh(2.0 * k);
  return -(1.0 / th) * (1.0 + (2.0 / std::numbers::pi) * (2.0 * th * th - 1.0) * EllipticK(kappa));
}

// Spontaneous magnetisation per spin; 0 above the critical point.
double ExactMagnetisation(double t) {
  const double s = std::sinh(2.0 / t);
  const double inside = 1.0 - 1.0 / (s * s * s * s);
  return inside > 0.0 ? std::pow(inside, 0.125) : 0.0;
}

struct Averages {
  double energy;         // per spin
  double magnetisation;  // mean |m| per spin
};

// Periodic lattice from an ordered start; averages over sweeps after equilibration.
Averages Measure(int edge, float temperature, int equilibrationSweeps, int sweeps, uint64_t seed) {
  SetUpLattice(edge, 2, temperature, 0.0f);
  spinlat::SeedRandom(seed);
  for (int x = -1; x <= edge; ++x) {
    for (int y = -1; y <= edge; ++y) Spin(x, y) = 1;
  }
  const int batchesPerSweep = edge * edge / spinlat::kBatchAttempts;
  for (int i = 0; i < equilibrationSweeps * batchesPerSweep; ++i) spinlat::AttemptBatch();
  double energy = 0.0, magnetisation = 0.0;
  for (int sweep = 0; sweep < sweeps; ++sweep) {
    for (int i = 0; i < batchesPerSweep; ++i) spinlat::AttemptBatch();
    long bonds = 0, total = 0;
    for (int x = 0; x < edge; ++x) {
      for (int y = 0; y < edge; ++y) {
        bonds += Spin(x, y) * (Spin(x + 1, y) + Spin(x, y + 1));
        total += Spin(x, y);
      }
    }
    energy += -static_cast<double>(bonds) / (edge * edge);
    magnetisation += std::fabs(static_cast<double>(total)) / (edge * edge);
  }
  return {energy / sweeps, magnetisation / sweeps};
}

TEST(SpinlatPhysics, MatchesExactSolution) {
  struct Case {
    float temperature;
    double energyTolerance;
    double magnetisationTolerance;
  } cases[] = {
      {2.0f, 0.004, 0.004},
      {3.0f, 0.004, 0.06}};  // above the critical point |m| of 64 x 64 spins is about 0.04, not 0
  for (const auto& c : cases) {
    SCOPED_TRACE(c.temperature);
    const Averages result = Measure(64, c.temperature, 500, 4000, 2024);
    EXPECT_NEAR(result.energy, ExactEnergy(c.temperature), c.energyTolerance);
    EXPECT_NEAR(result.magnetisation, ExactMagnetisation(c.temperature), c.magnetisationTolerance);
  }
}

TEST(SpinlatPhysics, EnergyNearCriticalPoint) {
  const Averages result = Measure(64, 2.2691853f, 1000, 6000, 99);
  EXPECT_NEAR(result.energy / -std::sqrt(2.0), 1.0, 0.03);
}

}  // namespace
