// Command keys: temperature and field steps, critical point, freeze, exit,
// the lattice keys, extended keys through the main loop, and the panel.
#include <cmath>
#include <string>
#include <vector>

#include "tests/spinlat/support.h"

namespace {

using spinlat::Spin;
using spinlat::state;
using spinlat::view;
using spinlat_test::SetUpLattice;

// Feeds the keys straight to HandleKey, bypassing the main loop. The range loop runs over the
// string's whole length, so a key of value 0 inside it is delivered too.
void Press(const std::string& keys) {
  for (char k : keys) spinlat::HandleKey(k);
}

TEST(SpinlatKeys, TemperatureAndField) {
  // t0 and h0 are the start, t and h what the keys must leave. T and t multiply and divide by one
  // factor, and the limit is tested before the step, so 99999 still steps to about 104739 and only
  // the second key is refused. A field already beyond its limit may still move back: from 4, H
  // does nothing but h gives 3.99.
  struct Case {
    std::string keys;
    float t0, h0;
    float t, h;
  } cases[] = {
      {"+", 1.0f, 0.0f, 1.0473972f, 0.0f},
      {"T", 1.0f, 0.0f, 1.0473972f, 0.0f},
      {"-", 1.0f, 0.0f, 1.0f / 1.0473972f, 0.0f},
      {"t", 1.0f, 0.0f, 1.0f / 1.0473972f, 0.0f},
      {"++", 99999.0f, 0.0f, 99999.0f * 1.0473972f, 0.0f},  // once past the limit, then no more
      {"--", 0.26f, 0.0f, 0.26f / 1.0473972f, 0.0f},
      {"h", 1.0f, 0.0f, 1.0f, -0.01f},
      {"H", 1.0f, 0.0f, 1.0f, 0.01f},
      {"hH", 1.0f, 0.0f, 1.0f, 0.0f},  // snapped to exactly 0
      {"H", 1.0f, 4.0f, 1.0f, 4.0f},
      {"h", 1.0f, 4.0f, 1.0f, 3.99f},
      {"x", 1.0f, 0.004f, 1.0f, 0.0f},  // any key snaps a tiny field
      {"c", 5.0f, 1.0f, 2.2691853f, 0.0f},
      {"C", 0.3f, -2.0f, 2.2691853f, 0.0f},
      {"F", 1.0f, 0.5f, 1.0f, 0.5f},
      {std::string("\0H", 2), 1.0f, 0.0f, 1.0f, 0.01f},  // the 0 of an extended key does nothing
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.keys);
    SetUpLattice(10, 2, c.t0, c.h0);
    Press(c.keys);
    EXPECT_FLOAT_EQ(state.temperature, c.t);
    EXPECT_FLOAT_EQ(state.field, c.h);
  }
  // The field steps are 0.01, so 250 presses lead from 0 to -2.5 and 500 lead from there to 2.5.
  // The tolerance allows for rounding that adds up over the float steps, while a press at the
  // limit must leave the value exactly equal.
  SetUpLattice(10, 2, 1.0f, 0.0f);
  Press(std::string(250, 'h'));
  EXPECT_NEAR(state.field, -2.5f, 1e-4);
  const float stopped = state.field;
  Press("h");
  EXPECT_EQ(state.field, stopped);
  Press(std::string(500, 'H'));
  EXPECT_NEAR(state.field, 2.5f, 1e-4);
  // The acceptance table follows every key.
  EXPECT_NEAR(state.acceptance[2][10], std::exp(-2.0 * (4 - state.field) / 1.0), 1e-6);
}

