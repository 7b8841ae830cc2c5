/*
 * Exercises the unit parser, the conversions built on it and the text helpers. The unit library is
 * loaded once for the suite; error state, search direction and decimal separator are globals
 * shared by the calls, so they are reset around each test. Most tests run a table of cases and
 * clear the error before each one, since a conversion does nothing while an error is set. The last
 * test feeds pseudo-random texts through the parser and the conversion.
 */
#include "units/unitexpr.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <utility>

#include "core/charsets.h"
#include "core/errors.h"
#include "core/host.h"

namespace zor {
namespace {

class UnitExprTest : public ::testing::Test {
 protected:
  // The library is read once and shared by all tests, so a test must not alter it; SetUp restores
  // only the error, direction and separator.
  static void SetUpTestSuite() { ReadUnitsFile(ZOR_SOURCE_DATA_DIR); }
  void SetUp() override {
    ClearError();
    UnitSearchFromEnd = false;
    SetDecimalPointCharsets();
  }
  // Resets again so that a test that ends under the decimal comma or with an error set does not
  // pass that on to tests outside this fixture.
  void TearDown() override {
    ClearError();
    UnitSearchFromEnd = false;
    SetDecimalPointCharsets();
  }
};

// Arguments follow the slot order length, mass, time, temperature, angle; the other four slots are
// zero. Dims(2, 0, -2, -1) is thus L^2/T^2 per temperature, as for kJ/kg-K.
UnitDims Dims(double L, double M, double T, double D = 0, double A = 0) {
  return UnitDims{L, M, T, D, A, 0, 0, 0, 0};
}

// Conversions checked against the factors of NIST SP 811.
TEST_F(UnitExprTest, ConversionFactorsAgreeWithNist) {
  struct Case {
    const char* from;
    const char* to;
    double factor;
    double tol;
  } cases[] = {
      {"ft", "m", 0.3048, 1e-12},
      {"psia", "kPa", 6.894757293168361, 1e-12},
      {"m^2", "ft^2", 10.7639104, 1e-6},
      {"Btu/lbm-R", "kJ/kg-K", 4.1868, 1e-12},
      {"ton", "kW", 3.5168528420666667, 1e-12},
      {"kJ/kg", "Btu/lbm", 1 / 2.326, 1e-6},
      {"gal", "m^3", 0.003785411784, 1e-12},
      {"hp", "W", 745.69987158227022, 1e-12},
      {"lbf", "N", 4.4482216152605, 1e-12},
      {"atm", "psia", 14.69595, 1e-5},
      {"mph", "km/hr", 1.609344, 1e-9},
      {"cP", "lbm/ft-s", 0.000671969, 1e-9},
      {"W/m^2-K", "Btu/hr-ft^2-R", 0.1761102, 1e-6},
      {"rpm", "rps", 1.0 / 60, 1e-12},
      {"kgmole", "lbmol", 1 / 0.45359237, 1e-12},
      {"deg", "rad", 0.017453292519943295, 1e-15},
      {"rad", "-", 1, 0},
      {"[kPa]", "Pa", 1000, 0},
      {"", "", 1, 0},
  };
  for (const auto& c : cases) {
    double f = 0;
    std::string text;
    // Without this, one failed case would turn each later conversion into a no-op and make the
    // whole rest of the table fail.
    ClearError();
    ConversionFactor(c.from, c.to, f, text);
    EXPECT_EQ(ErrorState, 0) << c.from << " -> " << c.to;
    // The tolerance is relative for factors above 1 and absolute below: m^2 to ft^2 allows 1e-6 *
    // 10.76, while cP to lbm/ft-s allows 1e-9 as it stands. A tolerance of 0 demands the exact
    // value.
    EXPECT_NEAR(f, c.factor, c.tol * std::max(1.0, std::fabs(c.factor))) << c.from << " -> " << c.to;
  }
}

TEST_F(UnitExprTest, FactorTexts) {
  double f = 0;
  std::string text;
  ConversionFactor("Btu/lbm-R", "kJ/kg-K", f, text);
  EXPECT_EQ(text, "4.1868");
  ConversionFactor("ft", "m", f, text);
  EXPECT_EQ(text, "0.3048");
  ConversionFactor("km", "m", f, text);
  EXPECT_EQ(text, "1000");
  ConversionFactor("", "", f, text);
  EXPECT_EQ(text, "1");
  // FactorText is called directly here: 3.516852 stays plain, while 1e7 and 2.5e-5 lie outside the
  // plain range and take the E form with a two-digit exponent and no plus sign.
  EXPECT_EQ(FactorText(3.516852), "3.516852");
  EXPECT_EQ(FactorText(1e7), "1E07");
  EXPECT_EQ(FactorText(2.5e-5), "2.5E-05");
}

TEST_F(UnitExprTest, ParsedFactorsAndDimensions) {
  // Units after the '/' stay in the denominator across '-' and '*', so K gets -1 in kJ/kg-K. A
  // negative exponent there flips back: W is (2, 1, -3), and dividing by m^-2 raises L to 4. A
  // number after the hyphen is an exponent, so m-2 equals m^-2.
  struct Case {
    const char* text;
    double factor;
    UnitDims dims;
  } cases[] = {
      {"kJ/kg-K", 1000, Dims(2, 0, -2, -1)},
      {"kJ/kg*K", 1000, Dims(2, 0, -2, -1)},
      {"kJ\xC2\xB7kg", 1000, Dims(2, 2, -2)},
      {"kJ-kg", 1000, Dims(2, 2, -2)},
      {"W/m2-K", 1, Dims(0, 1, -3, -1)},
      {"lbm*(ft/s)^2", 0.45359237 * 0.3048 * 0.3048, Dims(2, 1, -2)},
      {"(ft/s)/(ft3/lbm)", 0.45359237 / (0.3048 * 0.3048), Dims(-2, 1, -1)},
      {"m^(1/2)", 1, Dims(0.5, 0, 0)},
      {"m^(-1/2)", 1, Dims(-0.5, 0, 0)},
      {"1/s", 1, Dims(0, 0, -1)},
      {"W/m^-2", 1, Dims(4, 1, -3)},
      {"m^-2", 1, Dims(-2, 0, 0)},
      {"m-2", 1, Dims(-2, 0, 0)},
      {"1/s^-2", 1, Dims(0, 0, 2)},
      {"((kg-m))/s", 1, Dims(1, 1, -1)},
      {"W/(m-K)", 1, Dims(1, 1, -3, -1)},
      {"in.H2O", 249.08891, Dims(-1, 1, -2)},
      {"mmH2O/ft", 9.80665 / 0.3048, Dims(-2, 1, -2)},
      {"kg\\a comment\\{note}", 1, Dims(0, 1, 0)},
      {"hours", 3600, Dims(0, 0, 1)},
      {"dim", 1, Dims(0, 0, 0)},
  };
  for (const auto& c : cases) {
    ClearError();
    UnitDims d;
    double f = ParseUnitExpression(c.text, d);
    EXPECT_EQ(ErrorState, 0) << c.text;
    EXPECT_NEAR(f, c.factor, 1e-12 * c.factor) << c.text;
    for (int k = 0; k < kUnitDims; ++k) EXPECT_NEAR(d[k], c.dims[k], 1e-12) << c.text << " slot " << k;
  }
}

TEST_F(UnitExprTest, ParseErrors) {
  struct Case {
    const char* text;
    int error;
  } cases[] = {
      {"ft/s/lbm", kMsgOneSlashPerTerm}, {"(m/s)^(1/2)", 345},
      {"2/s", kMsgBadUnitSpec},          {"m^1.2.3", kMsgIllegalCharacter},
      {"kJ kg", kMsgUnknownUnit},        {"((kg)", kMsgImproperParens},
      {"(kg/(m-s))", kMsgNestedParens},  {"kg/(m/(s))", kMsgNestedParens},
      {"m^(x)", kMsgSyntax},        {"m^(1/2", kMsgImproperParens},
      {"kg)", kMsgImproperParens},
  };
  for (const auto& c : cases) {
    ClearError();
    UnitDims d;
    ParseUnitExpression(c.text, d);
    EXPECT_EQ(ErrorState, c.error) << c.text;
  }
  ClearError();
  UnitDims d;
  ParseUnitExpression("m^1.2.3", d);
  EXPECT_EQ(Placeholder[1], ".");
  // An unknown unit is named as written: the name itself when the text holds
  // it, else the whole text.
  const std::pair<const char*, const char*> unknown[] = {
      {"kJ kg", "kJ kg"}, {"bar(g)", "bar(g)"}, {"kJ/kgX", "kgX"}, {"Furlongx-s", "Furlongx"}};
  for (const auto& [text, named] : unknown) {
    ClearError();
    ParseUnitExpression(text, d);
    EXPECT_EQ(ErrorState, kMsgUnknownUnit) << text;
    EXPECT_EQ(Placeholder[1], named) << text;
    // rfind with position 0 can match only at the start, so this checks that the message begins
    // with the unit's name.
    EXPECT_EQ(StoredMessageText.rfind(std::string(named) + " is not a recognized unit.", 0), 0u) << text;
  }
}

TEST_F(UnitExprTest, ParenthesisedExponentsUnderTheDecimalComma) {
  // The comma is now the decimal sign, so 0,5 must read as one number; 1/2 must still give 0.5.
  SetDecimalCommaCharsets();
  for (const char* t : {"m^(1/2)", "m^(0,5)", "m^0,5", "(m)^0,5"}) {
    ClearError();
    UnitDims d;
    ParseUnitExpression(t, d);
    EXPECT_EQ(ErrorState, 0) << t;
    EXPECT_NEAR(d[kDimL], 0.5, 1e-12) << t;
  }
}

// A failed or turned-round conversion reads its own texts a second time from
// the other end of the list, and leaves the direction as it found it.
TEST_F(UnitExprTest, DimensionMismatchRetriesFromTheOtherEndForThisConversionOnly) {
  double f = 0;
  std::string text;
  ConversionFactor("m", "kg", f, text);
  EXPECT_EQ(ErrorState, kMsgInconsistentUnits);
  EXPECT_EQ(f, 1.0);
  EXPECT_EQ(text, "1");
  EXPECT_EQ(Placeholder[2], "(L)");
  EXPECT_EQ(Placeholder[4], "(M)");
  EXPECT_EQ(MessageHelpContext, kConversionHelpContext);
  EXPECT_FALSE(UnitSearchFromEnd);

  ClearError();
  // Read from the front, ton is a mass of 907.18474 kg and does not match kW. The second reading,
  // from the other end, finds the ton of refrigeration, 3.5168 kW.
  ConversionFactor("ton", "kW", f, text);
  EXPECT_EQ(ErrorState, 0);
  EXPECT_DOUBLE_EQ(f, 3.5168528420666667);
  EXPECT_EQ(text, "3.51685284");
  EXPECT_FALSE(UnitSearchFromEnd);  // set back: the next text reads the mass ton again
  UnitDims d;
  EXPECT_DOUBLE_EQ(ParseUnitExpression("ton", d), 907.18474);
  // Case is kept through the conversion: H is the henry, h the hour.
  ConversionFactor("H", "henry", f, text);
  EXPECT_EQ(ErrorState, 0);
  EXPECT_DOUBLE_EQ(f, 1.0);
  EXPECT_DOUBLE_EQ(ConvertValue("h", "s", 2), 7200);
  EXPECT_DOUBLE_EQ(ConvertValue("mH", "H", 2), 0.002);

  ClearError();
  // 7 is a sentinel. It must survive both the unmatched quote and the following call, which
  // returns at once because the error is still set.
  f = 7;
  ConversionFactor("'kPa", "Pa", f, text);
  EXPECT_EQ(ErrorState, kMsgUnmatchedQuote);
  // An error already set: nothing is done.
  ConversionFactor("ft", "m", f, text);
  EXPECT_EQ(f, 7);
}

TEST_F(UnitExprTest, ConvertValueWithTemperatureScales) {
  // Offsets apply only between single-letter scales, with brackets and lower case accepted: 32 F
  // gives 273.15 K, but 9 DELTAF gives 5 K by the factor 5/9 alone. The degree-sign literal is
  // split before F because F is a hex digit and would otherwise extend the \xB0 escape.
  struct Case {
    const char* from;
    const char* to;
    double x, y;
  } cases[] = {
      {"C", "K", 25, 298.15},   {"F", "K", 32, 273.15},  {"C", "F", 100, 212},
      {"\xC2\xB0" "F", "K", 32, 273.15}, {"C", "C", 37, 37}, {"K", "R", 100, 180},
      {"R", "F", 459.67, 0},    {"F", "C", 212, 100},    {"K", "C", 0, -273.15},
      {"R", "C", 491.67, 0},    {"C", "R", 0, 491.67},   {"K", "F", 373.15, 212},
      {"[c]", "k", 0, 273.15},  {"h", "s", 2, 7200},     {"DELTAF", "K", 9, 5},
      {"psia", "kPa", 1, 6.8947572931683613},
  };
  for (const auto& c : cases) {
    ClearError();
    EXPECT_NEAR(ConvertValue(c.from, c.to, c.x), c.y, 1e-7) << c.from << " -> " << c.to;
    EXPECT_EQ(ErrorState, 0);
  }
  EXPECT_EQ(ConvertValue("K", "", 5), 0.0);
  EXPECT_EQ(ErrorState, 0);
  EXPECT_EQ(ConvertValue("", "K", 5), 0.0);
  EXPECT_EQ(ErrorState, kMsgStoredText);
  ClearError();
  // A mismatch leaves the factor at 1, so the value comes back unchanged with the error set; an
  // unknown unit gives 0 instead. Callers must therefore test the error state, not the number.
  EXPECT_EQ(ConvertValue("m", "kg", 5), 5.0);
  EXPECT_EQ(ErrorState, kMsgInconsistentUnits);
  ClearError();
  EXPECT_EQ(ConvertValue("xyzzy", "kg", 5), 0.0);
  EXPECT_EQ(ErrorState, kMsgUnknownUnit);
}

TEST_F(UnitExprTest, DimensionTexts) {
  EXPECT_EQ(UnitDimensionText(Dims(-1, 1, -2)), "(M/L-T^2)");
  EXPECT_EQ(UnitDimensionText(Dims(2, 1, -2)), "(L^2-M/T^2)");
  EXPECT_EQ(UnitDimensionText(Dims(0, 0, -1)), "(/T)");
  EXPECT_EQ(UnitDimensionText(UnitDims{}), "()");
  // Exponents are shown as whole numbers, halves going to the even neighbour: 2.5 and 1.5 both
  // print as 2. An exponent of 0.5 still shows its symbol, without a number.
  EXPECT_EQ(UnitDimensionText(Dims(2.5, 0, 0)), "(L^2)");
  EXPECT_EQ(UnitDimensionText(Dims(1.5, 0, 0)), "(L^2)");
  EXPECT_EQ(UnitDimensionText(Dims(0.5, 0, 0)), "(L)");
  EXPECT_EQ(UnitDimensionText(Dims(0, 0, -0.5)), "(/T)");
}

TEST_F(UnitExprTest, TextHelpers) {
  EXPECT_EQ(RemoveRedundantParens("((kg-m))/s"), "(kg-m)/s");
  // The outer pair encloses the whole text, yet it stays because it holds another pair; only
  // directly doubled parentheses collapse.
  EXPECT_EQ(RemoveRedundantParens("(kg/(m-s))"), "(kg/(m-s))");
  EXPECT_EQ(RemoveRedundantParens("((m)^2)"), "((m)^2)");
  EXPECT_EQ(StarToHyphen("*kg*m*"), "*kg-m*");
  EXPECT_EQ(StarToHyphen("(a)*(b)"), "(a)*(b)");
  // Slashes count per parenthesis level and term: the first text has one in each group and one
  // between them, which is allowed, whereas kg/m/s has two at the same level.
  CheckOneSlashPerTerm("(kg/m)/(s/K)");
  CheckOneSlashPerTerm("kg/(m/s)");
  EXPECT_EQ(ErrorState, 0);
  CheckOneSlashPerTerm("kg/m/s");
  EXPECT_EQ(ErrorState, kMsgOneSlashPerTerm);
}

}  // namespace
}  // namespace zor

