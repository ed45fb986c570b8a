// The screens and commands of partibox: display, hot keys, help, parameter
// menu, configuration file and exit, configuration moves.
#pragma once

#include <span>
#include <string>

#include "partibox/engine/state.h"
#include "partibox/screens/view.h"

namespace partibox {

// ---- the pace ----
// The program's own pace for Monte Carlo, as a level of polls per frame (one
// poll per sweep): 2^0 gives 60 sweeps a second.
constexpr int kMonteCarloPace = 0;
// Sets the program's own pace to that of the method (Monte Carlo or dynamics);
// a pace fixed by the command line or a chord stays.
void FollowMethodPace();

// ---- display ----
// The cell interior (clipped) becomes the current viewport.
void SetCellViewport();
// The whole screen (unclipped) becomes the current viewport.
void SetFullViewport();
// screenPos of every atom from its position.
void ComputePixelPositions();
// Nearest pixel (halves away from zero), clamped to 16 bits; NaN lands far off screen.
int16_t ToPixel(double v);
// Redraws atom i at its new position by the trail rule (old circle in the
// trail colour when trails are on, new circle white): the engine's move handler.
void RedrawMovedAtom(int i);
// Quiet mode on or off: nothing drawn, and no move handler while nothing is.
void SetQuietMode(bool quiet);
// A white circle at every atom's screenPos.
void DrawAtoms();
// The four sides of the cell, coloured by wall kind (dotted where periodic).
void DrawWalls();
// One status row: label and value at row top row * 19 in the panel.
void ShowValue(const char* label, double value, int colour, int row);
// Text of a status value: "0.0", 4 decimals below 0.01, else 3; the exponent
// form where the whole part needs more than room characters, "--" if not finite.
std::string StatusValueText(double value, int room);
// One entry of the key legend: the keys as the panel writes them and what they do.
struct LegendEntry {
  const char* keys;
  const char* meaning;
  uint8_t shownFor;  // bit b set: shown with boundary condition b
};
// Entries that fit between the legend's top, 342 pixels above the bottom row,
// and the bottom of the screen, 25 pixels apart.
constexpr int kLegendCapacity = 14;
// The key legend in its order on the panel: the one table of the keys it names.
std::span<const LegendEntry> Legend();
// One key-legend entry at panelY; panelY moves on by 25.
void ShowLegendEntry(const char* keys, const char* meaning);
// Adds step to gravity (not with periodic sides) and shows its row.
void ChangeGravity(double step);
// Clamps the temperature, follows the automatic dt/dr and shows the status rows.
void ShowStatus(bool withMeasurements);
// Clears the screen and draws cell, legend, status and atoms again.
void Redraw();

// ---- commands ----
// Runs the command of every waiting key; returns at once when none waits.
void HandleKeys();
// Waits for one key; an extended key is taken whole and returned as 0.
int WaitForKey();
// The symbols and hot-key text in the cell; waits for a key.
void ShowHelp();
void ShowHelpLine(const char* text);
// One line of the help's hot keys: the keys in its first 8 columns, then what they do.
struct HotKeyLine {
  const char* text;
  uint8_t shownFor;  // bit b set: shown with boundary condition b
};
std::span<const HotKeyLine> HotKeyLines();
// Text-screen questions for the parameters without a hot key.
void ParameterMenu();
// The red failure panel (text lines in quiet mode); waits for Enter, c, = or Esc.
void ShowFailurePanel(bool tooLongStep);

// ---- exit path and configuration file ----
// Name of the configuration file, in the current directory.
constexpr const char* kConfigurationFileName = "partibox.dup";
// Closes graphics, offers to save the configuration, ends the program (code 0).
[[noreturn]] void ExitProgram();
// Start-up with initial condition 6: the state from the configuration file;
// a missing or malformed file ends the program with a message.
void ReadConfiguration();
// The exit's save: the configuration file written, or the program ended with
// the reason (code 1).
void SaveConfiguration();
// Text of the configuration file for the present state (CRLF line ends).
std::string FormatConfiguration();
// Writes the configuration file atomically (temporary file, then rename);
// false with the reason in *error, the old file untouched.
bool WriteConfiguration(const char* path, std::string* error);
// Reads a configuration file into the state; false with the reason in *error
// (state may be partly changed then).
bool LoadConfiguration(const char* path, std::string* error);
// Removes the temporary files that saves killed midway left beside path
// (their writer gone, a minute old, ours).
void RemoveStaleTemporaries(const char* path);
// Reads configuration text (called name in messages) into the state; false
// with the reason in *error, the state untouched then.
bool ParseConfiguration(const std::string& name, const std::string& text, std::string* error);

// ---- configuration moves and measurements ----
// The pixels of every atom from its position and the screen drawn again,
// after a shift of the configuration or a new box.
void ShowMovedConfiguration();
// Each atom's neighbour count as a coloured digit; waits for a key.
void CountNeighbours();
// Switches the virial pressure on and off; greys the value when off.
void TogglePressure();

// Colour of each neighbour count 0..9, then 10 or more.
constexpr int kNeighbourColours[11] = {0, 1, 5, 6, 4, 2, 15, 9, 13, 11, 7};

}  // namespace partibox
