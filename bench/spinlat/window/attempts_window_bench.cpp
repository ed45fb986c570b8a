// Attempt rate with the real window open (run under Xvfb by run_under_xvfb.sh),
// and the two costs a poll can add there: taking in events and presenting.
#include <cstdio>
#include <cstdlib>

#include "bench/spinlat/attempts_benchmarks.h"

void OpenBenchScreen() {
  if (!platform::OpenScreen("spinlat bench")) {
    std::fprintf(stderr, "spinlat_window_bench: no window (is DISPLAY set?)\n");
    std::exit(1);
  }
}

namespace {

// One picture handed to the window, as a poll does at most 60 times a second.
void BM_WindowPresent(benchmark::State& bench) {
  spinlat_bench::PrepareLattice();
  uint32_t palette[platform::kColourCount];
  for (int i = 0; i < platform::kColourCount; ++i) palette[i] = platform::PaletteRgb(i);
  for (auto _ : bench) platform::backend::Present(platform::Pixels(), palette);
}
BENCHMARK(BM_WindowPresent)->Unit(benchmark::kMillisecond);

// Events taken in, as a poll does at most every few milliseconds.
void BM_WindowPumpEvents(benchmark::State& bench) {
  spinlat_bench::PrepareLattice();
  for (auto _ : bench) platform::backend::PumpEvents(0);
}
BENCHMARK(BM_WindowPumpEvents)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
