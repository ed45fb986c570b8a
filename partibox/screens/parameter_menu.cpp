// The parameter menu: text-screen questions for the parameters that have no
// hot key; which ones depends on the method running.
#include <cmath>

#include "partibox/screens/screens.h"
#include "promptio/promptio.h"
#include "promptio/services.h"

namespace partibox {

namespace {

// An answer beyond the range of a single would be stored as infinity: asked again.
void Ask(const char* prompt, float& field) {
  long double answer;
  do {
    answer = promptio::ReadReal(prompt, field);
  } while (!std::isfinite(static_cast<float>(answer)));
  field = static_cast<float>(answer);
}

}  // namespace

void ParameterMenu() {
  // In quiet mode the questions go to the text screen already showing.
  if (!view.quietMode) promptio::RestoreCrtMode();
  if (state.mdMode) {
    Ask("integration time step dt", state.timeStep);
    Ask("max NVT temperature", state.maxTemperature);
    Ask("time constant for MD friction thermostat", state.thermostatTime);
  } else {
    Ask("acceptance ratio for automatic MC displacement", state.targetAcceptance);
    Ask("MC displacement (for auto)", state.adaptiveDisplacement);
  }
  long double range;
  do {
    range = promptio::ReadReal("range for counting neighbors (FUNCTION `n')",
                               std::sqrt(static_cast<long double>(state.neighbourRange2)));
  } while (!std::isfinite(static_cast<float>(range * range)));
  state.neighbourRange2 = static_cast<float>(range * range);
  if (!view.quietMode) {
    promptio::SetGraphMode(promptio::GetGraphMode());
    Redraw();
  }
}

}  // namespace partibox
