// The values of the run in the window title: its picture shows no numbers.
#include <cstdio>
#include <string>

#include "ensembox/screens/screens.h"
#include "platform/note.h"
#include "platform/platform.h"

namespace ensembox {
namespace {

constexpr double kTitleSeconds = 0.5;  // the title changes at most this often
double nextTitleTime = 0;
std::string note;       // the latest note, shown in the title until noteUntil
double noteUntil = -1;  // seconds

double Density(int box) {
  const double side = 2.0 * double(ensemble.halfSide[box]);
  return side > 0.0 ? ensemble.particleCount[box] / (side * side) : 0.0;
}

}  // namespace

void ComposeTitleValues(char* out, int outSize) {
  if (ensemble.boxCount == 2) {
    std::snprintf(out, outSize, "%s, box 1: N = %d, density %.3f; box 2: N = %d, density %.3f",
                  EnsembleName(), ensemble.particleCount[0], Density(0), ensemble.particleCount[1],
                  Density(1));
  } else {
    std::snprintf(out, outSize, "%s, N = %d, density %.3f", EnsembleName(),
                  ensemble.particleCount[0], Density(0));
  }
}

void RefreshTitleValues(bool now) {
  const double time = platform::MonotonicSeconds();
  if (!now && time < nextTitleTime) return;
  nextTitleTime = time + kTitleSeconds;
  char values[160];
  ComposeTitleValues(values, sizeof values);
  if (time < noteUntil) {
    platform::SetTitleValues((std::string(values) + "; " + note).c_str());
  } else {
    note.clear();
    platform::SetTitleValues(values);
  }
}

void ShowNote(const char* text) {
  note = text;
  noteUntil = platform::MonotonicSeconds() + platform::kNoteSeconds;
  platform::ShowNote(text);
  RefreshTitleValues(true);
}

void ForgetNote() {
  note.clear();
  noteUntil = -1;
  nextTitleTime = 0;
}

}  // namespace ensembox
