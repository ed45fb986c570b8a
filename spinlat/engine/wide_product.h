// The generator's 64 x 64 -> 128-bit product from 32-bit halves, for targets without one.
#pragma once

#include <cstdint>

namespace spinlat {

// The high and the low 64 bits of a full product.
struct WideProduct {
  uint64_t high, low;
};

// a * b exactly, from four 32 x 32 -> 64-bit products (the low half from the
// same partial products, so no fifth multiply), summed in the order the
// browser's vector lanes take too: each sum stays below 2^64.
inline WideProduct MultiplyWide(uint64_t a, uint64_t b) {
  constexpr uint64_t kLow32 = 0xffffffffULL;
  const uint64_t aLow = a & kLow32, aHigh = a >> 32;
  const uint64_t bLow = b & kLow32, bHigh = b >> 32;
  const uint64_t lowLow = aLow * bLow, lowHigh = aLow * bHigh;
  const uint64_t highLow = aHigh * bLow, highHigh = aHigh * bHigh;
  // Each sum at most (2^32 - 1)^2 + 2^32 - 1 = 2^64 - 2^32: no overflow.
  const uint64_t sum = highLow + (lowLow >> 32);
  const uint64_t carried = (sum & kLow32) + lowHigh;  // bits 32..95, the carry below in
  return {highHigh + (sum >> 32) + (carried >> 32), (carried << 32) | (lowLow & kLow32)};
}

}  // namespace spinlat
