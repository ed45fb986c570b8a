// The cut-off tests of a block, whichever copy runs (KERNEL_COPY), against the
// plain test, and the area move at pairs that its rounding brings to the cut-off.
#include <cmath>
#include <random>
#include <vector>

#include "ensembox/engine/cut_off_scan.h"
#include "ensembox/engine/pairs.h"
#include "tests/ensembox/fixture.h"

namespace ensembox {
namespace {

// Points about (0, 0) at the cut-off's edges (3 exactly, one single step either
// side, through the periodic image too) and at random, in a box of half-side 7.
std::vector<testing::Point> EdgePoints(float halfSide) {
  std::vector<testing::Point> points;
  std::mt19937 random(5);
  std::uniform_real_distribution<float> anywhere(-halfSide, halfSide);
  const float three = static_cast<float>(kCutOff);
  const float edges[] = {std::nextafter(three, 0.0f), three, std::nextafter(three, 9.0f),
                         2 * halfSide - three};
  for (float e : edges) {
    for (float sign : {-1.0f, 1.0f}) {
      points.push_back({sign * e, anywhere(random) * 0.4f});
      points.push_back({anywhere(random) * 0.4f, sign * e});
      points.push_back({sign * e, sign * e});
    }
  }
  while (points.size() < 301) points.push_back({anywhere(random), anywhere(random)});
  return points;
}

TEST(EnsemboxCutOffScan, EveryCopyKeepsThePlainTestsLists) {
  SCOPED_TRACE(CutOffCopyInUse());
  const float halfSide = 7.0f;
  const std::vector<testing::Point> points = EdgePoints(halfSide);
  const float(*run)[2] = reinterpret_cast<const float(*)[2]>(points.data());
  int32_t within[kWithinCapacity];
  // Every length of run from 0 to a whole block leaves every tail length once.
  for (int count : {0, 1, 7, 8, 9, 15, 17, 31, 64, 255, kScanBlock}) {
    SCOPED_TRACE(count);
    for (const testing::Point& at : {testing::Point{0, 0}, points[40], points[41]}) {
      for (double scale : {0.0, 0.9, 1.0, 1.0 + 1e-7, 1.2}) {
        const double scaledCutOff = kCutOff + scale * 1e-6;
        const int found = scale == 0.0 ? FindWithin(run, count, at.x, at.y, halfSide, within)
                                       : FindScaledWithin(run, count, at.x, at.y, halfSide, scale,
                                                          scaledCutOff, within);
        std::vector<int32_t> expected;
        for (int k = 0; k < count; ++k) {
          const double dx = MinimumImage(at.x, run[k][0], halfSide);
          const double dy = MinimumImage(at.y, run[k][1], halfSide);
          const double far = dx > dy ? dx : dy;
          const bool holds = scale == 0.0 ? !(far > kCutOff)
                                          : far <= kCutOff || far * scale <= scaledCutOff;
          if (holds) expected.push_back(k);
        }
        EXPECT_EQ(std::vector<int32_t>(within, within + found), expected) << scale;
      }
    }
  }
}

// A pair whose scaled separation s d lies just beyond the cut-off, but whose
// rounded scaled coordinates lie exactly at it: the stored box counts the
// pair, and so must the move that made it, or the kept energy drifts.
TEST(EnsemboxCutOffScan, AreaMoveCountsAPairTheRoundingBringsToTheCutOff) {
  testing::FreshRun();
  ensemble.displayMode = kPlotView;
  ensemble.potentialKind = kLennardJones;
  ensemble.betaEpsilon = 1.0f;
  ensemble.maxAreaChange = 2.0f;
  int tried = 0;
  for (float u = 0.10f; u < 0.2f && tried < 3; u += 1.0f / 1024) {
    // The scale this draw gives box 1 of half-side 10, as the move works it out.
    const double area = 400.0 - (0.5 - u) * double(ensemble.maxAreaChange);
    const double scale = static_cast<float>(std::sqrt(area) / 2.0) / 10.0;
    float x = static_cast<float>(kCutOff / scale);
    for (int step = 0; step < 8 && !(x * scale > kCutOff); ++step) x = std::nextafter(x, 9.0f);
    if (!(x * scale > kCutOff) || static_cast<float>(x * scale) != 3.0f) continue;
    ++tried;
    SCOPED_TRACE(u);
    testing::FillBox(0, 10.0, {{0, 0}, {x, 0.5f}});
    RestartRun();
    ensemble.displayMode = kPlotView;
    EXPECT_EQ(ensemble.energy[0], 0.0) << "beyond the cut-off before the move";
    const float feed[] = {u, 1e-30f};
    FeedRandom(feed, 2);
    ASSERT_TRUE(VolumeMove());
    FeedRandom(nullptr, 0);
    ASSERT_EQ(ensemble.position[0][1][0], 3.0f);
    const double kept = ensemble.energy[0];
    RecountEnergy();
    EXPECT_NE(ensemble.energy[0], 0.0) << "at the cut-off after it";
    EXPECT_EQ(kept, ensemble.energy[0]);
  }
  EXPECT_EQ(tried, 3) << "draws that make such a pair";
}

}  // namespace
}  // namespace ensembox
