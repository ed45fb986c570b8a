// Cut-off tests of one point against a run of particles of its box, a block
// at a time: the tests are free of one another, so they run many at once;
// the energies of the few pairs within the cut-off are then worked out and
// summed one by one in index order, which keeps every sum's bits.
#pragma once

#include <cstdint>

namespace ensembox {

constexpr int kScanBlock = 256;  // particles tested at once, before their pairs are summed
constexpr int kWithinCapacity = kScanBlock + 8;  // room for a whole vector of indices past the last

// Writes to within, in ascending order, the indices k < count <= kScanBlock of
// the particles of run that lie within the cut-off of (x, y) in a box of
// half-side halfSide (unless the larger of the minimum-image |dx|, |dy|
// exceeds it); returns how many. within holds kWithinCapacity indices.
int FindWithin(const float (*run)[2], int count, double x, double y, double halfSide,
               int32_t* within);
// The same for a box about to be scaled by scale: the pairs within the
// cut-off before the scaling, or whose larger |dx|, |dy| times scale is at
// most scaledCutOff (the cut-off and a margin for the rounding of the scaled box).
int FindScaledWithin(const float (*run)[2], int count, double x, double y, double halfSide,
                     double scale, double scaledCutOff, int32_t* within);
// The copy of the two tests in use: "plain", "avx2", "avx512" or "wasm simd".
const char* CutOffCopyInUse();

}  // namespace ensembox
