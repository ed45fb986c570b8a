// The AVX2 copy of the native row sums: the vector form built for AVX2.
#include "partibox/engine/pair_forces.h"
#include "partibox/engine/pair_rows_vector.h"

namespace partibox {

#if defined(__GNUC__) && defined(__x86_64__)
namespace {

template <bool periodicX, bool periodicY>
__attribute__((target("avx2"))) void SumPairRowsAvx2(int first, int n, float side, const Vec2* pos,
                                                     const Vec2* force, Vec2* out) {
  SumPairRowsBody<periodicX, periodicY>(first, n, side, pos, force, out);
}

}  // namespace

RowSum PickAvx2RowSum(bool periodicX, bool periodicY) {
  if (!periodicX) return SumPairRowsAvx2<false, false>;
  return periodicY ? SumPairRowsAvx2<true, true> : SumPairRowsAvx2<true, false>;
}
#else
RowSum PickAvx2RowSum(bool, bool) { return nullptr; }
#endif

}  // namespace partibox
