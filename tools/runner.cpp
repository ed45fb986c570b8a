// runner [--report] [--pace N|max] [--seed N] [--log FILE] [--log-every N] SCRIPT PROGRAM [OUTDIR]:
// runs partibox, spinlat or ensembox on the scripted headless device (at full
// speed unless --pace or the script says otherwise) and ends with the
// program's exit code.
// --report adds one stderr line after the run: polls, whether the script was
// used up, peak resident memory and any real of the state that is not finite.
#include <sys/resource.h>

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
#include "platform/headless.h"
#include "platform/options.h"
#include "platform/platform.h"
#include "spinlat/spinlat.h"
#include "tools/state_report.h"

namespace {

constexpr int kUsageCode = 2;  // bad usage or a bad script

int Usage() {
  std::fprintf(stderr,
               "usage: runner [--report] [--pace N|max] [--seed N] [--log FILE] [--log-every N] SCRIPT PROGRAM [OUTDIR]\n"
               "  PROGRAM is partibox, spinlat or ensembox; screenshots and text dumps\n"
               "  named in SCRIPT land in OUTDIR (default: the current directory)\n");
  return kUsageCode;
}

// The --report line for a run that ended with code.
int Report(const std::string& program, int code) {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  const std::string findings = state_report::CheckProgram(program);
  std::fprintf(stderr, "runner report: exit %d polls %lld used-up %d peak-rss-kb %ld state %s\n", code,
               platform::headless::PollCount(), platform::headless::ScriptUsedUp() ? 1 : 0,
               usage.ru_maxrss, findings.empty() ? "finite" : findings[0] == ' ' ? ("finite" + findings).c_str() : ("NOT-FINITE " + findings).c_str());
  return code;
}

}  // namespace

int main(int argc, char** argv) {
  bool report = false;
  if (argc > 1 && std::string(argv[1]) == "--report") {
    report = true;
    --argc, ++argv;
  }
  // The program's own options come before the script, as on its command line.
  int optionEnd = 1;
  while (optionEnd + 1 < argc && std::string(argv[optionEnd]).rfind("--", 0) == 0) optionEnd += 2;
  platform::CommandLine options;
  char runnerName[] = "runner";
  std::vector<char*> programArgs{runnerName};
  programArgs.insert(programArgs.end(), argv + 1, argv + optionEnd);
  if (!platform::ParseCommandLine(static_cast<int>(programArgs.size()), programArgs.data(), &options)) {
    return kUsageCode;
  }
  argc -= optionEnd - 1;
  argv += optionEnd - 1;
  if (argc < 3 || argc > 4) return Usage();
  const std::string scriptPath = argv[1], program = argv[2];
  int (*run)(const platform::CommandLine&) = nullptr;
  if (program == "partibox") {
    run = partibox::Run;
  } else if (program == "spinlat") {
    run = spinlat::Run;
  } else if (program == "ensembox") {
    run = ensembox::Run;
  } else {
    std::fprintf(stderr, "runner: unknown program '%s'\n", program.c_str());
    return Usage();
  }
  std::ifstream in(scriptPath, std::ios::binary);
  if (!in) {
    std::fprintf(stderr, "runner: cannot read %s: %s\n", scriptPath.c_str(), std::strerror(errno));
    return kUsageCode;
  }
  std::ostringstream text;
  text << in.rdbuf();
  if (argc == 4) {
    const std::string outputDir = argv[3];
    std::error_code failure;
    std::filesystem::create_directories(outputDir, failure);
    if (failure) {
      std::fprintf(stderr, "runner: cannot make %s: %s\n", outputDir.c_str(),
                   failure.message().c_str());
      return kUsageCode;
    }
    platform::headless::SetOutputDir(outputDir);
  }
  std::string error;
  if (!platform::headless::LoadScript(text.str(), &error)) {
    std::fprintf(stderr, "runner: %s: %s\n", scriptPath.c_str(), error.c_str());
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
