// The observables log of ensembox: one row per sweep, with the energy of each
// box kept from the accepted moves and the acceptance of each kind of move.
#pragma once

#include <cstdint>

#include "ensembox/src/state.h"

namespace ensembox {

enum MoveKind { kDisplacementMove = 0, kVolumeMove = 1, kTransferMove = 2, kMoveKinds = 3 };

struct SweepTally {
  double energy[kBoxCount];        // total pair energy of each box (kT), kept from accepted changes
  uint64_t iterations;             // main-loop draws since the start
  uint64_t attempts[kMoveKinds];   // since the last row
  uint64_t accepted[kMoveKinds];
  uint64_t movesSinceRow;
  bool logging;                    // a log is open and its header written
};
extern SweepTally tally;

// The energy of both boxes counted afresh from the pairs.
void RecountEnergy();
// The first comment line (seed and start values) and the header row.
void StartLog(uint32_t seed);
// One row for the sweep just completed.
void LogSweep();

inline void NoteAttempt(MoveKind kind) {
  ++tally.attempts[kind];
  ++tally.movesSinceRow;
}
inline void NoteAccepted(MoveKind kind) { ++tally.accepted[kind]; }
// An accepted move changed the energy of box by change (kT).
inline void KeepEnergyChange(int box, double change) { tally.energy[box] += change; }
// A sweep is as many move attempts as particles, at least one.
inline void LogSweepIfDue() {
  if (!tally.logging) return;
  const int64_t particles = int64_t{ensemble.particleCount[0]} + (ensemble.boxCount == 2 ? ensemble.particleCount[1] : 0);
  if (static_cast<int64_t>(tally.movesSinceRow) >= (particles > 1 ? particles : 1)) LogSweep();
}

}  // namespace ensembox
