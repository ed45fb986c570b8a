// One particle's energy by blocks of cut-off tests, and each box's total pair by pair.
#include "ensembox/engine/energy_scan.h"

#include "ensembox/engine/cut_off_scan.h"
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

float ParticleEnergy(int box, double x, double y, int skip, ScanKind kind, bool* refused) {
  const double halfSide = ensemble.halfSide[box];
  const int n = ensemble.particleCount[box];
  const bool lennardJones = ensemble.potentialKind == kLennardJones;
  float sum = 0.0f;
  *refused = false;
  int32_t within[kWithinCapacity];
  for (int begin = 0; begin < n; begin += kScanBlock) {
    const int count = n - begin < kScanBlock ? n - begin : kScanBlock;
    const float(*run)[2] = ensemble.position[box] + begin;
    const int found = FindWithin(run, count, x, y, halfSide, within);
    for (int f = 0; f < found; ++f) {
      const int k = within[f];
      if (begin + k == skip) continue;
      const double dx = MinimumImage(x, run[k][0], halfSide);
      const double dy = MinimumImage(y, run[k][1], halfSide);
      const double r2 = dx * dx + dy * dy;
      if (kind == ScanKind::kTrial && TrialRefused(r2)) {
        *refused = true;
        return sum;
      }
      if (kind == ScanKind::kOld && lennardJones && r2 <= kLennardJonesFloor) continue;
      sum = static_cast<float>(sum + PairEnergy(r2));
    }
  }
  return sum;
}

void RecountEnergy() {
  for (int b = 0; b < kBoxCount; ++b) ensemble.energy[b] = b < ensemble.boxCount ? BoxEnergy(b) : 0.0;
}

}  // namespace ensembox
