// The configuration file partibox.dup (parameters and positions of a run):
// its text both ways, the atomic save and the start-up's read.
#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "partibox/screens/screens.h"
#include "platform/escaped.h"
#include "platform/platform.h"
#include "platform/record.h"
#include "promptio/promptio.h"
#include "promptio/services.h"

namespace partibox {

namespace {

constexpr int kFailureExitCode = 1;  // the file could not be read or written
constexpr int kIntegerTokenLimit = 32;
constexpr int kRealTokenLimit = 64;
constexpr int kTempNameAttempts = 100;
// No configuration file comes near this (1000 atom lines are about 22 kB):
// a larger one is not a configuration file.
constexpr size_t kMaxConfigurationBytes = 1 << 20;
constexpr int kSavedDecimals = 3;     // of T, h, Tmax, dadj and walldens
constexpr int kWidestDecimals = 60;   // enough for the smallest single; read as one word
constexpr time_t kStaleSeconds = 60;  // a save takes milliseconds

void AppendFormatted(std::string& out, const char* format, double value) {
  char text[400];
  std::snprintf(text, sizeof text, format, value);
  out += text;
}

// Tells the user why the file failed and ends the program (in a window, at a key).
[[noreturn]] void FailWith(const std::string& message) {
  promptio::TextColor(12);
  promptio::WriteLn(message.c_str());
  promptio::TextColor(15);
  std::fprintf(stderr, "partibox: %s\n", message.c_str());
  platform::EndAfterFailure(kFailureExitCode);
}

std::string Reason(int error) { return std::strerror(error); }

using platform::Escaped;

// A parameter with kSavedDecimals decimals; a value that these would show as
// 0 although it is not 0 gets the decimals it needs to read back unchanged.
void AppendParameter(std::string& out, float value, const char* label) {
  char text[128];
  std::snprintf(text, sizeof text, "%.*f", kSavedDecimals, double(value));
  if (value != 0.0f && (std::strcmp(text, "0.000") == 0 || std::strcmp(text, "-0.000") == 0)) {
    for (int decimals = kSavedDecimals + 1; decimals <= kWidestDecimals; ++decimals) {
      std::snprintf(text, sizeof text, "%.*f", decimals, double(value));
      long double back = 0;
      if (promptio::ParseReal(text, &back) && static_cast<float>(back) == value) break;
    }
  }
  out += text;
  out += ' ';
  out += label;
  out += "\r\n";
}

bool WriteAll(int fd, const std::string& text) {
  size_t done = 0;
  while (done < text.size()) {
    const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    done += static_cast<size_t>(n);
  }
  return true;
}

std::string DirectoryOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

// Reads the numbers of the file as whitespace-separated words, line by line.
struct Reader {
  const std::string& text;
  size_t pos = 0;
  int line = 1;

  static bool IsBlank(char c) { return c == ' ' || c == '\t'; }
  static bool IsLineEnd(char c) { return c == '\r' || c == '\n'; }

  // The next word (skipping blanks and line ends), at most limit characters
  // of it; false at the end of the file.
  bool NextWord(int limit, std::string* word) {
    while (pos < text.size() && (IsBlank(text[pos]) || IsLineEnd(text[pos]))) {
      if (text[pos] == '\n') ++line;
      ++pos;
    }
    if (pos >= text.size()) return false;
    const size_t start = pos;
    while (pos < text.size() && !IsBlank(text[pos]) && !IsLineEnd(text[pos])) ++pos;
    *word = text.substr(start, std::min<size_t>(pos - start, size_t(limit)));
    return true;
  }

  void SkipLine() {
    while (pos < text.size() && text[pos] != '\n') ++pos;
    if (pos < text.size()) {
      ++pos;
      ++line;
    }
  }
};

struct Loaded {
  int32_t atomCount = 0;
  float boxSize = 0, temperature = 0, timeStep = 0, maxTemperature = 0;
  float adaptiveDisplacement = 0, wallStrength = 0;
  int32_t boundaryCondition = 0;
  Vec2 atomPos[kMaxAtoms + 1] = {};
};

class Parser {
 public:
  Parser(const std::string& path, const std::string& text) : path_(path), reader_{text} {}

