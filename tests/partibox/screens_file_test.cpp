// The configuration file: its exact text, a round trip through a run, files
// that are rejected, and failures to write that keep the old file.
#include <sys/resource.h>
#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <csignal>

#include "partibox/engine/engine.h"
#include "promptio/promptio.h"
#include "screens_support.h"

namespace screens_test {
namespace {

using partibox::state;

void SetExampleState() {
  state = partibox::SimulationState{};
  state.atomCount = 2;
  state.boxSize = 20;
  state.temperature = 1;
  state.timeStep = 0.01f;
  state.maxTemperature = 2.593743f;
  state.adaptiveDisplacement = 1;
  state.wallStrength = static_cast<float>(M_PI * 2);
  state.boundaryCondition = 0;
  state.atomPos[1] = {1.5f, 2.25f};
  state.atomPos[2] = {10, 19};
}

const char* const exampleFile =
    "2 n\r\n20.00000 L\r\n1.000 T\r\n0.010 h\r\n2.594 Tmax\r\n1.000 dadj\r\n6.283 walldens\r\n0 "
    "bc\r\n"
    "     x         y\r\n  1.50000   2.25000\r\n 10.00000  19.00000\r\n";

TEST_F(ScratchDir, ExampleFileByteForByte) {
  SetExampleState();
  EXPECT_EQ(partibox::FormatConfiguration(), exampleFile);
  std::string error;
  ASSERT_TRUE(partibox::WriteConfiguration("partibox.dup", &error)) << error;
  EXPECT_EQ(ReadFile("partibox.dup"), exampleFile);
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator("."), {}), 1)
      << "no temporary file left";

  state.timeStep = 0.0234f;  // 3 decimals are kept...
  EXPECT_NE(partibox::FormatConfiguration().find("\r\n0.023 h\r\n"), std::string::npos);
}

// ...but a value that 3 decimals would write as 0 gets the digits it needs, so
// that a restarted run moves (and is not refused).
TEST_F(ScratchDir, SmallValuesAreSavedWithTheirDigits) {
  const struct {
    float value;
    const char* text;  // nullptr: any text that reads back the same single
    bool exact;
  } cases[] = {
      {0.0004f, "0.0004", true}, {0.00049f, "0.00049", true}, {-0.0004f, "-0.0004", true},
      {0.0005f, "0.001", false}, {0.0f, "0.000", true},       {1e-30f, nullptr, true},
      {1.4e-45f, nullptr, true},  // the smallest single
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value);
    SetExampleState();
    state.timeStep = c.value;
    state.adaptiveDisplacement = c.value < 0 ? 0.0f : c.value;
    const std::string text = partibox::FormatConfiguration();
    const size_t end = text.find(" h\r\n");
    const size_t start = text.rfind('\n', end) + 1;
    const std::string saved = text.substr(start, end - start);
    if (c.text) {
      EXPECT_EQ(saved, c.text);
    }
    long double back = 0;
    ASSERT_TRUE(promptio::ParseReal(saved, &back)) << saved;
    if (!c.exact) continue;
    EXPECT_EQ(static_cast<float>(back), c.value) << saved;
    if (c.value <= 0) continue;  // a run does not take h <= 0
    std::string error;
    ASSERT_TRUE(partibox::WriteConfiguration("partibox.dup", &error)) << error;
    state = partibox::SimulationState{};
    ASSERT_TRUE(partibox::LoadConfiguration("partibox.dup", &error)) << error;
    EXPECT_EQ(state.timeStep, c.value);
    EXPECT_EQ(state.adaptiveDisplacement, c.value);
  }
}

// A coordinate of 1000 or more still leaves a blank between x and y.
TEST_F(ScratchDir, WideCoordinatesStaySeparated) {
  SetExampleState();
  state.boxSize = 5000;
  state.atomPos[1] = {1234.5f, 4321.25f};
  state.atomPos[2] = {-100.5f, -999.5f};
  const std::string text = partibox::FormatConfiguration();
  EXPECT_NE(text.find("\r\n1234.50000 4321.25000\r\n-100.50000 -999.50000\r\n"), std::string::npos)
      << text;
  state.atomPos[2] = {4999.5f, 1000.25f};  // the reader takes only atoms within the cell
  std::string error;
  ASSERT_TRUE(partibox::WriteConfiguration("partibox.dup", &error)) << error;
  state = partibox::SimulationState{};
  ASSERT_TRUE(partibox::LoadConfiguration("partibox.dup", &error)) << error;
  EXPECT_FLOAT_EQ(state.atomPos[1].y, 4321.25f);
  EXPECT_FLOAT_EQ(state.atomPos[2].x, 4999.5f);
}

