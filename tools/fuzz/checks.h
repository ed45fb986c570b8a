// What must hold for any input of the fuzz targets; the regression tests
// replay the kept inputs through the same checks. Each returns "" when the
// input was handled soundly, else what went wrong.
#pragma once

#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>

#include "ensembox/screens/screens.h"
#include "partibox/engine/state.h"
#include "partibox/screens/screens.h"
#include "promptio/promptio.h"

namespace fuzz_checks {

// Typed numbers: an accepted real is finite; a decimal integer reads as the same real.
inline std::string CheckNumber(const std::string& text) {
  long double real = 0;
  const bool isReal = promptio::ParseReal(text, &real);
  if (isReal && !std::isfinite(real)) return "accepted a real that is not finite";
  int32_t integer = 0;
  const bool isInteger = promptio::ParseInteger(text, &integer);
  if (isInteger && text.find('$') == std::string::npos) {
    if (!isReal) return "an integer that is no real";
    if (real != static_cast<long double>(integer)) return "integer and real differ";
  }
  return "";
}

// The configuration reader: a refusal says why; what it takes is within its
// capacities, finite, and reads back from the text written of it.
inline std::string CheckConfiguration(const std::string& text) {
  partibox::state = partibox::SimulationState{};
  std::string error;
  if (!partibox::ParseConfiguration("input", text, &error))
    return error.empty() ? "refused without a reason" : "";
  const partibox::SimulationState& s = partibox::state;
  if (s.atomCount < 1 || s.atomCount > partibox::kMaxAtoms) return "atom count out of range";
  if (s.boundaryCondition > partibox::kPeriodic) return "boundary code out of range";
  if (!(s.boxSize > 0.0f) || !std::isfinite(s.boxSize)) return "box side not positive and finite";
  const float reals[] = {s.temperature, s.timeStep, s.maxTemperature, s.adaptiveDisplacement,
                         s.wallStrength};
  for (float r : reals)
    if (!std::isfinite(r)) return "a parameter is not finite";
  for (int i = 1; i <= s.atomCount; ++i)
    if (!std::isfinite(s.atomPos[i].x) || !std::isfinite(s.atomPos[i].y))
      return "a position is not finite";
  if (s.boxSize < 1e-4f) return "";  // too small to print with five decimals
  const int count = s.atomCount, bc = s.boundaryCondition;
  if (!partibox::ParseConfiguration("again", partibox::FormatConfiguration(), &error))
    return "the text written of it does not read back: " + error;
  if (s.atomCount != count || s.boundaryCondition != bc) return "read back with other counts";
  return "";
}

// ensembox's answer field: at most kAnswerCapacity characters reach it; an
// accepted value fits a single; only the first kFieldWidth characters count.
inline std::string CheckField(const std::string& input) {
  char answer[ensembox::kAnswerCapacity + 1];
  const size_t length = input.size() < size_t(ensembox::kAnswerCapacity)
                            ? input.size()
                            : size_t(ensembox::kAnswerCapacity);
  std::memcpy(answer, input.data(), length);
  answer[length] = 0;
  double value = 0;
  const bool ok = ensembox::ConvertField(answer, &value);
  if (ok && (!std::isfinite(value) || !std::isfinite(static_cast<float>(value))))
    return "accepted a value beyond a single";
  char field[ensembox::kFieldWidth + 1];
  const size_t kept =
      length < size_t(ensembox::kFieldWidth) ? length : size_t(ensembox::kFieldWidth);
  std::memcpy(field, answer, kept);
  field[kept] = 0;
  double fieldValue = 0;
  const bool fieldOk = ensembox::ConvertField(field, &fieldValue);
  if (fieldOk != ok || (ok && fieldValue != value))
    return "characters past the field changed the result";
  return "";
}

}  // namespace fuzz_checks
