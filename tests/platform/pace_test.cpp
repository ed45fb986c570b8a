// The pace on the scripted device: polls per frame, the chords, the title.
#include <string>

#include "platform/headless.h"
#include "platform/platform.h"
#include "tests/platform/support.h"

namespace {

using platform::headless::VirtualSeconds;

// Polls made in one virtual second at a level, from a quarter second on (the
// frames have settled by then); a tick of 0.1 us keeps the tick from being
// what limits them.
long long PollsInOneSecond(int level, bool mouse) {
  std::string error;
  EXPECT_TRUE(platform::headless::LoadScript("tick 0.0000001\nwait 1000000000000\n", &error)) << error;
  EXPECT_TRUE(platform::OpenScreen("pace test"));
  platform::SetPace(level);
  auto poll = [mouse] { mouse ? (void)platform::ReadMouse() : (void)platform::KeyPressed(); };
  while (VirtualSeconds() < 0.25) poll();
  long long polls = 0;
  while (VirtualSeconds() < 1.25) poll(), ++polls;
  platform::CloseScreen();
  return polls;
}

TEST(Pace, PollsPerFrameAtEachLevel) {
  struct Case {
    int level;
    bool mouse;         // ReadMouse counts as KeyPressed does
    long long perFrame;  // 0: full speed, only the tick limits
  } cases[] = {
      {0, false, 1},    {1, false, 2},     {3, true, 8},
      {5, false, 32},   {10, true, 1024},  {12, false, 4096},
      {platform::kFullSpeed, false, 0},
  };
  for (const Case& c : cases) {
    const long long polls = PollsInOneSecond(c.level, c.mouse);
    if (c.perFrame == 0) {
      EXPECT_NEAR(polls, 10000000, 1) << "full speed: one poll per tick";
    } else {
      // 60 frames, give or take the poll that waits into the next.
      EXPECT_NEAR(polls, 60 * c.perFrame, 1) << "level " << c.level;
    }
    EXPECT_EQ(platform::PollsPerFrame(c.level), c.perFrame);
  }
}

TEST(Pace, WordsAndTitle) {
  struct Case {
    int level;
    const char* note;
    const char* title;
  } cases[] = {
      {0, nullptr, "spinlat - pace 1 step per frame"},
      {6, nullptr, "spinlat - pace 64 steps per frame"},
      {24, nullptr, "spinlat - pace 16777216 steps per frame"},
      {platform::kFullSpeed, nullptr, "spinlat - full speed"},
      {6, "click to start", "spinlat - click to start"},
  };
  for (const Case& c : cases) {
    platform_test::RunScripted("", [&c] {
      ASSERT_TRUE(platform::OpenScreen("spinlat"));
      platform::SetPace(c.level);
      platform::SetTitleNote(c.note);
      EXPECT_EQ(platform::headless::Title(), c.title);
      EXPECT_STREQ(platform::WindowTitle(), c.title);
      platform::SetTitleNote(nullptr);
      EXPECT_EQ(platform::headless::Title(), std::string("spinlat - ") + platform::PaceWords(c.level))
          << "the note gone, the pace again";
      platform::CloseScreen();
    });
  }
}

// Chords from the script change the pace and queue nothing for the program.
TEST(Pace, ChordsChangeThePaceAndReachNoProgram) {
  struct Case {
    int programPace;
    int start;  // running pace before the chord, -1: the program's own
    const char* chord;
    int after;
  } cases[] = {
      {5, -1, "ctrl+up", 6},
      {5, -1, "ctrl+down", 4},
      {5, -1, "ctrl+end", platform::kFullSpeed},
      {5, 9, "ctrl+home", 5},
      {5, 24, "ctrl+up", platform::kFullSpeed},
      {5, platform::kFullSpeed, "ctrl+up", platform::kFullSpeed},
      {5, platform::kFullSpeed, "ctrl+down", 24},
      {5, 0, "ctrl+down", 0},
  };
  for (const Case& c : cases) {
    std::string script = std::string("pace ") + (c.start < 0 ? "default" : "max") + "\n";
    if (c.start >= 0 && c.start != platform::kFullSpeed)
      script = "pace " + std::to_string(1LL << c.start) + "\n";
    script += std::string("key ") + c.chord + "\nwait 5\n";
    bool keySeen = false;
    const int code = platform_test::RunScripted(script, [&] {
      ASSERT_TRUE(platform::OpenScreen("pace test"));
      platform::SetProgramPace(c.programPace);
      for (;;) keySeen |= platform::KeyPressed();  // until the script is used up
    });
    EXPECT_EQ(code, platform::headless::kScriptUsedUpCode);
    EXPECT_FALSE(keySeen) << c.chord;
    EXPECT_EQ(platform::Pace(), c.after) << c.chord << " from " << c.start;
    EXPECT_EQ(platform::ProgramPace(), c.programPace);
  }
}

// A program's own pace moves the running pace until the command line or a
// chord fixes it; Ctrl+Home lets it follow again.
TEST(Pace, ProgramPaceGivesWayToAFixedPace) {
  platform_test::RunScripted("", [] {
    ASSERT_TRUE(platform::OpenScreen("pace test"));
    platform::SetProgramPace(4);  // the script's full speed is fixed
    EXPECT_EQ(platform::Pace(), platform::kFullSpeed);
    platform::ApplyPaceChord(platform::PaceChord::programDefault);
    EXPECT_EQ(platform::Pace(), 4);
    platform::SetProgramPace(2);
    EXPECT_EQ(platform::Pace(), 2) << "Ctrl+Home follows the program's pace";
    platform::ApplyPaceChord(platform::PaceChord::slower);
    platform::SetProgramPace(3);
    EXPECT_EQ(platform::Pace(), 1) << "fixed by the chord";
    EXPECT_EQ(platform::ProgramPace(), 3);
    platform::CloseScreen();
  });
}

}  // namespace
