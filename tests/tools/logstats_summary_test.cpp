// logstats' whole summary: trends, thinning, cells that are not finite, the
// bars' honesty on AR(1) series, the memory it keeps, escaped output.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "platform/log.h"
#include "tests/common/run_script.h"
#include "tools/logstats/ar1.h"
#include "tools/logstats/logstats.h"

namespace {

using namespace logstats;

std::string Cell(double v) {
  char text[40];
  std::snprintf(text, sizeof text, "%.17g", v);
  return text;
}

// A spinlat-like log of one observable: sweep, T, x.
std::string LogOf(const std::vector<double>& x, const std::vector<int64_t>& sweeps) {
  std::string text = "sweep,T,x\n";
  for (std::size_t i = 0; i < x.size(); ++i)
    text += std::to_string(sweeps[i]) + ",2," + Cell(x[i]) + "\n";
  return text;
}

std::vector<int64_t> Counting(std::size_t n) {
  std::vector<int64_t> s(n);
  for (std::size_t i = 0; i < n; ++i) s[i] = int64_t(i) + 1;
  return s;
}

// The --tsv lines of a summary as column name to cell.
std::vector<std::map<std::string, std::string>> Tsv(const std::string& csv,
                                                    const std::string& meta = "") {
  std::istringstream in(csv), metadata(meta);
  std::ostringstream out, err;
  Options o;
  o.file = "test.csv";
  o.tsv = true;
  EXPECT_EQ(Summarise(o, in, meta.empty() ? nullptr : &metadata, out, err), 0) << err.str();
  std::istringstream lines(out.str());
  std::string line;
  std::vector<std::string> names;
  std::vector<std::map<std::string, std::string>> rows;
  while (std::getline(lines, line)) {
    std::vector<std::string> cells;
    std::istringstream split(line);
    for (std::string cell; std::getline(split, cell, '\t');) cells.push_back(cell);
    if (names.empty()) {
      names = cells;
      continue;
    }
    std::map<std::string, std::string> row;
    for (std::size_t i = 0; i < names.size() && i < cells.size(); ++i) row[names[i]] = cells[i];
    rows.push_back(row);
  }
  return rows;
}

TEST(LogstatsSummary, TrendsGetNoBar) {
  const std::size_t n = 10000;
  for (uint64_t seed = 1; seed <= 5; ++seed) {
    SCOPED_TRACE(seed);
    std::vector<double> relaxing = AutoRegressive(0.9, n, seed),
                        drifting = AutoRegressive(0.9, n, seed + 100);
    for (std::size_t t = 0; t < n; ++t) {
      relaxing[t] += 10 * std::exp(-double(t) / 2000);
      drifting[t] += 2.0 * double(t) / double(n);
    }
    for (const auto& x : {relaxing, drifting}) {
      auto rows = Tsv(LogOf(x, Counting(n)));
      ASSERT_EQ(rows.size(), 1u);
      EXPECT_EQ(rows[0]["status"], "trend");
      EXPECT_EQ(rows[0]["error"], "nan");
    }
    // Noise alone, long enough for a bar: a bar.
    EXPECT_EQ(Tsv(LogOf(AutoRegressive(0.9, 2 * n, seed), Counting(2 * n)))[0]["status"], "ok");
  }
}

// One AR(1) chain of measurements, thinned: every one for the first 20000
// rows, then one in 16 (as the metadata says). Each stretch is its own
// segment, with tau_int in sweeps, not rows.
TEST(LogstatsSummary, ThinningChangesSplitAndTauIsInSweeps) {
  const std::vector<double> chain = AutoRegressive(0.95, 20000 + 16 * 40000, 3);
  std::vector<double> x;
  std::vector<int64_t> sweeps;
  for (std::size_t i = 0; i < chain.size(); i += i < 20000 ? 1 : 16) {
    x.push_back(chain[i]);
    sweeps.push_back(int64_t(i) + 1);
  }
  const std::string meta =
      "# spinlat seed 3, L 8\n# one row per measurement, thinned to under 100 rows a second\n"
      "# from row 20001: one row per 16 measurements\n";
  auto rows = Tsv(LogOf(x, sweeps), meta);
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0]["last_row"], "20000");
  EXPECT_EQ(rows[1]["first_row"], "20001");
  EXPECT_EQ(rows[1]["every"], "16");
  const double tau = (1 + 0.95) / (2 * (1 - 0.95));  // 19.5 sweeps
  for (auto& row : rows) {
    EXPECT_EQ(row["tau_unit"], "sweep");
    ASSERT_EQ(row["status"], "ok");
    EXPECT_NEAR(std::stod(row["tau_int"]) / tau, 1.0, 0.35) << row["first_row"];
  }
  // Without the metadata it is one segment.
  EXPECT_EQ(Tsv(LogOf(x, sweeps)).size(), 1u);
}

