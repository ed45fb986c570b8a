// The SDL window as the hand-over sees it. Everything here runs on the
// window thread; events come back through EmitInput.
#pragma once

#include <cstdint>
#include <string>

#include "platform/core/inbox.h"

struct SDL_Window;

namespace platform::backend {

// The hand-over's door for input made from the window's events.
void EmitInput(const internal::Input& input);

namespace window {

// Opens the window (harmless when open). False after one line on stderr.
bool Open(const char* title);
void Close();
bool IsOpen();
// Takes in waiting events; with waitMs > 0 sleeps up to that long for the first.
void TakeEvents(int waitMs);
// The event type that wakes a TakeEvents that sleeps (read on the window thread).
uint32_t WakeEventType();
// Posts that event from any thread; false when it could not be posted.
bool PostWake(uint32_t type);
// Converts and shows a picture (only the rows that changed, where it can).
void Show(const uint8_t* indices, const uint32_t* palette);
// True once after the window was exposed or resized: the last picture is due again.
bool TakeShowAgain();
void SetTitle(const char* title);
void SetCursor(bool visible);
// Draws the data panel beside the picture when it is shown and something new is due.
void ShowPanel();
// False on an X display without a window manager (sdl_x11.cpp).
bool WindowManagerRuns(SDL_Window* window);

}  // namespace window
}  // namespace platform::backend
