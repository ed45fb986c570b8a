// The log's file and its safety: the checks before a run, the lock on the CSV, the metadata
// file beside it, and the rows handed on to the writer (or, in the browser, kept for the page).
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "platform/log/log_file.h"

namespace platform::obslog {

#if defined(__EMSCRIPTEN__)
LogFile& logFile =
    *new LogFile;  // never destroyed: the page reads the rows after the program's end
#else
LogFile logFile;
#endif

const LogListener* listener = nullptr;

void TellFailure(const char* why) {
  if (logFile.failed.exchange(true)) return;
  std::fprintf(stderr, "log %s: %s; no more rows are written\n", logFile.path.c_str(), why);
}

#if !defined(__EMSCRIPTEN__)
namespace {

constexpr size_t kOwnLineBytes = 4096;  // of a file's first line, enough to know whose it is

std::string MetaPath(const std::string& path) { return path + kLogMetaSuffix; }

}  // namespace

void TellMetadataFailure(const char* why) {
  if (logFile.metadataFailed) return;
  logFile.metadataFailed = true;
  std::fprintf(stderr, "log %s: %s; no more notes are written\n", MetaPath(logFile.path).c_str(),
               why);
}

namespace {

// The first line of a file says whose it is: empty, the header row, or a
// comment line of the program (the metadata's first, or an older log's).
bool IsOwnFile(int fd, bool metadata) {
  char text[kOwnLineBytes];
  const ssize_t size = ::pread(fd, text, sizeof text, 0);
  if (size <= 0) return size == 0;
  const char* newline =
      static_cast<const char*>(std::memchr(text, '\n', static_cast<size_t>(size)));
  const std::string line(
      text, newline != nullptr ? static_cast<size_t>(newline - text) : static_cast<size_t>(size));
  if (!metadata && line == logFile.header) return true;
  return line.rfind("# " + logFile.program + " ", 0) == 0;
}

std::string NotOwnReason(const std::string& file, bool metadata) {
  return (metadata ? file + " holds" : std::string("it holds")) + " something other than a " +
         logFile.program + " log";
}

std::string OpenReason(int error) {
  return error == ELOOP   ? "it is a symbolic link"
         : error == ENXIO ? "it is not a regular file"
                          : std::strerror(error);
}

// Opens file to be written, or only to be looked at; -1 with the reason in
// *why (and errno of a failed open in *openError). No following of a link; a
// pipe must not hold the program up before the check below refuses it;
// nothing is emptied that is not the program's own.
int OpenChecked(const std::string& file, bool metadata, bool create, std::string* why,
                int* openError) {
  *openError = 0;
  const int fd =
      ::open(file.c_str(),
             (create ? O_RDWR | O_CREAT : O_RDONLY) | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK, 0644);
  const std::string prefix = metadata ? file + ": " : std::string();
  if (fd < 0) {
    *openError = errno;
    *why = prefix + OpenReason(errno);
    return -1;
  }
  struct stat info {};
  std::string reason;
  if (::fstat(fd, &info) != 0) {
    reason = prefix + std::strerror(errno);
  } else if (S_ISDIR(info.st_mode)) {
    reason = prefix + std::strerror(EISDIR);
  } else if (!S_ISREG(info.st_mode)) {
    reason = prefix + "it is not a regular file";
  } else if (!create && ::access(file.c_str(), W_OK) != 0) {
    reason = prefix + std::strerror(errno);
  } else if (!IsOwnFile(fd, metadata)) {
    reason = NotOwnReason(file, metadata);
  }
  if (!reason.empty()) {
    ::close(fd);
    *why = reason;
    return -1;
  }
  return fd;
}

// Before the window opens: the file may be made (or emptied) when its first row is due.
bool CheckFile(const std::string& file, bool metadata, std::string* why) {
  int openError = 0;
  const int fd = OpenChecked(file, metadata, false, why, &openError);
  if (fd >= 0) {
    ::close(fd);
    return true;
  }
  if (openError != ENOENT) return false;
  // Not there yet: its directory must take it.
  const size_t slash = file.rfind('/');
  const std::string directory = slash == std::string::npos ? "."
                                : slash == 0               ? "/"
                                                           : file.substr(0, slash);
  if (::access(directory.c_str(), W_OK | X_OK) != 0) {
    *why = (metadata ? file + ": " : std::string()) + std::strerror(errno);
    return false;
  }
  return true;
}

// Locks the CSV for this run, so that a second run given the same name is
// refused before it empties anything; a missing file is made, empty, to hold
// the lock (and removed again at the close when no row came).
bool LockLog(const std::string& file, std::string* why) {
  constexpr int kAttempts = 8;  // the name may be removed or replaced between open and lock
  for (int attempt = 0; attempt < kAttempts; ++attempt) {
    bool made = false;
    int fd = ::open(file.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0 && errno == ENOENT) {
      fd = ::open(file.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK,
                  0644);
      if (fd < 0 && errno == EEXIST) continue;
      made = fd >= 0;
    }
    if (fd < 0) {
      *why = OpenReason(errno);
      return false;
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
      const int error = errno;
      ::close(fd);
      *why = error == EWOULDBLOCK ? "another run is writing it" : std::strerror(error);
      return false;
    }
    struct stat held {};
    struct stat named {};
    if (::fstat(fd, &held) == 0 && ::lstat(file.c_str(), &named) == 0 &&
        held.st_dev == named.st_dev && held.st_ino == named.st_ino) {
      if (!S_ISREG(held.st_mode)) {
        ::close(fd);
        *why = "it is not a regular file";
        return false;
      }
      logFile.lockFd = fd;
      logFile.madeForLock = made;
      return true;
    }
    ::close(fd);
  }
  *why = "it was replaced again and again while being locked";
  return false;
}

}  // namespace

// Lets the lock go; a file made only to hold it goes too when no row came.
void UnlockLog() {
  if (logFile.lockFd < 0) return;
  struct stat held {};
  struct stat named {};
  if (logFile.madeForLock && !logFile.created && ::fstat(logFile.lockFd, &held) == 0 &&
      held.st_size == 0 && ::lstat(logFile.path.c_str(), &named) == 0 &&
      held.st_dev == named.st_dev && held.st_ino == named.st_ino) {
    ::unlink(logFile.path.c_str());
  }
  ::close(logFile.lockFd);
  logFile.lockFd = -1;
  logFile.madeForLock = false;
}
#endif

namespace {

#if !defined(__EMSCRIPTEN__)
// Opens file for the first row and empties it; -1 after telling why.
int CreateFile(const std::string& file, bool metadata) {
  std::string why;
  int openError = 0;
  const int fd = OpenChecked(file, metadata, true, &why, &openError);
  if (fd < 0) {
    TellFailure(why.c_str());
    return -1;
  }
  if (::ftruncate(fd, 0) != 0) {
    TellFailure(std::strerror(errno));
    ::close(fd);
    return -1;
  }
  ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  return fd;
}

// Program thread, for the rare metadata lines: all of it, or a failure told once.
void WriteMetadata(const std::string& text) {
  const char* bytes = text.data();
  size_t size = text.size();
  while (size > 0 && logFile.metaFd >= 0 && !logFile.metadataFailed) {
    const ssize_t written = ::write(logFile.metaFd, bytes, size);
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) {
      TellMetadataFailure(written < 0 ? std::strerror(errno) : "nothing could be written");
      return;
    }
    bytes += written;
    size -= static_cast<size_t>(written);
  }
}
#endif

// The metadata's first line names the program, so that a later run knows the file for its own.
std::string OwnMetadataStart() {
  const std::string mark = "# " + logFile.program + " ";
  return logFile.metadata.rfind(mark, 0) == 0 ? std::string() : mark + "log\n";
}

void ResetLog() {
  logFile.open = false;
  logFile.created = false;
  logFile.path.clear();
  logFile.metadata.clear();
  logFile.inputs.clear();
  logFile.rows = 0;
  logFile.thinning = Thinning{};
  logFile.metadataFailed = false;
  logFile.failed = false;
}

#if !defined(__EMSCRIPTEN__)
// The first row is due: the files are emptied, the metadata written, the
// header row put before the row.
bool CreateFiles() {
  logFile.created = true;
  logFile.fd = CreateFile(logFile.path, false);
  if (logFile.fd < 0) return false;
  logFile.metaFd = CreateFile(MetaPath(logFile.path), true);
  if (logFile.metaFd < 0) return false;
  WriteMetadata(OwnMetadataStart() + logFile.metadata + ThinningLine() + logFile.inputs);
  logFile.metadata.clear();
  logFile.inputs.clear();
  logFile.produced = 0;
  logFile.claimed = 0;
  logFile.consumed = 0;
  logFile.fileBytes = 0;
  logFile.wholeBytes = 0;
  logFile.stopping = false;
  logFile.woken = false;
  logFile.sleeping = false;
  StartWriter();
  logFile.signalFd = logFile.fd;
  SetFlushHandlers();
  const std::string header = logFile.header + "\n";
  WriteBytes(header.data(), header.size());
  return true;
}
#else
bool CreateFiles() {
  logFile.created = true;
  logFile.metadata = OwnMetadataStart() + logFile.metadata + ThinningLine() + logFile.inputs;
  logFile.inputs.clear();
  if (logFile.open) logFile.csv = logFile.header + "\n";
  return true;
}
#endif

}  // namespace

}  // namespace platform::obslog

