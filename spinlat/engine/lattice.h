// The Ising lattice's one global state record and the engine's procedures on
// it. Temperatures and fields are in units of the coupling J = 1 (Boltzmann's
// constant 1).
#pragma once

#include <cstdint>

#include "spinlat/engine/wide_product.h"

namespace spinlat {

constexpr int kMinEdge = 3;
constexpr int kMaxEdge = 248;
constexpr int kArraySide = kMaxEdge + 2;  // interior plus one ghost cell on each side
constexpr int kBatchAttempts = 32;        // attempts between two looks at the keyboard

constexpr int kDefaultBoundary = 2;
constexpr int kDefaultEdge = 78;
constexpr int kDefaultPeriodicEdge = 81;
constexpr long double kDefaultTemperature = 1.666803L;
constexpr long double kMinTemperature = 0.25L;  // lower clamp of the start-up answer
constexpr long double kMaxTemperature = 100000.0L;
constexpr long double kMaxStartField = 4.0L;            // |h| clamp of the start-up answer
constexpr long double kTemperatureFactor = 1.0473972L;  // one t/T key press
constexpr long double kFieldStep = 0.01L;               // one h/H key press
constexpr long double kFieldKeyLimit = 2.499L;          // h/H stop beyond this |h|
constexpr long double kFieldSnap = 0.005L;              // |h| below this reads as 0
// Critical temperature of the square-lattice ferromagnet, 2 / ln(1 + sqrt 2).
constexpr float kCriticalTemperature = 2.2691853f;

enum BoundaryCode : uint8_t { kWalls = 0, kPeriodicX = 1, kPeriodic = 2 };

// Where the engine sends the cells it has changed, to be shown: their offsets
// in state.spin, in the order they changed (given by the screens).
using ShowCells = void (*)(const int32_t* cells, int count);

// Generator state: a 64-bit Weyl sequence mixed by one wide multiply.
struct RandomState {
  uint64_t counter;
};

struct LatticeState {
  // spin[x + 1][y + 1] for x, y in -1..kMaxEdge; x is the screen column.
  int8_t spin[kArraySide][kArraySide];
  int16_t edge;       // L
  int16_t lastIndex;  // L - 1
  uint8_t boundaryCode;
  bool interfaceStart;
  float temperature;  // T
  float field;        // h; positive h favours spin -1
  float plusProbability;
  int16_t fixedColumns;     // 1 when ghost columns hold fixed boundary spins
  int16_t fixedRows;        // 1 when ghost rows hold fixed boundary spins
  float acceptance[3][13];  // [s + 1][neighbour sum + 6], exp(-dE / T)
  // Derived by BuildAcceptance for the attempt loop: a flip is accepted when
  // a uniform 32-bit integer lies below the threshold (2^32 = always).
  uint64_t acceptThreshold[3][13];
  RandomState random;
  // Kept exactly as spins flip, recounted when a key transforms the lattice.
  int64_t magnetisation;  // sum of the interior spins
  int64_t bondSum;        // sum of s_i s_j over all bonds, those to fixed boundary spins included
  uint64_t attemptCount;
  uint64_t acceptedCount;
  uint64_t nextLogRow;  // attempt count at which the log takes its next row (never without a log)
  ShowCells showCells;  // nullptr: changed cells go unshown
};

// The program's one state record.
extern LatticeState state;

// The spin of cell (x, y), x and y in -1..kMaxEdge (-1 and L: the ghost ring).
inline int8_t& Spin(int x, int y) { return state.spin[x + 1][y + 1]; }

// ---- random numbers ----
// Seeds the generator; the same seed gives the same run.
void SeedRandom(uint64_t seed);

constexpr uint64_t kRandomStep = 0xa0761d6478bd642fULL;  // the counter's step per number
// The number the generator gives at one counter value: any draw, without the earlier ones.
inline uint64_t MixCounter(uint64_t counter) {
  const uint64_t other = counter ^ 0xe7037ed1a0b428dbULL;
#if defined(__wasm__)
  // The browser has no wide multiply (a 128-bit one is a library call).
  const WideProduct product = MultiplyWide(counter, other);
  return product.high ^ product.low;
#else
  const unsigned __int128 product = static_cast<unsigned __int128>(counter) * other;
  return static_cast<uint64_t>(product >> 64) ^ static_cast<uint64_t>(product);
#endif
}
// The generator's next number.
inline uint64_t NextRandom() {
  state.random.counter += kRandomStep;
  return MixCounter(state.random.counter);
}
// Maps 32 uniform bits onto 0..n-1.
inline int ScaleToRange(uint32_t bits, int n) {
  return static_cast<int>((static_cast<uint64_t>(bits) * static_cast<uint64_t>(n)) >> 32);
}
// Uniform real in [0, 1), in steps of 2^-32.
inline double RandomReal() { return static_cast<double>(NextRandom() >> 32) * 0x1p-32; }

// ---- the start-up lattice ----
// Cells beyond L and the ghost ring of any lattice at -1; index -1 keeps 0.
void FillMinus();
// Upper half +1, lower half -1; an odd middle row keeps its -1.
void FillInterface();
// Each interior spin +1 with probability state.plusProbability; ghosts refreshed.
void FillRandomSpins();
// Spin of one cell of a fixed side for the answer '+', '-' or R (random).
int8_t BoundarySpin(char answer);
// The fixed row y (ghosts at both ends included) from the answer for its side.
void FillBoundaryRow(int y, char answer);
// The fixed column x (ghosts at both ends included) from the answer for its side.
void FillBoundaryColumn(int x, char answer);

// ---- attempts and boundaries ----
// The values derived from L, the boundary, T and h: the last index, the fixed
// sides and the acceptance table.
void DeriveParameters();
// Rebuilds the acceptance table (and its thresholds) from T and h.
void BuildAcceptance();
// 32 Metropolis attempts at random sites; the accepted flips go to showCells.
void AttemptBatch();
// Copies the opposite edges into the periodic ghost cells.
void RefreshGhosts();

// ---- lattice operations (each changed cell goes to showCells) ----
// Flips every interior spin.
void FlipAllSpins();
// Flips the central square: a quarter of the edge (small) or a half (large).
void FlipSeed(bool large);
// Flips the fixed boundary spins.
void InvertBoundary();
// One 3 x 3 majority-block step of a periodic lattice, L to L / 3; false
// (nothing changed) when L / 3 would be below the smallest edge.
bool RenormaliseLattice();
// Each spin of a periodic lattice to a 3 x 3 block, L to 3 L; false (nothing
// changed) when 3 L would pass the largest edge.
bool ExpandLattice();

// ---- observables ----
// Counts the magnetisation and bond sum of the lattice afresh.
void RecountSums();
// Sites of the interior, L x L: the attempts of one sweep.
uint64_t SiteCount();
// Energy per spin, field term included, and magnetisation per spin of the kept sums.
double EnergyPerSpin();
double MagnetisationPerSpin();

}  // namespace spinlat
