// The compact real format and the number syntax of the answers, as tables.
#include <gtest/gtest.h>

#include <cmath>

#include "promptio/promptio.h"

namespace {

struct FormatCase {
  long double x;
  const char* text;  // FormatReal(x, 12)
};

TEST(FormatReal, WidthTwelveTable) {
  const FormatCase cases[] = {
      {0, "    0.0     "},
      {1.5L, "   1.5      "},
      {100, " 100        "},
      {-0.25L, "  -0.25     "},
      {999.5L, " 999.5      "},
      {1000, " 1.00000E+03"},
      {12345, " 1.23450E+04"},
      {0.005L, " 5.00000E-03"},
      {-0.005L, "-5.00000E-03"},
      {1e-150L, " 1.000E-0150"},
      {-1e300L, "-1.000E+0300"},
      {0.0099999999L, " 1.00000E-02"},  // the mantissa rounds up to the next exponent
      {0.01f, " 1.00000E-02"},          // a single 0.01 lies just below 0.01
      {2.593743f, "   2.5937431"},
      {5.0L / 256, "   0.0195313"},  // an exact half rounds away from zero
      {-5.0L / 256, "  -0.0195313"},
      {123456.5L, " 1.23457E+05"},      // also in exponent notation
      {999.99999999L, "1000        "},  // fixed point rounds into a fourth digit
      {9.999996e99L, " 1.000E+0100"},   // rounding into a three-digit exponent
  };
  for (const FormatCase& c : cases) {
    EXPECT_EQ(promptio::FormatReal(c.x, 12), c.text) << "x = " << static_cast<double>(c.x);
  }
}

TEST(FormatReal, OtherWidthsAndOddValues) {
  EXPECT_EQ(promptio::FormatReal(1.5L, 8), "   1.5  ");  // 3 digits, then cut zeros
  EXPECT_EQ(promptio::FormatReal(12345, 10), " 1.235E+04");
  EXPECT_EQ(promptio::FormatReal(0, 3), "    0.0");  // a longer text is not cut
  EXPECT_EQ(promptio::FormatReal(NAN, 12).size(), 12u);
  EXPECT_EQ(promptio::FormatReal(-INFINITY, 12).size(), 12u);
  EXPECT_EQ(promptio::FormatReal(1e-4940L, 12), " 1.000E-4940");  // a subnormal extended
}

struct RealCase {
  const char* text;
  bool valid;
  long double value;
};

TEST(ParseReal, SyntaxTable) {
  const RealCase cases[] = {
      {"2", true, 2},
      {" 1.5", true, 1.5L},
      {"1.5 ", false, 0},
      {"1e-3", true, 0.001L},
      {".5", true, 0.5L},
      {"5.", true, 5},
      {"-2.5E+2", true, -250},
      {"+7", true, 7},
      {"abc", false, 0},
      {"+", false, 0},
      {"-", false, 0},
      {".", false, 0},
      {"1e", false, 0},
      {"1e+", false, 0},
      {"1.5x", false, 0},
      {"--1", false, 0},
      {"1,5", false, 0},
      {"$10", false, 0},
      {"1e4998", false, 0},  // overflows the extended range
      {"1e4999", false, 0},  // exponent too large
      {"0e4998", true, 0},
      {"1e-4998", true, 0},  // underflows to zero: still a number
      {"1e4932", true, 1e4932L},
      {"1e0000000000000000003", true, 1000},
  };
  for (const RealCase& c : cases) {
    long double value = -12345;
    EXPECT_EQ(promptio::ParseReal(c.text, &value), c.valid) << "'" << c.text << "'";
    if (c.valid) {
      EXPECT_EQ(value, c.value) << "'" << c.text << "'";
    }
  }
}

struct IntegerCase {
  const char* text;
  bool valid;
  int32_t value;
};

TEST(ParseInteger, SyntaxTable) {
  const IntegerCase cases[] = {
      {"64", true, 64},
      {" 12", true, 12},
      {"-7", true, -7},
      {"+5", true, 5},
      {"$1F", true, 31},
      {"$1f", true, 31},
      {"-$1F", true, -31},
      {"$FFFFFFFF", true, -1},
      {"$7fffffff", true, 2147483647},
      {"$00000000FF", true, 255},  // leading zeros are not significant
      {"$123456789", false, 0},    // nine significant digits
      {"2147483647", true, 2147483647},
      {"-2147483647", true, -2147483647},
      {"2147483648", false, 0},
      {"-2147483648", false, 0},
      {"99999999999999999999", false, 0},
      {"+", false, 0},
      {"-", false, 0},
      {"$", false, 0},
      {"12 ", false, 0},
      {"1.0", false, 0},
      {"1e3", false, 0},
      {"0x1F", false, 0},
      {"", false, 0},
  };
  for (const IntegerCase& c : cases) {
    int32_t value = -12345;
    EXPECT_EQ(promptio::ParseInteger(c.text, &value), c.valid) << "'" << c.text << "'";
    if (c.valid) {
      EXPECT_EQ(value, c.value) << "'" << c.text << "'";
    }
  }
}

}  // namespace
