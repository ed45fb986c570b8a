// The cut-off tests of a block, whichever copy runs (KERNEL_COPY), against the
// plain test, and the area move at pairs that its rounding brings to the cut-off.
#include "ensembox/engine/cut_off_scan.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <random>
#include <vector>

#include "bench/ensembox/scan_reference.h"
#include "ensembox/engine/fixed_screen.h"
#include "ensembox/engine/pairs.h"
#include "tests/ensembox/fixture.h"

namespace ensembox {
namespace {

// Points at the screen's edges about at: at reach exactly and a few single
// steps either side, directly and through the periodic image, in x, y and both;
// then points at random. Far from the centre the single-precision differences
// round the most.
std::vector<testing::Point> EdgePoints(testing::Point at, float halfSide, float reach) {
  std::vector<testing::Point> points;
  std::mt19937 random(5);
  std::uniform_real_distribution<float> anywhere(-halfSide, halfSide);
  const auto fold = [halfSide](double t) { return static_cast<float>(FoldIntoBox(t, halfSide)); };
  for (float d = reach, steps = 0; steps < 4; d = std::nextafter(d, 0.0f), ++steps) {
    for (float e : {d, std::nextafter(reach, 9.0f) + (reach - d)}) {
      for (double offset : {double(e), -double(e), 2.0 * halfSide - e}) {
        points.push_back({fold(at.x + offset), at.y});
        points.push_back({at.x, fold(at.y + offset)});
        points.push_back({fold(at.x + offset), fold(at.y - offset)});
      }
    }
  }
  while (points.size() < size_t{kScanBlock}) points.push_back({anywhere(random), anywhere(random)});
  return points;
}

// The larger minimum-image |dx|, |dy| of two points, in double as the moves take it.
double Far(const float* a, const float* b, double halfSide) {
  const double dx = MinimumImage(a[0], b[0], halfSide), dy = MinimumImage(a[1], b[1], halfSide);
  return dx > dy ? dx : dy;
}

// Each copy gives the plain copy's lists (the cut-off test exactly; the
// screen as the single-precision rule), and the screen keeps every pair
// within reach, at the margin's edge too.
TEST(EnsemboxCutOffScan, EveryCopyKeepsThePlainTestsLists) {
  SCOPED_TRACE(CutOffCopyInUse());
  int32_t within[kWithinCapacity];
  for (float halfSide : {7.0f, 1000.0f}) {
    for (const testing::Point at :
         {testing::Point{0, 0}, testing::Point{-0.9f * halfSide, 0.77f * halfSide}}) {
      for (double reach : {kCutOff, std::nextafter(kCutOff, 9.0), 3.02}) {
        SCOPED_TRACE(::testing::Message() << halfSide << " " << at.x << " " << reach);
        const std::vector<testing::Point> points = EdgePoints(at, halfSide, float(reach));
        const float(*run)[2] = reinterpret_cast<const float(*)[2]>(points.data());
        const float here[2] = {at.x, at.y};
        // Every length up to a whole block leaves each tail length of a vector once.
        for (int count : {0, 1, 7, 8, 9, 15, 16, 17, 31, 64, 255, kScanBlock}) {
          std::vector<int32_t> cut, screened;
          for (int k = 0; k < count; ++k)
            if (!(Far(here, run[k], halfSide) > kCutOff)) cut.push_back(k);
          int found = FindWithin(run, count, at.x, at.y, halfSide, within);
          EXPECT_EQ(std::vector<int32_t>(within, within + found), cut) << count;
          found = FindNear(run, count, at.x, at.y, MakeNearScreen(halfSide, reach), within);
          const std::vector<int32_t> near(within, within + found);
          EXPECT_TRUE(std::is_sorted(near.begin(), near.end()));
          size_t f = 0;
          for (int k = 0; k < count; ++k) {
            const bool listed = f < near.size() && near[f] == k;
            f += listed;
            const double far = Far(here, run[k], halfSide);
            if (far <= reach) {
              EXPECT_TRUE(listed) << k << " of " << count;
            }
            if (listed) {  // a screen: nothing far beyond its margin
              EXPECT_LE(far, reach + std::ldexp(halfSide + reach, -18)) << k;
            }
          }
          EXPECT_EQ(f, near.size());
        }
      }
    }
  }
}

// The fixed-point screen keeps every pair within reach at the margin's edge,
// hands over nothing far beyond it, and refuses the boxes where its wrap
// would mislead; the area moves taking it, and displacements screened once,
// give the same runs bit for bit.
TEST(EnsemboxCutOffScan, FixedScreenKeepsEveryPairWithinReach) {
  static FixedBox box;
  int32_t within[kWithinCapacity];
  for (float halfSide : {7.0f, 31.6f, 1000.0f}) {
    for (const testing::Point at :
         {testing::Point{0, 0}, testing::Point{-0.9f * halfSide, 0.77f * halfSide}}) {
      for (double reach : {1.0, kCutOff, 3.02}) {
        SCOPED_TRACE(::testing::Message() << halfSide << " " << at.x << " " << reach);
        std::vector<testing::Point> points = EdgePoints(at, halfSide, float(reach));
        points.resize(kMaxParticles);
        points[0] = at;
        const float(*run)[2] = reinterpret_cast<const float(*)[2]>(points.data());
        for (int count : {1, 2, 9, 16, 17, 33, kMaxParticles}) {
          ASSERT_TRUE(MakeFixedBox(run, count, halfSide, reach, &box));
          // About particle 0, and about a point between singles near it, as a
          // trial place is: the screen's edge points then lie either side of reach.
          const double shift = std::ldexp(double(halfSide), -30);
          const double points[2][2] = {{at.x, at.y}, {at.x + shift, at.y - shift}};
          FixedPlace between;
          ASSERT_TRUE(RoundFixedPlace(points[1][0], points[1][1], halfSide, reach, &between));
          struct About {
            FixedPlace place;
            const double* point;
            int begin;
          };
          const FixedPlace own = PlaceOf(box, 0);
          for (const About& a :
               {About{own, points[0], 1}, About{own, points[0], 8}, About{own, points[0], 17},
                About{between, points[1], 1}, About{between, points[1], 8}}) {
            const double* about = a.point;
            const int begin = a.begin;
            const int found = FindNearFixed(box, a.place, begin, within);
            const std::vector<int32_t> near(within, within + found);
            size_t f = 0;
            for (int k = begin; k < count; ++k) {
              const bool listed = f < near.size() && near[f] == k - begin;
              f += listed;
              const double dx = MinimumImage(about[0], run[k][0], halfSide);
              const double dy = MinimumImage(about[1], run[k][1], halfSide);
              const double far = dx > dy ? dx : dy;
              if (far <= reach) {
                EXPECT_TRUE(listed) << k << " of " << count;
              }
              if (listed) {
                EXPECT_LE(far, reach + std::ldexp(halfSide, -13)) << k;
              }
            }
            EXPECT_EQ(f, near.size());
          }
        }
      }
    }
  }
  const float inside[2][2] = {{0, 0}, {6.9f, -6.9f}};
  EXPECT_TRUE(MakeFixedBox(inside, 2, 7.0, 3.0, &box));
  EXPECT_FALSE(MakeFixedBox(inside, 2, 7.0, 7.0, &box)) << "reach at half the edge";
  EXPECT_FALSE(MakeFixedBox(inside, 2, 0.0, 3.0, &box)) << "a box without extent";
  const float outside[2][2] = {{0, 0}, {7.8f, 0}};
  EXPECT_FALSE(MakeFixedBox(outside, 2, 7.0, 3.0, &box)) << "out of the box by more than reach / 4";
  const float notANumber[2][2] = {{0, 0}, {0, std::nanf("")}};
  EXPECT_FALSE(MakeFixedBox(notANumber, 2, 7.0, 3.0, &box));
  testing::FreshRun();
  EXPECT_TRUE(ensembox_bench::FixedScreensKeepTheirPairs());
  EXPECT_TRUE(ensembox_bench::SameEnergies()) << "ParticleEnergy by either screen";
  EXPECT_TRUE(ensembox_bench::AreaMovesAgree());
  // The browser's rate page checks its runs against this value; it takes both
  // of the browser's screens (an area move's, a displacement's single one).
  const bool fixedInUse = fixedScreenForAreaMoves, oneInUse = oneScreenForDisplacements,
             keptInUse = keptCopyForScans;
  for (bool browserScreens : {false, true}) {
    fixedScreenForAreaMoves = oneScreenForDisplacements = keptCopyForScans = browserScreens;
    EXPECT_EQ(ensembox_bench::RunsFingerprint(), ensembox_bench::nativeRunsFingerprint)
        << browserScreens;
  }
  fixedScreenForAreaMoves = fixedInUse;
  oneScreenForDisplacements = oneInUse;
  keptCopyForScans = keptInUse;
}

// The fixed-point copy a displacement's single screen and ParticleEnergy keep
// must follow every accepted move, also those made by the other form, and every change of the
// boxes (area moves, transfers, a new run): the same boxes as the plain form.
TEST(EnsemboxCutOffScan, KeptFixedCopyFollowsEveryChange) {
  testing::FreshRun();
  const bool oneInUse = oneScreenForDisplacements, keptInUse = keptCopyForScans;
  for (ensembox_bench::Ensemble kind : {ensembox_bench::kCanonical, ensembox_bench::kIsobaric,
                                        ensembox_bench::kGrandCanonical, ensembox_bench::kGibbs}) {
    EnsembleState after[2];
    for (bool kept : {false, true}) {
      SCOPED_TRACE(::testing::Message() << kind << " " << kept);
      ensembox_bench::SetUpRun(kind);
      ensemble.potentialKind = kLennardJones;  // every pair within the cut-off counts
      ensemble.betaEpsilon = 0.5f;
      RecountEnergy();
      SeedRandom(3);
      for (int stretch = 0; stretch < 6; ++stretch) {
        // Kept form in every other stretch, so that the copy sees moves it did not screen.
        oneScreenForDisplacements = keptCopyForScans = kept && stretch % 2 == 0;
        for (int move = 0; move < 600; ++move) RunMoves(Random01());
        if (stretch == 3) RestartRun();  // the same particles again from box 1
      }
      after[kept] = ensemble;
    }
    EXPECT_EQ(std::memcmp(after[0].position, after[1].position, sizeof after[0].position), 0);
    EXPECT_EQ(std::memcmp(after[0].halfSide, after[1].halfSide, sizeof after[0].halfSide), 0);
    EXPECT_EQ(std::memcmp(after[0].energy, after[1].energy, sizeof after[0].energy), 0);
    EXPECT_EQ(
        std::memcmp(after[0].particleCount, after[1].particleCount, sizeof after[0].particleCount),
        0);
  }
  oneScreenForDisplacements = oneInUse;
  keptCopyForScans = keptInUse;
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
