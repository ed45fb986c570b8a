// A logged run on the scripted device, run again from its metadata's input
// record: the same CSV byte for byte, with keys mid-run, the mouse, the clock.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>

#include "ensembox/ensembox.h"
#include "partibox/partibox.h"
#include "platform/headless.h"
#include "platform/record.h"
#include "spinlat/spinlat.h"
#include "tests/common/log_rows.h"
#include "tests/common/run_script.h"

namespace {

using test_common::ReadFile;
using Replay = test_common::LogScratchDir;

// ensembox: a box of half-side 10, three disks clicked, the right button starts.
std::string EnsemboxSetUp() {
  std::string script = "mouse 441 361\npress left\nwait 2\nrelease left\nwait 2\n";
  for (int x : {284, 320, 356}) {
    script += "mouse " + std::to_string(x) + " 240\nwait 3\npress left\nrelease left\nwait 2\n";
  }
  return script + "mouse 300 300\nwait 5\npress right\nrelease right\nwait 3\n";
}

// Each run ticks its clock otherwise than the replay's device (0.001 s a
// poll), so whatever the clock decided must come from the record.
TEST_F(Replay, GivesTheSameCsvByteForByte) {
  const struct {
    const char* name;
    int (*run)(const platform::CommandLine&);
    std::string script;
    int64_t logEvery;
  } cases[] = {
      // Walls whose sides differ, then t T h f s mid-run; thinned by the clock.
      {"spinlat", spinlat::Run,
       "tick 0.0003\nline 0\nline 12\nline 2.2\nline\nline\ntype +\ntype -\ntype -\ntype +\n"
       "line\nline\nwait 3000\nkey t\nwait 2000\nkey T\nwait 1500\nkey h\nwait 1500\nkey f\n"
       "wait 800\nkey s\nwait 3000\nkey Esc\n",
       platform::kLogEveryAuto},
      {"spinlat-every-2", spinlat::Run,
       "line 2\nline 9\nline 2.5\nline\nline\nline\nline\nwait 2000\nkey T\nwait 2000\nkey Esc\n",
       2},
      // Started again mid-run: the first run's record ends at the restart.
      {"spinlat-restarted", spinlat::Run,
       "line 2\nline 9\nline 2.5\nline\nline\nline\nline\nwait 2000\nkey T\nwait 1000\n"
       "key ctrl+r\nwait 2000\nkey Esc\n",
       platform::kLogEveryAuto},
      // Blocks of 0.05 s, the cursor keys shift the atoms, m switches to dynamics.
      {"partibox", partibox::Run,
       "tick 0.00037\nstart 08:15\nkey n\nline\nline 20\nline\nline\nline 0.05\nwait 3000\n"
       "key Up\nkey Left\nwait 2000\nkey m\nwait 3000\nkey Down\nkey Right\nwait 2000\n"
       "key Esc\nkey n\n",
       platform::kLogEveryAuto},
      // The mouse set-up, then a pressure asked by p.
      {"ensembox", ensembox::Run,
       "tick 0.0021\n" + EnsemboxSetUp() + "wait 8000\nkey p\nline 1.5\nwait 8000\nkey Esc\n",
       platform::kLogEveryAuto},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string log = Path(std::string(c.name) + ".csv");
    platform::CommandLine options;
    options.logPath = log;
    options.logEvery = c.logEvery;
    ASSERT_EQ(test_common::RunScript(c.script, c.run, false, options), 0);
    const std::string csv = ReadFile(log), meta = ReadFile(log + ".meta");
    ASSERT_GT(csv.size(), 200u);

    std::string error;
    ASSERT_TRUE(platform::headless::LoadScript("", &error)) << error;
    platform::ReplayStart start;
    ASSERT_TRUE(platform::LoadReplay(meta, &start, &error)) << error;
    platform::SetStdoutEcho(false);
    EXPECT_EQ(start.program, std::string(c.name).substr(0, start.program.size()));
    ASSERT_TRUE(start.seedGiven);
    EXPECT_EQ(start.logEvery, c.logEvery);
    platform::CommandLine again;
    again.seedGiven = true;
    again.seed = start.seed;
    again.logEvery = start.logEvery;
    again.logPath = Path(std::string("again-") + c.name + ".csv");
    ASSERT_EQ(c.run(again), 0);
    EXPECT_TRUE(ReadFile(again.logPath) == csv) << "the replay's CSV differs";
    EXPECT_TRUE(ReadFile(again.logPath + ".meta") == meta) << "the replay's record differs";
  }
}

// A run that starts from partibox's configuration file keeps the file's bytes
// in its record: the replay gives the same log with the file gone.
TEST_F(Replay, NeedsOnlyTheLogWhenTheRunReadsItsStartFromAFile) {
  ASSERT_EQ(test_common::RunScript("key n\nline 1\nline 30\nline\nline\nline 0\nwait 500\n"
                                   "key Esc\nkey y\n",
                                   partibox::Run),
            0);
  ASSERT_TRUE(std::ifstream("partibox.dup").good());
  platform::CommandLine options = test_common::SeededOptions(5, Path("from-file.csv"));
  ASSERT_EQ(test_common::RunScript("key y\nline 6\nline 0\nwait 2000\nkey Esc\nkey n\n",
                                   partibox::Run, false, options),
            0);
  std::remove("partibox.dup");
  const std::string csv = ReadFile(options.logPath), meta = ReadFile(options.logPath + ".meta");
  ASSERT_GT(csv.size(), 200u);
  std::string error;
  ASSERT_TRUE(platform::headless::LoadScript("", &error)) << error;
  platform::ReplayStart start;
  ASSERT_TRUE(platform::LoadReplay(meta, &start, &error)) << error;
  platform::CommandLine again = test_common::SeededOptions(start.seed, Path("again.csv"));
  again.logEvery = start.logEvery;
  ASSERT_EQ(partibox::Run(again), 0);
  EXPECT_TRUE(ReadFile(again.logPath) == csv) << "the replay's CSV differs";
  EXPECT_TRUE(ReadFile(again.logPath + ".meta") == meta) << "the replay's record differs";
  EXPECT_FALSE(std::ifstream("partibox.dup").good());
}

// The record of an input the replay does not know, or polls that go back, is refused with its line.
TEST(ReplayRecord, RefusesABrokenRecordByItsLine) {
  const struct {
    const char* text;
    const char* error;
  } cases[] = {
      {"# spinlat seed 1\n", "line 0: no input record"},
      {"# input 0 start spinlat log-every 0\n# input 5 key 300\n", "line 2: unknown input 'key'"},
      {"# input 0 start spinlat log-every 0\n# input 9 key 13\n# input 4 key 13\n",
       "line 3: the polls go back"},
      {"# input 0 start spinlat log-every 0\n# input x close\n", "line 2: an input line needs"},
      {"# input 0 start partibox log-every 0\n# input 0 file partibox.dup 2 41\n",
       "line 2: a file needs its length"},
      {"# input 0 start partibox log-every 0\n# input 0 file partibox.dup 1 4g\n",
       "line 2: a file needs its length"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    platform::ReplayStart start;
    std::string error;
    EXPECT_FALSE(platform::LoadReplay(c.text, &start, &error));
    EXPECT_EQ(error.rfind(c.error, 0), 0u) << error;
  }
  std::string error;
  ASSERT_TRUE(platform::headless::LoadScript("", &error));
}

}  // namespace
