// The running screen: status rows, walls, trails, legend, the redraw of a
// moved atom, and small golden checksums of the start screen and the help screen.
#include <cmath>

#include "partibox/engine/engine.h"
#include "promptio/services.h"
#include "screens_support.h"

namespace screens_test {
namespace {

using partibox::state;
using partibox::view;

constexpr int panelX = 491;  // 639 * 10 / 13

TEST(StatusValue, NumberFormat) {
  const struct {
    double value;
    const char* text;
  } cases[] = {
      {0.0, "0.0"},
      {double(0.01f), "0.0100"},
      {0.5, "0.500"},
      {-0.01, "-0.0100"},
      {0.005, "0.0050"},
      {12.3456, "12.346"},
      {-3.0, "-3.0000"},
      {0.01, "0.010"},
      {2.593743, "2.594"},
      {1234.5, "1234.500"},
      // A whole part wider than the row's 6 characters: the exponent form that fits.
      {123456.0, "123456.000"},
      {1234567.0, "1.23e6"},
      {2.3426e13, "2.3e13"},
      {-2.3426e13, "-2e13"},
      {9.99e13, "1.0e14"},
      {1e300, "1e300"},
      {HUGE_VAL, "--"},
      {-HUGE_VAL, "--"},
      {NAN, "--"},
  };
  for (const auto& c : cases) EXPECT_EQ(partibox::StatusValueText(c.value, 6), c.text) << c.value;
}

// Label and colour of each status row, read from the picture.
struct RowCase {
  const char* keys;  // script lines after the gas start (hard walls)
  int row;
  const char* text;  // drawn at the row's left edge
  int colour;
};

const RowCase rowCases[] = {
    {"", 0, "NVT MC", 14},
    {"", 1, " T=1.000", 15},
    {"", 3, " g=0.0", 15},
    {"", 4, "dr=1.000", 15},
    {"key G\n", 3, " g=0.0100", 15},
    {"key g\n", 3, " g=-0.0100", 15},
    {"key e\n", 0, "NVE MC", 14},
    {"key e\n", 1, " T=1.000", 8},
    {"key d d\n", 4, "dr=1.000", 12},  // mode 3: automatic, in red
    {"key m\n", 0, "NVT MD", 14},
    {"key m\n", 4, "dt=0.0100", 15},    // a single 0.01 lies just below 0.01
    {"key m d\n", 4, "dt=0.0100", 12},  // automatic: the adaptive 0.01 of a single
    {"key e m\n", 0, "NVE MD", 14},
    {"wait 3\n", 2, "Td=", 8},  // measured rows appear after a block
    {"wait 3\n", 5, " P=", 11},
    {"wait 3\n", 6, "ar=", 11},
    {"key e\nwait 3\n", 2, "Td=", 11},
    {"key m\nwait 3\n", 2, "Tk=", 11},
    {"key m\nwait 3\n", 6, "ar=0.0", 8},
    {"wait 3\nkey p\n", 5, " P=", 8},  // switched off: the last value in grey
};

void PrintTo(const RowCase& c, std::ostream* os) {
  *os << "row " << c.row << " '" << c.text << "'";
}

class StatusRows : public ScratchDir, public ::testing::WithParamInterface<RowCase> {};

TEST_P(StatusRows, ShowTextAndColour) {
  const RowCase& c = GetParam();
  RunScript(GasStart(0) + c.keys);
  EXPECT_EQ(TextMismatch(panelX, c.row * 19, 2, c.text, c.colour), "");
}

INSTANTIATE_TEST_SUITE_P(Display, StatusRows, ::testing::ValuesIn(rowCases));

// A value too wide for the panel is drawn in the exponent form that fits
// before the screen's edge; one that is not finite as --.
TEST_F(ScratchDir, WideAndNonFiniteStatusValues) {
  RunScript(GasStart(0));
  const struct {
    double value;
    const char* text;
  } cases[] = {{2.3426e13, " P=2.3e13"},
               {-12345.6, " P=-12345.600"},
               {HUGE_VAL, " P=--    "},
               {NAN, " P=--    "}};
  for (const auto& c : cases) {
    partibox::SetFullViewport();  // as the main loop has it after a block
    partibox::ShowValue(" P=", c.value, 11, 5);
    EXPECT_EQ(TextMismatch(panelX, 5 * 19, 2, c.text, 11), "") << c.text;
  }
}

// Pixel size of the cell: its right and bottom sides.
int CellSide() { return static_cast<int>(std::lround(double(view.scaleX) * state.boxSize)); }

TEST_F(ScratchDir, WallsShowTheirKind) {
  RunScript(GasStart(0) + "key X Y\n");
  int side = CellSide();
  EXPECT_EQ(ColoursIn(0, 1, 0, side - 1), std::set<int>{12});        // repulsive
  EXPECT_EQ(ColoursIn(side, 1, side, side - 1), std::set<int>{15});  // attractive
  EXPECT_EQ(ColoursIn(1, 0, side - 1, 0), std::set<int>{15});
  EXPECT_EQ(ColoursIn(1, side, side - 1, side), std::set<int>{12});

  RunScript(GasStart(1));
  side = CellSide();
  EXPECT_EQ(ColoursIn(0, 1, 0, side - 1), (std::set<int>{0, 7}));  // dotted: periodic in x
  EXPECT_EQ(ColoursIn(side, 1, side, side - 1), (std::set<int>{0, 7}));
  EXPECT_EQ(ColoursIn(1, 0, side - 1, 0), std::set<int>{12});

  RunScript(GasStart(2));
  side = CellSide();
  EXPECT_EQ(ColoursIn(1, 0, side - 1, 0), (std::set<int>{0, 7}));
  EXPECT_EQ(ColoursIn(1, side, side - 1, side), (std::set<int>{0, 7}));
  EXPECT_EQ(TextMismatch(panelX, 3 * 19, 2, "   ", 0), "");  // no gravity row
}

// Moved atoms leave nothing (black), blue circles, or white circles.
TEST_F(ScratchDir, TrailsFollowTheTrailColour) {
  struct {
    const char* keys;
    int colour;
    bool trace;
  } cases[] = {{"", 1, false}, {"key c\n", 1, true}, {"key C\n", 15, true}};
  int whiteWithoutTrail = 0;
  for (const auto& c : cases) {
    RunScript(GasStart(0) + c.keys + "wait 30\n");
    const int side = CellSide();
    const int n = CountColour(c.colour, 1, 1, side - 1, side - 1);
    if (c.colour == 1) {
      EXPECT_EQ(n > 0, c.trace) << c.keys;
    } else {
      EXPECT_GT(n, 2 * whiteWithoutTrail) << "white trails keep every old circle";
    }
    if (!c.trace) whiteWithoutTrail = CountColour(15, 1, 1, side - 1, side - 1);
  }
}

struct LegendRow {
  const char* keys;
  const char* meaning;
};

void ExpectLegend(const std::vector<LegendRow>& rows) {
  int y = 479 - 342;
  for (const LegendRow& r : rows) {
    EXPECT_EQ(TextMismatch(panelX, y, 1, r.keys, 14), "");
    EXPECT_EQ(TextMismatch(panelX, y + 10, 1, r.meaning, 11), "");
    y += 25;
  }
  EXPECT_EQ(CountColour(14, panelX, y, 639, 479), 0) << "nothing below the last entry";
}

TEST_F(ScratchDir, LegendDependsOnTheBoundaries) {
  const std::vector<LegendRow> head = {
      {"h H ?     q", "help      quiet"}, {"m", "toggle MC/MD"}, {"e", "toggle NVE/NVT"}};
  const std::vector<LegendRow> tail = {{"d D", "change dr or dt"},
                                       {"c C", "trajectory color"},
                                       {"s S", "atom size"},
                                       {"l L       o", "box size  restore"},
                                       {"p", "toggle Pressure"},
                                       {"n         cursors", "neighbors move cfg"},
                                       {"SPACE     r", "freeze/go redraw"},
                                       {"=         ESC", "set parms exit"}};
  const struct {
    int bc;
    std::vector<LegendRow> middle;
  } cases[] = {
      {0, {{"t T - +   g G", "change T  gravity"}, {"x X y Y", "attr/repuls walls"}}},
      {1, {{"t T - +   g G", "change T  gravity"}, {"y Y", "attr/repuls walls"}}},
      {2, {{"t T - +", "change T"}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.bc);
    RunScript(GasStart(c.bc));
    std::vector<LegendRow> rows = head;
    rows.insert(rows.end(), c.middle.begin(), c.middle.end());
    rows.insert(rows.end(), tail.begin(), tail.end());
    ExpectLegend(rows);
  }
}

// The help text replaces the cell; the panel stays. With walls its last line
// falls below the cell and is clipped; with periodic sides it shows.
TEST_F(ScratchDir, HelpScreenClipsItsLastLineWithWalls) {
  RunScript(GasStart(0) + "key h\n");
  int side = CellSide();
  EXPECT_EQ(TextMismatch(1 + 3, 1 + 2, 1, "SYMBOLS", 10), "");
  EXPECT_EQ(TextMismatch(1 + 3, 1 + 15, 1, "NVE MC  Creutz Monte Carlo", 15), "");
  EXPECT_EQ(CountColour(13, 1, 1, side - 1, side - 1), 0);
  EXPECT_EQ(TextMismatch(panelX, 479 - 342, 1, "h H ?     q", 14), "");  // the legend stays

  RunScript(GasStart(2) + "key ?\n");
  side = CellSide();
  EXPECT_GT(CountColour(13, 1, 1, side - 1, side - 1), 0);

  RunScript(GasStart(0) + "key H\nkey x\n");  // any key redraws
  side = CellSide();
  EXPECT_EQ(CountColour(10, 1, 1, side - 1, side - 1), 0);
  EXPECT_EQ(partibox::state.wallTable[0].potential, partibox::RepulsiveWallPotential)
      << "the key is not a command";

  EXPECT_EQ(RunScript(GasStart(0) + "key h\nkey Esc\nkey n\n"), 0);
  EXPECT_TRUE(TextScreenHas("write configuration to file PARTIBOX.DUP"));
}

// The redraw of a moved atom (the engine's move handler): the old circle in
// the trail colour when trails are on, else left white; the new circle white;
// in quiet mode nothing is drawn and the pixels wait for graphics.
struct TrailCase {
  bool quiet;
  bool trailOn;
  int trailColour;
  int oldCircle;  // colour left where the atom was
};

TEST(RedrawMovedAtom, TrailRule) {
  const TrailCase cases[] = {
      {false, true, 0, 0}, {false, true, 1, 1}, {false, false, 15, 15}, {true, true, 0, 15}};
  for (const TrailCase& c : cases) {
    std::string error;
    ASSERT_TRUE(platform::headless::LoadScript("", &error));
    ASSERT_TRUE(platform::OpenScreen("screens test"));
    int16_t driver = 0, mode = 0;
    promptio::InitGraph(driver, mode, "");
    promptio::SetViewPort(1, 1, 400, 400, true);
    state = partibox::SimulationState();
    view = partibox::View();
    state.boundaryCondition = 2;
    state.boxSize = 20;
    state.atomCount = 1;
    state.atomPos[1] = {15, 15};
    view.quietMode = c.quiet;
    view.scaleX = view.scaleY = 20;
    view.atomRadius = 8;
    view.trailOn = c.trailOn;
    view.trailColour = static_cast<int16_t>(c.trailColour);
    view.screenPos[1] = {100, 100};
    promptio::SetColor(15);
    promptio::Circle(100, 100, 8);
    partibox::RedrawMovedAtom(1);
    const int moved = c.quiet ? 100 : 300;
    EXPECT_EQ(view.screenPos[1].x, moved);
    EXPECT_EQ(view.screenPos[1].y, moved);
    EXPECT_EQ(platform::GetPixel(1 + 100 + 8, 1 + 100), c.oldCircle) << c.trailColour;
    EXPECT_EQ(platform::GetPixel(1 + 300 + 8, 1 + 300), c.quiet ? 0 : 15) << c.trailColour;
  }
}

TEST(ToPixel, RoundsHalvesAwayAndClamps) {
  using partibox::ToPixel;
  EXPECT_EQ(ToPixel(2.5), 3);
  EXPECT_EQ(ToPixel(-2.5), -3);
  EXPECT_EQ(ToPixel(2.49), 2);
  EXPECT_EQ(ToPixel(1e9), 32767);
  EXPECT_EQ(ToPixel(-1e9), -32768);
  EXPECT_EQ(ToPixel(NAN), -32768);
}

// Golden pictures: a fixed start time gives the same atoms every run.
TEST_F(ScratchDir, GoldenStartAndHelpScreens) {
  RunScript(GasStart(0));
  EXPECT_EQ(ScreenChecksum(), 0xa61f3c977237b825ull) << std::hex << ScreenChecksum();
  RunScript(GasStart(0) + "key h\n");
  EXPECT_EQ(ScreenChecksum(), 0xdf762013159c0cb9ull) << std::hex << ScreenChecksum();
}

}  // namespace
}  // namespace screens_test
