// The observables log file: what it refuses to open, its rows, and a write
// error told once without ending anything.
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
#include <fstream>
#include <limits>
#include <sstream>
#include <string>
#include <thread>

#include "platform/log.h"
#include "tests/common/run_script.h"

namespace {

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

using LogFile = test_common::ScratchDir;

TEST_F(LogFile, RefusesAnythingButARegularFile) {
  std::ofstream(Path("target.csv")) << "kept\n";
  ASSERT_EQ(symlink(Path("target.csv").c_str(), Path("link.csv").c_str()), 0);
  ASSERT_EQ(symlink(Path("nowhere.csv").c_str(), Path("dangling.csv").c_str()), 0);
  ASSERT_EQ(mkfifo(Path("pipe.csv").c_str(), 0600), 0);
  ASSERT_EQ(mkdir(Path("dir.csv").c_str(), 0700), 0);
  struct Case {
    std::string path;
    const char* reason;
  } cases[] = {
      {Path("link.csv"), "it is a symbolic link"},
      {Path("dangling.csv"), "it is a symbolic link"},  // would create a file elsewhere
      {Path("pipe.csv"), "it is not a regular file"},   // and no wait for a reader
      {"/dev/null", "it is not a regular file"},
      {Path("dir.csv"), "Is a directory"},
      {Path("missing/log.csv"), "No such file or directory"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    std::string why;
    EXPECT_FALSE(platform::OpenLog(c.path, &why));
    EXPECT_EQ(why, c.reason);
    EXPECT_FALSE(platform::LogIsOpen());
  }
  EXPECT_EQ(ReadFile(Path("target.csv")), "kept\n");  // the link's target is untouched
  EXPECT_FALSE(std::ifstream(Path("nowhere.csv")).good());
}

TEST_F(LogFile, TruncatesAndWritesRows) {
  std::ofstream(Path("log.csv")) << "an older and longer log\n";
  std::string why;
  ASSERT_TRUE(platform::OpenLog(Path("log.csv"), &why)) << why;
  platform::WriteLogLine("# comment");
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
  EXPECT_EQ(ReadFile(Path("log.csv")), "# comment\n,-42,NVT MC,1.666803,-1.74556,nan,-inf,\n");
  // After a pause long enough for the writer to sleep, a row still wakes it.
  std::this_thread::sleep_for(std::chrono::milliseconds(120));
  platform::WriteLogLine("after a pause");
  platform::FlushLog();
  EXPECT_EQ(ReadFile(Path("log.csv")), "# comment\n,-42,NVT MC,1.666803,-1.74556,nan,-inf,\nafter a pause\n");
  platform::CloseLog();
  struct stat info {};
  ASSERT_EQ(stat(Path("log.csv").c_str(), &info), 0);
  EXPECT_TRUE(S_ISREG(info.st_mode));
}

TEST_F(LogFile, AWriteErrorIsToldOnceAndEndsNothing) {
  const std::string errors = Path("stderr.txt");
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // A file size limit makes the writes past 1024 bytes fail.
    const int err = open(errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    dup2(err, 2);
    signal(SIGXFSZ, SIG_IGN);
    std::string why;
    if (!platform::OpenLog(Path("log.csv"), &why)) _exit(10);
    const rlimit limit{1024, 1024};
    setrlimit(RLIMIT_FSIZE, &limit);
    for (int i = 0; i < 100; ++i) {
      platform::LogRow row;
      platform::AddInteger(row, i);
      platform::AddText(row, "a row of some length");
      platform::WriteLogRow(row);
    }
    platform::CloseLog();
    _exit(0);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  const std::string told = ReadFile(errors);
  EXPECT_EQ(told, "log " + Path("log.csv") + ": File too large; no more rows are written\n");
  EXPECT_LE(ReadFile(Path("log.csv")).size(), 1024u);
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
      if (!platform::OpenLog(Path("log.csv"), &why)) _exit(10);
      // A writer idle long enough to sleep, then rows faster than it wakes.
      std::this_thread::sleep_for(std::chrono::milliseconds(80));
      for (int i = 0; i < kRows; ++i) {
        platform::LogRow row;
        platform::AddInteger(row, i);
        platform::AddText(row, "a row the writer has probably not taken yet");
        platform::WriteLogRow(row);
      }
      raise(signal);
      _exit(11);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status));
    EXPECT_EQ(WTERMSIG(status), signal);
    std::istringstream lines(ReadFile(Path("log.csv")));
    std::string line;
    int next = 0;
    while (std::getline(lines, line)) {
      ASSERT_EQ(line, std::to_string(next) + ",a row the writer has probably not taken yet");
      ++next;
    }
    EXPECT_EQ(next, kRows);
  }
}

}  // namespace
