// The gas every partibox rate is measured on: n atoms in a periodic cell of
// the start-up's default side, T = 1, relaxed by quiet sweeps so that no two
// atoms overlap. Shared by the native benchmarks and the browser's rate page.
#pragma once

#include <cmath>
#include <cstdint>
#include <cstring>

#include "partibox/engine/engine.h"
#include "partibox/screens/screens.h"
#include "promptio/services.h"

namespace partibox_bench {

inline void BuildRelaxedGas(int n) {
  using namespace partibox;
  state = SimulationState();
  view = View();
  SetFailureHandler(ShowFailurePanel);  // as the program does
  SetMoveHandler(RedrawMovedAtom);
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
  SetQuietMode(true);
  for (int k = 0; k < 30; ++k) MonteCarloSweep();
}

// Molecular dynamics of the gas from velocities of variance T, at a time step
// short enough for the relaxed gas.
inline void StartDynamics() {
  using namespace partibox;
  state.mdMode = true;
  state.timeStep = 0.005f;
  const double scale = std::sqrt(2.0 * state.temperature);
  for (int i = 1; i <= state.atomCount; ++i) {
    for (float* v : {&state.atomVel[i].x, &state.atomVel[i].y}) {
      *v = static_cast<float>(
          (Random01() - Random01() + Random01() - Random01() + Random01() - Random01()) * scale);
    }
  }
}

// The bits of a relaxed gas of 203 atoms after 3 MC sweeps and 20 MD steps
// (quiet) in each boundary condition (walls of density 2 where they act),
// FNV-1a over every position and velocity. The browser's engine must give the
// native value.
inline uint64_t DynamicsFingerprint() {
  using namespace partibox;
  uint64_t hash = 0xcbf29ce484222325u;
  for (int bc : {2, 1, 0}) {
    BuildRelaxedGas(203);
    SetFailureHandler(nullptr);
    state.boundaryCondition = static_cast<uint8_t>(bc);
    state.wallStrength = 6.2831855f;
    for (int sweep = 0; sweep < 3; ++sweep) {
      MonteCarloSweep();
      FoldIntoBox();
    }
    StartDynamics();
    for (int step = 0; step < 20; ++step) {
      MolecularDynamicsStep();
      FoldIntoBox();
    }
    for (int i = 1; i <= state.atomCount; ++i) {
      for (float v :
           {state.atomPos[i].x, state.atomPos[i].y, state.atomVel[i].x, state.atomVel[i].y}) {
        uint32_t bits;
        std::memcpy(&bits, &v, sizeof bits);
        hash = (hash ^ bits) * 0x100000001b3u;
      }
    }
  }
  return hash;
}
// DynamicsFingerprint() of the native build (the engine before the row sums gave it too).
constexpr uint64_t nativeDynamicsFingerprint = 16680203780192157206u;

// The gas drawn on the open screen, one circle per atom.
inline void DrawGas() {
  using namespace partibox;
  SetQuietMode(false);
  promptio::InitGraph(view.graphDriver, view.graphMode, "");
  view.scaleY = static_cast<float>(479.0 / state.startBoxSize);
  view.scaleX = view.scaleY;
  view.atomRadius = static_cast<int16_t>(view.scaleX / 2);
  ComputePixelPositions();
  Redraw();
}

}  // namespace partibox_bench
