// Start-up dialog, main loop and the ways the program ends.
#include <cstdio>

#include "platform/log.h"
#include "platform/options.h"
#include "platform/platform.h"
#include "promptio/promptio.h"
#include "promptio/services.h"
#include "spinlat/spinlat.h"
#include "spinlat/src/lattice.h"

namespace spinlat {

LatticeState state;

void ResetState() {
  state = LatticeState{};
  state.nextLogRow = UINT64_MAX;
}

void SeedRandom(uint64_t seed) {
  // One splitmix step so that neighbouring seeds start far apart.
  uint64_t z = seed + 0x9e3779b97f4a7c15ULL;
  z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
  z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
  state.random.counter = z ^ (z >> 31);
}

namespace {

// Polls per frame the program starts at, as a level: 2^5 batches a frame make
// about 10 sweeps a second at the default edge of 81 (see README.md).
constexpr int kDefaultPace = 5;

platform::CommandLine commandLine;
uint64_t seedInUse = 0;

}  // namespace

// The seed of the command line, or one from the time of day; told on stdout.
void Randomize() {
  uint64_t seed = commandLine.seed;
  if (!commandLine.seedGiven) {
    uint16_t hour = 0, minute = 0, second = 0, hundredths = 0;
    promptio::GetTime(hour, minute, second, hundredths);
    seed = ((uint64_t{hour} * 60 + minute) * 60 + second) * 100 + hundredths;
  }
  platform::AnnounceSeed("spinlat", seed);
  SeedRandom(seed);
  seedInUse = seed;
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
  if (boundary < 0 || boundary > 3) platform::EndProgram(0);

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

int Run(const platform::CommandLine& options) {
  // A log that cannot be written is refused before anything shows.
  if (!platform::OpenCommandLineLog("spinlat", kLogHeader, options)) return platform::kUsageExitCode;
  ResetState();
  commandLine = options;
  platform::SetProgramPace(kDefaultPace);
  platform::ApplyCommandLinePace(options);
  if (!platform::OpenScreen("spinlat")) {  // the platform has said why
    platform::CloseLog();
    return 1;
  }
  if (platform::CurrentMode() != platform::Mode::text) promptio::CloseGraph();
  platform::SetQuitHandler(&QuitFromWindow);
  int code = 0;
  try {
    StartUp();
    RunMainLoop();
  } catch (const platform::ProgramExit& exit) {
    code = exit.code;
  }
  platform::SetQuitHandler(nullptr);
  platform::CloseLog();
  return code;
}

}  // namespace spinlat
