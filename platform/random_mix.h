// splitmix64, the mixing step the programs share to seed and feed their
// generators. Each program keeps its own generator and sequence.
#pragma once

#include <cstdint>

namespace platform {

constexpr uint64_t kGoldenGamma = 0x9E3779B97F4A7C15u;  // splitmix64's step

// The splitmix64 finaliser: neighbouring inputs give unrelated outputs.
constexpr uint64_t MixBits(uint64_t z) {
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9u;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBu;
  return z ^ (z >> 31);
}

// Moves state one step on and returns its mix.
constexpr uint64_t SplitMix64(uint64_t& state) {
  state += kGoldenGamma;
  return MixBits(state);
}

}  // namespace platform
