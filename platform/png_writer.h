// PNG files of a 640 x 480 index picture, written with libpng.
#pragma once

#include <cstdint>
#include <string>

namespace platform {

// An 8-bit RGB PNG of the picture in *bytes. False with a reason in *error.
bool EncodePng(const uint8_t* indices, int width, int height, std::string* bytes,
               std::string* error);
// The PNG written as the file name in directory by WriteFileIn (no link
// followed; an old file replaced whole, or kept when not replace).
bool WritePngIn(const std::string& directory, const std::string& name, const uint8_t* indices,
                int width, int height, bool replace, std::string* error);

// The screenshot keys (Print Screen, F12): what the screen shows as
// DIRECTORY/screen-STAMP.png (STAMP is YYYYMMDD-HHMMSS), with -2, -3, ...
// for more in the same second so nothing is overwritten; the file, or why
// none was written, is named on stderr. The path, or "" when none was written.
std::string SaveScreenPicture(const std::string& directory, const char* stamp);

}  // namespace platform
