// The command keys: temperature and field steps, the lattice operations with
// the renormalisation's "once more" offer, freeze and exit.
#include <cmath>
#include <cstring>

#include "platform/platform.h"
#include "promptio/promptio.h"
#include "promptio/services.h"
#include "spinlat/engine/lattice.h"
#include "spinlat/screens/screens.h"

namespace spinlat {

namespace {

constexpr int kOfferEntries = 2;  // "once more" and "continue"

// Blanks the rows of the two offer entries, from the top of the legend.
void BlankOffer() {
  promptio::SetFillStyle(promptio::EmptyFill, 0);
  promptio::Bar(view.legendX, kLegendTop, promptio::GetMaxX(),
                kLegendTop + kOfferEntries * kLegendSpacing);
}

// Shows the lattice with the "once more" offer; true when the key asks again.
// The offer takes the place of the legend's first entries, which are blanked
// first when the lattice kept its size and the screen was not cleared.
bool OfferOnceMore(const char* keyText, char againKey) {
  RefreshGhosts();
  DrawLattice();
  BlankOffer();
  view.legendY = kLegendTop;
  LegendEntry(keyText, "once more");
  LegendEntry("any key", "continue");
  return promptio::ReadKey() == againKey;
}

// The new L applied and the screen cleared for the lattice that follows.
void ShowNewEdge() {
  ApplyParameters();
  promptio::ClearViewPort();
}

// Space holds everything until the next key; Esc then ends the program.
void Freeze() {
  if (promptio::ReadKey() == platform::kKeyEscape) ExitProgram();
}

}  // namespace

void Renormalise() {
  if (state.boundaryCode != kPeriodic) return;
  do {
    if (RenormaliseLattice()) ShowNewEdge();
  } while (OfferOnceMore("r", 'r'));
  BlankOffer();
}

void Expand() {
  if (state.boundaryCode != kPeriodic) return;
  do {
    if (ExpandLattice()) ShowNewEdge();
  } while (OfferOnceMore("R", 'R'));
  BlankOffer();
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
    case platform::kKeyEscape:
      ExitProgram();
    default:
      break;
  }
  if (std::fabs(static_cast<long double>(state.field)) < kFieldSnap) state.field = 0.0f;
  ApplyParameters();
  RecountSums();  // flips, seeds, inversion and renormalisation change the lattice wholesale
  if (key != 0 && std::strchr("fsSirR", key) != nullptr) NoteLatticeKey(key);
}

void ExitProgram() {
  promptio::CloseGraph();
  platform::EndProgram(0);
}

}  // namespace spinlat
