// Pair rules and the acceptance rule of each trial move, with fed random numbers.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "ensembox/engine/pairs.h"
#include "tests/ensembox/fixture.h"

namespace ensembox {
namespace {

using testing::FillBox;
using testing::FreshRun;

// Starts each test from a fresh run in plot view and scripts the random numbers, so that the
// outcome of a move can be worked out by hand. The rule tests check the state a move leaves and,
// through RandomFeedTaken, how many numbers it drew: that count shows at which step the move was
// refused and whether it needed an acceptance draw.
class EnsemboxMoves : public ::testing::Test {
 protected:
  void SetUp() override {
    FreshRun();
    ensemble.displayMode = kPlotView;  // moves draw nothing
  }
  // Ends the feed before feed_ is destroyed, so that no pointer into it outlives the test and no
  // leftover numbers reach the next one.
  void TearDown() override { FeedRandom(nullptr, 0); }
  // The values go into a member because an initializer list is gone once the call returns, while
  // the moves draw later. A second Feed replaces whatever the first left unused.
  void Feed(std::initializer_list<float> values) {
    feed_.assign(values.begin(), values.end());
    FeedRandom(feed_.data(), static_cast<int>(feed_.size()));
  }
  std::vector<float> feed_;
};

// The cut-off applies to each component after the nearest-image shift, not to the distance: (2.9,
// 2.9) is 4.1 apart and still counts, while (3.5, 0) does not. Across the boundary, -9 and 8.5 in
// a box of half-side 10 differ by -17.5, which folds to 2.5, so r2 = 6.25 + 0.25 = 6.5.
TEST(EnsemboxPairRules, SeparationCutOffAndEnergies) {
  struct Case {
    double xi, yi, xj, yj, halfSide;
    bool interacts;
    double r2;
  } cases[] = {
      {0, 0, 1, 0, 5, true, 1.0},
      {4.5, 0, -4.5, 0, 5, true, 1.0},    // across the periodic boundary
      {0, 0, 3.5, 0, 10, false, 0},       // beyond the square cut-off
      {0, 0, 2.9, 2.9, 10, true, 16.82},  // the corner of the cut-off square
      {0, 0, 3.0, 0, 10, true, 9.0},      // exactly at the cut-off still counts
      {-9, 0, 8.5, 0.5, 10, true, 6.5},
  };
  for (const Case& c : cases) {
    // A negative start value shows up a pair reported as interacting whose square was not written.
    double r2 = -1;
    EXPECT_EQ(PairSquare(c.xi, c.yi, c.xj, c.yj, c.halfSide, &r2), c.interacts)
        << c.xi << " " << c.xj;
    if (c.interacts) {
      EXPECT_NEAR(r2, c.r2, 1e-12);
    }
  }

  ResetState();
  ensemble.betaEpsilon = 1.0f;
  ensemble.wellRange = 2.0f;
  // Refusal and energy are separate questions. At r2 = 1 the square well refuses the trial, yet
  // PairEnergy still gives the well depth; the outer edge r2 = 4 belongs to the well. For
  // Lennard-Jones r2 = cbrt(2) means r^6 = 2, so 4 * (1/4 - 1/2) = -1, the minimum; refusal starts
  // only below r2 = 0.01, where the energy is already near 4e12.
  struct EnergyCase {
    int32_t kind;
    double r2, energy;
    bool refused;
  } energies[] = {
      {kSquareWell, 1.0, -1.0, true},     {kSquareWell, 1.0001, -1.0, false},
      {kSquareWell, 4.0, -1.0, false},    {kSquareWell, 4.0001, 0.0, false},
      {kLennardJones, 1.0, 0.0, false},   {kLennardJones, std::cbrt(2.0), -1.0, false},
      {kLennardJones, 0.0099, 0.0, true}, {kLennardJones, 0.01, 4e12 - 4e6, false},
  };
  for (const EnergyCase& e : energies) {
    ensemble.potentialKind = e.kind;
    EXPECT_EQ(TrialRefused(e.r2), e.refused) << e.kind << " r2=" << e.r2;
    // A refused Lennard-Jones pair has no energy to compare. The tolerance grows with the energy,
    // since 4e12 cannot be held to an absolute 1e-9.
    if (e.kind == kSquareWell || !e.refused) {
      EXPECT_NEAR(PairEnergy(e.r2), e.energy, 1e-9 * (1 + std::fabs(e.energy))) << e.r2;
    }
  }
}

// Both edges belong to the box, so 8.25 and -8.25 stay as they are. Beyond them whole box edges
// are taken off, as many as needed: 40 - 2 * 16.5 = 7. A box of half-side 0 gives 0 instead of
// dividing by its edge or looping.
TEST(EnsemboxPairRules, FoldIntoBox) {
  struct Case {
    double t, halfSide, folded;
  } cases[] = {
      {8.4, 8.25, -8.1},
      {8.25, 8.25, 8.25},
      {-8.25, 8.25, -8.25},
      {-8.5, 8.25, 8.0},
      {40.0, 8.25, 7.0},  // more than one box edge away, as a large negative dr gives
      {-41.0, 8.25, 8.5 - 2.0 * 8.25},
      {3.0, 0.0, 0.0},  // a box without extent
  };
  for (const Case& c : cases) EXPECT_NEAR(FoldIntoBox(c.t, c.halfSide), c.folded, 1e-9) << c.t;
}

// The numbers are drawn in the order particle, x, y and, only when the energy rises, acceptance. A
// step is (u - 0.5) * dr, so 0.75 with dr = 1 moves by 0.25. In the uphill cases particle 1 goes
// from 0 to -1 and the separation from 1.5 to 2.5, out of the well: dU = 1 and exp(-1) = 0.37,
// which turns down 0.5 and takes 0.3. Overlaps are refused after three numbers, without an
// acceptance draw.
TEST_F(EnsemboxMoves, DisplacementAcceptanceAndRandomOrder) {
  struct Case {
    const char* name;
    float betaEpsilon, dr;
    float x0, x1;  // particle 1 at (x0, 0), particle 2 at (x1, 0), half-side 8.25
    std::vector<float> feed;
    int taken;
    float newX;  // of particle 1 (x0 when the move is turned down)
  } cases[] = {
      {"hard disks, free trial: no acceptance draw", 0, 1, 0, 3, {0.0f, 0.75f, 0.5f}, 3, 0.25f},
      {"exactly r2 = 1 is refused", 0, 2, 0, 1.5f, {0.0f, 0.75f, 0.5f}, 3, 0},
      {"wrap across the boundary", 0, 1, 8.0f, 0, {0.0f, 0.9f, 0.5f}, 3, -8.1f},
      {"|t| = L does not wrap", 0, 1, 8.0f, 0, {0.0f, 0.75f, 0.5f}, 3, 8.25f},
      {"uphill, exp(-1) < u: rejected", 1, 2, 0, 1.5f, {0.0f, 0.0f, 0.5f, 0.5f}, 4, 0},
      {"uphill, exp(-1) >= u: accepted", 1, 2, 0, 1.5f, {0.0f, 0.0f, 0.5f, 0.3f}, 4, -1.0f},
      {"downhill into the well", 1, 2, -1.0f, 1.5f, {0.0f, 1.0f, 0.5f}, 3, 0},
  };
  for (const Case& c : cases) {
    ResetState();
    ensemble.displayMode = kPlotView;
    ensemble.betaEpsilon = c.betaEpsilon;
    ensemble.maxDisplacement = c.dr;
    FillBox(0, 8.25, {{c.x0, 0}, {c.x1, 0}});
    FeedRandom(c.feed.data(), static_cast<int>(c.feed.size()));
    DisplacementMove();
    EXPECT_EQ(RandomFeedTaken(), c.taken) << c.name;
    EXPECT_NEAR(ensemble.position[0][0][0], c.newX, 1e-6) << c.name;
    EXPECT_EQ(ensemble.position[0][1][0], c.x1) << c.name;
  }
}

// One number picks among the particles of both boxes together, so a box is chosen in proportion to
// its count. With 3 and 7 particles, 0.3 * 10 = 3 is the first of box 2 and 0.29 * 10 = 2.9 the
// third of box 1.
TEST_F(EnsemboxMoves, DisplacementPicksBoxAndSurvivesEmptyBoxes) {
  ensemble.boxCount = 2;
  FillBox(0, 10, {{-6, 0}, {0, 0}, {6, 0}});
  FillBox(1, 10, {{-8, -6}, {-4, -6}, {0, -6}, {4, -6}, {8, -6}, {0, 3}, {0, 8}});
  Feed({0.3f, 0.75f, 0.5f});  // u in [0.3, 1) picks box 2: here its first particle
  DisplacementMove();
  EXPECT_FLOAT_EQ(ensemble.position[1][0][0], -7.75f);
  EXPECT_FLOAT_EQ(ensemble.position[0][0][0], -6.0f);
  Feed({0.29f, 0.75f, 0.5f});  // the last particle of box 1
  DisplacementMove();
  EXPECT_FLOAT_EQ(ensemble.position[0][2][0], 6.25f);

  // With nothing to pick, the move has to return without touching a particle slot, whether one box
  // is in use or two.
  for (int boxes = 1; boxes <= 2; ++boxes) {
    ensemble.boxCount = boxes;
    FillBox(0, 5, {});
    FillBox(1, 5, {});
    Feed({0.99f, 0.5f, 0.5f, 0.5f});
    DisplacementMove();
    EXPECT_EQ(ensemble.particleCount[0] + ensemble.particleCount[1], 0);
  }
}

// A unit is 12 pixels, so half a unit moves the disk from column 320 to 326. The probes lie 5
// pixels right of the centre, on the rim: disks are drawn as outlines, and the old probe, now one
// pixel from the new centre, must therefore turn black.
TEST_F(EnsemboxMoves, AcceptedDisplacementRedrawsOnlyInParticleView) {
  FillBox(0, 8, {{0, 0}});
  for (int32_t view : {kParticleView, kPlotView}) {
    ensemble.displayMode = view;
    DrawConfiguration();
    const long before = testing::LitPixels();
    const int oldCentre = platform::GetPixel(320 + 5, 240);
    Feed({0.0f, 1.0f, 0.5f});  // half a unit to the right
    DisplacementMove();
    const int newCentre = platform::GetPixel(326 + 5, 240);
    if (view == kParticleView) {
      EXPECT_EQ(oldCentre, kWhite);
      EXPECT_EQ(platform::GetPixel(320 + 5, 240), kBlack);
      EXPECT_EQ(newCentre, kWhite);
    } else {
      // The particle has moved here too, but the plot must not pick up any trace of it.
      EXPECT_EQ(testing::LitPixels(), before);
    }
    // Puts the particle back so that the second view starts from the same place.
    ensemble.position[0][0][0] = 0;
  }
}

// The particle view redraws what each accepted move changed through the
// moves' hooks: with disks far apart the picture is the one drawn afresh.
TEST_F(EnsemboxMoves, AcceptedMovesLeaveThePictureOfTheirState) {
  // Each feed is chosen to make its move succeed. For the growing area, 0.7 adds 0.2 * 50 = 10 to
  // an area of 100 and the odds are about 5e-5, hence the tiny acceptance number.
  struct Case {
    const char* name;
    int boxes;
    float betaPressure, betaMu;
    std::vector<testing::Point> box1, box2;  // boxes of half-side 8 (area moves: 5)
    std::vector<float> feed;
    bool (*move)();
  } cases[] = {
      {"displacement", 1, 0, 0, {{0, 0}, {4, 4}}, {}, {0.0f, 1.0f, 0.5f}, DisplacementMove},
      {"area grows", 1, 1, 0, {{2, 1}}, {}, {0.7f, 0.00003f}, VolumeMove},
      {"area shrinks", 1, 1, 0, {{2, 1}}, {}, {0.0f}, VolumeMove},
      {"Gibbs areas: box 1 shrinks, box 2 grows",
       2,
       0,
       0,
       {{2, 1}},
       {{-2, 1}},
       {0.0f, 0.5f},
       VolumeMove},
      {"insertion", 1, 0, 10, {{-5, -5}}, {}, {0.6f, 0.9f, 0.9f}, TransferMove},
      {"deletion", 1, 0, -10, {{-5, -5}, {5, 5}}, {}, {0.4f, 0.9f}, TransferMove},
      {"Gibbs: box 2 gives one to box 1",
       2,
       0,
       0,
       {{-5, -5}},
       {{3, 3}, {-3, -3}},
       {0.6f, 0.0f, 0.9f, 0.9f},
       TransferMove},
  };
  auto picture = [] {
    std::vector<int> pixels;
    for (int y = 0; y < platform::kScreenHeight; ++y)
      for (int x = 0; x < platform::kScreenWidth; ++x) pixels.push_back(platform::GetPixel(x, y));
    return pixels;
  };
  for (const Case& c : cases) {
    ResetState();
    ensemble.boxCount = c.boxes;
    ensemble.betaPressure = c.betaPressure;
    ensemble.betaMu = c.betaMu;
    const double half = c.move == VolumeMove ? 5 : 8;
    const std::vector<testing::Point>* disks[kBoxCount] = {&c.box1, &c.box2};
    for (int b = 0; b < kBoxCount; ++b) {
      FillBox(b, half, {});
      for (const testing::Point& p : *disks[b]) {
        // The count goes up as the slot is taken, so the particles stay packed from index 0.
        float* slot = ensemble.position[b][ensemble.particleCount[b]++];
        slot[0] = p.x, slot[1] = p.y;
      }
    }
    DrawConfiguration();
    FeedRandom(c.feed.data(), static_cast<int>(c.feed.size()));
    // A refused move would leave the first picture untouched and the comparison below would pass
    // without testing anything.
    ASSERT_TRUE(c.move()) << c.name;
    // The pixels are copied out first, because the full redraw that follows overwrites the screen
    // they are compared with.
    const std::vector<int> redrawn = picture();
    DrawConfiguration();
    EXPECT_TRUE(redrawn == picture()) << c.name;
  }
}

// One number sets the area change of box 1, (u - 0.5) * dV, and with two boxes box 2 changes by
// the opposite amount. Too small an area is refused first, then overlaps, and only a negative
// exponent draws a second number. Contact is judged differently from a displacement: r2 = 1 after
// scaling is allowed here. For one particle going from 100 to 110 at beta*P = 1, the exponent is
// ln 1.1 - 10 = -9.9 and the odds 5e-5, between the two numbers fed.
TEST_F(EnsemboxMoves, AreaMoveRules) {
  struct Case {
    const char* name;
    int boxes;
    double half1, half2;
    std::vector<testing::Point> particles;  // of box 1
    float betaPressure, betaEpsilon, wellRange, areaChange;
    std::vector<float> feed;
    int taken;
    double newArea1;  // the old area when turned down
  } cases[] = {
      {"u = 0 shrinks box 1 by dV / 2", 1, 5, 5, {}, 1, 0, 2, 50, {0.0f}, 1, 75},
      {"Gibbs: box 1 gives 25 to box 2", 2, 5, 5, {}, 0, 0, 2, 50, {0.0f}, 1, 75},
      {"below area 4: refused before any pair", 1, 1.5, 1.5, {{0, 0}}, 0, 0, 2, 50, {0.38f}, 1, 9},
      {"Gibbs: box 2 below area 4 refuses the whole move",
       2,
       5,
       1.1,
       {},
       0,
       0,
       2,
       50,
       {0.52f},
       1,
       100},
      {"compression to r'2 = 1 exactly is allowed",
       1,
       4,
       4,
       {{0, 0}, {2, 0}},
       1,
       0,
       2,
       96,
       {0.0f},
       1,
       16},
      {"compression below r'2 = 1 is refused",
       1,
       4,
       4,
       {{0, 0}, {1.9f, 0}},
       1,
       0,
       2,
       96,
       {0.0f},
       1,
       64},
      {"d = 3.2 under S = 0.9 gains a bond",
       1,
       10,
       10,
       {{0, 0}, {3.2f, 0}},
       0,
       10,
       3,
       152,
       {0.0f},
       1,
       324},
      {"d = 2.9 under expansion loses its bond",
       1,
       9,
       9,
       {{0, 0}, {2.9f, 0}},
       0,
       10,
       3,
       152,
       {1.0f, 0.5f},
       2,
       324},
      {"one particle: P dA and ln term, draw accepts",
       1,
       5,
       5,
       {{0, 0}},
       1,
       0,
       2,
       50,
       {0.7f, 0.00003f},
       2,
       110},
      {"one particle: P dA and ln term, draw rejects",
       1,
       5,
       5,
       {{0, 0}},
       1,
       0,
       2,
       50,
       {0.7f, 0.0001f},
       2,
       100},
  };
  for (const Case& c : cases) {
    ResetState();
    ensemble.displayMode = kPlotView;
    ensemble.boxCount = c.boxes;
    ensemble.betaPressure = c.betaPressure;
    ensemble.betaEpsilon = c.betaEpsilon;
    ensemble.wellRange = c.wellRange;
    ensemble.maxAreaChange = c.areaChange;
    FillBox(0, c.half1, {});
    for (const testing::Point& p : c.particles) {
      const int n = ensemble.particleCount[0]++;
      ensemble.position[0][n][0] = p.x;
      ensemble.position[0][n][1] = p.y;
    }
    FillBox(1, c.half2, {});
    const double total = 4.0 * c.half1 * c.half1 + 4.0 * c.half2 * c.half2;
    FeedRandom(c.feed.data(), static_cast<int>(c.feed.size()));
    VolumeMove();
    EXPECT_EQ(RandomFeedTaken(), c.taken) << c.name;
    const double area1 = 4.0 * ensemble.halfSide[0] * ensemble.halfSide[0];
    EXPECT_NEAR(area1, c.newArea1, 1e-4 * c.newArea1) << c.name;
    if (c.boxes == 2) {
      // What one box gains the other loses, so the total area is an invariant of the two-box move.
      EXPECT_NEAR(area1 + 4.0 * ensemble.halfSide[1] * ensemble.halfSide[1], total, 1e-5 * total)
          << c.name;
    }
    // Particles keep their relative places, so coordinates scale with the side. The exact
    // comparison finds the refused moves: the half-sides of box 1 in the table are exact in
    // binary, and a refused move leaves the value as it was.
    if (!c.particles.empty() && area1 != 4.0 * c.half1 * c.half1) {
      const double s = std::sqrt(c.newArea1) / 2.0 / c.half1;
      const int last = static_cast<int>(c.particles.size()) - 1;
      EXPECT_NEAR(ensemble.position[0][last][0], c.particles[last].x * s, 1e-5) << c.name;
    }
  }
}

// A Lennard-Jones pair that the expansion carries across the cut-off (2.95 to
// 3.05 along x) loses its whole energy, as the displacement would see it:
// dU = -u(2.95) = +0.303 at beta-epsilon 50, and exp(a) = 0.79 with
// a = 2N ln S - dU - betaP dA. Counted at both lengths, dU would be 0.055 and
// the move accepted without a draw.
TEST_F(EnsemboxMoves, AreaMoveCountsThePairsWithinTheCutOffAtEachSize) {
  struct Case {
    float acceptance;
    bool accepted;
  } cases[] = {{0.9f, false}, {0.7f, true}};
  for (const Case& c : cases) {
    ResetState();
    ensemble.displayMode = kPlotView;
    ensemble.potentialKind = kLennardJones;
    ensemble.betaEpsilon = 50.0f;
    ensemble.betaPressure = 0.01f;
    ensemble.maxAreaChange = 27.6f;  // u = 0.75: the area grows from 100 to 106.9
    FillBox(0, 5, {{-1.475f, 0}, {1.475f, 0}});
    const double s = std::sqrt(106.9 / 100.0);
    const double lost = -LennardJonesEnergy(2.95 * 2.95, 50.0);
    const double a = 2 * 2 * std::log(s) - lost - 0.01 * 6.9;
    // These two checks guard the set-up itself: the pair must really cross the cut-off, and the
    // odds must fall between the two acceptance numbers, or the cases would no longer tell the two
    // ways of counting apart.
    ASSERT_GT(2.95 * s, kCutOff);
    ASSERT_NEAR(std::exp(a), 0.79, 0.01);
    Feed({0.75f, c.acceptance});
    VolumeMove();
    // The second number must be drawn in both cases. Counting the pair at both lengths would make
    // the exponent positive and take only the first.
    EXPECT_EQ(RandomFeedTaken(), 2) << c.acceptance;
    EXPECT_NEAR(4.0 * ensemble.halfSide[0] * ensemble.halfSide[0], c.accepted ? 106.9 : 100.0, 1e-3)
        << c.acceptance;
  }
}

// The first number gives the direction: below 0.5 a particle leaves box 1, otherwise one enters
// it. The limits on the counts are checked next, before anything else is drawn. A removal or an
// exchange then picks a particle, an insertion or an exchange draws x and y, and a negative
// exponent draws for acceptance. Inserting a sixth particle at beta*mu = 1.5 gives exp(1.5 - ln 6)
// = 0.75, so 0.8 rejects. From box 1 into the small box 2 the odds are 5 * 25 / (3 * 400) = 0.10,
// so 0.05 accepts.
TEST_F(EnsemboxMoves, TransferRules) {
  struct Case {
    const char* name;
    int boxes, n1, n2;
    float betaMu;
    std::vector<float> feed;
    int taken, newN1, newN2;  // newN2 only checked with two boxes
    double half2 = 10;        // half-side of box 2
  } cases[] = {
      {"one box, N = 1: deletion refused after the direction", 1, 1, 0, 0, {0.4f}, 1, 1, 0},
      {"one box, N = 1: insertion proceeds", 1, 1, 0, 2, {0.6f, 0.9f, 0.9f}, 3, 2, 0},
      {"one box, N = 1000: insertion refused", 1, 1000, 0, 2, {0.6f}, 1, 1000, 0},
      {"one box, N = 1000: deletion possible", 1, 1000, 0, 1, {0.4f, 0.5f}, 2, 999, 0},
      {"one box, N = 0: nothing to delete", 1, 0, 0, -5, {0.4f, 0.0f, 0.0f}, 1, 0, 0},
      {"one box, N = 0: insertion", 1, 0, 0, 0, {0.6f, 0.5f, 0.5f}, 3, 1, 0},
      {"one box, beta mu 2, N = 5: exponent 2 - ln 6 > 0", 1, 5, 0, 2, {0.6f, 0.9f, 0.9f}, 3, 6, 0},
      {"one box, beta mu 1.5, N = 5: exponent < 0 draws",
       1,
       5,
       0,
       1.5f,
       {0.6f, 0.9f, 0.9f, 0.8f},
       4,
       5,
       0},
      {"Gibbs, N1 = 1: box 1 keeps its last", 2, 1, 5, 0, {0.4f}, 1, 1, 5},
      {"Gibbs, N1 = 1: box 2 gives one to box 1", 2, 1, 5, 0, {0.6f, 0.0f, 0.9f, 0.9f}, 4, 2, 4},
      {"Gibbs, N2 = 1000: nothing goes into box 2", 2, 5, 1000, 0, {0.4f}, 1, 5, 1000},
      {"Gibbs, N2 = 0: nothing comes out of box 2", 2, 5, 0, 0, {0.6f}, 1, 5, 0},
      // Unequal boxes: the areas weigh the move, 2 * 400 / (6 * 25) > 1 into the larger one.
      {"Gibbs, small box 2 gives one to box 1",
       2,
       5,
       2,
       0,
       {0.6f, 0.0f, 0.9f, 0.9f, 0.5f},
       4,
       6,
       1,
       2.5},
      {"Gibbs, box 1 to a small box 2 is drawn for",
       2,
       5,
       2,
       0,
       {0.4f, 0.0f, 0.9f, 0.9f, 0.05f},
       5,
       4,
       3,
       2.5},
  };
  for (const Case& c : cases) {
    ResetState();
    ensemble.displayMode = kPlotView;
    ensemble.boxCount = c.boxes;
    ensemble.betaMu = c.betaMu;
    testing::LatticeBox(0, c.n1 == 1000 ? 20.0 : 10.0, c.n1);  // spacing 1.26 at 1000
    testing::LatticeBox(1, c.n2 == 1000 ? 20.0 : c.half2, c.n2);
    // Small sets are lined up on the diagonal from (-9.5, -9.5), clear of the landing point: 0.9
    // in a box of half-side 10 is 0.4 * 20 = 8, at least 2.5 away in x and y even across the
    // boundary.
    if (c.n1 <= 5)
      for (int i = 0; i < c.n1; ++i)
        ensemble.position[0][i][0] = ensemble.position[0][i][1] = -9.5f + i;
    FeedRandom(c.feed.data(), static_cast<int>(c.feed.size()));
    TransferMove();
    EXPECT_EQ(RandomFeedTaken(), c.taken) << c.name;
    EXPECT_EQ(ensemble.particleCount[0], c.newN1) << c.name;
    if (c.boxes == 2) {
      EXPECT_EQ(ensemble.particleCount[1], c.newN2) << c.name;
    }
  }
}

// The overlap is found once the position is known, so a high beta*mu cannot rescue the insertion
// and no fourth number is taken.
TEST_F(EnsemboxMoves, InsertionOntoAParticleAndDeletionFillsTheHole) {
  ensemble.betaMu = 5.0f;
  FillBox(0, 5, {{0, 0}, {3, 3}});
  Feed({0.6f, 0.55f, 0.5f});  // lands at (0.5, 0): inside the hard core
  TransferMove();
  EXPECT_EQ(RandomFeedTaken(), 3);
  EXPECT_EQ(ensemble.particleCount[0], 2);

  ensemble.betaMu = 0.0f;
  testing::LatticeBox(0, 10, 10);
  // Read before the move, since slot 9 is out of use once the count drops to 9.
  const float lastX = ensemble.position[0][9][0], lastY = ensemble.position[0][9][1];
  Feed({0.4f, 0.2f});  // deletion of particle 3: exponent ln 10 > 0
  TransferMove();
  EXPECT_EQ(RandomFeedTaken(), 2);
  EXPECT_EQ(ensemble.particleCount[0], 9);
  // The last particle moves into the freed slot, 0.2 * 10 = 2. This keeps the array packed without
  // shifting, but a particle's index does not stay its own across deletions.
  EXPECT_EQ(ensemble.position[0][2][0], lastX);
  EXPECT_EQ(ensemble.position[0][2][1], lastY);
}

// Runs long enough for the moves to meet every branch an empty box offers, such as a ratio with
// zero particles or zero area. Half-side -1/12 is what a set-up square of half-size 0 would give,
// by (half-size - 1) / 12.
TEST_F(EnsemboxMoves, EveryEnsembleRunsWithAnEmptyBox) {
  struct Case {
    int boxes;
    float betaPressure, betaMu;
    double
        halfSide;  // -1/12: a box without extent, which the set-up no longer makes, breaks no move
  } cases[] = {{1, 0, 0, -1.0 / 12}, {1, 1, 0, -1.0 / 12}, {1, 0, 1, -1.0 / 12},
               {2, 0, 0, -1.0 / 12}, {1, 1, 0, 5.0},       {1, 0, -2, 5.0},
               {2, 0, 0, 5.0}};
  for (const Case& c : cases) {
    ResetState();
    SetVideoMode(VideoMode::kVga16);
    FillBox(0, c.halfSide, {});
    RestartRun();
    ensemble.boxCount = c.boxes;
    ensemble.betaPressure = c.betaPressure;
    ensemble.betaMu = c.betaMu;
    // The same seed for each case makes a failure repeatable on its own.
    SeedRandom(3);
    for (int t = 0; t < 20000; ++t) RunMoves(Random01());  // particle view: moves and samples draw
    for (int b = 0; b < 2; ++b) {
      // Finiteness is what matters: a division by an empty count or area would stay in these
      // values as NaN or infinity.
      EXPECT_GE(ensemble.particleCount[b], 0);
      EXPECT_TRUE(std::isfinite(ensemble.halfSide[b]));
      EXPECT_TRUE(std::isfinite(ensemble.runningAverage[b]));
    }
    // Shows that samples were taken, so the averages checked above are not merely their start
    // values.
    EXPECT_GT(ensemble.sampleCount, 0.0);
    EXPECT_TRUE(std::isfinite(ensemble.plotTop) && std::isfinite(ensemble.plotBottom));
  }
}

// A single number selects by ranges that may overlap: area moves below 0.05 when there is pressure
// or a second box, displacements from 0.01 up to 0.2, transfers from 0.2 up to 0.95 with a
// reservoir or a second box, samples from 0.95. At 0.03 an area move and a displacement both run,
// which is why the shares add up to more than 100 %. Lower ends are included, upper ends are not.
TEST(EnsemboxMoveShares, SelectionOverU) {
  struct Case {
    int boxes;
    float betaPressure, betaMu;
    double u;
    bool volume, displacement, transfer, sample;
  } cases[] = {
      {1, 0, 0, 0.00, false, false, false, false},  // canonical: nothing below 0.01
      {1, 0, 0, 0.03, false, true, false, false},  {1, 0, 0, 0.5, false, false, false, false},
      {1, 1, 0, 0.00, true, false, false, false},  {1, 1, 0, 0.03, true, true, false, false},
      {1, 1, 0, 0.05, false, true, false, false},  {1, 1, 0, 0.199, false, true, false, false},
      {1, 0, 1, 0.20, false, false, true, false},  {1, 0, 1, 0.949, false, false, true, false},
      {1, 0, 1, 0.95, false, false, false, true},  {2, 0, 0, 0.03, true, true, false, false},
      {2, 0, 0, 0.5, false, false, true, false},   {2, 0, 0, 0.99, false, false, false, true},
  };
  for (const Case& c : cases) {
    ResetState();
    ensemble.boxCount = c.boxes;
    ensemble.betaPressure = c.betaPressure;
    ensemble.betaMu = c.betaMu;
    const MoveSelection s = SelectMoves(c.u);
    EXPECT_EQ(s.volume, c.volume) << c.u;
    EXPECT_EQ(s.displacement, c.displacement) << c.u;
    EXPECT_EQ(s.transfer, c.transfer) << c.u;
    EXPECT_EQ(s.sample, c.sample) << c.u;
  }
  // Over every value the generator can give, the shares are 5 %, 19 %, 75 % and 5 %.
  ResetState();
  ensemble.boxCount = 2;
  int counts[4] = {0, 0, 0, 0};
  for (int k = 0; k < kRandomResolution; ++k) {
    const MoveSelection s = SelectMoves(static_cast<float>(k) / kRandomResolution);
    counts[0] += s.volume, counts[1] += s.displacement, counts[2] += s.transfer,
        counts[3] += s.sample;
  }
  // With 32768 possible values the limits fall between steps. 0.05 * 32768 = 1638.4, so k = 0 to
  // 1638 select the area move, 1639 values; displacements take k = 328 to 6553, 6226 values.
  // Turning a < into a <= would not show here, only in the table above.
  EXPECT_EQ(counts[0], 1639);
  EXPECT_EQ(counts[1], 6226);
  EXPECT_EQ(counts[2], 24576);
  EXPECT_EQ(counts[3], 1638);
}

// Each number is a whole multiple of 1 / kRandomResolution in [0, 1), the same seed repeats the
// sequence, and a used-up feed falls back to the generator instead of failing or repeating.
TEST(EnsemboxRandom, ResolutionSeedAndFeed) {
  SeedRandom(7);
  float first[4];
  for (float& f : first) {
    f = Random01();
    EXPECT_GE(f, 0.0f);
    EXPECT_LT(f, 1.0f);
    EXPECT_EQ(f * kRandomResolution, std::floor(f * kRandomResolution));
  }
  SeedRandom(7);
  for (float f : first) EXPECT_EQ(Random01(), f);
  const float fed[2] = {0.25f, 0.75f};
  FeedRandom(fed, 2);
  EXPECT_EQ(Random01(), 0.25f);
  EXPECT_EQ(Random01(), 0.75f);
  EXPECT_EQ(RandomFeedTaken(), 2);
  const float after = Random01();  // the generator goes on
  EXPECT_GE(after, 0.0f);
  EXPECT_LT(after, 1.0f);
  FeedRandom(nullptr, 0);
}

// The acceptance number: on (0, 1] in steps of 2^-53, so that no draw accepts
// a move whatever its odds; its low bits are filled, not only the 15 of one draw.
TEST(EnsemboxRandom, AcceptanceNumberNeverZeroAtDoubleResolution) {
  SeedRandom(7);
  const double unit = std::ldexp(1.0, -53);
  double smallest = 1, sum = 0;
  uint64_t lowBits = 0;
  constexpr int kDraws = 200000;
  for (int k = 0; k < kDraws; ++k) {
    const double u = AcceptanceUniform();
    ASSERT_GT(u, 0.0);
    ASSERT_LE(u, 1.0);
    // Dividing by a power of two is exact, so a whole quotient proves that the number lies on the
    // 2^-53 grid.
    const double steps = u / unit;
    ASSERT_EQ(steps, std::floor(steps)) << u;
    // Collects every low bit seen set in some draw. One draw fills the top 15 of 53 bits, which
    // leaves 38 to be filled by the others.
    lowBits |=
        static_cast<uint64_t>(steps) & ((uint64_t{1} << 38) - 1);  // below 15 bits of resolution
    smallest = std::min(smallest, u);
    sum += u;
  }
  EXPECT_EQ(lowBits, (uint64_t{1} << 38) - 1) << "every bit below 2^-15 is used";
  EXPECT_LT(smallest, 1e-4);
  EXPECT_NEAR(sum / kDraws, 0.5, 0.003);
  // Made from draws of the one generator: four of them.
  SeedRandom(7);
  // One acceptance number must use up exactly four draws, as three would give only 45 bits. The
  // draw after it therefore equals the fifth of the same seed; a change in that number would shift
  // the whole random sequence of a seeded run.
  AcceptanceUniform();
  const float next = Random01();
  SeedRandom(7);
  for (int k = 0; k < 4; ++k) Random01();
  EXPECT_EQ(Random01(), next);
  // A fed value stands for a whole acceptance number.
  const float fed[1] = {0.375f};
  // This is why the feeds of the move tests hold one entry for acceptance and not four. 0.375 is
  // exact as a float, so it can be compared for equality as a double.
  FeedRandom(fed, 1);
  EXPECT_EQ(AcceptanceUniform(), 0.375);
  EXPECT_EQ(RandomFeedTaken(), 1);
  FeedRandom(nullptr, 0);
}

}  // namespace
}  // namespace ensembox
