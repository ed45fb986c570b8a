// Fixed-seed trajectories: the last bits of every position after a few hundred
// steps, for each method and boundary condition. A change here means the
// arithmetic (its order or its rounding to single) has changed; the values are
// those of an unoptimised (-O0) build, which every build must reproduce.
#include <cstdint>
#include <cstring>

#include "engine_support.h"

namespace engine_test {
namespace {

using namespace partibox;

uint64_t PositionChecksum() {
  uint64_t h = 1469598103934665603ull;
  for (int i = 1; i <= state.atomCount; ++i) {
    uint32_t bits[2];
    std::memcpy(&bits[0], &state.atomPos[i].x, 4);
    std::memcpy(&bits[1], &state.atomPos[i].y, 4);
    for (uint32_t b : bits) {
      h ^= b;
      h *= 1099511628211ull;
    }
  }
  return h;
}

struct TrajectoryCase {
  int bc;
  bool md, nvt;
  uint64_t checksum;
};

TEST(Trajectory, FixedSeedChecksums) {
  const TrajectoryCase cases[] = {
      {0, false, true, 981822983498355610ull},   {1, false, false, 2884202209577916961ull},
      {2, false, true, 13201502963811139013ull}, {0, true, false, 16754823259519101352ull},
      {1, true, true, 2014886074961068765ull},   {2, true, true, 14558534888494051812ull},
  };
  for (const TrajectoryCase& c : cases) {
    SetUpCell(c.bc, 0, {});
    state.boxSize = 14;
    state.halfBox = 7;
    state.atomCount = 101;  // odd, so that the pair loops meet every remainder
    SeedRandom(77);
    BuildInitialConfiguration(0);
    state.displacementMode = 3;
    state.adaptiveDisplacement = 0.3f;
    state.gravity = 0.05f;
    for (int k = 0; k < 20; ++k) MonteCarloSweep();  // no overlaps for MD
    state.nvtMode = c.nvt;
    state.demonEnergy = 1;
    state.mdMode = c.md;
    state.timeStep = 0.002f;
    for (int i = 1; i <= state.atomCount; ++i) {
      state.atomVel[i] = {static_cast<float>(Random01() - 0.5),
                          static_cast<float>(Random01() - 0.5)};
    }
    for (int k = 0; k < 300; ++k) {
      if (c.md) {
        MolecularDynamicsStep();
      } else {
        MonteCarloSweep();
      }
      FoldIntoBox();
    }
    EXPECT_EQ(PositionChecksum(), c.checksum)
        << "bc " << c.bc << (c.md ? " MD" : " MC") << (c.nvt ? " NVT" : " NVE");
  }
}

}  // namespace
}  // namespace engine_test
