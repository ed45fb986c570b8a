// The headless device's script: parsing, timing of steps, clock, mouse,
// screenshots and text dumps, and the end of a used-up script.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/backend.h"
#include "platform/headless.h"
#include "platform/platform.h"
#include "tests/platform/support.h"

using platform_test::RunScripted;

namespace {

// Reads byte for byte with no newline translation. A file that can't be opened gives an empty
// string, not an error, so callers check for content such as "PNG" as well as comparing two files.
std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Empties the directory before use, since leftovers of an earlier run would change results: the
// screenshot key picks a free name and one test counts the entries. The result has no slash at its
// end, so callers add their own.
std::string TempDir(const std::string& name) {
  const std::string dir = testing::TempDir() + "platform_" + name;
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  return dir;
}

// Waits with KeyPressed until a key comes; the number of polls made.
long long PollsUntilKey() {
  // KeyPressed leaves the key in the queue, so a second call returns at its first poll unless
  // ReadKey has taken the key in between.
  while (!platform::KeyPressed()) {
  }
  // The device's own count over the whole run, not just the polls of this loop.
  return platform::headless::PollCount();
}

// A scene on both screens: text in colours, then a picture.
void DrawScene() {
  platform::SetTextColour(10);
  platform::WriteText("T = 0.500 \xE1 \xE5 \xE6 \xEE \x7F \x04\n");
  char buffer[16];
  // Holds the text screen until the script's line arrives, so steps before that line see only the
  // text. What is read here is drawn into the picture below.
  platform::ReadLine(buffer, sizeof buffer);
  platform::SetMode(platform::Mode::graphics);
  platform::DrawCircle(320, 240, 100, 12);
  platform::DrawEllipse(10, 10, 200, 90, 3);
  platform::FillBar(400, 50, 500, 80, 6);
  platform::DrawLine(0, 479, 639, 0, 15, true);
  platform::DrawText(20, 400, buffer, 14, 2);
  // Keeps the finished picture up while the script goes on, so a screenshot step can catch it
  // before a key lets the scene return.
  platform::ReadKey();
}

}  // namespace

TEST(Script, MalformedLinesAreNamed) {
  struct Case {
    const char* script;
    const char* message;
  };
  const Case cases[] = {
      {"line a\njump 3", "line 2: unknown step 'jump'"},
      {"# c\n\nwait x", "line 3: wait needs"},
      {"wait -1", "line 1: wait needs"},
      {"sleep 1e9", "line 1: sleep needs"},
      {"key Up Sideways", "line 1: key: unknown key name 'Sideways'"},
      {"key", "line 1: key needs"},
      {"type", "line 1: type needs text"},
      {"mouse 640 10", "line 1: mouse needs"},
      {"mouse 10", "line 1: mouse needs"},
      {"press middle", "line 1: press needs left or right"},
      {"screenshot", "line 1: screenshot needs a file name"},
      {"start 25:00:00.00", "line 1: start needs"},
      {"start 9:30:0", "line 1: start needs"},
      {"line x\nstart 09:30:00.00", "line 2: start must come before the first step"},
      {"tick 0", "line 1: tick needs"},
      {"close now", "line 1: close takes nothing"},
      {"key a F12", "line 1: key: F12 is the screenshot key"},
      // Files land only in OUTDIR.
      {"wait 1\ntext ../precious.txt", "line 2: text: '../precious.txt' is no plain file name"},
      {"text /tmp/x.txt", "line 1: text: '/tmp/x.txt' is no plain file name"},
      {"screenshot sub/x.png", "line 1: screenshot: 'sub/x.png' is no plain file name"},
      {"screenshot ..", "line 1: screenshot: '..' is no plain file name"},
  };
  for (const Case& c : cases) {
    std::string error;
    EXPECT_FALSE(platform::headless::LoadScript(c.script, &error)) << c.script;
    EXPECT_EQ(error.rfind(c.message, 0), 0u) << c.script << " gave: " << error;
  }
  std::string error;
  // The accepted counterparts: an indented comment, a carriage return before the newline, a start
  // time without seconds, extra blanks after type, and a wait of 0.
  EXPECT_TRUE(platform::headless::LoadScript(
      "  # indented comment\r\nstart 09:30\ntick 0.01\ntype  two blanks\nkey space\nwait 0\n",
      &error))
      << error;
}

