// The whole program at full speed on the headless device, with and without
// the observables log (a row per block), side by side: the default 64-atom
// gas in a periodic cell by Monte Carlo, with every step a block (the most
// rows a run can make) and with the default block of one second.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

#include "partibox/engine/state.h"
#include "partibox/partibox.h"
#include "partibox/screens/log.h"
#include "platform/headless.h"
#include "platform/log.h"
#include "platform/options.h"
#include "platform/platform.h"

namespace {

constexpr int kSteps = 4000;  // steps of one run, one poll each
const char* const kLogPath = "/tmp/partibox_log_bench.csv";

// Arguments: sampling interval in seconds (0: a block per step), log off (0) or on (1).
void BM_ProgramLog(benchmark::State& bench) {
  const std::string sampling = bench.range(0) == 0 ? "0" : "1";
  const std::string script = "type Y\nline 0\nline 2\nline\nline\nline " + sampling + "\nwait " +
                             std::to_string(kSteps) + "\nkey Esc\ntype N\n";
  platform::CommandLine options;
  options.seedGiven = true;
  options.seed = 9;
  if (bench.range(1) != 0) options.logPath = kLogPath;
  for (auto _ : bench) {
    std::string error;
    if (!platform::headless::LoadScript(script, &error)) {
      bench.SkipWithError(error.c_str());
      return;
    }
    platform::SetStdoutEcho(false);
    if (partibox::Run(options) != 0) {
      bench.SkipWithError("the run did not end in order");
      return;
    }
  }
  std::remove(kLogPath);
  std::remove((std::string(kLogPath) + platform::kLogMetaSuffix).c_str());
  bench.counters["steps/s"] =
      benchmark::Counter(double(bench.iterations()) * kSteps, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_ProgramLog)
    ->ArgNames({"sampling", "log"})
    ->ArgsProduct({{0, 1}, {0, 1}})
    ->Unit(benchmark::kMillisecond)
    ->MinTime(1.0)
    ->UseRealTime();

// One row alone, the price a block pays for the log.
void BM_LogRow(benchmark::State& bench) {
  std::string why;
  if (!platform::OpenLog(kLogPath, "partibox", partibox::kLogHeader, &why)) {
    bench.SkipWithError(why.c_str());
    return;
  }
  partibox::state = partibox::SimulationState();
  partibox::state.atomCount = 64;
  partibox::state.boxSize = 19.595919f;
  partibox::state.temperature = 1.0f;
  partibox::state.blockAverage = 0.98765f;
  partibox::state.pressure = 0.1771f;
  partibox::state.pressureOn = true;
  partibox::state.acceptanceRatio = 0.7109375f;
  platform::SetLogEvery(1);  // every row written, not thinned
  partibox::StartLog(9);
  for (auto _ : bench) partibox::LogBlock();
  platform::CloseLog();
  std::remove(kLogPath);
  std::remove((std::string(kLogPath) + platform::kLogMetaSuffix).c_str());
}
BENCHMARK(BM_LogRow);

}  // namespace