TEST(SpinlatKeys, LatticeKeys) {
  struct Case {
    char key;
    int code;
    // The seeds are squares: 49 is 7 x 7 and 225 is 15 x 15, while f turns all 729.
    int minusSpins;  // of 27 x 27, from all +1
    int edge;
    // With code 2 this cell copies Spin(26, 0), so it turns with f but stays +1 under a seed that
    // does not reach the edge. With code 0 it is a boundary spin of its own, which only i inverts.
    int ghost;  // spin(-1, 0) afterwards
  } cases[] = {
      {'f', 2, 729, 27, -1}, {'s', 2, 49, 27, 1}, {'S', 2, 225, 27, 1}, {'F', 2, 0, 27, 1},
      {'i', 0, 0, 27, -1},   {'I', 0, 0, 27, -1}, {'i', 2, 0, 27, 1},   {'r', 2, 0, 9, 1},
      {'R', 2, 0, 81, 1},    {'r', 0, 0, 27, 1},  {'R', 1, 0, 27, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.key << " code " << c.code);
    SetUpLattice(27, c.code, 2.0f, 0.0f);
    // Fills beyond the 27 x 27 lattice as well, because the count below keeps to 27 x 27 even when
    // r has shrunk the edge to 9.
    for (int x = -1; x <= spinlat::kMaxEdge; ++x) {
      for (int y = -1; y <= spinlat::kMaxEdge; ++y) Spin(x, y) = 1;
    }
    platform::PushKey('x');  // answers a "once more" prompt
    spinlat::HandleKey(c.key);
    // Most commands here ask nothing and leave the x queued; dropping it keeps it out of the next
    // case.
    platform::ClearKeys();
    int minus = 0;
    for (int x = 0; x < 27; ++x) {
      for (int y = 0; y < 27; ++y) minus += Spin(x, y) == -1;
    }
    EXPECT_EQ(minus, c.minusSpins);
    EXPECT_EQ(state.edge, c.edge);
    EXPECT_EQ(Spin(-1, 0), c.ghost);
  }
}

TEST(SpinlatKeys, FreezeAndExit) {
  SetUpLattice(10, 2, 1.0f, 0.0f);
  spinlat_test::FillRandomInterior();
  const auto before = state;
  // Queued beforehand because the freeze reads its key within the HandleKey call. Had f also acted
  // as a command, the spin compared below would have changed sign.
  platform::PushKey('f');  // resumes; no other effect
  spinlat::HandleKey(' ');
  // The stored array is shifted by one for the ghost ring, so Spin(3, 4) is spin[4][5].
  EXPECT_EQ(Spin(3, 4), before.spin[4][5]);
  EXPECT_EQ(platform::CurrentMode(), platform::Mode::graphics);

  // The first key goes to HandleKey and the rest wait in the queue: Esc is tried once as a command
  // and once as the answer to a freeze.
  for (const std::vector<int>& keys : {std::vector<int>{27}, std::vector<int>{' ', 27}}) {
    SetUpLattice(10, 2, 1.0f, 0.0f);
    for (size_t i = 1; i < keys.size(); ++i) platform::PushKey(keys[i]);
    // Stays -1 if HandleKey returns without throwing ProgramExit, so a missing exit fails the
    // comparison with 0.
    int code = -1;
    try {
      spinlat::HandleKey(static_cast<char>(keys[0]));
    } catch (const platform::ProgramExit& exit) {
      code = exit.code;
    }
    EXPECT_EQ(code, 0) << keys.size();
    EXPECT_EQ(platform::CurrentMode(), platform::Mode::text);
  }
}

// An extended key reaches the main loop as 0 and then its scan code.
TEST(SpinlatKeys, ExtendedKeysThroughMainLoop) {
  // The scan codes are those of letters: Up is 72, 'H', and raises the field; Delete is 83, 'S',
  // and flips the large seed, 41 x 41 on this edge; Down is 80, 'P', which is no command.
  struct Case {
    const char* key;
    float field;
    int minusSpins;
  } cases[] = {{"Up", 0.01f, 0}, {"Delete", 0.0f, 41 * 41}, {"Down", 0.0f, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.key);
    // From all +1 at T = 0.25, a spin among four equal neighbours flips with a factor of about
    // exp(-2 x 4 / 0.25) = exp(-32), so minus spins come from the key and not from chance.
    const auto run = spinlat_test::RunScript(spinlat_test::PeriodicStart("81", "0.25", "1") +
                                             "key " + c.key + "\nkey Esc\n");
    EXPECT_EQ(run.code, 0);
    EXPECT_FLOAT_EQ(state.field, c.field);
    int minus = 0;
    for (int x = 0; x < 81; ++x) {
      for (int y = 0; y < 81; ++y) minus += Spin(x, y) == -1;
    }
    EXPECT_EQ(minus, c.minusSpins);
  }
}

