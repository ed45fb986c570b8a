// Set-ups fed in at the polls, the inputs a run took up to its start, and
// those inputs written back in the script format.
#include "platform/setup.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <vector>

#include "platform/backend.h"
#include "platform/core/keys.h"
#include "platform/core/state.h"
#include "platform/log.h"
#include "platform/options.h"
#include "platform/script.h"

namespace platform {

namespace internal {

namespace {

using script::Step;
using script::StepKind;

// Progress through a set-up, kept between polls because FeedSetup does a little at each call and
// then returns to the program.
struct Feeder {
  std::string name;  // the file, for messages
  std::vector<Step> steps;
  size_t next = 0;
  size_t keysPushed = 0;  // keys of steps[next] already in the queue
  // Polls still to let pass before the next step.
  long long waitLeft = 0;
  double sleepUntil = -1;  // backend seconds; below 0: no sleep
  // Polls in a row at which the queue length stayed at keysWaiting; any change in length restarts
  // the count.
  long long untakenPolls = 0;
  int keysWaiting = 0;
  // Line of the key step queued last, which Fail names when its keys are not taken.
  int lastKeyLine = 0;
  // A script step changes the position or one button, while SetMouse wants the whole state, so the
  // rest is remembered here.
  int mouseX = 0, mouseY = 0;
  bool left = false, right = false;
};
Feeder& FeederState() {
  static Feeder state;
  return state;
}

// An input the program took: a key code, or the mouse as read.
struct Taken {
  bool mouse;
  int code;
  MouseState state;
  bool answerStart;  // the first key after a line of the text screen ended
};

// The record that ScriptText turns back into a script. Once runStart is set the inputs no longer
// grow, until ForgetRunSetup replaces the whole record.
struct TakenInputs {
  std::vector<Taken> inputs;
  size_t runStart = SIZE_MAX;  // inputs before the run proper; SIZE_MAX: not begun
  size_t answerStart = 0;      // where the answer being typed (or the last one) began
  bool lineEnded = true;       // no key was taken since the text screen's last line ended
  bool fullTold = false;
  std::string startAgain;  // after an answer that ended the program: the answers before it
  bool mouseKept = false;  // lastMouse holds the last read kept
  MouseState lastMouse{0, 0, false, false};
};
// Built at its first use: the platform's reset runs before this file's globals are made.
TakenInputs& TakenState() {
  static TakenInputs state;
  return state;
}

// Drops inputs once the run has begun or the limit is reached. The limit is reported once, through
// fullTold, so that a long session does not repeat the message.
void Keep(const Taken& input) {
  TakenInputs& taken = TakenState();
  if (taken.runStart != SIZE_MAX) return;
  if (taken.inputs.size() >= kSetupMostInputs) {
    if (!taken.fullTold) {
      std::fprintf(stderr, "set-up full (%zu inputs): later inputs are not part of it\n",
                   kSetupMostInputs);
    }
    taken.fullTold = true;
    return;
  }
  taken.inputs.push_back(input);
}

[[noreturn]] void Fail(int line, const std::string& why) {
  Feeder& feeder = FeederState();
  std::fprintf(stderr, "set-up %s line %d: %s\n", feeder.name.c_str(), line, why.c_str());
  EndProgram(kUsageExitCode);
}

// Undoes the two things StartSetup switched on; a new end condition for set-ups has to come
// through here as well.
void Finish() {
  pc.setupRunning = false;
  HoldFullSpeed(false);
}

// Queues the keys of a key step as far as they fit; true when all are in.
bool PushStepKeys(const Step& step) {
  // keysPushed lives in the feeder, so after a false return the next poll goes on at the first key
  // that did not fit.
  Feeder& feeder = FeederState();
  while (feeder.keysPushed < step.keys.size()) {
    const int code = step.keys[feeder.keysPushed];
    const int room = kKeyQueueCapacity - KeysWaiting();
    // A 0 and the scan code after it go in together or not at all: with room for one code the pair
    // waits for a later poll, so the queue does not end in half a key.
    if (code == 0 && feeder.keysPushed + 1 < step.keys.size()) {
      if (room < 2) return false;
      PushExtendedKey(step.keys[feeder.keysPushed + 1]);
      feeder.keysPushed += 2;
      continue;
    }
    if (room < 1) return false;
    PushKey(code);
    ++feeder.keysPushed;
  }
  return true;
}

// Carries out the steps other than keys. Wait and sleep merely set a condition, which FeedSetup
// tests after this call and at later polls; the mouse kinds break out of the switch to reach the
// shared SetMouse call.
void RunStep(const Step& step) {
  Feeder& feeder = FeederState();
  switch (step.kind) {
    case StepKind::wait:
      feeder.waitLeft = step.count;
      return;
    case StepKind::sleep:
      feeder.sleepUntil = backend::Now() + double(step.count) / double(script::kNanosPerSecond);
      return;
    case StepKind::mouse:
      feeder.mouseX = step.x;
      feeder.mouseY = step.y;
      break;
    case StepKind::press:
    case StepKind::release:
      (step.left ? feeder.left : feeder.right) = step.kind == StepKind::press;
      break;
    case StepKind::pace:
      SetPace(step.pace);
      return;
    case StepKind::chord:
      ApplyPaceChord(step.chord);
      return;
    case StepKind::pause:
    case StepKind::resume:
      SetPaused(step.kind == StepKind::pause);
      return;
    // Key steps are handled by FeedSetup, and the kinds meant for the runner were refused by
    // StartSetup.
    default:
      return;
  }
  // The flag is up just for the duration of SetMouse, which lets code reached from there tell this
  // call from others.
  pc.setupFeeding = true;
  SetMouse(feeder.mouseX, feeder.mouseY, feeder.left, feeder.right);
  pc.setupFeeding = false;
}

// The name of an extended key's scan code, or of a key code that types nothing.
const char* KeyName(int code, int scanCode) {
  for (const NamedKey& key : kNamedKeys) {
    // With code 0 the scan code decides. Otherwise entries that have a scan code are passed over,
    // so that an extended key is not taken for a plain one.
    if (code == 0 ? key.scanCode == scanCode : (key.scanCode == 0 && key.code == code))
      return key.name;
  }
  return nullptr;
}

// Inputs [0, end) in the script format.
std::string ScriptText(size_t end) {
  TakenInputs& taken = TakenState();
  std::string out, typed;
  // Typed characters gather in typed and are written out before any other line, which keeps the
  // order of the inputs. The keys a, b and Enter give "line ab"; a, b and a named key give "type
  // ab" and then the key line. Leading blanks survive, because the parser removes just one blank
  // after the command.
  auto flush = [&]() {
    if (!typed.empty()) out += "type " + typed + "\n";
    typed.clear();
  };
  bool mouseShown = false;
  MouseState last{0, 0, false, false};
  for (size_t i = 0; i < end; ++i) {
    const Taken& input = taken.inputs[i];
    if (input.mouse) {
      flush();
      const MouseState& m = input.state;
      if (!mouseShown || m.x != last.x || m.y != last.y)
        out += "mouse " + std::to_string(m.x) + " " + std::to_string(m.y) + "\n";
      // Before the first mouse line both buttons count as up, the same state a fresh Feeder starts
      // from, so a release is not written for a button that was not pressed.
      if (m.left != (mouseShown && last.left)) out += m.left ? "press left\n" : "release left\n";
      if (m.right != (mouseShown && last.right))
        out += m.right ? "press right\n" : "release right\n";
      out += "wait 1\n";  // one read sees each state
      mouseShown = true;
      last = m;
      continue;
    }
    const int code = input.code;
    if (input.answerStart) flush();  // one answer a line, as typed
    if (code == 0) {
      flush();
      // The scan code follows as an entry of its own and is skipped with ++i even if it has no
      // name. A 0 that is the last input, or is followed by a mouse read, writes nothing.
      if (i + 1 < end && !taken.inputs[i + 1].mouse) {
        if (const char* name = KeyName(0, taken.inputs[i + 1].code))
          out += "key " + std::string(name) + "\n";
        ++i;
      }
    } else if (code == kKeyEnter) {
      out += typed.empty() ? "line\n" : "line " + typed + "\n";
      typed.clear();
    } else if (code >= 32 && code != 127) {
      typed += PlainText(static_cast<unsigned char>(code));
    } else if (const char* name = KeyName(code, 0)) {
      // Codes without a name do not get here and leave no trace in the script.
      flush();
      out += "key " + std::string(name) + "\n";
    }
  }
  // An answer still without its Enter comes out as a type line, so replaying it leaves the answer
  // open too.
  flush();
  return out;
}

}  // namespace

// Runs steps until one has to wait: a key step was queued, a wait or sleep began, or the program
// was paused. Open waits are tested first, so no later step can overtake them.
void FeedSetup() {
  Feeder& feeder = FeederState();
  // With "wait 1" the poll that meets the step returns, the next one counts down to 0 and returns,
  // and the one after that goes on.
  if (feeder.waitLeft > 0) {
    --feeder.waitLeft;
    return;
  }
  if (feeder.sleepUntil >= 0) {
    if (backend::Now() < feeder.sleepUntil) return;
    feeder.sleepUntil = -1;
  }
  const int waiting = KeysWaiting();
  if (waiting != feeder.keysWaiting) feeder.keysWaiting = waiting, feeder.untakenPolls = 0;
  // Nothing more is fed until the program has emptied the queue of the last key step. A step that
  // is only partly queued has keysPushed above 0 and passes, so that it can fill the room that has
  // come free.
  if (waiting > 0 && feeder.keysPushed == 0) {
    if (++feeder.untakenPolls > kSetupUntakenPolls)
      Fail(feeder.lastKeyLine, "the program takes no keys here (a key waited " +
                                   std::to_string(kSetupUntakenPolls) + " polls)");
    return;
  }
  while (feeder.next < feeder.steps.size()) {
    const Step& step = feeder.steps[feeder.next];
    if (step.kind == StepKind::keys) {
      if (!PushStepKeys(step)) return;
      ++feeder.next;
      feeder.keysPushed = 0;
      feeder.lastKeyLine = step.line;
      // The length after the push is the new baseline, so the count of untaken polls starts from
      // this step's keys.
      feeder.keysWaiting = KeysWaiting();
      feeder.untakenPolls = 0;
      return;
    }
    // Advanced before the step runs, because a wait, sleep or pause returns just below and the
    // next call must not run the same step again.
    ++feeder.next;
    RunStep(step);
    if (feeder.waitLeft > 0 || feeder.sleepUntil >= 0 || pc.paused) return;
  }
  // As a key step returns from the loop, a set-up ending in keys finishes at a later poll, after
  // those keys have been taken.
  Finish();
}

void NoteTakenKey(int code) {
  TakenInputs& taken = TakenState();
  const bool starts = taken.lineEnded;
  // Noted before Keep appends, so the index is that of this key and [0, answerStart) holds the
  // answers before it.
  if (starts) taken.answerStart = taken.inputs.size();
  taken.lineEnded = false;
  Keep(Taken{false, code, {}, starts});
}

void NoteTakenMouse(const MouseState& mouse) {
  TakenInputs& taken = TakenState();
  // Only a read that differs from the one before: a set-up holds changes, not polls.
  const MouseState& last = taken.lastMouse;
  if (taken.mouseKept && mouse.x == last.x && mouse.y == last.y && mouse.left == last.left &&
      mouse.right == last.right)
    return;
  // Updated even if Keep then drops the input, so the comparison is with the last differing read
  // and not with the last one stored.
  taken.mouseKept = true;
  taken.lastMouse = mouse;
  Keep(Taken{true, 0, mouse, false});
}

// Sets the flag alone; the next key taken then opens a new answer.
void NoteLineEnd() { TakenState().lineEnded = true; }

// The text is built now and stored. RestartSetupText looks at pc.heldAfterFailure, so the result
// depends on that flag at the time of this call.
void NoteHeldAfterFailure() { TakenState().startAgain = RestartSetupText(); }

// Blocks until the pause is lifted, or until a quit or restart is asked for, and clears paused in
// each case. The title note is copied first so that it can be put back afterwards.
void WaitWhilePaused() {
  char note[kTitleCapacity];
  std::snprintf(note, sizeof note, "%s", pc.titleNote);
  SetTitleNote("paused");
  NoteLogPause(true);
  while (pc.paused && !pc.quitPending && !pc.restartWanted) {
    const double now = backend::Now();
    // Redraws go on during a pause, but at most one each kFrameSeconds and only if the picture
    // changed. dirty is cleared even when no frames are wanted.
    if (pc.dirty && now - pc.lastPresent >= kFrameSeconds) {
      pc.dirty = false;
      pc.lastPresent = now;
      if (pc.framesWanted) {
        RenderVisible(pc.frame);
        backend::Present(pc.frame, kPalette);
      }
    }
    backend::PumpEvents(0.1);
  }
  pc.paused = false;
  NoteLogPause(false);
  RestartLogRateWindow();
  SetTitleNote(note[0] != '\0' ? note : nullptr);
  StartPaceFrameAfresh();  // a pause is no frame missed
}

}  // namespace internal

using internal::pc;

bool ReadSetupFile(const std::string& path, std::string* text, std::string* error) {
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0) {
    *error = path + ": " + std::strerror(errno);
    return false;
  }
  // Checked before opening, since opening a pipe could block and a directory has no text to read.
  if (!S_ISREG(info.st_mode)) {
    *error = path + ": not a regular file";
    return false;
  }
  if (static_cast<size_t>(info.st_size) > kSetupFileMostBytes) {
    *error = path + ": larger than " + std::to_string(kSetupFileMostBytes) + " bytes";
    return false;
  }
  std::ifstream in(path, std::ios::binary);
  std::ostringstream all;
  all << in.rdbuf();
  // Tests the input stream, not the string stream: copying an empty file sets the fail bit of all
  // but not of in, so an empty file counts as read and gives an empty text.
  if (!in) {
    *error = path + ": cannot be read";
    return false;
  }
  *text = all.str();
  return true;
}

