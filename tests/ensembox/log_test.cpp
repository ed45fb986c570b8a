// ensembox's observables log: the energy kept from the accepted moves against
// a recount, and the rows of a run set up with the mouse.
#include "ensembox/screens/log.h"

#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <numbers>
#include <set>
#include <string>
#include <vector>

#include "ensembox/ensembox.h"
#include "platform/log.h"
#include "tests/common/log_rows.h"
#include "tests/common/run_script.h"
#include "tests/ensembox/fixture.h"

namespace ensembox {
namespace {

using test_common::Fields;

TEST(EnsemboxLog, KeptEnergyMatchesARecountInEveryEnsemble) {
  struct Case {
    const char* name;
    int32_t potential;
    int boxes;
    float betaPressure, betaMu;
  } cases[] = {
      {"square well NVT", kSquareWell, 1, 0.0f, 0.0f},
      {"square well NPT", kSquareWell, 1, 1.5f, 0.0f},
      {"square well muVT", kSquareWell, 1, 0.0f, 3.0f},
      {"square well Gibbs", kSquareWell, 2, 0.0f, 0.0f},
      {"Lennard-Jones NVT", kLennardJones, 1, 0.0f, 0.0f},
      {"Lennard-Jones muVT", kLennardJones, 1, 0.0f, 3.0f},
      // The area moves count the pairs by the cut-off of the other moves.
      {"Lennard-Jones NPT", kLennardJones, 1, 1.5f, 0.0f},
      {"Lennard-Jones Gibbs", kLennardJones, 2, 0.0f, 0.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    testing::FreshRun();
    testing::LatticeBox(0, 5.0, 36);
    ensemble.potentialKind = c.potential;
    ensemble.betaEpsilon = 0.8f;
    ensemble.wellRange = 1.6f;
    ensemble.maxDisplacement = 0.6f;
    ensemble.maxAreaChange = 4.0f;
    ensemble.boxCount = c.boxes;
    ensemble.betaPressure = c.betaPressure;
    ensemble.betaMu = c.betaMu;
    ensemble.displayMode = kPlotView;  // the moves draw nothing
    RestartRun();
    ensemble.displayMode = kPlotView;
    for (int i = 0; i < 1000000; ++i) RunMoves(Random01());
    EXPECT_GT(tally.accepted[kDisplacementMove] + tally.accepted[kVolumeMove] +
                  tally.accepted[kTransferMove],
              0u);
    const double kept[kBoxCount] = {ensemble.energy[0], ensemble.energy[1]};
    RecountEnergy();
    for (int b = 0; b < c.boxes; ++b) {
      SCOPED_TRACE(b);
      EXPECT_NE(ensemble.energy[b], 0.0);  // the particles do interact
      EXPECT_NEAR(kept[b], ensemble.energy[b], 1e-3);
    }
  }
}

using EnsemboxLogRun = test_common::LogScratchDir;

// Mean of column of the rows and its error bar from the scatter of 20 block means.
struct LoggedMean {
  double mean, error;
};
LoggedMean MeanOfColumn(const std::vector<std::string>& lines, int column) {
  constexpr int kBlocks = 20;
  const size_t rows = lines.size() - 1, perBlock = rows / kBlocks;
  double blocks[kBlocks] = {}, mean = 0;
  for (int k = 0; k < kBlocks; ++k) {
    for (size_t i = 0; i < perBlock; ++i)
      blocks[k] += std::stod(Fields(lines[1 + k * perBlock + i])[size_t(column)]);
    blocks[k] /= double(perBlock);
    mean += blocks[k] / kBlocks;
  }
  double variance = 0;
  for (double b : blocks) variance += (b - mean) * (b - mean);
  return {mean, std::sqrt(variance / (kBlocks - 1) / kBlocks)};
}

// <N> of free disks that may not come closer than 0.1 in a box of area A, at
// ß*µ' + ln<N> = B, box 1 never empty: the weights e^(BN) / N! times the
// chance that N such disks fit, to first order in the excluded area.
double ExactIdealMean(double B, double area) {
  const double excluded = std::numbers::pi * kLennardJonesFloor;
  double logWeight = 0, sum = 0, weighted = 0, fits = 0;
  for (int n = 1; n <= kMaxParticles; ++n) {
    logWeight = n * B - std::lgamma(n + 1.0) + fits;
    fits += std::log(1.0 - n * excluded / area);
    sum += std::exp(logWeight - 20 * B);
    weighted += n * std::exp(logWeight - 20 * B);
  }
  return weighted / sum;
}

// The log's rows weigh every state as the chain visits it: N of the ideal
// grand-canonical gas against the exact truncated Poisson, and the logged
// means under pressure and in the Gibbs boxes against the engine's own
// samples, which come at draws that do not depend on the state.
TEST_F(EnsemboxLogRun, RowsWeighEveryStateAsTheChainVisitsIt) {
  struct Case {
    const char* name;
    int32_t potential;
    int boxes, particles;
    float halfSide, betaEpsilon, betaPressure, betaMu;
    double exact;  // <N1>, or 0: the engine's samples
  } cases[] = {
      {"ideal muVT, B = 2", kLennardJones, 1, 20, 10.0f, 0.0f, 0.0f, 2.0f, 7.389},
      {"ideal muVT, B = 3", kLennardJones, 1, 20, 10.0f, 0.0f, 0.0f, 3.0f, 20.054},
      {"hard disks NPT", kSquareWell, 1, 30, 6.0f, 0.0f, 1.0f, 0.0f, 0},
      {"square well Gibbs", kSquareWell, 2, 30, 6.0f, 0.8f, 0.0f, 0.0f, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    testing::FreshRun();
    if (c.exact > 0) {
      EXPECT_NEAR(ExactIdealMean(c.betaMu, 4.0 * c.halfSide * c.halfSide), c.exact, 5e-4);
    }
    testing::LatticeBox(0, c.halfSide, c.particles);
    ensemble.potentialKind = c.potential;
    ensemble.betaEpsilon = c.betaEpsilon;
    ensemble.maxDisplacement = 0.5f;
    ensemble.maxAreaChange = 5.0f;
    ensemble.boxCount = c.boxes;
    ensemble.betaPressure = c.betaPressure;
    ensemble.betaMu = c.betaMu;
    RestartRun();
    ensemble.displayMode = kPlotView;
    for (int i = 0; i < 200000; ++i) RunMoves(Random01());  // equilibration
    ResetAverages();
    const std::string path = Path(std::string("weights") + char('0' + (&c - cases)) + ".csv");
    std::string why;
    ASSERT_TRUE(platform::OpenLog(path, "ensembox", kLogHeader, &why)) << why;
    platform::SetLogEvery(1);
    StartLog(1);
    for (int i = 0; i < 2000000; ++i) RunMoves(Random01());
    platform::CloseLog();
    tally.logging = false;
    const auto lines = test_common::ReadLines(path);
    ASSERT_GT(lines.size(), 10000u);
    const double samples = ensemble.sampleCount;
    if (c.exact > 0) {
      const LoggedMean n1 = MeanOfColumn(lines, 9);
      EXPECT_NEAR(n1.mean, c.exact, 3 * n1.error) << "+- " << n1.error;
      continue;
    }
    for (int b = 0; b < c.boxes; ++b) {
      SCOPED_TRACE(b);
      const LoggedMean n = MeanOfColumn(lines, 9 + 4 * b), area = MeanOfColumn(lines, 10 + 4 * b);
      EXPECT_NEAR(area.mean, ensemble.areaTotal[b] / samples, 3 * area.error)
          << "+- " << area.error;
      if (c.boxes == 2) {
        EXPECT_NEAR(n.mean, ensemble.countTotal[b] / samples, 3 * n.error) << "+- " << n.error;
      }
    }
  }
}

TEST_F(EnsemboxLogRun, RowsAtAFixedSpacingAndAKeyShowsInThem) {
  platform::CommandLine options = test_common::SeededOptions(11, Path("ensembox.csv"));
  // A box of half-side 10 with 9 disks 3 apart, started; then beta*P = 1.
  std::string script = "mouse 441 361\npress left\nwait 2\nrelease left\nwait 2\n";
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < 3; ++j) {
      script += "mouse " + std::to_string(284 + 36 * i) + " " + std::to_string(204 + 36 * j) +
                "\npress left\nrelease left\nwait 2\n";
    }
  }
  script += "press right\nrelease right\nwait 20000\nkey p\nline 1.0\nwait 20000\nkey Esc\n";
  ASSERT_EQ(test_common::RunScript(script, ensembox::Run, false, options), 0);
  EXPECT_FALSE(platform::LogIsOpen());
  const auto lines = test_common::ReadLines(Path("ensembox.csv"));
  ASSERT_GT(lines.size(), 100u);
  EXPECT_EQ(lines[0],
            "iteration,ensemble,potential,beta_eps,sigma,beta_P,beta_mu,dr,dV,"
            "N1,A1,rho1,u1,N2,A2,rho2,u2,ar_displacement,ar_volume,ar_transfer");
  // The metadata: the start values, the box and the nine disks where the mouse put them.
  const auto meta = test_common::ReadLines(Path("ensembox.csv.meta"));
  ASSERT_GE(meta.size(), 12u);
  EXPECT_EQ(meta[0],
            "# ensembox seed 11, N 9, box half-side 10, dr 1, dV 50, square well, beta*epsilon 0, "
            "sigma 2");
  EXPECT_EQ(meta[1], "# box 1 half-side 10, 9 disks (x, y from the box centre) as the lines below");
  std::set<std::string> disks;
  for (int i = 0; i < 9; ++i) {
    const std::string line = meta[size_t(i) + 2];
    const std::string start = "# box 1 disk " + std::to_string(i + 1) + " ";
    ASSERT_EQ(line.rfind(start, 0), 0u) << line;
    disks.insert(line.substr(start.size()));
  }
  EXPECT_EQ(disks, (std::set<std::string>{"-3 -3", "-3 0", "-3 3", "0 -3", "0 0", "0 3", "3 -3",
                                          "3 0", "3 3"}));
  bool npt = false;
  int nptRows = 0, volumeRows = 0;
  long lastIteration = 0;
  for (size_t i = 1; i < lines.size(); ++i) {
    SCOPED_TRACE(lines[i]);
    const auto f = Fields(lines[i]);
    ASSERT_EQ(f.size(), 20u);
    const long iteration = std::stol(f[0]);
    EXPECT_EQ(iteration - lastIteration, long(kIterationsPerRow));  // whatever the ensemble
    lastIteration = iteration;
    if (f[1] == "NPT") npt = true;
    EXPECT_EQ(f[1], npt ? "NPT" : "NVT");
    EXPECT_EQ(f[5], npt ? "1" : "0");
    EXPECT_EQ(f[6], "");  // no reservoir
    EXPECT_EQ(f[9], "9");
    const double area = std::stod(f[10]);
    if (!npt) {
      EXPECT_EQ(area, 4.0 * 10.0 * 10.0);
      EXPECT_EQ(f[18], "");  // no area changes
    }
    EXPECT_NEAR(std::stod(f[11]), 9.0 / area, 1e-7);
    EXPECT_EQ(f[12], "0");                               // hard disks
    for (int k = 13; k <= 16; ++k) EXPECT_EQ(f[k], "");  // one box
    EXPECT_NE(f[17], "");                                // 100 iterations always hold displacements
    nptRows += npt;
    volumeRows += npt && !f[18].empty();
    EXPECT_EQ(f[19], "");  // no transfers
  }
  EXPECT_GT(nptRows, 50);
  EXPECT_GT(volumeRows, nptRows / 2);
  EXPECT_NEAR(40000.0 / (lines.size() - 1), double(kIterationsPerRow), 2.0);
  EXPECT_EQ(meta[11],
            "# a measurement: every 100 main-loop iterations (random draws), in every "
            "ensemble");
}

// Boxes of disks at known places, square well of range 2 and depth 0.8: four
// disks on a square of side 1.5 make four bonds (the diagonals, 2.12, are
// out of range), so U = -3.2 and u = -0.8 a disk; three disks on a line 1.9
// apart make two bonds. A row reads that back, and ß*µ from the entered
// ß*µ' + ln<N> = 3 in a box of area 100: 3 - ln 100.
TEST(EnsemboxLog, ARowHoldsTheKnownStateOfItsBoxes) {
  testing::FreshRun();
  const std::string path = "/tmp/ensembox_known_state_" + std::to_string(getpid()) + ".csv";
  std::string why;
  ASSERT_TRUE(platform::OpenLog(path, "ensembox", kLogHeader, &why)) << why;
  platform::SetLogEvery(1);
  ensemble.potentialKind = kSquareWell;
  ensemble.betaEpsilon = 0.8f;
  ensemble.wellRange = 2.0f;
  testing::FillBox(0, 5.0, {{0, 0}, {1.5f, 0}, {0, 1.5f}, {1.5f, 1.5f}});
  testing::FillBox(1, 4.0, {{-1.9f, 0}, {0, 0}, {1.9f, 0}});
  struct Case {
    int boxes;
    float betaPressure, betaMu;
    const char* ensemble;
    const char* pressureField;
    const char* muField;
  } cases[] = {{1, 0.0f, 3.0f, "muVT", "0", "-1.60517019"},
               {2, 0.0f, 0.0f, "Gibbs", "0", ""},
               {1, -0.25f, 0.0f, "NPT", "-0.25", ""}};  // a negative pressure is no NVT
  for (const Case& c : cases) {
    ensemble.boxCount = c.boxes;
    ensemble.betaPressure = c.betaPressure;
    ensemble.betaMu = c.betaMu;
    StartLog(1);
    RecountEnergy();
    for (int i = 0; i < 4; ++i) NoteAttempt(kDisplacementMove);
    NoteAccepted(kDisplacementMove);
    LogSweep();
  }
  platform::CloseLog();
  const auto lines = test_common::ReadLines(path);
  std::remove(path.c_str());
  std::remove((path + platform::kLogMetaSuffix).c_str());
  ASSERT_EQ(lines.size(), 4u);
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(lines[size_t(i) + 1]);
    const auto f = Fields(lines[size_t(i) + 1]);
    ASSERT_EQ(f.size(), 20u);
    EXPECT_EQ(f[1], cases[i].ensemble);
    EXPECT_EQ(f[2], "SW");
    EXPECT_EQ(f[3], "0.8");
    EXPECT_EQ(f[4], "2");
    EXPECT_EQ(f[5], cases[i].pressureField);
    EXPECT_EQ(f[6], cases[i].muField);
    EXPECT_EQ(f[9], "4");
    EXPECT_EQ(f[10], "100");
    EXPECT_EQ(f[11], "0.04");
    EXPECT_NEAR(std::stod(f[12]), -0.8, 1e-7);  // ß*ε is a float
    if (i == 1) {
      EXPECT_EQ(f[13], "3");
      EXPECT_EQ(f[14], "64");
      EXPECT_EQ(f[15], "0.046875");
      EXPECT_NEAR(std::stod(f[16]), -2 * 0.8 / 3, 1e-7);
    } else {
      for (int k = 13; k <= 16; ++k) EXPECT_EQ(f[k], "");
    }
    EXPECT_EQ(f[17], "0.25");
    EXPECT_EQ(f[18], "");
    EXPECT_EQ(f[19], "");
  }
}

}  // namespace
}  // namespace ensembox
