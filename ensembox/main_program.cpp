#include <cstdio>
#include <cstring>

#include "ensembox/ensembox.h"
#include "ensembox/screens/log.h"
#include "ensembox/screens/screens.h"
#include "ensembox/screens/picture.h"
#include "platform/log.h"
#include "platform/options.h"
#include "platform/platform.h"
#include "platform/program.h"

namespace ensembox {
namespace {

constexpr float kGibbsHalfSideLimit = 10.0f;  // key g needs a first box no larger than this
// Polls per frame the program starts at, as a level, in both views: 2^4
// iterations a frame (960 a second) make 182 displacement trials a second,
// and 48 samples fill the plot window of 640 in 13 s (see README.md).
constexpr int kDefaultPace = 4;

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
  const int n = ensemble.particleCount[0];
  ensemble.particleCount[1] = static_cast<int16_t>(n);
  ensemble.halfSide[1] = ensemble.halfSide[0];
  std::memcpy(ensemble.position[1], ensemble.position[0], sizeof(float) * 2 * n);
  ResetAverages();
  RecountEnergy();
  DrawConfiguration();
}

MoveSelection SelectMoves(double u) {
  const bool oneBox = ensemble.boxCount == 1;
  MoveSelection s;
  s.volume = u < 0.05 && !(oneBox && ensemble.betaPressure == 0.0f);
  s.displacement = u >= 0.01 && u < 0.2;
  s.transfer = u >= 0.2 && u < 0.95 && !(oneBox && ensemble.betaMu == 0.0f);
  s.sample = u >= 0.95;
  return s;
}

bool RunMoves(double u) {
  const MoveSelection s = SelectMoves(u);
  ++tally.iterations;
  if (s.volume) {
    NoteAttempt(kVolumeMove);
    VolumeMove();
  }
  if (s.displacement) {
    NoteAttempt(kDisplacementMove);
    DisplacementMove();
  }
  if (s.transfer) {
    NoteAttempt(kTransferMove);
    TransferMove();
  }
  LogSweepIfDue();
  if (!s.sample) return false;
  RefreshTitleValues(false);
  return TakeSample();
}

void MainLoopIteration() {
  if (RunMoves(Random01())) return;
  if (KeyAvailable()) {
    HandleKey(GetKey());
    if (tally.logging) StartSweepIfEnsembleChanged();
  }
}

void HandleKey(int key) {
  if (key == 0) {
    GetKey();  // the code of an extended key: no command
    return;
  }
  if (ensemble.displayMode == kPlotView)
    HandlePlotKey(key);
  else
    HandleParticleKey(key);
}

void MainProgram() {
  // The seed of the command line, or the clock's hundredths; told on stdout.
  const uint32_t seed = static_cast<uint32_t>(platform::TakeSeed());
  SeedRandom(seed);
  MouseSetUp();
  RestartRun();
  RefreshTitleValues(true);
  StartLog(seed);
  for (;;) MainLoopIteration();
}

namespace {

void FinishRun() {
  platform::CloseScreen();
  tally.logging = false;
}

}  // namespace

// A window close ends the run at once; the screen closes with it.
const platform::Program kProgram = {"ensembox", kLogHeader, kDefaultPace, platform::ClockSeed::hundredthsOfSecond,
                                    ResetState, MainProgram, nullptr, FinishRun};

int Run(const platform::CommandLine& options) { return platform::RunProgramOnce(kProgram, options); }

}  // namespace ensembox
