// The undrawn attempt rate against what the same arithmetic reaches: tight
// kernels of the periodic attempts (same generator, same sites, same test,
// same flips, no batches, no drawing, no kept sums), checked bit for bit
// against the program's lattice after the same attempts, and the batch as it
// was before its draws were taken ahead (kept here so that both run in one
// interleaved run: --benchmark_enable_random_interleaving=true).
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>

#include "bench/spinlat/critical_lattice.h"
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
constexpr long kCheckBatches = 20000;  // attempts compared: 640000, about ten sweeps

inline uint64_t Mix(uint64_t counter) {
  const unsigned __int128 product = static_cast<unsigned __int128>(counter) * (counter ^ kMix);
  return static_cast<uint64_t>(product >> 64) ^ static_cast<uint64_t>(product);
}

inline int Scale(uint32_t bits, int n) {
  return static_cast<int>((static_cast<uint64_t>(bits) * static_cast<uint64_t>(n)) >> 32);
}

// One periodic attempt on a local lattice; returns nothing, writes the cell and its ghost.
inline void Attempt(Lattice& spin, const uint64_t (*threshold)[13], int edge, uint64_t site,
                    uint32_t r) {
  const int x = Scale(static_cast<uint32_t>(site >> 32), edge);
  const int y = Scale(static_cast<uint32_t>(site), edge);
  int8_t* cell = &spin[x + 1][y + 1];
  const int s = *cell;
  const int sum = cell[-kArraySide] + cell[kArraySide] + cell[-1] + cell[1];
  const int accepted = r < threshold[s + 1][sum + 6];
  const int8_t value = static_cast<int8_t>(s - 2 * s * accepted);
  *cell = value;
  if (x == 0) spin[edge + 1][y + 1] = value;
  if (x == edge - 1) spin[0][y + 1] = value;
  if (y == 0) spin[x + 1][edge + 1] = value;
  if (y == edge - 1) spin[x + 1][0] = value;
}

// Kernel 1: one attempt after the other, the counter in a register.
void SerialKernel(Lattice& spin, uint64_t& counterRef, const uint64_t (*threshold)[13], int edge,
                  long attempts) {
  uint64_t counter = counterRef;
  for (long i = 0; i < attempts; ++i) {
    const uint64_t site = Mix(counter += kWeyl);
    const uint32_t r = static_cast<uint32_t>(Mix(counter += kWeyl) >> 32);
    Attempt(spin, threshold, edge, site, r);
  }
  counterRef = counter;
}

// Kernel 2: the draws of a block of attempts first, then the flips in order.
void BlockKernel(Lattice& spin, uint64_t& counterRef, const uint64_t (*threshold)[13], int edge,
                 long attempts) {
  constexpr int kBlock = 64;
  uint64_t counter = counterRef;
  uint64_t sites[kBlock];
  uint32_t rs[kBlock];
  for (long done = 0; done < attempts; done += kBlock) {
    const int n = attempts - done < kBlock ? static_cast<int>(attempts - done) : kBlock;
    for (int i = 0; i < n; ++i) {
      sites[i] = Mix(counter + (2 * i + 1) * kWeyl);
      rs[i] = static_cast<uint32_t>(Mix(counter + (2 * i + 2) * kWeyl) >> 32);
    }
    counter += 2 * n * kWeyl;
    for (int i = 0; i < n; ++i) Attempt(spin, threshold, edge, sites[i], rs[i]);
  }
  counterRef = counter;
}

using Kernel = void (*)(Lattice&, uint64_t&, const uint64_t (*)[13], int, long);

