// The plain copy of the native row sums: the vector form built for the
// baseline instruction set.
#include "partibox/engine/pair_forces.h"
#include "partibox/engine/pair_rows_vector.h"

namespace partibox {

namespace {

template <bool periodicX, bool periodicY>
void SumPairRows(int first, int n, float side, const Vec2* pos, const Vec2* force, Vec2* out) {
  SumPairRowsBody<periodicX, periodicY>(first, n, side, pos, force, out);
}

}  // namespace

RowSum PickPlainRowSum(bool periodicX, bool periodicY) {
  if (!periodicX) return SumPairRows<false, false>;
  return periodicY ? SumPairRows<true, true> : SumPairRows<true, false>;
}

}  // namespace partibox
