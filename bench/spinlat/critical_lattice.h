// The lattice every spinlat rate is measured on: L = 248, periodic, T = Tc,
// h = 0, equilibrated from a random start, drawn on the open screen. Shared
// by the native benchmarks and the browser's rate page.
#pragma once

#include "promptio/services.h"
#include "spinlat/engine/lattice.h"
#include "spinlat/screens/screens.h"
#include "spinlat/spinlat.h"

namespace spinlat_bench {

constexpr int kEdge = 248;
constexpr int kEquilibrationSweeps = 300;

inline void BuildCriticalLattice() {
  spinlat::ResetState();
  spinlat::SeedRandom(4242);
  spinlat::state.edge = kEdge;
  spinlat::state.boundaryCode = spinlat::kPeriodic;
  spinlat::state.temperature = spinlat::kCriticalTemperature;
  spinlat::state.field = 0.0f;
  spinlat::view.plusColour = 1;
  spinlat::view.minusColour = 14;
  for (int x = 0; x < kEdge; ++x) {
    for (int y = 0; y < kEdge; ++y) spinlat::Spin(x, y) = spinlat::RandomReal() < 0.5 ? 1 : -1;
  }
  spinlat::RefreshGhosts();
  promptio::InitGraph(spinlat::view.graphDriver, spinlat::view.graphMode, "");
  spinlat::ApplyParameters();
  spinlat::DrawLattice();
  const long batches =
      static_cast<long>(kEquilibrationSweeps) * kEdge * kEdge / spinlat::kBatchAttempts;
  for (long i = 0; i < batches; ++i) spinlat::AttemptBatch();
}

}  // namespace spinlat_bench
