// The observables log: the kept energy and magnetisation against a full scan
// of the lattice, and the rows a scripted run writes.
#include "platform/log.h"

#include <string>
#include <vector>

#include "tests/common/log_rows.h"
#include "tests/spinlat/support.h"

namespace {

using spinlat::Spin;
using spinlat::state;

struct Sums {
  long magnetisation, bonds;
};

// The Hamiltonian's sums straight from the definition: periodic directions
// wrap within the interior (the ghost copies are not trusted), fixed sides
// bind the edge spins to the boundary spins beyond them.
Sums ScanLattice() {
  const int L = state.edge;
  const bool wrapX = state.boundaryCode >= spinlat::kPeriodicX;
  const bool wrapY = state.boundaryCode == spinlat::kPeriodic;
  Sums sums{0, 0};
  for (int x = 0; x < L; ++x) {
    for (int y = 0; y < L; ++y) {
      const int s = Spin(x, y);
      sums.magnetisation += s;
      const int right = x + 1 < L ? Spin(x + 1, y) : wrapX ? Spin(0, y) : Spin(L, y);
      const int down = y + 1 < L ? Spin(x, y + 1) : wrapY ? Spin(x, 0) : Spin(x, L);
      sums.bonds += s * (right + down);
      if (x == 0 && !wrapX) sums.bonds += s * Spin(-1, y);
      if (y == 0 && !wrapY) sums.bonds += s * Spin(x, -1);
    }
  }
  return sums;
}

void ExpectKeptSumsRight(const char* when) {
  SCOPED_TRACE(when);
  const Sums scan = ScanLattice();
  ASSERT_EQ(state.magnetisation, scan.magnetisation);
  ASSERT_EQ(state.bondSum, scan.bonds);
  const double sites = double(state.edge) * state.edge;
  EXPECT_DOUBLE_EQ(spinlat::EnergyPerSpin(),
                   (-double(scan.bonds) + double(state.field) * scan.magnetisation) / sites);
  EXPECT_DOUBLE_EQ(spinlat::MagnetisationPerSpin(), scan.magnetisation / sites);
}

void RandomBoundary() {
  const int L = state.edge;
  for (int i = -1; i <= L; ++i) {
    if (state.boundaryCode == spinlat::kWalls) {
      Spin(-1, i) = spinlat::RandomReal() < 0.5 ? 1 : -1;
      Spin(L, i) = spinlat::RandomReal() < 0.5 ? 1 : -1;
    }
    if (state.boundaryCode != spinlat::kPeriodic) {
      Spin(i, -1) = spinlat::RandomReal() < 0.5 ? 1 : -1;
      Spin(i, L) = spinlat::RandomReal() < 0.5 ? 1 : -1;
    }
  }
}

void Sweeps(int count) {
  const long batches = long(count) * state.edge * state.edge / spinlat::kBatchAttempts + 1;
  for (long i = 0; i < batches; ++i) spinlat::AttemptBatch();
}

// Every kind of key, on every boundary code, near the critical point in a
// field (so that flips of every neighbour sum are accepted).
TEST(SpinlatLog, KeptSumsMatchAFullScanAfterEveryKindOfKey) {
  struct Key {
    char key;
    const char* answers;  // keys the command itself reads
  } keys[] = {{'T', ""}, {'t', ""}, {'H', ""},  {'h', ""},  {'c', ""},   {'f', ""},   {'s', ""},
              {'S', ""}, {'i', ""}, {' ', "x"}, {'r', "x"}, {'R', "Rx"}, {'r', "rx"}, {'x', ""}};
  for (int code : {0, 1, 2}) {
    SCOPED_TRACE(testing::Message() << "boundary code " << code);
    spinlat_test::SetUpLattice(code == 2 ? 81 : 78, code, 2.3f, 0.2f);
    spinlat_test::FillRandomInterior();
    RandomBoundary();
    spinlat::RecountSums();
    ExpectKeptSumsRight("start");
    for (const Key& k : keys) {
      SCOPED_TRACE(testing::Message() << "key " << k.key);
      Sweeps(2);
      ExpectKeptSumsRight("after attempts");
      for (const char* a = k.answers; *a; ++a) platform::PushKey(static_cast<unsigned char>(*a));
      spinlat::HandleKey(k.key);
      ExpectKeptSumsRight("after the key");
    }
    Sweeps(2);
    ExpectKeptSumsRight("at the end");
  }
}

using test_common::Fields;
using test_common::ReadLines;

using SpinlatLogRun = test_common::LogScratchDir;

TEST_F(SpinlatLogRun, RowsPerSweepAndAKeyShowsInThem) {
  platform::CommandLine options = test_common::SeededOptions(99, Path("spinlat.csv"));
  // 27 x 27: a sweep is 729 attempts, about 23 looks at the keyboard.
  const std::string script = spinlat_test::PeriodicStart("27", "2.0", "") +
                             "wait 2300\nkey T\nwait 2300\nkey h\nwait 2300\nkey Esc\n";
  ASSERT_EQ(test_common::RunScript(script, spinlat::Run, false, options), 0);
  EXPECT_FALSE(platform::LogIsOpen());
  const auto lines = ReadLines(Path("spinlat.csv"));
  ASSERT_GT(lines.size(), 250u);
  EXPECT_EQ(lines[0], "sweep,T,h,energy_per_spin,magnetisation_per_spin,accepted_fraction");
  const auto meta = test_common::ReadNoteLines(Path("spinlat.csv.meta"));
  ASSERT_EQ(meta.size(), 3u);
  EXPECT_EQ(meta[0],
            "# spinlat seed 99, boundary periodic, L 27, T 2, h 0, probability of spin +1 0.5");
  EXPECT_EQ(meta[1], "# no fixed boundary spins");
  int sweep = 0, afterT = 0, afterH = 0;
  for (size_t i = 1; i < lines.size(); ++i) {
    SCOPED_TRACE(lines[i]);
    const auto f = Fields(lines[i]);
    ASSERT_EQ(f.size(), 6u);
    EXPECT_EQ(std::stoi(f[0]), ++sweep);
    // Once a key has changed a parameter, every later row holds the new value.
    if (f[1] == "2.0947945") {
      ++afterT;
    } else {
      EXPECT_EQ(f[1], "2");
      EXPECT_EQ(afterT, 0);
    }
    if (f[2] == "-0.01") {
      ++afterH;
    } else {
      EXPECT_EQ(f[2], "0");
      EXPECT_EQ(afterH, 0);
    }
    const double e = std::stod(f[3]), m = std::stod(f[4]), accepted = std::stod(f[5]);
    EXPECT_GE(e, -2.01);
    EXPECT_LE(e, 2.01);
    EXPECT_LE(m * m, 1.0);
    EXPECT_GE(accepted, 0.0);
    EXPECT_LE(accepted, 1.0);
  }
  // 3 x 2300 looks of 32 attempts make about 303 sweeps; each third saw its value.
  EXPECT_NEAR(sweep, 3 * 2300 * 32 / 729, 3);
  EXPECT_NEAR(afterT, 2 * sweep / 3, 3);
  EXPECT_NEAR(afterH, sweep / 3, 3);
  // The last row is the state the run ended in.
  const auto last = Fields(lines.back());
  EXPECT_NEAR(std::stod(last[3]), spinlat::EnergyPerSpin(), 0.03);
}

// All + spins inside walls whose top and right spins are -, at the lowest
// temperature in a field of -2: nothing flips, and every row holds the known
// state: bonds 2 x 5 x 4 inside, -5 - 5 + 5 + 5 to the walls, so
// e = (-40 + (-2) x 25) / 25 = -3.6 and m = 1. On 5 x 5 a row follows every
// batch of 32 attempts, and sweep counts the whole 25-attempt sweeps done.
TEST_F(SpinlatLogRun, AFrozenLatticeLogsItsKnownStateAndWholeSweeps) {
  platform::CommandLine options = test_common::SeededOptions(5, Path("frozen.csv"));
  options.logEvery = 1;
  const std::string script =
      "line 0\nline 5\nline 0.25\nline -2\nline 1\ntype -\ntype +\ntype +\ntype -\nline\nline\n"
      "wait 200\nkey i\nwait 100\nkey Esc\n";
  ASSERT_EQ(test_common::RunScript(script, spinlat::Run, false, options), 0);
  const auto lines = ReadLines(Path("frozen.csv"));
  ASSERT_GT(lines.size(), 150u);
  EXPECT_EQ(lines[0], "sweep,T,h,energy_per_spin,magnetisation_per_spin,accepted_fraction");
  for (size_t i = 1; i < lines.size(); ++i) {
    SCOPED_TRACE(lines[i]);
    const auto f = Fields(lines[i]);
    ASSERT_EQ(f.size(), 6u);
    EXPECT_EQ(std::stol(f[0]), long(32 * i / 25));
    EXPECT_EQ(f[1], "0.25");
    EXPECT_EQ(f[2], "-2");
    EXPECT_EQ(f[3], "-3.6");
    EXPECT_EQ(f[4], "1");
    EXPECT_EQ(f[5], "0");
  }
  const auto meta = test_common::ReadNoteLines(Path("frozen.csv.meta"));
  ASSERT_GE(meta.size(), 3u);
  EXPECT_EQ(meta[0],
            "# spinlat seed 5, boundary walls, L 5, T 0.25, h -2, probability of spin +1 1");
  EXPECT_EQ(meta[1],
            "# boundary spins top row (x = 0 to L-1) -----, bottom row +++++, "
            "boundary spins left column (y = 0 to L-1) +++++, right column -----");
  EXPECT_EQ(meta[2], "# one row per measurement (set by --log-every)");
  // Key i inverts the boundary spins (the state keeps its energy): a line from the next row on.
  ASSERT_EQ(meta.size(), 4u);
  const std::string note = meta[3].substr(meta[3].find(':'));
  EXPECT_EQ(note,
            ": key i, L 5, boundary spins top row (x = 0 to L-1) +++++, bottom row -----, "
            "boundary spins left column (y = 0 to L-1) -----, right column +++++");
  const long row = std::stol(meta[3].substr(11));
  EXPECT_NEAR(row, 200, 5);
}

}  // namespace

