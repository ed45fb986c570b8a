#pragma once

#include "platform/options.h"

namespace partibox {

// Runs the program on the screen that is linked in; returns its exit code.
int Run(const platform::CommandLine& options = {});

}  // namespace partibox
