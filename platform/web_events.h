// The kinds of event the page queues for the program, in the first field of
// an event. The build writes the same names for web_platform.js (WebEvent.mouse
// and so on), so both sides read one list.
#pragma once

namespace platform::web {

enum EventKind : int {
  kCharacter = 1,  // Unicode code point
  kCode = 2,       // a key code as it is (Enter, Esc, control codes)
  kExtended = 3,   // scan code
  kMouse = 4,      // x, y in screen pixels, left, right
  kChord = 5,      // PaceChord
  kRedraw = 6,     // the canvas lost its pixels or changed size
  kArmHold = 7,    // hold the picture at the first poll after the next keys are taken
  kQuit = 8,       // the page's stop button
};

}  // namespace platform::web