namespace zor {
namespace {

// Arbitrary texts end with a factor or an error, never a crash or a hang.
TEST_F(UnitExprTest, ArbitraryTextsAreSafe) {
  // Holds the parser's special characters, the byte 0xC0 (192) that marks negative exponents, and
  // the two UTF-8 bytes of the middle dot. Bytes are drawn singly, so broken sequences occur too.
  const std::string alphabet = "mkgsKCF()^/-*.12 \\{}'[]\xC0\xC2\xB7";
  uint32_t seed = 99;
  auto next = [&]() {
    // Unsigned arithmetic wraps modulo 2^32, and the fixed seed repeats the same texts on every
    // run, so a failure can be reproduced. The shift drops the low bits, which vary least in such
    // a generator.
    seed = seed * 1664525u + 1013904223u;
    return seed >> 8;
  };
  for (int round = 0; round < 20000; ++round) {
    std::string t;
    int len = static_cast<int>(next() % 16);
    for (int i = 0; i < len; ++i) t.push_back(alphabet[next() % alphabet.size()]);
    ClearError();
    UnitDims d;
    double f = ParseUnitExpression(t, d);
    EXPECT_FALSE(std::isnan(f)) << t;
    // Clears any parse error first; otherwise the conversion would return at once and go untested
    // for that text.
    ClearError();
    double c = 0;
    std::string ct;
    ConversionFactor(t, "m", c, ct);
  }
  ClearError();
}

}  // namespace
}  // namespace zor
