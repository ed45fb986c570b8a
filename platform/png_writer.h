// PNG files of a 640 x 480 index picture, written with libpng.
#pragma once

#include <cstdint>
#include <string>

namespace platform {

// Writes an 8-bit RGB PNG. False with a reason in *error on failure.
bool WritePng(const std::string& path, const uint8_t* indices, int width, int height,
              std::string* error);

}  // namespace platform
