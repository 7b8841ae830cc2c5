/*
 * Each test picks a unit system, converts numbers and compares them with known results or with the
 * value that comes back from the reverse conversion. The conversions take no unit system as an
 * argument but read the global one, so Use has to come before the calls it is meant to affect. The
 * fixture saves that global state before each test and restores it afterwards, which lets a test
 * switch systems as often as it likes.
 */
#include "core/unitconv.h"

#include <gtest/gtest.h>

#include "core/errors.h"
#include "core/options.h"

namespace zor {
namespace {

class UnitConvTest : public ::testing::Test {
 protected:
  void SetUp() override {
    saved_ = UnitInfo();
    UnitInfo() = UnitInfoRec{};
    PropertyConversionOn = true;
    ClearError();
  }
  void TearDown() override {
    UnitInfo() = saved_;
    PropertyConversionOn = true;
    ClearError();
  }
  // Omitted arguments go back to kJ and mass, so a Joule or Molar choice from an earlier call does
  // not carry over. Trig is set to degrees each time: a test that wants radians must set it after
  // this call.
  void Use(UnitType u, TUnitType t, PUnitType p, EnergyType e = EnergyType::kJoule,
           SpecificType s = SpecificType::Mass) {
    UnitInfo().Units = u;
    UnitInfo().TUnits = t;
    UnitInfo().PUnits = p;
    UnitInfo().EUnits = e;
    UnitInfo().Specific = s;
    UnitInfo().Trig = TrigType::Degrees;
  }
  UnitInfoRec saved_;
};

TEST_F(UnitConvTest, SwitchedOffLeavesValues) {
  // TearDown turns the switch on again, so it cannot leak into the next test.
  PropertyConversionOn = false;
  EXPECT_EQ(ToSI(1, 25.0), 25.0);
  EXPECT_EQ(FromSI(2, 25.0), 25.0);
}

TEST_F(UnitConvTest, KnownConversions) {
  Use(UnitType::SI, TUnitType::CF, PUnitType::kP);
  EXPECT_DOUBLE_EQ(ToSI(1, 25), 298.15);
  EXPECT_DOUBLE_EQ(ToSI(12, 25), 298.15);
  EXPECT_DOUBLE_EQ(FromSI(1, 298.15), 25);
  Use(UnitType::SI, TUnitType::KR, PUnitType::baratm);
  EXPECT_DOUBLE_EQ(ToSI(1, 300), 300);
  // With SI units baratm means bar, and 1 bar is 100 kPa.
  EXPECT_DOUBLE_EQ(ToSI(2, 1), 100);
  Use(UnitType::Eng, TUnitType::CF, PUnitType::kP);
  // With English units the same kP setting means psia, hence the factor in kPa per psi.
  EXPECT_DOUBLE_EQ(ToSI(2, 14.696), 14.696 * 6.894758);
  EXPECT_NEAR(ToSI(1, 32), 273.15, 1e-12);
  EXPECT_DOUBLE_EQ(ToSI(3, 1), 2.326);
  EXPECT_DOUBLE_EQ(ToSI(5, 1), 4.18689);
  Use(UnitType::SI, TUnitType::CF, PUnitType::kP, EnergyType::Joule);
  // 1000 J/kg is 1 kJ/kg. Code 8 does not follow the energy setting: its 5 stays 5 although Joule
  // is chosen.
  EXPECT_DOUBLE_EQ(ToSI(3, 1000), 1);
  EXPECT_DOUBLE_EQ(FromSI(8, 5), 5);
  // One-way conversions of the older correlations in English units.
  Use(UnitType::Eng, TUnitType::CF, PUnitType::kP);
  // Viscosity is scaled on the way out of SI only; the next check shows that ToSI leaves the 7
  // alone.
  EXPECT_DOUBLE_EQ(FromSI(9, 1), 2419.1);
  EXPECT_EQ(ToSI(9, 7), 7);
  EXPECT_DOUBLE_EQ(FromSI(10, 1), 0.57782);
  EXPECT_DOUBLE_EQ(FromSI(8, 4.18689), 1);
  // Codes without a conversion.
  for (int c : {0, 7, 13, 14, 17, 19, 20, 25, 102}) EXPECT_EQ(ToSI(c, 3.5), 3.5) << c;
}

// Every invertible code round-trips in every unit system.
TEST_F(UnitConvTest, RoundTripsInEverySystem) {
  // Code 9 is not in the list because its English conversion works in one direction only and could
  // not return the starting value.
  const int codes[] = {1, 2, 3, 4, 5, 6, 11, 12, 15, 16, 18, 21, 22, 23, 24};
  for (UnitType u : {UnitType::SI, UnitType::Eng})
    for (TUnitType t : {TUnitType::CF, TUnitType::KR})
      for (PUnitType p : {PUnitType::kP, PUnitType::baratm, PUnitType::Pa, PUnitType::MPa})
        for (EnergyType e : {EnergyType::Joule, EnergyType::kJoule}) {
          Use(u, t, p, e);
          for (int c : codes) {
            for (double v : {-40.0, 0.5, 123.456}) {
              // The tolerance grows with the value, about 1.2e-10 for 123.456, and the added 1
              // keeps it from shrinking towards zero for small values.
              EXPECT_NEAR(FromSI(c, ToSI(c, v)), v, 1e-12 * (1 + std::fabs(v)))
                  << "code " << c << " system " << UnitSystemCaption();
            }
          }
        }
}

TEST_F(UnitConvTest, EnglishCorrelations) {
  Use(UnitType::SI, TUnitType::CF, PUnitType::kP);
  // -300 C is -26.85 K, below absolute zero, which must raise the temperature error.
  double v = -300;
  ConvertToEnglish(1, v, 0);
  EXPECT_EQ(ErrorState, kMsgNegativeTemperature);
  // Cleared so that the pressure check below sees only its own error.
  ClearError();
  v = -1;
  ConvertToEnglish(2, v, 0);
  EXPECT_EQ(ErrorState, kMsgNegativePressure);
  EXPECT_DOUBLE_EQ(v, -0.145084);  // stored all the same
  ClearError();
  // The correlations worked in psia take SI pressures by 0.145084 psia per
  // kPa (not 1/6.894758) in every SI pressure unit, and give them back by
  // the same factor: a pressure taken to psia and back is the same pressure.
  struct PCase { PUnitType p; double psiaPerUnit; } const pcases[] = {
      {PUnitType::kP, 0.145084}, {PUnitType::Pa, 0.000145084}, {PUnitType::baratm, 14.5084},
      {PUnitType::MPa, 145.084}};
  for (const PCase& pc : pcases) {
    Use(UnitType::SI, TUnitType::KR, pc.p);
    double a = 700;
    ConvertToEnglish(2, a, 0);
    // In kPa, for example, 700 becomes 700 * 0.145084 = 101.5588 psia.
    EXPECT_DOUBLE_EQ(a, 700 * pc.psiaPerUnit);
    ConvertFromEnglish(2, a, 0);
    EXPECT_NEAR(a, 700, 1e-12 * 700);
  }
  Use(UnitType::SI, TUnitType::CF, PUnitType::kP);

  v = 100;
  ConvertToEnglish(1, v, 0);
  // 100 C is 212 F, and 212 + 459.67 gives 671.67 R.
  EXPECT_DOUBLE_EQ(v, 671.67);
  ConvertFromEnglish(1, v, 0);
  EXPECT_NEAR(v, 100, 1e-12);
  v = 100;
  ConvertToEnglish(-1, v, 0);
  EXPECT_DOUBLE_EQ(v, 212);
  ConvertFromEnglish(-1, v, 0);
  EXPECT_NEAR(v, 100, 1e-12);

  // Molar SI in J: energy per kmol to Btu/lb and back.
  Use(UnitType::SI, TUnitType::KR, PUnitType::MPa, EnergyType::Joule, SpecificType::Molar);
  for (int c : {2, 3, 4, 5, 6, 18}) {
    v = 50;
    ConvertToEnglish(c, v, 18.015);
    ConvertFromEnglish(c, v, 18.015);
    EXPECT_NEAR(v, 50, 1e-10) << c;
  }
  // 18015 J/kmol divided by 18.015 kg/kmol is 1000 J/kg, or 1 kJ/kg, which is 0.42992 Btu/lb.
  v = 1000 * 18.015;
  ConvertToEnglish(3, v, 18.015);
  EXPECT_DOUBLE_EQ(v, 0.42992);
  // The error was last cleared after the negative pressure, so zero here shows that no conversion
  // since then raised one.
  EXPECT_EQ(ErrorState, 0);
}

TEST_F(UnitConvTest, UnitsTextsAndCaption) {
  Use(UnitType::SI, TUnitType::CF, PUnitType::kP);
  EXPECT_EQ(PropertyUnitsText(20), "");
  EXPECT_EQ(PropertyUnitsText(19), "degrees");
  EXPECT_EQ(PropertyUnitsText(5), "kJ/kg-K");
  EXPECT_EQ(UnitSystemCaption(), "SI C kPa kJ mass deg");
  Use(UnitType::SI, TUnitType::KR, PUnitType::MPa, EnergyType::Joule, SpecificType::Molar);
  UnitInfo().Trig = TrigType::Radians;
  EXPECT_EQ(PropertyUnitsText(3), "J/kmol");
  EXPECT_EQ(PropertyUnitsText(15), "kmol/m^3");
  EXPECT_EQ(PropertyUnitsText(19), "radians");
  EXPECT_EQ(UnitSystemCaption(), "SI K MPa J molar rad");
  // With English units the MPa setting selects atm, and the caption leaves out the energy unit.
  Use(UnitType::Eng, TUnitType::CF, PUnitType::MPa);
  EXPECT_EQ(PropertyUnitsText(2), "atm");
  EXPECT_EQ(PropertyUnitsText(6), "ft^3/lb_m");
  EXPECT_EQ(UnitSystemCaption(), "Eng F atm mass deg");
  // The label and the factor agree: atm.
  EXPECT_DOUBLE_EQ(ToSI(2, 1), 101.325);
  Use(UnitType::Eng, TUnitType::KR, PUnitType::kP);
  EXPECT_EQ(PropertyUnitsText(2), "psia");
  EXPECT_EQ(PropertyUnitsText(1), "R");
  EXPECT_EQ(UnitSystemCaption(), "Eng R psia mass deg");
}

}  // namespace
}  // namespace zor
