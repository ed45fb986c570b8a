// partibox's view record: the graphics mode, the scales, the atoms' pixels,
// the panel's pen and quiet mode; only the screens read or change it.
#pragma once

#include <cstdint>

#include "partibox/engine/state.h"

namespace partibox {

struct Pixel2 {
  int16_t x, y;
};

struct View {
  bool quietMode = false;  // nothing drawn; the run goes on at full speed
  int16_t trailColour = 0;
  bool trailOn = true;
  int16_t graphDriver = 0, graphMode = 0;
  uint16_t aspectX = 0, aspectY = 0;
  float scaleX = 0.0f, scaleY = 0.0f;  // pixels per length unit
  int32_t defaultAtomRadius = 0;
  int16_t atomRadius = 0;  // pixels
  // Where each atom was last drawn, indexed like the atom arrays.
  Pixel2 screenPos[kMaxAtoms + 1] = {};
  // The display's own pixel coordinates: panel edge and next legend row.
  int16_t panelX = 0;
  int16_t panelY = 0;
};

// The one instance; Run() resets it with the simulation's record.
extern View view;

}  // namespace partibox
