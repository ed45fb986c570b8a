// The one state record of ensembox: both boxes, the parameters of the run,
// each box's energy, the running averages, the view and the plot window.
#pragma once

#include <cstdint>

namespace ensembox {

constexpr int kMaxParticles = 1000;              // capacity of each box
constexpr int kSlotsPerBox = kMaxParticles + 1;  // plus the scratch slot of a trial insertion
constexpr int kBoxCount = 2;

constexpr int32_t kSquareWell = 1;
constexpr int32_t kLennardJones = 2;
constexpr int32_t kParticleView = 1;
constexpr int32_t kPlotView = 2;

struct EnsembleState {
  // [box][slot][x or y], model units from the box centre; box 0 is the first box.
  float position[kBoxCount][kSlotsPerBox][2];
  float halfSide[kBoxCount];  // half the edge of each square periodic box
  float maxDisplacement;      // dr: width of a trial displacement per coordinate
  float maxAreaChange;        // dV: width of a trial area change
  float betaPressure;         // P/kT
  float betaEpsilon;          // well depth (or Lennard-Jones energy) / kT
  float betaMu;               // mu'/kT + ln<N> of the grand-canonical run
  float wellRange;            // outer radius of the square well, 1..3 diameters
  int16_t particleCount[kBoxCount];
  int32_t boxCount;       // 1, or 2 for the Gibbs ensemble
  int32_t potentialKind;  // kSquareWell or kLennardJones
  int32_t displayMode;    // kParticleView or kPlotView: the view the screens show
  // Total pair energy of each box (kT), kept from the accepted moves' changes.
  double energy[kBoxCount];

  // Running averages and the plot window.
  double sampleCount;
  float areaSum[kBoxCount];  // single copies of the two sums below
  float countSum[kBoxCount];
  // The sums themselves, in double: a single stops growing long before a
  // long run ends (a count sum of 5e8 no longer takes an N of 17).
  double areaTotal[kBoxCount];
  double countTotal[kBoxCount];
  double currentValue[kBoxCount];
  double runningAverage[kBoxCount];
  float maxDeviation;
  double plotStart;
  double plotTop;
  double plotBottom;
};

extern EnsembleState ensemble;

// Gives every field its start value (one box, canonical, particle view, all zero sums).
void ResetState();
// The ensemble in use: "NVT", "NPT" (ß*P set), "muVT" (ß*µ set) or "Gibbs" (two boxes).
const char* EnsembleName();

}  // namespace ensembox
