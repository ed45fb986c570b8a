// Monte Carlo sweeps and molecular-dynamics steps of a periodic gas, drawn on
// the headless device or run in quiet mode.
#include <benchmark/benchmark.h>

#include <cmath>
#include <string>

#include "bench/pace_pair.h"
#include "bench/partibox/gas_setup.h"
#include "partibox/engine/engine.h"
#include "partibox/screens/screens.h"
#include "platform/headless.h"
#include "platform/platform.h"
#include "promptio/services.h"

namespace {

using namespace partibox;

// A periodic gas of n atoms at the start-up's default side, T = 1, relaxed by
// a few quiet sweeps so that no two atoms overlap; then drawn or quiet.
bool SetUpGas(int n, bool draw, bool md) {
  partibox_bench::BuildRelaxedGas(n);
  if (md) partibox_bench::StartDynamics();
  std::string error;
  // A wait no benchmark outlasts: the steps that poll never use the script up.
  if (!platform::headless::LoadScript("wait 1000000000000000\n", &error)) return false;
  platform::SetStdoutEcho(false);
  if (!platform::OpenScreen("engine bench")) return false;
  if (draw) partibox_bench::DrawGas();
  return true;
}

template <bool md>
void RunSteps(benchmark::State& bench, bool draw) {
  const int n = static_cast<int>(bench.range(0));
  if (!SetUpGas(n, draw, md)) {
    bench.SkipWithError("no headless screen");
    return;
  }
  try {
    for (auto _ : bench) {
      if (md) {
        MolecularDynamicsStep();
      } else {
        MonteCarloSweep();
      }
      FoldIntoBox();
      view.trailOn = view.trailColour != 15;
    }
  } catch (const platform::ProgramExit&) {
    bench.SkipWithError("the failure panel waited for a key");
  }
  bench.counters[md ? "steps/s" : "sweeps/s"] =
      benchmark::Counter(double(bench.iterations()), benchmark::Counter::kIsRate);
}

void MonteCarloGas(benchmark::State& bench) { RunSteps<false>(bench, bench.range(1) != 0); }
void DynamicsGas(benchmark::State& bench) {
  SetDynamicsThreads(0);
  RunSteps<true>(bench, bench.range(1) != 0);
  bench.counters["threads"] = DynamicsThreadsUsed();
}
// MD steps on a fixed number of threads (one, drawn, for the browser's ratio).
void DynamicsThreads(benchmark::State& bench) {
  SetDynamicsThreads(static_cast<int>(bench.range(1)));
  RunSteps<true>(bench, bench.range(2) != 0);
  SetDynamicsThreads(0);
}
BENCHMARK(DynamicsThreads)
    ->ArgNames({"atoms", "threads", "draw"})
    ->ArgsProduct({{200, 1000}, {1, 2, 4, 8}, {0}})
    ->Args({1000, 1, 1})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// Arguments: atoms, drawing on (1) or quiet mode (0).
BENCHMARK(MonteCarloGas)
    ->ArgNames({"atoms", "draw"})
    ->ArgsProduct({{200, 1000}, {0, 1}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(DynamicsGas)
    ->ArgNames({"atoms", "draw"})
    ->ArgsProduct({{200, 1000}, {0, 1}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// The default gas of 64 atoms, drawn, at full speed: each step as the main
// loop makes it (a sweep or step, the fold, then the keys), with the program's
// poll and with the poll that skips the pace counter.
template <bool md>
void PacePair(benchmark::State& bench) {
  if (!SetUpGas(64, true, md)) {
    bench.SkipWithError("no headless screen");
    return;
  }
  try {
    static pace_pair::Snapshot<SimulationState, void (*)(uint64_t)> snapshot{&state, SeedRandom};
    pace_pair::Alternate(
        bench, 30, 1,
        [](auto poll) {
          if (md) {
            MolecularDynamicsStep();
          } else {
            MonteCarloSweep();
          }
          FoldIntoBox();
          if (pace_pair::KeyPoll<decltype(poll)::value>()) HandleKeys();
          view.trailOn = view.trailColour != 15;
        },
        [](long iteration) { snapshot.Save(iteration); }, [] { snapshot.Restore(); });
  } catch (const platform::ProgramExit&) {
    bench.SkipWithError("the failure panel waited for a key");
  }
}
void MonteCarloGasPacePair(benchmark::State& bench) { PacePair<false>(bench); }
void DynamicsGasPacePair(benchmark::State& bench) { PacePair<true>(bench); }
BENCHMARK(MonteCarloGasPacePair)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
BENCHMARK(DynamicsGasPacePair)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

}  // namespace

// The program's main() comes from the screens benchmarks of the same program.
