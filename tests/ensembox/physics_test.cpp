// Physics with fixed seeds: ideal grand-canonical numbers, the hard-disk
// equation of state, the conservation laws of the Gibbs moves, the nearly ideal
// isobaric gas, close approaches of canonical Lennard-Jones, and the pressure
// the isobaric run obeys.
#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

#include "ensembox/engine/pairs.h"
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

// Mean and error bar of a series from the scatter of its block means.
struct BlockMean {
  std::vector<double> blocks;
  double sum = 0;
  long inBlock = 0, perBlock;
  explicit BlockMean(long samplesPerBlock) : perBlock(samplesPerBlock) {}
  void Add(double x) {
    sum += x;
    if (++inBlock == perBlock) blocks.push_back(sum / perBlock), sum = 0, inBlock = 0;
  }
  double Mean() const {
    double m = 0;
    for (double b : blocks) m += b;
    return m / blocks.size();
  }
  double Error() const {
    const double m = Mean();
    double v = 0;
    for (double b : blocks) v += (b - m) * (b - m);
    return std::sqrt(v / (blocks.size() - 1) / blocks.size());
  }
};

// Energy changes of box 1 when every length is scaled by each of s[0..count-1],
// pair by pair as the displacement sees the pairs: those within the cut-off,
// at the old and at the scaled lengths.
void ScaledEnergyChanges(const double* s, int count, double* change) {
  const int n = ensemble.particleCount[0];
  const double halfSide = ensemble.halfSide[0];
  for (int k = 0; k < count; ++k) change[k] = 0;
  for (int i = 0; i < n; ++i)
    for (int j = i + 1; j < n; ++j) {
      const float* a = ensemble.position[0][i];
      const float* b = ensemble.position[0][j];
      const double dx = MinimumImage(a[0], b[0], halfSide), dy = MinimumImage(a[1], b[1], halfSide);
      const double far = std::max(dx, dy), r2 = dx * dx + dy * dy;
      const double old = far <= kCutOff ? PairEnergy(r2) : 0.0;
      for (int k = 0; k < count; ++k)
        change[k] += (far * s[k] <= kCutOff ? PairEnergy(r2 * s[k] * s[k]) : 0.0) - old;
    }
}

// Smallest pair distance of box 1.
double ClosestPair() {
  double closest2 = 1e300;
  const int n = ensemble.particleCount[0];
  for (int i = 0; i < n; ++i)
    for (int j = i + 1; j < n; ++j) {
      const float* a = ensemble.position[0][i];
      const float* b = ensemble.position[0][j];
      const double dx = MinimumImage(a[0], b[0], ensemble.halfSide[0]);
      const double dy = MinimumImage(a[1], b[1], ensemble.halfSide[0]);
      closest2 = std::min(closest2, dx * dx + dy * dy);
    }
  return std::sqrt(closest2);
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
    testing::LatticeBox(0, std::sqrt(kDisks / (0.8 * expected)) / 2.0,
                        kDisks);  // starts too dilute
    SeedRandom(77);
    RunIterations(300000, [] {});
    double densitySum = 0, samples = 0;
    RunIterations(1000000, [&] {
      densitySum += kDisks / (4.0 * ensemble.halfSide[0] * ensemble.halfSide[0]);
      samples += 1;
    });
    const double density = densitySum / samples;
    EXPECT_NEAR(density / expected, 1.0, 0.03)
        << "betaP " << c.betaPressure << ": " << density << " against " << expected;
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
  EXPECT_DOUBLE_EQ(first, 5035.2466568946838) << "recorded trajectory";
}

// Free particles (beta-epsilon 0) that only may not come closer than 0.1, at
// betaP = 0.5: to first order in the excluded area a = pi 0.1^2 the mean area is
// (N + 1) / betaP + (N - 1) a / 2 = 42.30 for N = 20. An area move that refused
// more than the displacement does (r^2 < 0.1) gives 45.4.
TEST_F(EnsemboxPhysics, NearlyIdealGasAreaAtFixedPressure) {
  constexpr int kParticles = 20;
  ensemble.potentialKind = kLennardJones;
  ensemble.betaPressure = 0.5f;
  ensemble.maxAreaChange = 20.0f;
  ensemble.maxDisplacement = 3.0f;
  testing::LatticeBox(0, std::sqrt(42.0) / 2.0, kParticles);
  SeedRandom(31);
  RunIterations(100000, [] {});
  BlockMean area(5000);
  RunIterations(4000000, [&] { area.Add(4.0 * ensemble.halfSide[0] * ensemble.halfSide[0]); });
  const double expected = (kParticles + 1) / 0.5 + (kParticles - 1) * std::numbers::pi * 0.01 / 2.0;
  EXPECT_NEAR(area.Mean(), expected, 4.0 * area.Error()) << "+- " << area.Error();
  EXPECT_LT(area.Error(), 0.2) << "the run resolves a shift of 3 %";
}

