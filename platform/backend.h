// What a backend gives the portable side. Exactly one backend file is linked
// into each executable: the SDL window or the scripted headless device.
#pragma once

#include <cstdint>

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
// Monotonic seconds; cheap, called on every poll.
double Now();
TimeOfDay LocalTime();
void SetCursorVisible(bool visible);

}  // namespace platform::backend

namespace platform::internal {
// Feeders the backends call.
void SetMouse(int x, int y, bool left, bool right);
// What the screen shows now (text screen rendered, or the picture).
void RenderVisible(uint8_t* out);
}  // namespace platform::internal
