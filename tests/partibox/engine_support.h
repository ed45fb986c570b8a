// Shared helpers of the engine tests: a small cell set up by hand, without
// screen, and the total energy of a configuration.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>
#include <string>

#include "partibox/engine/engine.h"
#include "partibox/engine/state.h"
#include "partibox/screens/screens.h"
#include "platform/headless.h"
#include "platform/platform.h"
#include "tests/common/run_script.h"

namespace engine_test {

// A fresh state with the program's failure panel: quiet (nothing drawn), repulsive walls of density
// D, the given side and boundary condition, atoms at the given positions.
inline void SetUpCell(int bc, float side, std::initializer_list<partibox::Vec2> atoms,
                      float density = 2.0f) {
  using namespace partibox;
  state = SimulationState();
  view = View();
  SetFailureHandler(ShowFailurePanel);
  view.quietMode = true;
  state.boundaryCondition = static_cast<uint8_t>(bc);
  state.boxSize = side;
  state.halfBox = side / 2;
  state.startBoxSize = side;
  state.wallStrength = static_cast<float>(3.14159265358979323846 * density);
  for (WallEntry& wall : state.wallTable) wall = {RepulsiveWallPotential, RepulsiveWallForce};
  state.atomCount = static_cast<int16_t>(atoms.size());
  int i = 0;
  for (const Vec2& a : atoms) state.atomPos[++i] = a;
  state.nvtMode = true;
  state.temperature = 1;
  view.trailOn = false;
}

// Potential energy: pairs at the nearest image along periodic axes, the walls
// that act and gravity.
inline double PotentialEnergy() {
  using namespace partibox;
  const SimulationState& s = state;
  const double side = s.boxSize;
  auto image = [side](double d) { return d - side * std::round(d / side); };
  double u = 0;
  for (int i = 1; i <= s.atomCount; ++i) {
    const double x = s.atomPos[i].x, y = s.atomPos[i].y;
    if (s.boundaryCondition <= 1) {
      u += s.wallTable[kYLowWall].potential(float(y)) +
           s.wallTable[kYHighWall].potential(float(side - y)) + s.gravity * y;
    }
    if (s.boundaryCondition == 0) {
      u += s.wallTable[kXLowWall].potential(float(x)) +
           s.wallTable[kXHighWall].potential(float(side - x));
    }
    for (int j = i + 1; j <= s.atomCount; ++j) {
      double dx = x - s.atomPos[j].x, dy = y - s.atomPos[j].y;
      if (s.boundaryCondition >= 1) dx = image(dx);
      if (s.boundaryCondition == 2) dy = image(dy);
      const double r2 = dx * dx + dy * dy;
      u += 1 / (r2 * r2 * r2 * r2) - 1 / (r2 * r2);
    }
  }
  return u;
}

// Runs f on the scripted device with `panels` Enter keys queued for the
// failure panel, then checks that exactly that many panels were shown.
template <typename F>
void ExpectPanels(int panels, F f, const char* name) {
  std::string script = "key";
  for (int k = 0; k < panels; ++k) script += " Enter";
  script += " z\n";
  std::string error;
  ASSERT_TRUE(platform::headless::LoadScript(script, &error)) << error;
  platform::SetStdoutEcho(false);
  ASSERT_TRUE(platform::OpenScreen("engine test"));
  f();
  EXPECT_EQ(platform::ReadKey(), 'z') << name << ": more or fewer panels than " << panels;
}

using test_common::TextRow;

inline double KineticEnergy() {
  double k = 0;
  for (int i = 1; i <= partibox::state.atomCount; ++i) {
    const partibox::Vec2& v = partibox::state.atomVel[i];
    k += 0.5 * (double(v.x) * v.x + double(v.y) * v.y);
  }
  return k;
}

// Mean and standard error of a series, from the scatter of 20 block means.
struct Estimate {
  double mean, error;
};
template <typename Series>
Estimate BlockEstimate(const Series& values) {
  const size_t blocks = 20, per = values.size() / blocks;
  double sum = 0, sum2 = 0;
  for (size_t b = 0; b < blocks; ++b) {
    double m = 0;
    for (size_t k = 0; k < per; ++k) m += values[b * per + k];
    m /= per;
    sum += m;
    sum2 += m * m;
  }
  const double mean = sum / blocks;
  const double variance = (sum2 / blocks - mean * mean) / (blocks - 1);
  return {mean, std::sqrt(variance > 0 ? variance : 0)};
}

}  // namespace engine_test
