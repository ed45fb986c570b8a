// The observables log file: what it refuses to open, when it empties a file,
// its rows and metadata, the thinning, and a write error that leaves whole rows.
#include "platform/log.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sched.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <limits>
#include <sstream>
#include <string>
#include <thread>
#include <tuple>
#include <utility>
#include <vector>

#include "platform/headless.h"
#include "platform/platform.h"
#include "tests/common/deadline.h"
#include "tests/common/run_script.h"

namespace {

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

using LogFile = test_common::LogScratchDir;

constexpr const char* kHeader = "n,text";

bool Open(const std::string& path, std::string* why) {
  return platform::OpenLog(path, "demo", kHeader, why);
}

void WriteRows(int from, int count, const char* text) {
  for (int i = from; i < from + count; ++i) {
    platform::LogRow row;
    platform::AddInteger(row, i);
    platform::AddText(row, text);
    platform::WriteLogRow(row);
  }
}

TEST_F(LogFile, RefusesAnythingButARegularFileOfItsOwn) {
  std::ofstream(Path("target.csv")) << "kept\n";
  ASSERT_EQ(symlink(Path("target.csv").c_str(), Path("link.csv").c_str()), 0);
  ASSERT_EQ(symlink(Path("nowhere.csv").c_str(), Path("dangling.csv").c_str()), 0);
  ASSERT_EQ(mkfifo(Path("pipe.csv").c_str(), 0600), 0);
  ASSERT_EQ(mkdir(Path("dir.csv").c_str(), 0700), 0);
  // A configuration file, and a log whose metadata name is taken by another file.
  std::ofstream(Path("demo.dup")) << " 64 2\n1.5 2.5\n";
  std::ofstream(Path("other.csv")) << kHeader << "\n";
  std::ofstream(Path("other.csv.meta")) << "notes of my own\n";
  std::ofstream(Path("older.csv")) << "# spinlat seed 1, L 5\nsweep,T\n";  // another program's log
  struct Case {
    std::string path;
    std::string reason;
  } cases[] = {
      {Path("link.csv"), "it is a symbolic link"},
      {Path("dangling.csv"), "it is a symbolic link"},  // would create a file elsewhere
      {Path("pipe.csv"), "it is not a regular file"},   // and no wait for a reader
      {"/dev/null", "it is not a regular file"},
      {Path("dir.csv"), "Is a directory"},
      {Path("missing/log.csv"), "No such file or directory"},
      {Path("target.csv"), "it holds something other than a demo log"},
      {Path("demo.dup"), "it holds something other than a demo log"},
      {Path("older.csv"), "it holds something other than a demo log"},
      {Path("other.csv"), Path("other.csv.meta") + " holds something other than a demo log"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    std::string why;
    EXPECT_FALSE(Open(c.path, &why));
    EXPECT_EQ(why, c.reason);
    EXPECT_FALSE(platform::LogIsOpen());
  }
  EXPECT_EQ(ReadFile(Path("target.csv")), "kept\n");  // the link's target is untouched
  EXPECT_EQ(ReadFile(Path("demo.dup")), " 64 2\n1.5 2.5\n");
  EXPECT_EQ(ReadFile(Path("other.csv.meta")), "notes of my own\n");
  EXPECT_FALSE(std::ifstream(Path("nowhere.csv")).good());
}

// An earlier log of the program (header row first, or the older comment line
// first) and an empty file are its own: they are emptied, but only when the
// first row is due; a run that ends before leaves them as they were.
TEST_F(LogFile, EmptiesItsOwnLogOnlyWhenTheFirstRowIsDue) {
  const std::string earlier[] = {std::string(kHeader) + "\n1,an older row\n",
                                 "# demo seed 3, an older log\nn,text\n1,x\n", ""};
  for (const std::string& text : earlier) {
    SCOPED_TRACE(text);
    std::ofstream(Path("log.csv")) << text;
    std::ofstream(Path("log.csv.meta")) << "# demo seed 3\n";
    std::string why;
    ASSERT_TRUE(Open(Path("log.csv"), &why)) << why;
    platform::AddLogMetadata("demo seed 4");
    EXPECT_TRUE(platform::LogMeasurementDue());
    platform::CloseLog();
    EXPECT_EQ(ReadFile(Path("log.csv")), text);
    EXPECT_EQ(ReadFile(Path("log.csv.meta")), "# demo seed 3\n");
    ASSERT_TRUE(Open(Path("log.csv"), &why)) << why;
    platform::AddLogMetadata("demo seed 4");
    WriteRows(1, 1, "new");
    platform::CloseLog();
    EXPECT_EQ(ReadFile(Path("log.csv")), std::string(kHeader) + "\n1,new\n");
  }
  // A new name is made only then, too.
  std::string why;
  ASSERT_TRUE(Open(Path("new.csv"), &why)) << why;
  platform::CloseLog();
  EXPECT_FALSE(std::ifstream(Path("new.csv")).good());
  EXPECT_FALSE(std::ifstream(Path("new.csv.meta")).good());
}

// A second run (another process) given the same name while a run holds the
// log: what it says and its exit code.
std::pair<int, std::string> SecondRun(const std::string& dir, const std::string& name) {
  std::ofstream(dir + "/spinlat.script")
      << "line 2\nline 5\nline 1\nline 0\nline 1\nline\nline\nwait 2000\nkey Esc\n";
  const std::string command = "cd " + dir + " && " + RUNNER_BINARY + " --log " + name +
                              " spinlat.script spinlat >/dev/null 2>second.err </dev/null";
  const int status = std::system(command.c_str());
  return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, ReadFile(dir + "/second.err")};
}

// The log is locked from the check of its name to the close: a second run
// given the name is refused before it empties anything, whether the first has
// written rows yet or not; once the first has closed it, the name is free.
TEST_F(LogFile, ASecondRunGivenTheSameNameIsRefused) {
  std::string why;
  ASSERT_TRUE(Open(Path("early.csv"), &why)) << why;
  auto [code, said] = SecondRun(dir_, "early.csv");
  EXPECT_EQ(code, platform::kUsageExitCode);
  EXPECT_EQ(said, "spinlat: cannot write the log early.csv: another run is writing it\n");
  EXPECT_EQ(ReadFile(Path("early.csv")), "");
  EXPECT_FALSE(std::ifstream(Path("early.csv.meta")).good());
  platform::CloseLog();
  EXPECT_FALSE(std::ifstream(Path("early.csv")).good()) << "the file made for the lock goes";
  std::tie(code, said) = SecondRun(dir_, "early.csv");
  EXPECT_EQ(code, 0) << said;
  EXPECT_EQ(ReadFile(Path("early.csv")).rfind("sweep,", 0), 0u);

  // A log the second run takes for its own program's: only the lock stops it.
  const char* header = "sweep,T,h,energy_per_spin,magnetisation_per_spin,accepted_fraction";
  ASSERT_TRUE(platform::OpenLog(Path("rows.csv"), "spinlat", header, &why)) << why;
  platform::AddLogMetadata("spinlat seed 4");
  WriteRows(1, 3, "first");
  platform::FlushLog();
  const std::string rows = std::string(header) + "\n1,first\n2,first\n3,first\n";
  ASSERT_EQ(ReadFile(Path("rows.csv")), rows);
  const std::string meta = ReadFile(Path("rows.csv.meta"));
  std::tie(code, said) = SecondRun(dir_, Path("rows.csv"));
  EXPECT_EQ(code, platform::kUsageExitCode);
  EXPECT_NE(said.find("cannot write the log " + Path("rows.csv") + ": another run"),
            std::string::npos)
      << said;
  WriteRows(4, 1, "first");
  platform::CloseLog();
  EXPECT_EQ(ReadFile(Path("rows.csv")), rows + "4,first\n");
  EXPECT_EQ(ReadFile(Path("rows.csv.meta")), meta);
}

TEST_F(LogFile, WritesTheHeaderTheRowsAndTheMetadata) {
  std::string why;
  ASSERT_TRUE(Open(Path("log.csv"), &why)) << why;
  platform::SetLogEvery(1);
  platform::AddLogMetadata("demo seed 9, L 5");
  platform::AddLogMetadata("walls: none");
  platform::LogRow row;
  platform::AddEmpty(row);  // an empty first field still takes its comma
  platform::AddInteger(row, -42);
  platform::AddText(row, "NVT MC");
  platform::AddFloat(row, 1.666803f);
  platform::AddReal(row, -1.7455612345, 6);
  platform::AddReal(row, std::numeric_limits<double>::quiet_NaN(), 6);
  platform::AddReal(row, -std::numeric_limits<double>::infinity(), 6);
  platform::AddEmpty(row);
  platform::WriteLogRow(row);
  platform::FlushLog();
  const std::string first = "n,text\n,-42,NVT MC,1.666803,-1.74556,nan,-inf,\n";
  EXPECT_EQ(ReadFile(Path("log.csv")), first);
  // After a pause long enough for the writer to sleep, a row still wakes it.
  std::this_thread::sleep_for(std::chrono::milliseconds(120));
  platform::AddLogMetadata("walls: x attractive");
  WriteRows(7, 1, "after a pause");
  platform::FlushLog();
  EXPECT_EQ(ReadFile(Path("log.csv")), first + "7,after a pause\n");
  EXPECT_EQ(platform::LogRowCount(), 2);
  platform::CloseLog();
  EXPECT_EQ(ReadFile(Path("log.csv.meta")),
            "# demo seed 9, L 5\n# walls: none\n# one row per measurement (set by --log-every)\n"
            "# from row 2: walls: x attractive\n");
  struct stat info {};
  ASSERT_EQ(stat(Path("log.csv").c_str(), &info), 0);
  EXPECT_TRUE(S_ISREG(info.st_mode));
}

// --log-every N writes the N-th, 2N-th, ... measurement.
TEST_F(LogFile, WritesEveryNthMeasurement) {
  for (int every : {1, 2, 3}) {
    SCOPED_TRACE(every);
    std::string why;
    ASSERT_TRUE(Open(Path("log.csv"), &why)) << why;
    platform::SetLogEvery(every);
    for (int i = 1; i <= 10; ++i) {
      if (platform::LogMeasurementDue()) WriteRows(i, 1, "m");
    }
    platform::CloseLog();
    std::string expected = "n,text\n";
    for (int i = every; i <= 10; i += every) expected += std::to_string(i) + ",m\n";
    EXPECT_EQ(ReadFile(Path("log.csv")), expected);
    // The metadata says the spacing the rows have.
    const std::string spacing = every == 1
                                    ? "one row per measurement"
                                    : "one row per " + std::to_string(every) + " measurements";
    EXPECT_EQ(ReadFile(Path("log.csv.meta")),
              "# demo log\n# " + spacing + " (set by --log-every)\n");
  }
}

// Measurements at 1000 a (virtual) second: one row in 16 (62.5 rows a
// second, where 8 would give 125); at 40 a second again every one. The
// metadata says from which row on.
TEST_F(LogFile, ThinsFastMeasurementsToUnderAHundredRowsASecond) {
  std::string error;
  ASSERT_TRUE(platform::headless::LoadScript("tick 0.001\nwait 100000000\n", &error)) << error;
  std::string why;
  ASSERT_TRUE(Open(Path("log.csv"), &why)) << why;
  platform::AddLogMetadata("demo seed 1");
  int written = 0, firstSlow = 0;
  for (int i = 1; i <= 5000; ++i) {
    platform::Poll();  // a millisecond
    if (platform::LogMeasurementDue()) WriteRows(i, 1, "fast"), ++written;
  }
  for (int i = 5001; i <= 5400; ++i) {
    for (int p = 0; p < 25; ++p) platform::Poll();
    if (platform::LogMeasurementDue()) {
      WriteRows(i, 1, "slow");
      ++written;
    }
  }
  platform::CloseLog();
  const std::string text = ReadFile(Path("log.csv"));
  std::istringstream lines(text);
  std::string line;
  std::getline(lines, line);
  int row = 0, last = 0, fastRows = 0;
  std::vector<int> gaps;
  while (std::getline(lines, line)) {
    ++row;
    const int n = std::stoi(line);
    if (line.find("slow") != std::string::npos && firstSlow == 0) firstSlow = row;
    if (line.find("fast") != std::string::npos) ++fastRows;
    gaps.push_back(n - last);
    last = n;
  }
  EXPECT_EQ(row, written);
  // Five seconds of fast ones make under 5 x 100 rows, the start's included.
  EXPECT_LT(fastRows, 500);
  EXPECT_GT(fastRows, 5 * 55);
  EXPECT_EQ(gaps[size_t(fastRows) - 1], 16);
  EXPECT_EQ(gaps.back(), 1);
  const std::string meta = ReadFile(Path("log.csv.meta"));
  EXPECT_EQ(
      meta.rfind("# demo seed 1\n# one row per measurement, thinned to under 100 rows a second", 0),
      0u)
      << meta;
  EXPECT_NE(meta.find(": one row per 16 measurements\n"), std::string::npos) << meta;
  // Each note names the first row the new interval holds for.
  std::istringstream notes(meta);
  int noteRow = 0;
  while (std::getline(notes, line)) {
    if (line.rfind("# from row ", 0) == 0) noteRow = std::stoi(line.substr(11));
  }
  EXPECT_NE(meta.find(": one row per measurement\n"), std::string::npos) << meta;
  EXPECT_GE(noteRow, fastRows);
  EXPECT_LE(noteRow, firstSlow + 12);
}

// A full disk (here a file size limit) cuts the file back to its last whole
// row; the message comes once and the program goes on.
TEST_F(LogFile, AWriteErrorLeavesWholeRowsIsToldOnceAndEndsNothing) {
  const std::string errors = Path("stderr.txt");
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // A file size limit makes the writes past 1024 bytes fail.
    const int err = open(errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    dup2(err, 2);
    signal(SIGXFSZ, SIG_IGN);
    std::string why;
    if (!Open(Path("log.csv"), &why)) _exit(10);
    platform::SetLogEvery(1);
    const rlimit limit{1024, 1024};
    setrlimit(RLIMIT_FSIZE, &limit);
    for (int i = 0; i < 100; ++i) {
      WriteRows(i, 1, "a row of some length");
      platform::FlushLog();  // the row that crosses the limit is cut, not the chunk
    }
    platform::CloseLog();
    _exit(0);
  }
  int status = 0;
  ASSERT_EQ(test_deadline::WaitForChild(child, &status), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  const std::string told = ReadFile(errors);
  EXPECT_EQ(told, "log " + Path("log.csv") + ": File too large; no more rows are written\n");
  const std::string text = ReadFile(Path("log.csv"));
  EXPECT_LE(text.size(), 1024u);
  EXPECT_GT(text.size(), 1000u);
  ASSERT_FALSE(text.empty());
  EXPECT_EQ(text.back(), '\n');
  std::istringstream lines(text);
  std::string line;
  std::getline(lines, line);
  EXPECT_EQ(line, kHeader);
  for (int i = 0; std::getline(lines, line); ++i)
    EXPECT_EQ(line, std::to_string(i) + ",a row of some length");
}

// Rows still in the ring when Ctrl+C, a hang-up or a termination request
// comes are in the file all the same, whole, and the program ends by that signal.
TEST_F(LogFile, AnInterruptedRunKeepsEveryFinishedRow) {
  constexpr int kRows = 40;
  for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
    SCOPED_TRACE(signal);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      // One processor for both threads: the writer runs only when the rows are done.
      cpu_set_t one;
      CPU_ZERO(&one);
      CPU_SET(sched_getcpu(), &one);
      sched_setaffinity(0, sizeof one, &one);
      std::string why;
      if (!Open(Path("log.csv"), &why)) _exit(10);
      platform::SetLogEvery(1);
      WriteRows(-1, 1, "the first row starts the writer");
      // A writer idle long enough to sleep, then rows faster than it wakes.
      std::this_thread::sleep_for(std::chrono::milliseconds(80));
      WriteRows(0, kRows, "a row the writer has probably not taken yet");
      raise(signal);
      _exit(11);
    }
    int status = 0;
    ASSERT_EQ(test_deadline::WaitForChild(child, &status), child);
    ASSERT_TRUE(WIFSIGNALED(status));
    EXPECT_EQ(WTERMSIG(status), signal);
    std::istringstream lines(ReadFile(Path("log.csv")));
    std::string line;
    std::getline(lines, line);
    EXPECT_EQ(line, kHeader);
    std::getline(lines, line);
    EXPECT_EQ(line, "-1,the first row starts the writer");
    int next = 0;
    while (std::getline(lines, line)) {
      ASSERT_EQ(line, std::to_string(next) + ",a row the writer has probably not taken yet");
      ++next;
    }
    EXPECT_EQ(next, kRows);
  }
}

}  // namespace

