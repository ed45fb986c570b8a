// The AVX2 copy of the native row sums, written out in intrinsics.
#include <algorithm>
#include <cstdint>
#if defined(__GNUC__) && defined(__x86_64__)
#include <immintrin.h>
#endif

#include "partibox/engine/pair_forces.h"

namespace partibox {

#if defined(__GNUC__) && defined(__x86_64__)
namespace {

// The rows with AVX2 written out, as the AVX-512 copy has them: the
// separations, their nearest images and t = s s are single operations on
// singles, each rounded once to single as the double form rounds it (a double
// rounding through 53 bits is harmless for a 24-bit sum, difference or
// product of singles), so they run on singles, eight lanes in a register; s,
// the factor and the force sums keep their doubles, four lanes in each half.
#define PARTIBOX_TARGET __attribute__((target("avx2")))

// Lanes 0-3 (Low) or 4-7 (High) of eight singles in double.
PARTIBOX_TARGET inline __m256d Low(__m256 v) { return _mm256_cvtps_pd(_mm256_castps256_ps128(v)); }
PARTIBOX_TARGET inline __m256d High(__m256 v) {
  return _mm256_cvtps_pd(_mm256_extractf128_ps(v, 1));
}
// Every lane rounded to single, kept in double.
PARTIBOX_TARGET inline __m256d RoundToSingle(__m256d v) {
  return _mm256_cvtps_pd(_mm256_cvtpd_ps(v));
}

// NearestImage in eight single lanes: d - side, then d - (-side), where the
// copysign form's factor is 1, else d - 0 (d itself, a negative zero too);
// d + half < 0 rounded is d < -half exactly.
PARTIBOX_TARGET inline __m256 NearestImages(__m256 d, __m256 half, __m256 minusHalf, __m256 side,
                                            __m256 minusSide) {
  d = _mm256_sub_ps(d, _mm256_and_ps(side, _mm256_cmp_ps(d, half, _CMP_GT_OQ)));
  return _mm256_sub_ps(d, _mm256_and_ps(minusSide, _mm256_cmp_ps(d, minusHalf, _CMP_LT_OQ)));
}

// The force factors of four squared separations s, in double.
PARTIBOX_TARGET inline __m256d ForceFactors(__m128 s) {
  const __m256d sd = _mm256_cvtps_pd(s), td = _mm256_cvtps_pd(_mm_mul_ps(s, s));
  const __m256d q = _mm256_sub_pd(_mm256_div_pd(_mm256_set1_pd(8.0), td), _mm256_set1_pd(4.0));
  return RoundToSingle(_mm256_div_pd(_mm256_div_pd(q, sd), td));
}

// One half of the rows' force sums: f plus the term p, or minus it where the
// row comes after j, each rounded to single; the row j itself keeps f.
PARTIBOX_TARGET inline __m256d AddRowTerms(__m256d f, __m256d p, __m256i rows, __m256i j) {
  const __m256d after = _mm256_castsi256_pd(_mm256_cmpgt_epi64(rows, j));
  const __m256d self = _mm256_castsi256_pd(_mm256_cmpeq_epi64(rows, j));
  const __m256d sum = _mm256_blendv_pd(_mm256_add_pd(f, p), _mm256_sub_pd(f, p), after);
  return _mm256_blendv_pd(RoundToSingle(sum), f, self);
}

template <bool periodicX, bool periodicY>
PARTIBOX_TARGET void SumPairRowsAvx2(int first, int n, float side, const Vec2* pos,
                                     const Vec2* force, Vec2* out) {
  alignas(32) float xs[kRowLanes], ys[kRowLanes];
  alignas(32) double fxs[kRowLanes], fys[kRowLanes];
  alignas(32) int32_t rows[kRowLanes];
  alignas(32) int64_t wideRows[kRowLanes];
  for (int l = 0; l < kRowLanes; ++l) {
    const int i = std::min(first + l, n);  // lanes past the last atom repeat it, unstored
    xs[l] = pos[i].x;
    ys[l] = pos[i].y;
    fxs[l] = force[i].x;
    fys[l] = force[i].y;
    rows[l] = first + l;
    wideRows[l] = first + l;
  }
  const __m256 xi = _mm256_load_ps(xs), yi = _mm256_load_ps(ys);
  __m256d fx0 = _mm256_load_pd(fxs), fx1 = _mm256_load_pd(fxs + 4);
  __m256d fy0 = _mm256_load_pd(fys), fy1 = _mm256_load_pd(fys + 4);
  const __m256i row = _mm256_load_si256(reinterpret_cast<const __m256i*>(rows));
  const __m256i row0 = _mm256_load_si256(reinterpret_cast<const __m256i*>(wideRows));
  const __m256i row1 = _mm256_load_si256(reinterpret_cast<const __m256i*>(wideRows + 4));
  // Half the side is a single too (a single's half is exact above the smallest normals).
  const float halfSide = static_cast<float>(double(side) / 2);
  const __m256 half = _mm256_set1_ps(halfSide), minusHalf = _mm256_set1_ps(-halfSide);
  const __m256 whole = _mm256_set1_ps(side), minusWhole = _mm256_set1_ps(-side);
  for (int j = 1; j <= n; ++j) {
    const __m256 xj = _mm256_set1_ps(pos[j].x), yj = _mm256_set1_ps(pos[j].y);
    // Rows after j take the separation of the pair as seen from j and subtract
    // the term, as the pair loop does (so that a zero separation keeps its sign).
    const __m256 after = _mm256_castsi256_ps(_mm256_cmpgt_epi32(row, _mm256_set1_epi32(j)));
    __m256 dx = _mm256_blendv_ps(_mm256_sub_ps(xi, xj), _mm256_sub_ps(xj, xi), after);
    __m256 dy = _mm256_blendv_ps(_mm256_sub_ps(yi, yj), _mm256_sub_ps(yj, yi), after);
    if constexpr (periodicX) dx = NearestImages(dx, half, minusHalf, whole, minusWhole);
    if constexpr (periodicY) dy = NearestImages(dy, half, minusHalf, whole, minusWhole);
    const __m256d dx0 = Low(dx), dx1 = High(dx), dy0 = Low(dy), dy1 = High(dy);
    const __m128 s0 =
        _mm256_cvtpd_ps(_mm256_add_pd(_mm256_mul_pd(dx0, dx0), _mm256_mul_pd(dy0, dy0)));
    const __m128 s1 =
        _mm256_cvtpd_ps(_mm256_add_pd(_mm256_mul_pd(dx1, dx1), _mm256_mul_pd(dy1, dy1)));
    const __m256d factor0 = ForceFactors(s0), factor1 = ForceFactors(s1);
    const __m256i wideJ = _mm256_set1_epi64x(j);
    fx0 = AddRowTerms(fx0, _mm256_mul_pd(factor0, dx0), row0, wideJ);
    fy0 = AddRowTerms(fy0, _mm256_mul_pd(factor0, dy0), row0, wideJ);
    fx1 = AddRowTerms(fx1, _mm256_mul_pd(factor1, dx1), row1, wideJ);
    fy1 = AddRowTerms(fy1, _mm256_mul_pd(factor1, dy1), row1, wideJ);
  }
  _mm256_store_pd(fxs, fx0);
  _mm256_store_pd(fxs + 4, fx1);
  _mm256_store_pd(fys, fy0);
  _mm256_store_pd(fys + 4, fy1);
  for (int l = 0; l < kRowLanes && first + l <= n; ++l) {
    out[l] = {static_cast<float>(fxs[l]), static_cast<float>(fys[l])};
  }
}
#undef PARTIBOX_TARGET

}  // namespace

RowSum PickAvx2RowSum(bool periodicX, bool periodicY) {
  if (!periodicX) return SumPairRowsAvx2<false, false>;
  return periodicY ? SumPairRowsAvx2<true, true> : SumPairRowsAvx2<true, false>;
}
#else
RowSum PickAvx2RowSum(bool, bool) { return nullptr; }
#endif

}  // namespace partibox
