#include "core/numtext.h"

#include <gtest/gtest.h>

#include <cmath>

#include "core/charsets.h"
#include "core/options.h"
#include "core/values.h"

namespace zor {
namespace {

// Decimal point, grouping off; each test sets what it needs and the fixture
// puts the defaults back.
class NumText : public ::testing::Test {
 protected:
  void SetUp() override { Reset(); }
  void TearDown() override { Reset(); }
  static void Reset() {
    SetDecimalPointCharsets();
    FormatInfo().DoThousandsSeparator = false;
  }
};

struct ParseCase {
  const char* text;
  bool comma;  // decimal comma in effect
  bool ok;
  double value;
};

TEST_F(NumText, ParseRealTable) {
  const ParseCase cases[] = {
      {"12.5", false, true, 12.5},
      {"  -1.5E-3 ", false, true, -1.5e-3},
      {"+2e2", false, true, 200},
      {".5", false, true, 0.5},
      {"5.", false, true, 5},
      {"1,234.5", false, true, 1234.5},    // grouping removed whatever the option
      {"1.234,5", true, true, 1234.5},     // decimal comma: '.' groups, ',' is the point
      {"2,5E3", true, true, 2500},
      {"-1,234,567", false, true, -1234567},
      {"1.000", true, true, 1000},
      {"+12.345.678,9E-3", true, true, 12345.6789},
      // A grouping mark that groups nothing is refused, never skipped.
      {"2.5", true, false, 0},
      {"1.000,5.5", true, false, 0},
      {"1.2345", true, false, 0},
      {"12.34,5", true, false, 0},
      {".5", true, false, 0},
      {"1.", true, false, 0},
      {"2,5", false, false, 0},
      {"1,2,3", false, false, 0},
      {"0,001", false, false, 0},          // no group of thousands begins with 0
      {"0.001", true, false, 0},
      {"1234,567", false, false, 0},       // a first group longer than three
      {"1,234.5,6", false, false, 0},
      {"1E1,000", false, false, 0},
      {"12:30", false, true, 12.5},
      {"12:30:36", false, true, 12.51},
      {"-12:30", false, true, -12.5},
      {"-0:30", false, true, -0.5},        // the sign of the degrees text counts
      {"12:30 [deg]", false, true, 12.5},  // units after the number are cut off
      {"12:30:", false, true, 12.5},       // empty seconds are 0
      {"1E400", false, true, kInfinity},   // beyond a double: the open limit
      {"-1E3999", false, true, -kInfinity},
      {"1E-400", false, false, 0},          // too close to 0 to be held: no 0
      {"-2.5E-330", false, false, 0},
      {"1E-310", false, true, 1e-310},      // a denormal number is still one
      {"0E-999", false, true, 0},
      {"", false, false, 0},
      {" ", false, false, 0},
      {"12:3x", false, false, 0},
      {"1.2.3", false, false, 0},
      {"1E", false, false, 0},
      {"abc", false, false, 0},
      {"-", false, false, 0},
      {"12 3", false, false, 0},
  };
  for (const auto& c : cases) {
    if (c.comma) SetDecimalCommaCharsets(); else SetDecimalPointCharsets();
    double v = -1;
    int pos = -1;
    ParseReal(c.text, v, pos);
    EXPECT_EQ(pos == 0, c.ok) << c.text;
    if (c.ok) {
      EXPECT_DOUBLE_EQ(v, c.value) << c.text;
    }
    else EXPECT_NE(pos, 0) << c.text;
  }
}

// Why a number is refused: too close to 0 to be held, in either convention.
TEST_F(NumText, TooSmallForANumberTellsWhyANumberIsRefused) {
  EXPECT_TRUE(TooSmallForANumber("1E-400"));
  EXPECT_TRUE(TooSmallForANumber(" -2.5e-330 "));
  EXPECT_FALSE(TooSmallForANumber("1E-310"));
  EXPECT_FALSE(TooSmallForANumber("0E-999"));
  EXPECT_FALSE(TooSmallForANumber("1E400"));
  EXPECT_FALSE(TooSmallForANumber("1x-400"));
  SetDecimalCommaCharsets();
  EXPECT_TRUE(TooSmallForANumber("1,5E-400"));
  EXPECT_TRUE(TooSmallForANumber("1.5E-400"));  // the point form directives take
}

TEST_F(NumText, ErrorPositionIsTheFirstCharacterThatDoesNotFit) {
  double v;
  int pos;
  ParseReal("12x4", v, pos);
  EXPECT_EQ(pos, 3);
  ParseReal("1E", v, pos);  // the text ended too soon
  EXPECT_EQ(pos, 3);
}

TEST_F(NumText, ParseRealOrInf) {
  bool ok = false;
  EXPECT_EQ(ParseRealOrInf("inf", ok), kOpenUpper);
  EXPECT_TRUE(ok);
  EXPECT_EQ(ParseRealOrInf(" -Infinity", ok), kOpenLower);
  EXPECT_TRUE(ok);
  EXPECT_EQ(ParseRealOrInf("12.", ok), 12);
  EXPECT_TRUE(ok);
  EXPECT_EQ(ParseRealOrInf("abc", ok), kNotSet);
  EXPECT_FALSE(ok);
  // A decimal mark with no digit is no number (never 0).
  for (const char* bare : {".", "-.", " . ", "+."}) {
    EXPECT_EQ(ParseRealOrInf(bare, ok), kNotSet) << bare;
    EXPECT_FALSE(ok) << bare;
  }
  SetDecimalCommaCharsets();
  EXPECT_EQ(ParseRealOrInf("12,", ok), 12);
  EXPECT_TRUE(ok);
  EXPECT_EQ(ParseRealOrInf(",", ok), kNotSet);
  EXPECT_FALSE(ok);
}

TEST_F(NumText, TryParseIntegerRoundsHalvesToEven) {
  const struct { const char* text; bool ok; int value; } cases[] = {
      {"2.5", true, 2}, {"3.5", true, 4}, {"-2.5", true, -2}, {"7.49", true, 7},
      {"1:30", true, 2},  // 1.5 -> 2
      {"3E9", false, 0}, {"x", false, 0},
  };
  for (const auto& c : cases) {
    int v = 99;
    bool ok = !c.ok;
    TryParseInteger(c.text, v, ok);
    EXPECT_EQ(ok, c.ok) << c.text;
    EXPECT_EQ(v, c.value) << c.text;
  }
}

TEST_F(NumText, GroupedStrToIntDropsGroupingOnlyWhenTheOptionIsOn) {
  EXPECT_EQ(GroupedStrToInt(" -42 "), -42);
  EXPECT_FALSE(GroupedStrToInt("1,234").has_value());
  EXPECT_FALSE(GroupedStrToInt("4.5").has_value());
  EXPECT_FALSE(GroupedStrToInt("").has_value());
  EXPECT_FALSE(GroupedStrToInt("99999999999").has_value());
  FormatInfo().DoThousandsSeparator = true;
  EXPECT_EQ(GroupedStrToInt("1,234"), 1234);
  EXPECT_FALSE(GroupedStrToInt("12,34").has_value());  // a mark that groups nothing
  EXPECT_EQ(RemoveDigitGrouping("1,234,567.5"), "1234567.5");
}

TEST_F(NumText, RoundRealHalvesUpward) {
  const double cases[][2] = {{0.5, 1}, {-0.5, 0}, {2.5, 3}, {-2.5, -2},
                             {-2.7, -3}, {2.4999, 2}, {-0.2, 0}, {1e300, 1e300}};
  for (const auto& c : cases) EXPECT_EQ(RoundReal(c[0]), c[1]) << c[0];
  EXPECT_FALSE(std::signbit(RoundReal(-0.2)));
}

TEST_F(NumText, IntegerTexts) {
  EXPECT_EQ(IntToShortStr(-123456, 4), "-123");
  EXPECT_EQ(IntToShortStr(42, 10), "42");
  EXPECT_EQ(IntSignOf(0.0), 1);
  EXPECT_EQ(RealSignOf(-1e-300), -1.0);
}

}  // namespace
}  // namespace zor
