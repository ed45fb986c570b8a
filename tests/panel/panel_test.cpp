// The window's data panel drawn off screen (SDL's software renderer into a
// surface of its own): the numbers of the latest row as text, the charts'
// lines through the rows' values, the marks at parameter changes, the notes.
#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "platform/sdl_panel.h"

namespace platform::backend::panel {
namespace {

constexpr int kWidth = 480, kHeight = 1080;  // what a 16:9 full screen leaves at 1080p

// The surface lives as long as the canvas. Release() comes first in the destructor, so whatever
// the panel let go of there still finds the surface it was drawn into.
struct Canvas {
  SDL_Surface* surface =
      SDL_CreateRGBSurfaceWithFormat(0, kWidth, kHeight, 32, SDL_PIXELFORMAT_ARGB8888);
  ~Canvas() {
    Release();
    SDL_FreeSurface(surface);
  }
  // The caller supplies the clock in seconds, so a test can step past a note's five seconds
  // without waiting. The size argument is 1080 / 40 = 27.
  void Draw(double now) { Render(surface, 0, 0, kWidth, kHeight, kHeight / 40, now); }
};

// Matches a whole text exactly, not a part of one, and looks only at what the panel last recorded:
// draw after feeding, then ask.
bool Shows(const std::string& text) {
  const auto& texts = LastShown().texts;
  return std::find(texts.begin(), texts.end(), text) != texts.end();
}

// The brackets show where each text begins and ends when a failed check prints them.
std::string AllTexts() {
  std::string all;
  for (const std::string& t : LastShown().texts) all += "[" + t + "] ";
  return all;
}

TEST(WindowPanel, SpinlatNumbersChartsAndMarks) {
  Canvas canvas;
  ASSERT_NE(canvas.surface, nullptr);
  StartFeed("spinlat", "sweep,T,h,energy_per_spin,magnetisation_per_spin,accepted_fraction");
  std::vector<std::pair<double, double>> energy, magnetisation;
  for (int sweep = 1; sweep <= 40; ++sweep) {
    const double t = sweep <= 20 ? 2.5 : 2.269;  // T changes at sweep 21
    // m is negative on purpose: at sweep 40 it is -0.8 and the panel must show 0.8, while e is
    // -1.4. Both have two decimals, so %.9g in the row loses nothing that the 1e-9 tolerance below
    // would notice.
    const double e = -1.0 - 0.01 * sweep, m = -0.02 * sweep;
    char row[160];
    std::snprintf(row, sizeof row, "%d,%g,0,%.9g,%.9g,0.25", sweep, t, e, m);
    FeedRow(row, static_cast<int>(std::strlen(row)));
    energy.emplace_back(sweep, e);
    magnetisation.emplace_back(sweep, std::fabs(m));
  }
  canvas.Draw(10.0);
  for (const char* text :
       {"T = 2.269", "h = 0", "energy per spin = -1.4", "|m| per spin = 0.8", "accepted = 0.25"}) {
    EXPECT_TRUE(Shows(text)) << text << " in " << AllTexts();
  }
  const Shown& shown = LastShown();
  // The ASSERTs on sizes stop the test before the indexing below could run past the end.
  ASSERT_EQ(shown.chartTitles.size(), 2u);
  EXPECT_EQ(shown.chartTitles[0], "energy per spin against sweep");
  ASSERT_EQ(shown.series[0].size(), 1u);
  ASSERT_EQ(shown.series[0][0].size(), energy.size());
  for (size_t i = 0; i < energy.size(); ++i) {
    EXPECT_EQ(shown.series[0][0][i].first, energy[i].first);
    EXPECT_NEAR(shown.series[0][0][i].second, energy[i].second, 1e-9);
    EXPECT_NEAR(shown.series[1][0][i].second, magnetisation[i].second, 1e-9) << "|m|";
  }
  // Only a change makes a mark: the first row, which sets T = 2.5, leaves none, and sweep 21 is
  // marked on both charts.
  EXPECT_EQ(shown.marks[0], std::vector<double>{21});
  EXPECT_EQ(shown.marks[1], std::vector<double>{21});

  // The chart is drawn: the series' colour stands on the pixels of the chart.
  long blue = 0;
  const auto* pixels = static_cast<const uint32_t*>(canvas.surface->pixels);
  // One running index covers the surface because a row is 480 pixels of 4 bytes with no padding.
  // Only exact matches of the colour count, not blended edge pixels.
  for (int i = 0; i < kWidth * kHeight; ++i) blue += pixels[i] == 0xFF62A0EAu;
  EXPECT_GT(blue, 50) << "the energy's line";
}

TEST(WindowPanel, EnsemboxBoxesNotesAndTitle) {
  Canvas canvas;
  StartFeed("ensembox",
            "iteration,ensemble,potential,beta_eps,sigma,beta_P,beta_mu,dr,dV,"
            "N1,A1,rho1,u1,N2,A2,rho2,u2,ar_displacement,ar_volume,ar_transfer");
  FeedTitle("ensembox - left button: drag a box, then click to place disks; right button: start");
  canvas.Draw(1.0);
  EXPECT_TRUE(
      Shows("ensembox - left button: drag a box, then click to place disks; right "
            "button: start"))
      << AllTexts();
  for (int i = 1; i <= 5; ++i) {
    // beta_mu is left empty. Only u1 varies with i, from -1.5 to -5.5, so the text expected below
    // proves that the latest row is shown.
    const std::string row = std::to_string(i * 100) + ",Gibbs,SW,1,1.5,0,,0.5,10,12,100,0.12," +
                            std::to_string(-0.5 - i) + ",18,90,0.2,-0.25,0.5,0.125,0.0625";
    FeedRow(row.c_str(), static_cast<int>(row.size()));
  }
  FeedNote("g needs a box half-side of at most 10 (this box: 12.5)");
  canvas.Draw(2.0);
  for (const char* text :
       {"ensemble = Gibbs", "\u00DF*\u03B5 = 1", "\u03C3 = 1.5", "N box 1 = 12",
        "\u03C1 box 1 = 0.12", "u box 1 = -5.5", "N box 2 = 18", "\u03C1 box 2 = 0.2",
        "u box 2 = -0.25", "moves accepted = 0.5", "transfers accepted = 0.0625",
        "g needs a box half-side of at most 10 (this box: 12.5)"}) {
    EXPECT_TRUE(Shows(text)) << text << " in " << AllTexts();
  }
  // The row does carry beta_P = 0, so it is the Gibbs ensemble that keeps this text away, not a
  // missing value.
  EXPECT_FALSE(Shows("\u00DF*P = 0")) << "no pressure outside NPT";
  const Shown& shown = LastShown();
  ASSERT_EQ(shown.series[0].size(), 2u);
  ASSERT_EQ(shown.series[0][1].size(), 5u);
  EXPECT_DOUBLE_EQ(shown.series[0][0][0].second, 0.12) << "box 1's density";
  EXPECT_DOUBLE_EQ(shown.series[0][1][0].second, 0.2) << "box 2's density, not box 1's";
  canvas.Draw(2.0 + 5.1);
  EXPECT_FALSE(Shows("g needs a box half-side of at most 10 (this box: 12.5)"))
      << "a note is highlighted for five seconds";

  // A new run counts from the start again: the charts forget the old one.
  const std::string fresh = "50,NVT,SW,1,1.5,0,,0.5,10,12,100,0.12,-1,,,,,0.5,,";
  // No StartFeed here: the iteration falling from 500 to 50 is the sign of a new run. Box 2's four
  // fields are empty.
  FeedRow(fresh.c_str(), static_cast<int>(fresh.size()));
  canvas.Draw(9.0);
  EXPECT_EQ(LastShown().series[0][0].size(), 1u);
  EXPECT_TRUE(Shows("ensemble = NVT")) << AllTexts();
  EXPECT_FALSE(Shows("N box 2 = 18")) << "an empty field shows no number";
}

}  // namespace
}  // namespace platform::backend::panel