// Canonical Lennard-Jones at beta-epsilon 1, density 0.5: a pair closer than
// 0.85 costs over 17 kT, and the odds of ever seeing one are nil. An acceptance
// number that can be exactly 0 accepts such a move once in 32768 tries.
TEST_F(EnsemboxPhysics, CanonicalLennardJonesHoldsNoCloseApproach) {
  constexpr int kParticles = 64;
  ensemble.potentialKind = kLennardJones;
  ensemble.betaEpsilon = 1.0f;
  ensemble.maxDisplacement = 0.6f;
  testing::LatticeBox(0, std::sqrt(kParticles / 0.5) / 2.0, kParticles);
  SeedRandom(8);
  RunIterations(200000, [] {});
  long samples = 0, close = 0;
  double closest = 1e9;
  RunIterations(4000000, [&] {
    const double c = ClosestPair();
    closest = std::min(closest, c);
    ++samples;
    close += c < 0.85;
  });
  EXPECT_EQ(close, 0) << "of " << samples << " samples; closest " << closest;
}

// The isobaric run must obey the pressure of the canonical system whose energy
// every other move sees (pairs within the square cut-off). Along the run,
//   betaP = [ln <((A+dA)/A)^N exp(-dU+)> - ln <((A-dA)/A)^N exp(-dU-)>] / 2dA,
// with dU+- the energy changes of scaling to A +- dA by those pairs at the old
// and the scaled lengths: each mean is exp(+-betaP dA) exactly in the isobaric
// ensemble. An area move that keeps a pair crossing the cut-off at its full
// energy obeys a pressure 0.012 higher, and the estimate falls to 0.548.
TEST_F(EnsemboxPhysics, IsobaricRunObeysTheCanonicalPressure) {
  constexpr int kParticles = 64;
  constexpr double kPressure = 0.56;  // near the canonical pressure at density 0.5
  constexpr double kTrialArea = 0.256;
  ensemble.potentialKind = kLennardJones;
  ensemble.betaEpsilon = 1.0f;
  ensemble.maxDisplacement = 0.6f;
  ensemble.betaPressure = static_cast<float>(kPressure);
  ensemble.maxAreaChange = 10.0f;
  testing::LatticeBox(0, std::sqrt(kParticles / 0.5) / 2.0, kParticles);
  SeedRandom(8);
  RunIterations(200000, [] {});
  constexpr long kIterations = 8000000;
  constexpr int kBlocks = 20, kEvery = 5;  // samples between two estimates
  const long perBlock = kIterations / 20 / kBlocks / kEvery;
  BlockMean pressure(1);
  double up = 0, down = 0;
  long inBlock = 0, sample = 0;
  RunIterations(kIterations, [&] {
    if (++sample % kEvery != 0) return;
    const double f = kTrialArea / (4.0 * ensemble.halfSide[0] * ensemble.halfSide[0]);
    const double scales[2] = {std::sqrt(1 + f), std::sqrt(1 - f)};
    double change[2];
    ScaledEnergyChanges(scales, 2, change);
    up += std::exp(kParticles * std::log(1 + f) - change[0]);
    down += std::exp(kParticles * std::log(1 - f) - change[1]);
    if (++inBlock == perBlock) {
      pressure.Add((std::log(up / inBlock) - std::log(down / inBlock)) / (2 * kTrialArea));
      up = down = 0, inBlock = 0;
    }
  });
  EXPECT_NEAR(pressure.Mean(), kPressure, 3.0 * pressure.Error()) << "+- " << pressure.Error();
  EXPECT_LT(pressure.Error(), 0.003) << "the run resolves a shift of 0.012";
}

}  // namespace
}  // namespace ensembox
