// The screens and commands of partibox: display, hot keys, help, parameter
// menu, configuration file and exit, configuration moves.
#pragma once

#include <string>

#include "partibox/engine/state.h"

namespace partibox {

// Display.
void SetCellViewport();
void SetFullViewport();
void ComputePixelPositions();
void DrawAtoms();
void DrawWalls();
void ShowValue(const std::string& label, double value, int colour, int row);
void ShowLegendEntry(const std::string& keys, const std::string& meaning);
void ChangeGravity(double step);
void ShowStatus(bool withMeasurements);
void Redraw();

// Hot keys: runs the command of every waiting key; returns when none waits.
void HandleKeys();
void ShowHelp();
void ShowHelpLine(const std::string& text);
void ParameterMenu();

// Exit path and configuration file; ExitProgram does not return.
[[noreturn]] void ExitProgram();
void ReadConfiguration();

// Configuration moves and measurements.
void ShiftConfiguration(double dx, double dy);
void RescaleBox(double side);
void CountNeighbours();

}  // namespace partibox
