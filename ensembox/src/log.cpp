// The observables log of ensembox.
#include "ensembox/src/log.h"

#include <string>
#include <cstring>

#include "ensembox/src/pairs.h"
#include "platform/log.h"

namespace ensembox {

SweepTally tally;

namespace {

// The order of the tests decides: two boxes win over any pressure, and a nonzero pressure wins
// over betaMu.
const char* EnsembleName() {
  if (ensemble.boxCount == 2) return "Gibbs";
  if (ensemble.betaPressure != 0.0f) return "NPT";
  if (ensemble.betaMu != 0.0f) return "muVT";
  return "NVT";
}

// Sums the pair energies from scratch, taking each pair once because j starts above i. 30
// particles give 435 pairs; none or one gives 0.
double BoxEnergy(int box) {
  const int n = ensemble.particleCount[box];
  const double halfSide = ensemble.halfSide[box];
  const bool lennardJones = ensemble.potentialKind == kLennardJones;
  double sum = 0.0;
  for (int i = 0; i + 1 < n; ++i) {
    const float* pi = ensemble.position[box][i];
    for (int j = i + 1; j < n; ++j) {
      const float* pj = ensemble.position[box][j];
      double r2;
      // A pair refused by PairSquare adds nothing, and r2 is not read for it.
      if (!PairSquare(pi[0], pi[1], pj[0], pj[1], halfSide, &r2)) continue;
      if (lennardJones && r2 <= kLennardJonesFloor) continue;  // as the moves count a present pair
      sum += PairEnergy(r2);
    }
  }
  return sum;
}

void AddBox(platform::LogRow& row, int box) {
  const bool present = box < ensemble.boxCount;
  const int n = ensemble.particleCount[box];
  // The side is twice the half-side, hence the 4: a half-side of 6 gives an area of 144.
  const double area = 4.0 * double(ensemble.halfSide[box]) * double(ensemble.halfSide[box]);
  if (!present) {
    // Four empty cells stand in for N, A, rho and u, so the acceptance columns after them stay
    // under their headings.
    for (int i = 0; i < 4; ++i) platform::AddEmpty(row);
    return;
  }
  platform::AddInteger(row, n);
  platform::AddReal(row, area, 9);
  // Density needs an area and energy per particle needs a particle; without them the cell is left
  // empty instead of dividing by zero.
  if (area > 0.0) {
    platform::AddReal(row, n / area, 9);
  } else {
    platform::AddEmpty(row);
  }
  if (n > 0) {
    platform::AddReal(row, tally.energy[box] / n, 9);
  } else {
    platform::AddEmpty(row);
  }
}

}  // namespace

// AddBox reports these stored sums and doesn't recompute them, so they must be current when a row
// is written.
void RecountEnergy() {
  for (int b = 0; b < kBoxCount; ++b) tally.energy[b] = b < ensemble.boxCount ? BoxEnergy(b) : 0.0;
}

void StartLog(uint32_t seed) {
  // The energies are carried across the reset, so a recount made before the log starts is kept
  // while the counters return to zero.
  const double energy[kBoxCount] = {tally.energy[0], tally.energy[1]};
  tally = SweepTally{};
  std::memcpy(tally.energy, energy, sizeof energy);
  // Without an open log the tally is still reset, but logging is not switched on.
  if (!platform::LogIsOpen()) return;
  using platform::FloatText;
  const std::string line = "# ensembox seed " + std::to_string(seed) + ", N " + std::to_string(ensemble.particleCount[0]) +
                           ", box half-side " + FloatText(ensemble.halfSide[0]) + ", dr " +
                           FloatText(ensemble.maxDisplacement) + ", dV " + FloatText(ensemble.maxAreaChange) +
                           (ensemble.potentialKind == kLennardJones ? ", Lennard-Jones" : ", square well") +
                           ", beta*epsilon " + FloatText(ensemble.betaEpsilon) + ", sigma " +
                           FloatText(ensemble.wellRange);
  platform::WriteLogLine(line);
  platform::WriteLogLine(
      "iteration,ensemble,potential,beta_eps,sigma,beta_P,beta_mu,dr,dV,"
      "N1,A1,rho1,u1,N2,A2,rho2,u2,ar_displacement,ar_volume,ar_transfer");
  tally.logging = true;
}

// The cells must be added in the order of the header written by StartLog: nine for the run, four
// for each box, three acceptances.
void LogSweep() {
  platform::LogRow row;
  platform::AddInteger(row, static_cast<int64_t>(tally.iterations));
  platform::AddText(row, EnsembleName());
  platform::AddText(row, ensemble.potentialKind == kLennardJones ? "LJ" : "SW");
  platform::AddFloat(row, ensemble.betaEpsilon);
  platform::AddFloat(row, ensemble.wellRange);
  platform::AddFloat(row, ensemble.betaPressure);
  platform::AddFloat(row, ensemble.betaMu);
  platform::AddFloat(row, ensemble.maxDisplacement);
  platform::AddFloat(row, ensemble.maxAreaChange);
  AddBox(row, 0);
  AddBox(row, 1);
  for (int kind = 0; kind < kMoveKinds; ++kind) {
    if (tally.attempts[kind] > 0) {
      // 12 accepted out of 40 attempts gives 0.3.
      platform::AddReal(row, double(tally.accepted[kind]) / double(tally.attempts[kind]), 6);
    } else {
      platform::AddEmpty(row);  // no move of this kind in the sweep
    }
    // Cleared once used, so the next row's ratios cover its own moves alone; iterations is left to
    // run on.
    tally.attempts[kind] = 0;
    tally.accepted[kind] = 0;
  }
  // Restarts the count that decides when the next row is due.
  tally.movesSinceRow = 0;
  platform::WriteLogRow(row);
}

}  // namespace ensembox
