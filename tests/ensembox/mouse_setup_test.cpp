// The mouse set-up through scripted mouse events on the headless device.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "ensembox/ensembox.h"
#include "tests/common/run_script.h"
#include "tests/ensembox/fixture.h"

namespace ensembox {
namespace {

std::string Move(int x, int y) {
  return "mouse " + std::to_string(x) + " " + std::to_string(y) + "\nwait 2\n";
}

// Sizing: point, press, (drag to the later points), release.
std::string SizeBox(int x, int y, std::initializer_list<std::pair<int, int>> dragTo = {}) {
  std::string s = Move(x, y) + "press left\nwait 2\n";
  for (const auto& [dx, dy] : dragTo) s += Move(dx, dy);
  return s + "release left\nwait 2\n";
}

std::string Click(int x, int y) {
  return Move(x, y) + "press left\nwait 2\nrelease left\nwait 2\n";
}

const std::string kFinish = "press right\nwait 2\nrelease right\nwait 2\n";

// Runs the whole program on a script that ends with Esc; returns its exit code.
int RunScript(const std::string& script) {
  return test_common::RunScript(script + "key Esc\n", Run, true);
}

TEST(EnsemboxMouseSetUp, SizingPlacementsAndRefusals) {
  struct Case {
    const char* name;
    std::string script;
    int count;
    int halfPixels;
  } cases[] = {
      {"drag to (400, 250)", SizeBox(400, 250) + kFinish, 0, 80},
      {"dragging resizes", SizeBox(400, 250, {{420, 250}, {330, 345}}) + kFinish, 0, 105},
      // A square of half-size 0 or 1 would give a box of half-side 0 or less: no box.
      {"press at the centre starts no box; the next press does",
       SizeBox(320, 240) + SizeBox(400, 250) + kFinish, 0, 80},
      {"press one pixel off the centre starts no box",
       SizeBox(321, 239) + SizeBox(322, 240) + kFinish, 0, 2},
      {"held at the centre and moved away: still no box",
       Move(320, 240) + "press left\nwait 2\n" + Move(420, 240) + "release left\nwait 2\n" +
           SizeBox(330, 345) + kFinish,
       0, 105},
      {"dragged back to the centre: no box, sizing again",
       SizeBox(400, 250, {{321, 241}}) + SizeBox(420, 240) + kFinish, 0, 100},
      {"outline and outside refused",
       SizeBox(420, 240) + Click(420, 240) + Click(470, 240) + Click(320, 140) + Click(419, 339) +
           kFinish,
       1, 100},
      {"overlap refused, one diameter accepted",
       SizeBox(420, 240) + Click(320, 240) + Click(325, 240) + Click(332, 240) + Click(338, 249) +
           kFinish,
       2, 100},
      {"overlap across the periodic boundary",
       SizeBox(420, 240) + Click(225, 240) + Click(415, 240) + kFinish, 1, 100},
      {"holding the button places wherever one fits",
       SizeBox(420, 240) + Move(320, 240) + "press left\nwait 2\n" + Move(326, 240) +
           Move(332, 240) + Move(338, 240) + Move(344, 240) + Move(350, 240) + Move(356, 240) +
           "release left\nwait 2\n" + kFinish,
       4, 100},
      {"holding still places one",
       SizeBox(420, 240) + Move(300, 200) + "press left\nwait 20\nrelease left\nwait 2\n" + kFinish,
       1, 100},
      {"both buttons neither place nor end",
       SizeBox(420, 240) + Move(300, 200) +
           "press left\npress right\nwait 5\nrelease right\nrelease left\nwait 2\n" +
           Click(340, 260) + kFinish,
       1, 100},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(RunScript(c.script), 0) << c.name;
    EXPECT_EQ(ensemble.particleCount[0], c.count) << c.name;
    EXPECT_EQ(ensemble.particleCount[1], c.count) << c.name;
    EXPECT_NEAR(ensemble.halfSide[0], (c.halfPixels - 1) / 12.0, 1e-6) << c.name;
    EXPECT_FALSE(platform::ScreenIsOpen()) << c.name << ": Esc gives the screen back";
  }
}

TEST(EnsemboxMouseSetUp, WindowCloseDuringTheSetUpEndsCleanly) {
  std::string error;
  ASSERT_TRUE(platform::headless::LoadScript(Move(400, 250) + "close\nwait 5\n", &error)) << error;
  EXPECT_EQ(ensembox::Run(), 0);
  EXPECT_FALSE(platform::ScreenIsOpen());
}

TEST(EnsemboxMouseSetUp, PositionsAndDrawing) {
  std::string error;
  ASSERT_TRUE(platform::headless::LoadScript(SizeBox(400, 250, {{420, 240}}) + Click(320, 240) +
                                                 Click(332, 240) + Click(320, 300) + kFinish,
                                             &error))
      << error;
  ASSERT_TRUE(platform::OpenScreen("ensembox test"));
  ResetState();
  MouseSetUp();
  ASSERT_EQ(ensemble.particleCount[0], 3);
  EXPECT_EQ(ensemble.position[0][0][0], 0.0f);
  EXPECT_EQ(ensemble.position[0][1][0], 1.0f);
  EXPECT_EQ(ensemble.position[0][2][1], 5.0f);
  EXPECT_EQ(platform::GetPixel(420, 300), kWhite) << "the final square";
  EXPECT_EQ(platform::GetPixel(400, 300), kBlack) << "the first square was erased";
  EXPECT_EQ(platform::GetPixel(320 + 5, 240), kWhite) << "a placed particle";
  EXPECT_EQ(platform::GetPixel(320 + 5, 300), kWhite);
  platform::CloseScreen();
}

// The inside of the set-up square is the running box, pixel for pixel, and every
// particle is drawn where it was placed: the screen after the set-up and the one
// the running program draws from the state are the same, for every size.
TEST(EnsemboxMouseSetUp, RunningBoxIsTheSetUpSquare) {
  std::vector<uint8_t> setUp(platform::kScreenWidth * platform::kScreenHeight);
  for (int h = 2; h <= 320; ++h) {
    const int edge = h - 1, rim = std::min(h - 1, 239);  // the mouse stays on the screen
    std::string error;
    ASSERT_TRUE(platform::headless::LoadScript(
        SizeBox(320 - h, 240) + Click(320 + edge, 240 - rim) + Click(320 - h / 2, 240 + h / 3) +
            Click(320 - edge, 240 + rim) + Click(320 + h / 5, 240 - h / 7) + kFinish,
        &error))
        << error;
    ASSERT_TRUE(platform::OpenScreen("ensembox test"));
    ResetState();
    MouseSetUp();
    ASSERT_EQ(PixelOffset(ensemble.halfSide[0]), h - 1) << "half-size " << h;
    std::copy(platform::Pixels(), platform::Pixels() + setUp.size(), setUp.begin());
    RestartRun();
    ASSERT_TRUE(std::equal(setUp.begin(), setUp.end(), platform::Pixels()))
        << "half-size " << h << ", " << ensemble.particleCount[0] << " particles";
    ASSERT_GE(ensemble.particleCount[0], 1);
    platform::CloseScreen();
  }
}

TEST(EnsemboxMouseSetUp, ThousandthParticleEndsTheSetUp) {
  std::string script = SizeBox(0, 240);  // half-size 320: the square reaches past the screen
  int clicks = 0;
  for (int row = 0; row < 27; ++row)
    for (int column = 0; column < 40; ++column, ++clicks)
      script += Click(320 - 240 + 12 * column, 240 - 228 + 12 * row);
  ASSERT_GT(clicks, 1000);
  EXPECT_EQ(RunScript(script), 0);  // no right button needed
  EXPECT_EQ(ensemble.particleCount[0], 1000);
  EXPECT_NEAR(ensemble.halfSide[0], 319 / 12.0, 1e-5);
}

}  // namespace
}  // namespace ensembox

