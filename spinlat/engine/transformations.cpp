// Whole-lattice operations behind keys: flips, seeds, boundary inversion and
// the 3 x 3 block renormalisation and expansion of a periodic lattice.
#include "promptio/services.h"
#include "spinlat/engine/lattice.h"

namespace spinlat {

void FlipAndDraw(int x, int y) {
  int8_t& cell = Spin(x, y);
  cell = static_cast<int8_t>(-cell);
  DrawSpin(x, y, cell);
}

void FlipAllSpins() {
  for (int x = 0; x < state.edge; ++x) {
    for (int y = 0; y < state.edge; ++y) FlipAndDraw(x, y);
  }
  RefreshGhosts();
}

void FlipSeed(bool large) {
  const int edge = state.edge;
  const int lo = large ? edge / 4 : 2 * edge / 5;
  const int hi = large ? 3 * edge / 4 : 3 * edge / 5;
  for (int x = lo; x <= hi; ++x) {
    for (int y = lo; y <= hi; ++y) FlipAndDraw(x, y);
  }
  RefreshGhosts();
}

void InvertBoundary() {
  const int edge = state.edge;
  if (state.fixedColumns) {
    for (int y = -1; y <= edge; ++y) {
      FlipAndDraw(-1, y);
      FlipAndDraw(edge, y);
    }
  }
  if (state.fixedRows) {
    for (int x = 0; x < edge; ++x) {
      FlipAndDraw(x, -1);
      FlipAndDraw(x, edge);
    }
  }
}

namespace {

constexpr int kOfferEntries = 2;  // "once more" and "continue"

// Blanks the rows of the two offer entries, from the top of the legend.
void BlankOffer() {
  promptio::SetFillStyle(promptio::EmptyFill, 0);
  promptio::Bar(state.legendX, kLegendTop, promptio::GetMaxX(),
                kLegendTop + kOfferEntries * kLegendSpacing);
}

// Shows the lattice with the "once more" offer; true when the key asks again.
// The offer takes the place of the legend's first entries, which are blanked
// first when the lattice kept its size and the screen was not cleared.
bool OfferOnceMore(const char* keyText, char againKey) {
  RefreshGhosts();
  DrawLattice();
  BlankOffer();
  state.legendY = kLegendTop;
  LegendEntry(keyText, "once more");
  LegendEntry("any key", "continue");
  return promptio::ReadKey() == againKey;
}

}  // namespace

void Renormalise() {
  if (state.boundaryCode != kPeriodic) return;
  do {
    if (state.edge >= 3 * kMinEdge) {
      state.edge = static_cast<int16_t>(state.edge / 3);
      ApplyParameters();
      promptio::ClearViewPort();
      const int edge = state.edge;
      // In place: block (X, Y) never holds a cell already overwritten.
      for (int bx = 0; bx < edge; ++bx) {
        for (int by = 0; by < edge; ++by) {
          int sum = 0;
          for (int i = 3 * bx; i <= 3 * bx + 2; ++i) {
            for (int j = 3 * by; j <= 3 * by + 2; ++j) sum += Spin(i, j);
          }
          Spin(bx, by) = sum > 0 ? 1 : -1;
        }
      }
    }
  } while (OfferOnceMore("r", 'r'));
  BlankOffer();
}

void Expand() {
  if (state.boundaryCode != kPeriodic) return;
  do {
    if (3 * state.edge <= kMaxEdge) {
      state.edge = static_cast<int16_t>(3 * state.edge);
      ApplyParameters();
      promptio::ClearViewPort();
      // Descending, so that every source cell is read before it is written.
      for (int x = state.edge - 1; x >= 0; --x) {
        for (int y = state.edge - 1; y >= 0; --y) Spin(x, y) = Spin(x / 3, y / 3);
      }
    }
  } while (OfferOnceMore("R", 'R'));
  BlankOffer();
}

}  // namespace spinlat
