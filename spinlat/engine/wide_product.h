// The generator's 64 x 64 -> 128-bit product from 32-bit halves, for targets without one.
#pragma once

#include <cstdint>

namespace spinlat {

// The high and the low 64 bits of a full product.
struct WideProduct {
  uint64_t high, low;
};

// a * b exactly, from four 32 x 32 -> 64-bit products: the low half comes from
// the same partial products, so no fifth multiply is needed.
inline WideProduct MultiplyWide(uint64_t a, uint64_t b) {
  constexpr uint64_t kLow32 = 0xffffffffULL;
  const uint64_t aLow = a & kLow32, aHigh = a >> 32;
  const uint64_t bLow = b & kLow32, bHigh = b >> 32;
  const uint64_t lowLow = aLow * bLow, lowHigh = aLow * bHigh;
  const uint64_t highLow = aHigh * bLow, highHigh = aHigh * bHigh;
  // Bits 32..95 before their carry: three terms below 2^32 each, so no overflow.
  const uint64_t middle = (lowLow >> 32) + (lowHigh & kLow32) + (highLow & kLow32);
  return {highHigh + (lowHigh >> 32) + (highLow >> 32) + (middle >> 32),
          (middle << 32) | (lowLow & kLow32)};
}

}  // namespace spinlat
