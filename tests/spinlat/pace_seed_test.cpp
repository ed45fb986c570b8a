// The pace chords and the seed of the command line, through whole runs.
#include <cstdint>
#include <string>

#include "platform/options.h"
#include "tests/spinlat/support.h"

namespace {

using spinlat::state;

// A checksum of the lattice interior.
uint64_t LatticeSum() {
  uint64_t sum = 1469598103934665603ull;
  for (int x = 0; x < state.edge; ++x)
    for (int y = 0; y < state.edge; ++y)
      sum = (sum ^ static_cast<uint8_t>(spinlat::Spin(x, y))) * 1099511628211ull;
  return sum;
}

struct Outcome {
  int code;
  uint64_t lattice;
  float temperature, field;
  int pace;
  std::string out;
};

Outcome RunSeeded(const std::string& script, uint64_t seed) {
  ::testing::internal::CaptureStdout();
  Outcome o{};
  o.code = test_common::RunScript(script, spinlat::Run, true, test_common::SeededOptions(seed));
  o.out = ::testing::internal::GetCapturedStdout();
  o.lattice = LatticeSum();
  o.temperature = state.temperature;
  o.field = state.field;
  o.pace = platform::Pace();
  return o;
}

const std::string kStart =
    "tick 0.000001\n" + spinlat_test::PeriodicStart("21", "", "") + "wait 3000\n";

// Chords between the polls change the pace only: the run is the one without
// them (Ctrl+Up read as Up would raise the field, Ctrl+End as End ...).
TEST(SpinlatPace, ChordsNeverReachTheProgram) {
  const std::string chords =
      "pace default\nkey ctrl+up\nwait 100\nkey ctrl+down\nkey ctrl+down\nkey ctrl+down\nwait 100\n"
      "key ctrl+end\nwait 100\nkey ctrl+home\nwait 100\n";
  // The same steps with a mouse move (spinlat reads no mouse) for every chord and pace step.
  std::string noChords = chords;
  for (const char* step :
       {"pace default", "key ctrl+up", "key ctrl+down", "key ctrl+end", "key ctrl+home"})
    for (size_t at; (at = noChords.find(step)) != std::string::npos;)
      noChords.replace(at, std::string(step).size(), "mouse 0 0");
  const Outcome with = RunSeeded(kStart + chords + "wait 3000\nkey Esc\n", 99);
  const Outcome without = RunSeeded(kStart + noChords + "wait 3000\nkey Esc\n", 99);
  EXPECT_EQ(with.code, 0);
  EXPECT_EQ(without.code, 0);
  EXPECT_EQ(with.lattice, without.lattice);
  EXPECT_EQ(with.temperature, without.temperature);
  EXPECT_EQ(with.field, without.field);
  EXPECT_EQ(with.pace, platform::ProgramPace()) << "Ctrl+Home went back to the program's pace";
  EXPECT_EQ(without.pace, platform::kFullSpeed) << "scripts run at full speed";
}

// --seed N gives the same run whatever the time of day, and says so on stdout.
TEST(SpinlatPace, SeedRepeatsTheRunAndIsTold) {
  const std::string run = kStart + "key Esc\n";
  const Outcome morning = RunSeeded("start 09:00:00.00\n" + run, 123);
  const Outcome evening = RunSeeded("start 21:17:45.33\n" + run, 123);
  const Outcome other = RunSeeded("start 09:00:00.00\n" + run, 124);
  EXPECT_EQ(morning.lattice, evening.lattice);
  EXPECT_NE(morning.lattice, other.lattice);
  EXPECT_EQ(morning.out.rfind("spinlat: seed 123\n", 0), 0u) << "the first line:\n" << morning.out;
  EXPECT_EQ(other.out.rfind("spinlat: seed 124\n", 0), 0u);
  // Without --seed the seed comes from the clock and is told all the same.
  ::testing::internal::CaptureStdout();
  test_common::RunScript("start 10:00:00.25\n" + run, spinlat::Run, true);
  const std::string out = ::testing::internal::GetCapturedStdout();
  EXPECT_EQ(out.rfind("spinlat: seed ", 0), 0u) << out;
}

}  // namespace

namespace {

// At its own pace spinlat makes about 10 sweeps a second at every edge: the
// level (batches of 32 attempts a frame, 60 frames a second) follows L, and
// the title names it.
TEST(SpinlatPace, OwnPaceMakesAboutTenSweepsASecondAtEveryEdge) {
  struct Case {
    int edge;
    const char* title;
  } cases[] = {
      {27, "spinlat - pace 4 steps per frame"},
      {81, "spinlat - pace 32 steps per frame"},
      {243, "spinlat - pace 256 steps per frame"},
  };
  constexpr long kPolls = 19200;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.edge);
    const std::string script = "tick 0.000001\n" +
                               spinlat_test::PeriodicStart(std::to_string(c.edge), "", "") +
                               "pace default\nwait " + std::to_string(kPolls) + "\n";
    EXPECT_EQ(test_common::RunScript(script, spinlat::Run), platform::headless::kScriptUsedUpCode);
    ASSERT_EQ(spinlat::state.edge, c.edge);
    const double sweeps = double(kPolls) * spinlat::kBatchAttempts / (double(c.edge) * c.edge);
    const double perSecond = sweeps / platform::headless::VirtualSeconds();
    EXPECT_GE(perSecond, 8);
    EXPECT_LE(perSecond, 12);
    EXPECT_EQ(platform::headless::Title(), c.title);
  }
  // Down to the smallest edge (one batch every 16 frames) and up to the
  // largest, the nearest level stays within a factor sqrt(2) of 10 a second.
  for (int edge : {3, 5, 10, 248}) {
    const int level = spinlat::PaceForEdge(edge);
    const double batches = 60.0 * platform::PollsPerFrame(level) / platform::FramesPerPoll(level);
    const double perSecond = batches * spinlat::kBatchAttempts / (double(edge) * edge);
    EXPECT_GT(perSecond, 7) << edge;
    EXPECT_LT(perSecond, 14.2) << edge;
  }
}

}  // namespace
