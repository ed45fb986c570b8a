// logstats LOG.csv: per segment of constant parameters, the mean, blocking
// error, tau_int and independent samples of every observable.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include "tools/logstats/logstats.h"

namespace {

using namespace logstats;

constexpr const char* usage =
    "usage: logstats [--equilibration ROWS] [--abs COLUMN]... [--parameter COLUMN]...\n"
    "                [--not-parameter COLUMN]... [--tsv] LOG.csv\n";

struct Options {
  std::string file;
  long equilibration = -1;  // rows per segment; -1: chosen
  std::vector<std::string> absolute, parameters, notParameters;
  bool tsv = false;
};

// Returns false for anything it can't place, and main then prints the usage. An option that needs
// a value but stands last has hasValue false, so it falls through to the final else. A second file
// name lands there too, because o.file is already filled.
bool ParseArguments(int argc, char** argv, Options& o) {
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    const bool hasValue = i + 1 < argc;
    if (a == "--tsv") {
      o.tsv = true;
    } else if (a == "--equilibration" && hasValue) {
      char* end = nullptr;
      o.equilibration = std::strtol(argv[++i], &end, 10);
      // The whole word must be a number: "12x" leaves end on the x and is refused. Negative values
      // are refused as well, so a user can't enter the -1 that stands for "chosen".
      if (*end != '\0' || o.equilibration < 0) return false;
    } else if (a == "--abs" && hasValue) {
      o.absolute.push_back(argv[++i]);
    } else if (a == "--parameter" && hasValue) {
      o.parameters.push_back(argv[++i]);
    } else if (a == "--not-parameter" && hasValue) {
      o.notParameters.push_back(argv[++i]);
    } else if (!a.empty() && a[0] != '-' && o.file.empty()) {
      o.file = a;
    } else {
      return false;
    }
  }
  return !o.file.empty();
}

// Compares whole header names with case, so "--abs m" has no effect on a column called "M".
bool Absolute(const Options& o, const std::string& name) {
  for (const auto& n : o.absolute)
    if (n == name) return true;
  return false;
}

// The %g format makes digits a count of significant digits, not of decimals: 1234.5678 with 4
// digits becomes "1235", and 123456 becomes "1.235e+05".
std::string Fixed(double v, int digits) {
  char text[64];
  std::snprintf(text, sizeof text, "%.*g", digits, v);
  return text;
}

// Rows of the segment to leave out: the user's, or the largest any observable asks for.
std::size_t Equilibration(const Log& log, const Segment& s, const Options& o) {
  const std::size_t rows = s.endRow - s.firstRow;
  // Capping at the segment's length keeps firstRow + dropped from passing endRow when the user's
  // number is larger than a short segment.
  if (o.equilibration >= 0) return std::min<std::size_t>(std::size_t(o.equilibration), rows);
  std::size_t dropped = 0;
  for (std::size_t c = 0; c < log.header.size(); ++c) {
    if (log.kinds[c] != ColumnKind::observable) continue;
    // Cells that don't parse are skipped, so an index into values is not a row offset; where keeps
    // the row each value came from. With values in rows 100, 102 and 104 of a segment starting at
    // 100, d = 2 means where[2] = 104, so 4 rows are dropped, not 2.
    std::vector<std::size_t> where;
    std::vector<double> values;
    for (std::size_t r = s.firstRow; r < s.endRow; ++r) {
      if (auto v = ParseNumber(log.rows[r][c])) {
        where.push_back(r);
        values.push_back(Absolute(o, log.header[c]) ? std::fabs(*v) : *v);
      }
    }
    const std::size_t d = ChooseEquilibration(values);
    if (d > 0) dropped = std::max(dropped, where[d] - s.firstRow);
  }
  return dropped;
}

}  // namespace

