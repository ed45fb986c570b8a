// spinlat's view record: the spins' colours, the graphics mode, the cells'
// pixels and the legend's pen; only the screens read or change it.
#pragma once

#include <cstdint>

#include "spinlat/engine/lattice.h"

namespace spinlat {

struct View {
  int16_t plusColour = 0;
  int16_t minusColour = 0;
  float cellWidth = 0.0f;   // pixels per cell across
  float cellHeight = 0.0f;  // pixels per cell down
  int16_t barWidth = 0;     // a cell's bar, pixels past its corner
  int16_t barHeight = 0;
  uint16_t aspectX = 0, aspectY = 0;
  int16_t graphDriver = 0, graphMode = 0;
  // The legend's column and its next entry's row, pixels.
  int16_t legendX = 0;
  int16_t legendY = 0;
  // Upper-left pixel of cell index i - 1 (i = 0..L+1), across and down.
  int16_t cellLeft[kArraySide] = {};
  int16_t cellTop[kArraySide] = {};
};

// The one instance; the start of a run resets it with the lattice's record.
extern View view;

}  // namespace spinlat
