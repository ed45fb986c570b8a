// The command line every program takes: --pace, --seed and --log.
#pragma once

#include <cstdint>
#include <string>

namespace platform {

// Exit code of a program started with a command line it does not understand.
constexpr int kUsageExitCode = 2;
constexpr int kPaceNotGiven = -1000;  // below every pace level
constexpr uint64_t kLargestSeed = 4294967295u;  // seeds are 32-bit, as every generator takes them

struct CommandLine {
  int pace = kPaceNotGiven;  // a pace level, kFullSpeed, or kPaceNotGiven
  bool seedGiven = false;
  uint64_t seed = 0;
  std::string logPath;  // empty: no log
};

// Reads --pace N|1/M|max (N a power of two, 1 to 16777216; M 2, 4, 8 or 16),
// --seed N and --log FILE
// into *out; false after one usage line on stderr. --help gives the usage on
// stdout and sets *helpOnly.
bool ParseCommandLine(int argc, char** argv, CommandLine* out, bool* helpOnly = nullptr);
// The usage line of a program.
std::string UsageLine(const char* program);
// The pace of a --pace value ("64", "1/4", "max"); false when it names none.
bool ParsePace(const std::string& text, int* level);
// Writes "PROGRAM: seed N" as one line on stdout (not on the text screen).
void AnnounceSeed(const char* program, uint64_t seed);
// Writes "PROGRAM: TEXT" likewise; both stay quiet while the stdout echo is off.
void Announce(const char* program, const char* text);
// Sets the running pace when the command line names one.
void ApplyCommandLinePace(const CommandLine& options);

}  // namespace platform
