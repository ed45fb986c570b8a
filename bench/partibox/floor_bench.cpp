// The chain of one mover at a time: per trial move only the single-rounded
// sum of the pair changes with the n-1 other atoms, in index order, over
// energies computed beforehand. A sweep that sums one mover after the other
// cannot beat it; the grouped sweep, whose movers' sums run side by side, can
// and does. MonteCarloGas/draw:0 is measured against it.
#include <benchmark/benchmark.h>

#include <vector>

namespace {

void MonteCarloSumFloor(benchmark::State& bench) {
  const int n = static_cast<int>(bench.range(0));
  std::vector<float> trial(n + 1), old(n + 1);
  for (int j = 1; j <= n; ++j) {
    trial[j] = 0.001f * float(j % 17) - 0.004f;
    old[j] = 0.0007f * float(j % 13) - 0.003f;
  }
  float total = 0;
  for (auto _ : bench) {
    for (int i = 1; i <= n; ++i) {
      float change = total * 1e-30f;  // each move's sum starts after the last
      for (int j = 1; j < i; ++j) change = static_cast<float>(double(trial[j]) + change - old[j]);
      for (int j = i + 1; j <= n; ++j)
        change = static_cast<float>(double(trial[j]) + change - old[j]);
      total = change;
    }
    benchmark::DoNotOptimize(total);
  }
  bench.counters["sweeps/s"] =
      benchmark::Counter(double(bench.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(MonteCarloSumFloor)
    ->ArgName("atoms")
    ->Arg(200)
    ->Arg(1000)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace
