// Prompted numbers, yes/no/cancel questions and number formatting on the
// text screen, shared by partibox and spinlat.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace promptio {

// The last key ReadUpKey returned, in upper case.
extern char LastKey;

// Waits for one key (no echo) and returns it in upper case; also sets LastKey.
char ReadUpKey();
// Yes/no/cancel question; a confirmed cancel ends the program with code 0.
bool Confirm(const std::string& prompt);
// Compact text of x, at least w characters (both programs use 12).
std::string FormatReal(long double x, int w);
// Text of a panel value with the given decimals into out (no allocation): the
// fixed-point text while its whole part fits in room characters, else the
// widest exponent form ("2.34e13") that fits; "--" when value is not finite.
void FormatPanelNumber(char* out, size_t size, double value, int decimals, int room);
// Asks for a real, showing the current value; Enter keeps it.
long double ReadReal(const std::string& prompt, long double defaultValue);
// Asks for an integer, showing the current value; Enter keeps it.
int32_t ReadInteger(const std::string& prompt, int32_t defaultValue);

// Number syntax of the answers; false when the text is not a valid number.
bool ParseReal(const std::string& text, long double* value);
bool ParseInteger(const std::string& text, int32_t* value);

}  // namespace promptio