// The whole script is parsed and checked before the feeder is touched, so a refused text leaves a
// set-up already in progress as it was.
bool StartSetup(const std::string& text, const std::string& name, std::string* error) {
  internal::Feeder& feeder = internal::FeederState();
  script::Script parsed;
  std::string why;
  if (!script::Parse(text, &parsed, &why)) {
    *error = "set-up " + name + " " + why;
    return false;
  }
  for (const script::Step& step : parsed.steps) {
    const char* refused = nullptr;
    switch (step.kind) {
      case script::StepKind::screenshot:
      case script::StepKind::text:
      case script::StepKind::screenKey:
        refused = "a picture or dump is the runner's, not a set-up's";
        break;
      case script::StepKind::close:
        refused = "a set-up does not close the program";
        break;
      case script::StepKind::tick:
        refused = "tick sets the runner's clock, not a set-up's";
        break;
      case script::StepKind::chord:
        // The other chords are allowed; RunStep passes them to ApplyPaceChord.
        if (step.chord == PaceChord::restart) refused = "a set-up does not restart";
        break;
      default:
        break;
    }
    if (refused != nullptr) {
      *error = "set-up " + name + " line " + std::to_string(step.line) + ": " + refused;
      return false;
    }
  }
  // A full reset, so that no wait, half-queued step or held mouse button carries over from an
  // earlier set-up.
  feeder = internal::Feeder{};
  feeder.name = name;
  feeder.steps = std::move(parsed.steps);
  pc.setupRunning = true;
  HoldFullSpeed(true);
  return true;
}

