// Main-loop iterations at full speed with and without the observables log
// (a row every 100 iterations), side by side: 49 hard disks under pressure,
// as in the worked experiment, and 300 square-well particles in the canonical
// ensemble.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <string>

#include "ensembox/engine/energy_scan.h"
#include "ensembox/engine/engine.h"
#include "ensembox/engine/random.h"
#include "ensembox/ensembox.h"
#include "ensembox/screens/log.h"
#include "ensembox/screens/picture.h"
#include "ensembox/screens/screens.h"
#include "platform/headless.h"
#include "platform/log.h"
#include "platform/platform.h"

namespace ensembox {
namespace {

const char* const kLogPath = "/tmp/ensembox_log_bench.csv";

void SetUpBox(int particles) {
  ResetState();
  SeedRandom(3);
  SetVideoMode(VideoMode::kVga16);
  ShowMovesInParticleView();
  const double halfSide = std::sqrt(particles / 0.3) / 2.0;
  ensemble.halfSide[0] = static_cast<float>(halfSide);
  int side = 1;
  while (side * side < particles) ++side;
  const double spacing = 2.0 * halfSide / side;
  for (int i = 0; i < particles; ++i) {
    ensemble.position[0][i][0] = static_cast<float>(-halfSide + spacing * (i % side + 0.5));
    ensemble.position[0][i][1] = static_cast<float>(-halfSide + spacing * (i / side + 0.5));
  }
  ensemble.particleCount[0] = static_cast<int16_t>(particles);
  if (particles < 100) {
    ensemble.betaPressure = 2.0f;
    ensemble.maxAreaChange = 5.0f;
    ensemble.maxDisplacement = 0.5f;
  } else {
    ensemble.betaEpsilon = 0.5f;
    ensemble.wellRange = 1.5f;
  }
  RestartRun();
  for (int i = 0; i < 200000; ++i) MainLoopIteration();  // settle (and compress) first
}

// Arguments: particles, log off (0) or on (1).
void BM_MainLoopLog(benchmark::State& bench) {
  std::string error;
  if (!platform::headless::LoadScript("tick 0.000001\nwait 2000000000\n", &error) ||
      !platform::OpenScreen("ensembox bench")) {
    bench.SkipWithError("no headless screen");
    return;
  }
  SetUpBox(static_cast<int>(bench.range(0)));
  if (bench.range(1) != 0 && !platform::OpenLog(kLogPath, "ensembox", kLogHeader, &error)) {
    bench.SkipWithError(error.c_str());
    return;
  }
  StartLog(3);
  try {
    for (auto _ : bench) MainLoopIteration();
  } catch (const platform::ProgramExit&) {
    bench.SkipWithError("the program ended");
  }
  platform::CloseLog();
  tally.logging = false;
  std::remove(kLogPath);
  std::remove((std::string(kLogPath) + platform::kLogMetaSuffix).c_str());
  bench.SetItemsProcessed(bench.iterations());
  platform::CloseScreen();
}
BENCHMARK(BM_MainLoopLog)
    ->ArgNames({"particles", "log"})
    ->ArgsProduct({{49, 300}, {0, 1}})
    ->MinTime(1.0);

// One row alone (49 disks under pressure), the price 100 iterations pay for the log.
void BM_LogRow(benchmark::State& bench) {
  std::string error;
  if (!platform::headless::LoadScript("tick 0.000001\nwait 2000000000\n", &error) ||
      !platform::OpenScreen("ensembox bench") ||
      !platform::OpenLog(kLogPath, "ensembox", kLogHeader, &error)) {
    bench.SkipWithError("no headless screen or log");
    return;
  }
  SetUpBox(49);
  platform::SetLogEvery(1);  // every row written, not thinned
  StartLog(3);
  for (auto _ : bench) LogSweep();
  platform::CloseLog();
  tally.logging = false;
  std::remove(kLogPath);
  std::remove((std::string(kLogPath) + platform::kLogMetaSuffix).c_str());
  platform::CloseScreen();
}
BENCHMARK(BM_LogRow);

}  // namespace
}  // namespace ensembox
