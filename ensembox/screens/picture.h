// The graphics, mouse, keyboard, clock and random-number services ensembox
// draws on: thin adapters over the virtual PC of platform/.
#pragma once

#include <cstdint>

namespace ensembox {

// ---- graphics ---------------------------------------------------------------
enum class VideoMode { kStartMode, kVga16 };  // the mode before start-up, 640 x 480 x 16

// kVga16 opens graphics (picture cleared, colour 15, origin and clip reset);
// kStartMode gives the screen back by closing the window.
void SetVideoMode(VideoMode mode);
void SetViewOrg(int x, int y);                     // later pixel coordinates are relative to it
void SetClipRgn(int x1, int y1, int x2, int y2);  // screen pixels, corners included
void SetViewport(int x1, int y1, int x2, int y2);  // clip to it, origin at its corner
void ClearScreen();
void SetColor(int colour);
void Rectangle(int x1, int y1, int x2, int y2);  // outline, relative to the origin
void Ellipse(int x1, int y1, int x2, int y2);    // outline in the bounding box, relative to the origin
// Real coordinates over the whole screen; yUp puts y1 at the bottom. False
// (and no window) when a range is empty or not finite.
bool SetWindow(bool yUp, double x1, double y1, double x2, double y2);
void MoveToW(double x, double y);
void LineToW(double x, double y);  // clipped to the screen
// Text over the graphics at the text cursor, 8 x 16 pixel cells.
void SetTextPosition(int row, int column);
void OutText(const char* text);
int TextRow();
int TextColumn();

// ---- mouse ------------------------------------------------------------------
struct MouseRegisters {
  int16_t function;  // 1 show cursor, 2 hide cursor, 3 read buttons and position
  int16_t buttons;   // bit 0 left, bit 1 right
  int16_t x, y;      // screen pixels
};
void MouseCall(MouseRegisters* regs);
// Function 3 in one call: buttons and position.
MouseRegisters ReadMouse();

// ---- keyboard and clock -------------------------------------------------------
bool KeyAvailable();  // never waits
int GetKey();         // waits; an extended key gives 0, then its code

// ---- random numbers ------------------------------------------------------------
constexpr int kRandomResolution = 32768;  // Random01 gives multiples of 1/32768
float Random01();                          // uniform on [0, 1)
// Uniform on (0, 1] in steps of 2^-53, for the acceptance test of a move: never
// 0, so no move is accepted regardless of its odds. Four 15-bit draws of the
// same generator; a fed value stands for one whole number.
double AcceptanceUniform();
void SeedRandom(uint32_t seed);
// Makes the next count draws return values[0..count-1] (the caller keeps the
// array); afterwards the generator goes on. nullptr ends a feed.
void FeedRandom(const float* values, int count);
int RandomFeedTaken();  // values of the current feed drawn so far

}  // namespace ensembox
