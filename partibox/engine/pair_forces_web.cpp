// The browser's molecular-dynamics pair forces, on its one thread.
#ifdef __wasm_simd128__
#include <wasm_simd128.h>
#endif

#include "partibox/engine/engine.h"
#include "partibox/engine/laws.h"
#include "partibox/engine/pair_forces.h"

namespace partibox {

namespace {

// The browser's one thread visits every pair once, four rows at a time, the
// separations and factors of a row two pairs at a time in wasm SIMD when the
// build has it; each force sums its pair terms in the order of the plain loop
// (i ascending, then j ascending), each sum rounded to single.

constexpr int kPairBlockRows = 4;  // rows of the pair loop taken at once
// Pair separations (x, y side by side) and force factors of a block of rows (static scratch).
struct PairRow {
  Vec2 d[kMaxAtoms + 1];
  float factor[kMaxAtoms + 1];
};
PairRow pairRows[kPairBlockRows];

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
  for (; i + 3 <= n; i += kPairBlockRows)
    PairRowBlock<kPairBlockRows, periodicX, periodicY>(i, n, half, side);
  if (n - i == 2) PairRowBlock<3, periodicX, periodicY>(i, n, half, side);
  if (n - i == 1) PairRowBlock<2, periodicX, periodicY>(i, n, half, side);
  SetLastPairSeparation<periodicX, periodicY>(n, side);
}

}  // namespace

void AddPairForces(int n, float side) {
  switch (state.boundaryCondition) {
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
}

void SetDynamicsThreads(int) {}

int DynamicsThreadsUsed() { return 1; }

}  // namespace partibox
