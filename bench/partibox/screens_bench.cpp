// Hot keys that redraw the screen, at the largest atom count, from key press
// to the refreshed status (one HandleKeys call).
#include <benchmark/benchmark.h>

#include <cmath>
#include <string>
#include <vector>

#include "partibox/engine/engine.h"
#include "partibox/screens/screens.h"
#include "platform/headless.h"
#include "platform/platform.h"
#include "promptio/services.h"

namespace {

using partibox::state;
using partibox::view;

// A gas of 1000 atoms on an open graphics screen, as the start-up leaves it.
void SetUpGas() {
  std::string error;
  platform::headless::LoadScript("wait 2000000000\n", &error);
  platform::SetStdoutEcho(false);
  state = partibox::SimulationState{};
  partibox::view = partibox::View();
  partibox::SeedRandom(1);
  state.atomCount = partibox::kMaxAtoms;
  state.boxSize = state.startBoxSize = static_cast<float>(std::sqrt(6.0 * state.atomCount) + 1);
  state.halfBox = state.boxSize / 2;
  state.temperature = 1;
  state.wallStrength = static_cast<float>(2 * M_PI);
  for (auto& wall : state.wallTable)
    wall = {partibox::RepulsiveWallPotential, partibox::RepulsiveWallForce};
  state.nvtMode = true;
  state.displacementMode = 1;
  state.displacement = state.adaptiveDisplacement = 1;
  for (int i = 1; i <= state.atomCount; ++i)
    state.atomPos[i] = {static_cast<float>(partibox::Random01() * (state.boxSize - 1) + 0.5),
                        static_cast<float>(partibox::Random01() * (state.boxSize - 1) + 0.5)};
  platform::OpenScreen("bench");
  promptio::InitGraph(view.graphDriver, view.graphMode, "");
  uint16_t ax, ay;
  promptio::GetAspectRatio(ax, ay);
  view.aspectX = ax;
  view.aspectY = ay;
  view.scaleY = static_cast<float>(promptio::GetMaxY() / double(state.startBoxSize));
  view.scaleX = static_cast<float>(double(view.aspectY) * view.scaleY / view.aspectX);
  view.defaultAtomRadius = static_cast<int32_t>(view.scaleX / 2);
  view.atomRadius = static_cast<int16_t>(view.defaultAtomRadius);
  partibox::ComputePixelPositions();
  partibox::Redraw();
}

// Presses the keys (an extended key as 0 and its scan code) and handles them.
void Press(benchmark::State& bench, std::vector<int> keys) {
  SetUpGas();
  for (auto _ : bench) {
    for (int k : keys) platform::PushKey(k);
    partibox::HandleKeys();
    // s shrinks the radius each time: keep it at the default size.
    view.atomRadius = static_cast<int16_t>(view.defaultAtomRadius);
  }
  bench.counters["atoms"] = state.atomCount;
  int lit = 0;  // proof that the picture was drawn
  for (int i = 0; i < platform::kScreenWidth * platform::kScreenHeight; ++i)
    lit += platform::Pixels()[i] != 0;
  bench.counters["litPixels"] = lit;
}

void BM_KeyRedraw(benchmark::State& s) { Press(s, {'r'}); }
void BM_KeySmallerAtoms(benchmark::State& s) { Press(s, {'s'}); }
void BM_KeyDefaultAtoms(benchmark::State& s) { Press(s, {'S'}); }
void BM_KeyShrinkAndGrowBox(benchmark::State& s) { Press(s, {'l', 'L'}); }  // two redraws
void BM_KeyRestoreBox(benchmark::State& s) { Press(s, {'o'}); }
void BM_KeyCursorUp(benchmark::State& s) { Press(s, {0, platform::scan::kUp}); }
void BM_KeyCursorLeft(benchmark::State& s) { Press(s, {0, platform::scan::kLeft}); }
void BM_KeyTemperature(benchmark::State& s) { Press(s, {'T'}); }          // status refresh only
void BM_KeyNeighbourCount(benchmark::State& s) { Press(s, {'n', 'z'}); }  // counts, then redraw

BENCHMARK(BM_KeyRedraw)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_KeySmallerAtoms)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_KeyDefaultAtoms)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_KeyShrinkAndGrowBox)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_KeyRestoreBox)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_KeyCursorUp)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_KeyCursorLeft)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_KeyTemperature)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_KeyNeighbourCount)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
