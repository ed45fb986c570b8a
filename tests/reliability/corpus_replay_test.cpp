// Every kept fuzz input (seeds and inputs that once failed) through the same
// checks as the fuzz targets.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "tools/fuzz/checks.h"

namespace {

// FUZZ_CORPUS_DIR is a string macro that the build has to define; below it each target has a
// subdirectory of its own name.
std::string FuzzDir(const std::string& target) {
  return std::string(FUZZ_CORPUS_DIR) + "/" + target;
}

// Binary mode hands the bytes to the checks unchanged, line ends included. A file that cannot be
// opened yields an empty string.
std::string ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// Each check returns an empty string when it finds nothing wrong; any other text is a failure and
// is printed with the path of the input.
TEST(CorpusReplay, EveryKeptInputIsHandledSoundly) {
  const struct {
    const char* target;
    std::string (*check)(const std::string&);
  } targets[] = {{"parse_number", fuzz_checks::CheckNumber},
                 {"configuration", fuzz_checks::CheckConfiguration},
                 {"ensembox_field", fuzz_checks::CheckField}};
  for (const auto& t : targets) {
    int files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(FuzzDir(t.target))) {
      if (!entry.is_regular_file()) continue;
      ++files;
      EXPECT_EQ(t.check(ReadFile(entry.path())), "") << entry.path();
    }
    // An empty directory would pass the loop without a single check, so at least one file per
    // target is required.
    EXPECT_GT(files, 0) << "no inputs kept for " << t.target;
  }
}

// Known answers of the seed inputs, so that the replay is not only "no crash".
TEST(CorpusReplay, SeedConfigurationsReadAsWritten) {
  std::string error;
  // The parser fills the global state, which the next lines read; without a successful parse they
  // would test leftovers.
  ASSERT_TRUE(partibox::ParseConfiguration(
      "seed", ReadFile(FuzzDir("configuration") + "/good_three_atoms"), &error))
      << error;
  EXPECT_EQ(partibox::state.atomCount, 3);
  EXPECT_FLOAT_EQ(partibox::state.boxSize, 4.0f);
  // Atoms are numbered from 1, so index 3 is the last of the three.
  EXPECT_FLOAT_EQ(partibox::state.atomPos[3].y, 3.0f);
  const struct {
    const char* file;
    const char* reason;
  } refused[] = {{"short_atoms", "atom lines"},
                 {"huge_box", "not a finite number"},
                 {"too_many", "1 to 1000"}};
  for (const auto& r : refused) {
    // The reset brings atomCount back to its default of 64 in place of the 3 read above. Finding
    // 64 after the refusal then shows that the count was not touched.
    partibox::state = partibox::SimulationState{};
    EXPECT_FALSE(partibox::ParseConfiguration(
        "seed", ReadFile(FuzzDir("configuration") + "/" + r.file), &error));
    EXPECT_NE(error.find(r.reason), std::string::npos) << r.file << ": " << error;
    EXPECT_EQ(partibox::state.atomCount, 64) << "a refused file changed the state";
  }
}

}  // namespace