  bool Integer(const char* what, int32_t* value) {
    std::string word;
    if (!Word(what, kIntegerTokenLimit, &word)) return false;
    if (!promptio::ParseInteger(word, value))
      return Fail(std::string(what) + " is not an integer: \"" + word + "\"");
    return true;
  }

  bool Real(const char* what, float* value) {
    std::string& word = lastWord_;
    if (!Word(what, kRealTokenLimit, &word)) return false;
    long double v = 0;
    if (!promptio::ParseReal(word, &v))
      return Fail(std::string(what) + " is not a number: \"" + word + "\"");
    *value = static_cast<float>(v);
    if (!std::isfinite(*value))
      return Fail(std::string(what) + " is not a finite number: \"" + word + "\"");
    return true;
  }

  bool Fail(const std::string& message) {
    error_ = path_ + ", line " + std::to_string(reader_.line) + ": " + message;
    return false;
  }
  bool FailFile(const std::string& message) {
    error_ = path_ + ": " + message;
    return false;
  }

  Reader& reader() { return reader_; }
  const std::string& error() const { return error_; }
  // The last number read by Real, as the file spells it.
  const std::string& lastWord() const { return lastWord_; }

 private:
  bool Word(const char* what, int limit, std::string* word) {
    if (reader_.NextWord(limit, word)) return true;
    return FailFile(std::string("the file ends before ") + what);
  }

