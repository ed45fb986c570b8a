// Helpers shared by the program tests: a program run on a headless script and
// its command line, a scratch working directory, the text screen as strings.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "platform/headless.h"
#include "platform/options.h"
#include "platform/platform.h"
#include "tests/common/deadline.h"

namespace test_common {

// The command line of a run with a fixed seed, and its log at logPath unless empty.
inline platform::CommandLine SeededOptions(uint64_t seed, const std::string& logPath = "") {
  platform::CommandLine options;
  options.seedGiven = true;
  options.seed = seed;
  options.logPath = logPath;
  return options;
}

// Loads script into the headless device and runs program (a <prog>::Run);
// returns its exit code. echo copies the text screen to stdout.
template <typename Program>
int RunScript(const std::string& script, Program program, bool echo = false,
              const platform::CommandLine& options = {}) {
  std::string error;
  EXPECT_TRUE(platform::headless::LoadScript(script, &error)) << error << "\n" << script;
  platform::SetStdoutEcho(echo);
  return program(options);
}

// Every test runs in a fresh scratch directory, removed afterwards.
class ScratchDir : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/program_test_XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir_ = pattern;
    old_ = std::filesystem::current_path();
    std::filesystem::current_path(dir_);
    platform::SetStdoutEcho(false);
  }
  void TearDown() override {
    std::filesystem::current_path(old_);
    std::error_code ignored;
    std::filesystem::remove_all(dir_, ignored);
  }
  std::string Path(const std::string& name) const { return dir_ + "/" + name; }
  std::string dir_;
  std::filesystem::path old_;
};

// A scratch directory for tests that wait for the log's writer: one that never
// finishes fails the test in seconds.
class LogScratchDir : public ScratchDir {
  test_deadline::Deadline deadline_{"the log's writer"};
};

// One row of the text screen, empty cells as blanks, trailing blanks cut.
inline std::string TextRow(int row) {
  std::string text;
  for (int column = 0; column < platform::kTextColumns; ++column) {
    const char c = platform::TextCharAt(column, row);
    text += c == '\0' ? ' ' : c;
  }
  return text.erase(text.find_last_not_of(' ') + 1);
}

// The whole text screen, row by row.
inline std::vector<std::string> TextRows() {
  std::vector<std::string> rows;
  for (int row = 0; row < platform::kTextRows; ++row) rows.push_back(TextRow(row));
  return rows;
}

}  // namespace test_common
