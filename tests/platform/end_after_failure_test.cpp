// The end after a failure message: held on the text screen for a key or a
// close where frames are looked at, at once on the scripted device.
#include <gtest/gtest.h>

#include <string>

#include "platform/backend.h"
#include "platform/headless.h"
#include "platform/platform.h"
#include "tests/platform/support.h"

using platform_test::RunScripted;
using platform_test::TextRow;

namespace {

constexpr int kCode = 5;

// Opens the screen (as a window when shown), writes a message and ends after it.
void FailAfterMessage(bool shown) {
  platform::headless::ShowFrames(shown);
  ASSERT_TRUE(platform::OpenScreen("prog"));
  platform::SetStdoutEcho(true);
  platform::SetTextColour(12);
  platform::WriteText("cannot write the file\n");
  platform::EndAfterFailure(kCode);
}

struct HoldCase {
  const char* name;
  bool shown;
  const char* script;  // what comes while the program would wait
  bool held;           // the line asks for the key and the script is used up by the wait
};

TEST(EndAfterFailure, HeldForAKeyOrCloseOnlyWhereFramesAreSeen) {
  const HoldCase cases[] = {
      {"scripted device: at once", false, "wait 3\nkey x\n", false},
      {"shown: until a key", true, "wait 3\nkey x\n", true},
      {"shown: until an extended key", true, "wait 3\nkey F1\n", true},
      {"shown: until the close button, with the program's code", true, "wait 3\nclose\n", true},
  };
  for (const HoldCase& c : cases) {
    SCOPED_TRACE(c.name);
    testing::internal::CaptureStdout();
    const int code = RunScripted(c.script, [&c] { FailAfterMessage(c.shown); });
    const std::string said = testing::internal::GetCapturedStdout();
    EXPECT_EQ(code, kCode);
    EXPECT_EQ(said, "cannot write the file\n");  // stdout as without the wait
    EXPECT_EQ(TextRow(0), "cannot write the file");
    EXPECT_EQ(TextRow(1), c.held ? platform::kEndAfterFailureLine : "");
    if (c.held) {
      EXPECT_EQ(platform::TextColourAt(0, 1), 7);
    }
    EXPECT_EQ(platform::headless::ScriptUsedUp(), c.held);
    EXPECT_EQ(platform::internal::KeysWaiting(), 0);
    EXPECT_EQ(platform::headless::Title().find(platform::kEndAfterFailureLine) != std::string::npos,
              c.held);
    platform::CloseScreen();
  }
}

// Keys typed before the failure do not end the wait unseen.
TEST(EndAfterFailure, KeysTypedAheadAreNoAnswer) {
  const int code = RunScripted("key a b c\nwait 5\nkey x\n", [] {
    platform::headless::ShowFrames(true);
    ASSERT_TRUE(platform::OpenScreen("prog"));
    while (platform::internal::KeysWaiting() < 3) platform::Poll();
    platform::WriteText("failed\n");
    platform::EndAfterFailure(kCode);
  });
  EXPECT_EQ(code, kCode);
  EXPECT_TRUE(platform::headless::ScriptUsedUp());
  EXPECT_GE(platform::headless::PollCount(), 5);
  platform::CloseScreen();
}

// A failure inside the quit handler (the exit question after a close) still
// waits, and a further close ends with the failure's code, not 0.
void FailInQuitHandler() { platform::EndAfterFailure(kCode); }

TEST(EndAfterFailure, CloseWhileTheQuitHandlerRunsKeepsTheCode) {
  const int code = RunScripted("close\nwait 3\nclose\n", [] {
    platform::headless::ShowFrames(true);
    ASSERT_TRUE(platform::OpenScreen("prog"));
    platform::SetQuitHandler(FailInQuitHandler);
    platform::ReadKey();
  });
  platform::SetQuitHandler(nullptr);
  EXPECT_EQ(code, kCode);
  EXPECT_TRUE(platform::headless::ScriptUsedUp());
  platform::CloseScreen();
}

}  // namespace
