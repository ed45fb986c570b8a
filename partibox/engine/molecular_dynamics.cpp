// One molecular-dynamics step (semi-implicit Euler, unit masses) with the
// time-step control and the friction thermostat; failures go to the handler
// the program installs (its failure panel).
#include <algorithm>
#include <chrono>
#if defined(__GNUC__) && !defined(__clang__) && defined(__x86_64__)
#include <immintrin.h>
#endif
#ifdef __wasm_simd128__
#include <wasm_simd128.h>
#endif
#include <cmath>
#include <limits>

#include "partibox/engine/engine.h"
#include "partibox/engine/laws.h"
#include "partibox/engine/row_threads.h"
#include "platform/kernel_copy.h"

namespace partibox {

namespace {

constexpr double maxForce = 1000;  // larger components stop the step
// Faster components stop the step: below it the kinetic sums of a whole block
// stay within a single (length units per time unit).
constexpr double maxSpeed = 0x1p50;
constexpr double emergencyDisplacement = 0.15;  // length units per step
constexpr double jumpDisplacement = 0.12;
constexpr double maxAdaptiveTimeStep = 0.1;

void ExternalForces(int n, float side) {
  SimulationState& s = state;
  if (s.boundaryCondition == kPeriodic) {
    for (int i = 1; i <= n; ++i) s.atomForce[i] = {0, 0};
    return;
  }
  const WallEntry& xLow = s.wallTable[kXLowWall];
  const WallEntry& yLow = s.wallTable[kYLowWall];
  const WallEntry& xHigh = s.wallTable[kXHighWall];
  const WallEntry& yHigh = s.wallTable[kYHighWall];
  for (int i = 1; i <= n; ++i) {
    float x = s.atomPos[i].x, y = s.atomPos[i].y;
    s.atomForce[i].y = static_cast<float>(
        double(yLow.force(y)) - yHigh.force(static_cast<float>(double(side) - y)) - s.gravity);
    s.atomForce[i].x = s.boundaryCondition == kHardWalls
                           ? static_cast<float>(double(xLow.force(x)) -
                                                xHigh.force(static_cast<float>(double(side) - x)))
                           : 0.0f;
  }
}

// A separation above half the side loses one side, then one below minus half
// gains one: 0.5 - copysign(0.5, half - d) is 1 exactly when d > half, else
// 0, and d - 0 keeps d (a negative zero too).
inline float NearestImage(float d, double half, double side) {
  d = static_cast<float>(double(d) - side * (0.5 - std::copysign(0.5, half - double(d))));
  return static_cast<float>(double(d) - side * (std::copysign(0.5, double(d) + half) - 0.5));
}

#ifndef __EMSCRIPTEN__
// Rows of the force sums taken side by side, one per vector lane.
constexpr int rowLanes = 8;
using Doubles = double __attribute__((vector_size(rowLanes * sizeof(double))));
using Singles = float __attribute__((vector_size(rowLanes * sizeof(float))));
using Lanes = int64_t __attribute__((vector_size(rowLanes * sizeof(int64_t))));

// The vector helpers are always inlined, so no vector crosses a call and the
// warning that passing one would change with the instruction set is moot (it
// comes where the templates are made, at the end of the file).
#pragma GCC diagnostic ignored "-Wpsabi"
// Every lane rounded to single, kept in double.
[[gnu::always_inline]] inline Doubles RoundToSingle(Doubles v) {
  return __builtin_convertvector(__builtin_convertvector(v, Singles), Doubles);
}
// Lanes of a where `where` is set, of b elsewhere.
[[gnu::always_inline]] inline Doubles Select(Lanes where, Doubles a, Doubles b) {
  return reinterpret_cast<Doubles>((reinterpret_cast<Lanes>(a) & where) |
                                   (reinterpret_cast<Lanes>(b) & ~where));
}
// NearestImage in every lane: the factor 0 or 1 of the copysign form picks
// d or d - side (then d or d + side) exactly as here.
[[gnu::always_inline]] inline Doubles NearestImages(Doubles d, double half, double side) {
  d = Select(d > half, RoundToSingle(d - side), d);
  return Select(d + half < 0, RoundToSingle(d + side), d);
}

// The pair forces on the atoms of one block of rows, rowLanes atoms from
// `first` on: each atom i sums its terms over all other atoms j in ascending
// order, each sum rounded to single, with the operations of the loop over
// pairs (i, j) with i < j that adds the term to i and subtracts it from j, so
// every atom gets that loop's bits whichever thread sums its row. On
// processors with AVX2 a wider copy runs (same results: no fused
// multiply-add, every operation rounded as here); AVX-512 has its own below.
template <bool periodicX, bool periodicY>
[[gnu::always_inline]] inline void SumPairRowsBody(int first, int n, float side) {
  const Vec2* pos = state.atomPos;
  Vec2* force = state.atomForce;
  const double half = double(side) / 2;
  Doubles xi, yi, fx, fy;
  Lanes row;
  for (int l = 0; l < rowLanes; ++l) {
    const int i = std::min(first + l, n);  // lanes past the last atom repeat it, unstored
    xi[l] = pos[i].x;
    yi[l] = pos[i].y;
    fx[l] = force[i].x;
    fy[l] = force[i].y;
    row[l] = first + l;
  }
  for (int j = 1; j <= n; ++j) {
    const double xj = pos[j].x, yj = pos[j].y;
    // Rows after j take the separation of the pair as seen from j and subtract
    // the term, as the pair loop does (so that a zero separation keeps its sign).
    const Lanes after = row > int64_t(j);
    Doubles dx = RoundToSingle(Select(after, xj - xi, xi - xj));
    Doubles dy = RoundToSingle(Select(after, yj - yi, yi - yj));
    if constexpr (periodicX) dx = NearestImages(dx, half, side);
    if constexpr (periodicY) dy = NearestImages(dy, half, side);
    const Doubles s = RoundToSingle(dx * dx + dy * dy);
    const Doubles t = RoundToSingle(s * s);
    const Doubles factor = RoundToSingle(((8.0 / t) - 4.0) / s / t);
    const Lanes self = row == int64_t(j);
    const Doubles px = factor * dx, py = factor * dy;
    fx = Select(self, fx, RoundToSingle(Select(after, fx - px, fx + px)));
    fy = Select(self, fy, RoundToSingle(Select(after, fy - py, fy + py)));
  }
  for (int l = 0; l < rowLanes && first + l <= n; ++l) {
    force[first + l] = {static_cast<float>(fx[l]), static_cast<float>(fy[l])};
  }
}

template <bool periodicX, bool periodicY>
void SumPairRows(int first, int n, float side) {
  SumPairRowsBody<periodicX, periodicY>(first, n, side);
}

#if defined(__GNUC__) && defined(__x86_64__)
template <bool periodicX, bool periodicY>
__attribute__((target("avx2"))) void SumPairRowsAvx2(int first, int n, float side) {
  SumPairRowsBody<periodicX, periodicY>(first, n, side);
}
#endif

#if defined(__GNUC__) && !defined(__clang__) && defined(__x86_64__)
// The same rows with AVX-512 written out: the compiler takes every conversion
// between single and double of the vector form in two halves. (The masked
// conversions: the plain ones warn of an unset operand in GCC 12.) The
// separations, their nearest images and t = s s are single operations on
// singles, each rounded once to single as the double form rounds it (a double
// rounding through 53 bits is harmless for a 24-bit sum, difference or
// product of singles), so they run on singles, eight lanes in half a register;
// s and the factor keep their double sums.
#define PARTIBOX_AVX512_ROWS 1
#define PARTIBOX_WIDEN(v) _mm512_maskz_cvtps_pd(0xff, v)
#define PARTIBOX_NARROW(v) _mm512_maskz_cvtpd_ps(0xff, v)
template <bool periodicX, bool periodicY>
[[gnu::target("avx512f,avx512bw,avx512dq,avx512vl,avx512cd")]] void SumPairRowsAvx512(int first,
                                                                                      int n,
                                                                                      float side) {
  const Vec2* pos = state.atomPos;
  Vec2* force = state.atomForce;
  alignas(64) float xs[rowLanes], ys[rowLanes];
  alignas(64) double fxs[rowLanes], fys[rowLanes];
  alignas(64) int32_t rows[rowLanes];
  for (int l = 0; l < rowLanes; ++l) {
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
  for (int l = 0; l < rowLanes && first + l <= n; ++l) {
    force[first + l] = {static_cast<float>(fxs[l]), static_cast<float>(fys[l])};
  }
}
#undef PARTIBOX_WIDEN
#undef PARTIBOX_NARROW
#endif

using RowSum = void (*)(int first, int n, float side);

// The row sum of the kernel copy chosen for the run.
template <bool periodicX, bool periodicY>
RowSum PickRowSum() {
  static const platform::KernelCopy copy = platform::ChosenKernelCopy();
#ifdef PARTIBOX_AVX512_ROWS
  if (copy == platform::KernelCopy::kAvx512) return SumPairRowsAvx512<periodicX, periodicY>;
#endif
#if defined(__GNUC__) && defined(__x86_64__)
  if (copy != platform::KernelCopy::kPlain) return SumPairRowsAvx2<periodicX, periodicY>;
#endif
  (void)copy;
  return SumPairRows<periodicX, periodicY>;
}

// The rows of the step under way, for the threads that sum them.
struct RowJob {
  int n;
  float side;
  RowSum sum;
};
RowJob rowJob;

void SumRowBlock(int block) { rowJob.sum(1 + block * rowLanes, rowJob.n, rowJob.side); }

int requestedThreads = 0;  // 0: each step chooses
int threadsUsed = 1;
// Pair terms worth a thread of their own: below this its wake-up costs more
// than its share of the work saves.
constexpr long pairsPerThread = 5000;

constexpr int timedSteps = 6;        // steps timed for each candidate count
constexpr double holdSeconds = 0.5;  // how long a choice holds before the counts are timed again

// The thread count by measured force times: the counts 1, 2, 4, ... up to
// what the work and the cores the process may run on allow are each timed
// over a few steps, and the fastest holds for a while. On a busy machine the
// scheduler shares each core's time per thread, so how far threads pay there
// is measured rather than guessed from the load.
struct ThreadChoice {
  int most = 0;  // the largest count the work and the cores allow
  int candidates[8] = {};
  int count = 0;
  int trying = -1;  // the candidate being timed, -1 while a choice holds
  int steps = 0;
  double spent[8] = {};
  int best = 1;
  std::chrono::steady_clock::time_point chosenAt;
};
ThreadChoice threadChoice;

int ChooseThreads(int n) {
  if (requestedThreads > 0) return requestedThreads;
  const long byWork = long(n) * (n - 1) / pairsPerThread;
  if (byWork <= 1) return 1;
  static const int cores = AvailableCores();
  ThreadChoice& c = threadChoice;
  const int most = int(std::min<long>(byWork, cores));
  if (most != c.most) {
    c = ThreadChoice();
    c.most = most;
    for (int t = 1; t < most && c.count < 7; t *= 2) c.candidates[c.count++] = t;
    c.candidates[c.count++] = most;
    c.best = most;
  }
  if (c.trying < 0 && (c.chosenAt == std::chrono::steady_clock::time_point() ||
                       std::chrono::steady_clock::now() - c.chosenAt >
                           std::chrono::duration<double>(holdSeconds))) {
    c.trying = 0;
    c.steps = 0;
    for (double& t : c.spent) t = 0;
  }
  return c.trying >= 0 ? c.candidates[c.trying] : c.best;
}

// Counts the time the forces of a step took towards the candidate being timed.
void RecordForceTime(double seconds) {
  ThreadChoice& c = threadChoice;
  if (requestedThreads > 0 || c.trying < 0) return;
  c.spent[c.trying] += seconds;
  if (++c.steps < timedSteps) return;
  c.steps = 0;
  if (++c.trying < c.count) return;
  c.trying = -1;
  c.best = c.candidates[0];
  double fastest = c.spent[0];
  for (int k = 1; k < c.count; ++k) {
    if (c.spent[k] < fastest) {
      fastest = c.spent[k];
      c.best = c.candidates[k];
    }
  }
  c.chosenAt = std::chrono::steady_clock::now();
}

// Pair forces, added to the external forces; along periodic axes the
// separation takes the nearest image. trialPos gets the separation of the
// last pair (atoms n-1 and n).
template <bool periodicX, bool periodicY>
void PairForces(int n, float side) {
  rowJob = {n, side, PickRowSum<periodicX, periodicY>()};
  const int blocks = (n + rowLanes - 1) / rowLanes;
  threadsUsed = std::min(ChooseThreads(n), blocks);
  const auto start = std::chrono::steady_clock::now();
  RunBlocks(blocks, threadsUsed, SumRowBlock);
  RecordForceTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
  if (n >= 2) {
    const double half = double(side) / 2;
    const Vec2* pos = state.atomPos;
    float dx = static_cast<float>(double(pos[n - 1].x) - pos[n].x);
    float dy = static_cast<float>(double(pos[n - 1].y) - pos[n].y);
    if constexpr (periodicX) dx = NearestImage(dx, half, side);
    if constexpr (periodicY) dy = NearestImage(dy, half, side);
    state.trialPos = {dx, dy};
  }
}

#else
// The browser's one thread visits every pair once, four rows at a time, the
// separations and factors of a row two pairs at a time in wasm SIMD when the
// build has it; each force sums its pair terms in the order of the plain loop
// (i ascending, then j ascending), each sum rounded to single.

constexpr int pairBlockRows = 4;  // rows of the pair loop taken at once
// Pair separations (x, y side by side) and force factors of a block of rows (static scratch).
struct PairRow {
  Vec2 d[kMaxAtoms + 1];
  float factor[kMaxAtoms + 1];
};
PairRow pairRows[pairBlockRows];

#ifdef __wasm_simd128__
// Both lanes rounded to single, kept in double. The empty asm keeps the
// compiler from taking the two conversions apart into one per lane.
inline v128_t RoundToSingle(v128_t v) {
  v128_t single = wasm_f32x4_demote_f64x2_zero(v);
  __asm__("" : "+r"(single));
  return wasm_f64x2_promote_low_f32x4(single);
}
// NearestImage in both lanes: d or d - side, then d or d + side, as the copysign form picks.
inline v128_t NearestImages(v128_t d, v128_t half, v128_t side) {
  d = wasm_v128_bitselect(RoundToSingle(wasm_f64x2_sub(d, side)), d, wasm_f64x2_gt(d, half));
  return wasm_v128_bitselect(RoundToSingle(wasm_f64x2_add(d, side)), d,
                             wasm_f64x2_lt(wasm_f64x2_add(d, half), wasm_f64x2_splat(0.0)));
}
#endif

// Separations and force factors of atom i with the atoms i+1..n.
template <bool periodicX, bool periodicY>
void FillPairRow(PairRow& row, int i, int n, double half, double side) {
  const Vec2* pos = state.atomPos;
  const float xi = pos[i].x, yi = pos[i].y;
  int j = i + 1;
#ifdef __wasm_simd128__
  const v128_t xis = wasm_f64x2_splat(xi), yis = wasm_f64x2_splat(yi);
  const v128_t halves = wasm_f64x2_splat(half), sides = wasm_f64x2_splat(side);
  for (; j + 1 <= n; j += 2) {
    const v128_t p = wasm_v128_load(&pos[j]);  // x and y of j, then of j + 1
    const v128_t xj = wasm_f64x2_promote_low_f32x4(wasm_i32x4_shuffle(p, p, 0, 2, 0, 2));
    const v128_t yj = wasm_f64x2_promote_low_f32x4(wasm_i32x4_shuffle(p, p, 1, 3, 1, 3));
    v128_t dx = RoundToSingle(wasm_f64x2_sub(xis, xj));
    v128_t dy = RoundToSingle(wasm_f64x2_sub(yis, yj));
    if constexpr (periodicX) dx = NearestImages(dx, halves, sides);
    if constexpr (periodicY) dy = NearestImages(dy, halves, sides);
    const v128_t s = RoundToSingle(wasm_f64x2_add(wasm_f64x2_mul(dx, dx), wasm_f64x2_mul(dy, dy)));
    const v128_t t = RoundToSingle(wasm_f64x2_mul(s, s));
    const v128_t q =
        wasm_f64x2_sub(wasm_f64x2_div(wasm_f64x2_splat(8.0), t), wasm_f64x2_splat(4.0));
    const v128_t factor = wasm_f32x4_demote_f64x2_zero(wasm_f64x2_div(wasm_f64x2_div(q, s), t));
    const v128_t dxs = wasm_f32x4_demote_f64x2_zero(dx), dys = wasm_f32x4_demote_f64x2_zero(dy);
    wasm_v128_store(&row.d[j], wasm_i32x4_shuffle(dxs, dys, 0, 4, 1, 5));
    wasm_v128_store64_lane(&row.factor[j], factor, 0);
  }
#endif
  for (; j <= n; ++j) {
    float dx = static_cast<float>(double(xi) - pos[j].x);
    float dy = static_cast<float>(double(yi) - pos[j].y);
    if constexpr (periodicX) dx = NearestImage(dx, half, side);
    if constexpr (periodicY) dy = NearestImage(dy, half, side);
    row.d[j] = {dx, dy};
    row.factor[j] = PairForceFactorInline(static_cast<float>(double(dx) * dx + double(dy) * dy));
  }
}

#ifdef __wasm_simd128__
// A force or separation (x, y) in double.
inline v128_t LoadPair(const Vec2* v) {
  return wasm_f64x2_promote_low_f32x4(wasm_v128_load64_zero(v));
}
inline void StorePair(Vec2* v, v128_t p) {
  wasm_v128_store64_lane(v, wasm_f32x4_demote_f64x2_zero(p), 0);
}
// f plus or minus factor * d, x and y each rounded to single.
inline v128_t AddPairTerm(v128_t f, float factor, const Vec2* d) {
  return RoundToSingle(wasm_f64x2_add(f, wasm_f64x2_mul(wasm_f64x2_splat(factor), LoadPair(d))));
}
inline v128_t SubtractPairTerm(v128_t f, float factor, const Vec2* d) {
  return RoundToSingle(wasm_f64x2_sub(f, wasm_f64x2_mul(wasm_f64x2_splat(factor), LoadPair(d))));
}
#else
inline Vec2 LoadPair(const Vec2* v) { return *v; }
inline void StorePair(Vec2* v, Vec2 p) { *v = p; }
inline Vec2 AddPairTerm(Vec2 f, float factor, const Vec2* d) {
  return {static_cast<float>(f.x + double(factor) * d->x),
          static_cast<float>(f.y + double(factor) * d->y)};
}
inline Vec2 SubtractPairTerm(Vec2 f, float factor, const Vec2* d) {
  return {static_cast<float>(f.x - double(factor) * d->x),
          static_cast<float>(f.y - double(factor) * d->y)};
}
#endif

// The reaction terms of one row on the atoms first..n.
void SubtractPairTerms(Vec2* force, const PairRow& row, int first, int n) {
  for (int j = first; j <= n; ++j)
    StorePair(&force[j], SubtractPairTerm(LoadPair(&force[j]), row.factor[j], &row.d[j]));
}

// The rows i..i+rows-1 of the pair loop: their own pairs first, then each
// row's sum over the atoms after the block, then the reaction terms on those.
template <int rows, bool periodicX, bool periodicY>
void PairRowBlock(int i, int n, double half, double side) {
  Vec2* force = state.atomForce;
  PairRow* row = pairRows;
  for (int r = 0; r < rows; ++r) FillPairRow<periodicX, periodicY>(row[r], i + r, n, half, side);
  decltype(LoadPair(force)) f[rows];
  for (int r = 0; r < rows; ++r) {
    // Row r's force has the terms of the rows before it, then its own.
    f[r] = LoadPair(&force[i + r]);
    for (int q = 0; q < r; ++q)
      f[r] = SubtractPairTerm(f[r], row[q].factor[i + r], &row[q].d[i + r]);
    for (int q = r + 1; q < rows; ++q)
      f[r] = AddPairTerm(f[r], row[r].factor[i + q], &row[r].d[i + q]);
  }
  for (int j = i + rows; j <= n; ++j) {
    for (int r = 0; r < rows; ++r) f[r] = AddPairTerm(f[r], row[r].factor[j], &row[r].d[j]);
  }
  for (int r = 0; r < rows; ++r) StorePair(&force[i + r], f[r]);
  for (int r = 0; r < rows; ++r) SubtractPairTerms(force, row[r], i + rows, n);
}

// Pair forces, four rows at a time so that four running sums overlap in
// time; along periodic axes the separation takes the nearest image. trialPos
// gets the separation of the last pair (atoms n-1 and n).
template <bool periodicX, bool periodicY>
void PairForces(int n, float side) {
  const double half = double(side) / 2;
  int i = 1;
  for (; i + 3 <= n; i += pairBlockRows)
    PairRowBlock<pairBlockRows, periodicX, periodicY>(i, n, half, side);
  if (n - i == 2) PairRowBlock<3, periodicX, periodicY>(i, n, half, side);
  if (n - i == 1) PairRowBlock<2, periodicX, periodicY>(i, n, half, side);
  if (n >= 2) {
    const Vec2* pos = state.atomPos;
    float dx = static_cast<float>(double(pos[n - 1].x) - pos[n].x);
    float dy = static_cast<float>(double(pos[n - 1].y) - pos[n].y);
    if constexpr (periodicX) dx = NearestImage(dx, half, side);
    if constexpr (periodicY) dy = NearestImage(dy, half, side);
    state.trialPos = {dx, dy};
  }
}

int threadsUsed = 1;

#endif

// Adapts the automatic step to the largest displacement of this step; a
// step with no moving atom (or a non-finite speed) leaves it as it was.
void ControlTimeStep(double largest, double dt) {
  SimulationState& s = state;
  if (!(largest > 0) || !std::isfinite(largest)) return;
  double vmax = std::sqrt(largest);
  double displacement = vmax * dt;
  if (displacement > emergencyDisplacement) {
    s.timeStep = static_cast<float>(0.06 / vmax);
    s.adaptiveTimeStep = s.timeStep;
    ReportFailure(true);
  }
  if (displacement > jumpDisplacement) {
    s.adaptiveTimeStep = static_cast<float>(0.1 / vmax);
  } else {
    s.adaptiveTimeStep = static_cast<float>(0.95 * s.adaptiveTimeStep + 0.0045 / vmax);
  }
  if (s.adaptiveTimeStep > maxAdaptiveTimeStep) s.adaptiveTimeStep = float(maxAdaptiveTimeStep);
}

// Half the velocity components free to move, the divisor of the kinetic energy
// in Tk: the drift taken out along a periodic axis fixes one component per axis.
double HalfFreeComponents(int n) {
  const SimulationState& s = state;
  if (n < 2 || s.boundaryCondition == kHardWalls) return n;
  return s.boundaryCondition == kSlitPore ? n - 0.5 : n - 1.0;
}

bool ForceTooLarge(const Vec2& f) {
  return !(std::fabs(f.x) <= maxForce) || !(std::fabs(f.y) <= maxForce);
}

}  // namespace

void MolecularDynamicsStep() {
  SimulationState& s = state;
  if (s.autoTimeStep) s.timeStep = s.adaptiveTimeStep;
  const int n = s.atomCount;
  const float side = s.boxSize;
  ExternalForces(n, side);
  switch (s.boundaryCondition) {
    case kHardWalls:
      PairForces<false, false>(n, side);
      break;
    case kSlitPore:
      PairForces<true, false>(n, side);
      break;
    default:
      PairForces<true, true>(n, side);
      break;
  }

  const double dt = s.timeStep;
  double sum = 0, largest = 0;
  for (int i = 1; i <= n; ++i) {
    if (ForceTooLarge(s.atomForce[i])) {
      ReportFailure(false);
      return;
    }
    Vec2& v = s.atomVel[i];
    const float vx = static_cast<float>(v.x + dt * s.atomForce[i].x);
    const float vy = static_cast<float>(v.y + dt * s.atomForce[i].y);
    const float px = static_cast<float>(s.atomPos[i].x + dt * vx);
    const float py = static_cast<float>(s.atomPos[i].y + dt * vy);
    // A speed or place beyond all bounds is an atom out of the box: stored, it
    // would spoil every later step.
    if (!(std::fabs(vx) < maxSpeed) || !(std::fabs(vy) < maxSpeed) || !std::isfinite(px) ||
        !std::isfinite(py)) {
      ReportFailure(false);
      return;
    }
    v = {vx, vy};
    double q = double(v.x) * v.x + double(v.y) * v.y;
    sum += q;
    if (q > largest) largest = q;
    s.atomPos[i] = {px, py};
    ReportMove(i);
  }

  ControlTimeStep(largest, dt);
  double kinetic = sum / 2;
  const double halfFree = HalfFreeComponents(n);
  s.kineticTemperature = static_cast<float>(kinetic / halfFree);
  if (s.nvtMode) {
    double factor =
        std::exp((double(s.temperature) - s.kineticTemperature) * s.timeStep / s.thermostatTime);
    // A factor that would carry the fastest atom beyond the bound (or none at
    // all: a zero time constant at equal temperatures) is a failure, not a step.
    if (!(factor * std::sqrt(largest) < maxSpeed)) {
      ReportFailure(false);
      return;
    }
    for (int i = 1; i <= n; ++i) {
      s.atomVel[i].x = static_cast<float>(s.atomVel[i].x * factor);
      s.atomVel[i].y = static_cast<float>(s.atomVel[i].y * factor);
    }
    // One factor for all velocities also pumps the motion of the whole cell,
    // which nothing else damps along a periodic axis: take it out every step.
    RemoveDrift(false);
  }
  // The block mean divides by N per step: add N Tk.
  s.blockSum += kinetic * (n / halfFree);
  s.blockAverage =
      static_cast<float>(std::min(s.blockSum, double(std::numeric_limits<float>::max())));
}

void DrawVelocities() {
  SimulationState& s = state;
  // A temperature of 0 or below (a menu maximum) gives atoms at rest.
  const double scale = std::sqrt(std::max(0.0, 2.0 * double(s.temperature)));
  for (int i = 1; i <= s.atomCount; ++i) {
    float* component[2] = {&s.atomVel[i].x, &s.atomVel[i].y};
    for (float* v : component) {
      double sum = 0.0;  // xi1 - xi2 + xi3 - xi4 + xi5 - xi6, drawn in this order
      for (int k = 0; k < 6; ++k) sum += (k % 2 == 0) ? Random01() : -Random01();
      *v = static_cast<float>(sum * scale);
    }
  }
  RemoveDrift(true);
}

void RemoveDrift(bool keepVariance) {
  SimulationState& s = state;
  const int n = s.atomCount;
  // Walls take momentum themselves; one atom has no motion but its drift.
  if (n < 2 || s.boundaryCondition == kHardWalls) return;
  const bool alongY = s.boundaryCondition == kPeriodic;
  double sumX = 0, sumY = 0;
  for (int i = 1; i <= n; ++i) {
    sumX += s.atomVel[i].x;
    sumY += s.atomVel[i].y;
  }
  const double meanX = sumX / n, meanY = alongY ? sumY / n : 0.0;
  const double factor = keepVariance ? std::sqrt(double(n) / (n - 1)) : 1.0;
  const double factorY = alongY ? factor : 1.0;
  for (int i = 1; i <= n; ++i) {
    s.atomVel[i].x = static_cast<float>((s.atomVel[i].x - meanX) * factor);
    s.atomVel[i].y = static_cast<float>((s.atomVel[i].y - meanY) * factorY);
  }
}

#ifndef __EMSCRIPTEN__
void SetDynamicsThreads(int threads) { requestedThreads = std::max(0, threads); }
#else
void SetDynamicsThreads(int) {}
#endif

int DynamicsThreadsUsed() { return threadsUsed; }

}  // namespace partibox
