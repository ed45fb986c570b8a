// The scripted headless device: a virtual clock, input from a script, PNG
// screenshots and text dumps. Same script, same screens, byte for byte.
#pragma once

#include <string>

namespace platform::headless {

// Exit code of a run whose script was used up while the program waited for input,
// or whose key waited untaken while the program read no keys.
constexpr int kScriptUsedUpCode = 3;
// Exit code of a run whose script could not be carried out (a screenshot or dump not written).
constexpr int kScriptErrorCode = 2;

// Parses a script (format in docs/runner.md) and resets the device to its start:
// empty queues, virtual clock at the script's start time. False with a
// message naming the line when the script is malformed.
bool LoadScript(const std::string& text, std::string* error);
// Directory where relative screenshot and dump names of the script land.
void SetOutputDir(const std::string& dir);
// Number of polls the program has made since LoadScript.
long long PollCount();
// Seconds on the virtual clock since LoadScript.
double VirtualSeconds();
// The title a window would show now.
const std::string& Title();
// The program's latest note (platform::ShowNote) since LoadScript; empty for none.
const std::string& LastNote();
// Makes the device act as if someone looked at its frames (as a window does)
// from the next OpenScreen on; LoadScript turns it off again.
void ShowFrames(bool shown);
// True once every event of the script has been delivered.
bool ScriptUsedUp();

}  // namespace platform::headless
