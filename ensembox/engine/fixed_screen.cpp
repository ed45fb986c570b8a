// The fixed-point screen of a box: its coordinates rounded once, then eight
// 16-bit lanes a step in the browser (one particle a step elsewhere).
#include "ensembox/engine/fixed_screen.h"

#include <cmath>

#include "ensembox/engine/cut_off_scan.h"

#if defined(__wasm_simd128__)
#include <wasm_simd128.h>

#include "ensembox/engine/keep_lanes.h"
#define ENSEMBOX_WASM_SIMD 1
#endif

namespace ensembox {
namespace {

// Why the screen keeps every pair within reach: a coordinate x becomes
// X = x 2^15 / L, rounded to an integer q with |q - X| <= 1/2 + 2^-36 (the
// product in double), wrapped mod 2^16. For two particles at minimum-image
// distance D (in those units) the wrapped difference of their q is an integer
// D' with |D' - D| <= 1 + 2^-35 while D + 1 < 2^15, so D <= R (the reach in
// units, rounded in double) gives D' <= floor(R) + 2, the stored reach, which
// also covers the moves' own image 2L - |dx| rounded in double. A coordinate
// out of the box by at most reach / 4 leaves a wrapped distance of at most
// reach / 2 where the moves' image turns negative, which they keep too.
constexpr double kUnitsPerHalf = 32768.0;  // 2^15 units a half-side

inline int16_t Fixed(double x, double unitsPerLength) {
  return static_cast<int16_t>(static_cast<uint16_t>(std::lrint(x * unitsPerLength)));
}

inline uint16_t Distance(int16_t a, int16_t b) {
  const int16_t d = static_cast<int16_t>(static_cast<uint16_t>(a) - static_cast<uint16_t>(b));
  return static_cast<uint16_t>(d < 0 ? -d : d);  // 2^15 for -2^15
}

}  // namespace

bool MakeFixedBox(const float (*run)[2], int count, double halfSide, double reach, FixedBox* box) {
  if (!(halfSide > 0.0) || count > kMaxParticles) return false;
  const double units = std::floor(reach * (kUnitsPerHalf / halfSide)) + 2.0;
  if (!(units < kUnitsPerHalf - 2.0)) return false;  // near half the edge: the wrap would mislead
  const double bound = halfSide + reach / 4.0;
  const double unitsPerLength = kUnitsPerHalf / halfSide;
  for (int k = 0; k < count; ++k) {
    if (!(std::fabs(run[k][0]) <= bound) || !(std::fabs(run[k][1]) <= bound)) return false;
    box->x[k] = Fixed(run[k][0], unitsPerLength);
    box->y[k] = Fixed(run[k][1], unitsPerLength);
  }
  box->count = count;
  box->reach = static_cast<uint16_t>(units);
  return true;
}

bool SetFixedReach(FixedBox* box, double halfSide, double reach) {
  if (!(halfSide > 0.0)) return false;
  const double units = std::floor(reach * (kUnitsPerHalf / halfSide)) + 2.0;
  if (!(units < kUnitsPerHalf - 2.0)) return false;
  box->reach = static_cast<uint16_t>(units);
  return true;
}

bool RoundFixedPlace(double x, double y, double halfSide, double reach, FixedPlace* place) {
  // The proof above takes any real coordinate within the bound, a point's as a particle's.
  const double bound = halfSide + reach / 4.0;
  if (!(std::fabs(x) <= bound) || !(std::fabs(y) <= bound)) return false;
  const double unitsPerLength = kUnitsPerHalf / halfSide;
  place->x = Fixed(x, unitsPerLength);
  place->y = Fixed(y, unitsPerLength);
  return true;
}

bool RefreshFixedEntry(FixedBox* box, int k, const float* p, double halfSide, double reach) {
  FixedPlace place;
  if (!RoundFixedPlace(p[0], p[1], halfSide, reach, &place)) return false;
  box->x[k] = place.x;
  box->y[k] = place.y;
  return true;
}

int PlainFindNearFixed(const FixedBox& box, FixedPlace about, int begin, int32_t* within) {
  const int16_t x = about.x, y = about.y;
  int found = 0;
  for (int k = begin; k < box.count; ++k) {
    const uint16_t dx = Distance(box.x[k], x), dy = Distance(box.y[k], y);
    within[found] = k - begin;
    found += (dx > dy ? dx : dy) <= box.reach;
  }
  return found;
}

int FindNearFixed(const FixedBox& box, FixedPlace about, int begin, int32_t* within) {
#if ENSEMBOX_WASM_SIMD
  // |d| <= reach for a wrapped difference d exactly when d + reach, wrapped,
  // is at most 2 reach read unsigned (reach < 2^15 - 2): one subtraction of
  // the place less reach a coordinate, no absolute value.
  const uint16_t reach = box.reach;
  const v128_t x = wasm_i16x8_splat(static_cast<int16_t>(static_cast<uint16_t>(about.x) - reach));
  const v128_t y = wasm_i16x8_splat(static_cast<int16_t>(static_cast<uint16_t>(about.y) - reach));
  const v128_t span = wasm_i16x8_splat(static_cast<int16_t>(2 * reach));
  const auto near8 = [&box, x, y, span](int k) {
    return wasm_u16x8_le(wasm_u16x8_max(wasm_i16x8_sub(wasm_v128_load(box.x + k), x),
                                        wasm_i16x8_sub(wasm_v128_load(box.y + k), y)),
                         span);
  };
  int found = 0;
  // Sixteen particles a step; most steps hold none, and skip the packing.
  for (int k = begin; k < box.count; k += 16) {
    uint32_t holds = wasm_i8x16_bitmask(wasm_i8x16_narrow_i16x8(near8(k), near8(k + 8)));
    if (holds == 0) continue;
    const int left = box.count - k;
    if (left < 16) holds &= (1u << left) - 1;  // lanes past the last particle
    found = Keep8(holds & 0xff, k - begin, within, found);
    found = Keep8(holds >> 8, k + 8 - begin, within, found);
  }
  return found;
#else
  return PlainFindNearFixed(box, about, begin, within);
#endif
}

}  // namespace ensembox