  std::string path_;
  Reader reader_;
  std::string error_;
  std::string lastWord_;
};

bool ParseFields(const std::string& path, const std::string& text, Loaded* out,
                 std::string* error) {
  Parser p(path, text);
  Reader& r = p.reader();
  auto fail = [&] {
    *error = p.error();
    return false;
  };
  if (!p.Integer("the atom count n", &out->atomCount)) return fail();
  if (out->atomCount < 1 || out->atomCount > kMaxAtoms) {
    p.Fail("the atom count n must be 1 to 1000, not " + std::to_string(out->atomCount));
    return fail();
  }
  r.SkipLine();
  // A value at or below 0 of these would run the program into nonsense
  // (T = -1 as a Metropolis temperature, h <= 0 backwards in time).
  enum Range { positive, notNegative };
  struct RealField {
    const char* what;
    float* field;
    Range range;
  } reals[] = {{"the box side L", &out->boxSize, positive},
               {"the temperature T", &out->temperature, positive},
               {"the time step h", &out->timeStep, positive},
               {"the maximum temperature Tmax", &out->maxTemperature, positive},
               {"the displacement dadj", &out->adaptiveDisplacement, notNegative},
               {"the wall strength walldens", &out->wallStrength, notNegative}};
  std::string sideWord;
  for (const RealField& f : reals) {
    if (!p.Real(f.what, f.field)) return fail();
    if (f.field == &out->boxSize) sideWord = p.lastWord();
    if (f.range == positive && !(*f.field > 0.0f)) {
      p.Fail(std::string(f.what) + " must be positive, not " + p.lastWord());
      return fail();
    }
    if (f.range == notNegative && !(*f.field >= 0.0f)) {
      p.Fail(std::string(f.what) + " must not be negative, not " + p.lastWord());
      return fail();
    }
    r.SkipLine();
  }
  if (!p.Integer("the boundary code bc", &out->boundaryCondition)) return fail();
  if (out->boundaryCondition < kHardWalls || out->boundaryCondition > kPeriodic) {
    p.Fail("the boundary code bc must be 0, 1 or 2, not " + std::to_string(out->boundaryCondition));
    return fail();
  }
  r.SkipLine();
  r.SkipLine();  // the column header
  for (int i = 1; i <= out->atomCount; ++i) {
    std::string word;
    Reader probe = r;
    if (!probe.NextWord(kRealTokenLimit, &word)) {
      p.FailFile("the file holds " + std::to_string(i - 1) + " of the " +
                 std::to_string(out->atomCount) + " atom lines it announces");
      return fail();
    }
    const std::string which = "atom " + std::to_string(i);
    // The fold keeps every atom within 0 to L; one outside is no saved run.
    for (float* coordinate : {&out->atomPos[i].x, &out->atomPos[i].y}) {
      const std::string what = which + (coordinate == &out->atomPos[i].x ? " x" : " y");
      if (!p.Real(what.c_str(), coordinate)) return fail();
      if (!(*coordinate >= 0.0f && *coordinate <= out->boxSize)) {
        p.Fail(what + " must lie within 0 to L = " + sideWord + ", not " + p.lastWord());
        return fail();
      }
    }
    r.SkipLine();
  }
  return true;
}

}  // namespace

std::string FormatConfiguration() {
  std::string out;
  out.reserve(200 + 24 * size_t(state.atomCount > 0 ? state.atomCount : 0));
  out += std::to_string(state.atomCount) + " n\r\n";
  AppendFormatted(out, "%.5f L\r\n", state.boxSize);
  AppendParameter(out, state.temperature, "T");
  AppendParameter(out, state.timeStep, "h");
  AppendParameter(out, state.maxTemperature, "Tmax");
  AppendParameter(out, state.adaptiveDisplacement, "dadj");
  AppendParameter(out, state.wallStrength, "walldens");
  out += std::to_string(state.boundaryCondition) + " bc\r\n";
  out += "     x         y\r\n";
  char y[400];
  for (int i = 1; i <= state.atomCount; ++i) {
    AppendFormatted(out, "%9.5f", state.atomPos[i].x);
    std::snprintf(y, sizeof y, "%10.5f", double(state.atomPos[i].y));
    if (y[0] != ' ') out += ' ';  // a wide y must not run into x
    out += y;
    out += "\r\n";
  }
  return out;
}

bool WriteConfiguration(const char* path, std::string* error) {
  const std::string text = FormatConfiguration();
  const std::string target = path;
  std::string temp;
  int fd = -1;
  for (int attempt = 0; attempt < kTempNameAttempts && fd < 0; ++attempt) {
    temp = target + ".new" + std::to_string(::getpid()) + "-" + std::to_string(attempt);
    fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0 && errno != EEXIST) break;
  }
  if (fd < 0) {
    *error = "cannot write the configuration file " + target + ": " + Reason(errno);
    return false;
  }
  const bool written = WriteAll(fd, text) && ::fsync(fd) == 0;
  const int writeError = errno;
  const bool closed = ::close(fd) == 0;
  const int closeError = errno;
  if (!written || !closed || ::rename(temp.c_str(), target.c_str()) != 0) {
    const int why = !written ? writeError : !closed ? closeError : errno;
    ::unlink(temp.c_str());
    *error = "cannot write the configuration file " + target + ": " + Reason(why) +
             " (an existing file is left as it was)";
    return false;
  }
  // Make the rename itself durable; the file is complete either way.
  const int dir = ::open(DirectoryOf(target).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir >= 0) {
    ::fsync(dir);
    ::close(dir);
  }
  return true;
}

bool ParseConfiguration(const std::string& name, const std::string& text, std::string* error) {
  Loaded loaded;  // the state changes only when the whole file is good
  if (!ParseFields(name, text, &loaded, error)) {
    *error = "bad configuration file " + Escaped(*error);
    return false;
  }
  state.atomCount = static_cast<int16_t>(loaded.atomCount);
  state.boxSize = loaded.boxSize;
  state.temperature = loaded.temperature;
  state.timeStep = loaded.timeStep;
  state.maxTemperature = loaded.maxTemperature;
  state.adaptiveDisplacement = loaded.adaptiveDisplacement;
  state.wallStrength = loaded.wallStrength;
  state.boundaryCondition = static_cast<uint8_t>(loaded.boundaryCondition);
  for (int i = 1; i <= loaded.atomCount; ++i) state.atomPos[i] = loaded.atomPos[i];
  return true;
}

