// The cut-off tests of a block: plain, AVX2 or AVX-512 (the copy the platform
// chose, taken once) or the browser's SIMD, every lane giving the plain test's bits.
#include "ensembox/engine/cut_off_scan.h"

#include <cmath>

#include "ensembox/engine/pairs.h"
#include "platform/kernel_copy.h"

#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#define ENSEMBOX_X86_COPIES 1
#elif defined(__wasm_simd128__)
#include <wasm_simd128.h>

#include "ensembox/engine/keep_lanes.h"
#define ENSEMBOX_WASM_SIMD 1
#endif

namespace ensembox {
namespace {

// The test of one particle, as every vector lane makes it.
inline bool Within(const float* p, double x, double y, double halfSide) {
  const double dx = MinimumImage(x, p[0], halfSide);
  const double dy = MinimumImage(y, p[1], halfSide);
  return !((dx > dy ? dx : dy) > kCutOff);
}

// The screen of one particle in single precision, as every vector lane makes it.
inline bool Near(const float* p, float x, float y, float edge, float reach) {
  float dx = std::fabs(x - p[0]), dy = std::fabs(y - p[1]);
  const float imageX = edge - dx, imageY = edge - dy;
  dx = imageX < dx ? imageX : dx;
  dy = imageY < dy ? imageY : dy;
  return (dx > dy ? dx : dy) <= reach;
}

#if !ENSEMBOX_WASM_SIMD
// Each index is written, and kept only when its test holds: no branch on the test.
int PlainFindOf(const float (*run)[2], int count, double x, double y, double halfSide,
                int32_t* within) {
  int found = 0;
  for (int k = 0; k < count; ++k) {
    within[found] = k;
    found += Within(run[k], x, y, halfSide);
  }
  return found;
}

int PlainFindNearOf(const float (*run)[2], int count, float x, float y, float edge, float reach,
                    int32_t* within) {
  int found = 0;
  for (int k = 0; k < count; ++k) {
    within[found] = k;
    found += Near(run[k], x, y, edge, reach);
  }
  return found;
}
#endif

#if ENSEMBOX_WASM_SIMD
// Two lanes of doubles in the browser, four particles a step. pmin and pmax
// are the scalar a < b ? a : b forms, so every lane gives the scalar bits.

// Minimum-image |a - b| of two points' coordinates.
inline v128_t Images2(v128_t a, v128_t b, v128_t edge) {
  const v128_t d = wasm_f64x2_abs(wasm_f64x2_sub(a, b));
  return wasm_f64x2_pmin(d, wasm_f64x2_sub(edge, d));  // image < d ? image : d
}

// Larger of |dx| and |dy| of particles 0, 1 (low) and 2, 3 (high) at run.
inline void Far4(const float (*run)[2], v128_t x, v128_t y, v128_t edge, v128_t* low,
                 v128_t* high) {
  const v128_t first = wasm_v128_load(&run[0][0]), second = wasm_v128_load(&run[2][0]);
  const v128_t xs = wasm_i32x4_shuffle(first, second, 0, 2, 4, 6);
  const v128_t ys = wasm_i32x4_shuffle(first, second, 1, 3, 5, 7);
  const v128_t xsHigh = wasm_i32x4_shuffle(xs, xs, 2, 3, 0, 1),
               ysHigh = wasm_i32x4_shuffle(ys, ys, 2, 3, 0, 1);
  const v128_t dxLow = Images2(x, wasm_f64x2_promote_low_f32x4(xs), edge);
  const v128_t dyLow = Images2(y, wasm_f64x2_promote_low_f32x4(ys), edge);
  const v128_t dxHigh = Images2(x, wasm_f64x2_promote_low_f32x4(xsHigh), edge);
  const v128_t dyHigh = Images2(y, wasm_f64x2_promote_low_f32x4(ysHigh), edge);
  *low = wasm_f64x2_pmax(dyLow, dxLow);  // dx > dy ? dx : dy
  *high = wasm_f64x2_pmax(dyHigh, dxHigh);
}

// Four lanes' indices kept by their bits, without a branch.
inline int Keep4(int holds, int k, int32_t* within, int found) {
  for (int lane = 0; lane < 4; ++lane) {
    within[found] = k + lane;
    found += (holds >> lane) & 1;
  }
  return found;
}

int FindOf(const float (*run)[2], int count, double x, double y, double halfSide, int32_t* within) {
  const v128_t xs = wasm_f64x2_splat(x), ys = wasm_f64x2_splat(y),
               edge = wasm_f64x2_splat(2.0 * halfSide);
  const v128_t cutOff = wasm_f64x2_splat(kCutOff);
  int found = 0, k = 0;
  for (; k + 4 <= count; k += 4) {
    v128_t low, high;
    Far4(run + k, xs, ys, edge, &low, &high);
    const int holds = (wasm_i64x2_bitmask(wasm_v128_not(wasm_f64x2_gt(low, cutOff)))) |
                      (wasm_i64x2_bitmask(wasm_v128_not(wasm_f64x2_gt(high, cutOff))) << 2);
    found = Keep4(holds, k, within, found);
  }
  for (; k < count; ++k) {
    within[found] = k;
    found += Within(run[k], x, y, halfSide);
  }
  return found;
}

// The screen of the four particles at run: their larger single-precision image, x and y apart.
inline v128_t Near4(const float (*run)[2], v128_t x, v128_t y, v128_t edge, v128_t reach) {
  const v128_t first = wasm_v128_load(&run[0][0]), second = wasm_v128_load(&run[2][0]);
  const v128_t px = wasm_i32x4_shuffle(first, second, 0, 2, 4, 6);
  const v128_t py = wasm_i32x4_shuffle(first, second, 1, 3, 5, 7);
  const v128_t dx = wasm_f32x4_abs(wasm_f32x4_sub(x, px));
  const v128_t dy = wasm_f32x4_abs(wasm_f32x4_sub(y, py));
  const v128_t nearX = wasm_f32x4_pmin(dx, wasm_f32x4_sub(edge, dx));  // image < d ? image : d
  const v128_t nearY = wasm_f32x4_pmin(dy, wasm_f32x4_sub(edge, dy));
  return wasm_f32x4_le(wasm_f32x4_pmax(nearY, nearX), reach);  // dx > dy ? dx : dy
}

int FindNearOf(const float (*run)[2], int count, float x, float y, float edge, float reach,
               int32_t* within) {
  const v128_t xs = wasm_f32x4_splat(x), ys = wasm_f32x4_splat(y), edges = wasm_f32x4_splat(edge);
  const v128_t reaches = wasm_f32x4_splat(reach);
  int found = 0, k = 0;
  // Eight particles a step, their two masks narrowed into one, packed by the table.
  for (; k + 8 <= count; k += 8) {
    const v128_t low = Near4(run + k, xs, ys, edges, reaches);
    const v128_t high = Near4(run + k + 4, xs, ys, edges, reaches);
    found = Keep8(wasm_i16x8_bitmask(wasm_i16x8_narrow_i32x4(low, high)), k, within, found);
  }
  for (; k < count; ++k) {
    within[found] = k;
    found += Near(run[k], x, y, edge, reach);
  }
  return found;
}
#endif

#if ENSEMBOX_X86_COPIES
// Lane by lane the scalar arithmetic: min and max take their first operand
// exactly when the scalar comparison does, and nothing fuses a multiply.
// The AVX-512 copies take the x86-64-v4 features by name (clang has no arch= target).
#define ENSEMBOX_V4 \
  __attribute__((target("avx2,bmi,bmi2,avx512f,avx512bw,avx512dq,avx512vl,avx512cd")))
#define ENSEMBOX_AVX2 __attribute__((target("avx2")))
// GCC 12 warns falsely about the undefined source lanes inside its AVX-512 headers.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wuninitialized"
#if !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif

// Minimum-image |a - b| of eight points, x (or y) lanes.
ENSEMBOX_V4 inline __m512d Images8(__m512d a, __m256 b, __m512d edge) {
  const __m512d d = _mm512_abs_pd(_mm512_sub_pd(a, _mm512_cvtps_pd(b)));
  return _mm512_min_pd(_mm512_sub_pd(edge, d), d);
}

// Larger of |dx| and |dy| of the eight particles at run (the first present of them: the rest read
// as 0).
ENSEMBOX_V4 inline __m512d Far8(const float (*run)[2], __m512d x, __m512d y, __m512d edge,
                                int present = 8) {
  const __m512i split = _mm512_setr_epi32(0, 2, 4, 6, 8, 10, 12, 14, 1, 3, 5, 7, 9, 11, 13, 15);
  const __m512 loaded =
      present == 8
          ? _mm512_loadu_ps(&run[0][0])
          : _mm512_maskz_loadu_ps(static_cast<__mmask16>((1u << (2 * present)) - 1), &run[0][0]);
  const __m512 xy = _mm512_permutexvar_ps(split, loaded);
  const __m512d dx = Images8(x, _mm512_castps512_ps256(xy), edge);
  const __m512d dy =
      Images8(y, _mm256_castpd_ps(_mm512_extractf64x4_pd(_mm512_castps_pd(xy), 1)), edge);
  return _mm512_max_pd(dx, dy);
}

ENSEMBOX_AVX2 inline __m256d Images4(__m256d a, __m128 b, __m256d edge) {
  const __m256d sign = _mm256_set1_pd(-0.0);
  const __m256d d = _mm256_andnot_pd(sign, _mm256_sub_pd(a, _mm256_cvtps_pd(b)));
  return _mm256_min_pd(_mm256_sub_pd(edge, d), d);
}

ENSEMBOX_AVX2 inline __m256d Far4(const float (*run)[2], __m256d x, __m256d y, __m256d edge) {
  const __m256i split = _mm256_setr_epi32(0, 2, 4, 6, 1, 3, 5, 7);
  const __m256 xy = _mm256_permutevar8x32_ps(_mm256_loadu_ps(&run[0][0]), split);
  const __m256d dx = Images4(x, _mm256_castps256_ps128(xy), edge);
  const __m256d dy = Images4(y, _mm256_extractf128_ps(xy, 1), edge);
  return _mm256_max_pd(dx, dy);
}

// The indices of the lanes that hold, packed onto the end of the list (a
// whole vector stored: packing in a register is the quick form).
ENSEMBOX_V4 inline int Keep8(__mmask8 holds, __m256i indices, int32_t* within, int found) {
  _mm256_storeu_si256(reinterpret_cast<__m256i*>(within + found),
                      _mm256_maskz_compress_epi32(holds, indices));
  return found + __builtin_popcount(holds);
}

ENSEMBOX_V4 int Avx512FindOf(const float (*run)[2], int count, double x, double y, double halfSide,
                             int32_t* within) {
  const __m512d xs = _mm512_set1_pd(x), ys = _mm512_set1_pd(y),
                edge = _mm512_set1_pd(2.0 * halfSide);
  const __m512d cutOff = _mm512_set1_pd(kCutOff);
  __m256i indices = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
  int found = 0, k = 0;
  for (; k + 8 <= count; k += 8) {
    found = Keep8(_mm512_cmp_pd_mask(Far8(run + k, xs, ys, edge), cutOff, _CMP_NGT_UQ), indices,
                  within, found);
    indices = _mm256_add_epi32(indices, _mm256_set1_epi32(8));
  }
  if (k < count) {  // the last few by a masked load: lanes past the run are dropped
    const __mmask8 present = static_cast<__mmask8>((1u << (count - k)) - 1);
    found = Keep8(
        _mm512_cmp_pd_mask(Far8(run + k, xs, ys, edge, count - k), cutOff, _CMP_NGT_UQ) & present,
        indices, within, found);
  }
  return found;
}

// Sixteen particles' screen: x and y of run[0..15] split into lanes, each
// minimum image and the larger of the two, against reach.
ENSEMBOX_V4 inline __mmask16 Near16(__m512 first, __m512 second, __m512 x, __m512 y, __m512 edge,
                                    __m512 reach) {
  const __m512i evens =
      _mm512_setr_epi32(0, 2, 4, 6, 8, 10, 12, 14, 16, 18, 20, 22, 24, 26, 28, 30);
  const __m512i odds = _mm512_setr_epi32(1, 3, 5, 7, 9, 11, 13, 15, 17, 19, 21, 23, 25, 27, 29, 31);
  const __m512 dx = _mm512_abs_ps(_mm512_sub_ps(x, _mm512_permutex2var_ps(first, evens, second)));
  const __m512 dy = _mm512_abs_ps(_mm512_sub_ps(y, _mm512_permutex2var_ps(first, odds, second)));
  const __m512 nearX = _mm512_min_ps(_mm512_sub_ps(edge, dx), dx);
  const __m512 nearY = _mm512_min_ps(_mm512_sub_ps(edge, dy), dy);
  return _mm512_cmp_ps_mask(_mm512_max_ps(nearX, nearY), reach, _CMP_LE_OQ);
}

ENSEMBOX_V4 int Avx512FindNearOf(const float (*run)[2], int count, float x, float y, float edge,
                                 float reach, int32_t* within) {
  const __m512 xs = _mm512_set1_ps(x), ys = _mm512_set1_ps(y), edges = _mm512_set1_ps(edge);
  const __m512 reaches = _mm512_set1_ps(reach);
  __m512i indices = _mm512_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15);
  const __m512i sixteen = _mm512_set1_epi32(16);
  int found = 0, k = 0;
  for (; k + 16 <= count; k += 16) {
    const __mmask16 holds = Near16(_mm512_loadu_ps(&run[k][0]), _mm512_loadu_ps(&run[k + 8][0]), xs,
                                   ys, edges, reaches);
    _mm512_storeu_si512(within + found, _mm512_maskz_compress_epi32(holds, indices));
    found += __builtin_popcount(holds);
    indices = _mm512_add_epi32(indices, sixteen);
  }
  if (k < count) {  // the last few by masked loads: lanes past the run are dropped
    const int left = count - k;
    const __mmask16 low = static_cast<__mmask16>(left >= 8 ? 0xffff : (1u << (2 * left)) - 1);
    const __mmask16 high = static_cast<__mmask16>(left <= 8 ? 0 : (1u << (2 * (left - 8))) - 1);
    const __mmask16 present = static_cast<__mmask16>((1u << left) - 1);
    const __mmask16 holds =
        Near16(_mm512_maskz_loadu_ps(low, &run[k][0]), _mm512_maskz_loadu_ps(high, &run[k][0] + 16),
               xs, ys, edges, reaches) &
        present;
    _mm512_storeu_si512(within + found, _mm512_maskz_compress_epi32(holds, indices));
    found += __builtin_popcount(holds);
  }
  return found;
}

// Four lanes' indices kept by their bits, without a branch.
inline int Keep4(int holds, int k, int32_t* within, int found) {
  for (int lane = 0; lane < 4; ++lane) {
    within[found] = k + lane;
    found += (holds >> lane) & 1;
  }
  return found;
}

ENSEMBOX_AVX2 int Avx2FindOf(const float (*run)[2], int count, double x, double y, double halfSide,
                             int32_t* within) {
  const __m256d xs = _mm256_set1_pd(x), ys = _mm256_set1_pd(y),
                edge = _mm256_set1_pd(2.0 * halfSide);
  const __m256d cutOff = _mm256_set1_pd(kCutOff);
  int found = 0, k = 0;
  for (; k + 4 <= count; k += 4) {
    const int holds =
        _mm256_movemask_pd(_mm256_cmp_pd(Far4(run + k, xs, ys, edge), cutOff, _CMP_NGT_UQ));
    found = Keep4(holds, k, within, found);
  }
  for (; k < count; ++k) {
    within[found] = k;
    found += Within(run[k], x, y, halfSide);
  }
  return found;
}

ENSEMBOX_AVX2 int Avx2FindNearOf(const float (*run)[2], int count, float x, float y, float edge,
                                 float reach, int32_t* within) {
  const __m256 xs = _mm256_set1_ps(x), ys = _mm256_set1_ps(y), edges = _mm256_set1_ps(edge);
  const __m256 reaches = _mm256_set1_ps(reach), sign = _mm256_set1_ps(-0.0f);
  const __m256i split = _mm256_setr_epi32(0, 2, 4, 6, 1, 3, 5, 7);
  int found = 0, k = 0;
  for (; k + 8 <= count; k += 8) {
    // x0..x3 y0..y3 of the first four and of the next four, then the lanes of x and of y.
    const __m256 first = _mm256_permutevar8x32_ps(_mm256_loadu_ps(&run[k][0]), split);
    const __m256 second = _mm256_permutevar8x32_ps(_mm256_loadu_ps(&run[k + 4][0]), split);
    const __m256 px = _mm256_permute2f128_ps(first, second, 0x20);
    const __m256 py = _mm256_permute2f128_ps(first, second, 0x31);
    const __m256 dx = _mm256_andnot_ps(sign, _mm256_sub_ps(xs, px));
    const __m256 dy = _mm256_andnot_ps(sign, _mm256_sub_ps(ys, py));
    const __m256 nearX = _mm256_min_ps(_mm256_sub_ps(edges, dx), dx);
    const __m256 nearY = _mm256_min_ps(_mm256_sub_ps(edges, dy), dy);
    const int holds =
        _mm256_movemask_ps(_mm256_cmp_ps(_mm256_max_ps(nearX, nearY), reaches, _CMP_LE_OQ));
    found = Keep4(holds & 15, k, within, found);
    found = Keep4(holds >> 4, k + 4, within, found);
  }
  for (; k < count; ++k) {
    within[found] = k;
    found += Near(run[k], x, y, edge, reach);
  }
  return found;
}
#pragma GCC diagnostic pop
#endif

#if !ENSEMBOX_WASM_SIMD
using FindCopy = int (*)(const float (*)[2], int, double, double, double, int32_t*);
using FindNearCopy = int (*)(const float (*)[2], int, float, float, float, float, int32_t*);

// The copies of the platform's choice, taken on first use (no resolver runs at load).
struct Copies {
  FindCopy find = PlainFindOf;
  FindNearCopy findNear = PlainFindNearOf;
};

Copies ChooseCopies() {
  Copies copies;
#if ENSEMBOX_X86_COPIES
  switch (platform::ChosenKernelCopy()) {
    case platform::KernelCopy::kAvx512:
      copies.find = Avx512FindOf;
      copies.findNear = Avx512FindNearOf;
      break;
    case platform::KernelCopy::kAvx2:
      copies.find = Avx2FindOf;
      copies.findNear = Avx2FindNearOf;
      break;
    default:
      break;
  }
#endif
  return copies;
}

const Copies& CopiesInUse() {
  static const Copies copies = ChooseCopies();
  return copies;
}
#endif

}  // namespace

