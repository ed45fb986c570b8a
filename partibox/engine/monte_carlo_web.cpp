// The browser's Monte Carlo group sums: the movers' trial pair energies four
// atoms at a time in wasm SIMD, their old ones kept from move to move, and
// their single-rounded sums side by side.
#include "partibox/engine/monte_carlo_web.h"

#include <wasm_simd128.h>

#include <algorithm>
#include <cstdint>
#include <cstring>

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

// The pair energies of the present configuration (a pair's energy has the same
// bits either way round), kept from sweep to sweep: a mover's old energies are
// read, not computed, and an accepted move writes its trial energies into its
// row and column. They are kept in tiles of 4 x 4 atoms, 64 bytes each, so that
// a group's rows are one stream and its columns one tile a row of tiles. A
// sweep first compares the positions, the count, the cell and its boundary
// with those the energies were computed for, and computes again what changed.
// 4 MB.
constexpr int kTile = 4;  // atoms a side of a tile
constexpr int kTiles = (kMaxAtoms + kTile - 1) / kTile;
alignas(64) float pairTiles[kTiles * kTiles][kTile][kTile];
// The energies of atom i with the atoms of tile column J at Row(i)[J * 16], four side by side.
inline float* Row(int i) { return pairTiles[(i - 1) / kTile * kTiles][(i - 1) % kTile]; }
inline float& Kept(int i, int j) {
  return pairTiles[(i - 1) / kTile * kTiles + (j - 1) / kTile][(i - 1) % kTile][(j - 1) % kTile];
}
constexpr int kTileFloats = kTile * kTile;
// What the kept energies were computed for.
struct KeptFor {
  bool valid = false;
  int n = 0, boundary = 0;
  uint32_t halfBoxBits = 0;
  Vec2 pos[kMaxAtoms + 1];
};
KeptFor kept;

// Both lanes rounded to single, kept in double. The empty asm keeps the
// compiler from taking the two conversions apart into one per lane.
inline v128_t RoundToSingle(v128_t v) {
  v128_t single = wasm_f32x4_demote_f64x2_zero(v);
  __asm__("" : "+r"(single));
  return wasm_f64x2_promote_low_f32x4(single);
}

// u of four squared distances (singles) as PairPotentialInline gives it,
// widened: the first two in lo, the others in hi.
inline void Energies(v128_t s, v128_t& lo, v128_t& hi) {
  const v128_t one = wasm_f64x2_splat(1.0);
  lo = wasm_f64x2_promote_low_f32x4(s);
  hi = wasm_f64x2_promote_low_f32x4(wasm_i32x4_shuffle(s, s, 2, 3, 2, 3));
  lo = wasm_f64x2_div(one, wasm_f64x2_mul(lo, lo));
  hi = wasm_f64x2_div(one, wasm_f64x2_mul(hi, hi));
  v128_t held = wasm_i32x4_shuffle(wasm_f32x4_demote_f64x2_zero(lo),
                                   wasm_f32x4_demote_f64x2_zero(hi), 0, 1, 4, 5);
  held = wasm_u32x4_min(held, wasm_i32x4_splat(static_cast<int32_t>(kMaxFiniteSingleBits)));
  lo = wasm_f64x2_promote_low_f32x4(held);
  hi = wasm_f64x2_promote_low_f32x4(wasm_i32x4_shuffle(held, held, 2, 3, 2, 3));
  lo = RoundToSingle(wasm_f64x2_sub(wasm_f64x2_mul(lo, lo), lo));
  hi = RoundToSingle(wasm_f64x2_sub(wasm_f64x2_mul(hi, hi), hi));
}

// The nearest image in singles, four lanes of PeriodicSquareSingles. With
// h = halfBox and a = |dx| (dx itself is the single that MinImageSquareInline
// takes), the double form computes m = h - |h - a|. For a in [h * 2^-28, h],
// h - a is exact in double (the exponents differ by 28 at most), so m = a. For
// a in [h, 2h], a - h and 2h - a are exact in single (Sterbenz), so m = 2h - a,
// a single. Then m * m rounded once to single is the single product, and the
// sum of two such squares rounded through double is the single sum.
// min(a, 2h - a) picks the right form: below h, 2h - a rounds to h or more.
// The bits of every a go into the running least and most (a, being positive,
// orders as its bits do); a chunk with one outside those ranges takes the
// exact double form instead.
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

