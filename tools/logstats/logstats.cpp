// Reading a log, splitting it where a parameter changes, and the statistics
// of each observable: MSER equilibration, automated blocking (the plateau is
// the first level from which on the block means show no lag-one correlation,
// by a chi-square test at 99 %, and whose blocks are long against tau_int),
// tau_int and independent samples from it.
#include "tools/logstats/logstats.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>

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

bool Listed(const std::string& name, const std::vector<std::string>& list) {
  return std::find(list.begin(), list.end(), name) != list.end();
}

template <std::size_t n>
bool Listed(const std::string& name, const char* const (&list)[n]) {
  for (const char* entry : list)
    if (name == entry) return true;
  return false;
}

std::vector<std::string> SplitCells(const std::string& line) {
  std::vector<std::string> cells;
  std::size_t start = 0;
  for (;;) {
    std::size_t comma = line.find(',', start);
    cells.push_back(
        line.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
    if (comma == std::string::npos) break;
    start = comma + 1;
  }
  return cells;
}

// Upper 1 % point of the chi-square law with dof degrees of freedom: a table,
// then the Wilson-Hilferty approximation (within 0.1 % there).
double ChiSquare99(std::size_t dof) {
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

}  // namespace

std::optional<double> ParseNumber(const std::string& cell) {
  if (cell.empty()) return std::nullopt;
  const char* begin = cell.c_str();
  char* end = nullptr;
  errno = 0;
  const double value = std::strtod(begin, &end);
  if (end != begin + cell.size() || errno == ERANGE || !std::isfinite(value)) return std::nullopt;
  return value;
}

bool ReadLog(std::istream& in, Log& log, std::string& error) {
  log = Log{};
  std::string line;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty() || line[0] == '#') continue;
    std::vector<std::string> cells = SplitCells(line);
    if (log.header.empty()) {
      log.header = std::move(cells);
      continue;
    }
    // A row cut short (a log that ended mid-row) or too long is no measurement.
    if (cells.size() != log.header.size()) {
      log.notes.push_back("a row of " + std::to_string(cells.size()) + " fields (header " +
                          std::to_string(log.header.size()) + ") left out");
      continue;
    }
    log.rows.push_back(std::move(cells));
  }
  if (log.header.empty()) {
    error = "no header row";
    return false;
  }
  return true;
}

void ClassifyColumns(Log& log, const std::vector<std::string>& extraParameters,
                     const std::vector<std::string>& notParameters) {
  log.kinds.assign(log.header.size(), ColumnKind::observable);
  for (std::size_t c = 0; c < log.header.size(); ++c) {
    const std::string& name = log.header[c];
    if (Listed(name, knownCounters)) {
      log.kinds[c] = ColumnKind::counter;
      continue;
    }
    bool numeric = true;
    std::size_t changes = 0, filled = 0;
    const std::string* previous = nullptr;
    for (const auto& row : log.rows) {
      if (!row[c].empty()) {
        ++filled;
        if (!ParseNumber(row[c])) numeric = false;
      }
      if (previous != nullptr && *previous != row[c]) ++changes;
      previous = &row[c];
    }
    if (Listed(name, notParameters)) continue;
    if (Listed(name, extraParameters) || (!numeric && filled > 0)) {
      log.kinds[c] = ColumnKind::parameter;
    } else if (Listed(name, knownParameters)) {
      if (log.rows.size() > 1 &&
          double(changes) > maxParameterChangeShare * double(log.rows.size() - 1)) {
        log.notes.push_back(name + " changes on " + std::to_string(changes) + " of " +
                            std::to_string(log.rows.size() - 1) + " rows: taken as an observable");
      } else {
        log.kinds[c] = ColumnKind::parameter;
      }
    }
  }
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
    if (v) values.push_back(absolute ? std::fabs(*v) : *v);
  }
  return values;
}

