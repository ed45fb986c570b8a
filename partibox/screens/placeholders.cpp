// Placeholders, removed one by one as the screens land.
#include <cstdlib>

#include "partibox/screens/screens.h"

namespace partibox {

void SetCellViewport() {}
void SetFullViewport() {}
void ComputePixelPositions() {}
void DrawAtoms() {}
void DrawWalls() {}
void ShowValue(const std::string&, double, int, int) {}
void ShowLegendEntry(const std::string&, const std::string&) {}
void ChangeGravity(double) {}
void ShowStatus(bool) {}
void Redraw() {}
// Returns without reading, so waiting keys stay in the queue.
void HandleKeys() {}
void ShowHelp() {}
void ShowHelpLine(const std::string&) {}
void ParameterMenu() {}
// Declared noreturn in screens.h, so unlike its neighbours it cannot have an empty body: callers
// such as the Escape case have no code to handle a return.
void ExitProgram() { std::exit(0); }
void ReadConfiguration() {}
void ShiftConfiguration(double, double) {}
void RescaleBox(double) {}
void CountNeighbours() {}

}  // namespace partibox