// Exit codes: 2 for a bad command line, 1 for a log that can't be opened or read, 0 otherwise,
// even when no segment is long enough to analyse.
int main(int argc, char** argv) {
  Options o;
  if (!ParseArguments(argc, argv, o)) {
    std::cerr << usage;
    return 2;
  }
  std::ifstream in(o.file);
  if (!in) {
    std::cerr << "logstats: cannot open " << o.file << "\n";
    return 1;
  }
  Log log;
  std::string error;
  if (!ReadLog(in, log, error)) {
    std::cerr << "logstats: " << o.file << ": " << error << "\n";
    return 1;
  }
  ClassifyColumns(log, o.parameters, o.notParameters);
  std::vector<Segment> segments = SplitSegments(log);

  // Both the TSV heading and its rows walk this list, which keeps the parameter cells under their
  // names.
  std::vector<std::size_t> parameterColumns;
  for (std::size_t c = 0; c < log.header.size(); ++c)
    if (log.kinds[c] == ColumnKind::parameter) parameterColumns.push_back(c);

  // TSV output holds nothing but the table, so the summary and the notes from reading the log
  // appear only in the text form.
  if (o.tsv) {
    std::cout << "segment\tfirst_row\tlast_row\tdropped";
    for (std::size_t c : parameterColumns) std::cout << '\t' << log.header[c];
    std::cout << "\tobservable\trows\tmean\terror\ttau_int\tindependent\tstatus\n";
  } else {
    std::cout << o.file << ": " << log.rows.size() << " rows, " << segments.size()
              << " segments; parameters:";
    for (std::size_t c : parameterColumns) std::cout << ' ' << log.header[c];
    std::cout << "\n";
    for (const auto& note : log.notes) std::cout << "note: " << note << "\n";
  }

  for (std::size_t i = 0; i < segments.size(); ++i) {
    Segment& s = segments[i];
    const std::size_t rows = s.endRow - s.firstRow;
    const bool enough = rows >= minSegmentRows;
    s.droppedChosen = o.equilibration < 0;
    s.dropped = enough ? Equilibration(log, s, o) : 0;
    std::string parameters;
    for (std::size_t c : parameterColumns)
      parameters += " " + log.header[c] + "=" + log.rows[s.firstRow][c];
    if (!o.tsv) {
      // Rows are shown counted from 1 with both ends included. firstRow counts from 0 and endRow
      // is one past the last, so only firstRow needs the + 1: 0 and 50 print as "rows 1-50".
      std::cout << "\nsegment " << i + 1 << ": rows " << s.firstRow + 1 << "-" << s.endRow << ";"
                << parameters << "\n";
      if (!enough) {
        std::cout << "  " << rows << " rows: too few to analyse (at least " << minSegmentRows
                  << ")\n";
        // Only the text form stops here. In TSV a short segment goes on with empty series, so
        // every observable still gets its line.
        continue;
      }
      std::cout << "  equilibration: " << s.dropped << " rows left out ("
                << (s.droppedChosen ? "chosen" : "set") << ")\n";
      // printf and std::cout alternate on the same output; their order holds because the two stay
      // synchronised by default. Turning sync_with_stdio off would scramble the report.
      std::printf("  %-24s %8s %14s %12s %10s %11s\n", "observable", "rows", "mean", "error",
                  "tau_int", "independent");
    }
    // The slowest observable sets the shortest block for all: its slow mode
    // reaches the others too, with a small weight their own blocking misses.
    std::vector<std::vector<double>> series(log.header.size());
    // This first pass must cover every observable before any result is printed, since the second
    // pass hands the final maximum to each one.
    double slowTau = 0;
    for (std::size_t c = 0; c < log.header.size(); ++c) {
      if (log.kinds[c] != ColumnKind::observable || !enough) continue;
      series[c] =
          ColumnValues(log, c, s.firstRow + s.dropped, s.endRow, Absolute(o, log.header[c]));
      if (series[c].size() < minSegmentRows) continue;
      const SeriesStats own = Analyse(series[c]);
      // A constant series has no correlation time to offer. One without a plateau still counts
      // through its lower bound, so a very slow observable isn't ignored just because its own time
      // couldn't be settled.
      if (!own.constant) slowTau = std::max(slowTau, own.plateau ? own.tauInt : own.tauAtLeast);
    }
    for (std::size_t c = 0; c < log.header.size(); ++c) {
      if (log.kinds[c] != ColumnKind::observable) continue;
      const bool absolute = Absolute(o, log.header[c]);
      const std::string name = absolute ? "|" + log.header[c] + "|" : log.header[c];
      const std::vector<double>& values = series[c];
      // Analysed again, now with the shared time: if two observables gave 3 and 40 on their own,
      // both are judged here with 40.
      SeriesStats st = Analyse(values, slowTau);
      // The order matters: the count is tested first, so a series with too few values is never
      // labelled constant or ok, whatever its other fields hold.
      std::string status = !enough || st.count < minSegmentRows
                               ? (st.count == 0 ? "not-measured" : "too-few")
                           : st.constant ? "constant"
                           : st.plateau  ? "ok"
                                         : "no-plateau";
      if (o.tsv) {
        std::cout << i + 1 << '\t' << s.firstRow + 1 << '\t' << s.endRow << '\t' << s.dropped;
        for (std::size_t p : parameterColumns) std::cout << '\t' << log.rows[s.firstRow][p];
        // A constant series keeps its error but has no tau_int or independent count; without a
        // plateau all three are "nan", while the mean is printed in every case.
        std::cout << '\t' << name << '\t' << st.count << '\t' << Fixed(st.mean, 10) << '\t'
                  << (status == "ok" || status == "constant" ? Fixed(st.error, 4) : "nan") << '\t'
                  << (status == "ok" ? Fixed(st.tauInt, 4) : "nan") << '\t'
                  << (status == "ok" ? Fixed(st.independent, 4) : "nan") << '\t' << status << "\n";
        continue;
      }
      if (status == "not-measured") {
        std::printf("  %-24s %8s %14s\n", name.c_str(), "0", "not measured");
      } else if (status == "too-few") {
        std::printf("  %-24s %8zu %14.7g %12s\n", name.c_str(), st.count, st.mean, "too few rows");
      } else if (status == "constant") {
        std::printf("  %-24s %8zu %14.7g %12s %10s %11s\n", name.c_str(), st.count, st.mean, "0",
                    "constant", "-");
      } else if (status == "no-plateau") {
        std::printf("  %-24s %8zu %14.7g %12s %10s %11s\n", name.c_str(), st.count, st.mean,
                    "no plateau", "-", "-");
      } else {
        std::printf("  %-24s %8zu %14.7g %12.3g %10.3g %11.1f\n", name.c_str(), st.count, st.mean,
                    st.error, st.tauInt, st.independent);
      }
    }
  }
  return 0;
}
