// The browser: the picture on the page's canvas, keys and mouse from the
// canvas, the page's clock. The program's loops block as everywhere else;
// Asyncify turns a wait or a yield into a return to the browser. What must
// reach the browser itself is in web_platform.js beside it.
#include <emscripten.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "platform/backend.h"
#include "platform/core/keys.h"
#include "platform/platform.h"
#include "platform/program.h"
#include "platform/setup.h"
#include "platform/web_events.h"

// web_platform.js
extern "C" {
int web_open(const char* title);
void web_close();
// Fills kEventFields ints with the oldest waiting event; 0 when none waits.
int web_next_event(int* fields);
void web_present(const uint32_t* rgba);
void web_set_title(const char* title);
void web_show_note(const char* text);
void web_local_time(int* fields);
void web_set_cursor(int visible);
void web_program_ended(int code);
void web_sync_files();
void web_set_waiting(int waiting);        // the page shows its answer field while 1
void web_set_question(const char* line);  // the text screen's line the wait is for
// These return to the browser and come back later (Asyncify).
void web_yield();
void web_sleep(double milliseconds);  // woken early by an event
void web_hold();                      // until the page lets go
}

namespace platform::backend {

namespace {

constexpr double kPumpSeconds = 0.005;  // events are taken in at most this often while polling
constexpr double kFrameSeconds = 1.0 / 60.0;  // the browser gets a turn at least this often
constexpr double kLongestWaitSeconds = 0.1;
constexpr double kFileSyncSeconds =
    1.0;  // written files are copied to the page's storage this often
constexpr int kEventFields = 5;
constexpr double kClockGrain = 0.0005;  // seconds a reading of the coarse clock may be old, about
constexpr int kLongestStride = 64;      // calls of Now between two readings of the page's clock
// Seconds of polls without a wait for a key before the page hears that no
// question waits any more: the gaps between the keys of one answer, and
// between two questions, are shorter.
constexpr double kAnswerLingerSeconds = 0.25;

using namespace platform::web;  // the event kinds

struct Page {
  bool open;
  bool redrawAll;
  bool holdArmed, keysSinceArm;
  double nextYield;
  double nextFileSync;
  uint32_t colours[kColourCount];
  uint8_t shown[kScreenWidth * kScreenHeight];  // the indices the canvas shows
  uint8_t held[kScreenWidth * kScreenHeight];   // the picture a hold keeps on the canvas
  uint32_t rgba[kScreenWidth * kScreenHeight];
  bool left, right;  // the buttons as the program last got them
  bool eventKept;    // an event kept for the next pump
  int keptEvent[kEventFields];
  // The coarse clock: the last reading, and how many calls of Now it serves.
  double reading;
  int stride, callsLeft;
  bool waiting;                     // what the page last heard: a question waits for keys
  double lastWait;                  // when the program last waited for a key
  char question[kTextColumns + 1];  // the line the page last heard as the question
};

Page page;

double Clock() { return emscripten_get_now() * 1e-3; }

// Reading the page's clock costs about as much as a whole poll of a fast
// loop; like the native coarse clock, Now serves one reading to several
// calls, as many as keep it within about kClockGrain of the true time.
double CoarseClock() {
  if (--page.callsLeft > 0) return page.reading;
  const double now = Clock();
  const double gap = now - page.reading;
  if (gap < kClockGrain / 2) {
    if (page.stride < kLongestStride) page.stride *= 2;
  } else if (gap > kClockGrain) {
    page.stride = page.stride / 2 > 1 ? page.stride / 2 : 1;
  }
  page.reading = now;
  page.callsLeft = page.stride;
  return now;
}

// After a return from the browser the next call reads the clock again.
void Fresh() { page.callsLeft = 0; }

void Yield() {
  web_yield();
  Fresh();
  page.nextYield = Clock() + kFrameSeconds;
}

void Draw(const uint8_t* indices) {
  for (int i = 0; i < kScreenWidth * kScreenHeight; ++i)
    page.rgba[i] = page.colours[indices[i] & 15];
  std::memcpy(page.shown, indices, sizeof page.shown);
  page.redrawAll = false;
  web_present(page.rgba);
}

// A press or a release gets a pump of its own, so that the poll after it
// reads the buttons at the place where they changed, as the user did it.
bool NextEvent(int* e, bool first) {
  if (!page.eventKept && web_next_event(page.keptEvent) == 0) return false;
  page.eventKept = true;
  const bool buttons = page.keptEvent[0] == kMouse && ((page.keptEvent[3] != 0) != page.left ||
                                                       (page.keptEvent[4] != 0) != page.right);
  if (buttons && !first) return false;
  std::memcpy(e, page.keptEvent, sizeof page.keptEvent);
  page.eventKept = false;
  return true;
}

// Hands one event to the platform; true when it pressed or released a button.
bool Take(const int* e) {
  switch (e[0]) {
    case kCharacter: {
      const int code = internal::CodeFromUnicode(static_cast<uint32_t>(e[1]));
      if (code >= 0) PushKey(code);
      page.keysSinceArm = true;
      return false;
    }
    case kCode:
      PushKey(e[1]);
      page.keysSinceArm = true;
      return false;
    case kExtended:
      internal::PushExtendedKey(e[1]);
      page.keysSinceArm = true;
      return false;
    case kMouse: {
      const bool changed = (e[3] != 0) != page.left || (e[4] != 0) != page.right;
      page.left = e[3] != 0;
      page.right = e[4] != 0;
      internal::SetMouse(e[1], e[2], page.left, page.right);
      return changed;
    }
    case kChord:
      if (e[1] >= 0 && e[1] <= static_cast<int>(PaceChord::restart)) {
        ApplyPaceChord(static_cast<PaceChord>(e[1]));
      }
      return false;
    case kRedraw:
      page.redrawAll = true;
      MarkDirty();
      return false;
    case kArmHold:
      page.holdArmed = true;
      page.keysSinceArm = false;
      return false;
    case kQuit:
      RequestQuit();
      return false;
    default:
      return false;
  }
}

// The text screen's line at the cursor, trailing blanks dropped; empty in graphics mode.
void CursorLine(char* line) {
  int length = 0;
  if (CurrentMode() == Mode::text) {
    const int row = TextCursorRow();
    for (int column = 0; column < kTextColumns; ++column) {
      const unsigned char c = static_cast<unsigned char>(TextCharAt(column, row));
      line[column] = c >= ' ' && c < 0x7F ? static_cast<char>(c) : ' ';
      if (line[column] != ' ') length = column + 1;
    }
  }
  line[length] = 0;
}

// The page hears the question when a wait starts, and again at a new line;
// what is typed after it only lengthens that line, and is not a new question.
void TellQuestion(bool waitStarts) {
  char line[kTextColumns + 1];
  CursorLine(line);
  const size_t heard = std::strlen(page.question);
  if (!waitStarts && std::strcmp(line, page.question) == 0) return;
  if (!waitStarts && heard > 0 && std::strncmp(line, page.question, heard) == 0) return;
  std::memcpy(page.question, line, sizeof line);
  web_set_question(line);
}

// A pump with a wait is the program waiting for a key (a question, a pause);
// the page then offers its answer field.
void TellWaiting(bool waitsNow) {
  if (waitsNow) {
    page.lastWait = Clock();
    if (internal::KeysWaiting() == 0) TellQuestion(!page.waiting);
    if (page.waiting) return;
  } else if (!page.waiting || Clock() - page.lastWait < kAnswerLingerSeconds) {
    return;
  }
  page.waiting = waitsNow;
  if (!waitsNow) page.question[0] = 0;
  web_set_waiting(waitsNow ? 1 : 0);
}

void TakeEvents() {
  int e[kEventFields];
  for (bool first = true; NextEvent(e, first); first = false) {
    if (Take(e)) break;
  }
  if (Clock() >= page.nextFileSync) {
    web_sync_files();
    page.nextFileSync = Clock() + kFileSyncSeconds;
  }
}

// The first poll after the armed keys are taken: the picture stays on the
// canvas, and the program waits, until the page lets go. A page compares
// that picture with the scripted device's at the same poll.
void HoldIfDue() {
  if (!page.keysSinceArm || internal::KeysWaiting() > 0) return;
  page.holdArmed = false;
  internal::RenderVisible(page.held);
  Draw(page.held);
  web_hold();
  Fresh();
  page.nextYield = Clock() + kFrameSeconds;
}

}  // namespace

bool Open(const char* title) {
  if (web_open(title) == 0) {
    std::fprintf(stderr, "%s: the page has no canvas for the screen\n", title);
    return false;
  }
  page = Page{};
  page.open = true;
  page.redrawAll = true;
  page.stride = 1;
  page.nextYield = Clock() + kFrameSeconds;
  page.nextFileSync = Clock() + kFileSyncSeconds;
  return true;
}

void Close() {
  if (!page.open) return;
  page.open = false;
  web_sync_files();
  web_close();
}

void PumpEvents(double waitSeconds) {
  if (!page.open) return;
  TellWaiting(waitSeconds > 0);
  if (waitSeconds > 0 && !page.eventKept) {
    web_sleep((waitSeconds < kLongestWaitSeconds ? waitSeconds : kLongestWaitSeconds) * 1000);
    Fresh();
    page.nextYield = Clock() + kFrameSeconds;
  } else if (Clock() >= page.nextYield) {
    Yield();
  }
  TakeEvents();
}

// Draws only a picture that differs from the one shown, then lets the browser paint it.
void Present(const uint8_t* indices, const uint32_t* palette) {
  if (!page.open) return;
  for (int i = 0; i < kColourCount; ++i) {
    const uint32_t c = palette[i];
    const uint32_t rgba = 0xFF000000u | ((c & 0xFFu) << 16) | (c & 0xFF00u) | ((c >> 16) & 0xFFu);
    if (rgba != page.colours[i]) page.redrawAll = true;
    page.colours[i] = rgba;
  }
  if (!page.redrawAll && std::memcmp(indices, page.shown, sizeof page.shown) == 0) return;
  Draw(indices);
  Yield();
}

// Events wait for the next pump, right after: the program reads every batch.
void WaitUntil(double time) {
  for (double left = time - Now(); left > 0; left = time - Now()) {
    web_sleep(left * 1000);
    Fresh();
    page.nextYield = Clock() + kFrameSeconds;
  }
}

void SetTitle(const char* title) { web_set_title(title); }

void ShowNote(const std::string& text) { web_show_note(text.c_str()); }

// A main that returned after a yield would leave the page's runtime waiting;
// the exit runs the exit handlers (the screen closed, files kept) and tells the page.
int Host(const std::function<int()>& body) {
  const int code = body();
  web_program_ended(code);
  emscripten_force_exit(code);
  return code;
}

double Now() {
  if (page.holdArmed) HoldIfDue();
  return CoarseClock();
}

TimeOfDay LocalTime() {
  int t[4];
  web_local_time(t);
  return TimeOfDay{t[0], t[1], t[2], t[3]};
}

void SetCursorVisible(bool visible) { web_set_cursor(visible ? 1 : 0); }

double PumpInterval() { return kPumpSeconds; }
bool WantsFrames() { return true; }

}  // namespace platform::backend

