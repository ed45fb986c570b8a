// The area move: every box scaled about its centre (the Gibbs boxes trade
// area), its disks with it, under the pressure or the pair of boxes.
#include <cmath>

#include "ensembox/engine/cut_off_scan.h"
#include "ensembox/engine/energy_scan.h"
#include "ensembox/engine/engine.h"
#include "ensembox/engine/pairs.h"
#include "ensembox/engine/random.h"

namespace ensembox {
namespace {

constexpr double kSmallestArea = 4.0;  // a box never shrinks below edge 2

// Adds the energy change of scaling box b by s to deltaU; false at a forbidden pair.
// A pair counts in the old box when it lies within the cut-off there, and in the
// scaled box when it does there, as in every other move: a pair that crosses the
// cut-off gains or loses its whole energy.
bool ScaledEnergyChange(int box, double scale, float* deltaU) {
  const int n = ensemble.particleCount[box];
  const double halfSide = ensemble.halfSide[box];
  const bool lennardJones = ensemble.potentialKind == kLennardJones;
  const double sigma2 = static_cast<double>(ensemble.wellRange) * ensemble.wellRange;
  const double betaEpsilon = ensemble.betaEpsilon;
  const double scale2 = scale * scale;
  int32_t within[kWithinCapacity];
  for (int i = 0; i + 1 < n; ++i) {
    const float* pi = ensemble.position[box][i];
    for (int begin = i + 1; begin < n; begin += kScanBlock) {
      const int count = n - begin < kScanBlock ? n - begin : kScanBlock;
      const float(*run)[2] = ensemble.position[box] + begin;
      const int found = FindScaledWithin(run, count, pi[0], pi[1], halfSide, scale, within);
      for (int f = 0; f < found; ++f) {
        const int k = within[f];
        const double dx = MinimumImage(pi[0], run[k][0], halfSide);
        const double dy = MinimumImage(pi[1], run[k][1], halfSide);
        const double far = dx > dy ? dx : dy;
        const bool before = far <= kCutOff, after = far * scale <= kCutOff;
        const double r2 = dx * dx + dy * dy;
        const double scaled2 = r2 * scale2;
        if (lennardJones) {
          if (after && scaled2 < kLennardJonesFloor) return false;
          double change = 0.0;
          if (before) change -= LennardJonesEnergy(r2, betaEpsilon);
          if (after) change += LennardJonesEnergy(scaled2, betaEpsilon);
          *deltaU = static_cast<float>(*deltaU + change);
        } else {
          if (scaled2 < kHardCoreSquare) return false;
          if (r2 <= sigma2) *deltaU = static_cast<float>(*deltaU + betaEpsilon);
          if (scaled2 <= sigma2) *deltaU = static_cast<float>(*deltaU - betaEpsilon);
        }
      }
    }
  }
  return true;
}

}  // namespace

bool VolumeMove() {
  const double delta = (0.5 - Random01()) * static_cast<double>(ensemble.maxAreaChange);
  float deltaU = 0.0f;
  double boxChange[kBoxCount] = {0.0, 0.0};  // energy change of each box, without the pressure term
  float newHalf[kBoxCount];
  double scale[kBoxCount];
  for (int b = 0; b < ensemble.boxCount; ++b) {
    const double sign = b == 0 ? -1.0 : 1.0;
    const double halfSide = ensemble.halfSide[b];
    const double area = 4.0 * halfSide * halfSide + sign * delta;
    if (area < kSmallestArea) return false;
    newHalf[b] = static_cast<float>(std::sqrt(area) / 2.0);
    if (halfSide > 0.0) {
      scale[b] = newHalf[b] / halfSide;
    } else {
      // A box without extent: its area may grow, but particles in it cannot be scaled.
      if (ensemble.particleCount[b] > 0) return false;
      scale[b] = 1.0;
    }
    const float before = deltaU;
    if (!ScaledEnergyChange(b, scale[b], &deltaU)) return false;
    boxChange[b] = static_cast<double>(deltaU) - before;
    deltaU = static_cast<float>(deltaU + sign * ensemble.betaPressure * delta);
  }
  double logTerm = 0.0;
  for (int b = 0; b < ensemble.boxCount; ++b)
    if (ensemble.particleCount[b] > 0)
      logTerm += 2.0 * ensemble.particleCount[b] * std::log(scale[b]);
  const float a = static_cast<float>(logTerm - deltaU);
  if (a < 0.0f && std::exp(static_cast<double>(a)) < AcceptanceUniform()) return false;

  const MoveHooks* hooks = moveHooksInUse;
  for (int b = 0; b < ensemble.boxCount; ++b) {
    const double oldHalf = ensemble.halfSide[b];
    const double s = scale[b];
    const bool eachDisk = hooks && hooks->boxScaling(b, oldHalf, newHalf[b], s);
    for (int i = 0; i < ensemble.particleCount[b]; ++i) {
      float* p = ensemble.position[b][i];
      const float from[2] = {p[0], p[1]};
      p[0] = static_cast<float>(p[0] * s);
      p[1] = static_cast<float>(p[1] * s);
      if (eachDisk) hooks->diskMoved(b, oldHalf, from, newHalf[b], p);
    }
    if (hooks) hooks->boxScaled(b, oldHalf, newHalf[b], s);
    ensemble.halfSide[b] = newHalf[b];
  }
  for (int b = 0; b < ensemble.boxCount; ++b) KeepEnergyChange(b, boxChange[b]);
  return true;
}

}  // namespace ensembox
