// The text screen: colours, wrapping, scrolling, mode switches, line editing
// through scripted keys, and the copy of finished lines on stdout.
#include <string>

#include "platform/platform.h"
#include "tests/platform/support.h"

using platform_test::RunScripted;
using platform_test::TextRow;

// Writes or types text on the scripted device and reads the screen back by row, colour and cursor.
// Most bodies run through RunScripted, which loads the keys first and turns the stdout echo off;
// the echo test loads its script itself to keep the echo on. TextRow drops trailing blanks, so
// expected rows carry no padding.
TEST(TextScreen, ColoursWrapAndScroll) {
  RunScripted("", [] {
    platform::SetTextColour(14);
    platform::WriteText("ab");
    platform::SetTextColour(9);
    platform::WriteText("c\n");
    EXPECT_EQ(TextRow(0), "abc");
    EXPECT_EQ(platform::TextColourAt(1, 0), 14);
    EXPECT_EQ(platform::TextColourAt(2, 0), 9);
    EXPECT_EQ(platform::TextCursorRow(), 1);
    EXPECT_EQ(platform::TextCursorColumn(), 0);

    platform::WriteText(std::string(85, 'x').c_str());  // wraps after 80 columns
    EXPECT_EQ(TextRow(1), std::string(80, 'x'));
    EXPECT_EQ(TextRow(2), "xxxxx");

    platform::ClearTextScreen();
    for (int line = 0; line < platform::kTextRows + 2; ++line) {
      platform::WriteText(("line " + std::to_string(line) + "\n").c_str());
    }
    EXPECT_EQ(TextRow(0), "line 3");  // three rows scrolled off the top
    EXPECT_EQ(TextRow(platform::kTextRows - 2), "line 31");
    EXPECT_EQ(TextRow(platform::kTextRows - 1), "");
    EXPECT_EQ(platform::TextCursorRow(), platform::kTextRows - 1);
  });
}

TEST(TextScreen, ModeSwitchesClear) {
  RunScripted("", [] {
    platform::WriteText("old text");
    platform::SetMode(platform::Mode::graphics);
    // Leaves something in the picture, so that the black pixel at (5,5) proves the second switch
    // to graphics cleared it.
    platform::FillBar(0, 0, 9, 9, 4);
    platform::SetMode(platform::Mode::text);
    EXPECT_EQ(TextRow(0), "");
    EXPECT_EQ(platform::TextCursorColumn(), 0);
    platform::SetMode(platform::Mode::graphics);
    EXPECT_EQ(platform::GetPixel(5, 5), 0);
  });
}

TEST(ReadLine, EditingKeys) {
  struct Case {
    const char* script;
    int capacity;
    const char* line;  // what ReadLine gives
  };
  // Capacity counts the closing NUL, so 4 leaves room for "abc". Backspace on an empty line must
  // not eat the prompt, Esc drops what was typed, and the arrow, F1 and Delete keys change
  // nothing.
  const Case cases[] = {
      {"line abc", 32, "abc"},
      {"type abc\nkey Backspace\nline d", 32, "abd"},
      {"key Backspace Backspace\nline z", 32, "z"},
      {"type abc\nkey Esc\nline xy", 32, "xy"},
      {"type a\nkey Left Up F1 Delete\nline b", 32, "ab"},
      {"line abcdef", 4, "abc"},
      {"line", 32, ""},
  };
  for (const Case& c : cases) {
    // The old content shows that an empty answer still writes the closing NUL.
    char buffer[64] = "junk";
    const int code = RunScripted(c.script, [&] {
      platform::SetTextColour(11);
      platform::WriteText("? ");
      platform::ReadLine(buffer, c.capacity);
    });
    EXPECT_EQ(code, platform_test::kReturned) << c.script;
    EXPECT_STREQ(buffer, c.line) << c.script;
    // For an empty answer TextRow also strips the blank of the prompt "? ".
    EXPECT_EQ(TextRow(0), *c.line != '\0' ? std::string("? ") + c.line : "?") << c.script;
    EXPECT_EQ(platform::TextCursorRow(), 1);
    EXPECT_EQ(platform::TextCursorColumn(), 0);
    if (*c.line != '\0') {
      EXPECT_EQ(platform::TextColourAt(2, 0), 11) << "typed text echoes in the colour";
    }
  }
}

TEST(ReadLine, BackspaceAcrossAWrappedRow) {
  char buffer[128];
  // The 80 letters fill row 0, so the erasing has to step back up from row 1; "!" then lands in
  // column 78.
  RunScripted("type " + std::string(80, 'q') + "\nkey Backspace Backspace\nline !",
              [&] { platform::ReadLine(buffer, sizeof buffer); });
  EXPECT_EQ(std::string(buffer), std::string(78, 'q') + "!");
  EXPECT_EQ(TextRow(0), std::string(78, 'q') + "!");
  EXPECT_EQ(TextRow(1), "");
}

TEST(StdoutEcho, FinishedLinesGoToStdout) {
  std::string error;
  // The erased b must not reach stdout: the line is copied as finished, prompt and answer
  // together.
  ASSERT_TRUE(platform::headless::LoadScript("type ab\nkey Backspace\nline c\n", &error));
  testing::internal::CaptureStdout();
  platform::WriteText("first\n\nT\xE1 = ");
  char buffer[16];
  platform::ReadLine(buffer, sizeof buffer);
  platform::WriteText("unfinished");
  // Turned off while "unfinished" has no line break yet, so that line never appears.
  platform::SetStdoutEcho(false);
  platform::WriteText(" and hidden\nhidden\n");
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "first\n\nT\u00DF = ac\n");
}
