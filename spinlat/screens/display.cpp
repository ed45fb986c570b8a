// Lattice picture, status panel, key legend and the command keys.
#include <cmath>
#include <cstring>
#include <cstdio>

#include "promptio/promptio.h"
#include "promptio/services.h"
#include "spinlat/engine/lattice.h"

namespace spinlat {

void DrawLattice() {
  const int edge = state.edge;
  for (int x = -state.fixedColumns; x <= edge - 1 + state.fixedColumns; ++x) {
    for (int y = -state.fixedRows; y <= edge - 1 + state.fixedRows; ++y) DrawSpin(x, y, Spin(x, y));
  }
}

void LegendEntry(const char* keyText, const char* explanation) {
  promptio::SetColor(kLegendKeyColour);
  promptio::OutTextXY(state.legendX, state.legendY, keyText);
  promptio::SetColor(kLegendTextColour);
  promptio::OutTextXY(state.legendX, state.legendY + 12, explanation);
  state.legendY = static_cast<int16_t>(state.legendY + kLegendSpacing);
}

namespace {

void ComputeGeometry() {
  promptio::GetAspectRatio(state.aspectX, state.aspectY);
  if (state.aspectX == 0 || state.aspectY == 0) state.aspectX = state.aspectY = 1;  // square pixels
  const int edge = state.edge;
  state.cellHeight = static_cast<float>(static_cast<long double>(promptio::GetMaxY()) / (edge + 2));
  state.cellWidth = static_cast<float>(static_cast<long double>(state.aspectY) * state.cellHeight /
                                       state.aspectX);
  state.barWidth = static_cast<int16_t>(std::trunc(state.cellWidth));
  state.barHeight = static_cast<int16_t>(std::trunc(state.cellHeight));
  for (int i = 0; i <= edge + 1; ++i) {
    state.cellLeft[i] = static_cast<int16_t>(std::lround(static_cast<double>(i) * state.cellWidth));
    state.cellTop[i] = static_cast<int16_t>(std::lround(static_cast<double>(i) * state.cellHeight));
  }
}

void DrawStatus() {
  const int panelX = promptio::GetMaxX() * 10 / 13;
  promptio::SetColor(kStatusColour);
  promptio::SetTextStyle(promptio::DefaultFont, promptio::HorizDir, 2);
  promptio::SetFillStyle(promptio::SolidFill, 0);
  promptio::Bar(panelX, 0, promptio::GetMaxX(), kStatusBottom);
  // Characters of a value after its two-character label, up to the screen's edge.
  const int room = (promptio::GetMaxX() + 1 - panelX) / kStatusCharWidth - 2;
  char text[400] = "T=";
  promptio::FormatPanelNumber(text + 2, sizeof text - 2, static_cast<double>(state.temperature), 3, room);
  promptio::OutTextXY(panelX, 1, text);
  text[0] = 'h';
  promptio::FormatPanelNumber(text + 2, sizeof text - 2, static_cast<double>(state.field), 2, room);
  promptio::OutTextXY(panelX, 33, text);
}

void DrawLegend() {
  state.legendX = static_cast<int16_t>(promptio::GetMaxX() * 10 / 13);
  state.legendY = kLegendTop;
  promptio::SetTextStyle(promptio::DefaultFont, promptio::HorizDir, 1);
  const bool periodic = state.boundaryCode == kPeriodic;
  LegendEntry("t T - +", "change temperature");
  LegendEntry("h H", "change magn. field");
  LegendEntry("c", "critical point");
  if (periodic) {
    LegendEntry("r", "renorm. group 3*3");
    LegendEntry("R", "expand 1->3*3");
  } else {
    LegendEntry("i", "invert boundary c.");
  }
  LegendEntry("f", "flip all spins");
  LegendEntry("s", "flip seed (small)");
  LegendEntry("S", "flip seed (large)");
  LegendEntry("SPACE", "freeze/go");
  LegendEntry("ESC", "exit");
}

// Space holds everything until the next key; Esc then ends the program.
void Freeze() {
  if (promptio::ReadKey() == 27) ExitProgram();
}

}  // namespace

void ApplyParameters() {
  state.lastIndex = static_cast<int16_t>(state.edge - 1);
  FollowEdgePace();  // r and R change the edge
  ComputeGeometry();
  state.fixedColumns = state.boundaryCode == kWalls ? 1 : 0;
  state.fixedRows = state.boundaryCode == kPeriodic ? 0 : 1;
  BuildAcceptance();
  DrawStatus();
  DrawLegend();
}

void HandleKey(char key) {
  const long double t = state.temperature;
  const long double h = state.field;
  switch (key) {
    case '+':
    case 'T':
      if (t < kMaxTemperature) state.temperature = static_cast<float>(t * kTemperatureFactor);
      break;
    case '-':
    case 't':
      if (t > kMinTemperature) state.temperature = static_cast<float>(t / kTemperatureFactor);
      break;
    case 'h':
      if (h > -kFieldKeyLimit) state.field = static_cast<float>(h - kFieldStep);
      break;
    case 'H':
      if (h < kFieldKeyLimit) state.field = static_cast<float>(h + kFieldStep);
      break;
    case 'c':
    case 'C':
      state.temperature = kCriticalTemperature;
      state.field = 0.0f;
      break;
    case 'i':
    case 'I':
      InvertBoundary();
      break;
    case ' ':
      Freeze();
      break;
    case 'S':
      FlipSeed(true);
      break;
    case 's':
      FlipSeed(false);
      break;
    case 'f':
      FlipAllSpins();
      break;
    case 'r':
      Renormalise();
      break;
    case 'R':
      Expand();
      break;
    case 27:
      ExitProgram();
    default:
      break;
  }
  if (std::fabs(static_cast<long double>(state.field)) < kFieldSnap) state.field = 0.0f;
  ApplyParameters();
  RecountSums();  // flips, seeds, inversion and renormalisation change the lattice wholesale
  if (key != 0 && std::strchr("fsSirR", key) != nullptr) NoteLatticeKey(key);
}

}  // namespace spinlat
