// Physics with fixed seeds: ideal grand-canonical numbers, the hard-disk
// equation of state, and the conservation laws of the Gibbs moves.
#include <cmath>
#include <numbers>

#include "tests/ensembox/fixture.h"

namespace ensembox {
namespace {

// The moves of one main-loop iteration, with the sample replaced by a callback.
template <typename Sample>
void RunIterations(long count, Sample sample) {
  for (long t = 0; t < count; ++t) {
    const MoveSelection s = SelectMoves(Random01());
    if (s.volume) VolumeMove();
    if (s.displacement) DisplacementMove();
    if (s.transfer) TransferMove();
    if (s.sample) sample();
  }
}

class EnsemboxPhysics : public ::testing::Test {
 protected:
  void SetUp() override {
    testing::FreshRun();
    ensemble.displayMode = kPlotView;  // nothing is drawn
  }
};

TEST_F(EnsemboxPhysics, IdealGrandCanonicalNumberIsPoisson) {
  ensemble.potentialKind = kLennardJones;  // beta-epsilon 0: free particles
  ensemble.betaMu = 3.0f;
  testing::LatticeBox(0, 10, 20);
  SeedRandom(2024);
  RunIterations(100000, [] {});
  double sum = 0, sum2 = 0, n = 0;
  RunIterations(2000000, [&] {
    const double count = ensemble.particleCount[0];
    sum += count, sum2 += count * count, n += 1;
  });
  const double mean = sum / n, variance = sum2 / n - mean * mean;
  const double expected = std::exp(3.0);  // 20.09
  EXPECT_NEAR(mean / expected, 1.0, 0.01) << mean;
  EXPECT_NEAR(variance / expected, 1.0, 0.04) << variance;
}

// Density of hard disks of diameter 1 at pressure betaP from Henderson's
// equation of state, Z = (1 + eta^2 / 8) / (1 - eta)^2 with eta = pi rho / 4.
double HendersonDensity(double betaPressure) {
  double low = 0.0, high = 1.1;
  for (int i = 0; i < 100; ++i) {
    const double rho = 0.5 * (low + high), eta = std::numbers::pi * rho / 4.0;
    const double p = rho * (1.0 + eta * eta / 8.0) / ((1.0 - eta) * (1.0 - eta));
    (p < betaPressure ? low : high) = rho;
  }
  return 0.5 * (low + high);
}

TEST_F(EnsemboxPhysics, HardDiskDensityFollowsTheEquationOfState) {
  struct Case {
    float betaPressure, maxDisplacement, maxAreaChange;
  } cases[] = {{0.2f, 2.0f, 40.0f}, {1.0f, 0.8f, 8.0f}};
  constexpr int kDisks = 64;
  for (const Case& c : cases) {
    ResetState();
    ensemble.displayMode = kPlotView;
    ensemble.betaPressure = c.betaPressure;
    ensemble.maxDisplacement = c.maxDisplacement;
    ensemble.maxAreaChange = c.maxAreaChange;
    const double expected = HendersonDensity(c.betaPressure);
    testing::LatticeBox(0, std::sqrt(kDisks / (0.8 * expected)) / 2.0, kDisks);  // starts too dilute
    SeedRandom(77);
    RunIterations(300000, [] {});
    double densitySum = 0, samples = 0;
    RunIterations(1000000, [&] {
      densitySum += kDisks / (4.0 * ensemble.halfSide[0] * ensemble.halfSide[0]);
      samples += 1;
    });
    const double density = densitySum / samples;
    EXPECT_NEAR(density / expected, 1.0, 0.03) << "betaP " << c.betaPressure << ": " << density
                                                << " against " << expected;
  }
}

TEST_F(EnsemboxPhysics, GibbsMovesConserveAreaAndNumber) {
  ensemble.boxCount = 2;
  ensemble.betaEpsilon = 1.0f;
  ensemble.wellRange = 1.5f;
  ensemble.maxAreaChange = 20.0f;
  testing::LatticeBox(0, 6, 40);
  testing::LatticeBox(1, 9, 30);
  const double area = 4.0 * 6 * 6 + 4.0 * 9 * 9;
  SeedRandom(5);
  long moved = 0;
  const int n0 = ensemble.particleCount[0];
  RunIterations(400000, [&] {
    EXPECT_EQ(ensemble.particleCount[0] + ensemble.particleCount[1], 70);
    const double total = 4.0 * ensemble.halfSide[0] * ensemble.halfSide[0] +
                         4.0 * ensemble.halfSide[1] * ensemble.halfSide[1];
    EXPECT_NEAR(total / area, 1.0, 2e-5);
    moved += ensemble.particleCount[0] != n0;
  });
  EXPECT_GT(moved, 0) << "particles did change boxes";
  for (int b = 0; b < 2; ++b)
    for (int i = 0; i < ensemble.particleCount[b]; ++i)
      for (int c = 0; c < 2; ++c)
        ASSERT_LE(std::fabs(ensemble.position[b][i][c]), ensemble.halfSide[b] * (1 + 1e-6));
}

TEST_F(EnsemboxPhysics, FixedSeedTrajectory) {
  // Same seed, same run: guards the order of the random numbers.
  auto checksum = [] {
    ResetState();
    ensemble.displayMode = kPlotView;
    ensemble.betaPressure = 0.5f;
    ensemble.betaEpsilon = 0.5f;
    testing::LatticeBox(0, 6, 30);
    SeedRandom(99);
    RunIterations(20000, [] {});  // isothermal-isobaric
    ensemble.betaPressure = 0.0f;
    ensemble.betaMu = 1.0f;
    RunIterations(20000, [] {});  // grand canonical
    double sum = ensemble.halfSide[0] + 1000.0 * ensemble.particleCount[0];
    for (int i = 0; i < ensemble.particleCount[0]; ++i)
      sum += (i + 1) * (ensemble.position[0][i][0] + 2.0 * ensemble.position[0][i][1]);
    return sum;
  };
  const double first = checksum();
  EXPECT_EQ(checksum(), first);
  EXPECT_DOUBLE_EQ(first, 5077.5912116765976) << "recorded trajectory";
}

}  // namespace
}  // namespace ensembox
