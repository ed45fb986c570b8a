// The pair scan as it was, one cut-off test after the other, the quickest
// scan of the same bits known, and the check that the program's scans (the
// area moves' fixed-point screen too) give its bits: shared by the
// native benchmarks and the browser's rate page (each runs its own machine's vector code).
#pragma once

#include <cstdint>
#include <cstring>

#include "bench/ensembox/run_setup.h"
#include "ensembox/engine/cut_off_scan.h"
#include "ensembox/engine/energy_scan.h"
#include "ensembox/engine/fixed_screen.h"
#include "ensembox/engine/pairs.h"

namespace ensembox_bench {

// ParticleEnergy as it was: one cut-off test after the other.
inline float BeforeParticleEnergy(int box, double x, double y, int skip, ScanKind kind,
                                  bool* refused) {
  const double halfSide = ensemble.halfSide[box];
  const int n = ensemble.particleCount[box];
  const bool lennardJones = ensemble.potentialKind == kLennardJones;
  float sum = 0.0f;
  *refused = false;
  for (int j = 0; j < n; ++j) {
    if (j == skip) continue;
    double r2;
    if (!PairSquare(x, y, ensemble.position[box][j][0], ensemble.position[box][j][1], halfSide,
                    &r2))
      continue;
    if (kind == ScanKind::kTrial && TrialRefused(r2)) {
      *refused = true;
      return sum;
    }
    if (kind == ScanKind::kOld && lennardJones && r2 <= kLennardJonesFloor) continue;
    sum = static_cast<float>(sum + PairEnergy(r2));
  }
  return sum;
}

// The quickest scan of the same bits known here: the single-precision screen of
// the whole box in one pass (no blocks), then the exact test and the sum in
// index order. The benchmarks set the program's scan against it.
inline float LimitParticleEnergy(int box, double x, double y, int skip, ScanKind kind,
                                 bool* refused) {
  const double halfSide = ensemble.halfSide[box];
  const int n = ensemble.particleCount[box];
  const bool lennardJones = ensemble.potentialKind == kLennardJones;
  float sum = 0.0f;
  *refused = false;
  static int32_t within[kMaxParticles + kWithinCapacity];
  const int found = FindNear(ensemble.position[box], n, static_cast<float>(x),
                             static_cast<float>(y), MakeNearScreen(halfSide, kCutOff), within);
  for (int f = 0; f < found; ++f) {
    const int k = within[f];
    if (k == skip) continue;
    double r2;
    if (!PairSquare(x, y, ensemble.position[box][k][0], ensemble.position[box][k][1], halfSide,
                    &r2))
      continue;
    if (kind == ScanKind::kTrial && TrialRefused(r2)) {
      *refused = true;
      return sum;
    }
    if (kind == ScanKind::kOld && lennardJones && r2 <= kLennardJonesFloor) continue;
    sum = static_cast<float>(sum + PairEnergy(r2));
  }
  return sum;
}

using Scan = float (*)(int, double, double, int, ScanKind, bool*);

// Every particle's old, trial (shifted by a third) and removal energies, both
// potentials, both screens of ParticleEnergy (the kept fixed-point copy's
// too): the same bits from every scan, refusals alike.
inline bool SameEnergies() {
  const bool keptInUse = keptCopyForScans;
  bool same = true;
  for (int form = 0; form < 4 && same; ++form) {
    keptCopyForScans = form >= 2;
    SetUpScanBox(form % 2 ? kLennardJones : kSquareWell);
    for (int i = 0; i < kScanParticles && same; ++i) {
      const float* p = ensemble.position[0][i];
      for (ScanKind kind : {ScanKind::kOld, ScanKind::kTrial, ScanKind::kRemoval}) {
        const double shift = kind == ScanKind::kTrial ? 0.33 : 0.0;
        bool refusedNow, refusedBefore, refusedLimit;
        const float now = ParticleEnergy(0, p[0] + shift, p[1], i, kind, &refusedNow);
        const float before = BeforeParticleEnergy(0, p[0] + shift, p[1], i, kind, &refusedBefore);
        const float limit = LimitParticleEnergy(0, p[0] + shift, p[1], i, kind, &refusedLimit);
        same = same && std::memcmp(&now, &before, sizeof now) == 0 && refusedNow == refusedBefore &&
               std::memcmp(&limit, &before, sizeof limit) == 0 && refusedLimit == refusedBefore;
      }
    }
  }
  keptCopyForScans = keptInUse;
  return same;
}

// Every particle's screen for a scaled box keeps each partner within reach
// (reaches that move pairs across the cut-off both ways).
inline bool ScreensKeepTheirPairs() {
  SetUpScanBox(kSquareWell);
  const double halfSide = ensemble.halfSide[0];
  int32_t within[kWithinCapacity];
  for (double reach : {2.7, 3.0, 3.003, 3.3}) {
    for (int i = 0; i < kScanParticles; ++i) {
      const float* p = ensemble.position[0][i];
      for (int begin = 0; begin < kScanParticles; begin += kScanBlock) {
        const int count = kScanParticles - begin < kScanBlock ? kScanParticles - begin : kScanBlock;
        const float(*run)[2] = ensemble.position[0] + begin;
        const int found = FindNear(run, count, p[0], p[1], MakeNearScreen(halfSide, reach), within);
        int f = 0;
        for (int k = 0; k < count; ++k) {
          const bool listed = f < found && within[f] == k;
          f += listed;
          const double dx = MinimumImage(p[0], run[k][0], halfSide);
          const double dy = MinimumImage(p[1], run[k][1], halfSide);
          if ((dx > dy ? dx : dy) <= reach && !listed) return false;
        }
        if (f != found) return false;
      }
    }
  }
  return true;
}

// The fixed-point screen of every particle of the scan box: the vector copy
// lists what the plain one lists, and every partner within reach.
inline bool FixedScreensKeepTheirPairs() {
  SetUpScanBox(kSquareWell);
  const double halfSide = ensemble.halfSide[0];
  static FixedBox box;
  static int32_t within[kWithinCapacity], plain[kWithinCapacity];
  for (double reach : {1.0, 1.5, 3.0, 3.003}) {
    if (!MakeFixedBox(ensemble.position[0], kScanParticles, halfSide, reach, &box)) return false;
    for (int i = 0; i < kScanParticles; ++i) {
      const float* p = ensemble.position[0][i];
      for (int begin : {0, i + 1}) {
        const int found = FindNearFixed(box, PlaceOf(box, i), begin, within);
        if (found != PlainFindNearFixed(box, PlaceOf(box, i), begin, plain) ||
            std::memcmp(within, plain, sizeof(int32_t) * found) != 0)
          return false;
        int f = 0;
        for (int k = begin; k < kScanParticles; ++k) {
          const bool listed = f < found && within[f] == k - begin;
          f += listed;
          const double dx = MinimumImage(p[0], ensemble.position[0][k][0], halfSide);
          const double dy = MinimumImage(p[1], ensemble.position[0][k][1], halfSide);
          if ((dx > dy ? dx : dy) <= reach && !listed) return false;
        }
        if (f != found) return false;
      }
    }
  }
  return true;
}

// Area and displacement moves of the isobaric and Gibbs runs, both potentials:
// the same boxes, bit for bit, whichever screen the area moves take (on an open screen).
inline bool AreaMovesAgree() {
  if (!platform::ScreenIsOpen()) return false;  // the runs draw: the caller opens a screen
  const bool inUse = fixedScreenForAreaMoves;
  bool same = true;
  for (Ensemble kind : {kIsobaric, kGibbs}) {
    for (int32_t potential : {kSquareWell, kLennardJones}) {
      EnsembleState after[2];
      for (bool fixed : {false, true}) {
        fixedScreenForAreaMoves = fixed;
        SetUpRun(kind);
        ensemble.potentialKind = potential;
        ensemble.betaEpsilon = 0.5f;
        ensemble.wellRange = 1.5f;
        RecountEnergy();
        SeedRandom(7);
        for (int move = 0; move < 200; ++move) {
          VolumeMove();
          for (int d = 0; d < 5; ++d) DisplacementMove();
        }
        after[fixed] = ensemble;
      }
      same = same &&
             std::memcmp(after[0].position, after[1].position, sizeof after[0].position) == 0 &&
             std::memcmp(after[0].halfSide, after[1].halfSide, sizeof after[0].halfSide) == 0 &&
             std::memcmp(after[0].energy, after[1].energy, sizeof after[0].energy) == 0;
    }
  }
  fixedScreenForAreaMoves = inUse;
  return same;
}

// The canonical, isobaric and Gibbs runs (both potentials) moved and drawn on
// the open screen, FNV-1a over every box's disks, sides and energies and the
// picture: the browser's screens and drawing must give the native value.
inline uint64_t RunsFingerprint() {
  uint64_t hash = 0xcbf29ce484222325u;
  const auto add = [&hash](const void* data, size_t size) {
    const unsigned char* bytes = static_cast<const unsigned char*>(data);
    for (size_t k = 0; k < size; ++k) hash = (hash ^ bytes[k]) * 0x100000001b3u;
  };
  for (Ensemble kind : {kCanonical, kIsobaric, kGibbs}) {
    for (int32_t potential : {kSquareWell, kLennardJones}) {
      SetUpRun(kind);
      ensemble.potentialKind = potential;
      RecountEnergy();
      SeedRandom(11);
      for (int move = 0; move < 100; ++move) {
        if (kind != kCanonical) VolumeMove();
        for (int d = 0; d < 10; ++d) DisplacementMove();
      }
      for (int b = 0; b < ensemble.boxCount; ++b)
        add(ensemble.position[b], sizeof(float) * 2 * ensemble.particleCount[b]);
      add(ensemble.halfSide, sizeof ensemble.halfSide);
      add(ensemble.energy, sizeof ensemble.energy);
      add(platform::Pixels(), size_t{platform::kScreenWidth} * platform::kScreenHeight);
    }
  }
  return hash;
}
// RunsFingerprint() of the native build.
constexpr uint64_t nativeRunsFingerprint = 3831195926244692275u;

inline bool ScansAgree() {
  return SameEnergies() && ScreensKeepTheirPairs() && FixedScreensKeepTheirPairs() &&
         AreaMovesAgree();
}

}  // namespace ensembox_bench
