// The observables log of partibox: the block results as the status panel
// shows them, one row per block.
#include "partibox/screens/log.h"

#include <string>

#include "partibox/engine/state.h"
#include "platform/log.h"
#include "platform/platform.h"

namespace partibox {

namespace {

constexpr double pi = 3.14159265358979323846;
double logStartSeconds = 0.0;

const char* MethodName() {
  return state.nvtMode ? (state.mdMode ? "NVT MD" : "NVT MC") : (state.mdMode ? "NVE MD" : "NVE MC");
}

}  // namespace

void StartLog(uint64_t seed) {
  if (!platform::LogIsOpen()) return;
  logStartSeconds = platform::MonotonicSeconds();
  const SimulationState& s = state;
  using platform::FloatText;
  const std::string line =
      "# partibox seed " + std::to_string(seed) + ", initial condition " + std::to_string(s.initialCondition) +
      ", boundary " + std::to_string(s.boundaryCondition) + ", N " + std::to_string(s.atomCount) + ", L " +
      FloatText(s.boxSize) + ", D " + FloatText(static_cast<float>(double(s.wallStrength) / pi)) + ", sampling " +
      FloatText(s.samplingInterval) + " s, T " + FloatText(s.temperature) + ", Tmax " + FloatText(s.maxTemperature) +
      ", dt " + FloatText(s.timeStep) + ", dr " + FloatText(s.displacement);
  platform::WriteLogLine(line);
  platform::WriteLogLine("seconds,method,T,Td_or_Tk,g,dr_or_dt,P,ar,N,L");
}

void LogBlock() {
  if (!platform::LogIsOpen()) return;
  const SimulationState& s = state;
  platform::LogRow row;
  platform::AddReal(row, platform::MonotonicSeconds() - logStartSeconds, 9);
  platform::AddText(row, MethodName());
  platform::AddFloat(row, s.temperature);
  platform::AddFloat(row, s.blockAverage);
  platform::AddFloat(row, s.gravity);
  platform::AddFloat(row, s.mdMode ? s.timeStep : s.displacement);
  if (s.pressureOn) {
    platform::AddFloat(row, s.pressure);
  } else {
    platform::AddEmpty(row);  // not measured while switched off
  }
  platform::AddFloat(row, s.acceptanceRatio);
  platform::AddInteger(row, s.atomCount);
  platform::AddFloat(row, s.boxSize);
  platform::WriteLogRow(row);
}

}  // namespace partibox
