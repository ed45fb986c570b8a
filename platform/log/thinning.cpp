// The log's thinning: measurements per row, set by --log-every or, when automatic, by powers of
// two from the rate the measurements come at, so that the rows stay under the log's rate.
#include <algorithm>

#include "platform/log/log_file.h"
#include "platform/platform.h"
#include "platform/record.h"

#if defined(__EMSCRIPTEN__)
#include <emscripten.h>
#endif

namespace platform::obslog {

namespace {

constexpr double kRateWindowSeconds = 0.25;  // the measurement rate is taken over this long
constexpr int kClockLookEvery = 16;          // measurements between looks at the clock, at most
constexpr double kLowerRowsPerSecond = 80;  // a smaller interval must stay under this (no flapping)
constexpr int64_t kLargestAutoEvery = int64_t{1} << 40;

std::string EveryText(int64_t every) {
  return every == 1 ? "one row per measurement"
                    : "one row per " + std::to_string(every) + " measurements";
}

}  // namespace

// How the rows are thinned, for the metadata before the first row.
std::string ThinningLine() {
  const Thinning& t = logFile.thinning;
  if (!t.automatic) return "# " + EveryText(t.every) + " (set by --log-every)\n";
  return "# " + EveryText(t.every) + ", thinned to under " +
         std::to_string(int(kLogMostRowsPerSecond)) +
         " rows a second by powers of two while measurements come faster (a line here says from "
         "which row on)\n";
}

namespace {

void ChangeEvery(int64_t every) {
  if (every == logFile.thinning.every) return;
  logFile.thinning.every = every;
  AddLogMetadata(EveryText(every));
}

// The smallest power of two that keeps rows under the highest rate; no
// smaller than now unless well under it.
int64_t EveryFor(double rate, int64_t now) {
  int64_t every = 1;
  while (every < kLargestAutoEvery && rate / double(every) >= kLogMostRowsPerSecond) every *= 2;
  while (every < now && rate / double(every) >= kLowerRowsPerSecond) every *= 2;
  return every;
}

#if defined(__EMSCRIPTEN__)
double UnrecordedLogClock() { return emscripten_get_now() * 1e-3; }
#else
double UnrecordedLogClock() { return MonotonicSeconds(); }
#endif

void LookAtRate(bool due) {
  Thinning& t = logFile.thinning;
  t.sinceLook = 0;
  const double now = UnrecordedLogClock();
  if (t.windowStart < 0) {
    t.windowStart = now;
    t.windowFrom = t.measurements - 1;
    t.windowRows = due ? 1 : 0;
    return;
  }
  if (due) ++t.windowRows;
  const double elapsed = now - t.windowStart;
  const double count = double(t.measurements - t.windowFrom);
  int64_t every = t.every;
  if (elapsed >= kRateWindowSeconds) {
    every = EveryFor(count / elapsed, t.every);
  } else if (double(t.windowRows) > kLogMostRowsPerSecond * kRateWindowSeconds) {
    // Rows far too fast for the window to end first: at least twice as few.
    every = std::max(std::min(t.every * 2, kLargestAutoEvery),
                     elapsed > 0 ? EveryFor(count / elapsed, t.every) : 1);
  } else {
    return;
  }
  t.windowStart = now;
  t.windowFrom = t.measurements;
  t.windowRows = 0;
  if (every != t.every) internal::RecordThinning(t.measurements, every);
  ChangeEvery(every);
}

}  // namespace

}  // namespace platform::obslog

namespace platform {

using namespace obslog;

void SetLogEvery(int64_t every) {
  Thinning& t = logFile.thinning;
  t.automatic = every == kLogEveryAuto;
  const int64_t next = t.automatic ? 1 : std::min(std::max<int64_t>(every, 1), kLargestLogEvery);
  t.windowStart = -1.0;
  if (!logFile.created) {
    t.every = next;
    return;
  }
  ChangeEvery(next);
}

void RestartLogRateWindow() { logFile.thinning.windowStart = -1.0; }

bool LogMeasurementDue() {
  if (!RowsWanted()) return false;
  Thinning& t = logFile.thinning;
  ++t.measurements;
  const bool due = ++t.sinceRow >= t.every;
  if (t.automatic && internal::Replaying()) {
    // The replay's thinning changes where the record says, not by the clock.
    if (const int64_t every = internal::ReplayedThinning(t.measurements)) {
      internal::RecordThinning(t.measurements, every);
      ChangeEvery(every);
    }
  } else if (t.automatic && (due || ++t.sinceLook >= kClockLookEvery)) {
    LookAtRate(due);
  }
  if (!due) return false;
  t.sinceRow = 0;
  return true;
}

namespace {
double pausedSince = -1;   // the log's clock at the pause's start; below 0 when not paused
double pausedSeconds = 0;  // seconds of the pauses so far, which the log's clock leaves out
}  // namespace

void NoteLogPause(bool paused) {
  const double now = UnrecordedLogClock();
  if (paused && pausedSince < 0) pausedSince = now;
  if (!paused && pausedSince >= 0) {
    pausedSeconds += now - pausedSince;
    pausedSince = -1;
  }
}

double LogClockSeconds() { return internal::TakeLogSeconds(UnrecordedLogClock() - pausedSeconds); }

}  // namespace platform
