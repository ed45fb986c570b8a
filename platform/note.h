// Notes for the person at the screen: why a key was refused, the value a prompt
// took. The window's data panel shows each one highlighted for a while; the page gets it too.
#pragma once

#include <string>

namespace platform {

constexpr double kNoteSeconds = 5;  // seconds a note stays highlighted in the panel

// Shows text as the program's latest note (the window's panel; the page's Module.onProgramNote).
void ShowNote(const std::string& text);

}  // namespace platform
