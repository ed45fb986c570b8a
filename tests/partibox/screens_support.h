// Shared helpers of the screens tests: scripted runs in a scratch directory,
// start-up answers, configuration files written by hand, the screen as data.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "partibox/engine/state.h"
#include "partibox/partibox.h"
#include "partibox/screens/screens.h"
#include "platform/headless.h"
#include "platform/platform.h"
#include "tests/common/run_script.h"

namespace screens_test {

// Every test runs in a fresh scratch directory, where partibox.dup lands.
using ScratchDir = test_common::ScratchDir;
using test_common::TextRows;

inline int RunScript(const std::string& script) {
  return test_common::RunScript(script, partibox::Run);
}

constexpr const char* startTime = "start 09:30:00.00\n";

// Answers of the start-up dialog for a gas: boundary condition bc, the default
// atom count and box, D = 2, sampling interval 0 (every step is a block).
inline std::string GasStart(int bc, int atoms = 0) {
  std::string s = startTime;
  s += "key n\nline " + std::to_string(bc) + "\n";
  s += atoms > 0 ? "line " + std::to_string(atoms) + "\n" : "line\n";
  s += "line\n";               // box size
  if (bc != 2) s += "line\n";  // wall density
  s += "line 0\n";
  return s;
}

// Answers for a crystal (initial condition 2) with hard walls.
inline std::string CrystalStart() {
  return std::string(startTime) + "key y\nline 2\nline 0\nline\nline\nline\nline 0\n";
}

// Answers for a start from partibox.dup (initial condition 6).
inline std::string FileStart() { return std::string(startTime) + "key y\nline 6\nline 0\n"; }

struct Atom {
  double x, y;
};

// A configuration file written by hand; dadj 0 keeps Monte Carlo atoms in place.
inline std::string DupText(int bc, double side, const std::vector<Atom>& atoms, double dadj = 0.0) {
  std::ostringstream out;
  char line[128];
  out << atoms.size() << " n\r\n";
  std::snprintf(line, sizeof line,
                "%.5f L\r\n1.000 T\r\n0.010 h\r\n2.594 Tmax\r\n%.3f dadj\r\n6.283 walldens\r\n",
                side, dadj);
  out << line << bc << " bc\r\n     x         y\r\n";
  for (const Atom& a : atoms) {
    std::snprintf(line, sizeof line, "%9.5f%10.5f\r\n", a.x, a.y);
    out << line;
  }
  return out.str();
}

inline void WriteFile(const std::string& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

inline std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// The simulation's record and the screens' view record, side by side.
struct Shot : partibox::SimulationState, partibox::View {};

inline std::unique_ptr<Shot> Snapshot() {
  auto shot = std::make_unique<Shot>();
  static_cast<partibox::SimulationState&>(*shot) = partibox::state;
  static_cast<partibox::View&>(*shot) = partibox::view;
  return shot;
}

inline bool TextScreenHas(const std::string& text) {
  for (const std::string& row : TextRows())
    if (row.find(text) != std::string::npos) return true;
  return false;
}

// Colours found in a screen rectangle, corners included.
inline std::set<int> ColoursIn(int x1, int y1, int x2, int y2) {
  std::set<int> colours;
  for (int y = y1; y <= y2; ++y)
    for (int x = x1; x <= x2; ++x) colours.insert(platform::GetPixel(x, y));
  return colours;
}

inline int CountColour(int colour, int x1, int y1, int x2, int y2) {
  int n = 0;
  for (int y = y1; y <= y2; ++y)
    for (int x = x1; x <= x2; ++x) n += platform::GetPixel(x, y) == colour;
  return n;
}

// Empty when text of the 8 x 8 font at size 1 or 2 is drawn at (x, y) in
// colour on black; else the first mismatch.
inline std::string TextMismatch(int x, int y, int size, const std::string& text, int colour) {
  for (size_t k = 0; k < text.size(); ++k) {
    const uint8_t* glyph = platform::FontGlyph(static_cast<unsigned char>(text[k]));
    for (int gy = 0; gy < 8; ++gy)
      for (int gx = 0; gx < 8; ++gx) {
        const int want = (glyph[gy] & (0x80 >> gx)) ? colour : 0;
        for (int sy = 0; sy < size; ++sy)
          for (int sx = 0; sx < size; ++sx) {
            const int px = x + int(k) * 8 * size + gx * size + sx, py = y + gy * size + sy;
            if (px > platform::kMaxX) continue;
            const int got = platform::GetPixel(px, py);
            if (got != want)
              return "'" + text + "' char " + std::to_string(k) + " at (" + std::to_string(px) +
                     "," + std::to_string(py) + "): colour " + std::to_string(got) + ", want " +
                     std::to_string(want);
          }
      }
  }
  return "";
}

// FNV-1a of the colour indices of the whole picture.
inline uint64_t ScreenChecksum() {
  const uint8_t* p = platform::Pixels();
  uint64_t h = 1469598103934665603ull;
  for (int i = 0; i < platform::kScreenWidth * platform::kScreenHeight; ++i) {
    h ^= p[i];
    h *= 1099511628211ull;
  }
  return h;
}

}  // namespace screens_test
