// Physics with fixed seeds: energy conservation, ensemble agreement, the demon
// temperature and the ideal-gas limit. Each run takes well under a few seconds.
#include <algorithm>
#include <cmath>
#include <vector>

#include "engine_support.h"

namespace engine_test {
namespace {

using namespace partibox;

// side x side periodic or walled cell with an 8 x 8 square lattice of spacing
// `spacing` in its middle.
void SetUpLattice(int bc, float side, float spacing, float temperature) {
  SetUpCell(bc, side, {});
  state.atomCount = 64;
  const double origin = side / 2 - 3.5 * spacing;
  for (int i = 0; i < 64; ++i) {
    state.atomPos[i + 1] = {static_cast<float>(origin + (i % 8) * spacing),
                            static_cast<float>(origin + (i / 8) * spacing)};
  }
  state.temperature = temperature;
  state.maxTemperature = 10;
  state.thermostatTime = 1;
}

void MonteCarloSweeps(int count, std::vector<double>* pressures = nullptr) {
  for (int k = 0; k < count; ++k) {
    MonteCarloSweep();
    FoldIntoBox();
    if (pressures) {
      VirialPressure();
      pressures->push_back(state.pressure);
    }
  }
}

TEST(Physics, MicrocanonicalDynamicsKeepsTheTotalEnergy) {
  SetUpLattice(0, 14, 1.3f, 0.5f);  // hard walls: pairs and walls both act
  SeedRandom(1);
  state.mdMode = true;
  state.nvtMode = false;
  state.timeStep = 0.002f;
  DrawVelocities();
  // Velocities lead by half a step; compare energies averaged over windows.
  auto windowEnergy = [] {
    double e = 0;
    for (int k = 0; k < 500; ++k) {
      MolecularDynamicsStep();
      FoldIntoBox();
      e += KineticEnergy() + PotentialEnergy();
    }
    return e / 500;
  };
  const double first = windowEnergy();
  double last = first;
  for (int w = 0; w < 19; ++w) last = windowEnergy();  // 10000 steps in all
  EXPECT_NEAR(last, first, 0.002 * 64 * 0.5) << "energy per atom drifts";
}

TEST(Physics, MonteCarloAndDynamicsAgreeOnThePressure) {
  const float temperature = 1.0f, side = 12;
  SetUpLattice(2, side, 1.5f, temperature);
  SeedRandom(2);
  state.displacementMode = 3;
  state.adaptiveDisplacement = 0.3f;
  MonteCarloSweeps(1000);
  std::vector<double> mc;
  MonteCarloSweeps(6000, &mc);
  const Estimate monteCarlo = BlockEstimate(mc);

  SetUpLattice(2, side, 1.5f, temperature);
  SeedRandom(3);
  state.mdMode = true;
  state.timeStep = 0.005f;
  DrawVelocities();
  std::vector<double> md;
  for (int k = 0; k < 64000; ++k) {
    MolecularDynamicsStep();
    FoldIntoBox();
    if (k >= 4000 && k % 10 == 0) {
      VirialPressure();
      md.push_back(state.pressure);
    }
  }
  const Estimate dynamics = BlockEstimate(md);
  const double bar = 3.5 * std::hypot(monteCarlo.error, dynamics.error);
  EXPECT_NEAR(monteCarlo.mean, dynamics.mean, bar)
      << "MC " << monteCarlo.mean << " +- " << monteCarlo.error << ", MD " << dynamics.mean
      << " +- " << dynamics.error;
  EXPECT_GT(monteCarlo.mean, 64 * temperature / (side * side) * 0.5);  // a real, dense fluid
}

// Share of the kinetic energy that is motion of the whole cell.
double DriftShare() {
  double px = 0, py = 0;
  for (int i = 1; i <= state.atomCount; ++i) {
    px += state.atomVel[i].x;
    py += state.atomVel[i].y;
  }
  return (px * px + py * py) / (2.0 * state.atomCount) / KineticEnergy();
}

// 100 atoms on a 10 x 10 square lattice filling a periodic cell of side 14.
void SetUpPeriodicHundred(float temperature) {
  SetUpCell(2, 14, {});
  state.atomCount = 100;
  for (int i = 0; i < 100; ++i) {
    state.atomPos[i + 1] = {static_cast<float>(0.7 + (i % 10) * 1.4),
                            static_cast<float>(0.7 + (i / 10) * 1.4)};
  }
  state.temperature = temperature;
  state.thermostatTime = 1;
}

// NVT MD of the hundred atoms at T = 1 (dt 0.01, thermostat time 1) over
// t = 2000 from drawn velocities, every vx raised by push: the largest share
// of the drift in the kinetic energy, and U/N from t = 100 on.
double ThermostattedRun(float push, std::vector<double>* energies) {
  SetUpPeriodicHundred(1);
  SeedRandom(7);
  state.mdMode = true;
  state.timeStep = 0.01f;
  DrawVelocities();
  for (int i = 1; i <= state.atomCount; ++i) state.atomVel[i].x += push;
  double worst = 0;
  for (int k = 1; k <= 200000; ++k) {
    MolecularDynamicsStep();
    FoldIntoBox();
    if (k % 100 == 0) {
      worst = std::max(worst, DriftShare());
      if (energies && k >= 10000) energies->push_back(PotentialEnergy() / state.atomCount);
    }
  }
  return worst;
}

// The friction thermostat scales every velocity by one factor, so it would
// pump the motion of the whole cell, which nothing damps along a periodic
// axis: velocities are drawn without it and the thermostat keeps it out, and
// the run keeps the canonical potential energy of Monte Carlo.
TEST(Physics, ThermostatKeepsThePeriodicCellAtRest) {
  SetUpPeriodicHundred(1);
  SeedRandom(6);
  state.displacementMode = 3;
  state.adaptiveDisplacement = 0.3f;
  MonteCarloSweeps(1000);
  std::vector<double> mc;
  for (int k = 0; k < 10000; ++k) {
    MonteCarloSweeps(1);
    if (k % 5 == 0) mc.push_back(PotentialEnergy() / state.atomCount);
  }
  const Estimate monteCarlo = BlockEstimate(mc);

  SetUpPeriodicHundred(1);
  SeedRandom(7);
  DrawVelocities();
  EXPECT_LT(DriftShare(), 1e-12) << "drawn with a drift";
  std::vector<double> md;
  EXPECT_LT(ThermostattedRun(0, &md), 10.0 / state.atomCount);
  const Estimate dynamics = BlockEstimate(md);
  EXPECT_NEAR(dynamics.mean, monteCarlo.mean, 3.5 * std::hypot(monteCarlo.error, dynamics.error))
      << "MC " << monteCarlo.mean << " +- " << monteCarlo.error << ", MD " << dynamics.mean
      << " +- " << dynamics.error;
}

// A net momentum that came in some other way (share 1 %) is taken out too.
TEST(Physics, ThermostatTakesOutANetMomentum) {
  EXPECT_LT(ThermostattedRun(0.1f, nullptr), 10.0 / state.atomCount);
}

TEST(Physics, DemonTemperatureFollowsTheCanonicalStart) {
  const float temperature = 0.8f;
  SetUpLattice(2, 12, 1.5f, temperature);
  SeedRandom(4);
  state.displacementMode = 3;
  state.adaptiveDisplacement = 0.3f;
  MonteCarloSweeps(1500);
  // Start NVE from a configuration at the canonical mean energy: a small cell
  // started from a chance fluctuation would settle at another temperature.
  double meanEnergy = 0;
  for (int k = 0; k < 1000; ++k) {
    MonteCarloSweeps(1);
    meanEnergy += PotentialEnergy() / 1000;
  }
  for (int k = 0; k < 5000 && std::fabs(PotentialEnergy() - meanEnergy) > 0.2; ++k)
    MonteCarloSweeps(1);
  ASSERT_NEAR(PotentialEnergy(), meanEnergy, 0.2);
  state.displacementMode = 4;  // a fixed displacement keeps detailed balance exact
  state.nvtMode = false;
  state.demonEnergy = temperature;
  std::vector<double> demon;
  for (int k = 0; k < 6000; ++k) {
    StartBlock();
    MonteCarloSweep();
    FoldIntoBox();
    demon.push_back(state.blockAverage / state.atomCount);
  }
  const Estimate td = BlockEstimate(demon);
  // Finite-size effects of 64 atoms are a few per cent.
  EXPECT_NEAR(td.mean, temperature, std::max(3.5 * td.error, 0.06 * temperature))
      << td.mean << " +- " << td.error;
}

TEST(Physics, DiluteGasGivesTheIdealPressure) {
  SetUpCell(2, 100, {});
  state.atomCount = 20;
  SeedRandom(5);
  BuildInitialConfiguration(0);
  state.temperature = 1;
  state.displacementMode = 1;
  std::vector<double> p;
  MonteCarloSweeps(20000, &p);
  const Estimate pressure = BlockEstimate(p);
  const double ideal = 20 * 1.0 / (100.0 * 100.0);
  EXPECT_NEAR(pressure.mean, ideal, std::max(3.5 * pressure.error, 0.01 * ideal))
      << pressure.mean << " +- " << pressure.error;
}

}  // namespace
}  // namespace engine_test
