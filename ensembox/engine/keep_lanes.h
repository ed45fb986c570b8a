// The browser's packing of a vector's hits onto a list of indices: the lanes
// of each 8-bit mask from a table, two whole vectors stored, no branch a lane.
#pragma once

#include <wasm_simd128.h>

#include <cstdint>

namespace ensembox {

// The set lanes of each 8-bit mask in order (the rest 0), as int32 offsets.
struct LaneTable {
  int32_t lanes[256][8];
};
constexpr LaneTable MakeLaneTable() {
  LaneTable table{};
  for (int mask = 0; mask < 256; ++mask) {
    int n = 0;
    for (int lane = 0; lane < 8; ++lane)
      if ((mask >> lane) & 1) table.lanes[mask][n++] = lane;
  }
  return table;
}
inline constexpr LaneTable kLaneTable = MakeLaneTable();

// The indices k + lane of the set bits of holds (< 256) appended to within
// at found; returns the new count. within needs room for 8 past found.
inline int Keep8(uint32_t holds, int k, int32_t* within, int found) {
  const v128_t base = wasm_i32x4_splat(k);
  const int32_t* lanes = kLaneTable.lanes[holds];
  wasm_v128_store(within + found, wasm_i32x4_add(wasm_v128_load(lanes), base));
  wasm_v128_store(within + found + 4, wasm_i32x4_add(wasm_v128_load(lanes + 4), base));
  return found + __builtin_popcount(holds);
}

}  // namespace ensembox
