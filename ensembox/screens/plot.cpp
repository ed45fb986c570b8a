// The plot view: each sample's value (grey) and running average (white)
// against the sample count, a window of 640 samples at a time.
#include <cmath>

#include "ensembox/engine/engine.h"
#include "ensembox/screens/picture.h"
#include "ensembox/screens/screens.h"

namespace ensembox {
namespace {

constexpr double kEmptyRangeWidening =
    0.01;  // share of the value an empty plot range is widened by

}  // namespace

bool TakeSample() {
  const double lastValue[kBoxCount] = {ensemble.currentValue[0], ensemble.currentValue[1]};
  const double lastAverage[kBoxCount] = {ensemble.runningAverage[0], ensemble.runningAverage[1]};
  AddSample();
  const double n = ensemble.sampleCount;
  const bool plot = ensemble.displayMode == kPlotView;
  if (plot) {
    for (int b = 0; b < ensemble.boxCount; ++b) {
      SetColor(kGrey);
      MoveToW(n - 1.0, lastValue[b]);
      LineToW(n, ensemble.currentValue[b]);
      SetColor(kWhite);
      MoveToW(n - 1.0, lastAverage[b]);
      LineToW(n, ensemble.runningAverage[b]);
    }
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
