// Start-up dialog, main loop and the ways the program ends.
#include <cmath>
#include <cstdio>

#include "platform/log.h"
#include "platform/options.h"
#include "platform/platform.h"
#include "platform/program.h"
#include "platform/random_mix.h"
#include "promptio/promptio.h"
#include "promptio/services.h"
#include "spinlat/spinlat.h"
#include "spinlat/engine/lattice.h"

namespace spinlat {

LatticeState state;

void ResetState() {
  state = LatticeState{};
  state.nextLogRow = UINT64_MAX;
}

void SeedRandom(uint64_t seed) {
  // One splitmix step so that neighbouring seeds start far apart.
  state.random.counter = platform::SplitMix64(seed);
}

namespace {

// The program's own pace aims at this many sweeps (L x L attempts) a second
// at every edge, so domains grow at a speed one can watch (see README.md).
constexpr double kSweepsPerSecond = 10;
constexpr double kFramesPerSecond = 60;

uint64_t seedInUse = 0;

}  // namespace

int PaceForEdge(int edge) {
  // Batches of attempts per frame for the wanted sweeps, to the nearest level.
  const double batches = kSweepsPerSecond * edge * edge / (kBatchAttempts * kFramesPerSecond);
  long level = std::lround(std::log2(batches));
  if (level < platform::kSlowestPace) level = platform::kSlowestPace;
  if (level > platform::kFastestPace) level = platform::kFastestPace;
  return static_cast<int>(level);
}

void FollowEdgePace() {
  const int level = PaceForEdge(state.edge);
  if (level != platform::ProgramPace()) platform::SetProgramPace(level);
}

// The seed of the command line, or one from the time of day; told on stdout.
void Randomize() {
  seedInUse = platform::TakeSeed();
  SeedRandom(seedInUse);
}

namespace {

void WriteTitle() {
  promptio::TextColor(15);
  promptio::WriteLn();
  promptio::WriteLn("Metropolis Monte Carlo simulation");
  promptio::WriteLn("of Ising ferromagnet on a square lattice");
  promptio::WriteLn();
  promptio::WriteLn("Interaction Hamiltonian:");
  promptio::WriteLn("  H = - SUM  s_i s_j + h SUM s_i");
  promptio::WriteLn("       <i,j>              i");
  promptio::WriteLn("where spins s_i={-1,1}, h is magnetic field,");
  promptio::WriteLn("the 1st sum is over all edges and the 2nd sum over all vertices");
  promptio::WriteLn();
}

// Cells beyond L and the ghost ring of any lattice start at -1; index -1 keeps 0.
void FillMinus() {
  for (int x = 0; x <= kMaxEdge; ++x) {
    for (int y = 0; y <= kMaxEdge; ++y) Spin(x, y) = -1;
  }
}

// Upper half +1, lower half -1; an odd middle row keeps its -1.
void FillInterface() {
  const int L = state.edge;
  for (int y = -1; y <= L / 2 - 1; ++y) {
    for (int x = -1; x <= L; ++x) {
      Spin(x, y) = 1;
      Spin(x, L - 1 - y) = -1;
    }
  }
}

void FillRandom() {
  long double p = promptio::ReadReal("initial probability of spin +1", 0.5L);
  // Any value outside 0..1 acts like its nearer end; this keeps the narrowing safe.
  if (!(p > 0.0L)) p = 0.0L;
  if (p > 1.0L) p = 1.0L;
  state.plusProbability = static_cast<float>(p);
  const int L = state.edge;
  for (int x = 0; x < L; ++x) {
    for (int y = 0; y < L; ++y) Spin(x, y) = RandomReal() < state.plusProbability ? 1 : -1;
  }
  RefreshGhosts();
}

void FillRow(int y, const char* sideName) {
  AskBoundary(sideName);
  for (int x = -1; x <= state.edge; ++x) Spin(x, y) = BoundarySpin();
}

void FillColumn(int x, const char* sideName) {
  AskBoundary(sideName);
  for (int y = -1; y <= state.edge; ++y) Spin(x, y) = BoundarySpin();
}

// A window close ends the program the orderly way, from any phase.
void QuitFromWindow() {
  if (platform::CurrentMode() == platform::Mode::graphics) promptio::CloseGraph();
  platform::EndProgram(0);
}

}  // namespace

void StartUp() {
  Randomize();
  WriteTitle();

  promptio::TextColor(14);
  promptio::WriteLn("select boundary conditions:");
  const int32_t boundary = promptio::ReadInteger(
      "  0=walls  1=periodic in x  2=periodic  3=horizontal interface", kDefaultBoundary);
  if (boundary < 0 || boundary > 3) {
    promptio::WriteLn("sorry, boundary conditions are 0 to 3");
    platform::EndAfterFailure(0);
  }

  const int32_t edge =
      promptio::ReadInteger("simulation square edge (max. 248)",
                            boundary == kPeriodic ? kDefaultPeriodicEdge : kDefaultEdge);
  if (edge > kMaxEdge) {
    char line[64];
    std::snprintf(line, sizeof line, "sorry, maximum is %d", kMaxEdge);
    promptio::WriteLn(line);
    platform::EndAfterFailure(0);
  }
  if (edge < kMinEdge) {
    promptio::WriteLn("too small lattice");
    platform::EndAfterFailure(0);
  }
  state.edge = static_cast<int16_t>(edge);
  state.lastIndex = static_cast<int16_t>(edge - 1);

  if (boundary == 3) {
    state.interfaceStart = true;
    state.boundaryCode = kWalls;
  } else {
    state.boundaryCode = static_cast<uint8_t>(boundary);
  }

  long double t = promptio::ReadReal("initial temperature T", kDefaultTemperature);
  if (t < kMinTemperature) t = kMinTemperature;
  if (t > kMaxTemperature) t = kMaxTemperature;
  state.temperature = static_cast<float>(t);

  long double h = promptio::ReadReal("inital magnetic field h", 0.0L);
  if (h > kMaxStartField) h = kMaxStartField;
  if (h < -kMaxStartField) h = -kMaxStartField;
  state.field = static_cast<float>(h);

  FillMinus();
  if (state.interfaceStart) {
    FillInterface();
  } else {
    FillRandom();
    if (state.boundaryCode <= kPeriodicX) {
      FillRow(-1, "top row");
      FillRow(state.edge, "bottom row");
    }
    if (state.boundaryCode == kWalls) {
      FillColumn(-1, "left column");
      FillColumn(state.edge, "right column");
    }
  }

  state.plusColour =
      static_cast<int16_t>(promptio::ReadInteger("color of spin +1 (0=black 1=blue)", kPlusColour));
  state.minusColour = static_cast<int16_t>(
      promptio::ReadInteger("color of spin -1 (15=white 14=yellow)", kMinusColour));

  state.graphDriver = 0;
  promptio::InitGraph(state.graphDriver, state.graphMode, "");
  if (promptio::GraphResult() < 0) {
    std::fprintf(stderr, "spinlat: graphics could not be started\n");
    platform::EndProgram(1);
  }
  ApplyParameters();
  DrawLattice();
  RecountSums();
  StartLog(seedInUse);
}

void RunMainLoop() {
  for (;;) {
    AttemptBatch();
    LogSweepIfDue();
    if (promptio::KeyPressed()) HandleKey(promptio::ReadKey());
  }
}

void ExitProgram() {
  promptio::CloseGraph();
  platform::EndProgram(0);
}

namespace {

void Body() {
  StartUp();
  RunMainLoop();
}

}  // namespace

// A window close asks the exit question at any time.
const platform::Program kProgram = {"spinlat", kLogHeader, PaceForEdge(kDefaultPeriodicEdge), platform::ClockSeed::hundredthsOfDay,
                                    ResetState, Body, QuitFromWindow, nullptr};

int Run(const platform::CommandLine& options) { return platform::RunProgramOnce(kProgram, options); }

}  // namespace spinlat
