// Each box's total energy, counted pair by pair, and a displacement's two energies over one screen.
#include "ensembox/engine/energy_scan.h"

#include <cmath>

#include "ensembox/engine/pairs.h"

namespace ensembox {
namespace {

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

// The pairs' sum of ParticleEnergy over a list that holds every particle
// within the cut-off, squares[f] as ListedSquares gives them.
template <ScanKind kind>
float ListedEnergy(const int32_t* within, const double* squares, int found, int skip,
                   bool* refused) {
  const bool lennardJones = ensemble.potentialKind == kLennardJones;
  float sum = 0.0f;
  *refused = false;
  for (int f = 0; f < found; ++f) {
    if (within[f] == skip) continue;
    const double r2 = squares[f];
    if (r2 < 0.0) continue;  // beyond the cut-off (a NaN goes on, as PairSquare's)
    if (kind == ScanKind::kTrial && TrialRefused(r2)) {
      *refused = true;
      return sum;
    }
    if (kind == ScanKind::kOld && lennardJones && r2 <= kLennardJonesFloor) continue;
    sum = static_cast<float>(sum + PairEnergy(r2));
  }
  return sum;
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
  const NearScreen screen = MakeNearScreen(halfSide, kCutOff + step + std::ldexp(halfSide, -18));
  const int found = FindNear(run, n, p[0], p[1], screen, within);
  ListedSquares(run, within, found, p[0], p[1], halfSide, squares);
  *oldEnergy = ListedEnergy<ScanKind::kOld>(within, squares, found, i, refused);
  ListedSquares(run, within, found, tx, ty, halfSide, squares);
  *newEnergy = ListedEnergy<ScanKind::kTrial>(within, squares, found, i, refused);
}

void RecountEnergy() {
  for (int b = 0; b < kBoxCount; ++b)
    ensemble.energy[b] = b < ensemble.boxCount ? BoxEnergy(b) : 0.0;
}

}  // namespace ensembox