namespace ensembox {
namespace {

constexpr const char* kSetUpTitle =
    "ensembox - left button: drag a box, then click to place disks; right button: start";

// Keys that wait when the right button starts the run are dropped: an Esc
// among them no longer ends the program the moment it starts.
TEST(EnsemboxMouseSetUp, KeysTypedDuringTheSetUpAreDropped) {
  const std::string script = SizeBox(400, 250) + Click(320, 240) +
                             "press right\nkey Esc p\nwait 2\nrelease right\nwait 1000\n"
                             "key g\nwait 10\nkey Esc\n";
  std::string error;
  ASSERT_TRUE(platform::headless::LoadScript(script, &error)) << error;
  platform::SetStdoutEcho(false);
  EXPECT_EQ(ensembox::Run(), 0);
  EXPECT_TRUE(platform::headless::ScriptUsedUp()) << "the run went on to the last Esc";
  EXPECT_EQ(ensemble.boxCount, 2) << "g, typed once the run had started, reached it";
  EXPECT_EQ(ensemble.particleCount[0], 1);
}

// While the set-up waits the title says what to do, and one line on stdout
// says the same; once the run starts the title shows the run's values and the pace.
TEST(EnsemboxMouseSetUp, TitleAndStdoutSayWhatToDo) {
  struct Case {
    const char* name;
    std::string script;
    int code;
    const char* title;
  } cases[] = {
      {"script used up while sizing", Move(400, 250), platform::headless::kScriptUsedUpCode,
       kSetUpTitle},
      {"script used up while placing", SizeBox(400, 250) + Click(320, 240),
       platform::headless::kScriptUsedUpCode, kSetUpTitle},
      {"the run started", SizeBox(400, 250) + kFinish + "key Esc\n", 0,
       "ensembox - NVT, N = 0, density 0.000 - full speed"},
  };
  for (const Case& c : cases) {
    ::testing::internal::CaptureStdout();
    const int code = test_common::RunScript(c.script, ensembox::Run, true, platform::CommandLine{});
    const std::string out = ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(code, c.code) << c.name;
    EXPECT_EQ(platform::headless::Title(), c.title) << c.name;
    const std::string line =
        "ensembox: left button: drag a box, then click to place disks; right button: start\n";
    const size_t at = out.find(line);
    EXPECT_NE(at, std::string::npos) << c.name << "\n" << out;
    EXPECT_EQ(out.find(line, at + 1), std::string::npos) << c.name << ": one line";
  }
  // Quiet with the stdout copy off.
  ::testing::internal::CaptureStdout();
  test_common::RunScript(Move(400, 250), ensembox::Run, false);
  EXPECT_EQ(::testing::internal::GetCapturedStdout(), "");
}

}  // namespace
}  // namespace ensembox
