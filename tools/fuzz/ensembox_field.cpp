// Fuzz target: ensembox's conversion of a typed answer into a parameter value.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "tools/fuzz/checks.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string why =
      fuzz_checks::CheckField(std::string(reinterpret_cast<const char*>(data), size));
  if (!why.empty()) {
    std::fprintf(stderr, "fuzz check failed: %s\n", why.c_str());
    std::abort();
  }
  return 0;
}
