// ensembox's observables log: the energy kept from the accepted moves against
// a recount, and the rows of a run set up with the mouse.
#include <cmath>
#include <string>

#include "ensembox/ensembox.h"
#include "ensembox/src/log.h"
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
      {"square well NVT", kSquareWell, 1, 0.0f, 0.0f},   {"square well NPT", kSquareWell, 1, 1.5f, 0.0f},
      {"square well muVT", kSquareWell, 1, 0.0f, 3.0f}, {"square well Gibbs", kSquareWell, 2, 0.0f, 0.0f},
      {"Lennard-Jones NVT", kLennardJones, 1, 0.0f, 0.0f}, {"Lennard-Jones muVT", kLennardJones, 1, 0.0f, 3.0f},
      // The area moves count the pairs by the cut-off of the other moves.
      {"Lennard-Jones NPT", kLennardJones, 1, 1.5f, 0.0f}, {"Lennard-Jones Gibbs", kLennardJones, 2, 0.0f, 0.0f},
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
    for (int i = 0; i < 60000; ++i) RunMoves(Random01());
    EXPECT_GT(tally.accepted[kDisplacementMove] + tally.accepted[kVolumeMove] + tally.accepted[kTransferMove], 0u);
    const double kept[kBoxCount] = {tally.energy[0], tally.energy[1]};
    RecountEnergy();
    for (int b = 0; b < c.boxes; ++b) {
      SCOPED_TRACE(b);
      EXPECT_NE(tally.energy[b], 0.0);  // the particles do interact
      EXPECT_NEAR(kept[b], tally.energy[b], 1e-3 + 1e-5 * std::fabs(tally.energy[b]));
    }
  }
}

using EnsemboxLogRun = test_common::ScratchDir;

TEST_F(EnsemboxLogRun, RowsPerSweepAndAKeyShowsInThem) {
  platform::CommandLine options;
  options.seedGiven = true;
  options.seed = 11;
  options.logPath = Path("ensembox.csv");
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
  EXPECT_EQ(lines[0], "# ensembox seed 11, N 9, box half-side 10, dr 1, dV 50, square well, beta*epsilon 0, sigma 2");
  EXPECT_EQ(lines[1],
            "iteration,ensemble,potential,beta_eps,sigma,beta_P,beta_mu,dr,dV,"
            "N1,A1,rho1,u1,N2,A2,rho2,u2,ar_displacement,ar_volume,ar_transfer");
  bool npt = false;
  int nptRows = 0, volumeRows = 0;
  long lastIteration = 0;
  for (size_t i = 2; i < lines.size(); ++i) {
    SCOPED_TRACE(lines[i]);
    const auto f = Fields(lines[i]);
    ASSERT_EQ(f.size(), 20u);
    const long iteration = std::stol(f[0]);
    EXPECT_GT(iteration, lastIteration);
    lastIteration = iteration;
    if (f[1] == "NPT") npt = true;
    EXPECT_EQ(f[1], npt ? "NPT" : "NVT");
    EXPECT_EQ(f[5], npt ? "1" : "0");
    EXPECT_EQ(f[9], "9");
    const double area = std::stod(f[10]);
    if (!npt) {
      EXPECT_EQ(area, 4.0 * 10.0 * 10.0);
      EXPECT_EQ(f[18], "");  // no area changes
    }
    EXPECT_NEAR(std::stod(f[11]), 9.0 / area, 1e-7);
    EXPECT_EQ(f[12], "0");  // hard disks
    for (int k = 13; k <= 16; ++k) EXPECT_EQ(f[k], "");  // one box
    EXPECT_NE(f[17], "");  // a sweep of 9 moves always has displacements
    nptRows += npt;
    volumeRows += npt && !f[18].empty();
    EXPECT_EQ(f[19], "");  // no transfers
  }
  EXPECT_GT(nptRows, 50);
  EXPECT_GT(volumeRows, nptRows / 2);
  // A sweep of 9 attempts takes about 9 / 0.24 iterations under pressure.
  EXPECT_NEAR(40000.0 / (lines.size() - 2), 44.0, 8.0);
}

}  // namespace
}  // namespace ensembox
