// Inline forms of the interaction laws for the engine's pair loops; the
// routines of engine.h return exactly the same values.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "partibox/engine/state.h"

namespace partibox {

constexpr double kBarrierSlope = -1e30;                 // energy per length unit outside the cell
constexpr uint32_t kMaxFiniteSingleBits = 0x7f7fffffu;  // the largest finite single

// u(r) = 1/r^8 - 1/r^4 of the squared distance s. Atoms on one spot (or so
// close that 1/r^4 is no single) repel infinitely: 1/r^4 held at the largest
// single makes the result +inf, never inf - inf.
inline float PairPotentialInline(float s) {
  const float a = static_cast<float>(1.0 / (double(s) * s));
  // a is never negative, and the bits of such singles order as the numbers do:
  // an integer minimum keeps the pair loops free of branches.
  // (__builtin_bit_cast: the browser's C++ library has no std::bit_cast yet.)
  const float held =
      __builtin_bit_cast(float, std::min(__builtin_bit_cast(uint32_t, a), kMaxFiniteSingleBits));
  return static_cast<float>(double(held) * held - held);
}

// -u'(r)/r = 8/r^10 - 4/r^6 of the squared distance s (+inf at s = 0).
inline float PairForceFactorInline(float s) {
  float t = static_cast<float>(double(s) * s);
  return static_cast<float>(((8.0 / t) - 4.0) / s / t);
}

// Squared separation of the nearest periodic images along one axis.
inline float MinImageSquareInline(float dx, float halfBox) {
  double m = double(halfBox) - std::fabs(double(halfBox) - std::fabs(double(dx)));
  return static_cast<float>(m * m);
}

// Squared distance of (x1, y1) from (x2, y2) in a cell of boundary code
// boundary: kHardWalls none periodic, kSlitPore nearest image along x,
// kPeriodic along x and y (a constant boundary folds the choice away in the
// pair loops).
inline float SeparationSquareInline(int boundary, float x1, float y1, float x2, float y2,
                                    float halfBox) {
  if (boundary == kHardWalls) {
    const double dx = double(x1) - x2, dy = double(y1) - y2;
    return static_cast<float>(dx * dx + dy * dy);
  }
  if (boundary == kSlitPore) {
    const double dy = double(y1) - y2;
    return static_cast<float>(
        double(MinImageSquareInline(static_cast<float>(double(x1) - x2), halfBox)) + dy * dy);
  }
  return static_cast<float>(
      double(MinImageSquareInline(static_cast<float>(double(x1) - x2), halfBox)) +
      MinImageSquareInline(static_cast<float>(double(y1) - y2), halfBox));
}

}  // namespace partibox
