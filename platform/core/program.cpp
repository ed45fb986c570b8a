// The run every program shares, from its command line to its exit code.
#include "platform/program.h"

#include <sys/stat.h>

#include <cstdio>
#include <string>

#include "platform/backend.h"
#include "platform/core/state.h"
#include "platform/log.h"
#include "platform/note.h"
#include "platform/record.h"
#include "platform/setup.h"

namespace platform {

namespace {

const Program* running = nullptr;
CommandLine commandLine;
uint64_t lastSeed = 0;  // the seed of the run in progress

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

uint64_t RunSeed() { return lastSeed; }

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
  lastSeed = seed;
  AnnounceSeed(running != nullptr ? running->name : "program", seed);
  return seed;
}

namespace {

// The run's set-up where --save-setup names a file; once, when the run begins or ends.
void SaveSetup(const Program& program, const CommandLine& options, uint64_t seed) {
  if (options.saveSetupPath.empty()) return;
  std::string error;
  if (!SaveRunSetup(options.saveSetupPath, program.name, seed, &error))
    std::fprintf(stderr, "%s: set-up not saved: %s\n", program.name, error.c_str());
}

// The log of a run started again: NAME-N.csv beside NAME.csv (-N before the
// last extension of the file's own name, or at its end), so no run's rows are written over.
std::string NumberedLogPath(const std::string& path, int number) {
  const size_t slash = path.rfind('/');
  const size_t start = slash == std::string::npos ? 0 : slash + 1;
  size_t dot = path.rfind('.');
  if (dot == std::string::npos || dot <= start) dot = path.size();
  return path.substr(0, dot) + "-" + std::to_string(number) + path.substr(dot);
}

// Back to the start of a run on the open screen: no keys, a clear text screen, no note.
void ResetForRestart(const Program& program, bool echo) {
  ClearKeys();
  internal::pc.quitPending = false;
  internal::pc.quitHandlerRunning = false;
  internal::pc.heldAfterFailure = false;
  internal::pc.paused = false;
  internal::pc.polls = 0;
  internal::ResetTextScreen();
  SetStdoutEcho(echo);
  ResetClip();
  ShowMouseCursor(true);
  // The pace chosen stays; the program's own comes back.
  HoldFullSpeed(false);
  SetProgramPace(program.pace);
  SetTitleValues(nullptr);
  SetTitleNote(nullptr);
  SetMode(Mode::text);
}

}  // namespace

int RunProgramOnce(const Program& program, const CommandLine& options) {
  // The program's own file is never taken as the log, whether or not it exists yet.
  if (RefusesOwnFile(program, options)) return kUsageExitCode;
  std::string setup, error;
  if (!options.setupPath.empty() && !ReadSetupFile(options.setupPath, &setup, &error)) {
    std::fprintf(stderr, "%s: cannot take the set-up %s\n", program.name, error.c_str());
    return kUsageExitCode;
  }
  std::string setupName = options.setupPath;
  // A set-up that cannot be taken is refused, like a log, before anything shows.
  if (!setup.empty() && !StartSetup(setup, setupName, &error)) {
    std::fprintf(stderr, "%s: %s\n", program.name, error.c_str());
    return kUsageExitCode;
  }
  const bool echo = internal::pc.stdoutEcho;
  int code = kNoScreenExitCode;
  CommandLine runOptions = options;
  int logNumber = 1;    // of the runs that wrote rows under the command line's log name
  std::string logNote;  // the new log's name, told once the run starts again
  for (bool restart = false;; restart = true) {
    // A log that cannot be written is refused before anything shows.
    if (!OpenCommandLineLog(program.name, program.logHeader, runOptions)) return kUsageExitCode;
    running = &program;
    commandLine = runOptions;
    internal::RecordStart(program.name, options.logEvery);
    SetQuitHandler(nullptr);
    program.reset();
    if (restart) {
      ResetForRestart(program, echo);
      if (!logNote.empty()) ShowNote(logNote);
      logNote.clear();
    } else {
      SetProgramPace(program.pace);
      ApplyCommandLinePace(options);
    }
    // The set-up goes in at full speed, whatever pace the run then takes.
    if (!setup.empty() && !StartSetup(setup, setupName, &error)) {
      std::fprintf(stderr, "%s: %s\n", program.name, error.c_str());
      code = kUsageExitCode;
      break;
    }
    bool again = false;
    code = kNoScreenExitCode;
    if (OpenScreen(program.name)) {  // else the platform has said why
      if (CurrentMode() != Mode::text) SetMode(Mode::text);
      SetQuitHandler(program.quitHandler);
      try {
        program.body();
        code = 0;
      } catch (const ProgramExit& exit) {
        code = exit.code;
      } catch (const internal::ProgramRestart&) {
        again = true;
      }
    }
    SetQuitHandler(nullptr);
    if (program.finish != nullptr) program.finish();
    // A replay ends where its recorded run was started again.
    if (again && internal::Replaying()) code = 0;
    if (!again || internal::Replaying()) break;
    // The same set-up again: what the run took up to its start (before it, the answers so far).
    setup = RestartSetupText();
    setupName = "of the run";
    // A run that wrote rows keeps them: the next one logs under the next number.
    if (!options.logPath.empty() && LogRowCount() > 0) {
      runOptions.logPath = NumberedLogPath(options.logPath, ++logNumber);
      logNote = "this run's log: " + runOptions.logPath;
      std::fprintf(stderr, "%s: %s\n", program.name, logNote.c_str());
    }
    CloseLog();
    ForgetRunSetup();
  }
  SaveSetup(program, options, lastSeed);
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
