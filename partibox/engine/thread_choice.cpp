// How many threads sum the molecular-dynamics forces: a requested count, or
// the automatic choice by measured force times.
#include <algorithm>
#include <chrono>

#include "partibox/engine/engine.h"
#include "partibox/engine/pair_forces.h"
#include "partibox/engine/row_threads.h"

namespace partibox {

int threadsUsed = 1;

namespace {

int requestedThreads = 0;  // 0: each step chooses
// Pair terms worth a thread of their own: below this its wake-up costs more
// than its share of the work saves.
constexpr long kPairsPerThread = 5000;

constexpr int kTimedSteps = 6;        // steps timed for each candidate count
constexpr double kHoldSeconds = 0.5;  // how long a choice holds before the counts are timed again

// The thread count by measured force times: the counts 1, 2, 4, ... up to
// what the work and the cores the process may run on allow are each timed
// over a few steps, and the fastest holds for a while. On a busy machine the
// scheduler shares each core's time per thread, so how far threads pay there
// is measured rather than guessed from the load.
struct ThreadChoice {
  int most = 0;  // the largest count the work and the cores allow
  int candidates[8] = {};
  int count = 0;
  int trying = -1;  // the candidate being timed, -1 while a choice holds
  int steps = 0;
  double spent[8] = {};
  int best = 1;
  std::chrono::steady_clock::time_point chosenAt;
};
ThreadChoice threadChoice;

}  // namespace

int ChooseThreads(int n) {
  if (requestedThreads > 0) return requestedThreads;
  const long byWork = long(n) * (n - 1) / kPairsPerThread;
  if (byWork <= 1) return 1;
  static const int cores = AvailableCores();
  ThreadChoice& c = threadChoice;
  const int most = int(std::min<long>(byWork, cores));
  if (most != c.most) {
    c = ThreadChoice();
    c.most = most;
    for (int t = 1; t < most && c.count < 7; t *= 2) c.candidates[c.count++] = t;
    c.candidates[c.count++] = most;
    c.best = most;
  }
  if (c.trying < 0 && (c.chosenAt == std::chrono::steady_clock::time_point() ||
                       std::chrono::steady_clock::now() - c.chosenAt >
                           std::chrono::duration<double>(kHoldSeconds))) {
    c.trying = 0;
    c.steps = 0;
    for (double& t : c.spent) t = 0;
  }
  return c.trying >= 0 ? c.candidates[c.trying] : c.best;
}

void RecordForceTime(double seconds) {
  ThreadChoice& c = threadChoice;
  if (requestedThreads > 0 || c.trying < 0) return;
  c.spent[c.trying] += seconds;
  if (++c.steps < kTimedSteps) return;
  c.steps = 0;
  if (++c.trying < c.count) return;
  c.trying = -1;
  c.best = c.candidates[0];
  double fastest = c.spent[0];
  for (int k = 1; k < c.count; ++k) {
    if (c.spent[k] < fastest) {
      fastest = c.spent[k];
      c.best = c.candidates[k];
    }
  }
  c.chosenAt = std::chrono::steady_clock::now();
}

void SetDynamicsThreads(int threads) { requestedThreads = std::max(0, threads); }

int DynamicsThreadsUsed() { return threadsUsed; }

}  // namespace partibox
