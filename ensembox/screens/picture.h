// ensembox's picture: a movable origin and clip for the disks and box
// outlines in pixels, a real-coordinate window for the plot's lines, clipped
// to the screen, and text in 8 x 16 cells over the graphics. Separate from
// promptio's services, whose viewports and console serve the other programs.
#pragma once

namespace ensembox {

enum class VideoMode { kStartMode, kVga16 };  // the mode before start-up, 640 x 480 x 16

// kVga16 opens graphics (picture cleared, colour 15, origin and clip reset);
// kStartMode gives the screen back by closing the window.
void SetVideoMode(VideoMode mode);
void SetViewOrg(int x, int y);                     // later pixel coordinates are relative to it
void SetClipRgn(int x1, int y1, int x2, int y2);   // screen pixels, corners included
void SetViewport(int x1, int y1, int x2, int y2);  // clip to it, origin at its corner
void ClearScreen();
void SetColor(int colour);
void Rectangle(int x1, int y1, int x2, int y2);  // outline, relative to the origin
void Ellipse(int x1, int y1, int x2,
             int y2);  // outline in the bounding box, relative to the origin
// Outline of the circle of radius about (x, y), relative to the origin: the
// pixels Ellipse draws in its bounding box (from a table for the disks' radius).
void Circle(int x, int y, int radius);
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

}  // namespace ensembox
