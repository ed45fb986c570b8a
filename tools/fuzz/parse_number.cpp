// Fuzz target: the number syntax of prompted answers (reals and integers).
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "promptio/promptio.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  long double real = 0;
  const bool isReal = promptio::ParseReal(text, &real);
  if (isReal && !std::isfinite(real)) std::abort();  // an accepted real is always finite
  int32_t integer = 0;
  const bool isInteger = promptio::ParseInteger(text, &integer);
  // A decimal integer is a real of the same value.
  if (isInteger && text.find('$') == std::string::npos) {
    if (!isReal || real != static_cast<long double>(integer)) std::abort();
  }
  return 0;
}
