// The hooks the moves show through, and a run restarted from box 1.
#include <cstring>

#include "ensembox/engine/energy_scan.h"
#include "ensembox/engine/engine.h"

namespace ensembox {

void SetMoveHooks(const MoveHooks* hooks) { moveHooksInUse = hooks; }

void RestartEnsemble() {
  const int n = ensemble.particleCount[0];
  ensemble.particleCount[1] = static_cast<int16_t>(n);
  ensemble.halfSide[1] = ensemble.halfSide[0];
  std::memcpy(ensemble.position[1], ensemble.position[0], sizeof(float) * 2 * n);
  ResetAverages();
  RecountEnergy();
}

}  // namespace ensembox
