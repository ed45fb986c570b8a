// spinlat's public entry points: the run, its parts for the shared skeleton,
// and the fresh state record that tests and benchmarks start from.
#pragma once

#include "platform/options.h"
#include "platform/program.h"

namespace spinlat {

// Runs the program on the screen that is linked in; returns its exit code.
int Run(const platform::CommandLine& options = {});
// The program's parts for the shared skeleton.
extern const platform::Program kProgram;
// A fresh state record whose changed cells the screens draw.
void ResetState();

}  // namespace spinlat
