// partibox's observables log: a row per block with the panel's values.
#include "partibox/screens/log.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

#include "partibox/engine/engine.h"
#include "partibox/engine/state.h"
#include "partibox/partibox.h"
#include "platform/headless.h"
#include "platform/log.h"
#include "tests/common/log_rows.h"
#include "tests/common/run_script.h"
#include "tests/partibox/engine_support.h"

namespace {

using test_common::Fields;
using PartiboxLog = test_common::LogScratchDir;

TEST_F(PartiboxLog, RowsPerBlockAndKeysShowInThem) {
  platform::CommandLine options = test_common::SeededOptions(7, Path("partibox.csv"));
  // The periodic gas, blocks of 0.02 virtual seconds (20 steps); then a cooler
  // T, the pressure off, molecular dynamics; Esc, and no configuration file.
  const std::string script =
      "type Y\nline 0\nline 2\nline\nline\nline 0.02\n"
      "wait 400\nkey t\nwait 400\nkey p\nwait 400\nkey m\nwait 400\nkey Esc\ntype N\n";
  ASSERT_EQ(test_common::RunScript(script, partibox::Run, false, options), 0);
  EXPECT_FALSE(platform::LogIsOpen());
  const auto lines = test_common::ReadLines(Path("partibox.csv"));
  ASSERT_GT(lines.size(), 40u);
  EXPECT_EQ(lines[0], "seconds,method,T,Td_or_Tk,g,dr_or_dt,P,ar,N,L,steps,t");
  const auto meta = test_common::ReadLines(Path("partibox.csv.meta"));
  ASSERT_GE(meta.size(), 4u);
  EXPECT_EQ(meta[0],
            "# partibox seed 7, initial condition 0, boundary 2, N 64, L 19.595919, D 0, sampling "
            "0.02 s, "
            "T 1, Tmax 2.593743, dt 0.01, dr 1");
  EXPECT_EQ(meta[2], "# walls: none (periodic)");
  int phase = 0;  // 0 start, 1 cooler, 2 pressure off, 3 molecular dynamics
  double lastSeconds = 0.0;
  long lastSteps = 0;
  for (size_t i = 1; i < lines.size(); ++i) {
    SCOPED_TRACE(lines[i]);
    const auto f = Fields(lines[i]);
    ASSERT_EQ(f.size(), 12u);
    if (phase == 0 && f[2] != "1") phase = 1;
    if (phase == 1 && f[6].empty()) phase = 2;
    if (phase == 2 && f[1] != "NVT MC") phase = 3;
    EXPECT_EQ(f[1], phase < 3 ? "NVT MC" : "NVT MD");
    EXPECT_EQ(f[2], phase == 0 ? "1" : "0.90909094");
    EXPECT_EQ(f[6].empty(), phase >= 2);
    EXPECT_EQ(f[5], phase < 3 ? "1" : "0.01");
    EXPECT_EQ(f[4], "0");
    EXPECT_EQ(f[8], "64");
    EXPECT_EQ(f[9], "19.595919");
    // Elapsed virtual seconds grow by about a block each row.
    const double seconds = std::stod(f[0]);
    EXPECT_GT(seconds, lastSeconds);
    lastSeconds = seconds;
    if (phase == 1) {
      EXPECT_GT(std::stod(f[6]), 0.0);  // a gas pushes outwards
    }
    // No demon in NVT Monte Carlo, no trial moves in dynamics; steps and
    // simulated time only in dynamics, where the fixed step makes t = 0.01 steps.
    EXPECT_EQ(f[3].empty(), phase < 3);
    EXPECT_EQ(f[7].empty(), phase == 3);
    EXPECT_EQ(f[10].empty(), phase < 3);
    EXPECT_EQ(f[11].empty(), phase < 3);
    if (phase < 3) {
      EXPECT_GE(std::stod(f[7]), 0.0);
      EXPECT_LE(std::stod(f[7]), 1.0);
    } else {
      const long steps = std::stol(f[10]);
      EXPECT_GT(steps, lastSteps);
      lastSteps = steps;
      EXPECT_NEAR(std::stod(f[11]), steps * double(0.01f), 1e-9);
      EXPECT_GT(std::stod(f[3]), 0.0);
    }
  }
  EXPECT_EQ(phase, 3);
  EXPECT_GT(lastSteps, 0);
  EXPECT_NEAR(lastSeconds, 1.6, 0.1);
}

// Hard walls of density 2: the metadata holds D (not pi D) and the wall kinds,
// and a key that makes a wall attractive adds a line from the next row on.
// The configuration file's name is never a log name, there or not: the save
// at the end would write the configuration over the log.
TEST_F(PartiboxLog, RefusesItsConfigurationFileAsALogName) {
  const std::string configuration = "2 n\r\n20.00000 L\r\n";
  for (const bool there : {false, true}) {
    for (const std::string& name :
         {std::string("partibox.dup"), std::string("./partibox.dup"), Path("partibox.dup")}) {
      SCOPED_TRACE(name + (there ? ", there" : ", not there"));
      std::remove("partibox.dup");
      if (there) std::ofstream("partibox.dup", std::ios::binary) << configuration;
      platform::CommandLine options;
      options.logPath = name;
      testing::internal::CaptureStderr();
      const int code = test_common::RunScript("type N\n", partibox::Run, false, options);
      const std::string said = testing::internal::GetCapturedStderr();
      EXPECT_EQ(code, platform::kUsageExitCode);
      EXPECT_EQ(said.find("partibox: cannot write the log " + name + ": "), 0u) << said;
      EXPECT_EQ(std::ifstream("partibox.dup").good(), there);
      if (there) {
        EXPECT_EQ(test_common::ReadLines("partibox.dup").size(), 2u);
      }
      EXPECT_FALSE(std::ifstream("partibox.dup.meta").good());
    }
  }
}

TEST_F(PartiboxLog, TheMetadataHoldsTheWallsAndTheirChanges) {
  platform::CommandLine options = test_common::SeededOptions(8, Path("walls.csv"));
  const std::string script =
      "type Y\nline 0\nline 0\nline 16\nline\nline\nline 0.02\nwait 300\nkey x\nwait 300\nkey "
      "Esc\ntype N\n";
  ASSERT_EQ(test_common::RunScript(script, partibox::Run, false, options), 0);
  const auto lines = test_common::ReadLines(Path("walls.csv"));
  const auto meta = test_common::ReadLines(Path("walls.csv.meta"));
  ASSERT_GE(meta.size(), 5u);
  EXPECT_NE(meta[0].find(", boundary 0, N 16, "), std::string::npos) << meta[0];
  EXPECT_NE(meta[0].find(", D 2, "), std::string::npos) << meta[0];
  EXPECT_EQ(meta[2], "# walls: x repulsive, X repulsive, Y repulsive, y repulsive");
  const std::string note = ": walls: x attractive, X repulsive, Y repulsive, y repulsive";
  long row = 0;
  for (const std::string& line : meta) {
    if (line.rfind("# from row ", 0) == 0 && line.substr(line.find(':')) == note)
      row = std::stol(line.substr(11));
  }
  EXPECT_GT(row, 3);
  EXPECT_LT(row, long(lines.size()) - 3);
}

// A frozen pair at distance 1 in a periodic cell of side 10 (no displacement):
// W = 4, so P = (2 T + W / 2) / L^2 = 0.04 at T = 1; every trial is accepted,
// and the demon keeps its 0.25. In dynamics the row holds the block mean of
// the kinetic temperature and no acceptance.
TEST_F(PartiboxLog, AFrozenPairLogsItsKnownState) {
  using namespace partibox;
  std::string error;
  ASSERT_TRUE(platform::headless::LoadScript("wait 1000000\n", &error)) << error;
  std::string why;
  ASSERT_TRUE(platform::OpenLog(Path("pair.csv"), "partibox", kLogHeader, &why)) << why;
  platform::SetLogEvery(1);
  engine_test::SetUpCell(2, 10, {{5, 5}, {6, 5}});
  state.displacementMode = 3;  // adaptive, from 0: it stays 0
  state.adaptiveDisplacement = 0;
  state.pressureOn = true;
  StartLog(1);
  struct Method {
    bool nvt;
    const char* row;
  } methods[] = {{true, "NVT MC,1,,0,0,0.04,1,2,10,,"}, {false, "NVE MC,1,0.25,0,0,0.04,1,2,10,,"}};
  for (const Method& m : methods) {
    state.nvtMode = m.nvt;
    state.demonEnergy = 0.25f;
    StartBlock();
    for (int k = 0; k < 4; ++k) MonteCarloSweep();
    FinishBlock(4);
    VirialPressure();
    LogBlock();
  }
  // Dynamics: the kinetic temperature after each step, averaged here.
  state.mdMode = true;
  state.nvtMode = false;
  state.atomPos[2] = {5, 7};
  state.atomVel[1] = {0.5f, 0};
  state.atomVel[2] = {-0.5f, 0.25f};
  state.dynamicsSteps = 30;
  state.dynamicsTime = 0.3;
  StartBlock();
  double tk = 0;
  for (int k = 0; k < 3; ++k) {
    MolecularDynamicsStep();
    tk += state.kineticTemperature;
  }
  FinishBlock(3);
  VirialPressure();
  LogBlock();
  platform::CloseLog();
  const auto lines = test_common::ReadLines(Path("pair.csv"));
  ASSERT_EQ(lines.size(), 4u);
  for (int i = 0; i < 2; ++i) {
    const auto row = lines[size_t(i) + 1];
    EXPECT_EQ(row.substr(row.find(',') + 1), methods[i].row);
  }
  const auto f = Fields(lines[3]);
  ASSERT_EQ(f.size(), 12u);
  EXPECT_EQ(f[1], "NVE MD");
  EXPECT_NEAR(std::stod(f[3]), tk / 3, 1e-6);
  EXPECT_EQ(f[5], "0.01");
  EXPECT_EQ(f[7], "");
  EXPECT_EQ(f[10], "30");
  EXPECT_EQ(f[11], "0.3");
}

}  // namespace

