// The observables log: a CSV file a program writes one measurement per row.
// A finished row reaches the file within about a millisecond, written by a
// thread of its own so that the simulation never waits for the system; an
// interruption (Ctrl+C, hang-up, termination) writes what is left first.
#pragma once

#include <cstdint>
#include <string>

#include "platform/options.h"

namespace platform {

constexpr int kLogRowCapacity = 512;  // bytes of one row, newline included

// Creates or truncates path for the log. Only a regular file is written: a
// symbolic link, directory, device or pipe under that name is refused, and so
// is a file that cannot be opened. False with the reason in *why.
bool OpenLog(const std::string& path, std::string* why);
// Opens the log the command line names, if any; false after one line on
// stderr naming the file and the reason (the caller ends with kUsageExitCode).
bool OpenCommandLineLog(const char* program, const CommandLine& options);
bool LogIsOpen();
// Waits until every row written so far is in the file.
void FlushLog();
// Writes what is left and closes the file.
void CloseLog();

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
// Hands the row and a newline to the file. A failed write is told once on
// stderr; the log then stays silent and the program goes on.
void WriteLogRow(const LogRow& row);
// The shortest text that reads back as the same float (for comment lines).
std::string FloatText(float value);
// Writes one line of text as it is (a comment or the header row).
void WriteLogLine(const std::string& line);

}  // namespace platform
