// logstats: segments of an observables log and the statistics of each
// observable in them (mean, blocking error, integrated autocorrelation time).
#pragma once

#include <cstddef>
#include <cstdint>
#include <istream>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace logstats {

// Fewest blocks a blocking level may have to count as a plateau: fewer give an
// error bar whose own error is above a fifth.
constexpr std::size_t minPlateauBlocks = 16;
// Shortest plateau block, in tau_int: blocks of B rows underrate tau_int by
// about tau_int / B (12 % here), shorter ones hide more of the correlation.
constexpr double minBlocksPerTau = 8;
// Fewest rows a series needs for a bar, in tau_int: a shorter one's bar is
// too often low by chance.
constexpr double minRowsPerTau = 400;
// Fewest rows a segment needs to be analysed at all.
constexpr std::size_t minSegmentRows = 2 * minPlateauBlocks;
// A known parameter column that changes on more than this share of its rows is
// read as a measured quantity (partibox's automatic time step), not a parameter.
constexpr double maxParameterChangeShare = 0.5;
// The error bar's window: summed autocorrelations out to this many tau_int
// (the part beyond is e^-6 of it).
constexpr double windowPerTau = 6;
// Halves of the kept rows whose means differ by more than this many of their
// standard errors are a trend, not noise (about 1 in 1000 for a steady run).
constexpr double trendStandardErrors = 3.3;
// Longest line read, in bytes: a longer one is left out unread (and said so).
constexpr std::size_t maxLineBytes = std::size_t(1) << 20;
// Most columns a header may have.
constexpr std::size_t maxColumns = 4096;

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

// One stretch of rows with every parameter and the thinning unchanged.
struct Segment {
  std::size_t firstRow = 0, endRow = 0;  // [firstRow, endRow) of Log::rows
  std::size_t dropped = 0;               // equilibration rows left out
  bool droppedChosen = true;             // chosen by the tool, not set by the user
};

// Measurements per row from a data row on (rows count from 1, as the metadata does).
struct ThinningChange {
  int64_t fromRow = 1;
  int64_t every = 1;
};

// What the command line asks for.
struct Options {
  std::string file;
  long equilibration = -1;  // rows per segment; -1: chosen
  std::vector<std::string> absolute, parameters, notParameters;
  bool tsv = false;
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

// The finite values of a column in [first, end), empty cells and nan / inf
// left out; absolute takes |x|.
std::vector<double> ColumnValues(const Log& log, std::size_t column, std::size_t first,
                                 std::size_t end, bool absolute = false);

// Equilibration rows to leave out of a series: the truncation that minimises
// the marginal standard error (MSER, on batches of 5), at most half of it.
std::size_t ChooseEquilibration(const std::vector<double>& x);

// Mean, error bar with its plateau, tau_int and independent samples of finite
// values. slowTau: the tau_int (rows) of the slowest series of the same run,
// which the blocks must also be long against.
SeriesStats Analyse(const std::vector<double>& x, double slowTau = 0);

// The first blocking level from which on the summed lag-one statistics of the
// levels (one a level, lowest first) pass the chi-square test at 99 %.
std::size_t FirstUncorrelatedLevel(const std::vector<double>& statistics);

// Upper 1 % point of the chi-square law with dof degrees of freedom.
double ChiSquare99(std::size_t dof);

// Whether the two halves of a series differ in mean by more than noise can:
// their means against the error of the series about the halves' own means,
// from 64 blocks of it.
bool Trends(const std::vector<double>& x);

// Parses a whole cell as a number: nan, inf and values out of range included
// (as nan, +-inf, or 0 and subnormals); nothing for an empty or text cell.
std::optional<double> ParseNumber(const std::string& cell);

// The thinning changes a log's metadata names, in order (empty: none named).
std::vector<ThinningChange> ReadThinning(std::istream& metadata);

// The text with every byte that is not printable ASCII as \xNN (and a
// backslash doubled): a file's bytes must not reach the terminal as controls.
std::string Escaped(const std::string& text);

// The whole summary of a log read from in (read twice: it must be seekable),
// its metadata from metadata when there is one; the exit code.
int Summarise(const Options& options, std::istream& in, std::istream* metadata, std::ostream& out,
              std::ostream& err);

// Peak count of numbers the last Summarise kept at once (the rows of a
// segment and the working copies of its analysis).
std::size_t PeakKeptNumbers();

}  // namespace logstats
