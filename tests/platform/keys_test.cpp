// The key queue, extended keys, quit requests with their handler, the named
// keys and the UTF-8 decoder.
#include "platform/core/keys.h"

#include <iterator>
#include <string>
#include <vector>

#include "platform/backend.h"
#include "platform/platform.h"
#include "tests/platform/support.h"

using platform_test::RunScripted;

// Filling to one short of capacity leaves a single place, which tells a one-place key from an
// extended key: the extended one must be refused whole, yet 'z' still fits.
TEST(KeyQueue, FullQueueRefusesLoudlyAndKeepsOrder) {
  const int code = RunScripted("wait 1000", [] {
    // The codes run 1 to 200 and start over (i = 199 gives 200, i = 200 gives 1), so none is 0,
    // the code that leads an extended key.
    for (int i = 0; i < platform::kKeyQueueCapacity - 1; ++i)
      ASSERT_TRUE(platform::PushKey(i % 200 + 1));
    testing::internal::CaptureStderr();
    EXPECT_FALSE(platform::internal::PushExtendedKey(platform::scan::kUp));  // needs two places
    EXPECT_TRUE(platform::PushKey('z'));
    EXPECT_FALSE(platform::PushKey('!'));
    EXPECT_FALSE(platform::PushKey(256));
    EXPECT_NE(testing::internal::GetCapturedStderr().find("key queue full"), std::string::npos);
    for (int i = 0; i < platform::kKeyQueueCapacity - 1; ++i)
      ASSERT_EQ(platform::ReadKey(), i % 200 + 1);
    // Coming straight after the filling keys, 'z' shows that the refused extended key left no lone
    // 0 behind.
    EXPECT_EQ(platform::ReadKey(), 'z');
    EXPECT_FALSE(platform::KeyPressed());
  });
  EXPECT_EQ(code, platform_test::kReturned);
}

TEST(KeyQueue, NamedKeysGiveTheirCodes) {
  struct Case {
    const char* names;
    std::vector<int> codes;
  };
  // An extended key reads as two codes, 0 and then its scan code. Names match in either case, but
  // single characters keep theirs; the UTF-8 sharp s arrives as its code page 437 code, 0xE1.
  const Case cases[] = {
      {"Enter Esc Backspace Tab Space", {13, 27, 8, 9, ' '}},
      {"Up Down Left Right", {0, 72, 0, 80, 0, 75, 0, 77}},
      {"PageUp PageDown Home End Insert Delete", {0, 73, 0, 81, 0, 71, 0, 79, 0, 82, 0, 83}},
      {"F1 F10 F11", {0, 59, 0, 68, 0, 133}},
      {"a A ? + = \xC3\x9F", {'a', 'A', '?', '+', '=', 0xE1}},
      {"enter UP", {13, 0, 72}},
  };
  for (const Case& c : cases) {
    std::vector<int> seen;
    RunScripted(std::string("key ") + c.names, [&] {
      for (size_t i = 0; i < c.codes.size(); ++i) seen.push_back(platform::ReadKey());
    });
    EXPECT_EQ(seen, c.codes) << c.names;
  }
}

namespace {
// The handler is a plain function without captures, so its call count and answer pass through
// these globals; the count is reset before a part that checks it.
int handlerCalls = 0;
char handlerAnswer = 0;
void AskingHandler() {
  ++handlerCalls;
  handlerAnswer = static_cast<char>(platform::ReadKey());
}
}  // namespace

