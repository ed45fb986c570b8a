// partibox.dup is never left half-written: a writer killed at random moments
// leaves either the old file or the whole new one, byte for byte.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <random>
#include <string>
#include <thread>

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
  ASSERT_TRUE(partibox::WriteConfiguration(partibox::configurationFileName, &error)) << error;
  const std::string oldText = partibox::FormatConfiguration();
  FillState(partibox::maxAtoms, 2.0f);  // a long file: the kill often lands inside a write
  const std::string newText = partibox::FormatConfiguration();
  std::mt19937 random(7);
  int sawOld = 0, sawNew = 0;
  for (int round = 0; round < 150; ++round) {
    // Every round starts from the old file.
    FillState(5, 1.0f);
    ASSERT_TRUE(partibox::WriteConfiguration(partibox::configurationFileName, &error)) << error;
    FillState(partibox::maxAtoms, 2.0f);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      std::string ignored;
      for (;;) partibox::WriteConfiguration(partibox::configurationFileName, &ignored);
    }
    std::this_thread::sleep_for(std::chrono::microseconds(random() % 3000));
    kill(child, SIGKILL);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    const std::string now = screens_test::ReadFile(Path(partibox::configurationFileName));
    ASSERT_TRUE(now == oldText || now == newText) << "round " << round << ": a file of " << now.size() << " bytes";
    (now == oldText ? sawOld : sawNew) += 1;
  }
  EXPECT_GT(sawOld, 0);  // the kills landed both before and after a rename
  EXPECT_GT(sawNew, 0);
}

}  // namespace