TEST(LogstatsSummary, CellsOutOfRangeAreNumbers) {
  const std::size_t n = 4000;
  struct Case {
    double scale;
    std::vector<std::string> odd;  // cells put in place of the first values
    std::size_t notFinite;
  } cases[] = {
      {1, {"nan", "inf", "-inf", "1e4000", "-1e4000", "1e-320", "1e-4000"}, 5},
      {1e-200, {}, 0},
      {1e300, {}, 0},  // sums of these overflow
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.scale);
    std::vector<double> x = AutoRegressive(0.0, n, 6);
    for (double& v : x) v = c.scale * (1 + 0.5 * v);
    std::string csv = "sweep,T,x\n";
    for (std::size_t i = 0; i < n; ++i)
      csv += std::to_string(i + 1) + ",2," + (i < c.odd.size() ? c.odd[i] : Cell(x[i])) + "\n";
    auto rows = Tsv(csv);
    ASSERT_EQ(rows.size(), 1u);  // x stays an observable: no segment per odd cell
    EXPECT_EQ(rows[0]["not_finite"], std::to_string(c.notFinite));
    ASSERT_EQ(rows[0]["status"], "ok");
    EXPECT_NEAR(std::stod(rows[0]["mean"]) / c.scale, 1.0, 0.05);
    EXPECT_NEAR(std::stod(rows[0]["error"]) / (0.5 * c.scale / std::sqrt(double(n))), 1.0, 0.2);
  }
}

TEST(LogstatsSummary, ShortSegmentsSayWhatTheyAre) {
  std::string csv = "sweep,T,x,y\n";
  for (int i = 0; i < 10; ++i) csv += std::to_string(i + 1) + ",2," + std::to_string(i) + ",\n";
  auto rows = Tsv(csv);
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0]["status"], "too-few");
  EXPECT_EQ(rows[0]["rows"], "10");
  EXPECT_EQ(rows[0]["mean"], "4.5");
  EXPECT_EQ(rows[1]["status"], "not-measured");
  EXPECT_EQ(rows[1]["mean"], "nan");
}

// Near the shortest run that gets a bar, as well as far above it, the bars
// given are as large as the true error and cover the mean as often as they
// should; a run too short for that gets none.
TEST(LogstatsAnalyse, Ar1BarsAreHonestWhereGiven) {
  struct Case {
    double phi;
    std::size_t n;
    bool bars;  // most seeds get one
  } cases[] = {{0.5, 2000, true},   {0.9, 2000, false},   {0.9, 5000, true},   {0.9, 20000, true},
               {0.99, 5000, false}, {0.99, 10000, false}, {0.99, 20000, false}};
  const int seeds = 120;
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "phi " << c.phi << ", n " << c.n);
    const double exact = ExactError(c.phi, double(c.n));
    std::vector<double> ratios;
    int inside = 0;
    for (int seed = 0; seed < seeds; ++seed) {
      const SeriesStats s = Analyse(AutoRegressive(c.phi, c.n, 1000 + uint64_t(seed)));
      if (!s.plateau) continue;
      EXPECT_GE(double(s.blockSize), minBlocksPerTau * s.tauAtLeast);
      ratios.push_back(s.error / exact);
      if (std::fabs(s.mean) < s.error) ++inside;
    }
    EXPECT_EQ(ratios.size() > seeds / 2, c.bars) << ratios.size() << " bars";
    if (ratios.size() < seeds / 20) continue;
    std::sort(ratios.begin(), ratios.end());
    EXPECT_GE(ratios[ratios.size() / 2], 0.93);
    EXPECT_GE(inside / double(ratios.size()), 0.58);
  }
}

// The lag-one test sums the levels from j up: d - j degrees of freedom.
TEST(LogstatsAnalyse, ChiSquareTestCountsItsLevels) {
  EXPECT_NEAR(ChiSquare99(1), 6.635, 1e-3);
  EXPECT_NEAR(ChiSquare99(3), 11.345, 1e-3);
  EXPECT_NEAR(ChiSquare99(40), 63.691, 0.1);
  EXPECT_NEAR(ChiSquare99(100), 135.807, 0.2);
  // Three levels whose sum lies between the 99 % points of 2, 3 and 4 dof.
  EXPECT_EQ(FirstUncorrelatedLevel({10.0, 0, 0}), 0u);     // 9.21 < 10 < 11.34
  EXPECT_EQ(FirstUncorrelatedLevel({12.5, 0, 0}), 1u);     // 11.34 < 12.5 < 13.28
  EXPECT_EQ(FirstUncorrelatedLevel({15.0, 10.0, 0}), 2u);  // 10 > 9.21 at two levels
  EXPECT_EQ(FirstUncorrelatedLevel({50, 50, 50}), 2u);
}

TEST(LogstatsEquilibration, SearchesHalfTheRun) {
  // Offset by 3 for the first 40 % of the rows: all of it goes.
  std::vector<double> x = AutoRegressive(0.0, 5000, 21);
  for (std::size_t i = 0; i < 2000; ++i) x[i] += 3;
  const std::size_t d = ChooseEquilibration(x);
  EXPECT_GE(d, 1950u);
  EXPECT_LE(d, 2100u);
}

