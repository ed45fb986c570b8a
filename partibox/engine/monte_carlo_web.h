// The browser's sums of a group of Monte Carlo movers, in wasm SIMD.
#pragma once

namespace partibox {

// One mover of a group: its old and trial position and its wall and gravity change.
struct GroupMover {
  float x, y, tx, ty, walls;
};

// Lanes of a group of sums: mover m has 2^m, from index 2^m - 1 on.
constexpr int kGroupLanes = 15;

// Brings the pair energies the browser keeps up to the present positions, count
// and cell (boundary code boundary); at the start of each sweep.
void StartSweepWeb(int boundary, int n, float halfBox);

// The energy changes of the group of movers firstMover..firstMover+group-1
// (group 1..4) in a cell of boundary code boundary, one lane for each outcome
// of the earlier movers (bit k of the lane: mover k was accepted), with the
// bits of the one-at-a-time sum.
void SumGroupLanesWeb(int boundary, int group, const GroupMover* movers, int firstMover, int n,
                      float halfBox, float lanes[kGroupLanes]);

// Keeps the pair energies up with the decisions on the group last summed: bit
// m of outcomes set when mover m was accepted (and its atom moved).
void FinishGroupWeb(int outcomes);

}  // namespace partibox
