// The pace on the scripted device: polls per frame, the chords, the title.
#include <cstdio>
#include <string>
#include <vector>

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
  EXPECT_TRUE(platform::headless::LoadScript("tick 0.0000001\nwait 1000000000000\n", &error))
      << error;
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
    bool mouse;          // ReadMouse counts as KeyPressed does
    long long perFrame;  // 0: full speed, only the tick limits
  } cases[] = {
      {0, false, 1},
      {1, false, 2},
      {3, true, 8},
      {5, false, 32},
      {10, true, 1024},
      {12, false, 4096},
      {platform::kFullSpeed, false, 0},
  };
  for (const Case& c : cases) {
    const long long polls = PollsInOneSecond(c.level, c.mouse);
    EXPECT_EQ(platform::FramesPerPoll(c.level), 1);
    if (c.perFrame == 0) {
      EXPECT_NEAR(polls, 10000000, 1) << "full speed: one poll per tick";
    } else {
      // 60 frames, give or take the poll that waits into the next.
      EXPECT_NEAR(polls, 60 * c.perFrame, 1) << "level " << c.level;
    }
    EXPECT_EQ(platform::PollsPerFrame(c.level), c.perFrame);
  }
}

// Below level 0 a poll comes every 2, 4, 8 or 16 frames, at the frames' times.
TEST(Pace, LevelsBelowOnePollAFrame) {
  for (int level = -1; level >= platform::kSlowestPace; --level) {
    SCOPED_TRACE(level);
    std::string error;
    ASSERT_TRUE(platform::headless::LoadScript("tick 0.0000001\nwait 1000000000000\n", &error))
        << error;
    ASSERT_TRUE(platform::OpenScreen("pace test"));
    platform::SetPace(level);
    const int frames = 1 << -level;
    EXPECT_EQ(platform::FramesPerPoll(level), frames);
    EXPECT_EQ(platform::PollsPerFrame(level), 1);
    for (int i = 0; i < 3; ++i) platform::KeyPressed();  // the first frames settle
    double before = VirtualSeconds();
    for (int i = 0; i < 8; ++i) {
      platform::KeyPressed();
      EXPECT_NEAR(VirtualSeconds() - before, frames / 60.0, 1e-6) << "poll " << i;
      before = VirtualSeconds();
    }
    platform::CloseScreen();
  }
}

// A frame that comes late (here after a sleep of the script in the frame
// before it) allows the polls of the frames it missed, up to one second's
// worth; a wait for a key is no frame missed.
TEST(Pace, ALateFrameAllowsThePollsItMissed) {
  constexpr double kFrame = 1.0 / 60;
  struct Case {
    int level;
    int lateFrames;  // how late the frame after the sleep comes
    bool keyWait;    // the time passes in a wait for a key, not between polls
    long long owed;  // frames' polls the late frame allows
  } cases[] = {
      {4, 30, false, 30}, {4, 120, false, 60},  {0, 30, false, 30},
      {4, 1, false, 1},   {-1, 120, false, 30},  // a second's worth of frames two frames long
      {4, 120, true, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "level " << c.level << ", " << c.lateFrames << " frames late"
                                    << (c.keyWait ? ", in a key wait" : ""));
    const long long allowance = platform::PollsPerFrame(c.level);
    const double frame = kFrame * platform::FramesPerPoll(c.level);
    // The sleep runs within a frame: the next one is due a frame after that one began.
    char sleep[64];
    std::snprintf(sleep, sizeof sleep, "sleep %.9f\n", (c.lateFrames + 1) * frame);
    std::string script = std::string("tick 0.000000001\nwait 100\n") + sleep;
    if (c.keyWait) script += "key x\n";
    script += "wait 1000000000\n";
    std::vector<double> times;  // the clock after each poll
    long long sleepPoll = -1;
    platform_test::RunScripted(script, [&] {
      ASSERT_TRUE(platform::OpenScreen("pace test"));
      platform::SetPace(c.level);
      while (times.size() < 100000) {
        const double before = VirtualSeconds();
        if (c.keyWait && times.size() == 50) {
          platform::ReadKey();  // the sleep and the key come while it waits
        } else {
          platform::KeyPressed();
        }
        if (VirtualSeconds() - before > frame * (c.lateFrames + 0.5) && sleepPoll < 0) {
          sleepPoll = static_cast<long long>(times.size());
        }
        times.push_back(VirtualSeconds());
      }
      platform::CloseScreen();
    });
    ASSERT_GE(sleepPoll, 0) << "no sleep seen";
    // Frames begin at the polls that waited: the clock jumps there.
    std::vector<long long> starts;
    for (size_t i = 1; i < times.size(); ++i) {
      if (times[i] - times[i - 1] > frame / 2 && static_cast<long long>(i) != sleepPoll) {
        starts.push_back(static_cast<long long>(i));
      }
    }
    // The frame that held the sleep, then the late one, which waits for nothing.
    long long held = -1, next = -1;
    for (long long start : starts) {
      if (start <= sleepPoll) held = start;
      if (start > sleepPoll && next < 0) next = start;
    }
    if (allowance == 1) held = sleepPoll;  // every poll begins a frame, that one too
    ASSERT_GE(held, 0);
    ASSERT_GT(next, held);
    if (c.keyWait) {
      // The frame under way, then one of its own: nothing owed for the wait.
      EXPECT_LE(next - sleepPoll, 2 * allowance);
    } else {
      EXPECT_EQ(next - (held + allowance), c.owed * allowance);
    }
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
      {-1, nullptr, "spinlat - pace 1 step every 2 frames"},
      {-4, nullptr, "spinlat - pace 1 step every 16 frames"},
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
      EXPECT_EQ(platform::headless::Title(),
                std::string("spinlat - ") + platform::PaceWords(c.level))
          << "the note gone, the pace again";
      platform::CloseScreen();
    });
  }
}

// Chords from the script change the pace and queue nothing for the program.
TEST(Pace, ChordsChangeThePaceAndReachNoProgram) {
  constexpr int kOwn = -100;  // the program's own pace
  struct Case {
    int programPace;
    int start;  // running pace before the chord, or kOwn
    const char* chord;
    int after;
  } cases[] = {
      {5, kOwn, "ctrl+up", 6},
      {5, kOwn, "ctrl+down", 4},
      {5, kOwn, "ctrl+end", platform::kFullSpeed},
      {5, 9, "ctrl+home", 5},
      {5, 24, "ctrl+up", platform::kFullSpeed},
      {5, platform::kFullSpeed, "ctrl+up", platform::kFullSpeed},
      {5, platform::kFullSpeed, "ctrl+down", 24},
      {5, 0, "ctrl+down", -1},
      {5, -3, "ctrl+down", -4},
      {5, -4, "ctrl+down", -4},
      {5, -1, "ctrl+up", 0},
  };
  for (const Case& c : cases) {
    std::string script = "pace max\n";
    if (c.start == kOwn) script = "pace default\n";
    if (c.start >= 0 && c.start != platform::kFullSpeed)
      script = "pace " + std::to_string(1LL << c.start) + "\n";
    if (c.start < 0 && c.start != kOwn) script = "pace 1/" + std::to_string(1 << -c.start) + "\n";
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
