// Commands on the configuration as a whole: its redraw after a shift or a
// new box, the neighbour counts shown, and the pressure switch.
#include <cmath>

#include "partibox/engine/engine.h"
#include "partibox/screens/screens.h"
#include "platform/platform.h"
#include "promptio/services.h"

namespace partibox {

void ShowMovedConfiguration() {
  ComputePixelPositions();
  Redraw();
}

void CountNeighbours() {
  if (!view.quietMode) {
    promptio::SetTextStyle(promptio::DefaultFont, promptio::HorizDir, 1);
    promptio::SetFillStyle(promptio::SolidFill, 0);
    for (int i = 1; i <= state.atomCount; ++i) {
      const int count = NeighbourCount(i);
      const int px = static_cast<int>(std::lround(double(state.atomPos[i].x) * view.scaleX)) - 4;
      const int py = static_cast<int>(std::lround(double(state.atomPos[i].y) * view.scaleY)) - 4;
      const char mark[2] = {count >= 10 ? ':' : static_cast<char>('0' + count), '\0'};
      promptio::SetColor(kNeighbourColours[count >= 10 ? 10 : count]);
      promptio::Bar(px, py, px + 8, py + 8);
      promptio::OutTextXY(px + 1, py + 1, mark);
    }
  }
  if (WaitForKey() == platform::kKeyEscape) ExitProgram();
  Redraw();
}

// Switching off leaves the last pressure on show in dark grey.
void TogglePressure() {
  state.pressureOn = !state.pressureOn;
  if (!state.pressureOn) {
    SetFullViewport();
    ShowValue(" P=", state.pressure, 8, 5);
  }
}

}  // namespace partibox
