// The molecular-dynamics velocities: the draw at the set temperature and the
// drift of the whole cell taken out.
#include <algorithm>
#include <cmath>

#include "partibox/engine/engine.h"

namespace partibox {

void DrawVelocities() {
  SimulationState& s = state;
  // A temperature of 0 or below (a menu maximum) gives atoms at rest.
  const double scale = std::sqrt(std::max(0.0, 2.0 * double(s.temperature)));
  for (int i = 1; i <= s.atomCount; ++i) {
    float* component[2] = {&s.atomVel[i].x, &s.atomVel[i].y};
    for (float* v : component) {
      double sum = 0.0;  // xi1 - xi2 + xi3 - xi4 + xi5 - xi6, drawn in this order
      for (int k = 0; k < 6; ++k) sum += (k % 2 == 0) ? Random01() : -Random01();
      *v = static_cast<float>(sum * scale);
    }
  }
  RemoveDrift(true);
}

void RemoveDrift(bool keepVariance) {
  SimulationState& s = state;
  const int n = s.atomCount;
  // Walls take momentum themselves; one atom has no motion but its drift.
  if (n < 2 || s.boundaryCondition == kHardWalls) return;
  const bool alongY = s.boundaryCondition == kPeriodic;
  double sumX = 0, sumY = 0;
  for (int i = 1; i <= n; ++i) {
    sumX += s.atomVel[i].x;
    sumY += s.atomVel[i].y;
  }
  const double meanX = sumX / n, meanY = alongY ? sumY / n : 0.0;
  const double factor = keepVariance ? std::sqrt(double(n) / (n - 1)) : 1.0;
  const double factorY = alongY ? factor : 1.0;
  for (int i = 1; i <= n; ++i) {
    s.atomVel[i].x = static_cast<float>((s.atomVel[i].x - meanX) * factor);
    s.atomVel[i].y = static_cast<float>((s.atomVel[i].y - meanY) * factorY);
  }
}

}  // namespace partibox
