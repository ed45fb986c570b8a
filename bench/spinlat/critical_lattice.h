// The lattice every spinlat rate is measured on: L = 248, periodic, T = Tc,
// h = 0, equilibrated from a random start, drawn on the open screen. Shared
// by the native benchmarks and the browser's rate page.
#pragma once

#include <cstdint>
#include <cstring>

#include "platform/platform.h"
#include "promptio/services.h"
#include "spinlat/engine/lattice.h"
#include "spinlat/screens/screens.h"
#include "spinlat/spinlat.h"

namespace spinlat_bench {

constexpr int kEdge = 248;
constexpr int kEquilibrationSweeps = 300;

inline void BuildCriticalLattice() {
  spinlat::ResetState();
  spinlat::SeedRandom(4242);
  spinlat::state.edge = kEdge;
  spinlat::state.boundaryCode = spinlat::kPeriodic;
  spinlat::state.temperature = spinlat::kCriticalTemperature;
  spinlat::state.field = 0.0f;
  spinlat::view.plusColour = 1;
  spinlat::view.minusColour = 14;
  for (int x = 0; x < kEdge; ++x) {
    for (int y = 0; y < kEdge; ++y) spinlat::Spin(x, y) = spinlat::RandomReal() < 0.5 ? 1 : -1;
  }
  spinlat::RefreshGhosts();
  promptio::InitGraph(spinlat::view.graphDriver, spinlat::view.graphMode, "");
  spinlat::ApplyParameters();
  spinlat::DrawLattice();
  const long batches =
      static_cast<long>(kEquilibrationSweeps) * kEdge * kEdge / spinlat::kBatchAttempts;
  for (long i = 0; i < batches; ++i) spinlat::AttemptBatch();
}

// A hash of the lattice, its sums and the generator after undrawn runs in each
// boundary code on an odd edge: the browser's draws against the native ones.
inline uint64_t DrawsFingerprint() {
  constexpr int kFingerprintEdge = 37;
  uint64_t hash = 1469598103934665603u;
  const auto mix = [&hash](uint64_t v) { hash = (hash ^ v) * 1099511628211u; };
  for (int code : {spinlat::kWalls, spinlat::kPeriodicX, spinlat::kPeriodic}) {
    spinlat::ResetState();
    spinlat::SeedRandom(97 + code);
    spinlat::state.edge = kFingerprintEdge;
    spinlat::state.boundaryCode = code;
    spinlat::state.temperature = spinlat::kCriticalTemperature;
    spinlat::state.field = 0.1f;
    spinlat::state.showCells = nullptr;
    spinlat::FillMinus();
    spinlat::RefreshGhosts();
    spinlat::BuildAcceptance();
    for (int i = 0; i < 2000; ++i) spinlat::AttemptBatch();
    for (int x = -1; x <= kFingerprintEdge; ++x)
      for (int y = -1; y <= kFingerprintEdge; ++y)
        mix(static_cast<uint64_t>(spinlat::Spin(x, y) + 2));
    mix(static_cast<uint64_t>(spinlat::state.magnetisation));
    mix(static_cast<uint64_t>(spinlat::state.bondSum));
    mix(spinlat::state.acceptedCount);
    mix(spinlat::state.random.counter);
  }
  return hash;
}
// DrawsFingerprint() of the native build.
constexpr uint64_t nativeDrawsFingerprint = 1170743874722256334u;

// A hash of the picture after drawn runs in each boundary code on an odd edge,
// from a random start: the flips the browser's batch hands to the screens
// against the native ones. The screen must be open.
inline uint64_t PictureFingerprint() {
  constexpr int kFingerprintEdge = 37;
  uint64_t hash = 1469598103934665603u;
  for (int code : {spinlat::kWalls, spinlat::kPeriodicX, spinlat::kPeriodic}) {
    spinlat::ResetState();  // the flips drawn straight into the picture
    spinlat::SeedRandom(197 + code);
    spinlat::state.edge = kFingerprintEdge;
    spinlat::state.boundaryCode = code;
    spinlat::state.temperature = spinlat::kCriticalTemperature;
    spinlat::state.field = 0.1f;
    spinlat::view.plusColour = 1;
    spinlat::view.minusColour = 14;
    spinlat::FillMinus();
    for (int x = 0; x < kFingerprintEdge; ++x) {
      for (int y = 0; y < kFingerprintEdge; ++y)
        spinlat::Spin(x, y) = spinlat::RandomReal() < 0.5 ? 1 : -1;
    }
    spinlat::RefreshGhosts();
    promptio::InitGraph(spinlat::view.graphDriver, spinlat::view.graphMode, "");
    // Whatever the screen held before (the browser's check draws partibox first).
    std::memset(platform::Pixels(), 0, platform::kScreenWidth * platform::kScreenHeight);
    spinlat::ApplyParameters();
    spinlat::DrawLattice();
    for (int i = 0; i < 2000; ++i) spinlat::AttemptBatch();
    const uint8_t* const pixels = platform::Pixels();
    for (int i = 0; i < platform::kScreenWidth * platform::kScreenHeight; ++i)
      hash = (hash ^ pixels[i]) * 1099511628211u;
  }
  return hash;
}
// PictureFingerprint() of the native build.
constexpr uint64_t nativePictureFingerprint = 2413637382835472086u;

}  // namespace spinlat_bench
