// The log's shared record: the open file, its ring and writer, the thinning, as its parts see them.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>

#if !defined(__EMSCRIPTEN__)
#include <signal.h>
#endif

#include "platform/log.h"

#if defined(__EMSCRIPTEN__)
// web_platform.js: hands a finished row to the page.
extern "C" void web_log_row(const char* text, int length);
#endif

namespace platform::obslog {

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
constexpr size_t kRingBytes = size_t{1} << 20;  // rows waiting for the writer, at most
// Interruptions after which the rows in the ring are written before the end.
constexpr int kFlushSignals[] = {SIGINT, SIGTERM, SIGHUP};
constexpr int kFlushSignalCount = sizeof kFlushSignals / sizeof kFlushSignals[0];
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
extern LogFile& logFile;
#else
extern LogFile logFile;
#endif
extern const LogListener* listener;

// A log is open, or (in the browser) the page or a listener takes the rows.
inline bool RowsWanted() {
  return (logFile.open && !logFile.failed) || logFile.listening || listener != nullptr;
}

// Tells the first failed write of a row on stderr; later rows are dropped.
void TellFailure(const char* why);
// How the rows are thinned, for the metadata before the first row.
std::string ThinningLine();

#if !defined(__EMSCRIPTEN__)
// Tells the first failed write of the metadata on stderr; later lines are dropped.
void TellMetadataFailure(const char* why);
// Lets the run's lock on the CSV go.
void UnlockLog();
// Starts the writer thread, which never takes the interruptions.
void StartWriter();
// Waits for the writer to hand over what is in the ring, and ends it.
void StopWriter();
// Program thread: copies one whole row (or line) into the ring.
void WriteBytes(const char* bytes, size_t size);
// Lets an interruption write the ring's rows before the program ends.
void SetFlushHandlers();
// Gives the interruptions back their earlier handlers.
void RestoreHandlers();
#endif

}  // namespace platform::obslog
