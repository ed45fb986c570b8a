// The observables log of partibox: the block results as the status panel
// shows them, one row per block.
#include "partibox/screens/log.h"

#include <string>

#include "partibox/engine/engine.h"
#include "partibox/engine/state.h"
#include "platform/log.h"
#include "platform/platform.h"

namespace partibox {

namespace {

// Writes the log: metadata lines that describe the run, then one row of results per block.
// StartLog comes first, since it sets the zero of the clock that LogBlock subtracts, and it
// records the starting parameters and walls through NoteParameters and NoteWalls. The key handling
// calls these two again after changes, so the metadata follows the run. Values are read from the
// engine's state at the time of the call.
double logStartSeconds = 0.0;

const char* MethodName() {
  return state.nvtMode ? (state.mdMode ? "NVT MD" : "NVT MC")
                       : (state.mdMode ? "NVE MD" : "NVE MC");
}

}  // namespace

// Twelve columns, in the order in which LogBlock adds its fields; a change in one needs the same
// change in the other.
const char* const kLogHeader = "seconds,method,T,Td_or_Tk,g,dr_or_dt,P,ar,N,L,steps,t";

void StartLog(uint64_t seed) {
  if (!platform::LogRowsWanted()) return;
  logStartSeconds = platform::LogClockSeconds();
  const SimulationState& s = state;
  using platform::FloatText;
  // D is logged as wallStrength divided by kPi, so a stored strength of 2 * kPi appears as 2.
  platform::AddLogMetadata("partibox seed " + std::to_string(seed) + ", initial condition " +
                           std::to_string(s.initialCondition) + ", boundary " +
                           std::to_string(s.boundaryCondition) + ", N " +
                           std::to_string(s.atomCount) + ", L " + FloatText(s.boxSize) + ", D " +
                           FloatText(static_cast<float>(double(s.wallStrength) / kPi)) +
                           ", sampling " + FloatText(s.samplingInterval) + " s, T " +
                           FloatText(s.temperature) + ", Tmax " + FloatText(s.maxTemperature) +
                           ", dt " + FloatText(s.timeStep) + ", dr " + FloatText(s.displacement));
  NoteParameters();
  NoteWalls();
  // A start from the configuration file: the file may change, so its atoms go here.
  if (s.initialCondition == kFromFile) {
    // Atom numbers run from 1 to atomCount, as in the engine's arrays.
    for (int i = 1; i <= s.atomCount; ++i) {
      platform::AddLogMetadata("atom " + std::to_string(i) + " " + FloatText(s.atomPos[i].x) + " " +
                               FloatText(s.atomPos[i].y));
    }
  }
}

void NoteParameters() {
  if (!platform::LogRowsWanted()) return;
  const SimulationState& s = state;
  using platform::FloatText;
  platform::AddLogMetadata("displacement mode " + std::to_string(s.displacementMode) +
                           ", target acceptance " + FloatText(s.targetAcceptance) +
                           ", automatic time step " + (s.autoTimeStep ? "on" : "off") +
                           ", thermostat time " + FloatText(s.thermostatTime) +
                           ", neighbour range squared " + FloatText(s.neighbourRange2));
}

// Names only the walls that exist. A slit pore gives, for example, "walls: Y repulsive, y
// attractive", while hard walls on all sides put the x and X entries in front.
void NoteWalls() {
  if (!platform::LogRowsWanted()) return;
  const SimulationState& s = state;
  if (s.boundaryCondition == kPeriodic) {
    platform::AddLogMetadata("walls: none (periodic)");
    return;
  }
  auto kind = [](int wall) {
    return state.wallTable[wall].potential == AttractiveWallPotential ? "attractive" : "repulsive";
  };
  // By the keys that switch them: x and X the low and high x walls, Y and y the low and high y
  // walls.
  std::string text = "walls:";
  if (s.boundaryCondition == kHardWalls)
    text += std::string(" x ") + kind(kXLowWall) + ", X " + kind(kXHighWall) + ",";
  text += std::string(" Y ") + kind(kYLowWall) + ", y " + kind(kYHighWall);
  platform::AddLogMetadata(text);
}

// Adds a field for each column in each method, empty where the quantity does not apply, so the
// columns stay aligned when the method changes in mid-run.
void LogBlock() {
  if (!platform::LogMeasurementDue()) return;
  const SimulationState& s = state;
  platform::LogRow row;
  platform::AddReal(row, platform::LogClockSeconds() - logStartSeconds, 9);
  platform::AddText(row, MethodName());
  platform::AddFloat(row, s.temperature);
  // blockAverage holds Tk in dynamics and Td in NVE Monte Carlo; the method column tells which.
  if (s.mdMode || !s.nvtMode) {
    platform::AddFloat(row, s.blockAverage);
  } else {
    platform::AddEmpty(row);  // no demon in NVT Monte Carlo
  }
  platform::AddFloat(row, s.gravity);
  // One column serves both step sizes: the time step in dynamics, the displacement in Monte Carlo.
  platform::AddFloat(row, s.mdMode ? s.timeStep : s.displacement);
  if (s.pressureOn) {
    platform::AddFloat(row, s.pressure);
  } else {
    platform::AddEmpty(row);  // not measured while switched off
  }
  if (s.mdMode) {
    platform::AddEmpty(row);  // no trial moves in dynamics
  } else {
    platform::AddFloat(row, s.acceptanceRatio);
  }
  platform::AddInteger(row, s.atomCount);
  platform::AddFloat(row, s.boxSize);
  // Steps and time belong to dynamics, so a Monte Carlo row ends with two empty fields.
  if (s.mdMode) {
    platform::AddInteger(row, s.dynamicsSteps);
    platform::AddReal(row, s.dynamicsTime, 12);
  } else {
    platform::AddEmpty(row);
    platform::AddEmpty(row);
  }
  platform::WriteLogRow(row);
}

}  // namespace partibox
