// Bytes of a file shown on a terminal: every byte that is not printable ASCII
// as \xNN and a backslash doubled, so that no control byte reaches it. Header
// only, for the programs and the tools alike.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>

namespace platform {

// The text with controls and bytes past ASCII as \xNN, a backslash as \\.
inline std::string Escaped(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (const char byte : text) {
    const unsigned char c = static_cast<unsigned char>(byte);
    if (c == '\\') {
      out += "\\\\";
    } else if (c >= 0x20 && c < 0x7f) {
      out += byte;
    } else {
      char hex[5];
      std::snprintf(hex, sizeof hex, "\\x%02x", c);
      out += hex;
    }
  }
  return out;
}

}  // namespace platform
