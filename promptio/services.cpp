// The old-library adapter of partibox and spinlat over the virtual PC. The graphics
// settings (viewport, colour, styles) live here; nothing is drawn unless the
// screen is open and in graphics mode.
#include "promptio/services.h"

#include "platform/platform.h"

namespace promptio {

namespace {

constexpr int kVgaDriver = 9;    // the one driver we detect
constexpr int kVgaHighMode = 2;  // 640 x 480, 16 colours
constexpr int kGrOk = 0;
constexpr int kGrNotDetected = -2;

// Both viewport corners are absolute screen pixels, so the defaults cover the whole screen, drawn
// in colour 15 with solid lines and fill.
struct GraphicsSettings {
  int originX = 0, originY = 0;  // viewport corner, screen pixels
  int viewX2 = platform::kMaxX, viewY2 = platform::kMaxY;
  bool clip = true;
  int colour = 15;
  bool dotted = false;
  int fillPattern = SolidFill;
  int fillColour = 15;
  int textSize = 1;
};

// The setters write here whether or not graphics are on. StartGraphics replaces the whole record,
// so styles must be set after InitGraph or SetGraphMode.
GraphicsSettings settings;
int graphResult = kGrOk;
int16_t currentMode = kVgaHighMode;

// The open test comes first, so the mode is asked only of an open screen.
bool Drawing() {
  return platform::ScreenIsOpen() && platform::CurrentMode() == platform::Mode::graphics;
}

// The clip rectangle is in screen pixels. With clipping off, the drawing calls still add the
// origin but may draw outside the viewport.
void ApplyClip() {
  if (settings.clip) {
    platform::SetClip(settings.originX, settings.originY, settings.viewX2, settings.viewY2);
  } else {
    platform::ResetClip();
  }
}

// Every graphics start resets the settings to their defaults.
void StartGraphics() {
  // Must precede ApplyClip, which reads these settings.
  settings = GraphicsSettings();
  platform::SetMode(platform::Mode::graphics);
  ApplyClip();
}

}  // namespace

// An open screen is reused. On success driver and mode are overwritten whatever was asked; on
// failure both keep their values and only the result code changes.
void InitGraph(int16_t& driver, int16_t& mode, const char*) {
  if (!platform::ScreenIsOpen() && !platform::OpenScreen("graphics")) {
    graphResult = kGrNotDetected;
    return;
  }
  graphResult = kGrOk;
  driver = kVgaDriver;
  mode = kVgaHighMode;
  currentMode = mode;
  StartGraphics();
}

int GraphResult() { return graphResult; }

// The screen stays open in text mode, so SetGraphMode can bring graphics back without InitGraph.
void CloseGraph() {
  if (platform::ScreenIsOpen() && platform::CurrentMode() == platform::Mode::graphics) {
    platform::SetMode(platform::Mode::text);
  }
}

void RestoreCrtMode() { CloseGraph(); }

// The number is only kept for GetGraphMode: every value starts the same graphics mode and resets
// viewport and styles.
void SetGraphMode(int16_t mode) {
  if (!platform::ScreenIsOpen()) return;
  currentMode = mode;
  StartGraphics();
}

int16_t GetGraphMode() { return currentMode; }
int GetMaxX() { return platform::kMaxX; }
int GetMaxY() { return platform::kMaxY; }

void GetAspectRatio(uint16_t& xAsp, uint16_t& yAsp) {
  xAsp = 10000;  // square pixels
  yAsp = 10000;
}

void GetViewOrigin(int& x, int& y) {
  x = settings.originX;
  y = settings.originY;
}

// Corners are not relative to the previous viewport. After SetViewPort(100, 50, 299, 149, true),
// Line(0, 0, 10, 10) runs from (100, 50) to (110, 60).
void SetViewPort(int x1, int y1, int x2, int y2, bool clip) {
  settings.originX = x1;
  settings.originY = y1;
  settings.viewX2 = x2;
  settings.viewY2 = y2;
  settings.clip = clip;
  ApplyClip();
}

void ClearViewPort() {
  if (!Drawing()) return;
  // Clips to the viewport even when its clipping is off; ApplyClip then restores the chosen state.
  platform::SetClip(settings.originX, settings.originY, settings.viewX2, settings.viewY2);
  platform::FillBar(settings.originX, settings.originY, settings.viewX2, settings.viewY2, 0);
  ApplyClip();
}

// Keeps the low four bits, so 17 becomes 1.
void SetColor(int colour) { settings.colour = colour & 15; }

// Any style but DottedLn draws solid; pattern and thickness have no effect.
void SetLineStyle(int style, unsigned, int) { settings.dotted = style == DottedLn; }

void SetFillStyle(int pattern, int colour) {
  settings.fillPattern = pattern;
  settings.fillColour = colour & 15;
}

void Bar(int x1, int y1, int x2, int y2) {
  if (!Drawing()) return;
  // EmptyFill paints colour 0 over what was there; every other pattern fills solid.
  int colour = settings.fillPattern == EmptyFill ? 0 : settings.fillColour;
  platform::FillBar(x1 + settings.originX, y1 + settings.originY, x2 + settings.originX,
                    y2 + settings.originY, colour);
}

void Line(int x1, int y1, int x2, int y2) {
  if (!Drawing()) return;
  platform::DrawLine(x1 + settings.originX, y1 + settings.originY, x2 + settings.originX,
                     y2 + settings.originY, settings.colour, settings.dotted);
}

void Circle(int x, int y, int radius) {
  if (!Drawing()) return;
  platform::DrawCircle(x + settings.originX, y + settings.originY, radius, settings.colour);
}

// Only two sizes exist: 0 gives 1, 5 gives 2.
void SetTextStyle(int, int, int size) { settings.textSize = size >= 2 ? 2 : 1; }

void OutTextXY(int x, int y, const char* text) {
  if (!Drawing()) return;
  platform::DrawText(x + settings.originX, y + settings.originY, text, settings.colour,
                     settings.textSize);
}

void TextColor(int colour) { platform::SetTextColour(colour & 15); }
bool KeyPressed() { return platform::KeyPressed(); }
char ReadKey() { return static_cast<char>(platform::ReadKey()); }
void Write(const char* text) { platform::WriteText(text); }

void WriteLn(const char* text) {
  platform::WriteText(text);
  platform::WriteChar('\n');
}

void GetTime(uint16_t& hour, uint16_t& minute, uint16_t& second, uint16_t& hundredths) {
  // One reading supplies all four fields, so they cannot straddle a change of second.
  platform::TimeOfDay now = platform::GetTimeOfDay();
  hour = static_cast<uint16_t>(now.hour);
  minute = static_cast<uint16_t>(now.minute);
  second = static_cast<uint16_t>(now.second);
  hundredths = static_cast<uint16_t>(now.hundredths);
}

}  // namespace promptio
