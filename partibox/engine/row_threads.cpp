// The worker threads of RunBlocks. They wait on condition variables, never
// spinning, so that on a loaded machine they take no core they do not use; a
// worker that wakes late finds the blocks taken and sleeps again, and the
// caller never waits for a worker that has not started a block (it looks for
// the last blocks awake a short while before it sleeps).
#include "partibox/engine/row_threads.h"

#include <algorithm>
#include <cstdio>

#if defined(__EMSCRIPTEN__) && !defined(__EMSCRIPTEN_PTHREADS__)
#define PARTIBOX_ONE_THREAD 1
#else
#include <sched.h>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>
#endif

namespace partibox {

#ifdef PARTIBOX_ONE_THREAD

void RunBlocks(int blocks, int, BlockWork work) {
  for (int b = 0; b < blocks; ++b) work(b);
}

int IdleCores() { return 1; }

int AvailableCores() { return 1; }

#else

namespace {

constexpr int kMaxWorkers = 63;   // threads beside the caller
constexpr int kDoneYields = 200;  // the caller's looks at the last blocks before it sleeps

struct Worker {
  std::thread thread;
  std::mutex mutex;
  std::condition_variable wake;
  uint32_t job = 0;  // the job it was last woken for
  bool stop = false;
};

// The job: the number in the upper half of nextBlock, the next block to take in
// the lower half, so that a worker still holding an old job number takes nothing.
struct Pool {
  Worker workers[kMaxWorkers];
  int started = 0;
  uint32_t job = 0;
  std::atomic<uint64_t> nextBlock{0};
  std::atomic<int> blockCount{0};
  BlockWork work = nullptr;
  std::atomic<int> doneBlocks{0};
  std::mutex doneMutex;
  std::condition_variable allDone;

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

// Takes and runs blocks of the given job until none is left.
void TakeBlocks(uint32_t job) {
  for (;;) {
    uint64_t next = pool.nextBlock.load(std::memory_order_acquire);
    int blocks;
    do {
      blocks = pool.blockCount.load(std::memory_order_relaxed);
      if (uint32_t(next >> 32) != job || int(uint32_t(next)) >= blocks) return;
    } while (!pool.nextBlock.compare_exchange_weak(next, next + 1, std::memory_order_acq_rel));
    pool.work(int(uint32_t(next)));
    if (pool.doneBlocks.fetch_add(1, std::memory_order_acq_rel) + 1 == blocks) {
      std::lock_guard<std::mutex> lock(pool.doneMutex);
      pool.allDone.notify_one();
    }
  }
}

void WorkerLoop(Worker* self) {
  uint32_t seen = 0;
  for (;;) {
    {
      std::unique_lock<std::mutex> lock(self->mutex);
      self->wake.wait(lock, [&] { return self->stop || self->job != seen; });
      if (self->stop) return;
      seen = self->job;
    }
    TakeBlocks(seen);
  }
}

}  // namespace

void RunBlocks(int blocks, int threads, BlockWork work) {
  threads = std::min({threads, blocks, kMaxWorkers + 1});
  if (threads <= 1) {
    for (int b = 0; b < blocks; ++b) work(b);
    return;
  }
  const uint32_t job = ++pool.job;
  pool.work = work;
  pool.doneBlocks.store(0, std::memory_order_relaxed);
  pool.blockCount.store(blocks, std::memory_order_relaxed);
  pool.nextBlock.store(uint64_t(job) << 32, std::memory_order_release);
  for (int w = 0; w < threads - 1; ++w) {
    Worker& worker = pool.workers[w];
    if (w == pool.started) {
      worker.thread = std::thread(WorkerLoop, &worker);
      ++pool.started;
    }
    {
      std::lock_guard<std::mutex> lock(worker.mutex);
      worker.job = job;
    }
    worker.wake.notify_one();
  }
  TakeBlocks(job);
  // The blocks still under way end within a block's time: this thread waits
  // for them awake a while (on its own core, yielding it to whoever wants it)
  // before it sleeps, since a wake-up costs more than a small gas's block.
  for (int spin = 0; spin < kDoneYields; ++spin) {
    if (pool.doneBlocks.load(std::memory_order_acquire) == blocks) return;
    std::this_thread::yield();
  }
  std::unique_lock<std::mutex> lock(pool.doneMutex);
  pool.allDone.wait(lock,
                    [&] { return pool.doneBlocks.load(std::memory_order_acquire) == blocks; });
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
