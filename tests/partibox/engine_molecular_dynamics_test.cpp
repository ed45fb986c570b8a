// The molecular-dynamics step: time-step control, force guard, thermostat.
#include <cmath>
#include <limits>

#include "engine_support.h"

namespace engine_test {
namespace {

using namespace partibox;

// One free atom in a periodic cell moving at speed v along x.
void SetUpFreeAtom(float v, float timeStep, float adaptive, bool automatic) {
  SetUpCell(2, 20, {{10, 10}});
  state.mdMode = true;
  state.nvtMode = false;
  state.atomVel[1] = {v, 0};
  state.timeStep = timeStep;
  state.adaptiveTimeStep = adaptive;
  state.autoTimeStep = automatic;
}

struct StepCase {
  const char* name;
  float v, timeStep, adaptive;
  bool automatic;
  int panels;
  double timeStepAfter, adaptiveAfter;
};

TEST(MolecularDynamics, TimeStepControl) {
  const StepCase cases[] = {
      {"displacement 0.13 jumps", 1.3f, 0.1f, 0.05f, false, 0, 0.1, 0.1 / 1.3},
      {"displacement 0.16 shortens", 1.6f, 0.1f, 0.05f, false, 1, 0.06 / 1.6, 0.1 / 1.6},
      {"automatic, relaxes", 2, 0.01f, 0.05f, true, 0, 0.05, 0.95 * 0.05 + 0.0045 / 2},
      {"fixed step stays", 1, 0.01f, 0.05f, false, 0, 0.01, 0.95 * 0.05 + 0.0045},
      {"never above 0.1", 0.01f, 0.01f, 0.2f, false, 0, 0.01, 0.1},
      {"no atom moves: left alone", 0, 0.01f, 0.05f, false, 0, 0.01, 0.05},
  };
  for (const StepCase& c : cases) {
    SetUpFreeAtom(c.v, c.timeStep, c.adaptive, c.automatic);
    ExpectPanels(c.panels, MolecularDynamicsStep, c.name);
    EXPECT_NEAR(state.timeStep, c.timeStepAfter, 1e-7) << c.name;
    EXPECT_NEAR(state.adaptiveTimeStep, c.adaptiveAfter, 1e-7) << c.name;
    EXPECT_TRUE(std::isfinite(state.adaptiveTimeStep)) << c.name;
  }
}

struct GuardCase {
  const char* name;
  int bc;
  float gravity;
  float gap;    // distance of atoms 2 and 3; atom 1 is far from both
  int stopsAt;  // first atom left as it was (0: the step runs through)
};

TEST(MolecularDynamics, ForceGuard) {
  const GuardCase cases[] = {
      {"pair force 3968", 2, 0, 0.5f, 2},
      {"atoms on one spot (no finite force)", 2, 0, 0, 2},
      {"gravity force of exactly 1000 passes", 1, -1000, 5, 0},
      {"gravity force above 1000", 1, -1000.5f, 5, 1},
      {"no gravity in a periodic cell", 2, -5000, 5, 0},
  };
  for (const GuardCase& c : cases) {
    SetUpCell(c.bc, 40, {{5, 20}, {25, 20}, {25 + c.gap, 20}}, 0.0f);
    state.mdMode = true;
    state.nvtMode = false;
    state.gravity = c.gravity;
    state.timeStep = 0.001f;
    const SimulationState before = state;
    ExpectPanels(c.stopsAt > 0 ? 1 : 0, MolecularDynamicsStep, c.name);
    for (int i = 1; i <= 3; ++i) {
      const bool kept = c.stopsAt > 0 && i >= c.stopsAt;
      if (kept) {
        EXPECT_EQ(state.atomPos[i].x, before.atomPos[i].x) << c.name << " atom " << i;
        EXPECT_EQ(state.atomPos[i].y, before.atomPos[i].y) << c.name << " atom " << i;
        EXPECT_EQ(state.atomVel[i].x, before.atomVel[i].x) << c.name << " atom " << i;
      } else {
        EXPECT_FLOAT_EQ(state.atomVel[i].y, c.bc == 1 ? 1.0f : 0.0f) << c.name;  // dt x 1000
      }
    }
  }
}

struct ThermostatCase {
  bool nvt;
  float temperature;
  double factor;
};

TEST(MolecularDynamics, ThermostatFactor) {
  const ThermostatCase cases[] = {
      {true, 1, 1},  // Tk = T: exactly 1
      {true, 2, std::exp(0.01)},
      {true, 0.5f, std::exp(-0.005)},
      {false, 2, 1},  // NVE: no thermostat
  };
  for (const ThermostatCase& c : cases) {
    SetUpCell(2, 20, {{10, 10}});
    state.mdMode = true;
    state.nvtMode = c.nvt;
    state.temperature = c.temperature;
    state.thermostatTime = 1;
    state.timeStep = 0.01f;
    state.adaptiveTimeStep = 0.01f;
    state.atomVel[1] = {1, 1};  // Ekin = 1, Tk = 1 for one atom
    MolecularDynamicsStep();
    EXPECT_EQ(state.kineticTemperature, 1);
    EXPECT_EQ(state.blockAverage, 1);
    EXPECT_EQ(state.atomVel[1].x, static_cast<float>(c.factor)) << c.temperature;
    EXPECT_EQ(state.atomPos[1].x, 10.01f);  // moved with the velocity before the thermostat
  }
}

// Tk counts the velocity components free to move: a periodic axis, whose
// drift is kept out, takes one away.
TEST(MolecularDynamics, KineticTemperatureCountsTheFreeComponents) {
  const struct {
    int bc;
    double free;
  } cases[] = {{2, 2 * 4 - 2}, {1, 2 * 4 - 1}, {0, 2 * 4}};
  for (const auto& c : cases) {
    SetUpCell(c.bc, 40, {{10, 10}, {30, 10}, {10, 30}, {30, 30}});
    state.mdMode = true;
    state.nvtMode = false;
    state.timeStep = 1e-4f;
    const Vec2 velocities[] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}};  // no drift
    for (int i = 0; i < 4; ++i) state.atomVel[i + 1] = velocities[i];
    StartBlock();
    MolecularDynamicsStep();
    FinishBlock(1);
    const double tk = 2 * KineticEnergy() / c.free;
    EXPECT_NEAR(state.kineticTemperature, tk, 1e-6) << "bc " << c.bc;
    EXPECT_NEAR(state.blockAverage, tk, 1e-6) << "bc " << c.bc << ": the panel's block mean";
  }
}

