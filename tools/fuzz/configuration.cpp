// Fuzz target: partibox's configuration file reader, and writing back what it read.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "partibox/engine/state.h"
#include "partibox/screens/screens.h"

namespace {

bool Sane() {
  const partibox::SimulationState& s = partibox::state;
  if (s.atomCount < 1 || s.atomCount > partibox::maxAtoms || s.boundaryCondition > 2) return false;
  if (!(s.boxSize > 0.0f) || !std::isfinite(s.boxSize)) return false;
  const float reals[] = {s.temperature, s.timeStep, s.maxTemperature, s.adaptiveDisplacement, s.wallStrength};
  for (float r : reals)
    if (!std::isfinite(r)) return false;
  for (int i = 1; i <= s.atomCount; ++i)
    if (!std::isfinite(s.atomPos[i].x) || !std::isfinite(s.atomPos[i].y)) return false;
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  partibox::state = partibox::SimulationState{};
  const std::string text(reinterpret_cast<const char*>(data), size);
  std::string error;
  if (!partibox::ParseConfiguration("fuzz", text, &error)) {
    if (error.empty()) std::abort();  // a refusal always says why
    return 0;
  }
  if (!Sane()) std::abort();
  // What was read is written back readable (box sides too small to print aside).
  if (partibox::state.boxSize >= 1e-4f) {
    const int count = partibox::state.atomCount, bc = partibox::state.boundaryCondition;
    const std::string again = partibox::FormatConfiguration();
    if (!partibox::ParseConfiguration("fuzz", again, &error)) std::abort();
    if (partibox::state.atomCount != count || partibox::state.boundaryCondition != bc) std::abort();
  }
  return 0;
}