int FindWithin(const float (*run)[2], int count, double x, double y, double halfSide,
               int32_t* within) {
#if ENSEMBOX_WASM_SIMD
  return FindOf(run, count, x, y, halfSide, within);
#else
  return CopiesInUse().find(run, count, x, y, halfSide, within);
#endif
}

#if ENSEMBOX_WASM_SIMD
void ListedSquares(const float (*run)[2], const int32_t* within, int found, double x, double y,
                   double halfSide, double* squares) {
  const v128_t xs = wasm_f64x2_splat(x), ys = wasm_f64x2_splat(y),
               edge = wasm_f64x2_splat(2.0 * halfSide);
  const v128_t cutOff = wasm_f64x2_splat(kCutOff), beyond = wasm_f64x2_splat(-1.0);
  int f = 0;
  for (; f + 2 <= found; f += 2) {
    v128_t p = wasm_v128_load64_zero(&run[within[f]][0]);  // x0 y0 x1 y1
    p = wasm_v128_load64_lane(&run[within[f + 1]][0], p, 1);
    const v128_t dx =
        Images2(xs, wasm_f64x2_promote_low_f32x4(wasm_i32x4_shuffle(p, p, 0, 2, 0, 2)), edge);
    const v128_t dy =
        Images2(ys, wasm_f64x2_promote_low_f32x4(wasm_i32x4_shuffle(p, p, 1, 3, 1, 3)), edge);
    const v128_t far = wasm_f64x2_pmax(dy, dx);  // dx > dy ? dx : dy
    const v128_t r2 = wasm_f64x2_add(wasm_f64x2_mul(dx, dx), wasm_f64x2_mul(dy, dy));
    wasm_v128_store(squares + f, wasm_v128_bitselect(beyond, r2, wasm_f64x2_gt(far, cutOff)));
  }
  for (; f < found; ++f) {
    const float* p = run[within[f]];
    double r2;
    squares[f] = PairSquare(x, y, p[0], p[1], halfSide, &r2) ? r2 : -1.0;
  }
}
#else
void ListedSquares(const float (*run)[2], const int32_t* within, int found, double x, double y,
                   double halfSide, double* squares) {
  for (int f = 0; f < found; ++f) {
    const float* p = run[within[f]];
    double r2;
    squares[f] = PairSquare(x, y, p[0], p[1], halfSide, &r2) ? r2 : -1.0;
  }
}
#endif

