// The simulation's record of partibox: parameters, modes, the atom arrays and
// the block results (what only the screens keep is in their view record).
#pragma once

#include <cstdint>

namespace partibox {

constexpr int kMaxAtoms = 1000;  // capacity of every atom array (indices 1..kMaxAtoms)

struct Vec2 {
  float x, y;
};

// A law of one real argument: a wall's distance, or a pair's squared distance.
using WallLaw = float (*)(float);
struct WallEntry {
  WallLaw potential;
  WallLaw force;
};
// Order of the walls in wallTable.
enum WallIndex { kXLowWall = 0, kYLowWall = 1, kXHighWall = 2, kYHighWall = 3 };
// The boundary codes, as the configuration file and the log store them.
enum BoundaryCode : uint8_t { kHardWalls = 0, kSlitPore = 1, kPeriodic = 2 };
// The initial conditions, as the start-up asks them and the log stores them.
enum InitialCode : uint8_t {
  kGas = 0,
  kLiquidDrop = 1,
  kIdealCrystal = 2,
  kEdgeDefect = 3,
  kVacancy = 4,
  kInterstitial = 5,
  kFromFile = 6,
};
// The Monte Carlo displacement modes: dr 0.5, 1, L/2, adapted to the
// acceptance target, or kept at the adapted value.
enum DisplacementCode : uint8_t {
  kHalfStep = 0,
  kUnitStep = 1,
  kHalfBoxStep = 2,
  kAdaptedStep = 3,
  kFrozenStep = 4,
};

struct SimulationState {
  // Parameters with built-in start values.
  int16_t atomCount = 64;
  float maxTemperature = 2.593743f;
  uint8_t initialCondition = kGas;
  float targetAcceptance = 0.3333333f;
  float thermostatTime = 1.0f;
  float neighbourRange2 = 2.25f;
  float timeStep = 0.01f;
  bool autoTimeStep = false;
  float adaptiveTimeStep = 0.01f;
  float pressure = 0.0f;

  // Set by the start-up and changed by commands.
  uint8_t boundaryCondition = kHardWalls;  // a BoundaryCode
  float boxSize = 0.0f;
  float halfBox = 0.0f;
  float startBoxSize = 0.0f;
  float temperature = 0.0f;
  float gravity = 0.0f;
  float wallStrength = 0.0f;  // pi times the wall density D
  WallEntry wallTable[4] = {};
  bool mdMode = false;
  bool nvtMode = false;
  uint8_t displacementMode = kHalfStep;  // a DisplacementCode
  float adaptiveDisplacement = 0.0f;
  float displacement = 0.0f;
  bool pressureOn = false;
  float samplingInterval = 0.0f;  // seconds
  int16_t stepsPerBlock = 1;
  float demonEnergy = 0.0f;

  // Atom arrays, indexed 1..atomCount (entry 0 unused).
  Vec2 atomPos[kMaxAtoms + 1] = {};
  Vec2 atomVel[kMaxAtoms + 1] = {};
  Vec2 atomForce[kMaxAtoms + 1] = {};

  // Working values of the engine.
  Vec2 movingPos = {};
  Vec2 trialPos = {};
  Vec2 randomStep = {};
  float energyChange = 0.0f;
  float kineticTemperature = 0.0f;
  float blockAverage = 0.0f;  // the block sum as a single, then the block mean
  // The block sum itself, in double: a single stops taking a demon energy of
  // 0.05 long before a block of 32767 sweeps ends.
  double blockSum = 0.0;
  uint32_t acceptedMoves = 0;
  float acceptanceRatio = 0.0f;
  int64_t dynamicsSteps = 0;  // molecular-dynamics steps since the start
  double dynamicsTime = 0.0;  // their simulated time, the sum of their time steps
  float clockTime = 0.0f;     // seconds of the day
  float blockStartTime = 0.0f;
};

// The one instance; Run() resets it to the start values above.
extern SimulationState state;

}  // namespace partibox
