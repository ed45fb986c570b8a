// The parser of the script format shared by the runner's device and the set-ups.
#include "platform/script.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <regex>

#include "platform/backend.h"
#include "platform/core/keys.h"
#include "platform/options.h"
#include "platform/output_file.h"

namespace platform::script {

namespace {

// The pace chords, which the platform takes before the program sees a key.
struct NamedChord {
  const char* name;
  PaceChord chord;
};
// ParseLine compares these names with the lowered argument, so an entry holding a capital would
// not match. The error text for an unknown chord lists the same names by hand and has to follow
// changes here.
constexpr NamedChord kNamedChords[] = {
    {"ctrl+up", PaceChord::faster},       {"ctrl+down", PaceChord::slower},
    {"ctrl+end", PaceChord::fullSpeed},   {"ctrl+home", PaceChord::programDefault},
    {"ctrl+p", PaceChord::pauseOrResume}, {"ctrl+r", PaceChord::restart},
};

// Folds just the ASCII letters, so the bytes of a UTF-8 character in a key name pass through
// unchanged.
std::string Lower(const std::string& text) {
  std::string out = text;
  for (char& c : out) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return out;
}

// Decodes UTF-8 text into key codes; false with the offending character.
bool KeysOfText(const std::string& text, std::vector<int>* keys, std::string* bad) {
  // The loop advances by the decoded length, not by one byte. Codes found before a bad character
  // stay in *keys, so a caller must drop the list on failure, as ParseLine does by returning
  // before its step is appended.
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

// The bounds are inclusive and in seconds, the result is in nanoseconds rounded to nearest. *nanos
// is left alone on failure.
bool ParseSeconds(const std::string& word, double low, double high, long long* nanos) {
  if (word.empty()) return false;
  char* end = nullptr;
  const double value = std::strtod(word.c_str(), &end);
  // The test of *end refuses trailing characters as in "5s". strtod also accepts "inf" and "nan";
  // a NaN would slip through both range comparisons, hence isfinite.
  if (*end != '\0' || !std::isfinite(value) || value < low || value > high) return false;
  *nanos = std::llround(value * kNanosPerSecond);
  return true;
}

// HH:MM:SS.hh, HH:MM:SS or HH:MM.
bool ParseClock(const std::string& word, long long* nanos) {
  // Hundredths are nested inside the seconds group, so they cannot follow the minutes directly.
  // The pattern is static because compiling it is costly.
  static const std::regex kClock(R"(^(\d{1,2}):(\d{2})(?::(\d{2})(?:\.(\d{2}))?)?$)");
  std::smatch match;
  if (!std::regex_match(word, match, kClock)) return false;
  // A part left out counts as 0: "09:30" gives 9 * 60 + 30 = 570 minutes, or 34200 seconds. With
  // at most two digits in a group, stoi cannot overflow.
  auto field = [&](int i) { return match[i].matched ? std::stoi(match[i].str()) : 0; };
  const int hour = field(1), minute = field(2), second = field(3), hundredths = field(4);
  // Hundredths need no check, as two digits reach 99 at most.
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
    // j equals i when trailing blanks ran to the end of the text; skipping that case keeps empty
    // words out of the argument counts.
    if (j > i) words.push_back(text.substr(i, j - i));
    i = j;
  }
  return words;
}

// Blanks inside the text stay, so a file name may contain them.
std::string Trimmed(const std::string& text) {
  const size_t first = text.find_first_not_of(" \t");
  if (first == std::string::npos) return "";
  return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

// One script line into *parsed; an empty string, or what is wrong with it.
std::string ParseLine(const std::string& raw, int lineNumber, Script* parsed) {
  std::string line = raw;
  // Parse splits at '\n' alone; without this, a CRLF line would carry its '\r' into the text of
  // type and line.
  if (!line.empty() && line.back() == '\r') line.pop_back();
  const size_t begin = line.find_first_not_of(" \t");
  // '#' opens a comment only as the first non-blank character, so "type a # b" still types it.
  if (begin == std::string::npos || line[begin] == '#') return "";
  const size_t commandEnd = line.find_first_of(" \t", begin);
  const std::string command = line.substr(begin, commandEnd - begin);
  // Everything after the first blank: the text of type and line.
  const std::string rest = commandEnd == std::string::npos ? "" : line.substr(commandEnd + 1);
  // Commands that count their words use args; type and line take rest as it stands. "type  a" with
  // two blanks therefore types a blank and then a.
  const std::vector<std::string> args = Words(rest);
  Step step{};
  step.line = lineNumber;
  std::string bad;
  if (command == "start") {
    // A leading tick adds no step, so it may stand before start.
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
    // Ahead of the first step, tick sets the script's initial value; later it becomes a step of
    // its own that takes effect in sequence. In that step count holds nanoseconds.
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
    // Unlike type, an empty text is allowed here: a bare "line" is just Enter.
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
    // This branch needs a single argument. A chord given among other key names goes to the general
    // key branch below, which looks it up as an ordinary name.
    bool found = false;
    for (const NamedChord& chord : kNamedChords) {
      if (Lower(args[0]) == chord.name) step.chord = chord.chord, found = true;
    }
    if (!found)
      return "key: unknown chord '" + args[0] +
             "' (ctrl+up, ctrl+down, ctrl+end, ctrl+home, ctrl+p, ctrl+r)";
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
        // An extended key becomes two codes, 0 and then its scan code. PushStepKeys in setup.cpp
        // relies on this pairing to queue both together.
        if (key->scanCode == 0) {
          step.keys.push_back(key->code);
        } else {
          step.keys.push_back(0);
          step.keys.push_back(key->scanCode);
        }
        continue;
      }
      // A name outside the table has to be one single character. The original spelling is decoded,
      // not the lowered one, so the case of a letter counts.
      std::vector<int> single;
      if (!KeysOfText(name, &single, &bad) || single.size() != 1) {
        return "key: unknown key name '" + name + "'";
      }
      step.keys.push_back(single[0]);
    }
  } else if (command == "wait") {
    step.kind = StepKind::wait;
    // The unit of count depends on the kind: polls for wait, nanoseconds for sleep and tick.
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
    // The limits in the message below are written out, so they must follow kMaxX and kMaxY.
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
    // Files land in OUTDIR and nowhere else.
    if (!IsPlainFileName(step.file)) {
      return command + ": '" + step.file + "' is no plain file name in OUTDIR (no '/', not '..')";
    }
    step.kind = command == "screenshot" ? StepKind::screenshot : StepKind::text;
  } else if (command == "pause" || command == "resume") {
    if (!args.empty()) return command + " takes nothing";
    step.kind = command == "pause" ? StepKind::pause : StepKind::resume;
  } else if (command == "close") {
    if (!args.empty()) return "close takes nothing";
    step.kind = StepKind::close;
  } else {
    return "unknown step '" + command + "'";
  }
  parsed->steps.push_back(step);
  return "";
}

}  // namespace