// The movers' trial pair energies with the atoms first..last, one at a time,
// and their kept old ones.
template <int boundary, int group>
void FillExact(const GroupMover* movers, int firstMover, int first, int last, float halfBox) {
  const Vec2* pos = state.atomPos;
  for (int j = first; j <= last; ++j) {
    for (int m = 0; m < group; ++m) {
      const GroupMover& mv = movers[m];
      trialEnergy[m][j] = PairPotentialInline(
          SeparationSquareInline(boundary, mv.tx, mv.ty, pos[j].x, pos[j].y, halfBox));
      oldEnergy[m][j] = Kept(firstMover + m, j);
    }
  }
}

// Atom i's pair energies with the atoms 1..n (static scratch, room for a last tile).
float rowEnergy[kTiles * kTile + 1];

// Atom i's pair energies with the atoms 1..n into its row of tiles, and into
// its column too when column; in a periodic cell four at a time where the
// single forms hold (images not null).
template <int boundary>
void ComputeRow(int i, int n, float halfBox, const PeriodicImages* images, bool column) {
  const Vec2* pos = state.atomPos;
  const float x = pos[i].x, y = pos[i].y;
  float* row = rowEnergy;
  int j = 1;
  if (boundary == kPeriodic && images != nullptr) {
    const v128_t px = wasm_f32x4_splat(x), py = wasm_f32x4_splat(y);
    for (; j + 3 <= n; j += 4) {
      const v128_t a = wasm_v128_load(&pos[j]), b = wasm_v128_load(&pos[j + 2]);
      v128_t least = images->highBits, most = images->lowBits;
      const v128_t s = PeriodicSquares(px, py, wasm_i32x4_shuffle(a, b, 0, 2, 4, 6),
                                       wasm_i32x4_shuffle(a, b, 1, 3, 5, 7), *images, least, most);
      if (Outside(least, most, *images)) {
        for (int k = j; k < j + 4; ++k) {
          row[k] = PairPotentialInline(
              SeparationSquareInline(boundary, x, y, pos[k].x, pos[k].y, halfBox));
        }
        continue;
      }
      v128_t lo, hi;
      Energies(s, lo, hi);
      wasm_v128_store(row + j, wasm_i32x4_shuffle(wasm_f32x4_demote_f64x2_zero(lo),
                                                  wasm_f32x4_demote_f64x2_zero(hi), 0, 1, 4, 5));
    }
  }
  for (; j <= n; ++j) {
    row[j] =
        PairPotentialInline(SeparationSquareInline(boundary, x, y, pos[j].x, pos[j].y, halfBox));
  }
  float* tiles = Row(i);
  for (int t = 0; t * kTile < n; ++t) {
    std::memcpy(tiles + t * kTileFloats, row + 1 + t * kTile, sizeof(float) * kTile);
  }
  if (column) {
    for (j = 1; j <= n; ++j) Kept(j, i) = row[j];
  }
}

// The single forms of a periodic cell, where its half side and its double are
// normal singles (else null).
const PeriodicImages* ImagesOf(int boundary, float halfBox, PeriodicImages& images) {
  if (boundary != kPeriodic || !(halfBox >= 0x1p-100f && halfBox <= 0x1p100f)) return nullptr;
  const float twoHalf = 2 * halfBox, low = halfBox * 0x1p-28f;
  const uint32_t lowBits = __builtin_bit_cast(uint32_t, low);
  images = {wasm_f32x4_splat(twoHalf), wasm_i32x4_splat(static_cast<int32_t>(lowBits)),
            wasm_i32x4_splat(static_cast<int32_t>(__builtin_bit_cast(uint32_t, twoHalf)))};
  return &images;
}

