// The keys of the run: parameter prompts, the potential, the Gibbs pair of
// boxes and the two views, each view with its own keys.
#include "ensembox/engine/energy_scan.h"
#include "ensembox/engine/engine.h"
#include "ensembox/screens/picture.h"
#include "ensembox/screens/screens.h"
#include "platform/options.h"
#include "platform/platform.h"

namespace ensembox {
namespace {

constexpr float kGibbsHalfSideLimit = 10.0f;  // key g needs a first box no larger than this

void AfterParameterChange() {
  ResetAverages();
  RecountEnergy();
  DrawConfiguration();
}

void HandleParticleKey(int key) {
  switch (key) {
    case 'p':
    case 'm':
      if (ensemble.boxCount != 1) return;
      PromptParameter(key);
      AfterParameterChange();
      return;
    case 'e':
    case 's':
    case 'r':
    case 'v':
      PromptParameter(key);
      AfterParameterChange();
      return;
    case 'l':
      if (ensemble.potentialKind != kSquareWell) return;
      ensemble.potentialKind = kLennardJones;
      AfterParameterChange();
      return;
    case 'w':
      if (ensemble.potentialKind != kLennardJones) return;
      ensemble.potentialKind = kSquareWell;
      AfterParameterChange();
      return;
    case 'g':
      if (ensemble.boxCount != 1 || !(ensemble.halfSide[0] <= kGibbsHalfSideLimit)) return;
      ensemble.boxCount = 2;
      ensemble.betaMu = 0.0f;
      ensemble.betaPressure = 0.0f;
      RestartRun();
      return;
    case 'b':
      if (ensemble.boxCount != 2) return;
      ensemble.boxCount = 1;
      RestartRun();
      return;
    case platform::kKeyEnter:
      if (ensemble.sampleCount != 0.0 &&
          (ensemble.betaPressure != 0.0f || ensemble.betaMu != 0.0f || ensemble.boxCount == 2))
        EnterPlotView();
      return;
    case platform::kKeyEscape:
      SetVideoMode(VideoMode::kStartMode);
      platform::EndProgram(0);
    default:
      return;
  }
}

void HandlePlotKey(int key) {
  if (key == platform::kKeyEscape) {
    ensemble.displayMode = kParticleView;
    DrawConfiguration();
  } else if (key == platform::kKeyEnter) {
    RestartPlot();
  }
}

}  // namespace

void RestartRun() {
  RestartEnsemble();
  DrawConfiguration();
}

void HandleKey(int key) {
  if (key == 0) {
    platform::ReadKey();  // the code of an extended key: no command
    return;
  }
  if (ensemble.displayMode == kPlotView)
    HandlePlotKey(key);
  else
    HandleParticleKey(key);
}

}  // namespace ensembox
