// The skeleton every program shares: the one main, and what a run does around
// the program's own body (command line, seed, log, pace, screen, exit code,
// quit handler). Each program gives only its parts.
#pragma once

#include <cstdint>

#include "platform/options.h"
#include "platform/platform.h"

namespace platform {

// How a program seeds itself when the command line gives no seed.
enum class ClockSeed : uint8_t {
  hundredthsOfDay,     // hundredths of a second since midnight
  hundredthsOfSecond,  // only the hundredths digit pair of the clock, 0 to 99
};

struct Program {
  const char* name;       // window title, seed line, log comment
  const char* logHeader;  // the log's header row
  int pace;               // its own pace level at the start
  ClockSeed clockSeed;
  void (*reset)();          // a fresh state record for the run
  void (*body)();           // start-up and main loop; ends through EndProgram
  QuitHandler quitHandler;  // while the body runs; nullptr: a close ends the run
  void (*finish)();         // after the body, before the log closes; may be nullptr

  // A file it writes in the current directory, so never a log name; may be nullptr.
  const char* ownFile = nullptr;
};

// Runs a program once on the linked-in screen; its exit code.
int RunProgramOnce(const Program& program, const CommandLine& options);
// The command line of the run in progress.
const CommandLine& RunCommandLine();
// The seed of the command line, or the program's own from the clock; told on stdout.
uint64_t TakeSeed();
// The seed the run in progress took (0 before it took one).
uint64_t RunSeed();
// The one main: reads the command line, then runs the program beside the window.
int ProgramMain(int argc, char** argv, const Program& program);

}  // namespace platform
