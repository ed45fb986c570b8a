// The limit of the grouped Monte Carlo sums: per group of four movers the
// single-rounded sums of their pair changes in index order, one lane for each
// outcome of the earlier movers (1 + 2 + 4 + 8), over energies computed
// beforehand, so only the sums' own work is left. Each lane is checked bit for
// bit against the chain of one mover at a time; MonteCarloGas/draw:0 is
// measured against it (it also computes the energies).
//
// Kept pair energies (the browser's store, 4 x 4 tiles, old energies read
// rather than computed) were tried natively with the same bits: 1.08x at
// N = 1000 and 1.11x at N = 200 (AVX-512, compare.sh, 5 rounds). An accepted
// move's row and column, about 2n stores, cost most of what the old energies'
// fill saves (1.27x were the old energies free), so they were left out.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>

#include "platform/kernel_copy.h"

namespace {

struct Energies {
  std::vector<double> trial[4], old[4];
};

// One-at-a-time chain of mover m over the atoms 1..n (its own atom skipped).
float Chain(const Energies &e, int m, int self, int n, float change) {
  for (int j = 1; j <= n; ++j) {
    if (j != self) change = static_cast<float>(e.trial[m][j] + change - e.old[m][j]);
  }
  return change;
}

// The four movers' lanes side by side; each mover skips its own atom.
__attribute__((target("avx512f,avx512bw,avx512dq,avx512vl,avx512cd"))) void GroupLanes(
    const Energies &e, int firstMover, int n, float start, float out[15]) {
  const double *t0 = e.trial[0].data(), *o0 = e.old[0].data();
  const double *t1 = e.trial[1].data(), *o1 = e.old[1].data();
  const double *t2 = e.trial[2].data(), *o2 = e.old[2].data();
  const double *t3 = e.trial[3].data(), *o3 = e.old[3].data();
  float c0 = start;
  __m128 c1 = _mm_set1_ps(start), c2 = _mm_set1_ps(start);
  __m256 c3 = _mm256_set1_ps(start);
  for (int j = 1; j <= n; ++j) {
    const int own = j - firstMover;  // 0..3 on a mover's own atom
    if (own != 0) c0 = static_cast<float>(t0[j] + c0 - o0[j]);
    if (own != 1) {
      c1 = _mm_cvtpd_ps(
          _mm_sub_pd(_mm_add_pd(_mm_set1_pd(t1[j]), _mm_cvtps_pd(c1)), _mm_set1_pd(o1[j])));
    }
    if (own != 2) {
      c2 = _mm256_cvtpd_ps(_mm256_sub_pd(_mm256_add_pd(_mm256_set1_pd(t2[j]), _mm256_cvtps_pd(c2)),
                                         _mm256_set1_pd(o2[j])));
    }
    if (own != 3) {
      c3 = _mm512_maskz_cvtpd_ps(
          0xff, _mm512_sub_pd(_mm512_add_pd(_mm512_set1_pd(t3[j]), _mm512_maskz_cvtps_pd(0xff, c3)),
                              _mm512_set1_pd(o3[j])));
    }
  }
  out[0] = c0;
  alignas(32) float lanes[8];
  _mm_store_ps(lanes, c1);
  std::memcpy(out + 1, lanes, 2 * sizeof(float));
  _mm_store_ps(lanes, c2);
  std::memcpy(out + 3, lanes, 4 * sizeof(float));
  _mm256_store_ps(lanes, c3);
  std::memcpy(out + 7, lanes, 8 * sizeof(float));
}

void MonteCarloLanesLimit(benchmark::State &bench) {
  if (platform::ChosenKernelCopy() != platform::KernelCopy::kAvx512) {
    bench.SkipWithError("the limit kernel is written for AVX-512");
    return;
  }
  const int n = static_cast<int>(bench.range(0));
  Energies e;
  for (int m = 0; m < 4; ++m) {
    e.trial[m].resize(n + 1);
    e.old[m].resize(n + 1);
    for (int j = 1; j <= n; ++j) {
      e.trial[m][j] = double(0.001f * float((j + 3 * m) % 17) - 0.004f);
      e.old[m][j] = double(0.0007f * float((j + 5 * m) % 13) - 0.003f);
    }
  }
  // Every lane of a mover holds its one-at-a-time chain.
  float lanes[15];
  GroupLanes(e, 5, n, 0.25f, lanes);
  const int firstLane[4] = {0, 1, 3, 7};
  for (int m = 0; m < 4; ++m) {
    const float want = Chain(e, m, 5 + m, n, 0.25f);
    for (int l = 0; l < (1 << m); ++l) {
      if (std::memcmp(&lanes[firstLane[m] + l], &want, sizeof want) != 0) {
        bench.SkipWithError("a lane differs from the chain");
        return;
      }
    }
  }
  float total = 0;
  for (auto _ : bench) {
    for (int first = 1; first <= n; first += 4) {
      GroupLanes(e, first, n, total * 1e-30f, lanes);
      total = lanes[14];
    }
    benchmark::DoNotOptimize(total);
  }
  bench.counters["sweeps/s"] =
      benchmark::Counter(double(bench.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(MonteCarloLanesLimit)
    ->ArgName("atoms")
    ->Arg(200)
    ->Arg(1000)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace
#endif
