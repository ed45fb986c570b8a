// The grouped Monte Carlo sweep against the sweep one mover at a time: the
// same bits in every boundary condition, ensemble and displacement mode, for
// every group size, with overlaps and a last group cut short.
#include <cstdint>
#include <cstring>

#include "engine_support.h"

namespace engine_test {
namespace {

using namespace partibox;

uint64_t Mix(uint64_t h, float v) {
  uint32_t bits;
  std::memcpy(&bits, &v, sizeof bits);
  return (h ^ bits) * 1099511628211ull;
}

// What the move handler sees of each accepted move, hashed in order.
uint64_t movesSeen = 0;
void HashMove(int i) {
  movesSeen = (movesSeen ^ uint64_t(i)) * 1099511628211ull;
  for (float v : {state.atomPos[i].x, state.atomPos[i].y, state.movingPos.x, state.movingPos.y,
                  state.randomStep.x, state.randomStep.y, state.energyChange})
    movesSeen = Mix(movesSeen, v);
}

struct Outcome {
  uint64_t positions, moves;
  uint32_t accepted;
  double blockSum;
  float demon, displacement, change, trialX, trialY, blockAverage;
};

Outcome RunSweeps(int bc, bool nvt, int mode, float temperature, int groupSize) {
  SetUpCell(bc, 20, {}, 2.0f);
  state.atomCount = 203;  // the last group of four is cut short
  SeedRandom(91);
  BuildInitialConfiguration(0);
  state.atomPos[7] = state.atomPos[6];  // an overlap: infinite pair energies
  state.atomPos[9] = state.atomPos[8];  // inside one group
  state.nvtMode = nvt;
  state.temperature = temperature;
  state.demonEnergy = 3;
  state.displacementMode = static_cast<uint8_t>(mode);
  state.adaptiveDisplacement = 0.6f;
  state.targetAcceptance = 0.4f;
  state.gravity = 0.05f;
  SetMoveHandler(HashMove);
  movesSeen = 0;
  for (int k = 0; k < 4; ++k) {
    if (groupSize == 0) {
      MonteCarloSweepInOrder();
    } else {
      MonteCarloSweepGrouped(groupSize);
    }
  }
  SetMoveHandler(nullptr);
  Outcome o{};
  o.positions = 1469598103934665603ull;
  for (int i = 1; i <= state.atomCount; ++i)
    o.positions = Mix(Mix(o.positions, state.atomPos[i].x), state.atomPos[i].y);
  o.moves = movesSeen;
  o.accepted = state.acceptedMoves;
  o.blockSum = state.blockSum;
  o.demon = state.demonEnergy;
  o.displacement = state.adaptiveDisplacement;
  o.change = state.energyChange;
  o.trialX = state.trialPos.x;
  o.trialY = state.trialPos.y;
  o.blockAverage = state.blockAverage;
  return o;
}

TEST(MonteCarloGroups, SameBitsAsOneMoverAtATime) {
  for (int bc : {0, 1, 2}) {
    for (bool nvt : {true, false}) {
      for (int mode : {0, 1, 2, 3}) {
        for (float temperature : {1.0f, 0.0f}) {
          if (!nvt && temperature == 0) continue;
          const Outcome want = RunSweeps(bc, nvt, mode, temperature, 0);
          EXPECT_GT(want.accepted, 0u);
          EXPECT_LT(want.accepted, 4u * 203);
          for (int group = 1; group <= 4; ++group) {
            const Outcome got = RunSweeps(bc, nvt, mode, temperature, group);
            const char* what = nvt ? "NVT" : "NVE";
            SCOPED_TRACE(testing::Message() << "bc " << bc << " " << what << " mode " << mode
                                            << " T " << temperature << " group " << group);
            EXPECT_EQ(got.positions, want.positions);
            EXPECT_EQ(got.moves, want.moves);
            EXPECT_EQ(got.accepted, want.accepted);
            EXPECT_EQ(std::memcmp(&got.blockSum, &want.blockSum, sizeof want.blockSum), 0);
            for (auto f : {&Outcome::demon, &Outcome::displacement, &Outcome::change,
                           &Outcome::trialX, &Outcome::trialY, &Outcome::blockAverage})
              EXPECT_EQ(std::memcmp(&(got.*f), &(want.*f), sizeof(float)), 0);
          }
        }
      }
    }
  }
}

}  // namespace
}  // namespace engine_test
