// The log's rows: fields composed into a row of fixed room, numbers as the shortest text that
// reads back the same, non-finite values as nan and inf.
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/log.h"

namespace platform {

namespace {

void Append(LogRow& row, const char* text, size_t size) {
  if (row.full || static_cast<size_t>(kLogRowCapacity - 1 - row.length) < size) {
    row.full = true;
    return;
  }
  std::memcpy(row.text + row.length, text, size);
  row.length += static_cast<int>(size);
}

void StartField(LogRow& row) {
  if (row.fields++ > 0) Append(row, ",", 1);
}

// nan, inf or -inf; false for a finite value.
bool AppendNonFinite(LogRow& row, double value) {
  if (std::isnan(value)) {
    Append(row, "nan", 3);
  } else if (std::isinf(value)) {
    Append(row, value > 0 ? "inf" : "-inf", value > 0 ? 3 : 4);
  } else {
    return false;
  }
  return true;
}

}  // namespace

void AddText(LogRow& row, const char* text) {
  StartField(row);
  Append(row, text, std::strlen(text));
}

void AddInteger(LogRow& row, int64_t value) {
  StartField(row);
  char digits[24];
  const auto result = std::to_chars(digits, digits + sizeof digits, value);
  Append(row, digits, static_cast<size_t>(result.ptr - digits));
}

#if defined(__cpp_lib_to_chars)
void AddFloat(LogRow& row, float value) {
  StartField(row);
  if (AppendNonFinite(row, value)) return;
  char digits[32];
  const auto result = std::to_chars(digits, digits + sizeof digits, value);
  Append(row, digits, static_cast<size_t>(result.ptr - digits));
}

void AddReal(LogRow& row, double value, int digits) {
  StartField(row);
  if (AppendNonFinite(row, value)) return;
  char text[48];
  const auto result =
      std::to_chars(text, text + sizeof text, value, std::chars_format::general, digits);
  Append(row, text, static_cast<size_t>(result.ptr - text));
}
#else
// A C++ library without reals in to_chars (the browser's): the fewest digits
// that read back as the same float, by printf.
void AddFloat(LogRow& row, float value) {
  StartField(row);
  if (AppendNonFinite(row, value)) return;
  char digits[32];
  int length = 0;
  for (int precision = 1; precision <= 9; ++precision) {
    length = std::snprintf(digits, sizeof digits, "%.*g", precision, double(value));
    if (std::strtof(digits, nullptr) == value) break;
  }
  Append(row, digits, static_cast<size_t>(length));
}

void AddReal(LogRow& row, double value, int digits) {
  StartField(row);
  if (AppendNonFinite(row, value)) return;
  char text[48];
  const int length = std::snprintf(text, sizeof text, "%.*g", digits, value);
  Append(row, text, static_cast<size_t>(length));
}
#endif

std::string FloatText(float value) {
  LogRow row;
  AddFloat(row, value);
  return std::string(row.text, static_cast<size_t>(row.length));
}

void AddEmpty(LogRow& row) { StartField(row); }

}  // namespace platform