bool LoadConfiguration(const char* path, std::string* error) {
  // A replay reads the file as the recorded run found it.
  std::string recorded;
  if (platform::ReplayedFileBytes(path, &recorded)) {
    platform::RecordFileBytes(path, recorded);
    return ParseConfiguration(path, recorded, error);
  }
  const std::string cannot = "cannot read the configuration file " + Escaped(path) + ": ";
  // Without blocking: a FIFO must not hold the start-up, nor a device fill memory.
  const int fd = ::open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    *error = cannot + Reason(errno);
    return false;
  }
  struct stat info {};
  std::string text;
  bool readError = false;
  int why = 0;
  if (::fstat(fd, &info) != 0) {
    readError = true;
    why = errno;
  } else if (!S_ISREG(info.st_mode)) {
    ::close(fd);
    *error = cannot + "not a regular file";
    return false;
  }
  char buffer[4096];
  while (!readError && text.size() <= kMaxConfigurationBytes) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n == 0) break;
    if (n < 0) {
      if (errno == EINTR) continue;
      readError = true;
      why = errno;
      break;
    }
    text.append(buffer, size_t(n));
  }
  ::close(fd);
  if (readError) {
    *error = cannot + Reason(why);
    return false;
  }
  if (text.size() > kMaxConfigurationBytes) {
    *error = cannot + "larger than 1 MB, which no configuration file reaches";
    return false;
  }
  platform::RecordFileBytes(path, text);
  return ParseConfiguration(path, text, error);
}

void RemoveStaleTemporaries(const char* path) {
  const std::string target = path;
  const std::string directory = DirectoryOf(target);
  const size_t slash = target.rfind('/');
  const std::string prefix =
      (slash == std::string::npos ? target : target.substr(slash + 1)) + ".new";
  DIR* dir = ::opendir(directory.c_str());
  if (dir == nullptr) return;
  const time_t now = ::time(nullptr);
  while (const dirent* entry = ::readdir(dir)) {
    // Only the names a save makes: PREFIX<pid>-<attempt>.
    const std::string name = entry->d_name;
    if (name.compare(0, prefix.size(), prefix) != 0) continue;
    const size_t dash = name.find('-', prefix.size());
    if (dash == std::string::npos) continue;
    const std::string pidText = name.substr(prefix.size(), dash - prefix.size());
    const std::string attempt = name.substr(dash + 1);
    auto digits = [](const std::string& t) {
      return !t.empty() && t.size() <= 9 && t.find_first_not_of("0123456789") == std::string::npos;
    };
    if (!digits(pidText) || !digits(attempt)) continue;
    const long pid = std::strtol(pidText.c_str(), nullptr, 10);
    if (pid <= 1 || pid == long(::getpid())) continue;
    // A live writer's file stays; so does a young one (its writer may be
    // on another machine sharing the directory) and any that is not ours.
    if (::kill(pid_t(pid), 0) == 0 || errno != ESRCH) continue;
    const std::string full = directory + "/" + name;
    struct stat info {};
    if (::lstat(full.c_str(), &info) != 0 || !S_ISREG(info.st_mode) || info.st_uid != ::geteuid())
      continue;
    if (now - info.st_mtime < kStaleSeconds) continue;
    ::unlink(full.c_str());
  }
  ::closedir(dir);
}

void ReadConfiguration() {
  std::string error;
  if (!LoadConfiguration(kConfigurationFileName, &error)) FailWith(error);
}

void SaveConfiguration() {
  std::string error;
  if (!WriteConfiguration(kConfigurationFileName, &error)) FailWith(error);
}

}  // namespace partibox
