// The observables log. The program thread only copies a finished row into a
// ring; a writer thread hands what it finds there to the file at once, and
// looks again within a millisecond, so a row costs the simulation no system
// call. A run interrupted by Ctrl+C, a hang-up or a termination request writes
// the rows still in the ring before it ends, so it loses at most a row it was
// composing.
#include "platform/log.h"

#include <fcntl.h>
#include <signal.h>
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

namespace platform {

namespace {

constexpr size_t kRingBytes = size_t{1} << 20;  // rows waiting for the writer, at most
constexpr auto kWriterPause = std::chrono::milliseconds(1);  // longest wait of a row in the ring
constexpr int kIdlePauses = 50;  // empty looks after which the writer sleeps until woken
// Interruptions after which the rows in the ring are written before the end.
constexpr int kFlushSignals[] = {SIGINT, SIGTERM, SIGHUP};
constexpr int kFlushSignalCount = sizeof kFlushSignals / sizeof kFlushSignals[0];
constexpr uint64_t kTakenBySignal = UINT64_MAX;  // claimed, once an interruption writes the rest

struct LogFile {
  int fd = -1;
  std::string path;
  char ring[kRingBytes];
  std::atomic<uint64_t> produced{0};  // bytes put in the ring (program thread)
  std::atomic<uint64_t> claimed{0};   // bytes the writer has taken on (writing or written)
  std::atomic<uint64_t> consumed{0};  // bytes taken out of it (writer thread)
  std::atomic<bool> failed{false};    // a write failed and was told; later rows are dropped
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
};
LogFile logFile;

void TellFailure(const char* why) {
  if (logFile.failed.exchange(true)) return;
  std::fprintf(stderr, "log %s: %s; no more rows are written\n", logFile.path.c_str(), why);
}

// Writer thread: all of it, unless a write has failed before.
void WriteOut(const char* bytes, size_t size) {
  while (size > 0 && !logFile.failed.load()) {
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
    if (logFile.stopping && logFile.produced.load(std::memory_order_acquire) == logFile.consumed.load()) return;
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
  StopWriter();  // a program that ends without closing its log still has its rows written
  if (fd >= 0) ::close(fd);
}

// Program thread: copies bytes into the ring, waiting for room if the writer lags.
void WriteBytes(const char* bytes, size_t size) {
  if (logFile.fd < 0 || logFile.failed.load(std::memory_order_relaxed)) return;
  uint64_t at = logFile.produced.load(std::memory_order_relaxed);
  while (size > 0) {
    const uint64_t room = kRingBytes - (at - logFile.consumed.load(std::memory_order_acquire));
    if (room == 0) {
      logFile.produced.store(at);  // the writer must see the part already copied
      std::this_thread::sleep_for(std::chrono::microseconds(100));
      continue;
    }
    const size_t offset = static_cast<size_t>(at % kRingBytes);
    const size_t part = static_cast<size_t>(std::min({uint64_t{size}, room, uint64_t{kRingBytes - offset}}));
    std::memcpy(logFile.ring + offset, bytes, part);
    bytes += part;
    size -= part;
    at += part;
  }
  logFile.produced.store(at);  // whole rows only, for an interruption to write
  if (logFile.sleeping.load()) {
    {
      std::lock_guard<std::mutex> lock(logFile.mutex);
      logFile.woken = true;
    }
    logFile.wake.notify_one();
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

// Writes the rows the writer has not taken on, then ends as the signal would
// have. Only calls that are safe in a signal handler.
void FlushOnSignal(int signal) {
  const int fd = logFile.signalFd.load();
  uint64_t from = logFile.claimed.exchange(kTakenBySignal);  // the writer takes no more
  const uint64_t to = from == kTakenBySignal ? from : logFile.produced.load();
  while (fd >= 0 && from < to) {
    const size_t offset = static_cast<size_t>(from % kRingBytes);
    const size_t size = static_cast<size_t>(std::min<uint64_t>(to - from, kRingBytes - offset));
    const ssize_t written = ::write(fd, logFile.ring + offset, size);
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) break;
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
  logFile.produced = 0;
  logFile.claimed = 0;
  logFile.consumed = 0;
  logFile.stopping = false;
  logFile.woken = false;
  logFile.sleeping = false;
  StartWriter();
  logFile.signalFd = fd;
  SetFlushHandlers();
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

void FlushLog() {
  while (logFile.writer.joinable() &&
         logFile.consumed.load(std::memory_order_acquire) != logFile.produced.load(std::memory_order_acquire)) {
    std::this_thread::sleep_for(std::chrono::microseconds(50));
  }
}

void CloseLog() {
  RestoreHandlers();
  logFile.signalFd = -1;
  StopWriter();
  if (logFile.fd >= 0) {
    if (::close(logFile.fd) != 0) TellFailure(std::strerror(errno));
  }
  logFile.fd = -1;
  logFile.path.clear();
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
  const auto result = std::to_chars(text, text + sizeof text, value, std::chars_format::general, digits);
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
