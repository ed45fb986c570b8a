// Shared helpers of the spinlat tests: scripted runs, the text screen as
// strings, and a lattice set up by hand on an open graphics screen.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/headless.h"
#include "platform/platform.h"
#include "promptio/services.h"
#include "spinlat/engine/lattice.h"
#include "spinlat/screens/screens.h"
#include "spinlat/spinlat.h"
#include "tests/common/run_script.h"

namespace spinlat_test {

struct RunResult {
  int code;
  std::vector<std::string> rows;  // the text screen when the run ended
};

using test_common::TextRows;

// Row index of the first line containing text, or -1.
inline int FindRow(const std::vector<std::string>& rows, const std::string& text) {
  for (size_t i = 0; i < rows.size(); ++i) {
    if (rows[i].find(text) != std::string::npos) return static_cast<int>(i);
  }
  return -1;
}

inline RunResult RunScript(const std::string& script) {
  RunResult result;
  result.code = test_common::RunScript(script, spinlat::Run);
  result.rows = TextRows();
  return result;
}

// Answers for the start-up questions of a periodic lattice: edge, T, h, p.
inline std::string PeriodicStart(const std::string& edge, const std::string& temperature,
                                 const std::string& probability) {
  return "line 2\nline " + edge + "\nline " + temperature + "\nline\nline " + probability +
         "\nline\nline\n";
}

// A lattice built by hand, graphics open, derived values applied; the device
// runs script (by default one that outlasts any test).
inline void SetUpLattice(int edge, int boundaryCode, float temperature, float field,
                         const char* script = "wait 1000000000\n") {
  std::string error;
  platform::headless::LoadScript(script, &error);
  spinlat::ResetState();
  spinlat::SeedRandom(12345);
  spinlat::state.edge = static_cast<int16_t>(edge);
  spinlat::state.boundaryCode = static_cast<uint8_t>(boundaryCode);
  spinlat::state.temperature = temperature;
  spinlat::state.field = field;
  spinlat::view.plusColour = 1;
  spinlat::view.minusColour = 14;
  for (int x = -1; x <= spinlat::kMaxEdge; ++x) {
    for (int y = -1; y <= spinlat::kMaxEdge; ++y) spinlat::Spin(x, y) = -1;
  }
  platform::OpenScreen("spinlat test");
  promptio::InitGraph(spinlat::view.graphDriver, spinlat::view.graphMode, "");
  spinlat::ApplyParameters();
}

// Fills the interior with independent random spins and refreshes the ghosts.
inline void FillRandomInterior() {
  for (int x = 0; x < spinlat::state.edge; ++x) {
    for (int y = 0; y < spinlat::state.edge; ++y) {
      spinlat::Spin(x, y) = spinlat::RandomReal() < 0.5 ? 1 : -1;
    }
  }
  spinlat::RefreshGhosts();
}

// Colour shown at the middle of cell (x, y).
inline int CellColour(int x, int y) {
  const int left = spinlat::view.cellLeft[x + 1];
  const int top = spinlat::view.cellTop[y + 1];
  return platform::GetPixel(left + spinlat::view.barWidth / 2, top + spinlat::view.barHeight / 2);
}

}  // namespace spinlat_test
