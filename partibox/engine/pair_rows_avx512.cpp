// The AVX-512 copy of the native row sums, written out in intrinsics.
#include <algorithm>
#include <cstdint>
#if defined(__GNUC__) && !defined(__clang__) && defined(__x86_64__)
#include <immintrin.h>
#endif

#include "partibox/engine/pair_forces.h"

namespace partibox {

#if defined(__GNUC__) && !defined(__clang__) && defined(__x86_64__)
namespace {

// The rows with AVX-512 written out: the compiler takes every conversion
// between single and double of the vector form in two halves. (The masked
// conversions: the plain ones warn of an unset operand in GCC 12.) The
// separations, their nearest images and t = s s are single operations on
// singles, each rounded once to single as the double form rounds it (a double
// rounding through 53 bits is harmless for a 24-bit sum, difference or
// product of singles), so they run on singles, eight lanes in half a register;
// s and the factor keep their double sums.
#define PARTIBOX_WIDEN(v) _mm512_maskz_cvtps_pd(0xff, v)
#define PARTIBOX_NARROW(v) _mm512_maskz_cvtpd_ps(0xff, v)
template <bool periodicX, bool periodicY>
[[gnu::target("avx512f,avx512bw,avx512dq,avx512vl,avx512cd")]] void SumPairRowsAvx512(
    int first, int n, float side, const Vec2* pos, const Vec2* force, Vec2* out) {
  alignas(64) float xs[kRowLanes], ys[kRowLanes];
  alignas(64) double fxs[kRowLanes], fys[kRowLanes];
  alignas(64) int32_t rows[kRowLanes];
  for (int l = 0; l < kRowLanes; ++l) {
    const int i = std::min(first + l, n);  // lanes past the last atom repeat it, unstored
    xs[l] = pos[i].x;
    ys[l] = pos[i].y;
    fxs[l] = force[i].x;
    fys[l] = force[i].y;
    rows[l] = first + l;
  }
  const __m256 xi = _mm256_load_ps(xs), yi = _mm256_load_ps(ys);
  __m512d fx = _mm512_load_pd(fxs), fy = _mm512_load_pd(fys);
  const __m256i row = _mm256_load_si256(reinterpret_cast<const __m256i*>(rows));
  // Half the side is a single too (a single's half is exact above the smallest normals).
  const __m256 half = _mm256_set1_ps(static_cast<float>(double(side) / 2));
  const __m256 whole = _mm256_set1_ps(side), zero = _mm256_setzero_ps();
  const __m512d eight = _mm512_set1_pd(8.0), four = _mm512_set1_pd(4.0);
  for (int j = 1; j <= n; ++j) {
    const __m256 xj = _mm256_set1_ps(pos[j].x), yj = _mm256_set1_ps(pos[j].y);
    const __mmask8 after = _mm256_cmpgt_epi32_mask(row, _mm256_set1_epi32(j));
    __m256 dx = _mm256_mask_sub_ps(_mm256_sub_ps(xi, xj), after, xj, xi);
    __m256 dy = _mm256_mask_sub_ps(_mm256_sub_ps(yi, yj), after, yj, yi);
    if constexpr (periodicX) {
      dx = _mm256_mask_sub_ps(dx, _mm256_cmp_ps_mask(dx, half, _CMP_GT_OQ), dx, whole);
      // The sign of d + half rounded to single is that of the exact sum.
      dx = _mm256_mask_add_ps(dx, _mm256_cmp_ps_mask(_mm256_add_ps(dx, half), zero, _CMP_LT_OQ), dx,
                              whole);
    }
    if constexpr (periodicY) {
      dy = _mm256_mask_sub_ps(dy, _mm256_cmp_ps_mask(dy, half, _CMP_GT_OQ), dy, whole);
      dy = _mm256_mask_add_ps(dy, _mm256_cmp_ps_mask(_mm256_add_ps(dy, half), zero, _CMP_LT_OQ), dy,
                              whole);
    }
    const __m512d dxd = PARTIBOX_WIDEN(dx), dyd = PARTIBOX_WIDEN(dy);
    const __m256 s =
        PARTIBOX_NARROW(_mm512_add_pd(_mm512_mul_pd(dxd, dxd), _mm512_mul_pd(dyd, dyd)));
    const __m512d sd = PARTIBOX_WIDEN(s);
    const __m512d td = PARTIBOX_WIDEN(_mm256_mul_ps(s, s));
    const __m512d factor = PARTIBOX_WIDEN(PARTIBOX_NARROW(
        _mm512_div_pd(_mm512_div_pd(_mm512_sub_pd(_mm512_div_pd(eight, td), four), sd), td)));
    const __mmask8 others = _mm256_cmpneq_epi32_mask(row, _mm256_set1_epi32(j));
    const __m512d px = _mm512_mul_pd(factor, dxd), py = _mm512_mul_pd(factor, dyd);
    const __m512d nx = _mm512_mask_sub_pd(_mm512_add_pd(fx, px), after, fx, px);
    const __m512d ny = _mm512_mask_sub_pd(_mm512_add_pd(fy, py), after, fy, py);
    fx = _mm512_mask_mov_pd(fx, others, PARTIBOX_WIDEN(PARTIBOX_NARROW(nx)));
    fy = _mm512_mask_mov_pd(fy, others, PARTIBOX_WIDEN(PARTIBOX_NARROW(ny)));
  }
  _mm512_store_pd(fxs, fx);
  _mm512_store_pd(fys, fy);
  for (int l = 0; l < kRowLanes && first + l <= n; ++l) {
    out[l] = {static_cast<float>(fxs[l]), static_cast<float>(fys[l])};
  }
}
#undef PARTIBOX_WIDEN
#undef PARTIBOX_NARROW

}  // namespace

RowSum PickAvx512RowSum(bool periodicX, bool periodicY) {
  if (!periodicX) return SumPairRowsAvx512<false, false>;
  return periodicY ? SumPairRowsAvx512<true, true> : SumPairRowsAvx512<true, false>;
}
#else
RowSum PickAvx512RowSum(bool, bool) { return nullptr; }
#endif

}  // namespace partibox
