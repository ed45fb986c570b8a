// The key queue, extended keys, and quit requests with their handler.
#include <string>
#include <vector>

#include "platform/backend.h"
#include "platform/platform.h"
#include "tests/platform/support.h"

using platform_test::RunScripted;

TEST(KeyQueue, FullQueueRefusesLoudlyAndKeepsOrder) {
  const int code = RunScripted("wait 1000", [] {
    for (int i = 0; i < platform::kKeyQueueCapacity - 1; ++i) ASSERT_TRUE(platform::PushKey(i % 200 + 1));
    testing::internal::CaptureStderr();
    EXPECT_FALSE(platform::internal::PushExtendedKey(platform::scan::kUp));  // needs two places
    EXPECT_TRUE(platform::PushKey('z'));
    EXPECT_FALSE(platform::PushKey('!'));
    EXPECT_FALSE(platform::PushKey(256));
    EXPECT_NE(testing::internal::GetCapturedStderr().find("key queue full"), std::string::npos);
    for (int i = 0; i < platform::kKeyQueueCapacity - 1; ++i) ASSERT_EQ(platform::ReadKey(), i % 200 + 1);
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
int handlerCalls = 0;
char handlerAnswer = 0;
void AskingHandler() {
  ++handlerCalls;
  handlerAnswer = static_cast<char>(platform::ReadKey());
}
}  // namespace

TEST(Quit, CloseRunsTheHandlerFromReadKey) {
  // Default handler: the program ends with 0; KeyPressed reports the request.
  EXPECT_EQ(RunScripted("close", [] {
              while (!platform::KeyPressed()) {
              }
              EXPECT_TRUE(platform::QuitPending());
              platform::ReadKey();
            }),
            0);

  // Own handler: it may ask a question; ReadKey then goes on waiting for a key.
  handlerCalls = 0;
  int key = 0;
  EXPECT_EQ(RunScripted("close\nkey n\nkey x", [&] {
              platform::SetQuitHandler(AskingHandler);
              key = platform::ReadKey();
            }),
            platform_test::kReturned);
  EXPECT_EQ(handlerCalls, 1);
  EXPECT_EQ(handlerAnswer, 'n');
  EXPECT_EQ(key, 'x');

  // A second close while the handler waits ends the program at once.
  handlerCalls = 0;
  EXPECT_EQ(RunScripted("close\nwait 2\nclose", [] {
              platform::SetQuitHandler(AskingHandler);
              platform::ReadKey();
            }),
            0);
  EXPECT_EQ(handlerCalls, 1);

  // Two closes before the program reads a key also end it.
  EXPECT_EQ(RunScripted("close\nclose", [] {
              platform::SetQuitHandler(AskingHandler);
              for (;;) platform::ReadMouse();
            }),
            0);
}
