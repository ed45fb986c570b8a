// The observables log. The program thread only copies a finished row into a
// ring; a writer thread hands what it finds there to the file at once, and
// looks again within a millisecond, so a row costs the simulation no system
// call. A run interrupted by Ctrl+C, a hang-up or a termination request writes
// the rows still in the ring before it ends, so it loses at most a row it was
// composing. The browser has no threads to spare: there the rows are kept in
// memory for the page, which also sees every row as it is written.
#include "platform/log.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <thread>

#include "platform/platform.h"
#include "platform/record.h"

#if defined(__EMSCRIPTEN__)
#include <emscripten.h>
// web_platform.js: hands a finished row to the page.
extern "C" void web_log_row(const char* text, int length);
#endif

namespace platform {

namespace {

constexpr double kRateWindowSeconds = 0.25;  // the measurement rate is taken over this long
constexpr int kClockLookEvery = 16;          // measurements between looks at the clock, at most
constexpr double kLowerRowsPerSecond = 80;  // a smaller interval must stay under this (no flapping)
constexpr int64_t kLargestAutoEvery = int64_t{1} << 40;

// Measurements per row, and the look at their rate that sets it when automatic.
struct Thinning {
  bool automatic = true;
  int64_t every = 1;
  int64_t sinceRow = 0;       // measurements since the last written one
  int sinceLook = 0;          // measurements since the last look at the clock
  int64_t measurements = 0;   // since the log was opened
  double windowStart = -1.0;  // seconds of the window's start; below 0 before the first look
  int64_t windowFrom = 0;     // measurements before the window
  int64_t windowRows = 0;
};

#if !defined(__EMSCRIPTEN__)
constexpr size_t kOwnLineBytes = 4096;  // of a file's first line, enough to know whose it is
constexpr size_t kRingBytes = size_t{1} << 20;               // rows waiting for the writer, at most
constexpr auto kWriterPause = std::chrono::milliseconds(1);  // longest wait of a row in the ring
constexpr int kIdlePauses = 50;  // empty looks after which the writer sleeps until woken
// Interruptions after which the rows in the ring are written before the end.
constexpr int kFlushSignals[] = {SIGINT, SIGTERM, SIGHUP};
constexpr int kFlushSignalCount = sizeof kFlushSignals / sizeof kFlushSignals[0];
constexpr uint64_t kTakenBySignal = UINT64_MAX;  // claimed, once an interruption writes the rest
#endif

struct LogFile {
  bool open = false;       // a log was chosen (and checked)
  bool created = false;    // its first row is due: the header and metadata are out
  bool listening = false;  // the browser: the page takes every row, recorded or not
  std::string path, program, header;
  std::string metadata;  // the lines before the first row (and, in the browser, all of them)
  std::string inputs;    // the input record's lines before the first row
  int64_t rows = 0;
  Thinning thinning;
  bool metadataFailed = false;
  std::atomic<bool> failed{false};  // a write failed and was told; later rows are dropped
#if defined(__EMSCRIPTEN__)
  std::string csv;  // what the native program would have in its file
#else
  int fd = -1;
  int metaFd = -1;
  int lockFd = -1;           // holds the run's lock on the CSV from the check to the close
  bool madeForLock = false;  // the CSV was missing and was made empty to be locked
  char ring[kRingBytes];
  std::atomic<uint64_t> produced{0};  // bytes put in the ring (program thread)
  std::atomic<uint64_t> claimed{0};   // bytes the writer has taken on (writing or written)
  std::atomic<uint64_t> consumed{0};  // bytes taken out of it (writer thread)
  uint64_t fileBytes = 0;             // in the file (writer thread)
  uint64_t wholeBytes = 0;            // of those, up to the end of the last whole row
  std::thread writer;
  std::mutex mutex;
  std::condition_variable wake;
  std::atomic<bool> sleeping{false};  // the writer waits to be woken, not for its next look
  bool stopping = false;              // under mutex
  bool woken = false;                 // under mutex
  std::atomic<int> signalFd{-1};      // what the signal handler writes to
  bool handlersSet[kFlushSignalCount] = {};
  struct sigaction previous[kFlushSignalCount];
  ~LogFile();
#endif
};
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
std::string MetaPath(const std::string& path) { return path + kLogMetaSuffix; }

void TellMetadataFailure(const char* why) {
  if (logFile.metadataFailed) return;
  logFile.metadataFailed = true;
  std::fprintf(stderr, "log %s: %s; no more notes are written\n", MetaPath(logFile.path).c_str(),
               why);
}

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

std::string EveryText(int64_t every) {
  return every == 1 ? "one row per measurement"
                    : "one row per " + std::to_string(every) + " measurements";
}

// How the rows are thinned, for the metadata before the first row.
std::string ThinningLine() {
  const Thinning& t = logFile.thinning;
  if (!t.automatic) return "# " + EveryText(t.every) + " (set by --log-every)\n";
  return "# " + EveryText(t.every) + ", thinned to under " +
         std::to_string(int(kLogMostRowsPerSecond)) +
         " rows a second by powers of two while measurements come faster (a line here says from "
         "which row on)\n";
}

// The metadata's first line names the program, so that a later run knows the file for its own.
std::string OwnMetadataStart() {
  const std::string mark = "# " + logFile.program + " ";
  return logFile.metadata.rfind(mark, 0) == 0 ? std::string() : mark + "log\n";
}

void ChangeEvery(int64_t every) {
  if (every == logFile.thinning.every) return;
  logFile.thinning.every = every;
  AddLogMetadata(EveryText(every));
}

// The smallest power of two that keeps rows under the highest rate; no
// smaller than now unless well under it.
int64_t EveryFor(double rate, int64_t now) {
  int64_t every = 1;
  while (every < kLargestAutoEvery && rate / double(every) >= kLogMostRowsPerSecond) every *= 2;
  while (every < now && rate / double(every) >= kLowerRowsPerSecond) every *= 2;
  return every;
}

#if defined(__EMSCRIPTEN__)
double UnrecordedLogClock() { return emscripten_get_now() * 1e-3; }
#else
double UnrecordedLogClock() { return MonotonicSeconds(); }
#endif

void LookAtRate(bool due) {
  Thinning& t = logFile.thinning;
  t.sinceLook = 0;
  const double now = UnrecordedLogClock();
  if (t.windowStart < 0) {
    t.windowStart = now;
    t.windowFrom = t.measurements - 1;
    t.windowRows = due ? 1 : 0;
    return;
  }
  if (due) ++t.windowRows;
  const double elapsed = now - t.windowStart;
  const double count = double(t.measurements - t.windowFrom);
  int64_t every = t.every;
  if (elapsed >= kRateWindowSeconds) {
    every = EveryFor(count / elapsed, t.every);
  } else if (double(t.windowRows) > kLogMostRowsPerSecond * kRateWindowSeconds) {
    // Rows far too fast for the window to end first: at least twice as few.
    every = std::max(std::min(t.every * 2, kLargestAutoEvery),
                     elapsed > 0 ? EveryFor(count / elapsed, t.every) : 1);
  } else {
    return;
  }
  t.windowStart = now;
  t.windowFrom = t.measurements;
  t.windowRows = 0;
  if (every != t.every) internal::RecordThinning(t.measurements, every);
  ChangeEvery(every);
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
// Writer thread: all of it, unless a write has failed before. A failed write
// cuts the file back to its last whole row.
void WriteOut(const char* bytes, size_t size) {
  while (size > 0 && !logFile.failed.load()) {
    const ssize_t written = ::write(logFile.fd, bytes, size);
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) {
      const int error = written < 0 ? errno : 0;
      if (logFile.fileBytes != logFile.wholeBytes) {
        if (::ftruncate(logFile.fd, static_cast<off_t>(logFile.wholeBytes)) == 0)
          logFile.fileBytes = logFile.wholeBytes;
      }
      TellFailure(error != 0 ? std::strerror(error) : "nothing could be written");
      return;
    }
    const void* newline = ::memrchr(bytes, '\n', static_cast<size_t>(written));
    if (newline != nullptr) {
      logFile.wholeBytes =
          logFile.fileBytes + static_cast<uint64_t>(static_cast<const char*>(newline) - bytes) + 1;
    }
    logFile.fileBytes += static_cast<uint64_t>(written);
    bytes += written;
    size -= static_cast<size_t>(written);
  }
}
void RunWriter() {
  int idle = 0;
  for (;;) {
    const uint64_t end = logFile.produced.load(std::memory_order_acquire);
    uint64_t start = logFile.claimed.load();
    // The bytes up to end become the writer's, unless an interruption took them first.
    const bool took = start < end && logFile.claimed.compare_exchange_strong(start, end);
    if (took) {
      for (uint64_t at = start; at < end;) {  // the part up to the ring's end, then the rest
        const size_t offset = static_cast<size_t>(at % kRingBytes);
        const size_t size = static_cast<size_t>(std::min<uint64_t>(end - at, kRingBytes - offset));
        WriteOut(logFile.ring + offset, size);
        at += size;
      }
      logFile.consumed.store(end, std::memory_order_release);
    }
    idle = took ? 0 : idle + 1;
    std::unique_lock<std::mutex> lock(logFile.mutex);
    if (logFile.stopping &&
        logFile.produced.load(std::memory_order_acquire) == logFile.consumed.load())
      return;
    if (idle < kIdlePauses) {
      logFile.wake.wait_for(lock, kWriterPause, [] { return logFile.stopping; });
      continue;
    }
    // A program that makes no rows (waiting for a key, say) gets no looks either.
    logFile.sleeping.store(true);
    if (logFile.produced.load() == logFile.consumed.load()) {
      logFile.wake.wait(lock, [] { return logFile.stopping || logFile.woken; });
    }
    logFile.woken = false;
    logFile.sleeping.store(false);
    idle = 0;
  }
}

void StopWriter() {
  if (!logFile.writer.joinable()) return;
  {
    std::lock_guard<std::mutex> lock(logFile.mutex);
    logFile.stopping = true;
  }
  logFile.wake.notify_one();
  logFile.writer.join();
}

LogFile::~LogFile() {
  signalFd = -1;  // an interruption from here on just ends the program
  StopWriter();   // a program that ends without closing its log still has its rows written
  if (fd >= 0) ::close(fd);
  if (metaFd >= 0) ::close(metaFd);
  UnlockLog();
}

// Program thread: copies one whole row (or line) into the ring, waiting for
// room for all of it if the writer lags; only whole rows are ever published,
// for the writer and for an interruption to write.
void WriteBytes(const char* bytes, size_t size) {
  if (logFile.fd < 0 || logFile.failed.load(std::memory_order_relaxed) || size > kRingBytes) return;
  uint64_t at = logFile.produced.load(std::memory_order_relaxed);
  while (kRingBytes - (at - logFile.consumed.load(std::memory_order_acquire)) < size) {
    if (logFile.failed.load()) return;
    std::this_thread::sleep_for(std::chrono::microseconds(100));
  }
  while (size > 0) {
    const size_t offset = static_cast<size_t>(at % kRingBytes);
    const size_t part = std::min(size, kRingBytes - offset);
    std::memcpy(logFile.ring + offset, bytes, part);
    bytes += part;
    size -= part;
    at += part;
  }
  logFile.produced.store(at);
  if (logFile.sleeping.load()) {
    {
      std::lock_guard<std::mutex> lock(logFile.mutex);
      logFile.woken = true;
    }
    logFile.wake.notify_one();
  }
}
#endif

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

#if !defined(__EMSCRIPTEN__)
// Writes the rows the writer has not taken on, then ends as the signal would
// have; a failed write cuts the file back to its last whole row. Only calls
// that are safe in a signal handler.
void FlushOnSignal(int signal) {
  const int fd = logFile.signalFd.load();
  uint64_t from = logFile.claimed.exchange(kTakenBySignal);  // the writer takes no more
  const uint64_t to = from == kTakenBySignal ? from : logFile.produced.load();
  size_t pastNewline = 0;  // bytes written after the last whole row
  while (fd >= 0 && from < to) {
    const size_t offset = static_cast<size_t>(from % kRingBytes);
    const size_t size = static_cast<size_t>(std::min<uint64_t>(to - from, kRingBytes - offset));
    const ssize_t written = ::write(fd, logFile.ring + offset, size);
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) {
      const off_t end = ::lseek(fd, 0, SEEK_CUR);
      if (end >= static_cast<off_t>(pastNewline)) {
        if (::ftruncate(fd, end - static_cast<off_t>(pastNewline)) != 0) break;
      }
      break;
    }
    for (ssize_t i = 0; i < written; ++i) {
      pastNewline = logFile.ring[offset + static_cast<size_t>(i)] == '\n' ? 0 : pastNewline + 1;
    }
    from += static_cast<uint64_t>(written);
  }
  ::signal(signal, SIG_DFL);
  ::raise(signal);
}

// The handlers, where the signal would end the program (an ignored one stays ignored).
void SetFlushHandlers() {
  for (int i = 0; i < kFlushSignalCount; ++i) {
    struct sigaction action {};
    action.sa_handler = FlushOnSignal;
    sigemptyset(&action.sa_mask);
    logFile.handlersSet[i] = false;
    if (::sigaction(kFlushSignals[i], nullptr, &logFile.previous[i]) != 0) continue;
    if (logFile.previous[i].sa_handler != SIG_DFL) continue;
    logFile.handlersSet[i] = ::sigaction(kFlushSignals[i], &action, nullptr) == 0;
  }
}

void RestoreHandlers() {
  for (int i = 0; i < kFlushSignalCount; ++i) {
    if (logFile.handlersSet[i]) ::sigaction(kFlushSignals[i], &logFile.previous[i], nullptr);
    logFile.handlersSet[i] = false;
  }
}

// The writer never takes the interruptions: the handler must run beside it.
void StartWriter() {
  sigset_t blocked, old;
  sigemptyset(&blocked);
  for (int signal : kFlushSignals) sigaddset(&blocked, signal);
  pthread_sigmask(SIG_BLOCK, &blocked, &old);
  logFile.writer = std::thread(RunWriter);
  pthread_sigmask(SIG_SETMASK, &old, nullptr);
}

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

bool LogRowsWanted() {
  return (logFile.open && !logFile.failed) || logFile.listening || listener != nullptr;
}

void SetLogListener(const LogListener* newListener) { listener = newListener; }

void SetLogEvery(int64_t every) {
  Thinning& t = logFile.thinning;
  t.automatic = every == kLogEveryAuto;
  const int64_t next = t.automatic ? 1 : std::min(std::max<int64_t>(every, 1), kLargestLogEvery);
  t.windowStart = -1.0;
  if (!logFile.created) {
    t.every = next;
    return;
  }
  ChangeEvery(next);
}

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

void RestartLogRateWindow() { logFile.thinning.windowStart = -1.0; }

bool LogMeasurementDue() {
  if (!LogRowsWanted()) return false;
  Thinning& t = logFile.thinning;
  ++t.measurements;
  const bool due = ++t.sinceRow >= t.every;
  if (t.automatic && internal::Replaying()) {
    // The replay's thinning changes where the record says, not by the clock.
    if (const int64_t every = internal::ReplayedThinning(t.measurements)) {
      internal::RecordThinning(t.measurements, every);
      ChangeEvery(every);
    }
  } else if (t.automatic && (due || ++t.sinceLook >= kClockLookEvery)) {
    LookAtRate(due);
  }
  if (!due) return false;
  t.sinceRow = 0;
  return true;
}

int64_t LogRowCount() { return logFile.rows; }

double LogClockSeconds() { return internal::TakeLogSeconds(UnrecordedLogClock()); }

#if !defined(__EMSCRIPTEN__)
void FlushLog() {
  while (logFile.writer.joinable() && logFile.consumed.load(std::memory_order_acquire) !=
                                          logFile.produced.load(std::memory_order_acquire)) {
    std::this_thread::sleep_for(std::chrono::microseconds(50));
  }
}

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
void FlushLog() {}

// The rows stay for the page to take after the run.
void CloseLog() { logFile.listening = false; }
#endif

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

#if defined(__cpp_lib_to_chars)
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
  const auto result =
      std::to_chars(text, text + sizeof text, value, std::chars_format::general, digits);
  Append(row, text, static_cast<size_t>(result.ptr - text));
}
#else
// A C++ library without reals in to_chars (the browser's): the fewest digits
// that read back as the same float, by printf.
void AddFloat(LogRow& row, float value) {
  StartField(row);
  if (AppendNonFinite(row, value)) return;
  char digits[32];
  int length = 0;
  for (int precision = 1; precision <= 9; ++precision) {
    length = std::snprintf(digits, sizeof digits, "%.*g", precision, double(value));
    if (std::strtof(digits, nullptr) == value) break;
  }
  Append(row, digits, static_cast<size_t>(length));
}

