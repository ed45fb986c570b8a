// The window's inbox: input on its way from the window thread to the
// program's thread. Keys, button changes and closes are never dropped for
// mouse motion: motion merges into the motion before it and gives way first
// when the inbox fills.
#pragma once

#include <cstdint>

namespace platform::internal {

constexpr int kInboxCapacity = 1024;  // inputs waiting for the program's thread
constexpr int kInboxClosePlaces = 2;  // kept for window closes (the second ends the program)
constexpr int kInboxKeyPlaces = 256;  // kept for keys and button changes, not for motion

enum class InputKind : uint8_t { key, extendedKey, character, mouse, quit, chord, screenshot };

struct Input {
  InputKind kind;
  int a;  // key code, scan code, Unicode code point, chord, or mouse x
  int b;  // mouse y
  bool left, right;
};

struct Inbox {
  Input items[kInboxCapacity];
  int head = 0, count = 0;
  bool left = false, right = false;  // the buttons as the newest mouse input left them
  bool fullReported = false;
};

// Empties the inbox; the buttons count as up.
void ClearInbox(Inbox& inbox);
// Queues input, merging mouse motion. False when it had to be refused (told
// once on stderr until the inbox empties).
bool PushInput(Inbox& inbox, const Input& input);
// Takes the oldest input; false when none waits.
bool PopInput(Inbox& inbox, Input* input);
// The oldest input, left in place; nullptr when none waits.
const Input* PeekInput(const Inbox& inbox);

}  // namespace platform::internal
