// The browser's batch of attempts, written in wasm SIMD (batch_web.cpp), and
// the split of ScaleToRange its lanes compute.
#pragma once

#include <cstdint>

namespace spinlat {

// AttemptBatch's 32 attempts with the same bits, the draws of four attempts at
// a time in vectors, taken while the four before flip.
void AttemptBatchWeb();

// ScaleToRange(bits, n) for n below 2^8 in 32-bit arithmetic, as the vector
// lanes take it: no product passes 2^32, and the low byte's part carries in.
inline int ScaleToSmallRange(uint32_t bits, uint32_t n) {
  return static_cast<int>(((bits >> 8) * n + (((bits & 0xffu) * n) >> 8)) >> 24);
}

}  // namespace spinlat
