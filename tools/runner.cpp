// runner SCRIPT PROGRAM [OUTDIR]: runs partibox, spinlat or ensembox on the
// scripted headless device and ends with the program's exit code.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <system_error>

#include "ensembox/ensembox.h"
#include "partibox/partibox.h"
#include "platform/headless.h"
#include "platform/platform.h"
#include "spinlat/spinlat.h"

namespace {

constexpr int kUsageCode = 2;  // bad usage or a bad script

int Usage() {
  std::fprintf(stderr,
               "usage: runner SCRIPT PROGRAM [OUTDIR]\n"
               "  PROGRAM is partibox, spinlat or ensembox; screenshots and text dumps\n"
               "  named in SCRIPT land in OUTDIR (default: the current directory)\n");
  return kUsageCode;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3 || argc > 4) return Usage();
  const std::string scriptPath = argv[1], program = argv[2];
  int (*run)() = nullptr;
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
  try {
    return run();
  } catch (const platform::ProgramExit& exit) {
    return exit.code;
  }
}
