// The window's inbox and its policy for a flood of input.
#include "platform/core/inbox.h"

#include <cstdio>

namespace platform::internal {

namespace {

Input& At(Inbox& inbox, int k) { return inbox.items[(inbox.head + k) % kInboxCapacity]; }

// How many places an input of this kind may fill: motion leaves room for
// keys and buttons, and they leave room for closes.
int RoomFor(const Inbox& inbox, const Input& input) {
  if (input.kind == InputKind::quit) return kInboxCapacity;
  const bool motion =
      input.kind == InputKind::mouse && input.left == inbox.left && input.right == inbox.right;
  return motion ? kInboxCapacity - kInboxClosePlaces - kInboxKeyPlaces
                : kInboxCapacity - kInboxClosePlaces;
}

}  // namespace

void ClearInbox(Inbox& inbox) {
  inbox.head = inbox.count = 0;
  inbox.left = inbox.right = false;
  inbox.fullReported = false;
}

bool PushInput(Inbox& inbox, const Input& input) {
  if (input.kind == InputKind::mouse && inbox.count > 0) {
    Input& last = At(inbox, inbox.count - 1);
    if (last.kind == InputKind::mouse && last.left == input.left && last.right == input.right) {
      last = input;
      return true;
    }
  }
  if (inbox.count >= RoomFor(inbox, input)) {
    const bool motion = input.kind == InputKind::mouse;
    if (!motion && !inbox.fullReported) {
      std::fprintf(stderr, "window input queue full (%d events): input refused\n", kInboxCapacity);
      inbox.fullReported = true;
    }
    return false;
  }
  At(inbox, inbox.count) = input;
  ++inbox.count;
  if (input.kind == InputKind::mouse) inbox.left = input.left, inbox.right = input.right;
  return true;
}

bool PopInput(Inbox& inbox, Input* input) {
  if (inbox.count == 0) return false;
  *input = inbox.items[inbox.head];
  inbox.head = (inbox.head + 1) % kInboxCapacity;
  if (--inbox.count == 0) inbox.fullReported = false;
  return true;
}

const Input* PeekInput(const Inbox& inbox) {
  return inbox.count == 0 ? nullptr : &inbox.items[inbox.head];
}

}  // namespace platform::internal