bool ParseInteger(const std::string& word, long long low, long long high, long long* out) {
  if (word.empty()) return false;
  // strtoll reports overflow through errno but does not clear it on success, so a value left by an
  // earlier call would make a good number fail.
  errno = 0;
  char* end = nullptr;
  const long long value = std::strtoll(word.c_str(), &end, 10);
  if (errno != 0 || *end != '\0' || value < low || value > high) return false;
  *out = value;
  return true;
}

// Parsing goes into a local Script that is moved out at the end, so on failure *out keeps what it
// held. The first bad line stops the work, and error may be null.
bool Parse(const std::string& text, Script* out, std::string* error) {
  Script parsed;
  std::string failure;
  int lineNumber = 0;
  size_t begin = 0;
  // The <= lets the empty piece after a final newline be parsed, which does no harm as blank lines
  // are skipped. Empty text thus succeeds with no steps. Without a further newline, end is the
  // size and begin becomes size + 1, which ends the loop.
  while (begin <= text.size() && failure.empty()) {
    size_t end = text.find('\n', begin);
    if (end == std::string::npos) end = text.size();
    ++lineNumber;
    const std::string message = ParseLine(text.substr(begin, end - begin), lineNumber, &parsed);
    if (!message.empty()) failure = "line " + std::to_string(lineNumber) + ": " + message;
    begin = end + 1;
  }
  if (!failure.empty()) {
    if (error != nullptr) *error = failure;
    return false;
  }
  *out = std::move(parsed);
  if (error != nullptr) error->clear();
  return true;
}

}  // namespace platform::script
