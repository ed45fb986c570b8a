// The limit of molecular dynamics' pair forces on one thread: a step's forces
// against the quickest forces of the same bits known, which compute each
// pair's factor (its three divisions) once for both its rows, then sum each
// row in order over the kept factors, the separations, their nearest images
// and t = s*s in single precision as the AVX-512 copy has them (the periodic
// gas only). Checked bit for bit against every kernel copy the CPU runs and
// against the step's own forces.
#include <benchmark/benchmark.h>

#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <vector>

#include "bench/partibox/gas_setup.h"
#include "partibox/engine/engine.h"
#include "partibox/engine/pair_forces.h"
#include "platform/kernel_copy.h"

namespace {

using namespace partibox;

#define LIMIT_WIDEN(v) _mm512_maskz_cvtps_pd(0xff, v)
#define LIMIT_NARROW(v) _mm512_maskz_cvtpd_ps(0xff, v)
#define LIMIT_TARGET [[gnu::target("avx512f,avx512bw,avx512dq,avx512vl,avx512cd")]]

// The nearest image of eight singles; the sign of d + half rounded to single
// is that of the exact sum.
LIMIT_TARGET inline __m256 Image(__m256 d, __m256 half, __m256 whole) {
  d = _mm256_mask_sub_ps(d, _mm256_cmp_ps_mask(d, half, _CMP_GT_OQ), d, whole);
  return _mm256_mask_add_ps(
      d, _mm256_cmp_ps_mask(_mm256_add_ps(d, half), _mm256_setzero_ps(), _CMP_LT_OQ), d, whole);
}

// The pair factors of a step, each pair's computed once: factor[b][j][l] for
// row 1 + 8 b + l and column j, the same for (i, j) and (j, i), since both
// rows see the separation x_lower - x_higher.
struct Factors {
  int n = 0;
  std::vector<float> values;
  float* at(int block, int j) { return values.data() + (size_t(block) * (n + 8) + j) * 8; }
};

// The factors of every pair i < j: eight rows against a tile of eight
// columns, kept for the rows and, transposed, for the columns.
LIMIT_TARGET void FillFactors(int n, float side, const Vec2* pos, Factors& f) {
  const int blocks = (n + 7) / 8;
  f.n = n;
  f.values.resize(size_t(blocks) * (n + 8) * 8);
  const __m256 half = _mm256_set1_ps(side * 0.5f), whole = _mm256_set1_ps(side);
  const __m512d eight = _mm512_set1_pd(8.0), four = _mm512_set1_pd(4.0);
  for (int b = 0; b < blocks; ++b) {
    const int first = 1 + 8 * b;
    alignas(32) float xs[8], ys[8];
    for (int l = 0; l < 8; ++l) {
      const int i = std::min(first + l, n);
      xs[l] = pos[i].x;
      ys[l] = pos[i].y;
    }
    const __m256 xi = _mm256_load_ps(xs), yi = _mm256_load_ps(ys);
    for (int c = b; c < blocks; ++c) {
      alignas(32) float tile[8][8] = {};
      const int columns = std::min(8, n - 8 * c);
      for (int k = 0; k < columns; ++k) {
        const int j = 1 + 8 * c + k;
        const __m256 dx = Image(_mm256_sub_ps(xi, _mm256_set1_ps(pos[j].x)), half, whole);
        const __m256 dy = Image(_mm256_sub_ps(yi, _mm256_set1_ps(pos[j].y)), half, whole);
        const __m512d dxd = LIMIT_WIDEN(dx), dyd = LIMIT_WIDEN(dy);
        const __m256 s =
            LIMIT_NARROW(_mm512_add_pd(_mm512_mul_pd(dxd, dxd), _mm512_mul_pd(dyd, dyd)));
        const __m512d sd = LIMIT_WIDEN(s), td = LIMIT_WIDEN(_mm256_mul_ps(s, s));
        const __m256 factor = LIMIT_NARROW(
            _mm512_div_pd(_mm512_div_pd(_mm512_sub_pd(_mm512_div_pd(eight, td), four), sd), td));
        _mm256_store_ps(tile[k], factor);
        if (c != b) _mm256_storeu_ps(f.at(b, j), factor);
      }
      if (c == b) {
        // The diagonal tile: below it the pair (j, i) seen from row i.
        for (int k = 0; k < columns; ++k) {
          float* to = f.at(b, first + k);
          for (int l = 0; l < 8; ++l) to[l] = l < k ? tile[k][l] : tile[l < columns ? l : k][k];
        }
      } else {
        for (int l = 0; l < 8 && first + l <= n; ++l) {
          float* to = f.at(c, first + l);
          for (int k = 0; k < 8; ++k) to[k] = tile[k][l];
        }
      }
    }
  }
}

// Eight rows from `first` on summed over the factors, as a RowSum does.
LIMIT_TARGET void SumRows(int first, int n, float side, const Vec2* pos, const Vec2* force,
                          Factors& f, Vec2* out) {
  alignas(32) float xs[8], ys[8];
  alignas(64) double fxs[8], fys[8];
  alignas(32) int32_t rows[8];
  for (int l = 0; l < 8; ++l) {
    const int i = std::min(first + l, n);
    xs[l] = pos[i].x;
    ys[l] = pos[i].y;
    fxs[l] = force[i].x;
    fys[l] = force[i].y;
    rows[l] = first + l;
  }
  const __m256 xi = _mm256_load_ps(xs), yi = _mm256_load_ps(ys);
  __m512d fx = _mm512_load_pd(fxs), fy = _mm512_load_pd(fys);
  const __m256i row = _mm256_load_si256(reinterpret_cast<const __m256i*>(rows));
  const __m256 half = _mm256_set1_ps(side * 0.5f), whole = _mm256_set1_ps(side);
  const float* factors = f.at((first - 1) / 8, 0);
  for (int j = 1; j <= n; ++j) {
    const __m256 xj = _mm256_set1_ps(pos[j].x), yj = _mm256_set1_ps(pos[j].y);
    const __mmask8 after = _mm256_cmpgt_epi32_mask(row, _mm256_set1_epi32(j));
    const __m256 dx = Image(_mm256_mask_sub_ps(_mm256_sub_ps(xi, xj), after, xj, xi), half, whole);
    const __m256 dy = Image(_mm256_mask_sub_ps(_mm256_sub_ps(yi, yj), after, yj, yi), half, whole);
    const __m512d factor = LIMIT_WIDEN(_mm256_loadu_ps(factors + 8 * j));
    const __mmask8 others = _mm256_cmpneq_epi32_mask(row, _mm256_set1_epi32(j));
    const __m512d px = _mm512_mul_pd(factor, LIMIT_WIDEN(dx));
    const __m512d py = _mm512_mul_pd(factor, LIMIT_WIDEN(dy));
    const __m512d nx = _mm512_mask_sub_pd(_mm512_add_pd(fx, px), after, fx, px);
    const __m512d ny = _mm512_mask_sub_pd(_mm512_add_pd(fy, py), after, fy, py);
    fx = _mm512_mask_mov_pd(fx, others, LIMIT_WIDEN(LIMIT_NARROW(nx)));
    fy = _mm512_mask_mov_pd(fy, others, LIMIT_WIDEN(LIMIT_NARROW(ny)));
  }
  _mm512_store_pd(fxs, fx);
  _mm512_store_pd(fys, fy);
  for (int l = 0; l < 8 && first + l <= n; ++l) {
    out[l] = {static_cast<float>(fxs[l]), static_cast<float>(fys[l])};
  }
}

// The limit's forces of a periodic gas: the factors once a pair, then the rows.
void LimitForces(int n, float side, const Vec2* pos, const Vec2* force, Factors& f, Vec2* out) {
  FillFactors(n, side, pos, f);
  for (int first = 1; first <= n; first += 8) SumRows(first, n, side, pos, force, f, out + first);
}

// Every row of the gas summed by `sum` from the external forces `force`.
void SumAllRows(RowSum sum, int n, float side, const Vec2* pos, const Vec2* force, Vec2* out) {
  for (int first = 1; first <= n; first += 8) sum(first, n, side, pos, force, out + first);
}

// A relaxed gas of n atoms with small external forces, so that the sums start
// from values that are not zero.
std::vector<Vec2> SetUpForceGas(int n) {
  partibox_bench::BuildRelaxedGas(n);
  std::vector<Vec2> external(n + 1);
  for (int i = 1; i <= n; ++i) external[i] = {0.001f * float(i % 7), -0.002f * float(i % 5)};
  return external;
}

// True when the limit's forces match every copy the CPU runs and the step's
// forces, every component bit for bit.
bool ForcesAgree(int n) {
  const std::vector<Vec2> external = SetUpForceGas(n);
  const float side = state.boxSize;
  std::vector<Vec2> limit(n + 8), copy(n + 8);
  Factors factors;
  LimitForces(n, side, state.atomPos, external.data(), factors, limit.data());
  const struct {
    platform::KernelCopy which;
    RowSum sum;
  } copies[] = {{platform::KernelCopy::kPlain, PickPlainRowSum(true, true)},
                {platform::KernelCopy::kAvx2, PickAvx2RowSum(true, true)},
                {platform::KernelCopy::kAvx512, PickAvx512RowSum(true, true)}};
  for (const auto& c : copies) {
    if (!platform::CpuRuns(c.which) || c.sum == nullptr) continue;
    SumAllRows(c.sum, n, side, state.atomPos, external.data(), copy.data());
    if (std::memcmp(copy.data() + 1, limit.data() + 1, n * sizeof(Vec2)) != 0) return false;
  }
  SetDynamicsThreads(1);
  std::copy(external.begin() + 1, external.end(), state.atomForce + 1);
  AddPairForces(n, side);
  SetDynamicsThreads(0);
  return std::memcmp(state.atomForce + 1, limit.data() + 1, n * sizeof(Vec2)) == 0;
}

// The step's forces on one thread as a fraction of the limit's, timed in
// turns so that the machine's load falls on both alike.
void DynamicsForcesOfLimit(benchmark::State& bench) {
  if (!platform::CpuRuns(platform::KernelCopy::kAvx512)) {
    bench.SkipWithError("the limit kernel is written for AVX-512");
    return;
  }
  const int n = static_cast<int>(bench.range(0));
  static const bool ragged = ForcesAgree(203);  // a last block of three rows
  if (!ragged || !ForcesAgree(n)) {
    bench.SkipWithError("the forces differ from the limit's");
    return;
  }
  const std::vector<Vec2> external = SetUpForceGas(n);
  const float side = state.boxSize;
  std::vector<Vec2> limit(n + 8);
  Factors factors;
  SetDynamicsThreads(1);
  double seconds[2] = {0, 0};
  for (auto _ : bench) {
    std::copy(external.begin() + 1, external.end(), state.atomForce + 1);
    auto start = std::chrono::steady_clock::now();
    AddPairForces(n, side);
    seconds[0] += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    start = std::chrono::steady_clock::now();
    LimitForces(n, side, state.atomPos, external.data(), factors, limit.data());
    seconds[1] += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    benchmark::DoNotOptimize(state.atomForce[n]);
    benchmark::DoNotOptimize(limit[n]);
  }
  SetDynamicsThreads(0);
  const double steps = double(bench.iterations());
  bench.counters["steps/s"] = steps / seconds[0];
  bench.counters["limit_steps/s"] = steps / seconds[1];
  bench.counters["of_limit"] = seconds[1] / seconds[0];
}
BENCHMARK(DynamicsForcesOfLimit)
    ->ArgName("atoms")
    ->Arg(200)
    ->Arg(1000)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace
#endif
