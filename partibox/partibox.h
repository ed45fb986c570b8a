// partibox's public face: its run and its parts for the shared skeleton.
#pragma once

#include "platform/options.h"
#include "platform/program.h"

namespace partibox {

// Runs the program on the screen that is linked in; returns its exit code.
int Run(const platform::CommandLine& options = {});
// The program's parts for the shared skeleton.
extern const platform::Program kProgram;

}  // namespace partibox
