// The start-up dialog, driven through the scripted device.
#include <string>

#include "tests/spinlat/support.h"

namespace {

using spinlat::Spin;
using spinlat::state;
using spinlat::view;
using spinlat_test::FindRow;
using spinlat_test::PeriodicStart;
using spinlat_test::RunScript;

constexpr int kUsedUp = platform::headless::kScriptUsedUpCode;

TEST(SpinlatStartUp, TitleAndFirstQuestion) {
  const auto run = RunScript("");
  EXPECT_EQ(run.code, kUsedUp);
  const int title = FindRow(run.rows, "Metropolis Monte Carlo simulation");
  ASSERT_GE(title, 0);
  EXPECT_EQ(run.rows[title + 1], "of Ising ferromagnet on a square lattice");
  EXPECT_EQ(run.rows[title + 4], "  H = - SUM  s_i s_j + h SUM s_i");
  EXPECT_EQ(run.rows[title + 5], "       <i,j>              i");
  EXPECT_EQ(run.rows[title + 9], "select boundary conditions:");
  EXPECT_EQ(run.rows[title + 10].rfind(
                "  0=walls  1=periodic in x  2=periodic  3=horizontal interface = 2", 0),
            0u);
}

// Answers that end the dialog early, with what must and must not show.
TEST(SpinlatStartUp, LimitsEndTheProgram) {
  struct Case {
    std::string script;
    const char* shown;     // message, or nullptr for none
    const char* notShown;  // the question that must not come
  } cases[] = {
      {"line 4\n", "sorry, boundary conditions are 0 to 3", "simulation square edge"},
      {"line -1\n", "sorry, boundary conditions are 0 to 3", "simulation square edge"},
      {"line 2\nline 249\n", "sorry, maximum is 248", "initial temperature"},
      {"line 0\nline 2\n", "too small lattice", "initial temperature"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.script);
    const auto run = RunScript(c.script);
    EXPECT_EQ(run.code, 0);
    if (c.shown) {
      EXPECT_GE(FindRow(run.rows, c.shown), 0);
    }
    EXPECT_EQ(FindRow(run.rows, c.notShown), -1);
  }
}

// In a window the two messages stay below a line asking for a key; the
// program ends at the key, with code 0 as ever.
TEST(SpinlatStartUp, LimitMessagesWaitForAKeyInAWindow) {
  for (const char* edge : {"249", "2"}) {
    SCOPED_TRACE(edge);
    std::string error;
    ASSERT_TRUE(platform::headless::LoadScript(
        std::string("line 2\nline ") + edge + "\nwait 3\nkey x\n", &error))
        << error;
    platform::headless::ShowFrames(true);
    platform::SetStdoutEcho(false);
    EXPECT_EQ(spinlat::Run(), 0);
    const std::vector<std::string> rows = test_common::TextRows();
    const int row =
        FindRow(rows, std::string(edge) == "2" ? "too small lattice" : "sorry, maximum is 248");
    ASSERT_GE(row, 0);
    EXPECT_EQ(rows[row + 1], platform::kEndAfterFailureLine);
    EXPECT_TRUE(platform::headless::ScriptUsedUp()) << "ended before the key";
  }
}

TEST(SpinlatStartUp, DefaultsAndClamps) {
  struct Case {
    std::string answers;  // boundary, edge, T, h
    int edge;
    float temperature;
    float field;
  } cases[] = {
      {"line 2\nline\nline\nline\n", 81, 1.666803f, 0.0f},
      {"line 3\nline\nline\nline\n", 78, 1.666803f, 0.0f},
      {"line\nline 248\nline 0.1\nline 5\n", 248, 0.25f, 4.0f},
      {"line\nline 3\nline 1000000\nline -7\n", 3, 100000.0f, -4.0f},
      {"line\nline 10\nline 2.5\nline -0.25\n", 10, 2.5f, -0.25f},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.answers);
    // The run ends at the next question, the lattice already sized.
    const auto run = RunScript(c.answers);
    EXPECT_EQ(run.code, kUsedUp);
    EXPECT_EQ(state.edge, c.edge);
    EXPECT_EQ(state.lastIndex, c.edge - 1);
    EXPECT_FLOAT_EQ(state.temperature, c.temperature);
    EXPECT_FLOAT_EQ(state.field, c.field);
  }
  // The default edge of the non-periodic codes.
  for (const char* boundary : {"0", "1"}) {
    RunScript(std::string("line ") + boundary + "\nline\n");
    EXPECT_EQ(state.edge, 78) << boundary;
  }
}

TEST(SpinlatStartUp, ProbabilityFillsTheInterior) {
  for (const auto& [probability, expected] : {std::pair{"0", -1}, {"1", 1}}) {
    const auto run = RunScript(PeriodicStart("20", "0.25", probability) + "key Esc\n");
    EXPECT_EQ(run.code, 0);
    int matching = 0;
    for (int x = 0; x < 20; ++x) {
      for (int y = 0; y < 20; ++y) matching += Spin(x, y) == expected;
    }
    EXPECT_EQ(matching, 400) << probability;
    EXPECT_EQ(Spin(-1, 5), expected);  // periodic ghosts copied
    EXPECT_EQ(Spin(5, 20), expected);
  }
}