// The exit code tells the outcomes apart: 0 when the quit request ended the program, kReturned
// when the body ran to its end.
TEST(Quit, CloseRunsTheHandlerFromReadKey) {
  // Default handler: the program ends with 0; KeyPressed reports the request.
  EXPECT_EQ(RunScripted("close",
                        [] {
                          // KeyPressed turns true for the close without acting on it, so the
                          // request is still pending until ReadKey takes it up.
                          while (!platform::KeyPressed()) {
                          }
                          EXPECT_TRUE(platform::QuitPending());
                          platform::ReadKey();
                        }),
            0);

  // Own handler: it may ask a question; ReadKey then goes on waiting for a key.
  handlerCalls = 0;
  int key = 0;
  // The handler's own ReadKey, nested in the outer one, takes 'n'; the outer call then gets 'x'.
  EXPECT_EQ(RunScripted("close\nkey n\nkey x",
                        [&] {
                          platform::SetQuitHandler(AskingHandler);
                          key = platform::ReadKey();
                        }),
            platform_test::kReturned);
  EXPECT_EQ(handlerCalls, 1);
  EXPECT_EQ(handlerAnswer, 'n');
  EXPECT_EQ(key, 'x');

  // A second close while the handler waits ends the program at once.
  handlerCalls = 0;
  EXPECT_EQ(RunScripted("close\nwait 2\nclose",
                        [] {
                          platform::SetQuitHandler(AskingHandler);
                          platform::ReadKey();
                        }),
            0);
  EXPECT_EQ(handlerCalls, 1);

  // Two closes before the program reads a key also end it.
  EXPECT_EQ(RunScripted("close\nclose",
                        [] {
                          platform::SetQuitHandler(AskingHandler);
                          // Reading the mouse takes up no quit request, so both closes gather
                          // here, and only the program's end leaves this loop.
                          for (;;) platform::ReadMouse();
                        }),
            0);
}

TEST(Utf8, DecodesOneCharacterOrSaysHowFarToSkip) {
  struct Case {
    const char* bytes;
    size_t size;
    int32_t codePoint;  // -1: not UTF-8
    // Bytes the character takes, or bytes to skip if there is none; at least 1 even for empty
    // input, so a caller stepping by it moves on.
    int length;
  };
  const Case cases[] = {
      {"a", 1, 'a', 1},
      {"\xC3\x9F!", 3, 0xDF, 2},
      {"\xE2\x99\xA6", 3, 0x2666, 3},
      {"\xF0\x9F\x98\x80", 4, 0x1F600, 4},
      {"\xF4\x8F\xBF\xBF", 4, 0x10FFFF, 4},
      {"\xC3", 1, -1, 1},  // truncated at the end
      {"\xE2\x99", 2, -1, 2},
      {"\xE2\x99x", 3, -1, 2},  // truncated by a plain byte, which stays
      {"\x9F\xA6x", 3, -1, 2},  // stray continuation bytes
      {"\xC0\xAF", 2, -1, 2},   // overlong '/'
      {"\xE0\x80\xAF", 3, -1, 3},
      {"\xED\xA0\x80", 3, -1, 3},          // a surrogate
      {"\xF4\x90\x80\x80", 4, -1, 4},      // past U+10FFFF
      {"\xF8\x88\x80\x80\x80", 5, -1, 5},  // no such lead
      {"", 0, -1, 1},
  };
  for (const Case& c : cases) {
    // No case expects 0, so a length left unset fails.
    int length = 0;
    EXPECT_EQ(platform::internal::DecodeUtf8(c.bytes, c.size, &length), c.codePoint) << c.bytes;
    EXPECT_EQ(length, c.length) << c.bytes;
  }
}

TEST(NamedKeys, OneEntryPerNameAndCode) {
  const auto& keys = platform::internal::kNamedKeys;
  for (size_t i = 0; i < std::size(keys); ++i) {
    // Exactly one of the two codes must be set: both zero or both nonzero make the comparisons
    // equal and fail.
    EXPECT_NE(keys[i].code == 0, keys[i].scanCode == 0) << keys[i].name << ": ordinary or extended";
    // Comparing addresses also rules out a repeated name, since one lookup cannot return two
    // entries.
    EXPECT_EQ(platform::internal::FindNamedKey(keys[i].name), &keys[i]);
    for (size_t j = i + 1; j < std::size(keys); ++j) {
      EXPECT_STRNE(keys[i].webKey, keys[j].webKey);
      // Zero means no scan code, so ordinary keys may share it; the keypad check below skips zero
      // likewise.
      if (keys[i].scanCode != 0) {
        EXPECT_NE(keys[i].scanCode, keys[j].scanCode) << keys[i].name;
      }
      if (keys[i].keypad != 0) {
        EXPECT_NE(keys[i].keypad, keys[j].keypad) << keys[i].name;
      }
    }
  }
  EXPECT_EQ(platform::internal::FindNamedKey("printscreen"), nullptr);
}
