// Placeholders, removed one by one as the engine lands.
#include <cstdlib>

#include "partibox/engine/engine.h"

namespace partibox {

// Empty bodies and constant results let callers link and run without physics: the laws all give
// zero and no routine changes the state. The constant 0.5 becomes a step of 2 * 0.5 - 1 = 0.
double Random01() { return 0.5; }
void SeedRandom(uint64_t) {}
void ReadClock() {}
float PairPotential(float) { return 0; }
float PairForceFactor(float) { return 0; }
float RepulsiveWallPotential(float) { return 0; }
float RepulsiveWallForce(float) { return 0; }
float AttractiveWallPotential(float) { return 0; }
float AttractiveWallForce(float) { return 0; }
float MinImageSquare(float) { return 0; }
void MonteCarloSweep() {}
void MolecularDynamicsStep() {}
void ReportFailure(bool) {}
void BuildInitialConfiguration(int) {}
void FoldIntoBox() {}
void VirialPressure() {}
SimulationState state;

}  // namespace partibox
