// logstats: segments of an observables log and the statistics of each
// observable in them (mean, blocking error, integrated autocorrelation time).
#pragma once

#include <cstddef>
#include <istream>
#include <optional>
#include <string>
#include <vector>

namespace logstats {

// Fewest blocks a blocking level may have to count as a plateau: fewer give an
// error bar whose own error is above a fifth.
constexpr std::size_t minPlateauBlocks = 16;
// Shortest plateau block, in tau_int: blocks of B rows underrate tau_int by
// about tau_int / B (12 % here), shorter ones hide more of the correlation.
constexpr double minBlocksPerTau = 8;
// Fewest rows a segment needs to be analysed at all.
constexpr std::size_t minSegmentRows = 2 * minPlateauBlocks;
// A known parameter column that changes on more than this share of its rows is
// read as a measured quantity (partibox's automatic time step), not a parameter.
constexpr double maxParameterChangeShare = 0.5;

enum class ColumnKind { parameter, counter, observable };

// A log as read: the header, the kind of each column, the data rows (cells as
// written; empty = not measured) and notes on the choices made.
struct Log {
  std::vector<std::string> header;
  std::vector<ColumnKind> kinds;
  std::vector<std::vector<std::string>> rows;
  std::vector<std::string> notes;
};

// The statistics of one series.
struct SeriesStats {
  std::size_t count = 0;  // values used
  double mean = 0;
  bool constant = false;      // every value equal: error 0, no correlation time
  bool plateau = false;       // the blocking error levelled off
  double error = 0;           // standard error of the mean (at the plateau)
  double tauInt = 0;          // integrated autocorrelation time, in rows
  double independent = 0;     // count / (2 tau_int)
  std::size_t blockSize = 0;  // rows per block at the plateau
  double tauAtLeast = 0;      // largest tau_int of the levels with enough blocks
};

// One stretch of rows with every parameter unchanged.
struct Segment {
  std::size_t firstRow = 0, endRow = 0;  // [firstRow, endRow) of Log::rows
  std::size_t dropped = 0;               // equilibration rows left out
  bool droppedChosen = true;             // chosen by the tool, not set by the user
};

// Splits a CSV into header and rows, skipping lines that begin with '#'
// (comment rows of older logs) and blank lines. Returns false with a message
// when there is no header.
bool ReadLog(std::istream& in, Log& log, std::string& error);

// Decides which columns are parameters, counters or observables; names in
// extraParameters / notParameters override the built-in lists.
void ClassifyColumns(Log& log, const std::vector<std::string>& extraParameters = {},
                     const std::vector<std::string>& notParameters = {});

// Stretches of rows over which no parameter column changes.
std::vector<Segment> SplitSegments(const Log& log);

// The numeric values of a column in [first, end), empty cells left out;
// absolute takes |x|.
std::vector<double> ColumnValues(const Log& log, std::size_t column, std::size_t first,
                                 std::size_t end, bool absolute = false);

// Equilibration rows to leave out of a series: the truncation that minimises
// the marginal standard error (MSER, on batches of 5), at most half of it.
std::size_t ChooseEquilibration(const std::vector<double>& x);

// Mean, blocking error with its plateau, tau_int and independent samples.
// slowTau: the tau_int (rows) of the slowest series of the same run, which
// the blocks must also be long against.
SeriesStats Analyse(const std::vector<double>& x, double slowTau = 0);

// Parses a whole cell as a finite number.
std::optional<double> ParseNumber(const std::string& cell);

}  // namespace logstats