// Brings the kept pair energies up to the present configuration: the rows and
// columns of the atoms that moved, or all of them when more did, or the count,
// the cell or its boundary changed.
template <int boundary>
void KeepUp(int n, float halfBox) {
  PeriodicImages images;
  const PeriodicImages* fast = ImagesOf(boundary, halfBox, images);
  const uint32_t halfBoxBits = __builtin_bit_cast(uint32_t, halfBox);
  bool all =
      !kept.valid || kept.n != n || kept.boundary != boundary || kept.halfBoxBits != halfBoxBits;
  static int moved[kMaxAtoms];
  int count = 0;
  for (int i = 1; i <= n && !all; ++i) {
    if (std::memcmp(&kept.pos[i], &state.atomPos[i], sizeof(Vec2)) == 0) continue;
    if (count == n / 8) all = true;
    moved[count++] = i;
  }
  if (all) {
    for (int i = 1; i <= n; ++i) ComputeRow<boundary>(i, n, halfBox, fast, false);
  } else {
    for (int c = 0; c < count; ++c) ComputeRow<boundary>(moved[c], n, halfBox, fast, true);
  }
  std::memcpy(kept.pos + 1, state.atomPos + 1, n * sizeof(Vec2));
  kept.valid = true;
  kept.n = n;
  kept.boundary = boundary;
  kept.halfBoxBits = halfBoxBits;
}

// The movers' trial coordinates in every lane, for the periodic cell's single
// forms, and their rows of kept energies.
template <int group>
struct MoverLanes {
  v128_t tx[group], ty[group];
  const float* rows[group];
};

// The movers' trial pair energies with the four atoms from j on (one tile
// column), in singles where that is exact, else one at a time, and their old ones.
template <int boundary, int group>
[[gnu::always_inline]] inline void FillFour(const GroupMover* movers, int firstMover, int j,
                                            float halfBox, const MoverLanes<group>& ml,
                                            const PeriodicImages& images) {
  const Vec2* pos = state.atomPos;
  const v128_t a = wasm_v128_load(&pos[j]), b = wasm_v128_load(&pos[j + 2]);
  const v128_t xs = wasm_i32x4_shuffle(a, b, 0, 2, 4, 6);
  const v128_t ys = wasm_i32x4_shuffle(a, b, 1, 3, 5, 7);
  v128_t least = images.highBits, most = images.lowBits;
  v128_t sTrial[group];
  for (int m = 0; m < group; ++m) {
    sTrial[m] = PeriodicSquares(ml.tx[m], ml.ty[m], xs, ys, images, least, most);
  }
  if (Outside(least, most, images)) {
    FillExact<boundary, group>(movers, firstMover, j, j + 3, halfBox);
    return;
  }
  for (int m = 0; m < group; ++m) {
    v128_t lo, hi;
    Energies(sTrial[m], lo, hi);
    wasm_v128_store(&trialEnergy[m][j], lo);
    wasm_v128_store(&trialEnergy[m][j + 2], hi);
    const v128_t old = wasm_v128_load(ml.rows[m] + (j - 1) / kTile * kTileFloats);
    wasm_v128_store(&oldEnergy[m][j], wasm_f64x2_promote_low_f32x4(old));
    wasm_v128_store(&oldEnergy[m][j + 2],
                    wasm_f64x2_promote_low_f32x4(wasm_i32x4_shuffle(old, old, 2, 3, 2, 3)));
  }
}

