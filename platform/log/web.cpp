// The log in the browser: no writer to wait for, and what the page asks of the log.
#include <emscripten.h>

#include "platform/log/log_file.h"

namespace platform {

void FlushLog() {}

}  // namespace platform

// What the page asks of the log.
extern "C" {
// The CSV so far: the header row and the rows (empty without a recorded log).
EMSCRIPTEN_KEEPALIVE const char* platform_log_csv() {
  return platform::obslog::logFile.csv.c_str();
}
// The metadata so far, as the .meta file beside a native log holds it.
EMSCRIPTEN_KEEPALIVE const char* platform_log_meta() {
  return platform::obslog::logFile.metadata.c_str();
}
// The header row of the running program's rows.
EMSCRIPTEN_KEEPALIVE const char* platform_log_header() {
  return platform::obslog::logFile.header.c_str();
}
// 1 while a log is being recorded.
EMSCRIPTEN_KEEPALIVE int platform_log_recording() { return platform::obslog::logFile.open ? 1 : 0; }
}
