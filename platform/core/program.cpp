// The run every program shares, from its command line to its exit code.
#include "platform/program.h"

#include "platform/backend.h"
#include "platform/log.h"
#include "platform/record.h"

namespace platform {

namespace {

const Program* running = nullptr;
CommandLine commandLine;

}  // namespace

const CommandLine& RunCommandLine() { return commandLine; }

uint64_t TakeSeed() {
  uint64_t seed = commandLine.seed;
  if (!commandLine.seedGiven) {
    // Not a reading the record keeps: a replay is given the seed itself.
    const TimeOfDay now = backend::LocalTime();
    seed = running != nullptr && running->clockSeed == ClockSeed::hundredthsOfSecond
               ? static_cast<uint64_t>(now.hundredths)
               : ((uint64_t(now.hour) * 60 + now.minute) * 60 + now.second) * 100 + now.hundredths;
  }
  internal::RecordSeed(seed);
  AnnounceSeed(running != nullptr ? running->name : "program", seed);
  return seed;
}

int RunProgramOnce(const Program& program, const CommandLine& options) {
  // A log that cannot be written is refused before anything shows.
  if (!OpenCommandLineLog(program.name, program.logHeader, options)) return kUsageExitCode;
  running = &program;
  commandLine = options;
  internal::RecordStart(program.name, options.logEvery);
  SetQuitHandler(nullptr);
  program.reset();
  SetProgramPace(program.pace);
  ApplyCommandLinePace(options);
  int code = kNoScreenExitCode;
  if (OpenScreen(program.name)) {  // else the platform has said why
    if (CurrentMode() != Mode::text) SetMode(Mode::text);
    SetQuitHandler(program.quitHandler);
    try {
      program.body();
      code = 0;
    } catch (const ProgramExit& exit) {
      code = exit.code;
    }
  }
  SetQuitHandler(nullptr);
  if (program.finish != nullptr) program.finish();
  CloseLog();
  running = nullptr;
  return code;
}

int ProgramMain(int argc, char** argv, const Program& program) {
  CommandLine options;
  bool helpOnly = false;
  if (!ParseCommandLine(argc, argv, &options, &helpOnly)) return kUsageExitCode;
  if (helpOnly) return 0;
  return RunProgram([&program, &options]() { return RunProgramOnce(program, options); });
}

}  // namespace platform
