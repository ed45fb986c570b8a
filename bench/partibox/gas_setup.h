// The gas every partibox rate is measured on: n atoms in a periodic cell of
// the start-up's default side, T = 1, relaxed by quiet sweeps so that no two
// atoms overlap. Shared by the native benchmarks and the browser's rate page.
#pragma once

#include <cmath>

#include "partibox/engine/engine.h"
#include "partibox/screens/screens.h"
#include "promptio/services.h"

namespace partibox_bench {

inline void BuildRelaxedGas(int n) {
  using namespace partibox;
  state = SimulationState();
  SetFailureHandler(ShowFailurePanel);  // as the program does
  state.boundaryCondition = 2;
  state.atomCount = static_cast<int16_t>(n);
  state.boxSize = static_cast<float>(std::sqrt(6.0 * n));
  state.startBoxSize = state.boxSize;
  for (WallEntry& wall : state.wallTable) wall = {RepulsiveWallPotential, RepulsiveWallForce};
  SeedRandom(2024);
  BuildInitialConfiguration(0);
  state.nvtMode = true;
  state.displacementMode = 1;
  state.maxTemperature = 2.593743f;
  state.quietMode = true;
  for (int k = 0; k < 30; ++k) MonteCarloSweep();
}

// The gas drawn on the open screen, one circle per atom.
inline void DrawGas() {
  using namespace partibox;
  state.quietMode = false;
  promptio::InitGraph(state.graphDriver, state.graphMode, "");
  state.scaleY = static_cast<float>(479.0 / state.startBoxSize);
  state.scaleX = state.scaleY;
  state.atomRadius = static_cast<int16_t>(state.scaleX / 2);
  ComputePixelPositions();
  Redraw();
}

}  // namespace partibox_bench
