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
#include "platform/output_file.h"
#include "platform/platform.h"

namespace platform {

namespace {

// Turns palette indices into RGB rows, lets libpng encode them into a string in memory, and passes
// the finished bytes to WriteFileIn. SaveScreenPicture finds a free name and draws the visible
// screen for this. An error inside libpng leaves by longjmp: PngFailure carries the jump buffer
// and the message from OnPngError back to Encode, which frees libpng's structures and returns
// false.
struct PngFailure {
  std::jmp_buf jump;
  char message[256];
};

// libpng requires that its error handler does not return. The message is copied first, cut to 255
// characters, and the jump lands at the setjmp in Encode.
void OnPngError(png_structp png, png_const_charp message) {
  PngFailure* failure = static_cast<PngFailure*>(png_get_error_ptr(png));
  std::snprintf(failure->message, sizeof failure->message, "%s", message);
  std::longjmp(failure->jump, 1);
}

// Without a handler of its own, libpng would print warnings on stderr.
void OnPngWarning(png_structp, png_const_charp) {}

void AppendPngBytes(png_structp png, png_bytep data, png_size_t size) {
  static_cast<std::string*>(png_get_io_ptr(png))->append(reinterpret_cast<const char*>(data), size);
}

void FlushPngBytes(png_structp) {}

// Everything that needs the jump buffer lives here, with no C++ objects
// whose destructors a longjmp could skip.
bool Encode(std::string* out, const uint8_t* rgb, int width, int height, PngFailure* failure) {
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
  // An error in the libpng calls below comes back here with a nonzero value. png and info are set
  // before this point and not changed until they are destroyed, so they still hold their values
  // after the jump.
  if (setjmp(failure->jump) != 0) {
    png_destroy_write_struct(&png, &info);
    return false;
  }
  png_set_write_fn(png, out, AppendPngBytes, FlushPngBytes);
  png_set_compression_level(png, 6);
  png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
               PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  for (int y = 0; y < height; ++y) {
    // Three bytes a pixel with no padding: row 2 of a picture 320 wide starts at byte 1920.
    png_write_row(png, const_cast<png_bytep>(rgb + static_cast<size_t>(y) * width * 3));
  }
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return true;
}

}  // namespace

bool EncodePng(const uint8_t* indices, int width, int height, std::string* bytes,
               std::string* error) {
  std::vector<uint8_t> rgb(static_cast<size_t>(width) * height * 3);
  for (size_t i = 0; i < static_cast<size_t>(width) * height; ++i) {
    const uint32_t colour = PaletteRgb(indices[i]);
    // Red is in bits 16 to 23, green in 8 to 15, blue in 0 to 7: 0x123456 gives 0x12, 0x34, 0x56.
    rgb[3 * i] = static_cast<uint8_t>(colour >> 16);
    rgb[3 * i + 1] = static_cast<uint8_t>(colour >> 8);
    rgb[3 * i + 2] = static_cast<uint8_t>(colour);
  }
  // The encoder only appends. After a failure the string may hold part of a PNG.
  bytes->clear();
  PngFailure failure{};
  if (!Encode(bytes, rgb.data(), width, height, &failure)) {
    if (error != nullptr) *error = failure.message;
    return false;
  }
  return true;
}

bool WritePngIn(const std::string& directory, const std::string& name, const uint8_t* indices,
                int width, int height, bool replace, std::string* error) {
  std::string bytes;
  if (!EncodePng(indices, width, height, &bytes, error)) {
    // The encoder's message names no file, while WriteFileIn puts the path in front of its own.
    if (error != nullptr)
      *error = (directory.empty() ? name : directory + "/" + name) + ": " + *error;
    return false;
  }
  return WriteFileIn(directory, name, bytes, replace, error);
}

std::string SaveScreenPicture(const std::string& directory, const char* stamp) {
  constexpr int kMostInOneSecond = 1000;
  // Static to keep the picture off the stack; calls therefore share one buffer.
  static uint8_t picture[kScreenWidth * kScreenHeight];
  const std::string prefix = (directory.empty() ? std::string() : directory + "/");
  std::string name;
  // The names run from screen-STAMP.png over screen-STAMP-2.png to -1000. If all are taken the
  // last one stays, and the write without replace then fails rather than overwriting it.
  for (int n = 1; n <= kMostInOneSecond; ++n) {
    char suffix[16] = ".png";
    if (n > 1) std::snprintf(suffix, sizeof suffix, "-%d.png", n);
    name = std::string("screen-") + stamp + suffix;
    struct stat info;
    // Any lstat failure ends the search, also a missing folder, which the write then reports.
    if (lstat((prefix + name).c_str(), &info) != 0) break;  // a link counts as taken
  }
  internal::RenderVisible(picture);
  std::string error;
  if (!WritePngIn(directory, name, picture, kScreenWidth, kScreenHeight, false, &error)) {
    std::fprintf(stderr, "screen not saved: %s\n", error.c_str());
    return "";
  }
  std::fprintf(stderr, "screen saved in %s\n", (prefix + name).c_str());
  return prefix + name;
}

}  // namespace platform
