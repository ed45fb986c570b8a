// logstats_ar1_table [SEEDS [FIRST]]: the error bars of logstats' analysis on AR(1)
// series against their exact standard error, per correlation and length.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "tools/logstats/logstats.h"

namespace {

// Unit normal deviates by Box-Muller from a fixed 64-bit generator.
struct Normal {
  uint64_t state;
  double Uniform() {
    state = state * 6364136223846793005ULL + 1442695040888963407ULL;
    return (double(state >> 11) + 0.5) * 0x1p-53;
  }
  double Next() {
    return std::sqrt(-2 * std::log(Uniform())) * std::cos(6.283185307179586 * Uniform());
  }
};

// Standard error of the mean of n rows of a unit-variance AR(1) series.
double ExactError(double phi, double n) {
  const double sum =
      (1 + phi) / (1 - phi) - 2 * phi * (1 - std::pow(phi, n)) / (n * (1 - phi) * (1 - phi));
  return std::sqrt(sum / n);
}

double Median(std::vector<double> v) {
  if (v.empty()) return NAN;
  std::sort(v.begin(), v.end());
  const std::size_t h = v.size() / 2;
  return v.size() % 2 ? v[h] : (v[h - 1] + v[h]) / 2;
}

}  // namespace

int main(int argc, char** argv) {
  const int seeds = argc > 1 ? std::atoi(argv[1]) : 500;
  const int first = argc > 2 ? std::atoi(argv[2]) : 0;  // seeds first, first + 1, ...
  const double phis[] = {0.5, 0.9, 0.99};
  const std::size_t lengths[] = {2000, 5000, 10000, 20000, 50000, 100000};
  std::printf("%6s %7s %6s %12s %9s\n", "phi", "n", "bars", "bar/exact", "coverage");
  for (double phi : phis) {
    for (std::size_t n : lengths) {
      const double exact = ExactError(phi, double(n));
      std::vector<double> ratios;
      int inside = 0;
      std::vector<double> x(n);
      for (int seed = first; seed < first + seeds; ++seed) {
        Normal g{uint64_t(seed) * 7919 + 17 + uint64_t(phi * 1000) * 104729 + n};
        const double noise = std::sqrt(1 - phi * phi);
        double v = g.Next();
        for (auto& e : x) e = v = phi * v + noise * g.Next();
        const logstats::SeriesStats s = logstats::Analyse(x);
        if (!s.plateau) continue;
        ratios.push_back(s.error / exact);
        if (std::fabs(s.mean) < s.error) ++inside;
      }
      const double share = ratios.empty() ? NAN : double(inside) / double(ratios.size());
      std::printf("%6.2f %7zu %6zu %12.3f %9.3f\n", phi, n, ratios.size(), Median(ratios), share);
    }
  }
  return 0;
}