TEST(Script, UsedUpScriptEndsWithItsCode) {
  // googletest allows one stderr capture at a time, so this must be paired with GetCapturedStderr
  // before another begins.
  testing::internal::CaptureStderr();
  // The body never returns by itself. The device ends the run from inside a poll, and RunScripted
  // hands back the code.
  const int code = RunScripted("line 1\nwait 3", [] {
    char buffer[8];
    platform::ReadLine(buffer, sizeof buffer);
    for (;;) platform::KeyPressed();  // a running simulation
  });
  EXPECT_EQ(code, platform::headless::kScriptUsedUpCode);
  EXPECT_NE(testing::internal::GetCapturedStderr().find("script used up"), std::string::npos);
  EXPECT_TRUE(platform::headless::ScriptUsedUp());
}

TEST(Script, AKeyTheProgramNeverTakesEndsTheRun) {
  testing::internal::CaptureStderr();
  // ReadMouse polls the device but takes no key, so "a" stays queued and the mouse step behind it
  // can never run. The device ends the run instead of looping forever. The code is that of a
  // used-up script, so the message on stderr tells the two apart.
  const int code = RunScripted("key a\nmouse 10 10", [] {
    for (;;) platform::ReadMouse();  // a set-up that reads only the mouse
  });
  EXPECT_EQ(code, platform::headless::kScriptUsedUpCode);
  EXPECT_NE(testing::internal::GetCapturedStderr().find("takes no keys now"), std::string::npos);
}

TEST(Script, StepsRunAtPolls) {
  // wait N lets N polls pass; the key step runs at the poll after them.
  long long polls = 0;
  RunScripted("wait 5\nkey a", [&] { polls = PollsUntilKey(); });
  // The poll that reaches the wait step comes on top of the five that pass: polls 1 to 6 find
  // nothing, and the key comes at poll 7.
  EXPECT_EQ(polls, 7);

  // Steps after a key step wait until the program has taken the keys.
  std::vector<long long> seen;
  RunScripted("key a\nkey b", [&] {
    seen.push_back(PollsUntilKey());
    for (int i = 0; i < 3; ++i) platform::KeyPressed();  // a key waits: no step runs
    platform::ReadKey();
    seen.push_back(PollsUntilKey());
  });
  // The count carries on within one run: "a" comes at poll 1, three more polls find it still
  // waiting, and "b" is there at poll 6, after ReadKey has taken "a".
  EXPECT_EQ(seen, (std::vector<long long>{1, 6}));

  // A text longer than the queue is fed as the program reads it.
  std::string read;
  // Three times what the queue holds, so the step can't finish in one go, and characters dropped
  // on a full queue would leave the loop below short of its length.
  const std::string longText(3 * platform::kKeyQueueCapacity, 'k');
  RunScripted("type " + longText, [&] {
    while (read.size() < longText.size()) read += static_cast<char>(platform::ReadKey());
  });
  EXPECT_EQ(read, longText);
}

TEST(Script, VirtualClock) {
  std::vector<platform::TimeOfDay> times;
  double seconds = 0;
  // Every poll adds one tick of 0.01 s. Polls 1 to 5 belong to the first wait and read 59.91 to
  // 59.95. Poll 6 runs the sleep: 59.96 plus 60 s passes midnight and gives 00:00:59.96.
  RunScripted("start 23:59:59.90\ntick 0.01\nwait 4\nsleep 60\nwait 1", [&] {
    for (int i = 0; i < 7; ++i) {
      platform::KeyPressed();
      times.push_back(platform::GetTimeOfDay());
    }
    seconds = platform::MonotonicSeconds();
  });
  ASSERT_EQ(times.size(), 7u);
  auto text = [](const platform::TimeOfDay& t) {
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "%02d:%02d:%02d.%02d", t.hour, t.minute, t.second,
                  t.hundredths);
    return std::string(buffer);
  };
  EXPECT_EQ(text(times[0]), "23:59:59.91");
  EXPECT_EQ(text(times[4]), "23:59:59.95");
  EXPECT_EQ(text(times[5]), "00:00:59.96");  // the sleep runs at the poll after the wait
  // Seven ticks of 0.01 s plus the sleep of 60 s. This clock counts from the start of the run, so
  // neither the start time nor midnight affects it.
  EXPECT_NEAR(seconds, 60.07, 1e-9);
}

