// The script format of the runner and of set-ups (docs/runner.md): one step a
// line, keys and answers, the mouse, waits, the clock, pictures, parsed into steps.
#pragma once

#include <string>
#include <vector>

#include "platform/platform.h"

namespace platform::script {

constexpr long long kNanosPerSecond = 1000000000LL;
constexpr long long kDefaultStart = 12LL * 3600 * kNanosPerSecond;  // 12:00:00.00
constexpr long long kDefaultTick = kNanosPerSecond / 1000;          // 0.001 s per poll
constexpr double kLongestSleep = 1.0e6;                             // seconds in one step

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
  screenKey,
  pause,
  resume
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
struct Script {
  std::vector<Step> steps;
  long long startNanos = kDefaultStart;
  long long tickNanos = kDefaultTick;
};

// Parses a whole script into *out; false with "line N: what is wrong" in *error.
bool Parse(const std::string& text, Script* out, std::string* error);
// A whole decimal word in [low, high] into *out; false for anything else (the record reads so too).
bool ParseInteger(const std::string& word, long long low, long long high, long long* out);

}  // namespace platform::script
