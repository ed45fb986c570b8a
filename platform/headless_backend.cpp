// The scripted headless device: a virtual clock that moves on at every poll,
// keys, mouse and window closes from a script, PNG screenshots and text dumps.
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <regex>
#include <string>
#include <vector>

#include "platform/backend.h"
#include "platform/core/keys.h"
#include "platform/escaped.h"
#include "platform/headless.h"
#include "platform/options.h"
#include "platform/output_file.h"
#include "platform/platform.h"
#include "platform/png_writer.h"
#include "platform/record.h"
#include "platform/script.h"

namespace platform::headless {

namespace {

using script::kDefaultStart;
using script::kDefaultTick;
using script::kNanosPerSecond;
constexpr long long kNanosPerDay = 24LL * 3600 * kNanosPerSecond;
// Polls a key may wait untaken before the run ends: the program does not read
// keys now (ensembox's mouse set-up), and the script behind it would never run.
constexpr long long kUntakenKeyPolls = 1000000;

using script::Step;
using script::StepKind;

// next and keysPushed together mark the place in the script: keysPushed stays above 0 between
// polls just while a key step has been queued in part.
struct Device {
  std::vector<Step> steps;
  size_t next;           // first step not yet run
  size_t keysPushed;     // keys of steps[next] already in the queue
  long long waitLeft;    // polls still to pass before the next step
  long long startNanos;  // time of day at the start
  long long tickNanos;
  long long clockNanos;  // virtual time since the start
  long long polls;
  long long pollsKeyWaited;  // polls since the keys waiting last changed
  int keysWaiting;
  bool left, right;
  int mouseX, mouseY;
  std::string outputDir;
  std::string title;  // the window title a real window would show
  bool framesShown;   // the device acts as if someone looked at its frames
};

std::string lastNote;  // the program's latest note, as a panel would show it

Device device = {{}, 0, 0,  0,  kDefaultStart, kDefaultTick, 0, 0, 0, 0, false, false,
                 0,  0, "", "", false};

// ---- running ----------------------------------------------------------------

bool Screenshot(const std::string& name, std::string* error) {
  static uint8_t picture[kScreenWidth * kScreenHeight];
  internal::RenderVisible(picture);
  return WritePngIn(device.outputDir, name, picture, kScreenWidth, kScreenHeight, true, error);
}

bool TextDump(const std::string& name, std::string* error) {
  std::string dump;
  for (int row = 0; row < kTextRows; ++row) {
    std::string line;
    for (int column = 0; column < kTextColumns; ++column) {
      line += internal::PlainText(static_cast<unsigned char>(TextCharAt(column, row)));
    }
    line.erase(line.find_last_not_of(' ') + 1);
    dump += line + "\n";
  }
  return WriteFileIn(device.outputDir, name, dump, true, error);
}

// YYYYMMDD-HHMMSS of the virtual clock; the device's calendar starts on 2000-01-01.
std::string Stamp() {
  const long long seconds = (device.startNanos + device.clockNanos) / kNanosPerSecond;
  std::tm day{};
  day.tm_year = 100;
  // The day may run past the end of January; timegm normalises it, so day 32 becomes 1 February.
  // With the 12:00 start, 13 virtual hours make 90000 seconds, which is day 2 at 01:00:00.
  day.tm_mday = 1 + static_cast<int>(seconds / 86400);
  day.tm_isdst = 0;
  // timegm and gmtime_r work in UTC, so the stamp does not depend on the time zone of the machine.
  const std::time_t midnight = timegm(&day);
  std::tm date{};
  gmtime_r(&midnight, &date);
  char stamp[64];
  std::snprintf(stamp, sizeof stamp, "%04d%02d%02d-%02d%02d%02d", date.tm_year + 1900,
                date.tm_mon + 1, date.tm_mday, static_cast<int>(seconds / 3600 % 24),
                static_cast<int>(seconds / 60 % 60), static_cast<int>(seconds % 60));
  return stamp;
}

[[noreturn]] void FailStep(const Step& step, const std::string& reason) {
  std::fprintf(stderr, "script line %d: %s\n", step.line, Escaped(reason).c_str());
  EndProgram(kScriptErrorCode);
}

// Queues the keys of the current key step as far as they fit; true when all are in.
bool PushStepKeys(const Step& step) {
  // keysPushed survives a return of false, so the next call goes on with the first key that did
  // not fit.
  while (device.keysPushed < step.keys.size()) {
    const int code = step.keys[device.keysPushed];
    const int room = kKeyQueueCapacity - internal::KeysWaiting();
    if (code == 0 && device.keysPushed + 1 < step.keys.size()) {
      // Both codes go in together or not at all; otherwise the program could read the 0 with no
      // scan code behind it.
      if (room < 2) return false;
      internal::PushExtendedKey(step.keys[device.keysPushed + 1]);
      device.keysPushed += 2;
      continue;
    }
    if (room < 1) return false;
    PushKey(code);
    ++device.keysPushed;
  }
  return true;
}

void RunStep(const Step& step) {
  std::string error;
  switch (step.kind) {
    case StepKind::keys:
      break;
    case StepKind::wait:
      device.waitLeft = step.count;
      break;
    case StepKind::sleep:
      device.clockNanos += step.count;
      break;
    case StepKind::tick:
      device.tickNanos = step.count;
      break;
    case StepKind::mouse:
      device.mouseX = step.x;
      device.mouseY = step.y;
      break;
    case StepKind::press:
    case StepKind::release:
      (step.left ? device.left : device.right) = step.kind == StepKind::press;
      break;
    case StepKind::screenshot:
      if (!Screenshot(step.file, &error)) FailStep(step, "no screenshot: " + error);
      break;
    case StepKind::text:
      if (!TextDump(step.file, &error)) FailStep(step, "no text dump: " + error);
      break;
    case StepKind::close:
      RequestQuit();
      break;
    case StepKind::pace:
      SetPace(step.pace);
      break;
    case StepKind::chord:
      ApplyPaceChord(step.chord);
      break;
    case StepKind::pause:
    case StepKind::resume:
      SetPaused(step.kind == StepKind::pause);
      break;
    case StepKind::screenKey:
      if (SaveScreenPicture(device.outputDir, Stamp().c_str()).empty()) {
        FailStep(step, "the screenshot key wrote no picture");
      }
      break;
  }
  internal::SetMouse(device.mouseX, device.mouseY, device.left, device.right);
}

// Runs the steps due at this poll: up to and including the next key step or
// a wait, which hold the steps behind them.
void RunSteps() {
  if (device.waitLeft > 0) {
    --device.waitLeft;
    return;
  }
  if (device.next >= device.steps.size()) {
    if (QuitPending()) return;     // the close still has to reach the program
    if (RestartPending()) return;  // so has a restart
    if (ReplayPending()) return;   // a replay's input is still to come
    std::fprintf(stderr,
                 "script used up after %lld polls while the program waits for input; "
                 "ending the run with code %d\n",
                 device.polls, kScriptUsedUpCode);
    EndProgram(kScriptUsedUpCode);
  }
  while (device.next < device.steps.size()) {
    const Step& step = device.steps[device.next];
    if (step.kind == StepKind::keys) {
      if (!PushStepKeys(step)) return;
      ++device.next;
      device.keysPushed = 0;
      return;
    }
    ++device.next;
    const bool wasPaused = Paused();
    RunStep(step);
    if (device.waitLeft > 0) return;
    // The steps after a pause run once the program stands still, at its next poll.
    if (Paused() && !wasPaused) return;
  }
}

}  // namespace

bool LoadScript(const std::string& text, std::string* error) {
  script::Script parsed;
  std::string failure;
  if (!script::Parse(text, &parsed, &failure)) parsed = script::Script{};
  internal::ResetPlatform();
  device.steps = failure.empty() ? std::move(parsed.steps) : std::vector<Step>();
  device.next = 0;
  lastNote.clear();
  device.keysPushed = 0;
  device.waitLeft = 0;
  device.startNanos = parsed.startNanos;
  device.tickNanos = parsed.tickNanos;
  device.clockNanos = 0;
  device.polls = 0;
  device.pollsKeyWaited = 0;
  device.keysWaiting = 0;
  device.left = device.right = false;
  device.mouseX = device.mouseY = 0;
  device.framesShown = false;
  internal::SetMouse(0, 0, false, false);
  // Scripts run at full speed unless they set a pace themselves.
  SetPace(kFullSpeed);
  if (!failure.empty()) {
    if (error != nullptr) *error = failure;
    return false;
  }
  if (error != nullptr) error->clear();
  return true;
}

void SetOutputDir(const std::string& dir) { device.outputDir = dir; }

long long PollCount() { return device.polls; }

double VirtualSeconds() { return static_cast<double>(device.clockNanos) / kNanosPerSecond; }

const std::string& Title() { return device.title; }
const std::string& LastNote() { return lastNote; }

void ShowFrames(bool shown) { device.framesShown = shown; }

// The last keys count as delivered once they are queued, even if the program has not read them
// yet; a final wait may also still be counting down.
bool ScriptUsedUp() { return device.next >= device.steps.size() && device.keysPushed == 0; }

}  // namespace platform::headless