// Esc and Y write the file; a second run starts from it with condition 6.
TEST_F(ScratchDir, RoundTripThroughTwoRuns) {
  EXPECT_EQ(RunScript(GasStart(1, 50) + "key G T\nwait 4\nkey Esc\nkey y\n"), 0);
  const auto saved = Snapshot();
  ASSERT_TRUE(std::filesystem::exists("partibox.dup"));

  RunScript(FileStart());
  EXPECT_EQ(state.initialCondition, 6);
  EXPECT_EQ(state.atomCount, 50);
  EXPECT_EQ(state.boundaryCondition, 1);
  EXPECT_NEAR(state.boxSize, saved->boxSize, 5e-6);
  EXPECT_EQ(state.startBoxSize, state.boxSize);
  EXPECT_NEAR(state.timeStep, saved->timeStep, 5e-4);
  EXPECT_NEAR(state.maxTemperature, saved->maxTemperature, 5e-4);
  EXPECT_NEAR(state.wallStrength, saved->wallStrength, 5e-4);  // pi D, not D
  EXPECT_EQ(state.gravity, 0.0f) << "gravity is not kept";

  // The positions as read, before the run moved them.
  std::string error;
  partibox::SimulationState fresh = *saved;
  state = fresh;
  ASSERT_TRUE(partibox::LoadConfiguration("partibox.dup", &error)) << error;
  EXPECT_NEAR(state.temperature, saved->temperature, 5e-4);
  EXPECT_NEAR(state.adaptiveDisplacement, saved->adaptiveDisplacement, 5e-4);
  for (int i = 1; i <= 50; ++i) {
    EXPECT_NEAR(state.atomPos[i].x, saved->atomPos[i].x, 6e-6) << i;  // 5 decimals and a single
    EXPECT_NEAR(state.atomPos[i].y, saved->atomPos[i].y, 6e-6) << i;  // 5 decimals and a single
  }
}

// Files that must not be used, each with the words its message contains.
struct BadFile {
  const char* name;
  std::string text;
  const char* message;
};

std::string Replace(std::string text, const std::string& from, const std::string& to) {
  text.replace(text.find(from), from.size(), to);
  return text;
}

const std::string good = exampleFile;

const BadFile badFiles[] = {
    {"short", Replace(good, " 10.00000  19.00000\r\n", ""), "1 of the 2 atom lines"},
    {"one number short", Replace(good, "  19.00000\r\n", "\r\n"), "ends before atom 2 y"},
    {"empty", "", "ends before the atom count"},
    {"count 0", Replace(good, "2 n", "0 n"), "atom count n must be 1 to 1000"},
    {"count 1001", Replace(good, "2 n", "1001 n"), "atom count n must be 1 to 1000"},
    {"count not a number", Replace(good, "2 n", "two n"), "atom count n is not an integer"},
    {"bc 3", Replace(good, "0 bc", "3 bc"), "boundary code bc must be 0, 1 or 2"},
    {"bc -1", Replace(good, "0 bc", "-1 bc"), "boundary code bc must be 0, 1 or 2"},
    {"side 0", Replace(good, "20.00000 L", "0.00000 L"),
     "line 2: the box side L must be positive, not 0.00000"},
    {"side negative", Replace(good, "20.00000 L", "-20.00000 L"),
     "line 2: the box side L must be positive, not -20.00000"},
    {"side too large for a single", Replace(good, "20.00000 L", "1e39 L"),
     "box side L is not a finite number"},
    {"temperature infinite", Replace(good, "1.000 T", "1e999 T"),
     "temperature T is not a finite number"},
    {"position not a number", Replace(good, "  2.25000", "  2.2x000"),
     "line 10: atom 1 y is not a number"},
    // Values that would run into nonsense.
    {"T 0", Replace(good, "1.000 T", "0.000 T"),
     "line 3: the temperature T must be positive, not 0.000"},
    {"T negative", Replace(good, "1.000 T", "-1 T"),
     "line 3: the temperature T must be positive, not -1"},
    {"h 0", Replace(good, "0.010 h", "0 h"), "line 4: the time step h must be positive, not 0"},
    {"h negative", Replace(good, "0.010 h", "-0.01 h"),
     "line 4: the time step h must be positive, not -0.01"},
    {"Tmax 0", Replace(good, "2.594 Tmax", "0.000 Tmax"),
     "line 5: the maximum temperature Tmax must be positive, not 0.000"},
    {"dadj negative", Replace(good, "1.000 dadj", "-0.5 dadj"),
     "line 6: the displacement dadj must not be negative, not -0.5"},
    {"walldens negative", Replace(good, "6.283 walldens", "-9.425 walldens"),
     "line 7: the wall strength walldens must not be negative, not -9.425"},
    {"atom beyond L", Replace(good, "  1.50000   2.25000", " 20.00001   2.25000"),
     "line 10: atom 1 x must lie within 0 to L = 20.00000, not 20.00001"},
    {"atom below 0", Replace(good, " 10.00000  19.00000", " 10.00000  -0.5"),
     "line 11: atom 2 y must lie within 0 to L = 20.00000, not -0.5"},
    // The file's bytes reach the terminal escaped.
    {"control bytes", Replace(good, "2 n", "2\x1b[2J\x07\\\xc3\x9f n"),
     "atom count n is not an integer: \"2\\x1b[2J\\x07\\\\\\xc3\\x9f\""},
};

