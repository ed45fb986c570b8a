// ensembox's start-up (seed, mouse set-up, log) and its endless main loop:
// one draw picks the moves, the log counts them, then one key poll.
#include <cstdint>

#include "ensembox/engine/engine.h"
#include "ensembox/engine/random.h"
#include "ensembox/ensembox.h"
#include "ensembox/screens/log.h"
#include "ensembox/screens/screens.h"
#include "platform/log.h"
#include "platform/options.h"
#include "platform/platform.h"
#include "platform/program.h"

namespace ensembox {
namespace {

// Polls per frame the program starts at, as a level, in both views: 2^4
// iterations a frame (960 a second) make 182 displacement trials a second,
// and 48 samples fill the plot window of 640 in 13 s (see docs/window.md).
constexpr int kDefaultPace = 4;

void FinishRun() {
  platform::CloseScreen();
  tally.logging = false;
}

}  // namespace

bool RunMoves(double u) {
  const MoveSelection s = SelectMoves(u);
  ++tally.iterations;
  if (s.volume) {
    NoteAttempt(kVolumeMove);
    if (VolumeMove()) NoteAccepted(kVolumeMove);
  }
  if (s.displacement) {
    NoteAttempt(kDisplacementMove);
    if (DisplacementMove()) NoteAccepted(kDisplacementMove);
  }
  if (s.transfer) {
    NoteAttempt(kTransferMove);
    if (TransferMove()) NoteAccepted(kTransferMove);
  }
  LogSweepIfDue();
  if (!s.sample) return false;
  RefreshTitleValues(false);
  return TakeSample();
}

void MainLoopIteration() {
  if (RunMoves(Random01())) return;
  if (platform::KeyPressed()) {
    HandleKey(platform::ReadKey());
    if (tally.logging) StartSweepIfEnsembleChanged();
  }
}

void MainProgram() {
  // The seed of the command line, or the clock's hundredths; told on stdout.
  const uint32_t seed = static_cast<uint32_t>(platform::TakeSeed());
  SeedRandom(seed);
  ForgetNote();
  ShowMovesInParticleView();
  MouseSetUp();
  RestartRun();
  RefreshTitleValues(true);
  platform::MarkRunStart();
  StartLog(seed);
  for (;;) MainLoopIteration();
}

// A window close ends the run at once; the screen closes with it.
const platform::Program kProgram = {
    "ensembox", kLogHeader,  kDefaultPace, platform::ClockSeed::hundredthsOfSecond,
    ResetState, MainProgram, nullptr,      FinishRun};

int Run(const platform::CommandLine& options) {
  return platform::RunProgramOnce(kProgram, options);
}

}  // namespace ensembox
