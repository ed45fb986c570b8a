// Costs of the virtual PC in a real SDL window (needs a display, e.g. Xvfb):
// an idle poll, and how often a program that draws all the time is presented.
// The benchmarks run as a program's body through platform::RunProgram, so a
// present costs them what it costs a program: the hand-over of the picture.
#include <benchmark/benchmark.h>

#include "platform/backend.h"
#include "platform/platform.h"

namespace {

bool OpenWindow(benchmark::State& state) {
  if (platform::OpenScreen("platform_sdl_bench")) return true;
  state.SkipWithError("no display for a window");
  return false;
}

void BM_KeyPressedIdleWindow(benchmark::State& state) {
  if (!OpenWindow(state)) return;
  platform::SetMode(platform::Mode::graphics);
  for (int i = 0; i < 100; ++i) platform::KeyPressed();  // the first present is behind us
  for (auto _ : state) benchmark::DoNotOptimize(platform::KeyPressed());
}
BENCHMARK(BM_KeyPressedIdleWindow);

// Draws a pixel and polls, as fast as it can, for one second of wall time.
void BM_PresentRateDrawingFlatOut(benchmark::State& state) {
  if (!OpenWindow(state)) return;
  platform::SetMode(platform::Mode::graphics);
  double rate = 0, pollNs = 0;
  for (auto _ : state) {
    const long long before = platform::internal::PresentCount();
    const double start = platform::MonotonicSeconds();
    long long polls = 0;
    while (platform::MonotonicSeconds() - start < 1.0) {
      platform::PutPixel(static_cast<int>(polls % 640), static_cast<int>(polls / 640 % 480),
                         static_cast<int>(polls % 15 + 1));
      platform::KeyPressed();
      ++polls;
    }
    const double elapsed = platform::MonotonicSeconds() - start;
    rate = (platform::internal::PresentCount() - before) / elapsed;
    pollNs = elapsed * 1e9 / polls;
  }
  state.counters["presents_per_second"] = rate;
  state.counters["ns_per_draw_and_poll"] = pollNs;
}
BENCHMARK(BM_PresentRateDrawingFlatOut)->Unit(benchmark::kMillisecond)->Iterations(1);

// What one present costs the program: the picture handed to the video thread,
// which converts, scales and shows it meanwhile.
void BM_PresentOneFrame(benchmark::State& state) {
  if (!OpenWindow(state)) return;
  static uint8_t frame[platform::kScreenWidth * platform::kScreenHeight];
  uint32_t palette[platform::kColourCount];
  for (int i = 0; i < platform::kColourCount; ++i) palette[i] = platform::PaletteRgb(i);
  for (auto _ : state) platform::backend::Present(frame, palette);
}
BENCHMARK(BM_PresentOneFrame)->Unit(benchmark::kMicrosecond);

// The same, with every pixel changed since the previous present.
void BM_PresentChangedFrame(benchmark::State& state) {
  if (!OpenWindow(state)) return;
  static uint8_t frames[2][platform::kScreenWidth * platform::kScreenHeight];
  for (int i = 0; i < platform::kScreenWidth * platform::kScreenHeight; ++i) {
    frames[0][i] = static_cast<uint8_t>(i % 16);
    frames[1][i] = static_cast<uint8_t>((i + 1) % 16);
  }
  uint32_t palette[platform::kColourCount];
  for (int i = 0; i < platform::kColourCount; ++i) palette[i] = platform::PaletteRgb(i);
  int n = 0;
  for (auto _ : state) platform::backend::Present(frames[n++ & 1], palette);
}
BENCHMARK(BM_PresentChangedFrame)->Unit(benchmark::kMicrosecond);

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
