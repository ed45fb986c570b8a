// Known values of the interaction laws and of the virial pressure.
#include <cmath>
#include <limits>

#include "engine_support.h"

namespace engine_test {
namespace {

using namespace partibox;

struct LawCase {
  const char* name;
  float (*law)(float);
  float argument;
  double expected;
};

TEST(Laws, KnownValues) {
  SetUpCell(2, 10, {});  // D = 2: wallStrength 6.2831853, L/2 = 5
  const float root2 = static_cast<float>(std::sqrt(2.0));
  const LawCase cases[] = {
      {"pair potential at r = 1", PairPotential, 1, 0},
      {"pair potential at its minimum", PairPotential, root2, -0.25},
      {"pair force at r = 1", PairForceFactor, 1, 4},
      {"pair force at the minimum", PairForceFactor, root2, 0},
      {"repulsive wall potential", RepulsiveWallPotential, 1, 2.3561945},
      {"repulsive wall force", RepulsiveWallForce, 1, 16.493361},
      {"attractive wall potential", AttractiveWallPotential, 1, -0.7853982},
      {"attractive wall force", AttractiveWallForce, 1, 7.0685835},
      {"attractive force at its minimum", AttractiveWallForce, std::pow(1.75f, 0.25f), 0},
      {"repulsive barrier on the wall", RepulsiveWallPotential, 0, 0},
      {"attractive barrier on the wall", AttractiveWallPotential, 0, 0},
      {"repulsive barrier outside", RepulsiveWallPotential, -0.1f, 1e29},
      {"attractive barrier outside", AttractiveWallPotential, -0.1f, 1e29},
      {"nearest image of 7", MinImageSquare, 7, 9},
      {"nearest image of -7", MinImageSquare, -7, 9},
      {"nearest image of 5", MinImageSquare, 5, 25},
      {"nearest image of 10", MinImageSquare, 10, 0},
      {"nearest image of 3", MinImageSquare, 3, 9},
  };
  for (const LawCase& c : cases) {
    const double tolerance = std::fabs(c.expected) * 1e-6 + 1e-6;
    EXPECT_NEAR(c.law(c.argument), c.expected, tolerance) << c.name;
  }
  // The quoted -0.18778 is rounded to five digits.
  EXPECT_NEAR(AttractiveWallPotential(std::pow(1.75f, 0.25f)), -0.18778 * state.wallStrength,
              0.000005 * state.wallStrength);
}

TEST(Laws, ExactEvaluationOrder) {
  // The intermediates rounded to single fix the last bits: a = 1/s^2 in single.
  const float s = 1.3f;
  const float a = static_cast<float>(1.0 / (double(s) * s));
  EXPECT_EQ(PairPotential(s), static_cast<float>(double(a) * a - a));
  const float t = static_cast<float>(double(s) * s);
  EXPECT_EQ(PairForceFactor(s), static_cast<float>((8.0 / t - 4) / s / t));
}

TEST(Laws, ZeroSeparationRepelsInfinitelyNeverNaN) {
  SetUpCell(0, 10, {});
  const float inf = std::numeric_limits<float>::infinity();
  // 0, and separations so small that 1/r^4 is no single.
  for (float s : {0.0f, 1e-20f, 1e-30f}) {
    EXPECT_EQ(PairPotential(s), inf) << s;
    EXPECT_EQ(PairForceFactor(s), inf) << s;
  }
  EXPECT_FALSE(std::isfinite(RepulsiveWallForce(0)));
}

struct PressureCase {
  const char* name;
  int bc;
  float side;
  std::initializer_list<Vec2> atoms;
  bool md;
  float temperature;  // T in MC, Tk in MD
  double expected;
};

TEST(VirialPressure, TwoDimensionalVirial) {
  const PressureCase cases[] = {
      {"one atom, periodic", 2, 10, {{3, 4}}, false, 1.5f, 1.5 / 100},
      {"one atom, periodic, MD", 2, 10, {{3, 4}}, true, 0.7f, 0.7 / 100},
      // W = 4 from the pair; P = (2 T + W / 2) / L^2.
      {"two atoms at distance 1", 2, 10, {{5, 5}, {6, 5}}, false, 1, 0.04},
      {"two atoms across the periodic side", 2, 10, {{0.4f, 5}, {9.4f, 5}}, false, 1, 0.04},
      // In the slit the y walls push too: 4 terms of 5 x RepulsiveWallForce(5).
      {"two atoms across the slit's side",
       1,
       10,
       {{0.4f, 5}, {9.4f, 5}},
       false,
       1,
       (2 + (4 + 4 * 5 * 16.493361 / 390625) / 2) / 100},
      // Four walls at distance 1, each 16.493361: W = 65.973446.
      {"one atom in a hard-wall cell", 0, 2, {{1, 1}}, false, 1, (1 + 32.986723) / 4},
      // Atoms on one spot push infinitely: P = +inf, not inf * 0.
      {"two atoms on one spot", 2, 10, {{5, 5}, {5, 5}}, false, 1, HUGE_VAL},
  };
  for (const PressureCase& c : cases) {
    SetUpCell(c.bc, c.side, c.atoms);
    state.mdMode = c.md;
    state.temperature = c.md ? 99 : c.temperature;
    state.kineticTemperature = c.md ? c.temperature : 99;
    VirialPressure();
    if (std::isinf(c.expected)) {
      EXPECT_EQ(state.pressure, c.expected) << c.name;
      continue;
    }
    EXPECT_NEAR(state.pressure, c.expected, 1e-6 * std::fabs(c.expected) + 1e-7) << c.name;
  }
}

}  // namespace
}  // namespace engine_test
