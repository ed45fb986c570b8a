// Lattice operations: flip all, seeds, boundary inversion, renormalisation
// and expansion with their "once more" prompt.
#include <algorithm>
#include <string>
#include <vector>

#include "tests/spinlat/support.h"

namespace {

using spinlat::Spin;
using spinlat::state;
using spinlat::view;
using spinlat_test::SetUpLattice;

void FillAll(int value) {
  for (int x = -1; x <= spinlat::kMaxEdge; ++x) {
    for (int y = -1; y <= spinlat::kMaxEdge; ++y) Spin(x, y) = static_cast<int8_t>(value);
  }
}

void PushKeys(const std::string& keys) {
  for (char k : keys) platform::PushKey(static_cast<unsigned char>(k));
}

TEST(SpinlatOperations, FlipAllTwiceRestoresWithGhosts) {
  SetUpLattice(20, 2, 2.0f, 0.0f);
  spinlat_test::FillRandomInterior();
  const auto before = state;
  spinlat::FlipAllSpins();
  for (int i = 0; i < 20; ++i) {
    EXPECT_EQ(Spin(i, 3), -before.spin[i + 1][4]);
    EXPECT_EQ(Spin(-1, i), Spin(19, i));
    EXPECT_EQ(Spin(i, 20), Spin(i, 0));
  }
  EXPECT_EQ(spinlat_test::CellColour(4, 5), Spin(4, 5) == 1 ? 1 : 14);
  spinlat::FlipAllSpins();
  for (int x = -1; x <= 20; ++x) {
    for (int y = -1; y <= 20; ++y)
      ASSERT_EQ(Spin(x, y), before.spin[x + 1][y + 1]) << x << "," << y;
  }
}

TEST(SpinlatOperations, SeedSquares) {
  struct Case {
    int edge;
    bool large;
    int lo, hi;
  } cases[] = {{78, false, 31, 46}, {81, false, 32, 48}, {248, false, 99, 148},
               {78, true, 19, 58},  {81, true, 20, 60},  {248, true, 62, 186}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.edge << (c.large ? " large" : " small"));
    SetUpLattice(c.edge, 2, 2.0f, 0.0f);
    FillAll(1);
    spinlat::FlipSeed(c.large);
    int flipped = 0;
    for (int x = -1; x <= c.edge; ++x) {
      for (int y = -1; y <= c.edge; ++y) {
        const bool inside = x >= c.lo && x <= c.hi && y >= c.lo && y <= c.hi;
        ASSERT_EQ(Spin(x, y), inside ? -1 : 1) << x << "," << y;
        flipped += inside;
      }
    }
    EXPECT_EQ(flipped, (c.hi - c.lo + 1) * (c.hi - c.lo + 1));
  }
  // Small lattices: the large seed of L = 3 is the whole lattice, ghosts follow.
  SetUpLattice(3, 2, 2.0f, 0.0f);
  FillAll(1);
  spinlat::FlipSeed(true);
  EXPECT_EQ(Spin(2, 2), -1);
  EXPECT_EQ(Spin(-1, 0), -1);
  EXPECT_EQ(Spin(0, 3), -1);
}

TEST(SpinlatOperations, InvertBoundaryPerCode) {
  struct Case {
    int code;
    bool columns, rows;
  } cases[] = {{0, true, true}, {1, false, true}, {2, false, false}};
  const int L = 9;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.code);
    SetUpLattice(L, c.code, 2.0f, 0.0f);
    spinlat_test::FillRandomInterior();
    for (int i = -1; i <= L; ++i) {  // an interface-like ring with one 0
      Spin(i, -1) = 1, Spin(i, L) = -1;
      if (c.code == 0) Spin(-1, i) = Spin(L, i) = i < L / 2 ? 1 : -1;
    }
    if (c.code == 0) Spin(-1, L / 2) = 0;
    const auto before = state;
    spinlat::InvertBoundary();
    for (int x = -1; x <= L; ++x) {
      for (int y = -1; y <= L; ++y) {
        const bool ghostColumn = x == -1 || x == L;
        const bool ghostRow = (y == -1 || y == L) && !ghostColumn;
        const bool inverted = (ghostColumn && c.columns) || (ghostRow && c.rows);
        const int old = before.spin[x + 1][y + 1];
        ASSERT_EQ(Spin(x, y), inverted ? -old : old) << x << "," << y;
      }
    }
  }
}

// Majority of the 3 x 3 block of the old lattice at (bx, by).
int Majority(const spinlat::LatticeState& old, int bx, int by) {
  int sum = 0;
  for (int i = 3 * bx; i <= 3 * bx + 2; ++i) {
    for (int j = 3 * by; j <= 3 * by + 2; ++j) sum += old.spin[i + 1][j + 1];
  }
  return sum > 0 ? 1 : -1;
}

TEST(SpinlatOperations, RenormaliseByBlockMajority) {
  struct Case {
    int edge;
    std::string keys;  // answers to "once more"; the last ends the prompt
    int finalEdge;
  } cases[] = {{81, "x", 27},   {81, "rx", 9}, {81, "rrx", 3},
               {81, "rrrx", 3}, {80, "x", 26}, {9, "x", 3}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.edge << " " << c.keys);
    SetUpLattice(c.edge, 2, 2.0f, 0.0f);
    spinlat_test::FillRandomInterior();
    const auto before = state;
    PushKeys(c.keys);
    spinlat::Renormalise();
    EXPECT_EQ(state.edge, c.finalEdge);
    EXPECT_FALSE(platform::KeyPressed());  // every answer used up
    if (c.keys == "x") {
      for (int x = 0; x < c.finalEdge; ++x) {
        for (int y = 0; y < c.finalEdge; ++y)
          ASSERT_EQ(Spin(x, y), Majority(before, x, y)) << x << "," << y;
      }
    }
    EXPECT_EQ(Spin(-1, 1), Spin(c.finalEdge - 1, 1));
    EXPECT_EQ(Spin(1, c.finalEdge), Spin(1, 0));
    EXPECT_EQ(platform::GetPixel(view.legendX + 4, 90), 0);  // offer blanked
  }
}

