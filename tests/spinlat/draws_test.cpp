// The draws' bits: the portable wide products against the compiler's 128-bit one, the
// browser's 32-bit split of the site scaling, and a fixed-seed fingerprint of the draws
// that the browser's rate page checks too.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>

#include "bench/spinlat/critical_lattice.h"
#include "platform/headless.h"
#include "platform/platform.h"
#include "spinlat/engine/batch_web.h"
#include "spinlat/engine/lattice.h"
#include "spinlat/engine/wide_product.h"

namespace {

// The partial sums in the order the browser's scalar code and its lanes take.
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

TEST(SpinlatSmallRange, SplitScalingMatchesTheWideOneOnEveryEdge) {
  // Bits where the low byte's carry into the high part decides the cell.
  const uint32_t edges[] = {0,          1,          0xff,       0x100,      0x1ff,
                            0x00ffffff, 0x01000000, 0x7fffffff, 0x80000000, 0xfeffffff,
                            0xffffff00, 0xfffffffe, 0xffffffff};
  std::mt19937 random(20270103);
  for (int n = spinlat::kMinEdge; n <= spinlat::kMaxEdge; ++n) {
    for (uint32_t bits : edges)
      ASSERT_EQ(spinlat::ScaleToSmallRange(bits, n), spinlat::ScaleToRange(bits, n)) << bits;
    // Just below and at each cell's first bits, where a lost carry would show.
    for (int cell = 1; cell < n; ++cell) {
      const uint32_t first =
          static_cast<uint32_t>(((static_cast<uint64_t>(cell) << 32) + n - 1) / n);
      for (uint32_t bits : {first - 1, first})
        ASSERT_EQ(spinlat::ScaleToSmallRange(bits, n), spinlat::ScaleToRange(bits, n)) << bits;
    }
    for (int i = 0; i < 2000; ++i) {
      const uint32_t bits = random();
      ASSERT_EQ(spinlat::ScaleToSmallRange(bits, n), spinlat::ScaleToRange(bits, n)) << bits;
    }
  }
}

// Each kernel copy of the draws gives the recorded bits in every boundary code.
TEST(SpinlatAttempts, DrawsFingerprintAsRecorded) {
  EXPECT_EQ(spinlat_bench::DrawsFingerprint(), spinlat_bench::nativeDrawsFingerprint);
}

// The drawn flips give the recorded picture in every boundary code.
TEST(SpinlatAttempts, PictureFingerprintAsRecorded) {
  std::string error;
  platform::headless::LoadScript("wait 1000000000\n", &error);
  platform::OpenScreen("spinlat test");
  EXPECT_EQ(spinlat_bench::PictureFingerprint(), spinlat_bench::nativePictureFingerprint);
}

}  // namespace
