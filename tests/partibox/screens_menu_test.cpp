// The parameter menu: the questions of each method, Enter keeps every value,
// a bad answer is asked again.
#include "screens_support.h"

namespace screens_test {
namespace {

using partibox::state;

const char* const mdQuestions[] = {"integration time step dt", "max NVT temperature",
                                   "time constant for MD friction thermostat"};
const char* const mcQuestions[] = {"acceptance ratio for automatic MC displacement",
                                   "MC displacement (for auto)"};
const char* const rangeQuestion = "range for counting neighbors (FUNCTION `n') =   1.5";

TEST_F(ScratchDir, MonteCarloAsksItsTwoQuestionsAndTheRange) {
  RunScript(GasStart(0));
  const auto before = Snapshot();
  RunScript(GasStart(0) + "key =\nline\nline\nline\n");
  for (const char* q : mcQuestions) EXPECT_TRUE(TextScreenHas(q)) << q;
  for (const char* q : mdQuestions) EXPECT_FALSE(TextScreenHas(q)) << q;
  EXPECT_TRUE(TextScreenHas(rangeQuestion));
  EXPECT_EQ(platform::CurrentMode(), platform::Mode::graphics);
  EXPECT_EQ(state.targetAcceptance, before->targetAcceptance);
  EXPECT_EQ(state.adaptiveDisplacement, before->adaptiveDisplacement);
  EXPECT_EQ(state.neighbourRange2, before->neighbourRange2);
}

TEST_F(ScratchDir, MolecularDynamicsAsksItsThreeQuestionsAndTheRange) {
  RunScript(GasStart(0) + "key m\n");
  const auto before = Snapshot();
  RunScript(GasStart(0) + "key m\nkey =\nline\nline\nline\nline\n");
  for (const char* q : mdQuestions) EXPECT_TRUE(TextScreenHas(q)) << q;
  for (const char* q : mcQuestions) EXPECT_FALSE(TextScreenHas(q)) << q;
  EXPECT_TRUE(TextScreenHas(rangeQuestion));
  EXPECT_EQ(state.timeStep, before->timeStep);
  EXPECT_EQ(state.maxTemperature, before->maxTemperature);
  EXPECT_EQ(state.thermostatTime, before->thermostatTime);
  EXPECT_EQ(state.neighbourRange2, before->neighbourRange2);
}

TEST_F(ScratchDir, AnswersAreStoredAndABadOneIsAskedAgain) {
  // The bad answer is shown as 0; Enter then asks again; -2 is squared.
  RunScript(GasStart(0) + "key =\nline 0.25\nline abc\nline\nline 0.7\nline -2\n");
  EXPECT_FLOAT_EQ(state.targetAcceptance, 0.25f);
  EXPECT_FLOAT_EQ(state.adaptiveDisplacement, 0.7f);
  EXPECT_FLOAT_EQ(state.neighbourRange2, 4.0f);
  EXPECT_TRUE(TextScreenHas("MC displacement (for auto) =    0.0"));

  // A maximum below T lowers T as soon as the menu closes.
  RunScript(GasStart(0) + "key m\nkey =\nline 0.02\nline 0.5\nline 3\nline\n");
  EXPECT_FLOAT_EQ(state.timeStep, 0.02f);
  EXPECT_FLOAT_EQ(state.maxTemperature, 0.5f);
  EXPECT_FLOAT_EQ(state.thermostatTime, 3.0f);
  EXPECT_FLOAT_EQ(state.temperature, 0.5f);

  // A maximum of 0 or below takes T with it, past the lower bound; new MD
  // velocities then stay finite (atoms at rest).
  RunScript(GasStart(0) + "key m\nkey =\nline\nline -1\nline\nline\nkey m\nkey m\n");
  EXPECT_FLOAT_EQ(state.temperature, -1.0f);
  EXPECT_TRUE(std::isfinite(state.atomVel[1].x) && std::isfinite(state.atomVel[1].y));
}

}  // namespace
}  // namespace screens_test
