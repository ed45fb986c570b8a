// Pair energies summed: one particle's against the rest of its box, shared by
// the moves, and each box's total, kept from the accepted moves' changes.
#pragma once

#include "ensembox/engine/state.h"

namespace ensembox {

enum class ScanKind {
  kOld,      // a present position: Lennard-Jones pairs at r^2 <= 0.01 count nothing
  kTrial,    // a trial position: stops at the first forbidden pair
  kRemoval,  // a particle about to leave: every pair counts
};

// Sum (single precision, pair by pair) of the pair energies of a point at
// (x, y) with the particles of a box, skipping slot skip (-1: none).
float ParticleEnergy(int box, double x, double y, int skip, ScanKind kind, bool* refused);

// The energy of both boxes counted afresh from the pairs (a box not in use holds 0).
void RecountEnergy();
// An accepted move changed the energy of box by change (kT).
inline void KeepEnergyChange(int box, double change) { ensemble.energy[box] += change; }

}  // namespace ensembox