// What the page's "Save picture" asks for: the picture as Print Screen saves
// it natively, colour indices at 1x with the standard palette.
extern "C" {
// The visible picture's kScreenWidth x kScreenHeight colour indices, row by row.
EMSCRIPTEN_KEEPALIVE const uint8_t* web_picture() {
  static uint8_t picture[platform::kScreenWidth * platform::kScreenHeight];
  platform::internal::RenderVisible(picture);
  return picture;
}
// 0xRRGGBB of a colour index.
EMSCRIPTEN_KEEPALIVE uint32_t web_palette_rgb(int colour) { return platform::PaletteRgb(colour); }

// The named keys for the page's keyboard, from the one table the other backends use.
EMSCRIPTEN_KEEPALIVE int web_named_key_count() {
  return static_cast<int>(sizeof platform::internal::kNamedKeys /
                          sizeof platform::internal::kNamedKeys[0]);
}
// KeyboardEvent.key of named key i.
EMSCRIPTEN_KEEPALIVE const char* web_named_key(int i) {
  return platform::internal::kNamedKeys[i].webKey;
}
// Its key code, 0 for an extended key.
EMSCRIPTEN_KEEPALIVE int web_named_key_code(int i) {
  return platform::internal::kNamedKeys[i].code;
}
// Its scan code, 0 for an ordinary key.
EMSCRIPTEN_KEEPALIVE int web_named_key_scan(int i) {
  return platform::internal::kNamedKeys[i].scanCode;
}

// The run's set-up in the script format, for the page's "Copy link".
EMSCRIPTEN_KEEPALIVE const char* web_run_setup() {
  static std::string text;
  text = platform::RunSetupText();
  return text.c_str();
}
// What "Start again" starts with after the end ("": every question again).
EMSCRIPTEN_KEEPALIVE const char* web_start_again_setup() {
  static std::string text;
  text = platform::StartAgainSetupText();
  return text.c_str();
}
// The run's seed (a double holds every 32-bit seed exactly).
EMSCRIPTEN_KEEPALIVE double web_run_seed() { return static_cast<double>(platform::RunSeed()); }
// 1 while the program is paused.
EMSCRIPTEN_KEEPALIVE int web_paused() { return platform::Paused() ? 1 : 0; }
// 1 once the run proper has begun (a set-up in the address may have made it).
EMSCRIPTEN_KEEPALIVE int web_run_started() { return platform::RunStarted() ? 1 : 0; }
}
