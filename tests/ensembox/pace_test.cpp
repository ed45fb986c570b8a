// ensembox's own pace on the virtual clock: the disks and the plot window.
#include <string>

#include "ensembox/ensembox.h"
#include "tests/common/run_script.h"
#include "tests/ensembox/fixture.h"

namespace ensembox {
namespace {

// A box of half-side 100 pixels and 30 disks, then a grand-canonical run.
std::string GrandCanonicalStart() {
  std::string s =
      "tick 0.000001\nmouse 420 240\nwait 2\npress left\nwait 2\nrelease left\nwait 2\n";
  for (int k = 0; k < 30; ++k) {
    s += "mouse " + std::to_string(250 + 24 * (k % 6)) + " " + std::to_string(180 + 24 * (k / 6)) +
         "\nwait 2\npress left\nwait 2\nrelease left\nwait 2\n";
  }
  return s + "press right\nwait 2\nrelease right\nwait 2\nkey m\nline 3.\nwait 100\n";
}

// 2^4 iterations a frame: 960 a second, 48 of them samples, so the plot
// window of 640 samples fills in 13 s; 182 of them displacement trials, a few
// sweeps a second of the disks the run holds.
TEST(EnsemboxPace, PlotFillsInAboutTenSecondsAndDisksMoveVisibly) {
  constexpr long kPolls = 19200;
  const std::string script = GrandCanonicalStart() + "key Enter\nwait 2\npace default\nwait " +
                             std::to_string(kPolls) + "\n";
  EXPECT_EQ(test_common::RunScript(script, ensembox::Run), platform::headless::kScriptUsedUpCode);
  ASSERT_EQ(ensemble.displayMode, kPlotView);
  ASSERT_NE(ensemble.betaMu, 0.0f);
  const double seconds = platform::headless::VirtualSeconds();
  const double iterationsPerSecond = kPolls / seconds;
  EXPECT_NEAR(iterationsPerSecond, 960, 10);
  const double windowSeconds = kPlotColumns / (ensemble.sampleCount / seconds);
  EXPECT_GT(windowSeconds, 11.0);
  EXPECT_LT(windowSeconds, 16.0);
  const double sweepsPerSecond = 0.19 * iterationsPerSecond / ensemble.particleCount[0];
  EXPECT_GT(sweepsPerSecond, 2.0) << ensemble.particleCount[0] << " disks";
  EXPECT_LT(sweepsPerSecond, 20.0) << ensemble.particleCount[0] << " disks";
}

}  // namespace
}  // namespace ensembox
