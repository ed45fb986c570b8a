// The native molecular-dynamics pair forces: blocks of rows summed by the
// chosen kernel copy on the row threads.
#include <algorithm>
#include <chrono>

#include "partibox/engine/pair_forces.h"
#include "partibox/engine/row_threads.h"
#include "platform/kernel_copy.h"

namespace partibox {

namespace {

// The row sum of the kernel copy chosen for the run.
template <bool periodicX, bool periodicY>
RowSum PickRowSum() {
  static const RowSum sum = [] {
    const platform::KernelCopy copy = platform::ChosenKernelCopy();
    RowSum chosen = nullptr;
    if (copy == platform::KernelCopy::kAvx512) chosen = PickAvx512RowSum(periodicX, periodicY);
    if (chosen == nullptr && copy != platform::KernelCopy::kPlain)
      chosen = PickAvx2RowSum(periodicX, periodicY);
    return chosen != nullptr ? chosen : PickPlainRowSum(periodicX, periodicY);
  }();
  return sum;
}

// The rows of a step in one job slot: the positions and the external forces
// they start from, and the sums of each block.
struct RowSlot {
  int n;
  float side;
  RowSum sum;
  Vec2 pos[kMaxAtoms + 1];
  Vec2 force[kMaxAtoms + 1];
  Vec2 out[kMaxAtoms + kRowLanes];
};
RowSlot rowSlots[kJobSlots];
static_assert((kMaxAtoms + kRowLanes - 1) / kRowLanes <= kMaxBlocks);
static_assert(kRowLanes * sizeof(Vec2) <= kMaxBlockResultBytes);

// The step under way, for the slot it fills.
struct RowJob {
  int n;
  float side;
  RowSum sum;
};
RowJob rowJob;

void PrepareRows(int slot) {
  RowSlot& r = rowSlots[slot];
  r.n = rowJob.n;
  r.side = rowJob.side;
  r.sum = rowJob.sum;
  std::copy(state.atomPos + 1, state.atomPos + r.n + 1, r.pos + 1);
  std::copy(state.atomForce + 1, state.atomForce + r.n + 1, r.force + 1);
}

void SumRowBlock(int block, int slot, void* result) {
  const RowSlot& r = rowSlots[slot];
  r.sum(1 + block * kRowLanes, r.n, r.side, r.pos, r.force, static_cast<Vec2*>(result));
}

void KeepRowBlock(int block, int slot, const void* result) {
  RowSlot& r = rowSlots[slot];
  const int first = 1 + block * kRowLanes;
  const Vec2* rows = static_cast<const Vec2*>(result);
  std::copy(rows, rows + std::min(kRowLanes, r.n - first + 1), r.out + first);
}

template <bool periodicX, bool periodicY>
void PairForces(int n, float side) {
  rowJob = {n, side, PickRowSum<periodicX, periodicY>()};
  BlockJob job;
  job.blocks = (n + kRowLanes - 1) / kRowLanes;
  job.prepare = PrepareRows;
  job.sum = SumRowBlock;
  job.keep = KeepRowBlock;
  threadsUsed = std::min(ChooseThreads(n), job.blocks);
  const auto start = std::chrono::steady_clock::now();
  const int slot = RunBlocks(job, threadsUsed);
  RecordForceTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
  std::copy(rowSlots[slot].out + 1, rowSlots[slot].out + n + 1, state.atomForce + 1);
  SetLastPairSeparation<periodicX, periodicY>(n, side);
}

}  // namespace

void AddPairForces(int n, float side) {
  ForBoundaryAxes(
      [&]<bool periodicX, bool periodicY>() { PairForces<periodicX, periodicY>(n, side); });
}

}  // namespace partibox
