// The parameter prompts: the question, the typed answer and its reading as a number.
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "ensembox/screens/picture.h"
#include "ensembox/screens/screens.h"
#include "platform/options.h"
#include "platform/platform.h"

namespace ensembox {
namespace {

constexpr double kWellRangeMin = 1.0, kWellRangeMax = 3.0;
constexpr int kExponentLimit = 9999;  // larger exponents overflow anyway
constexpr int kLineCapacity = 96;     // one composed prompt line

struct PromptRow {
  int key;
  const char*
      label;  // code-page-437 bytes: 0xE1 beta, 0xE6 mu, 0xEE epsilon, 0xE5 sigma, 0x7F delta
  float* field;
  int width;
  const char* name;  // the label in UTF-8, for the transcript on stdout
};

PromptRow RowOf(int key) {
  switch (key) {
    case 'p':
      return {key, "\xE1*P =", &ensemble.betaPressure, 7, "\u00DF*P"};
    case 'm':
      return {key, "\xE1*\xE6`+ln<N> =", &ensemble.betaMu, 7, "\u00DF*\u00B5`+ln<N>"};
    case 'e':
      return {key, "\xE1*\xEE =", &ensemble.betaEpsilon, 6, "\u00DF*\u03B5"};
    case 's':
      return {key, "\xE5 =", &ensemble.wellRange, 6, "\u03C3"};
    case 'r':
      return {key, "\x7Fr =", &ensemble.maxDisplacement, 7, "\u0394r"};
    case 'v':
      return {key, "\x7FV =", &ensemble.maxAreaChange, 8, "\u0394V"};
    default:
      return {key, nullptr, nullptr, 0, nullptr};
  }
}

// True when the answer's digits were read as hundred-thousandths: it holds a
// digit but no decimal point within the characters that are read.
bool ReadWithImpliedDecimals(const char* answer) {
  bool digit = false;
  for (int i = 0; i < kFieldWidth && answer[i] != 0; ++i) {
    if (answer[i] == '.') return false;
    digit |= std::isdigit(static_cast<unsigned char>(answer[i])) != 0;
  }
  return digit;
}

// The shortest text that reads back as the same single real.
void ShortestText(float value, char* out, int outSize) {
  for (int digits = 1; digits <= 9; ++digits) {
    std::snprintf(out, outSize, "%.*g", digits, static_cast<double>(value));
    if (std::strtof(out, nullptr) == value) return;
  }
}

// One line of the transcript for a value typed at a prompt.
void RecordAnswer(const PromptRow& row, const char* answer) {
  char value[32];
  ShortestText(*row.field, value, sizeof value);
  char line[192];
  std::snprintf(line, sizeof line, "%s = %s%s", row.name, value,
                ReadWithImpliedDecimals(answer)
                    ? " (digits without a point are read as hundred-thousandths: type 1. for 1)"
                    : "");
  platform::Announce("ensembox", line);
  ShowNote(line);
}

// Steps *pos over a run of digits; returns how many there were.
int DigitsAt(const char* s, int* pos) {
  int count = 0;
  while (std::isdigit(static_cast<unsigned char>(s[*pos]))) ++*pos, ++count;
  return count;
}

// Shows the typed answer after the prompt text, erasing what was there.
void EchoAnswer(int row, int column, const char* answer, int shownBefore) {
  SetTextPosition(row, column);
  OutText(answer);
  const int length = static_cast<int>(std::strlen(answer));
  for (int i = length; i < shownBefore; ++i) OutText(" ");
}

// Reads one line at the text cursor: Enter ends, Backspace takes back a character, Esc clears.
void ReadAnswer(char* answer) {
  const int row = TextRow(), column = TextColumn();
  int length = 0, shown = 0;
  answer[0] = 0;
  bool toldFull = false;
  for (;;) {
    const int key = platform::ReadKey();
    if (key == platform::kKeyEnter) return;
    if (key == 0) {
      platform::ReadKey();  // an extended key's code: not part of an answer
      continue;
    }
    if (key == platform::kKeyBackspace) {
      if (length > 0) answer[--length] = 0;
    } else if (key == platform::kKeyEscape) {
      length = 0;
      answer[0] = 0;
    } else if (key >= ' ' && key <= '~') {
      if (length >= kAnswerCapacity) {
        if (!toldFull)
          std::fprintf(stderr, "ensembox: an answer holds %d characters; the rest is ignored\n",
                       kAnswerCapacity);
        toldFull = true;
        continue;
      }
      answer[length++] = static_cast<char>(key);
      answer[length] = 0;
    }
    EchoAnswer(row, column, answer, shown);
    shown = length;
  }
}

}  // namespace

bool ConvertField(const char* answer, double* value) {
  char field[kFieldWidth + 1];
  int length = 0;
  for (int i = 0; i < kFieldWidth && answer[i] != 0; ++i)
    if (answer[i] != ' ') field[length++] = answer[i];
  field[length] = 0;
  if (length == 0) {
    *value = 0.0;
    return true;
  }
  int pos = 0;
  const bool negative = field[pos] == '-';
  if (field[pos] == '+' || field[pos] == '-') ++pos;
  char mantissa[kFieldWidth + 2];
  int m = 0;
  const int before = DigitsAt(field, &pos);
  std::memcpy(mantissa + m, field + pos - before, before);
  m += before;
  bool point = false;
  int after = 0;
  if (field[pos] == '.') {
    point = true;
    ++pos;
    after = DigitsAt(field, &pos);
    mantissa[m++] = '.';
    std::memcpy(mantissa + m, field + pos - after, after);
    m += after;
  }
  mantissa[m] = 0;
  if (before + after == 0) return false;
  long exponent = 0;
  if (field[pos] != 0) {
    const char c = static_cast<char>(std::toupper(static_cast<unsigned char>(field[pos])));
    if (c == 'E' || c == 'D')
      ++pos;
    else if (c != '+' && c != '-')
      return false;
    bool expNegative = false;
    if (field[pos] == '+' || field[pos] == '-') expNegative = field[pos++] == '-';
    const int start = pos;
    if (DigitsAt(field, &pos) == 0 || field[pos] != 0) return false;
    for (int i = start; i < pos && exponent <= kExponentLimit; ++i)
      exponent = exponent * 10 + (field[i] - '0');
    if (expNegative) exponent = -exponent;
  }
  if (!point) exponent -= kImpliedDecimals;
  char text[3 * kFieldWidth];
  std::snprintf(text, sizeof text, "%s%se%ld", negative ? "-" : "", mantissa, exponent);
  const double v = std::strtod(text, nullptr);
  if (!std::isfinite(v) || !std::isfinite(static_cast<float>(v)))
    return false;  // beyond a single real
  *value = v;
  return true;
}

void FormatValue(double value, int width, char* out, int outSize) {
  char text[64];
  int length =
      std::isfinite(value) ? std::snprintf(text, sizeof text, "%*.3f", width, value) : width + 1;
  if (length < 0 || length > width || width >= outSize) {
    const int stars = width < outSize ? width : outSize - 1;
    std::memset(out, '*', stars);
    out[stars] = 0;
    return;
  }
  std::memcpy(out, text, length + 1);
}

void ComposePrompt(int key, char* out, int outSize) {
  const PromptRow row = RowOf(key);
  out[0] = 0;
  if (row.field == nullptr) return;
  char value[32];
  FormatValue(*row.field, row.width, value, sizeof value);
  std::snprintf(out, outSize, "%s%s , enter new one :", row.label, value);
}

void PromptParameter(int key) {
  const PromptRow row = RowOf(key);
  if (row.field == nullptr) return;
  if (key == 'p') ensemble.betaMu = 0.0f;
  if (key == 'm') ensemble.betaPressure = 0.0f;

  SetViewOrg(0, 0);
  SetClipRgn(0, 0, 639, 479);
  SetColor(kWhite);
  char line[kLineCapacity];
  char answer[kAnswerCapacity + 1];
  double value = 0.0;
  int textRow = TextRow();
  for (;;) {
    ComposePrompt(key, line, sizeof line);
    SetTextPosition(textRow, 0);
    OutText(line);
    ReadAnswer(answer);
    if (ConvertField(answer, &value)) break;
    ++textRow;  // not a number: the field keeps its value and the question comes again below
  }
  *row.field = static_cast<float>(value);
  if (key == 's') {
    if (ensemble.wellRange < kWellRangeMin) ensemble.wellRange = static_cast<float>(kWellRangeMin);
    if (ensemble.wellRange > kWellRangeMax) ensemble.wellRange = static_cast<float>(kWellRangeMax);
  }
  if (key == 'r') {
    const float smaller = std::fmin(ensemble.halfSide[0], ensemble.halfSide[1]);
    if (ensemble.maxDisplacement > smaller) ensemble.maxDisplacement = smaller;
  }
  RecordAnswer(row, answer);
}

}  // namespace ensembox
