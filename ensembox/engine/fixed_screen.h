// A box's positions in 16-bit fixed point over its edge, for a screen run many
// times over the same positions (an area move's pairs): the wrapping difference
// of two such coordinates is their minimum image, so a lane needs no image step.
#pragma once

#include <cstdint>

#include "ensembox/engine/state.h"

namespace ensembox {

constexpr int kFixedPadding = 16;  // slots past the last particle: two whole vectors may be read

// Whether area moves screen their pairs in fixed point: the browser's choice
// (eight lanes a vector); natively the vector copies of the single-precision
// screen are quicker. Tests set it to run both screens on the same moves.
#if defined(__EMSCRIPTEN__)
inline bool fixedScreenForAreaMoves = true;
#else
inline bool fixedScreenForAreaMoves = false;
#endif

struct FixedBox {
  int16_t x[kMaxParticles + kFixedPadding];  // coordinate / edge in units of 2^-16, wrapped
  int16_t y[kMaxParticles + kFixedPadding];
  int count;
  uint16_t reach;  // the screen's reach in those units, its margin for the rounding included
};

// Fills box with the count particles of run, in a box of half-side halfSide,
// for a screen of reach; false (box unusable) when reach comes near half the
// edge or a coordinate lies out of the box by more than reach / 4, where
// the wrap would differ from the minimum image the moves take.
bool MakeFixedBox(const float (*run)[2], int count, double halfSide, double reach, FixedBox* box);
// Sets the reach of box, made for halfSide, to reach (its margin included);
// false, box unchanged, where reach comes near half the edge. A larger reach
// than the box was made for keeps MakeFixedBox's bound on the coordinates.
bool SetFixedReach(FixedBox* box, double halfSide, double reach);
// Rounds particle k of box, made for halfSide and reach, again from its place
// p; false (box unusable) where p lies out of MakeFixedBox's bound.
bool RefreshFixedEntry(FixedBox* box, int k, const float* p, double halfSide, double reach);

// A place in a box's fixed-point units: a particle's entry, or a point rounded alike.
struct FixedPlace {
  int16_t x, y;
};
inline FixedPlace PlaceOf(const FixedBox& box, int i) { return {box.x[i], box.y[i]}; }
// Rounds the point (x, y) as MakeFixedBox rounds a particle of a box made for
// halfSide and reach; false where the point lies out of that bound.
bool RoundFixedPlace(double x, double y, double halfSide, double reach, FixedPlace* place);
// Writes to within, in ascending order, every k - begin for k in [begin,
// box.count) whose particle's larger minimum-image |dx|, |dy| from the place
// about is at most the box's reach, and perhaps a few up to 2^-14 halfSide
// beyond; returns how many. within holds kWithinCapacity indices.
int FindNearFixed(const FixedBox& box, FixedPlace about, int begin, int32_t* within);
// The same, one particle after the other: the browser's vector copy gives its lists.
int PlainFindNearFixed(const FixedBox& box, FixedPlace about, int begin, int32_t* within);

}  // namespace ensembox