namespace {

// Near T = 0 from all +1 hardly a flip is taken; the key c jumps to Tc, where
// about one attempt in ten is. Each row's fraction is of its own sweep only.
TEST_F(SpinlatLogRun, AcceptedFractionIsOfTheSweepSinceThePreviousRow) {
  platform::CommandLine options = test_common::SeededOptions(5, Path("spinlat.csv"));
  const std::string script =
      spinlat_test::PeriodicStart("32", "0.5", "1") + "wait 9600\nkey c\nwait 3200\nkey Esc\n";
  ASSERT_EQ(test_common::RunScript(script, spinlat::Run, false, options), 0);
  std::vector<double> cold, critical;
  bool rows = false;
  for (const auto& line : ReadLines(Path("spinlat.csv"))) {
    if (line.rfind("sweep,", 0) == 0) rows = true;
    if (!rows || line.empty() || line[0] == '#' || line[0] == 's') continue;
    const auto f = Fields(line);
    (f[1] == "0.5" ? cold : critical).push_back(std::stod(f[5]));
  }
  ASSERT_GT(cold.size(), 200u);
  ASSERT_GT(critical.size(), 60u);
  for (double a : cold) EXPECT_LT(a, 1e-3);
  // The last rows at Tc: about 0.1 each, not a mean weighed down by the cold start.
  for (size_t i = critical.size() - 10; i < critical.size(); ++i) {
    EXPECT_GT(critical[i], 0.07);
    EXPECT_LT(critical[i], 0.3);
  }
}

}  // namespace
