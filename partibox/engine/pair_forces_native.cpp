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

// The rows of the step under way, for the threads that sum them.
struct RowJob {
  int n;
  float side;
  RowSum sum;
};
RowJob rowJob;

void SumRowBlock(int block) { rowJob.sum(1 + block * kRowLanes, rowJob.n, rowJob.side); }

template <bool periodicX, bool periodicY>
void PairForces(int n, float side) {
  rowJob = {n, side, PickRowSum<periodicX, periodicY>()};
  const int blocks = (n + kRowLanes - 1) / kRowLanes;
  threadsUsed = std::min(ChooseThreads(n), blocks);
  const auto start = std::chrono::steady_clock::now();
  RunBlocks(blocks, threadsUsed, SumRowBlock);
  RecordForceTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
  SetLastPairSeparation<periodicX, periodicY>(n, side);
}

}  // namespace

void AddPairForces(int n, float side) {
  switch (state.boundaryCondition) {
    case kHardWalls:
      PairForces<false, false>(n, side);
      break;
    case kSlitPore:
      PairForces<true, false>(n, side);
      break;
    default:
      PairForces<true, true>(n, side);
      break;
  }
}

}  // namespace partibox
