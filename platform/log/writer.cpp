// The log's writer thread, which hands the ring's rows to the file, and the flush of what is
// left there when an interruption (Ctrl+C, hang-up, termination) ends the run. The program
// thread only copies a finished row into the ring, so a row costs the simulation no system
// call, and an interruption loses at most the row being composed.
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "platform/log/log_file.h"

namespace platform::obslog {

namespace {

constexpr auto kWriterPause = std::chrono::milliseconds(1);  // longest wait of a row in the ring
constexpr int kIdlePauses = 50;  // empty looks after which the writer sleeps until woken
constexpr uint64_t kTakenBySignal = UINT64_MAX;  // claimed, once an interruption writes the rest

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

}  // namespace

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

namespace {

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

}  // namespace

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

}  // namespace platform::obslog

namespace platform {

using namespace obslog;

void FlushLog() {
  while (logFile.writer.joinable() && logFile.consumed.load(std::memory_order_acquire) !=
                                          logFile.produced.load(std::memory_order_acquire)) {
    std::this_thread::sleep_for(std::chrono::microseconds(50));
  }
}

}  // namespace platform
