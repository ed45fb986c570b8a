// Prompted numbers, yes/no/cancel questions and the compact real format.
#include "promptio/promptio.h"

#include <locale.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/platform.h"
#include "promptio/services.h"

namespace promptio {

// Prompts on the text screen, checks the answers, and turns numbers into text and back. ReadReal
// and ReadInteger repeat prompt, answer line and parser until an answer is accepted; ReadReal
// shows its value through FormatReal. FormatReal takes the exact decimal digits of a number and
// rounds those by hand, in fixed or exponent form. Confirm works on single keys through ReadUpKey,
// which leaves them in LastKey, the state shared between calls.
char LastKey = 0;

namespace {

constexpr int kMaxPromptLength = 79;  // longer prompts are cut
constexpr int kAnswerCapacity = 80;   // 79 characters of an answer line are used
constexpr int kValueWidth = 12;       // width of the shown current value of ReadReal
constexpr int kMaxExponent = 4999;    // exponents of this magnitude or more are refused
constexpr int kConfirmColour = 13, kRealColour = 10, kIntegerColour = 14, kAnswerColour = 15;

// Exact decimal digits of a finite, non-zero |x|: value = d0.d1d2... x 10^exponent.
struct Decimal {
  std::string digits;
  int exponent;
};

// Collects the digits from printed exponent notation and skips the point, so the locale's point
// character does not matter: 12.5 gives 125 and zeros, exponent 1.
Decimal ExactDecimal(long double magnitude) {
  // M x 2^(e-64) with a 64-bit M has at most about 20 + (64 - e) significant decimal
  // digits, so this many are exact and the rounding below never rounds twice
  int binaryExponent = 0;
  std::frexp(magnitude, &binaryExponent);
  // (and an integer of 2^e has fewer than 0.31 e digits).
  int precision = 40 + (binaryExponent < 64 ? 64 - binaryExponent : binaryExponent * 31 / 100);
  std::string text(static_cast<size_t>(precision) + 32, '\0');
  int length = std::snprintf(text.data(), text.size(), "%.*Le", precision, magnitude);
  text.resize(static_cast<size_t>(length));
  Decimal result;
  size_t ePos = text.find('e');
  result.exponent = std::atoi(text.c_str() + ePos + 1);
  for (size_t i = 0; i < ePos; ++i) {
    if (text[i] >= '0' && text[i] <= '9') result.digits.push_back(text[i]);
  }
  return result;
}

// Rounds to `keep` significant digits, halves away from zero; a carry out of
// the first digit raises the exponent. keep < 0 gives zero (empty digits).
Decimal RoundDecimal(const Decimal& d, int keep) {
  Decimal r{std::string(), d.exponent};
  if (keep < 0) return r;
  // One digit decides because the digits are exact, not rounded before. With keep 0 it is the
  // first digit, so 0.6 without decimals becomes 1.
  bool up =
      static_cast<size_t>(keep) < d.digits.size() && d.digits[static_cast<size_t>(keep)] >= '5';
  r.digits = d.digits.substr(0, static_cast<size_t>(keep));
  r.digits.resize(static_cast<size_t>(keep), '0');
  if (up) {
    // The carry runs left over nines: 999.96 kept to 4 digits turns 9999 into 0000, i ends at -1,
    // and the result is 1000 with exponent 3.
    int i = keep - 1;
    while (i >= 0 && r.digits[static_cast<size_t>(i)] == '9')
      r.digits[static_cast<size_t>(i--)] = '0';
    if (i >= 0) {
      ++r.digits[static_cast<size_t>(i)];
    } else {
      // All digits carried over: 10^(exponent + 1).
      r.digits.assign(static_cast<size_t>(std::max(keep, 1)), '0');
      r.digits[0] = '1';
      ++r.exponent;
    }
  }
  return r;
}

std::string PadRight(std::string text, int width) {
  if (static_cast<int>(text.size()) < width)
    text.append(static_cast<size_t>(width) - text.size(), ' ');
  return text;
}

std::string PadLeft(const std::string& text, int width) {
  if (static_cast<int>(text.size()) >= width) return text;
  return std::string(static_cast<size_t>(width) - text.size(), ' ') + text;
}

// Fixed point with `fraction` digits after the point, right-aligned in w.
std::string FixedText(bool negative, const Decimal& exact, int fraction, int w) {
  // Keeps the digits before the point (exponent + 1) plus the decimals: 12.5 has exponent 1, so 7
  // decimals keep 9 digits.
  Decimal r = RoundDecimal(exact, exact.exponent + 1 + fraction);
  std::string integerPart, fractionPart;
  // Tested after rounding, so a negative number that rounds to nothing loses its minus sign.
  bool zero = r.digits.find_first_not_of('0') == std::string::npos;
  if (r.digits.empty()) r.exponent = 0;
  // Digit at 10^p is r.digits[exponent - p] when that index exists.
  auto digitAt = [&](int p) {
    // Positions without a digit read as 0: the leading zeros of 0.05, or the last decimal after a
    // carry has raised the exponent.
    int index = r.exponent - p;
    if (index < 0 || index >= static_cast<int>(r.digits.size())) return '0';
    return r.digits[static_cast<size_t>(index)];
  };
  for (int p = std::max(r.exponent, 0); p >= 0; --p) integerPart.push_back(digitAt(p));
  for (int p = -1; p >= -fraction; --p) fractionPart.push_back(digitAt(p));
  std::string text = (negative && !zero ? "-" : "") + integerPart;
  if (fraction > 0) text += "." + fractionPart;
  return PadLeft(text, w);
}

// Exponent notation: sign position, d.ddd, E, sign, two (or four) digits.
std::string ExponentText(bool negative, const Decimal& exact, int w) {
  bool wide = std::abs(exact.exponent) >= 100;
  // Seven characters surround the decimals: sign position, first digit, point, E, exponent sign
  // and two digits; a four-digit exponent makes it nine. Width 12 leaves 1234.5 five decimals:
  // 1.23450E+03 after a blank.
  int fraction = std::max(w - (wide ? 9 : 7), 1);
  Decimal r = RoundDecimal(exact, 1 + fraction);
  // Rounding can carry into a three-digit exponent: at width 12, 9.9999996E+99 becomes 1.00000
  // with exponent 100. The exact digits are then rounded again with two decimals fewer, giving
  // 1.000E+0100.
  if (!wide && std::abs(r.exponent) >= 100) {
    wide = true;
    fraction = std::max(w - 9, 1);
    r = RoundDecimal(exact, 1 + fraction);
  }
  std::string text(negative ? "-" : " ");
  text += r.digits[0];
  text += '.';
  text += r.digits.substr(1);
  char exponentText[16];
  std::snprintf(exponentText, sizeof exponentText, wide ? "E%c%04d" : "E%c%02d",
                r.exponent < 0 ? '-' : '+', std::abs(r.exponent));
  return text + exponentText;
}

// The C locale's number reading, whatever locale the process runs in.
long double ToLongDouble(const std::string& text, bool* overflow) {
  static locale_t cLocale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(0));
  // Success does not clear errno, so an old ERANGE has to go first. Underflow may set ERANGE too,
  // but only an infinite result counts as overflow.
  errno = 0;
  long double value = strtold_l(text.c_str(), nullptr, cLocale);
  *overflow = errno == ERANGE && std::isinf(value);
  return value;
}

size_t SkipBlanks(const std::string& text) {
  size_t i = 0;
  while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
  return i;
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

std::string CutPrompt(const std::string& prompt) {
  if (prompt.empty()) return std::string(1, '\x04');
  return prompt.substr(0, kMaxPromptLength);
}

std::string ReadAnswer() {
  char line[kAnswerCapacity];
  platform::ReadLine(line, kAnswerCapacity);
  return line;
}

}  // namespace

// Only a to z are folded; the NUL that opens an extended key passes unchanged and lands in LastKey
// too.
char ReadUpKey() {
  char key = ReadKey();
  if (key >= 'a' && key <= 'z') key = static_cast<char>(key - 'a' + 'A');
  LastKey = key;
  return key;
}

bool Confirm(const std::string& prompt) {
  TextColor(kConfirmColour);
  Write((prompt.substr(0, kMaxPromptLength) + " ? (Y/N/C) ").c_str());
  TextColor(kAnswerColour);
  for (;;) {
    char key = ReadUpKey();
    if (key == 'Y' || key == 'N' || key == 'C') break;
    // An extended key is NUL and then its scan code, which is no letter typed.
    if (key == 0) ReadUpKey();
  }
  const char echo[2] = {LastKey, '\0'};
  WriteLn(echo);
  // The inner question overwrites LastKey. Answering N there leaves N behind, so a cancel that is
  // not confirmed returns false like a plain no.
  if (LastKey == 'C' && Confirm("really cancel")) platform::EndProgram(0);
  return LastKey == 'Y';
}

void FormatPanelNumber(char* out, size_t size, double value, int decimals, int room) {
  if (size == 0) return;
  if (!std::isfinite(value)) {
    std::snprintf(out, size, "--");
    return;
  }
  const int length = std::snprintf(out, size, "%.*f", decimals, value);
  const char* point = std::strchr(out, '.');
  const int whole = point != nullptr ? int(point - out) : length;
  // Cut decimals lose only precision; a cut whole part shows a wrong number.
  if (whole <= room) return;
  // Beside the decimals stand at least one digit, the point, e and one exponent digit, hence room
  // - 4. In room 7, 2.340e13 is too long by one and 2.34e13 fits.
  for (int digits = std::max(room - 4, 0); digits >= 0; --digits) {
    char mantissa[64];
    std::snprintf(mantissa, sizeof mantissa, "%.*e", digits, value);
    char* e = std::strchr(mantissa, 'e');
    if (e == nullptr) break;
    const int exponent = std::atoi(e + 1);
    *e = '\0';
    // Printing the exponent as a plain int drops its plus sign and leading zero. If no form fits,
    // the shortest stays in out.
    const int n = std::snprintf(out, size, "%se%d", mantissa, exponent);
    if (n <= room) return;
  }
}

std::string FormatReal(long double x, int w) {
  if (x == 0) return PadRight("    0.0", w);
  if (std::isnan(x)) return PadRight(PadLeft("NaN", std::min(w, 6)), w);
  if (std::isinf(x)) return PadRight(PadLeft(x < 0 ? "-Inf" : "Inf", std::min(w, 6)), w);
  bool negative = std::signbit(x);
  long double magnitude = std::fabs(x);
  Decimal exact = ExactDecimal(magnitude);
  std::string text;
  if (magnitude >= 0.01L && magnitude < 1000.0L) {
    // Padding on the left comes before the zeros are stripped, which keeps the points in one
    // column: at width 12, two blanks and 12.5000000 lose six zeros and are refilled with blanks
    // on the right.
    text = FixedText(negative, exact, std::max(w - 5, 0), w);
    // At width 5 or less there are no decimals, and a whole number such as 100 must keep its
    // zeros.
    if (text.find('.') != std::string::npos) {
      while (text.back() == '0') text.pop_back();
      if (text.back() == '.') text.pop_back();
    }
  } else {
    text = ExponentText(negative, exact, w);
  }
  return PadRight(text, w);
}

// Copies the text piece by piece into clean, so forms that strtold would also take, such as inf,
// nan or hexadecimal, are refused. Blanks may lead but not follow, and value is written only on
// success.
bool ParseReal(const std::string& text, long double* value) {
  size_t i = SkipBlanks(text);
  std::string clean;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) clean.push_back(text[i++]);
  int mantissaDigits = 0;
  while (i < text.size() && IsDigit(text[i])) clean.push_back(text[i++]), ++mantissaDigits;
  if (i < text.size() && text[i] == '.') {
    clean.push_back(text[i++]);
    while (i < text.size() && IsDigit(text[i])) clean.push_back(text[i++]), ++mantissaDigits;
  }
  if (mantissaDigits == 0) return false;
  if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
    ++i;
    bool negativeExponent = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negativeExponent = text[i++] == '-';
    if (i >= text.size() || !IsDigit(text[i])) return false;
    int exponent = 0;
    while (i < text.size() && IsDigit(text[i])) {
      // Capping at each digit keeps a long exponent from overflowing the int; the capped value is
      // refused below.
      exponent = std::min(exponent * 10 + (text[i++] - '0'), kMaxExponent);
    }
    if (exponent >= kMaxExponent) return false;
    clean += negativeExponent ? "e-" : "e";
    clean += std::to_string(exponent);
  }
  if (i != text.size()) return false;
  bool overflow = false;
  long double result = ToLongDouble(clean, &overflow);
  if (overflow) return false;
  *value = result;
  return true;
}

