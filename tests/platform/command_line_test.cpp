// The command line every program takes: the parser, and the built programs
// refusing a bad one.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <string>
#include <vector>

#include "platform/options.h"
#include "platform/platform.h"

namespace {

struct Parsed {
  bool ok;
  platform::CommandLine options;
  bool helpOnly;
  std::string err;
};

Parsed Parse(std::vector<std::string> words) {
  words.insert(words.begin(), "/usr/bin/spinlat");
  std::vector<char*> argv;
  for (std::string& w : words) argv.push_back(w.data());
  argv.push_back(nullptr);
  Parsed p{};
  ::testing::internal::CaptureStderr();
  ::testing::internal::CaptureStdout();
  p.ok = platform::ParseCommandLine(static_cast<int>(words.size()), argv.data(), &p.options, &p.helpOnly);
  ::testing::internal::GetCapturedStdout();
  p.err = ::testing::internal::GetCapturedStderr();
  return p;
}

constexpr int kNone = platform::kPaceNotGiven;

TEST(CommandLine, GoodAndBadArguments) {
  struct Case {
    std::vector<std::string> words;
    bool ok;
    int pace;
    bool seedGiven;
    uint64_t seed;
    int64_t logEvery = platform::kLogEveryAuto;
  } cases[] = {
      {{}, true, kNone, false, 0},
      {{"--log-every", "1"}, true, kNone, false, 0, 1},
      {{"--log-every", "1000000000", "--log", "a.csv"}, true, kNone, false, 0, 1000000000},
      {{"--log-every", "0"}, false, kNone, false, 0},
      {{"--log-every", "1000000001"}, false, kNone, false, 0},
      {{"--log-every", "-2"}, false, kNone, false, 0},
      {{"--log-every", "3x"}, false, kNone, false, 0},
      {{"--pace", "1"}, true, 0, false, 0},
      {{"--pace", "64"}, true, 6, false, 0},
      {{"--pace", "16777216"}, true, 24, false, 0},
      {{"--pace", "max"}, true, platform::kFullSpeed, false, 0},
      {{"--seed", "0"}, true, kNone, true, 0},
      {{"--seed", "4294967295", "--pace", "2"}, true, 1, true, 4294967295u},
      {{"--log", "run.csv"}, true, kNone, false, 0},
      {{"--pace", "3"}, false, kNone, false, 0},          // not a power of two
      {{"--pace", "0"}, false, kNone, false, 0},
      {{"--pace", "33554432"}, false, kNone, false, 0},   // 2^25: beyond the fastest level
      {{"--pace", "064"}, false, kNone, false, 0},
      {{"--pace", "-4"}, false, kNone, false, 0},
      {{"--pace", "Max"}, false, kNone, false, 0},
      {{"--pace", ""}, false, kNone, false, 0},
      {{"--pace"}, false, kNone, false, 0},
      {{"--seed", "4294967296"}, false, kNone, false, 0},
      {{"--seed", "-1"}, false, kNone, false, 0},
      {{"--seed", "12x"}, false, kNone, false, 0},
      {{"--log", ""}, false, kNone, false, 0},
      {{"--speed", "4"}, false, kNone, false, 0},
      {{"64"}, false, kNone, false, 0},
  };
  for (const Case& c : cases) {
    std::string name;
    for (const std::string& w : c.words) name += "[" + w + "]";
    const Parsed p = Parse(c.words);
    EXPECT_EQ(p.ok, c.ok) << name;
    if (c.ok) {
      EXPECT_EQ(p.options.pace, c.pace) << name;
      EXPECT_EQ(p.options.seedGiven, c.seedGiven) << name;
      EXPECT_EQ(p.options.seed, c.seed) << name;
      EXPECT_EQ(p.options.logEvery, c.logEvery) << name;
      EXPECT_EQ(p.err, "") << name;
    } else {
      // One line on stderr: what is wrong, then the usage.
      EXPECT_EQ(p.err.find('\n'), p.err.size() - 1) << name << ": " << p.err;
      EXPECT_NE(p.err.find("spinlat: "), std::string::npos) << name;
      EXPECT_NE(p.err.find(platform::UsageLine("spinlat")), std::string::npos) << name;
    }
  }
  const Parsed help = Parse({"--help"});
  EXPECT_TRUE(help.ok && help.helpOnly);
}

// The built programs: a bad --pace ends them with code 2 and one usage line
// on stderr, before any window is asked for.
TEST(CommandLine, ProgramsRefuseABadPace) {
  for (const char* program : {SPINLAT_BINARY, PARTIBOX_BINARY, ENSEMBOX_BINARY}) {
    const std::string command = std::string("env -u DISPLAY -u WAYLAND_DISPLAY ") + program +
                                " --pace 3 </dev/null 2>&1 >/dev/null";
    std::FILE* pipe = popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::string err;
    char buffer[512];
    while (std::fgets(buffer, sizeof buffer, pipe) != nullptr) err += buffer;
    const int status = pclose(pipe);
    ASSERT_TRUE(WIFEXITED(status)) << program;
    EXPECT_EQ(WEXITSTATUS(status), platform::kUsageExitCode) << program;
    EXPECT_EQ(err.find('\n'), err.size() - 1) << program << ": one line\n" << err;
    EXPECT_NE(err.find("unknown pace 3; usage: "), std::string::npos) << program << ": " << err;
  }
}

}  // namespace
