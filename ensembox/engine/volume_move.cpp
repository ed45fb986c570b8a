// The area move: every box scaled about its centre (the Gibbs boxes trade
// area), its disks with it, under the pressure or the pair of boxes.
#include <cmath>

#include "ensembox/engine/cut_off_scan.h"
#include "ensembox/engine/energy_scan.h"
#include "ensembox/engine/engine.h"
#include "ensembox/engine/fixed_screen.h"
#include "ensembox/engine/pairs.h"
#include "ensembox/engine/random.h"

namespace ensembox {
namespace {

constexpr double kSmallestArea = 4.0;  // a box never shrinks below edge 2

// Each box's disks as an accepted area move stores them: scaled, then rounded to single.
float scaledPosition[kBoxCount][kMaxParticles][2];
FixedBox fixedBox;  // the box being scaled, for the fixed-point screen

// Room a reach r in the stored scaled box needs for its rounding: a scaled
// coordinate x' = single(x s) is x s (1 + a), |a| <= 2^-24 (1 + 2^-29), so for
// coordinates within the box (|x| <= L, and L' = L s) each minimum-image
// |dx'| differs from s |dx| by at most 2^-23 L' and a few ulps: a pair within
// r after the scaling lies within (r + twice that) / s before it.
double ScaledReach(double r, double newHalf) { return r + std::ldexp(newHalf + kCutOff, -22); }

// What the energy change of one box's scaling is counted with.
struct ScaledPairs {
  int box;
  double halfSide, newHalf, sigma2, betaEpsilon;
  bool lennardJones;
  const float (*scaled)[2];
  float* deltaU;
  double* change;

  // Counts the pair i, j of the box; false when it is forbidden after the
  // scaling. A pair without energy before and after adds +0 (or nothing): it
  // changes no sum (never -0), so a screen may hand over more pairs than it must.
  bool Count(int i, int j) const {
    const float* pi = ensemble.position[box][i];
    const float* pj = ensemble.position[box][j];
    double r2, scaled2;
    const bool before = PairSquare(pi[0], pi[1], pj[0], pj[1], halfSide, &r2);
    const bool after =
        PairSquare(scaled[i][0], scaled[i][1], scaled[j][0], scaled[j][1], newHalf, &scaled2);
    double pairChange = 0.0;
    if (lennardJones) {
      if (after && scaled2 < kLennardJonesFloor) return false;
      // As the recount, a present pair at r^2 <= 0.01 counts nothing.
      if (before && r2 > kLennardJonesFloor) pairChange -= LennardJonesEnergy(r2, betaEpsilon);
      if (after && scaled2 > kLennardJonesFloor)
        pairChange += LennardJonesEnergy(scaled2, betaEpsilon);
      *deltaU = static_cast<float>(*deltaU + pairChange);
    } else {
      if (after && scaled2 < kHardCoreSquare) return false;
      if (before && r2 <= sigma2) {
        *deltaU = static_cast<float>(*deltaU + betaEpsilon);
        pairChange += betaEpsilon;
      }
      if (after && scaled2 <= sigma2) {
        *deltaU = static_cast<float>(*deltaU - betaEpsilon);
        pairChange -= betaEpsilon;
      }
    }
    *change += pairChange;
    return true;
  }
};

// Adds the energy change of scaling box b by s to deltaU (single, pair by
// pair, as the acceptance takes it) and to change (double, for the kept
// energy); false at a forbidden pair. The old pairs are counted from the
// stored coordinates, the new ones from the scaled coordinates as they will
// be stored, each by the recount's rules: a pair that crosses the cut-off
// gains or loses its whole energy, and no rounding moves a pair across the
// cut-off (or the well's edge) between the move's count and a recount.
bool ScaledEnergyChange(int box, double scale, double newHalf, float* deltaU, double* change) {
  const int n = ensemble.particleCount[box];
  ScaledPairs pairs;
  pairs.box = box;
  pairs.halfSide = ensemble.halfSide[box];
  pairs.newHalf = newHalf;
  pairs.sigma2 = static_cast<double>(ensemble.wellRange) * ensemble.wellRange;
  pairs.betaEpsilon = ensemble.betaEpsilon;
  pairs.lennardJones = ensemble.potentialKind == kLennardJones;
  pairs.scaled = scaledPosition[box];
  pairs.deltaU = deltaU;
  pairs.change = change;
  float(*scaled)[2] = scaledPosition[box];
  for (int i = 0; i < n; ++i) {
    scaled[i][0] = static_cast<float>(ensemble.position[box][i][0] * scale);
    scaled[i][1] = static_cast<float>(ensemble.position[box][i][1] * scale);
  }
  // The pairs whose count can change the sums, before or after the scaling: within
  // the cut-off (Lennard-Jones), within the well (a square well: the hard core lies
  // inside it), or at ß*ε = 0, whose energies all add 0, within the forbidden range alone.
  const double range = pairs.betaEpsilon == 0.0
                           ? std::sqrt(pairs.lennardJones ? kLennardJonesFloor : kHardCoreSquare)
                       : pairs.lennardJones ? kCutOff
                                            : ensemble.wellRange;
  const double scaledRange = ScaledReach(range, newHalf) / scale;
  const double reach = scaledRange > range ? scaledRange : range;
  const NearScreen screen = MakeNearScreen(pairs.halfSide, reach);
  int32_t within[kWithinCapacity];
  if (fixedScreenForAreaMoves &&
      MakeFixedBox(ensemble.position[box], n, pairs.halfSide, reach, &fixedBox)) {
    for (int i = 0; i + 1 < n; ++i) {
      const int found = FindNearFixed(fixedBox, PlaceOf(fixedBox, i), i + 1, within);
      for (int f = 0; f < found; ++f)
        if (!pairs.Count(i, i + 1 + within[f])) return false;
    }
    return true;
  }
  for (int i = 0; i + 1 < n; ++i) {
    const float* pi = ensemble.position[box][i];
    for (int begin = i + 1; begin < n; begin += kScanBlock) {
      const int count = n - begin < kScanBlock ? n - begin : kScanBlock;
      const int found =
          FindNear(ensemble.position[box] + begin, count, pi[0], pi[1], screen, within);
      for (int f = 0; f < found; ++f)
        if (!pairs.Count(i, begin + within[f])) return false;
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
    if (!ScaledEnergyChange(b, scale[b], newHalf[b], &deltaU, &boxChange[b])) return false;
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
      p[0] = scaledPosition[b][i][0];
      p[1] = scaledPosition[b][i][1];
      if (eachDisk) hooks->diskMoved(b, oldHalf, from, newHalf[b], p);
    }
    if (hooks) hooks->boxScaled(b, oldHalf, newHalf[b], s);
    ensemble.halfSide[b] = newHalf[b];
  }
  for (int b = 0; b < ensemble.boxCount; ++b) KeepEnergyChange(b, boxChange[b]);
  ForgetKeptPositions();
  return true;
}

}  // namespace ensembox