bool ParseInteger(const std::string& text, int32_t* value) {
  size_t i = SkipBlanks(text);
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  uint32_t magnitude = 0;
  if (i < text.size() && text[i] == '$') {
    ++i;
    int significant = 0, count = 0;
    for (; i < text.size() && HexValue(text[i]) >= 0; ++i, ++count) {
      // Leading zeros do not count towards the eight hex digits. Those eight may fill all 32 bits:
      // $FFFFFFFF is read as -1.
      if (significant > 0 || HexValue(text[i]) != 0) ++significant;
      if (significant > 8) return false;
      magnitude = magnitude * 16 + static_cast<uint32_t>(HexValue(text[i]));
    }
    if (count == 0) return false;
  } else {
    int count = 0;
    uint64_t wide = 0;
    for (; i < text.size() && IsDigit(text[i]); ++i, ++count) {
      wide = wide * 10 + static_cast<uint64_t>(text[i] - '0');
      // Checked after each digit, so wide cannot overflow however long the text is. The limit
      // applies before the sign, so decimal answers run from -2147483647 to 2147483647.
      if (wide > 2147483647u) return false;
    }
    if (count == 0) return false;
    magnitude = static_cast<uint32_t>(wide);
  }
  if (i != text.size()) return false;
  // Negated as unsigned, where wrapping is defined: 5 becomes 4294967291, which the cast turns
  // into -5.
  if (negative) magnitude = 0u - magnitude;
  *value = static_cast<int32_t>(magnitude);
  return true;
}

