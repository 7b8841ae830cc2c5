/*
 * Checks how numbers become display text, style by style and for the sentinels, and how edit-box
 * text is read back under range kinds. Most tests are tables of inputs with the exact text
 * expected, while one compares the automatic style with a reference built from simpler functions.
 * The separators, the grouping option and AutoSignificantDigits are global state that the
 * formatting functions read at each call. Tests change them freely because the fixture puts them
 * back around every test.
 */
#include "core/numformat.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/charsets.h"
#include "core/handles.h"
#include "core/host.h"
#include "core/numtext.h"
#include "core/options.h"
#include "core/values.h"

namespace zor {
namespace {

using namespace DecStyle;

class NumFormat : public ::testing::Test {
 protected:
  // Reset runs before and after, so a test neither inherits global settings from earlier tests in
  // the process nor leaves its own behind, even when an assertion ends it early.
  void SetUp() override { Reset(); }
  void TearDown() override { Reset(); }
  static void Reset() {
    SetDecimalPointCharsets();
    FormatInfo().DoThousandsSeparator = false;
    AutoSignificantDigits = 4;
  }
};

struct FormatCase {
  uint8_t style;
  int digits;
  double x;
  const char* text;
};

// In time form the minutes are cut, not rounded, when no seconds are shown: 12.51 hours is 12 h
// 30.6 min and gives "12:30", while with seconds the 0.6 min becomes 36 s. Seconds do round, and
// the carry runs through to the hours, so 1.9999999 gives "2:00:00".
TEST_F(NumFormat, FormatRealByStyle) {
  const FormatCase cases[] = {
      {FloatDecimal, 3, 12345, "1.235E+04"},  // the tie rounds away from zero
      {FloatDecimal, 0, 12345, "1E+04"},
      {FloatDecimal, 2, -0.000123, "-1.23E-04"},
      {FloatDecimal, 3, 0, "0.000E+00"},
      {FloatDecimal, 2, 9.999, "1.00E+01"},   // carry into the exponent
      {FloatDecimal, 3, 1.5e-300, "1.500E-300"},
      {NoShow, 1, 250, "2.5E+02"},
      {FixedDecimal, 2, 2.675, "2.68"},       // rounded as written, not as stored
      {FixedDecimal, 2, 0.125, "0.13"},
      {FixedDecimal, 0, 0.5, "1"},
      {FixedDecimal, 0, -2.5, "-3"},
      {FixedDecimal, 3, 99.9996, "100.000"},
      {FixedDecimal, 1, 0.04, "0.0"},
      {FixedDecimal, 4, 1e-250, "0.0000"},
      {FixedDecimal, 2, 1e20, "100000000000000000000.00"},
      {FixedDecimal, -3, 7.6, "8"},           // negative digits count as 0
      {EngDecimal, 3, 12345, "12.35E3"},
      {EngDecimal, 3, 1234, "1.234E+03"},     // exponent already a multiple of 3
      {EngDecimal, 3, 0.00012, "120.0E-6"},
      {EngDecimal, 3, 0.5, "500E-3"},        // 3 significant digits in all
      {EngDecimal, 3, 12.345, "12.35E0"},
      {EngDecimal, 3, -123456, "-123.5E3"},
      {TimeForm, 2, 12.51, "12:30:36"},
      {TimeForm, 2, 1.9999999, "2:00:00"},
      {TimeForm, 1, 12.51, "12:30"},
      {TimeForm, 2, -0.5, "-0:30:00"},
      {TimeForm, 2, 1234.25, "1234:15:00"},   // no grouping in time form
  };
  for (const auto& c : cases) {
    // Digits is an int in the table, and brace initialization refuses to narrow a variable int
    // without the cast.
    DecForm f{c.style, static_cast<int16_t>(c.digits)};
    // The style is a uint8_t, which a stream would print as a character, hence the int().
    EXPECT_EQ(FormatReal(f, c.x), c.text) << int(c.style) << "/" << c.digits << " " << c.x;
  }
}

TEST_F(NumFormat, InfinityInEveryNumberStyle) {
  for (uint8_t s : {FloatDecimal, FixedDecimal, NoShow, EngDecimal, TimeForm}) {
    EXPECT_EQ(FormatReal(DecForm{s, 3}, kOpenUpper), "infinity") << int(s);
    EXPECT_EQ(FormatReal(DecForm{s, 3}, kOpenLower), "-infinity") << int(s);
  }
}

TEST_F(NumFormat, StringVariableShowsItsConstant) {
  ResetStringTable();
  int i = InternString("abc");
  EXPECT_EQ(FormatReal(DecForm{StrVar, 0}, i), "abc");
  // The index is rounded, so i + 0.4 still finds entry i.
  EXPECT_EQ(FormatReal(DecForm{StrVar, 0}, i + 0.4), "abc");
  // The table was reset and holds few entries, so i + 5 lies past its end.
  EXPECT_EQ(FormatReal(DecForm{StrVar, 0}, i + 5), "??");
  EXPECT_EQ(FormatReal(DecForm{StrVar, 0}, -1), "??");
  // FormatReal treats the open limit as a bad index here; FormatNumber catches it before looking
  // at the style and gives "infinity" even for StrVar.
  EXPECT_EQ(FormatReal(DecForm{StrVar, 0}, kOpenUpper), "??");
}

TEST_F(NumFormat, DecimalCommaAndGrouping) {
  FormatInfo().DoThousandsSeparator = true;
  EXPECT_EQ(FormatReal(DecForm{FixedDecimal, 1}, 1234.5), "1,234.5");
  EXPECT_EQ(FormatReal(DecForm{FloatDecimal, 2}, 1234.5), "1.23E+03");
  SetDecimalCommaCharsets();
  EXPECT_EQ(FormatReal(DecForm{FixedDecimal, 1}, 1234.5), "1.234,5");
  EXPECT_EQ(FormatReal(DecForm{FloatDecimal, 2}, 1234.5), "1,23E+03");
  EXPECT_EQ(FormatNumber(2.5, DecForm{Auto, 3}), "2,5");
  // What is written reads back.
  double v = 0;
  // Under the decimal comma the text is "-9.876.543,21". The reader takes out the dots, each
  // closing a valid group, then turns the comma into a point.
  EXPECT_TRUE(TryParseReal(FormatReal(DecForm{FixedDecimal, 2}, -9876543.21), v));
  EXPECT_DOUBLE_EQ(v, -9876543.21);
}

TEST_F(NumFormat, InsertDigitGrouping) {
  FormatInfo().DoThousandsSeparator = true;
  const char* cases[][2] = {
      {"-1234567", "-1,234,567"}, {"123", "123"},     {"1234.5678", "1,234.5678"},
      {"-123", "-123"},           {"1234E+05", "1,234E+05"}, {"-infinity", "-infinity"},
      {"100000", "100,000"},
  };
  for (auto& c : cases) EXPECT_EQ(InsertDigitGrouping(c[0]), c[1]) << c[0];
  FormatInfo().DoThousandsSeparator = false;
  EXPECT_EQ(InsertDigitGrouping("1234567"), "1234567");
}

TEST_F(NumFormat, FormatNumberSentinels) {
  for (uint8_t s : {FloatDecimal, FixedDecimal, Auto, EngDecimal, TimeForm, StrVar}) {
    EXPECT_EQ(FormatNumber(kOpenUpper, DecForm{s, 3}), "infinity");
    EXPECT_EQ(FormatNumber(kNotSet, DecForm{s, 3}), "infinity");
    EXPECT_EQ(FormatNumber(kOpenLower, DecForm{s, 3}), "-infinity");
  }
  // A number below 1E-306, subnormal or not, is written as the number the
  // calculations use (only the not-defined marker reads otherwise).
  EXPECT_EQ(FormatNumber(1e-310, DecForm{Auto, 3}), "1.000E-310");
  EXPECT_EQ(FormatNumber(-5e-307, DecForm{FloatDecimal, 3}), "-5.000E-307");
  EXPECT_EQ(FormatNumber(1e-310, DecForm{FixedDecimal, 2}), "0.00");
  EXPECT_EQ(FormatNumber(0.0, DecForm{Auto, 3}), "0");
  EXPECT_EQ(FormatNumber(kUndefined, DecForm{Auto, 3}), "not defined");
  EXPECT_EQ(FormatNumber(kUndefined, DecForm{FloatDecimal, 3}), "-1.000E-306");
}

// Digits is 0 throughout because this style takes its precision from AutoSignificantDigits. Fixed
// notation keeps the whole part in full, so 999999 stays as it is despite four digits; only above
// 1E6 does 1000001 become "1.000E+06".
TEST_F(NumFormat, AutoStyleWithFourSignificantDigits) {
  const struct { double x; const char* text; } cases[] = {
      {2.5, "2.5"},           {1234.5678, "1235"},    {0.5, "0.5"},
      {100, "100"},           {999999, "999999"},     {0.001234, "0.001234"},
      {12345678, "1.235E+07"}, {1000000, "1000000"},  {1000001, "1.000E+06"},
      {0.0000015, "0.0000015"}, {1e-7, "1.000E-07"},  {0, "0"},
      {-2.5, "-2.5"},         {-1e-7, "-1.000E-07"},  {1e300, "1.000E+300"},
  };
  for (const auto& c : cases) EXPECT_EQ(FormatNumber(c.x, DecForm{Auto, 0}), c.text) << c.x;
  // One significant digit means zero decimals in the exponential form, so the point goes too.
  AutoSignificantDigits = 1;
  EXPECT_EQ(FormatNumber(12345678, DecForm{Auto, 0}), "1E+07");
}

// Whole numbers take a short way through the automatic style: what it
// writes must be what the general rule (the format AutoDisplayFormat picks,
// trailing zeros and point dropped, the separators applied) writes.
TEST_F(NumFormat, WholeNumbersInAutoStyleFollowTheGeneralRule) {
  // Builds the expected text from the current globals, so it must be called under the same
  // settings as the FormatNumber call it is compared with.
  auto general = [](double x) {
    DecForm f{Auto, 0};
    AutoDisplayFormat(f, AutoSignificantDigits, x);
    std::string s = f.Style == FixedDecimal ? FixedNotation(x, f.Digits) : ScientificNotation(x, f.Digits);
    // Zeros are stripped only after a decimal point; with no decimals the loop would turn "100"
    // into "1".
    if (f.Style == FixedDecimal && f.Digits > 0)
      while (!s.empty() && s.back() == '0') s.pop_back();
    if (!s.empty() && s.back() == '.') s.pop_back();
    // The separator must be swapped before grouping. Under the decimal comma the grouping mark is
    // itself a point, and a later search would hit that mark instead.
    if (const size_t p = s.find('.'); p != std::string::npos) s[p] = DecimalSeparator;
    return InsertDigitGrouping(s);
  };
  std::vector<double> values;
  for (int k = 1; k <= 20000; ++k) values.push_back(k);
  // A step of 997 moves the last digit by 7 each time, so all ten endings turn up without testing
  // every number.
  for (int k = 20001; k < 1000000; k += 997) values.push_back(k);
  for (double x : {99999.0, 100000.0, 999999.0, 1000000.0, 1000001.0, 123456789.0, 0.5, 1.5, 2.0000001})
    values.push_back(x);
  for (bool comma : {false, true}) {
    if (comma) SetDecimalCommaCharsets();
    else SetDecimalPointCharsets();
    for (bool grouping : {false, true}) {
      FormatInfo().DoThousandsSeparator = grouping;
      for (int digits : {1, 2, 4, 7, 10}) {
        AutoSignificantDigits = digits;
        for (double v : values) {
          for (double x : {v, -v}) {
            // ASSERT stops at the first mismatch, since one fault could otherwise print a message
            // for each of some 840,000 comparisons.
            ASSERT_EQ(FormatNumber(x, DecForm{Auto, 0}), general(x))
                << x << " digits " << digits << " grouping " << grouping << " comma " << comma;
          }
        }
      }
    }
  }
}

TEST_F(NumFormat, UngroupedSwitchesGroupingOffForOneCall) {
  FormatInfo().DoThousandsSeparator = true;
  EXPECT_EQ(FormatNumber(20000, DecForm{Auto, 0}), "20,000");
  EXPECT_EQ(FormatNumberUngrouped(20000, DecForm{Auto, 0}), "20000");
  // The option must be on again after the call, as it is shared with all other formatting.
  EXPECT_TRUE(FormatInfo().DoThousandsSeparator);
}

// Unlike the automatic style, large values stay fixed here: 1e9 gets no decimals and no exponent.
// With four digits, 2.5 gets three decimals, one digit being used by the whole part.
TEST_F(NumFormat, ChooseDisplayFormat) {
  const struct { double x; uint8_t style; int digits; } cases[] = {
      {0, FixedDecimal, 2},        {1e-9, FloatDecimal, 3}, {2.5, FixedDecimal, 3},
      {1e9, FixedDecimal, 0},      {5000, FixedDecimal, 0}, {0.001, FixedDecimal, 5},
  };
  for (const auto& c : cases) {
    DecForm f;
    ChooseDisplayFormat(f, 4, c.x);
    EXPECT_EQ(f.Style, c.style) << c.x;
    EXPECT_EQ(f.Digits, c.digits) << c.x;
  }
}

// Kinds 1, 2, 5 and 65 are tried on their limits to separate open from closed ends. "1:30" is read
// as 1 + 30/60 = 1.5 and so lies within 0 to 2.
TEST_F(NumFormat, ReadEditNumberRanges) {
  HeadlessAlertHost alerts;
  InstallAlertHost(&alerts);
  const struct { const char* text; int kind; double lo, hi; bool ok; } cases[] = {
      {"0", 1, 0, 0, false},   {"0.001", 1, 0, 0, true}, {"0", 2, 0, 0, true},
      {"0", 65, 0, 1, true},   {"1", 65, 0, 1, false},   {"1", 3, 0, 1, true},
      {"1", 5, 0, 1, false},   {"5", 4, 0, 4, false},    {"-7", 0, 0, 0, true},
      {"-7", 99, 0, 0, true},  {"2", -1, 0, 9, false},   {"", 0, 0, 0, false},
      {"abc", 0, 0, 0, false}, {"1:30", 6, 0, 2, true},
  };
  for (const auto& c : cases) {
    double v = -1;
    // Both results start out wrong on purpose, so a call that leaves either one unset fails the
    // test.
    bool ok = !c.ok;
    ReadEditNumber(c.text, v, ok, c.kind, c.lo, c.hi);
    EXPECT_EQ(ok, c.ok) << c.text << " kind " << c.kind;
    if (!ok) {
      // A number that reads well but is out of range must also come back as 0, such as "5" against
      // an upper limit of 4.
      EXPECT_EQ(v, 0) << c.text;
    }
  }
  // The host is a local object, so it is uninstalled before it goes out of scope. The checks above
  // use EXPECT, which does not return early and skip this.
  InstallAlertHost(nullptr);
}

}  // namespace
}  // namespace zor
