// The draws' bits: the portable wide product against the compiler's 128-bit one, and a
// fixed-seed fingerprint of the draws that the browser's rate page checks too.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>

#include "bench/spinlat/critical_lattice.h"
#include "spinlat/engine/wide_product.h"

namespace {

void ExpectSameAsWide(uint64_t a, uint64_t b) {
  const unsigned __int128 wide = static_cast<unsigned __int128>(a) * b;
  const spinlat::WideProduct product = spinlat::MultiplyWide(a, b);
  EXPECT_EQ(product.high, static_cast<uint64_t>(wide >> 64)) << a << " * " << b;
  EXPECT_EQ(product.low, static_cast<uint64_t>(wide)) << a << " * " << b;
}

TEST(SpinlatWideProduct, EdgeValuesAndRandomOnesMatchTheWideMultiply) {
  // Values where the partial products and their carries are largest or vanish.
  const uint64_t edges[] = {0,
                            1,
                            2,
                            0xffffffffULL,
                            0x100000000ULL,
                            0x100000001ULL,
                            0x7fffffffffffffffULL,
                            0x8000000000000000ULL,
                            0xffffffff00000000ULL,
                            0xfffffffeffffffffULL,
                            0xffffffffffffffffULL,
                            0xa0761d6478bd642fULL,
                            0xe7037ed1a0b428dbULL};
  for (uint64_t a : edges)
    for (uint64_t b : edges) ExpectSameAsWide(a, b);
  std::mt19937_64 random(20270102);
  for (int i = 0; i < 100000; ++i) {
    const uint64_t a = random(), b = random();
    ExpectSameAsWide(a, b);
    ExpectSameAsWide(a, a ^ 0xe7037ed1a0b428dbULL);  // as the generator pairs them
  }
}

// Each kernel copy of the draws gives the recorded bits in every boundary code.
TEST(SpinlatAttempts, DrawsFingerprintAsRecorded) {
  EXPECT_EQ(spinlat_bench::DrawsFingerprint(), spinlat_bench::nativeDrawsFingerprint);
}

}  // namespace
