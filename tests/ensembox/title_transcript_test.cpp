// What ensembox's picture does not show: the run's values in the window
// title, and every value typed at a prompt in the transcript on stdout.
#include <cstdio>
#include <string>

#include "ensembox/ensembox.h"
#include "tests/common/run_script.h"
#include "tests/ensembox/fixture.h"

namespace ensembox {
namespace {

// A box of half-side 100 pixels (8.33 length units) with 12 disks, then the run.
std::string TwelveDisks() {
  std::string s =
      "tick 0.000001\nmouse 420 240\nwait 2\npress left\nwait 2\nrelease left\nwait 2\n";
  for (int k = 0; k < 12; ++k) {
    s += "mouse " + std::to_string(250 + 24 * (k % 6)) + " " + std::to_string(200 + 24 * (k / 6)) +
         "\nwait 2\npress left\nwait 2\nrelease left\nwait 2\n";
  }
  return s + "press right\nwait 2\nrelease right\nwait 2\n";
}

// Once the run starts the title holds its values, after the name and before the pace.
TEST(EnsemboxTitle, ShowsTheValuesOfTheRun) {
  EXPECT_EQ(test_common::RunScript(TwelveDisks() + "tick 0.001\nwait 3000\n", ensembox::Run),
            platform::headless::kScriptUsedUpCode);
  // 12 disks in a box of side about 16.5: the canonical run keeps both.
  EXPECT_EQ(platform::headless::Title(), "ensembox - NVT, N = 12, density 0.044 - full speed");
}

// Ensemble, N and the density of each box, exactly as they were when the
// title changed, and never more often than twice a second.
TEST(EnsemboxTitle, FollowsEachEnsembleAtMostTwiceASecond) {
  struct Case {
    const char* name;
    float betaPressure, betaMu;
    int boxes;
    const char* format;  // of the values, for sscanf
    int fields;
  } cases[] = {
      {"canonical", 0, 0, 1, "NVT, N = %d, density %lf", 2},
      {"isothermal-isobaric", 1.0f, 0, 1, "NPT, N = %d, density %lf", 2},
      // A negative pressure is a pressure too: the box may only grow.
      {"isothermal-isobaric, negative ß*P", -0.5f, 0, 1, "NPT, N = %d, density %lf", 2},
      {"grand canonical", 0, 1.0f, 1, "muVT, N = %d, density %lf", 2},
      {"Gibbs", 0, 0, 2, "Gibbs, box 1: N = %d, density %lf; box 2: N = %d, density %lf", 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    testing::FreshRun("tick 0.0001\nwait 1000000000000\n");
    testing::LatticeBox(0, 6.0, 20);
    ensemble.boxCount = c.boxes;
    ensemble.betaPressure = c.betaPressure;
    ensemble.betaMu = c.betaMu;
    RestartRun();
    RefreshTitleValues(true);
    std::string shown;
    double changedAt = -1;
    int changes = 0;
    const double start = platform::headless::VirtualSeconds();
    while (platform::headless::VirtualSeconds() - start < 10) {
      MainLoopIteration();
      const std::string title = platform::headless::Title();
      if (title == shown) continue;
      char values[200];
      ComposeTitleValues(values, sizeof values);
      EXPECT_EQ(title, std::string("ensembox test - ") + values + " - full speed");
      int n1 = 0, n2 = 0;
      double rho1 = 0, rho2 = 0;
      EXPECT_EQ(std::sscanf(values, c.format, &n1, &rho1, &n2, &rho2), c.fields) << values;
      EXPECT_EQ(n1, ensemble.particleCount[0]);
      EXPECT_NEAR(rho1, n1 / (4.0 * ensemble.halfSide[0] * ensemble.halfSide[0]), 0.0005);
      if (c.boxes == 2) {
        EXPECT_EQ(n1 + n2, 40) << "the second box began as a copy of the first";
        EXPECT_NEAR(rho2, n2 / (4.0 * ensemble.halfSide[1] * ensemble.halfSide[1]), 0.0005);
      }
      if (changedAt >= 0) {
        EXPECT_GE(platform::headless::VirtualSeconds() - changedAt, 0.5 - 1e-9);
      }
      shown = title;
      changedAt = platform::headless::VirtualSeconds();
      ++changes;
    }
    EXPECT_LE(changes, 21);
    if (c.betaPressure != 0 || c.betaMu != 0 || c.boxes == 2) {
      EXPECT_GE(changes, 5) << "the title followed the fluctuating values";
    }
    platform::CloseScreen();
  }
}

// Every value typed at a prompt goes into the transcript; digits without a
// decimal point say how they were read.
TEST(EnsemboxTranscript, RecordsEveryTypedParameter) {
  const std::string script =
      TwelveDisks() +
      "key p\nline 1\nwait 10\nkey p\nline 2.5\nwait 10\nkey e\nline -1.5E1\nwait 10\n"
      "key s\nline 12\nwait 10\nkey r\nline\nwait 10\nkey v\nline x\nline 3.\nwait 10\n"
      "key m\nline 125\nwait 10\nkey p\nline 1234567.\nwait 10\nkey e\nline 1.234567\nwait 10\n"
      "key Esc\n";
  ::testing::internal::CaptureStdout();
  EXPECT_EQ(test_common::RunScript(script, ensembox::Run, true), 0);
  const std::string out = ::testing::internal::GetCapturedStdout();
  const std::string note =
      " (digits without a point are read as hundred-thousandths: type 1. for 1)\n";
  for (const std::string& line : {
           "ensembox: \u00DF*P = 1e-05" + note,
           std::string("ensembox: \u00DF*P = 2.5\n"),
           std::string("ensembox: \u00DF*\u03B5 = -15\n"),
           "ensembox: \u03C3 = 1" + note,           // 0.00012, kept within 1 to 3
           std::string("ensembox: \u0394r = 0\n"),  // an empty answer reads as 0
           std::string("ensembox: \u0394V = 3\n"),  // after an answer that is no number
           "ensembox: \u00DF*\u00B5`+ln<N> = 0.00125" + note,
           std::string("ensembox: \u00DF*P = 1234567\n"),  // all seven digits
           std::string("ensembox: \u00DF*\u03B5 = 1.234567\n"),
       }) {
    EXPECT_NE(out.find(line), std::string::npos) << line << "\nin:\n" << out;
  }
  EXPECT_EQ(out.find("\u0394V = 0"), std::string::npos)
      << "the answer that was no number is not a value";
}

}  // namespace
}  // namespace ensembox
