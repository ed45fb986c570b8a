// The simulation engine of partibox: interaction laws, Monte Carlo, molecular
// dynamics, initial configurations, the fold into the cell, the pressure, and
// the hooks through which the program shows what the engine does.
#pragma once

#include "partibox/engine/state.h"

namespace partibox {

// pi to double precision: the wall laws take pi times the wall density D.
constexpr double kPi = 3.14159265358979323846;
// Longest block, in steps or sweeps.
constexpr int16_t kMaxStepsPerBlock = 32767;

// Uniform random real on [0, 1) from the program's one generator.
double Random01();
// Seeds the generator (the start-up seeds it from the time of day).
void SeedRandom(uint64_t seed);

// Empties the block sums (demon or kinetic energy, accepted moves).
void StartBlock();
// The block means of a block of the given steps: blockAverage per sample and
// acceptanceRatio, a sample being one atom in one step.
void FinishBlock(int32_t steps);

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
// The same sweep with the energy sums of groupSize (1..4) consecutive movers
// run side by side; every group size gives the same bits.
void MonteCarloSweepGrouped(int groupSize);
// The same sweep one mover after the other: the reference of the grouped one.
void MonteCarloSweepInOrder();
// One molecular-dynamics step (plain or thermostatted; the thermostat keeps
// the cell from drifting along its periodic axes).
void MolecularDynamicsStep();
// Threads for the MD forces: 0 lets the steps choose (the fastest count timed,
// no more than the cores the process may run on, one for a small gas), a
// positive count takes at most that many.
// Every count gives the same bits. The browser build has one thread only.
void SetDynamicsThreads(int threads);
// Threads the last MD step used.
int DynamicsThreadsUsed();
// Fresh MD velocities, variance T per component, without a drift of the whole
// cell along its periodic axes.
void DrawVelocities();
// Removes the mean velocity along every periodic axis (two atoms or more);
// keepVariance scales what is left by sqrt(N/(N-1)), so that drawn velocities
// keep the variance they were drawn with.
void RemoveDrift(bool keepVariance);
// What the program does when atom i has moved (its redraw, which the screens
// skip while nothing is shown); called for each accepted move and each moved
// atom of a step.
using MoveHandler = void (*)(int i);
// Installs the move handler; nullptr moves the atoms unshown.
void SetMoveHandler(MoveHandler handler);
// The installed move handler, read inline: a run without one (quiet mode)
// pays one test per move.
extern MoveHandler installedMoveHandler;
// Tells the installed move handler that atom i has moved.
inline void ReportMove(int i) {
  if (installedMoveHandler != nullptr) installedMoveHandler(i);
}
// What the program does on an engine failure (its failure panel); it may change
// modes and parameters or end the program before it returns.
using FailureHandler = void (*)(bool tooLongStep);
// Installs the failure handler; nullptr lets failures pass unshown.
void SetFailureHandler(FailureHandler handler);
// Reports a too long time step (true) or an atom out of the box or too large a
// force (false) to the installed handler.
void ReportFailure(bool tooLongStep);
// Places the atoms of an initial condition 0..6 and sets their temperature.
void BuildInitialConfiguration(int initialCondition);
// Brings every atom back into the cell; a lost atom goes to the failure panel.
void FoldIntoBox();
// v folded into [0, side) by its remainder: what every fold does with a
// coordinate more than a side away.
double FoldByRemainder(double v, double side);
// Virial pressure of the present configuration into state.pressure.
void VirialPressure();
// Moves every atom by dx right and dy up the screen, wrapping around the cell.
void ShiftConfiguration(double dx, double dy);
// New box side (bounded by the start side and density 3), atoms scaled with it.
void RescaleBox(double side);
// Number of atoms within the neighbour range of atom i (1-based).
int NeighbourCount(int i);

// Block length for the next block: the factor interval / (elapsed + 0.01 s)
// clamped to 0.5..2, rounded half to even, kept within 1..32767.
int16_t NextStepsPerBlock(int16_t steps, double samplingInterval, double elapsedSeconds);

}  // namespace partibox
