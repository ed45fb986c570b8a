// logstats on series with known answers, and on logs of both layouts.
#include "tools/logstats/logstats.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <sstream>
#include <vector>

#include "tools/logstats/ar1.h"

namespace {

using namespace logstats;

TEST(LogstatsAnalyse, AutoRegressiveSeriesGiveTheirTau) {
  struct Row {
    double phi;
    uint64_t seed;
  } rows[] = {{0.0, 1}, {0.5, 2}, {0.9, 3}, {0.9, 4}, {0.97, 5}};
  const std::size_t n = 1 << 18;
  for (const Row& r : rows) {
    SCOPED_TRACE(r.phi);
    const double tau = (1 + r.phi) / (2 * (1 - r.phi));
    SeriesStats s = Analyse(AutoRegressive(r.phi, n, r.seed));
    ASSERT_TRUE(s.plateau);
    EXPECT_NEAR(s.tauInt / tau, 1.0, 0.2);
    const double error = std::sqrt(2 * tau / n);
    EXPECT_NEAR(s.error / error, 1.0, 0.1);
    EXPECT_NEAR(s.mean, 0.0, 4 * error);
    EXPECT_NEAR(s.independent, n / (2 * s.tauInt), 1e-6 * n);
  }
}

// Over many independent series the reported bars cover the true mean as often
// as standard errors should.
TEST(LogstatsAnalyse, BarsCoverTheTrueMean) {
  int inside = 0, runs = 200;
  for (int k = 0; k < runs; ++k) {
    SeriesStats s = Analyse(AutoRegressive(0.8, 1 << 13, 100 + k));
    ASSERT_TRUE(s.plateau);
    if (std::fabs(s.mean) < s.error) ++inside;
  }
  EXPECT_NEAR(inside / double(runs), 0.683, 0.1);
}

TEST(LogstatsAnalyse, TooShortForItsCorrelationHasNoPlateau) {
  // tau_int about 1000 rows against 4096 rows: no block is long enough.
  SeriesStats s = Analyse(AutoRegressive(0.999, 4096, 7));
  EXPECT_FALSE(s.plateau);
}

TEST(LogstatsAnalyse, ConstantSeriesHasNoError) {
  SeriesStats s = Analyse(std::vector<double>(1000, 0.1f));
  EXPECT_TRUE(s.constant);
  EXPECT_EQ(s.mean, double(0.1f));
  EXPECT_EQ(s.error, 0.0);
  EXPECT_EQ(s.count, 1000u);
}

TEST(LogstatsEquilibration, DropsTheRelaxationOnly) {
  // A relaxation from 5 with time constant 50 rows on white noise: the first
  // few hundred rows go, not half the series.
  std::vector<double> x = AutoRegressive(0.0, 4000, 9);
  for (std::size_t i = 0; i < x.size(); ++i) x[i] += 5 * std::exp(-double(i) / 50);
  const std::size_t d = ChooseEquilibration(x);
  EXPECT_GE(d, 100u);
  EXPECT_LE(d, 600u);
  EXPECT_EQ(ChooseEquilibration(std::vector<double>(500, 2.0)), 0u);
}

// Old logs begin with a comment line; new ones with the header. Rows cut
// short are left out, empty cells are not measured, and the segments split
// where a parameter (named or non-numeric) changes.
TEST(LogstatsLog, ReadsBothLayoutsAndSplitsAtParameterChanges) {
  const std::string body =
      "seconds,method,T,Td_or_Tk,g,dr_or_dt,P,ar,N,L,steps,t\n"
      "0.05,NVT MC,1,1,0,1,0.17,0.7,64,19.6,,\n"
      "0.10,NVT MC,1,1,0,1,,0.6,64,19.6,,\n"
      "0.15,NVT MD,1,1.02,0,0.01,0.18,,64,19.6,50,0.5\n"
      "0.20,NVT MD,1.1,1.1,0,0.01,0.19,,64,19.6,100,1\n"
      "0.25,NVT MD,1.1,1.1,0,0.01,0.1";
  for (const std::string& text : {body, "# partibox seed 1, N 64\n" + body}) {
    std::istringstream in(text);
    Log log;
    std::string error;
    ASSERT_TRUE(ReadLog(in, log, error));
    ASSERT_EQ(log.rows.size(), 4u);
    ClassifyColumns(log);
    const ColumnKind p = ColumnKind::parameter, c = ColumnKind::counter, o = ColumnKind::observable;
    EXPECT_EQ(log.kinds, (std::vector<ColumnKind>{c, p, p, o, p, p, o, o, p, p, c, c}));
    std::vector<Segment> s = SplitSegments(log);
    ASSERT_EQ(s.size(), 3u);
    EXPECT_EQ(s[0].firstRow, 0u);
    EXPECT_EQ(s[0].endRow, 2u);
    EXPECT_EQ(s[2].firstRow, 3u);
    EXPECT_EQ(ColumnValues(log, 6, 0, 2), std::vector<double>{0.17});
    EXPECT_TRUE(ColumnValues(log, 7, 2, 4).empty());
  }
}

TEST(LogstatsLog, AParameterThatChangesEveryRowIsMeasured) {
  // The automatic time step: dt differs from row to row.
  std::string text = "seconds,method,T,Td_or_Tk,dr_or_dt\n";
  for (int i = 0; i < 50; ++i)
    text += std::to_string(i) + ",NVE MD,1,1," + std::to_string(0.01 + i * 1e-4) + "\n";
  std::istringstream in(text);
  Log log;
  std::string error;
  ASSERT_TRUE(ReadLog(in, log, error));
  ClassifyColumns(log);
  EXPECT_EQ(log.kinds[4], ColumnKind::observable);
  EXPECT_EQ(SplitSegments(log).size(), 1u);
  ClassifyColumns(log, {"dr_or_dt"});
  EXPECT_EQ(SplitSegments(log).size(), 50u);
}

TEST(LogstatsLog, NoHeaderIsAnError) {
  std::istringstream in("# only a comment\n\n");
  Log log;
  std::string error;
  EXPECT_FALSE(ReadLog(in, log, error));
  EXPECT_FALSE(error.empty());
}

}  // namespace

namespace {

TEST(LogstatsAnalyse, ASlowerSeriesOfTheRunLengthensTheBlocks) {
  const std::vector<double> fast = AutoRegressive(0.5, 1 << 14, 11);
  EXPECT_TRUE(Analyse(fast).plateau);
  // Blocks of 8 x 100 rows leave 16 blocks: still a plateau; of 8 x 200, too few.
  SeriesStats s = Analyse(fast, 100);
  EXPECT_TRUE(s.plateau);
  EXPECT_GE(s.blockSize, 800u);
  EXPECT_NEAR(s.tauInt, 1.5, 0.6);
  EXPECT_FALSE(Analyse(fast, 200).plateau);
}

}  // namespace
