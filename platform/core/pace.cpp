// The pace: how many polls a program may make per shown frame, the chords
// that change it, and the window title that names it.
#include <climits>
#include <cstdio>
#include <cstring>

#include "platform/backend.h"
#include "platform/core/state.h"
#include "platform/platform.h"
#include "platform/record.h"

namespace platform {

using internal::pc;

namespace {

int ClampLevel(int level) {
  return level < kSlowestPace ? kSlowestPace : (level > kFullSpeed ? kFullSpeed : level);
}

// A new level takes effect at once, in a fresh frame.
void StartLevel(int level) {
  pc.paceLevel = ClampLevel(level);
  pc.paceAllowance = pc.paceLevel == kFullSpeed ? LLONG_MAX : PollsPerFrame(pc.paceLevel);
  pc.paceFrameSeconds = internal::kFrameSeconds * FramesPerPoll(pc.paceLevel);
  pc.pacePolls = 0;
  pc.paceFresh = true;
  internal::ShowTitle();
}

}  // namespace

namespace internal {

void WaitForPaceFrame() {
  const double frame = pc.paceFrameSeconds;
  double now = backend::Now();
  if (pc.paceFresh) {
    pc.paceFresh = false;
    pc.paceFrameEnd = now + frame;
    pc.pacePolls = 1;  // the poll that starts the frame
    return;
  }
  if (now < pc.paceFrameEnd) {
    backend::WaitUntil(pc.paceFrameEnd);
    now = backend::Now();
  }
  const double late = now - pc.paceFrameEnd;
  long long owed = 1;  // frames whose polls this one allows
  if (late < frame) {
    // Frames keep their ideal times, so a coarse clock still gives 60 a second.
    pc.paceFrameEnd += frame;
  } else {
    // A frame that comes late (a throttled timer in a hidden tab, a busy
    // machine) allows the polls of the frames it missed, up to a second's worth.
    const long long most = static_cast<long long>(kMostOwedSeconds / frame + 1e-6);
    owed = static_cast<long long>(late / frame + 1e-6);
    if (owed > most) owed = most;
    if (owed < 1) owed = 1;
    pc.paceFrameEnd = now + frame;
  }
  pc.pacePolls = 1 - (owed - 1) * pc.paceAllowance;  // the poll that waited counts
}

void StartPaceFrameAfresh() { pc.paceFresh = true; }

void ShowTitle() {
  char title[kTitleCapacity];
  const char* what = pc.titleNote[0] != '\0' ? pc.titleNote : PaceWords(pc.paceLevel);
  size_t length = 0;
  auto append = [&](const char* text) {  // cut at the capacity, always terminated
    while (*text != '\0' && length + 1 < sizeof title) title[length++] = *text++;
  };
  if (pc.programName[0] != '\0') {
    append(pc.programName);
    append(" - ");
  }
  if (pc.titleValues[0] != '\0') {
    append(pc.titleValues);
    append(" - ");
  }
  append(what);
  title[length] = '\0';
  if (std::strcmp(title, pc.title) == 0) return;
  std::memcpy(pc.title, title, sizeof title);
  if (pc.open) backend::SetTitle(pc.title);
}

void ResetPace() {
  pc.programPace = kFullSpeed;
  pc.paceFixed = false;
  pc.fullSpeedHeld = false;
  pc.titleNote[0] = '\0';
  pc.titleValues[0] = '\0';
  pc.title[0] = '\0';
  StartLevel(kFullSpeed);
}

}  // namespace internal

void SetProgramPace(int level) {
  pc.programPace = ClampLevel(level);
  if (!pc.paceFixed && !pc.fullSpeedHeld) StartLevel(pc.programPace);
}

void SetPace(int level) {
  pc.fullSpeedHeld = false;  // a pace chosen now outlasts the hold
  pc.paceFixed = true;
  StartLevel(level);
}

void HoldFullSpeed(bool on) {
  if (on == pc.fullSpeedHeld) return;
  pc.fullSpeedHeld = on;
  if (on) {
    pc.heldLevel = pc.paceLevel;
    StartLevel(kFullSpeed);
  } else {
    StartLevel(pc.paceFixed ? pc.heldLevel : pc.programPace);
  }
}

bool FullSpeedHeld() { return pc.fullSpeedHeld; }

int Pace() { return pc.paceLevel; }
int ProgramPace() { return pc.programPace; }

void ApplyPaceChord(PaceChord chord) {
  // A pause changes no result of the run: not part of its record. A restart
  // ends the run's record, so that its replay ends there too.
  if (chord == PaceChord::pauseOrResume) return SetPaused(!pc.paused);
  if (chord == PaceChord::restart) {
    internal::RecordRestart();
    return RequestRestart();
  }
  internal::RecordChord(chord);
  switch (chord) {
    case PaceChord::faster:
      if (pc.paceLevel < kFullSpeed) SetPace(pc.paceLevel + 1);
      return;
    case PaceChord::slower:
      if (pc.paceLevel > kSlowestPace) SetPace(pc.paceLevel - 1);
      return;
    case PaceChord::fullSpeed:
      SetPace(kFullSpeed);
      return;
    case PaceChord::programDefault:
      // Back to the program's own pace, and following it again (partibox
      // has one for each method).
      pc.paceFixed = false;
      pc.fullSpeedHeld = false;
      StartLevel(pc.programPace);
      return;
    case PaceChord::pauseOrResume:
    case PaceChord::restart:
      return;
  }
}

long long PollsPerFrame(int level) {
  level = ClampLevel(level);
  return level == kFullSpeed ? 0 : (level < 0 ? 1 : (1LL << level));
}

int FramesPerPoll(int level) {
  level = ClampLevel(level);
  return level < 0 ? 1 << -level : 1;
}

const char* PaceWords(int level) {
  static char words[64];
  const long long polls = PollsPerFrame(level);
  const int frames = FramesPerPoll(level);
  if (polls == 0) return "full speed";
  if (frames > 1) {
    std::snprintf(words, sizeof words, "pace 1 step every %d frames", frames);
  } else {
    std::snprintf(words, sizeof words, "pace %lld step%s per frame", polls, polls == 1 ? "" : "s");
  }
  return words;
}

void SetTitleNote(const char* note) {
  if (note == nullptr) note = "";
  std::snprintf(pc.titleNote, sizeof pc.titleNote, "%s", note);
  internal::ShowTitle();
}

void SetTitleValues(const char* values) {
  if (values == nullptr) values = "";
  std::snprintf(pc.titleValues, sizeof pc.titleValues, "%s", values);
  internal::ShowTitle();
}

const char* WindowTitle() { return pc.title; }

}  // namespace platform
