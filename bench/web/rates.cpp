// Rates in the browser, for side-by-side figures with the native benchmarks:
// spinlat's attempts per second as its main loop runs (a batch, then a look
// at the keyboard; L = 248, periodic, T = Tc, flips drawn) and partibox's
// Monte Carlo sweeps per second of a drawn periodic gas of 1000 atoms (with a
// look at the keyboard after every sweep, which the native one does not pay).
// Prints one JSON line per measurement on stdout; the page's ?runs=N sets the count.
#include <emscripten.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "partibox/engine/engine.h"
#include "partibox/screens/screens.h"
#include "platform/platform.h"
#include "promptio/services.h"
#include "spinlat/src/lattice.h"

namespace {

constexpr int kEdge = 248;
constexpr int kEquilibrationSweeps = 300;
constexpr int kAtoms = 1000;
constexpr double kSecondsPerRun = 2.0;
constexpr int kDefaultRuns = 5;
int runs = kDefaultRuns;

void PrepareLattice() {
  spinlat::ResetState();
  spinlat::SeedRandom(4242);
  spinlat::state.edge = kEdge;
  spinlat::state.boundaryCode = spinlat::kPeriodic;
  spinlat::state.temperature = spinlat::kCriticalTemperature;
  spinlat::state.field = 0.0f;
  spinlat::state.plusColour = 1;
  spinlat::state.minusColour = 14;
  for (int x = 0; x < kEdge; ++x) {
    for (int y = 0; y < kEdge; ++y) spinlat::Spin(x, y) = spinlat::RandomReal() < 0.5 ? 1 : -1;
  }
  spinlat::RefreshGhosts();
  promptio::InitGraph(spinlat::state.graphDriver, spinlat::state.graphMode, "");
  spinlat::ApplyParameters();
  spinlat::DrawLattice();
  const long batches = static_cast<long>(kEquilibrationSweeps) * kEdge * kEdge / spinlat::kBatchAttempts;
  for (long i = 0; i < batches; ++i) spinlat::AttemptBatch();
}

double SpinlatAttemptsPerSecond() {
  const double start = platform::MonotonicSeconds();
  long long batches = 0;
  double now = start;
  while (now - start < kSecondsPerRun) {
    spinlat::AttemptBatch();
    if (promptio::KeyPressed()) promptio::ReadKey();
    if (++batches % 64 == 0) now = platform::MonotonicSeconds();
  }
  now = platform::MonotonicSeconds();
  return static_cast<double>(batches) * spinlat::kBatchAttempts / (now - start);
}

// The native benchmark's gas: the start-up's default side, relaxed quietly, then drawn.
void PrepareGas() {
  using namespace partibox;
  state = SimulationState();
  state.boundaryCondition = 2;
  state.atomCount = static_cast<int16_t>(kAtoms);
  state.boxSize = static_cast<float>(std::sqrt(6.0 * kAtoms));
  state.startBoxSize = state.boxSize;
  for (WallEntry& wall : state.wallTable) wall = {RepulsiveWallPotential, RepulsiveWallForce};
  SeedRandom(2024);
  BuildInitialConfiguration(0);
  state.nvtMode = true;
  state.displacementMode = 1;
  state.maxTemperature = 2.593743f;
  state.quietMode = true;
  for (int k = 0; k < 30; ++k) MonteCarloSweep();
  state.quietMode = false;
  promptio::InitGraph(state.graphDriver, state.graphMode, "");
  state.scaleY = static_cast<float>(479.0 / state.startBoxSize);
  state.scaleX = state.scaleY;
  state.atomRadius = static_cast<int16_t>(state.scaleX / 2);
  ComputePixelPositions();
  Redraw();
}

double PartiboxSweepsPerSecond() {
  using namespace partibox;
  const double start = platform::MonotonicSeconds();
  long long sweeps = 0;
  double now = start;
  while (now - start < kSecondsPerRun) {
    MonteCarloSweep();
    FoldIntoBox();
    state.trailOn = state.trailColour != 15;
    if (promptio::KeyPressed()) promptio::ReadKey();
    ++sweeps;
    now = platform::MonotonicSeconds();
  }
  return static_cast<double>(sweeps) / (now - start);
}

int Measure() {
  platform::SetStdoutEcho(false);
  if (!platform::OpenScreen("rates")) return 1;
  platform::SetPace(platform::kFullSpeed);
  // The first seconds of a page run on the browser's quick first compile; the
  // unreported first run of each lets the optimised code take over.
  PrepareLattice();
  SpinlatAttemptsPerSecond();
  for (int run = 0; run < runs; ++run) {
    std::printf("{\"what\": \"spinlat attempts/s\", \"value\": %.0f}\n", SpinlatAttemptsPerSecond());
  }
  PrepareGas();
  PartiboxSweepsPerSecond();
  for (int run = 0; run < runs; ++run) {
    std::printf("{\"what\": \"partibox sweeps/s\", \"value\": %.2f}\n", PartiboxSweepsPerSecond());
  }
  std::printf("{\"what\": \"done\"}\n");
  return 0;
}

}  // namespace

// Argument: the number of runs of each measurement.
int main(int argc, char** argv) {
  if (argc > 1 && std::atoi(argv[1]) > 0) runs = std::atoi(argv[1]);
  return platform::RunProgram(Measure);
}
