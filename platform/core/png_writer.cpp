// PNG files of an index picture through libpng: 8-bit RGB, no time stamp,
// so the same picture always gives the same bytes.
#include "platform/png_writer.h"

#include <png.h>
#include <sys/stat.h>

#include <cerrno>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <vector>

#include "platform/backend.h"
#include "platform/platform.h"

namespace platform {

namespace {

// Shared by Encode and OnPngError through libpng's error pointer: where to jump back to, and the
// text that WritePng reports.
struct PngFailure {
  std::jmp_buf jump;
  char message[256];
};

// libpng requires that its error handler never return, so this one jumps back into Encode. The
// message is copied first because it may lie in a stack frame that the jump discards.
void OnPngError(png_structp png, png_const_charp message) {
  PngFailure* failure = static_cast<PngFailure*>(png_get_error_ptr(png));
  std::snprintf(failure->message, sizeof failure->message, "%s", message);
  std::longjmp(failure->jump, 1);
}

// Replaces libpng's default handler, which would print warnings to stderr.
void OnPngWarning(png_structp, png_const_charp) {}

// Everything that needs the jump buffer lives here, with no C++ objects
// whose destructors a longjmp could skip.
bool Encode(std::FILE* file, const uint8_t* rgb, int width, int height, PngFailure* failure) {
  png_structp png =
      png_create_write_struct(PNG_LIBPNG_VER_STRING, failure, OnPngError, OnPngWarning);
  if (png == nullptr) {
    std::snprintf(failure->message, sizeof failure->message, "out of memory");
    return false;
  }
  png_infop info = png_create_info_struct(png);
  if (info == nullptr) {
    png_destroy_write_struct(&png, nullptr);
    std::snprintf(failure->message, sizeof failure->message, "out of memory");
    return false;
  }
  // Errors raised by the calls below come back here with a nonzero value. Both pointers were set
  // before this point and do not change until they are destroyed, so they are still valid for the
  // cleanup.
  if (setjmp(failure->jump) != 0) {
    png_destroy_write_struct(&png, &info);
    return false;
  }
  png_init_io(png, file);
  png_set_compression_level(png, 6);
  png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
               PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  for (int y = 0; y < height; ++y) {
    png_write_row(png, const_cast<png_bytep>(rgb + static_cast<size_t>(y) * width * 3));
  }
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return true;
}

}  // namespace

// Expands the indices to three bytes a pixel, then encodes them. On failure no partial file is
// kept and *error, if wanted, receives the path and the reason.
bool WritePng(const std::string& path, const uint8_t* indices, int width, int height,
              std::string* error) {
  std::vector<uint8_t> rgb(static_cast<size_t>(width) * height * 3);
  for (size_t i = 0; i < static_cast<size_t>(width) * height; ++i) {
    const uint32_t colour = PaletteRgb(indices[i]);
    // 0xAA5500 is stored as AA, 55, 00, the byte order of an RGB row.
    rgb[3 * i] = static_cast<uint8_t>(colour >> 16);
    rgb[3 * i + 1] = static_cast<uint8_t>(colour >> 8);
    rgb[3 * i + 2] = static_cast<uint8_t>(colour);
  }
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) {
    if (error != nullptr) *error = path + ": " + std::strerror(errno);
    return false;
  }
  PngFailure failure{};
  bool ok = Encode(file, rgb.data(), width, height, &failure);
  // Closing writes out what is still buffered, so a full disk may show only here. The file is
  // closed even after a failed encode, whose message is then kept.
  if (std::fclose(file) != 0 && ok) {
    std::snprintf(failure.message, sizeof failure.message, "%s", std::strerror(errno));
    ok = false;
  }
  if (!ok) {
    std::remove(path.c_str());
    if (error != nullptr) *error = path + ": " + failure.message;
  }
  return ok;
}

// Returns the name of the saved file, or an empty string on failure. Pictures with the same stamp
// get numbers: screen-STAMP.png, then screen-STAMP-2.png and so on.
std::string SaveScreenPicture(const std::string& directory, const char* stamp) {
  constexpr int kMostInOneSecond = 1000;
  // Static because one byte for each of 640 x 480 pixels is a lot to put on the stack.
  static uint8_t picture[kScreenWidth * kScreenHeight];
  const std::string prefix =
      (directory.empty() ? std::string() : directory + "/") + "screen-" + stamp;
  std::string name;
  for (int n = 1; n <= kMostInOneSecond; ++n) {
    char suffix[16] = ".png";
    if (n > 1) std::snprintf(suffix, sizeof suffix, "-%d.png", n);
    name = prefix + suffix;
    struct stat info;
    // A failing stat is taken to mean that the name is free.
    if (stat(name.c_str(), &info) != 0) break;
  }
  internal::RenderVisible(picture);
  std::string error;
  if (!WritePng(name, picture, kScreenWidth, kScreenHeight, &error)) {
    std::fprintf(stderr, "screen not saved: %s\n", error.c_str());
    return "";
  }
  std::fprintf(stderr, "screen saved in %s\n", name.c_str());
  return name;
}

}  // namespace platform
