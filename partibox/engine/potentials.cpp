// The interaction laws: the pair potential u(r) = 1/r^8 - 1/r^4 and its force,
// the repulsive and attractive walls, and the periodic nearest-image distance.
// Intermediates are rounded to single where that fixes the last bits.
#include "partibox/engine/engine.h"
#include "partibox/engine/laws.h"

namespace partibox {

float PairPotential(float s) { return PairPotentialInline(s); }

float PairForceFactor(float s) { return PairForceFactorInline(s); }

float RepulsiveWallPotential(float d) {
  if (!(d > 0)) return static_cast<float>(kBarrierSlope * d);
  float q = static_cast<float>(double(d) * d);
  return static_cast<float>(double(state.wallStrength) * 0.375 / (double(q) * q) / (double(d) * q));
}

float RepulsiveWallForce(float d) {
  float q4 = static_cast<float>((double(d) * d) * (double(d) * d));
  return static_cast<float>(double(state.wallStrength) * 2.625 / q4 / q4);
}

float AttractiveWallPotential(float d) {
  if (!(d > 0)) return static_cast<float>(kBarrierSlope * d);
  float q = static_cast<float>(double(d) * d);
  double w = state.wallStrength;
  return static_cast<float>((w * 0.375 / (double(q) * q) - w * 0.5) / (double(d) * q));
}

float AttractiveWallForce(float d) {
  float q4 = static_cast<float>((double(d) * d) * (double(d) * d));
  double w = state.wallStrength;
  return static_cast<float>((w * 2.625 / q4 - w * 1.5) / q4);
}

float MinImageSquare(float dx) { return MinImageSquareInline(dx, state.halfBox); }

}  // namespace partibox