// Key m's draw: no drift along a periodic axis, and still the variance T per
// component (what the mean took is given back by sqrt(N/(N-1))).
TEST(DrawVelocities, NoDriftAlongPeriodicAxesAndVarianceT) {
  const struct {
    int bc;
    int atoms;
    bool restX, restY;  // the whole cell at rest along x, y
  } cases[] = {{0, 10, false, false},
               {1, 10, true, false},
               {2, 10, true, true},
               {2, 1, false, false}};  // one atom: its motion is all there is
  constexpr int draws = 4000;
  constexpr float temperature = 2;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.bc);
    SetUpCell(c.bc, 20, {});
    state.atomCount = static_cast<int16_t>(c.atoms);
    state.temperature = temperature;
    SeedRandom(8);
    double squares = 0;
    bool restX = true, restY = true;
    for (int k = 0; k < draws; ++k) {
      DrawVelocities();
      double px = 0, py = 0;
      for (int i = 1; i <= c.atoms; ++i) {
        const Vec2 v = state.atomVel[i];
        px += v.x;
        py += v.y;
        squares += double(v.x) * v.x + double(v.y) * v.y;
      }
      restX = restX && std::fabs(px) < 1e-5;
      restY = restY && std::fabs(py) < 1e-5;
    }
    EXPECT_EQ(restX, c.restX);
    EXPECT_EQ(restY, c.restY);
    EXPECT_NEAR(squares / (2.0 * draws * c.atoms), temperature, 0.03 * temperature);
  }
}

}  // namespace
}  // namespace engine_test
