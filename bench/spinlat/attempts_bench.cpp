// Attempt rate on the scripted headless device.
#include <string>

#include "bench/spinlat/attempts_benchmarks.h"
#include "platform/headless.h"

void OpenBenchScreen() {
  std::string error;
  // A long wait: polls go on without ever using up the script.
  platform::headless::LoadScript("wait 4000000000\n", &error);
  platform::OpenScreen("spinlat bench");
}

BENCHMARK_MAIN();
