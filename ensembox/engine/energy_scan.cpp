// Each box's total energy, counted pair by pair.
#include "ensembox/engine/energy_scan.h"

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

}  // namespace

void RecountEnergy() {
  for (int b = 0; b < kBoxCount; ++b)
    ensemble.energy[b] = b < ensemble.boxCount ? BoxEnergy(b) : 0.0;
}

}  // namespace ensembox
