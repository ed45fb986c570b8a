// spinlat's start-up dialog and its main loop of attempt batches and keys,
// joining the engine to the screens.
#include <cstdio>

#include "platform/options.h"
#include "platform/platform.h"
#include "platform/program.h"
#include "promptio/promptio.h"
#include "promptio/services.h"
#include "spinlat/engine/lattice.h"
#include "spinlat/screens/screens.h"
#include "spinlat/spinlat.h"

namespace spinlat {

void ResetState() {
  state = LatticeState{};
  view = View{};
  state.nextLogRow = UINT64_MAX;
  state.showCells = DrawChangedCells;
}

namespace {

uint64_t seedInUse = 0;

// The seed of the command line, or one from the time of day; told on stdout.
void Randomize() {
  seedInUse = platform::TakeSeed();
  SeedRandom(seedInUse);
}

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

// The interior at random with the probability asked for.
void AskAndFillRandom() {
  long double p = promptio::ReadReal("initial probability of spin +1", 0.5L);
  // Any value outside 0..1 acts like its nearer end; this keeps the narrowing safe.
  if (!(p > 0.0L)) p = 0.0L;
  if (p > 1.0L) p = 1.0L;
  state.plusProbability = static_cast<float>(p);
  FillRandomSpins();
}

// A window close ends the program the orderly way, from any phase.
void QuitFromWindow() {
  if (platform::CurrentMode() == platform::Mode::graphics) promptio::CloseGraph();
  platform::EndProgram(0);
}

// Title, questions, initial lattice, graphics on, first picture.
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
    AskAndFillRandom();
    if (state.boundaryCode <= kPeriodicX) {
      FillBoundaryRow(-1, AskBoundary("top row"));
      FillBoundaryRow(state.edge, AskBoundary("bottom row"));
    }
    if (state.boundaryCode == kWalls) {
      FillBoundaryColumn(-1, AskBoundary("left column"));
      FillBoundaryColumn(state.edge, AskBoundary("right column"));
    }
  }

  view.plusColour =
      static_cast<int16_t>(promptio::ReadInteger("color of spin +1 (0=black 1=blue)", kPlusColour));
  view.minusColour = static_cast<int16_t>(
      promptio::ReadInteger("color of spin -1 (15=white 14=yellow)", kMinusColour));

  view.graphDriver = 0;
  promptio::InitGraph(view.graphDriver, view.graphMode, "");
  if (promptio::GraphResult() < 0) {
    std::fprintf(stderr, "spinlat: graphics could not be started\n");
    platform::EndProgram(1);
  }
  ApplyParameters();
  DrawLattice();
  RecountSums();
  platform::MarkRunStart();
  StartLog(seedInUse);
}

// Batches and keys until a key ends the program.
[[noreturn]] void RunMainLoop() {
  for (;;) {
    AttemptBatch();
    LogSweepIfDue();
    if (promptio::KeyPressed()) HandleKey(promptio::ReadKey());
  }
}

void Body() {
  StartUp();
  RunMainLoop();
}

}  // namespace

// A window close ends the run the orderly way at any time.
const platform::Program kProgram = {"spinlat",
                                    kLogHeader,
                                    PaceForEdge(kDefaultPeriodicEdge),
                                    platform::ClockSeed::hundredthsOfDay,
                                    ResetState,
                                    Body,
                                    QuitFromWindow,
                                    nullptr};

int Run(const platform::CommandLine& options) {
  return platform::RunProgramOnce(kProgram, options);
}

}  // namespace spinlat
