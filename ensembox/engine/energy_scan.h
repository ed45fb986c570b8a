// Pair energies summed: one particle's against the rest of its box, shared by
// the moves, and each box's total, kept from the accepted moves' changes.
#pragma once

#include <cstdint>

#include "ensembox/engine/cut_off_scan.h"
#include "ensembox/engine/pairs.h"
#include "ensembox/engine/state.h"

namespace ensembox {

enum class ScanKind {
  kOld,      // a present position: Lennard-Jones pairs at r^2 <= 0.01 count nothing
  kTrial,    // a trial position: stops at the first forbidden pair
  kRemoval,  // a particle about to leave: every pair counts
};

// Whether ParticleEnergy screens with the box's kept fixed-point copy (eight
// lanes a vector): the browser's choice; natively the vector copies of the
// single-precision screen are quicker. Tests set it to run both screens.
#if defined(__EMSCRIPTEN__)
inline bool keptCopyForScans = true;
#else
inline bool keptCopyForScans = false;
#endif
// The kept copy's screen of (x, y) at the cut-off, as FindNear's of the whole
// box: how many it wrote to within, or -1 where the copy cannot serve.
int KeptScreen(int box, double x, double y, int32_t* within);

// Sum (single precision, pair by pair) of the pair energies of a point at
// (x, y) with the particles of a box, skipping slot skip (-1: none). Inline,
// so that each move's call is compiled for its kind.
inline float ParticleEnergy(int box, double x, double y, int skip, ScanKind kind, bool* refused) {
  const double halfSide = ensemble.halfSide[box];
  const int n = ensemble.particleCount[box];
  const bool lennardJones = ensemble.potentialKind == kLennardJones;
  float sum = 0.0f;
  *refused = false;
  // The screen hands over the pairs within the cut-off and a few just beyond;
  // the exact test below keeps the former alone. The kept copy's list, where
  // it serves, holds the whole box: one block; else the single-precision screen.
  int32_t within[kWithinCapacity];
  const int kept = keptCopyForScans ? KeptScreen(box, x, y, within) : -1;
  const float xs = static_cast<float>(x), ys = static_cast<float>(y);
  for (int begin = 0; begin < n; begin += kScanBlock) {
    const int count = n - begin < kScanBlock ? n - begin : kScanBlock;
    const float(*run)[2] = ensemble.position[box] + begin;
    const int found =
        kept >= 0 ? kept : FindNear(run, count, xs, ys, MakeNearScreen(halfSide, kCutOff), within);
#if defined(__EMSCRIPTEN__)
    double squares[kWithinCapacity];
    ListedSquares(run, within, found, x, y, halfSide, squares);
#endif
    for (int f = 0; f < found; ++f) {
      const int k = within[f];
      if (begin + k == skip) continue;
#if defined(__EMSCRIPTEN__)
      const double r2 = squares[f];
      if (r2 < 0.0) continue;  // beyond the cut-off (a NaN goes on, as PairSquare's)
#else
      double r2;
      if (!PairSquare(x, y, run[k][0], run[k][1], halfSide, &r2)) continue;
#endif
      if (kind == ScanKind::kTrial && TrialRefused(r2)) {
        *refused = true;
        return sum;
      }
      if (kind == ScanKind::kOld && lennardJones && r2 <= kLennardJonesFloor) continue;
      sum = static_cast<float>(sum + PairEnergy(r2));
    }
  }
  return sum;
}

// Whether a displacement screens once, about the old place and wide enough
// for the trial place too: the browser's choice, where the screen costs the
// most; tests set it to run both forms on the same moves.
#if defined(__EMSCRIPTEN__)
inline bool oneScreenForDisplacements = true;
#else
inline bool oneScreenForDisplacements = false;
#endif
// The old energy of particle i of box and its energy at the trial place (tx,
// ty), as ParticleEnergy gives them (kOld, then kTrial: refused at a forbidden pair).
void DisplacementEnergies(int box, int i, float tx, float ty, float* oldEnergy, float* newEnergy,
                          bool* refused);
// Particle i of box has moved by a displacement: its entry in the box's kept
// fixed-point copy, which the single screen of a displacement reads, follows.
void KeepDisplacedParticle(int box, int i);
// A transfer added the last particle of box, or filled slot k of box with its
// former last particle: the kept copy follows, as for a displacement.
void KeepAddedParticle(int box);
void KeepRemovedParticle(int box, int k);
// Any other change of a box's particles or side (an area move, a new run): the kept copies are made
// again from the boxes at the next use.
void ForgetKeptPositions();

// The energy of both boxes counted afresh from the pairs (a box not in use holds 0).
void RecountEnergy();
// An accepted move changed the energy of box by change (kT).
inline void KeepEnergyChange(int box, double change) { ensemble.energy[box] += change; }

}  // namespace ensembox
