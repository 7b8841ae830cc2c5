#include "properties/framework/idealgas.h"

#include <gtest/gtest.h>

#include <cmath>

#include "core/errors.h"
#include "core/handles.h"
#include "core/host.h"
#include "core/model.h"
#include "core/options.h"
#include "core/substances.h"
#include "core/unitconv.h"
#include "equations/compile_state.h"
#include "properties/framework/factory.h"
#include "properties/framework/idealgas_plots.h"

namespace zor {
namespace {

// SI, K, kPa, kJ, mass basis, warnings collected; conversion on.
class IdealGasTest : public ::testing::Test {
 protected:
  void SetUp() override {
    UnitInfo() = UnitInfoRec{};
    UnitInfo().TUnits = TUnitType::KR;
    FormatInfo().ShowWarnings = true;
    ErrorState = 0;
    MessageHelpContext = 0;
    InstallWarningHost(&warnings_);
    BuildSubstanceTable({});
    CurrentEquation = nullptr;
  }
  void TearDown() override {
    InstallWarningHost(nullptr);
    CurrentEquation = nullptr;
    ErrorState = 0;
    PropertyConversionOn = true;
  }
  // Makes the object on the current basis and switches conversion on as the
  // evaluator does before each call.
  std::unique_ptr<PropertyObject> Make(int substanceNo) {
    auto o = CreatePropertyObject(substanceNo);
    PropertyConversionOn = true;
    return o;
  }
  static double Call(PropertyObject& o, double (PropertyObject::*op)(const PropInfoItems&),
                     std::initializer_list<std::pair<int, double>> in) {
    o.NIndVar = static_cast<int>(in.size());
    PropInfoItems p{};
    int i = 0;
    for (auto [code, v] : in) {
      o.VarType[i] = code;
      p[i++] = v;
    }
    PropertyConversionOn = true;
    return (o.*op)(p);
  }
  CollectingWarningHost warnings_;
};

using PO = PropertyObject;

TEST_F(IdealGasTest, AirReferenceStateOnMassBasis) {
  auto air = Make(1);
  EXPECT_NEAR(Call(*air, &PO::Enthalpy, {{1, 300}}), 300.430, 5e-4);
  EXPECT_NEAR(Call(*air, &PO::Entropy, {{1, 300}, {2, 101.325}}), 5.70160, 5e-6);
  EXPECT_EQ(ErrorState, 0);
  // Molar basis: the same state per kmol.
  UnitInfo().Specific = SpecificType::Molar;
  auto airM = Make(1);
  EXPECT_NEAR(Call(*airM, &PO::Enthalpy, {{1, 300}}), 8702.525767, 1e-6);
  EXPECT_NEAR(Call(*airM, &PO::Entropy, {{1, 300}, {2, 101.325}}), 165.157677, 1e-6);
}

TEST_F(IdealGasTest, EnglishUnits) {
  UnitInfo().Units = UnitType::Eng;
  UnitInfo().TUnits = TUnitType::KR;  // Rankine
  auto air = Make(1);
  EXPECT_NEAR(Call(*air, &PO::Enthalpy, {{1, 540}}), 300.430 / 2.326, 1e-3);
  EXPECT_NEAR(Call(*air, &PO::Temperature, {{3, 300.430 / 2.326}}), 540, 1e-4);
  EXPECT_NEAR(Call(*air, &PO::SpecHeat, {{1, 540}}) * 4.18689, 1.005, 0.003);
  EXPECT_NEAR(Call(*air, &PO::LJ_ek, {}), 103.3 * 1.8, 1e-12);
  UnitInfo().TUnits = TUnitType::CF;  // Fahrenheit
  EXPECT_NEAR(Call(*air, &PO::VolExpCoef, {{1, 80.33}}), 1 / (80.33 + 459.67), 1e-15);
  EXPECT_EQ(ErrorState, 0);
}

TEST_F(IdealGasTest, AirCorrelationsJoinContinuously) {
  auto air = Make(1);
  double h1 = Call(*air, &PO::Enthalpy, {{1, 1999.999}});
  double h2 = Call(*air, &PO::Enthalpy, {{1, 2000.001}});
  EXPECT_NEAR(h1, h2, 0.01);
  double s1 = Call(*air, &PO::Entropy, {{1, 299.999}, {2, 100}});
  double s2 = Call(*air, &PO::Entropy, {{1, 300.001}, {2, 100}});
  EXPECT_NEAR(s1, s2, 1e-4);
  // cp below and above the switch of SpecHeat.
  EXPECT_NEAR(Call(*air, &PO::SpecHeat, {{1, 300}}), 1.005, 0.003);
  EXPECT_NEAR(Call(*air, &PO::CVF, {{1, 300}}),
              Call(*air, &PO::SpecHeat, {{1, 300}}) - 8.31434 / 28.9669, 1e-12);
  EXPECT_NEAR(Call(*air, &PO::SoundSpeed, {{1, 300}}), 347.2, 0.5);
  EXPECT_NEAR(Call(*air, &PO::IsentropicExponent, {{1, 300}}), 1.40, 0.002);
}

TEST_F(IdealGasTest, AirWarnsOutsideItsRangeOnlyWhenTheEquationAllowsIt) {
  auto air = Make(1);
  Call(*air, &PO::Enthalpy, {{1, 50}});
  EXPECT_TRUE(warnings_.items.empty());
  EquationRec eq;
  CurrentEquation = &eq;
  Call(*air, &PO::Enthalpy, {{1, 50}});
  ASSERT_EQ(warnings_.items.size(), 1u);
  EXPECT_EQ(warnings_.items[0],
            "Air property correlations may not be accurate for temperatures outside of the "
            "range 100<T<3500 K");
  // Below 10 K the enthalpy function answers 0.001 |T| + h0 without error.
  auto* g = static_cast<IdealG*>(air.get());
  EXPECT_NEAR(g->IntCpdt(5) - g->h0, 0.005, 1e-9);
  EXPECT_EQ(ErrorState, 0);
}

TEST_F(IdealGasTest, StateInversionsRoundTripForEveryBuiltInGas) {
  const int failuresBefore = IdealGasInversionFailures;
  const int gases[] = {1, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 25, 27, 66, 69, 70, 71, 72, 92, 94, 96, 103};
  for (int basis = 0; basis < 2; ++basis) {
    UnitInfo().Specific = basis ? SpecificType::Molar : SpecificType::Mass;
    for (int n : gases) {
      auto o = Make(n);
      auto* g = static_cast<IdealG*>(o.get());
      FormatInfo().ShowWarnings = false;
      for (int k = 0; k <= 8; ++k) {
        double T = g->TLow + (g->THigh - g->TLow) * k / 8.0;
        double P = 50 + 100 * k;
        double h = Call(*o, &PO::Enthalpy, {{1, T}});
        double u = Call(*o, &PO::IntEnergy, {{1, T}});
        double s = Call(*o, &PO::Entropy, {{1, T}, {2, P}});
        double v = Call(*o, &PO::Volume, {{1, T}, {2, P}});
        SCOPED_TRACE(testing::Message() << "gas " << n << " T " << T << " basis " << basis);
        EXPECT_NEAR(Call(*o, &PO::Temperature, {{3, h}}), T, 1e-6 * T);
        EXPECT_NEAR(Call(*o, &PO::Temperature, {{4, u}}), T, 1e-6 * T);
        EXPECT_NEAR(Call(*o, &PO::Temperature, {{2, P}, {5, s}}), T, 1e-6 * T);
        EXPECT_NEAR(Call(*o, &PO::Temperature, {{5, s}, {6, v}}), T, 1e-6 * T);
        EXPECT_NEAR(Call(*o, &PO::Pressure, {{1, T}, {5, s}}), P, 1e-6 * P);
        EXPECT_NEAR(Call(*o, &PO::Pressure, {{5, s}, {6, v}}), P, 1e-6 * P);
        EXPECT_NEAR(Call(*o, &PO::Enthalpy, {{2, P}, {5, s}}), h, 1e-6 * std::fabs(h) + 1e-6);
        EXPECT_NEAR(Call(*o, &PO::Volume, {{2, P}, {5, s}}), v, 1e-6 * v);
        EXPECT_NEAR(Call(*o, &PO::Entropy, {{3, h}, {2, P}}), s, 1e-6 * std::fabs(s) + 1e-7);
        EXPECT_EQ(ErrorState, 0);
        ErrorState = 0;
      }
    }
  }
  EXPECT_EQ(IdealGasInversionFailures, failuresBefore);
}

TEST_F(IdealGasTest, BuiltInGasReferenceValues) {
  UnitInfo().Specific = SpecificType::Molar;
  auto co2 = Make(9);
  EXPECT_NEAR(Call(*co2, &PO::Enthalpy, {{1, 298.15}}), -393486, 1e-6);
  EXPECT_NEAR(Call(*co2, &PO::Entropy, {{1, 298.15}, {2, 100}}), 213.774, 1e-9);
  // N2 cp: about 29.07 by its own fit; JANAF gives 29.125 J/mol-K at 300 K.
  auto n2 = Make(12);
  double cp = Call(*n2, &PO::SpecHeat, {{1, 300}});
  EXPECT_NEAR(cp, 29.07, 0.01);
  EXPECT_NEAR(cp / 29.125 - 1, 0, 0.002);
  // He: s(T) - s(TRef) = cp ln(T/TRef).
  auto he = Make(94);
  auto* g = static_cast<IdealG*>(he.get());
  EXPECT_NEAR(g->IntCpDTdt(600) - g->IntCpDTdt(298.15), 20.78603 * std::log(600 / 298.15), 1e-9);
  EXPECT_NEAR(Call(*he, &PO::Enthalpy, {{1, 298.15}}), 0, 1e-9);
  // Mass basis: CO2 per kg.
  UnitInfo().Specific = SpecificType::Mass;
  auto co2m = Make(9);
  EXPECT_NEAR(Call(*co2m, &PO::Enthalpy, {{1, 298.15}}), -393486 / 44.01, 1e-6);
}

TEST_F(IdealGasTest, RangeWarningsOfBuiltInGases) {
  const std::string msg = " property correlations may not be accurate for temperatures outside of the range ";
  auto ch4 = Make(4);
  Call(*ch4, &PO::Enthalpy, {{1, 150}});
  ASSERT_EQ(warnings_.items.size(), 1u);
  EXPECT_EQ(warnings_.items[0], "CH4" + msg + "200 K< T < 3500 K.");
  // Guarded: no warning while an error is set. N2 (always) warns even then.
  warnings_.items.clear();
  auto* g = static_cast<IdealG*>(ch4.get());
  ErrorState = kMsgNotASubstance;
  g->IntCpdt(150);
  EXPECT_TRUE(warnings_.items.empty());
  auto n2 = Make(12);
  ErrorState = kMsgNotASubstance;
  static_cast<IdealG*>(n2.get())->IntCpdt(150);
  ASSERT_EQ(warnings_.items.size(), 1u);
  EXPECT_EQ(warnings_.items[0], "N2" + msg + "200<T<3500 K");
  ErrorState = 0;
  warnings_.items.clear();
  // C2H6 limits are 199.9 and 2000.1.
  Call(*Make(5), &PO::Enthalpy, {{1, 2000.05}});
  EXPECT_TRUE(warnings_.items.empty());
  // SO2: entropy warns above 1500 K, enthalpy only above 3500 K.
  auto so2 = Make(25);
  Call(*so2, &PO::Enthalpy, {{1, 2000}});
  EXPECT_TRUE(warnings_.items.empty());
  Call(*so2, &PO::Entropy, {{1, 2000}, {2, 100}});
  ASSERT_EQ(warnings_.items.size(), 1u);
  EXPECT_EQ(warnings_.items[0], "SO2" + msg + "200<T<1500 K");
  warnings_.items.clear();
  Call(*Make(71), &PO::SpecHeat, {{1, 1200}});
  ASSERT_EQ(warnings_.items.size(), 1u);
  EXPECT_EQ(warnings_.items[0], "C6H14" + msg + "200<T<1000 K");
}

// Far below its range a fit can turn over: H2's cp at 23.15 K comes out
// negative, air's correlation has none near 0 K. Such values are refused
// with the range message; within the range the same calls answer.
TEST_F(IdealGasTest, ImpossibleValuesOutsideTheRangeAreRefused) {
  // cp, h, u and s alike: H2's fit turns negative below its range (cp at
  // 23.15 K was -380.7 kJ/kg-K), air's functions hold a placeholder below
  // 10 K (h at 1.15 K was 42,811 kJ/kg); CO2's fit runs off far below its
  // range, where no gas has a specific heat above the one at the range's
  // end (modes only freeze out as the temperature falls).
  // The message names the range the gas's warnings name.
  struct Case { int substance; double T; const char* name, *range; } const cases[] = {
      {10, 23.15, "H2", "200<T<3500 K"}, {1, 1.15, "Air", "100<T<3500 K"},
      {1, 9.9, "Air", "100<T<3500 K"}, {9, 20, "CO2", "200<T<3500 K"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name) + " " + std::to_string(c.T));
    auto g = Make(c.substance);
    ClearError();
    EXPECT_EQ(Call(*g, &PO::SpecHeat, {{1, c.T}}), kPropertyFailed);
    EXPECT_EQ(ErrorState, kMsgTemperatureRange);
    EXPECT_EQ(Placeholder[3], std::string(" for ") + c.name);
    EXPECT_EQ(Placeholder[1], std::string("the range of its correlation, ") + c.range);
    for (auto op : {&PO::Enthalpy, &PO::IntEnergy}) {
      ClearError();
      Call(*g, op, {{1, c.T}});
      EXPECT_EQ(ErrorState, kMsgTemperatureRange);
    }
    ClearError();
    Call(*g, &PO::Entropy, {{2, 100}, {1, c.T}});
    EXPECT_EQ(ErrorState, kMsgTemperatureRange);
    ClearError();
    EXPECT_GT(Call(*g, &PO::SpecHeat, {{1, 300}}), 0);
    EXPECT_EQ(ErrorState, 0);
  }
  // Every built-in gas, at every temperature from 5 to 300 K: where cp is
  // refused h, u and s are refused too, and where it is given (positive)
  // they are given. The inversions still search below the range: h of
  // 300 K gives 300 K back.
  const auto& table = SubstanceTable();
  int gases = 0;
  for (int no = 1; no < static_cast<int>(table.size()); ++no) {
    if (table[no].Kind != kSubstanceIdealGas) continue;
    auto g = Make(no);
    if (!g) continue;
    ++gases;
    SCOPED_TRACE(table[no].Name);
    for (double T = 5; T <= 300; T *= 1.25) {
      ClearError();
      const double cp = Call(*g, &PO::SpecHeat, {{1, T}});
      const bool refused = ErrorState > 0;
      if (!refused) EXPECT_GT(cp, 0) << T;
      ClearError();
      Call(*g, &PO::Enthalpy, {{1, T}});
      EXPECT_EQ(ErrorState > 0, refused) << "h " << T;
      ClearError();
      Call(*g, &PO::IntEnergy, {{1, T}});
      EXPECT_EQ(ErrorState > 0, refused) << "u " << T;
      ClearError();
      Call(*g, &PO::Entropy, {{1, T}, {2, 100}});
      EXPECT_EQ(ErrorState > 0, refused) << "s " << T;
    }
    ClearError();
    const double h = Call(*g, &PO::Enthalpy, {{1, 300}});
    EXPECT_NEAR(Call(*g, &PO::Temperature, {{3, h}}), 300, 1e-3);
    EXPECT_EQ(ErrorState, 0);
  }
  EXPECT_GT(gases, 20);
  ClearError();
  // Above its range a cubic fit runs off too: CO2 at 10,000 K (about 7.2
  // kJ/kg-K, five times its value at the range's end) is refused; a little
  // beyond the end the value stands.
  auto co2 = Make(9);
  EXPECT_EQ(Call(*co2, &PO::SpecHeat, {{1, 10000}}), kPropertyFailed);
  EXPECT_EQ(ErrorState, kMsgTemperatureRange);
  ClearError();
  EXPECT_NEAR(Call(*co2, &PO::SpecHeat, {{1, 3600}}), 1.4, 0.05);
  EXPECT_EQ(ErrorState, 0);
}

TEST_F(IdealGasTest, InputErrorsAndTheirMessages) {
  auto air = Make(1);
  struct Case {
    double (PO::*op)(const PropInfoItems&);
    std::vector<std::pair<int, double>> in;
    int error;
    int help;
    const char* text;
  };
  const Case cases[] = {
      {&PO::Temperature, {{1, 300}}, 101, 129, "Incorrect independent variable for this property function."},
      {&PO::Enthalpy, {{1, 300}, {2, 100}}, 102, -1,
       "Too many independent variables have been specified for an ideal gas property function."},
      {&PO::Entropy, {{1, 300}}, 107, -1,
       "Insufficient information has been provided to determine the value of the thermodynamic "
       "function."},
      {&PO::Entropy, {{1, 300}, {1, 400}}, 107, -1, nullptr},
      {&PO::Enthalpy, {{1, -1}}, 143, -1,
       "The absolute temperature supplied to this property function is negative."},
      // A pressure at or below zero is refused as the real fluids refuse it.
      {&PO::Entropy, {{1, 300}, {2, 0}}, 144, -1, nullptr},
      {&PO::Temperature, {{2, -5}, {5, 5}}, 144, -1, nullptr},
      {&PO::Volume, {{1, 300}, {2, -100}}, 144, -1,
       "The absolute pressure supplied to this property function is negative."},
      {&PO::Pressure, {{1, 300}}, 201, 129, nullptr},
      {&PO::IntEnergy, {{6, 1}}, 113, -1, "Internal energy cannot be determined given only volume."},
      {&PO::Quality, {{1, 300}}, 103, -1, "Quality is not applicable for ideal gases."},
      {&PO::Temperature, {{2, 100}}, 104, -1,
       "The temperature of an ideal gas cannot be determined given only its pressure."},
      {&PO::Viscosity, {{1, 300}, {2, 100}}, 136, 144,
       "Temperature must be the only argument (aside from the fluid name) for the ideal gas "
       "viscosity function."},
      {&PO::SurfaceTension, {{1, 300}}, 216, -1,
       "Surface tension data are not applicable for an ideal gas substance."},
  };
  for (const auto& c : cases) {
    ErrorState = 0;
    MessageHelpContext = 0;
    air->NIndVar = static_cast<int>(c.in.size());
    PropInfoItems p{};
    for (size_t i = 0; i < c.in.size(); ++i) {
      air->VarType[i] = c.in[i].first;
      p[i] = c.in[i].second;
    }
    PropertyConversionOn = true;
    (air.get()->*c.op)(p);
    SCOPED_TRACE(testing::Message() << "expected error " << c.error);
    EXPECT_EQ(ErrorState, c.error);
    if (c.help >= 0) {
      EXPECT_EQ(MessageHelpContext, c.help);
    }
    if (c.text) {
      EXPECT_EQ(LoadMessage(c.error), c.text);
    }
  }
  ErrorState = 0;
  // While checking, Enthalpy(T) answers hRef unconverted and reports nothing.
  air->Checking = true;
  EXPECT_DOUBLE_EQ(Call(*air, &PO::Enthalpy, {{1, -5}}), static_cast<IdealG*>(air.get())->hRef);
  EXPECT_EQ(ErrorState, 0);
}

TEST_F(IdealGasTest, TransportPropertiesAndConstants) {
  auto air = Make(1);
  EXPECT_NEAR(Call(*air, &PO::Viscosity, {{1, 300}}), 1.857E-5, 0.005E-5);
  EXPECT_NEAR(Call(*air, &PO::Conductivity, {{1, 300}}), 0.02565, 0.0001);
  EXPECT_TRUE(warnings_.items.empty());
  Call(*air, &PO::Viscosity, {{1, 3000}});
  ASSERT_EQ(warnings_.items.size(), 1u);
  EXPECT_EQ(warnings_.items[0],
            "Temperature is out of range for Viscosity of Air.  The allowable range is 80 < T "
            "[K] < 2000. The temperature provided to this function is 3000 K.");
  double pr = Call(*air, &PO::Prandtl, {{1, 300}});
  EXPECT_NEAR(pr, 0.71, 0.02);
  EXPECT_EQ(ErrorState, 0);
  Call(*air, &PO::Tcrit, {});
  EXPECT_EQ(ErrorState, kMsgPropertiesNotAvailable);
  EXPECT_EQ(Placeholder[1], "Critical");
  ErrorState = 0;
  auto ch4 = Make(4);
  EXPECT_DOUBLE_EQ(Call(*ch4, &PO::Tcrit, {}), 190.564);
  EXPECT_DOUBLE_EQ(Call(*ch4, &PO::vcrit, {}), 0.0061477929);
  EXPECT_DOUBLE_EQ(Call(*ch4, &PO::LJ_sigma, {}), 3.758E-10);
  UnitInfo().Specific = SpecificType::Molar;
  auto ch4m = Make(4);
  EXPECT_DOUBLE_EQ(Call(*ch4m, &PO::vcrit, {}), 0.0061477929 * 16.043);
  auto no2 = Make(13);
  EXPECT_EQ(Call(*no2, &PO::diPoleF, {}), 0);
  EXPECT_EQ(ErrorState, kMsgPropertyNotAvailable);
  EXPECT_EQ(Placeholder[1], "Dipole");
  ErrorState = 0;
  // Forms 2 (NO), 3 (O2) and 5 (H2) give the right order of magnitude.
  EXPECT_NEAR(Call(*Make(27), &PO::Viscosity, {{1, 300}}), 1.9E-5, 0.1E-5);
  EXPECT_NEAR(Call(*Make(14), &PO::Viscosity, {{1, 300}}), 2.07E-5, 0.05E-5);
  EXPECT_NEAR(Call(*Make(10), &PO::Viscosity, {{1, 300}}), 0.89E-5, 0.05E-5);
  EXPECT_EQ(ErrorState, 0);
}

TEST_F(IdealGasTest, FittedTransportOfEveryGasMatchesReferenceValues) {
  // Dilute-gas values at 300 K (or the lowest temperature of the fit).
  struct Row {
    int substance;
    double T, mu, k;
  };
  const Row rows[] = {
      {12, 300, 1.788E-5, 0.02594}, {9, 300, 1.499E-5, 0.01672}, {11, 400, 1.3354E-5, 0.0262},
      {94, 300, 2.0E-5, 0.156},     {96, 300, 2.27E-5, 0.0178},  {6, 300, 8.20E-6, 0.01849},
      {5, 300, 9.3E-6, 0.0211},     {8, 300, 1.77E-5, 0.0257},
  };
  for (const Row& r : rows) {
    auto o = Make(r.substance);
    SCOPED_TRACE(testing::Message() << "substance " << r.substance);
    EXPECT_NEAR(Call(*o, &PO::Viscosity, {{1, r.T}}) / r.mu, 1, 0.02);
    EXPECT_NEAR(Call(*o, &PO::Conductivity, {{1, r.T}}) / r.k, 1, 0.02);
  }
  // Every gas answers positive values across its fit ranges (no warnings).
  for (int n : {1, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 25, 27, 66, 69, 70, 71, 72, 92, 94, 96, 103}) {
    auto o = Make(n);
    const AirPropDataRec* d = static_cast<IdealG*>(o.get())->PropData;
    for (int i = 0; i <= 10; ++i) {
      double Tv = d->VTL + (d->VTH - d->VTL) * i / 10, Tk = d->CTL + (d->CTH - d->CTL) * i / 10;
      EXPECT_GT(Call(*o, &PO::Viscosity, {{1, Tv}}), 0) << d->GasName << " " << Tv;
      EXPECT_GT(Call(*o, &PO::Conductivity, {{1, Tk}}), 0) << d->GasName << " " << Tk;
    }
  }
  EXPECT_TRUE(warnings_.items.empty());
  EXPECT_EQ(ErrorState, 0);
}

TEST_F(IdealGasTest, VolExpCoefAndPhase) {
  UnitInfo().TUnits = TUnitType::CF;
  auto air = Make(1);
  EXPECT_DOUBLE_EQ(Call(*air, &PO::VolExpCoef, {{1, 25}}), 1 / 298.15);
  UnitInfo().TUnits = TUnitType::KR;
  EXPECT_DOUBLE_EQ(Call(*air, &PO::VolExpCoef, {{1, 298.15}}), 1 / 298.15);
  EXPECT_EQ(StringByIndex(static_cast<int>(Call(*air, &PO::Phase, {}))), "ideal gas");
}

TEST_F(IdealGasTest, BuiltInRecordsAreSharedAndBuiltOnce) {
  auto a = Make(12);
  int built = IdealGasRecordsBuilt();
  auto b = Make(12);
  EXPECT_EQ(IdealGasRecordsBuilt(), built);
  EXPECT_EQ(static_cast<IdealG*>(a.get())->PropData, static_cast<IdealG*>(b.get())->PropData);
}

TEST_F(IdealGasTest, PlotData) {
  auto o = Make(1);
  auto* air = static_cast<IdealG*>(o.get());
  std::vector<double> info(11, 0.0), x, y;
  int ncode = 0, n = -1;
  UnitInfo().PUnits = PUnitType::MPa;
  air->PlotData(10, ncode, info, n, x, y);
  EXPECT_EQ(ncode, 4);
  EXPECT_DOUBLE_EQ(info[1], 0.1);
  EXPECT_DOUBLE_EQ(info[4], 1.0);
  UnitInfo().PUnits = PUnitType::kP;
  UnitInfo().TUnits = TUnitType::CF;
  air->PlotData(30, ncode, info, n, x, y);
  EXPECT_EQ(ncode, 6);
  const double want[6] = {0, 545.37, 1090.74, 1636.11, 2181.48, 2726.85};
  for (int k = 0; k < 6; ++k) EXPECT_NEAR(info[k + 1], want[k], 1e-9);
  UnitInfo().TUnits = TUnitType::KR;
  air->PlotData(12, ncode, info, n, x, y);
  EXPECT_EQ(n, 0);
  EXPECT_TRUE(x.empty());
  // Isotherm in P-v: pressures evenly spaced in ln P from 10 to 1000 kPa.
  info[1] = 500;
  ncode = 1;
  air->PlotData(33, ncode, info, n, x, y);
  ASSERT_EQ(n, 48);
  EXPECT_DOUBLE_EQ(y[0], 10);
  EXPECT_NEAR(y[47], 1000, 1e-9);
  EXPECT_NEAR(y[1] / y[0], std::pow(100.0, 1.0 / 47), 1e-12);
  EXPECT_NEAR(x[0], 8.31434 / 28.9669 * 500 / 10, 1e-9);
  // Isobar in T-s: 48 points from TLow to THigh.
  info[1] = 100;
  air->PlotData(13, ncode, info, n, x, y);
  ASSERT_EQ(n, 48);
  EXPECT_DOUBLE_EQ(y[0], 273.15);
  EXPECT_DOUBLE_EQ(y[47], 3000);
  // Isentropes in P-h: the values, then a line that leaves the range.
  air->PlotData(45, ncode, info, n, x, y);
  EXPECT_EQ(ncode, 6);
  EXPECT_LT(info[1], info[6]);
  FormatInfo().ShowWarnings = false;
  info[1] = info[6] + 1.0;  // hot isentrope: the low pressures lie above THigh
  ncode = 1;
  air->PlotData(46, ncode, info, n, x, y);
  EXPECT_LT(n, 48);
  EXPECT_EQ(static_cast<int>(x.size()), n);
  // The same requests in the plot dialog's form (values 0-based).
  InfoArray values{};
  PropertyPlotCurve curve;
  int nc = 0, np = 0;
  ASSERT_TRUE(IdealGasPlots(*air, 20, nc, values, np, curve));
  EXPECT_EQ(nc, 4);
  EXPECT_DOUBLE_EQ(values[0], 100);
  nc = 2;
  ASSERT_TRUE(IdealGasPlots(*air, 23, nc, values, np, curve));
  EXPECT_EQ(np, 48);
  EXPECT_TRUE(curve.allocated);
  EXPECT_NEAR(curve.x[0], 8.31434 / 28.9669 * 273.15 / 200, 1e-9);
  ASSERT_TRUE(IdealGasPlots(*air, 21, nc, values, np, curve));
  EXPECT_EQ(np, 0);
  EXPECT_FALSE(curve.allocated);
  EXPECT_FALSE(IdealGasPlots(*air, 99, nc, values, np, curve));
}

}  // namespace
}  // namespace zor
