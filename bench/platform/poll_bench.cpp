// Costs of the virtual PC on the headless device: an idle poll, drawing
// circles, and how often a program that draws all the time gets presented.
#include <benchmark/benchmark.h>

#include <string>

#include "platform/backend.h"
#include "platform/headless.h"
#include "platform/platform.h"

namespace {

void Start(const char* script) {
  std::string error;
  if (!platform::headless::LoadScript(script, &error)) std::abort();
  platform::SetStdoutEcho(false);
}

void BM_KeyPressedIdleHeadless(benchmark::State& state) {
  Start("wait 1000000000000000");
  for (auto _ : state) benchmark::DoNotOptimize(platform::KeyPressed());
}
BENCHMARK(BM_KeyPressedIdleHeadless);

// 1000 circles of radius 11 spread over the screen, as a full frame of atoms.
void BM_ThousandCircles(benchmark::State& state) {
  Start("");
  platform::SetMode(platform::Mode::graphics);
  for (auto _ : state) {
    for (int i = 0; i < 1000; ++i) {
      platform::DrawCircle(12 + (i * 37) % 616, 12 + (i * 53) % 456, 11, 1 + i % 15);
    }
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * 1000);
}
BENCHMARK(BM_ThousandCircles)->Unit(benchmark::kMicrosecond);

// A program that draws at every poll for 100 virtual seconds (tick 1 ms):
// the presents it gets per virtual second.
void BM_PresentRateVirtualClock(benchmark::State& state) {
  double rate = 0;
  for (auto _ : state) {
    Start("wait 1000000000000000");
    platform::SetMode(platform::Mode::graphics);
    const long long before = platform::internal::PresentCount();
    const double start = platform::MonotonicSeconds();
    for (int poll = 0; poll < 100000; ++poll) {
      platform::PutPixel(poll % 640, poll % 480, poll % 16);
      platform::KeyPressed();
    }
    rate = (platform::internal::PresentCount() - before) / (platform::MonotonicSeconds() - start);
  }
  state.counters["presents_per_second"] = rate;
}
BENCHMARK(BM_PresentRateVirtualClock)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
