// The command line every program takes: --pace, --seed, --log, --log-every,
// --setup and --save-setup.
#pragma once

#include <cstdint>
#include <string>

namespace platform {

// Exit code of a program started with a command line it does not understand.
constexpr int kUsageExitCode = 2;
constexpr int kPaceNotGiven = -1000;              // below every pace level
constexpr uint64_t kLargestSeed = 4294967295u;    // seeds are 32-bit, as every generator takes them
constexpr int64_t kLogEveryAuto = 0;              // the log thins its rows to a rate it can keep
constexpr int64_t kLargestLogEvery = 1000000000;  // measurements per row, at most

struct CommandLine {
  int pace = kPaceNotGiven;  // a pace level, kFullSpeed, or kPaceNotGiven
  bool seedGiven = false;
  uint64_t seed = 0;
  std::string logPath;               // empty: no log
  int64_t logEvery = kLogEveryAuto;  // measurements per row, or kLogEveryAuto
  std::string setupPath;             // a set-up script taken as if typed; empty: none
  std::string saveSetupPath;         // where the run's set-up is written; empty: nowhere
};

// Reads --pace N|1/M|max (N a power of two, 1 to 16777216; M 2, 4, 8 or 16),
// --seed N, --log FILE, --log-every N (1 to kLargestLogEvery), --setup FILE
// and --save-setup FILE into *out;
// false after one usage line on stderr. --help gives the usage on
// stdout and sets *helpOnly.
bool ParseCommandLine(int argc, char** argv, CommandLine* out, bool* helpOnly = nullptr);
// The usage line of a program.
std::string UsageLine(const char* program);
// The seed of a --seed value (0 to kLargestSeed); false when it names none.
bool ParseSeed(const std::string& text, uint64_t* seed);
// The rows of a --log-every value (1 to kLargestLogEvery); false when it names none.
bool ParseLogEvery(const std::string& text, int64_t* every);
// The pace of a --pace value ("64", "1/4", "max"); false when it names none.
bool ParsePace(const std::string& text, int* level);
// Writes "PROGRAM: seed N" as one line on stdout (not on the text screen).
void AnnounceSeed(const char* program, uint64_t seed);
// Writes "PROGRAM: TEXT" likewise; both stay quiet while the stdout echo is off.
void Announce(const char* program, const char* text);
// Sets the running pace when the command line names one.
void ApplyCommandLinePace(const CommandLine& options);

}  // namespace platform
