// The observables of the lattice from the sums the attempts keep: energy and
// magnetisation per spin, and the recount after a key changes the lattice.
#include "spinlat/engine/lattice.h"

namespace spinlat {

void RecountSums() {
  const int edge = state.edge;
  int64_t magnetisation = 0, bonds = 0;
  // Each site's bond to the right and downwards; the ghost cells stand for the
  // periodic copy or the fixed boundary spin beyond the last row and column.
  for (int x = 0; x < edge; ++x) {
    for (int y = 0; y < edge; ++y) {
      const int s = Spin(x, y);
      magnetisation += s;
      bonds += s * (Spin(x + 1, y) + Spin(x, y + 1));
    }
  }
  // Fixed sides also bind the first row and column to the spins before them.
  if (state.fixedColumns) {
    for (int y = 0; y < edge; ++y) bonds += Spin(0, y) * Spin(-1, y);
  }
  if (state.fixedRows) {
    for (int x = 0; x < edge; ++x) bonds += Spin(x, 0) * Spin(x, -1);
  }
  state.magnetisation = magnetisation;
  state.bondSum = bonds;
}

uint64_t SiteCount() {
  return static_cast<uint64_t>(state.edge) * static_cast<uint64_t>(state.edge);
}

double EnergyPerSpin() {
  const double sites = static_cast<double>(SiteCount());
  return (-static_cast<double>(state.bondSum) +
          static_cast<double>(state.field) * static_cast<double>(state.magnetisation)) /
         sites;
}

double MagnetisationPerSpin() {
  return static_cast<double>(state.magnetisation) / static_cast<double>(SiteCount());
}

}  // namespace spinlat
