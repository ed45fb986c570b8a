// runner [--report] [--pace N|max] [--seed N] [--log FILE] [--log-every N] SCRIPT PROGRAM [OUTDIR]
// (options in any order and place): runs partibox, spinlat or ensembox on the scripted headless
// device (at full speed unless --pace or the script says otherwise) and ends with the program's
// exit code. runner --replay LOG.meta OUTDIR runs again the run whose input record LOG.meta
// holds, with its seed and its inputs at the same polls, and writes its log into OUTDIR.
// --report adds one stderr line after the run: polls, whether the script was
// used up, peak resident memory and any real of the state that is not finite.
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <system_error>
#include <vector>

#include "ensembox/ensembox.h"
#include "partibox/partibox.h"
#include "platform/escaped.h"
#include "platform/headless.h"
#include "platform/log.h"
#include "platform/options.h"
#include "platform/platform.h"
#include "platform/record.h"
#include "spinlat/spinlat.h"
#include "tools/state_report.h"

namespace {

constexpr int kUsageCode = 2;  // bad usage or a bad script
// No script comes near this; a larger file (or a device) is no script.
constexpr size_t kLargestScriptBytes = size_t{1} << 20;
constexpr const char* kUsage =
    "usage: runner [--report] [--pace N|1/M|max] [--seed N] [--log FILE] [--log-every N] "
    "[--setup FILE] [--save-setup FILE] SCRIPT partibox|spinlat|ensembox [OUTDIR], or runner "
    "[--report] --replay LOG.meta OUTDIR";
constexpr uintmax_t kLargestMetadata = uintmax_t{1} << 30;  // bytes of a metadata file replayed

using RunFunction = int (*)(const platform::CommandLine&);

int Refuse(const std::string& why);

RunFunction ProgramNamed(const std::string& program) {
  if (program == "partibox") return partibox::Run;
  if (program == "spinlat") return spinlat::Run;
  if (program == "ensembox") return ensembox::Run;
  return nullptr;
}

// Reads a regular file of at most limit bytes; false after a line on stderr.
bool ReadRegularFile(const std::string& path, uintmax_t limit, std::string* text) {
  std::error_code failure;
  const auto status = std::filesystem::status(path, failure);
  if (failure || !std::filesystem::is_regular_file(status)) {
    std::fprintf(stderr, "runner: %s is not a regular file to read\n", path.c_str());
    return false;
  }
  const uintmax_t size = std::filesystem::file_size(path, failure);
  if (failure || size > limit) {
    std::fprintf(stderr, "runner: %s is larger than %ju bytes\n", path.c_str(), limit);
    return false;
  }
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    std::fprintf(stderr, "runner: cannot read %s: %s\n", path.c_str(), std::strerror(errno));
    return false;
  }
  std::ostringstream all;
  all << in.rdbuf();
  *text = all.str();
  return true;
}

bool MakeDirectory(const std::string& dir) {
  std::error_code failure;
  std::filesystem::create_directories(dir, failure);
  if (!failure) return true;
  std::fprintf(stderr, "runner: cannot make %s: %s\n", dir.c_str(), failure.message().c_str());
  return false;
}

// Runs the program of a metadata file's input record again, its log into outputDir.
int Replay(const std::string& metaPath, const std::string& outputDir, bool* ran,
           std::string* program) {
  const std::string suffix = platform::kLogMetaSuffix;
  if (metaPath.size() <= suffix.size() ||
      metaPath.compare(metaPath.size() - suffix.size(), suffix.size(), suffix) != 0) {
    return Refuse(metaPath + " is no log's metadata (its name ends in " + suffix + ")");
  }
  std::string text;
  if (!ReadRegularFile(metaPath, kLargestMetadata, &text)) return kUsageCode;
  if (!MakeDirectory(outputDir)) return kUsageCode;
  const std::filesystem::path logName =
      std::filesystem::path(metaPath.substr(0, metaPath.size() - suffix.size())).filename();
  const std::string logPath = (std::filesystem::path(outputDir) / logName).string();
  std::error_code failure;
  if (std::filesystem::equivalent(logPath, metaPath.substr(0, metaPath.size() - suffix.size()),
                                  failure)) {
    std::fprintf(stderr, "runner: the replay would write over the log it replays: %s\n",
                 logPath.c_str());
    return kUsageCode;
  }
  platform::headless::SetOutputDir(outputDir);
  std::string error;
  platform::headless::LoadScript("", &error);
  platform::ReplayStart start;
  if (!platform::LoadReplay(text, &start, &error)) {
    std::fprintf(stderr, "runner: %s: %s\n", metaPath.c_str(), error.c_str());
    return kUsageCode;
  }
  const RunFunction run = ProgramNamed(start.program);
  if (run == nullptr) {
    std::fprintf(stderr, "runner: %s names no program of ours ('%s')\n", metaPath.c_str(),
                 start.program.c_str());
    return kUsageCode;
  }
  platform::CommandLine options;
  options.seedGiven = start.seedGiven;
  options.seed = start.seed;
  options.logEvery = start.logEvery;
  options.logPath = logPath;
  *ran = true;
  *program = start.program;
  try {
    return run(options);
  } catch (const platform::ProgramExit& exit) {
    return exit.code;
  }
}

// Says what is wrong, then the one usage line.
int Refuse(const std::string& why) {
  std::fprintf(stderr, "runner: %s; %s\n", platform::Escaped(why).c_str(), kUsage);
  return kUsageCode;
}

