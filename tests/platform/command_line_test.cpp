// The command line every program takes: the parser, and the built programs
// refusing a bad one.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/options.h"
#include "platform/platform.h"

namespace {

// Checks command-line handling at two levels. Parse calls the parser inside the test process with
// captured output, and a table compares the resulting options or the refusal text. The other tests
// start built executables through the shell and judge them by exit code, stdout and stderr.
// RunRunner makes and removes a scratch folder for a single run, while the RunnerFolder fixture
// keeps one folder for a whole test, so that a log written by one run can be compared with another
// or replayed.
struct Parsed {
  bool ok;
  platform::CommandLine options;
  bool helpOnly;
  std::string err;
};

// The argv pointers point into the strings of `words`, so the program name is inserted before they
// are taken, and the vector must not change until the parser returns. Taking `words` by value
// gives the parser writable characters and leaves the caller's list alone.
Parsed Parse(std::vector<std::string> words) {
  words.insert(words.begin(), "/usr/bin/spinlat");
  std::vector<char*> argv;
  for (std::string& w : words) argv.push_back(w.data());
  // Ends the array with a null pointer, as main's argv does; the count passed below is
  // words.size(), which leaves it out.
  argv.push_back(nullptr);
  Parsed p{};
  ::testing::internal::CaptureStderr();
  ::testing::internal::CaptureStdout();
  p.ok = platform::ParseCommandLine(static_cast<int>(words.size()), argv.data(), &p.options,
                                    &p.helpOnly);
  ::testing::internal::GetCapturedStdout();
  p.err = ::testing::internal::GetCapturedStderr();
  return p;
}

constexpr int kNone = platform::kPaceNotGiven;

TEST(CommandLine, GoodAndBadArguments) {
  struct Case {
    std::vector<std::string> words;
    bool ok;
    // The exponent of two, not the number typed: 64 is 2^6 and gives 6, 1/16 gives -4, and
    // 16777216 is 2^24 and gives 24. `max` has a constant of its own.
    int pace;
    bool seedGiven;
    // The field has 64 bits but the accepted range has 32: 4294967295 passes and 4294967296 is
    // refused.
    uint64_t seed;
    // Rows that stop after the seed get this default, so an accepted line without --log-every must
    // leave the interval automatic.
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
      {{"--pace", "1/2"}, true, -1, false, 0},  // one poll every 2 frames
      {{"--pace", "1/16"}, true, -4, false, 0},
      {{"--seed", "0"}, true, kNone, true, 0},
      {{"--seed", "4294967295", "--pace", "2"}, true, 1, true, 4294967295u},
      {{"--log", "run.csv"}, true, kNone, false, 0},
      {{"--pace", "3"}, false, kNone, false, 0},  // not a power of two
      {{"--pace", "0"}, false, kNone, false, 0},
      {{"--pace", "33554432"}, false, kNone, false, 0},  // 2^25: beyond the fastest level
      {{"--pace", "064"}, false, kNone, false, 0},
      {{"--pace", "-4"}, false, kNone, false, 0},
      {{"--pace", "1/3"}, false, kNone, false, 0},
      {{"--pace", "1/32"}, false, kNone, false, 0},  // below the slowest level
      {{"--pace", "1/1"}, false, kNone, false, 0},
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
    // The brackets keep an empty word visible: `--pace` with an empty value reads [--pace][], and
    // `--pace` without one reads [--pace].
    for (const std::string& w : c.words) name += "[" + w + "]";
    const Parsed p = Parse(c.words);
    EXPECT_EQ(p.ok, c.ok) << name;
    // For a refused line the table's pace, seed and interval are only fillers and are not
    // compared.
    if (c.ok) {
      EXPECT_EQ(p.options.pace, c.pace) << name;
      EXPECT_EQ(p.options.seedGiven, c.seedGiven) << name;
      EXPECT_EQ(p.options.seed, c.seed) << name;
      EXPECT_EQ(p.options.logEvery, c.logEvery) << name;
      EXPECT_EQ(p.err, "") << name;
    } else {
      // One line on stderr: what is wrong, then the usage.
      EXPECT_EQ(p.err.find('\n'), p.err.size() - 1) << name << ": " << p.err;
      // An empty stderr would pass the newline check above, because npos equals 0 - 1 in size_t;
      // this search and the next one demand the text.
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
    // The order of the redirections matters: 2>&1 first sends stderr into the pipe, then
    // >/dev/null moves stdout alone. The other way round both would vanish. Without the display
    // variables, a program that wrongly accepted the pace would not find the desktop through them.
    const std::string command = std::string("env -u DISPLAY -u WAYLAND_DISPLAY ") + program +
                                " --pace 3 </dev/null 2>&1 >/dev/null";
    std::FILE* pipe = popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::string err;
    char buffer[512];
    while (std::fgets(buffer, sizeof buffer, pipe) != nullptr) err += buffer;
    // pclose waits for the command and returns a wait status, so the exit code has to be taken out
    // with the macros below.
    const int status = pclose(pipe);
    ASSERT_TRUE(WIFEXITED(status)) << program;
    EXPECT_EQ(WEXITSTATUS(status), platform::kUsageExitCode) << program;
    EXPECT_EQ(err.find('\n'), err.size() - 1) << program << ": one line\n" << err;
    EXPECT_NE(err.find("unknown pace 3; usage: "), std::string::npos) << program << ": " << err;
  }
}

struct Outcome {
  // -1 stands for no exit code: the scratch folder could not be made, or the command did not end
  // normally.
  int code;
  std::string out, err;
};

// The runner in a scratch folder with a partibox script that starts and leaves.
Outcome RunRunner(const std::string& arguments) {
  // mkdtemp writes the folder's real name over the X's, so this must be a writable array and not a
  // pointer to a literal.
  char folder[] = "/tmp/runner-args-XXXXXX";
  if (mkdtemp(folder) == nullptr) return {-1, "", "no scratch folder"};
  const std::string dir = folder;
  if (std::FILE* script = std::fopen((dir + "/s.txt").c_str(), "w")) {
    std::fputs("key n\nline 0\nline\nline\nline\nline 0\nwait 2\nkey Esc\nkey n\n", script);
    std::fclose(script);
  }
  if (std::FILE* script = std::fopen((dir + "/big.txt").c_str(), "w")) {
    // Each line is 2 + 1022 + 1 = 1025 bytes and the loop writes 1025 of them: 1050625 bytes, just
    // over the 1048576 of 1 MB.
    const std::string comment = "# " + std::string(1022, '.') + "\n";
    for (int i = 0; i <= 1024; ++i) std::fputs(comment.c_str(), script);
    std::fclose(script);
  }
  if (std::FILE* script = std::fopen((dir + "/esc.txt").c_str(), "w")) {
    // A raw escape byte begins a terminal colour sequence; the table below expects it back as the
    // four visible characters \x1b.
    std::fputs("\x1b[31mred\n", script);
    std::fclose(script);
  }
  // Changing into the folder first lets the table name its scripts without a path, and puts `out`
  // and `err` beside them.
  const std::string command =
      "cd " + dir + " && " + RUNNER_BINARY + " " + arguments + " 2>err >out </dev/null";
  const int status = std::system(command.c_str());
  // A file that cannot be opened reads as empty text, the same as an empty file.
  auto read = [&](const char* name) {
    std::string text;
    if (std::FILE* f = std::fopen((dir + "/" + name).c_str(), "r")) {
      char buffer[512];
      size_t n;
      while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) text.append(buffer, n);
      std::fclose(f);
    }
    return text;
  };
  // Both files must be read before the folder is removed below.
  Outcome o{WIFEXITED(status) ? WEXITSTATUS(status) : -1, read("out"), read("err")};
  std::system(("rm -rf " + dir).c_str());
  return o;
}

// The runner's own options go anywhere; every refusal is one line, with the
// one usage line; --help is no error.
TEST(CommandLine, RunnerTakesItsOptionsInAnyOrder) {
  // Spelled out in full, so a change to the runner's options or usage wording has to be made here
  // too.
  const std::string usage =
      "usage: runner [--report] [--pace N|1/M|max] [--seed N] [--log FILE] [--log-every N] "
      "[--setup FILE] [--save-setup FILE] SCRIPT partibox|spinlat|ensembox [OUTDIR], or runner "
      "[--report] --replay LOG.meta OUTDIR";
  const struct {
    const char* arguments;
    int code;
    const char* err;  // a part of stderr; nullptr: stderr is empty
    bool reported;
  } cases[] = {
      {"s.txt partibox", 0, nullptr, false},
      {"--report s.txt partibox", 0, "runner report: exit 0", true},
      {"s.txt partibox --report", 0, "runner report: exit 0", true},
      {"--seed 5 s.txt --report partibox --pace max", 0, "runner report: exit 0", true},
      {"s.txt partibox shots --seed 5", 0, nullptr, false},
      {"s.txt --log-every 2 partibox", 0, nullptr, false},
      {"--pace 3 s.txt partibox", 2, "runner: unknown pace 3; ", false},
      {"--log-every 0 s.txt partibox", 2, "runner: unknown row interval 0; ", false},
      {"s.txt partibox --seed", 2, "runner: a value is missing after --seed; ", false},
      {"s.txt partibox --bogus", 2, "runner: unknown option --bogus; ", false},
      {"s.txt", 2, "runner: SCRIPT and PROGRAM are missing; ", false},
      {"s.txt partibox a b", 2, "runner: too many arguments: b; ", false},
      {"s.txt chess", 2, "runner: unknown program 'chess'; ", false},
      {". partibox", 2, "runner: . is a folder, not a script", false},
      // Read no further than a script can be: at once, not out of memory.
      {"/dev/zero spinlat", 2, "runner: cannot read /dev/zero: it is not a regular file", false},
      {"big.txt spinlat", 2, "runner: cannot read big.txt: larger than 1 MB", false},
      {"nothere.txt spinlat", 2, "runner: cannot read nothere.txt: No such file", false},
      // Bytes of the script reach the terminal escaped.
      {"esc.txt spinlat", 2, "runner: esc.txt: line 1: unknown step '\\x1b[31mred'", false},
      {"--replay s.txt out", 2, "runner: s.txt is no log's metadata", false},
      {"--replay --seed 3 a.csv.meta out", 2, "runner: --replay takes its options from", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.arguments);
    const Outcome o = RunRunner(c.arguments);
    EXPECT_EQ(o.code, c.code);
    // Rows without an expected text end here, so `reported` has an effect only in rows that also
    // give one.
    if (c.err == nullptr) {
      EXPECT_EQ(o.err, "");
      continue;
    }
    // Position 0 means that the message opens stderr, with nothing printed before it.
    EXPECT_EQ(o.err.find(c.err), 0u) << o.err;
    EXPECT_EQ(o.err.find('\n'), o.err.size() - 1) << "one line: " << o.err;
    // Refusals about the script file itself need not repeat the usage line. They are told by the
    // expected text: rfind with position 0 tests how it begins, and ".txt: line" marks a bad step.
    // The folder case matches neither, so it is excluded by its arguments.
    const bool scriptRefused = std::string(c.err).rfind("runner: cannot read", 0) == 0 ||
                               std::string(c.err).find(".txt: line") != std::string::npos;
    if (c.code == 2 && std::string(c.arguments) != ". partibox" && !scriptRefused) {
      EXPECT_NE(o.err.find(usage), std::string::npos) << o.err;
    }
    if (c.reported) {
      EXPECT_NE(o.out.find("PARTIBOX.DUP"), std::string::npos) << "the program ran";
    }
  }
  // --help between the two operands still wins: stdout must be the usage line and nothing else.
  const Outcome help = RunRunner("s.txt --help partibox");
  EXPECT_EQ(help.code, 0);
  EXPECT_EQ(help.out, usage + "\n");
  EXPECT_EQ(help.err, "");
}

// Shell commands in a scratch folder; the folder's files read back.
class RunnerFolder : public ::testing::Test {
 protected:
  void SetUp() override {
    char folder[] = "/tmp/runner-seed-XXXXXX";
    // If this fails, GoogleTest skips the test body but still calls TearDown.
    ASSERT_NE(mkdtemp(folder), nullptr);
    dir_ = folder;
  }
  void TearDown() override { std::system(("rm -rf " + dir_).c_str()); }
  // The assertion returns from this function only, which must therefore be void; the calling test
  // goes on after a failure.
  void Write(const std::string& name, const std::string& text) {
    std::FILE* f = std::fopen((dir_ + "/" + name).c_str(), "w");
    ASSERT_NE(f, nullptr);
    std::fputs(text.c_str(), f);
    std::fclose(f);
  }
  // A missing file reads as empty text, so two missing logs would compare equal. The tests
  // therefore also check a log's size.
  std::string Read(const std::string& name) {
    std::string text;
    if (std::FILE* f = std::fopen((dir_ + "/" + name).c_str(), "r")) {
      char buffer[4096];
      size_t n;
      while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) text.append(buffer, n);
      std::fclose(f);
    }
    return text;
  }
  // Appends to `out` and `err`, so they gather the text of all runs in a test and are searched
  // rather than compared whole. Returns -1 when the command did not exit normally.
  int Runner(const std::string& arguments) {
    const std::string command =
        "cd " + dir_ + " && " + RUNNER_BINARY + " " + arguments + " 2>>err >>out </dev/null";
    const int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  std::string dir_;
};

// --seed N gives seed N's run whatever the clock says; another seed another run.
TEST_F(RunnerFolder, ASeedGivesItsOwnRunWhateverTheClock) {
  const std::string run = "line 2\nline 9\nline 2.5\nline\nline\nline\nline\nwait 3000\nkey Esc\n";
  Write("early.txt", "start 08:00\n" + run);
  Write("late.txt", "start 17:43:12.34\n" + run);
  ASSERT_EQ(Runner("--seed 7 --log early.csv early.txt spinlat"), 0);
  ASSERT_EQ(Runner("late.txt spinlat --log late.csv --seed 7"), 0);
  // The same script as the run before, so only the seed can account for a different log.
  ASSERT_EQ(Runner("--seed 8 --log other.csv late.txt spinlat"), 0);
  EXPECT_GT(Read("early.csv").size(), 1000u);
  EXPECT_EQ(Read("early.csv"), Read("late.csv"));
  EXPECT_NE(Read("early.csv"), Read("other.csv"));
  EXPECT_EQ(Read("early.csv.meta").rfind("# spinlat seed 7, ", 0), 0u);
  EXPECT_NE(Read("out").find("spinlat: seed 7\n"), std::string::npos);
}

// The runner replays a log's record into another folder, never over the log it replays.
TEST_F(RunnerFolder, ReplaysALogIntoItsOutputFolder) {
  Write("s.txt",
        "key n\nline\nline 12\nline\nline\nline 0.02\nwait 800\nkey Up\nwait 800\n"
        "key m\nwait 1500\nkey Esc\nkey n\n");
  ASSERT_EQ(Runner("--log p.csv s.txt partibox"), 0);
  // Nothing here creates the folder `again`, so the replay has to make it; the log keeps its name
  // p.csv inside.
  ASSERT_EQ(Runner("--replay p.csv.meta again"), 0) << Read("err");
  EXPECT_GT(Read("p.csv").size(), 500u);
  EXPECT_EQ(Read("again/p.csv"), Read("p.csv"));
  // The current folder is where p.csv lies, so the replay's output would land on its own source.
  EXPECT_EQ(Runner("--replay p.csv.meta ."), 2);
  EXPECT_NE(Read("err").find("would write over the log it replays"), std::string::npos);
}

}  // namespace
