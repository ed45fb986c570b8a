// The pair scan in ns a pair, the program's against the one-pair-at-a-time
// scan it replaced and against the quickest scan of the same bits known (both
// kept here, checked bit for bit), and whole sweeps of the canonical,
// isobaric, grand-canonical and Gibbs runs, in particle view and in plot view. For
// before and after in one run, build this file against the old sources too and
// alternate the two programs (bench/ensembox/compare.sh).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <cstring>

#include "bench/ensembox/run_setup.h"
#include "bench/ensembox/scan_reference.h"
#include "ensembox/engine/energy_scan.h"

namespace ensembox_bench {
namespace {

void RunScan(benchmark::State& bench, Scan scan) {
  static const bool same = OpenBenchScreen() && ScansAgree();
  if (!same) {
    bench.SkipWithError("the scans differ");
    return;
  }
  SetUpScanBox(static_cast<int32_t>(bench.range(0)));
  float total = 0.0f;
  for (auto _ : bench) {
    for (int i = 0; i < kScanParticles; ++i) {
      bool refused;
      total += scan(0, ensemble.position[0][i][0], ensemble.position[0][i][1], i, ScanKind::kOld,
                    &refused);
    }
  }
  benchmark::DoNotOptimize(total);
  const double pairs = static_cast<double>(bench.iterations()) * kScanParticles * kScanParticles;
  bench.counters["ns/pair"] =
      benchmark::Counter(pairs * 1e-9, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_PairScan(benchmark::State& bench) { RunScan(bench, ParticleEnergy); }
void BM_PairScanLimit(benchmark::State& bench) { RunScan(bench, LimitParticleEnergy); }

// The program's scan as a fraction of the quickest known, both timed in turns
// of one pass over the box so that the machine's load falls on both alike.
void BM_PairScanOfLimit(benchmark::State& bench) {
  static const bool same = OpenBenchScreen() && ScansAgree();
  if (!same) {
    bench.SkipWithError("the scans differ");
    return;
  }
  SetUpScanBox(static_cast<int32_t>(bench.range(0)));
  double seconds[2] = {0, 0};
  float total = 0.0f;
  for (auto _ : bench) {
    for (int which = 0; which < 2; ++which) {
      const Scan scan = which == 0 ? ParticleEnergy : LimitParticleEnergy;
      const auto start = std::chrono::steady_clock::now();
      for (int i = 0; i < kScanParticles; ++i) {
        bool refused;
        total += scan(0, ensemble.position[0][i][0], ensemble.position[0][i][1], i, ScanKind::kOld,
                      &refused);
      }
      seconds[which] +=
          std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
  }
  benchmark::DoNotOptimize(total);
  const double pairs = static_cast<double>(bench.iterations()) * kScanParticles * kScanParticles;
  bench.counters["ns/pair"] = seconds[0] / pairs * 1e9;
  bench.counters["limit_ns/pair"] = seconds[1] / pairs * 1e9;
  bench.counters["of_limit"] = seconds[1] / seconds[0];
}
void BM_PairScanBefore(benchmark::State& bench) { RunScan(bench, BeforeParticleEnergy); }
BENCHMARK(BM_PairScan)->ArgName("potential")->Arg(kSquareWell)->Arg(kLennardJones)->MinTime(0.5);
BENCHMARK(BM_PairScanLimit)
    ->ArgName("potential")
    ->Arg(kSquareWell)
    ->Arg(kLennardJones)
    ->MinTime(0.5);
BENCHMARK(BM_PairScanOfLimit)
    ->ArgName("potential")
    ->Arg(kSquareWell)
    ->Arg(kLennardJones)
    ->MinTime(0.5);
BENCHMARK(BM_PairScanBefore)
    ->ArgName("potential")
    ->Arg(kSquareWell)
    ->Arg(kLennardJones)
    ->MinTime(0.5);

// One sweep: as many main-loop iterations as the run set up particles in a box.
void BM_Sweep(benchmark::State& bench) {
  if (!OpenBenchScreen()) {
    bench.SkipWithError("no screen");
    return;
  }
  SetUpRun(static_cast<Ensemble>(bench.range(0)));
  if (bench.range(1) == kPlotView) EnterPlotView();
  try {
    for (auto _ : bench) {
      for (int i = 0; i < kParticles; ++i) MainLoopIteration();
    }
  } catch (const platform::ProgramExit&) {
    bench.SkipWithError("the program ended");
  }
  bench.counters["sweeps/s"] =
      benchmark::Counter(static_cast<double>(bench.iterations()), benchmark::Counter::kIsRate);
  platform::CloseScreen();
}
BENCHMARK(BM_Sweep)
    ->ArgNames({"ensemble", "view"})  // 0 canonical, 1 isobaric, 2 grand canonical, 3 Gibbs;
                                      // view 1 particles, 2 plot
    ->ArgsProduct({{kCanonical, kIsobaric, kGrandCanonical, kGibbs}, {kParticleView, kPlotView}})
    ->Unit(benchmark::kMillisecond)
    ->MinTime(1.0);

}  // namespace
}  // namespace ensembox_bench
