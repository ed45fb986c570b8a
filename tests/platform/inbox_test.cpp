// The window's inbox under a flood: motion merges and gives way, keys,
// button changes and closes keep their places and their order.
#include "platform/core/inbox.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace platform::internal {
namespace {

Input Motion(int x, bool left = false) { return Input{InputKind::mouse, x, 0, left, false}; }
Input Key(int code) { return Input{InputKind::key, code, 0, false, false}; }
Input Close() { return Input{InputKind::quit, 0, 0, false, false}; }

std::vector<Input> Drain(Inbox& inbox) {
  std::vector<Input> taken;
  Input input;
  while (PopInput(inbox, &input)) taken.push_back(input);
  return taken;
}

TEST(Inbox, MotionMergesIntoTheMotionBeforeItButNotAcrossAButtonOrKey) {
  static Inbox inbox;
  ClearInbox(inbox);
  for (int x = 0; x < 5000; ++x) ASSERT_TRUE(PushInput(inbox, Motion(x)));
  PushInput(inbox, Motion(7, true));  // press
  PushInput(inbox, Motion(8, true));  // drag
  PushInput(inbox, Motion(9, true));
  PushInput(inbox, Key('a'));
  PushInput(inbox, Motion(10, true));
  PushInput(inbox, Motion(11));  // release
  const std::vector<Input> taken = Drain(inbox);
  ASSERT_EQ(taken.size(), 5u);
  EXPECT_EQ(taken[0].a, 4999);
  EXPECT_TRUE(taken[1].left);
  EXPECT_EQ(taken[1].a, 9);  // the press carries the drag that followed it
  EXPECT_EQ(taken[2].kind, InputKind::key);
  EXPECT_EQ(taken[3].a, 10);
  EXPECT_FALSE(taken[4].left);
}

// A click quicker than the program's polls: the move, the press and the
// release stay three inputs, for either button.
TEST(Inbox, AQuickClickAfterAMoveKeepsItsPressAndRelease) {
  for (const bool left : {true, false}) {
    SCOPED_TRACE(left ? "left" : "right");
    static Inbox inbox;
    ClearInbox(inbox);
    PushInput(inbox, Input{InputKind::mouse, 1, 0, false, false});
    PushInput(inbox, Input{InputKind::mouse, 2, 0, false, false});  // merges into the move
    PushInput(inbox, Input{InputKind::mouse, 2, 0, left, !left});
    PushInput(inbox, Input{InputKind::mouse, 2, 0, false, false});
    const std::vector<Input> taken = Drain(inbox);
    ASSERT_EQ(taken.size(), 3u);
    EXPECT_EQ(taken[0].a, 2);
    EXPECT_TRUE(taken[1].left == left && taken[1].right == !left);
    EXPECT_FALSE(taken[2].left || taken[2].right);
  }
}

TEST(Inbox, AFloodKeepsEveryKeyButtonChangeAndCloseInOrder) {
  static Inbox inbox;
  ClearInbox(inbox);
  int keys = 0;
  for (int x = 0; inbox.count < kInboxCapacity - kInboxClosePlaces - kInboxKeyPlaces; ++x) {
    ASSERT_TRUE(PushInput(inbox, Motion(x)));
    ASSERT_TRUE(PushInput(inbox, Key('k')));
    ++keys;
  }
  EXPECT_FALSE(PushInput(inbox, Motion(-1)));      // motion gives way first, silently
  ASSERT_TRUE(PushInput(inbox, Motion(5, true)));  // a press still has room
  while (inbox.count < kInboxCapacity - kInboxClosePlaces) {
    ASSERT_TRUE(PushInput(inbox, Key('k')));
    ++keys;
  }
  testing::internal::CaptureStderr();
  EXPECT_FALSE(PushInput(inbox, Key('k')));
  EXPECT_FALSE(PushInput(inbox, Motion(6)));  // the release, refused with the keys
  EXPECT_NE(testing::internal::GetCapturedStderr().find("input queue full"), std::string::npos);
  EXPECT_TRUE(PushInput(inbox, Close()));
  EXPECT_TRUE(PushInput(inbox, Close()));
  EXPECT_FALSE(PushInput(inbox, Close()));
  const std::vector<Input> taken = Drain(inbox);
  ASSERT_EQ(taken.size(), static_cast<size_t>(kInboxCapacity));
  int keysTaken = 0, presses = 0;
  for (const Input& input : taken) {
    keysTaken += input.kind == InputKind::key;
    presses += input.kind == InputKind::mouse && input.left;
  }
  EXPECT_EQ(keysTaken, keys);
  EXPECT_EQ(presses, 1);
  EXPECT_EQ(taken[kInboxCapacity - 1].kind, InputKind::quit);
  EXPECT_EQ(taken[kInboxCapacity - 2].kind, InputKind::quit);
  EXPECT_TRUE(PushInput(inbox, Key('a')));  // empty again: room for everything
}

}  // namespace
}  // namespace platform::internal
