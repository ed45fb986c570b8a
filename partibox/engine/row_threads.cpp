// The worker threads of RunBlocks. They wait on condition variables, never
// spinning, so that on a loaded machine they take no core they do not use; a
// worker that wakes late finds the blocks taken and sleeps again, and the
// caller never waits long for a worker the scheduler has put aside while it
// holds a block: after about two of its own blocks' time it sums that block
// itself, and whichever result comes first is kept.
#include "partibox/engine/row_threads.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#if defined(__EMSCRIPTEN__) && !defined(__EMSCRIPTEN_PTHREADS__)
#define PARTIBOX_ONE_THREAD 1
#else
#include <sched.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>
#endif

namespace partibox {

#ifdef PARTIBOX_ONE_THREAD

int RunBlocks(const BlockJob& job, int) {
  alignas(64) unsigned char result[kMaxBlockResultBytes];
  job.prepare(0);
  for (int b = 0; b < job.blocks; ++b) {
    job.sum(b, 0, result);
    job.keep(b, 0, result);
  }
  return 0;
}

int IdleCores() { return 1; }

int AvailableCores() { return 1; }

#else

namespace {

constexpr int kMaxWorkers = 63;  // threads beside the caller
// The caller's wait for a block under way, in its own blocks' mean time,
// before it sums that block itself.
constexpr double kPatienceBlocks = 2;
constexpr double kFirstPatienceSeconds = 50e-6;  // when the caller summed no block of its own

struct Worker {
  std::thread thread;
  std::mutex mutex;
  std::condition_variable wake;
  uint64_t job = 0;  // the job it was last woken for
  bool stop = false;
};

// Jobs are numbered from 1; job number j uses slot j % kJobSlots. nextBlock
// holds the job's number (low 32 bits) in its upper half and the next block
// to take in its lower half, so that a worker still holding an old job number
// takes nothing. A block's result is kept by whoever claims it first for the
// job (claimed rises to the job's number), and published then says it is stored.
struct Pool {
  Worker workers[kMaxWorkers];
  int started = 0;
  uint64_t job = 0;
  BlockJob jobs[kJobSlots];
  std::atomic<uint64_t> currentJob{0};
  std::atomic<int> readers[kJobSlots] = {};  // threads inside a job of each slot
  std::atomic<uint64_t> nextBlock{0};
  std::atomic<uint64_t> claimed[kMaxBlocks] = {};
  std::atomic<uint64_t> published[kMaxBlocks] = {};

