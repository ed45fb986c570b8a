// The input record written into the log's metadata, and its replay.
#include "platform/record.h"

#include <cinttypes>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <sstream>
#include <vector>

#include "platform/core/state.h"
#include "platform/log.h"
#include "platform/script.h"

namespace platform {

namespace internal {

namespace {

// Writes a run's inputs into the log as lines "input POLL WHAT ..." and plays such lines back. The
// Record and Take functions write the lines, mostly through Note. LoadReplay parses them into a
// Replay, from which DeliverReplay hands out keys, chords, mouse states and the like when their
// poll comes. Clock readings, thinning and file bytes wait in queues until the program asks for
// them again. The Take functions also note what they return during a replay, so a replay can leave
// a record of its own.
enum class EventKind : uint8_t { key, extendedKey, close, restart, chord, mouse };

struct Event {
  // The value of pc.polls from which the event is due.
  long long poll;
  EventKind kind;
  int a, b;  // key or scan code, chord, mouse x and y
  bool left, right;
};

struct Replay {
  bool on = false;
  std::vector<Event> events;  // in poll order
  // Index of the first event not yet delivered.
  size_t next = 0;
  MouseState mouse{0, 0, false, false};
  // These queues carry no polls: each reading takes the front entry, so a replay must ask in the
  // order of the recorded run.
  std::deque<TimeOfDay> times;
  std::deque<double> seconds;
  std::deque<std::pair<int64_t, int64_t>> thinning;       // measurement, rows every
  std::deque<std::pair<std::string, std::string>> files;  // name, bytes, in the order read
};

// What the record last said about the mouse, so that TakeMouse writes a line only for a change.
struct Noted {
  bool mouse = false;  // the record has the mouse as last read
  MouseState lastMouse{0, 0, false, false};
};

// Built at their first use: the platform's reset runs before this file's globals are made.
Replay& ReplayState() {
  static Replay state;
  return state;
}
Noted& NotedState() {
  static Noted state;
  return state;
}

// The poll at which the program can first see input that comes in now.
long long InputPoll() { return pc.polls + (pc.inPoll ? 0 : 1); }

// The attribute has the compiler check the arguments against the format string.
void Note(long long poll, const char* format, ...) __attribute__((format(printf, 2, 3)));
void Note(long long poll, const char* format, ...) {
  if (!LogRowsWanted()) return;
  // The prefix takes at most 27 characters, so room is left for the rest, which is cut at the end
  // of the buffer. File bytes can be far longer, and RecordFileBytes builds its own string for
  // them.
  char text[160];
  int length = std::snprintf(text, sizeof text, "input %lld ", poll);
  va_list args;
  va_start(args, format);
  std::vsnprintf(text + length, sizeof text - static_cast<size_t>(length), format, args);
  va_end(args);
  AddLogInputLine(text);
}

// These words are the log's format: ChordOfName finds a chord by them, so changing one makes older
// logs unreadable.
const char* ChordName(PaceChord chord) {
  switch (chord) {
    case PaceChord::faster:
      return "faster";
    case PaceChord::slower:
      return "slower";
    case PaceChord::fullSpeed:
      return "full-speed";
    case PaceChord::programDefault:
    case PaceChord::pauseOrResume:  // never recorded
    case PaceChord::restart:
      break;
  }
  return "program-default";
}

// Compares with ChordName itself, so writing and reading share one spelling. Pause and restart are
// left out because ChordName gives them the word of programDefault.
bool ChordOfName(const std::string& name, PaceChord* chord) {
  for (PaceChord each :
       {PaceChord::faster, PaceChord::slower, PaceChord::fullSpeed, PaceChord::programDefault}) {
    if (name == ChordName(each)) {
      *chord = each;
      return true;
    }
  }
  return false;
}

// Bytes as two lower-case hex digits each, and back (false for anything else).
std::string HexOf(const std::string& bytes) {
  static const char kDigits[] = "0123456789abcdef";
  std::string hex;
  hex.reserve(2 * bytes.size());
  // As unsigned char, a byte above 127 still gives table indices from 0 to 15: 0xe9 becomes "e9".
  for (unsigned char c : bytes) {
    hex += kDigits[c >> 4];
    hex += kDigits[c & 15];
  }
  return hex;
}
bool BytesOfHex(const std::string& hex, std::string* bytes) {
  if (hex.size() % 2 != 0) return false;
  auto digit = [](char c) {
    // Upper-case digits give -1 too, since HexOf never writes them.
    return c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
  };
  bytes->clear();
  for (size_t i = 0; i < hex.size(); i += 2) {
    const int high = digit(hex[i]), low = digit(hex[i + 1]);
    if (high < 0 || low < 0) return false;
    *bytes += static_cast<char>(high * 16 + low);
  }
  return true;
}

}  // namespace

void RecordStart(const char* program, int64_t logEvery) {
  // Makes the first mouse reading of the new run go into its record even if the mouse has not
  // moved.
  NotedState().mouse = false;
  // The poll is a plain 0 because, on a restart, RunProgramOnce calls this before pc.polls is set
  // back.
  Note(0, "start %s log-every %" PRId64, program, logEvery);
}

void RecordSeed(uint64_t seed) { Note(pc.polls, "seed %" PRIu64, seed); }

// With pc.polls at 7, a key that comes between polls is noted under 8, one that comes during the
// poll under 7.
void RecordKey(int code) { Note(InputPoll(), "key %d", code); }
// The 0 in front tells it from a plain key: "key 0 75" is scan code 75, "key 75" is code 75.
void RecordExtendedKey(int scanCode) { Note(InputPoll(), "key 0 %d", scanCode); }
void RecordClose() { Note(InputPoll(), "close"); }
void RecordRestart() { Note(InputPoll(), "restart"); }
void RecordChord(PaceChord chord) { Note(InputPoll(), "chord %s", ChordName(chord)); }

MouseState TakeMouse(const MouseState& live) {
  Replay& replay = ReplayState();
  Noted& noted = NotedState();
  // During a replay the live mouse is ignored, even before the first recorded mouse event.
  const MouseState state = replay.on ? replay.mouse : live;
  if (!noted.mouse || state.x != noted.lastMouse.x || state.y != noted.lastMouse.y ||
      state.left != noted.lastMouse.left || state.right != noted.lastMouse.right) {
    noted.mouse = true;
    noted.lastMouse = state;
    Note(pc.polls, "mouse %d %d %d %d", state.x, state.y, state.left ? 1 : 0, state.right ? 1 : 0);
  }
  return state;
}

TimeOfDay TakeTimeOfDay(const TimeOfDay& live) {
  Replay& replay = ReplayState();
  TimeOfDay now = live;
  // Once the recorded readings are used up, the live clock takes over.
  if (replay.on && !replay.times.empty()) {
    now = replay.times.front();
    replay.times.pop_front();
  }
  // Two digits a field, as the sscanf in LoadReplay reads them back.
  Note(pc.polls, "time %02d:%02d:%02d.%02d", now.hour, now.minute, now.second, now.hundredths);
  return now;
}

double TakeLogSeconds(double live) {
  Replay& replay = ReplayState();
  double now = live;
  if (replay.on && !replay.seconds.empty()) {
    now = replay.seconds.front();
    replay.seconds.pop_front();
  }
  // 17 significant digits bring a double back to exactly the same value.
  Note(pc.polls, "seconds %.17g", now);
  return now;
}

void RecordThinning(int64_t measurement, int64_t every) {
  Note(pc.polls, "thinning %" PRId64 " %" PRId64, measurement, every);
}

int64_t ReplayedThinning(int64_t measurement) {
  Replay& replay = ReplayState();
  // An entry for another measurement stays at the front for its own call. 0 can mean "nothing
  // recorded" because LoadReplay accepts only intervals from 1 up.
  if (replay.thinning.empty() || replay.thinning.front().first != measurement) return 0;
  const int64_t every = replay.thinning.front().second;
  replay.thinning.pop_front();
  return every;
}

bool Replaying() { return pc.replaying; }

void DeliverReplay() {
  Replay& replay = ReplayState();
  // Takes everything due up to now, several events in one poll included, and relies on the poll
  // order that LoadReplay enforces. At pc.polls 4 an event for poll 5 stays.
  while (replay.next < replay.events.size() && replay.events[replay.next].poll <= pc.polls) {
    // The index moves on before the event acts, so an action that throws or comes back here does
    // not meet the same event again.
    const Event& event = replay.events[replay.next++];
    switch (event.kind) {
      case EventKind::key:
        PushKey(event.a);
        break;
      case EventKind::extendedKey:
        PushExtendedKey(event.a);
        break;
      case EventKind::close:
        RequestQuit();
        break;
      case EventKind::restart:  // the recorded run ended there: so does its replay
        // This path goes around ApplyPaceChord, which notes a restart made by chord, so the line
        // is written here.
        RecordRestart();
        RequestRestart();
        break;
      case EventKind::chord:
        // ApplyPaceChord notes the chord itself. The cast is sound because LoadReplay stores only
        // values from ChordOfName.
        ApplyPaceChord(static_cast<PaceChord>(event.a));
        break;
      case EventKind::mouse:
        // Only stored here; the program sees it at its next TakeMouse.
        replay.mouse = MouseState{event.a, event.b, event.left, event.right};
        break;
    }
  }
}

// Drops undelivered events and unread queue entries together, and keeps pc.replaying in step with
// the replay's own flag.
void ClearReplay() {
  ReplayState() = Replay{};
  pc.replaying = false;
  NotedState().mouse = false;
}

}  // namespace internal

using internal::ReplayState;

// Parses into local objects and installs them only at the end, so a bad record leaves the current
// replay and *start untouched. error must point to a string, as a failure writes to it unchecked.
bool LoadReplay(const std::string& metadata, ReplayStart* start, std::string* error) {
  internal::Replay loaded;
  ReplayStart found;
  bool started = false;
  std::istringstream in(metadata);
  int lineNumber = 0;
  auto fail = [&](const std::string& why) {
    *error = "line " + std::to_string(lineNumber) + ": " + why;
    return false;
  };
  const size_t prefix = std::strlen(kInputLinePrefix);
  for (std::string line; std::getline(in, line);) {
    ++lineNumber;
    // Other metadata is skipped but still counted, so an error names the line's place in the whole
    // text.
    if (line.compare(0, prefix, kInputLinePrefix) != 0) continue;
    std::istringstream words(line.substr(prefix));
    std::vector<std::string> w;
    for (std::string word; words >> word;) w.push_back(word);
    long long poll = 0;
    if (w.size() < 2 || !script::ParseInteger(w[0], 0, INT64_MAX, &poll))
      return fail("an input line needs a poll and what came");
    const std::string& what = w[1];
    long long a = 0, b = 0, c = 0, d = 0;
    internal::Event event{poll, internal::EventKind::key, 0, 0, false, false};
    // start, seed and the queued readings leave the loop early with continue: they are not events,
    // and the poll order and the event limit below do not apply to them.
    if (what == "start" && w.size() == 5 && w[3] == "log-every" &&
        script::ParseInteger(w[4], 0, INT64_MAX, &a)) {
      found.program = w[2];
      found.logEvery = a;
      started = true;
      continue;
    }
    if (what == "seed" && w.size() == 3 && script::ParseInteger(w[2], 0, INT64_MAX, &a)) {
      found.seed = static_cast<uint64_t>(a);
      found.seedGiven = true;
      continue;
    }
    if (what == "key" && w.size() == 3 && script::ParseInteger(w[2], 0, 255, &a)) {
      event.a = static_cast<int>(a);
    } else if (what == "key" && w.size() == 4 && w[2] == "0" &&
               script::ParseInteger(w[3], 0, 255, &a)) {
      event.kind = internal::EventKind::extendedKey;
      event.a = static_cast<int>(a);
    } else if (what == "close" && w.size() == 2) {
      event.kind = internal::EventKind::close;
    } else if (what == "restart" && w.size() == 2) {
      event.kind = internal::EventKind::restart;
    } else if (what == "chord" && w.size() == 3) {
      PaceChord chord;
      if (!internal::ChordOfName(w[2], &chord)) return fail("unknown chord " + w[2]);
      event.kind = internal::EventKind::chord;
      event.a = static_cast<int>(chord);
    } else if (what == "mouse" && w.size() == 6 && script::ParseInteger(w[2], 0, kMaxX, &a) &&
               script::ParseInteger(w[3], 0, kMaxY, &b) && script::ParseInteger(w[4], 0, 1, &c) &&
               script::ParseInteger(w[5], 0, 1, &d)) {
      event.kind = internal::EventKind::mouse;
      event.a = static_cast<int>(a);
      event.b = static_cast<int>(b);
      event.left = c != 0;
      event.right = d != 0;
    } else if (what == "time" && w.size() == 3) {
      TimeOfDay time{};
      if (std::sscanf(w[2].c_str(), "%2d:%2d:%2d.%2d", &time.hour, &time.minute, &time.second,
                      &time.hundredths) != 4)
        return fail("a time needs HH:MM:SS.hh");
      loaded.times.push_back(time);
      continue;
    } else if (what == "seconds" && w.size() == 3) {
      char* end = nullptr;
      const double seconds = std::strtod(w[2].c_str(), &end);
      // The whole word must be a number: "1.5x" stops at the x and is refused.
      if (*end != '\0') return fail("seconds need a number");
      loaded.seconds.push_back(seconds);
      continue;
    } else if (what == "file" && (w.size() == 4 || w.size() == 5) &&
               script::ParseInteger(w[3], 0, INT64_MAX, &a)) {
      std::string bytes;
      // An empty file has no fifth word, as RecordFileBytes leaves it out. Otherwise length and
      // hex must agree: "3 616263" gives the three bytes "abc".
      if (!internal::BytesOfHex(w.size() == 5 ? w[4] : "", &bytes) ||
          bytes.size() != static_cast<size_t>(a))
        return fail("a file needs its length and its bytes in hex");
      loaded.files.emplace_back(w[2], std::move(bytes));
      continue;
    } else if (what == "thinning" && w.size() == 4 &&
               script::ParseInteger(w[2], 0, INT64_MAX, &a) &&
               script::ParseInteger(w[3], 1, INT64_MAX, &b)) {
      loaded.thinning.emplace_back(a, b);
      continue;
    } else {
      return fail("unknown input '" + what + "'");
    }
    // Equal polls are fine, since several inputs can fall in one poll. A step back is refused
    // because DeliverReplay stops at the first event not yet due and would hold up earlier ones
    // behind it.
    if (!loaded.events.empty() && loaded.events.back().poll > poll)
      return fail("the polls go back");
    if (loaded.events.size() >= kReplayMostEvents)
      return fail("more than " + std::to_string(kReplayMostEvents) + " inputs");
    loaded.events.push_back(event);
  }
  if (!started) {
    lineNumber = 0;
    return fail("no input record (a log written before runs were recorded?)");
  }
  loaded.on = true;
  ReplayState() = std::move(loaded);
  // The flag that Replaying() reads is kept apart from Replay::on, so both must be set here.
  internal::pc.replaying = true;
  *start = found;
  return true;
}

void RecordFileBytes(const std::string& name, const std::string& bytes) {
  if (!LogRowsWanted()) return;
  std::string line = "input ";
  line.append(std::to_string(internal::pc.polls)).append(" file ").append(name);
  line.append(" ").append(std::to_string(bytes.size()));
  if (!bytes.empty()) line.append(" ").append(internal::HexOf(bytes));
  AddLogInputLine(line);
}

bool ReplayedFileBytes(const std::string& name, std::string* bytes) {
  internal::Replay& replay = internal::ReplayState();
  // Only the front entry is compared. Another name gives false and leaves both the queue and
  // *bytes as they were.
  if (!replay.on || replay.files.empty() || replay.files.front().first != name) return false;
  *bytes = std::move(replay.files.front().second);
  replay.files.pop_front();
  return true;
}

bool ReplayPending() {
  const internal::Replay& replay = internal::ReplayState();
  // Only events count; clock readings or files still queued do not keep a replay pending.
  return replay.on && replay.next < replay.events.size();
}

}  // namespace platform
