// One particle's energy against the rest of its box, shared by the moves.
#pragma once

namespace ensembox {

enum class ScanKind {
  kOld,      // a present position: Lennard-Jones pairs at r^2 <= 0.01 count nothing
  kTrial,    // a trial position: stops at the first forbidden pair
  kRemoval,  // a particle about to leave: every pair counts
};

// Sum (single precision, pair by pair) of the pair energies of a point at
// (x, y) with the particles of a box, skipping slot skip (-1: none).
float ParticleEnergy(int box, double x, double y, int skip, ScanKind kind, bool* refused);

}  // namespace ensembox