// Rows of the horizontal interface, ghost ring included, checked per row.
TEST(SpinlatStartUp, HorizontalInterface) {
  struct Case {
    int edge;
    int lastPlusRow;
  } cases[] = {{78, 38}, {81, 39}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.edge);
    const auto run = RunScript("line 3\nline " + std::to_string(c.edge) +
                               "\nline 0.25\nline\nline\nline\nkey Esc\n");
    EXPECT_EQ(run.code, 0);
    EXPECT_EQ(FindRow(run.rows, "probability"), -1);
    EXPECT_EQ(state.boundaryCode, 0);
    EXPECT_TRUE(state.interfaceStart);
    const int L = c.edge;
    for (int y = -1; y <= L; ++y) {
      const int expected = y <= c.lastPlusRow ? 1 : -1;
      for (int x = 0; x <= L; ++x) ASSERT_EQ(Spin(x, y), expected) << x << "," << y;
      if (L % 2 == 1 && y == L / 2) {
        EXPECT_EQ(Spin(-1, y), 0);  // the odd middle row's left ghost is never written
      } else {
        EXPECT_EQ(Spin(-1, y), expected) << y;
      }
    }
  }
}

TEST(SpinlatStartUp, BoundaryQuestionsPerCode) {
  const char* kSides[] = {"top row spins", "bottom row spins", "left column spins",
                          "right column spins"};
  struct Case {
    const char* boundary;
    int questions;
  } cases[] = {{"0", 4}, {"1", 2}, {"2", 0}, {"3", 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.boundary);
    const bool interface = std::string(c.boundary) == "3";
    std::string script = std::string("line ") + c.boundary + "\nline 10\nline\nline\n";
    if (!interface) script += "line\n";
    for (int i = 0; i < c.questions; ++i) script += "type +\n";
    const auto run = RunScript(script);  // ends at the colour question
    EXPECT_EQ(run.code, kUsedUp);
    int previous = -1;
    for (int i = 0; i < 4; ++i) {
      const int row = FindRow(run.rows, kSides[i]);
      if (i < c.questions) {
        EXPECT_GT(row, previous) << kSides[i];
        previous = row;
      } else {
        EXPECT_EQ(row, -1) << kSides[i];
      }
    }
    EXPECT_GE(FindRow(run.rows, "color of spin +1 (0=black 1=blue) = 1 ===>"), 0);
  }
}

TEST(SpinlatStartUp, BoundaryAnswersFillTheSides) {
  // Walls: top +, bottom -, left random (other keys ignored, lower case r
  // taken), right: a declined cancel asks again, then +.
  const auto run = RunScript(
      "line 0\nline 78\nline\nline\nline\ntype x+\ntype -\ntype r\ntype c\ntype n\ntype +\n");
  EXPECT_EQ(run.code, kUsedUp);
  EXPECT_GE(FindRow(run.rows, "top row spins (+/-/Random/Cancel) ? +"), 0);
  const int cancel = FindRow(run.rows, "right column spins (+/-/Random/Cancel) ? C");
  ASSERT_GE(cancel, 0);
  EXPECT_EQ(run.rows[cancel + 1], "really cancel ? (Y/N/C) N");
  EXPECT_EQ(run.rows[cancel + 2], "right column spins (+/-/Random/Cancel) ? +");
  const int L = 78;
  int leftPlus = 0;
  for (int i = 0; i < L; ++i) {
    EXPECT_EQ(Spin(i, -1), 1);
    EXPECT_EQ(Spin(i, L), -1);
    EXPECT_EQ(Spin(L, i), 1);
  }
  for (int y = -1; y <= L; ++y) leftPlus += Spin(-1, y) == 1;
  EXPECT_GT(leftPlus, 20);  // each cell its own draw: both values occur
  EXPECT_LT(leftPlus, 60);
  EXPECT_EQ(Spin(L, -1), 1);  // corners follow the column, written last
  EXPECT_EQ(Spin(L, L), 1);

  const auto cancelled = RunScript("line 1\nline\nline\nline\nline\ntype C\ntype Y\n");
  EXPECT_EQ(cancelled.code, 0);
  EXPECT_EQ(FindRow(cancelled.rows, "bottom row"), -1);
}

TEST(SpinlatStartUp, ColoursAndFirstPicture) {
  const auto run = RunScript("line 2\nline 10\nline 0.25\nline\nline 1\nline 4\nline 2\n");
  EXPECT_EQ(run.code, kUsedUp);  // the main loop ran until the script was used up
  EXPECT_EQ(view.plusColour, 4);
  EXPECT_EQ(view.minusColour, 2);
  EXPECT_EQ(platform::CurrentMode(), platform::Mode::graphics);
  EXPECT_EQ(spinlat_test::CellColour(3, 3), 4);
  EXPECT_EQ(platform::GetPixel(1, 1), 0);  // periodic ghost cells are not shown
}

// A window close ends the program with code 0 from the dialog and from the run.
TEST(SpinlatStartUp, WindowCloseEndsOrderly) {
  for (const std::string& script :
       {std::string("line 2\nclose\n"), PeriodicStart("10", "2", "0.5") + "close\n"}) {
    SCOPED_TRACE(script);
    EXPECT_EQ(RunScript(script).code, 0);
    EXPECT_EQ(platform::CurrentMode(), platform::Mode::text);
  }
}

}  // namespace
