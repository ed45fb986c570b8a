// The observables log: one row per lattice sweep from the sums the attempts
// keep, so a row never scans the lattice.
#include <cstdint>
#include <string>

#include "platform/log.h"
#include "spinlat/engine/lattice.h"

namespace spinlat {

namespace {

struct SweepLog {
  int64_t sweep = 0;              // whole sweeps (L x L attempts) since the start-up
  uint64_t sweepAttempts = 0;     // attempts beyond the last whole sweep
  uint64_t rowAttempts = 0;       // attempt and accepted counts at the last measurement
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

uint64_t SweepAttempts() { return static_cast<uint64_t>(state.edge) * static_cast<uint64_t>(state.edge); }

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
    text += "boundary spins top row (x = 0 to L-1) " + SideSpins(true, -1) + ", bottom row " + SideSpins(true, L);
  }
  if (state.fixedColumns) {
    text += std::string(text.empty() ? "" : ", ") + "boundary spins left column (y = 0 to L-1) " +
            SideSpins(false, -1) + ", right column " + SideSpins(false, L);
  }
  return text.empty() ? "no fixed boundary spins" : text;
}

}  // namespace

void RecountSums() {
  const int edge = state.edge;
  int64_t magnetisation = 0, bonds = 0;
  // Each site's bond to the right and downwards; the ghost cells stand for the
  // periodic copy or the fixed boundary spin beyond the last row and column.
  for (int x = 0; x < edge; ++x) {
    for (int y = 0; y < edge; ++y) {
      const int s = Spin(x, y);
      magnetisation += s;
      bonds += s * (Spin(x + 1, y) + Spin(x, y + 1));
    }
  }
  // Fixed sides also bind the first row and column to the spins before them.
  if (state.fixedColumns) {
    for (int y = 0; y < edge; ++y) bonds += Spin(0, y) * Spin(-1, y);
  }
  if (state.fixedRows) {
    for (int x = 0; x < edge; ++x) bonds += Spin(x, 0) * Spin(x, -1);
  }
  state.magnetisation = magnetisation;
  state.bondSum = bonds;
}

double EnergyPerSpin() {
  const double sites = static_cast<double>(SweepAttempts());
  return (-static_cast<double>(state.bondSum) +
          static_cast<double>(state.field) * static_cast<double>(state.magnetisation)) /
         sites;
}

double MagnetisationPerSpin() {
  return static_cast<double>(state.magnetisation) / static_cast<double>(SweepAttempts());
}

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
  platform::AddLogMetadata("spinlat seed " + std::to_string(seed) + ", boundary " + BoundaryWords() + ", L " +
                           std::to_string(state.edge) + ", T " + FloatText(state.temperature) + ", h " +
                           FloatText(state.field) + ", probability of spin +1 " +
                           (state.interfaceStart ? std::string("none (interface)") : FloatText(state.plusProbability)));
  platform::AddLogMetadata(BoundarySpinsText());
  state.nextLogRow = state.attemptCount + SweepAttempts();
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
    state.nextLogRow += SweepAttempts();
  } while (state.nextLogRow <= state.attemptCount);
  sweepLog.sweepAttempts += attempts;
  sweepLog.sweep += static_cast<int64_t>(sweepLog.sweepAttempts / SweepAttempts());
  sweepLog.sweepAttempts %= SweepAttempts();
  if (!platform::LogMeasurementDue()) return;
  platform::LogRow row;
  platform::AddInteger(row, sweepLog.sweep);
  platform::AddFloat(row, state.temperature);
  platform::AddFloat(row, state.field);
  platform::AddReal(row, EnergyPerSpin(), 9);
  platform::AddReal(row, MagnetisationPerSpin(), 9);
  platform::AddReal(row, attempts > 0 ? static_cast<double>(accepted) / static_cast<double>(attempts) : 0.0, 6);
  platform::WriteLogRow(row);
}

}  // namespace spinlat