  ~Pool() {
    for (int w = 0; w < started; ++w) {
      {
        std::lock_guard<std::mutex> lock(workers[w].mutex);
        workers[w].stop = true;
      }
      workers[w].wake.notify_one();
      workers[w].thread.join();
    }
  }
};

Pool pool;

// Stores the result of a block unless another thread has stored its own for
// the job (or a later job has begun); true when this result is kept.
bool KeepResult(uint64_t job, int slot, int block, const void* result) {
  uint64_t seen = pool.claimed[block].load(std::memory_order_acquire);
  do {
    if (seen >= job) return false;
  } while (!pool.claimed[block].compare_exchange_weak(seen, job, std::memory_order_acq_rel));
  pool.jobs[slot].keep(block, slot, result);
  pool.published[block].store(job, std::memory_order_release);
  return true;
}

// Takes and runs blocks of the given job until none is left to take; the
// number of blocks taken.
int TakeBlocks(uint64_t job, int slot) {
  const BlockJob& work = pool.jobs[slot];
  alignas(64) unsigned char result[kMaxBlockResultBytes];
  int taken = 0;
  for (;;) {
    uint64_t next = pool.nextBlock.load(std::memory_order_acquire);
    do {
      if (uint32_t(next >> 32) != uint32_t(job) || int(uint32_t(next)) >= work.blocks) return taken;
    } while (!pool.nextBlock.compare_exchange_weak(next, next + 1, std::memory_order_acq_rel));
    const int block = int(uint32_t(next));
    work.sum(block, slot, result);
    KeepResult(job, slot, block, result);
    ++taken;
  }
}

// A worker's part of a job, unless the job is over before it comes in: the
// slot's count of readers keeps the caller from filling the slot anew meanwhile.
void JoinJob(uint64_t job) {
  const int slot = int(job % kJobSlots);
  pool.readers[slot].fetch_add(1, std::memory_order_seq_cst);
  if (pool.currentJob.load(std::memory_order_seq_cst) == job) TakeBlocks(job, slot);
  pool.readers[slot].fetch_sub(1, std::memory_order_release);
}

void WorkerLoop(Worker* self) {
  uint64_t seen = 0;
  for (;;) {
    {
      std::unique_lock<std::mutex> lock(self->mutex);
      self->wake.wait(lock, [&] { return self->stop || self->job != seen; });
      if (self->stop) return;
      seen = self->job;
    }
    JoinJob(seen);
  }
}

// Waits for the blocks under way, and sums itself each one still missing
// after the patience.
void FinishBlocks(uint64_t job, int slot, double patience) {
  using Clock = std::chrono::steady_clock;
  const BlockJob& work = pool.jobs[slot];
  alignas(64) unsigned char result[kMaxBlockResultBytes];
  const auto deadline = Clock::now() + std::chrono::duration<double>(patience);
  bool patient = true;
  for (int block = 0; block < work.blocks; ++block) {
    while (pool.published[block].load(std::memory_order_acquire) != job) {
      if (patient) patient = Clock::now() < deadline;
      if (!patient && pool.claimed[block].load(std::memory_order_acquire) < job) {
        work.sum(block, slot, result);
        if (KeepResult(job, slot, block, result)) break;
      }
      std::this_thread::yield();
    }
  }
}

}  // namespace

int RunBlocks(const BlockJob& job, int threads) {
  if (job.blocks > kMaxBlocks) {
    std::fprintf(stderr, "RunBlocks: %d blocks, at most %d\n", job.blocks, kMaxBlocks);
    std::abort();
  }
  threads = std::min({threads, job.blocks, kMaxWorkers + 1});
  const uint64_t number = ++pool.job;
  const int slot = int(number % kJobSlots);
  pool.currentJob.store(number, std::memory_order_seq_cst);
  // A thread still inside the slot's last job leaves it within a block.
  while (pool.readers[slot].load(std::memory_order_seq_cst) != 0) std::this_thread::yield();
  pool.jobs[slot] = job;
  job.prepare(slot);
  if (threads <= 1) {
    // No claims: a late worker of an earlier job sees its blocks claimed by that job.
    alignas(64) unsigned char result[kMaxBlockResultBytes];
    for (int b = 0; b < job.blocks; ++b) {
      job.sum(b, slot, result);
      job.keep(b, slot, result);
    }
    return slot;
  }
  pool.nextBlock.store(uint64_t(uint32_t(number)) << 32, std::memory_order_release);
  for (int w = 0; w < threads - 1; ++w) {
    Worker& worker = pool.workers[w];
    if (w == pool.started) {
      worker.thread = std::thread(WorkerLoop, &worker);
      ++pool.started;
    }
    {
      std::lock_guard<std::mutex> lock(worker.mutex);
      worker.job = number;
    }
    worker.wake.notify_one();
  }
  const auto start = std::chrono::steady_clock::now();
  const int taken = TakeBlocks(number, slot);
  const double own =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  FinishBlocks(number, slot, taken > 0 ? kPatienceBlocks * own / taken : kFirstPatienceSeconds);
  return slot;
}

int AvailableCores() {
  cpu_set_t allowed;
  if (sched_getaffinity(0, sizeof allowed, &allowed) != 0) return 1;
  return std::max(1, CPU_COUNT(&allowed));
}

int IdleCores() {
  cpu_set_t allowed;
  int cores = 1;
  if (sched_getaffinity(0, sizeof allowed, &allowed) == 0) cores = CPU_COUNT(&allowed);
  // The fourth field of /proc/loadavg counts the threads runnable right now,
  // this one among them.
  // Unreadable, it leaves this thread alone.
  int running = cores;
  if (std::FILE* file = std::fopen("/proc/loadavg", "r")) {
    double loads[3];
    int now = 0, total = 0;
    if (std::fscanf(file, "%lf %lf %lf %d/%d", &loads[0], &loads[1], &loads[2], &now, &total) ==
        5) {
      running = now;
    }
    std::fclose(file);
  }
  return std::max(1, cores - std::max(0, running - 1));
}

#endif

}  // namespace partibox
