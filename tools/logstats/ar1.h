// Unit-variance AR(1) series for checking logstats' bars: the same numbers on every
// library, and the exact standard error of their mean.
#pragma once

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace logstats {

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

// x_t = phi x_(t-1) + sqrt(1 - phi^2) e_t, started in equilibrium: variance 1,
// tau_int = (1 + phi) / (2 (1 - phi)).
inline std::vector<double> AutoRegressive(double phi, std::size_t n, uint64_t seed) {
  Normal g{seed};
  std::vector<double> x(n);
  double v = g.Next();
  const double noise = std::sqrt(1 - phi * phi);
  for (auto& e : x) e = v = phi * v + noise * g.Next();
  return x;
}

// Standard error of the mean of n rows of a unit-variance AR(1) series.
inline double ExactError(double phi, double n) {
  const double sum =
      (1 + phi) / (1 - phi) - 2 * phi * (1 - std::pow(phi, n)) / (n * (1 - phi) * (1 - phi));
  return std::sqrt(sum / n);
}

}  // namespace logstats
