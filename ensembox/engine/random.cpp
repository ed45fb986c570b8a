// The generator's state, its 15-bit draw and the feed that stands in for it.
#include "ensembox/engine/random.h"

#include <cmath>

#include "platform/random_mix.h"

namespace ensembox {
namespace {

struct RandomSource {
  uint64_t state;
  const float* feed;
  int feedCount;
  int feedTaken;
};
RandomSource randomSource = {0x2545F4914F6CDD1DULL, nullptr, 0, 0};

uint64_t NextState() { return platform::SplitMix64(randomSource.state); }

// One draw of the generator: 15 bits, 0..32767.
uint32_t Draw15() { return static_cast<uint32_t>(NextState() >> 49); }

constexpr int kAcceptanceBits = 53;  // the resolution of a double in [0.5, 1)
constexpr int kAcceptanceDraws = 4;  // 15-bit draws that cover them

}  // namespace

float Random01() {
  if (randomSource.feed != nullptr && randomSource.feedTaken < randomSource.feedCount)
    return randomSource.feed[randomSource.feedTaken++];
  return static_cast<float>(Draw15()) / static_cast<float>(kRandomResolution);
}

double AcceptanceUniform() {
  if (randomSource.feed != nullptr && randomSource.feedTaken < randomSource.feedCount)
    return randomSource.feed[randomSource.feedTaken++];
  uint64_t bits = 0;
  for (int k = 0; k < kAcceptanceDraws; ++k) bits = bits << 15 | Draw15();
  bits >>= kAcceptanceDraws * 15 - kAcceptanceBits;
  return std::ldexp(static_cast<double>(bits + 1), -kAcceptanceBits);
}

void SeedRandom(uint32_t seed) {
  randomSource.state = seed;
  randomSource.feed = nullptr;
  randomSource.feedCount = randomSource.feedTaken = 0;
}

void FeedRandom(const float* values, int count) {
  randomSource.feed = values;
  randomSource.feedCount = values == nullptr ? 0 : count;
  randomSource.feedTaken = 0;
}

int RandomFeedTaken() { return randomSource.feedTaken; }

}  // namespace ensembox
