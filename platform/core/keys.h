// The named keys of the virtual PC and the UTF-8 decoding of typed text: what
// the backends turn their input into key codes with.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/platform.h"

namespace platform::internal {

// A key that types no character of its own.
struct NamedKey {
  const char* name;    // the script's name, lower case; SDL knows the key by it too (any case)
  const char* webKey;  // the browser's KeyboardEvent.key
  int code;            // the ordinary key code, 0 for an extended key
  int scanCode;        // the PC scan code of an extended key, 0 for an ordinary one
  char keypad;         // the keypad key that gives it with Num Lock off, 0 for none
};

// The one table of named keys: the script's names, the window's keys and the
// page's (web_platform.js reads it through web_backend.cpp). F12 is the
// window's and the script's screenshot key; only the browser passes it on.
inline constexpr NamedKey kNamedKeys[] = {
    {"enter", "Enter", kKeyEnter, 0, 0},
    {"esc", "Escape", kKeyEscape, 0, 0},
    {"backspace", "Backspace", kKeyBackspace, 0, 0},
    {"tab", "Tab", kKeyTab, 0, 0},
    {"space", " ", ' ', 0, 0},
    {"up", "ArrowUp", 0, scan::kUp, '8'},
    {"down", "ArrowDown", 0, scan::kDown, '2'},
    {"left", "ArrowLeft", 0, scan::kLeft, '4'},
    {"right", "ArrowRight", 0, scan::kRight, '6'},
    {"pageup", "PageUp", 0, scan::kPageUp, '9'},
    {"pagedown", "PageDown", 0, scan::kPageDown, '3'},
    {"home", "Home", 0, scan::kHome, '7'},
    {"end", "End", 0, scan::kEnd, '1'},
    {"insert", "Insert", 0, scan::kInsert, '0'},
    {"delete", "Delete", 0, scan::kDelete, '.'},
    {"f1", "F1", 0, scan::kF1, 0},
    {"f2", "F2", 0, scan::kF2, 0},
    {"f3", "F3", 0, scan::kF3, 0},
    {"f4", "F4", 0, scan::kF4, 0},
    {"f5", "F5", 0, scan::kF5, 0},
    {"f6", "F6", 0, scan::kF6, 0},
    {"f7", "F7", 0, scan::kF7, 0},
    {"f8", "F8", 0, scan::kF8, 0},
    {"f9", "F9", 0, scan::kF9, 0},
    {"f10", "F10", 0, scan::kF10, 0},
    {"f11", "F11", 0, scan::kF11, 0},
    {"f12", "F12", 0, scan::kF12, 0},
};

// The named key of a lower-case name; nullptr when there is none.
const NamedKey* FindNamedKey(const char* name);

// The code point of the UTF-8 character at the start of bytes[0..size), its
// length in *length; -1 for a stray continuation byte or a truncated,
// overlong, surrogate or out-of-range sequence, *length then the bytes to pass
// over (the lead and the continuation bytes after it, at least 1).
int32_t DecodeUtf8(const char* bytes, size_t size, int* length);

}  // namespace platform::internal
