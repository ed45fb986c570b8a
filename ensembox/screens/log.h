// The observables log of ensembox: one row per sweep, with the energy of each
// box and the acceptance of each kind of move, counted by the main loop.
#pragma once

#include <cstdint>

#include "ensembox/engine/state.h"

namespace ensembox {

enum MoveKind { kDisplacementMove = 0, kVolumeMove = 1, kTransferMove = 2, kMoveKinds = 3 };

struct SweepTally {
  uint64_t iterations;            // main-loop draws since the start
  uint64_t attempts[kMoveKinds];  // since the last row
  uint64_t accepted[kMoveKinds];
  uint64_t movesSinceRow;
  bool logging;               // rows are wanted and the metadata is out
  const char* sweepEnsemble;  // the ensemble the sweep under way runs in
};
extern SweepTally tally;

// The log's header row.
extern const char* const kLogHeader;
// The log's metadata: seed, start values, the boxes and every disk's position.
void StartLog(uint32_t seed);
// After a key: a new ensemble starts a new sweep.
void StartSweepIfEnsembleChanged();
// One measurement for the sweep just completed (a row when due).
void LogSweep();

inline void NoteAttempt(MoveKind kind) {
  ++tally.attempts[kind];
  ++tally.movesSinceRow;
}
inline void NoteAccepted(MoveKind kind) { ++tally.accepted[kind]; }
// A sweep is as many move attempts as particles, at least one.
inline void LogSweepIfDue() {
  if (!tally.logging) return;
  const int64_t particles =
      int64_t{ensemble.particleCount[0]} + (ensemble.boxCount == 2 ? ensemble.particleCount[1] : 0);
  if (static_cast<int64_t>(tally.movesSinceRow) >= (particles > 1 ? particles : 1)) LogSweep();
}

}  // namespace ensembox
