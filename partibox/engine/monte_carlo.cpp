// One Monte Carlo sweep: a trial move per atom, judged by Metropolis in NVT or
// by the Creutz demon in NVE, with the automatic displacement adjustment.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include "partibox/engine/engine.h"
#include "partibox/engine/laws.h"
#include "platform/kernel_copy.h"

#ifdef __EMSCRIPTEN__
#include "partibox/engine/monte_carlo_web.h"
#endif

#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#endif

namespace partibox {

namespace {

// Pair energies of the trial and the old position with every atom, the
// scratch of one trial move (static: nothing is allocated while the simulation
// runs).
float trialPairEnergy[kMaxAtoms + 1];
float oldPairEnergy[kMaxAtoms + 1];
// Atoms whose pair energies are computed one block ahead of the sum, and the
// short first block.
constexpr int kPairBlock = 16;
constexpr int kFirstPairBlock = 8;

// Pair energies of the trial and the old position with the atoms first..last.
// The loop vectorises. (The browser has a copy of its own, monte_carlo_web.cpp.)
template <int boundary>
[[gnu::always_inline]] inline void FillPairEnergies(int first, int last, float tx, float ty,
                                                    float x, float y, float halfBox) {
  const Vec2* pos = state.atomPos;
  for (int j = first; j <= last; ++j) {
    const float sNew = SeparationSquareInline(boundary, tx, ty, pos[j].x, pos[j].y, halfBox);
    const float sOld = SeparationSquareInline(boundary, x, y, pos[j].x, pos[j].y, halfBox);
    trialPairEnergy[j] = PairPotentialInline(sNew);
    oldPairEnergy[j] = PairPotentialInline(sOld);
  }
}

// The single energy change takes the pairs with every other atom in index
// order, rounded at each step. The pair energies of the block after the one
// being summed are computed first, so that their vector work runs while the
// sum waits on its roundings. (The reference of the grouped sums: plain copy.)
template <int boundary>
float AddPairChanges(float change, int i, int n, float tx, float ty, float x, float y,
                     float halfBox) {
  // A short first block lets the sum start soon after the move does.
  FillPairEnergies<boundary>(1, std::min(n, kFirstPairBlock), tx, ty, x, y, halfBox);
  int computed = std::min(n, kFirstPairBlock);  // pair energies are ready for the atoms 1..computed
  for (int first = 1, size = kFirstPairBlock; first <= n; first += size, size = kPairBlock) {
    const int last = std::min(n, first + size - 1);
    const int ahead = std::min(n, last + kPairBlock);
    FillPairEnergies<boundary>(computed + 1, ahead, tx, ty, x, y, halfBox);
    computed = ahead;
    const int skip = (i >= first && i <= last) ? i : last + 1;  // the mover itself
    for (int j = first; j < skip; ++j) {
      change = static_cast<float>(double(trialPairEnergy[j]) + change - oldPairEnergy[j]);
    }
    for (int j = skip + 1; j <= last; ++j) {
      change = static_cast<float>(double(trialPairEnergy[j]) + change - oldPairEnergy[j]);
    }
  }
  return change;
}

// Brings a trial coordinate that stepped past one side back by one cell side;
// a step longer than the cell (dr 0.5 or 1 in a small cell) by a remainder.
// A result that rounds onto the side itself is kept just inside the cell.
float WrapTrial(float t, float side) {
  if (t < 0) {
    t = static_cast<float>(double(t) + side);
  } else if (t > side) {
    t = static_cast<float>(double(t) - side);
  }
  if (t < 0 || t > side) t = static_cast<float>(FoldByRemainder(t, side));
  if (t == side) t = std::nextafter(side, 0.0f);
  if (t == 0) t = std::nextafter(0.0f, 1.0f);
  return t;
}

float SweepDisplacement() {
  switch (state.displacementMode) {
    case kHalfStep:
      return 0.5f;
    case kUnitStep:
      return 1.0f;
    case kHalfBoxStep:
      return static_cast<float>(double(state.boxSize) / 2);
    default:
      return state.adaptiveDisplacement;
  }
}

bool Accepted(float change) {
  if (!state.nvtMode) {
    // A demon cannot take more energy than a single holds: such a move (an
    // overlap pulled apart) is refused, so the demon stays finite.
    return change < state.demonEnergy &&
           std::isfinite(static_cast<float>(double(state.demonEnergy) - change));
  }
  double xi = Random01();
  if (!(state.temperature > 0)) return change <= 0;
  return std::log(xi) < -double(change) / state.temperature;
}

// The movers' look-ahead. A mover's trial position and random numbers do not
// depend on what the earlier movers decided; only the pair term with an
// earlier mover's own atom does. So the sums of a group of up to four
// consecutive movers run side by side, one lane for each outcome of the
// earlier movers of the group (1 + 2 + 4 + 8 lanes), and the decisions then
// pick one lane each, in order. Every lane rounds as the one-at-a-time sum
// does, term by term in index order, so the bits are the same.
constexpr int kMaxGroup = 4;
// Atoms whose pair energies a group computes one block ahead of its sums.
constexpr int kGroupBlock = 16;

using Singles2 = float __attribute__((vector_size(8)));
using Doubles2 = double __attribute__((vector_size(16)));
using Singles4 = float __attribute__((vector_size(16)));
using Doubles4 = double __attribute__((vector_size(32)));
using Singles8 = float __attribute__((vector_size(32)));
using Doubles8 = double __attribute__((vector_size(64)));

// Pair energies of each mover's trial and old position with every atom,
// widened to the sum's doubles (static: nothing is allocated while running).
double groupTrial[kMaxGroup][kMaxAtoms + 1];
double groupOld[kMaxGroup][kMaxAtoms + 1];

// One mover of a group: its old and trial position, its random numbers and
// its wall and gravity change.
struct Mover {
  float x, y, rx, ry, tx, ty, walls;
  double xi;
};

// The running sums: mover m has 2^m lanes, lane l for the earlier movers'
// outcomes (bit k set: mover k was accepted).
struct Lanes {
  float c0;
  Singles4 c1;  // lanes 0 and 1
  Singles4 c2;
  Singles8 c3;
  // Pair terms of mover m > k with mover k's atom, in each lane.
  double trialAt[kMaxGroup][kMaxGroup][8];
  double oldAt[kMaxGroup][kMaxGroup][8];
};

// One rounded step of a lane vector: (trial + change) - old, rounded to single.
template <typename S, typename D, typename T>
[[gnu::always_inline]] inline void AddTerm(S& c, const T& trial, const T& old) {
  D d = trial + __builtin_convertvector(c, D);
  d = d - old;
  c = __builtin_convertvector(d, S);
}

template <int boundary, int group>
[[gnu::always_inline]] inline void FillGroup(int first, int last, const Mover* movers,
                                             float halfBox) {
  const Vec2* pos = state.atomPos;
  for (int m = 0; m < group; ++m) {
    const float tx = movers[m].tx, ty = movers[m].ty, x = movers[m].x, y = movers[m].y;
    double* trial = groupTrial[m];
    double* old = groupOld[m];
    for (int j = first; j <= last; ++j) {
      const float sNew = SeparationSquareInline(boundary, tx, ty, pos[j].x, pos[j].y, halfBox);
      const float sOld = SeparationSquareInline(boundary, x, y, pos[j].x, pos[j].y, halfBox);
      trial[j] = PairPotentialInline(sNew);
      old[j] = PairPotentialInline(sOld);
    }
  }
}

// Mover m's pair energies with the kGroupBlock atoms from first on.
template <int boundary>
[[gnu::always_inline]] inline void FillMoverBlock(int m, int first, const Mover& mover,
                                                  float halfBox) {
  const Vec2* pos = state.atomPos + first;
  double* trial = groupTrial[m] + first;
  double* old = groupOld[m] + first;
  for (int j = 0; j < kGroupBlock; ++j) {
    const float sNew =
        SeparationSquareInline(boundary, mover.tx, mover.ty, pos[j].x, pos[j].y, halfBox);
    const float sOld =
        SeparationSquareInline(boundary, mover.x, mover.y, pos[j].x, pos[j].y, halfBox);
    trial[j] = PairPotentialInline(sNew);
    old[j] = PairPotentialInline(sOld);
  }
}

// The terms of the atoms first..last, none of them a mover of the group.
template <int group>
[[gnu::always_inline]] inline void SumPlainBody(Lanes& lanes, int first, int last) {
  const double* t0 = groupTrial[0];
  const double* o0 = groupOld[0];
  const double* t1 = groupTrial[group > 1 ? 1 : 0];
  const double* o1 = groupOld[group > 1 ? 1 : 0];
  const double* t2 = groupTrial[group > 2 ? 2 : 0];
  const double* o2 = groupOld[group > 2 ? 2 : 0];
  const double* t3 = groupTrial[group > 3 ? 3 : 0];
  const double* o3 = groupOld[group > 3 ? 3 : 0];
  float c0 = lanes.c0;
  Singles2 c1;
  std::memcpy(&c1, &lanes.c1, sizeof c1);
  Singles4 c2 = lanes.c2;
  Singles8 c3 = lanes.c3;
  for (int j = first; j <= last; ++j) {
    c0 = static_cast<float>(t0[j] + c0 - o0[j]);
    if constexpr (group > 1) AddTerm<Singles2, Doubles2>(c1, t1[j], o1[j]);
    if constexpr (group > 2) AddTerm<Singles4, Doubles4>(c2, t2[j], o2[j]);
    if constexpr (group > 3) AddTerm<Singles8, Doubles8>(c3, t3[j], o3[j]);
  }
  lanes.c0 = c0;
  std::memcpy(&lanes.c1, &c1, sizeof c1);
  lanes.c2 = c2;
  lanes.c3 = c3;
}

template <int group>
void SumPlainPlain(Lanes& lanes, int first, int last) {
  SumPlainBody<group>(lanes, first, last);
}

#if defined(__x86_64__) && defined(__GNUC__)
// The same terms in the processor's own widening and narrowing conversions
// (the compiler splits those of generic vectors into halves), with the eight
// lanes of the last mover in two registers (AVX2) or one (AVX-512).
#define PARTIBOX_GROUP_COLUMNS(LAST_MOVER)                                                    \
  const double* t0 = groupTrial[0];                                                           \
  const double* o0 = groupOld[0];                                                             \
  const double* t1 = groupTrial[group > 1 ? 1 : 0];                                           \
  const double* o1 = groupOld[group > 1 ? 1 : 0];                                             \
  const double* t2 = groupTrial[group > 2 ? 2 : 0];                                           \
  const double* o2 = groupOld[group > 2 ? 2 : 0];                                             \
  const double* t3 = groupTrial[group > 3 ? 3 : 0];                                           \
  const double* o3 = groupOld[group > 3 ? 3 : 0];                                             \
  float c0 = lanes.c0;                                                                        \
  __m128 c1 = (__m128)lanes.c1;                                                               \
  __m128 c2 = (__m128)lanes.c2;                                                               \
  for (int j = first; j <= last; ++j) {                                                       \
    c0 = static_cast<float>(t0[j] + c0 - o0[j]);                                              \
    if constexpr (group > 1) {                                                                \
      c1 = _mm_cvtpd_ps(                                                                      \
          _mm_sub_pd(_mm_add_pd(_mm_set1_pd(t1[j]), _mm_cvtps_pd(c1)), _mm_set1_pd(o1[j])));  \
    }                                                                                         \
    if constexpr (group > 2) {                                                                \
      c2 = _mm256_cvtpd_ps(_mm256_sub_pd(                                                     \
          _mm256_add_pd(_mm256_set1_pd(t2[j]), _mm256_cvtps_pd(c2)), _mm256_set1_pd(o2[j]))); \
    }                                                                                         \
    if constexpr (group > 3) {                                                                \
      LAST_MOVER                                                                              \
    }                                                                                         \
  }                                                                                           \
  lanes.c0 = c0;                                                                              \
  lanes.c1 = (Singles4)c1;                                                                    \
  lanes.c2 = (Singles4)c2;

template <int group>
__attribute__((target("avx2"))) void SumPlainAvx2(Lanes& lanes, int first, int last) {
  __m128 c3lo, c3hi;
  std::memcpy(&c3lo, &lanes.c3, sizeof c3lo);
  std::memcpy(&c3hi, reinterpret_cast<const char*>(&lanes.c3) + 16, sizeof c3hi);
  PARTIBOX_GROUP_COLUMNS(
      const __m256d t = _mm256_set1_pd(t3[j]); const __m256d o = _mm256_set1_pd(o3[j]);
      c3lo = _mm256_cvtpd_ps(_mm256_sub_pd(_mm256_add_pd(t, _mm256_cvtps_pd(c3lo)), o));
      c3hi = _mm256_cvtpd_ps(_mm256_sub_pd(_mm256_add_pd(t, _mm256_cvtps_pd(c3hi)), o));)
  std::memcpy(&lanes.c3, &c3lo, sizeof c3lo);
  std::memcpy(reinterpret_cast<char*>(&lanes.c3) + 16, &c3hi, sizeof c3hi);
}

// GCC's own AVX-512 conversions start from an undefined register it then
// warns about.
#pragma GCC diagnostic push
#if !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif
template <int group>
__attribute__((target("avx512f,avx512bw,avx512dq,avx512vl,avx512cd"))) void SumPlainAvx512(
    Lanes& lanes, int first, int last) {
  __m256 c3 = (__m256)lanes.c3;
  PARTIBOX_GROUP_COLUMNS(
      c3 = _mm512_cvtpd_ps(_mm512_sub_pd(_mm512_add_pd(_mm512_set1_pd(t3[j]), _mm512_cvtps_pd(c3)),
                                         _mm512_set1_pd(o3[j])));)
  lanes.c3 = (Singles8)c3;
}
#pragma GCC diagnostic pop
#undef PARTIBOX_GROUP_COLUMNS
#endif

// The lanes' own terms of mover m with an earlier mover k's atom.
template <typename S, typename D>
[[gnu::always_inline]] inline void AddLaneTerms(S& c, const double* trial, const double* old) {
  D t, o;
  std::memcpy(&t, trial, sizeof t);
  std::memcpy(&o, old, sizeof o);
  AddTerm<S, D>(c, t, o);
}

// The term of mover k's own atom: mover k skips it, the earlier movers take
// its old position, the later ones its trial or old position by lane.
template <int group>
[[gnu::always_inline]] inline void SumMoverAtom(Lanes& lanes, int k, int j) {
  if (k != 0) lanes.c0 = static_cast<float>(groupTrial[0][j] + lanes.c0 - groupOld[0][j]);
  if constexpr (group > 1) {
    Singles2 c1;
    std::memcpy(&c1, &lanes.c1, sizeof c1);
    if (k == 0) {
      AddLaneTerms<Singles2, Doubles2>(c1, lanes.trialAt[1][0], lanes.oldAt[1][0]);
    } else if (k != 1) {
      AddTerm<Singles2, Doubles2>(c1, groupTrial[1][j], groupOld[1][j]);
    }
    std::memcpy(&lanes.c1, &c1, sizeof c1);
  }
  if constexpr (group > 2) {
    if (k < 2) {
      AddLaneTerms<Singles4, Doubles4>(lanes.c2, lanes.trialAt[2][k], lanes.oldAt[2][k]);
    } else if (k != 2) {
      AddTerm<Singles4, Doubles4>(lanes.c2, groupTrial[2][j], groupOld[2][j]);
    }
  }
  if constexpr (group > 3) {
    if (k < 3) {
      AddLaneTerms<Singles8, Doubles8>(lanes.c3, lanes.trialAt[3][k], lanes.oldAt[3][k]);
    }
  }
}

// The sums of the group of movers first..first+group-1, the pair energies of
// each block computed while the block before is summed (their vector work runs
// while the sums wait on their roundings).
template <int boundary, int group, void (*sumPlain)(Lanes&, int, int)>
[[gnu::always_inline]] inline void SumGroupBody(Lanes& lanes, const Mover* movers, int firstMover,
                                                int n, float halfBox) {
  for (int m = 1; m < group; ++m) {
    for (int k = 0; k < m; ++k) {
      const Mover &a = movers[m], &b = movers[k];
      const double trialMoved =
          PairPotentialInline(SeparationSquareInline(boundary, a.tx, a.ty, b.tx, b.ty, halfBox));
      const double oldMoved =
          PairPotentialInline(SeparationSquareInline(boundary, a.x, a.y, b.tx, b.ty, halfBox));
      const double trialStill =
          PairPotentialInline(SeparationSquareInline(boundary, a.tx, a.ty, b.x, b.y, halfBox));
      const double oldStill =
          PairPotentialInline(SeparationSquareInline(boundary, a.x, a.y, b.x, b.y, halfBox));
      for (int l = 0; l < (1 << m); ++l) {
        const bool moved = (l >> k) & 1;
        lanes.trialAt[m][k][l] = moved ? trialMoved : trialStill;
        lanes.oldAt[m][k][l] = moved ? oldMoved : oldStill;
      }
    }
  }
  const int lastMover = firstMover + group - 1;
  FillGroup<boundary, group>(1, std::min(n, kGroupBlock), movers, halfBox);
  for (int first = 1; first <= n; first += kGroupBlock) {
    const int last = std::min(n, first + kGroupBlock - 1);
    const int ahead = std::min(n, last + kGroupBlock);
    const bool moverAtoms = last >= firstMover && first <= lastMover;
    if (!moverAtoms && last - first + 1 == kGroupBlock && ahead - last == kGroupBlock) {
      // Each mover's next block is computed beside a slice of this block's
      // sums, so that both fit in the processor's window at once.
      constexpr int slice = kGroupBlock / group;
      for (int m = 0; m < group; ++m) {
        FillMoverBlock<boundary>(m, last + 1, movers[m], halfBox);
        const int to = m == group - 1 ? last : first + (m + 1) * slice - 1;
        sumPlain(lanes, first + m * slice, to);
      }
      continue;
    }
    FillGroup<boundary, group>(last + 1, ahead, movers, halfBox);
    if (!moverAtoms) {
      sumPlain(lanes, first, last);
      continue;
    }
    if (first < firstMover) sumPlain(lanes, first, firstMover - 1);
    for (int j = std::max(first, firstMover); j <= std::min(last, lastMover); ++j) {
      SumMoverAtom<group>(lanes, j - firstMover, j);
    }
    if (lastMover < last) sumPlain(lanes, lastMover + 1, last);
  }
}

using GroupSums = void (*)(Lanes&, const Mover*, int, int, float);

template <int boundary, int group>
void SumGroupPlain(Lanes& lanes, const Mover* movers, int firstMover, int n, float halfBox) {
  SumGroupBody<boundary, group, SumPlainPlain<group>>(lanes, movers, firstMover, n, halfBox);
}

#if defined(__x86_64__) && defined(__GNUC__)
template <int boundary, int group>
__attribute__((target("avx2"))) void SumGroupAvx2(Lanes& lanes, const Mover* movers, int firstMover,
                                                  int n, float halfBox) {
  SumGroupBody<boundary, group, SumPlainAvx2<group>>(lanes, movers, firstMover, n, halfBox);
}

template <int boundary, int group>
__attribute__((target("avx512f,avx512bw,avx512dq,avx512vl,avx512cd"))) void SumGroupAvx512(
    Lanes& lanes, const Mover* movers, int firstMover, int n, float halfBox) {
  SumGroupBody<boundary, group, SumPlainAvx512<group>>(lanes, movers, firstMover, n, halfBox);
}
#endif

#ifdef __EMSCRIPTEN__
// The browser's copy: the energies and sums in wasm SIMD.
template <int boundary, int group>
void SumGroupWeb(Lanes& lanes, const Mover* movers, int firstMover, int n, float halfBox) {
  GroupMover web[kMaxGroup];
  for (int m = 0; m < group; ++m) {
    web[m] = {movers[m].x, movers[m].y, movers[m].tx, movers[m].ty, movers[m].walls};
  }
  float out[kGroupLanes];
  SumGroupLanesWeb(boundary, group, web, firstMover, n, halfBox, out);
  lanes.c0 = out[0];
  for (int l = 0; l < 2; ++l) lanes.c1[l] = out[1 + l];
  for (int l = 0; l < 4; ++l) lanes.c2[l] = out[3 + l];
  for (int l = 0; l < 8; ++l) lanes.c3[l] = out[7 + l];
}
#endif

template <int boundary, int group>
GroupSums ChooseGroupSums(platform::KernelCopy copy) {
#ifdef __EMSCRIPTEN__
  (void)copy;
  return SumGroupWeb<boundary, group>;
#endif
#if defined(__x86_64__) && defined(__GNUC__)
  if (copy == platform::KernelCopy::kAvx512) return SumGroupAvx512<boundary, group>;
  if (copy == platform::KernelCopy::kAvx2) return SumGroupAvx2<boundary, group>;
#endif
  (void)copy;
  return SumGroupPlain<boundary, group>;
}

// The kernels of each boundary condition and group size, in the chosen copy.
struct GroupKernels {
  GroupSums sums[3][kMaxGroup];
};

template <int boundary>
void SetGroupKernels(GroupKernels& k, platform::KernelCopy copy) {
  k.sums[boundary][0] = ChooseGroupSums<boundary, 1>(copy);
  k.sums[boundary][1] = ChooseGroupSums<boundary, 2>(copy);
  k.sums[boundary][2] = ChooseGroupSums<boundary, 3>(copy);
  k.sums[boundary][3] = ChooseGroupSums<boundary, 4>(copy);
}

const GroupKernels& ChosenGroupKernels() {
  static const GroupKernels kernels = [] {
    GroupKernels k{};
    const platform::KernelCopy copy = platform::ChosenKernelCopy();
    SetGroupKernels<0>(k, copy);
    SetGroupKernels<1>(k, copy);
    SetGroupKernels<2>(k, copy);
    return k;
  }();
  return kernels;
}

float LaneChange(const Lanes& lanes, int m, int outcomes) {
  switch (m) {
    case 0:
      return lanes.c0;
    case 1:
      return lanes.c1[outcomes];
    case 2:
      return lanes.c2[outcomes];
    default:
      return lanes.c3[outcomes];
  }
}

bool AcceptedWith(float change, double xi) {
  if (!state.nvtMode) {
    return change < state.demonEnergy &&
           std::isfinite(static_cast<float>(double(state.demonEnergy) - change));
  }
  if (!(state.temperature > 0)) return change <= 0;
  return std::log(xi) < -double(change) / state.temperature;
}

}  // namespace

void MonteCarloSweepInOrder() {
  SimulationState& s = state;
  if (s.adaptiveDisplacement > s.halfBox) s.adaptiveDisplacement = s.halfBox;
  s.displacement = SweepDisplacement();
  const double dr = s.displacement;
  const float side = s.boxSize;
  const int n = s.atomCount;
  const WallEntry& xLow = s.wallTable[kXLowWall];
  const WallEntry& yLow = s.wallTable[kYLowWall];
  const WallEntry& xHigh = s.wallTable[kXHighWall];
  const WallEntry& yHigh = s.wallTable[kYHighWall];
  for (int i = 1; i <= n; ++i) {
    s.movingPos = s.atomPos[i];
    const float x = s.movingPos.x, y = s.movingPos.y;
    float rx, ry;
    do {
      rx = static_cast<float>(2 * Random01() - 1);
      ry = static_cast<float>(2 * Random01() - 1);
    } while (!(double(rx) * rx + double(ry) * ry < 1));
    s.randomStep = {rx, ry};
    const float tx = WrapTrial(static_cast<float>(x + rx * dr), side);
    const float ty = WrapTrial(static_cast<float>(y + ry * dr), side);
    s.trialPos = {tx, ty};

    float change = 0;
    if (s.boundaryCondition <= kSlitPore) {
      change = static_cast<float>(double(yLow.potential(ty)) - yLow.potential(y) +
                                  yHigh.potential(static_cast<float>(double(side) - ty)) -
                                  yHigh.potential(static_cast<float>(double(side) - y)) -
                                  (double(y) - ty) * s.gravity);
    }
    if (s.boundaryCondition == kHardWalls) {
      change = static_cast<float>(double(xLow.potential(tx)) + change - xLow.potential(x) +
                                  xHigh.potential(static_cast<float>(double(side) - tx)) -
                                  xHigh.potential(static_cast<float>(double(side) - x)));
    }
    switch (s.boundaryCondition) {
      case kHardWalls:
        change = AddPairChanges<kHardWalls>(change, i, n, tx, ty, x, y, s.halfBox);
        break;
      case kSlitPore:
        change = AddPairChanges<kSlitPore>(change, i, n, tx, ty, x, y, s.halfBox);
        break;
      default:
        change = AddPairChanges<kPeriodic>(change, i, n, tx, ty, x, y, s.halfBox);
        break;
    }
    s.energyChange = change;

    if (Accepted(change)) {
      if (!s.nvtMode) s.demonEnergy = static_cast<float>(double(s.demonEnergy) - change);
      ++s.acceptedMoves;
      s.atomPos[i] = s.trialPos;
      ReportMove(i);
      if (s.displacementMode == kAdaptedStep) {
        s.adaptiveDisplacement = static_cast<float>(s.adaptiveDisplacement *
                                                    (1 + 0.001 * (1 - double(s.targetAcceptance))));
      }
    } else if (s.displacementMode == kAdaptedStep) {
      s.adaptiveDisplacement =
          static_cast<float>(s.adaptiveDisplacement * (1 - 0.001 * s.targetAcceptance));
    }
    // An acceptance target far outside 0..1 can grow dr past every bound; the
    // next sweep would cut it to half the box anyway.
    if (!std::isfinite(s.adaptiveDisplacement)) s.adaptiveDisplacement = s.halfBox;
    s.blockSum += s.demonEnergy;
  }
  // Its single copy stops at the largest single rather than running to infinity.
  s.blockAverage =
      static_cast<float>(std::min(s.blockSum, double(std::numeric_limits<float>::max())));
}

void MonteCarloSweepGrouped(int groupSize) {
  SimulationState& s = state;
  if (s.adaptiveDisplacement > s.halfBox) s.adaptiveDisplacement = s.halfBox;
  s.displacement = SweepDisplacement();
  const double dr = s.displacement;
  const float side = s.boxSize;
  const int n = s.atomCount;
  const WallEntry& xLow = s.wallTable[kXLowWall];
  const WallEntry& yLow = s.wallTable[kYLowWall];
  const WallEntry& xHigh = s.wallTable[kXHighWall];
  const WallEntry& yHigh = s.wallTable[kYHighWall];
  const int boundary = std::min<int>(s.boundaryCondition, 2);
  groupSize = std::clamp(groupSize, 1, kMaxGroup);
  const GroupKernels& kernels = ChosenGroupKernels();
  Mover movers[kMaxGroup];
  static Lanes lanes;
#ifdef __EMSCRIPTEN__
  StartSweepWeb(boundary, n, s.halfBox);
#endif
  for (int firstMover = 1; firstMover <= n; firstMover += groupSize) {
    const int group = std::min(groupSize, n - firstMover + 1);
    // The draws in the order the movers take them, a decision's own last.
    for (int m = 0; m < group; ++m) {
      Mover& mv = movers[m];
      mv.x = s.atomPos[firstMover + m].x;
      mv.y = s.atomPos[firstMover + m].y;
      do {
        mv.rx = static_cast<float>(2 * Random01() - 1);
        mv.ry = static_cast<float>(2 * Random01() - 1);
      } while (!(double(mv.rx) * mv.rx + double(mv.ry) * mv.ry < 1));
      mv.tx = WrapTrial(static_cast<float>(mv.x + mv.rx * dr), side);
      mv.ty = WrapTrial(static_cast<float>(mv.y + mv.ry * dr), side);
      mv.xi = s.nvtMode ? Random01() : 0;
      const float x = mv.x, y = mv.y, tx = mv.tx, ty = mv.ty;
      float change = 0;
      if (s.boundaryCondition <= 1) {
        change = static_cast<float>(double(yLow.potential(ty)) - yLow.potential(y) +
                                    yHigh.potential(static_cast<float>(double(side) - ty)) -
                                    yHigh.potential(static_cast<float>(double(side) - y)) -
                                    (double(y) - ty) * s.gravity);
      }
      if (s.boundaryCondition == 0) {
        change = static_cast<float>(double(xLow.potential(tx)) + change - xLow.potential(x) +
                                    xHigh.potential(static_cast<float>(double(side) - tx)) -
                                    xHigh.potential(static_cast<float>(double(side) - x)));
      }
      mv.walls = change;
    }
    lanes.c0 = movers[0].walls;
    lanes.c1 = Singles4{} + movers[std::min(1, group - 1)].walls;
    lanes.c2 = Singles4{} + movers[std::min(2, group - 1)].walls;
    lanes.c3 = Singles8{} + movers[std::min(3, group - 1)].walls;
    kernels.sums[boundary][group - 1](lanes, movers, firstMover, n, s.halfBox);

    int outcomes = 0;  // bit m: mover m of the group was accepted
    for (int m = 0; m < group; ++m) {
      const int i = firstMover + m;
      const Mover& mv = movers[m];
      s.movingPos = {mv.x, mv.y};
      s.randomStep = {mv.rx, mv.ry};
      s.trialPos = {mv.tx, mv.ty};
      const float change = LaneChange(lanes, m, outcomes);
      s.energyChange = change;
      if (AcceptedWith(change, mv.xi)) {
        outcomes |= 1 << m;
        if (!s.nvtMode) s.demonEnergy = static_cast<float>(double(s.demonEnergy) - change);
        ++s.acceptedMoves;
        s.atomPos[i] = s.trialPos;
        ReportMove(i);
        if (s.displacementMode == kAdaptedStep) {
          s.adaptiveDisplacement = static_cast<float>(
              s.adaptiveDisplacement * (1 + 0.001 * (1 - double(s.targetAcceptance))));
        }
      } else if (s.displacementMode == kAdaptedStep) {
        s.adaptiveDisplacement =
            static_cast<float>(s.adaptiveDisplacement * (1 - 0.001 * s.targetAcceptance));
      }
      if (!std::isfinite(s.adaptiveDisplacement)) s.adaptiveDisplacement = s.halfBox;
      s.blockSum += s.demonEnergy;
    }
#ifdef __EMSCRIPTEN__
    FinishGroupWeb(outcomes);
#endif
  }
  s.blockAverage =
      static_cast<float>(std::min(s.blockSum, double(std::numeric_limits<float>::max())));
}

void MonteCarloSweep() { MonteCarloSweepGrouped(kMaxGroup); }

}  // namespace partibox