// The batch exactly as the program ran it before: each draw as the attempt needs it.
void BeforeAttemptBatch() {
  using spinlat::state;
  struct Flip {
    int16_t x, y;
    int8_t value;
    int8_t sum;
  };
  Flip flips[kBatchAttempts];
  int flipCount = 0;
  const int edge = state.edge;
  const int last = edge - 1;
  for (int i = 0; i < kBatchAttempts; ++i) {
    const uint64_t site = spinlat::NextRandom();
    const int x = spinlat::ScaleToRange(static_cast<uint32_t>(site >> 32), edge);
    const int y = spinlat::ScaleToRange(static_cast<uint32_t>(site), edge);
    int8_t* cell = &state.spin[x + 1][y + 1];
    const int s = *cell;
    const int sum = cell[-kArraySide] + cell[kArraySide] + cell[-1] + cell[1];
    const uint64_t r = spinlat::NextRandom() >> 32;
    const int accepted = r < state.acceptThreshold[s + 1][sum + 6];
    const int8_t value = static_cast<int8_t>(accepted ? -s : s);
    *cell = value;
    if (x == 0) spinlat::Spin(edge, y) = value;
    if (x == last) spinlat::Spin(-1, y) = value;
    if (y == 0) spinlat::Spin(x, edge) = value;
    if (y == last) spinlat::Spin(x, -1) = value;
    flips[flipCount] = {static_cast<int16_t>(x), static_cast<int16_t>(y), value,
                        static_cast<int8_t>(sum)};
    flipCount += accepted;
  }
  int magnetisationChange = 0, bondChange = 0;
  for (int i = 0; i < flipCount; ++i) {
    spinlat::DrawSpin(flips[i].x, flips[i].y, flips[i].value);
    magnetisationChange += 2 * flips[i].value;
    bondChange += 2 * flips[i].value * flips[i].sum;
  }
  state.magnetisation += magnetisationChange;
  state.bondSum += bondChange;
  state.attemptCount += kBatchAttempts;
  state.acceptedCount += static_cast<uint64_t>(flipCount);
}

// The undrawn critical lattice, saved once so that every benchmark starts from it.
const spinlat::LatticeState& StartState() {
  static spinlat::LatticeState saved;
  static bool ready = false;
  if (!ready) {
    OpenBenchScreen();
    BuildCriticalLattice();
    promptio::CloseGraph();
    saved = spinlat::state;
    ready = true;
  }
  return saved;
}

// The program's (or the old) batches and a kernel from the same start agree in
// every cell, ghosts included, and in the generator.
bool SameBits(Kernel kernel, void (*batch)()) {
  spinlat::state = StartState();
  for (long i = 0; i < kCheckBatches; ++i) batch();
  static Lattice spin;
  std::memcpy(spin, StartState().spin, sizeof spin);
  uint64_t counter = StartState().random.counter;
  kernel(spin, counter, spinlat::state.acceptThreshold, kEdge, kCheckBatches * kBatchAttempts);
  return std::memcmp(spin, spinlat::state.spin, sizeof spin) == 0 &&
         counter == spinlat::state.random.counter;
}

void RunKernel(benchmark::State& bench, Kernel kernel) {
  StartState();
  if (!SameBits(kernel, spinlat::AttemptBatch) || !SameBits(kernel, BeforeAttemptBatch)) {
    bench.SkipWithError("kernel and program differ");
    return;
  }
  static Lattice spin;
  std::memcpy(spin, StartState().spin, sizeof spin);
  uint64_t counter = StartState().random.counter;
  constexpr long kChunk = 64 * kBatchAttempts;
  for (auto _ : bench) kernel(spin, counter, StartState().acceptThreshold, kEdge, kChunk);
  benchmark::DoNotOptimize(spin);
  bench.SetItemsProcessed(bench.iterations() * kChunk);
}

void RunBatches(benchmark::State& bench, void (*batch)()) {
  spinlat::state = StartState();
  constexpr int kChunk = 64;
  for (auto _ : bench) {
    for (int i = 0; i < kChunk; ++i) batch();
  }
  bench.SetItemsProcessed(bench.iterations() * kChunk * kBatchAttempts);
}

void BM_UndrawnKernelSerial(benchmark::State& bench) { RunKernel(bench, SerialKernel); }
void BM_UndrawnKernelBlock(benchmark::State& bench) { RunKernel(bench, BlockKernel); }
void BM_UndrawnProgram(benchmark::State& bench) { RunBatches(bench, spinlat::AttemptBatch); }
void BM_UndrawnBefore(benchmark::State& bench) { RunBatches(bench, BeforeAttemptBatch); }
BENCHMARK(BM_UndrawnKernelSerial)->MinTime(0.5);
BENCHMARK(BM_UndrawnKernelBlock)->MinTime(0.5);
BENCHMARK(BM_UndrawnProgram)->MinTime(0.5);
BENCHMARK(BM_UndrawnBefore)->MinTime(0.5);

}  // namespace
}  // namespace spinlat_bench
