// Sample and plot arithmetic: running averages, the vertical range, the window restart.
#include <cmath>

#include "tests/ensembox/fixture.h"

namespace ensembox {
namespace {

using testing::FillBox;
using testing::FreshRun;

class EnsemboxAverages : public ::testing::Test {
 protected:
  void SetUp() override { FreshRun(); }
};

TEST_F(EnsemboxAverages, AreaAveragesAndRange) {
  ensemble.betaPressure = 1.0f;
  FillBox(0, 5, {});  // area 100
  TakeSample();
  EXPECT_DOUBLE_EQ(ensemble.currentValue[0], 100.0);
  EXPECT_DOUBLE_EQ(ensemble.runningAverage[0], 100.0);
  ensemble.halfSide[0] = static_cast<float>(std::sqrt(110.0) / 2.0);
  TakeSample();
  EXPECT_NEAR(ensemble.runningAverage[0], 105.0, 1e-4);
  EXPECT_NEAR(ensemble.maxDeviation, 5.0, 1e-4);
  EXPECT_NEAR(ensemble.plotTop, 110.0, 1e-4);
  EXPECT_NEAR(ensemble.plotBottom, 100.0, 1e-4);
}

TEST_F(EnsemboxAverages, CountsDensitiesAndReset) {
  // Grand canonical: the particle number; after a reset the first average is the first value.
  ensemble.betaMu = 1.0f;
  testing::LatticeBox(0, 10, 7);
  TakeSample();
  testing::LatticeBox(0, 10, 9);
  TakeSample();
  EXPECT_DOUBLE_EQ(ensemble.runningAverage[0], 8.0);
  ResetAverages();
  EXPECT_EQ(ensemble.sampleCount, 0.0);
  EXPECT_DOUBLE_EQ(ensemble.runningAverage[0], 8.0) << "a reset leaves the plotted values";
  TakeSample();
  EXPECT_DOUBLE_EQ(ensemble.runningAverage[0], 9.0);
  EXPECT_DOUBLE_EQ(ensemble.plotTop, 9.0) << "the range starts afresh with the averages";
  EXPECT_DOUBLE_EQ(ensemble.plotBottom, 9.0);

  // Gibbs: densities 0.28 and 0.12 with a deviation of 0.05 span 0.07 to 0.33.
  ResetAverages();
  ensemble.boxCount = 2;
  ensemble.betaMu = 0.0f;
  testing::LatticeBox(0, 5, 28);
  testing::LatticeBox(1, 5, 12);
  ensemble.maxDeviation = 0.05f;
  TakeSample();
  EXPECT_NEAR(ensemble.runningAverage[0], 0.28, 1e-7);
  EXPECT_NEAR(ensemble.runningAverage[1], 0.12, 1e-7);
  EXPECT_NEAR(ensemble.plotTop, 0.33, 1e-7);
  EXPECT_NEAR(ensemble.plotBottom, 0.07, 1e-7);
  // The average is a ratio of sums, not a mean of densities.
  ensemble.halfSide[0] = 10.0f;  // area 400, density 0.07
  TakeSample();
  EXPECT_NEAR(ensemble.runningAverage[0], 56.0 / 500.0, 1e-7);

  // Empty boxes sample without dividing by zero.
  ResetAverages();
  FillBox(0, 5, {});
  FillBox(1, 5, {});
  TakeSample();
  EXPECT_EQ(ensemble.runningAverage[0], 0.0);
  EXPECT_TRUE(std::isfinite(ensemble.plotTop));
}

TEST_F(EnsemboxAverages, PlotWindowFillsAndRestarts) {
  ensemble.betaPressure = 1.0f;
  FillBox(0, 5, {});
  ensemble.sampleCount = 100;
  EnterPlotView();
  EXPECT_EQ(ensemble.plotStart, 100.0);
  ensemble.sampleCount = 737;
  EXPECT_FALSE(TakeSample());  // sample 738
  EXPECT_TRUE(TakeSample());   // sample 739 lands at the right edge, then a new window
  EXPECT_EQ(ensemble.plotStart, 739.0);
  EXPECT_EQ(testing::LitPixels(), 0) << "the screen was cleared";

  // The main loop skips the key poll in an iteration whose sample restarted the plot.
  ensemble.plotStart = ensemble.sampleCount - 638;
  platform::PushKey(platform::kKeyEscape);
  const float sampleDraw = 0.99f;
  FeedRandom(&sampleDraw, 1);
  MainLoopIteration();
  FeedRandom(nullptr, 0);
  EXPECT_EQ(ensemble.plotStart, ensemble.sampleCount) << "restarted";
  EXPECT_EQ(ensemble.displayMode, kPlotView);
  EXPECT_TRUE(platform::KeyPressed()) << "the key still waits";
  platform::ClearKeys();
}

// Long runs at full speed: 10^8 samples of a constant keep the average within
// 1e-4 of it (a single-precision sum stops growing after some 10^7).
TEST_F(EnsemboxAverages, LongRunsOfAConstantKeepTheirAverage) {
  constexpr long kSamples = 100000000;
  struct Case {
    const char* name;
    int boxes;
    float betaPressure, betaMu;
    double expected[2];
  } cases[] = {
      {"area", 1, 1.0f, 0.0f, {4 * 10.25 * 10.25, 0}},
      {"particle number", 1, 0.0f, 1.0f, {17, 0}},
      {"Gibbs densities", 2, 0.0f, 0.0f, {17 / 420.25, 9 / 420.25}},
  };
  for (const Case& c : cases) {
    ResetState();
    ensemble.boxCount = c.boxes;
    ensemble.betaPressure = c.betaPressure;
    ensemble.betaMu = c.betaMu;
    testing::LatticeBox(0, 10.25, 17);
    testing::LatticeBox(1, 10.25, 9);
    for (long k = 0; k < kSamples; ++k) TakeSample();
    ASSERT_EQ(ensemble.sampleCount, double(kSamples));
    for (int b = 0; b < c.boxes; ++b)
      EXPECT_NEAR(ensemble.runningAverage[b], c.expected[b], 1e-4 * c.expected[b])
          << c.name << " box " << b;
  }
}

// A real grand-canonical run: the running average of N stays the mean of the
// counts sampled, summed exactly beside it, long after a single-precision
// sum has passed 2^24.
TEST_F(EnsemboxAverages, GrandCanonicalAverageFollowsTheCountsSampled) {
  testing::LatticeBox(0, 10.0, 120);
  ensemble.betaMu = 9.0f;
  RestartRun();
  long long countSum = 0;
  double samples = 0;
  while (countSum < (3LL << 24)) {
    RunMoves(Random01());
    if (ensemble.sampleCount != samples) {
      samples = ensemble.sampleCount;
      countSum += ensemble.particleCount[0];
    }
  }
  const double mean = double(countSum) / samples;
  EXPECT_GT(mean, 150.0) << "a real run, not an empty box";
  EXPECT_NEAR(ensemble.runningAverage[0], mean, 1e-12 * mean) << samples << " samples";
  EXPECT_EQ(ensemble.countSum[0], static_cast<float>(countSum));
}

TEST_F(EnsemboxAverages, EmptyRangeIsWidenedSoTheLinesShow) {
  struct Case {
    double halfSide;  // constant area 4 L^2
    int row;          // where a sample at that value lands
  } cases[] = {{5.0, 240}, {0.0, 240}};
  for (const Case& c : cases) {
    ResetState();
    SetVideoMode(VideoMode::kVga16);
    ensemble.betaPressure = 1.0f;
    FillBox(0, c.halfSide, {});
    TakeSample();  // deviation 0: top == bottom
    ASSERT_EQ(ensemble.plotTop, ensemble.plotBottom);
    EnterPlotView();
    TakeSample();
    TakeSample();
    int lit = 0;
    for (int y = 0; y < platform::kScreenHeight; ++y) lit += platform::GetPixel(1, y) != 0;
    EXPECT_GT(lit, 0) << c.halfSide;
    EXPECT_NE(platform::GetPixel(1, c.row), 0) << c.halfSide;
  }
}

TEST_F(EnsemboxAverages, LinesFarOutsideTheWindowAreClipped) {
  ASSERT_TRUE(SetWindow(true, 0, 0, 639, 1));
  EXPECT_FALSE(SetWindow(true, 0, 1, 639, 1)) << "an empty range is refused";
  ASSERT_TRUE(SetWindow(true, 0, 0, 639, 1));
  SetColor(kWhite);
  MoveToW(0, 1e30);
  LineToW(639, -1e30);  // crosses the screen from top to bottom
  MoveToW(0, 5);
  LineToW(639, 5);  // wholly above the window
  EXPECT_GT(testing::LitPixels(), 400);
  EXPECT_LT(testing::LitPixels(), 2000);
}

}  // namespace
}  // namespace ensembox