namespace platform {

using namespace obslog;

bool OpenLog(const std::string& path, const char* program, const char* header, std::string* why) {
  CloseLog();
  ResetLog();
  logFile.program = program;
  logFile.header = header;
#if !defined(__EMSCRIPTEN__)
  if (!CheckFile(path, false, why) || !CheckFile(MetaPath(path), true, why)) return false;
  logFile.path = path;
  if (!LockLog(path, why)) {
    logFile.path.clear();
    return false;
  }
#else
  (void)why;
  logFile.csv.clear();
  logFile.listening = true;
#endif
  logFile.path = path;
  logFile.open = true;
  if (listener != nullptr) listener->start(program, header);
  return true;
}

bool OpenCommandLineLog(const char* program, const char* header, const CommandLine& options) {
  bool opened = true;
  if (options.logPath.empty()) {
    CloseLog();
    ResetLog();
    logFile.program = program;
    logFile.header = header;
#if defined(__EMSCRIPTEN__)
    logFile.csv.clear();
    logFile.listening = true;
#endif
    if (listener != nullptr) listener->start(program, header);
  } else {
    std::string why;
    opened = OpenLog(options.logPath, program, header, &why);
    if (!opened) {
      std::fprintf(stderr, "%s: cannot write the log %s: %s\n", program, options.logPath.c_str(),
                   why.c_str());
    }
  }
  SetLogEvery(options.logEvery);
  return opened;
}

bool LogIsOpen() { return logFile.open; }

bool LogRowsWanted() { return RowsWanted(); }

void SetLogListener(const LogListener* newListener) { listener = newListener; }

void AddLogMetadata(const std::string& text) {
  if (!LogRowsWanted()) return;
  const std::string line =
      (logFile.created ? "# from row " + std::to_string(logFile.rows + 1) + ": "
                       : std::string("# ")) +
      text + "\n";
#if defined(__EMSCRIPTEN__)
  logFile.metadata += line;
#else
  if (!logFile.created) {
    logFile.metadata += line;
  } else if (logFile.open && !logFile.failed) {
    WriteMetadata(line);
  }
#endif
}

void AddLogInputLine(const std::string& text) {
  if (!LogRowsWanted()) return;
  const std::string line = "# " + text + "\n";
#if defined(__EMSCRIPTEN__)
  (logFile.created ? logFile.metadata : logFile.inputs) += line;
#else
  if (!logFile.created) {
    logFile.inputs += line;
  } else if (logFile.open && !logFile.failed) {
    WriteMetadata(line);
  }
#endif
}

int64_t LogRowCount() { return logFile.rows; }

#if !defined(__EMSCRIPTEN__)
void CloseLog() {
  RestoreHandlers();
  logFile.signalFd = -1;
  StopWriter();
  if (logFile.fd >= 0 && ::close(logFile.fd) != 0) TellFailure(std::strerror(errno));
  if (logFile.metaFd >= 0 && ::close(logFile.metaFd) != 0)
    TellMetadataFailure(std::strerror(errno));
  logFile.fd = -1;
  logFile.metaFd = -1;
  UnlockLog();
  ResetLog();
}
#else

// The rows stay for the page to take after the run.
void CloseLog() { logFile.listening = false; }
#endif

void WriteLogRow(const LogRow& row) {
  if (!LogRowsWanted()) return;
  if (row.full) {
    TellFailure("a row was longer than a row may be");
    return;
  }
#if defined(__EMSCRIPTEN__)
  if (!logFile.created && !CreateFiles()) return;
#else
  if (!logFile.created) {
    if (!logFile.open) {
      logFile.created = true;  // no file: only the listener takes the rows
    } else if (!CreateFiles()) {
      return;
    }
  }
#endif
  ++logFile.rows;
  if (listener != nullptr) listener->row(row.text, row.length);
#if defined(__EMSCRIPTEN__)
  if (logFile.open) {
    logFile.csv.append(row.text, static_cast<size_t>(row.length));
    logFile.csv += '\n';
  }
  web_log_row(row.text, row.length);
#else
  char text[kLogRowCapacity];
  std::memcpy(text, row.text, static_cast<size_t>(row.length));
  text[row.length] = '\n';
  WriteBytes(text, static_cast<size_t>(row.length) + 1);
#endif
}

}  // namespace platform
