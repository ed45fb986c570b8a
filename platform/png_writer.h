// PNG files of a 640 x 480 index picture, written with libpng.
#pragma once

#include <cstdint>
#include <string>

namespace platform {

// Writes an 8-bit RGB PNG. False with a reason in *error on failure.
bool WritePng(const std::string& path, const uint8_t* indices, int width, int height,
              std::string* error);

// The screenshot keys (Print Screen, F12): what the screen shows as
// DIRECTORY/screen-STAMP.png (STAMP is YYYYMMDD-HHMMSS), with -2, -3, ...
// for more in the same second so nothing is overwritten; the file, or why
// none was written, is named on stderr. The path, or "" when none was written.
std::string SaveScreenPicture(const std::string& directory, const char* stamp);

}  // namespace platform