TEST_F(ScratchDir, BadFilesAreRejectedWithAClearMessage) {
  for (const BadFile& b : badFiles) {
    SCOPED_TRACE(b.name);
    WriteFile("partibox.dup", b.text);
    SetExampleState();
    state.atomPos[1] = {7, 7};
    std::string error;
    EXPECT_FALSE(partibox::LoadConfiguration("partibox.dup", &error));
    EXPECT_NE(error.find("partibox.dup"), std::string::npos) << error;
    EXPECT_NE(error.find(b.message), std::string::npos) << error;
    EXPECT_EQ(state.atomPos[1].x, 7.0f) << "the state is left alone";
    EXPECT_EQ(error.find_first_of("\x1b\x07"), std::string::npos) << "raw control bytes";
  }
  // The edges of what is taken: dadj and walldens 0 (a periodic cell saves
  // walldens 0), atoms on the sides of the cell.
  const std::string edges = Replace(
      Replace(Replace(good, "1.000 dadj", "0.000 dadj"), "6.283 walldens", "0.000 walldens"),
      "  1.50000   2.25000", "  0.00000  20.00000");
  WriteFile("partibox.dup", edges);
  std::string error;
  EXPECT_TRUE(partibox::LoadConfiguration("partibox.dup", &error)) << error;
}

