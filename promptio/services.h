// The graphics, console and clock calls of partibox and spinlat, in the style
// of an old graphics/console library: a thin adapter over the virtual PC that
// keeps their calls as written (ensembox, with its mouse, has an adapter of
// its own). Coordinates are pixels; colours 0..15.
#pragma once

#include <cstdint>

namespace promptio {

// ---- graphics ----
// Opens graphics (640 x 480, 16 colours); driver 0 means detect. The result
// code is 0 on success (grOk), negative when no screen could be opened.
void InitGraph(int16_t& driver, int16_t& mode, const char* driverPath);
int GraphResult();
void CloseGraph();
void RestoreCrtMode();
void SetGraphMode(int16_t mode);
int16_t GetGraphMode();
int GetMaxX();
int GetMaxY();
void GetAspectRatio(uint16_t& xAsp, uint16_t& yAsp);
void SetViewPort(int x1, int y1, int x2, int y2, bool clip);
// The viewport's top-left corner in screen pixels, which the drawing calls add.
void GetViewOrigin(int& x, int& y);
void ClearViewPort();
void SetColor(int colour);
constexpr int SolidLn = 0, DottedLn = 1;
void SetLineStyle(int style, unsigned pattern, int thickness);
constexpr int EmptyFill = 0, SolidFill = 1;
void SetFillStyle(int pattern, int colour);
void Bar(int x1, int y1, int x2, int y2);
void Line(int x1, int y1, int x2, int y2);
void Circle(int x, int y, int radius);
constexpr int DefaultFont = 0, HorizDir = 0;
void SetTextStyle(int font, int direction, int size);
void OutTextXY(int x, int y, const char* text);

// ---- console ----
void TextColor(int colour);
bool KeyPressed();
char ReadKey();
void Write(const char* text);
void WriteLn(const char* text = "");

// ---- clock ----
void GetTime(uint16_t& hour, uint16_t& minute, uint16_t& second, uint16_t& hundredths);

}  // namespace promptio
