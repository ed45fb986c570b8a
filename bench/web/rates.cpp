// Rates in the browser, for side-by-side figures with the native benchmarks:
// spinlat's attempts per second as its main loop runs (a batch, then a look
// at the keyboard; L = 248, periodic, T = Tc, flips drawn) and partibox's
// Monte Carlo sweeps per second of a drawn periodic gas of 1000 atoms (with a
// look at the keyboard after every sweep, which the native one does not pay),
// the molecular-dynamics steps per second of that gas, and ensembox's sweeps
// per second of 300 particles in the canonical, isobaric and Gibbs runs, drawn
// (a sweep: 300 main-loop iterations).
// Prints one JSON line per measurement on stdout; the page's ?runs=N sets the count.
#include <emscripten.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "bench/ensembox/run_setup.h"
#include "bench/ensembox/scan_reference.h"
#include "bench/partibox/force_check.h"
#include "bench/partibox/gas_setup.h"
#include "bench/spinlat/critical_lattice.h"
#include "partibox/engine/engine.h"
#include "partibox/screens/screens.h"
#include "platform/platform.h"
#include "promptio/services.h"
#include "spinlat/engine/lattice.h"
#include "spinlat/screens/screens.h"

namespace {

constexpr int kAtoms = 1000;
constexpr double kSecondsPerRun = 2.0;
constexpr int kDefaultRuns = 5;
int runs = kDefaultRuns;
// The groups to measure (spinlat, partibox, md, ensembox), comma-separated; empty: all.
std::string only;

bool Chosen(std::string_view group) {
  if (only.empty()) return true;
  const std::string list = "," + only + ",";
  return list.find("," + std::string(group) + ",") != std::string::npos;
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

// The attempts alone, graphics closed: the kernel's rate.
double SpinlatUndrawnAttemptsPerSecond() {
  const double start = platform::MonotonicSeconds();
  long long batches = 0;
  double now = start;
  while (now - start < kSecondsPerRun) {
    spinlat::AttemptBatch();
    if (++batches % 256 == 0) now = platform::MonotonicSeconds();
  }
  now = platform::MonotonicSeconds();
  return static_cast<double>(batches) * spinlat::kBatchAttempts / (now - start);
}

// ensembox's pair scan alone: every particle's old energy in a box of 1000, ns a pair.
double EnsemboxNanosecondsPerPair() {
  ensembox_bench::SetUpScanBox(ensembox::kSquareWell);
  const double start = platform::MonotonicSeconds();
  long long scans = 0;
  double now = start;
  float total = 0.0f;
  while (now - start < kSecondsPerRun) {
    for (int i = 0; i < ensembox_bench::kScanParticles; ++i) {
      bool refused;
      const float* p = ensembox::ensemble.position[0][i];
      total += ensembox::ParticleEnergy(0, p[0], p[1], i, ensembox::ScanKind::kOld, &refused);
    }
    scans += ensembox_bench::kScanParticles;
    now = platform::MonotonicSeconds();
  }
  if (total == 12345.0f) std::printf("\n");  // keeps the sums
  return (now - start) * 1e9 / (static_cast<double>(scans) * ensembox_bench::kScanParticles);
}

double PartiboxStepsPerSecond() {
  using namespace partibox;
  const double start = platform::MonotonicSeconds();
  long long sweeps = 0;
  double now = start;
  while (now - start < kSecondsPerRun) {
    if (state.mdMode) {
      MolecularDynamicsStep();
    } else {
      MonteCarloSweep();
    }
    FoldIntoBox();
    view.trailOn = view.trailColour != 15;
    if (promptio::KeyPressed()) promptio::ReadKey();
    ++sweeps;
    now = platform::MonotonicSeconds();
  }
  return static_cast<double>(sweeps) / (now - start);
}

// Polls a second at spinlat's own pace on its default lattice (32 a frame,
// 1920 a second), one line a second without end: bench/web/hidden_tab.mjs
// compares a visible tab with a hidden one.
int MeasurePaced() {
  platform::SetStdoutEcho(false);
  if (!platform::OpenScreen("rates")) return 1;
  platform::SetPace(5);
  for (;;) {
    const double start = platform::MonotonicSeconds();
    long long polls = 0;
    double now = start;
    while (now - start < 1.0) {
      if (promptio::KeyPressed()) promptio::ReadKey();
      ++polls;
      now = platform::MonotonicSeconds();
    }
    std::printf("{\"what\": \"paced polls/s\", \"value\": %.1f}\n", polls / (now - start));
  }
}

// partibox's Monte Carlo sweep (the browser's group sums, groups of 1 to 4)
// against the one-mover chain on a gas with an overlap, a tiny separation and
// an atom far outside the cell, and atoms moved between sweeps (the kept pair
// energies follow), in each boundary condition and ensemble: true when every
// bit agrees.
bool MonteCarloAsInOrder() {
  using namespace partibox;
  bool same = true;
  for (int bc : {2, 1, 0}) {
    for (bool nvt : {true, false}) {
      partibox_bench::BuildRelaxedGas(203);
      SetFailureHandler(nullptr);
      state.boundaryCondition = static_cast<uint8_t>(bc);
      state.nvtMode = nvt;
      state.demonEnergy = 3;
      state.atomPos[7] = state.atomPos[6];
      state.atomPos[20].x = std::nextafter(state.atomPos[19].x, 0.0f);
      state.atomPos[20].y = state.atomPos[19].y;
      state.atomPos[30].x = 3 * state.boxSize;
      const SimulationState start = state;
      uint64_t hashes[5];  // in order, then groups of 1..4
      for (int grouped = 0; grouped < 5; ++grouped) {
        state = start;
        SeedRandom(7);
        for (int sweep = 0; sweep < 3; ++sweep) {
          grouped ? MonteCarloSweepGrouped(grouped) : MonteCarloSweepInOrder();
          state.atomPos[5 + sweep].x *= 0.5f;  // a few atoms moved between sweeps
          state.atomPos[100].y *= 0.5f;
        }
        uint64_t hash = 0xcbf29ce484222325u ^ state.acceptedMoves;
        for (int i = 1; i <= state.atomCount; ++i) {
          for (float v : {state.atomPos[i].x, state.atomPos[i].y, state.demonEnergy}) {
            hash = (hash ^ __builtin_bit_cast(uint32_t, v)) * 0x100000001b3u;
          }
        }
        hashes[grouped] = (hash ^ __builtin_bit_cast(uint64_t, state.blockSum)) * 0x100000001b3u;
      }
      for (uint64_t hash : hashes) same = same && hash == hashes[0];
    }
  }
  return same;
}

// The check of the engine's bits against the native build, then done.
int CheckBits() {
  platform::SetStdoutEcho(false);
  if (!platform::OpenScreen("rates")) return 1;
  const bool same =
      partibox_bench::DynamicsFingerprint() == partibox_bench::nativeDynamicsFingerprint;
  std::printf("{\"what\": \"partibox bits as native\", \"value\": %s}\n", same ? "true" : "false");
  std::printf("{\"what\": \"partibox forces as the pair loop\", \"value\": %s}\n",
              partibox_bench::EdgeForcesAgree() ? "true" : "false");
  std::printf("{\"what\": \"partibox MC as in order\", \"value\": %s}\n",
              MonteCarloAsInOrder() ? "true" : "false");
  const bool sameDraws = spinlat_bench::DrawsFingerprint() == spinlat_bench::nativeDrawsFingerprint;
  std::printf("{\"what\": \"spinlat draws as native\", \"value\": %s}\n",
              sameDraws ? "true" : "false");
  const bool sameRuns = ensembox_bench::ScansAgree() &&
                        ensembox_bench::RunsFingerprint() == ensembox_bench::nativeRunsFingerprint;
  std::printf("{\"what\": \"ensembox runs as native\", \"value\": %s}\n",
              sameRuns ? "true" : "false");
  const bool samePicture =
      spinlat_bench::PictureFingerprint() == spinlat_bench::nativePictureFingerprint;
  std::printf("{\"what\": \"spinlat picture as native\", \"value\": %s}\n",
              samePicture ? "true" : "false");
  std::printf("{\"what\": \"done\"}\n");
  return 0;
}

double EnsemboxSweepsPerSecond() {
  const double start = platform::MonotonicSeconds();
  long long sweeps = 0;
  double now = start;
  while (now - start < kSecondsPerRun) {
    for (int i = 0; i < ensembox_bench::kParticles; ++i) ensembox::MainLoopIteration();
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
  if (Chosen("spinlat")) {
    spinlat_bench::BuildCriticalLattice();
    SpinlatAttemptsPerSecond();
    for (int run = 0; run < runs; ++run) {
      std::printf("{\"what\": \"spinlat attempts/s\", \"value\": %.0f}\n",
                  SpinlatAttemptsPerSecond());
    }
    promptio::CloseGraph();
    SpinlatUndrawnAttemptsPerSecond();
    for (int run = 0; run < runs; ++run) {
      std::printf("{\"what\": \"spinlat undrawn attempts/s\", \"value\": %.0f}\n",
                  SpinlatUndrawnAttemptsPerSecond());
    }
  }
  if (Chosen("partibox")) {
    partibox_bench::BuildRelaxedGas(kAtoms);
    partibox_bench::DrawGas();
    PartiboxStepsPerSecond();
    for (int run = 0; run < runs; ++run) {
      std::printf("{\"what\": \"partibox sweeps/s\", \"value\": %.2f}\n", PartiboxStepsPerSecond());
    }
  }
  if (Chosen("md")) {
    partibox_bench::BuildRelaxedGas(kAtoms);
    partibox_bench::StartDynamics();
    partibox_bench::DrawGas();
    PartiboxStepsPerSecond();
    for (int run = 0; run < runs; ++run) {
      std::printf("{\"what\": \"partibox MD steps/s\", \"value\": %.2f}\n",
                  PartiboxStepsPerSecond());
    }
  }
  if (!Chosen("ensembox")) {
    std::printf("{\"what\": \"done\"}\n");
    return 0;
  }
  // The browser's vector scans against the scalar ones: 1 when every bit agrees.
  std::printf("{\"what\": \"ensembox scans same bits\", \"value\": %d}\n",
              ensembox_bench::ScansAgree() ? 1 : 0);
  EnsemboxNanosecondsPerPair();
  for (int run = 0; run < runs; ++run)
    std::printf("{\"what\": \"ensembox ns/pair\", \"value\": %.4f}\n",
                EnsemboxNanosecondsPerPair());
  const struct {
    ensembox_bench::Ensemble kind;
    const char* name;
  } ensembles[] = {{ensembox_bench::kCanonical, "canonical"},
                   {ensembox_bench::kIsobaric, "isobaric"},
                   {ensembox_bench::kGibbs, "Gibbs"}};
  for (const auto& e : ensembles) {
    ensembox_bench::SetUpRun(e.kind);
    EnsemboxSweepsPerSecond();
    for (int run = 0; run < runs; ++run) {
      std::printf("{\"what\": \"ensembox %s sweeps/s\", \"value\": %.2f}\n", e.name,
                  EnsemboxSweepsPerSecond());
    }
  }
  std::printf("{\"what\": \"done\"}\n");
  return 0;
}

}  // namespace

// Arguments: the number of runs of each measurement, "paced", or "check" for the bits
// only; then the groups to measure (see `only`).
int main(int argc, char** argv) {
  if (argc > 1 && std::string_view(argv[1]) == "paced") return platform::RunProgram(MeasurePaced);
  if (argc > 1 && std::string_view(argv[1]) == "check") return platform::RunProgram(CheckBits);
  if (argc > 1 && std::atoi(argv[1]) > 0) runs = std::atoi(argv[1]);
  if (argc > 2) only = argv[2];
  return platform::RunProgram(Measure);
}
