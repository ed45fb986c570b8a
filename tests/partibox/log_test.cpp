// partibox's observables log: a row per block with the panel's values.
#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <string>
#include <vector>

#include "partibox/engine/state.h"
#include "partibox/partibox.h"
#include "platform/log.h"
#include "tests/common/log_rows.h"
#include "tests/common/run_script.h"

namespace {

using test_common::Fields;
using PartiboxLog = test_common::ScratchDir;

TEST_F(PartiboxLog, RowsPerBlockAndKeysShowInThem) {
  platform::CommandLine options;
  options.seedGiven = true;
  options.seed = 7;
  options.logPath = Path("partibox.csv");
  // The periodic gas, blocks of 0.02 virtual seconds (20 steps); then a cooler
  // T, the pressure off, molecular dynamics; Esc, and no configuration file.
  const std::string script =
      "type Y\nline 0\nline 2\nline\nline\nline 0.02\n"
      "wait 400\nkey t\nwait 400\nkey p\nwait 400\nkey m\nwait 400\nkey Esc\ntype N\n";
  ASSERT_EQ(test_common::RunScript(script, partibox::Run, false, options), 0);
  EXPECT_FALSE(platform::LogIsOpen());
  const auto lines = test_common::ReadLines(Path("partibox.csv"));
  ASSERT_GT(lines.size(), 40u);
  EXPECT_EQ(lines[0],
            "# partibox seed 7, initial condition 0, boundary 2, N 64, L 19.595919, D 0, sampling 0.02 s, "
            "T 1, Tmax 2.593743, dt 0.01, dr 1");
  EXPECT_EQ(lines[1], "seconds,method,T,Td_or_Tk,g,dr_or_dt,P,ar,N,L");
  int phase = 0;  // 0 start, 1 cooler, 2 pressure off, 3 molecular dynamics
  double lastSeconds = 0.0;
  for (size_t i = 2; i < lines.size(); ++i) {
    SCOPED_TRACE(lines[i]);
    const auto f = Fields(lines[i]);
    ASSERT_EQ(f.size(), 10u);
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
    EXPECT_GE(std::stod(f[7]), 0.0);
    EXPECT_LE(std::stod(f[7]), 1.0);
  }
  EXPECT_EQ(phase, 3);
  EXPECT_NEAR(lastSeconds, 1.6, 0.1);
}

}  // namespace

namespace {

// The wall density D as asked (0.5), not the pi*D the walls use; in a comment
// line of the log or in its side file, whichever holds the run's metadata.
TEST_F(PartiboxLog, MetadataHoldsTheWallDensityAsAsked) {
  platform::CommandLine options;
  options.seedGiven = true;
  options.seed = 3;
  options.logPath = Path("partibox.csv");
  const std::string script =
      "key n\nline 0\nline 10\nline 7.5\nline 0.5\nline 0\nwait 50\nkey Esc\ntype N\n";
  ASSERT_EQ(test_common::RunScript(script, partibox::Run, false, options), 0);
  std::vector<std::string> metadata;
  for (const auto& line : test_common::ReadLines(Path("partibox.csv")))
    if (!line.empty() && line[0] == '#') metadata.push_back(line);
  if (std::ifstream(Path("partibox.csv.meta"))) {
    for (const auto& line : test_common::ReadLines(Path("partibox.csv.meta"))) metadata.push_back(line);
  }
  const std::regex wallDensity("(^|[^A-Za-z_])D[\"']?[ =:]+[\"']?0\\.5([^0-9]|$)");
  int found = 0;
  for (const auto& line : metadata) found += std::regex_search(line, wallDensity);
  EXPECT_EQ(found, 1) << (metadata.empty() ? "no metadata" : metadata[0]);
}

}  // namespace
