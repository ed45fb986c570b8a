// The running averages of the sampled values: each box's area and count
// summed, its current value, its average and the largest deviation.
#include <cmath>

#include "ensembox/engine/engine.h"

namespace ensembox {
namespace {

double BoxArea(int b) { return 4.0 * ensemble.halfSide[b] * ensemble.halfSide[b]; }

// The sampled value of box b in the current ensemble.
double SampledValue(int b) {
  if (ensemble.boxCount == 2) {
    const double area = BoxArea(b);
    return area > 0.0 ? ensemble.particleCount[b] / area : 0.0;
  }
  if (ensemble.betaMu == 0.0f) return BoxArea(0);
  return ensemble.particleCount[0];
}

// Its running average over the samples since the last reset.
double AverageValue(int b) {
  if (ensemble.boxCount == 2)
    return ensemble.areaTotal[b] > 0.0 ? ensemble.countTotal[b] / ensemble.areaTotal[b] : 0.0;
  const double n = ensemble.sampleCount;
  if (ensemble.betaMu == 0.0f) return ensemble.areaTotal[0] / n;
  return ensemble.countTotal[0] / n;
}

}  // namespace

void ResetAverages() {
  ensemble.sampleCount = 0.0;
  ensemble.maxDeviation = 0.0f;
  for (int b = 0; b < kBoxCount; ++b) {
    ensemble.areaSum[b] = 0.0f;
    ensemble.countSum[b] = 0.0f;
    ensemble.areaTotal[b] = 0.0;
    ensemble.countTotal[b] = 0.0;
  }
}

void AddSample() {
  ensemble.sampleCount += 1.0;
  for (int b = 0; b < ensemble.boxCount; ++b) {
    ensemble.areaTotal[b] += BoxArea(b);
    ensemble.countTotal[b] += ensemble.particleCount[b];
    ensemble.areaSum[b] = static_cast<float>(ensemble.areaTotal[b]);
    ensemble.countSum[b] = static_cast<float>(ensemble.countTotal[b]);
    ensemble.currentValue[b] = SampledValue(b);
    ensemble.runningAverage[b] = AverageValue(b);
    const double deviation = std::fabs(ensemble.currentValue[b] - ensemble.runningAverage[b]);
    if (deviation > ensemble.maxDeviation) ensemble.maxDeviation = static_cast<float>(deviation);
  }
}

}  // namespace ensembox
