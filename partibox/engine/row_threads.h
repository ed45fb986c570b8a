// Blocks of independent work spread over worker threads that sleep between
// jobs; the molecular-dynamics forces run their blocks of rows here.
#pragma once

namespace partibox {

// Most blocks in one job.
constexpr int kMaxBlocks = 1024;
// Largest result of one block, in bytes.
constexpr int kMaxBlockResultBytes = 256;
// Buffers of job inputs and outputs taken in turn.
constexpr int kJobSlots = 2;

// A job of blocks whose inputs and outputs live in one of kJobSlots buffers
// (`slot`), so that a thread still busy with the last job's block never reads
// what the next job writes. A block may be summed twice (by a worker that was
// held up and by the caller that took it over); only one result is kept.
struct BlockJob {
  int blocks = 0;
  // Fills the slot's inputs (no thread reads that slot any more).
  void (*prepare)(int slot) = nullptr;
  // Sums block `block` from the slot's inputs into `result` (the thread's own).
  void (*sum)(int block, int slot, void* result) = nullptr;
  // Stores the one kept result of block `block` in the slot's outputs.
  void (*keep)(int block, int slot, const void* result) = nullptr;
};

// Runs every block of the job on up to `threads` threads, the caller among
// them, and returns the slot whose outputs then hold every block's result.
// The results cannot depend on the number of threads: each block's result is
// the same whoever sums it.
int RunBlocks(const BlockJob& job, int threads);

// Cores that no other runnable thread of the machine wants now (at least 1).
int IdleCores();

// Cores this process may run on (its affinity mask; at least 1).
int AvailableCores();

}  // namespace partibox
