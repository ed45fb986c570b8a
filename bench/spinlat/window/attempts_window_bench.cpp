// Attempt rate with the real window open (run under Xvfb by run_under_xvfb.sh),
// and the two costs a poll can add there: taking in events and presenting.
// The benchmarks run as a program's body through platform::RunProgram, so the
// window works the way it does for the real programs.
#include <pthread.h>

#include <chrono>
#include <cstdio>
#include <ctime>

#include "bench/spinlat/attempts_benchmarks.h"
#include "platform/core/state.h"

void OpenBenchScreen() {
  if (!platform::OpenScreen("spinlat bench")) {
    std::fprintf(stderr, "spinlat_window_bench: no window (is DISPLAY set?)\n");
    platform::EndProgram(1);
  }
  platform::SetPace(platform::kFullSpeed);  // the lattice's own pace would hold the loops
}

namespace {

pthread_t videoThread;  // the main thread, where the window lives

// CPU seconds the video thread has used so far.
double VideoSeconds() {
  clockid_t clock;
  timespec used{};
  if (pthread_getcpuclockid(videoThread, &clock) != 0 || clock_gettime(clock, &used) != 0) return 0;
  return static_cast<double>(used.tv_sec) + used.tv_nsec * 1e-9;
}

// Batches for about this long per timing round, so both loops below see the
// same mix of frames due and not due.
constexpr int kBatchesPerRound = 4096;

// The lattice alone in wall time, the window open and idle: the rate the
// polls are measured against. No poll, so no frame either.
// "video_cpu": the video thread's CPU seconds per second of wall time.
void BM_WindowAttemptsNoPoll(benchmark::State& bench) {
  spinlat_bench::PrepareLattice();
  const long long presentsBefore = platform::internal::PresentCount();
  const double videoBefore = VideoSeconds();
  const auto start = std::chrono::steady_clock::now();
  for (auto _ : bench) {
    for (int i = 0; i < kBatchesPerRound; ++i) spinlat::AttemptBatch();
  }
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  bench.SetItemsProcessed(bench.iterations() * kBatchesPerRound * spinlat::kBatchAttempts);
  bench.counters["frames"] =
      static_cast<double>(platform::internal::PresentCount() - presentsBefore);
  bench.counters["video_cpu"] = (VideoSeconds() - videoBefore) / seconds;
}
BENCHMARK(BM_WindowAttemptsNoPoll)->MinTime(1.0)->UseRealTime();

// The main loop at full speed: a batch, then one look at the keyboard, with
// the picture presented as the polls make it due.
void BM_WindowAttemptsPoll(benchmark::State& bench) {
  spinlat_bench::PrepareLattice();
  const long long presentsBefore = platform::internal::PresentCount();
  const double videoBefore = VideoSeconds();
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
  bench.counters["video_cpu"] = (VideoSeconds() - videoBefore) / seconds;
}
BENCHMARK(BM_WindowAttemptsPoll)->MinTime(1.0)->UseRealTime();

// The poll's cost on a noisy machine: stretches of the main loop with and
// without polls alternate (their order turned every round), so a change of
// load falls on all of them. Each stretch lasts a few hundred ms, many frames,
// so the polled ones present at the usual rate. "cost_percent" is the attempt
// rate lost to the polls; "bare_cost_percent" the same for polls whose due
// frames are counted but never rendered or handed over (the poll's own part);
// "frames" counts presents per second of polled stretches.
void BM_WindowPollCost(benchmark::State& bench) {
  constexpr long kStretchBatches = 1L << 19;
  enum Kind { kPlain, kPolled, kBare, kKinds };
  spinlat_bench::PrepareLattice();
  using Clock = std::chrono::steady_clock;
  double seconds[kKinds] = {}, videoPolled = 0;
  long long presents = 0;
  long rounds = 0;
  auto stretch = [&](int kind) {
    const long long presentsBefore = platform::internal::PresentCount();
    const double videoBefore = VideoSeconds();
    platform::internal::pc.framesWanted = kind != kBare;
    const auto start = Clock::now();
    for (long i = 0; i < kStretchBatches; ++i) {
      spinlat::AttemptBatch();
      if (kind != kPlain && promptio::KeyPressed()) benchmark::DoNotOptimize(promptio::ReadKey());
    }
    seconds[kind] += std::chrono::duration<double>(Clock::now() - start).count();
    platform::internal::pc.framesWanted = true;
    if (kind == kPolled) {
      presents += platform::internal::PresentCount() - presentsBefore;
      videoPolled += VideoSeconds() - videoBefore;
    }
  };
  for (auto _ : bench) {
    for (int k = 0; k < kKinds; ++k) stretch(static_cast<int>((rounds + k) % kKinds));
    ++rounds;
  }
  const double attempts = static_cast<double>(rounds) * kStretchBatches * spinlat::kBatchAttempts;
  bench.SetItemsProcessed(static_cast<int64_t>(static_cast<double>(kKinds) * attempts));
  bench.counters["poll_rate"] = attempts / seconds[kPolled];
  bench.counters["plain_rate"] = attempts / seconds[kPlain];
  bench.counters["cost_percent"] = 100.0 * (1.0 - seconds[kPlain] / seconds[kPolled]);
  bench.counters["bare_cost_percent"] = 100.0 * (1.0 - seconds[kPlain] / seconds[kBare]);
  bench.counters["frames"] = static_cast<double>(presents) / seconds[kPolled];
  bench.counters["video_cpu"] = videoPolled / seconds[kPolled];
}
BENCHMARK(BM_WindowPollCost)->Iterations(6)->UseRealTime()->Unit(benchmark::kMillisecond);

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
  videoThread = pthread_self();
  return platform::RunProgram([]() {
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
  });
}
