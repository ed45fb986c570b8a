// Attempt rate on the scripted headless device.
#include <string>

#include "bench/pace_pair.h"
#include "bench/spinlat/attempts_benchmarks.h"
#include "platform/headless.h"

void OpenBenchScreen() {
  std::string error;
  // A long wait: polls go on without ever using up the script.
  platform::headless::LoadScript("wait 4000000000\n", &error);
  platform::OpenScreen("spinlat bench");
}

namespace spinlat_bench {

// The main loop at full speed, a batch then a look at the keyboard, with the
// program's poll and with the poll that skips the pace counter.
void BM_AttemptsPacePair(benchmark::State& bench) {
  PrepareLattice();
  static pace_pair::Snapshot<spinlat::LatticeState, void (*)(uint64_t)> snapshot{
      &spinlat::state, spinlat::SeedRandom};
  pace_pair::Alternate(
      bench, 2000, spinlat::kBatchAttempts,
      [](auto poll) {
        spinlat::AttemptBatch();
        if (pace_pair::KeyPoll<decltype(poll)::value>())
          benchmark::DoNotOptimize(promptio::ReadKey());
      },
      [](long iteration) { snapshot.Save(iteration); }, [] { snapshot.Restore(); });
}
BENCHMARK(BM_AttemptsPacePair)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace spinlat_bench

BENCHMARK_MAIN();