// The panel as drawn equals the same texts drawn afresh at their places.
std::vector<uint8_t> Panel() {
  std::vector<uint8_t> pixels;
  // Takes the full height from legendX to the right border, row by row, so stray pixels between
  // the texts count as differences too.
  for (int y = 0; y < platform::kScreenHeight; ++y) {
    for (int x = view.legendX; x < platform::kScreenWidth; ++x)
      pixels.push_back(platform::GetPixel(x, y));
  }
  return pixels;
}

std::vector<uint8_t> ExpectedPanel(const char* t, const char* h,
                                   const std::vector<const char*>& legend) {
  // Wipes the screen's current picture, so a panel to be compared has to be read before this runs.
  promptio::ClearViewPort();
  promptio::SetColor(15);
  promptio::SetTextStyle(0, 0, 2);
  promptio::OutTextXY(view.legendX, 1, t);
  promptio::OutTextXY(view.legendX, 33, h);
  promptio::SetTextStyle(0, 0, 1);
  // The list alternates key and description. Each pair takes 40 pixels, with the description 12
  // below its key: i = 6 is the fourth pair, at rows 200 and 212.
  for (size_t i = 0; i + 1 < legend.size(); i += 2) {
    const int row = 80 + 40 * static_cast<int>(i / 2);
    promptio::SetColor(14);
    promptio::OutTextXY(view.legendX, row, legend[i]);
    promptio::SetColor(11);
    promptio::OutTextXY(view.legendX, row + 12, legend[i + 1]);
  }
  return Panel();
}

TEST(SpinlatKeys, PanelAndLegend) {
  const std::vector<const char*> head = {
      "t T - +", "change temperature", "h H", "change magn. field", "c", "critical point"};
  const std::vector<const char*> tail = {"f",     "flip all spins",
                                         "s",     "flip seed (small)",
                                         "S",     "flip seed (large)",
                                         "SPACE", "freeze/go",
                                         "ESC",   "exit"};
  // Only the middle of the legend depends on the boundary code: r and R need the fully periodic
  // lattice, i needs fixed boundary spins.
  struct Case {
    int code;
    std::vector<const char*> middle;
  } cases[] = {{2, {"r", "renorm. group 3*3", "R", "expand 1->3*3"}},
               {0, {"i", "invert boundary c."}},
               {1, {"i", "invert boundary c."}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.code);
    SetUpLattice(10, c.code, 5.0f, -0.25f);
    // Starts from an empty screen, so that the panel compared holds only what the key itself
    // draws.
    promptio::ClearViewPort();
    spinlat::HandleKey('c');
    const auto shown = Panel();
    std::vector<const char*> legend = head;
    legend.insert(legend.end(), c.middle.begin(), c.middle.end());
    legend.insert(legend.end(), tail.begin(), tail.end());
    EXPECT_TRUE(shown == ExpectedPanel("T=2.269", "h=0.00", legend));
  }
  // Here ApplyParameters draws the panel without any key, with a negative field and a temperature
  // that rounds up in the third decimal.
  SetUpLattice(10, 2, 1.666803f, -0.25f);
  promptio::ClearViewPort();
  spinlat::ApplyParameters();
  const auto shown = Panel();
  std::vector<const char*> legend = head;
  legend.insert(legend.end(), {"r", "renorm. group 3*3", "R", "expand 1->3*3"});
  legend.insert(legend.end(), tail.begin(), tail.end());
  EXPECT_TRUE(shown == ExpectedPanel("T=1.667", "h=-0.25", legend));

  // Values whose whole part does not fit before the screen's edge.
  const struct {
    // Large values change to exponent form. The minus sign costs a decimal, so 3.00e20 and -1.0e30
    // both make nine characters with their label, and 9999999 rounds up to 1.00e7 rather than
    // 10.00e6. Values that are not finite show as two dashes.
    float t, h;
    const char *tText, *hText;
  } wide[] = {{3e20f, -1e30f, "T=3.00e20", "h=-1.0e30"},
              {1234567.0f, 9999999.0f, "T=1234567.000", "h=1.00e7"},
              {INFINITY, NAN, "T=--", "h=--"}};
  for (const auto& w : wide) {
    SCOPED_TRACE(w.tText);
    SetUpLattice(10, 2, w.t, w.h);
    promptio::ClearViewPort();
    spinlat::ApplyParameters();
    EXPECT_TRUE(Panel() == ExpectedPanel(w.tText, w.hText, legend));
  }
}

}  // namespace
