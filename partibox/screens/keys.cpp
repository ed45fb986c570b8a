// The hot keys of the running program and quiet mode.
#include <algorithm>
#include <cmath>

#include "partibox/engine/engine.h"
#include "partibox/screens/log.h"
#include "partibox/screens/screens.h"
#include "platform/platform.h"
#include "promptio/services.h"

namespace partibox {

namespace {

// Reads waiting keys and turns them into changes of the simulation or the view. HandleKeys is the
// entry: in quiet mode a key only ends that mode or the program, otherwise cursor keys go to
// HandleCursorKey and the rest to RunCommand. Commands change state and view directly and redraw
// what they affect. The ShowStatus call after each key then applies the temperature limits,
// updates the panel and selects the cell viewport again, so commands may leave the full viewport
// behind.
constexpr double kTemperatureFactor = 1.1;
constexpr double kGravityStep = 0.01;
constexpr double kBoxFactor = 1.03;
constexpr double kShortShift = 0.1;  // length units, towards a wall
constexpr double kLongShift = 1.1;   // length units, along a periodic direction

// The cast keeps codes above 127 positive where char is signed.
int NextKey() { return static_cast<unsigned char>(promptio::ReadKey()); }

// Nothing is drawn in quiet mode, so there is nothing to pace: full speed
// until it ends.
void EnterQuietMode() {
  // Comes before CloseGraph, so the drawing functions are already off when graphics goes away.
  SetQuietMode(true);
  platform::HoldFullSpeed(true);
  promptio::CloseGraph();
  promptio::WriteLn("Hi, I'm now in a quiet mode, running but not showing off");
  promptio::WriteLn("You can e.g. put me in the background");
  promptio::WriteLn("... press any key to return to graphics, ESC to quit");
}

void LeaveQuietMode() {
  // Quiet mode has to end before Redraw, which would otherwise return without drawing.
  SetQuietMode(false);
  platform::HoldFullSpeed(false);
  promptio::InitGraph(view.graphDriver, view.graphMode, "");
  // The move handler was off during quiet mode, so the stored pixels are out of date.
  ComputePixelPositions();
  Redraw();
}

// m, M: Monte Carlo <-> molecular dynamics; MD starts from fresh velocities.
void ToggleMethod() {
  state.mdMode = !state.mdMode;
  FollowMethodPace();
  if (state.mdMode) {
    DrawVelocities();
  } else {
    // The demon starts again from the present temperature when Monte Carlo takes over.
    state.demonEnergy = state.temperature;
    DrawAtoms();
  }
}

void ToggleWall(int wall) {
  // Potential and force are replaced as a pair, so the two continue to describe the same kind of
  // wall.
  WallEntry& entry = state.wallTable[wall];
  if (entry.potential == AttractiveWallPotential)
    entry = {RepulsiveWallPotential, RepulsiveWallForce};
  else
    entry = {AttractiveWallPotential, AttractiveWallForce};
  DrawWalls();
  NoteWalls();
}

// In dynamics the direction does not matter, as there are just two settings to switch between. In
// Monte Carlo the mode steps through the range from kHalfStep to kFrozenStep and wraps at both
// ends.
void StepDisplacementMode(int direction) {
  if (state.mdMode) {
    state.autoTimeStep = !state.autoTimeStep;
    NoteParameters();
    return;
  }
  if (direction > 0)
    state.displacementMode =
        state.displacementMode >= kFrozenStep ? kHalfStep : state.displacementMode + 1;
  else
    state.displacementMode =
        state.displacementMode == kHalfStep ? kFrozenStep : state.displacementMode - 1;
}

// c: white -> black -> blue -> white; C the other way; other colours stay.
void CycleTrailColour(bool forwards) {
  int16_t& c = view.trailColour;
  if (forwards)
    c = c == 15 ? 0 : c == 0 ? 1 : c == 1 ? 15 : c;
  else
    c = c == 15 ? 1 : c == 1 ? 0 : c == 0 ? 15 : c;
}

// Has no effect in NVE. The limits on T are not checked here but in the ShowStatus call that
// follows the key.
void ScaleTemperature(double factor) {
  if (state.nvtMode) state.temperature = static_cast<float>(double(state.temperature) * factor);
}

void HandleCursorKey(int scan) {
  const int bc = state.boundaryCondition;
  const double vertical = bc == kPeriodic ? kLongShift : kShortShift;
  // Left and right are periodic in a slit pore as well, so they take the long step there; up and
  // down take it only under fully periodic conditions.
  const double horizontal = bc >= kSlitPore ? kLongShift : kShortShift;
  switch (scan) {
    case platform::scan::kUp:
      ShiftConfiguration(0.0, vertical);
      ShowMovedConfiguration();
      break;
    case platform::scan::kDown:
      ShiftConfiguration(0.0, -vertical);
      ShowMovedConfiguration();
      break;
    case platform::scan::kLeft:
      ShiftConfiguration(-horizontal, 0.0);
      ShowMovedConfiguration();
      break;
    case platform::scan::kRight:
      ShiftConfiguration(horizontal, 0.0);
      ShowMovedConfiguration();
      break;
    default:
      break;  // other extended keys are ignored
  }
}

void Pause() {
  if (WaitForKey() == platform::kKeyEscape) ExitProgram();
}

void RunCommand(int key) {
  switch (key) {
    case 'q':
      EnterQuietMode();
      break;
    case 'm':
    case 'M':
      ToggleMethod();
      break;
    case 'e':
    case 'E':
      state.nvtMode = !state.nvtMode;
      break;
    case 'T':
    case '+':
      ScaleTemperature(kTemperatureFactor);
      break;
    case 't':
    case '-':
      ScaleTemperature(1.0 / kTemperatureFactor);
      break;
    case 'G':
      ChangeGravity(kGravityStep);
      break;
    case 'g':
      ChangeGravity(-kGravityStep);
      break;
    case 'x':
      ToggleWall(kXLowWall);
      break;
    case 'X':
      ToggleWall(kXHighWall);
      break;
    // The cases are the other way round than for x: capital Y is the low wall and small y the high
    // one.
    case 'Y':
      ToggleWall(kYLowWall);
      break;
    case 'y':
      ToggleWall(kYHighWall);
      break;
    case 'd':
      StepDisplacementMode(+1);
      break;
    case 'D':
      StepDisplacementMode(-1);
      break;
    case 'c':
      CycleTrailColour(true);
      break;
    case 'C':
      CycleTrailColour(false);
      break;
    case 's':
      // Integer division shrinks the radius down to 0: 5, 4, 3, 2, 1, 0. Since 0 cannot grow by a
      // factor, S returns to the default radius.
      view.atomRadius = static_cast<int16_t>(view.atomRadius * 4 / 5);
      Redraw();
      break;
    case 'S':
      view.atomRadius = static_cast<int16_t>(view.defaultAtomRadius);
      Redraw();
      break;
    case 'l':
    case 'b':
      RescaleBox(double(state.boxSize) / kBoxFactor);
      ShowMovedConfiguration();
      break;
    case 'L':
    case 'B':
      RescaleBox(double(state.boxSize) * kBoxFactor);
      ShowMovedConfiguration();
      break;
    case 'o':
    case 'O':
      // Goes straight to the starting size, so rounding from many l and L steps does not add up.
      RescaleBox(state.startBoxSize);
      ShowMovedConfiguration();
      break;
    case 'p':
    case 'P':
      TogglePressure();
      break;
    case 'n':
    case 'N':
      CountNeighbours();
      break;
    case 'h':
    case 'H':
    case '?':
      ShowHelp();
      break;
    case '=':
      ParameterMenu();
      NoteParameters();
      break;
    case 'r':
    case 'R':
      Redraw();
      break;
    case ' ':
      Pause();
      break;
    case platform::kKeyEscape:
      ExitProgram();
    default:
      break;  // unknown keys are read and ignored
  }
}

}  // namespace

// Blocks until a key comes; an extended key is returned as 0.
int WaitForKey() {
  const int key = NextKey();
  // Take the scan code of an extended key too, so it cannot act as a command.
  if (key == 0) NextKey();
  return key;
}

// Returns at once when no key is waiting, and otherwise works through all that have queued up. In
// quiet mode it takes one key, which does not act as a command.
void HandleKeys() {
  if (view.quietMode) {
    if (!promptio::KeyPressed()) return;
    if (WaitForKey() == platform::kKeyEscape) ExitProgram();
    LeaveQuietMode();
    return;
  }
  while (promptio::KeyPressed()) {
    const int key = NextKey();
    if (key == 0)
      HandleCursorKey(NextKey());
    else
      RunCommand(key);
    ShowStatus(false);
  }
}

}  // namespace partibox
