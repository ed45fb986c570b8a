// The browser's molecular-dynamics pair forces, on its one thread.
#ifdef __wasm_simd128__
#include <wasm_simd128.h>
#endif

#include "partibox/engine/engine.h"
#include "partibox/engine/laws.h"
#include "partibox/engine/pair_forces.h"

namespace partibox {

namespace {

// The browser's one thread visits every pair once, eight rows at a time; each
// force sums its pair terms in the order of the plain loop (i ascending, then
// j ascending), each sum rounded to single. With wasm SIMD the eight rows meet
// the columns after them in tiles of four columns, one column a lane.

constexpr int kPairBlockRows = 8;  // rows of the pair loop taken at once

// A pair's separation (the lower atom's position less the higher's, nearest
// image) and its force factor.
struct PairTerm {
  float dx, dy, factor;
};

template <bool periodicX, bool periodicY>
inline PairTerm PairTermOf(const Vec2& lower, const Vec2& higher, double half, double side) {
  float dx = static_cast<float>(double(lower.x) - higher.x);
  float dy = static_cast<float>(double(lower.y) - higher.y);
  if constexpr (periodicX) dx = NearestImage(dx, half, side);
  if constexpr (periodicY) dy = NearestImage(dy, half, side);
  return {dx, dy, PairForceFactorInline(static_cast<float>(double(dx) * dx + double(dy) * dy))};
}

// f plus or minus a pair's term, x and y each rounded to single.
inline Vec2 AddPairTerm(Vec2 f, const PairTerm& t) {
  return {static_cast<float>(f.x + double(t.factor) * t.dx),
          static_cast<float>(f.y + double(t.factor) * t.dy)};
}
inline Vec2 SubtractPairTerm(Vec2 f, const PairTerm& t) {
  return {static_cast<float>(f.x - double(t.factor) * t.dx),
          static_cast<float>(f.y - double(t.factor) * t.dy)};
}

#ifdef __wasm_simd128__
// Both lanes rounded to single, kept in double. The empty asm keeps the
// compiler from taking the two conversions apart into one per lane.
inline v128_t RoundToSingle(v128_t v) {
  v128_t single = wasm_f32x4_demote_f64x2_zero(v);
  __asm__("" : "+r"(single));
  return wasm_f64x2_promote_low_f32x4(single);
}
// Single lanes 0 and 1 (Low) or 2 and 3 (High) in double.
inline v128_t Low(v128_t v) { return wasm_f64x2_promote_low_f32x4(v); }
inline v128_t High(v128_t v) {
  return wasm_f64x2_promote_low_f32x4(wasm_i32x4_shuffle(v, v, 2, 3, 2, 3));
}
// Half the side and the side, each of either sign, in every lane.
struct ImageSides {
  v128_t half, minusHalf, side, minusSide;
};
// NearestImage in four single lanes: d - side, then d - (-side), where the
// copysign form's factor is 1, else d - 0 (d itself, a negative zero too).
// Each difference of two singles rounds once to single as the double form's
// does (a double rounding through 53 bits is harmless for it), and d + half
// < 0 rounded is d < -half exactly. The empty asms keep the compiler from
// turning the masked differences into selects, three instructions each in
// the engines.
inline v128_t NearestImages(v128_t d, const ImageSides& c) {
  v128_t above = wasm_f32x4_gt(d, c.half);
  __asm__("" : "+r"(above));
  d = wasm_f32x4_sub(d, wasm_v128_and(c.side, above));
  v128_t below = wasm_f32x4_lt(d, c.minusHalf);
  __asm__("" : "+r"(below));
  return wasm_f32x4_sub(d, wasm_v128_and(c.minusSide, below));
}
// The force factors of the squared separations s in single lanes 0 and 1, in
// double; t = s s is one product of singles, so it runs on singles too.
inline v128_t ForceFactors(v128_t s) {
  const v128_t sd = Low(s), td = Low(wasm_f32x4_mul(s, s));
  const v128_t q = wasm_f64x2_sub(wasm_f64x2_div(wasm_f64x2_splat(8.0), td), wasm_f64x2_splat(4.0));
  return RoundToSingle(wasm_f64x2_div(wasm_f64x2_div(q, sd), td));
}

// The rows of a block from i on against the columns after it, four a tile:
// each row's running sum f (x, y in double) takes the tile's terms in column
// order, each column's force the rows' reaction terms in row order. Returns
// the first column left.
template <bool periodicX, bool periodicY>
int SumPairTiles(int i, int n, float side, Vec2 (&rowForce)[kPairBlockRows]) {
  const Vec2* pos = state.atomPos;
  Vec2* force = state.atomForce;
  // Half the side is a single too (a single's half is exact above the smallest normals).
  const float half = static_cast<float>(double(side) / 2);
  const ImageSides sides = {wasm_f32x4_splat(half), wasm_f32x4_splat(-half), wasm_f32x4_splat(side),
                            wasm_f32x4_splat(-side)};
  v128_t xi[kPairBlockRows], yi[kPairBlockRows], f[kPairBlockRows];
  for (int r = 0; r < kPairBlockRows; ++r) {
    xi[r] = wasm_f32x4_splat(pos[i + r].x);
    yi[r] = wasm_f32x4_splat(pos[i + r].y);
    f[r] = Low(wasm_v128_load64_zero(&rowForce[r]));
  }
  int j = i + kPairBlockRows;
  for (; j + 3 <= n; j += 4) {
    const v128_t p0 = wasm_v128_load(&pos[j]), p1 = wasm_v128_load(&pos[j + 2]);
    const v128_t xj = wasm_i32x4_shuffle(p0, p1, 0, 2, 4, 6);
    const v128_t yj = wasm_i32x4_shuffle(p0, p1, 1, 3, 5, 7);
    const v128_t g0 = wasm_v128_load(&force[j]), g1 = wasm_v128_load(&force[j + 2]);
    // The columns' forces: x and y of columns j, j+1 (0) and j+2, j+3 (1).
    v128_t gx0 = Low(wasm_i32x4_shuffle(g0, g0, 0, 2, 0, 2));
    v128_t gy0 = Low(wasm_i32x4_shuffle(g0, g0, 1, 3, 1, 3));
    v128_t gx1 = Low(wasm_i32x4_shuffle(g1, g1, 0, 2, 0, 2));
    v128_t gy1 = Low(wasm_i32x4_shuffle(g1, g1, 1, 3, 1, 3));
#pragma clang loop unroll(full)
    for (int r = 0; r < kPairBlockRows; ++r) {
      v128_t dx = wasm_f32x4_sub(xi[r], xj), dy = wasm_f32x4_sub(yi[r], yj);
      if constexpr (periodicX) dx = NearestImages(dx, sides);
      if constexpr (periodicY) dy = NearestImages(dy, sides);
      const v128_t dx0 = Low(dx), dx1 = High(dx), dy0 = Low(dy), dy1 = High(dy);
      const v128_t s0 = wasm_f32x4_demote_f64x2_zero(
          wasm_f64x2_add(wasm_f64x2_mul(dx0, dx0), wasm_f64x2_mul(dy0, dy0)));
      const v128_t s1 = wasm_f32x4_demote_f64x2_zero(
          wasm_f64x2_add(wasm_f64x2_mul(dx1, dx1), wasm_f64x2_mul(dy1, dy1)));
      const v128_t factor0 = ForceFactors(s0), factor1 = ForceFactors(s1);
      // factor * d is exact in double (two 24-bit operands), the same product for both atoms.
      const v128_t px0 = wasm_f64x2_mul(factor0, dx0), py0 = wasm_f64x2_mul(factor0, dy0);
      const v128_t px1 = wasm_f64x2_mul(factor1, dx1), py1 = wasm_f64x2_mul(factor1, dy1);
      gx0 = wasm_f64x2_sub(gx0, px0);
      gy0 = wasm_f64x2_sub(gy0, py0);
      gx1 = wasm_f64x2_sub(gx1, px1);
      gy1 = wasm_f64x2_sub(gy1, py1);
      if (r + 1 < kPairBlockRows) {  // the last row's differences round as they are stored
        gx0 = RoundToSingle(gx0);
        gy0 = RoundToSingle(gy0);
        gx1 = RoundToSingle(gx1);
        gy1 = RoundToSingle(gy1);
      }
      f[r] = RoundToSingle(wasm_f64x2_add(f[r], wasm_i64x2_shuffle(px0, py0, 0, 2)));
      f[r] = RoundToSingle(wasm_f64x2_add(f[r], wasm_i64x2_shuffle(px0, py0, 1, 3)));
      f[r] = RoundToSingle(wasm_f64x2_add(f[r], wasm_i64x2_shuffle(px1, py1, 0, 2)));
      f[r] = RoundToSingle(wasm_f64x2_add(f[r], wasm_i64x2_shuffle(px1, py1, 1, 3)));
    }
    const v128_t x0 = wasm_f32x4_demote_f64x2_zero(gx0), y0 = wasm_f32x4_demote_f64x2_zero(gy0);
    const v128_t x1 = wasm_f32x4_demote_f64x2_zero(gx1), y1 = wasm_f32x4_demote_f64x2_zero(gy1);
    wasm_v128_store(&force[j], wasm_i32x4_shuffle(x0, y0, 0, 4, 1, 5));
    wasm_v128_store(&force[j + 2], wasm_i32x4_shuffle(x1, y1, 0, 4, 1, 5));
  }
  for (int r = 0; r < kPairBlockRows; ++r)
    wasm_v128_store64_lane(&rowForce[r], wasm_f32x4_demote_f64x2_zero(f[r]), 0);
  return j;
}
#endif

// The block of rows from i on: their own pairs first, then the columns after
// the block, each row's sum in column order and each column's reaction terms
// in row order.
template <bool periodicX, bool periodicY>
void PairRowBlock(int i, int n, float side) {
  constexpr int rows = kPairBlockRows;
  const double half = double(side) / 2;
  const Vec2* pos = state.atomPos;
  Vec2* force = state.atomForce;
  PairTerm own[rows][rows];  // own[q][r]: the pair of rows q < r
  for (int q = 0; q < rows; ++q) {
    for (int r = q + 1; r < rows; ++r)
      own[q][r] = PairTermOf<periodicX, periodicY>(pos[i + q], pos[i + r], half, side);
  }
  Vec2 f[rows];
  for (int r = 0; r < rows; ++r) {
    // Row r's force has the terms of the rows before it, then its own.
    f[r] = force[i + r];
    for (int q = 0; q < r; ++q) f[r] = SubtractPairTerm(f[r], own[q][r]);
    for (int q = r + 1; q < rows; ++q) f[r] = AddPairTerm(f[r], own[r][q]);
  }
  int j = i + rows;
#ifdef __wasm_simd128__
  j = SumPairTiles<periodicX, periodicY>(i, n, side, f);
#endif
  for (; j <= n; ++j) {
    Vec2 g = force[j];
    for (int r = 0; r < rows; ++r) {
      const PairTerm t = PairTermOf<periodicX, periodicY>(pos[i + r], pos[j], half, side);
      f[r] = AddPairTerm(f[r], t);
      g = SubtractPairTerm(g, t);
    }
    force[j] = g;
  }
  for (int r = 0; r < rows; ++r) force[i + r] = f[r];
}

// Pair forces, a block of rows at a time so that their running sums overlap
// in time; along periodic axes the separation takes the nearest image.
// trialPos gets the separation of the last pair (atoms n-1 and n).
template <bool periodicX, bool periodicY>
void PairForces(int n, float side) {
  int i = 1;
  for (; i + kPairBlockRows - 1 <= n; i += kPairBlockRows)
    PairRowBlock<periodicX, periodicY>(i, n, side);
  // The last rows, fewer than a block, have only their own pairs left.
  const double half = double(side) / 2;
  Vec2* force = state.atomForce;
  for (; i < n; ++i) {
    for (int j = i + 1; j <= n; ++j) {
      const PairTerm t =
          PairTermOf<periodicX, periodicY>(state.atomPos[i], state.atomPos[j], half, side);
      force[i] = AddPairTerm(force[i], t);
      force[j] = SubtractPairTerm(force[j], t);
    }
  }
  SetLastPairSeparation<periodicX, periodicY>(n, side);
}

}  // namespace

void AddPairForces(int n, float side) {
  ForBoundaryAxes(
      [&]<bool periodicX, bool periodicY>() { PairForces<periodicX, periodicY>(n, side); });
}

void SetDynamicsThreads(int) {}

int DynamicsThreadsUsed() { return 1; }

}  // namespace partibox
