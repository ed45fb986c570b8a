// The observables log of ensembox: one row every kIterationsPerRow main-loop
// iterations, with the energy of each box and the acceptance of each kind of
// move since the row before, counted by the main loop.
#pragma once

#include <cstdint>

#include "ensembox/engine/state.h"

namespace ensembox {

// Main-loop iterations (random draws) between two rows, in every ensemble: a
// spacing that does not follow the state weights every state as the chain visits it.
constexpr uint64_t kIterationsPerRow = 100;

enum MoveKind { kDisplacementMove = 0, kVolumeMove = 1, kTransferMove = 2, kMoveKinds = 3 };

struct SweepTally {
  uint64_t iterations;            // main-loop draws since the start
  uint64_t attempts[kMoveKinds];  // since the last row
  uint64_t accepted[kMoveKinds];
  bool logging;               // rows are wanted and the metadata is out
  const char* sweepEnsemble;  // the ensemble the sweep under way runs in
};
extern SweepTally tally;

// The log's header row.
extern const char* const kLogHeader;
// The log's metadata: seed, start values, the boxes and every disk's position.
void StartLog(uint32_t seed);
// After a key: a new ensemble starts its acceptance counts afresh.
void StartSweepIfEnsembleChanged();
// One measurement of the iterations since the last (a row when due).
void LogSweep();

inline void NoteAttempt(MoveKind kind) { ++tally.attempts[kind]; }
inline void NoteAccepted(MoveKind kind) { ++tally.accepted[kind]; }
// A measurement at every kIterationsPerRow-th iteration, whatever the state.
inline void LogSweepIfDue() {
  if (tally.logging && tally.iterations % kIterationsPerRow == 0) LogSweep();
}

}  // namespace ensembox
