// The lessons of docs/lessons: each set-up script run on the scripted device,
// then the keys its guide tells the class to press, and the guide's claim checked.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "ensembox/ensembox.h"
#include "partibox/engine/engine.h"
#include "partibox/engine/state.h"
#include "partibox/partibox.h"
#include "partibox/screens/screens.h"
#include "spinlat/spinlat.h"
#include "tests/common/log_rows.h"
#include "tests/common/run_script.h"
#include "tools/logstats/logstats.h"

namespace {

// The set-up script of a lesson, as the docs ship it.
std::string LessonScript(const std::string& name) {
  const std::string text = test_common::ReadFile(std::string(LESSONS_DIR) + "/" + name + ".script");
  EXPECT_FALSE(text.empty()) << "no lesson " << name;
  return text;
}

// A key step that presses key count times.
std::string Presses(const std::string& key, int count) {
  std::string step = "key";
  for (int i = 0; i < count; ++i) step += " " + key;
  return step + "\n";
}

platform::CommandLine Options(uint64_t seed, const std::string& log) {
  platform::CommandLine options = test_common::SeededOptions(seed, log);
  options.logEvery = 1;
  return options;
}

// A log read back: its columns by name and its rows.
struct LogTable {
  std::map<std::string, size_t> column;
  std::vector<std::vector<std::string>> rows;
  double At(size_t row, const std::string& name) const {
    return std::atof(rows[row][column.at(name)].c_str());
  }
};

LogTable ReadTable(const std::string& path) {
  LogTable table;
  const std::vector<std::string> lines = test_common::ReadLines(path);
  if (lines.empty()) return table;
  const std::vector<std::string> header = test_common::Fields(lines[0]);
  for (size_t i = 0; i < header.size(); ++i) table.column[header[i]] = i;
  for (size_t i = 1; i < lines.size(); ++i) table.rows.push_back(test_common::Fields(lines[i]));
  return table;
}

// Mean |magnetisation per spin| of the rows at temperature T, the last `last` of them.
double MeanAbsMagnetisation(const LogTable& log, double T, size_t last) {
  std::vector<double> m;
  for (size_t r = 0; r < log.rows.size(); ++r)
    if (std::fabs(log.At(r, "T") - T) < 1e-4)
      m.push_back(std::fabs(log.At(r, "magnetisation_per_spin")));
  EXPECT_GE(m.size(), last) << "rows at T = " << T;
  double sum = 0;
  for (size_t i = m.size() - std::min(last, m.size()); i < m.size(); ++i) sum += m[i];
  return sum / static_cast<double>(std::min(last, m.size()));
}

// logstats' analysis of one observable in each segment of a log: its mean and error.
struct SegmentMean {
  std::string key;  // the value of the segment's key column
  logstats::SeriesStats stats;
};

std::vector<SegmentMean> SegmentMeans(const std::string& path, const std::string& observable,
                                      const std::string& keyColumn) {
  std::ifstream in(path);
  logstats::Log log;
  std::string error;
  EXPECT_TRUE(logstats::ReadLog(in, log, error)) << error;
  logstats::ClassifyColumns(log);
  size_t column = 0, key = 0;
  for (size_t c = 0; c < log.header.size(); ++c) {
    if (log.header[c] == observable) column = c;
    if (log.header[c] == keyColumn) key = c;
  }
  std::vector<SegmentMean> means;
  for (const logstats::Segment& s : logstats::SplitSegments(log)) {
    const std::vector<double> all = logstats::ColumnValues(log, column, s.firstRow, s.endRow);
    if (all.size() < 100) continue;
    const std::vector<double> kept(all.begin() + logstats::ChooseEquilibration(all), all.end());
    means.push_back({log.rows[s.firstRow][key], logstats::Analyse(kept)});
  }
  return means;
}

using Lessons = test_common::ScratchDir;

// Hot, the lattice has no magnetisation; through c, r and R and then cooled
// by five presses of t (T = 1.80), one colour takes the lattice, as Yang's
// spontaneous magnetisation says (0.957).
TEST_F(Lessons, CriticalPointOrdersOnCooling) {
  constexpr int kPollsPerSweep = 81 * 81 / 32;
  const std::string script =
      LessonScript("spinlat-critical-point") + "wait " + std::to_string(200 * kPollsPerSweep) +
      "\nkey c\nwait " + std::to_string(1000 * kPollsPerSweep) + "\nkey r Space R Space\n" +
      Presses("t", 5) + "wait " + std::to_string(2000 * kPollsPerSweep) + "\nkey Esc\n";
  EXPECT_EQ(test_common::RunScript(script, spinlat::Run, false, Options(2, Path("log.csv"))), 0);
  const std::string meta = test_common::ReadFile(Path("log.csv.meta"));
  EXPECT_NE(meta.find("key r, L 27"), std::string::npos) << meta;
  EXPECT_NE(meta.find("key R, L 81"), std::string::npos) << meta;
  const LogTable log = ReadTable(Path("log.csv"));
  const double hot = MeanAbsMagnetisation(log, 5, 150);
  const double cold = MeanAbsMagnetisation(log, 1.8001677, 500);
  std::printf("|m| at T = 5: %.4f; at T = 1.80, the last 500 sweeps: %.4f\n", hot, cold);
  EXPECT_LT(hot, 0.05);
  EXPECT_GT(cold, 0.93);
  EXPECT_LT(cold, 0.98);
}

// At T = 1.5 the blue lattice holds against a field of 0.10 that favours
// yellow (metastable), turns yellow within a few hundred sweeps at 0.50, and
// stays yellow when the field is taken back to 0: the loop of hysteresis.
TEST_F(Lessons, FieldFlipsTheLatticeWithHysteresis) {
  constexpr int kPollsPerSweep = 81 * 81 / 32;
  const std::string sweeps500 = "wait " + std::to_string(500 * kPollsPerSweep) + "\n";
  const std::string script = LessonScript("spinlat-hysteresis") + sweeps500 + Presses("H", 10) +
                             sweeps500 + Presses("H", 40) + sweeps500 + Presses("h", 50) +
                             sweeps500 + "key Esc\n";
  EXPECT_EQ(test_common::RunScript(script, spinlat::Run, false, Options(1, Path("log.csv"))), 0);
  const LogTable log = ReadTable(Path("log.csv"));
  // Each field held for 500 sweeps, and the signed magnetisation at its end
  // (a row may fall amid a run of presses: such short stretches are left out).
  std::vector<double> field, end;
  size_t rows = 0;
  for (size_t r = 0; r < log.rows.size(); ++r) {
    const double h = log.At(r, "h");
    if (field.empty() || std::fabs(field.back() - h) > 1e-4) {
      if (!field.empty() && rows < 10) field.pop_back(), end.pop_back();
      field.push_back(h);
      end.push_back(0);
      rows = 0;
    }
    end.back() = log.At(r, "magnetisation_per_spin");
    ++rows;
  }
  ASSERT_EQ(field.size(), 4u);
  EXPECT_NEAR(field[1], 0.1, 1e-4);
  EXPECT_NEAR(field[2], 0.5, 1e-4);
  EXPECT_EQ(field[3], 0.0);
  EXPECT_GT(end[0], 0.95);   // ordered blue
  EXPECT_GT(end[1], 0.95);   // blue against the field
  EXPECT_LT(end[2], -0.95);  // turned yellow
  EXPECT_LT(end[3], -0.95);  // still yellow with no field
}

// Mean neighbour count (within 1.5, as key n shows it) after the crystal's
// set-up, `presses` presses of T and 20000 steps of the thermostat, then
// `cooling` presses of t and 40000 steps more.
double NeighboursAfterHeating(int presses, int cooling, double* temperature) {
  std::string script = LessonScript("partibox-melting") + "wait 2000\n";
  if (presses > 0) script += Presses("T", presses);
  script += "wait 20000\n";
  if (cooling > 0) script += Presses("t", cooling) + "wait 40000\n";
  script += "key Esc\ntype N\n";
  EXPECT_EQ(test_common::RunScript(script, partibox::Run, false, Options(1, "")), 0);
  *temperature = partibox::state.temperature;
  int sum = 0;
  for (int i = 1; i <= partibox::state.atomCount; ++i) sum += partibox::NeighbourCount(i);
  return static_cast<double>(sum) / partibox::state.atomCount;
}

// The crystal keeps most atoms at six neighbours at T = 0.05, has melted into
// a drop at 0.157 (12 presses, beyond the crystals' own Tmax of 0.16), is
// evaporating at 0.34 (20 presses), and grows back when cooled to 0.05.
TEST_F(Lessons, CrystalMeltsOnHeating) {
  double t0 = 0, t12 = 0, t20 = 0, cooled = 0;
  const double crystal = NeighboursAfterHeating(0, 0, &t0);
  const double drop = NeighboursAfterHeating(12, 0, &t12);
  const double vapour = NeighboursAfterHeating(20, 0, &t20);
  const double again = NeighboursAfterHeating(20, 20, &cooled);
  std::printf(
      "mean neighbours: %.2f at T = %.3f, %.2f at %.3f, %.2f at %.3f, %.2f cooled to %.3f\n",
      crystal, t0, drop, t12, vapour, t20, again, cooled);
  EXPECT_NEAR(t12, 0.157, 0.001);
  EXPECT_NEAR(t20, 0.336, 0.001);
  EXPECT_NEAR(cooled, 0.05, 0.001);
  EXPECT_GT(crystal, 5.2);
  EXPECT_LT(drop, 4.6);
  EXPECT_LT(vapour, drop - 1.0);
  EXPECT_GT(again, 5.0);
}

// The same gas by Monte Carlo and, after M, by molecular dynamics with the
// thermostat: the two pressures agree within their bars, above the ideal gas.
TEST_F(Lessons, MolecularDynamicsAgreesWithMonteCarlo) {
  const std::string script =
      LessonScript("partibox-md-mc") + "wait 40000\nkey M\nwait 40000\nkey Esc\ntype N\n";
  EXPECT_EQ(test_common::RunScript(script, partibox::Run, false, Options(1, Path("log.csv"))), 0);
  const std::vector<SegmentMean> p = SegmentMeans(Path("log.csv"), "P", "method");
  ASSERT_EQ(p.size(), 2u);
  EXPECT_EQ(p[0].key, "NVT MC");
  EXPECT_EQ(p[1].key, "NVT MD");
  const logstats::SeriesStats& mc = p[0].stats;
  const logstats::SeriesStats& md = p[1].stats;
  std::printf("P: MC %.5f +- %.5f, MD %.5f +- %.5f\n", mc.mean, mc.error, md.mean, md.error);
  ASSERT_TRUE(mc.plateau && md.plateau);
  const double bar = std::sqrt(mc.error * mc.error + md.error * md.error);
  EXPECT_LT(std::fabs(mc.mean - md.mean), 3 * bar);
  EXPECT_LT(bar, 0.003);
  const double ideal = 64 / (19.595918 * 19.595918);  // rho T at T = 1
  EXPECT_GT(mc.mean, ideal + 3 * mc.error);
}

// Henderson's density of the hard-disk fluid at beta*P, by bisection.
double HendersonDensity(double betaP) {
  double lo = 0, hi = 0.7 * 4 / M_PI;
  for (int i = 0; i < 60; ++i) {
    const double mid = (lo + hi) / 2, eta = M_PI * mid / 4;
    const double p = mid * (1 + eta * eta / 8) / ((1 - eta) * (1 - eta));
    (p < betaP ? lo : hi) = mid;
  }
  return (lo + hi) / 2;
}

// The 49 hard disks at beta*P = 1 and 4 lie on Henderson's equation of state.
TEST_F(Lessons, HardDisksFollowHenderson) {
  const std::string script =
      LessonScript("ensembox-hard-disks") +
      "key p\nline 1.\nwait 12000000\nkey p\nline 4.\nwait 12000000\nkey Esc\n";
  EXPECT_EQ(test_common::RunScript(script, ensembox::Run, false, Options(1, Path("log.csv"))), 0);
  std::vector<SegmentMean> rho = SegmentMeans(Path("log.csv"), "rho1", "beta_P");
  std::erase_if(rho, [](const SegmentMean& s) { return s.key == "0"; });
  ASSERT_EQ(rho.size(), 2u);
  for (const SegmentMean& s : rho) {
    const double henderson = HendersonDensity(std::atof(s.key.c_str()));
    std::printf("beta*P %s: density %.4f +- %.4f, Henderson %.4f\n", s.key.c_str(), s.stats.mean,
                s.stats.error, henderson);
    EXPECT_TRUE(s.stats.plateau) << s.key;
    EXPECT_LT(std::fabs(s.stats.mean - henderson), std::max(3 * s.stats.error, 0.01 * henderson))
        << s.key;
  }
}

// Lennard-Jones disks at beta*epsilon = 2.2222 in two boxes: after 20000
// sweeps one box holds the liquid and the other the gas.
TEST_F(Lessons, GibbsBoxesSeparateIntoLiquidAndGas) {
  const std::string script =
      LessonScript("ensembox-coexistence") + "wait 6000000\nkey Esc\n";  // 20000 sweeps of 300
  EXPECT_EQ(test_common::RunScript(script, ensembox::Run, false, Options(2, Path("log.csv"))), 0);
  const LogTable log = ReadTable(Path("log.csv"));
  ASSERT_GT(log.rows.size(), 19000u);
  // The mean density of each box over the last 1000 sweeps.
  double rho[2] = {0, 0};
  for (size_t r = log.rows.size() - 1000; r < log.rows.size(); ++r) {
    EXPECT_EQ(log.At(r, "N1") + log.At(r, "N2"), 300);
    rho[0] += log.At(r, "rho1") / 1000;
    rho[1] += log.At(r, "rho2") / 1000;
  }
  const double liquid = std::max(rho[0], rho[1]), gas = std::min(rho[0], rho[1]);
  std::printf("after %zu sweeps: liquid %.4f, gas %.4f\n", log.rows.size(), liquid, gas);
  EXPECT_GT(liquid, 0.6);
  EXPECT_LT(gas, 0.1);
}

}  // namespace
