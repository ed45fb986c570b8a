// The runs every ensembox rate is measured on: 300 particles at density 0.3
// on a square lattice in box 1, one set-up for each ensemble, on a headless
// screen whose script never runs out during a benchmark.
#pragma once

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>

#include "ensembox/engine/energy_scan.h"
#include "ensembox/engine/engine.h"
#include "ensembox/engine/random.h"
#include "ensembox/engine/state.h"
#include "ensembox/ensembox.h"
#include "ensembox/screens/picture.h"
#include "ensembox/screens/screens.h"
#include "platform/headless.h"
#include "platform/platform.h"

namespace ensembox_bench {

using namespace ensembox;

constexpr int kParticles = 300;
constexpr double kDensity = 0.3;
constexpr float kHardDiskPressure = 0.517f;  // hard disks at density 0.3

enum Ensemble { kCanonical, kIsobaric, kGrandCanonical, kGibbs };

inline void FillLattice(int box, double halfSide, int count = kParticles) {
  ensemble.halfSide[box] = static_cast<float>(halfSide);
  int side = 1;
  while (side * side < count) ++side;
  const double spacing = 2.0 * halfSide / side;
  for (int i = 0; i < count; ++i) {
    ensemble.position[box][i][0] = static_cast<float>(-halfSide + spacing * (i % side + 0.5));
    ensemble.position[box][i][1] = static_cast<float>(-halfSide + spacing * (i / side + 0.5));
  }
  ensemble.particleCount[box] = static_cast<int16_t>(count);
}

inline bool OpenBenchScreen() {
  std::string error;
  if (!platform::headless::LoadScript("tick 0.000001\nwait 2000000000\n", &error) ||
      !platform::OpenScreen("ensembox bench")) {
    std::fprintf(stderr, "ensembox bench: no headless screen: %s\n", error.c_str());
    return false;
  }
  return true;
}

inline void SetUpRun(Ensemble kind) {
  ResetState();
  SeedRandom(1);
  SetVideoMode(VideoMode::kVga16);
  ShowMovesInParticleView();
  const double halfSide = std::sqrt(kParticles / kDensity) / 2.0;
  FillLattice(0, halfSide);
  switch (kind) {
    case kCanonical:
      ensemble.betaEpsilon = 0.5f;
      ensemble.wellRange = 1.5f;
      break;
    case kIsobaric:
      ensemble.betaPressure = kHardDiskPressure;
      ensemble.maxAreaChange = 20.0f;
      break;
    case kGrandCanonical:
      ensemble.potentialKind = kLennardJones;  // beta-epsilon 0: free particles, N stays near 300
      ensemble.betaMu = static_cast<float>(std::log(static_cast<double>(kParticles)));
      break;
    case kGibbs:
      ensemble.boxCount = 2;
      ensemble.maxAreaChange = 20.0f;
      break;
  }
  RestartRun();  // box 2 a copy of box 1, everything drawn
}

constexpr int kScanParticles = 1000;

// 1000 particles at density 0.3 spread at random (a fixed sequence), no screen needed.
inline void SetUpScanBox(int32_t potential) {
  ResetState();
  const double halfSide = std::sqrt(kScanParticles / kDensity) / 2.0;
  ensemble.halfSide[0] = static_cast<float>(halfSide);
  uint64_t z = 12345;
  auto next = [&z] {
    z = z * 6364136223846793005ULL + 1442695040888963407ULL;
    return static_cast<double>(z >> 11) * 0x1p-53;
  };
  for (int i = 0; i < kScanParticles; ++i) {
    ensemble.position[0][i][0] = static_cast<float>((next() - 0.5) * 2.0 * halfSide);
    ensemble.position[0][i][1] = static_cast<float>((next() - 0.5) * 2.0 * halfSide);
  }
  ensemble.particleCount[0] = kScanParticles;
  ensemble.potentialKind = potential;
  ensemble.betaEpsilon = 0.5f;
  ensemble.wellRange = 1.5f;
}

}  // namespace ensembox_bench
