// The molecular-dynamics pair forces between the step and each target's
// kernels: the row sums of the native copies and the thread choice for them.
#pragma once

#include <cmath>

#include "partibox/engine/state.h"

namespace partibox {

// Adds the pair forces to the external forces in state.atomForce; along
// periodic axes the separation takes the nearest image. trialPos gets the
// separation of the last pair (atoms n-1 and n).
void AddPairForces(int n, float side);

// A separation above half the side loses one side, then one below minus half
// gains one: 0.5 - copysign(0.5, half - d) is 1 exactly when d > half, else
// 0, and d - 0 keeps d (a negative zero too).
inline float NearestImage(float d, double half, double side) {
  d = static_cast<float>(double(d) - side * (0.5 - std::copysign(0.5, half - double(d))));
  return static_cast<float>(double(d) - side * (std::copysign(0.5, double(d) + half) - 0.5));
}

// Calls body.operator()<periodicX, periodicY>() for the cell's boundary
// condition, so each pair loop is built once for each pair of periodic axes.
template <typename Body>
void ForBoundaryAxes(Body&& body) {
  switch (state.boundaryCondition) {
    case kHardWalls:
      return body.template operator()<false, false>();
    case kSlitPore:
      return body.template operator()<true, false>();
    default:
      return body.template operator()<true, true>();
  }
}

// Sets trialPos to the separation of atoms n-1 and n (two atoms or more).
template <bool periodicX, bool periodicY>
void SetLastPairSeparation(int n, float side) {
  if (n < 2) return;
  const double half = double(side) / 2;
  const Vec2* pos = state.atomPos;
  float dx = static_cast<float>(double(pos[n - 1].x) - pos[n].x);
  float dy = static_cast<float>(double(pos[n - 1].y) - pos[n].y);
  if constexpr (periodicX) dx = NearestImage(dx, half, side);
  if constexpr (periodicY) dy = NearestImage(dy, half, side);
  state.trialPos = {dx, dy};
}

#ifndef __EMSCRIPTEN__
// Rows of the force sums taken side by side, one per vector lane.
constexpr int kRowLanes = 8;

// The pair forces on the atoms of one block of rows, kRowLanes atoms from
// `first` on: each atom i sums its terms over all other atoms j in ascending
// order, each sum rounded to single, with the operations of the loop over
// pairs (i, j) with i < j that adds the term to i and subtracts it from j, so
// every atom gets that loop's bits whichever thread sums its row. The sums
// start from the forces `force` (the external ones) and go to out[0..kRowLanes-1].
using RowSum = void (*)(int first, int n, float side, const Vec2* pos, const Vec2* force,
                        Vec2* out);

// Each kernel copy's row sum for the boundary's periodic axes; the copies the
// build or the compiler cannot make give nullptr.
RowSum PickPlainRowSum(bool periodicX, bool periodicY);
RowSum PickAvx2RowSum(bool periodicX, bool periodicY);
RowSum PickAvx512RowSum(bool periodicX, bool periodicY);

// Threads for the forces of a step of n atoms (the requested count, or the
// automatic choice).
int ChooseThreads(int n);
// Counts the time the forces of a step took towards the automatic choice.
void RecordForceTime(double seconds);
// Threads the last step's forces ran on.
extern int threadsUsed;
#endif

}  // namespace partibox
