// Physics with fixed seeds: energy conservation, ensemble agreement, the demon
// temperature and the ideal-gas limit. Each run takes well under a few seconds.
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

// Velocities with variance T per component, the way the m key draws them.
void DrawVelocities(double temperature) {
  const double scale = std::sqrt(2 * temperature);
  auto component = [scale] {
    return static_cast<float>(
        (Random01() - Random01() + Random01() - Random01() + Random01() - Random01()) * scale);
  };
  for (int i = 1; i <= state.atomCount; ++i) {
    state.atomVel[i].x = component();
    state.atomVel[i].y = component();
  }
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
  DrawVelocities(0.5);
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
  DrawVelocities(temperature);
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
