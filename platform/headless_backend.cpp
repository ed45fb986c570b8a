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
#include "platform/headless.h"
#include "platform/options.h"
#include "platform/platform.h"
#include "platform/png_writer.h"
#include "platform/record.h"

namespace platform::headless {

namespace {

constexpr long long kNanosPerSecond = 1000000000LL;
constexpr long long kNanosPerDay = 24LL * 3600 * kNanosPerSecond;
constexpr long long kDefaultStart = 12LL * 3600 * kNanosPerSecond;  // 12:00:00.00
constexpr long long kDefaultTick = kNanosPerSecond / 1000;          // 0.001 s per poll
constexpr double kLongestSleep = 1.0e6;                             // seconds in one step
// Polls a key may wait untaken before the run ends: the program does not read
// keys now (ensembox's mouse set-up), and the script behind it would never run.
constexpr long long kUntakenKeyPolls = 1000000;

enum class StepKind {
  keys,
  wait,
  sleep,
  tick,
  mouse,
  press,
  release,
  screenshot,
  text,
  close,
  pace,
  chord,
  screenKey
};

struct Step {
  StepKind kind;
  int line;               // script line, for messages
  std::vector<int> keys;  // key codes; an extended key is 0 and its scan code
  long long count;        // polls to wait, or nanoseconds to sleep / per tick
  int x, y;               // mouse position
  bool left;              // which button
  int pace;               // pace level
  PaceChord chord;
  std::string file;
};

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

Device device = {{}, 0, 0,  0,  kDefaultStart, kDefaultTick, 0, 0, 0, 0, false, false,
                 0,  0, "", "", false};

// ---- parsing ----------------------------------------------------------------

// The pace chords, which the platform takes before the program sees a key.
struct NamedChord {
  const char* name;
  PaceChord chord;
};
constexpr NamedChord kNamedChords[] = {
    {"ctrl+up", PaceChord::faster},
    {"ctrl+down", PaceChord::slower},
    {"ctrl+end", PaceChord::fullSpeed},
    {"ctrl+home", PaceChord::programDefault},
};

std::string Lower(const std::string& text) {
  std::string out = text;
  for (char& c : out) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return out;
}

// Decodes UTF-8 text into key codes; false with the offending character.
bool KeysOfText(const std::string& text, std::vector<int>* keys, std::string* bad) {
  for (size_t i = 0; i < text.size();) {
    int length = 1;
    const int32_t codePoint = internal::DecodeUtf8(text.data() + i, text.size() - i, &length);
    if (codePoint < 0) {
      *bad = "a byte that is not UTF-8";
      return false;
    }
    const int code =
        codePoint == '\t' ? kKeyTab : internal::CodeFromUnicode(static_cast<uint32_t>(codePoint));
    if (code < 0) {
      bad->assign(1, '\'');
      bad->append(text, i, length);
      bad->push_back('\'');
      return false;
    }
    keys->push_back(code);
    i += length;
  }
  return true;
}

bool ParseInteger(const std::string& word, long long low, long long high, long long* out) {
  if (word.empty()) return false;
  errno = 0;
  char* end = nullptr;
  const long long value = std::strtoll(word.c_str(), &end, 10);
  if (errno != 0 || *end != '\0' || value < low || value > high) return false;
  *out = value;
  return true;
}

bool ParseSeconds(const std::string& word, double low, double high, long long* nanos) {
  if (word.empty()) return false;
  char* end = nullptr;
  const double value = std::strtod(word.c_str(), &end);
  if (*end != '\0' || !std::isfinite(value) || value < low || value > high) return false;
  *nanos = std::llround(value * kNanosPerSecond);
  return true;
}

// HH:MM:SS.hh, HH:MM:SS or HH:MM.
bool ParseClock(const std::string& word, long long* nanos) {
  static const std::regex kClock(R"(^(\d{1,2}):(\d{2})(?::(\d{2})(?:\.(\d{2}))?)?$)");
  std::smatch match;
  if (!std::regex_match(word, match, kClock)) return false;
  auto field = [&](int i) { return match[i].matched ? std::stoi(match[i].str()) : 0; };
  const int hour = field(1), minute = field(2), second = field(3), hundredths = field(4);
  if (hour > 23 || minute > 59 || second > 59) return false;
  *nanos = ((hour * 60LL + minute) * 60 + second) * kNanosPerSecond +
           hundredths * (kNanosPerSecond / 100);
  return true;
}

std::vector<std::string> Words(const std::string& text) {
  std::vector<std::string> words;
  size_t i = 0;
  while (i < text.size()) {
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
    size_t j = i;
    while (j < text.size() && text[j] != ' ' && text[j] != '\t') ++j;
    if (j > i) words.push_back(text.substr(i, j - i));
    i = j;
  }
  return words;
}

std::string Trimmed(const std::string& text) {
  const size_t first = text.find_first_not_of(" \t");
  if (first == std::string::npos) return "";
  return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

struct Parsed {
  std::vector<Step> steps;
  long long startNanos = kDefaultStart;
  long long tickNanos = kDefaultTick;
};

// One script line into *parsed; an empty string, or what is wrong with it.
std::string ParseLine(const std::string& raw, int lineNumber, Parsed* parsed) {
  std::string line = raw;
  if (!line.empty() && line.back() == '\r') line.pop_back();
  const size_t begin = line.find_first_not_of(" \t");
  if (begin == std::string::npos || line[begin] == '#') return "";
  const size_t commandEnd = line.find_first_of(" \t", begin);
  const std::string command = line.substr(begin, commandEnd - begin);
  // Everything after the first blank: the text of type and line.
  const std::string rest = commandEnd == std::string::npos ? "" : line.substr(commandEnd + 1);
  const std::vector<std::string> args = Words(rest);
  Step step{};
  step.line = lineNumber;
  std::string bad;
  if (command == "start") {
    if (!parsed->steps.empty()) return "start must come before the first step";
    if (args.size() != 1 || !ParseClock(args[0], &parsed->startNanos)) {
      return "start needs a time of day like 09:30:00.00";
    }
    return "";
  }
  if (command == "tick") {
    long long nanos = 0;
    if (args.size() != 1 || !ParseSeconds(args[0], 1e-9, 3600, &nanos) || nanos <= 0) {
      return "tick needs a positive number of seconds (at most 3600)";
    }
    if (parsed->steps.empty()) {
      parsed->tickNanos = nanos;
      return "";
    }
    step.kind = StepKind::tick;
    step.count = nanos;
  } else if (command == "type") {
    if (rest.empty()) return "type needs text";
    step.kind = StepKind::keys;
    if (!KeysOfText(rest, &step.keys, &bad)) return "type: " + bad + " has no key code";
  } else if (command == "line") {
    step.kind = StepKind::keys;
    if (!KeysOfText(rest, &step.keys, &bad)) return "line: " + bad + " has no key code";
    step.keys.push_back(kKeyEnter);
  } else if (command == "pace") {
    step.kind = StepKind::pace;
    if (args.size() == 1 && args[0] == "default") {
      step.kind = StepKind::chord;  // as Ctrl+Home
      step.chord = PaceChord::programDefault;
    } else if (args.size() != 1 || !ParsePace(args[0], &step.pace)) {
      return "pace needs a power of two from 1 to 16777216, 1/2 to 1/16, max or default";
    }
  } else if (command == "key" && args.size() == 1 && Lower(args[0]).rfind("ctrl+", 0) == 0) {
    step.kind = StepKind::chord;
    bool found = false;
    for (const NamedChord& chord : kNamedChords) {
      if (Lower(args[0]) == chord.name) step.chord = chord.chord, found = true;
    }
    if (!found)
      return "key: unknown chord '" + args[0] + "' (ctrl+up, ctrl+down, ctrl+end, ctrl+home)";
  } else if (command == "key" && args.size() == 1 &&
             (Lower(args[0]) == "f12" || Lower(args[0]) == "printscreen")) {
    step.kind = StepKind::screenKey;  // taken by the device, as the window's
  } else if (command == "key") {
    if (args.empty()) return "key needs key names";
    step.kind = StepKind::keys;
    for (const std::string& name : args) {
      const std::string lower = Lower(name);
      if (lower == "f12" || lower == "printscreen")
        return "key: " + name + " is the screenshot key: give it alone";
      if (const internal::NamedKey* key = internal::FindNamedKey(lower.c_str())) {
        if (key->scanCode == 0) {
          step.keys.push_back(key->code);
        } else {
          step.keys.push_back(0);
          step.keys.push_back(key->scanCode);
        }
        continue;
      }
      std::vector<int> single;
      if (!KeysOfText(name, &single, &bad) || single.size() != 1) {
        return "key: unknown key name '" + name + "'";
      }
      step.keys.push_back(single[0]);
    }
  } else if (command == "wait") {
    step.kind = StepKind::wait;
    if (args.size() != 1 || !ParseInteger(args[0], 0, 1000000000000000LL, &step.count)) {
      return "wait needs a number of polls (0 or more)";
    }
  } else if (command == "sleep") {
    step.kind = StepKind::sleep;
    if (args.size() != 1 || !ParseSeconds(args[0], 0, kLongestSleep, &step.count)) {
      return "sleep needs a number of seconds (0 to 1000000)";
    }
  } else if (command == "mouse") {
    long long x = 0, y = 0;
    if (args.size() != 2 || !ParseInteger(args[0], 0, kMaxX, &x) ||
        !ParseInteger(args[1], 0, kMaxY, &y)) {
      return "mouse needs X 0..639 and Y 0..479";
    }
    step.kind = StepKind::mouse;
    step.x = static_cast<int>(x);
    step.y = static_cast<int>(y);
  } else if (command == "press" || command == "release") {
    if (args.size() != 1 || (args[0] != "left" && args[0] != "right")) {
      return command + " needs left or right";
    }
    step.kind = command == "press" ? StepKind::press : StepKind::release;
    step.left = args[0] == "left";
  } else if (command == "screenshot" || command == "text") {
    step.file = Trimmed(rest);
    if (step.file.empty()) return command + " needs a file name";
    step.kind = command == "screenshot" ? StepKind::screenshot : StepKind::text;
  } else if (command == "close") {
    if (!args.empty()) return "close takes nothing";
    step.kind = StepKind::close;
  } else {
    return "unknown step '" + command + "'";
  }
  parsed->steps.push_back(step);
  return "";
}

// ---- running ----------------------------------------------------------------

bool Screenshot(const std::string& path, std::string* error) {
  static uint8_t picture[kScreenWidth * kScreenHeight];
  internal::RenderVisible(picture);
  return WritePng(path, picture, kScreenWidth, kScreenHeight, error);
}

bool TextDump(const std::string& path, std::string* error) {
  std::string dump;
  for (int row = 0; row < kTextRows; ++row) {
    std::string line;
    for (int column = 0; column < kTextColumns; ++column) {
      line += internal::PlainText(static_cast<unsigned char>(TextCharAt(column, row)));
    }
    line.erase(line.find_last_not_of(' ') + 1);
    dump += line + "\n";
  }
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) {
    *error = path + ": " + std::strerror(errno);
    return false;
  }
  const bool written = std::fwrite(dump.data(), 1, dump.size(), file) == dump.size();
  const bool closed = std::fclose(file) == 0;
  if (!written || !closed) *error = path + ": " + std::strerror(errno);
  return written && closed;
}

std::string OutputPath(const std::string& file) {
  if (file.empty() || file[0] == '/' || device.outputDir.empty()) return file;
  return device.outputDir + "/" + file;
}

// YYYYMMDD-HHMMSS of the virtual clock; the device's calendar starts on 2000-01-01.
std::string Stamp() {
  const long long seconds = (device.startNanos + device.clockNanos) / kNanosPerSecond;
  std::tm day{};
  day.tm_year = 100;
  day.tm_mday = 1 + static_cast<int>(seconds / 86400);
  day.tm_isdst = 0;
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
  std::fprintf(stderr, "script line %d: %s\n", step.line, reason.c_str());
  EndProgram(kScriptErrorCode);
}

// Queues the keys of the current key step as far as they fit; true when all are in.
bool PushStepKeys(const Step& step) {
  while (device.keysPushed < step.keys.size()) {
    const int code = step.keys[device.keysPushed];
    const int room = kKeyQueueCapacity - internal::KeysWaiting();
    if (code == 0 && device.keysPushed + 1 < step.keys.size()) {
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
      if (!Screenshot(OutputPath(step.file), &error)) FailStep(step, "no screenshot: " + error);
      break;
    case StepKind::text:
      if (!TextDump(OutputPath(step.file), &error)) FailStep(step, "no text dump: " + error);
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
    if (QuitPending()) return;    // the close still has to reach the program
    if (ReplayPending()) return;  // a replay's input is still to come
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
    RunStep(step);
    if (device.waitLeft > 0) return;
  }
}

}  // namespace

bool LoadScript(const std::string& text, std::string* error) {
  Parsed parsed;
  std::string failure;
  int lineNumber = 0;
  size_t begin = 0;
  while (begin <= text.size() && failure.empty()) {
    size_t end = text.find('\n', begin);
    if (end == std::string::npos) end = text.size();
    ++lineNumber;
    const std::string message = ParseLine(text.substr(begin, end - begin), lineNumber, &parsed);
    if (!message.empty()) failure = "line " + std::to_string(lineNumber) + ": " + message;
    begin = end + 1;
  }
  internal::ResetPlatform();
  device.steps = failure.empty() ? std::move(parsed.steps) : std::vector<Step>();
  device.next = 0;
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

void ShowFrames(bool shown) { device.framesShown = shown; }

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
  if (waiting > 0 && device.keysPushed == 0) {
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

void Present(const uint8_t*, const uint32_t*) {}

// The virtual clock moves on to the end of the wait; the wait is no poll.
void WaitUntil(double time) {
  const long long nanos = std::llround(time * headless::kNanosPerSecond);
  if (nanos > device.clockNanos) device.clockNanos = nanos;
}

void SetTitle(const char* title) { device.title = title; }

int Host(const std::function<int()>& body) { return body(); }

double Now() { return static_cast<double>(device.clockNanos) / headless::kNanosPerSecond; }

TimeOfDay LocalTime() {
  const long long nanos = (device.startNanos + device.clockNanos) % headless::kNanosPerDay;
  const long long hundredths = nanos / (headless::kNanosPerSecond / 100);
  return TimeOfDay{static_cast<int>(hundredths / 360000), static_cast<int>(hundredths / 6000 % 60),
                   static_cast<int>(hundredths / 100 % 60), static_cast<int>(hundredths % 100)};
}

void SetCursorVisible(bool) {}
double PumpInterval() { return 0; }
bool WantsFrames() { return device.framesShown; }

}  // namespace platform::backend
