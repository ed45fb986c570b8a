// The questions on the scripted device: answers, repeats, the cancel path and
// the colour of every part of each question.
#include <gtest/gtest.h>

#include <string>

#include "platform/headless.h"
#include "platform/platform.h"
#include "promptio/promptio.h"
#include "tests/common/run_script.h"

namespace {

// Runs the promptio questions against scripted keys and checks the answer, the rows shown and the
// colour of each column. A test calls Load before it asks anything, since the keys must be waiting
// and the rows are counted from a cleared screen. The questions then take the keys in order, and
// Row and Colours read back what they left on the screen.
class Dialog : public ::testing::Test {
 protected:
  // May be called again within a test, as the Confirm cases do. The screen is cleared explicitly
  // because SetMode is skipped when text mode is already on. Colour 7 is none of the colours the
  // questions are expected to use, so a part left uncoloured shows up.
  void Load(const std::string& script) {
    std::string error;
    ASSERT_TRUE(platform::headless::LoadScript(script, &error)) << error;
    platform::SetStdoutEcho(false);
    ASSERT_TRUE(platform::OpenScreen("promptio test"));
    if (platform::CurrentMode() != platform::Mode::text) platform::SetMode(platform::Mode::text);
    platform::ClearTextScreen();
    platform::SetTextColour(7);
  }
  static std::string Row(int row) { return test_common::TextRow(row); }
  // Colours of the columns first..last of a row, as one per character.
  static std::string Colours(int row, int first, int last) {
    std::string colours;
    for (int column = first; column <= last; ++column) {
      // Colour 0 becomes 'a' and 15 becomes 'p', so three white columns read "ppp", the same as
      // Same(15, 3).
      colours += static_cast<char>('a' + platform::TextColourAt(column, row));
    }
    return colours;
  }
  static std::string Same(int colour, int count) {
    return std::string(static_cast<size_t>(count), static_cast<char>('a' + colour));
  }
};

TEST_F(Dialog, ReadRealRepeatsAfterAnInvalidAnswerShowingZero) {
  // The invalid "abc" replaces the default 1.5 by zero. The empty line after it does not accept
  // that zero but brings the question back, so a third line is needed.
  Load("line abc\nline\nline 2\n");
  EXPECT_EQ(promptio::ReadReal("x", 1.5L), 2.0L);
  EXPECT_EQ(Row(0), "x =   1.5       ===>abc");
  EXPECT_EQ(Row(1), "x =    0.0      ===>");
  EXPECT_EQ(Row(2), "x =    0.0      ===>2");
  EXPECT_EQ(Colours(0, 0, 19), Same(10, 20));  // the question in light green
  EXPECT_EQ(Colours(0, 20, 22), Same(15, 3));  // the answer in white
  EXPECT_EQ(platform::TextColour(), 15);
  EXPECT_EQ(platform::TextCursorRow(), 3);
  EXPECT_EQ(platform::TextCursorColumn(), 0);
}

TEST_F(Dialog, EnterKeepsTheDefaults) {
  Load("line\nline\n");
  // The default must come back exactly, although the question shows it rounded to 2.5937431.
  EXPECT_EQ(promptio::ReadReal("max NVT temperature", 2.593743f), 2.593743f);
  EXPECT_EQ(promptio::ReadInteger("number of atoms (max 1000)", 64), 64);
  EXPECT_EQ(Row(0), "max NVT temperature =   2.5937431 ===>");
  EXPECT_EQ(Row(1), "number of atoms (max 1000) = 64 ===>");
}

TEST_F(Dialog, ReadIntegerColoursAndRepeats) {
  // 2147483648 is one more than a signed 32-bit integer holds, so it counts as invalid. The $
  // marks hexadecimal: $1F is 16 + 15 = 31.
  Load("line 2147483648\nline\nline $1F\n");
  EXPECT_EQ(promptio::ReadInteger("n", -5), 31);
  EXPECT_EQ(Row(0), "n = -5 ===>2147483648");
  EXPECT_EQ(Row(1), "n = 0 ===>");
  EXPECT_EQ(Row(2), "n = 0 ===>$1F");
  EXPECT_EQ(Colours(2, 0, 9), Same(14, 10));  // the question in yellow
  EXPECT_EQ(Colours(2, 10, 12), Same(15, 3));
  EXPECT_EQ(platform::TextColour(), 15);
}

TEST_F(Dialog, EmptyPromptIsADiamondAndLongPromptsAreCut) {
  Load("line\nline\n");
  promptio::ReadInteger("", 0);
  EXPECT_EQ(Row(0), "\x04 = 0 ===>");
  promptio::ReadReal(std::string(100, 'p'), 1);
  // The prompt is cut to 79 characters; the blank after it takes column 79, which Row strips, and
  // "=" starts the next row.
  EXPECT_EQ(Row(1), std::string(79, 'p'));  // then " =" wraps onto the next row
}

struct ConfirmCase {
  const char* keys;
  bool ends;    // the program ends with code 0
  bool result;  // otherwise
  char lastKey;
  // Rows not given are null and are expected to be empty on the screen.
  const char* rows[3];
};

TEST_F(Dialog, ConfirmAnswersAndTheCancelPath) {
  // C leads to a second question: Y there ends the program, N returns false, and another C asks it
  // again. F9 arrives as NUL and then 67, which is also the code of 'C'.
  const ConfirmCase cases[] = {
      {"key y", false, true, 'Y', {"q ? (Y/N/C) Y"}},
      {"key n", false, false, 'N', {"q ? (Y/N/C) N"}},
      {"key x 1 Space Y", false, true, 'Y', {"q ? (Y/N/C) Y"}},  // other keys ignored
      {"key F9 n", false, false, 'N', {"q ? (Y/N/C) N"}},        // F9's scan code is no C
      {"key C y", true, false, 'Y', {"q ? (Y/N/C) C", "really cancel ? (Y/N/C) Y"}},
      {"key c N", false, false, 'N', {"q ? (Y/N/C) C", "really cancel ? (Y/N/C) N"}},
      {"key c c n",
       false,
       false,
       'N',
       {"q ? (Y/N/C) C", "really cancel ? (Y/N/C) C", "really cancel ? (Y/N/C) N"}},
  };
  for (const ConfirmCase& c : cases) {
    SCOPED_TRACE(c.keys);
    Load(std::string(c.keys) + "\n");
    bool result = false;
    // Stays -1 unless ProgramExit is thrown, which tells a normal return from an exit with code 0.
    int code = -1;
    try {
      result = promptio::Confirm("q");
    } catch (const platform::ProgramExit& exit) {
      code = exit.code;
    }
    EXPECT_EQ(code, c.ends ? 0 : -1);
    if (!c.ends) {
      // Checked only after a normal return, since an exit leaves result unassigned by Confirm.
      EXPECT_EQ(result, c.result);
    }
    EXPECT_EQ(promptio::LastKey, c.lastKey);
    for (int row = 0; row < 3; ++row) EXPECT_EQ(Row(row), c.rows[row] ? c.rows[row] : "");
    EXPECT_EQ(Colours(0, 0, 11), Same(13, 12));  // the question in light magenta
    EXPECT_EQ(Colours(0, 12, 12), Same(15, 1));  // the echo in white
  }
}

TEST_F(Dialog, ReadUpKeyRaisesLettersOnly) {
  Load("key a 1 Up\n");
  EXPECT_EQ(promptio::ReadUpKey(), 'A');
  EXPECT_EQ(promptio::LastKey, 'A');
  EXPECT_EQ(promptio::ReadUpKey(), '1');
  EXPECT_EQ(promptio::ReadUpKey(), '\0');  // an extended key: NUL, then its scan code
  // One press of Up takes two calls, and LastKey follows each of them. 72 is also 'H', already a
  // capital, so raising leaves it alone.
  EXPECT_EQ(promptio::ReadUpKey(), 72);
  EXPECT_EQ(promptio::LastKey, 72);
}

}  // namespace