long double ReadReal(const std::string& prompt, long double defaultValue) {
  std::string shown = CutPrompt(prompt);
  long double value = defaultValue;
  bool error = false;
  do {
    TextColor(kRealColour);
    Write((shown + " =" + FormatReal(value, kValueWidth) + " ===>").c_str());
    TextColor(kAnswerColour);
    std::string answer = ReadAnswer();
    // An empty line leaves value and error as they are. At the first prompt that accepts the
    // default; after refused text the loop goes on, showing 0, until a valid number comes.
    if (!answer.empty()) {
      long double parsed = 0;
      error = !ParseReal(answer, &parsed);
      value = error ? 0 : parsed;
    }
  } while (error);
  return value;
}

// Same loop as in ReadReal, with the integer parser; a refused answer likewise replaces the
// default by 0.
int32_t ReadInteger(const std::string& prompt, int32_t defaultValue) {
  std::string shown = CutPrompt(prompt);
  int32_t value = defaultValue;
  bool error = false;
  do {
    TextColor(kIntegerColour);
    Write((shown + " = " + std::to_string(value) + " ===>").c_str());
    TextColor(kAnswerColour);
    std::string answer = ReadAnswer();
    if (!answer.empty()) {
      int32_t parsed = 0;
      error = !ParseInteger(answer, &parsed);
      value = error ? 0 : parsed;
    }
  } while (error);
  return value;
}

}  // namespace promptio
