// Reading a log, splitting it where a parameter or the thinning changes, and
// the statistics of each observable: MSER equilibration, automated blocking
// (the plateau is the first level from which on the block means show no
// lag-one correlation, by a chi-square test at 99 %, and whose blocks are long
// against tau_int), the error bar from the autocorrelations summed over a
// window of 6 tau_int, a test of the halves for a trend, tau_int and
// independent samples from it.
#include "tools/logstats/logstats.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>

#include "platform/escaped.h"

namespace logstats {

namespace {

// Parameters of the three programs' logs; any non-numeric column is one too.
const char* const knownParameters[] = {
    "method",   "T",         "g",        "dr_or_dt", "N",      "L",                    // partibox
    "h",                                                                               // spinlat
    "ensemble", "potential", "beta_eps", "sigma",    "beta_P", "beta_mu", "dr", "dV",  // ensembox
};
// Counters of time and progress: neither parameters nor observables.
const char* const knownCounters[] = {"seconds", "steps", "t", "sweep", "iteration"};

std::size_t peakKept = 0;  // of the last Summarise

bool Listed(const std::string& name, const std::vector<std::string>& list) {
  return std::find(list.begin(), list.end(), name) != list.end();
}

template <std::size_t n>
bool Listed(const std::string& name, const char* const (&list)[n]) {
  for (const char* entry : list)
    if (name == entry) return true;
  return false;
}

void SplitCells(const std::string& line, std::vector<std::string>& cells) {
  cells.clear();
  std::size_t start = 0;
  for (;;) {
    std::size_t comma = line.find(',', start);
    cells.push_back(
        line.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
    if (comma == std::string::npos) break;
    start = comma + 1;
  }
}

std::size_t CountFields(const std::string& line) {
  return std::size_t(std::count(line.begin(), line.end(), ',')) + 1;
}

// Lines of a stream, each at most maxLineBytes long; a longer one is skipped
// unread and reported as such, so that no line costs more memory than that.
class LineSource {
 public:
  explicit LineSource(std::istream& in) : in_(in), buffer_(maxLineBytes + 1) {}
  // False at the end; *tooLong when the line was skipped for its length.
  bool Next(std::string& line, bool* tooLong) {
    *tooLong = false;
    line.clear();
    if (!in_.getline(buffer_.data(), std::streamsize(buffer_.size()))) {
      if (in_.eof() && in_.gcount() == 0) return false;
      if (in_.eof()) {  // a last line without its newline
        line.assign(buffer_.data(), std::size_t(in_.gcount()));
        StripReturn(line);
        return true;
      }
      if (in_.bad()) return false;
      in_.clear();  // longer than the buffer: skip to its end
      in_.ignore(std::numeric_limits<std::streamsize>::max(), '\n');
      *tooLong = true;
      return true;
    }
    line.assign(buffer_.data());
    StripReturn(line);
    return true;
  }

 private:
  static void StripReturn(std::string& line) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
  }
  std::istream& in_;
  std::vector<char> buffer_;
};

bool Skipped(const std::string& line) { return line.empty() || line[0] == '#'; }

// What the first look at a column found.
struct ColumnScan {
  bool numeric = true;
  std::size_t changes = 0, filled = 0;
};

void ScanRow(const std::vector<std::string>& cells, const std::vector<std::string>* previous,
             std::vector<ColumnScan>& scans) {
  for (std::size_t c = 0; c < cells.size(); ++c) {
    if (!cells[c].empty()) {
      ++scans[c].filled;
      if (!ParseNumber(cells[c])) scans[c].numeric = false;
    }
    if (previous != nullptr && (*previous)[c] != cells[c]) ++scans[c].changes;
  }
}

void Classify(Log& log, const std::vector<ColumnScan>& scans, std::size_t rows,
              const std::vector<std::string>& extraParameters,
              const std::vector<std::string>& notParameters) {
  log.kinds.assign(log.header.size(), ColumnKind::observable);
  for (std::size_t c = 0; c < log.header.size(); ++c) {
    const std::string& name = log.header[c];
    if (Listed(name, knownCounters)) {
      log.kinds[c] = ColumnKind::counter;
      continue;
    }
    if (Listed(name, notParameters)) continue;
    if (Listed(name, extraParameters) || (!scans[c].numeric && scans[c].filled > 0)) {
      log.kinds[c] = ColumnKind::parameter;
    } else if (Listed(name, knownParameters)) {
      if (rows > 1 && double(scans[c].changes) > maxParameterChangeShare * double(rows - 1)) {
        log.notes.push_back(Escaped(name) + " changes on " + std::to_string(scans[c].changes) +
                            " of " + std::to_string(rows - 1) + " rows: taken as an observable");
      } else {
        log.kinds[c] = ColumnKind::parameter;
      }
    }
  }
}

// Neumaier's compensated sum: the rounding of each addition is kept apart.
struct Sum {
  double sum = 0, carry = 0;
  void Add(double v) {
    const double t = sum + v;
    carry += std::fabs(sum) >= std::fabs(v) ? (sum - t) + v : (v - t) + sum;
    sum = t;
  }
  double Value() const { return sum + carry; }
};

// The binary exponent of the largest magnitude: values times 2^-exponent lie
// within 1, so no sum of them overflows and no square of them underflows.
int ExponentOf(const double* x, std::size_t n) {
  double big = 0;
  for (std::size_t i = 0; i < n; ++i) big = std::max(big, std::fabs(x[i]));
  int exponent = 0;
  std::frexp(big, &exponent);
  return exponent;
}

double MeanOf(const double* x, std::size_t n, int exponent) {
  Sum s;
  for (std::size_t i = 0; i < n; ++i) s.Add(std::ldexp(x[i], -exponent));
  return s.Value() / double(n);
}

void Keep(std::size_t kept) { peakKept = std::max(peakKept, kept); }

// The analysis of n finite values, all in units of 2^exponent; working
// copies counted on top of base numbers kept.
SeriesStats AnalyseRange(const double* x, std::size_t n, double slowTau, std::size_t base) {
  SeriesStats out;
  out.count = n;
  if (n == 0) return out;
  const auto [low, high] = std::minmax_element(x, x + n);
  if (*low == *high) {
    out.mean = *low;
    out.constant = true;
    out.plateau = true;
    return out;
  }
  const int exponent = ExponentOf(x, n);
  auto z = [&](std::size_t i) { return std::ldexp(x[i], -exponent); };
  // Block means level by level (pairs averaged; an odd last one dropped), and
  // at each level the variance and the lag-one covariance of the means.
  struct Level {
    std::size_t blocks;
    double variance, m;  // population variance, Jonsson's statistic
  };
  std::vector<Level> levels;
  double lagOne = 0;             // the rows' lag-one autocorrelation
  std::vector<double> y(n / 2);  // the level's means, pairs averaged in place
  Keep(base + y.size());
  for (std::size_t j = 0, m = n; m >= 2; ++j, m /= 2) {
    auto at = [&](std::size_t i) { return j == 0 ? z(i) : y[i]; };
    Sum total;
    for (std::size_t i = 0; i < m; ++i) total.Add(at(i));
    const double mu = total.Value() / double(m);
    if (j == 0) out.mean = std::ldexp(mu, exponent);
    double s = 0, gamma = 0;
    for (std::size_t i = 0; i < m; ++i) {
      const double d = at(i) - mu;
      s += d * d;
      if (i + 1 < m) gamma += d * (at(i + 1) - mu);
    }
    s /= double(m);
    gamma /= double(m);
    levels.push_back({m, s, s > 0 ? double(m) * (gamma / s) * (gamma / s) : 0.0});
    if (j == 0 && s > 0) lagOne = gamma / s;
    for (std::size_t i = 0; i < m / 2; ++i) y[i] = (at(2 * i) + at(2 * i + 1)) / 2;
  }
  y = {};
  std::vector<double> statistics;
  for (const Level& l : levels) statistics.push_back(l.m);
  std::size_t k = FirstUncorrelatedLevel(statistics);
  const std::size_t d = levels.size();
  // From there up, the first level whose blocks are long against their own
  // tau_int (shorter blocks hide part of the correlation: their error of the
  // mean is low by about tau_int / block).
  const double variance = levels[0].variance * double(n) / double(n - 1);
  auto errorSquareAt = [&](std::size_t j) {
    return levels[j].variance / double(levels[j].blocks - 1);
  };
  auto tauAt = [&](std::size_t j) { return errorSquareAt(j) * double(n) / (2 * variance); };
  for (std::size_t j = 0; j < d && levels[j].blocks >= minPlateauBlocks; ++j)
    out.tauAtLeast = std::max(out.tauAtLeast, tauAt(j));
  // Long against the largest tau_int any level with enough blocks shows: a
  // level's own, low by chance, would let a run too short have a bar.
  auto longEnough = [&](std::size_t j) {
    return double(std::size_t(1) << j) >= minBlocksPerTau * std::max(out.tauAtLeast, slowTau);
  };
  while (k + 1 < d && !longEnough(k)) ++k;
  out.blockSize = std::size_t(1) << k;
  out.plateau = levels[k].blocks >= minPlateauBlocks && longEnough(k);
  double errorSquare = errorSquareAt(k);
  if (out.plateau) {
    // The bar from the autocorrelations summed out to windowPerTau tau_int,
    // on block means short against tau_int (a few lags reach the window):
    // blocks of B rows keep their means' error, and the window's sum misses
    // little of the correlation where the blocking plateau misses tau_int / B.
    const double tau = tauAt(k);
    std::size_t js = 0;
    while (js < k && double(std::size_t(2) << js) <= tau / 4) ++js;
    const std::size_t size = std::size_t(1) << js, nb = n / size;
    std::vector<double> b(js > 0 ? nb : 0);
    Keep(base + b.size());
    for (std::size_t i = 0; js > 0 && i < nb; ++i) {
      Sum s;
      for (std::size_t r = 0; r < size; ++r) s.Add(z(i * size + r));
      b[i] = s.Value() / double(size);
    }
    auto at = [&](std::size_t i) { return js > 0 ? b[i] : z(i); };
    Sum total;
    for (std::size_t i = 0; i < nb; ++i) total.Add(at(i));
    const double mu = total.Value() / double(nb);
    double c0 = 0;
    for (std::size_t i = 0; i < nb; ++i) c0 += (at(i) - mu) * (at(i) - mu);
    double tauBlocks = 0.5;
    bool windowed = false;
    std::size_t window = 0;
    for (std::size_t t = 1; c0 > 0 && t < nb / 4; ++t) {
      double ct = 0;
      for (std::size_t i = 0; i + t < nb; ++i) ct += (at(i) - mu) * (at(i + t) - mu);
      tauBlocks += ct / c0;
      if (double(t) >= windowPerTau * tauBlocks) {
        windowed = true;
        window = t;
        break;
      }
    }
    // The means taken out of the autocorrelations lower the sum by about
    // (2 window + 1) / blocks of it.
    const double bias = 1 - (2 * double(window) + 1) / double(nb);
    if (windowed && tauBlocks > 0 && bias > 0.5)
      errorSquare = 2 * tauBlocks * (c0 / double(nb)) / double(nb) / bias;
  }
  out.error = std::ldexp(std::sqrt(errorSquare), exponent);
  out.tauInt = errorSquare * double(n) / (2 * variance);
  // Long enough by every estimate of tau_int: the window's, the blocking
  // levels', and that of an exponential decay with the lag-one correlation
  // (each of them low by chance now and then, seldom all at once).
  const double tauLagOne = lagOne > 0 && lagOne < 1 ? (1 + lagOne) / (2 * (1 - lagOne)) : 0;
  if (double(n) < minRowsPerTau * std::max({out.tauInt, out.tauAtLeast, tauLagOne}))
    out.plateau = false;
  out.independent = errorSquare > 0 ? variance / errorSquare : double(n);
  return out;
}

// The halves' means against the error of the rows about them; x is left as
// those deviations.
bool TrendsInPlace(double* x, std::size_t n, double slowTau, std::size_t base) {
  if (n < 4 * minSegmentRows) return false;
  const std::size_t half = n / 2;
  const int exponent = ExponentOf(x, n);
  const double first = MeanOf(x, half, exponent), second = MeanOf(x + half, n - half, exponent);
  for (std::size_t i = 0; i < n; ++i)
    x[i] = std::ldexp(x[i], -exponent) - (i < half ? first : second);
  // The error of the mean of all rows from 64 blocks of the deviations:
  // long against the correlation of a run that could have a bar, short
  // against the halves.
  constexpr std::size_t blocks = 64;
  const std::size_t size = n / blocks;
  // Blocks short against the rows' own correlation (an exponential decay's,
  // from the lag-one correlation) would underrate the error: no verdict.
  double square = 0, lag = 0;
  for (std::size_t i = 0; i < n; ++i) {
    square += x[i] * x[i];
    if (i + 1 < n) lag += x[i] * x[i + 1];
  }
  const double lagOne = square > 0 ? lag / square : 0;
  if (lagOne >= 1 || double(size) < minBlocksPerTau * (1 + lagOne) / (2 * (1 - lagOne)))
    return false;
  Sum total;
  std::vector<double> means(blocks);
  for (std::size_t b = 0; b < blocks; ++b) {
    Sum s;
    for (std::size_t r = 0; r < size; ++r) s.Add(x[b * size + r]);
    means[b] = s.Value() / double(size);
    total.Add(means[b]);
  }
  const double mu = total.Value() / double(blocks);
  double spread = 0;
  for (double m : means) spread += (m - mu) * (m - mu);
  if (spread == 0) return first != second;
  double error = std::sqrt(spread / double(blocks - 1) / double(blocks));
  // Where the deviations have a bar of their own, the larger one: short
  // blocks underrate a slow mode's share.
  means = {};
  const SeriesStats rest = AnalyseRange(x, n, slowTau, base);
  if (rest.plateau) error = std::max(error, rest.error);
  // Each half's mean has twice the variance of the whole's.
  return std::fabs(second - first) > trendStandardErrors * 2 * error;
}

// MSER on batches of 5 of the numbers of x[0, n) that are not nan: the rows
// of x to leave out, the truncation at most half of the batches.
std::size_t EquilibrationRows(const double* x, std::size_t n, std::size_t base) {
  constexpr std::size_t batch = 5;
  std::size_t finite = 0;
  for (std::size_t r = 0; r < n; ++r) finite += !std::isnan(x[r]);
  const std::size_t m = finite / batch;
  if (m < 4) return 0;
  int exponent = 0;
  {
    double big = 0;
    for (std::size_t r = 0; r < n; ++r)
      if (!std::isnan(x[r])) big = std::max(big, std::fabs(x[r]));
    std::frexp(big, &exponent);
  }
  std::vector<double> b(m);
  std::vector<std::size_t> start(m);  // the row each batch starts at
  Keep(base + 2 * m);
  for (std::size_t r = 0, i = 0, k = 0; r < n && i < m; ++r) {
    if (std::isnan(x[r])) continue;
    if (k == 0) start[i] = r;
    b[i] += std::ldexp(x[r], -exponent);
    if (++k == batch) {
      b[i++] /= double(batch);
      k = 0;
    }
  }
  // Suffix sums about the overall batch mean, so that little cancels.
  Sum total;
  for (double v : b) total.Add(v);
  const double centre = total.Value() / double(m);
  double s1 = 0, s2 = 0;
  std::size_t best = 0;
  double bestValue = HUGE_VAL;
  for (std::size_t d = m; d-- > 0;) {
    const double dev = b[d] - centre;
    s1 += dev;
    s2 += dev * dev;
    if (d > m / 2) continue;
    const double k = double(m - d);
    const double value = std::max(0.0, s2 - s1 * s1 / k) / (k * k);
    if (value <= bestValue) {
      bestValue = value;
      best = d;
    }
  }
  return best == 0 ? 0 : start[best];
}

std::string Format(const char* format, ...) __attribute__((format(printf, 1, 2)));
std::string Format(const char* format, ...) {
  char text[512];
  va_list arguments;
  va_start(arguments, format);
  std::vsnprintf(text, sizeof text, format, arguments);
  va_end(arguments);
  return text;
}

std::string Fixed(double v, int digits) { return Format("%.*g", digits, v); }

bool StartsWith(const std::string& text, const char* prefix) { return text.rfind(prefix, 0) == 0; }

}  // namespace

std::string Escaped(const std::string& text) { return platform::Escaped(text); }

double ChiSquare99(std::size_t dof) {
  // A table, then the Wilson-Hilferty approximation (within 0.1 % there).
  static const double table[] = {6.634897,  9.210340,  11.344867, 13.276704, 15.086272, 16.811894,
                                 18.475307, 20.090235, 21.665994, 23.209251, 24.724970, 26.216967,
                                 27.688250, 29.141238, 30.577914, 31.999927, 33.408664, 34.805306,
                                 36.190869, 37.566235, 38.932173, 40.289360, 41.638398, 42.979820,
                                 44.314105, 45.641683, 46.962942, 48.278236, 49.587884, 50.892181};
  if (dof >= 1 && dof <= std::size(table)) return table[dof - 1];
  const double v = double(dof), z = 2.3263478740408408;
  const double c = 1 - 2 / (9 * v) + z * std::sqrt(2 / (9 * v));
  return v * c * c * c;
}

std::size_t FirstUncorrelatedLevel(const std::vector<double>& statistics) {
  const std::size_t d = statistics.size();
  if (d == 0) return 0;
  std::vector<double> tailSum(d);
  double tail = 0;
  for (std::size_t j = d; j-- > 0;) tailSum[j] = tail += statistics[j];
  // Levels j..d-1 summed: d - j degrees of freedom.
  for (std::size_t j = 0; j < d; ++j)
    if (tailSum[j] < ChiSquare99(d - j)) return j;
  return d - 1;
}

std::optional<double> ParseNumber(const std::string& cell) {
  if (cell.empty()) return std::nullopt;
  const char* begin = cell.c_str();
  char* end = nullptr;
  errno = 0;
  // Out of range reads as +-inf or as 0 / a subnormal: a number all the same.
  const double value = std::strtod(begin, &end);
  if (end != begin + cell.size()) return std::nullopt;
  return value;
}

bool ReadLog(std::istream& in, Log& log, std::string& error) {
  log = Log{};
  LineSource source(in);
  std::string line;
  bool tooLong = false;
  std::vector<std::string> cells;
  while (source.Next(line, &tooLong)) {
    if (tooLong) {
      log.notes.push_back("a line longer than " + std::to_string(maxLineBytes) + " bytes left out");
      continue;
    }
    if (Skipped(line)) continue;
    SplitCells(line, cells);
    if (log.header.empty()) {
      log.header = cells;
      continue;
    }
    // A row cut short (a log that ended mid-row) or too long is no measurement.
    if (cells.size() != log.header.size()) {
      log.notes.push_back("a row of " + std::to_string(cells.size()) + " fields (header " +
                          std::to_string(log.header.size()) + ") left out");
      continue;
    }
    log.rows.push_back(cells);
  }
  if (log.header.empty()) {
    error = "no header row";
    return false;
  }
  return true;
}

void ClassifyColumns(Log& log, const std::vector<std::string>& extraParameters,
                     const std::vector<std::string>& notParameters) {
  std::vector<ColumnScan> scans(log.header.size());
  for (std::size_t r = 0; r < log.rows.size(); ++r)
    ScanRow(log.rows[r], r > 0 ? &log.rows[r - 1] : nullptr, scans);
  Classify(log, scans, log.rows.size(), extraParameters, notParameters);
}

std::vector<Segment> SplitSegments(const Log& log) {
  std::vector<Segment> segments;
  for (std::size_t r = 0; r < log.rows.size(); ++r) {
    bool same = !segments.empty();
    for (std::size_t c = 0; same && c < log.header.size(); ++c)
      if (log.kinds[c] == ColumnKind::parameter && log.rows[r][c] != log.rows[r - 1][c])
        same = false;
    if (same) {
      segments.back().endRow = r + 1;
    } else {
      segments.push_back({r, r + 1, 0, true});
    }
  }
  return segments;
}

std::vector<double> ColumnValues(const Log& log, std::size_t column, std::size_t first,
                                 std::size_t end, bool absolute) {
  std::vector<double> values;
  for (std::size_t r = first; r < end; ++r) {
    std::optional<double> v = ParseNumber(log.rows[r][column]);
    if (v && std::isfinite(*v)) values.push_back(absolute ? std::fabs(*v) : *v);
  }
  return values;
}

std::size_t ChooseEquilibration(const std::vector<double>& x) {
  return EquilibrationRows(x.data(), x.size(), x.size());
}

SeriesStats Analyse(const std::vector<double>& x, double slowTau) {
  return AnalyseRange(x.data(), x.size(), slowTau, x.size());
}

bool Trends(const std::vector<double>& x) {
  std::vector<double> copy = x;
  return TrendsInPlace(copy.data(), copy.size(), 0, 2 * x.size());
}

std::vector<ThinningChange> ReadThinning(std::istream& metadata) {
  std::vector<ThinningChange> changes;
  LineSource source(metadata);
  std::string line;
  bool tooLong = false;
  while (source.Next(line, &tooLong)) {
    if (tooLong || !StartsWith(line, "# ")) continue;
    const char* text = line.c_str() + 2;
    ThinningChange change;
    if (std::strncmp(text, "from row ", 9) == 0) {
      char* end = nullptr;
      errno = 0;
      const long long row = std::strtoll(text + 9, &end, 10);
      if (errno != 0 || row < 1 || std::strncmp(end, ": ", 2) != 0) continue;
      change.fromRow = row;
      text = end + 2;
    }
    if (std::strncmp(text, "one row per measurement", 23) == 0) {
      change.every = 1;
    } else if (std::strncmp(text, "one row per ", 12) == 0) {
      char* end = nullptr;
      errno = 0;
      const long long every = std::strtoll(text + 12, &end, 10);
      if (errno != 0 || every < 1 || std::strncmp(end, " measurements", 13) != 0) continue;
      change.every = every;
    } else {
      continue;
    }
    changes.push_back(change);
  }
  return changes;
}

std::size_t PeakKeptNumbers() { return peakKept; }

namespace {

// One segment as it is read: its numbers column by column (nan where a row
// has none), and what its rows have in common.
struct SegmentData {
  int64_t firstRow = 0, lastRow = 0;  // data rows, counted from 1
  std::vector<std::string> parameters;
  int64_t every = 0;  // measurements per row; 0: not known
  std::size_t rows = 0;
  std::vector<std::vector<double>> values;  // per observable, then per counter
  std::vector<std::size_t> notFinite;       // per observable
};

struct Summary {
  const Options& o;
  std::ostream& out;
  Log log;  // header, kinds, notes
  std::vector<std::size_t> observables, counters, parameterColumns;
  std::size_t segments = 0;

