// The observables log's rows and metadata: one row per lattice sweep from the
// engine's kept sums, so a row never scans the lattice.
#include "platform/log.h"

#include <cstdint>
#include <string>

#include "spinlat/engine/lattice.h"
#include "spinlat/screens/screens.h"

namespace spinlat {

namespace {

struct SweepLog {
  int64_t sweep = 0;           // whole sweeps (L x L attempts) since the start-up
  uint64_t sweepAttempts = 0;  // attempts beyond the last whole sweep
  uint64_t rowAttempts = 0;    // attempt and accepted counts at the last measurement
  uint64_t rowAccepted = 0;
};
SweepLog sweepLog;

const char* BoundaryWords() {
  if (state.interfaceStart) return "horizontal interface";
  switch (state.boundaryCode) {
    case kPeriodic:
      return "periodic";
    case kPeriodicX:
      return "periodic in x";
    default:
      return "walls";
  }
}

// The fixed spins of a side, from its first site to its last, as + and -.
std::string SideSpins(bool row, int at) {
  std::string spins;
  for (int i = 0; i < state.edge; ++i) spins += (row ? Spin(i, at) : Spin(at, i)) > 0 ? '+' : '-';
  return spins;
}

// The boundary spins beyond each fixed side (the corners bind no spin).
std::string BoundarySpinsText() {
  std::string text;
  const int L = state.edge;
  if (state.fixedRows) {
    text += "boundary spins top row (x = 0 to L-1) " + SideSpins(true, -1) + ", bottom row " +
            SideSpins(true, L);
  }
  if (state.fixedColumns) {
    text += std::string(text.empty() ? "" : ", ") + "boundary spins left column (y = 0 to L-1) " +
            SideSpins(false, -1) + ", right column " + SideSpins(false, L);
  }
  return text.empty() ? "no fixed boundary spins" : text;
}

}  // namespace

const char* const kLogHeader = "sweep,T,h,energy_per_spin,magnetisation_per_spin,accepted_fraction";

void StartLog(uint64_t seed) {
  sweepLog = SweepLog{};
  sweepLog.rowAttempts = state.attemptCount;
  sweepLog.rowAccepted = state.acceptedCount;
  if (!platform::LogRowsWanted()) {
    state.nextLogRow = UINT64_MAX;
    return;
  }
  using platform::FloatText;
  platform::AddLogMetadata(
      "spinlat seed " + std::to_string(seed) + ", boundary " + BoundaryWords() + ", L " +
      std::to_string(state.edge) + ", T " + FloatText(state.temperature) + ", h " +
      FloatText(state.field) + ", probability of spin +1 " +
      (state.interfaceStart ? std::string("none (interface)") : FloatText(state.plusProbability)));
  platform::AddLogMetadata(BoundarySpinsText());
  state.nextLogRow = state.attemptCount + SiteCount();
}

void NoteLatticeKey(char key) {
  if (!platform::LogRowsWanted()) return;
  platform::AddLogMetadata(std::string("key ") + key + ", L " + std::to_string(state.edge) + ", " +
                           BoundarySpinsText());
}

void LogSweep() {
  const uint64_t attempts = state.attemptCount - sweepLog.rowAttempts;
  const uint64_t accepted = state.acceptedCount - sweepLog.rowAccepted;
  sweepLog.rowAttempts = state.attemptCount;
  sweepLog.rowAccepted = state.acceptedCount;
  // Measurements fall at whole sweeps; a sweep shorter than a batch takes one per batch.
  do {
    state.nextLogRow += SiteCount();
  } while (state.nextLogRow <= state.attemptCount);
  sweepLog.sweepAttempts += attempts;
  sweepLog.sweep += static_cast<int64_t>(sweepLog.sweepAttempts / SiteCount());
  sweepLog.sweepAttempts %= SiteCount();
  if (!platform::LogMeasurementDue()) return;
  platform::LogRow row;
  platform::AddInteger(row, sweepLog.sweep);
  platform::AddFloat(row, state.temperature);
  platform::AddFloat(row, state.field);
  platform::AddReal(row, EnergyPerSpin(), 9);
  platform::AddReal(row, MagnetisationPerSpin(), 9);
  platform::AddReal(
      row, attempts > 0 ? static_cast<double>(accepted) / static_cast<double>(attempts) : 0.0, 6);
  platform::WriteLogRow(row);
}

}  // namespace spinlat
