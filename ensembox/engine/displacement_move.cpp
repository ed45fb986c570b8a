#include <cmath>

#include "ensembox/engine/cut_off_scan.h"
#include "ensembox/engine/energy_scan.h"
#include "ensembox/screens/log.h"
#include "ensembox/engine/pairs.h"
#include "ensembox/screens/screens.h"
#include "ensembox/screens/picture.h"

namespace ensembox {

double FoldIntoBox(double t, double halfSide) {
  if (!(halfSide > 0.0)) return 0.0;  // a box without extent holds its particles at the centre
  const double edge = 2.0 * halfSide;
  if (t > halfSide) {
    t -= edge;
    if (t > halfSide) t -= edge * std::ceil((t - halfSide) / edge);
  } else if (t < -halfSide) {
    t += edge;
    if (t < -halfSide) t += edge * std::ceil((-halfSide - t) / edge);
  }
  if (!(std::fabs(t) <= halfSide)) {  // so far out that the sum above lost the box: the exact remainder
    t = std::fmod(t, edge);
    if (t > halfSide) t -= edge;
    if (t < -halfSide) t += edge;
  }
  return t;
}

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

void DisplacementMove() {
  const int n1 = ensemble.particleCount[0], n2 = ensemble.particleCount[1];
  const double u = Random01();
  int box = 0, i;
  if (ensemble.boxCount == 1) {
    if (n1 == 0) return;
    i = static_cast<int>(n1 * u);
    if (i >= n1) i = n1 - 1;
  } else {
    if (n1 + n2 == 0) return;
    i = static_cast<int>((n1 + n2) * u);
    if (i >= n1 + n2) i = n1 + n2 - 1;
    if (i >= n1) {
      i -= n1;
      box = 1;
    }
  }
  const double halfSide = ensemble.halfSide[box];
  float* p = ensemble.position[box][i];
  bool refused;
  const float oldEnergy = ParticleEnergy(box, p[0], p[1], i, ScanKind::kOld, &refused);

  const double dr = ensemble.maxDisplacement;
  const float tx = static_cast<float>(FoldIntoBox(p[0] + (Random01() - 0.5) * dr, halfSide));
  const float ty = static_cast<float>(FoldIntoBox(p[1] + (Random01() - 0.5) * dr, halfSide));
  const float newEnergy = ParticleEnergy(box, tx, ty, i, ScanKind::kTrial, &refused);
  if (refused) return;

  const float deltaU = static_cast<float>(static_cast<double>(newEnergy) - oldEnergy);
  if (deltaU > 0.0f && std::exp(-static_cast<double>(deltaU)) < AcceptanceUniform()) return;

  if (ensemble.displayMode == kParticleView) {
    SetViewOrg(BoxCentreX(box), kScreenCentreY);
    ClipToInterior(box, halfSide);
    SetColor(kBlack);
    DrawParticle(p[0], p[1]);
    SetColor(kWhite);
    DrawParticle(tx, ty);
  }
  NoteAccepted(kDisplacementMove);
  KeepEnergyChange(box, deltaU);
  p[0] = tx;
  p[1] = ty;
}

}  // namespace ensembox
