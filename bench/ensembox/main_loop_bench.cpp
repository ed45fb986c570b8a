// Main-loop iterations per second with 300 particles in each box, drawn on
// the headless device, the cost of the key poll alone and of the random draws.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <string>

#include "bench/ensembox/run_setup.h"
#include "bench/pace_pair.h"
#include "ensembox/engine/energy_scan.h"
#include "ensembox/engine/engine.h"
#include "ensembox/engine/random.h"
#include "ensembox/engine/state.h"
#include "ensembox/ensembox.h"
#include "ensembox/screens/picture.h"
#include "ensembox/screens/screens.h"
#include "platform/headless.h"
#include "platform/platform.h"

namespace ensembox {
namespace {

using namespace ensembox_bench;

void BM_MainLoopIteration(benchmark::State& state) {
  if (!OpenBenchScreen()) {
    state.SkipWithError("no screen");
    return;
  }
  SetUpRun(static_cast<Ensemble>(state.range(0)));
  try {
    for (auto _ : state) MainLoopIteration();
  } catch (const platform::ProgramExit&) {
    state.SkipWithError("the program ended");
  }
  state.SetItemsProcessed(state.iterations());
  state.counters["N1"] = ensemble.particleCount[0];
  state.counters["N2"] = ensemble.boxCount == 2 ? ensemble.particleCount[1] : 0;
  platform::CloseScreen();
}
BENCHMARK(BM_MainLoopIteration)
    ->ArgName("ensemble")  // 0 canonical, 1 isothermal-isobaric, 2 grand canonical, 3 Gibbs
    ->DenseRange(kCanonical, kGibbs)
    ->MinTime(1.0);

// Main-loop iterations at full speed as MainLoopIteration makes them, with
// the program's poll and with the poll that skips the pace counter.
void BM_MainLoopPacePair(benchmark::State& state) {
  if (!OpenBenchScreen()) {
    state.SkipWithError("no screen");
    return;
  }
  SetUpRun(static_cast<Ensemble>(state.range(0)));
  try {
    static pace_pair::Snapshot<EnsembleState, void (*)(uint64_t)> snapshot{
        &ensemble, [](uint64_t seed) { SeedRandom(static_cast<uint32_t>(seed)); }};
    pace_pair::Alternate(
        state, 3000, 1,
        [](auto poll) {
          if (RunMoves(Random01())) return;
          if (pace_pair::KeyPoll<decltype(poll)::value>()) HandleKey(platform::ReadKey());
        },
        [](long iteration) { snapshot.Save(iteration); }, [] { snapshot.Restore(); });
  } catch (const platform::ProgramExit&) {
    state.SkipWithError("the program ended");
  }
  platform::CloseScreen();
}
BENCHMARK(BM_MainLoopPacePair)
    ->ArgName("ensemble")  // 0 canonical, 1 isothermal-isobaric, 2 grand canonical, 3 Gibbs
    ->DenseRange(kCanonical, kGibbs)
    ->Unit(benchmark::kMillisecond)
    ->MinTime(2.0);

void BM_KeyPoll(benchmark::State& state) {
  if (!OpenBenchScreen()) {
    state.SkipWithError("no screen");
    return;
  }
  SetUpRun(kCanonical);
  for (auto _ : state) benchmark::DoNotOptimize(platform::KeyPressed());
  state.SetItemsProcessed(state.iterations());
  platform::CloseScreen();
}
BENCHMARK(BM_KeyPoll)->MinTime(1.0);

// One 15-bit draw (which move, which particle) against one acceptance number.
void BM_RandomDraw(benchmark::State& state) {
  SeedRandom(1);
  double sum = 0;
  if (state.range(0) == 0) {
    for (auto _ : state) sum += Random01();
  } else {
    for (auto _ : state) sum += AcceptanceUniform();
  }
  benchmark::DoNotOptimize(sum);
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_RandomDraw)->ArgName("acceptance")->DenseRange(0, 1)->MinTime(0.5);

}  // namespace
}  // namespace ensembox

BENCHMARK_MAIN();
