// Attempt rate with the real window open (run under Xvfb by run_under_xvfb.sh),
// and the two costs a poll can add there: taking in events and presenting.
// The benchmarks run as a program's body through platform::RunProgram, so the
// window works the way it does for the real programs.
#include <chrono>
#include <cstdio>

#include "bench/spinlat/attempts_benchmarks.h"

void OpenBenchScreen() {
  if (!platform::OpenScreen("spinlat bench")) {
    std::fprintf(stderr, "spinlat_window_bench: no window (is DISPLAY set?)\n");
    platform::EndProgram(1);
  }
}

namespace {

// Batches for about this long per timing round, so both loops below see the
// same mix of frames due and not due.
constexpr int kBatchesPerRound = 4096;

// The lattice alone in wall time, the window open and idle: the rate the
// polls are measured against. No poll, so no frame either.
void BM_WindowAttemptsNoPoll(benchmark::State& bench) {
  spinlat_bench::PrepareLattice();
  const long long presentsBefore = platform::internal::PresentCount();
  for (auto _ : bench) {
    for (int i = 0; i < kBatchesPerRound; ++i) spinlat::AttemptBatch();
  }
  bench.SetItemsProcessed(bench.iterations() * kBatchesPerRound * spinlat::kBatchAttempts);
  bench.counters["frames"] = static_cast<double>(platform::internal::PresentCount() - presentsBefore);
}
BENCHMARK(BM_WindowAttemptsNoPoll)->MinTime(1.0)->UseRealTime();

// The main loop at full speed: a batch, then one look at the keyboard, with
// the picture presented as the polls make it due.
void BM_WindowAttemptsPoll(benchmark::State& bench) {
  spinlat_bench::PrepareLattice();
  const long long presentsBefore = platform::internal::PresentCount();
  const auto start = std::chrono::steady_clock::now();
  for (auto _ : bench) {
    for (int i = 0; i < kBatchesPerRound; ++i) {
      spinlat::AttemptBatch();
      if (promptio::KeyPressed()) benchmark::DoNotOptimize(promptio::ReadKey());
    }
  }
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  bench.SetItemsProcessed(bench.iterations() * kBatchesPerRound * spinlat::kBatchAttempts);
  bench.counters["frames"] =
      static_cast<double>(platform::internal::PresentCount() - presentsBefore) / seconds;
}
BENCHMARK(BM_WindowAttemptsPoll)->MinTime(1.0)->UseRealTime();

// One picture handed to the window, as a poll does at most 60 times a second.
void BM_WindowPresent(benchmark::State& bench) {
  spinlat_bench::PrepareLattice();
  uint32_t palette[platform::kColourCount];
  for (int i = 0; i < platform::kColourCount; ++i) palette[i] = platform::PaletteRgb(i);
  for (auto _ : bench) platform::backend::Present(platform::Pixels(), palette);
}
BENCHMARK(BM_WindowPresent)->Unit(benchmark::kMicrosecond);

// Events taken in, as a poll does at most every few milliseconds.
void BM_WindowPumpEvents(benchmark::State& bench) {
  spinlat_bench::PrepareLattice();
  for (auto _ : bench) platform::backend::PumpEvents(0);
}
BENCHMARK(BM_WindowPumpEvents)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  return platform::RunProgram([]() {
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
  });
}
