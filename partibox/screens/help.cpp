// The help screen: symbols of the status panel and the hot keys, drawn in the
// cell while the panel stays visible.
#include "partibox/screens/screens.h"
#include "platform/platform.h"
#include "promptio/services.h"

namespace partibox {

namespace {

// Fills the cell with the help text, waits for a key and then restores the normal picture.
// ShowHelp goes through two tables, symbols first and hot keys second, and passes each line to
// ShowHelpLine, which uses view.panelY as a cursor moving down. Hot key lines are filtered by the
// boundary condition in the same way as the legend. Redraw at the end sets panelY anew, so the
// borrowed cursor does no harm to the panel.
constexpr int kHelpLineSpacing = 13;  // pixels
constexpr int kHelpSectionGap = 8;    // extra pixels before a heading

constexpr const char* kSymbolLines[] = {
    "NVE MC  Creutz Monte Carlo (microcanonical ensemble)",
    "NVT MC  Metropolis Monte Carlo (canonical ensemble)",
    "NVE MD  microcanonical molecular dynamics",
    "NVT MD  molecular dynamics with friction thermostat",
    "T       temperature (as parameter of NVT ensembles)",
    "Tk      temperature calculated in MD from kinetic energy",
    "Td      temperature calculated in NVE MC from averaged",
    "        daemon's energy",
    "dr      max MC displacement",
    "dt      MD timestep",
    "P       virial pressure",
    "ar      acceptance ratio of MC displacements",
};

constexpr uint8_t kAllConditions = 0b111;
// Bit b of the mask shows a line for boundary condition b. The line about attractive walls carries
// 0b011 because it continues both the x X y Y line and the y Y line, of which just one appears at
// a time.
constexpr HotKeyLine kHotKeyLines[] = {
    {"q       quiet mode (no showing)", kAllConditions},
    {"m       toggle between Monte Carlo and molecular dynamics", kAllConditions},
    {"e       toggle between NVE and NVT ensembles", kAllConditions},
    {"t T - + decrease/increase temperature (NVT only)", kAllConditions},
    {"g G     decrease/increase gravity (negative=down)", kAllConditions},
    {"x X y Y toggle between repulsive (red)", 0b001},
    {"y Y     toggle between repulsive (red)", 0b010},
    {"        and attractive (white) walls", 0b011},
    {"d D     MC: change displacement; red=automatic adjustment", kAllConditions},
    {"        MD: toggle fixed timestep/automatic adjustment (red)", kAllConditions},
    {"c C     cycle between different colors of atom trajectories", kAllConditions},
    {"s S     decrease/increase atom size on screen", kAllConditions},
    {"        (potential parameters do not change)", kAllConditions},
    {"l L     decrease/increase box size", kAllConditions},
    {"        the configuration is rescaled in the same ratio", kAllConditions},
    {"o       restore the original box", kAllConditions},
    {"p       toggle virial pressure calculation", kAllConditions},
    {"n       count neighbors of atoms", kAllConditions},
    {"cursors move the whole configuration", kAllConditions},
    {"SPACE   freeze (pause), continue by any key", kAllConditions},
    {"r       redraw screen", kAllConditions},
    {"=       set more parameters", kAllConditions},
    {"Esc     exit", kAllConditions},
};

}  // namespace

std::span<const HotKeyLine> HotKeyLines() { return kHotKeyLines; }

// The cursor advances even in quiet mode, where no text is drawn.
void ShowHelpLine(const char* text) {
  if (!view.quietMode) promptio::OutTextXY(3, view.panelY, text);
  view.panelY = static_cast<int16_t>(view.panelY + kHelpLineSpacing);
}

void ShowHelp() {
  if (!view.quietMode) {
    // Clears just the current viewport. ShowStatus leaves the cell selected, which is why the
    // panel stays visible.
    promptio::ClearViewPort();
    view.panelY = 2;
    promptio::SetTextStyle(promptio::DefaultFont, promptio::HorizDir, 1);
    promptio::SetColor(10);
    ShowHelpLine("SYMBOLS");
    promptio::SetColor(15);
    for (const char* line : kSymbolLines) ShowHelpLine(line);

    // Adds to the line spacing: from a start at 2, the heading and 12 symbol lines bring the
    // cursor to 171, so the next heading stands at 179.
    view.panelY = static_cast<int16_t>(view.panelY + kHelpSectionGap);
    promptio::SetColor(10);
    ShowHelpLine("HOTKEYS");
    promptio::SetColor(15);
    // A condition above kPeriodic falls back to bit 0, as in Redraw.
    const uint8_t bit = static_cast<uint8_t>(
        1u << (state.boundaryCondition <= kPeriodic ? state.boundaryCondition : 0));
    for (const HotKeyLine& line : kHotKeyLines)
      if (line.shownFor & bit) ShowHelpLine(line.text);

    view.panelY = static_cast<int16_t>(view.panelY + kHelpSectionGap);
    promptio::SetColor(13);
    ShowHelpLine("...press any key");
  }
  // Waits in quiet mode too, although nothing was drawn.
  if (WaitForKey() == platform::kKeyEscape) ExitProgram();
  Redraw();
}

}  // namespace partibox