// The script's text: a regular file of at most kLargestScriptBytes, read
// without blocking (a pipe or a device must not hold the run up, nor fill
// memory); false after saying why on stderr.
bool ReadScript(const std::string& path, std::string* text) {
  const std::string shown = platform::Escaped(path);
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  struct stat info {};
  const char* why = nullptr;
  if (fd < 0 || ::fstat(fd, &info) != 0) {
    why = std::strerror(errno);
  } else if (S_ISDIR(info.st_mode)) {
    ::close(fd);
    std::fprintf(stderr, "runner: %s is a folder, not a script\n", shown.c_str());
    return false;
  } else if (!S_ISREG(info.st_mode)) {
    why = "it is not a regular file";
  } else if (static_cast<uint64_t>(info.st_size) > kLargestScriptBytes) {
    why = "larger than 1 MB, which no script reaches";
  }
  char buffer[4096];
  while (why == nullptr && text->size() <= kLargestScriptBytes) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n == 0) break;
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      why = std::strerror(errno);
    } else {
      text->append(buffer, static_cast<size_t>(n));
    }
  }
  if (why == nullptr && text->size() > kLargestScriptBytes) {
    why = "larger than 1 MB, which no script reaches";  // it grew while being read
  }
  if (fd >= 0) ::close(fd);
  if (why != nullptr) std::fprintf(stderr, "runner: cannot read %s: %s\n", shown.c_str(), why);
  return why == nullptr;
}

// The --report line for a run that ended with code.
int Report(const std::string& program, int code) {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  const std::string findings = state_report::CheckProgram(program);
  std::fprintf(stderr, "runner report: exit %d polls %lld used-up %d peak-rss-kb %ld state %s\n",
               code, platform::headless::PollCount(), platform::headless::ScriptUsedUp() ? 1 : 0,
               usage.ru_maxrss,
               findings.empty()     ? "finite"
               : findings[0] == ' ' ? ("finite" + findings).c_str()
                                    : ("NOT-FINITE " + findings).c_str());
  return code;
}

}  // namespace

int main(int argc, char** argv) {
  bool report = false;
  platform::CommandLine options;
  std::vector<std::string> positional;  // SCRIPT PROGRAM [OUTDIR]
  bool replay = false;
  for (int i = 1; i < argc; ++i) {
    const std::string word = argv[i];
    if (word == "--help" || word == "-h") {
      std::printf("%s\n", kUsage);
      return 0;
    }
    if (word == "--report") {
      report = true;
      continue;
    }
    if (word == "--replay") {
      replay = true;
      continue;
    }
    if (word == "--pace" || word == "--seed" || word == "--log" || word == "--log-every" ||
        word == "--setup" || word == "--save-setup") {
      if (i + 1 >= argc) return Refuse("a value is missing after " + word);
      const std::string value = argv[++i];
      if (word == "--pace") {
        if (!platform::ParsePace(value, &options.pace)) return Refuse("unknown pace " + value);
      } else if (word == "--seed") {
        if (!platform::ParseSeed(value, &options.seed)) return Refuse("unknown seed " + value);
        options.seedGiven = true;
      } else if (word == "--log-every") {
        if (!platform::ParseLogEvery(value, &options.logEvery))
          return Refuse("unknown row interval " + value);
      } else {
        if (value.empty()) return Refuse("an empty file name after " + word);
        (word == "--log"     ? options.logPath
         : word == "--setup" ? options.setupPath
                             : options.saveSetupPath) = value;
      }
      continue;
    }
    if (word.size() > 1 && word[0] == '-') return Refuse("unknown option " + word);
    positional.push_back(word);
  }
  if (replay) {
    // The record gives the program, its seed and its thinning; nothing else may.
    if (options.seedGiven || !options.logPath.empty() || options.pace != platform::kPaceNotGiven ||
        options.logEvery != platform::kLogEveryAuto || !options.setupPath.empty() ||
        !options.saveSetupPath.empty())
      return Refuse("--replay takes its options from the record");
    if (positional.size() != 2) return Refuse("--replay needs LOG.meta and OUTDIR");
    bool ran = false;
    std::string program;
    const int code = Replay(positional[0], positional[1], &ran, &program);
    return report && ran ? Report(program, code) : code;
  }
  if (positional.size() < 2) return Refuse("SCRIPT and PROGRAM are missing");
  if (positional.size() > 3) return Refuse("too many arguments: " + positional[3]);
  const std::string& scriptPath = positional[0];
  const std::string& program = positional[1];
  const RunFunction run = ProgramNamed(program);
  if (run == nullptr) return Refuse("unknown program '" + program + "'");
  std::string script;
  if (!ReadScript(scriptPath, &script)) return kUsageCode;
  if (positional.size() == 3) {
    const std::string& outputDir = positional[2];
    std::error_code failure;
    std::filesystem::create_directories(outputDir, failure);
    if (failure) {
      std::fprintf(stderr, "runner: cannot make %s: %s\n", platform::Escaped(outputDir).c_str(),
                   failure.message().c_str());
      return kUsageCode;
    }
    platform::headless::SetOutputDir(outputDir);
  }
  std::string error;
  if (!platform::headless::LoadScript(script, &error)) {
    std::fprintf(stderr, "runner: %s: %s\n", platform::Escaped(scriptPath).c_str(),
                 platform::Escaped(error).c_str());
    return kUsageCode;
  }
  int code = 0;
  try {
    code = run(options);
  } catch (const platform::ProgramExit& exit) {
    code = exit.code;
  }
  return report ? Report(program, code) : code;
}
