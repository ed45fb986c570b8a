// The one state record of the virtual PC, shared by the core files.
#pragma once

#include <cstdint>

#include "platform/backend.h"
#include "platform/platform.h"

namespace platform::internal {

constexpr int kEchoCapacity = 1024;           // codes of a stdout line kept before a forced flush
constexpr double kFrameSeconds = 1.0 / 60.0;  // shortest time between two presents
constexpr int kTitleCapacity = 192;           // bytes of a window title, terminator included
constexpr double kMostOwedSeconds = 1.0;      // a late pace frame makes up for at most this much

struct VirtualPc {
  // Hot fields of every poll first.
  bool open;
  bool dirty;
  bool framesWanted;  // the backend shows frames (false on the headless device)
  bool quitPending;
  bool quitHandlerRunning;
  int keyCount;
  double nextPump;     // backend clock, seconds
  double lastPresent;  // backend clock, seconds
  double pumpInterval;
  long long polls;     // polls of the program since the platform's reset: the input record's clock
  bool inPoll;         // input coming in now is seen at this poll, not the next
  bool replaying;      // a replay hands over the input of a record at each poll
  bool setupRunning;   // a set-up's inputs go in at the polls, the window's mouse waits
  bool setupFeeding;   // the set-up itself moves the mouse now
  bool paused;         // the program's next poll waits for a resume
  bool restartWanted;  // the program's next poll ends the run for a restart
  bool heldAfterFailure;  // the text screen holds a message that ended the program
  long long presentCount;
  long long pacePolls;      // polls made in the current pace frame (below 1 after a late frame)
  long long paceAllowance;  // polls allowed per pace frame
  double paceFrameEnd;      // backend clock, seconds
  double paceFrameSeconds;  // length of a pace frame: one frame, or several below level 0
  bool paceFresh;           // the next pace frame starts afresh, with no polls owed

  int paceLevel;
  int programPace;
  bool paceFixed;      // set by SetPace: the program's own pace no longer moves it
  bool fullSpeedHeld;  // HoldFullSpeed: full speed until released or a pace is chosen
  int heldLevel;       // the running level the hold replaced
  char titleValues[kTitleCapacity];
  char programName[64];
  char titleNote[kTitleCapacity];
  char title[kTitleCapacity];

  Mode mode;
  int keyHead;
  bool keyQueueFullReported;
  uint8_t keys[kKeyQueueCapacity];
  QuitHandler quitHandler;

  MouseState mouse;
  bool leftLatched, rightLatched;  // pressed since the last ReadMouse
  bool buttonChangeUnread;         // a button changed since the last ReadMouse
  bool mouseReadSincePump;         // the program watches the mouse: later changes wait their turn
  bool cursorVisible;

  int clipX1, clipY1, clipX2, clipY2;

  int textColour;
  int cursorColumn, cursorRow;
  char textChars[kTextRows][kTextColumns];
  uint8_t textColours[kTextRows][kTextColumns];
  bool stdoutEcho;
  int echoLength;
  uint8_t echoLine[kEchoCapacity];

  bool atExitRegistered;
  uint8_t pixels[kScreenWidth * kScreenHeight];
  uint8_t frame[kScreenWidth * kScreenHeight];  // what is handed to the backend
};

extern VirtualPc pc;
extern const uint32_t kPalette[kColourCount];

// Opens the screen with the program's own name when a program uses it first;
// ends the program when no screen can be had.
void EnsureOpen();
// One poll: events taken in when due, the picture shown when due.
void PollOnce();
// A poll that counts against the pace (KeyPressed, ReadMouse).
void PacedPoll();
// Sleeps to the end of the pace frame once its allowance is used.
void WaitForPaceFrame();
// After the program itself waited (for a key): the next pace frame owes nothing.
void StartPaceFrameAfresh();
// Hands the title (program name and pace, or note) to the backend when it changed.
void ShowTitle();
// Full speed, no program pace, no note.
void ResetPace();
// Draws the text screen into a 640 x 480 index picture.
void RenderTextScreen(uint8_t* out);
// Text screen state back to its start (cleared, colour 7, echo on, nothing buffered).
void ResetTextScreen();
// Writes the stdout line and ends it; FlushEchoLine only when it holds text.
void EndEchoLine();
void FlushEchoLine();

// Thrown by a poll when a restart was asked for; the run starts again with its set-up.
struct ProgramRestart {};

inline void PacedPoll() {
  if (++pc.pacePolls > pc.paceAllowance) WaitForPaceFrame();
  PollOnce();
}

}  // namespace platform::internal