namespace {

// The wall density D as asked (0.5), not the pi*D the walls use; in a comment
// line of the log or in its side file, whichever holds the run's metadata.
TEST_F(PartiboxLog, MetadataHoldsTheWallDensityAsAsked) {
  platform::CommandLine options = test_common::SeededOptions(3, Path("partibox.csv"));
  const std::string script =
      "key n\nline 0\nline 10\nline 7.5\nline 0.5\nline 0\nwait 50\nkey Esc\ntype N\n";
  ASSERT_EQ(test_common::RunScript(script, partibox::Run, false, options), 0);
  std::vector<std::string> metadata;
  for (const auto& line : test_common::ReadLines(Path("partibox.csv")))
    if (!line.empty() && line[0] == '#') metadata.push_back(line);
  if (std::ifstream(Path("partibox.csv.meta"))) {
    for (const auto& line : test_common::ReadLines(Path("partibox.csv.meta")))
      metadata.push_back(line);
  }
  const std::regex wallDensity("(^|[^A-Za-z_])D[\"']?[ =:]+[\"']?0\\.5([^0-9]|$)");
  int found = 0;
  for (const auto& line : metadata) found += std::regex_search(line, wallDensity);
  EXPECT_EQ(found, 1) << (metadata.empty() ? "no metadata" : metadata[0]);
}

}  // namespace