// Only a regular file is read, without blocking and only up to a size no
// configuration file reaches: a FIFO, a device and a huge file are refused at once.
TEST_F(ScratchDir, FilesThatAreNoConfigurationAreRefusedAtOnce) {
  const struct {
    const char* name;
    void (*make)();
    const char* message;
  } cases[] = {
      {"fifo", [] { ASSERT_EQ(::mkfifo("partibox.dup", 0600), 0); },
       "partibox.dup: not a regular file"},
      {"link to /dev/zero", [] { std::filesystem::create_symlink("/dev/zero", "partibox.dup"); },
       "partibox.dup: not a regular file"},
      {"a directory", [] { std::filesystem::create_directory("partibox.dup"); },
       "partibox.dup: not a regular file"},
      {"over a megabyte", [] { WriteFile("partibox.dup", good + std::string(1 << 20, ' ')); },
       "partibox.dup: larger than 1 MB"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove_all("partibox.dup");
    c.make();
    std::string error;
    EXPECT_FALSE(partibox::LoadConfiguration("partibox.dup", &error));
    EXPECT_NE(error.find(c.message), std::string::npos) << error;
  }
  // At the start-up the refusal ends the program with its reason.
  std::filesystem::remove_all("partibox.dup");
  ASSERT_EQ(::mkfifo("partibox.dup", 0600), 0);
  EXPECT_EQ(RunScript(FileStart()), 1);
  EXPECT_TRUE(TextScreenHas("cannot read the configuration file partibox.dup: not a regular file"));
}

// At start-up a missing or bad file ends the program with the reason.
TEST_F(ScratchDir, StartFromAMissingOrBadFileEndsWithAMessage) {
  EXPECT_EQ(RunScript(FileStart()), 1);
  EXPECT_TRUE(
      TextScreenHas("cannot read the configuration file partibox.dup: No such file or directory"));

  WriteFile("partibox.dup", badFiles[0].text);
  EXPECT_EQ(RunScript(FileStart()), 1);
  EXPECT_TRUE(TextScreenHas("bad configuration file partibox.dup"));
}

// No and a cancelled cancel leave an existing file alone.
TEST_F(ScratchDir, NoOrCancelLeavesTheFile) {
  WriteFile("partibox.dup", "old contents");
  EXPECT_EQ(RunScript(GasStart(0) + "key Esc\nkey n\n"), 0);
  EXPECT_EQ(RunScript(GasStart(0) + "key Esc\nkey c\nkey y\n"), 0);  // cancel, really: yes
  EXPECT_EQ(ReadFile("partibox.dup"), "old contents");
}

// The working directory has gone: the write fails, the program says why.
TEST_F(ScratchDir, UnwritableDirectoryEndsWithAMessage) {
  const std::string gone = Path("gone");
  std::filesystem::create_directory(gone);
  std::filesystem::current_path(gone);
  std::filesystem::remove(gone);
  EXPECT_EQ(RunScript(GasStart(0) + "key Esc\nkey y\n"), 1);
  EXPECT_TRUE(TextScreenHas("cannot write the configuration file partibox.dup"));
}

// In a window (a device that shows its frames) each of these messages stays
// below a line asking for a key; the program ends at the key with code 1.
TEST_F(ScratchDir, FileFailuresWaitForAKeyInAWindow) {
  const struct {
    const char* name;
    const char* file;  // partibox.dup before the run, nullptr for none
    std::string script;
    const char* message;
  } cases[] = {
      {"missing at the start", nullptr, std::string(startTime) + "key y\nline 6\nwait 3\nkey x\n",
       "cannot read the configuration file partibox.dup"},
      {"refused at the start", "2 n\r\n-1 L\r\n",
       std::string(startTime) + "key y\nline 6\nwait 3\nkey x\n",
       "bad configuration file partibox.dup"},
      {"save at the exit", nullptr, GasStart(0) + "key Esc\nkey y\nwait 3\nkey x\n",
       "cannot write the configuration file partibox.dup"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::current_path(dir_);
    std::filesystem::remove("partibox.dup");
    if (c.file) WriteFile("partibox.dup", c.file);
    if (std::string(c.name) == "save at the exit") {  // the working directory has gone
      std::filesystem::create_directory(Path("gone"));
      std::filesystem::current_path(Path("gone"));
      std::filesystem::remove(Path("gone"));
    }
    std::string error;
    ASSERT_TRUE(platform::headless::LoadScript(c.script, &error)) << error;
    platform::headless::ShowFrames(true);
    platform::SetStdoutEcho(false);
    EXPECT_EQ(partibox::Run(), 1);
    const std::vector<std::string> rows = TextRows();
    size_t row = 0;
    while (row < rows.size() && rows[row].find(c.message) == std::string::npos) ++row;
    ASSERT_LT(row, rows.size()) << "no message";
    // Right below the message, which may run on into a second row.
    const size_t end =
        std::find(rows.begin(), rows.end(), platform::kEndAfterFailureLine) - rows.begin();
    EXPECT_TRUE(end == row + 1 || (end == row + 2 && !rows[row + 1].empty())) << end << " " << row;
    EXPECT_TRUE(platform::headless::ScriptUsedUp()) << "ended before the key";
  }
  std::filesystem::current_path(dir_);
}

// A write that fails halfway (the disk is full) keeps the old file whole.
TEST_F(ScratchDir, FailedWriteKeepsTheOldFile) {
  SetExampleState();
  state.atomCount = 1000;
  for (int i = 1; i <= 1000; ++i) state.atomPos[i] = {float(i % 20) + 0.5f, float(i / 50) + 0.5f};
  const std::string old = std::string(exampleFile);
  WriteFile("partibox.dup", old);

  rlimit saved{};
  getrlimit(RLIMIT_FSIZE, &saved);
  rlimit small = saved;
  small.rlim_cur = 4096;
  auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  std::string error;
  const bool written = partibox::WriteConfiguration("partibox.dup", &error);
  setrlimit(RLIMIT_FSIZE, &saved);
  std::signal(SIGXFSZ, oldHandler);

  EXPECT_FALSE(written);
  EXPECT_NE(error.find("partibox.dup: File too large"), std::string::npos) << error;
  EXPECT_EQ(ReadFile("partibox.dup"), old);
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator("."), {}), 1)
      << "no temporary file left";
}

}  // namespace
}  // namespace screens_test
