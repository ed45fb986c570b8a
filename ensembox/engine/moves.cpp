// Which moves one draw runs, the hooks the moves show through, and a run
// restarted from box 1.
#include <cstring>

#include "ensembox/engine/energy_scan.h"
#include "ensembox/engine/engine.h"

namespace ensembox {
namespace {
const MoveHooks* moveHooks = nullptr;
}

void SetMoveHooks(const MoveHooks* hooks) { moveHooks = hooks; }
const MoveHooks* MoveHooksInUse() { return moveHooks; }

MoveSelection SelectMoves(double u) {
  const bool oneBox = ensemble.boxCount == 1;
  MoveSelection s;
  s.volume = u < 0.05 && !(oneBox && ensemble.betaPressure == 0.0f);
  s.displacement = u >= 0.01 && u < 0.2;
  s.transfer = u >= 0.2 && u < 0.95 && !(oneBox && ensemble.betaMu == 0.0f);
  s.sample = u >= 0.95;
  return s;
}

void RestartEnsemble() {
  const int n = ensemble.particleCount[0];
  ensemble.particleCount[1] = static_cast<int16_t>(n);
  ensemble.halfSide[1] = ensemble.halfSide[0];
  std::memcpy(ensemble.position[1], ensemble.position[0], sizeof(float) * 2 * n);
  ResetAverages();
  RecountEnergy();
}

}  // namespace ensembox
