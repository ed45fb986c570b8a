// Attempt-rate benchmarks of the lattice at L = 248, periodic, T = 2.269,
// h = 0, every accepted flip drawn. Included by the headless and the window
// benchmark programs; each defines OpenBenchScreen for its device.
#pragma once

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>

#include "bench/spinlat/critical_lattice.h"
#include "platform/backend.h"
#include "platform/platform.h"
#include "promptio/services.h"
#include "spinlat/engine/lattice.h"
#include "spinlat/screens/screens.h"

// Opens the device so that polls never end the run.
void OpenBenchScreen();

namespace spinlat_bench {

// A critical lattice, equilibrated once and then reused by every benchmark.
inline void PrepareLattice() {
  static bool prepared = false;
  if (!prepared) {
    OpenBenchScreen();
    BuildCriticalLattice();
    prepared = true;
  }
  if (platform::CurrentMode() != platform::Mode::graphics) {
    promptio::InitGraph(spinlat::view.graphDriver, spinlat::view.graphMode, "");
  }
}

inline long CountPlus() {
  long plus = 0;
  for (int x = 0; x < kEdge; ++x) {
    for (int y = 0; y < kEdge; ++y) plus += spinlat::Spin(x, y) == 1;
  }
  return plus;
}

// The main loop as it runs: a batch, then one look at the keyboard.
// "frames" counts the pictures presented per second of wall time.
inline void BM_AttemptsDrawnWithPoll(benchmark::State& bench) {
  PrepareLattice();
  const long long presentsBefore = platform::internal::PresentCount();
  const auto start = std::chrono::steady_clock::now();
  for (auto _ : bench) {
    spinlat::AttemptBatch();
    if (promptio::KeyPressed()) benchmark::DoNotOptimize(promptio::ReadKey());
  }
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  bench.SetItemsProcessed(bench.iterations() * spinlat::kBatchAttempts);
  bench.counters["frames"] =
      static_cast<double>(platform::internal::PresentCount() - presentsBefore) / seconds;
}
BENCHMARK(BM_AttemptsDrawnWithPoll)->MinTime(1.0)->UseRealTime();  // presents wait for the display

inline void BM_AttemptsDrawn(benchmark::State& bench) {
  PrepareLattice();
  for (auto _ : bench) spinlat::AttemptBatch();
  bench.SetItemsProcessed(bench.iterations() * spinlat::kBatchAttempts);
}
BENCHMARK(BM_AttemptsDrawn)->MinTime(1.0);

// Graphics closed: the engine alone, Bar returns at once.
inline void BM_AttemptsUndrawn(benchmark::State& bench) {
  PrepareLattice();
  promptio::CloseGraph();
  for (auto _ : bench) spinlat::AttemptBatch();
  bench.SetItemsProcessed(bench.iterations() * spinlat::kBatchAttempts);
}
BENCHMARK(BM_AttemptsUndrawn)->MinTime(1.0);

// Fraction of attempts accepted in the equilibrated critical lattice.
inline void BM_AcceptedFraction(benchmark::State& bench) {
  PrepareLattice();
  static int8_t before[spinlat::kArraySide][spinlat::kArraySide];
  long changes = 0, batches = 0;
  for (auto _ : bench) {
    std::memcpy(before, spinlat::state.spin, sizeof before);
    spinlat::AttemptBatch();
    for (int x = 1; x <= kEdge; ++x) {
      for (int y = 1; y <= kEdge; ++y) changes += before[x][y] != spinlat::state.spin[x][y];
    }
    ++batches;
  }
  bench.counters["accepted"] = static_cast<double>(changes) / (batches * spinlat::kBatchAttempts);
  bench.counters["plus"] = static_cast<double>(CountPlus()) / (kEdge * kEdge);
}
BENCHMARK(BM_AcceptedFraction)->Iterations(20000);

// One cell drawn, the cost every accepted flip pays.
inline void BM_DrawSpin(benchmark::State& bench) {
  PrepareLattice();
  int i = 0;
  for (auto _ : bench) {
    spinlat::DrawSpin(i & 127, (i >> 7) & 127, (i & 1) ? 1 : -1);
    ++i;
  }
  bench.SetItemsProcessed(bench.iterations());
}
BENCHMARK(BM_DrawSpin);

// One look at the keyboard, the cost every batch pays.
inline void BM_KeyPressed(benchmark::State& bench) {
  PrepareLattice();
  for (auto _ : bench) benchmark::DoNotOptimize(promptio::KeyPressed());
  bench.SetItemsProcessed(bench.iterations());
}
BENCHMARK(BM_KeyPressed);

}  // namespace spinlat_bench

namespace spinlat_bench {

// The platform's part of one drawn cell: a 2 x 2 bar straight into the picture.
inline void BM_PlatformFillBar(benchmark::State& bench) {
  PrepareLattice();
  int i = 0;
  for (auto _ : bench) {
    const int x = (i & 127) * 2, y = ((i >> 7) & 127) * 2;
    platform::FillBar(x, y, x + 1, y + 1, (i & 1) ? 1 : 14);
    ++i;
  }
  bench.SetItemsProcessed(bench.iterations());
}
BENCHMARK(BM_PlatformFillBar);

}  // namespace spinlat_bench
