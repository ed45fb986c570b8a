// The program's one uniform generator: xoshiro256** seeded through splitmix64.
#include "partibox/engine/engine.h"
#include "platform/random_mix.h"

namespace partibox {

namespace {

// Four shared words feed every draw: SeedRandom replaces them all, NextBits advances them and
// Random01 scales the result. They must never all be zero, or every draw would be zero.
uint64_t generator[4] = {0x9E3779B97F4A7C15u, 0xBF58476D1CE4E5B9u, 0x94D049BB133111EBu, 1u};

// k must stay within 1..63, as a shift by 64 is undefined.
uint64_t RotateLeft(uint64_t x, int k) { return (x << k) | (x >> (64 - k)); }

uint64_t NextBits() {
  uint64_t result = RotateLeft(generator[1] * 5, 7) * 9;
  uint64_t t = generator[1] << 17;
  generator[2] ^= generator[0];
  generator[3] ^= generator[1];
  generator[1] ^= generator[2];
  generator[0] ^= generator[3];
  generator[2] ^= t;
  generator[3] = RotateLeft(generator[3], 45);
  return result;
}

}  // namespace

void SeedRandom(uint64_t seed) {
  for (uint64_t& word : generator) word = platform::SplitMix64(seed);
}

// The top 53 bits fit a double exactly, so results run from 0 to 1 - 2^-53, never 1.
double Random01() { return static_cast<double>(NextBits() >> 11) * 0x1.0p-53; }

}  // namespace partibox
