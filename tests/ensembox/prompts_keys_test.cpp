// The answer field, the prompt lines, and the key tables of both views.
#include <cstring>

#include "tests/ensembox/fixture.h"

namespace ensembox {
namespace {

using testing::FillBox;
using testing::FreshRun;
using testing::TypeAnswer;

// ConvertField reads the first ten characters, drops blanks and takes an empty answer as 0. Digits
// without a point count as hundred-thousandths, and an exponent is applied after that: "15E2" is
// 0.00015 * 100 = 0.015, while "1.5E2" is 150. From "123456789012" only 1234567890 is read, which
// gives 12345.6789.
TEST(EnsemboxAnswerField, Conversion) {
  struct Case {
    const char* answer;
    bool number;
    double value;
  } cases[] = {
      {"", true, 0.0},
      {"          ", true, 0.0},
      {"3", true, 0.00003},
      {"2.", true, 2.0},
      {"1.5", true, 1.5},
      {" 1 . 5 ", true, 1.5},
      {"-0.25", true, -0.25},
      {"+7", true, 0.00007},
      {"1.5E2", true, 150.0},
      {"1.5e-1", true, 0.15},
      {"15E2", true, 0.015},
      {"1.5D1", true, 15.0},
      {"12345", true, 0.12345},
      {".5", true, 0.5},
      {"123456789012", true, 12345.6789},
      {"1.0       junk", true, 1.0},  // beyond the tenth character
      {"abc", false, 0},
      {"1.2.3", false, 0},
      {"-", false, 0},
      {".", false, 0},
      {"1e", false, 0},
      {"E5", false, 0},
      {"1,5", false, 0},
      {"4x", false, 0},
      {"1.0E99", false, 0},  // beyond a single real
  };
  for (const Case& c : cases) {
    // The start value is none of the expected ones, so a conversion that reports success without
    // storing a number fails the comparison below.
    double v = -999;
    EXPECT_EQ(ConvertField(c.answer, &v), c.number) << '"' << c.answer << '"';
    if (c.number) {
      // The 1 in the tolerance keeps it above zero for an expected 0, and the value scales it for
      // large numbers. For 0.00003 it is still only about 1e-12.
      EXPECT_NEAR(v, c.value, 1e-12 * (1 + c.value)) << '"' << c.answer << '"';
    }
  }
}

// A value has three decimals and is padded with blanks on the left to its width. The fit is judged
// after rounding: 999.9996 becomes 1000.000, eight characters, so a width of 7 is filled with
// asterisks. 1234.500 fills a width of 8 exactly and still prints.
TEST(EnsemboxAnswerField, ValueWidthsAndAsterisks) {
  struct Case {
    double value;
    int width;
    const char* text;
  } cases[] = {
      {0.0, 7, "  0.000"},      {50.0, 8, "  50.000"},    {2.0, 6, " 2.000"},
      {-0.5, 6, "-0.500"},      {1.23456, 7, "  1.235"},  {999.9996, 7, "*******"},
      {-99.9999, 7, "*******"}, {12345.0, 8, "********"}, {-1234.5, 8, "********"},
      {1234.5, 8, "1234.500"},
  };
  for (const Case& c : cases) {
    char out[32];
    FormatValue(c.value, c.width, out, sizeof out);
    EXPECT_STREQ(out, c.text) << c.value;
  }
}

// The values shown are those ResetState leaves, so a changed default fails here too. The blanks
// after the equals sign are part of the expected text, since the value's width differs between
// prompts: e and s have one blank before their single digit, p has two.
TEST(EnsemboxAnswerField, PromptLines) {
  ResetState();
  char line[96];
  ComposePrompt('p', line, sizeof line);
  EXPECT_STREQ(line, "\xE1*P =  0.000 , enter new one :");
  ComposePrompt('m', line, sizeof line);
  EXPECT_STREQ(line, "\xE1*\xE6`+ln<N> =  0.000 , enter new one :");
  ComposePrompt('e', line, sizeof line);
  EXPECT_STREQ(line, "\xE1*\xEE = 0.000 , enter new one :");
  ComposePrompt('s', line, sizeof line);
  EXPECT_STREQ(line, "\xE5 = 2.000 , enter new one :");
  ComposePrompt('r', line, sizeof line);
  // A hex escape takes in every hex digit that follows it. The r here is none, but a label
  // starting with a to f would need the string split after the escape.
  EXPECT_STREQ(line, "\x7Fr =  1.000 , enter new one :");
  ComposePrompt('v', line, sizeof line);
  EXPECT_STREQ(line, "\x7FV =  50.000 , enter new one :");
}

// Starts each test with two disks, one at the centre and one 3 to its right, in a box of half-side
// 8. Later checks rest on these numbers: the clamp of r, the particle counts after g and b, and
// the pixels beside a box centre.
class EnsemboxKeys : public ::testing::Test {
 protected:
  void SetUp() override {
    FreshRun();
    FillBox(0, 8, {{0, 0}, {3, 0}});
    RestartRun();
    ensemble.sampleCount = 7;  // a reset clears it
  }
  // Tells something only if the count was nonzero before the key, so a test puts 7 back after each
  // reset before it looks for the next one.
  bool WasReset() const { return ensemble.sampleCount == 0; }
};

// Each row types an answer at one prompt and checks the stored value. s is kept within 1 to 3, so
// "2", read as 0.00002, ends at 1 and "5.0" at 3. r is cut to the half-side of 8 from above, while
// -3 passes unchanged.
TEST_F(EnsemboxKeys, ParameterPromptsClampAndReset) {
  struct Case {
    int key;
    const char* answer;
    float* field;
    float expected;
  } cases[] = {
      {'p', "1.5", &ensemble.betaPressure, 1.5f},
      {'p', "", &ensemble.betaPressure, 0.0f},
      {'m', "2.", &ensemble.betaMu, 2.0f},
      {'e', "-0.5", &ensemble.betaEpsilon, -0.5f},
      {'s', "2", &ensemble.wellRange, 1.0f},
      {'s', "2.", &ensemble.wellRange, 2.0f},
      {'s', "5.0", &ensemble.wellRange, 3.0f},
      {'r', "100.0", &ensemble.maxDisplacement, 8.0f},
      {'r', "-3.", &ensemble.maxDisplacement, -3.0f},
      {'v', "", &ensemble.maxAreaChange, 0.0f},
  };
  for (const Case& c : cases) {
    ensemble.sampleCount = 7;
    // The rival of the prompted parameter starts at 0.5, so that the checks below can see it
    // cleared. Pressure and chemical potential exclude each other, and even an empty answer to p,
    // which stores 0, clears betaMu.
    ensemble.betaMu = c.key == 'p' ? 0.5f : 0.0f;
    ensemble.betaPressure = c.key == 'm' ? 0.5f : 0.0f;
    // The answer has to be queued before the key is handled, because HandleKey reads it from the
    // keyboard queue before it returns.
    TypeAnswer(c.answer);
    HandleKey(c.key);
    EXPECT_EQ(*c.field, c.expected) << char(c.key) << " " << c.answer;
    EXPECT_TRUE(WasReset()) << char(c.key);
    EXPECT_FALSE(platform::KeyPressed()) << "every typed key was taken";
    if (c.key == 'p') {
      EXPECT_EQ(ensemble.betaMu, 0.0f);
    }
    if (c.key == 'm') {
      EXPECT_EQ(ensemble.betaPressure, 0.0f);
    }
  }
}

TEST_F(EnsemboxKeys, AnswerThatIsNotANumberIsAskedAgain) {
  std::string error;
  ASSERT_TRUE(platform::headless::LoadScript("", &error));  // the first wait for a key ends the run
  ASSERT_TRUE(platform::OpenScreen("ensembox test"));
  SetVideoMode(VideoMode::kVga16);
  ensemble.betaEpsilon = 0.25f;
  // The refused answer uses up the queue, so the repeated prompt waits on an empty script, and
  // that wait throws ProgramExit.
  TypeAnswer("abc");
  // No second answer: the prompt waits again and the script's end stops it there.
  EXPECT_THROW(HandleKey('e'), platform::ProgramExit);
  EXPECT_EQ(ensemble.betaEpsilon, 0.25f) << "the field keeps its value";

  // Three answers are queued for one call: the prompt refuses the first two and takes the third
  // without returning in between.
  TypeAnswer("1..");
  TypeAnswer("x");
  TypeAnswer("1.5");
  HandleKey('e');
  EXPECT_EQ(ensemble.betaEpsilon, 1.5f);
  EXPECT_TRUE(WasReset());

  // Backspace and Esc edit the answer before Enter.
  for (int k : {int('9'), platform::kKeyBackspace, int('4'), int('.'), platform::kKeyEscape,
                int('3'), int('.')})
    platform::PushKey(k);
  // Inside a prompt Esc empties the field instead of ending the program, so Enter hands over "3.".
  // Had the earlier characters stayed, "4.3." would be no number and the prompt would ask again.
  platform::PushKey(platform::kKeyEnter);
  HandleKey('e');
  EXPECT_EQ(ensemble.betaEpsilon, 3.0f);
}

TEST_F(EnsemboxKeys, ParticleViewKeysAndTheirConditions) {
  // p and m do nothing with two boxes.
  ensemble.boxCount = 2;
  // No answer is queued, since a refused key must not get as far as its prompt.
  for (int key : {'p', 'm'}) {
    HandleKey(key);
    EXPECT_FALSE(WasReset()) << char(key);
  }
  ensemble.boxCount = 1;

  // l and w switch the potential only when they change it.
  HandleKey('w');
  EXPECT_FALSE(WasReset());
  HandleKey('l');
  EXPECT_EQ(ensemble.potentialKind, kLennardJones);
  EXPECT_TRUE(WasReset());
  ensemble.sampleCount = 7;
  HandleKey('l');
  EXPECT_FALSE(WasReset());
  HandleKey('w');
  EXPECT_EQ(ensemble.potentialKind, kSquareWell);

  // Upper case and extended keys are no commands; the extended code is read and dropped.
  ensemble.sampleCount = 7;
  HandleKey('P');
  // An extended key arrives as 0 followed by its scan code. The test passes the 0 itself and
  // leaves the code in the queue for HandleKey to fetch; left there, it would be taken for the
  // next key.
  platform::PushKey(platform::scan::kUp);
  HandleKey(0);
  EXPECT_FALSE(platform::KeyPressed());
  EXPECT_FALSE(WasReset());
  EXPECT_EQ(ensemble.displayMode, kParticleView);

  // Enter: only with samples and something to plot.
  ensemble.sampleCount = 0;
  // With a pressure set, the missing sample is the only reason left to refuse Enter. The next step
  // turns this round: samples are there, but neither pressure nor chemical potential is set.
  ensemble.betaPressure = 1.0f;
  HandleKey(platform::kKeyEnter);
  EXPECT_EQ(ensemble.displayMode, kParticleView);
  ensemble.sampleCount = 7;
  ensemble.betaPressure = 0.0f;
  HandleKey(platform::kKeyEnter);
  EXPECT_EQ(ensemble.displayMode, kParticleView);
  ensemble.betaMu = 1.0f;
  HandleKey(platform::kKeyEnter);
  EXPECT_EQ(ensemble.displayMode, kPlotView);
  // The plot window starts at the sample count of the moment Enter was pressed.
  EXPECT_EQ(ensemble.plotStart, 7.0);
}

TEST_F(EnsemboxKeys, GibbsStartsFromACopyAndEndsWithOneBox) {
  // The largest half-side g accepts is 10, so 10.5 must leave the run untouched and exactly 10
  // must pass.
  ensemble.halfSide[0] = 10.5f;
  HandleKey('g');
  EXPECT_EQ(ensemble.boxCount, 1);
  EXPECT_FALSE(WasReset());

  ensemble.halfSide[0] = 10.0f;
  ensemble.betaPressure = 1.0f;
  HandleKey('g');
  EXPECT_EQ(ensemble.boxCount, 2);
  EXPECT_EQ(ensemble.betaPressure, 0.0f);
  EXPECT_EQ(ensemble.betaMu, 0.0f);
  EXPECT_TRUE(WasReset());
  EXPECT_EQ(ensemble.particleCount[1], 2);
  EXPECT_EQ(ensemble.halfSide[1], 10.0f);
  // Four floats are the x and y of the two particles.
  EXPECT_EQ(std::memcmp(ensemble.position[0], ensemble.position[1], sizeof(float) * 4), 0);
  // Both boxes drawn: outlines at 190 +- 121 and 450 +- 121, a particle at each centre.
  EXPECT_EQ(platform::GetPixel(190 - 121, 240), kWhite);
  EXPECT_EQ(platform::GetPixel(450 + 121, 240), kWhite);
  EXPECT_EQ(platform::GetPixel(190 + 5, 240), kWhite);
  EXPECT_EQ(platform::GetPixel(450 + 5, 240), kWhite);

  // Box 2 is made to differ from box 1 in position, number and size, so that the checks after b
  // can tell that box 1 was copied over it again.
  ensemble.position[1][0][0] = 5.0f;
  ensemble.particleCount[1] = 1;
  ensemble.halfSide[1] = 7.0f;
  HandleKey('b');
  EXPECT_EQ(ensemble.boxCount, 1);
  EXPECT_EQ(ensemble.particleCount[1], 2);
  EXPECT_EQ(ensemble.halfSide[1], 10.0f);
  EXPECT_EQ(ensemble.position[1][0][0], 0.0f);
  HandleKey('b');  // already one box
  EXPECT_EQ(ensemble.boxCount, 1);
}

// A key that does nothing says why, in the panel's note and in the title,
// and a value taken at a prompt is shown the same way.
TEST_F(EnsemboxKeys, RefusedKeysSayWhy) {
  // Each row gives the state a refusal depends on and the exact text expected. The state is
  // written anew for every row, so rows can be added or reordered freely.
  struct Case {
    const char* name;
    int key;
    int boxes;
    int potential;
    float halfSide, betaPressure;
    double samples;
    const char* why;
  } cases[] = {
      {"p with two boxes", 'p', 2, kSquareWell, 8, 0, 7, "p needs one box: b ends the Gibbs pair"},
      {"m with two boxes", 'm', 2, kSquareWell, 8, 0, 7, "m needs one box: b ends the Gibbs pair"},
      {"l in Lennard-Jones", 'l', 1, kLennardJones, 8, 0, 7,
       "l: the potential is Lennard-Jones already (w for the square well)"},
      {"w in the square well", 'w', 1, kSquareWell, 8, 0, 7,
       "w: the potential is the square well already (l for Lennard-Jones)"},
      {"g with a large box", 'g', 1, kSquareWell, 10.5f, 0, 7,
       "g needs a box half-side of at most 10 (this box: 10.5)"},
      {"g with two boxes", 'g', 2, kSquareWell, 8, 0, 7,
       "g: the Gibbs pair runs already (b goes back to one box)"},
      {"b with one box", 'b', 1, kSquareWell, 8, 0, 7,
       "b ends a Gibbs pair: this run has one box (g starts a pair)"},
      {"Enter in NVT", platform::kKeyEnter, 1, kSquareWell, 8, 0, 7,
       "Enter plots the area or N, which NVT keeps fixed: p, m or g first"},
      {"Enter before a sample", platform::kKeyEnter, 1, kSquareWell, 8, 1, 0,
       "Enter plots once the run has taken a sample: wait a moment"},
      {"an unknown key", 'P', 1, kSquareWell, 8, 0, 7,
       "P is no key here: p m e s r v l w g b, Enter for the plot, Esc to end"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ensemble.boxCount = c.boxes;
    ensemble.potentialKind = c.potential;
    ensemble.halfSide[0] = ensemble.halfSide[1] = c.halfSide;
    ensemble.betaPressure = c.betaPressure;
    ensemble.sampleCount = c.samples;
    HandleKey(c.key);
    EXPECT_EQ(ensemble.displayMode, kParticleView);
    EXPECT_EQ(platform::headless::LastNote(), c.why);
    // The reason is searched for within the title, whereas the note must equal it.
    EXPECT_NE(platform::headless::Title().find(c.why), std::string::npos)
        << platform::headless::Title();
  }

  // Enter needs all of this to open the plot: the last row of the table left the pressure at 0.
  ensemble.boxCount = 1;
  ensemble.betaPressure = 1.0f;
  ensemble.sampleCount = 7;
  HandleKey(platform::kKeyEnter);
  ASSERT_EQ(ensemble.displayMode, kPlotView);
  HandleKey('p');
  EXPECT_EQ(platform::headless::LastNote(),
            "in the plot only Enter (start it again) and Esc (back to the disks) work");

  // The value a prompt took, with how its digits were read.
  HandleKey(platform::kKeyEscape);
  TypeAnswer("2");
  HandleKey('e');
  const std::string taken =
      "\u00DF*\u03B5 = 2e-05 (digits without a point are read as hundred-thousandths: type 1. for "
      "1)";
  EXPECT_EQ(platform::headless::LastNote(), taken);
  EXPECT_NE(platform::headless::Title().find(taken), std::string::npos);
}

TEST_F(EnsemboxKeys, PlotViewKeys) {
  ensemble.betaPressure = 1.0f;
  HandleKey(platform::kKeyEnter);
  ASSERT_EQ(ensemble.displayMode, kPlotView);
  // p would open a prompt in the particle view. Here it must return at once, as no answer is
  // queued for it.
  for (int key : {'p', 'g', 'l', 'P'}) HandleKey(key);  // no commands here
  EXPECT_EQ(ensemble.potentialKind, kSquareWell);
  EXPECT_EQ(ensemble.boxCount, 1);
  ensemble.sampleCount = 9;
  HandleKey(platform::kKeyEnter);  // a new window at the current sample
  EXPECT_EQ(ensemble.plotStart, 9.0);
  HandleKey(platform::kKeyEscape);
  EXPECT_EQ(ensemble.displayMode, kParticleView);
  EXPECT_EQ(ensemble.sampleCount, 9.0) << "the averages go on";
  EXPECT_EQ(platform::GetPixel(320 + 5, 240), kWhite) << "particles drawn again";
}

// Esc leaves HandleKey by throwing ProgramExit. The test catches it by hand to read the exit code,
// and the failure after the call is reached only if HandleKey returns.
TEST_F(EnsemboxKeys, EscapeInParticleViewClosesTheScreen) {
  try {
    HandleKey(platform::kKeyEscape);
    ADD_FAILURE() << "Esc did not end the program";
  } catch (const platform::ProgramExit& exit) {
    EXPECT_EQ(exit.code, 0);
  }
  EXPECT_FALSE(platform::ScreenIsOpen());
}

}  // namespace
}  // namespace ensembox
