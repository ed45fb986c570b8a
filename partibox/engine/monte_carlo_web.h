// The browser's sums of a group of Monte Carlo movers, in wasm SIMD, and the
// portable form of the single-precision nearest images their energies take.
#pragma once

#include <cmath>
#include <cstdint>

namespace partibox {

// What each lane of the browser's periodic pair energies computes from the
// single separations dx and dy: the squared nearest-image distance in single
// precision. It has the bits of the double form (SeparationSquareInline) where
// |dx| and |dy| lie in [halfBox * 2^-28, 2 * halfBox], for a halfBox in
// [2^-100, 2^100]; exact is false where one of them does not (a zero or tiny
// separation, an atom a cell or more away, NaN), and the exact form is taken.
inline float PeriodicSquareSingles(float dx, float dy, float halfBox, bool* exact) {
  const float twoHalf = 2 * halfBox, low = halfBox * 0x1p-28f;
  const float ax = std::fabs(dx), ay = std::fabs(dy);
  *exact = ax >= low && ay >= low && ax <= twoHalf && ay <= twoHalf;
  const float mx = twoHalf - ax < ax ? twoHalf - ax : ax;
  const float my = twoHalf - ay < ay ? twoHalf - ay : ay;
  return mx * mx + my * my;
}

// One mover of a group: its old and trial position and its wall and gravity change.
struct GroupMover {
  float x, y, tx, ty, walls;
};

// Lanes of a group of sums: mover m has 2^m, from index 2^m - 1 on.
constexpr int kGroupLanes = 15;

// Brings the pair energies the browser keeps up to the present positions, count
// and cell (boundary code boundary); at the start of each sweep.
void StartSweepWeb(int boundary, int n, float halfBox);

// The energy changes of the group of movers firstMover..firstMover+group-1
// (group 1..4) in a cell of boundary code boundary, one lane for each outcome
// of the earlier movers (bit k of the lane: mover k was accepted), with the
// bits of the one-at-a-time sum.
void SumGroupLanesWeb(int boundary, int group, const GroupMover* movers, int firstMover, int n,
                      float halfBox, float lanes[kGroupLanes]);

// Keeps the pair energies up with the decisions on the group last summed: bit
// m of outcomes set when mover m was accepted (and its atom moved).
void FinishGroupWeb(int outcomes);

}  // namespace partibox
