// Brines end to end from equation text, checked against reference values:
// the published ethylene-glycol point, the pure-water limit of every fit
// (IAPWS water at 20 C), and handbook values of salt solutions.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "core/errors.h"
#include "core/options.h"
#include "core/substances.h"
#include "properties/framework/brines.h"
#include "properties/install.h"
#include "properties/moistair/moistair.h"
#include "solver/text_test_fixture.h"

namespace zor {
namespace {

class Brines : public testing_support::DefaultUnitsTextTest {
 protected:
  void SetUp() override {
    DefaultUnitsTextTest::SetUp();
    if (SubstanceCount() < 1) BuildSubstanceTable({});
  }
};

struct BrineCase {
  const char* name;  // as the substance table writes it
  double Thigh, xhigh;
};
const BrineCase kAll[] = {
    {"EG", 125, 60},   {"PG", 125, 60},   {"EA", 40, 60},    {"MA", 40, 60},
    {"GLYC", 40, 60},  {"NH3W", 30, 30},  {"K2CO3", 40, 40}, {"CaCl2", 40, 30},
    {"MgCl2", 40, 30}, {"NaCl", 40, 23},  {"KAC", 40, 45},   {"KFO", 40, 48},
    {"LiCl", 40, 24},
};

TEST_F(Brines, EthyleneGlycolThirtyPercentMatchesPublishedValues) {
  ASSERT_EQ(Solve("rho=Density(EG,T=20,C=30)\n"
                  "cp=Cp(EG,T=20,C=30)\n"
                  "k=Conductivity(EG,T=20,C=30)\n"
                  "mu=Viscosity(EG,T=20,C=30)\n"
                  "Tf=FreezingPt(EG,C=30)\n"
                  "Tfm=FreezingPt(EG,C=30.8462)\n"
                  "v=Volume(EG,T=20,C=30)\n"
                  "cv=Cv(EG,T=20,C=30)\n"
                  "Pr=Prandtl(EG,T=20,C=30)"),
            0)
      << alerts.last_text;
  EXPECT_NEAR(Value("rho"), 1038.046, 1e-3);
  EXPECT_NEAR(Value("cp"), 3.71825, 1e-5);
  EXPECT_NEAR(Value("k"), 0.464897, 1e-6);
  EXPECT_NEAR(Value("mu"), 2.16645e-3, 1e-8);
  EXPECT_NEAR(Value("Tf"), -14.5758, 1e-4);
  EXPECT_NEAR(Value("Tfm"), -15.25001, 1e-5);
  EXPECT_NEAR(Value("v") * Value("rho"), 1.0, 1e-12);
  EXPECT_DOUBLE_EQ(Value("cv"), Value("cp"));
  EXPECT_NEAR(Value("Pr"), 3718.25 * 2.16645e-3 / 0.464897, 1e-3);
}

// Every fit reaches pure water at C = 0: at 20 C water has density 998.21
// kg/m^3, cp 4.182 kJ/kg-K, conductivity 0.5984 W/m-K, viscosity 1.0016 mPa-s
// and freezes at 0 C. A mistyped coefficient of any row shows here (at C = 0
// every power of (C - xm) contributes).
TEST_F(Brines, EveryBrineReachesPureWaterAndReportsItsRanges) {
  for (const BrineCase& b : kAll) {
    SCOPED_TRACE(b.name);
    const std::string n = b.name;
    SetUp();
    ASSERT_EQ(Solve("rho=Density(" + n + ",T=20,C=0)\n"
                    "cp=Cp(" + n + ",T=20,C=0)\n"
                    "k=Conductivity(" + n + ",T=20,C=0)\n"
                    "mu=Viscosity(" + n + ",T=20,C=0)\n"
                    "Tf=FreezingPt(" + n + ",C=0)"),
              0)
        << alerts.last_text;
    EXPECT_NEAR(Value("rho"), 998.21, 1.0);
    EXPECT_NEAR(Value("cp"), 4.182, 0.02);
    EXPECT_NEAR(Value("k"), 0.5984, 0.002);
    EXPECT_NEAR(Value("mu"), 1.0016e-3, 0.01e-3);
    EXPECT_NEAR(Value("Tf"), 0.0, 0.7);
    EXPECT_TRUE(warnings.items.empty());

    // A temperature above the fit: a warning and a value.
    const std::string hot = std::to_string(b.Thigh + 1);
    SetUp();
    ASSERT_EQ(Solve("rho=Density(" + n + ",T=" + hot + ",C=10)"), 0) << alerts.last_text;
    EXPECT_GT(Value("rho"), 800);
    EXPECT_TRUE(HasWarning("Temperature is out of range for the Density of ")) << n;

    // A concentration above the fit: error 149 for each plain property.
    const std::string rich = std::to_string(b.xhigh + 1);
    for (const char* f : {"Density", "Cp", "Conductivity", "Viscosity"}) {
      SetUp();
      EXPECT_NE(Solve(std::string("x=") + f + "(" + n + ",T=10,C=" + rich + ")"), 0);
      EXPECT_NE(alerts.last_text.find("Concentration is out of range"), std::string::npos)
          << f << ": " << alerts.last_text;
    }
    SetUp();
    EXPECT_NE(Solve("x=FreezingPt(" + n + ",C=" + rich + ")"), 0);
    EXPECT_NE(alerts.last_text.find("Concentration is out of range for the FreezingPt of"),
              std::string::npos)
        << alerts.last_text;
  }
}

// Below its freezing point a solution is no liquid: the liquid properties
// come with the range warning, whose low end is the freezing point (EG at
// 30 %: -14.58 C, as above); just above it they come without one.
TEST_F(Brines, BelowTheFreezingPointTheLiquidPropertiesWarn) {
  for (const char* f : {"Cp", "Density", "Viscosity", "Conductivity"}) {
    SCOPED_TRACE(f);
    SetUp();
    ASSERT_EQ(Solve(std::string("x=") + f + "(EG,T=-40,C=30)"), 0) << alerts.last_text;
    EXPECT_TRUE(HasWarning("-14.6 C (the freezing point) to 125 C")) << f;
    SetUp();
    ASSERT_EQ(Solve(std::string("x=") + f + "(EG,T=-14,C=30)"), 0) << alerts.last_text;
    EXPECT_TRUE(warnings.items.empty()) << warnings.items.front();
  }
}

// At its mean point each fit answers the source's base values (row 0 of its
// table): freezing point, density, cp, conductivity, ln viscosity.
TEST_F(Brines, EveryBrineAnswersItsBaseValuesAtTheMeanPoint) {
  struct Base {
    int no;
    double Tf, rho, cp, k, lnmu;
  };
  const Base bases[] = {
      {112, -15.25, 1034, 3737, 0.472, 0.4705},   {113, -13.25, 1018, 3882, 0.4513, 0.6837},
      {114, -19.41, 961.9, 4204, 0.4067, 1.474},  {115, -26.29, 958.1, 3887, 0.4175, 1.153},
      {116, -13, 1093, 3486, 0.4532, 1.52},       {117, -25.76, 944.5, 4233, 0.4551, 0.9255},
      {118, -10.3, 1216, 3217, 0.5622, 0.8063},   {119, -16.21, 1171, 3133, 0.558, 0.8939},
      {120, -15.12, 1124, 3365, 0.5461, 0.9573},  {121, -9.383, 1099, 3593, 0.5736, 0.4369},
      {122, -17.04, 1138, 3327, 0.4958, 1.042},   {123, -20.19, 1189, 3144, 0.5253, 0.8088},
      {124, -23.29, 1088, 3383, 0.5362, 1.013},
  };
  for (const Base& b : bases) {
    auto o = MakeBrineObject(b.no);
    ASSERT_NE(o, nullptr);
    auto& br = static_cast<BrineObject&>(*o);
    SCOPED_TRACE(br.Name);
    o->NIndVar = 2;
    o->VarType = {1, kBrineConcentrationCode, 0};
    const PropInfoItems p{br.Tm, br.xm, 0};
    EXPECT_NEAR(1 / o->Volume(p), b.rho, 1e-9);
    EXPECT_NEAR(o->SpecHeat(p), b.cp / 1000, 1e-12);
    EXPECT_NEAR(o->Conductivity(p), b.k, 1e-12);
    EXPECT_NEAR(std::log(o->Viscosity(p) * 1000), b.lnmu, 1e-12);
    o->NIndVar = 1;
    o->VarType = {kBrineConcentrationCode, 0, 0};
    EXPECT_NEAR(o->FreezingPt({br.xm, 0, 0}), b.Tf, 0.2);
    EXPECT_EQ(ErrorState, 0);
  }
}

TEST_F(Brines, SaltSolutionsMatchHandbookValues) {
  // Density at 20 C and freezing points (CRC Handbook, concentrative
  // properties of aqueous solutions): NaCl 20 % 1147.8 kg/m^3, 10 % freezes
  // at -6.56 C; CaCl2 20 % 1177.5 kg/m^3, freezes at -18.57 C; propylene
  // glycol 30 % freezes at -12.8 C.
  ASSERT_EQ(Solve("r1=Density(NaCl,T=20,C=20)\n"
                  "f1=FreezingPt(NaCl,C=10)\n"
                  "r2=Density(CaCl2,T=20,C=20)\n"
                  "f2=FreezingPt(CaCl2,C=20)\n"
                  "f3=FreezingPt(PG,C=30)"),
            0)
      << alerts.last_text;
  EXPECT_NEAR(Value("r1"), 1147.8, 1.0);
  EXPECT_NEAR(Value("f1"), -6.56, 0.1);
  EXPECT_NEAR(Value("r2"), 1177.5, 0.005 * 1177.5);
  EXPECT_NEAR(Value("f2"), -18.57, 0.5);
  EXPECT_NEAR(Value("f3"), -12.8, 0.2);
  // The freezing line of NaCl ends at the eutectic, 23.3 % at -21.1 C, a
  // little beyond the 23 % of its other data; past it FreezingPt is refused.
  SetUp();
  ASSERT_EQ(Solve("f=FreezingPt(NaCl,C=23.3)"), 0) << alerts.last_text;
  EXPECT_NEAR(Value("f"), -21.1, 0.5);
  SetUp();
  EXPECT_NE(Solve("f=FreezingPt(NaCl,C=23.4)"), 0);
  EXPECT_NE(alerts.last_text.find("Concentration is out of range"), std::string::npos) << alerts.last_text;
}

TEST_F(Brines, MolarMassesAndOwnPotassiumFormateFit) {
  ASSERT_EQ(Solve("m0=MolarMass_soln(EG,C=0)\n"
                  "m1=MolarMass_soln(GLYC,C=100)\n"
                  "m2=MolarMass_soln(KFO,C=100)\n"
                  "rkfo=Density(KFO,T=5.8908,C=29.1447)\n"
                  "rkac=Density(KAC,T=5.8908,C=29.1447)\n"
                  "fkfo=FreezingPt(KFO,C=29.1447)"),
            0)
      << alerts.last_text;
  EXPECT_NEAR(Value("m0"), 18.015268, 1e-9);
  EXPECT_NEAR(Value("m1"), 92.09, 1e-9);
  EXPECT_NEAR(Value("m2"), 84.12, 1e-9);
  // Potassium formate's own fit at its mean point (not the acetate's).
  EXPECT_NEAR(Value("rkfo"), 1189, 1e-9);
  EXPECT_GT(std::fabs(Value("rkfo") - Value("rkac")), 5);
  EXPECT_NEAR(Value("fkfo"), -20.19, 0.01);
}

TEST_F(Brines, EnthalpyTakesItsInputsInAnyOrder) {
  ASSERT_EQ(Solve("h1=Enthalpy(EG,T=20,C=30,P=200)\n"
                  "h2=Enthalpy(EG,P=200,T=20,C=30)\n"
                  "h3=Enthalpy(EG,C=30,P=200,T=20)\n"
                  "u=IntEnergy(EG,T=20,C=30)\n"
                  "rho=Density(EG,T=20,C=30)"),
            0)
      << alerts.last_text;
  EXPECT_DOUBLE_EQ(Value("h1"), Value("h2"));
  EXPECT_DOUBLE_EQ(Value("h1"), Value("h3"));
  EXPECT_NEAR(Value("h1") - Value("u"), 200 / Value("rho"), 1e-9);
  // The internal energy rises by about cp per kelvin.
  ASSERT_EQ(Solve("du=IntEnergy(EG,T=21,C=30)-IntEnergy(EG,T=20,C=30)"), 0) << alerts.last_text;
  EXPECT_NEAR(Value("du"), 3.72, 0.01);
}

TEST_F(Brines, ErrorsOfMissingInputsAndEnergyData) {
  const testing_support::SolveErrorCase cases[] = {
      {"h=Enthalpy(EG,T=20,C=30)", "Pressure (P) is required"},
      {"u=IntEnergy(CaCl2,T=20,C=10)", "IntEnergy data are not available"},
      {"h=Enthalpy(KFO,T=20,C=10,P=100)", "IntEnergy data are not available"},
      {"m=MolarMass_soln(EG,C=120)", "Composition values must range"},
  };
  ExpectSolveErrors(cases);
  // FreezingPt with a temperature warns and answers.
  SetUp();
  ASSERT_EQ(Solve("f=FreezingPt(EG,T=20,C=30)"), 0) << alerts.last_text;
  EXPECT_NEAR(Value("f"), -14.5758, 1e-4);
  EXPECT_TRUE(HasWarning("Temperature is not a required input for the FreezingPt"));
}

TEST_F(Brines, UnitSystemsAndMolarBasis) {
  UnitInfo().TUnits = TUnitType::KR;
  UnitInfo().EUnits = EnergyType::Joule;
  ASSERT_EQ(Solve("cp=Cp(EG,T=293.15,C=30)\nTf=FreezingPt(EG,C=30)"), 0) << alerts.last_text;
  EXPECT_NEAR(Value("cp"), 3718.25, 1e-2);
  EXPECT_NEAR(Value("Tf"), 273.15 - 14.5758, 1e-4);

  SetUp();
  UnitInfo().Units = UnitType::Eng;
  UnitInfo().TUnits = TUnitType::KR;  // Rankine
  ASSERT_EQ(Solve("Tf=FreezingPt(EG,C=30)"), 0) << alerts.last_text;
  EXPECT_NEAR(Value("Tf"), 1.8 * -14.5758 + 32 + 459.67, 1e-3);

  SetUp();
  UnitInfo().Specific = SpecificType::Molar;
  ASSERT_EQ(Solve("v=Volume(EG,T=20,C=30)\nM=MolarMass_soln(EG,C=30)\n"
                  "Pr=Prandtl(EG,T=20,C=30)"),
            0)
      << alerts.last_text;
  EXPECT_NEAR(Value("v"), Value("M") / 1038.046, 1e-6);
  EXPECT_NEAR(Value("Pr"), 3718.25 * 2.16645e-3 / 0.464897, 1e-3);
  EXPECT_TRUE(HasWarning("per unit mass basis"));
}

}  // namespace
}  // namespace zor
