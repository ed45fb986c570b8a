// Fuzz target: partibox's configuration file reader, and writing back what it read.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "tools/fuzz/checks.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string why =
      fuzz_checks::CheckConfiguration(std::string(reinterpret_cast<const char*>(data), size));
  if (!why.empty()) {
    std::fprintf(stderr, "fuzz check failed: %s\n", why.c_str());
    std::abort();
  }
  return 0;
}
