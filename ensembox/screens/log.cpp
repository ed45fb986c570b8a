// The observables log of ensembox.
#include "ensembox/screens/log.h"

#include <cmath>
#include <cstring>
#include <string>

#include "platform/log.h"

namespace ensembox {

// Gathers move counts between measurements and turns them, with the state of both boxes, into one
// row of the log. StartLog comes first: it clears the tally, names the ensemble and, if rows are
// wanted, writes the start configuration and switches logging on. LogSweep then writes a row when
// one is due and clears the counts either way. StartSweepIfEnsembleChanged clears them early when
// a key changes the ensemble.
SweepTally tally;

namespace {

// Adds four cells whatever the box holds, so later columns stay in line with kLogHeader. An absent
// box or a division by zero gives empty cells.
void AddBox(platform::LogRow& row, int box) {
  const bool present = box < ensemble.boxCount;
  const int n = ensemble.particleCount[box];
  const double area = 4.0 * double(ensemble.halfSide[box]) * double(ensemble.halfSide[box]);
  if (!present) {
    for (int i = 0; i < 4; ++i) platform::AddEmpty(row);
    return;
  }
  platform::AddInteger(row, n);
  platform::AddReal(row, area, 9);
  if (area > 0.0) {
    platform::AddReal(row, n / area, 9);
  } else {
    platform::AddEmpty(row);
  }
  if (n > 0) {
    platform::AddReal(row, ensemble.energy[box] / n, 9);
  } else {
    platform::AddEmpty(row);
  }
}

}  // namespace

// The order must match the Add calls in LogSweep: nine cells of settings, four for each box, then
// one ratio for each MoveKind.
const char* const kLogHeader =
    "iteration,ensemble,potential,beta_eps,sigma,beta_P,beta_mu,dr,dV,"
    "N1,A1,rho1,u1,N2,A2,rho2,u2,ar_displacement,ar_volume,ar_transfer";

void StartLog(uint32_t seed) {
  tally = SweepTally{};
  // Set before the early return, because the cleared tally holds a null name and
  // StartSweepIfEnsembleChanged passes it to strcmp.
  tally.sweepEnsemble = EnsembleName();
  if (!platform::LogRowsWanted()) return;
  using platform::FloatText;
  platform::AddLogMetadata(
      "ensembox seed " + std::to_string(seed) + ", N " + std::to_string(ensemble.particleCount[0]) +
      ", box half-side " + FloatText(ensemble.halfSide[0]) + ", dr " +
      FloatText(ensemble.maxDisplacement) + ", dV " + FloatText(ensemble.maxAreaChange) +
      (ensemble.potentialKind == kLennardJones ? ", Lennard-Jones" : ", square well") +
      ", beta*epsilon " + FloatText(ensemble.betaEpsilon) + ", sigma " +
      FloatText(ensemble.wellRange));
  for (int b = 0; b < ensemble.boxCount; ++b) {
    const std::string box = std::to_string(b + 1);
    platform::AddLogMetadata("box " + box + " half-side " + FloatText(ensemble.halfSide[b]) + ", " +
                             std::to_string(ensemble.particleCount[b]) +
                             " disks (x, y from the box centre) as the lines below");
    for (int i = 0; i < ensemble.particleCount[b]; ++i) {
      platform::AddLogMetadata("box " + box + " disk " + std::to_string(i + 1) + " " +
                               FloatText(ensemble.position[b][i][0]) + " " +
                               FloatText(ensemble.position[b][i][1]));
    }
  }
  platform::AddLogMetadata("a measurement: every " + std::to_string(kIterationsPerRow) +
                           " main-loop iterations (random draws), in every ensemble");
  // Set last, so LogSweepIfDue lets no row out ahead of the metadata.
  tally.logging = true;
}

void StartSweepIfEnsembleChanged() {
  const char* name = EnsembleName();
  if (std::strcmp(name, tally.sweepEnsemble) == 0) return;
  // A row's acceptance holds one ensemble: the moves so far belong to the last one.
  tally.sweepEnsemble = name;
  for (int kind = 0; kind < kMoveKinds; ++kind) tally.attempts[kind] = tally.accepted[kind] = 0;
}

void LogSweep() {
  if (!platform::LogMeasurementDue()) {
    // Dropping the counts here keeps the next row's acceptance to the iterations since the last
    // measurement.
    for (int kind = 0; kind < kMoveKinds; ++kind) tally.attempts[kind] = tally.accepted[kind] = 0;
    return;
  }
  platform::LogRow row;
  platform::AddInteger(row, static_cast<int64_t>(tally.iterations));
  platform::AddText(row, EnsembleName());
  platform::AddText(row, ensemble.potentialKind == kLennardJones ? "LJ" : "SW");
  platform::AddFloat(row, ensemble.betaEpsilon);
  platform::AddFloat(row, ensemble.wellRange);
  platform::AddFloat(row, ensemble.betaPressure);
  // Only one box without pressure and with a nonzero betaMu has a reservoir. For a half-side of 5
  // the area is 100, so an entered 2 is logged as 2 - ln 100, about -2.605.
  if (ensemble.boxCount == 1 && ensemble.betaPressure == 0.0f && ensemble.betaMu != 0.0f) {
    // The entered value is ß*µ' + ln<N>; ß*µ = ß*µ' + ln(<N> / A) in units of the thermal
    // wavelength.
    platform::AddReal(row,
                      double(ensemble.betaMu) -
                          std::log(4.0 * double(ensemble.halfSide[0]) * ensemble.halfSide[0]),
                      9);
  } else {
    platform::AddEmpty(row);  // no reservoir
  }
  platform::AddFloat(row, ensemble.maxDisplacement);
  platform::AddFloat(row, ensemble.maxAreaChange);
  AddBox(row, 0);
  AddBox(row, 1);
  for (int kind = 0; kind < kMoveKinds; ++kind) {
    // 25 accepted of 100 gives 0.25; an empty cell keeps an untried move apart from one that was
    // always rejected.
    if (tally.attempts[kind] > 0) {
      platform::AddReal(row, double(tally.accepted[kind]) / double(tally.attempts[kind]), 6);
    } else {
      platform::AddEmpty(row);  // no move of this kind in the sweep
    }
    tally.attempts[kind] = 0;
    tally.accepted[kind] = 0;
  }
  platform::WriteLogRow(row);
}

}  // namespace ensembox
