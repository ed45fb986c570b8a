// The main loop at full speed with and without the observables log (a row
// per sweep), side by side: ordered lattices at the start-up's temperature,
// where few flips are drawn and a row weighs the most.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

#include "platform/log.h"
#include "platform/platform.h"
#include "promptio/services.h"
#include "spinlat/engine/lattice.h"
#include "spinlat/screens/screens.h"
#include "spinlat/spinlat.h"

// Opens the device so that polls never end the run (attempts_bench.cpp).
void OpenBenchScreen();

namespace {

constexpr float kStartTemperature = 1.666803f;
const char* const kLogPath = "/tmp/spinlat_log_bench.csv";

void PrepareLattice(int edge) {
  OpenBenchScreen();
  spinlat::ResetState();
  spinlat::SeedRandom(77);
  spinlat::state.edge = static_cast<int16_t>(edge);
  spinlat::state.boundaryCode = spinlat::kPeriodic;
  spinlat::state.temperature = kStartTemperature;
  spinlat::view.plusColour = 1;
  spinlat::view.minusColour = 14;
  for (int x = 0; x < edge; ++x) {
    for (int y = 0; y < edge; ++y) spinlat::Spin(x, y) = 1;
  }
  spinlat::RefreshGhosts();
  promptio::InitGraph(spinlat::view.graphDriver, spinlat::view.graphMode, "");
  spinlat::ApplyParameters();
  spinlat::DrawLattice();
  const long batches = 100L * edge * edge / spinlat::kBatchAttempts;
  for (long i = 0; i < batches; ++i) spinlat::AttemptBatch();
  spinlat::RecountSums();
}

// Arguments: lattice edge, log off (0) or on (1).
void BM_MainLoopLog(benchmark::State& bench) {
  const int edge = static_cast<int>(bench.range(0));
  const bool log = bench.range(1) != 0;
  PrepareLattice(edge);
  std::string why;
  if (log && !platform::OpenLog(kLogPath, "spinlat", spinlat::kLogHeader, &why)) {
    bench.SkipWithError(why.c_str());
    return;
  }
  spinlat::StartLog(77);
  for (auto _ : bench) {
    spinlat::AttemptBatch();
    spinlat::LogSweepIfDue();
    if (promptio::KeyPressed()) benchmark::DoNotOptimize(promptio::ReadKey());
  }
  platform::CloseLog();
  spinlat::state.nextLogRow = UINT64_MAX;
  std::remove(kLogPath);
  std::remove((std::string(kLogPath) + platform::kLogMetaSuffix).c_str());
  bench.SetItemsProcessed(bench.iterations() * spinlat::kBatchAttempts);
  bench.counters["sweeps/s"] = benchmark::Counter(
      double(bench.iterations()) * spinlat::kBatchAttempts / (double(edge) * edge),
      benchmark::Counter::kIsRate);
}
BENCHMARK(BM_MainLoopLog)
    ->ArgNames({"edge", "log"})
    ->ArgsProduct({{81, 248}, {0, 1}})
    ->MinTime(1.0);

// One row alone, the price a sweep pays for the log.
void BM_LogRow(benchmark::State& bench) {
  PrepareLattice(81);
  std::string why;
  if (!platform::OpenLog(kLogPath, "spinlat", spinlat::kLogHeader, &why)) {
    bench.SkipWithError(why.c_str());
    return;
  }
  platform::SetLogEvery(1);  // every row written, not thinned
  spinlat::StartLog(77);
  for (auto _ : bench) spinlat::LogSweep();
  platform::CloseLog();
  spinlat::state.nextLogRow = UINT64_MAX;
  std::remove(kLogPath);
  std::remove((std::string(kLogPath) + platform::kLogMetaSuffix).c_str());
}
BENCHMARK(BM_LogRow);

}  // namespace
