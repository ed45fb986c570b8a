// Cut-off tests of one point against a run of particles of its box, a block
// at a time: the tests are free of one another, so they run many at once;
// the energies of the few pairs within the cut-off are then worked out and
// summed one by one in index order, which keeps every sum's bits.
#pragma once

#include <cstdint>

namespace ensembox {

constexpr int kScanBlock =
    1024;  // particles tested at once (a whole box), before their pairs are summed
constexpr int kWithinCapacity =
    kScanBlock + 16;  // room for a whole vector of indices past the last

// Writes to within, in ascending order, the indices k < count <= kScanBlock of
// the particles of run that lie within the cut-off of (x, y) in a box of
// half-side halfSide (unless the larger of the minimum-image |dx|, |dy|
// exceeds it); returns how many. within holds kWithinCapacity indices.
int FindWithin(const float (*run)[2], int count, double x, double y, double halfSide,
               int32_t* within);
// A screen for a box about to be scaled: FindNear writes to within, in
// ascending order, every index k < count of run whose larger minimum-image
// |dx|, |dy| from (x, y) is at most reach, and perhaps a few a little beyond
// (single precision with a margin); returns how many. within holds
// kWithinCapacity indices.
struct NearScreen {
  float edge;   // the box's edge, 2 halfSide
  float reach;  // reach and the margin for the rounding of single lanes
};
NearScreen MakeNearScreen(double halfSide, double reach);
int FindNear(const float (*run)[2], int count, float x, float y, const NearScreen& screen,
             int32_t* within);
// The exact test of the found particles of run (two at a time in the browser):
// writes to squares[f] the squared separation PairSquare gives particle
// within[f], or -1 where PairSquare finds it beyond the cut-off.
void ListedSquares(const float (*run)[2], const int32_t* within, int found, double x, double y,
                   double halfSide, double* squares);
// The copy of the two tests in use: "plain", "avx2", "avx512" or "wasm simd".
const char* CutOffCopyInUse();

}  // namespace ensembox