std::size_t ChooseEquilibration(const std::vector<double>& x) {
  constexpr std::size_t batch = 5;
  const std::size_t m = x.size() / batch;
  if (m < 4) return 0;
  std::vector<double> b(m);
  for (std::size_t i = 0; i < m; ++i) {
    double s = 0;
    for (std::size_t k = 0; k < batch; ++k) s += x[i * batch + k];
    b[i] = s / batch;
  }
  // Suffix sums about the overall batch mean, so that little cancels.
  double centre = 0;
  for (double v : b) centre += v;
  centre /= double(m);
  std::vector<double> s1(m + 1, 0.0), s2(m + 1, 0.0);
  for (std::size_t i = m; i-- > 0;) {
    const double d = b[i] - centre;
    s1[i] = s1[i + 1] + d;
    s2[i] = s2[i + 1] + d * d;
  }
  std::size_t best = 0;
  double bestValue = HUGE_VAL;
  for (std::size_t d = 0; d <= m / 2; ++d) {
    const double k = double(m - d);
    const double value = std::max(0.0, s2[d] - s1[d] * s1[d] / k) / (k * k);
    if (value < bestValue) {
      bestValue = value;
      best = d;
    }
  }
  return best * batch;
}

SeriesStats Analyse(const std::vector<double>& x, double slowTau) {
  SeriesStats out;
  out.count = x.size();
  if (x.empty()) return out;
  double sum = 0;
  for (double v : x) sum += v;
  out.mean = sum / double(x.size());
  const auto [low, high] = std::minmax_element(x.begin(), x.end());
  if (*low == *high) {
    out.mean = *low;
    out.constant = true;
    out.plateau = true;
    return out;
  }
  // Block means level by level (pairs averaged; an odd last one dropped), and
  // at each level the variance and the lag-one covariance of the means.
  struct Level {
    std::size_t blocks;
    double variance, m;  // population variance, Jonsson's statistic
  };
  std::vector<Level> levels;
  std::vector<double> y = x;
  while (y.size() >= 2) {
    const std::size_t n = y.size();
    double mu = 0;
    for (double v : y) mu += v;
    mu /= double(n);
    double s = 0, gamma = 0;
    for (std::size_t i = 0; i < n; ++i) {
      s += (y[i] - mu) * (y[i] - mu);
      if (i + 1 < n) gamma += (y[i] - mu) * (y[i + 1] - mu);
    }
    s /= double(n);
    gamma /= double(n);
    levels.push_back({n, s, s > 0 ? double(n) * (gamma / s) * (gamma / s) : 0.0});
    std::vector<double> next(n / 2);
    for (std::size_t i = 0; i < n / 2; ++i) next[i] = (y[2 * i] + y[2 * i + 1]) / 2;
    y = std::move(next);
  }
  // The first level k from which on the summed statistics pass the test.
  const std::size_t d = levels.size();
  std::size_t k = d - 1;
  double tail = 0;
  std::vector<double> tailSum(d);
  for (std::size_t j = d; j-- > 0;) tailSum[j] = tail += levels[j].m;
  for (std::size_t j = 0; j < d; ++j) {
    if (tailSum[j] < ChiSquare99(d - j)) {
      k = j;
      break;
    }
  }
  // From there up, the first level whose blocks are long against their own
  // tau_int (shorter blocks hide part of the correlation: their error of the
  // mean is low by about tau_int / block).
  const double variance = levels[0].variance * double(x.size()) / double(x.size() - 1);
  auto errorSquareAt = [&](std::size_t j) {
    return levels[j].variance / double(levels[j].blocks - 1);
  };
  auto tauAt = [&](std::size_t j) { return errorSquareAt(j) * double(x.size()) / (2 * variance); };
  auto longEnough = [&](std::size_t j) {
    return double(std::size_t(1) << j) >= minBlocksPerTau * std::max(tauAt(j), slowTau);
  };
  while (k + 1 < d && !longEnough(k)) ++k;
  for (std::size_t j = 0; j < d && levels[j].blocks >= minPlateauBlocks; ++j)
    out.tauAtLeast = std::max(out.tauAtLeast, tauAt(j));
  const Level& at = levels[k];
  out.blockSize = std::size_t(1) << k;
  out.plateau = at.blocks >= minPlateauBlocks && longEnough(k);
  const double errorSquare = errorSquareAt(k);
  out.error = std::sqrt(errorSquare);
  out.tauInt = tauAt(k);
  out.independent = errorSquare > 0 ? variance / errorSquare : double(x.size());
  return out;
}

}  // namespace logstats
