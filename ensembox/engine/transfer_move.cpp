// The transfer move: a disk into one box (or out of the grand-canonical box
// into the reservoir), or between the two Gibbs boxes.
#include <cmath>

#include "ensembox/engine/energy_scan.h"
#include "ensembox/engine/engine.h"
#include "ensembox/engine/random.h"

namespace ensembox {

// Draws a direction, then tries to take one disk out of src and put one into dest, the unpaired
// box 1 standing for the reservoir outside a Gibbs run. Both energy changes are summed before one
// acceptance test. Until that passes, only the uncounted slot past dest's last disk is written, so
// a refusal leaves counts and counted disks as they were.
bool TransferMove() {
  const int dest = Random01() >= 0.5f ? 0 : 1;
  const int src = 1 - dest;
  const bool gibbs = ensemble.boxCount == 2;
  const bool realDest = gibbs || dest == 0;
  const bool realSrc = gibbs || src == 0;
  const int nDest = ensemble.particleCount[dest];
  const int nSrc = ensemble.particleCount[src];

  if (realDest && nDest >= kMaxParticles) return false;
  if (src == 0 && nSrc == 1) return false;  // box 1 keeps its last particle
  if (gibbs && src == 1 && nSrc == 1) return false;
  if (realSrc && nSrc == 0) return false;  // nothing to take out of an empty box
  const double srcHalf = ensemble.halfSide[src], destHalf = ensemble.halfSide[dest];
  // The logarithm below needs both areas positive; the negated test turns away NaN as well.
  if (gibbs && !(srcHalf * srcHalf > 0.0 && destHalf * destHalf > 0.0)) return false;

  bool refused = false;
  int k = 0;
  float outEnergy = 0.0f;
  if (realSrc) {
    k = static_cast<int>(nSrc * static_cast<double>(Random01()));
    // Guards the index against a draw of 1, which a feed may supply though the generator cannot.
    if (k >= nSrc) k = nSrc - 1;
    const float* p = ensemble.position[src][k];
    outEnergy = -ParticleEnergy(src, p[0], p[1], k, ScanKind::kRemoval, &refused);
  }
  float inEnergy = 0.0f;
  float* slot = ensemble.position[dest][nDest];
  if (realDest) {
    // Maps [0, 1) to [-destHalf, destHalf): with destHalf 5, a draw of 0.75 gives 2.5.
    slot[0] = static_cast<float>(destHalf * (Random01() - 0.5) * 2.0);
    slot[1] = static_cast<float>(destHalf * (Random01() - 0.5) * 2.0);
    inEnergy = ParticleEnergy(dest, slot[0], slot[1], -1, ScanKind::kTrial, &refused);
    if (refused) return false;
  }
  const float deltaU = static_cast<float>(static_cast<double>(inEnergy) + outEnergy);

  double exponent;
  // Removal from N + 1 disks has exactly the opposite exponent to insertion into N, which keeps
  // the two directions balanced.
  if (!gibbs)
    exponent = src == 0 ? std::log(static_cast<double>(nSrc)) - ensemble.betaMu
                        : ensemble.betaMu - std::log(nDest + 1.0);
  else
    exponent = std::log(nSrc * destHalf * destHalf / ((nDest + 1.0) * srcHalf * srcHalf));
  float a = static_cast<float>(exponent);
  a = static_cast<float>(static_cast<double>(a) - deltaU);
  // A uniform is drawn only when a is negative, so the number of draws varies between moves.
  if (a < 0.0f && std::exp(static_cast<double>(a)) < AcceptanceUniform()) return false;

  // The hooks must run before the hole is filled, while slot k still holds the removed disk's
  // place.
  if (const MoveHooks* hooks = moveHooksInUse) {
    if (realSrc) hooks->diskRemoved(src, srcHalf, ensemble.position[src][k]);
    if (realDest) hooks->diskAdded(dest, destHalf, slot);
  }
  if (realDest) KeepEnergyChange(dest, inEnergy);
  if (realSrc) KeepEnergyChange(src, outEnergy);
  if (realDest) ensemble.particleCount[dest] = static_cast<int16_t>(nDest + 1);
  if (realSrc) {
    // The last disk fills the gap, keeping slots contiguous: with nSrc 5 and k 1, disk 4 moves to
    // slot 1. Disk order is not preserved.
    float* hole = ensemble.position[src][k];
    const float* last = ensemble.position[src][nSrc - 1];
    hole[0] = last[0];
    hole[1] = last[1];
    ensemble.particleCount[src] = static_cast<int16_t>(nSrc - 1);
  }
  if (realDest) KeepAddedParticle(dest);
  if (realSrc) KeepRemovedParticle(src, k);
  return true;
}

}  // namespace ensembox
