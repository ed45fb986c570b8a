// The observables log. Rows go straight to the file with one write each (no
// buffer of our own), so a run that is killed loses at most the row it was
// composing.
#include "platform/log.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace platform {

namespace {

struct LogFile {
  int fd = -1;
  std::string path;
  bool failed = false;  // a write failed and was told; later rows are dropped
};
LogFile logFile;

void TellFailure(const char* why) {
  if (logFile.failed) return;
  logFile.failed = true;
  std::fprintf(stderr, "log %s: %s; no more rows are written\n", logFile.path.c_str(), why);
}

void WriteBytes(const char* bytes, size_t size) {
  if (logFile.fd < 0 || logFile.failed) return;
  while (size > 0) {
    const ssize_t written = ::write(logFile.fd, bytes, size);
    if (written < 0) {
      if (errno == EINTR) continue;
      TellFailure(std::strerror(errno));
      return;
    }
    if (written == 0) {
      TellFailure("nothing could be written");
      return;
    }
    bytes += written;
    size -= static_cast<size_t>(written);
  }
}

void Append(LogRow& row, const char* text, size_t size) {
  if (row.full || static_cast<size_t>(kLogRowCapacity - 1 - row.length) < size) {
    row.full = true;
    return;
  }
  std::memcpy(row.text + row.length, text, size);
  row.length += static_cast<int>(size);
}

void StartField(LogRow& row) {
  if (row.fields++ > 0) Append(row, ",", 1);
}

// nan, inf or -inf; false for a finite value.
bool AppendNonFinite(LogRow& row, double value) {
  if (std::isnan(value)) {
    Append(row, "nan", 3);
  } else if (std::isinf(value)) {
    Append(row, value > 0 ? "inf" : "-inf", value > 0 ? 3 : 4);
  } else {
    return false;
  }
  return true;
}

}  // namespace

bool OpenLog(const std::string& path, std::string* why) {
  CloseLog();
  // No following of a link; a pipe must not hold the program up before the
  // check below refuses it.
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK, 0644);
  if (fd < 0) {
    *why = errno == ELOOP ? "it is a symbolic link" : errno == ENXIO ? "it is not a regular file" : std::strerror(errno);
    return false;
  }
  struct stat info {};
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    ::close(fd);
    *why = "it is not a regular file";
    return false;
  }
  ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  logFile.fd = fd;
  logFile.path = path;
  logFile.failed = false;
  return true;
}

bool OpenCommandLineLog(const char* program, const CommandLine& options) {
  if (options.logPath.empty()) {
    CloseLog();
    return true;
  }
  std::string why;
  if (OpenLog(options.logPath, &why)) return true;
  std::fprintf(stderr, "%s: cannot write the log %s: %s\n", program, options.logPath.c_str(), why.c_str());
  return false;
}

bool LogIsOpen() { return logFile.fd >= 0; }

void CloseLog() {
  if (logFile.fd >= 0) {
    if (::close(logFile.fd) != 0) TellFailure(std::strerror(errno));
  }
  logFile = LogFile{};
}

void AddText(LogRow& row, const char* text) {
  StartField(row);
  Append(row, text, std::strlen(text));
}

void AddInteger(LogRow& row, int64_t value) {
  StartField(row);
  char digits[24];
  const auto result = std::to_chars(digits, digits + sizeof digits, value);
  Append(row, digits, static_cast<size_t>(result.ptr - digits));
}

void AddFloat(LogRow& row, float value) {
  StartField(row);
  if (AppendNonFinite(row, value)) return;
  char digits[32];
  const auto result = std::to_chars(digits, digits + sizeof digits, value);
  Append(row, digits, static_cast<size_t>(result.ptr - digits));
}

void AddReal(LogRow& row, double value, int digits) {
  StartField(row);
  if (AppendNonFinite(row, value)) return;
  char text[48];
  const auto result = std::to_chars(text, text + sizeof text, value, std::chars_format::general, digits);
  Append(row, text, static_cast<size_t>(result.ptr - text));
}

std::string FloatText(float value) {
  LogRow row;
  AddFloat(row, value);
  return std::string(row.text, static_cast<size_t>(row.length));
}

void AddEmpty(LogRow& row) { StartField(row); }

void WriteLogRow(const LogRow& row) {
  if (logFile.fd < 0) return;
  if (row.full) {
    TellFailure("a row was longer than a row may be");
    return;
  }
  char text[kLogRowCapacity];
  std::memcpy(text, row.text, static_cast<size_t>(row.length));
  text[row.length] = '\n';
  WriteBytes(text, static_cast<size_t>(row.length) + 1);
}

void WriteLogLine(const std::string& line) {
  if (logFile.fd < 0) return;
  std::string text = line;
  text += '\n';
  WriteBytes(text.data(), text.size());
}

}  // namespace platform
