// The observables log: a CSV file, a header row then one row per written
// measurement, and beside it the metadata file LOG.meta ('#' comment lines:
// the seed, the start values, what changed from which row on). Both are
// created or emptied only when the first row is due. A finished row reaches
// the file within about a millisecond, written by a thread of its own so that
// the simulation never waits for the system; an interruption (Ctrl+C,
// hang-up, termination) writes what is left first. In the browser the rows
// stay in memory, and every row also goes to the page.
#pragma once

#include <cstdint>
#include <string>

#include "platform/options.h"

namespace platform {

constexpr int kLogRowCapacity = 512;             // bytes of one row, newline included
constexpr double kLogMostRowsPerSecond = 100;    // the thinned log stays under this rate
constexpr const char* kLogMetaSuffix = ".meta";  // the metadata file is the log's name and this

// Checks that path can take the log of program, whose header row is header,
// and keeps it for the first row. Only a regular file is written: a symbolic
// link, directory, device or pipe under that name is refused, and so is a
// file that cannot be written, or one (or its .meta file) that holds
// something other than an earlier log of program. False with the reason in *why.
bool OpenLog(const std::string& path, const char* program, const char* header, std::string* why);
// Opens the log the command line names, if any, with its --log-every; false
// after one line on stderr naming the file and the reason (the caller ends
// with kUsageExitCode). Without --log the rows still go to the page in the browser.
bool OpenCommandLineLog(const char* program, const char* header, const CommandLine& options);
bool LogIsOpen();
// Rows are wanted: a log is open, or (in the browser) the page takes them.
bool LogRowsWanted();
// Measurements per row from now on; kLogEveryAuto thins to the rate the log keeps.
void SetLogEvery(int64_t every);
// Adds a line to the metadata ("# " is put before it). Before the first row
// it joins the lines written first; afterwards it says from which row on it holds.
void AddLogMetadata(const std::string& text);
// Adds a line of the input record to the metadata as it is ("# " put before it):
// the record's lines carry their own poll, not a row.
void AddLogInputLine(const std::string& text);
// After a pause: the rate of measurements is taken afresh, the paused time not counted.
void RestartLogRateWindow();
// Counts one measurement; true when it is the one to write as a row.
bool LogMeasurementDue();
// Waits until every row written so far is in the file.
void FlushLog();
// Writes what is left and closes the files.
void CloseLog();
// Data rows handed to the log so far (the header row not counted).
int64_t LogRowCount();
// The clock of the rows and their thinning: MonotonicSeconds, but in the
// browser a reading that is no poll (the page's picture hold waits for a poll);
// the time paused is left out.
double LogClockSeconds();
// The program is paused (true) or goes on (false): the log's clock stands meanwhile.
void NoteLogPause(bool paused);

// Another reader of every row beside the file (the window's data panel), so
// rows are made even without a log. Its calls come on the program's thread.
struct LogListener {
  void (*start)(const char* program, const char* header);  // a new run's rows begin
  void (*row)(const char* text, int length);               // one finished row, no newline
};
// Set before the run starts (nullptr: none).
void SetLogListener(const LogListener* listener);

// One row being composed; fields are separated by commas.
struct LogRow {
  char text[kLogRowCapacity];
  int length = 0;
  int fields = 0;
  bool full = false;  // a field did not fit: the row is refused when written
};
void AddText(LogRow& row, const char* text);
void AddInteger(LogRow& row, int64_t value);
// Shortest text that reads back as the same float.
void AddFloat(LogRow& row, float value);
// A real with the given significant digits (non-finite values as nan/inf).
void AddReal(LogRow& row, double value, int digits);
void AddEmpty(LogRow& row);
// Hands the row and a newline to the file (creating it with its header row
// and metadata first). A failed write is told once on stderr and the file is
// cut back to its last whole row; the log then stays silent and the program goes on.
void WriteLogRow(const LogRow& row);
// The shortest text that reads back as the same float (for the metadata).
std::string FloatText(float value);

}  // namespace platform
