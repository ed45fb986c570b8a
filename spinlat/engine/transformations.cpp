// Whole-lattice operations behind keys: flips, seeds, boundary inversion and
// the 3 x 3 block renormalisation and expansion of a periodic lattice.
#include "spinlat/engine/lattice.h"

namespace spinlat {

namespace {

// Flips one cell and sends it to be shown at once, as the keys always have.
void FlipAndShow(int x, int y) {
  int8_t& cell = Spin(x, y);
  cell = static_cast<int8_t>(-cell);
  if (state.showCells != nullptr) {
    const int32_t offset = (x + 1) * kArraySide + y + 1;
    state.showCells(&offset, 1);
  }
}

}  // namespace

void FlipAllSpins() {
  for (int x = 0; x < state.edge; ++x) {
    for (int y = 0; y < state.edge; ++y) FlipAndShow(x, y);
  }
  RefreshGhosts();
}

void FlipSeed(bool large) {
  const int edge = state.edge;
  const int lo = large ? edge / 4 : 2 * edge / 5;
  const int hi = large ? 3 * edge / 4 : 3 * edge / 5;
  for (int x = lo; x <= hi; ++x) {
    for (int y = lo; y <= hi; ++y) FlipAndShow(x, y);
  }
  RefreshGhosts();
}

void InvertBoundary() {
  const int edge = state.edge;
  if (state.fixedColumns) {
    for (int y = -1; y <= edge; ++y) {
      FlipAndShow(-1, y);
      FlipAndShow(edge, y);
    }
  }
  if (state.fixedRows) {
    for (int x = 0; x < edge; ++x) {
      FlipAndShow(x, -1);
      FlipAndShow(x, edge);
    }
  }
}

bool RenormaliseLattice() {
  if (state.edge < 3 * kMinEdge) return false;
  state.edge = static_cast<int16_t>(state.edge / 3);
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
  return true;
}

bool ExpandLattice() {
  if (3 * state.edge > kMaxEdge) return false;
  state.edge = static_cast<int16_t>(3 * state.edge);
  // Descending, so that every source cell is read before it is written.
  for (int x = state.edge - 1; x >= 0; --x) {
    for (int y = state.edge - 1; y >= 0; --y) Spin(x, y) = Spin(x / 3, y / 3);
  }
  return true;
}

}  // namespace spinlat
