// The virtual PC: a 640 x 480 screen of 16 colour indices, an 80-column text
// screen, a key queue, the mouse and the time of day. The portable side owns
// every pixel; a backend (SDL window, scripted headless device or browser,
// chosen at link time) only shows the buffer and feeds input events.
#pragma once

#include <cstdint>
#include <functional>

namespace platform {

constexpr int kScreenWidth = 640;
constexpr int kScreenHeight = 480;
constexpr int kMaxX = kScreenWidth - 1;
constexpr int kMaxY = kScreenHeight - 1;
constexpr int kColourCount = 16;

constexpr int kTextColumns = 80;
constexpr int kTextRows = 30;  // 8 x 16 cells fill the 640 x 480 picture
constexpr int kKeyQueueCapacity = 256;
constexpr int kLineCapacity = 256;  // longest line ReadLine keeps, terminator excluded

// PC scan codes of extended keys (they arrive as 0, then the code).
namespace scan {
constexpr int kF1 = 59, kF2 = 60, kF3 = 61, kF4 = 62, kF5 = 63, kF6 = 64, kF7 = 65, kF8 = 66,
              kF9 = 67, kF10 = 68, kF11 = 133, kF12 = 134;
constexpr int kHome = 71, kUp = 72, kPageUp = 73, kLeft = 75, kRight = 77, kEnd = 79, kDown = 80,
              kPageDown = 81, kInsert = 82, kDelete = 83;
}  // namespace scan

constexpr int kKeyEnter = 13, kKeyEscape = 27, kKeyBackspace = 8, kKeyTab = 9;

// Thrown to end the running program in-process with an exit code; each
// program's Run() catches it, so tests and the runner survive an exit.
struct ProgramExit {
  int code;
};
[[noreturn]] void EndProgram(int code);
// Exit code of a program that needed a screen and could not open one.
constexpr int kNoScreenExitCode = 1;

// Ends the program with code after a message on the text screen that says
// what failed. In a window the message stays: a line below it asks for a key,
// and the program ends at the next key or close. Where nobody looks at frames
// (the scripted device, the runner) or nothing is open, it ends at once.
// Nothing more goes to stdout or stderr.
[[noreturn]] void EndAfterFailure(int code);
// The line that asks for the key.
constexpr const char* kEndAfterFailureLine = "press a key to end";

// ---- life -----------------------------------------------------------------
// Opens the screen (window or device). False (with one line on stderr) when
// no display can be had. Calling it again while open is harmless.
bool OpenScreen(const char* title);
// Closes the window / device; the next OpenScreen starts afresh.
void CloseScreen();
bool ScreenIsOpen();

enum class Mode : uint8_t { text, graphics };
// Text mode shows the text screen, graphics mode the framebuffer. Switching
// to text clears the text screen; switching to graphics clears the picture.
void SetMode(Mode mode);
Mode CurrentMode();

// ---- framebuffer (graphics mode) -------------------------------------------
uint8_t* Pixels();                // kScreenWidth * kScreenHeight colour indices, row-major
uint8_t GetPixel(int x, int y);   // 0 outside the screen
uint32_t PaletteRgb(int colour);  // 0xRRGGBB of the standard PC palette
void ClearPixels(int colour);     // whole screen, ignores the clip

// Clip rectangle in screen pixels, corners included; all primitives obey it.
void SetClip(int x1, int y1, int x2, int y2);
void ResetClip();
// The clip rectangle in force, for callers that write Pixels() themselves.
void GetClip(int& x1, int& y1, int& x2, int& y2);

void PutPixel(int x, int y, int colour);
void DrawLine(int x1, int y1, int x2, int y2, int colour, bool dotted = false);
void DrawRectangle(int x1, int y1, int x2, int y2, int colour);
void FillBar(int x1, int y1, int x2, int y2, int colour);  // both corners included
// Circle outline of the given radius in pixels (the pixels are square).
void DrawCircle(int cx, int cy, int radius, int colour);
// Ellipse outline inscribed in the bounding box (corners included).
void DrawEllipse(int x1, int y1, int x2, int y2, int colour);
// Text from the 8 x 8 font, top-left corner at (x, y); size 1 or 2.
void DrawText(int x, int y, const char* text, int colour, int size);
const uint8_t* FontGlyph(unsigned char code);  // 8 rows, bit 7 = leftmost pixel

// ---- text screen ------------------------------------------------------------
void SetTextColour(int colour);
int TextColour();
void WriteText(const char* text);  // at the cursor; '\n' ends a line; scrolls
void WriteChar(char c);
void ClearTextScreen();
int TextCursorColumn();
int TextCursorRow();
char TextCharAt(int column, int row);
uint8_t TextColourAt(int column, int row);
// Reads one edited line (Backspace, Esc clears, Enter ends) echoed in the
// current colour; the cursor then stands at the start of the next line.
// Keeps at most capacity-1 characters; extended keys are ignored.
void ReadLine(char* buffer, int capacity);
// Every finished text line also goes to stdout (plain text); on by default.
void SetStdoutEcho(bool on);

// ---- keyboard -----------------------------------------------------------------
// True while a key waits (or a quit request is pending); never blocks.
bool KeyPressed();
// Waits for a key; an extended key gives 0, then its scan code.
int ReadKey();
// Appends a key code (0..255); false (and a line on stderr) when the queue is full.
bool PushKey(int code);
void ClearKeys();

// A close of the window is a request to quit. ReadKey runs the quit handler
// the first time it sees one (by default it ends the program with code 0);
// a second close while the handler runs, or before ReadKey has taken the
// first, ends the program at once with code 0.
using QuitHandler = void (*)();
void SetQuitHandler(QuitHandler handler);  // nullptr restores the default
bool QuitPending();
void RequestQuit();  // what the backend calls on a window close

// ---- mouse --------------------------------------------------------------------
struct MouseState {
  int x, y;  // screen pixels, 0..639 and 0..479
  bool left, right;
};
// Also a poll: events are taken in, the picture shown. A button pressed since
// the last read shows as down once, even if it is up again by now.
MouseState ReadMouse();
void ShowMouseCursor(bool visible);

// ---- clock --------------------------------------------------------------------
struct TimeOfDay {
  int hour, minute, second, hundredths;
};
TimeOfDay GetTimeOfDay();
// Seconds since an arbitrary start, for pacing (virtual on the headless device).
double MonotonicSeconds();

// ---- pace -------------------------------------------------------------------
// The pace is how many polls (looks for a key, mouse reads) a program may make
// per shown frame; once a frame's allowance is used, the poll sleeps until the
// next frame. Level n allows 2^n polls; a level -n below 0 allows one poll
// every 2^n frames; kFullSpeed has no limit. A frame that comes late allows
// the polls of the frames it missed, up to one second's worth, so a program
// keeps its rate when its timers are slowed (a hidden browser tab).
constexpr int kSlowestPace = -4;
constexpr int kFastestPace = 24;
constexpr int kFullSpeed = kFastestPace + 1;
// The program's own pace, which Ctrl+Home returns to. The running pace follows
// it unless a pace was set with SetPace (command line, script, the other
// chords); Ctrl+Home makes it follow again.
void SetProgramPace(int level);
// Sets the running pace (clamped to kSlowestPace..kFullSpeed).
void SetPace(int level);
int Pace();
int ProgramPace();
// The chords Ctrl+Up, Ctrl+Down, Ctrl+End and Ctrl+Home, as the backends see them.
// pauseOrResume and restart are the platform's too (Ctrl+P, Pause; Ctrl+R).
enum class PaceChord : uint8_t {
  faster,
  slower,
  fullSpeed,
  programDefault,
  pauseOrResume,
  restart
};
void ApplyPaceChord(PaceChord chord);
// While on, the program runs at full speed (partibox's quiet mode); off, the
// pace it had comes back. A pace chosen meanwhile (a chord, SetPace) ends the
// hold and stays.
void HoldFullSpeed(bool on);
bool FullSpeedHeld();
// Polls per frame of a level (1 below level 0), or 0 for full speed.
long long PollsPerFrame(int level);
// Frames per poll: 2^n at level -n, else 1.
int FramesPerPoll(int level);
// "pace 64 steps per frame", "pace 1 step every 4 frames" or "full speed".
const char* PaceWords(int level);
// The window title: the program's name and the pace, or the name and a note
// that says what to do (nullptr: the pace again).
void SetTitleNote(const char* note);
// Values the program shows in the title, between its name and the pace or
// note (nullptr or "": none).
void SetTitleValues(const char* values);
const char* WindowTitle();

// ---- pause, restart, set-ups --------------------------------------------------
// Paused, the program is not polled: its next poll waits (the picture stands,
// nothing is measured, the title says "paused") until resumed or closed.
void SetPaused(bool paused);
bool Paused();
// Asks for a restart: the program's next poll ends the run, which starts again
// with its set-up (see MarkRunStart), with a new seed unless one was given.
void RequestRestart();
bool RestartPending();  // asked for, not yet taken by a poll
// The program's run proper begins: the inputs taken so far are its set-up.
void MarkRunStart();
bool RunStarted();  // MarkRunStart since the program (or its restart) began

// Runs a program's body where the backend wants it (the SDL window keeps its
// video work on the main thread) and closes the screen after it; its exit code.
int RunProgram(const std::function<int()>& body);

// Marks the picture as changed; primitives do it themselves.
void MarkDirty();
// Takes in events and shows the picture if due; programs need not call it.
void Poll();

}  // namespace platform
