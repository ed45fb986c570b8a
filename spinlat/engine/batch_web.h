// The browser's batch of attempts, written in wasm SIMD (batch_web.cpp), and
// the sums of the wide product and the split of ScaleToRange its lanes compute.
#pragma once

#include <cstdint>

#include "spinlat/engine/wide_product.h"

namespace spinlat {

// AttemptBatch's 32 attempts with the same bits, the draws of four attempts at
// a time in vectors, taken while the four before flip.
void AttemptBatchWeb();

// a * b exactly, from four 32 x 32 -> 64-bit products summed in the order the
// lanes take (three fewer operations than MultiplyWide): each sum stays below 2^64.
inline WideProduct MultiplyWideCarried(uint64_t a, uint64_t b) {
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

// ScaleToRange(bits, n) for n below 2^8 in 32-bit arithmetic, as the vector
// lanes take it: no product passes 2^32, and the low byte's part carries in.
inline int ScaleToSmallRange(uint32_t bits, uint32_t n) {
  return static_cast<int>(((bits >> 8) * n + (((bits & 0xffu) * n) >> 8)) >> 24);
}

}  // namespace spinlat
