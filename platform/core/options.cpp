// The command line every program takes.
#include "platform/options.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/core/state.h"
#include "platform/platform.h"

namespace platform {

namespace {

// Reads the command line into a CommandLine and prints a program's short announcements.
// ParseCommandLine takes the arguments from left to right and hands values to ParsePace, ParseSeed
// or ParseLogEvery, which write through their pointer only when the whole text is good. The first
// bad argument ends the parse with one line on stderr that carries the usage text. A pace that was
// read changes nothing until ApplyCommandLinePace passes it on.
const char* BaseName(const char* path) {
  const char* slash = std::strrchr(path, '/');
  return slash != nullptr ? slash + 1 : path;
}

}  // namespace

bool ParseSeed(const std::string& text, uint64_t* seed) {
  // strtoull would skip blanks and accept a sign, turning "-1" into a huge number, so the first
  // character must be a digit.
  if (text.empty() || text[0] < '0' || text[0] > '9') return false;
  errno = 0;
  char* end = nullptr;
  const unsigned long long value = std::strtoull(text.c_str(), &end, 10);
  // errno catches a value too large for the type, and *end catches trailing text such as "12x".
  if (errno != 0 || *end != '\0' || value > kLargestSeed) return false;
  *seed = value;
  return true;
}

bool ParseLogEvery(const std::string& text, int64_t* every) {
  uint64_t value = 0;
  // ParseSeed brings its digit rules and its own upper limit along; 0 is refused here.
  if (!ParseSeed(text, &value) || value < 1 || value > static_cast<uint64_t>(kLargestLogEvery))
    return false;
  *every = static_cast<int64_t>(value);
  return true;
}

std::string UsageLine(const char* program) {
  return std::string("usage: ") + program +
         " [--pace 1/16|...|1/2|1|2|4|...|16777216|max] [--seed 0..4294967295] [--log FILE.csv]"
         " [--log-every N] [--setup FILE] [--save-setup FILE]";
}

bool ParsePace(const std::string& text, int* level) {
  if (text == "max") {
    *level = kFullSpeed;
    return true;
  }
  // 1/2 ... 1/16: one poll every 2 ... 16 frames.
  for (int n = 1; n <= -kSlowestPace; ++n) {
    // For n = 3 the text is "1/8" and the level -3.
    if (text == "1/" + std::to_string(1 << n)) {
      *level = -n;
      return true;
    }
  }
  // Eight characters are enough for 16777216 and keep the sum below far from overflow.
  if (text.empty() || text.size() > 8 || text[0] < '1' || text[0] > '9') return false;
  long long polls = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    polls = polls * 10 + (c - '0');
  }
  for (int n = 0; n <= kFastestPace; ++n) {
    // Only powers of two pass: "8" equals 1 << 3 and gives level 3, while "6" matches nothing and
    // is refused.
    if (polls == (1LL << n)) {
      *level = n;
      return true;
    }
  }
  return false;
}

bool ParseCommandLine(int argc, char** argv, CommandLine* out, bool* helpOnly) {
  const char* program = argc > 0 ? BaseName(argv[0]) : "program";
  if (helpOnly != nullptr) *helpOnly = false;
  *out = CommandLine{};
  auto refuse = [program](const char* why, const char* what) {
    std::fprintf(stderr, "%s: %s%s; %s\n", program, why, what, UsageLine(program).c_str());
    return false;
  };
  for (int i = 1; i < argc; ++i) {
    const std::string option = argv[i];
    if (option == "--help" || option == "-h") {
      std::printf("%s\n", UsageLine(program).c_str());
      // Arguments after --help are not looked at. The result is true as for a normal run, so
      // helpOnly is what tells the two apart.
      if (helpOnly != nullptr) *helpOnly = true;
      return true;
    }
    if (option != "--pace" && option != "--seed" && option != "--log" && option != "--log-every" &&
        option != "--setup" && option != "--save-setup") {
      return refuse("unknown argument ", argv[i]);
    }
    if (i + 1 >= argc) return refuse("a value is missing after ", argv[i]);
    // Whatever follows is the value, even if it looks like an option: "--log --seed" names a log
    // file "--seed".
    const char* value = argv[++i];
    if (option == "--pace") {
      if (!ParsePace(value, &out->pace)) return refuse("unknown pace ", value);
    } else if (option == "--seed") {
      if (!ParseSeed(value, &out->seed)) return refuse("unknown seed ", value);
      out->seedGiven = true;
    } else if (option == "--log-every") {
      if (!ParseLogEvery(value, &out->logEvery)) return refuse("unknown row interval ", value);
    } else if (*value == '\0') {
      // An empty path stands for an option not given, so it cannot also be a value.
      return refuse("an empty file name after ", argv[i - 1]);
    } else {
      (option == "--log"     ? out->logPath
       : option == "--setup" ? out->setupPath
                             : out->saveSetupPath) = value;
    }
  }
  return true;
}

void AnnounceSeed(const char* program, uint64_t seed) {
  char text[32];
  std::snprintf(text, sizeof text, "seed %llu", static_cast<unsigned long long>(seed));
  Announce(program, text);
}

void Announce(const char* program, const char* text) {
  // Beside the text screen's copy on stdout, and quiet when that copy is off.
  if (!internal::pc.stdoutEcho) return;
  std::fflush(stdout);
  std::printf("%s: %s\n", program, text);
  std::fflush(stdout);
}

void ApplyCommandLinePace(const CommandLine& options) {
  // SetPace also fixes the pace against later SetProgramPace calls, so it must not run when no
  // pace was given.
  if (options.pace != kPaceNotGiven) SetPace(options.pace);
}

}  // namespace platform
