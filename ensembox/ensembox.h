// ensembox's public header: the program for the shared skeleton, and the
// steps of its main loop for the tests and benchmarks.
#pragma once

#include "platform/options.h"
#include "platform/program.h"

namespace ensembox {

// Runs the program on the screen that is linked in; returns its exit code.
int Run(const platform::CommandLine& options = {});
// The program's parts for the shared skeleton.
extern const platform::Program kProgram;

void MainProgram();  // start-up, then the main loop until Esc
// The moves of one draw u, counted, and a sample when due; true when the plot restarted.
bool RunMoves(double u);
void MainLoopIteration();  // one draw, its moves, then one key poll

}  // namespace ensembox
