#include "platform/options.h"
#include "platform/platform.h"
#include "partibox/partibox.h"

int main(int argc, char** argv) {
  platform::CommandLine options;
  bool helpOnly = false;
  if (!platform::ParseCommandLine(argc, argv, &options, &helpOnly)) return platform::kUsageExitCode;
  if (helpOnly) return 0;
  return platform::RunProgram([&options]() { return partibox::Run(options); });
}
