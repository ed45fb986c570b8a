// The observables log of partibox: the block results as the status panel
// shows them, one row per block.
#include "partibox/screens/log.h"

#include <cstdio>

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
  char line[320];
  std::snprintf(line, sizeof line,
                "# partibox seed %llu, initial condition %d, boundary %d, N %d, L %.9g, D %.9g, "
                "sampling %.9g s, T %.9g, Tmax %.9g, dt %.9g, dr %.9g",
                static_cast<unsigned long long>(seed), s.initialCondition, s.boundaryCondition,
                s.atomCount, double(s.boxSize), double(s.wallStrength) / pi, double(s.samplingInterval),
                double(s.temperature), double(s.maxTemperature), double(s.timeStep), double(s.displacement));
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