void AddReal(LogRow& row, double value, int digits) {
  StartField(row);
  if (AppendNonFinite(row, value)) return;
  char text[48];
  const int length = std::snprintf(text, sizeof text, "%.*g", digits, value);
  Append(row, text, static_cast<size_t>(length));
}
#endif

std::string FloatText(float value) {
  LogRow row;
  AddFloat(row, value);
  return std::string(row.text, static_cast<size_t>(row.length));
}

void AddEmpty(LogRow& row) { StartField(row); }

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

#if defined(__EMSCRIPTEN__)
// What the page asks of the log.
extern "C" {
// The CSV so far: the header row and the rows (empty without a recorded log).
EMSCRIPTEN_KEEPALIVE const char* platform_log_csv() { return platform::logFile.csv.c_str(); }
// The metadata so far, as the .meta file beside a native log holds it.
EMSCRIPTEN_KEEPALIVE const char* platform_log_meta() { return platform::logFile.metadata.c_str(); }
// The header row of the running program's rows.
EMSCRIPTEN_KEEPALIVE const char* platform_log_header() { return platform::logFile.header.c_str(); }
// 1 while a log is being recorded.
EMSCRIPTEN_KEEPALIVE int platform_log_recording() { return platform::logFile.open ? 1 : 0; }
}
#endif
