// The vector form of the row sums, which the plain copy builds for the
// baseline instruction set.
#pragma once

#include <algorithm>
#include <cstdint>

#include "partibox/engine/pair_forces.h"

namespace partibox {

using Doubles = double __attribute__((vector_size(kRowLanes * sizeof(double))));
using Singles = float __attribute__((vector_size(kRowLanes * sizeof(float))));
using Lanes = int64_t __attribute__((vector_size(kRowLanes * sizeof(int64_t))));

// The vector helpers are always inlined, so no vector crosses a call and the
// warning that passing one would change with the instruction set is moot (it
// comes where the templates are made, in the copy's file).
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

// The row sum of a RowSum in vector lanes. The AVX2 and AVX-512 copies are
// written out in intrinsics (same results: no fused multiply-add, every
// operation rounded as here).
template <bool periodicX, bool periodicY>
[[gnu::always_inline]] inline void SumPairRowsBody(int first, int n, float side, const Vec2* pos,
                                                   const Vec2* force, Vec2* out) {
  const double half = double(side) / 2;
  Doubles xi, yi, fx, fy;
  Lanes row;
  for (int l = 0; l < kRowLanes; ++l) {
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
  for (int l = 0; l < kRowLanes && first + l <= n; ++l) {
    out[l] = {static_cast<float>(fx[l]), static_cast<float>(fy[l])};
  }
}

}  // namespace partibox
