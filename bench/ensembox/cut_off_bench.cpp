// The cut-off tests alone, every particle against a box of 1000 at density
// 0.3: the vector part of the pair scan, in ns a pair.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>

#include "bench/ensembox/run_setup.h"
#include "ensembox/engine/cut_off_scan.h"

namespace ensembox_bench {
namespace {

// The cut-off tests alone, every particle against the whole box, in blocks.
void BM_CutOffTests(benchmark::State& bench) {
  SetUpScanBox(kSquareWell);
  uint64_t bits = 0;
  int32_t within[kWithinCapacity];
  for (auto _ : bench) {
    for (int i = 0; i < kScanParticles; ++i) {
      const float* p = ensemble.position[0][i];
      for (int begin = 0; begin < kScanParticles; begin += kScanBlock) {
        const int count = kScanParticles - begin < kScanBlock ? kScanParticles - begin : kScanBlock;
        bits += static_cast<uint64_t>(FindWithin(ensemble.position[0] + begin, count, p[0], p[1],
                                                 ensemble.halfSide[0], within));
      }
    }
  }
  benchmark::DoNotOptimize(bits);
  const double pairs = static_cast<double>(bench.iterations()) * kScanParticles * kScanParticles;
  bench.counters["ns/pair"] =
      benchmark::Counter(pairs * 1e-9, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  bench.counters["within"] = static_cast<double>(bits) / pairs;
}
BENCHMARK(BM_CutOffTests)->MinTime(0.5);

}  // namespace
}  // namespace ensembox_bench