TEST(Script, MouseMovesAndButtons) {
  std::vector<platform::MouseState> states;
  // Mouse and button steps use up no poll of their own. The first read runs the move, the press
  // and the wait, the second passes in the wait, and the third runs all the rest, so it sees the
  // left button already up and the right one down.
  RunScripted("mouse 100 200\npress left\nwait 1\nmouse 639 479\nrelease left\npress right", [&] {
    for (int i = 0; i < 3; ++i) states.push_back(platform::ReadMouse());
  });
  ASSERT_EQ(states.size(), 3u);
  EXPECT_EQ(states[0].x, 100);
  EXPECT_EQ(states[0].y, 200);
  EXPECT_TRUE(states[0].left);
  EXPECT_TRUE(states[1].left);
  EXPECT_EQ(states[2].x, 639);
  EXPECT_EQ(states[2].y, 479);
  EXPECT_FALSE(states[2].left);
  EXPECT_TRUE(states[2].right);

  // A click quicker than the program's reads still shows once.
  states.clear();
  // Press and release both run at the first read, which must still report the button down; the
  // second read shows it up. The wait keeps the script going through both reads.
  RunScripted("mouse 7 8\npress left\nrelease left\nwait 5", [&] {
    for (int i = 0; i < 2; ++i) states.push_back(platform::ReadMouse());
  });
  ASSERT_EQ(states.size(), 2u);
  EXPECT_TRUE(states[0].left);
  EXPECT_FALSE(states[1].left);
}

TEST(Script, ScreenshotsAndDumpsAreDeterministic) {
  const std::string dir = TempDir("shots");
  // The directory is shared state that outlasts a run, so it serves both runs below and is set
  // back at the end.
  platform::headless::SetOutputDir(dir);
  // The steps are laid against the waits in DrawScene: the dump and text.png are made while
  // ReadLine waits, "hello" lets the drawing go on, picture.png is made while ReadKey waits, and
  // Enter lets the body return.
  const std::string script =
      "start 09:30:00.00\ntext text.txt\nscreenshot text.png\nline hello\nwait 2\n"
      "screenshot picture.png\nkey Enter";
  EXPECT_EQ(RunScripted(script, DrawScene), platform_test::kReturned);
  const std::string first = ReadFile(dir + "/picture.png");
  const std::string textShot = ReadFile(dir + "/text.png");
  // Stops here if the header isn't whole, as substr throws when it starts past the end. A PNG has
  // 8 bytes of signature, 8 of chunk length and type, then width and height of 4 bytes each:
  // 0x0280 is 640 and 0x01E0 is 480.
  ASSERT_GT(first.size(), 24u);
  EXPECT_EQ(first.substr(1, 3), "PNG");
  // Width and height in the header, big-endian.
  EXPECT_EQ(first.substr(16, 8), std::string("\0\0\x02\x80\0\0\x01\xE0", 8));
  EXPECT_TRUE(first != textShot);
  // Character codes come out as UTF-8, for example 0xE1 as U+00DF. Blanks at the end of a row are
  // dropped, but all 30 rows keep their newline: one after the text and 29 for empty rows.
  EXPECT_EQ(ReadFile(dir + "/text.txt"),
            "T = 0.500 \u00DF \u03C3 \u00B5 \u03B5 \u0394 \u2666\n" + std::string(29, '\n'));

  uint8_t picture[platform::kScreenWidth * platform::kScreenHeight];
  platform::internal::RenderVisible(picture);
  // Guards the picture itself: any change of font or primitives shows here.
  EXPECT_EQ(platform_test::Fnv1a(picture, sizeof picture), 0xfa80cb5d7bb0aa29ull);

  // This run writes to the same names, so the first run's bytes had to be read into strings before
  // it.
  EXPECT_EQ(RunScripted(script, DrawScene), platform_test::kReturned);
  EXPECT_TRUE(ReadFile(dir + "/picture.png") == first);
  EXPECT_TRUE(ReadFile(dir + "/text.png") == textShot);
  platform::headless::SetOutputDir("");
}

