// Virial pressure of the present configuration, in two dimensions:
// P = (N Tp + W / 2) / L^2 with W the sum of r times the push of every pair
// and of every acting wall.
#include <cmath>

#include "partibox/engine/engine.h"
#include "partibox/engine/laws.h"

namespace partibox {

void VirialPressure() {
  SimulationState& s = state;
  const int n = s.atomCount;
  const double side = s.boxSize;
  const WallEntry& xLow = s.wallTable[kXLowWall];
  const WallEntry& yLow = s.wallTable[kYLowWall];
  const WallEntry& xHigh = s.wallTable[kXHighWall];
  const WallEntry& yHigh = s.wallTable[kYHighWall];
  float w = 0;  // the running sum, kept in single like every stored real
  for (int i = 1; i <= n; ++i) {
    s.movingPos = s.atomPos[i];
    const float x = s.movingPos.x, y = s.movingPos.y;
    if (s.boundaryCondition <= kSlitPore) {
      const float farY = static_cast<float>(side - y);
      w = static_cast<float>(double(yLow.force(y)) * y + w + double(farY) * yHigh.force(farY));
    }
    if (s.boundaryCondition == kHardWalls) {
      const float farX = static_cast<float>(side - x);
      w = static_cast<float>(double(xLow.force(x)) * x + w + double(farX) * xHigh.force(farX));
    }
    for (int j = i + 1; j <= n; ++j) {
      const float sq = SeparationSquareInline(s.boundaryCondition, x, y, s.atomPos[j].x,
                                              s.atomPos[j].y, s.halfBox);
      // r times the push: 8/r^8 - 4/r^4, infinite (not inf * 0) for atoms on one spot.
      const double virial = sq > 0 ? double(PairForceFactorInline(sq)) * sq : HUGE_VAL;
      w = static_cast<float>(virial + w);
    }
    s.pressure = w;
  }
  const double tp = s.mdMode ? s.kineticTemperature : s.temperature;
  s.pressure = static_cast<float>((n * tp + double(w) / 2) / (side * side));
}

}  // namespace partibox
