// The keys of the run: parameter prompts, the potential, the Gibbs pair of
// boxes and the two views, each view with its own keys.
#include <cstdio>

#include "ensembox/engine/energy_scan.h"
#include "ensembox/engine/engine.h"
#include "ensembox/screens/picture.h"
#include "ensembox/screens/screens.h"
#include "platform/options.h"
#include "platform/platform.h"

namespace ensembox {
namespace {

// Turns one key press into a change of the shared ensemble state, then brings averages, energy and
// picture back in step with it. HandleKey picks the handler by the display mode. A new parameter
// or potential goes through AfterParameterChange, while a change in the number of boxes goes
// through RestartRun. A refused key changes nothing but the note.
constexpr float kGibbsHalfSideLimit = 10.0f;  // key g needs a first box no larger than this

// A key that does nothing now says why, in the title and the panel.
void Refuse(const char* why) { ShowNote(why); }

// Samples taken under the old value must not mix with new ones, and the energy may rest on the old
// potential, so both are redone before drawing.
void AfterParameterChange() {
  ResetAverages();
  RecountEnergy();
  DrawConfiguration();
}

void HandleParticleKey(int key) {
  switch (key) {
    case 'p':
    case 'm':
      // Key g zeroes the pressure and the chemical potential, and this refusal keeps them at zero
      // while the pair runs.
      if (ensemble.boxCount != 1) {
        Refuse(key == 'p' ? "p needs one box: b ends the Gibbs pair"
                          : "m needs one box: b ends the Gibbs pair");
        return;
      }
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
      if (ensemble.potentialKind != kSquareWell) {
        Refuse("l: the potential is Lennard-Jones already (w for the square well)");
        return;
      }
      ensemble.potentialKind = kLennardJones;
      AfterParameterChange();
      return;
    case 'w':
      if (ensemble.potentialKind != kLennardJones) {
        Refuse("w: the potential is the square well already (l for Lennard-Jones)");
        return;
      }
      ensemble.potentialKind = kSquareWell;
      AfterParameterChange();
      return;
    case 'g':
      if (ensemble.boxCount != 1) {
        Refuse("g: the Gibbs pair runs already (b goes back to one box)");
        return;
      }
      // The negated <= also refuses a NaN half-side; exactly 10 still passes.
      if (!(ensemble.halfSide[0] <= kGibbsHalfSideLimit)) {
        char why[96];
        std::snprintf(why, sizeof why, "g needs a box half-side of at most %g (this box: %.4g)",
                      static_cast<double>(kGibbsHalfSideLimit),
                      static_cast<double>(ensemble.halfSide[0]));
        Refuse(why);
        return;
      }
      ensemble.boxCount = 2;
      // With both at zero, a later b falls back to plain NVT, not to the pressure or reservoir set
      // before.
      ensemble.betaMu = 0.0f;
      ensemble.betaPressure = 0.0f;
      RestartRun();
      return;
    case 'b':
      if (ensemble.boxCount != 2) {
        Refuse("b ends a Gibbs pair: this run has one box (g starts a pair)");
        return;
      }
      ensemble.boxCount = 1;
      RestartRun();
      return;
    case platform::kKeyEnter:
      // The ensemble is tested before the sample count, so an NVT run is told what to change
      // instead of being told to wait.
      if (ensemble.betaPressure == 0.0f && ensemble.betaMu == 0.0f && ensemble.boxCount != 2) {
        Refuse("Enter plots the area or N, which NVT keeps fixed: p, m or g first");
      } else if (ensemble.sampleCount == 0.0) {
        Refuse("Enter plots once the run has taken a sample: wait a moment");
      } else {
        EnterPlotView();
      }
      return;
    case platform::kKeyEscape:
      SetVideoMode(VideoMode::kStartMode);
      platform::EndProgram(0);
    default:
      // The message prints the key itself, so control characters and the space are passed over
      // without a note.
      if (key > ' ' && key <= '~') {
        char why[96];
        std::snprintf(why, sizeof why,
                      "%c is no key here: p m e s r v l w g b, Enter for the plot, Esc to end",
                      static_cast<char>(key));
        Refuse(why);
      }
      return;
  }
}

void HandlePlotKey(int key) {
  if (key == platform::kKeyEscape) {
    ensemble.displayMode = kParticleView;
    DrawConfiguration();
  } else if (key == platform::kKeyEnter) {
    RestartPlot();
  } else if (key > ' ' && key <= '~') {
    Refuse("in the plot only Enter (start it again) and Esc (back to the disks) work");
  }
}

}  // namespace

void RestartRun() {
  RestartEnsemble();
  DrawConfiguration();
}

void HandleKey(int key) {
  if (key == 0) {
    // Left unread, this code would arrive at the next call as if it had been typed.
    platform::ReadKey();  // the code of an extended key: no command
    return;
  }
  if (ensemble.displayMode == kPlotView)
    HandlePlotKey(key);
  else
    HandleParticleKey(key);
}

}  // namespace ensembox