// The screenshot keys are the device's, as the window's: the program never
// sees them, and each writes screen-STAMP.png (the virtual time of day) beside
// the script's pictures, never over an older one.
TEST(Script, ScreenshotKeysWriteAPictureAndReachNoProgram) {
  const std::string dir = TempDir("keyshots");
  platform::headless::SetOutputDir(dir);
  testing::internal::CaptureStderr();
  bool keySeen = false;
  // Screenshot keys queue nothing, so the steps behind them don't wait for the program to take a
  // key. The first two fall within one virtual second and get the same stamp, hence the "-2". The
  // sleep of 86400 s is one day, which moves only the date in the third name. Key names match in
  // either case.
  const int code = RunScripted(
      "start 09:30:05.00\nwait 2\nkey F12\nwait 2\nkey PrintScreen\nscreenshot same.png\n"
      "sleep 86400\nkey f12\n",
      [&] {
        DrawScene();
        for (;;) keySeen |= platform::KeyPressed();
      });
  const std::string told = testing::internal::GetCapturedStderr();
  EXPECT_EQ(code, platform::headless::kScriptUsedUpCode);
  EXPECT_FALSE(keySeen);
  const std::string first = ReadFile(dir + "/screen-20000101-093005.png");
  EXPECT_EQ(first.substr(1, 3), "PNG");
  EXPECT_TRUE(first == ReadFile(dir + "/same.png")) << "the screen as a screenshot step writes it";
  EXPECT_TRUE(ReadFile(dir + "/screen-20000101-093005-2.png") == first)
      << "the second in the same second";
  EXPECT_EQ(ReadFile(dir + "/screen-20000102-093005.png").substr(1, 3), "PNG") << "a day later";
  EXPECT_NE(told.find("screen saved in " + dir + "/screen-20000101-093005-2.png"),
            std::string::npos)
      << told;
  platform::headless::SetOutputDir("");
}

TEST(Script, UnwritableScreenshotEndsTheRun) {
  platform::headless::SetOutputDir("/nonexistent-dir");
  testing::internal::CaptureStderr();
  // The loop has no end of its own; the failed write must stop the run, with the error code and
  // not the used-up one.
  const int code = RunScripted("wait 1\nscreenshot x.png", [] {
    for (;;) platform::KeyPressed();
  });
  platform::headless::SetOutputDir("");
  EXPECT_EQ(code, platform::headless::kScriptErrorCode);
  EXPECT_NE(testing::internal::GetCapturedStderr().find("script line 2"), std::string::npos);
}

// A link planted in OUTDIR under a script's name is replaced by the file, never
// followed: what it points at stays as it was, and so does a folder under the name.
TEST(Script, DumpsReplaceALinkInOutdirAndNeverFollowIt) {
  const std::string dir = TempDir("links");
  const std::string outside = TempDir("links_outside");
  // Two names are those the script gives. The third is what the screenshot key would choose: with
  // no start step, the virtual clock stands at noon on 1 January 2000.
  for (const char* name : {"shot.png", "dump.txt", "screen-20000101-120000.png"}) {
    // The temporary stream closes at the end of this statement, so the content is on disk before
    // the run starts.
    std::ofstream(outside + "/" + name) << "precious";
    std::filesystem::create_symlink(outside + "/" + name, dir + "/" + name);
  }
  std::filesystem::create_directory(dir + "/folder.txt");
  platform::headless::SetOutputDir(dir);
  testing::internal::CaptureStderr();
  const int code =
      RunScripted("screenshot shot.png\ntext dump.txt\nkey F12\nwait 1\ntext folder.txt", [] {
        for (;;) platform::KeyPressed();
      });
  const std::string told = testing::internal::GetCapturedStderr();
  platform::headless::SetOutputDir("");
  EXPECT_EQ(code, platform::headless::kScriptErrorCode) << "a folder is not replaced";
  EXPECT_NE(told.find("script line 5: no text dump: " + dir + "/folder.txt"), std::string::npos)
      << told;
  for (const char* name : {"shot.png", "dump.txt", "screen-20000101-120000.png"}) {
    EXPECT_EQ(ReadFile(outside + "/" + name), "precious") << name;
  }
  EXPECT_FALSE(std::filesystem::is_symlink(dir + "/shot.png"));
  EXPECT_EQ(ReadFile(dir + "/shot.png").substr(1, 3), "PNG");
  // The program writes nothing, so the dump is 30 empty rows.
  EXPECT_EQ(ReadFile(dir + "/dump.txt"), std::string(30, '\n'));
  // Unlike the named steps, the key replaces nothing: a link already under its name counts as
  // taken, stays a link, and the picture goes to the "-2" name.
  EXPECT_TRUE(std::filesystem::is_symlink(dir + "/screen-20000101-120000.png"))
      << "the screenshot key takes a free name";
  EXPECT_EQ(ReadFile(dir + "/screen-20000101-120000-2.png").substr(1, 3), "PNG");
  EXPECT_TRUE(std::filesystem::is_directory(dir + "/folder.txt"));
  // The five entries are shot.png, dump.txt, folder.txt, the link left under the key's first name,
  // and the "-2" picture.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir),
                          std::filesystem::directory_iterator()),
            5)
      << "no temporary file left behind";
}