// The movers' trial and old pair energies with the atoms first..last; in a
// periodic cell four atoms at a time where the single forms hold (images not null).
template <int boundary, int group>
void Fill(const GroupMover* movers, int firstMover, int first, int last, float halfBox,
          const PeriodicImages* images, const MoverLanes<group>& ml) {
  int j = first;
  if (boundary == kPeriodic && images != nullptr) {
    for (; j + 3 <= last; j += 4) {
      FillFour<boundary, group>(movers, firstMover, j, halfBox, ml, *images);
    }
  }
  FillExact<boundary, group>(movers, firstMover, j, last, halfBox);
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

// The last summed group, for the kept energies after its decisions.
struct SummedGroup {
  int firstMover = 0, group = 0;
  MoverPair pairs[kMaxMovers][kMaxMovers];
};
SummedGroup summed;

template <int boundary, int group>
void SumGroup(const GroupMover* movers, int firstMover, int n, float halfBox,
              float out[kGroupLanes]) {
  MoverPair(&pairs)[kMaxMovers][kMaxMovers] = summed.pairs;
  summed.firstMover = firstMover;
  summed.group = group;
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
  PeriodicImages images;
  const PeriodicImages* fast = ImagesOf(boundary, halfBox, images);
  MoverLanes<group> ml;
  for (int m = 0; m < group; ++m) {
    ml.tx[m] = wasm_f32x4_splat(movers[m].tx);
    ml.ty[m] = wasm_f32x4_splat(movers[m].ty);
    ml.rows[m] = Row(firstMover + m);
  }
  Sums<group> s{};
  for (int m = 0; m < group; ++m) s.chain[m] = movers[m].walls;
  const int lastMover = firstMover + group - 1;
  Fill<boundary, group>(movers, firstMover, 1, std::min(n, kBlock), halfBox, fast, ml);
  for (int first = 1; first <= n; first += kBlock) {
    const int last = std::min(n, first + kBlock - 1);
    const bool chains = last<firstMover, lanes = first> lastMover;
    if (fast != nullptr && last + kBlock <= n && (chains || lanes)) {
      // The next block's energies four atoms at a time, each beside four of
      // this block's sums, so that both fit in the processor's window at once.
      for (int j = first; j <= last; j += 4) {
        FillFour<boundary, group>(movers, firstMover, j + kBlock, halfBox, ml, *fast);
        if (chains) {
          SumChains<group>(s, j, j + 3);
        } else {
          SumLanes<group>(s, j, j + 3);
        }
      }
      continue;
    }
    if (last < n) {
      Fill<boundary, group>(movers, firstMover, last + 1, std::min(n, last + kBlock), halfBox, fast,
                            ml);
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

void StartSweepWeb(int boundary, int n, float halfBox) {
  switch (boundary) {
    case kHardWalls:
      return KeepUp<kHardWalls>(n, halfBox);
    case kSlitPore:
      return KeepUp<kSlitPore>(n, halfBox);
    default:
      return KeepUp<kPeriodic>(n, halfBox);
  }
}

void FinishGroupWeb(int outcomes) {
  if (outcomes == 0) return;
  const int first = summed.firstMover, group = summed.group, n = kept.n;
  for (int m = 0; m < group; ++m) {
    if (!((outcomes >> m) & 1)) continue;
    const int i = first + m;
    float* row = Row(i);
    float* column = &pairTiles[(i - 1) / kTile][0][(i - 1) % kTile];
    const double* trial = trialEnergy[m];
    int t = 0;
    for (; (t + 1) * kTile <= n; ++t) {
      const v128_t u = wasm_i32x4_shuffle(
          wasm_f32x4_demote_f64x2_zero(wasm_v128_load(trial + t * kTile + 1)),
          wasm_f32x4_demote_f64x2_zero(wasm_v128_load(trial + t * kTile + 3)), 0, 1, 4, 5);
      wasm_v128_store(row + t * kTileFloats, u);
      float* c = column + t * kTiles * kTileFloats;
      wasm_v128_store32_lane(c, u, 0);
      wasm_v128_store32_lane(c + kTile, u, 1);
      wasm_v128_store32_lane(c + 2 * kTile, u, 2);
      wasm_v128_store32_lane(c + 3 * kTile, u, 3);
    }
    for (int j = t * kTile + 1; j <= n; ++j) Kept(i, j) = Kept(j, i) = static_cast<float>(trial[j]);
    kept.pos[i] = state.atomPos[i];
  }
  // The trial energies took the other movers at their old places.
  for (int m = 1; m < group; ++m) {
    for (int k = 0; k < m; ++k) {
      const MoverPair& p = summed.pairs[m][k];
      const bool movedM = (outcomes >> m) & 1, movedK = (outcomes >> k) & 1;
      const double u =
          movedM ? (movedK ? p.trialMoved : p.trialStill) : (movedK ? p.oldMoved : p.oldStill);
      Kept(first + m, first + k) = Kept(first + k, first + m) = static_cast<float>(u);
    }
  }
}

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