namespace platform::backend {

using headless::device;

bool Open(const char*) { return true; }
void Close() {}

// Every call is one poll of the program.
void PumpEvents(double) {
  ++device.polls;
  device.clockNanos += device.tickNanos;
  // A poll with keys waiting runs no steps, but a long key step goes on filling the queue.
  const int waiting = internal::KeysWaiting();
  if (waiting != device.keysWaiting) device.keysWaiting = waiting, device.pollsKeyWaited = 0;
  // Paused, the program takes no keys: the script goes on (to its resume).
  if (waiting > 0 && device.keysPushed == 0 && !Paused()) {
    // A replay's keys wait as long as they waited in the run it repeats.
    if (!internal::Replaying() && ++device.pollsKeyWaited > headless::kUntakenKeyPolls) {
      std::fprintf(stderr,
                   "a key of the script waited %lld polls and the program takes no keys now; "
                   "ending the run with code %d\n",
                   headless::kUntakenKeyPolls, headless::kScriptUsedUpCode);
      EndProgram(headless::kScriptUsedUpCode);
    }
    return;
  }
  headless::RunSteps();
}

// Nothing is kept here, because Screenshot draws the picture itself through RenderVisible when a
// step asks for it.
void Present(const uint8_t*, const uint32_t*) {}

// The virtual clock moves on to the end of the wait; the wait is no poll.
void WaitUntil(double time) {
  const long long nanos = std::llround(time * headless::kNanosPerSecond);
  // A time already past changes nothing, so a wait cannot turn the clock back.
  if (nanos > device.clockNanos) device.clockNanos = nanos;
}

void SetTitle(const char* title) { device.title = title; }

int Host(const std::function<int()>& body) { return body(); }

double Now() { return static_cast<double>(device.clockNanos) / headless::kNanosPerSecond; }

TimeOfDay LocalTime() {
  // The remainder carries the time over midnight: a start at 23:59:59 plus 2 seconds reads
  // 00:00:01.
  const long long nanos = (device.startNanos + device.clockNanos) % headless::kNanosPerDay;
  const long long hundredths = nanos / (headless::kNanosPerSecond / 100);
  // For 09:30:00.00 there are 3420000 hundredths: divided by 360000 that is hour 9, and 3420000 /
  // 6000 = 570, which leaves minute 30.
  return TimeOfDay{static_cast<int>(hundredths / 360000), static_cast<int>(hundredths / 6000 % 60),
                   static_cast<int>(hundredths / 100 % 60), static_cast<int>(hundredths % 100)};
}

void SetCursorVisible(bool) {}
double PumpInterval() { return 0; }
bool WantsFrames() { return device.framesShown; }
void ShowNote(const std::string& text) { headless::lastNote = text; }

}  // namespace platform::backend
