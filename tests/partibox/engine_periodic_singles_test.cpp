// The single-precision nearest images of the browser's Monte Carlo energies
// against the double form: the same bits wherever they claim them, at the
// edges of their ranges and in cells of very different sides, and flags where
// the double form really differs.
#include <cmath>
#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

#include "engine_support.h"
#include "partibox/engine/laws.h"
#include "partibox/engine/monte_carlo_web.h"

namespace engine_test {
namespace {

using namespace partibox;

uint32_t Bits(float v) {
  uint32_t bits;
  std::memcpy(&bits, &v, sizeof bits);
  return bits;
}

// Separations at and around the edges of the single forms' ranges, and between them.
std::vector<float> Separations(float halfBox, std::mt19937& random) {
  const float low = halfBox * 0x1p-28f, twoHalf = 2 * halfBox;
  std::vector<float> values = {0.0f, low / 2, 3 * halfBox, halfBox / 3};
  for (float edge : {low, halfBox, twoHalf}) {
    float below = edge, above = edge;
    for (int k = 0; k < 3; ++k) {
      values.push_back(below);
      values.push_back(above);
      below = std::nextafter(below, 0.0f);
      above = std::nextafter(above, 1e38f);
    }
  }
  std::uniform_real_distribution<double> exponent(-45.0, 1.0);
  for (int k = 0; k < 60; ++k) {
    values.push_back(static_cast<float>(halfBox * std::exp2(exponent(random))));
  }
  return values;
}

TEST(PeriodicSingles, SameBitsAsTheDoubleFormWhereClaimed) {
  std::mt19937 random(2027);
  for (float halfBox : {38.729833f, 5.0f, 0.7f, 1e-20f, 3e25f}) {
    SCOPED_TRACE(testing::Message() << "halfBox " << halfBox);
    const std::vector<float> values = Separations(halfBox, random);
    int claimed = 0;
    for (float dx : values) {
      for (float dy : values) {
        for (float sx : {1.0f, -1.0f}) {
          bool exact;
          const float single = PeriodicSquareSingles(sx * dx, dy, halfBox, &exact);
          const float reference = SeparationSquareInline(kPeriodic, sx * dx, dy, 0, 0, halfBox);
          if (!exact) continue;
          ++claimed;
          ASSERT_EQ(Bits(single), Bits(reference)) << "dx " << sx * dx << " dy " << dy;
        }
      }
    }
    EXPECT_GT(claimed, 5000);
    // Positions in the cell, the separations rounded to single as the double form takes them.
    std::uniform_real_distribution<float> place(0.0f, 2 * halfBox);
    for (int k = 0; k < 20000; ++k) {
      const float x1 = place(random), y1 = place(random), x2 = place(random), y2 = place(random);
      bool exact;
      const float single = PeriodicSquareSingles(x1 - x2, y1 - y2, halfBox, &exact);
      if (exact) {
        ASSERT_EQ(Bits(single), Bits(SeparationSquareInline(kPeriodic, x1, y1, x2, y2, halfBox)));
      }
    }
  }
}

TEST(PeriodicSingles, FlagsWhatTheDoubleFormRoundsOtherwise) {
  const float halfBox = 38.729833f;
  bool exact;
  for (float d : {0.0f, halfBox * 0x1p-29f, 3 * halfBox, std::nanf("")}) {
    PeriodicSquareSingles(d, halfBox / 3, halfBox, &exact);
    EXPECT_FALSE(exact) << d;
    PeriodicSquareSingles(halfBox / 3, d, halfBox, &exact);
    EXPECT_FALSE(exact) << d;
  }
  // Below the range, h - a is no longer exact in double and the bits part:
  // the range is needed, not merely safe.
  int differ = 0;
  for (int k = 29; k < 45; ++k) {
    const float d = halfBox * std::exp2f(-k) * 1.2345f;
    const float single = PeriodicSquareSingles(d, d, halfBox, &exact);
    EXPECT_FALSE(exact);
    if (Bits(single) != Bits(SeparationSquareInline(kPeriodic, d, d, 0, 0, halfBox))) ++differ;
  }
  EXPECT_GT(differ, 0);
}

// The browser keeps one energy for each pair, written from either atom's side:
// the pair energy must have the same bits either way round, in every cell, at
// the awkward places (across the periodic side, half a cell apart and an ulp
// either side, on top of one another, subnormal positions).
TEST(PeriodicSingles, APairsEnergyHasTheSameBitsEitherWayRound) {
  const float halfBox = 38.729833f, side = 2 * halfBox;
  const float up = std::nextafter(halfBox, side), down = std::nextafter(halfBox, 0.0f);
  const float tiny = std::nextafter(0.0f, 1.0f);
  const struct {
    float x1, y1, x2, y2;
  } pairs[] = {
      {0.5f, 0.5f, side - 0.5f, side - 0.5f},  // across the side both ways
      {0.0f, 3.0f, halfBox, 3.0f},             // half a cell apart
      {0.0f, 3.0f, up, 3.0f},
      {0.0f, 3.0f, down, 3.0f},
      {1.0f, 1.0f, 1.0f, 1.0f},  // on top of one another
      {1.0f, 1.0f, std::nextafter(1.0f, 2.0f), 1.0f},
      {tiny, tiny, 0.0f, 3 * tiny},  // subnormal positions
      {12.345678f, 30.5f, 13.1f, 29.75f},
      {side, 0.0f, 0.0f, side},  // wall to wall
  };
  for (int boundary : {kHardWalls, kSlitPore, kPeriodic}) {
    for (const auto& p : pairs) {
      SCOPED_TRACE(testing::Message() << "boundary " << boundary << " (" << p.x1 << ", " << p.y1
                                      << ") (" << p.x2 << ", " << p.y2 << ")");
      const float ab =
          PairPotentialInline(SeparationSquareInline(boundary, p.x1, p.y1, p.x2, p.y2, halfBox));
      const float ba =
          PairPotentialInline(SeparationSquareInline(boundary, p.x2, p.y2, p.x1, p.y1, halfBox));
      EXPECT_EQ(Bits(ab), Bits(ba));
      if (boundary == kPeriodic) {
        bool exactAb, exactBa;
        const float sAb = PeriodicSquareSingles(p.x1 - p.x2, p.y1 - p.y2, halfBox, &exactAb);
        const float sBa = PeriodicSquareSingles(p.x2 - p.x1, p.y2 - p.y1, halfBox, &exactBa);
        EXPECT_EQ(exactAb, exactBa);
        if (exactAb) {
          EXPECT_EQ(Bits(sAb), Bits(sBa));
        }
      }
    }
  }
}

}  // namespace
}  // namespace engine_test
