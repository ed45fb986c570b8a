// The state record itself and its start values.
#include "ensembox/engine/state.h"

#include <cstring>

#include "ensembox/engine/energy_scan.h"

namespace ensembox {

// Holds the one record that the moves and the screens read and write directly. Before ResetState
// runs, boxCount is 0, so loops over the boxes do nothing.
EnsembleState ensemble;

void ResetState() {
  std::memset(&ensemble, 0, sizeof ensemble);
  ForgetKeptPositions();  // the boxes are written afresh behind the moves' backs
  ensemble.maxDisplacement = 1.0f;
  ensemble.maxAreaChange = 50.0f;
  ensemble.betaPressure = 0.0f;
  ensemble.betaEpsilon = 0.0f;
  ensemble.betaMu = 0.0f;
  ensemble.wellRange = 2.0f;
  ensemble.boxCount = 1;
  ensemble.potentialKind = kSquareWell;
  ensemble.displayMode = kParticleView;
}

const char* EnsembleName() {
  // The order decides: two boxes win over both parameters, and a nonzero betaPressure wins over
  // betaMu.
  if (ensemble.boxCount == 2) return "Gibbs";
  if (ensemble.betaPressure != 0.0f) return "NPT";
  if (ensemble.betaMu != 0.0f) return "muVT";
  return "NVT";
}

}  // namespace ensembox
