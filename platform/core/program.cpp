// The run every program shares, from its command line to its exit code.
#include "platform/program.h"

#include <sys/stat.h>

#include <cstdio>
#include <string>

#include "platform/log.h"

namespace platform {

namespace {

const Program* running = nullptr;
CommandLine commandLine;

// True when path names the file name in the current directory, by whatever way
// (./name, a path through another folder); it need not exist yet.
bool NamesFileHere(const std::string& path, const char* name) {
  const size_t slash = path.rfind('/');
  if (path.compare(slash == std::string::npos ? 0 : slash + 1, std::string::npos, name) != 0)
    return false;
  const std::string folder = slash == std::string::npos ? "."
                             : slash == 0               ? "/"
                                                        : path.substr(0, slash);
  struct stat there {};
  struct stat here {};
  return ::stat(folder.c_str(), &there) == 0 && ::stat(".", &here) == 0 &&
         there.st_dev == here.st_dev && there.st_ino == here.st_ino;
}

// The program's own file as a log would be written over at its save.
bool RefusesOwnFile(const Program& program, const CommandLine& options) {
  if (program.ownFile == nullptr || options.logPath.empty() ||
      !NamesFileHere(options.logPath, program.ownFile))
    return false;
  std::fprintf(stderr, "%s: cannot write the log %s: it is the name of %s's own file %s\n",
               program.name, options.logPath.c_str(), program.name, program.ownFile);
  return true;
}

}  // namespace

const CommandLine& RunCommandLine() { return commandLine; }

uint64_t TakeSeed() {
  uint64_t seed = commandLine.seed;
  if (!commandLine.seedGiven) {
    const TimeOfDay now = GetTimeOfDay();
    seed = running != nullptr && running->clockSeed == ClockSeed::hundredthsOfSecond
               ? static_cast<uint64_t>(now.hundredths)
               : ((uint64_t(now.hour) * 60 + now.minute) * 60 + now.second) * 100 + now.hundredths;
  }
  AnnounceSeed(running != nullptr ? running->name : "program", seed);
  return seed;
}

int RunProgramOnce(const Program& program, const CommandLine& options) {
  // A log that cannot be written is refused before anything shows.
  if (RefusesOwnFile(program, options)) return kUsageExitCode;
  if (!OpenCommandLineLog(program.name, program.logHeader, options)) return kUsageExitCode;
  running = &program;
  commandLine = options;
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
