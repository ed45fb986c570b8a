#include <cmath>

#include "ensembox/screens/screens.h"
#include "ensembox/screens/picture.h"

namespace ensembox {
namespace {

constexpr double kEmptyRangeWidening = 0.01;  // share of the value an empty plot range is widened by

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

bool TakeSample() {
  ensemble.sampleCount += 1.0;
  const double n = ensemble.sampleCount;
  const bool plot = ensemble.displayMode == kPlotView;
  for (int b = 0; b < ensemble.boxCount; ++b) {
    ensemble.areaTotal[b] += BoxArea(b);
    ensemble.countTotal[b] += ensemble.particleCount[b];
    ensemble.areaSum[b] = static_cast<float>(ensemble.areaTotal[b]);
    ensemble.countSum[b] = static_cast<float>(ensemble.countTotal[b]);
    if (plot) {
      SetColor(kGrey);
      MoveToW(n - 1.0, ensemble.currentValue[b]);
    }
    ensemble.currentValue[b] = SampledValue(b);
    if (plot) {
      LineToW(n, ensemble.currentValue[b]);
      SetColor(kWhite);
      MoveToW(n - 1.0, ensemble.runningAverage[b]);
    }
    ensemble.runningAverage[b] = AverageValue(b);
    if (plot) LineToW(n, ensemble.runningAverage[b]);
    const double deviation = std::fabs(ensemble.currentValue[b] - ensemble.runningAverage[b]);
    if (deviation > ensemble.maxDeviation) ensemble.maxDeviation = static_cast<float>(deviation);
  }
  double high = ensemble.runningAverage[0], low = ensemble.runningAverage[0];
  if (ensemble.boxCount == 2) {
    high = std::fmax(high, ensemble.runningAverage[1]);
    low = std::fmin(low, ensemble.runningAverage[1]);
  }
  ensemble.plotTop = high + ensemble.maxDeviation;
  ensemble.plotBottom = low - ensemble.maxDeviation;
  if (plot && ensemble.plotStart + (kPlotColumns - 1) <= n) {
    RestartPlot();
    return true;
  }
  return false;
}

void SetPlotWindow() {
  double top = ensemble.plotTop, bottom = ensemble.plotBottom;
  if (!(top > bottom)) {
    // Every sample so far had the same value: widen the range around it.
    const double value = top;
    const double widening = value != 0.0 ? kEmptyRangeWidening * std::fabs(value) : 1.0;
    top = value + widening;
    bottom = value - widening;
  }
  if (!SetWindow(true, ensemble.plotStart, bottom, ensemble.plotStart + (kPlotColumns - 1), top))
    SetWindow(true, ensemble.plotStart, -1.0, ensemble.plotStart + (kPlotColumns - 1), 1.0);
}

void EnterPlotView() {
  ensemble.displayMode = kPlotView;
  ensemble.plotStart = ensemble.sampleCount;
  SetViewport(0, 0, 639, 479);
  SetPlotWindow();
  DrawConfiguration();
}

void RestartPlot() {
  ensemble.plotStart = ensemble.sampleCount;
  SetPlotWindow();
  DrawConfiguration();
}

}  // namespace ensembox
