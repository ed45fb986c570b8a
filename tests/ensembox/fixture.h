// Shared set-up of the ensembox tests: a headless screen and hand-made boxes.
#pragma once

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>

#include "ensembox/engine/energy_scan.h"
#include "ensembox/engine/engine.h"
#include "ensembox/engine/random.h"
#include "ensembox/engine/state.h"
#include "ensembox/ensembox.h"
#include "ensembox/screens/picture.h"
#include "ensembox/screens/screens.h"
#include "platform/headless.h"
#include "platform/platform.h"

namespace ensembox::testing {

struct Point {
  float x, y;
};

// A script that outlasts any test: polls never end the run.
constexpr const char* kEndlessScript = "wait 1000000000000\n";

// Fresh state and an open headless screen on a script (by default one that never runs out).
inline void FreshRun(const char* script = kEndlessScript) {
  std::string error;
  ASSERT_TRUE(platform::headless::LoadScript(script, &error)) << error;
  ASSERT_TRUE(platform::OpenScreen("ensembox test"));
  ResetState();
  SeedRandom(12345);
  SetVideoMode(VideoMode::kVga16);
  ShowMovesInParticleView();
}

// Box b gets this half-side and these particles.
inline void FillBox(int box, double halfSide, std::initializer_list<Point> points) {
  ensemble.halfSide[box] = static_cast<float>(halfSide);
  int n = 0;
  for (const Point& p : points) {
    ensemble.position[box][n][0] = p.x;
    ensemble.position[box][n][1] = p.y;
    ++n;
  }
  ensemble.particleCount[box] = static_cast<int16_t>(n);
}

// Square lattice of n particles filling box b of the given half-side.
inline void LatticeBox(int box, double halfSide, int n) {
  ensemble.halfSide[box] = static_cast<float>(halfSide);
  int side = 1;
  while (side * side < n) ++side;
  const double spacing = 2.0 * halfSide / side;
  for (int i = 0; i < n; ++i) {
    ensemble.position[box][i][0] = static_cast<float>(-halfSide + spacing * (i % side + 0.5));
    ensemble.position[box][i][1] = static_cast<float>(-halfSide + spacing * (i / side + 0.5));
  }
  ensemble.particleCount[box] = static_cast<int16_t>(n);
}

// Queues the characters of an answer and Enter.
inline void TypeAnswer(const std::string& text) {
  for (char c : text) platform::PushKey(static_cast<unsigned char>(c));
  platform::PushKey(platform::kKeyEnter);
}

// Count of screen pixels that are not black.
inline long LitPixels() {
  long lit = 0;
  for (int y = 0; y < platform::kScreenHeight; ++y)
    for (int x = 0; x < platform::kScreenWidth; ++x) lit += platform::GetPixel(x, y) != 0;
  return lit;
}

}  // namespace ensembox::testing