bool SetupRunning() { return pc.setupRunning; }

// Just sets the flag: FeedSetup stops after the step that raised it, and the waiting itself is
// done in WaitWhilePaused.
void SetPaused(bool paused) { pc.paused = paused; }
bool Paused() { return pc.paused; }
void RequestRestart() { pc.restartWanted = true; }
bool RestartPending() { return pc.restartWanted; }

void MarkRunStart() {
  internal::TakenInputs& taken = internal::TakenState();
  // The first call fixes the mark and later ones change nothing, until ForgetRunSetup clears the
  // record.
  if (taken.runStart == SIZE_MAX) taken.runStart = taken.inputs.size();
}

bool RunStarted() { return internal::TakenState().runStart != SIZE_MAX; }

std::string RunSetupText() {
  internal::TakenInputs& taken = internal::TakenState();
  return internal::ScriptText(taken.runStart == SIZE_MAX ? taken.inputs.size() : taken.runStart);
}

std::string RestartSetupText() {
  internal::TakenInputs& taken = internal::TakenState();
  if (taken.runStart != SIZE_MAX) return internal::ScriptText(taken.runStart);
  // Before the run: the answer begun (or the one that ended the program) is asked again.
  const bool answerOpen = !taken.lineEnded || pc.heldAfterFailure;
  return internal::ScriptText(answerOpen ? taken.answerStart : taken.inputs.size());
}

std::string StartAgainSetupText() { return internal::TakenState().startAgain; }

// Also drops the text kept for StartAgainSetupText and lets the message about a full set-up appear
// again.
void ForgetRunSetup() { internal::TakenState() = internal::TakenInputs{}; }

bool SaveRunSetup(const std::string& path, const char* program, uint64_t seed, std::string* error) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  // ParseLine skips this line as a comment, so the seed is a note for the reader and is not
  // restored by loading the file.
  out << "# " << program << " set-up; --seed " << seed << " starts the same run\n"
      << RunSetupText();
  // Closing flushes the buffer, so the test after it also catches a write that fails only then, as
  // on a full disk.
  out.close();
  if (!out) {
    *error = path + ": " + std::strerror(errno);
    return false;
  }
  return true;
}

}  // namespace platform
