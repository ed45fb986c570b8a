// The limit of the drawn batch: the program's drawn attempts against the
// quickest kernel of the same bits known: per block of 64 the draws eight at
// a time, the flips free of branches keeping each accepted flip's bar corner
// and colour, then those bars straight into a colour-index picture (drawing
// each bar as its flip is made measured slower). The lattice is checked cell
// for cell and the picture pixel for pixel.
#include <benchmark/benchmark.h>
#include <immintrin.h>

#include <chrono>
#include <cstdint>
#include <cstring>
#include <vector>

#include "bench/spinlat/critical_lattice.h"
#include "platform/kernel_copy.h"
#include "platform/platform.h"
#include "promptio/services.h"
#include "spinlat/engine/lattice.h"
#include "spinlat/screens/screens.h"

void OpenBenchScreen();  // attempts_bench.cpp: the headless device, polls never ending

namespace spinlat_bench {
namespace {

using spinlat::kArraySide;
using spinlat::kBatchAttempts;
using Lattice = int8_t[kArraySide][kArraySide];

constexpr uint64_t kWeyl = 0xa0761d6478bd642fULL;
constexpr uint64_t kMix = 0xe7037ed1a0b428dbULL;
constexpr int kPixels = platform::kScreenWidth * platform::kScreenHeight;
constexpr long kCheckBatches = 20000;  // attempts compared: 640000, about ten sweeps

// The limit's picture: the colour indices and each lattice cell's bar corner as an offset into the
// indices.
struct Picture {
  std::vector<uint8_t> pixels = std::vector<uint8_t>(kPixels);
  std::vector<int32_t> corner = std::vector<int32_t>(kArraySide * kArraySide);
  int run = 0, lines = 0;  // a bar's pixels across and down
  uint8_t colour[3] = {};  // by spin + 1
};

// The bar of one cell: two by two as on the 248-cell lattice, any size elsewhere.
template <int kRun, int kLines>
[[gnu::always_inline]] inline void FillBar(uint8_t* at, uint8_t colour, int run, int lines) {
  if constexpr (kRun == 2 && kLines == 2) {
    const uint16_t two = static_cast<uint16_t>(colour * 0x0101u);
    std::memcpy(at, &two, 2);
    std::memcpy(at + platform::kScreenWidth, &two, 2);
  } else {
    for (int line = 0; line < lines; ++line)
      std::memset(at + line * platform::kScreenWidth, colour, run);
  }
}

#define LIMIT_AVX512 __attribute__((target("avx512f,avx512bw,avx512dq,avx512vl,avx512cd")))
// GCC 12 warns falsely about the undefined source lanes inside its AVX-512 headers.
#pragma GCC diagnostic ignored "-Wuninitialized"
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
// Mix on eight counters: the 128-bit product from four 32-bit ones.
LIMIT_AVX512 inline __m512i MixEight(__m512i a) {
  const __m512i b = _mm512_xor_si512(a, _mm512_set1_epi64(static_cast<long long>(kMix)));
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

// Periodic attempts, a multiple of 64, with the accepted flips drawn after
// each block: per block the sites, their ghosts' offsets and the uniform
// numbers eight at a time, then the flips free of branches, then the bars.
template <int kRun, int kLines>
LIMIT_AVX512 void DrawnKernel(Lattice& spin, uint64_t& counterRef, const uint64_t (*threshold)[13],
                              int edge, long attempts, Picture& picture) {
  constexpr int kBlock = 64;
  alignas(64) int32_t cells[kBlock], ghostX[kBlock], ghostY[kBlock];
  alignas(64) uint32_t uniform[kBlock];
  uint64_t counter = counterRef;
  int8_t* const spins = &spin[0][0];
  uint8_t* const pixels = picture.pixels.data();
  const int32_t* const corner = picture.corner.data();
  const uint8_t colours[3] = {picture.colour[0], picture.colour[1], picture.colour[2]};
  const int run = picture.run, lines = picture.lines;
  int32_t flips[kBlock];
  uint8_t colourOf[kBlock];
  const __m512i edges = _mm512_set1_epi64(edge);
  const __m256i zero = _mm256_setzero_si256(), one = _mm256_set1_epi32(1);
  const __m256i last = _mm256_set1_epi32(edge - 1);
  const __m512i step = _mm512_set1_epi64(static_cast<long long>(kWeyl));
  const __m512i odd = _mm512_set_epi64(15, 13, 11, 9, 7, 5, 3, 1);
  for (long done = 0; done < attempts; done += kBlock) {
    for (int i = 0; i < kBlock; i += 8) {
      const __m512i at =
          _mm512_add_epi64(_mm512_set1_epi64(static_cast<long long>(counter + 2 * i * kWeyl)),
                           _mm512_mullo_epi64(odd, step));
      const __m512i site = MixEight(at);
      const __m512i r = MixEight(_mm512_add_epi64(at, step));
      const __m256i x = _mm512_cvtepi64_epi32(
          _mm512_srli_epi64(_mm512_mul_epu32(_mm512_srli_epi64(site, 32), edges), 32));
      const __m256i y = _mm512_cvtepi64_epi32(_mm512_srli_epi64(_mm512_mul_epu32(site, edges), 32));
      _mm256_store_si256(reinterpret_cast<__m256i*>(cells + i),
                         _mm256_add_epi32(_mm256_mullo_epi32(_mm256_add_epi32(x, one),
                                                             _mm256_set1_epi32(kArraySide)),
                                          _mm256_add_epi32(y, one)));
      __m256i gx = _mm256_mask_blend_epi32(_mm256_cmpeq_epi32_mask(x, zero), zero,
                                           _mm256_set1_epi32(edge * kArraySide));
      gx = _mm256_mask_blend_epi32(_mm256_cmpeq_epi32_mask(x, last), gx,
                                   _mm256_set1_epi32(-edge * kArraySide));
      __m256i gy =
          _mm256_mask_blend_epi32(_mm256_cmpeq_epi32_mask(y, zero), zero, _mm256_set1_epi32(edge));
      gy = _mm256_mask_blend_epi32(_mm256_cmpeq_epi32_mask(y, last), gy, _mm256_set1_epi32(-edge));
      _mm256_store_si256(reinterpret_cast<__m256i*>(ghostX + i), gx);
      _mm256_store_si256(reinterpret_cast<__m256i*>(ghostY + i), gy);
      _mm256_store_si256(reinterpret_cast<__m256i*>(uniform + i),
                         _mm512_cvtepi64_epi32(_mm512_srli_epi64(r, 32)));
    }
    counter += 2 * kBlock * kWeyl;
    int flipCount = 0;
    for (int i = 0; i < kBlock; ++i) {
      int8_t* const cell = spins + cells[i];
      const int s = *cell;
      const int sum = cell[-kArraySide] + cell[kArraySide] + cell[-1] + cell[1];
      const int accepted = uniform[i] < threshold[s + 1][sum + 6];
      const int8_t value = static_cast<int8_t>(s - 2 * s * accepted);
      *cell = value;
      cell[ghostX[i]] = value;
      cell[ghostY[i]] = value;
      flips[flipCount] = corner[cells[i]];
      colourOf[flipCount] = colours[value + 1];
      flipCount += accepted;
    }
    for (int k = 0; k < flipCount; ++k)
      FillBar<kRun, kLines>(pixels + flips[k], colourOf[k], run, lines);
  }
  counterRef = counter;
}

using Kernel = void (*)(Lattice&, uint64_t&, const uint64_t (*)[13], int, long, Picture&);

// The drawn critical lattice, saved once with its picture so that every run
// starts from it.
struct Start {
  spinlat::LatticeState state;
  Picture picture;
  bool inside = false;  // every bar inside the clip, as the limit draws them
};

const Start& StartPoint() {
  static Start start;
  static bool ready = false;
  if (!ready) {
    OpenBenchScreen();
    BuildCriticalLattice();
    start.state = spinlat::state;
    Picture& p = start.picture;
    std::memcpy(p.pixels.data(), platform::Pixels(), kPixels);
    int originX, originY, clipX1, clipY1, clipX2, clipY2;
    promptio::GetViewOrigin(originX, originY);
    platform::GetClip(clipX1, clipY1, clipX2, clipY2);
    const spinlat::View& v = spinlat::view;
    p.run = v.barWidth + 1;
    p.lines = v.barHeight + 1;
    p.colour[0] = static_cast<uint8_t>(v.minusColour & (platform::kColourCount - 1));
    p.colour[2] = static_cast<uint8_t>(v.plusColour & (platform::kColourCount - 1));
    for (int x = 1; x <= kEdge; ++x) {
      for (int y = 1; y <= kEdge; ++y) {
        p.corner[x * kArraySide + y] =
            (originY + v.cellTop[y]) * platform::kScreenWidth + originX + v.cellLeft[x];
      }
    }
    start.inside = v.barWidth >= 0 && v.barHeight >= 0 && v.barWidth < 4 && v.barHeight < 4 &&
                   v.cellLeft[1] + originX >= clipX1 && v.cellTop[1] + originY >= clipY1 &&
                   v.cellLeft[kEdge] + originX + v.barWidth <= clipX2 &&
                   v.cellTop[kEdge] + originY + v.barHeight <= clipY2;
    ready = true;
  }
  return start;
}

// The program's state and picture at the start point, graphics open.
void RestoreProgram() {
  if (platform::CurrentMode() != platform::Mode::graphics) {
    promptio::InitGraph(spinlat::view.graphDriver, spinlat::view.graphMode, "");
    spinlat::ApplyParameters();
  }
  spinlat::state = StartPoint().state;
  std::memcpy(platform::Pixels(), StartPoint().picture.pixels.data(), kPixels);
}

Kernel PickKernel(const Picture& picture) {
  return picture.run == 2 && picture.lines == 2 ? DrawnKernel<2, 2> : DrawnKernel<0, 0>;
}

// The program's drawn batches and the limit from the same start agree in
// every cell, ghosts included, in the generator and in every pixel.
bool SameBits() {
  RestoreProgram();
  for (long i = 0; i < kCheckBatches; ++i) spinlat::AttemptBatch();
  static Lattice spin;
  std::memcpy(spin, StartPoint().state.spin, sizeof spin);
  uint64_t counter = StartPoint().state.random.counter;
  Picture picture = StartPoint().picture;
  PickKernel(picture)(spin, counter, spinlat::state.acceptThreshold, kEdge,
                      kCheckBatches * kBatchAttempts, picture);
  return std::memcmp(spin, spinlat::state.spin, sizeof spin) == 0 &&
         counter == spinlat::state.random.counter &&
         std::memcmp(picture.pixels.data(), platform::Pixels(), kPixels) == 0;
}

// The program's drawn batches as a fraction of the limit's rate, timed in
// turns of 64 batches so that the machine's load falls on both alike.
void BM_AttemptsDrawnOfLimit(benchmark::State& bench) {
  if (!platform::CpuRuns(platform::KernelCopy::kAvx512)) {
    bench.SkipWithError("the limit kernel is written for AVX-512");
    return;
  }
  StartPoint();
  if (!StartPoint().inside) {
    bench.SkipWithError("the limit draws bars of up to four pixels inside the clip only");
    return;
  }
  if (!SameBits()) {
    bench.SkipWithError("the limit and the program differ");
    return;
  }
  RestoreProgram();
  static Lattice spin;
  std::memcpy(spin, StartPoint().state.spin, sizeof spin);
  uint64_t counter = StartPoint().state.random.counter;
  Picture picture = StartPoint().picture;
  const Kernel kernel = PickKernel(picture);
  constexpr int kChunk = 64;
  double seconds[2] = {0, 0};
  for (auto _ : bench) {
    auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < kChunk; ++i) spinlat::AttemptBatch();
    seconds[0] += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    start = std::chrono::steady_clock::now();
    kernel(spin, counter, StartPoint().state.acceptThreshold, kEdge, kChunk * kBatchAttempts,
           picture);
    seconds[1] += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  }
  benchmark::DoNotOptimize(spin);
  benchmark::DoNotOptimize(picture.pixels.data());
  const double attempts = double(bench.iterations()) * kChunk * kBatchAttempts;
  bench.counters["attempts/s"] = attempts / seconds[0];
  bench.counters["limit_attempts/s"] = attempts / seconds[1];
  bench.counters["of_limit"] = seconds[1] / seconds[0];
}
BENCHMARK(BM_AttemptsDrawnOfLimit)->MinTime(0.5)->UseRealTime();

}  // namespace
}  // namespace spinlat_bench
