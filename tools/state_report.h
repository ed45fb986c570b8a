// End-of-run checks of a program's state record for the random runs: every
// real finite and every count within its capacity.
#pragma once

#include <cmath>
#include <cstdio>
#include <string>

#include "ensembox/engine/state.h"
#include "partibox/engine/state.h"
#include "partibox/screens/view.h"
#include "spinlat/engine/lattice.h"
#include "spinlat/screens/view.h"

namespace state_report {

// Collects the names of the values that break a check.
struct Findings {
  // Space-separated findings, empty while no check has failed. Callers read the verdict from this
  // string, so it must never begin with a space.
  std::string text;
  std::string
      measurements;  // derived values of an impossible configuration (atoms on top of each other)
  // A float argument widens to double exactly, so a finite value stays finite. Minus infinity is
  // reported as "=inf" too, without its sign.
  void Real(const char* name, double value) {
    if (!std::isfinite(value))
      Add((std::string(name) + (std::isnan(value) ? "=nan" : "=inf")).c_str());
  }
  // Adds the bare name, so a broken range reads differently from a value that carries "=nan" or
  // "=inf".
  void Check(const char* name, bool good) {
    if (!good) Add(name);
  }
  void Measurement(const char* name, double value) {
    // The search is for the bare name, so each measurement is listed once with the first kind
    // seen: a later "=inf" adds nothing after "=nan".
    if (!std::isfinite(value) && measurements.find(name) == std::string::npos)
      measurements += std::string(measurements.empty() ? "" : " ") + name +
                      (std::isnan(value) ? "=nan" : "=inf");
  }
  // With no real finding but some measurements, the result begins with a space, as in "
  // (measurements pressure=inf)". The runner's Report tests that first character to print "finite"
  // followed by the note rather than "NOT-FINITE", so keep the leading space.
  std::string Text() const {
    return measurements.empty() ? text : text + " (measurements " + measurements + ")";
  }
  void Add(const char* name) {
    // Skips whatever already occurs anywhere in the text, so a thousand atoms with a NaN position
    // give one "atomPos=nan". The match is by substring and case-sensitive.
    if (text.find(name) == std::string::npos) text += std::string(text.empty() ? "" : " ") + name;
  }
};

inline std::string CheckPartibox() {
  const partibox::SimulationState& s = partibox::state;
  Findings f;
  f.Check("atomCount", s.atomCount >= 1 && s.atomCount <= partibox::kMaxAtoms);
  const struct {
    const char* name;
    float value;
  } reals[] = {{"maxTemperature", s.maxTemperature},
               {"targetAcceptance", s.targetAcceptance},
               {"thermostatTime", s.thermostatTime},
               {"neighbourRange2", s.neighbourRange2},
               {"timeStep", s.timeStep},
               {"adaptiveTimeStep", s.adaptiveTimeStep},
               {"boxSize", s.boxSize},
               {"halfBox", s.halfBox},
               {"startBoxSize", s.startBoxSize},
               {"temperature", s.temperature},
               {"gravity", s.gravity},
               {"wallStrength", s.wallStrength},
               {"adaptiveDisplacement", s.adaptiveDisplacement},
               {"displacement", s.displacement},
               {"samplingInterval", s.samplingInterval},
               {"demonEnergy", s.demonEnergy},
               {"scaleX", partibox::view.scaleX},
               {"scaleY", partibox::view.scaleY},
               {"kineticTemperature", s.kineticTemperature},
               {"blockAverage", s.blockAverage},
               {"acceptanceRatio", s.acceptanceRatio},
               {"clockTime", s.clockTime},
               {"blockStartTime", s.blockStartTime}};
  for (const auto& r : reals) f.Real(r.name, r.value);
  // The virial and a trial move's energy change are infinite (or undefined)
  // while two atoms sit on one spot; Monte Carlo rejects such moves.
  f.Measurement("pressure", s.pressure);
  f.Measurement("energyChange", s.energyChange);
  // A count that failed the check above becomes 0 here, so the loop cannot index past the arrays.
  const int n = s.atomCount >= 1 && s.atomCount <= partibox::kMaxAtoms ? s.atomCount : 0;
  // Atoms are numbered from 1, so the last one is at index n.
  for (int i = 1; i <= n; ++i) {
    f.Real("atomPos", s.atomPos[i].x), f.Real("atomPos", s.atomPos[i].y);
    f.Real("atomVel", s.atomVel[i].x), f.Real("atomVel", s.atomVel[i].y);
    // Forces go to the measurements: an infinite force alone still leaves the verdict "finite",
    // while a bad position or velocity does not.
    f.Measurement("atomForce", s.atomForce[i].x), f.Measurement("atomForce", s.atomForce[i].y);
  }
  return f.Text();
}

inline std::string CheckSpinlat() {
  const spinlat::LatticeState& s = spinlat::state;
  Findings f;
  f.Check("edge", s.edge == 0 ||
                      (s.edge >= 3 && s.edge <= spinlat::kMaxEdge));  // 0: ended before the lattice
  f.Real("temperature", s.temperature);
  f.Real("field", s.field);
  f.Real("plusProbability", s.plusProbability);
  f.Real("cellWidth", spinlat::view.cellWidth);
  f.Real("cellHeight", spinlat::view.cellHeight);
  for (const auto& row : s.acceptance)
    for (float a : row) f.Real("acceptance", a);
  // Edge 0 or an edge out of range skips the spin loops.
  const int edge = s.edge >= 3 && s.edge <= spinlat::kMaxEdge ? s.edge : 0;
  for (int x = 0; x < edge; ++x)
    for (int y = 0; y < edge; ++y) {
      // Sites are stored from index 1 to edge, hence the shift by one in both directions.
      const int spin = s.spin[x + 1][y + 1];
      f.Check("spin", spin == 1 || spin == -1);
    }
  return f.text;
}

inline std::string CheckEnsembox() {
  const ensembox::EnsembleState& s = ensembox::ensemble;
  Findings f;
  // The per-box totals are checked for every box, even when boxCount says that only one is in use;
  // the particles below only for the boxes in use.
  for (int b = 0; b < ensembox::kBoxCount; ++b) {
    f.Check("particleCount",
            s.particleCount[b] >= 0 && s.particleCount[b] <= ensembox::kMaxParticles);
    f.Real("halfSide", s.halfSide[b]);
    f.Real("areaSum", s.areaSum[b]);
    f.Real("countSum", s.countSum[b]);
    f.Real("areaTotal", s.areaTotal[b]);
    f.Real("countTotal", s.countTotal[b]);
    f.Real("currentValue", s.currentValue[b]);
    f.Real("runningAverage", s.runningAverage[b]);
  }
  const struct {
    const char* name;
    double value;
  } reals[] = {{"maxDisplacement", s.maxDisplacement},
               {"maxAreaChange", s.maxAreaChange},
               {"betaPressure", s.betaPressure},
               {"betaEpsilon", s.betaEpsilon},
               {"betaMu", s.betaMu},
               {"wellRange", s.wellRange},
               {"sampleCount", s.sampleCount},
               {"maxDeviation", s.maxDeviation},
               {"plotStart", s.plotStart},
               {"plotTop", s.plotTop},
               {"plotBottom", s.plotBottom}};
  for (const auto& r : reals) f.Real(r.name, r.value);
  // A NaN fails this comparison as well, but "wellRange=nan" is then already in the text and Add
  // drops the bare name.
  f.Check("wellRange", s.wellRange >= 1.0f && s.wellRange <= 3.0f);
  const int boxes = s.boxCount == 2 ? 2 : 1;
  for (int b = 0; b < boxes; ++b) {
    // As with the atoms, an impossible count is read as 0 to keep the indices in bounds.
    const int n = s.particleCount[b] >= 0 && s.particleCount[b] <= ensembox::kMaxParticles
                      ? s.particleCount[b]
                      : 0;
    for (int i = 0; i < n; ++i) {
      const float x = s.position[b][i][0], y = s.position[b][i][1], h = s.halfSide[b];
      f.Real("position", x), f.Real("position", y);
      // Coordinates run from -h to h around the box centre, with a little slack for rounding: for
      // h = 10 the limit is about 10.0011. Negating the whole test makes a NaN count as outside.
      // The search for "outside" keeps only the first such particle, since each message holds its
      // own numbers and Add would not see a repeat.
      if (!(std::fabs(x) <= h * 1.0001f + 1e-4f && std::fabs(y) <= h * 1.0001f + 1e-4f) &&
          f.text.find("outside") == std::string::npos) {
        char where[160];
        std::snprintf(where, sizeof where,
                      "position-outside-box(box %d particle %d: %g %g, half side %g, dr %g, dV %g)",
                      b, i, x, y, h, double(s.maxDisplacement), double(s.maxAreaChange));
        f.Add(where);
      }
    }
  }
  return f.text;
}

// Findings for the named program ("" when all is well).
inline std::string CheckProgram(const std::string& program) {
  if (program == "partibox") return CheckPartibox();
  if (program == "spinlat") return CheckSpinlat();
  if (program == "ensembox") return CheckEnsembox();
  // Not empty and without a leading space, so the runner's report shows it as a failure.
  return "unknown program";
}

}  // namespace state_report
