// Blocks of independent work spread over worker threads that sleep between
// jobs; the molecular-dynamics forces run their blocks of rows here.
#pragma once

namespace partibox {

// Work on block number `block` of a job.
using BlockWork = void (*)(int block);

// Runs work(0..blocks-1) on `threads` threads, the caller among them, and
// returns when every block is done. Each block runs once, on whichever thread
// takes it first, so the results cannot depend on the number of threads.
void RunBlocks(int blocks, int threads, BlockWork work);

// Cores that no other runnable thread of the machine wants now (at least 1).
int IdleCores();

// Cores this process may run on (its affinity mask; at least 1).
int AvailableCores();

}  // namespace partibox
