#include "units/unitalgebra.h"

#include <gtest/gtest.h>

#include "core/errors.h"
#include "core/options.h"
#include "units/unitexpr.h"

namespace zor {
namespace {

class UnitAlgebraTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { ReadUnitsFile(ZOR_SOURCE_DATA_DIR); }
  void SetUp() override { ClearError(); }
  void TearDown() override { ClearError(); }
};

TEST_F(UnitAlgebraTest, CombinationRules) {
  UnitValue m{1, {1, 0, 0, 0, 0, 0, 0, 0, 0}};
  UnitValue ft{0.3048, {1, 0, 0, 0, 0, 0, 0, 0, 0}};
  UnitValue s{1, {0, 0, 1, 0, 0, 0, 0, 0, 0}};
  EXPECT_TRUE(SameDimensionsExceptAngle(m.dims, ft.dims));
  EXPECT_NE(m.factor, ft.factor);
  UnitValue v = UnitQuotient(ft, s);
  EXPECT_DOUBLE_EQ(v.factor, 0.3048);
  EXPECT_EQ(v.dims[kDimT], -1);
  UnitValue a = UnitPower(ft, 2);
  EXPECT_DOUBLE_EQ(a.factor, 0.3048 * 0.3048);
  EXPECT_EQ(a.dims[kDimL], 2);
  EXPECT_DOUBLE_EQ(UnitSqrt(a).factor, 0.3048);
  UnitValue z = UnitPower(ft, 0);
  EXPECT_EQ(z.factor, 1);
  EXPECT_TRUE(IsDimensionless(z.dims));
  UnitValue zeroDiv = UnitQuotient(ft, UnitValue{0, {}});
  EXPECT_DOUBLE_EQ(zeroDiv.factor, 0.3048);
  // rad and deg against a pure number: the angle slot is ignored.
  UnitDims rad{0, 0, 0, 0, 1, 0, 0, 0, 0};
  EXPECT_TRUE(SameDimensionsExceptAngle(rad, UnitDims{}));
  UnitDims dt{0, 0, 0, 1, 0, 0, 0, 0, 0};
  EXPECT_TRUE(IsTemperatureDifferencePair(dt, dt));
  EXPECT_FALSE(IsTemperatureDifferencePair(dt, m.dims));
  EXPECT_FALSE(IsTemperatureDifferencePair(UnitDims{}, UnitDims{}));
}

TEST_F(UnitAlgebraTest, TextOperations) {
  EXPECT_EQ(ParenthesizeUnitText("(m/s)"), "(m/s)");
  EXPECT_EQ(ParenthesizeUnitText("(m)/(s)"), "((m)/(s))");
  EXPECT_EQ(ParenthesizeUnitText("-m"), "(-m)");
  EXPECT_EQ(ParenthesizeUnitText("m^2"), "(m^2)");
  EXPECT_EQ(ParenthesizeUnitText("kJ"), "kJ");
  EXPECT_EQ(ParenthesizeSum("a+b"), "(a+b)");
  EXPECT_EQ(ParenthesizeSum("ab"), "ab");
  EXPECT_EQ(UnitTextOrDim(""), "dim");
  EXPECT_EQ(SpaceMultiplySigns("a*b"), "a * b");
  EXPECT_EQ(StripDimFactor("dim*kJ*Dim"), "KJ");
  EXPECT_TRUE(IsStringTerm("u$"));
  EXPECT_TRUE(IsStringTerm("u$[2]"));
  EXPECT_FALSE(IsStringTerm("u"));
  EXPECT_EQ(TemperatureScaleLetter("kJ/kg-K"), 'K');
  EXPECT_EQ(TemperatureScaleLetter("\xC2\xB0" "C"), 'C');
  EXPECT_EQ(TemperatureScaleLetter("CAL"), ' ');
  EXPECT_EQ(TemperatureScaleLetter("F"), 'F');
  EXPECT_TRUE(IsStandaloneLetter("KJ/KG-K", 6));
  EXPECT_FALSE(IsStandaloneLetter("KJ/KG-K", 0));
}

TEST_F(UnitAlgebraTest, CanonicalTexts) {
  struct Case {
    const char* in;
    const char* out;
  } cases[] = {
      {"kJ/kg-K", "kJ/kg-K"}, {"(m/s)^2", "m^2/s^2"}, {"m-m/s", "m^2/s"},
      {"m/m", "-"},           {"dim-kg", "kg"},       {"1/s", "1/s"},
      {"W/(m-K)", "W/m-K"},   {"kg*m^2", "kg-m^2"},   {"(kg)/(m)^3", "kg/m^3"},
  };
  for (const auto& c : cases) {
    ClearError();
    EXPECT_EQ(CanonicalUnitText(c.in), c.out) << c.in;
    EXPECT_EQ(ErrorState, 0) << c.in;
  }
  EXPECT_EQ(FormatUnitTerms({}), "-");
}

TEST_F(UnitAlgebraTest, SimplifiedTextsNameTheOneUnitOfTheSameDimensionsAndFactor) {
  struct Case {
    const char* in;
    const char* out;
  } cases[] = {
      {"m^3-kPa/kg", "kJ/kg"},  // numerator: kPa times m^3 is kJ
      {"kg-m/s^2", "N"},        // the whole text
      {"N-m/s", "W"},           {"kPa-m^2", "kN"},       {"kJ/s", "kW"},
      {"kg/m-s-K", "kg/m-s-K"},                          // no one unit for a part
      {"kJ/kg-K", "kJ/kg-K"},   {"m^2/s^2", "m^2/s^2"},  {"kJ", "kJ"}, {"-", "-"},
      {"m^3-Pa/kg-h", "J/kg-h"},  // factor 1 in the numerator
      {"ft-lbf/kg", "ft-lbf/kg"},  // no unit of the file has that factor
      {"nonsense-m", "nonsense-m"},
  };
  for (const auto& c : cases) {
    ClearError();
    EXPECT_EQ(SimplifiedUnitText(c.in), c.out) << c.in;
    EXPECT_EQ(ErrorState, 0) << c.in;
  }
  // The error state found is kept.
  SetError(kMsgCancelled);
  EXPECT_EQ(SimplifiedUnitText("kg-m/s^2"), "N");
  EXPECT_EQ(ErrorState, kMsgCancelled);
  ClearError();
}

// Products of units as automatic units meet them: units that cancel to a
// pure number of 1 go, and a text is written in the unit system's units when
// that takes fewer units. The number in the units never changes: the text
// offered has the very factor and dimensions of the one given.
TEST_F(UnitAlgebraTest, SimplifiedTextsStandForTheSameQuantity) {
  struct Case {
    const char* in;
    const char* out;
  } cases[] = {
      {"kW-kg/kJ", "kg/s"},                // heat rate over an enthalpy change
      {"lbm-Btu/hr-lb_m", "Btuh"},         // two names of one unit cancel; Btuh is Btu/hr exactly
      {"psi-in^2-N/mm-lbf", "N/mm"},       // psi-in^2 is lbf
      {"N-s/kg", "m/s"},                   // an impulse per mass
      {"kW-kg/kJ-C", "kg/s-C"},            // the text's own temperature unit stays
      {"kW-h/kJ", "kWh/kJ"},               // 3600 times a pure number: only named
      {"kJ/kg-K", "kJ/kg-K"},              // the system's units would need a factor
      {"W/m^2-K", "W/m^2-K"},              // kg/s^3-K: no fewer units
      {"ft-lbf/lbm", "ft-lbf/lbm"},        // no unit system writes it without a factor
  };
  for (const auto& c : cases) {
    ClearError();
    const std::string out = SimplifiedUnitText(c.in);
    EXPECT_EQ(out, c.out) << c.in;
    UnitDims din, dout;
    const double fin = ParseUnitExpression(c.in, din);
    const double fout = ParseUnitExpression(out, dout);
    EXPECT_EQ(ErrorState, 0) << c.in;
    EXPECT_NEAR(fout / fin, 1.0, 1e-9) << c.in;
    for (int k = 0; k < kUnitDims; ++k) EXPECT_NEAR(dout[k], din[k], 1e-9) << c.in << " " << k;
  }
  // English units: the text's own units first, and never a factor.
  UnitInfo().Units = UnitType::Eng;
  EXPECT_EQ(SimplifiedUnitText("Btu-lbm/hr-Btu"), "lbm/hr");
  EXPECT_EQ(SimplifiedUnitText("hp-lbm/Btu"), "hp-lbm/Btu");
  UnitInfo().Units = UnitType::SI;
}

TEST_F(UnitAlgebraTest, FormatsAndFindsTerms) {
  EXPECT_EQ(FormatUnitTerms({{"s", -1}}), "1/s");
  UnitTermList l;
  AddUnitTerm(l, "m", 1);
  AddUnitTerm(l, "M", 2);
  ASSERT_EQ(l.size(), 1u);
  EXPECT_EQ(l[0].exponent, 3);
  EXPECT_EQ(FindUnitTerm(l, "M"), 0);
}

}  // namespace
}  // namespace zor
