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

}  // namespace
}  // namespace engine_test
