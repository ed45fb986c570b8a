// partibox.dup is never left half-written: a writer killed at random moments
// leaves either the old file or the whole new one, byte for byte.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <random>
#include <string>
#include <thread>

#include "tests/common/deadline.h"
#include "tests/partibox/screens_support.h"

namespace {

using partibox::state;

class KilledWrite : public screens_test::ScratchDir {};

void FillState(int atoms, float offset) {
  state = partibox::SimulationState{};
  state.atomCount = static_cast<int16_t>(atoms);
  state.boxSize = 40.0f;
  for (int i = 1; i <= atoms; ++i) state.atomPos[i] = {offset + 0.03f * i, 39.0f - 0.03f * i};
}

TEST_F(KilledWrite, OldFileOrWholeNewOne) {
  FillState(5, 1.0f);
  std::string error;
  ASSERT_TRUE(partibox::WriteConfiguration(partibox::kConfigurationFileName, &error)) << error;
  const std::string oldText = partibox::FormatConfiguration();
  FillState(partibox::kMaxAtoms, 2.0f);  // a long file: the kill often lands inside a write
  const std::string newText = partibox::FormatConfiguration();
  std::mt19937 random(7);
  int sawOld = 0, sawNew = 0;
  for (int round = 0; round < 150; ++round) {
    // Every round starts from the old file.
    FillState(5, 1.0f);
    ASSERT_TRUE(partibox::WriteConfiguration(partibox::kConfigurationFileName, &error)) << error;
    FillState(partibox::kMaxAtoms, 2.0f);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      std::string ignored;
      for (;;) partibox::WriteConfiguration(partibox::kConfigurationFileName, &ignored);
    }
    std::this_thread::sleep_for(std::chrono::microseconds(random() % 3000));
    kill(child, SIGKILL);
    int status = 0;
    ASSERT_EQ(test_deadline::WaitForChild(child, &status), child);
    const std::string now = screens_test::ReadFile(Path(partibox::kConfigurationFileName));
    ASSERT_TRUE(now == oldText || now == newText)
        << "round " << round << ": a file of " << now.size() << " bytes";
    (now == oldText ? sawOld : sawNew) += 1;
  }
  EXPECT_GT(sawOld, 0);  // the kills landed both before and after a rename
  EXPECT_GT(sawNew, 0);
}

// The temporary files of killed saves go at the next start-up; a file of a
// live writer, a young one and any other name stay.
TEST_F(KilledWrite, StaleTemporariesGoAtTheStart) {
  const pid_t dead = fork();
  ASSERT_GE(dead, 0);
  if (dead == 0) _exit(0);
  ASSERT_EQ(test_deadline::WaitForChild(dead, nullptr), dead);
  const std::string stem = std::string(partibox::kConfigurationFileName) + ".new";
  const std::string deadName = stem + std::to_string(dead);
  const struct {
    std::string name;
    bool old;  // last changed long ago
    bool goes;
  } files[] = {
      {deadName + "-0", true, true},
      {deadName + "-12", true, true},
      {deadName + "-1", false, false},                         // young: its writer may be elsewhere
      {stem + std::to_string(getppid()) + "-0", true, false},  // a live writer
      {deadName + "-0x", true, false},
      {deadName + "-", true, false},
      {stem + "-0", true, false},
      {"other.dup.new" + std::to_string(dead) + "-0", true, false},
      {partibox::kConfigurationFileName, true, false},
  };
  for (const auto& f : files) {
    screens_test::WriteFile(f.name, "x");
    if (!f.old) continue;
    const timespec times[2] = {{1000000000, 0}, {1000000000, 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, f.name.c_str(), times, 0), 0);
  }
  // A link is never followed nor removed.
  std::filesystem::create_symlink(partibox::kConfigurationFileName, deadName + "-7");
  const timespec times[2] = {{1000000000, 0}, {1000000000, 0}};
  ASSERT_EQ(utimensat(AT_FDCWD, (deadName + "-7").c_str(), times, AT_SYMLINK_NOFOLLOW), 0);

  screens_test::RunScript(screens_test::GasStart(0) + "key Esc\nkey n\n");
  for (const auto& f : files) EXPECT_EQ(std::filesystem::exists(f.name), !f.goes) << f.name;
  EXPECT_TRUE(std::filesystem::is_symlink(deadName + "-7"));
}

}  // namespace
