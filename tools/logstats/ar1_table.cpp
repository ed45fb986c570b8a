// logstats_ar1_table [SEEDS [FIRST]]: the error bars of logstats' analysis on AR(1)
// series against their exact standard error, per correlation and length.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "tools/logstats/ar1.h"
#include "tools/logstats/logstats.h"

namespace {

// Sorts its own copy, so the caller's order stays; an even count averages the middle two, and no
// values give nan.
double Median(std::vector<double> v) {
  if (v.empty()) return NAN;
  std::sort(v.begin(), v.end());
  const std::size_t h = v.size() / 2;
  return v.size() % 2 ? v[h] : (v[h - 1] + v[h]) / 2;
}

}  // namespace

int main(int argc, char** argv) {
  // Text that is no number reads as 0: no series is made and each row shows 0 bars and nan.
  const int seeds = argc > 1 ? std::atoi(argv[1]) : 500;
  const int first = argc > 2 ? std::atoi(argv[2]) : 0;  // seeds first, first + 1, ...
  const double phis[] = {0.5, 0.9, 0.99};
  const std::size_t lengths[] = {2000, 5000, 10000, 20000, 50000, 100000};
  std::printf("%6s %7s %6s %12s %9s\n", "phi", "n", "bars", "bar/exact", "coverage");
  for (double phi : phis) {
    for (std::size_t n : lengths) {
      const double exact = logstats::ExactError(phi, double(n));
      std::vector<double> ratios;
      int inside = 0;
      for (int seed = first; seed < first + seeds; ++seed) {
        // Seed, phi and n all enter the generator's start: seed 0, phi 0.5, n 2000 give 52366517.
        const std::vector<double> x = logstats::AutoRegressive(
            phi, n, uint64_t(seed) * 7919 + 17 + uint64_t(phi * 1000) * 104729 + n);
        const logstats::SeriesStats s = logstats::Analyse(x);
        // A series without a plateau counts in neither ratio nor coverage; the bars column shows
        // how many remain.
        if (!s.plateau) continue;
        ratios.push_back(s.error / exact);
        // The true mean is 0, so sound standard errors cover it in about 0.683 of the cases.
        if (std::fabs(s.mean) < s.error) ++inside;
      }
      const double share = ratios.empty() ? NAN : double(inside) / double(ratios.size());
      std::printf("%6.2f %7zu %6zu %12.3f %9.3f\n", phi, n, ratios.size(), Median(ratios), share);
    }
  }
  return 0;
}
