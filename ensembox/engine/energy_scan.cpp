// Each box's total energy, counted pair by pair, and a displacement's two energies over one screen.
#include "ensembox/engine/energy_scan.h"

#include <cmath>

#include "ensembox/engine/fixed_screen.h"
#include "ensembox/engine/pairs.h"

namespace ensembox {
namespace {

// Each box's positions in fixed point, kept from move to move for the single
// screen of a displacement: made at the first use after a change of the box,
// then one entry a displacement. Made for the cut-off as the reach, so that
// the bound on its coordinates holds for every wider screen.
struct KeptBox {
  FixedBox fixed;
  bool usable;     // made, and every entry in bound since
  float halfSide;  // the side it was made for
};
KeptBox kept[kBoxCount];

// The kept copy of box, made again where it does not hold the box as it is;
// nullptr where it cannot be made (a coordinate out of its bound).
FixedBox* KeptCopy(int box) {
  KeptBox& fixed = kept[box];
  const int n = ensemble.particleCount[box];
  if (!fixed.usable || fixed.fixed.count != n || fixed.halfSide != ensemble.halfSide[box]) {
    fixed.usable =
        MakeFixedBox(ensemble.position[box], n, ensemble.halfSide[box], kCutOff, &fixed.fixed);
    fixed.halfSide = ensemble.halfSide[box];
  }
  return fixed.usable ? &fixed.fixed : nullptr;
}

double BoxEnergy(int box) {
  const int n = ensemble.particleCount[box];
  const double halfSide = ensemble.halfSide[box];
  const bool lennardJones = ensemble.potentialKind == kLennardJones;
  double sum = 0.0;
  for (int i = 0; i + 1 < n; ++i) {
    const float* pi = ensemble.position[box][i];
    for (int j = i + 1; j < n; ++j) {
      const float* pj = ensemble.position[box][j];
      double r2;
      if (!PairSquare(pi[0], pi[1], pj[0], pj[1], halfSide, &r2)) continue;
      if (lennardJones && r2 <= kLennardJonesFloor) continue;  // as the moves count a present pair
      sum += PairEnergy(r2);
    }
  }
  return sum;
}

// ParticleEnergy's kOld sum and its kTrial sum over a list that holds every
// particle within the cut-off of both places, squares as ListedSquares gives
// them, in one pass: the two sums' chains of roundings run side by side. A
// refusal ends the trial sum, as there, and the old sum goes on alone.
void ListedEnergies(const int32_t* within, const double* oldSquares, const double* newSquares,
                    int found, int skip, float* oldEnergy, float* newEnergy, bool* refused) {
  const bool lennardJones = ensemble.potentialKind == kLennardJones;
  const auto counted = [lennardJones](double r2) {
    return !(r2 < 0.0) && !(lennardJones && r2 <= kLennardJonesFloor);
  };
  float before = 0.0f, after = 0.0f;
  *refused = false;
  int f = 0;
  for (; f < found; ++f) {
    if (within[f] == skip) continue;
    const double r2 = newSquares[f];
    if (!(r2 < 0.0)) {  // within the cut-off (a NaN goes on, as PairSquare's)
      if (TrialRefused(r2)) {
        *refused = true;
        break;
      }
      after = static_cast<float>(after + PairEnergy(r2));
    }
    if (counted(oldSquares[f])) before = static_cast<float>(before + PairEnergy(oldSquares[f]));
  }
  for (; f < found; ++f) {
    if (within[f] != skip && counted(oldSquares[f]))
      before = static_cast<float>(before + PairEnergy(oldSquares[f]));
  }
  *oldEnergy = before;
  *newEnergy = after;
}

}  // namespace

void DisplacementEnergies(int box, int i, float tx, float ty, float* oldEnergy, float* newEnergy,
                          bool* refused) {
  const float* p = ensemble.position[box][i];
  const double halfSide = ensemble.halfSide[box];
  const int n = ensemble.particleCount[box];
  // The larger minimum image is a distance on the periodic box, so a particle
  // within the cut-off of the trial place lies within the cut-off plus the
  // step of the old one; the slack covers the rounding of the images and a
  // stored coordinate a few units in the last place outside the box.
  const double dx = MinimumImage(tx, p[0], halfSide), dy = MinimumImage(ty, p[1], halfSide);
  const double step = dx > dy ? dx : dy;
  if (!oneScreenForDisplacements || n > kScanBlock || !(step >= 0.0 && step <= halfSide)) {
    *oldEnergy = ParticleEnergy(box, p[0], p[1], i, ScanKind::kOld, refused);
    *newEnergy = ParticleEnergy(box, tx, ty, i, ScanKind::kTrial, refused);
    return;
  }
  int32_t within[kWithinCapacity];
  double squares[kWithinCapacity];
  const float(*run)[2] = ensemble.position[box];
  const double reach = kCutOff + step + std::ldexp(halfSide, -18);
  FixedBox* fixed = KeptCopy(box);
  // The fixed-point screen holds every pair the single-precision one would
  // need; where the reach or a coordinate is out of its range, that one.
  int found;
  if (fixed && SetFixedReach(fixed, halfSide, reach)) {
    found = FindNearFixed(*fixed, PlaceOf(*fixed, i), 0, within);
  } else {
    const NearScreen screen = MakeNearScreen(halfSide, reach);
    found = FindNear(run, n, p[0], p[1], screen, within);
  }
  double trialSquares[kWithinCapacity];
  ListedSquares(run, within, found, p[0], p[1], halfSide, squares);
  ListedSquares(run, within, found, tx, ty, halfSide, trialSquares);
  ListedEnergies(within, squares, trialSquares, found, i, oldEnergy, newEnergy, refused);
}

int KeptScreen(int box, double x, double y, int32_t* within) {
  const double halfSide = ensemble.halfSide[box];
  if (ensemble.particleCount[box] > kScanBlock) return -1;
  FixedBox* fixed = KeptCopy(box);
  FixedPlace about;
  if (!fixed || !SetFixedReach(fixed, halfSide, kCutOff) ||
      !RoundFixedPlace(x, y, halfSide, kCutOff, &about))
    return -1;
  return FindNearFixed(*fixed, about, 0, within);
}

void KeepDisplacedParticle(int box, int i) {
  KeptBox& fixed = kept[box];
  if (fixed.usable && i < fixed.fixed.count)
    fixed.usable = RefreshFixedEntry(&fixed.fixed, i, ensemble.position[box][i],
                                     ensemble.halfSide[box], kCutOff);
}

void KeepAddedParticle(int box) {
  KeptBox& fixed = kept[box];
  const int n = ensemble.particleCount[box];
  fixed.usable = fixed.usable && fixed.fixed.count == n - 1 &&
                 RefreshFixedEntry(&fixed.fixed, n - 1, ensemble.position[box][n - 1],
                                   ensemble.halfSide[box], kCutOff);
  fixed.fixed.count = n;
}

void KeepRemovedParticle(int box, int k) {
  KeptBox& fixed = kept[box];
  const int n = ensemble.particleCount[box];
  if (!fixed.usable || fixed.fixed.count != n + 1 || k > n) {
    fixed.usable = false;
    return;
  }
  fixed.fixed.x[k] = fixed.fixed.x[n];
  fixed.fixed.y[k] = fixed.fixed.y[n];
  fixed.fixed.count = n;
}

void ForgetKeptPositions() {
  for (KeptBox& fixed : kept) fixed.usable = false;
}

void RecountEnergy() {
  ForgetKeptPositions();
  for (int b = 0; b < kBoxCount; ++b)
    ensemble.energy[b] = b < ensemble.boxCount ? BoxEnergy(b) : 0.0;
}

}  // namespace ensembox
