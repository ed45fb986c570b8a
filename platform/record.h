// The input record: every input a program takes and every clock reading that
// steers its results, each with the poll at which it was taken, written as
// lines of the log's metadata; and the replay of such a record.
#pragma once

#include <cstdint>
#include <string>

#include "platform/platform.h"

namespace platform {

constexpr const char* kInputLinePrefix = "# input ";  // a record line of the metadata
constexpr size_t kReplayMostEvents = 10000000;        // record lines a replay takes, at most

// What a replay starts the program with, from the record.
struct ReplayStart {
  std::string program;
  bool seedGiven = false;
  uint64_t seed = 0;
  int64_t logEvery = 0;
};

// Reads the record lines of a metadata text and replays them from the next
// run on (until ResetPlatform). False with the line number and the reason.
bool LoadReplay(const std::string& metadata, ReplayStart* start, std::string* error);
// A replay is running and still has input to give.
bool ReplayPending();
// A file the run reads its start from (partibox's configuration file), name a
// plain word: its bytes go into the record in full, so that a replay needs only the log.
void RecordFileBytes(const std::string& name, const std::string& bytes);
// In a replay: the bytes the record has for the file's next read (true), read in its place.
bool ReplayedFileBytes(const std::string& name, std::string* bytes);

}  // namespace platform

namespace platform::internal {

// What the record notes. Keys as they enter the queue, the close, the chords.
void RecordStart(const char* program, int64_t logEvery);
void RecordSeed(uint64_t seed);
void RecordKey(int code);
void RecordExtendedKey(int scanCode);
void RecordClose();
void RecordRestart();  // the run ends here and starts again: its record ends too
void RecordChord(PaceChord chord);
// The mouse as the program reads it: noted when it changed; in a replay, the recorded one.
MouseState TakeMouse(const MouseState& live);
// A time of day the program reads: noted; in a replay, the recorded one.
TimeOfDay TakeTimeOfDay(const TimeOfDay& live);
// Seconds of the log's clock as the program reads them: noted; in a replay, the recorded ones.
double TakeLogSeconds(double live);
// The automatic thinning changed at measurement; in a replay it changes only when recorded.
void RecordThinning(int64_t measurement, int64_t every);
// In a replay: the thinning the record gives at this measurement, or 0 for no change.
int64_t ReplayedThinning(int64_t measurement);
bool Replaying();
// At the start of each poll: in a replay, hands over the input due at this poll.
void DeliverReplay();
// Forgets the replay.
void ClearReplay();

}  // namespace platform::internal
