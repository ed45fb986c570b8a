// A log that cannot be written ends every program before anything happens:
// no screen, no seed line, one line on stderr naming the file, exit code 2.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <iterator>
#include <string>

#include "ensembox/ensembox.h"
#include "partibox/partibox.h"
#include "platform/options.h"
#include "platform/platform.h"
#include "spinlat/spinlat.h"
#include "tests/common/run_script.h"

namespace {

using LogRefusal = test_common::ScratchDir;

TEST_F(LogRefusal, EndsEveryProgramBeforeAnythingHappens) {
  ASSERT_EQ(mkdir(Path("logs").c_str(), 0700), 0);
  // A log named after the configuration file must not empty it.
  const std::string configuration = "   2   2\n  1.0  1.0\n";
  std::ofstream(Path("partibox.dup")) << configuration;
  struct Case {
    const char* name;
    int (*run)(const platform::CommandLine&);
    std::string log;
    std::string told;
  } cases[] = {
      {"partibox", partibox::Run, Path("logs"), "Is a directory"},
      {"spinlat", spinlat::Run, Path("missing/spinlat.csv"), "No such file or directory"},
      {"ensembox", ensembox::Run, "/dev/null", "it is not a regular file"},
      {"partibox", partibox::Run, Path("partibox.dup"),
       "it is the name of partibox's own file partibox.dup"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    platform::CloseScreen();
    platform::CommandLine options = test_common::SeededOptions(5, c.log);
    ::testing::internal::CaptureStdout();
    ::testing::internal::CaptureStderr();
    const int code = test_common::RunScript("line 2\n", c.run, true, options);
    const std::string out = ::testing::internal::GetCapturedStdout();
    const std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(code, platform::kUsageExitCode);
    EXPECT_EQ(err, std::string(c.name) + ": cannot write the log " + c.log + ": " + c.told + "\n");
    EXPECT_EQ(out, "");  // not even the seed
    EXPECT_FALSE(platform::ScreenIsOpen());
  }
  platform::SetStdoutEcho(false);
  std::ifstream in(Path("partibox.dup"));
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), configuration);
}

}  // namespace
