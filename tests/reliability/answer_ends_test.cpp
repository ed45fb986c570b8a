// Every end a program takes because of an answer says why: the message stays
// on the text screen with the line that asks for a key where frames are seen,
// and the exit code is the program's usual one.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "partibox/partibox.h"
#include "platform/headless.h"
#include "platform/options.h"
#include "platform/platform.h"
#include "spinlat/spinlat.h"
#include "tests/common/run_script.h"

namespace {

using AnswerEnds = test_common::ScratchDir;

// One row of the table: a script of answers that makes a program end, the text it has to show
// (searched for as a substring) and the exit code it must return.
struct EndCase {
  const char* name;
  int (*run)(const platform::CommandLine&);
  const char* answers;
  const char* message;
  int code;
};

// Limits are tried just past the edge where there is one: 1001 atoms against a maximum of 1000,
// edge 249 against 248. A refused answer ends with code 0; the configuration file that cannot be
// read is the one row that ends with 1.
const EndCase kEnds[] = {
    {"partibox, 2000 atoms", partibox::Run, "key n\nline 0\nline 2000\n",
     "sorry, maximum is 1000 atoms", 0},
    {"partibox, 1001 atoms", partibox::Run, "key n\nline 2\nline 1001\n",
     "sorry, maximum is 1000 atoms", 0},
    {"partibox, 0 atoms", partibox::Run, "key n\nline 0\nline 0\n", "too few atoms: at least 1", 0},
    {"partibox, -3 atoms", partibox::Run, "key y\nline 1\nline 1\nline -3\n",
     "too few atoms: at least 1", 0},
    {"spinlat, boundary 5", spinlat::Run, "line 5\n", "sorry, boundary conditions are 0 to 3", 0},
    {"spinlat, boundary -1", spinlat::Run, "line -1\n", "sorry, boundary conditions are 0 to 3", 0},
    {"spinlat, edge 249", spinlat::Run, "line 2\nline 249\n", "sorry, maximum is 248", 0},
    {"spinlat, edge 2", spinlat::Run, "line 0\nline 2\n", "too small lattice", 0},
    {"partibox, no file to start from", partibox::Run, "key y\nline 6\n",
     "cannot read the configuration file partibox.dup", 1},
};

// Returns the index of the first row containing the text, or -1 if none does. The caller has to
// rule out -1 before it indexes the rows with the result.
int RowOf(const std::vector<std::string>& rows, const std::string& text) {
  for (size_t i = 0; i < rows.size(); ++i) {
    if (rows[i].find(text) != std::string::npos) return static_cast<int>(i);
  }
  return -1;
}

// Runs each row twice, with frames seen and as a scripted device. The message must reach both
// screen and transcript in either mode; only the wait for a key differs.
TEST_F(AnswerEnds, EachSaysWhyAndWaitsForAKeyWhereFramesAreSeen) {
  for (const EndCase& c : kEnds) {
    for (const bool shown : {true, false}) {
      SCOPED_TRACE(std::string(c.name) + (shown ? ", frames seen" : ", scripted device"));
      std::string error;
      // The wait and the key x come after the answers, so they are consumed only if the program
      // still reads input once it has shown its message. ScriptUsedUp below tells the two modes
      // apart by this.
      ASSERT_TRUE(
          platform::headless::LoadScript(std::string(c.answers) + "wait 5\nkey x\n", &error))
          << error;
      platform::headless::ShowFrames(shown);
      ::testing::internal::CaptureStdout();
      ::testing::internal::CaptureStderr();
      platform::SetStdoutEcho(true);
      const int code = c.run({});
      platform::SetStdoutEcho(false);
      // Both captures are closed before the checks, so a failed assertion cannot leave one open
      // for the next test.
      const std::string out = ::testing::internal::GetCapturedStdout();
      ::testing::internal::GetCapturedStderr();
      EXPECT_EQ(code, c.code);
      const std::vector<std::string> rows = test_common::TextRows();
      const int row = RowOf(rows, c.message);
      // This has to be an assertion that stops the test, since row is used as an index below.
      ASSERT_GE(row, 0) << "no message on the text screen";
      EXPECT_NE(out.find(c.message), std::string::npos) << "the transcript lacks the message";
      EXPECT_EQ(out.find(platform::kEndAfterFailureLine), std::string::npos)
          << "the key line is no transcript";
      if (shown) {
        // The key line must stand directly below the message, not just somewhere on the screen.
        EXPECT_EQ(rows[row + 1], platform::kEndAfterFailureLine);
        EXPECT_TRUE(platform::headless::ScriptUsedUp()) << "ended before the key";
        EXPECT_NE(platform::headless::Title().find(platform::kEndAfterFailureLine),
                  std::string::npos);
      } else {
        EXPECT_FALSE(platform::headless::ScriptUsedUp()) << "the scripted device ends at once";
      }
    }
  }
}

}  // namespace
