// The Ising lattice simulator: its one global state record and the
// procedures that work on it. Temperatures and fields are in units of the
// coupling J = 1 (Boltzmann's constant 1).
#pragma once

#include <cstdint>

#include "promptio/services.h"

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

constexpr int kPlusColour = 1;    // blue
constexpr int kMinusColour = 14;  // yellow
constexpr int kStatusColour = 15;
constexpr int kLegendKeyColour = 14;
constexpr int kLegendTextColour = 11;
constexpr int kLegendTop = 80;      // first legend row, pixels
constexpr int kLegendSpacing = 40;  // rows between legend entries
constexpr int kStatusBottom = 64;   // last row of the status panel
constexpr int kStatusCharWidth = 16;  // pixels of one status character (text size 2)

enum BoundaryCode : uint8_t { kWalls = 0, kPeriodicX = 1, kPeriodic = 2 };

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
  int16_t plusColour;
  int16_t minusColour;
  int16_t fixedColumns;     // 1 when ghost columns hold fixed boundary spins
  int16_t fixedRows;        // 1 when ghost rows hold fixed boundary spins
  float acceptance[3][13];  // [s + 1][neighbour sum + 6], exp(-dE / T)
  float cellWidth;          // pixels per cell across
  float cellHeight;         // pixels per cell down
  int16_t barWidth;
  int16_t barHeight;
  uint16_t aspectX;
  uint16_t aspectY;
  int16_t graphDriver;
  int16_t graphMode;
  int16_t legendX;
  int16_t legendY;
  // Derived by ApplyParameters for the attempt loop: a flip is accepted when
  // a uniform 32-bit integer lies below the threshold (2^32 = always).
  uint64_t acceptThreshold[3][13];
  // Upper-left pixel of cell index i - 1 (i = 0..L+1), across and down.
  int16_t cellLeft[kArraySide];
  int16_t cellTop[kArraySide];
  RandomState random;
  // Kept exactly as spins flip, recounted when a key transforms the lattice.
  int64_t magnetisation;  // sum of the interior spins
  int64_t bondSum;        // sum of s_i s_j over all bonds, those to fixed boundary spins included
  uint64_t attemptCount;
  uint64_t acceptedCount;
  uint64_t nextLogRow;  // attempt count at which the log takes its next row (never without a log)
};

extern LatticeState state;

inline int8_t& Spin(int x, int y) { return state.spin[x + 1][y + 1]; }

// ---- random numbers ----
// Seeds the generator; the same seed gives the same run.
void SeedRandom(uint64_t seed);
// Seeds the generator from the time of day.
void Randomize();

constexpr uint64_t kRandomStep = 0xa0761d6478bd642fULL;  // the counter's step per number
// The number the generator gives at one counter value: any draw, without the earlier ones.
inline uint64_t MixCounter(uint64_t counter) {
  const uint64_t other = counter ^ 0xe7037ed1a0b428dbULL;
#if defined(__wasm__)
  // The browser has no wide multiply (a 128-bit one is a library call): the
  // high half from four 32-bit products, the same bits.
  const uint64_t aLow = counter & 0xffffffffULL, aHigh = counter >> 32;
  const uint64_t bLow = other & 0xffffffffULL, bHigh = other >> 32;
  const uint64_t lowLow = aLow * bLow, lowHigh = aLow * bHigh, highLow = aHigh * bLow;
  const uint64_t middle = (lowLow >> 32) + (lowHigh & 0xffffffffULL) + (highLow & 0xffffffffULL);
  const uint64_t high = aHigh * bHigh + (lowHigh >> 32) + (highLow >> 32) + (middle >> 32);
  return high ^ (counter * other);
#else
  const unsigned __int128 product = static_cast<unsigned __int128>(counter) * other;
  return static_cast<uint64_t>(product >> 64) ^ static_cast<uint64_t>(product);
#endif
}
inline uint64_t NextRandom() {
  state.random.counter += kRandomStep;
  return MixCounter(state.random.counter);
}
// Maps 32 uniform bits onto 0..n-1.
inline int ScaleToRange(uint32_t bits, int n) {
  return static_cast<int>((static_cast<uint64_t>(bits) * static_cast<uint64_t>(n)) >> 32);
}
// Uniform integer in 0..n-1.
inline int RandomInteger(int n) {
  return ScaleToRange(static_cast<uint32_t>(NextRandom() >> 32), n);
}
// Uniform real in [0, 1), in steps of 2^-32.
inline double RandomReal() { return static_cast<double>(NextRandom() >> 32) * 0x1p-32; }

// ---- main program ----
// Zeroes the whole state, lattice included.
void ResetState();
// Title, questions, initial lattice, graphics on, first picture.
void StartUp();
// Batches and keys until a key ends the program.
[[noreturn]] void RunMainLoop();
// Closes graphics and ends the program with code 0.
[[noreturn]] void ExitProgram();

// ---- attempts and boundaries ----
// Rebuilds the acceptance table (and its thresholds) from T and h.
void BuildAcceptance();
// 32 Metropolis attempts at random sites, each accepted flip drawn.
void AttemptBatch();
// Copies the opposite edges into the periodic ghost cells.
void RefreshGhosts();
// Asks for the spins of one fixed side until answered +, - or R.
void AskBoundary(const char* sideName);
// Spin of one cell of the side last asked.
int8_t BoundarySpin();

// ---- lattice operations ----
void FlipAndDraw(int x, int y);
void FlipAllSpins();
void FlipSeed(bool large);
void InvertBoundary();
void Renormalise();
void Expand();

// ---- observables log ----
// Counts the magnetisation and bond sum of the lattice afresh.
void RecountSums();
// The log's header row.
extern const char* const kLogHeader;
// The log's metadata (seed, start values, boundary spins), once the start-up is done.
void StartLog(uint64_t seed);
// The program's own pace level for an edge: about 10 sweeps a second.
int PaceForEdge(int edge);
// Sets the program's own pace from the current edge.
void FollowEdgePace();
// After a key that changed the lattice: L and the boundary spins from the next row on.
void NoteLatticeKey(char key);
// One measurement for the sweep that has just been completed (a row when due).
void LogSweep();
inline void LogSweepIfDue() {
  if (state.attemptCount >= state.nextLogRow) LogSweep();
}
// Energy per spin, field term included, and magnetisation per spin of the kept sums.
double EnergyPerSpin();
double MagnetisationPerSpin();

// ---- display and keys ----
// One cell in the colour of value s.
inline void DrawSpin(int x, int y, int s) {
  promptio::SetFillStyle(promptio::SolidFill, s == 1 ? state.plusColour : state.minusColour);
  const int left = state.cellLeft[x + 1];
  const int top = state.cellTop[y + 1];
  promptio::Bar(left, top, left + state.barWidth, top + state.barHeight);
}
// Interior and fixed ghost cells.
void DrawLattice();
// One legend entry at legendY; moves legendY down.
void LegendEntry(const char* keyText, const char* explanation);
// Recomputes geometry, flags and acceptance; redraws panel and legend.
void ApplyParameters();
// One command key.
void HandleKey(char key);

}  // namespace spinlat
