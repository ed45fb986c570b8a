// What a backend gives the portable side. Exactly one backend is linked
// into each executable: the SDL window, the scripted headless device or the browser.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "platform/platform.h"

namespace platform::backend {

// Opens the window or device. False after writing one line to stderr.
bool Open(const char* title);
void Close();
// Takes in waiting input events and hands them to PushKey, SetMouse and
// RequestQuit. With waitSeconds > 0 the program waits for input and the
// backend may sleep up to that long when nothing comes.
void PumpEvents(double waitSeconds);
// Turns the 640 x 480 indices into pixels with the 16-entry palette.
void Present(const uint8_t* indices, const uint32_t* palette);
// Sleeps until the backend clock reaches time, taking in events meanwhile
// (the headless device moves its virtual clock there at once).
void WaitUntil(double time);
// Shows a new window title (the headless device only keeps it).
void SetTitle(const char* title);
// Runs the program's body; the window runs it beside its own video thread.
int Host(const std::function<int()>& body);
// Monotonic seconds; cheap, called on every poll.
double Now();
TimeOfDay LocalTime();
void SetCursorVisible(bool visible);
// Seconds between two event pumps while the program polls; 0 pumps at every poll.
double PumpInterval();
// False when nobody looks at frames (the headless device): presents are then only counted.
bool WantsFrames();
// Shows a note of the program (the window's panel, the page, or kept by the headless device).
void ShowNote(const std::string& text);

}  // namespace platform::backend

namespace platform::internal {
// Feeders the backends call.
void SetMouse(int x, int y, bool left, bool right);
// True when a mouse input with these buttons should stay queued for a later
// pump: it changes a button while the program, which reads the mouse, has not
// yet read the change before it. So every press and release gets a read.
bool ButtonChangeWaits(bool left, bool right);
// A pump has ended: a ReadMouse from now on counts as watching the mouse.
void EndMousePump();
// What the screen shows now (text screen rendered, or the picture).
void RenderVisible(uint8_t* out);
// Appends 0 and the scan code as one unit; false (and a line on stderr) when they do not fit.
bool PushExtendedKey(int scanCode);
int KeysWaiting();
// Back to the state of a fresh start: queues, quit state and handler, mode,
// text screen, picture, clip, mouse, echo; the screen counts as closed.
void ResetPlatform();
// Key code (code page 437) of a Unicode character; -1 when it has none.
int CodeFromUnicode(uint32_t codePoint);
// Plain UTF-8 text of a character code, as stdout and text dumps show it.
const char* PlainText(unsigned char code);
// Number of presents since the start (counted on every backend).
long long PresentCount();
}  // namespace platform::internal
