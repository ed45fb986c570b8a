// Pair rules of two particles of one box: the minimum image in the square
// periodic box, the square cut-off and the two pair energies (in kT).
#pragma once

#include <cmath>

#include "ensembox/engine/state.h"

namespace ensembox {

constexpr double kCutOff = 3.0;          // no interaction beyond this in either coordinate
constexpr double kHardCoreSquare = 1.0;  // square well: trial r^2 <= this is refused
constexpr double kLennardJonesFloor =
    0.01;  // Lennard-Jones: trial r^2 < this is refused, in every move

// Minimum-image distance of one coordinate in a box of half-side halfSide.
// |a - b|, replaced by 2L - |a - b| when that exceeds L: the smaller of the two.
inline double MinimumImage(double a, double b, double halfSide) {
  const double d = std::fabs(a - b);
  const double image = 2.0 * halfSide - d;
  return image < d ? image : d;
}

// Squared separation of two points of a box; false when the pair lies beyond the cut-off.
inline bool PairSquare(double xi, double yi, double xj, double yj, double halfSide, double* r2) {
  const double dx = MinimumImage(xi, xj, halfSide);
  const double dy = MinimumImage(yi, yj, halfSide);
  if ((dx > dy ? dx : dy) > kCutOff) return false;
  *r2 = dx * dx + dy * dy;
  return true;
}

// Lennard-Jones pair energy 4 beta-epsilon (r^-12 - r^-6) at squared distance r2.
inline double LennardJonesEnergy(double r2, double betaEpsilon) {
  const double inv6 = 1.0 / (r2 * r2 * r2);
  return 4.0 * betaEpsilon * (inv6 * inv6 - inv6);
}

// Pair energy of an interacting pair under the current potential.
inline double PairEnergy(double r2) {
  if (ensemble.potentialKind == kLennardJones) return LennardJonesEnergy(r2, ensemble.betaEpsilon);
  const double sigma = ensemble.wellRange;
  return r2 <= sigma * sigma ? -static_cast<double>(ensemble.betaEpsilon) : 0.0;
}

// True when a trial position at squared distance r2 from another particle is forbidden.
inline bool TrialRefused(double r2) {
  return ensemble.potentialKind == kLennardJones ? r2 < kLennardJonesFloor : r2 <= kHardCoreSquare;
}

}  // namespace ensembox
