// Set-ups, pause and restart on the scripted device: a set-up starts a run as
// its answers typed would, a pause holds the run still, a restart starts it
// again from its set-up, a typo that ends the program asks only its answer again.
#include "platform/setup.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "ensembox/ensembox.h"
#include "partibox/partibox.h"
#include "platform/headless.h"
#include "spinlat/spinlat.h"
#include "tests/common/log_rows.h"
#include "tests/common/run_script.h"

namespace {

using test_common::ReadFile;
using ProgramSetUp = test_common::LogScratchDir;
using RunFunction = int (*)(const platform::CommandLine&);

struct ProgramCase {
  const char* name;
  RunFunction run;
  std::string answers;  // typed, or the set-up
};

// ensembox: a box of half-side 10, three disks clicked, the right button starts.
std::string EnsemboxMouse() {
  std::string script = "mouse 441 361\npress left\nwait 2\nrelease left\nwait 2\n";
  for (int x : {284, 320, 356}) {
    script += "mouse " + std::to_string(x) + " 240\nwait 3\npress left\nrelease left\nwait 2\n";
  }
  return script + "mouse 300 300\nwait 5\npress right\nrelease right\nwait 3\n";
}

const ProgramCase kPrograms[] = {
    {"spinlat", spinlat::Run,
     "line 0\nline 12\nline 2.2\nline\nline\ntype +\ntype -\ntype -\ntype +\nline\nline\n"},
    {"partibox", partibox::Run, "key n\nline 1\nline 30\nline\nline\nline 0\n"},
    {"ensembox", ensembox::Run, EnsemboxMouse()},
};

void WriteText(const std::string& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

std::vector<std::string> WithoutClock(const std::string& program, std::vector<std::string> rows) {
  if (program != "partibox") return rows;
  for (std::string& row : rows) row.erase(0, row.find(','));
  return rows;
}

int RunWith(RunFunction run, const std::string& script, platform::CommandLine options) {
  options.seedGiven = true;
  options.seed = 42;
  return test_common::RunScript(script, run, false, options);
}

// The answers typed (saved as the run's set-up) and the saved set-up given
// again: the run held at its first poll shows the same picture, and goes on to
// the same log.
TEST_F(ProgramSetUp, StartsTheRunAsTheAnswersTypedDoAndIsSavedAsSuch) {
  for (const ProgramCase& c : kPrograms) {
    SCOPED_TRACE(c.name);
    const std::string name = c.name;
    platform::CommandLine typed;
    typed.logPath = Path(name + "-typed.csv");
    typed.saveSetupPath = Path(name + ".script");
    const std::string after =
        "wait 3000\nkey Esc\n" + std::string(name == "partibox" ? "key n\n" : "");
    ASSERT_EQ(RunWith(c.run,
                      c.answers + "pause\nscreenshot " + std::string(name + "-typed.png") +
                          "\nresume\n" + after,
                      typed),
              0);
    const std::string saved = ReadFile(typed.saveSetupPath);
    ASSERT_EQ(saved.rfind("# " + name + " set-up; --seed 42 starts the same run\n", 0), 0u)
        << saved;
    // The set-up holds the run itself at its first poll: the script only waits.
    WriteText(Path(name + "-held.script"), saved + "pause\n");
    platform::CommandLine given;
    given.logPath = Path(name + "-given.csv");
    given.setupPath = Path(name + "-held.script");
    ASSERT_EQ(
        RunWith(c.run,
                "wait 5000\nscreenshot " + std::string(name + "-given.png") + "\nresume\n" + after,
                given),
        0);
    EXPECT_TRUE(ReadFile(Path(name + "-typed.png")) == ReadFile(Path(name + "-given.png")))
        << "the first pictures differ";
    // partibox's first column is the clock's, which ran on while the two were held.
    const auto typedRows = WithoutClock(name, test_common::ReadLines(typed.logPath));
    EXPECT_GT(typedRows.size(), 20u);
    EXPECT_EQ(WithoutClock(name, test_common::ReadLines(given.logPath)), typedRows);
  }
}

// Paused, nothing runs: the picture stands for a virtual second and more
// polls, and the log is the log of the run never paused.
TEST_F(ProgramSetUp, APauseHoldsTheRunStillAndResumeGoesOnFromThere) {
  const ProgramCase& c = kPrograms[0];
  const std::string shot = "screenshot p1.png\nsleep 1\nwait 500\nscreenshot p2.png\n";
  platform::CommandLine plain, paused;
  plain.logPath = Path("plain.csv");
  paused.logPath = Path("paused.csv");
  ASSERT_EQ(RunWith(c.run, c.answers + "wait 2000\nwait 1000\nkey Esc\n", plain), 0);
  ASSERT_EQ(RunWith(c.run, c.answers + "wait 2000\npause\n" + shot + "resume\nwait 1000\nkey Esc\n",
                    paused),
            0);
  EXPECT_TRUE(ReadFile(Path("p1.png")) == ReadFile(Path("p2.png"))) << "the picture moved";
  EXPECT_GT(ReadFile(plain.logPath).size(), 1000u);
  EXPECT_TRUE(ReadFile(paused.logPath) == ReadFile(plain.logPath));
  // Ctrl+P pauses and resumes alike.
  ASSERT_EQ(
      RunWith(c.run,
              c.answers + "wait 2000\nkey ctrl+p\n" + shot + "key ctrl+p\nwait 1000\nkey Esc\n",
              paused),
      0);
  EXPECT_TRUE(ReadFile(Path("p1.png")) == ReadFile(Path("p2.png"))) << "the picture moved";
  EXPECT_TRUE(ReadFile(paused.logPath) == ReadFile(plain.logPath));
}

// partibox's seconds column leaves the pause out: a pause of 5 virtual seconds
// moves its rows by no more than a few polls' ticks.
TEST_F(ProgramSetUp, APauseIsLeftOutOfTheLogsClock) {
  const ProgramCase& c = kPrograms[1];
  platform::CommandLine plain, paused;
  plain.logPath = Path("plain.csv");
  paused.logPath = Path("paused.csv");
  const std::string end = "wait 1000\nkey Esc\nkey n\n";
  ASSERT_EQ(RunWith(c.run, c.answers + "wait 2000\n" + end, plain), 0);
  ASSERT_EQ(
      RunWith(c.run, c.answers + "wait 2000\npause\nsleep 5\nwait 500\nresume\n" + end, paused), 0);
  const auto plainRows = test_common::ReadLines(plain.logPath);
  const auto pausedRows = test_common::ReadLines(paused.logPath);
  ASSERT_GT(plainRows.size(), 20u);
  ASSERT_EQ(pausedRows.size(), plainRows.size());
  const double plainEnd = std::stod(plainRows.back()), pausedEnd = std::stod(pausedRows.back());
  EXPECT_GT(plainEnd, 0.5);
  EXPECT_NEAR(pausedEnd, plainEnd, 0.2) << "the seconds counted the pause";
}

// Ctrl+R mid-run: the run starts again from its set-up, no question waits,
// and with the seed given its log is the first run's from its first row; the
// interrupted run's rows stay in the first log, the new run's go to NAME-2.
TEST_F(ProgramSetUp, ARestartStartsTheRunAgainFromItsSetUp) {
  for (const ProgramCase& c : kPrograms) {
    SCOPED_TRACE(c.name);
    const std::string name = c.name, end = name == "partibox" ? "key Esc\nkey n\n" : "key Esc\n";
    platform::CommandLine once, again;
    once.logPath = Path(name + "-once.csv");
    again.logPath = Path(name + "-again.csv");
    ASSERT_EQ(RunWith(c.run, c.answers + "wait 3000\n" + end, once), 0);
    ASSERT_EQ(RunWith(c.run, c.answers + "wait 1500\nkey ctrl+r\nwait 3000\n" + end, again), 0);
    const auto first = test_common::ReadLines(once.logPath);
    const auto interrupted = test_common::ReadLines(again.logPath);
    const auto second = test_common::ReadLines(Path(name + "-again-2.csv"));
    ASSERT_GT(first.size(), 5u);
    ASSERT_GT(second.size(), 5u);
    ASSERT_GT(interrupted.size(), 1u) << "the interrupted run's rows are kept";
    for (const auto* log : {&second, &interrupted}) {
      const size_t rows = std::min(first.size(), log->size());
      for (size_t i = 0; i < rows; ++i) ASSERT_EQ((*log)[i], first[i]) << "row " << i;
    }
  }
}

// Without --seed a restart takes a new seed from the clock, as a fresh start does.
TEST_F(ProgramSetUp, ARestartWithoutASeedTakesANewOne) {
  const ProgramCase& c = kPrograms[0];
  ::testing::internal::CaptureStdout();
  const int code =
      test_common::RunScript(c.answers + "wait 500\nkey ctrl+r\nwait 500\nkey Esc\n", c.run, true);
  const std::string out = ::testing::internal::GetCapturedStdout();
  ASSERT_EQ(code, 0);
  std::vector<std::string> seeds;
  for (size_t at = out.find("spinlat: seed "); at != std::string::npos;
       at = out.find("spinlat: seed ", at + 1)) {
    seeds.push_back(out.substr(at, out.find('\n', at) - at));
  }
  ASSERT_EQ(seeds.size(), 2u) << out;
  EXPECT_NE(seeds[0], seeds[1]);
}

// An answer that ends the program, then Ctrl+R while it waits for a key: the
// questions before it are not asked again, the wrong one is.
TEST_F(ProgramSetUp, ARestartAfterATypoAsksOnlyTheWrongAnswerAgain) {
  std::string error;
  ASSERT_TRUE(platform::headless::LoadScript(
      "key n\nline 1\nline 5000\nwait 20\nkey ctrl+r\nwait 50\ntext again.txt"
      "\nline 40\nline\nline\nline 0.01\nwait 500\ntext running.txt"
      "\nkey Esc\nkey n\n",
      &error))
      << error;
  platform::headless::ShowFrames(true);  // as a window: the message waits for a key
  platform::SetStdoutEcho(false);
  platform::CommandLine options;
  ASSERT_EQ(partibox::Run(options), 0);
  const std::string again = ReadFile(Path("again.txt"));
  EXPECT_NE(again.find("special initial conditions ? (Y/N/C) N"), std::string::npos) << again;
  EXPECT_NE(again.find("= 0 ===>1"), std::string::npos) << "the boundary answer kept\n" << again;
  EXPECT_EQ(again.find("sorry"), std::string::npos) << again;
  EXPECT_NE(again.find("number of atoms (max 1000) = 64 ===>\n"), std::string::npos)
      << "the wrong answer is asked again\n"
      << again;
  const std::string running = ReadFile(Path("running.txt"));
  EXPECT_NE(running.find("number of atoms (max 1000) = 64 ===>40\n"), std::string::npos) << running;
  EXPECT_NE(running.find("===>0.01\n"), std::string::npos) << "the last answer taken\n" << running;
}

// A set-up the program cannot take ends it before anything shows, or when
// its key waits untaken, with the line and exit code 2.
TEST_F(ProgramSetUp, ABadSetUpEndsWithItsLine) {
  const struct {
    const char* name;
    RunFunction run;
    const char* setup;
    const char* message;
  } cases[] = {
      {"an unknown step", spinlat::Run, "line 2\njump 3\n", "set-up SETUP line 2: unknown step"},
      {"a picture", spinlat::Run, "line 2\nscreenshot a.png\n", "line 2: a picture or dump"},
      {"a close", partibox::Run, "close\n", "line 1: a set-up does not close"},
      {"a key ensembox never reads in its mouse set-up", ensembox::Run, "mouse 441 361\ntype x\n",
       "line 2: the program takes no keys here"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    WriteText(Path("bad.script"), c.setup);
    platform::CommandLine options;
    options.setupPath = Path("bad.script");
    ::testing::internal::CaptureStderr();
    const int code = RunWith(c.run, "wait 1000000000\n", options);
    const std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(code, platform::kUsageExitCode);
    std::string message = c.message;
    const size_t at = message.find("SETUP");
    if (at != std::string::npos) message.replace(at, 5, Path("bad.script"));
    EXPECT_NE(err.find(message), std::string::npos) << err;
  }
}

}  // namespace
