// The MD forces summed row by row, on any number of threads, against the loop
// over pairs that adds each term to one atom and subtracts it from the other:
// the same bits, also for separations of zero and of exactly half the cell.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdint>
#include <cstring>
#include <mutex>
#include <thread>
#include <vector>

#include "bench/partibox/force_check.h"
#include "bench/partibox/gas_setup.h"
#include "partibox/engine/engine.h"
#include "partibox/engine/laws.h"
#include "partibox/engine/row_threads.h"
#include "partibox/engine/state.h"
#include "partibox/screens/view.h"

namespace {

using namespace partibox;

float NearestImageOnce(float d, double half, double side) {
  d = static_cast<float>(double(d) - side * (0.5 - std::copysign(0.5, half - double(d))));
  return static_cast<float>(double(d) - side * (std::copysign(0.5, double(d) + half) - 0.5));
}

// External and pair forces by the plain loop over pairs i < j.
std::vector<Vec2> PairLoopForces() {
  const SimulationState& s = state;
  const int n = s.atomCount;
  const float side = s.boxSize;
  const double half = double(side) / 2;
  std::vector<Vec2> f(n + 1, Vec2{0, 0});
  if (s.boundaryCondition != 2) {
    for (int i = 1; i <= n; ++i) {
      const float x = s.atomPos[i].x, y = s.atomPos[i].y;
      f[i].y = static_cast<float>(
          double(s.wallTable[kYLowWall].force(y)) -
          s.wallTable[kYHighWall].force(static_cast<float>(double(side) - y)) - s.gravity);
      f[i].x = s.boundaryCondition == 0
                   ? static_cast<float>(
                         double(s.wallTable[kXLowWall].force(x)) -
                         s.wallTable[kXHighWall].force(static_cast<float>(double(side) - x)))
                   : 0.0f;
    }
  }
  for (int i = 1; i <= n; ++i) {
    for (int j = i + 1; j <= n; ++j) {
      float dx = static_cast<float>(double(s.atomPos[i].x) - s.atomPos[j].x);
      float dy = static_cast<float>(double(s.atomPos[i].y) - s.atomPos[j].y);
      if (s.boundaryCondition >= 1) dx = NearestImageOnce(dx, half, side);
      if (s.boundaryCondition == 2) dy = NearestImageOnce(dy, half, side);
      const double factor = PairForceFactor(static_cast<float>(double(dx) * dx + double(dy) * dy));
      f[i].x = static_cast<float>(f[i].x + factor * dx);
      f[i].y = static_cast<float>(f[i].y + factor * dy);
      f[j].x = static_cast<float>(f[j].x - factor * dx);
      f[j].y = static_cast<float>(f[j].y - factor * dy);
    }
  }
  return f;
}

uint32_t Bits(float v) {
  uint32_t b;
  std::memcpy(&b, &v, sizeof b);
  return b;
}

// The edge gas of the forces check (atoms on one column, on one row, half the
// side apart, at -0 and 0, one on top of another), with walls, gravity and a step.
void SetUpGas(int bc, int n) {
  partibox_bench::SetUpEdgeGas(bc, n);
  view = View();
  SetFailureHandler(nullptr);
  view.quietMode = true;
  state.wallStrength = 6.2831855f;
  for (WallEntry& wall : state.wallTable) wall = {AttractiveWallPotential, AttractiveWallForce};
  state.gravity = 0.02f;
  state.timeStep = 0.001f;
}

TEST(ForceRows, SameBitsAsThePairLoopOnAnyNumberOfThreads) {
  for (int bc : {0, 1, 2}) {
    for (int n : {2, 3, 200, 203, 1000}) {
      for (int threads : {1, 2, 3, 8}) {
        SetUpGas(bc, n);
        const std::vector<Vec2> expected = PairLoopForces();
        SetDynamicsThreads(threads);
        MolecularDynamicsStep();
        SetDynamicsThreads(0);
        for (int i = 1; i <= n; ++i) {
          SCOPED_TRACE(testing::Message() << "bc " << bc << ", " << n << " atoms, " << threads
                                          << " threads, atom " << i);
          ASSERT_EQ(Bits(state.atomForce[i].x), Bits(expected[i].x));
          ASSERT_EQ(Bits(state.atomForce[i].y), Bits(expected[i].y));
        }
      }
    }
  }
}

// A run of steps keeps the same bits at every thread count (positions,
// velocities and the automatic time step carry the forces forward).
TEST(ForceRows, ThreadedRunsGiveTheSameBits) {
  std::vector<uint32_t> first;
  for (int threads : {1, 2, 3, 8}) {
    SetUpGas(2, 300);
    for (int i = 1; i <= 300; ++i) {  // a lattice far enough apart for a calm run
      state.atomPos[i] = {static_cast<float>(1.5 * ((i - 1) % 20) + 0.3 * Random01()),
                          static_cast<float>(1.5 * ((i - 1) / 20) + 0.3 * Random01())};
      state.atomVel[i] = {static_cast<float>(Random01() - 0.5),
                          static_cast<float>(Random01() - 0.5)};
    }
    state.autoTimeStep = true;
    state.nvtMode = true;
    state.temperature = 0.5f;
    SetDynamicsThreads(threads);
    for (int step = 0; step < 50; ++step) {
      MolecularDynamicsStep();
      FoldIntoBox();
    }
    SetDynamicsThreads(0);
    std::vector<uint32_t> bits;
    for (int i = 1; i <= 300; ++i) {
      for (float v :
           {state.atomPos[i].x, state.atomPos[i].y, state.atomVel[i].x, state.atomVel[i].y}) {
        bits.push_back(Bits(v));
      }
    }
    bits.push_back(Bits(state.adaptiveTimeStep));
    if (first.empty()) {
      first = bits;
    } else {
      EXPECT_EQ(bits, first) << threads << " threads";
    }
  }
}

// The fingerprint the browser's rate page checks its engine against.
TEST(ForceRows, DynamicsFingerprintOfTheRelaxedGas) {
  EXPECT_EQ(partibox_bench::DynamicsFingerprint(), partibox_bench::nativeDynamicsFingerprint);
  SetFailureHandler(nullptr);
}

// A job of blocks whose results tell which job and block they come from; the
// first block a worker sums after `holdNext` is set holds it until released.
struct HeldJob {
  std::thread::id caller;
  int input[kJobSlots] = {};
  int output[kJobSlots][64] = {};
  std::atomic<bool> holdNext{false};
  std::atomic<bool> holding{false};
  std::mutex mutex;
  std::condition_variable wake;
  bool released = false;
};
HeldJob held;
int jobInput = 0;

void PrepareHeld(int slot) { held.input[slot] = jobInput; }

void SumHeld(int block, int slot, void* result) {
  if (std::this_thread::get_id() == held.caller) {
    // The caller's own blocks take a while, so that the workers take some.
    std::this_thread::sleep_for(std::chrono::microseconds(100));
  } else if (held.holdNext.exchange(false)) {
    held.holding = true;
    std::unique_lock<std::mutex> lock(held.mutex);
    held.wake.wait_for(lock, std::chrono::seconds(5), [] { return held.released; });
    held.holding = false;
  }
  *static_cast<int*>(result) = held.input[slot] * 100 + block;
}

void KeepHeld(int block, int slot, const void* result) {
  held.output[slot][block] = *static_cast<const int*>(result);
}

void ExpectHeldJob(int threads) {
  BlockJob job;
  job.blocks = 40;
  job.prepare = PrepareHeld;
  job.sum = SumHeld;
  job.keep = KeepHeld;
  ++jobInput;
  const int slot = RunBlocks(job, threads);
  for (int b = 0; b < job.blocks; ++b) ASSERT_EQ(held.output[slot][b], jobInput * 100 + b);
}

// A worker that the scheduler puts aside while it holds a block does not hold
// up the job: the caller sums the block itself, its result is kept once, and
// the late worker's own result changes nothing in the jobs that follow.
TEST(ForceRows, AWorkerHeldUpInABlockDoesNotHoldUpTheJob) {
  held.caller = std::this_thread::get_id();
  held.holdNext = true;
  for (int tries = 0; tries < 100 && held.holdNext; ++tries) ExpectHeldJob(4);
  ASSERT_FALSE(held.holdNext) << "no worker took a block";
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(1);
  while (!held.holding && std::chrono::steady_clock::now() < deadline) std::this_thread::yield();
  ASSERT_TRUE(held.holding) << "the job waited for the held worker";
  ExpectHeldJob(4);  // the other slot, while the worker is still held
  EXPECT_TRUE(held.holding);
  {
    std::lock_guard<std::mutex> lock(held.mutex);
    held.released = true;
  }
  held.wake.notify_all();
  for (int k = 0; k < 4; ++k) ExpectHeldJob(4);
  ExpectHeldJob(1);
}

}  // namespace
