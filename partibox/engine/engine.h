// The simulation engine of partibox: interaction laws, Monte Carlo, molecular
// dynamics, initial configurations, the fold into the cell and the pressure.
#pragma once

#include "partibox/engine/state.h"

namespace partibox {

// Uniform random real on [0, 1) from the program's one generator.
double Random01();
// Seeds the generator (the start-up seeds it from the time of day).
void SeedRandom(uint64_t seed);

// Sets clockTime from the time of day, in seconds.
void ReadClock();

// Interaction laws of one real (squared distance s or wall distance d).
float PairPotential(float s);
float PairForceFactor(float s);
float RepulsiveWallPotential(float d);
float RepulsiveWallForce(float d);
float AttractiveWallPotential(float d);
float AttractiveWallForce(float d);
float MinImageSquare(float dx);

// One trial move for every atom (Metropolis in NVT, Creutz demon in NVE).
void MonteCarloSweep();
// One molecular-dynamics step (plain or thermostatted).
void MolecularDynamicsStep();
// The failure panel: continue, NVT Monte Carlo, parameter menu or exit.
void ReportFailure(bool tooLongStep);
// Places the atoms of an initial condition 0..6 and sets their temperature.
void BuildInitialConfiguration(int initialCondition);
// Brings every atom back into the cell; a lost atom goes to the failure panel.
void FoldIntoBox();
// Virial pressure of the present configuration into state.pressure.
void VirialPressure();

}  // namespace partibox
