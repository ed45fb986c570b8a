// The browser's batch of attempts: the draws four at a time in wasm SIMD, each
// four's taken before the flips of the four before, so that the vector work
// overlaps the flips.
#include "spinlat/engine/batch_web.h"

#if defined(__wasm__)
#include <wasm_simd128.h>

#include <cstdint>

#include "spinlat/engine/batch_flips.h"
#include "spinlat/engine/lattice.h"

namespace spinlat {
namespace {

static_assert(kMaxEdge < 256, "the sites are scaled in 32-bit lanes for edges below 2^8");
// Attempts whose draws are taken together, the next group's before the current
// group's flips: four measured quicker than eight in all three engines.
constexpr int kGroup = 4;
static_assert(kBatchAttempts % kGroup == 0 && kGroup % 4 == 0, "a group is whole vectors");

// MultiplyWide on four counters (given by their low and high 32-bit
// halves), for lanes 0-1 (half 0) or 2-3 (half 1): bits 32..95 with the low
// product's carry in (carried), the high 64 bits and the low product.
template <int kHalf>
inline void WideHalves(v128_t aLow, v128_t aHigh, v128_t bLow, v128_t bHigh, v128_t& carried,
                       v128_t& high, v128_t& lowLow) {
  const v128_t low32 = wasm_u64x2_splat(0xffffffffULL);
  lowLow = kHalf == 0 ? wasm_u64x2_extmul_low_u32x4(aLow, bLow)
                      : wasm_u64x2_extmul_high_u32x4(aLow, bLow);
  const v128_t lowHigh = kHalf == 0 ? wasm_u64x2_extmul_low_u32x4(aLow, bHigh)
                                    : wasm_u64x2_extmul_high_u32x4(aLow, bHigh);
  const v128_t highLow = kHalf == 0 ? wasm_u64x2_extmul_low_u32x4(aHigh, bLow)
                                    : wasm_u64x2_extmul_high_u32x4(aHigh, bLow);
  const v128_t highHigh = kHalf == 0 ? wasm_u64x2_extmul_low_u32x4(aHigh, bHigh)
                                     : wasm_u64x2_extmul_high_u32x4(aHigh, bHigh);
  const v128_t sum = wasm_i64x2_add(highLow, wasm_u64x2_shr(lowLow, 32));
  carried = wasm_i64x2_add(wasm_v128_and(sum, low32), lowHigh);
  high = wasm_i64x2_add(wasm_i64x2_add(highHigh, wasm_u64x2_shr(sum, 32)),
                        wasm_u64x2_shr(carried, 32));
}

inline v128_t OtherLow(v128_t aLow) { return wasm_v128_xor(aLow, wasm_u32x4_splat(0xa0b428dbU)); }
inline v128_t OtherHigh(v128_t aHigh) {
  return wasm_v128_xor(aHigh, wasm_u32x4_splat(0xe7037ed1U));
}

// MixCounter on four counters: the mixed numbers' high and low 32-bit halves.
inline void MixCounters4(v128_t aLow, v128_t aHigh, v128_t& mixHigh, v128_t& mixLow) {
  const v128_t bLow = OtherLow(aLow), bHigh = OtherHigh(aHigh);
  const v128_t low32 = wasm_u64x2_splat(0xffffffffULL);
  v128_t mixed[2], carried, high, lowLow;
  WideHalves<0>(aLow, aHigh, bLow, bHigh, carried, high, lowLow);
  mixed[0] =
      wasm_v128_xor(high, wasm_v128_or(wasm_i64x2_shl(carried, 32), wasm_v128_and(lowLow, low32)));
  WideHalves<1>(aLow, aHigh, bLow, bHigh, carried, high, lowLow);
  mixed[1] =
      wasm_v128_xor(high, wasm_v128_or(wasm_i64x2_shl(carried, 32), wasm_v128_and(lowLow, low32)));
  mixHigh = wasm_i32x4_shuffle(mixed[0], mixed[1], 1, 3, 5, 7);
  mixLow = wasm_i32x4_shuffle(mixed[0], mixed[1], 0, 2, 4, 6);
}

// The high 32-bit halves alone, all a uniform number takes: the low 64 bits'
// high half is the carried sum's low one.
inline v128_t MixCountersHigh4(v128_t aLow, v128_t aHigh) {
  const v128_t bLow = OtherLow(aLow), bHigh = OtherHigh(aHigh);
  v128_t mixed[2], carried, high, lowLow;
  WideHalves<0>(aLow, aHigh, bLow, bHigh, carried, high, lowLow);
  mixed[0] = wasm_v128_xor(high, wasm_i64x2_shl(carried, 32));
  WideHalves<1>(aLow, aHigh, bLow, bHigh, carried, high, lowLow);
  mixed[1] = wasm_v128_xor(high, wasm_i64x2_shl(carried, 32));
  return wasm_i32x4_shuffle(mixed[0], mixed[1], 1, 3, 5, 7);
}

// ScaleToSmallRange on four lanes: 32-bit products only, no widening.
inline v128_t ScaleToSmallRange4(v128_t bits, v128_t n) {
  const v128_t high = wasm_i32x4_mul(wasm_u32x4_shr(bits, 8), n);
  const v128_t low =
      wasm_u32x4_shr(wasm_i32x4_mul(wasm_v128_and(bits, wasm_u32x4_splat(0xffu)), n), 8);
  return wasm_u32x4_shr(wasm_i32x4_add(high, low), 24);
}

// The attempts for one boundary code, in the order and with the writes of the
// native batch: attempt i's site and uniform number at counter + (2 i + 1) and
// (2 i + 2) steps, the flips free of branches, the ghost copies written only
// for a group with an edge cell among it (rare on a large lattice).
template <int kCode>
void RunAttempts() {
  constexpr uint64_t w = kRandomStep;
  constexpr bool copiesX = kCode >= kPeriodicX, copiesY = kCode == kPeriodic;
  const uint64_t counter = state.random.counter;
  const int edge = state.edge;
  // The site draws' counters of attempts i..i+3 (the uniform ones one step on).
  v128_t at01 =
      wasm_i64x2_make(static_cast<int64_t>(counter + w), static_cast<int64_t>(counter + 3 * w));
  v128_t at23 =
      wasm_i64x2_make(static_cast<int64_t>(counter + 5 * w), static_cast<int64_t>(counter + 7 * w));
  const v128_t step = wasm_u64x2_splat(8 * w), one = wasm_u64x2_splat(w);
  const v128_t edges = wasm_u32x4_splat(static_cast<uint32_t>(edge));
  // An edge without copies never matches: its test values are -1.
  const v128_t firstX = wasm_i32x4_splat(copiesX ? 0 : -1),
               lastX = wasm_i32x4_splat(copiesX ? edge - 1 : -1);
  const v128_t firstY = wasm_i32x4_splat(copiesY ? 0 : -1),
               lastY = wasm_i32x4_splat(copiesY ? edge - 1 : -1);
  const v128_t ghostXLow = wasm_i32x4_splat(edge * kArraySide),
               ghostXHigh = wasm_i32x4_splat(-edge * kArraySide);
  const v128_t ghostYLow = wasm_i32x4_splat(edge), ghostYHigh = wasm_i32x4_splat(-edge);
  const v128_t ones = wasm_i32x4_splat(1), side = wasm_i32x4_splat(kArraySide);
  state.random.counter += 2 * kBatchAttempts * kRandomStep;
  int8_t* const spin = &state.spin[0][0];
  const uint64_t(*const threshold)[13] = state.acceptThreshold;
  int32_t flips[kBatchAttempts];  // offset of each accepted flip, in order
  BatchTally tally;
  // Two groups' draws: the next one's are taken before the current one's flips.
  alignas(16) int32_t cells[2][kGroup], ghostXs[2][kGroup], ghostYs[2][kGroup];
  alignas(16) uint32_t uniforms[2][kGroup];
  const auto flip = [&](int b, int j) {
    return AttemptAt(spin, cells[b][j], uniforms[b][j], threshold, flips, tally);
  };
  // The draws of the next group into buffer b; whether it has an edge cell.
  const auto takeGroup = [&](int b) {
    v128_t anyGhost = wasm_i32x4_splat(0);
    for (int k = 0; k < kGroup; k += 4) {
      v128_t siteHigh, siteLow;  // x from the high half, y from the low one
      MixCounters4(wasm_i32x4_shuffle(at01, at23, 0, 2, 4, 6),
                   wasm_i32x4_shuffle(at01, at23, 1, 3, 5, 7), siteHigh, siteLow);
      const v128_t u01 = wasm_i64x2_add(at01, one), u23 = wasm_i64x2_add(at23, one);
      wasm_v128_store(uniforms[b] + k, MixCountersHigh4(wasm_i32x4_shuffle(u01, u23, 0, 2, 4, 6),
                                                        wasm_i32x4_shuffle(u01, u23, 1, 3, 5, 7)));
      at01 = wasm_i64x2_add(at01, step);
      at23 = wasm_i64x2_add(at23, step);
      const v128_t x = ScaleToSmallRange4(siteHigh, edges), y = ScaleToSmallRange4(siteLow, edges);
      wasm_v128_store(cells[b] + k, wasm_i32x4_add(wasm_i32x4_mul(wasm_i32x4_add(x, ones), side),
                                                   wasm_i32x4_add(y, ones)));
      // The first and last cell never coincide (the edge is at least 3).
      const v128_t ghostX = wasm_v128_or(wasm_v128_and(wasm_i32x4_eq(x, firstX), ghostXLow),
                                         wasm_v128_and(wasm_i32x4_eq(x, lastX), ghostXHigh));
      const v128_t ghostY = wasm_v128_or(wasm_v128_and(wasm_i32x4_eq(y, firstY), ghostYLow),
                                         wasm_v128_and(wasm_i32x4_eq(y, lastY), ghostYHigh));
      wasm_v128_store(ghostXs[b] + k, ghostX);
      wasm_v128_store(ghostYs[b] + k, ghostY);
      anyGhost = wasm_v128_or(anyGhost, wasm_v128_or(ghostX, ghostY));
    }
    return wasm_v128_any_true(anyGhost);
  };
  bool ghosts = takeGroup(0);
  for (int g = 0; g < kBatchAttempts / kGroup; ++g) {
    const int b = g & 1;
    const bool nextGhosts = g + 1 < kBatchAttempts / kGroup ? takeGroup(b ^ 1) : false;
    if (!ghosts) {
      for (int j = 0; j < kGroup; ++j) flip(b, j);
    } else {
      for (int j = 0; j < kGroup; ++j) {
        const int8_t value = flip(b, j);
        spin[cells[b][j] + ghostXs[b][j]] = value;
        spin[cells[b][j] + ghostYs[b][j]] = value;
      }
    }
    ghosts = nextGhosts;
  }
  EndBatch(flips, tally);
}

}  // namespace

void AttemptBatchWeb() {
  switch (state.boundaryCode) {
    case kPeriodic:
      return RunAttempts<kPeriodic>();
    case kPeriodicX:
      return RunAttempts<kPeriodicX>();
    default:
      return RunAttempts<kWalls>();
  }
}

}  // namespace spinlat
#endif
