// Life of the screen, modes, the key queue, quit requests, the mouse, the
// clock, and the polls that take in events and present the picture.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "platform/backend.h"
#include "platform/core/state.h"
#include "platform/platform.h"
#include "platform/record.h"
#include "platform/setup.h"

namespace platform {

namespace internal {

VirtualPc pc;

namespace {

void PresentNow(double now) {
  pc.dirty = false;
  // Keep to the ideal frame times, so a clock that moves in coarse steps
  // still gives 60 frames a second on average; a late frame starts afresh.
  const double ideal = pc.lastPresent + kFrameSeconds;
  pc.lastPresent = (now - ideal < kFrameSeconds) ? ideal : now;
  ++pc.presentCount;
  if (!pc.framesWanted) return;
  RenderVisible(pc.frame);
  backend::Present(pc.frame, kPalette);
}

// Counts the poll; a replay hands over what came at this poll.
void StartPoll() {
  if (pc.paused) WaitWhilePaused();
  if (pc.restartWanted) {
    pc.restartWanted = false;
    throw ProgramRestart{};
  }
  ++pc.polls;
  pc.inPoll = true;
  if (pc.replaying) DeliverReplay();
  if (pc.setupRunning) FeedSetup();
}

// Waits for input: the backend may sleep until an event comes or the next
// present falls due.
void PollBlocking() {
  StartPaceFrameAfresh();  // time spent waiting for a key is no frame missed
  StartPoll();
  double now = backend::Now();
  double wait = pc.setupRunning ? 0 : 0.1;  // a set-up's keys come at once
  if (pc.dirty) {
    const double due = pc.lastPresent + kFrameSeconds - now;
    if (due <= 0) {
      PresentNow(now);
    } else if (due < wait) {
      wait = due;
    }
  }
  backend::PumpEvents(wait);
  now = backend::Now();
  pc.nextPump = now + pc.pumpInterval;
  if (pc.dirty && now - pc.lastPresent >= kFrameSeconds) PresentNow(now);
  pc.inPoll = false;
}

void DefaultQuitHandler() { EndProgram(0); }

void RunQuitHandler() {
  struct Running {
    Running() { pc.quitHandlerRunning = true; }
    ~Running() { pc.quitHandlerRunning = false; }
  };
  pc.quitPending = false;
  Running running;
  (pc.quitHandler != nullptr ? pc.quitHandler : DefaultQuitHandler)();
}

void AtExit() {
  if (pc.stdoutEcho) FlushEchoLine();
  CloseScreen();
}

int KeyRoom() { return kKeyQueueCapacity - pc.keyCount; }

void ReportFullQueue(int code) {
  if (pc.keyQueueFullReported) return;  // one line per filling, not one per lost key
  pc.keyQueueFullReported = true;
  std::fprintf(stderr, "key queue full (%d keys): key %d refused\n", kKeyQueueCapacity, code);
}

void Append(int code) {
  pc.keys[(pc.keyHead + pc.keyCount) % kKeyQueueCapacity] = static_cast<uint8_t>(code);
  ++pc.keyCount;
}

}  // namespace

void EnsureOpen() {
  if (pc.open) return;
  if (!OpenScreen(program_invocation_short_name)) EndProgram(kNoScreenExitCode);
}

void PollOnce() {
  if (!pc.open) EnsureOpen();
  StartPoll();
  double now = backend::Now();
  if (now >= pc.nextPump) {
    backend::PumpEvents(0);
    now = backend::Now();
    pc.nextPump = now + pc.pumpInterval;
  }
  if (pc.dirty && now - pc.lastPresent >= kFrameSeconds) PresentNow(now);
  pc.inPoll = false;
}

// A press shows in the next ReadMouse even when the button is up again by then.
void SetMouse(int x, int y, bool left, bool right) {
  if (pc.setupRunning && !pc.setupFeeding) return;  // the set-up has the mouse
  pc.leftLatched |= left && !pc.mouse.left;
  pc.rightLatched |= right && !pc.mouse.right;
  pc.buttonChangeUnread |= left != pc.mouse.left || right != pc.mouse.right;
  pc.mouse.x = x < 0 ? 0 : (x > kMaxX ? kMaxX : x);
  pc.mouse.y = y < 0 ? 0 : (y > kMaxY ? kMaxY : y);
  pc.mouse.left = left;
  pc.mouse.right = right;
}

bool ButtonChangeWaits(bool left, bool right) {
  return pc.mouseReadSincePump && pc.buttonChangeUnread &&
         (left != pc.mouse.left || right != pc.mouse.right);
}

void EndMousePump() { pc.mouseReadSincePump = false; }

bool PushExtendedKey(int scanCode) {
  if (scanCode < 0 || scanCode > 255) {
    std::fprintf(stderr, "scan code %d refused: not in 0..255\n", scanCode);
    return false;
  }
  if (KeyRoom() < 2) {
    ReportFullQueue(0);
    return false;
  }
  Append(0);
  Append(scanCode);
  RecordExtendedKey(scanCode);
  return true;
}

int KeysWaiting() { return pc.keyCount; }

long long PresentCount() { return pc.presentCount; }

void ResetPlatform() {
  if (pc.open) CloseScreen();
  pc.dirty = false;
  pc.quitPending = false;
  pc.quitHandlerRunning = false;
  pc.quitHandler = nullptr;
  pc.keyCount = 0;
  pc.keyHead = 0;
  pc.keyQueueFullReported = false;
  pc.polls = 0;
  pc.inPoll = false;
  pc.setupRunning = pc.setupFeeding = false;
  pc.paused = pc.restartWanted = pc.heldAfterFailure = false;
  ClearReplay();
  ForgetRunSetup();
  pc.nextPump = 0;
  pc.lastPresent = -1e9;
  pc.presentCount = 0;
  pc.mode = Mode::text;
  pc.mouse = MouseState{0, 0, false, false};
  pc.leftLatched = pc.rightLatched = false;
  pc.buttonChangeUnread = pc.mouseReadSincePump = false;
  pc.cursorVisible = true;
  pc.programName[0] = '\0';
  ResetPace();
  ResetClip();
  std::memset(pc.pixels, 0, sizeof pc.pixels);
  ResetTextScreen();
}

}  // namespace internal

using internal::pc;

namespace {

// The record starts as after a reset, before main runs.
struct StartState {
  StartState() { internal::ResetPlatform(); }
};
StartState startState;

}  // namespace

void EndProgram(int code) { throw ProgramExit{code}; }

namespace {

constexpr int kEndLineColour = 7;  // light grey, below the message

// Keeps the text screen until a fresh key or a close. A close ends the wait,
// not the program, so the program's own exit code stands.
void HoldTextScreen() {
  const int colour = pc.textColour;
  const bool echo = pc.stdoutEcho;
  internal::FlushEchoLine();
  SetStdoutEcho(false);
  if (TextCursorColumn() != 0) WriteChar('\n');
  SetTextColour(kEndLineColour);
  WriteText(kEndAfterFailureLine);
  SetTextColour(colour);
  SetTitleNote(kEndAfterFailureLine);
  ClearKeys();  // keys typed ahead would end the wait unseen
  const bool handlerRunning = pc.quitHandlerRunning;
  pc.quitHandlerRunning = false;
  pc.heldAfterFailure = true;  // a restart now asks the answer that ended it again
  internal::NoteHeldAfterFailure();
  try {
    while (pc.keyCount == 0 && !pc.quitPending) internal::PollBlocking();
  } catch (const ProgramExit&) {
    // a second close within one pump: the end was asked for all the same
  }
  pc.quitHandlerRunning = handlerRunning;
  pc.heldAfterFailure = false;
  pc.quitPending = false;
  ClearKeys();
  SetStdoutEcho(echo);
}

}  // namespace

void EndAfterFailure(int code) {
  // Only the text screen holds such a message; a picture shown instead would hide it.
  if (pc.open && pc.framesWanted && pc.mode == Mode::text) HoldTextScreen();
  EndProgram(code);
}

bool OpenScreen(const char* title) {
  if (pc.open) return true;
  if (title == nullptr) title = "";
  if (!backend::Open(title)) return false;
  pc.open = true;
  std::snprintf(pc.programName, sizeof pc.programName, "%s", title);
  pc.title[0] = '\0';
  internal::ShowTitle();
  pc.pumpInterval = backend::PumpInterval();
  pc.framesWanted = backend::WantsFrames();
  pc.nextPump = 0;
  pc.lastPresent = -1e9;
  pc.dirty = true;
  backend::SetCursorVisible(pc.cursorVisible);
  if (!pc.atExitRegistered) {
    pc.atExitRegistered = true;
    std::atexit(internal::AtExit);
  }
  return true;
}

void CloseScreen() {
  if (!pc.open) return;
  pc.open = false;
  backend::Close();
}

bool ScreenIsOpen() { return pc.open; }

void SetMode(Mode mode) {
  internal::EnsureOpen();
  pc.mode = mode;
  if (mode == Mode::text) {
    ClearTextScreen();
  } else {
    ResetClip();
    ClearPixels(0);
  }
  MarkDirty();
}

Mode CurrentMode() { return pc.mode; }

bool KeyPressed() {
  internal::PacedPoll();
  return pc.keyCount > 0 || pc.quitPending;
}

int ReadKey() {
  internal::PollOnce();
  for (;;) {
    if (pc.quitPending && !pc.quitHandlerRunning) {
      internal::RunQuitHandler();
    } else if (pc.keyCount > 0) {
      const int code = pc.keys[pc.keyHead];
      pc.keyHead = (pc.keyHead + 1) % kKeyQueueCapacity;
      --pc.keyCount;
      if (pc.keyCount == 0) pc.keyQueueFullReported = false;
      internal::NoteTakenKey(code);
      return code;
    } else {
      internal::PollBlocking();
    }
  }
}

bool PushKey(int code) {
  if (code < 0 || code > 255) {
    std::fprintf(stderr, "key code %d refused: not in 0..255\n", code);
    return false;
  }
  if (internal::KeyRoom() < 1) {
    internal::ReportFullQueue(code);
    return false;
  }
  internal::Append(code);
  internal::RecordKey(code);
  return true;
}

void ClearKeys() {
  pc.keyCount = 0;
  pc.keyHead = 0;
  pc.keyQueueFullReported = false;
}

void SetQuitHandler(QuitHandler handler) { pc.quitHandler = handler; }
bool QuitPending() { return pc.quitPending; }

void RequestQuit() {
  // A close while the first is still pending or being handled ends at once.
  internal::RecordClose();
  if (pc.quitPending || pc.quitHandlerRunning) EndProgram(0);
  pc.quitPending = true;
}

MouseState ReadMouse() {
  internal::PacedPoll();
  MouseState state = pc.mouse;
  state.left |= pc.leftLatched;
  state.right |= pc.rightLatched;
  pc.leftLatched = pc.rightLatched = false;
  pc.mouseReadSincePump = true;
  // A change read: the next poll takes in the one that may wait behind it.
  if (std::exchange(pc.buttonChangeUnread, false)) pc.nextPump = 0;
  state = internal::TakeMouse(state);
  internal::NoteTakenMouse(state);
  return state;
}

void ShowMouseCursor(bool visible) {
  pc.cursorVisible = visible;
  if (pc.open) backend::SetCursorVisible(visible);
}

TimeOfDay GetTimeOfDay() { return internal::TakeTimeOfDay(backend::LocalTime()); }
double MonotonicSeconds() { return backend::Now(); }

int RunProgram(const std::function<int()>& body) {
  const int code = backend::Host([&body]() {
    try {
      return body();
    } catch (const ProgramExit& exit) {
      return exit.code;
    }
  });
  CloseScreen();
  return code;
}

void MarkDirty() { pc.dirty = true; }
void Poll() { internal::PollOnce(); }

}  // namespace platform