  bool Absolute(std::size_t c) const { return Listed(log.header[c], o.absolute); }
  void Print(SegmentData& s);
};

// Rows of the segment to leave out: the user's, or the largest any observable asks for.
std::size_t Equilibration(const Summary& summary, SegmentData& s) {
  if (summary.o.equilibration >= 0)
    return std::min<std::size_t>(std::size_t(summary.o.equilibration), s.rows);
  std::size_t dropped = 0;
  for (std::size_t i = 0; i < summary.observables.size(); ++i) {
    const std::vector<double>& v = s.values[i];
    dropped = std::max(dropped, EquilibrationRows(v.data(), s.rows, s.rows * s.values.size()));
  }
  return dropped;
}

// The numbers from row first on without the empty ones, kept in place.
std::size_t Compact(std::vector<double>& column, std::size_t first) {
  std::size_t n = 0;
  for (std::size_t r = first; r < column.size(); ++r)
    if (!std::isnan(column[r])) column[n++] = column[r];
  column.resize(n);
  return n;
}

void Summary::Print(SegmentData& s) {
  const std::size_t index = ++segments;
  const bool enough = s.rows >= minSegmentRows;
  for (std::size_t i = 0; i < observables.size(); ++i)
    if (Absolute(observables[i]))
      for (double& e : s.values[i]) e = std::fabs(e);
  const std::size_t dropped = enough ? Equilibration(*this, s) : 0;
  std::string parameters;
  for (std::size_t i = 0; i < parameterColumns.size(); ++i)
    parameters += " " + Escaped(log.header[parameterColumns[i]]) + "=" + Escaped(s.parameters[i]);
  // The counter that says how far apart the kept rows are.
  std::string unit = "row";
  double spacing = 1;
  for (std::size_t i = 0; i < counters.size(); ++i) {
    const std::vector<double>& v = s.values[observables.size() + i];
    if (s.rows < dropped + 2) break;
    const double first = v[dropped], last = v[s.rows - 1];
    if (std::isfinite(first) && std::isfinite(last) && last > first) {
      unit = log.header[counters[i]];
      spacing = (last - first) / double(s.rows - 1 - dropped);
      break;
    }
  }
  const std::string every = s.every == 0 ? std::string()
                            : s.every == 1
                                ? std::string(" (one row per measurement)")
                                : " (one row per " + std::to_string(s.every) + " measurements)";
  const std::string tauLabel = "tau_int/" + Escaped(unit);
  const int tauWidth = int(std::max<std::size_t>(10, tauLabel.size()));
  if (!o.tsv) {
    out << "\nsegment " << index << ": rows " << s.firstRow << "-" << s.lastRow << ";" << parameters
        << every << "\n";
    if (!enough) {
      out << "  " << s.rows << " rows: too few to analyse (at least " << minSegmentRows << ")\n";
    } else {
      out << "  equilibration: " << dropped << " rows left out ("
          << (o.equilibration < 0 ? "chosen" : "set") << ")\n";
      out << Format("  %-24s %8s %14s %12s %*s %11s\n", "observable", "rows", "mean", "error",
                    tauWidth, tauLabel.c_str(), "independent");
    }
  }
  // The slowest observable sets the shortest block for all: its slow mode
  // reaches the others too, with a small weight their own blocking misses.
  std::vector<std::size_t> counts(observables.size());
  double slowTau = 0;
  const std::size_t base = s.rows * s.values.size();
  for (std::size_t i = 0; i < observables.size(); ++i) {
    std::vector<double>& v = s.values[i];
    counts[i] = enough ? Compact(v, dropped) : Compact(v, 0);
    if (!enough || counts[i] < minSegmentRows) continue;
    const SeriesStats own = AnalyseRange(v.data(), counts[i], 0, base);
    if (!own.constant) slowTau = std::max(slowTau, own.plateau ? own.tauInt : own.tauAtLeast);
  }
  for (std::size_t i = 0; i < observables.size(); ++i) {
    const std::size_t c = observables[i];
    const std::string name = Escaped(Absolute(c) ? "|" + log.header[c] + "|" : log.header[c]);
    std::vector<double>& v = s.values[i];
    SeriesStats st = AnalyseRange(v.data(), counts[i], slowTau, base);
    const bool analysed = enough && st.count >= minSegmentRows;
    const bool trend =
        analysed && !st.constant && TrendsInPlace(v.data(), counts[i], slowTau, base);
    const std::string status = st.count == 0 ? "not-measured"
                               : !analysed   ? "too-few"
                               : st.constant ? "constant"
                               : trend       ? "trend"
                               : !st.plateau ? "no-plateau"
                                             : "ok";
    const bool bar = status == "ok" || status == "constant";
    const double mean = st.count == 0 ? NAN : st.mean;
    // Rows apart of the values used, in the counter's units.
    const double apart =
        st.count > 0 ? spacing * double(s.rows - dropped) / double(st.count) : spacing;
    if (o.tsv) {
      out << index << '\t' << s.firstRow << '\t' << s.lastRow << '\t' << dropped;
      for (const std::string& p : s.parameters) out << '\t' << Escaped(p);
      out << '\t' << name << '\t' << st.count << '\t' << Fixed(mean, 10) << '\t'
          << (bar ? Fixed(st.error, 4) : "nan") << '\t'
          << (status == "ok" ? Fixed(st.tauInt * apart, 4) : "nan") << '\t'
          << (status == "ok" ? Fixed(st.independent, 4) : "nan") << '\t' << status << '\t'
          << Escaped(unit) << '\t' << s.notFinite[i] << '\t' << s.every << "\n";
      continue;
    }
    if (status == "not-measured") {
      if (s.notFinite[i] == 0)
        out << Format("  %-24s %8s %14s\n", name.c_str(), "0", "not measured");
    } else if (status == "too-few") {
      out << Format("  %-24s %8zu %14.7g %12s\n", name.c_str(), st.count, st.mean, "too few rows");
    } else if (status == "constant") {
      out << Format("  %-24s %8zu %14.7g %12s %*s %11s\n", name.c_str(), st.count, st.mean, "0",
                    tauWidth, "constant", "-");
    } else if (status == "no-plateau" || status == "trend") {
      out << Format("  %-24s %8zu %14.7g %12s %*s %11s\n", name.c_str(), st.count, st.mean,
                    trend ? "trend" : "no plateau", tauWidth, "-", "-");
    } else {
      out << Format("  %-24s %8zu %14.7g %12.3g %*.3g %11.1f\n", name.c_str(), st.count, st.mean,
                    st.error, tauWidth, st.tauInt * apart, st.independent);
    }
    if (s.notFinite[i] > 0)
      out << Format("  %-24s %zu values nan or inf, left out\n", name.c_str(), s.notFinite[i]);
  }
}

}  // namespace

int Summarise(const Options& o, std::istream& in, std::istream* metadata, std::ostream& out,
              std::ostream& err) {
  peakKept = 0;
  const std::string file = Escaped(o.file);
  Summary summary{o, out, {}, {}, {}, {}, 0};
  Log& log = summary.log;
  std::string line;
  bool tooLong = false;
  std::vector<std::string> cells, previous;
  // First look: the header, what each column holds, the rows that are no measurement.
  std::vector<ColumnScan> scans;
  std::size_t rows = 0, longLines = 0, wrongRows = 0;
  {
    LineSource source(in);
    while (source.Next(line, &tooLong)) {
      if (tooLong) {
        if (log.header.empty()) {
          err << "logstats: " << file << ": the header is longer than " << maxLineBytes
              << " bytes\n";
          return 1;
        }
        ++longLines;
        continue;
      }
      if (Skipped(line)) continue;
      if (log.header.empty()) {
        if (CountFields(line) > maxColumns) {
          err << "logstats: " << file << ": more than " << maxColumns << " columns\n";
          return 1;
        }
        SplitCells(line, log.header);
        scans.assign(log.header.size(), {});
        continue;
      }
      if (CountFields(line) != log.header.size()) {
        ++wrongRows;
        continue;
      }
      SplitCells(line, cells);
      ScanRow(cells, rows > 0 ? &previous : nullptr, scans);
      std::swap(previous, cells);
      ++rows;
    }
  }
  if (log.header.empty()) {
    err << "logstats: " << file << ": no header row\n";
    return 1;
  }
  if (wrongRows > 0)
    log.notes.push_back(std::to_string(wrongRows) + " rows without " +
                        std::to_string(log.header.size()) + " fields left out");
  if (longLines > 0)
    log.notes.push_back(std::to_string(longLines) + " lines longer than " +
                        std::to_string(maxLineBytes) + " bytes left out");
  Classify(log, scans, rows, o.parameters, o.notParameters);
  for (std::size_t c = 0; c < log.header.size(); ++c) {
    if (log.kinds[c] == ColumnKind::parameter) summary.parameterColumns.push_back(c);
    if (log.kinds[c] == ColumnKind::observable) summary.observables.push_back(c);
    if (log.kinds[c] == ColumnKind::counter) summary.counters.push_back(c);
  }
  std::vector<ThinningChange> thinning;
  if (metadata != nullptr) thinning = ReadThinning(*metadata);
  if (thinning.empty()) {
    log.notes.push_back(metadata == nullptr ? "no metadata beside the log: the thinning is unknown"
                                            : "the metadata names no thinning");
  }

  // The data rows again, segment by segment: a segment ends where a parameter
  // or the thinning changes.
  auto walk = [&](auto&& onRow) {
    in.clear();
    in.seekg(0);
    LineSource source(in);
    bool header = true;
    int64_t dataRow = 0;
    std::size_t change = 0;
    int64_t every = thinning.empty() ? 0 : thinning[0].every;
    while (source.Next(line, &tooLong)) {
      if (tooLong) {
        if (!header) ++dataRow;
        continue;
      }
      if (Skipped(line)) continue;
      if (header) {
        header = false;
        continue;
      }
      ++dataRow;
      while (change < thinning.size() && thinning[change].fromRow <= dataRow)
        every = thinning[change++].every;
      if (CountFields(line) != log.header.size()) continue;
      SplitCells(line, cells);
      onRow(dataRow, every);
    }
  };
  auto startsSegment = [&](const SegmentData& s, int64_t every) {
    if (s.rows == 0 || every != s.every) return true;
    for (std::size_t i = 0; i < summary.parameterColumns.size(); ++i)
      if (cells[summary.parameterColumns[i]] != s.parameters[i]) return true;
    return false;
  };
  auto begin = [&](SegmentData& s, int64_t dataRow, int64_t every) {
    s = SegmentData{};
    s.firstRow = s.lastRow = dataRow;
    s.every = every;
    for (std::size_t c : summary.parameterColumns) s.parameters.push_back(cells[c]);
  };
  // Second look: how many rows each segment has, so that its numbers take no
  // more room than they need.
  std::vector<std::size_t> sizes;
  {
    SegmentData s;
    walk([&](int64_t dataRow, int64_t every) {
      if (startsSegment(s, every)) {
        begin(s, dataRow, every);
        sizes.push_back(0);
      }
      ++s.rows;
      ++sizes.back();
    });
  }

  const std::size_t columns = summary.observables.size() + summary.counters.size();
  if (o.tsv) {
    out << "segment\tfirst_row\tlast_row\tdropped";
    for (std::size_t c : summary.parameterColumns) out << '\t' << Escaped(log.header[c]);
    out << "\tobservable\trows\tmean\terror\ttau_int\tindependent\tstatus\ttau_unit\tnot_finite"
           "\tevery\n";
  } else {
    out << file << ": " << rows << " rows, " << sizes.size() << " segments; parameters:";
    for (std::size_t c : summary.parameterColumns) out << ' ' << Escaped(log.header[c]);
    out << "\n";
    for (const auto& note : log.notes) out << "note: " << note << "\n";
  }
  SegmentData s;
  std::size_t segment = 0;
  walk([&](int64_t dataRow, int64_t every) {
    if (startsSegment(s, every)) {
      if (s.rows > 0) summary.Print(s);
      begin(s, dataRow, every);
      s.values.assign(columns, {});
      for (auto& v : s.values) v.reserve(sizes[segment]);
      Keep(sizes[segment] * columns);
      s.notFinite.assign(summary.observables.size(), 0);
      ++segment;
    }
    s.lastRow = dataRow;
    ++s.rows;
    for (std::size_t i = 0; i < columns; ++i) {
      const bool observable = i < summary.observables.size();
      const std::size_t c =
          observable ? summary.observables[i] : summary.counters[i - summary.observables.size()];
      std::optional<double> v = ParseNumber(cells[c]);
      if (v && !std::isfinite(*v)) {
        if (observable) ++s.notFinite[i];
        v.reset();
      }
      s.values[i].push_back(v ? *v : NAN);
    }
  });
  if (s.rows > 0) summary.Print(s);
  return 0;
}

}  // namespace logstats
