// Set-ups: a script in the runner's format whose inputs a program takes as if
// typed, quickly, before the user has the keyboard and mouse; and the set-up
// of the run in progress, from the inputs it took up to the run's start.
#pragma once

#include <cstddef>
#include <string>

#include "platform/platform.h"

namespace platform {

constexpr size_t kSetupFileMostBytes = size_t{1} << 20;  // bytes of a set-up file, at most
constexpr long long kSetupUntakenPolls = 100000;         // polls a set-up's key may wait untaken
constexpr size_t kSetupMostInputs = 100000;              // inputs of a run's set-up kept, at most

// Reads a set-up file: a regular file of at most kSetupFileMostBytes. False with the reason.
bool ReadSetupFile(const std::string& path, std::string* text, std::string* error);
// Takes a set-up's inputs from the next poll on; false with "NAME line N: ..."
// when the script is malformed or holds a step no set-up takes.
bool StartSetup(const std::string& text, const std::string& name, std::string* error);
bool SetupRunning();
// The set-up of the run so far in the script format: the inputs it took up to
// its start (all so far while it has not started).
std::string RunSetupText();
// What a restart starts with: the run's set-up once it started; before, the
// answers before the one being asked (or that ended the program).
std::string RestartSetupText();
// What the page's "Start again" starts with once the program has ended: after
// an answer that ended it, the answers before that one; else "" (ask everything).
std::string StartAgainSetupText();
// Forgets the inputs taken and the run's start (a new run).
void ForgetRunSetup();
// Writes RunSetupText to path with a line naming program and seed; false with the reason.
bool SaveRunSetup(const std::string& path, const char* program, uint64_t seed, std::string* error);

}  // namespace platform

namespace platform::internal {

// At each poll: hands over the set-up's inputs due now.
void FeedSetup();
// The program took a key (ReadKey) or read the mouse.
void NoteTakenKey(int code);
void NoteTakenMouse(const MouseState& mouse);
// A line of the text screen ended: the next key taken starts a new answer.
void NoteLineEnd();
// The text screen holds a message that ends the program: a start again asks the answer again.
void NoteHeldAfterFailure();
// Before a poll: waits while paused, taking in events (a close resumes).
void WaitWhilePaused();

}  // namespace platform::internal
