// "Nothing slower at full speed": the program's own poll (KeyPressed, counted
// against the pace even at full speed) against the same poll without the pace
// counter, as it was before paces. One benchmark runs the same loop body with
// either poll in alternating chunks of about a millisecond, timing each, so
// that the noise of a shared machine falls on both alike; it reports both
// rates and the slowdown of the paced poll in per cent.
#pragma once

#include <benchmark/benchmark.h>

#include <chrono>
#include <type_traits>

#include "platform/core/state.h"
#include "platform/platform.h"

namespace pace_pair {

enum Poll { kPaced = 0, kUnpaced = 1 };
using Paced = std::integral_constant<Poll, kPaced>;
using Unpaced = std::integral_constant<Poll, kUnpaced>;

// KeyPressed without the pace counter: events taken in and the picture shown when due.
inline bool UnpacedKeyPressed() {
  platform::internal::PollOnce();
  return platform::internal::pc.keyCount > 0 || platform::internal::pc.quitPending;
}

template <Poll poll>
inline bool KeyPoll() {
  if constexpr (poll == kPaced)
    return platform::KeyPressed();
  else
    return UnpacedKeyPressed();
}

// body(Paced{}) or body(Unpaced{}) makes one pass of the loop. Every benchmark
// iteration runs chunk passes with each poll from the same start: save() takes
// a snapshot of the program's state (and seeds its generator), restore() goes
// back to it, so both polls face exactly the same work; the order is swapped
// every iteration.
template <typename Body, typename Save, typename Restore>
void Alternate(benchmark::State& bench, long chunk, double itemsPerPass, Body body, Save save,
               Restore restore) {
  platform::SetPace(platform::kFullSpeed);
  using Clock = std::chrono::steady_clock;
  double paced = 0, unpaced = 0;  // seconds
  long iteration = 0;
  auto run = [&](auto poll, double* seconds) {
    const auto start = Clock::now();
    for (long k = 0; k < chunk; ++k) body(poll);
    *seconds += std::chrono::duration<double>(Clock::now() - start).count();
  };
  for (auto _ : bench) {
    save(iteration);
    if (iteration++ % 2 == 0) {
      run(Paced{}, &paced);
      restore();
      run(Unpaced{}, &unpaced);
    } else {
      run(Unpaced{}, &unpaced);
      restore();
      run(Paced{}, &paced);
    }
  }
  const double items = double(bench.iterations()) * chunk * itemsPerPass;
  bench.counters["paced/s"] = items / paced;
  bench.counters["unpaced/s"] = items / unpaced;
  bench.counters["slowdown%"] = (paced / unpaced - 1) * 100;
}

// A snapshot of a program's one state record, with its generator seeded anew
// for each iteration by seed(iteration).
template <typename Record, typename Seed>
struct Snapshot {
  Record* record;
  Seed seed;
  Record copy{};
  long seedValue = 0;
  void Save(long iteration) {
    copy = *record;
    seedValue = iteration + 1;
    seed(seedValue);
  }
  void Restore() {
    *record = copy;
    seed(seedValue);
  }
};

}  // namespace pace_pair
