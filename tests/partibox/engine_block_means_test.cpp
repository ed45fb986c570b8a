// Block means over the longest blocks the program makes: the sums stay right.
#include <cmath>

#include "engine_support.h"

namespace engine_test {
namespace {

using namespace partibox;

// Long blocks of a constant keep their mean within 1e-4 (a single-precision
// sum of 1s stops growing at 2^24, about 1.7e7).
TEST(BlockMeans, LongBlocksOfAConstant) {
  struct Case {
    const char* name;
    bool md;
    int32_t steps;    // of a lone atom: one sample each
    double expected;  // demon energy (NVT: the temperature) or kinetic energy
  } cases[] = {
      {"NVT Monte Carlo: the demon holds T", false, 100000000, 0.7},
      {"NVE dynamics: a free atom keeps its kinetic energy", true, 40000000, 1.0},
  };
  for (const Case& c : cases) {
    SetUpCell(2, 20, {{10, 10}});  // periodic: no wall acts, no pair
    state.mdMode = c.md;
    state.nvtMode = !c.md;
    state.temperature = 0.7f;
    state.demonEnergy = 0.7f;
    state.displacementMode = 1;
    state.timeStep = 0.01f;
    state.atomVel[1] = {1, 1};
    StartBlock();
    for (int32_t k = 0; k < c.steps; ++k) {
      if (c.md)
        MolecularDynamicsStep();
      else
        MonteCarloSweep();
    }
    FinishBlock(c.steps);
    EXPECT_NEAR(state.blockAverage, c.expected, 1e-4 * c.expected) << c.name;
  }
}

// 64 atoms of a crystal patch in NVE Monte Carlo with a cold demon (0.05),
// in one block of 32767 sweeps, the longest: its mean is the mean of the same
// sweeps taken as blocks of one (a single-precision sum read 0.048 for 0.05).
TEST(BlockMeans, LongestDemonBlockMatchesShortBlocks) {
  constexpr int kSweeps = 32767;
  auto start = [] {
    SetUpCell(0, 14, {});
    state.atomCount = 64;
    for (int i = 0; i < 64; ++i)
      state.atomPos[i + 1] = {static_cast<float>(2.8 + (i % 8) * 1.2),
                              static_cast<float>(2.8 + (i / 8) * 1.2)};
    SeedRandom(77);
    state.nvtMode = false;
    state.displacementMode = 0;
    state.demonEnergy = 0.05f;
  };
  start();
  StartBlock();
  for (int k = 0; k < kSweeps; ++k) {
    MonteCarloSweep();
    FoldIntoBox();
  }
  FinishBlock(kSweeps);
  const double longBlock = state.blockAverage;

  start();
  double sum = 0;
  for (int k = 0; k < kSweeps; ++k) {
    StartBlock();
    MonteCarloSweep();
    FoldIntoBox();
    FinishBlock(1);
    sum += state.blockAverage;
  }
  const double shortBlocks = sum / kSweeps;
  ASSERT_GT(shortBlocks, 0.01);
  ASSERT_LT(shortBlocks, 1.0) << "a cold demon";
  EXPECT_NEAR(longBlock, shortBlocks, 1e-6 * shortBlocks);
}

}  // namespace
}  // namespace engine_test
