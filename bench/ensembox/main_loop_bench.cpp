// Main-loop iterations per second with 300 particles in each box, drawn on
// the headless device, the cost of the key poll alone and of the random draws.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <string>

#include "bench/pace_pair.h"
#include "ensembox/src/program.h"
#include "ensembox/src/services.h"
#include "ensembox/src/state.h"
#include "platform/headless.h"
#include "platform/platform.h"

namespace ensembox {
namespace {

constexpr int kParticles = 300;
constexpr double kDensity = 0.3;
constexpr float kHardDiskPressure = 0.517f;  // hard disks at density 0.3

enum Ensemble { kCanonical, kIsobaric, kGrandCanonical, kGibbs };

void FillLattice(int box, double halfSide) {
  ensemble.halfSide[box] = static_cast<float>(halfSide);
  int side = 1;
  while (side * side < kParticles) ++side;
  const double spacing = 2.0 * halfSide / side;
  for (int i = 0; i < kParticles; ++i) {
    ensemble.position[box][i][0] = static_cast<float>(-halfSide + spacing * (i % side + 0.5));
    ensemble.position[box][i][1] = static_cast<float>(-halfSide + spacing * (i / side + 0.5));
  }
  ensemble.particleCount[box] = kParticles;
}

// A headless screen whose script never runs out during a benchmark.
bool OpenBenchScreen() {
  std::string error;
  if (!platform::headless::LoadScript("tick 0.000001\nwait 2000000000\n", &error) ||
      !platform::OpenScreen("ensembox bench")) {
    std::fprintf(stderr, "ensembox bench: no headless screen: %s\n", error.c_str());
    return false;
  }
  return true;
}

void SetUpRun(Ensemble kind) {
  ResetState();
  SeedRandom(1);
  SetVideoMode(VideoMode::kVga16);
  const double halfSide = std::sqrt(kParticles / kDensity) / 2.0;
  FillLattice(0, halfSide);
  switch (kind) {
    case kCanonical:
      ensemble.betaEpsilon = 0.5f;
      ensemble.wellRange = 1.5f;
      break;
    case kIsobaric:
      ensemble.betaPressure = kHardDiskPressure;
      ensemble.maxAreaChange = 20.0f;
      break;
    case kGrandCanonical:
      ensemble.potentialKind = kLennardJones;  // beta-epsilon 0: free particles, N stays near 300
      ensemble.betaMu = static_cast<float>(std::log(static_cast<double>(kParticles)));
      break;
    case kGibbs:
      ensemble.boxCount = 2;
      ensemble.maxAreaChange = 20.0f;
      break;
  }
  RestartRun();  // box 2 a copy of box 1, everything drawn
}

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
          if (pace_pair::KeyPoll<decltype(poll)::value>()) HandleKey(GetKey());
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
  for (auto _ : state) benchmark::DoNotOptimize(KeyAvailable());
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
