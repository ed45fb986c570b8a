// Fuzz target: ensembox's conversion of a typed answer into a parameter value.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "ensembox/src/program.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // The prompt hands over at most kAnswerCapacity characters, NUL-terminated.
  char answer[ensembox::kAnswerCapacity + 1];
  const size_t length = size < size_t(ensembox::kAnswerCapacity) ? size : size_t(ensembox::kAnswerCapacity);
  std::memcpy(answer, data, length);
  answer[length] = 0;
  double value = 0;
  const bool ok = ensembox::ConvertField(answer, &value);
  if (ok && (!std::isfinite(value) || !std::isfinite(static_cast<float>(value)))) std::abort();
  // Only the first kFieldWidth characters count.
  char field[ensembox::kFieldWidth + 1];
  std::strncpy(field, answer, ensembox::kFieldWidth);
  field[ensembox::kFieldWidth] = 0;
  double fieldValue = 0;
  const bool fieldOk = ensembox::ConvertField(field, &fieldValue);
  if (fieldOk != ok || (ok && fieldValue != value)) std::abort();
  return 0;
}