TEST(SpinlatOperations, ExpandIntoBlocks) {
  struct Case {
    int edge;
    std::string keys;
    int finalEdge;
  } cases[] = {{81, "x", 243}, {81, "Rx", 243}, {82, "x", 246}, {83, "x", 83}, {27, "Rx", 243}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.edge << " " << c.keys);
    SetUpLattice(c.edge, 2, 2.0f, 0.0f);
    spinlat_test::FillRandomInterior();
    const auto before = state;
    PushKeys(c.keys);
    spinlat::Expand();
    EXPECT_EQ(state.edge, c.finalEdge);
    const int factor = c.finalEdge / c.edge;
    for (int x = 0; x < c.finalEdge; ++x) {
      for (int y = 0; y < c.finalEdge; ++y) {
        ASSERT_EQ(Spin(x, y), before.spin[x / factor + 1][y / factor + 1]) << x << "," << y;
      }
    }
    EXPECT_EQ(Spin(c.finalEdge, 5), Spin(0, 5));
  }
  // Renormalise, then expand: uniform 3 x 3 blocks.
  SetUpLattice(81, 2, 2.0f, 0.0f);
  spinlat_test::FillRandomInterior();
  PushKeys("xx");
  spinlat::Renormalise();
  spinlat::Expand();
  ASSERT_EQ(state.edge, 81);
  for (int x = 0; x < 81; ++x) {
    for (int y = 0; y < 81; ++y) ASSERT_EQ(Spin(x, y), Spin(x - x % 3, y - y % 3));
  }
}

TEST(SpinlatOperations, BlockKeysNeedPeriodicBoundaries) {
  for (int code : {0, 1}) {
    SetUpLattice(81, code, 2.0f, 0.0f);
    PushKeys("x");
    spinlat::Renormalise();
    spinlat::Expand();
    EXPECT_EQ(state.edge, 81);
    EXPECT_TRUE(platform::KeyPressed());  // nothing was asked
    platform::ClearKeys();
  }
}

// The legend rows of the "once more" offer while it waits for its key, with
// the run ended there (the script holds no key).
std::vector<uint8_t> OfferRows(int edge, char key) {
  SetUpLattice(edge, 2, 2.0f, 0.0f, "");
  try {
    key == 'r' ? spinlat::Renormalise() : spinlat::Expand();
    ADD_FAILURE() << "the offer did not wait for a key";
  } catch (const platform::ProgramExit&) {
  }
  std::vector<uint8_t> rows;
  for (int y = spinlat::kLegendTop; y < spinlat::kLegendTop + 2 * spinlat::kLegendSpacing; ++y)
    for (int x = view.legendX; x < platform::kScreenWidth; ++x)
      rows.push_back(platform::GetPixel(x, y));
  return rows;
}

// When the edge cannot change (3 for r, 243 for R) nothing clears the screen,
// and the offer must still stand on blank rows: the same pixels as after a
// change of edge, which clears the screen.
TEST(SpinlatOperations, OnceMoreOfferOnABlankLegend) {
  struct Case {
    int changingEdge, keptEdge;
    char key;
  } cases[] = {{9, 3, 'r'}, {81, 243, 'R'}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.key);
    const std::vector<uint8_t> cleared = OfferRows(c.changingEdge, c.key);
    EXPECT_EQ(state.edge, c.keptEdge);
    const std::vector<uint8_t> kept = OfferRows(c.keptEdge, c.key);
    EXPECT_EQ(state.edge, c.keptEdge);
    EXPECT_TRUE(kept == cleared) << "legend text under the offer";
    EXPECT_NE(std::count(kept.begin(), kept.end(), 0), static_cast<long>(kept.size()))
        << "no offer drawn";
  }
}

// The key that ends the "once more" prompt is used up and is no command;
// only the scan code of an extended key goes on to the main loop.
TEST(SpinlatOperations, OnceMorePromptEndingKeys) {
  struct Case {
    std::string steps;  // after r or R
    int edge;
    float field;
    int plusSpins;  // of the final lattice (all +1 unless f acted)
  } cases[] = {
      {"type r\ntype x\n", 9, 0.0f, 81},     {"type f\n", 27, 0.0f, 729},
      {"key Esc\ntype H\n", 27, 0.01f, 729}, {"type R\n", 27, 0.0f, 729},
      {"key Up\n", 27, 0.01f, 729},          {"type H\n", 27, 0.0f, 729},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.steps);
    const std::string script =
        spinlat_test::PeriodicStart("81", "0.25", "1") + "type r\n" + c.steps + "key Esc\n";
    const auto run = spinlat_test::RunScript(script);
    EXPECT_EQ(run.code, 0);
    EXPECT_EQ(state.edge, c.edge);
    EXPECT_FLOAT_EQ(state.field, c.field);
    int plus = 0;
    for (int x = 0; x < state.edge; ++x) {
      for (int y = 0; y < state.edge; ++y) plus += Spin(x, y) == 1;
    }
    EXPECT_EQ(plus, c.plusSpins);
  }
  const auto expand = spinlat_test::RunScript(spinlat_test::PeriodicStart("81", "0.25", "1") +
                                              "type R\ntype r\nkey Esc\n");
  EXPECT_EQ(expand.code, 0);
  EXPECT_EQ(state.edge, 243);
}

}  // namespace