TEST(LogstatsSummary, KeepsAtMostTwiceTheLargestSegment) {
  // Two segments (T changes), three numbers a row.
  const std::size_t n = 60000;
  const std::vector<double> x = AutoRegressive(0.5, n, 8), y = AutoRegressive(0.9, n, 9);
  std::string csv = "sweep,T,x,y\n";
  for (std::size_t i = 0; i < n; ++i)
    csv +=
        std::to_string(i + 1) + (i < n / 3 ? ",2," : ",3,") + Cell(x[i]) + "," + Cell(y[i]) + "\n";
  ASSERT_EQ(Tsv(csv).size(), 4u);
  EXPECT_LE(PeakKeptNumbers(), 2 * 3 * (n - n / 3));
  EXPECT_GE(PeakKeptNumbers(), 3 * (n - n / 3));
}

// A row of 60 million commas is left out without being kept.
TEST(LogstatsSummary, AHugeRowCostsNoMemory) {
  char path[] = "/tmp/logstats_test_XXXXXX";
  const int fd = mkstemp(path);
  ASSERT_GE(fd, 0);
  {
    std::ofstream file(path, std::ios::binary);
    file << "sweep,T,x\n";
    for (int i = 0; i < 100; ++i) file << i + 1 << ",2," << i % 7 << "\n";
    const std::string commas(1 << 20, ',');
    for (int i = 0; i < 60; ++i) file << commas;
    file << "\n";
  }
  ::close(fd);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    struct rusage before {};
    getrusage(RUSAGE_SELF, &before);
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out, err;
    Options o;
    o.file = path;
    const int code = Summarise(o, in, nullptr, out, err);
    struct rusage after {};
    getrusage(RUSAGE_SELF, &after);
    const bool small = after.ru_maxrss - before.ru_maxrss < 100 * 1024;  // KiB
    const bool told = out.str().find("1 lines longer than") != std::string::npos;
    _exit(code == 0 && small && told ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  std::remove(path);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

TEST(LogstatsSummary, ControlBytesAreEscaped) {
  std::string csv = "sweep,T,\x1b[31mred\n";
  for (int i = 0; i < 50; ++i)
    csv += std::to_string(i + 1) +
           ",\x07"
           "2," +
           std::to_string(i % 5) + "\n";
  for (bool tsv : {false, true}) {
    std::istringstream in(csv);
    std::ostringstream out, err;
    Options o;
    o.file =
        "a\x1b"
        "b.csv";
    o.tsv = tsv;
    ASSERT_EQ(Summarise(o, in, nullptr, out, err), 0);
    const std::string text = out.str();
    EXPECT_EQ(text.find('\x1b'), std::string::npos);
    EXPECT_EQ(text.find('\x07'), std::string::npos);
    EXPECT_NE(text.find("\\x1b[31mred"), std::string::npos);
    EXPECT_NE(text.find("\\x072"), std::string::npos);
  }
}

}  // namespace

namespace {

class LogstatsWrittenLog : public test_common::LogScratchDir {};

// The thinning as the log's own writer records it: a segment per spacing.
TEST_F(LogstatsWrittenLog, ThinningAsTheWriterRecordsIt) {
  std::string why;
  ASSERT_TRUE(platform::OpenLog("t.csv", "spinlat", "sweep,T,x", &why)) << why;
  platform::SetLogEvery(1);
  const int64_t spacings[] = {1, 4, 1};
  int64_t measurement = 0;
  Normal g{4};
  for (int64_t every : spacings) {
    platform::SetLogEvery(every);
    for (int64_t i = 0; i < 40 * every; ++i) {
      ++measurement;
      if (!platform::LogMeasurementDue()) continue;
      platform::LogRow row;
      platform::AddInteger(row, measurement);
      platform::AddText(row, "2");
      platform::AddReal(row, g.Next(), 17);
      platform::WriteLogRow(row);
    }
  }
  platform::CloseLog();
  std::ifstream metadata("t.csv.meta");
  const std::vector<ThinningChange> changes = ReadThinning(metadata);
  ASSERT_EQ(changes.size(), 3u);
  EXPECT_EQ(changes[1].fromRow, 41);
  EXPECT_EQ(changes[1].every, 4);
  EXPECT_EQ(changes[2].fromRow, 81);
  EXPECT_EQ(changes[2].every, 1);
  std::ifstream in("t.csv", std::ios::binary);
  metadata.clear();
  metadata.seekg(0);
  std::ostringstream out, err;
  Options o;
  o.file = "t.csv";
  o.tsv = true;
  ASSERT_EQ(Summarise(o, in, &metadata, out, err), 0);
  const std::string text = out.str();
  EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 4) << text;  // header, 3 segments
  EXPECT_NE(text.find("\tsweep\t0\t4\n"), std::string::npos) << text;
}

}  // namespace
