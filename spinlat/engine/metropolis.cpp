// Metropolis single-spin flips in batches, their acceptance table and the
// periodic ghost copies.
#include <cmath>
#include <cstdint>
#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#endif

#include "platform/kernel_copy.h"
#include "spinlat/engine/batch_flips.h"
#include "spinlat/engine/batch_web.h"
#include "spinlat/engine/lattice.h"

namespace spinlat {

void BuildAcceptance() {
  const long double t = state.temperature;
  const long double h = state.field;
  for (int s = -1; s <= 1; ++s) {
    for (int sum = -6; sum <= 6; ++sum) {
      const float factor = static_cast<float>(std::exp(((-2.0L) * sum + 2.0L * h) * s / t));
      state.acceptance[s + 1][sum + 6] = factor;
      // r < factor with r = k / 2^32 holds exactly when k < ceil(factor * 2^32).
      const double scaled = std::ceil(static_cast<double>(factor) * 0x1p32);
      state.acceptThreshold[s + 1][sum + 6] =
          scaled >= 0x1p32 ? (uint64_t{1} << 32) : static_cast<uint64_t>(scaled);
    }
  }
}

namespace {

// The draws of one batch, taken ahead: the generator is a counter, so attempt
// i's site and uniform number are the numbers at counter + (2 i + 1) and
// (2 i + 2) steps, whatever came before.
struct BatchDraws {
  alignas(64) int32_t cell[kBatchAttempts];    // offset of the site in state.spin
  alignas(64) int32_t ghostX[kBatchAttempts];  // offset of its copy across the x edge (0: none)
  alignas(64) int32_t ghostY[kBatchAttempts];  // the same across the y edge
  alignas(64) uint32_t uniform[kBatchAttempts];
};

#if defined(__x86_64__) && defined(__GNUC__)
#define SPINLAT_X86_COPIES 1
#endif

// copiesX / copiesY: whether the edges in x / y have periodic copies.
[[gnu::always_inline]] inline void TakeDrawsBody(uint64_t counter, int edge, bool copiesX,
                                                 bool copiesY, BatchDraws& draws) {
  const int last = edge - 1;
  for (int i = 0; i < kBatchAttempts; ++i) {
    const uint64_t site = MixCounter(counter + (2 * i + 1) * kRandomStep);  // x high, y low
    draws.uniform[i] = static_cast<uint32_t>(MixCounter(counter + (2 * i + 2) * kRandomStep) >> 32);
    const int x = ScaleToRange(static_cast<uint32_t>(site >> 32), edge);
    const int y = ScaleToRange(static_cast<uint32_t>(site), edge);
    draws.cell[i] = (x + 1) * kArraySide + y + 1;
    draws.ghostX[i] = !copiesX    ? 0
                      : x == 0    ? edge * kArraySide
                      : x == last ? -edge * kArraySide
                                  : 0;
    draws.ghostY[i] = !copiesY ? 0 : y == 0 ? edge : y == last ? -edge : 0;
  }
}

[[maybe_unused]] void TakeDrawsPlain(uint64_t counter, int edge, bool copiesX, bool copiesY,
                                     BatchDraws& draws) {
  TakeDrawsBody(counter, edge, copiesX, copiesY, draws);
}

#if SPINLAT_X86_COPIES
__attribute__((target("avx2"))) void TakeDrawsAvx2(uint64_t counter, int edge, bool copiesX,
                                                   bool copiesY, BatchDraws& draws) {
  TakeDrawsBody(counter, edge, copiesX, copiesY, draws);
}

#define SPINLAT_AVX512 __attribute__((target("avx512f,avx512bw,avx512dq,avx512vl,avx512cd")))
// GCC 12 warns falsely about the undefined source lanes inside its AVX-512 headers.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wuninitialized"
// MixCounter on eight counters: the 128-bit product from four 32-bit ones.
SPINLAT_AVX512 inline __m512i MixCounters(__m512i a) {
  const __m512i b =
      _mm512_xor_si512(a, _mm512_set1_epi64(static_cast<long long>(0xe7037ed1a0b428dbULL)));
  const __m512i aHigh = _mm512_srli_epi64(a, 32), bHigh = _mm512_srli_epi64(b, 32);
  const __m512i lowLow = _mm512_mul_epu32(a, b), lowHigh = _mm512_mul_epu32(a, bHigh);
  const __m512i highLow = _mm512_mul_epu32(aHigh, b), highHigh = _mm512_mul_epu32(aHigh, bHigh);
  const __m512i low32 = _mm512_set1_epi64(0xffffffffLL);
  const __m512i middle = _mm512_add_epi64(
      _mm512_add_epi64(_mm512_srli_epi64(lowLow, 32), _mm512_and_si512(lowHigh, low32)),
      _mm512_and_si512(highLow, low32));
  const __m512i high = _mm512_add_epi64(
      _mm512_add_epi64(highHigh, _mm512_srli_epi64(lowHigh, 32)),
      _mm512_add_epi64(_mm512_srli_epi64(highLow, 32), _mm512_srli_epi64(middle, 32)));
  return _mm512_xor_si512(high, _mm512_mullo_epi64(a, b));
}

SPINLAT_AVX512 inline __m512i lanes(uint64_t v) {
  return _mm512_set1_epi64(static_cast<long long>(v));
}

SPINLAT_AVX512 void TakeDrawsAvx512(uint64_t counter, int edge, bool copiesX, bool copiesY,
                                    BatchDraws& draws) {
  constexpr uint64_t w = kRandomStep;
  __m512i at = _mm512_add_epi64(
      lanes(counter),
      _mm512_set_epi64(static_cast<long long>(15 * w), static_cast<long long>(13 * w),
                       static_cast<long long>(11 * w), static_cast<long long>(9 * w),
                       static_cast<long long>(7 * w), static_cast<long long>(5 * w),
                       static_cast<long long>(3 * w), static_cast<long long>(w)));
  const __m512i edges = lanes(static_cast<uint64_t>(edge));
  const __m256i zero = _mm256_setzero_si256(), one = _mm256_set1_epi32(1);
  // An edge without copies never matches: its test values are -1.
  const __m256i firstX = _mm256_set1_epi32(copiesX ? 0 : -1),
                lastX = _mm256_set1_epi32(copiesX ? edge - 1 : -1);
  const __m256i firstY = _mm256_set1_epi32(copiesY ? 0 : -1),
                lastY = _mm256_set1_epi32(copiesY ? edge - 1 : -1);
  for (int i = 0; i < kBatchAttempts; i += 8) {
    const __m512i site = MixCounters(at);
    const __m512i uniform = MixCounters(_mm512_add_epi64(at, lanes(w)));
    at = _mm512_add_epi64(at, lanes(16 * w));
    const __m256i x = _mm512_cvtepi64_epi32(
        _mm512_srli_epi64(_mm512_mul_epu32(_mm512_srli_epi64(site, 32), edges), 32));
    const __m256i y = _mm512_cvtepi64_epi32(_mm512_srli_epi64(_mm512_mul_epu32(site, edges), 32));
    const __m256i cell = _mm256_add_epi32(
        _mm256_mullo_epi32(_mm256_add_epi32(x, one), _mm256_set1_epi32(kArraySide)),
        _mm256_add_epi32(y, one));
    __m256i ghostX = _mm256_mask_blend_epi32(_mm256_cmpeq_epi32_mask(x, firstX), zero,
                                             _mm256_set1_epi32(edge * kArraySide));
    ghostX = _mm256_mask_blend_epi32(_mm256_cmpeq_epi32_mask(x, lastX), ghostX,
                                     _mm256_set1_epi32(-edge * kArraySide));
    __m256i ghostY =
        _mm256_mask_blend_epi32(_mm256_cmpeq_epi32_mask(y, firstY), zero, _mm256_set1_epi32(edge));
    ghostY = _mm256_mask_blend_epi32(_mm256_cmpeq_epi32_mask(y, lastY), ghostY,
                                     _mm256_set1_epi32(-edge));
    _mm256_store_si256(reinterpret_cast<__m256i*>(draws.cell + i), cell);
    _mm256_store_si256(reinterpret_cast<__m256i*>(draws.ghostX + i), ghostX);
    _mm256_store_si256(reinterpret_cast<__m256i*>(draws.ghostY + i), ghostY);
    _mm256_store_si256(reinterpret_cast<__m256i*>(draws.uniform + i),
                       _mm512_cvtepi64_epi32(_mm512_srli_epi64(uniform, 32)));
  }
}
#pragma GCC diagnostic pop
#undef SPINLAT_AVX512
#endif

using DrawsKernel = void (*)(uint64_t, int, bool, bool, BatchDraws&);

// The attempts for one boundary code: the draws of the whole batch first,
// then the flips in order, free of branches: the cell and its ghost copies
// (the cell itself again where it has none) are always written, unchanged
// when the flip is refused. The accepted flips go to be shown in order after
// the batch, before anything can look at the screen.
template <int kCode, DrawsKernel takeDraws>
void RunAttempts() {
  static_assert(kBatchAttempts % 8 == 0, "draws are taken eight at a time");
  BatchDraws draws;
  takeDraws(state.random.counter, state.edge, kCode >= kPeriodicX, kCode == kPeriodic, draws);
  state.random.counter += 2 * kBatchAttempts * kRandomStep;
  int8_t* const spin = &state.spin[0][0];
  const uint64_t(*const threshold)[13] = state.acceptThreshold;
  int32_t flips[kBatchAttempts];  // offset of each accepted flip, in order
  BatchTally tally;
  for (int i = 0; i < kBatchAttempts; ++i) {
    int8_t* const cell = spin + draws.cell[i];  // taken once: the spin writes may alias the draws
    const int8_t value = AttemptAt(spin, draws.cell[i], draws.uniform[i], threshold, flips, tally);
    cell[draws.ghostX[i]] = value;
    cell[draws.ghostY[i]] = value;
  }
  EndBatch(flips, tally);
}

template <DrawsKernel takeDraws>
void AttemptBatchWith() {
  switch (state.boundaryCode) {
    case kPeriodic:
      RunAttempts<kPeriodic, takeDraws>();
      break;
    case kPeriodicX:
      RunAttempts<kPeriodicX, takeDraws>();
      break;
    default:
      RunAttempts<kWalls, takeDraws>();
      break;
  }
}

}  // namespace

void AttemptBatch() {
  // The draws of the kernel copy chosen for the run.
  static const platform::KernelCopy copy = platform::ChosenKernelCopy();
#if SPINLAT_X86_COPIES
  if (copy == platform::KernelCopy::kAvx512) return AttemptBatchWith<TakeDrawsAvx512>();
  if (copy == platform::KernelCopy::kAvx2) return AttemptBatchWith<TakeDrawsAvx2>();
#endif
  (void)copy;
#if defined(__wasm__)
  AttemptBatchWeb();  // the browser's batch, in wasm SIMD
#else
  AttemptBatchWith<TakeDrawsPlain>();
#endif
}

void RefreshGhosts() {
  const int edge = state.edge;
  if (state.boundaryCode >= kPeriodicX) {
    for (int y = 0; y < edge; ++y) {
      Spin(-1, y) = Spin(edge - 1, y);
      Spin(edge, y) = Spin(0, y);
    }
  }
  if (state.boundaryCode == kPeriodic) {
    for (int x = 0; x < edge; ++x) {
      Spin(x, -1) = Spin(x, edge - 1);
      Spin(x, edge) = Spin(x, 0);
    }
  }
}

}  // namespace spinlat