NearScreen MakeNearScreen(double halfSide, double reach) {
  // Single lanes round each of x - x', |.|, 2L - |.| once (min and max are
  // exact), each by at most 2^-24 of at most 2L: the larger minimum image is
  // then within 2^-22 L of the exact one, and twice that (plus the reach's
  // ulps) widens reach so that no pair within it is screened out.
  const double wide = reach + std::ldexp(halfSide + reach, -21);
  NearScreen screen;
  screen.reach = static_cast<float>(wide);
  if (screen.reach < wide) screen.reach = std::nextafter(screen.reach, 2.0f * screen.reach + 1.0f);
  screen.edge = static_cast<float>(2.0 * halfSide);
  return screen;
}

int FindNear(const float (*run)[2], int count, float x, float y, const NearScreen& screen,
             int32_t* within) {
#if ENSEMBOX_WASM_SIMD
  return FindNearOf(run, count, x, y, screen.edge, screen.reach, within);
#else
  return CopiesInUse().findNear(run, count, x, y, screen.edge, screen.reach, within);
#endif
}

const char* CutOffCopyInUse() {
#if ENSEMBOX_WASM_SIMD
  return "wasm simd";
#else
  if (CopiesInUse().find == PlainFindOf) return "plain";
#if ENSEMBOX_X86_COPIES
  if (CopiesInUse().find == Avx2FindOf) return "avx2";
#endif
  return "avx512";
#endif
}

}  // namespace ensembox
