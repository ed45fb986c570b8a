// The displacement move: one disk to a trial place within dr / 2 in x and y.
#include <cmath>

#include "ensembox/engine/energy_scan.h"
#include "ensembox/engine/engine.h"
#include "ensembox/engine/random.h"

namespace ensembox {

// Brings a coordinate back into [-halfSide, halfSide]. One shift by an edge covers ordinary steps;
// ceil counts the edges still left. With halfSide 5, t = 27 becomes 17, then 17 - 10 * 2 = -3.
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
  if (!(std::fabs(t) <=
        halfSide)) {  // so far out that the sum above lost the box: the exact remainder
    t = std::fmod(t, edge);
    if (t > halfSide) t -= edge;
    if (t < -halfSide) t += edge;
  }
  return t;
}

bool DisplacementMove() {
  const int n1 = ensemble.particleCount[0], n2 = ensemble.particleCount[1];
  const double u = Random01();
  int box = 0, i;
  if (ensemble.boxCount == 1) {
    if (n1 == 0) return false;
    i = static_cast<int>(n1 * u);
    if (i >= n1) i = n1 - 1;
  } else {
    if (n1 + n2 == 0) return false;
    i = static_cast<int>((n1 + n2) * u);
    if (i >= n1 + n2) i = n1 + n2 - 1;
    if (i >= n1) {
      i -= n1;
      box = 1;
    }
  }
  const double halfSide = ensemble.halfSide[box];
  float* p = ensemble.position[box][i];
  const double dr = ensemble.maxDisplacement;
  const float tx = static_cast<float>(FoldIntoBox(p[0] + (Random01() - 0.5) * dr, halfSide));
  const float ty = static_cast<float>(FoldIntoBox(p[1] + (Random01() - 0.5) * dr, halfSide));
  float oldEnergy, newEnergy;
  bool refused;
  DisplacementEnergies(box, i, tx, ty, &oldEnergy, &newEnergy, &refused);
  if (refused) return false;

  const float deltaU = static_cast<float>(static_cast<double>(newEnergy) - oldEnergy);
  if (deltaU > 0.0f && std::exp(-static_cast<double>(deltaU)) < AcceptanceUniform()) return false;

  if (const MoveHooks* hooks = moveHooksInUse) {
    const float to[2] = {tx, ty};
    hooks->diskMoved(box, halfSide, p, halfSide, to);
  }
  KeepEnergyChange(box, deltaU);
  p[0] = tx;
  p[1] = ty;
  KeepDisplacedParticle(box, i);
  return true;
}

}  // namespace ensembox