namespace listened {
std::vector<std::string> starts, rows;
void Start(const char* program, const char* header) {
  starts.push_back(std::string(program) + ":" + header);
}
void Row(const char* text, int length) { rows.emplace_back(text, static_cast<size_t>(length)); }
constexpr platform::LogListener kListener = {Start, Row};
}  // namespace listened

// The window's panel listens: rows are made and reach it with no log file,
// and with one they reach both.
TEST_F(LogFile, AListenerTakesEveryRowWithOrWithoutAFile) {
  listened::starts.clear();
  listened::rows.clear();
  platform::SetLogListener(&listened::kListener);
  platform::CommandLine noLog;
  noLog.logEvery = 1;
  ASSERT_TRUE(platform::OpenCommandLineLog("demo", kHeader, noLog));
  EXPECT_TRUE(platform::LogRowsWanted());
  EXPECT_FALSE(platform::LogIsOpen());
  WriteRows(1, 2, "alone");
  platform::AddLogMetadata("after the first row: no file to hold it");
  platform::CloseLog();

  std::string why;
  ASSERT_TRUE(Open(Path("log.csv"), &why)) << why;
  platform::SetLogEvery(1);
  WriteRows(3, 1, "with a file");
  platform::FlushLog();
  platform::CloseLog();
  platform::SetLogListener(nullptr);
  EXPECT_FALSE(platform::LogRowsWanted());

  EXPECT_EQ(listened::starts, (std::vector<std::string>{"demo:n,text", "demo:n,text"}));
  EXPECT_EQ(listened::rows, (std::vector<std::string>{"1,alone", "2,alone", "3,with a file"}));
  EXPECT_EQ(ReadFile(Path("log.csv")), "n,text\n3,with a file\n");
}
