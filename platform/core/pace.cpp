// The pace: how many polls a program may make per shown frame, the chords
// that change it, and the window title that names it.
#include <climits>
#include <cstdio>
#include <cstring>

#include "platform/backend.h"
#include "platform/core/state.h"
#include "platform/platform.h"

namespace platform {

using internal::pc;

namespace {

int ClampLevel(int level) {
  return level < kSlowestPace ? kSlowestPace : (level > kFullSpeed ? kFullSpeed : level);
}

// A new level takes effect at once, in a fresh frame.
void StartLevel(int level) {
  pc.paceLevel = ClampLevel(level);
  pc.paceAllowance = pc.paceLevel == kFullSpeed ? LLONG_MAX : (1LL << pc.paceLevel);
  pc.pacePolls = 0;
  pc.paceFrameEnd = 0;
  internal::ShowTitle();
}

}  // namespace

namespace internal {

void WaitForPaceFrame() {
  double now = backend::Now();
  if (now < pc.paceFrameEnd) {
    backend::WaitUntil(pc.paceFrameEnd);
    now = backend::Now();
  }
  // Frames keep their ideal times, so a coarse clock still gives 60 a second.
  pc.paceFrameEnd = now - pc.paceFrameEnd < kFrameSeconds ? pc.paceFrameEnd + kFrameSeconds
                                                          : now + kFrameSeconds;
  pc.pacePolls = 1;  // the poll that waited
}

void ShowTitle() {
  char title[kTitleCapacity] = {};
  const char* what = pc.titleNote[0] != '\0' ? pc.titleNote : PaceWords(pc.paceLevel);
  // Cut at the capacity, by hand: GCC's sanitizer build refuses a strncat chain.
  size_t length = 0;
  auto append = [&title, &length](const char* text) {
    for (; *text != '\0' && length + 1 < sizeof title; ++text) title[length++] = *text;
  };
  if (pc.programName[0] != '\0') {
    append(pc.programName);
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
  pc.titleNote[0] = '\0';
  pc.title[0] = '\0';
  StartLevel(kFullSpeed);
}

}  // namespace internal

void SetProgramPace(int level) {
  pc.programPace = ClampLevel(level);
  if (!pc.paceFixed) StartLevel(pc.programPace);
}

void SetPace(int level) {
  pc.paceFixed = true;
  StartLevel(level);
}

int Pace() { return pc.paceLevel; }
int ProgramPace() { return pc.programPace; }

void ApplyPaceChord(PaceChord chord) {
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
      SetPace(pc.programPace);
      return;
  }
}

long long PollsPerFrame(int level) {
  level = ClampLevel(level);
  return level == kFullSpeed ? 0 : (1LL << level);
}

const char* PaceWords(int level) {
  static char words[64];
  const long long polls = PollsPerFrame(level);
  if (polls == 0) return "full speed";
  std::snprintf(words, sizeof words, "pace %lld step%s per frame", polls, polls == 1 ? "" : "s");
  return words;
}

void SetTitleNote(const char* note) {
  if (note == nullptr) note = "";
  std::snprintf(pc.titleNote, sizeof pc.titleNote, "%s", note);
  internal::ShowTitle();
}

const char* WindowTitle() { return pc.title; }

}  // namespace platform
