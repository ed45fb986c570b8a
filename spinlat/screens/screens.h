// The screens and commands of spinlat: the lattice picture, status panel and
// legend, the command keys, the start-up's boundary questions and the log rows.
#pragma once

#include <cstdint>
#include <span>

#include "platform/platform.h"
#include "promptio/services.h"
#include "spinlat/engine/lattice.h"
#include "spinlat/screens/view.h"

namespace spinlat {

constexpr int kPlusColour = 1;    // blue
constexpr int kMinusColour = 14;  // yellow
constexpr int kStatusColour = 15;
constexpr int kLegendKeyColour = 14;
constexpr int kLegendTextColour = 11;
constexpr int kLegendTop = 80;      // first legend row, pixels
constexpr int kLegendSpacing = 40;  // rows between legend entries
// Legend entries that fit from kLegendTop down to the screen's bottom: an entry
// is 20 pixels high (its keys, then what they do 12 pixels lower).
constexpr int kLegendCapacity = (platform::kScreenHeight - kLegendTop - 20) / kLegendSpacing + 1;
constexpr int kStatusBottom = 64;     // last row of the status panel
constexpr int kStatusCharWidth = 16;  // pixels of one status character (text size 2)

// ---- display ----
// One cell in the colour of value s.
inline void DrawSpin(int x, int y, int s) {
  promptio::SetFillStyle(promptio::SolidFill, s == 1 ? view.plusColour : view.minusColour);
  const int left = view.cellLeft[x + 1];
  const int top = view.cellTop[y + 1];
  promptio::Bar(left, top, left + view.barWidth, top + view.barHeight);
}
// The engine's changed cells drawn in their new colours (its showCells).
void DrawChangedCells(const int32_t* cells, int count);
// Interior and fixed ghost cells.
void DrawLattice();
// One legend entry at legendY; moves legendY down.
void LegendEntry(const char* keyText, const char* explanation);
// An entry of the key legend, shown with every boundary code or on one side of periodic.
struct LegendRow {
  enum Shown : uint8_t { always, periodicOnly, notPeriodic };
  const char* keys;
  const char* explanation;
  Shown shown;
};
// The key legend in its order on the screen: the one table of the keys it names.
std::span<const LegendRow> Legend();
// Derived values, pace and geometry for the current L; redraws panel and legend.
void ApplyParameters();
// The program's own pace level for an edge: about 10 sweeps a second.
int PaceForEdge(int edge);
// Sets the program's own pace from the current edge.
void FollowEdgePace();

// ---- keys ----
// One command key.
void HandleKey(char key);
// The r key: 3 x 3 renormalisation of a periodic lattice, offered again while r is pressed.
void Renormalise();
// The R key: expansion 1 -> 3 x 3 of a periodic lattice, offered again while R is pressed.
void Expand();
// Closes graphics and ends the program with code 0.
[[noreturn]] void ExitProgram();

// ---- start-up questions ----
// Asks for the spins of one fixed side until answered +, - or R; returns the answer.
char AskBoundary(const char* sideName);

// ---- observables log ----
// The log's header row.
extern const char* const kLogHeader;
// The log's metadata (seed, start values, boundary spins), once the start-up is done.
void StartLog(uint64_t seed);
// After a key that changed the lattice: L and the boundary spins from the next row on.
void NoteLatticeKey(char key);
// One measurement for the sweep that has just been completed (a row when due).
void LogSweep();
// LogSweep when the attempts have reached the next measurement.
inline void LogSweepIfDue() {
  if (state.attemptCount >= state.nextLogRow) LogSweep();
}

}  // namespace spinlat
