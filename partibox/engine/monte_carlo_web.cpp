// The browser's Monte Carlo group sums: the movers' pair energies four atoms at
// a time in wasm SIMD, then their single-rounded sums side by side.
#include "partibox/engine/monte_carlo_web.h"

#include <wasm_simd128.h>

#include <algorithm>
#include <cstdint>

#include "partibox/engine/laws.h"
#include "partibox/engine/state.h"

namespace partibox {

namespace {

constexpr int kMaxMovers = 4;
// Atoms whose pair energies are computed one block ahead of the sums, so that
// their vector work runs while the sums wait on their roundings.
constexpr int kBlock = 16;

// Pair energies of each mover's trial and old position with every atom,
// widened to the sums' doubles (static scratch: nothing is allocated while
// running).
double trialEnergy[kMaxMovers][kMaxAtoms + 1];
double oldEnergy[kMaxMovers][kMaxAtoms + 1];

// Both lanes rounded to single, kept in double. The empty asm keeps the
// compiler from taking the two conversions apart into one per lane.
inline v128_t RoundToSingle(v128_t v) {
  v128_t single = wasm_f32x4_demote_f64x2_zero(v);
  __asm__("" : "+r"(single));
  return wasm_f64x2_promote_low_f32x4(single);
}

// u of four squared distances (singles) as PairPotentialInline gives it,
// stored widened at out[0..3].
inline void StoreEnergies(v128_t s, double* out) {
  const v128_t one = wasm_f64x2_splat(1.0);
  v128_t lo = wasm_f64x2_promote_low_f32x4(s);
  v128_t hi = wasm_f64x2_promote_low_f32x4(wasm_i32x4_shuffle(s, s, 2, 3, 2, 3));
  lo = wasm_f64x2_div(one, wasm_f64x2_mul(lo, lo));
  hi = wasm_f64x2_div(one, wasm_f64x2_mul(hi, hi));
  v128_t held = wasm_i32x4_shuffle(wasm_f32x4_demote_f64x2_zero(lo),
                                   wasm_f32x4_demote_f64x2_zero(hi), 0, 1, 4, 5);
  held = wasm_u32x4_min(held, wasm_i32x4_splat(static_cast<int32_t>(kMaxFiniteSingleBits)));
  lo = wasm_f64x2_promote_low_f32x4(held);
  hi = wasm_f64x2_promote_low_f32x4(wasm_i32x4_shuffle(held, held, 2, 3, 2, 3));
  wasm_v128_store(out, RoundToSingle(wasm_f64x2_sub(wasm_f64x2_mul(lo, lo), lo)));
  wasm_v128_store(out + 2, RoundToSingle(wasm_f64x2_sub(wasm_f64x2_mul(hi, hi), hi)));
}

// The nearest image in singles. With h = halfBox and a = |dx| (dx itself is
// the single that MinImageSquareInline takes), it computes m = h - |h - a| in
// double. For a in [h * 2^-28, h], h - a is exact in double (the exponents
// differ by 28 at most), so m = a. For a in [h, 2h], a - h and 2h - a are
// exact in single (Sterbenz), so m = 2h - a, a single. Then m * m rounded once
// to single is the single product, and the sum of two such squares rounded
// through double is the single sum. min(a, 2h - a) picks the right form:
// below h, 2h - a rounds to h or more. The bits of every a go into the
// running least and most (a, being positive, orders as its bits do); a chunk
// with one outside those ranges (a zero or tiny separation, an atom a cell or
// more away, NaN) takes the exact double form instead.
struct PeriodicImages {
  v128_t twoHalf;   // 2h, a single
  v128_t lowBits;   // the bits of h * 2^-28
  v128_t highBits;  // the bits of 2h
};

inline v128_t PeriodicSquares(v128_t px, v128_t py, v128_t xs, v128_t ys, const PeriodicImages& c,
                              v128_t& least, v128_t& most) {
  const v128_t ax = wasm_f32x4_abs(wasm_f32x4_sub(px, xs));
  const v128_t ay = wasm_f32x4_abs(wasm_f32x4_sub(py, ys));
  least = wasm_i32x4_min(least, wasm_i32x4_min(ax, ay));
  most = wasm_i32x4_max(most, wasm_i32x4_max(ax, ay));
  const v128_t mx = wasm_f32x4_pmin(ax, wasm_f32x4_sub(c.twoHalf, ax));
  const v128_t my = wasm_f32x4_pmin(ay, wasm_f32x4_sub(c.twoHalf, ay));
  return wasm_f32x4_add(wasm_f32x4_mul(mx, mx), wasm_f32x4_mul(my, my));
}

// Whether a chunk's least and most bits leave the single forms' ranges.
inline bool Outside(v128_t least, v128_t most, const PeriodicImages& c) {
  return wasm_v128_any_true(
      wasm_v128_or(wasm_i32x4_lt(least, c.lowBits), wasm_i32x4_gt(most, c.highBits)));
}

// The movers' pair energies with the atoms first..last, one at a time.
template <int boundary, int group>
void FillExact(const GroupMover* movers, int first, int last, float halfBox) {
  const Vec2* pos = state.atomPos;
  for (int j = first; j <= last; ++j) {
    for (int m = 0; m < group; ++m) {
      const GroupMover& mv = movers[m];
      trialEnergy[m][j] = PairPotentialInline(
          SeparationSquareInline(boundary, mv.tx, mv.ty, pos[j].x, pos[j].y, halfBox));
      oldEnergy[m][j] = PairPotentialInline(
          SeparationSquareInline(boundary, mv.x, mv.y, pos[j].x, pos[j].y, halfBox));
    }
  }
}

// The movers' coordinates in every lane, for the periodic cell's single forms.
template <int group>
struct MoverLanes {
  v128_t tx[group], ty[group], x[group], y[group];
};

// The movers' pair energies with the four atoms from j on, in singles where
// that is exact, else one at a time.
template <int boundary, int group>
[[gnu::always_inline]] inline void FillFour(const GroupMover* movers, int j, float halfBox,
                                            const MoverLanes<group>& ml,
                                            const PeriodicImages& images) {
  const Vec2* pos = state.atomPos;
  const v128_t a = wasm_v128_load(&pos[j]), b = wasm_v128_load(&pos[j + 2]);
  const v128_t xs = wasm_i32x4_shuffle(a, b, 0, 2, 4, 6);
  const v128_t ys = wasm_i32x4_shuffle(a, b, 1, 3, 5, 7);
  v128_t least = images.highBits, most = images.lowBits;
  v128_t sTrial[group], sOld[group];
  for (int m = 0; m < group; ++m) {
    sTrial[m] = PeriodicSquares(ml.tx[m], ml.ty[m], xs, ys, images, least, most);
    sOld[m] = PeriodicSquares(ml.x[m], ml.y[m], xs, ys, images, least, most);
  }
  if (Outside(least, most, images)) {
    FillExact<boundary, group>(movers, j, j + 3, halfBox);
    return;
  }
  for (int m = 0; m < group; ++m) {
    StoreEnergies(sTrial[m], &trialEnergy[m][j]);
    StoreEnergies(sOld[m], &oldEnergy[m][j]);
  }
}

// The movers' pair energies with the atoms first..last; in a periodic cell
// four atoms at a time where the single forms hold (images not null).
template <int boundary, int group>
void Fill(const GroupMover* movers, int first, int last, float halfBox,
          const PeriodicImages* images, const MoverLanes<group>& ml) {
  int j = first;
  if (boundary == kPeriodic && images != nullptr) {
    for (; j + 3 <= last; j += 4) FillFour<boundary, group>(movers, j, halfBox, ml, *images);
  }
  FillExact<boundary, group>(movers, j, last, halfBox);
}

// One term of a chain: (trial + change) - old, rounded to single.
inline double Term(double change, double trial, double old) {
  return static_cast<float>(trial + change - old);
}

inline v128_t Term(v128_t change, const double* trial, const double* old) {
  return RoundToSingle(wasm_f64x2_sub(wasm_f64x2_add(wasm_v128_load64_splat(trial), change),
                                      wasm_v128_load64_splat(old)));
}

// The sums of a group: before the movers' atoms each mover has one chain (its
// lanes agree there), after them a lane for each outcome of the earlier
// movers, mover 0's in lanes[0] and the others' two to a vector.
template <int group>
struct Sums {
  double chain[kMaxMovers];
  double lane0;
  v128_t lanes[7];  // mover 1: [0]; mover 2: [1], [2]; mover 3: [3]..[6]
};

template <int group>
[[gnu::always_inline]] inline void SumChains(Sums<group>& s, int first, int last) {
  double c0 = s.chain[0], c1 = s.chain[1], c2 = s.chain[2], c3 = s.chain[3];
  for (int j = first; j <= last; ++j) {
    c0 = Term(c0, trialEnergy[0][j], oldEnergy[0][j]);
    if constexpr (group > 1) c1 = Term(c1, trialEnergy[1][j], oldEnergy[1][j]);
    if constexpr (group > 2) c2 = Term(c2, trialEnergy[2][j], oldEnergy[2][j]);
    if constexpr (group > 3) c3 = Term(c3, trialEnergy[3][j], oldEnergy[3][j]);
  }
  s.chain[0] = c0;
  s.chain[1] = c1;
  s.chain[2] = c2;
  s.chain[3] = c3;
}

template <int group>
[[gnu::always_inline]] inline void SumLanes(Sums<group>& s, int first, int last) {
  double c0 = s.lane0;
  v128_t v[7];
  for (int k = 0; k < 7; ++k) v[k] = s.lanes[k];
  for (int j = first; j <= last; ++j) {
    c0 = Term(c0, trialEnergy[0][j], oldEnergy[0][j]);
    if constexpr (group > 1) v[0] = Term(v[0], &trialEnergy[1][j], &oldEnergy[1][j]);
    if constexpr (group > 2) {
      v[1] = Term(v[1], &trialEnergy[2][j], &oldEnergy[2][j]);
      v[2] = Term(v[2], &trialEnergy[2][j], &oldEnergy[2][j]);
    }
    if constexpr (group > 3) {
      for (int k = 3; k < 7; ++k) v[k] = Term(v[k], &trialEnergy[3][j], &oldEnergy[3][j]);
    }
  }
  s.lane0 = c0;
  for (int k = 0; k < 7; ++k) s.lanes[k] = v[k];
}

// Pair energies of mover m with an earlier mover k's atom, in each place of both.
struct MoverPair {
  double trialMoved, oldMoved, trialStill, oldStill;
};

// The movers' own atoms firstMover..lastMover of first..last, one lane at a
// time: mover k skips its own atom, the earlier movers take its old position,
// the later ones its trial or old position by lane.
template <int group>
void SumMoverAtoms(Sums<group>& s, const MoverPair (&pairs)[kMaxMovers][kMaxMovers], int firstMover,
                   int first, int last) {
  float lanes[kGroupLanes];
  if (first <= firstMover) {
    // The chains part here: every lane of a mover starts from its chain.
    for (int m = 0; m < group; ++m) std::fill_n(lanes + (1 << m) - 1, 1 << m, s.chain[m]);
  } else {
    lanes[0] = static_cast<float>(s.lane0);
    for (int k = 0; k < 7; ++k) {
      lanes[1 + 2 * k] = static_cast<float>(wasm_f64x2_extract_lane(s.lanes[k], 0));
      lanes[2 + 2 * k] = static_cast<float>(wasm_f64x2_extract_lane(s.lanes[k], 1));
    }
  }
  const int lastMover = firstMover + group - 1;
  for (int j = std::max(first, firstMover); j <= std::min(last, lastMover); ++j) {
    const int k = j - firstMover;
    for (int m = 0; m < group; ++m) {
      if (m == k) continue;
      float* lane = lanes + (1 << m) - 1;
      for (int l = 0; l < (1 << m); ++l) {
        double trial = trialEnergy[m][j], old = oldEnergy[m][j];
        if (k < m) {
          const bool moved = (l >> k) & 1;
          trial = moved ? pairs[m][k].trialMoved : pairs[m][k].trialStill;
          old = moved ? pairs[m][k].oldMoved : pairs[m][k].oldStill;
        }
        lane[l] = static_cast<float>(trial + lane[l] - old);
      }
    }
  }
  s.lane0 = lanes[0];
  for (int k = 0; k < 7; ++k) s.lanes[k] = wasm_f64x2_make(lanes[1 + 2 * k], lanes[2 + 2 * k]);
}

template <int boundary, int group>
void SumGroup(const GroupMover* movers, int firstMover, int n, float halfBox,
              float out[kGroupLanes]) {
  MoverPair pairs[kMaxMovers][kMaxMovers];
  for (int m = 1; m < group; ++m) {
    for (int k = 0; k < m; ++k) {
      const GroupMover &a = movers[m], &b = movers[k];
      pairs[m][k] = {
          PairPotentialInline(SeparationSquareInline(boundary, a.tx, a.ty, b.tx, b.ty, halfBox)),
          PairPotentialInline(SeparationSquareInline(boundary, a.x, a.y, b.tx, b.ty, halfBox)),
          PairPotentialInline(SeparationSquareInline(boundary, a.tx, a.ty, b.x, b.y, halfBox)),
          PairPotentialInline(SeparationSquareInline(boundary, a.x, a.y, b.x, b.y, halfBox))};
    }
  }
  // The single forms hold for a cell whose half side and its double are normal singles.
  PeriodicImages images;
  const PeriodicImages* fast = nullptr;
  if (boundary == kPeriodic && halfBox >= 0x1p-100f && halfBox <= 0x1p100f) {
    const float twoHalf = 2 * halfBox, low = halfBox * 0x1p-28f;
    const uint32_t lowBits = __builtin_bit_cast(uint32_t, low);
    images = {wasm_f32x4_splat(twoHalf), wasm_i32x4_splat(static_cast<int32_t>(lowBits)),
              wasm_i32x4_splat(static_cast<int32_t>(__builtin_bit_cast(uint32_t, twoHalf)))};
    fast = &images;
  }
  MoverLanes<group> ml;
  for (int m = 0; m < group; ++m) {
    ml.tx[m] = wasm_f32x4_splat(movers[m].tx);
    ml.ty[m] = wasm_f32x4_splat(movers[m].ty);
    ml.x[m] = wasm_f32x4_splat(movers[m].x);
    ml.y[m] = wasm_f32x4_splat(movers[m].y);
  }
  Sums<group> s{};
  for (int m = 0; m < group; ++m) s.chain[m] = movers[m].walls;
  const int lastMover = firstMover + group - 1;
  Fill<boundary, group>(movers, 1, std::min(n, kBlock), halfBox, fast, ml);
  for (int first = 1; first <= n; first += kBlock) {
    const int last = std::min(n, first + kBlock - 1);
    const bool chains = last<firstMover, lanes = first> lastMover;
    if (fast != nullptr && last + kBlock <= n && (chains || lanes)) {
      // The next block's energies four atoms at a time, each beside four of
      // this block's sums, so that both fit in the processor's window at once.
      for (int j = first; j <= last; j += 4) {
        FillFour<boundary, group>(movers, j + kBlock, halfBox, ml, *fast);
        if (chains) {
          SumChains<group>(s, j, j + 3);
        } else {
          SumLanes<group>(s, j, j + 3);
        }
      }
      continue;
    }
    if (last < n) {
      Fill<boundary, group>(movers, last + 1, std::min(n, last + kBlock), halfBox, fast, ml);
    }
    if (chains) {
      SumChains<group>(s, first, last);
    } else if (lanes) {
      SumLanes<group>(s, first, last);
    } else {
      if (first < firstMover) SumChains<group>(s, first, firstMover - 1);
      SumMoverAtoms<group>(s, pairs, firstMover, first, last);
      if (lastMover < last) SumLanes<group>(s, lastMover + 1, last);
    }
  }
  out[0] = static_cast<float>(s.lane0);
  for (int k = 0; k < 7; ++k) {
    out[1 + 2 * k] = static_cast<float>(wasm_f64x2_extract_lane(s.lanes[k], 0));
    out[2 + 2 * k] = static_cast<float>(wasm_f64x2_extract_lane(s.lanes[k], 1));
  }
}

template <int boundary>
void SumGroupOf(int group, const GroupMover* movers, int firstMover, int n, float halfBox,
                float out[kGroupLanes]) {
  switch (group) {
    case 1:
      return SumGroup<boundary, 1>(movers, firstMover, n, halfBox, out);
    case 2:
      return SumGroup<boundary, 2>(movers, firstMover, n, halfBox, out);
    case 3:
      return SumGroup<boundary, 3>(movers, firstMover, n, halfBox, out);
    default:
      return SumGroup<boundary, 4>(movers, firstMover, n, halfBox, out);
  }
}

}  // namespace

void SumGroupLanesWeb(int boundary, int group, const GroupMover* movers, int firstMover, int n,
                      float halfBox, float lanes[kGroupLanes]) {
  switch (boundary) {
    case kHardWalls:
      return SumGroupOf<kHardWalls>(group, movers, firstMover, n, halfBox, lanes);
    case kSlitPore:
      return SumGroupOf<kSlitPore>(group, movers, firstMover, n, halfBox, lanes);
    default:
      return SumGroupOf<kPeriodic>(group, movers, firstMover, n, halfBox, lanes);
  }
}

}  // namespace partibox
