// Integrals and differential equations end to end: equation text compiled by
// the compile driver, stepped and solved, values checked against closed
// forms.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <sstream>
#include <string>

#include "core/errors.h"
#include "core/model.h"
#include "core/options.h"
#include "core/prefs.h"
#include "core/run_context.h"
#include "equations/directives.h"
#include "equations/funccalls.h"
#include "equations/integral_compile.h"
#include "equations/services.h"
#include "solver/solver_state.h"
#include "solver/integrals.h"
#include "solver/newton.h"
#include "solver/text_test_fixture.h"
#include "tables/table_model.h"
#include "solver/evaluator.h"
#include "units/check/unitcheck.h"
#include "units/unitlib.h"

namespace zor {
namespace {

class IntegralSolve : public testing_support::EquationTextTest {
 protected:
  static void SetUpTestSuite() { ReadUnitsFile(ZOR_SOURCE_DATA_DIR); }
  void SetUp() override {
    EquationTextTest::SetUp();
    ResetAllTables();
    IntegralStepSettings() = IntegralStepSettingsRec{};
    savedFormat = FormatInfo();
  }
  void TearDown() override {
    ResetAllTables();
    IntegralStepSettings() = IntegralStepSettingsRec{};
    FormatInfo() = savedFormat;  // $IntegralAutoStep writes the document's copy too
    EquationTextTest::TearDown();
  }
  FormatInfoRec savedFormat;
  const IntegralRec* Record(int eqn, int k) {
    const auto& e = MainBlock().Equations;
    if (eqn >= static_cast<int>(e.size()) || k >= static_cast<int>(e[eqn]->Integrals.size())) return nullptr;
    return &e[eqn]->Integrals[k];
  }
};

// The trapezoid rule is exact for a linear integrand, forwards and backwards.
TEST_F(IntegralSolve, FixedStepDefiniteIntegrals) {
  ASSERT_EQ(Solve("y = Integral(2*t, t, 0, 1, 0.1)"), 0) << alerts.last_text;
  EXPECT_NEAR(Value("y"), 1.0, 1e-12);
  EXPECT_NEAR(Value("t"), 1.0, 1e-12);
  ASSERT_EQ(Solve("y = Integral(2*t, t, 1, 0, 0.1)"), 0) << alerts.last_text;
  EXPECT_NEAR(Value("y"), -1.0, 1e-12);
  // Limits given by variables known before the integration.
  ASSERT_EQ(Solve("a = 1\nb*2 = 6\ny = Integral(3*t^2, t, a, b, 0.001)"), 0) << alerts.last_text;
  EXPECT_NEAR(Value("y"), 26.0, 1e-5);
  // A result used by a later equation.
  ASSERT_EQ(Solve("z = 2*y\ny = Integral(2*t, t, 0, 1, 0.25)"), 0) << alerts.last_text;
  EXPECT_NEAR(Value("z"), 2.0, 1e-12);
}

// dy/dt = -y, y(0) = 1 with an automatic step: y(1) = exp(-1).
TEST_F(IntegralSolve, ExponentialDecayWithAutomaticStep) {
  const char* text =
      "y = y0 + Integral(dydt, t, 0, 1)\n"
      "dydt = -y\n"
      "y0 = 1\n";
  ASSERT_EQ(Solve(text), 0) << alerts.last_text;
  EXPECT_NEAR(Value("y"), std::exp(-1.0), 5e-6);  // 0.36788
  // The same with the step decided every 5 steps and with a fixed fraction.
  IntegralStepSettings().IntegralCutEveryNSteps = 5;
  ASSERT_EQ(Solve(text), 0) << alerts.last_text;
  EXPECT_NEAR(Value("y"), std::exp(-1.0), 2e-5);
  IntegralStepSettings().IntegralFixedStep = 0.01;
  ASSERT_EQ(Solve(text), 0) << alerts.last_text;
  EXPECT_NEAR(Value("y"), std::exp(-1.0), 5e-5);
  IntegralStepSettings().IntegralRichardson = true;
  ASSERT_EQ(Solve(text), 0) << alerts.last_text;
  EXPECT_NEAR(Value("y"), std::exp(-1.0), 5e-6);
}

// The automatic step grows where the integrand is smooth: a step fraction of
// the interval far above the smallest one is reached, and the integral of a
// cubic is exact to the step-control tolerance.
TEST_F(IntegralSolve, AutomaticStepGrowsAndStaysAccurate) {
  ASSERT_EQ(Solve("y = Integral(t^3, t, 0, 2)"), 0) << alerts.last_text;
  EXPECT_NEAR(Value("y"), 4.0, 1e-4);
  const IntegralInfoRec& e = MainBlock().IntegralInfo[0];
  EXPECT_TRUE(e.Auto);
  EXPECT_GT(e.Fraction, IntegralStepSettings().IntegralMinStep * 4);
  EXPECT_LE(e.Fraction, IntegralStepSettings().IntegralMaxStep);
}

// x'' + 2 zeta omega x' + omega^2 x = 0, x(0) = 1, x'(0) = 0, written as two
// first-order equations.
TEST_F(IntegralSolve, DampedOscillatorMatchesClosedForm) {
  const std::string text =
      "x = 1 + Integral(v, t, 0, tf)\n"
      "v = Integral(a, t, 0, tf)\n"
      "a = -2*zeta*omega*v - omega^2*x\n"
      "zeta = 0.1\n"
      "omega = 2\n"
      "tf = 5\n";
  const double zeta = 0.1, omega = 2, t = 5;
  const double wd = omega * std::sqrt(1 - zeta * zeta);
  const double decay = std::exp(-zeta * omega * t);
  const double x = decay * (std::cos(wd * t) + zeta * omega / wd * std::sin(wd * t));
  const double v = -decay * omega * omega / wd * std::sin(wd * t);
  // The default automatic step: at most 50 steps over the interval.
  ASSERT_EQ(Solve(text), 0) << alerts.last_text;
  EXPECT_NEAR(Value("x"), x, 1e-3);
  EXPECT_NEAR(Value("v"), v, 1e-3);
  // With at least 2000 steps the trapezoid error falls with the square of
  // the step (about 1e-5 at a step of 0.0025 on this problem).
  ASSERT_EQ(Solve("$IntegralAutoStep Min=2000\n" + text), 0) << alerts.last_text;
  EXPECT_NEAR(Value("x"), x, 1e-5);
  EXPECT_NEAR(Value("v"), v, 1e-5);
}

// An integral inside the integrand of another: the inner variable is stepped
// afresh at every step of the outer one.
TEST_F(IntegralSolve, NestedIntegrals) {
  ASSERT_EQ(Solve("z = Integral(Integral(x*y, y, 0, 1, 0.1), x, 0, 1, 0.1)"), 0) << alerts.last_text;
  EXPECT_NEAR(Value("z"), 0.25, 1e-12);
  ASSERT_EQ(Solve("z = Integral(Integral(1, y, 0, x, 0.01), x, 0, 2, 0.01)"), 0) << alerts.last_text;
  EXPECT_NEAR(Value("z"), 2.0, 1e-9);
}

// The compiled call: record IDs, the integration variable, the working call.
TEST_F(IntegralSolve, CompiledRecords) {
  ASSERT_EQ(Compile("y = Integral(2*x, x, 0.5, 1) + Integral(x, x, 0.5, 1, 0.1)"), 0) << alerts.last_text;
  const IntegralRec* r1 = Record(0, 0);
  const IntegralRec* r2 = Record(0, 1);
  ASSERT_NE(r1, nullptr);
  ASSERT_NE(r2, nullptr);
  EXPECT_EQ(r1->ID, 88881);
  EXPECT_EQ(r2->ID, 88882);
  EXPECT_TRUE(r1->AutoStep);
  EXPECT_TRUE(r1->NoStepArgument);
  EXPECT_FALSE(r2->AutoStep);
  const int x = VariableIndexByName(MainBlock(), "x");
  ASSERT_GT(x, 0);
  EXPECT_EQ(r1->VarNo, x);
  EXPECT_EQ(MainBlock().Var(x).InUse, -3);
  EXPECT_DOUBLE_EQ(MainBlock().Var(x).Guess, 0.5);
  EXPECT_EQ(MainBlock().NEqnIntegralVars, 1);
  EXPECT_EQ(MainBlock().IntegralInfo[0].Step, -999);
  // The integration variable is no unknown: one equation, one unknown.
  EXPECT_EQ(MainBlock().VarRefNo.size(), 1u);
  // Both integrals over x must share their limits.
  EXPECT_EQ(Solve("y = Integral(2*x, x, 0, 1, 0.1) + Integral(x, x, 0, 2, 0.1)"), 332);
}

// Compile errors are reported at the statement (the report clears them).
TEST_F(IntegralSolve, CompileErrors) {
  struct Case {
    const char* text;
    const char* message;
  } cases[] = {
      {"y = Integral(2*t, t, 0)", "Wrong number of arguments for integral function"},
      {"y = Integral(2*t)", "Wrong number of arguments for integral function"},
      {"y = Integral(2*t, 2*t, 0, 1)", "The second argument of the integral function must be a variable"},
      {"x = 1\ny = Integral(x^2, x, 0, 1)", "Variable x is in use as an integration variable"},
  };
  for (const Case& c : cases) {
    Compile(c.text);
    EXPECT_NE(alerts.last_text.find(c.message), std::string::npos) << c.text << " | " << alerts.last_text;
  }
  // The table form needs the Parametric table when solving, not when checking.
  alerts.last_text.clear();
  Compile("y = Integral(2*t, t)");
  EXPECT_EQ(alerts.last_text, "");
  Solve("y = Integral(2*t, t)");
  EXPECT_NE(alerts.last_text.find("Parametric Table"), std::string::npos) << alerts.last_text;
}

// The table form needs a table run: with a Parametric table that has the
// variable as a column it compiles, and solving outside a run is refused.
TEST_F(IntegralSolve, TableFormOutsideATableRun) {
  struct ColumnT : ParametricTableService {
    std::vector<std::string> ColumnVariables() override { return {"t"}; }
    ~ColumnT() override { InstallParametricTableService(nullptr); }
  } table;
  InstallParametricTableService(&table);
  ASSERT_EQ(Compile("y = Integral(2*t, t)"), 0) << alerts.last_text;
  const IntegralRec* r = Record(0, 0);
  ASSERT_NE(r, nullptr);
  EXPECT_TRUE(r->TableBased);
  EXPECT_EQ(r->Column, 1);
  ActiveRun().TableRunNumber = 0;
  ErrorState = 0;
  EvaluateEquation(*MainBlock().Equations[0], 0);
  EXPECT_EQ(ErrorState, kMsgTableIntegralOutsideRun);
  ErrorState = 0;
  // A Solve gives the same reason whatever the integrand depends on (one
  // that does not depend on t is not left waiting for t).
  for (const char* text : {"y = Integral(2, t)", "k = 2\ny = Integral(k, t)\nz = y + 1"}) {
    ActiveRun().TableRunNumber = 0;
    EXPECT_EQ(Solve(text), kMsgTableIntegralOutsideRun) << text << ": " << alerts.last_text;
    ErrorState = 0;
  }
}

// The unit check finds the integral's record and its operands (without the
// integral services it reports the call as improperly nested).
TEST_F(IntegralSolve, UnitCheckFindsTheIntegral) {
  ASSERT_EQ(Compile("y = Integral(v, t, 0, 1, 0.1)\nv = 2"), 0) << alerts.last_text;
  ASSERT_FALSE(MainBlock().Equations.empty());
  ErrorState = 0;
  CheckUnits(MainBlock().Equations[0].get(), 0, 0, false);
  EXPECT_NE(ErrorState, kMsgIntegralsNested) << LoadMessage(ErrorState);
  ErrorState = 0;
}

// An integral's units are its integrand's times its variable's, and a
// product's its factors': automatic units are not taken from a side whose
// variable gets its units only from a later equation. A variable that stays
// without units is dimensionless for the units it gives.
TEST_F(IntegralSolve, AutomaticUnitsOfAnIntegralAndAProduct) {
  struct Case {
    const char* text;
    const char* var;
    const char* units;
  };
  const Case cases[] = {
      {"v = 3 [m/s] + 2 [m/s^2]*t\nd = Integral(v, t, 0 [s], 10 [s])", "d", "m"},
      {"t = 10 [s]\nd = v*t\nv = 3 [m/s] + 2 [m/s^2]*t", "d", "m"},
      {"d = Integral(v, t, 0 [s], 10 [s])\nv = 3 [m/s] + 2 [m/s^2]*t", "d", "m"},
      {"A = 2 [m^2]\nn = 3\nV = n*A", "V", "m^2"},
      // Products and whole powers of everyday formulas.
      {"A = 2 [m^2]\nT_s = 400 [K]\nq = sigma#*A*T_s^4", "q", "W"},
      {"m = 2 [kg]\nv = 3 [m/s]\nKE = 0.5*m*v^2", "KE", "J"},
      {"f = 0.02\nL = 10 [m]\nD = 0.05 [m]\nrho = 1000 [kg/m^3]\nV = 2 [m/s]\nDELTAP = f*L/D*rho*V^2/2", "DELTAP",
       "Pa"},
      {"Q = 4 [m^3/s]\nr = Q^0.5", "r", "m^1.5/s^0.5"},
      // Fractional and negative exponents keep their exact value.
      {"g = 2 [m^(1/3)]\nh = g^3", "h", "m"},
      {"V = 8 [m^3]\ns = V^(1/3)", "s", "m"},
      {"x = 8 [m]\nc = x^(1/3)", "c", "m^(1/3)"},
      {"P = 3 [psi]\nu = P^(2/3)", "u", "psi^(2/3)"},
      {"L = 2 [m]\nq = L^(-2)", "q", "1/m^2"},
      {"S_ut = 80 [ksi]\nk_a = 2.70*S_ut^(-0.265)", "k_a", "1/ksi^0.265"},
      {"x = 8 [m]\ne = x^(1/7)", "e", "m^(1/7)"},
      // A difference in K or R added to a temperature says nothing of the
      // temperature's scale: in a C or F document it takes the document's.
      {"$UnitSystem SI C kPa kJ mass\nT_evap = 5\nDT_sh = 5 [K]\nT1 = T_evap + DT_sh\n"
       "h1 = Enthalpy(R134a, T=T1, P=Pressure(R134a, T=T_evap, x=1))", "T_evap", "C"},
      {"$UnitSystem SI C kPa kJ mass\nT_evap = 5\nDT_sh = 5 [K]\nT1 = T_evap + DT_sh\n"
       "h1 = Enthalpy(R134a, T=T1, P=Pressure(R134a, T=T_evap, x=1))", "T1", "C"},
      {"$UnitSystem SI C kPa kJ mass\nT_evap = 5\nDT_sh = 5 [K]\nT1 = T_evap + DT_sh\n"
       "h1 = Enthalpy(R134a, T=T1, P=Pressure(R134a, T=T_evap, x=1))", "h1", "kJ/kg"},
      {"$UnitSystem Eng F psia Btu mass\nT_a = 40\nDT = 10 [R]\nT1 = T_a + DT", "T_a", "F"},
      {"$UnitSystem SI K kPa kJ mass\nT_a = 278\nDT = 5 [K]\nT1 = T_a + DT", "T_a", "K"},
      {"$UnitSystem SI C kPa kJ mass\nT_a = 278 [K]\nDT = 5 [K]\nT1 = T_a + DT", "T1", "K"},
      // ... whichever term comes first: the sum is a temperature in C or F.
      {"$UnitSystem SI C kPa kJ mass\nT_evap = 5\nDT_sh = 5 [K]\nT1 = DT_sh + T_evap\n"
       "h1 = Enthalpy(R134a, T=T1, P=Pressure(R134a, T=T_evap, x=1))", "T1", "C"},
      {"$UnitSystem SI C kPa kJ mass\nT_evap = 5\nDT_sh = 5 [K]\nT1 = DT_sh + T_evap\n"
       "h1 = Enthalpy(R134a, T=T1, P=Pressure(R134a, T=T_evap, x=1))", "h1", "kJ/kg"},
      {"$UnitSystem Eng F psia Btu mass\nT_a = 40 [F]\nDT = 10 [R]\nT1 = DT + T_a", "T1", "F"},
      {"$UnitSystem SI C kPa kJ mass\nT_evap = 5\nDT_sh = 5 [K]\nT2 = T_evap - DT_sh\n"
       "h2 = Enthalpy(R134a, T=T2, P=Pressure(R134a, T=T_evap, x=1))", "T2", "C"},
      {"$UnitSystem SI C kPa kJ mass\nT_evap = 5\nDT_sh = 5 [K]\nT2 = T_evap - DT_sh\n"
       "h2 = Enthalpy(R134a, T=T2, P=Pressure(R134a, T=T_evap, x=1))", "h2", "kJ/kg"},
      {"$UnitSystem Eng F psia Btu mass\nT_a = 40 [F]\nDT = 10 [R]\nT1 = T_a - DT", "T1", "F"},
      // Units no text writes exactly are given to no variable.
      {"x = 8 [m]\nd = x^pi", "d", ""},
      // A rotation rate: a conversion of its angle counts in the units a
      // product gets; a product of a speed in rpm with another quantity (the
      // revolutions counted by the formula's own constant) gets none.
      {"d = 4 [in]\nN = 1000 [rpm]\nV = pi*d*N*Convert(rpm, 1/min)", "V", "in/min"},
      {"T = 10 [N-m]\nN = 1000 [rpm]\nP = T*N*Convert(N-m*rpm, W)", "P", "W"},
      {"N = 1000 [rpm]\nf = N*Convert(rpm, Hz)", "f", "Hz"},
      {"N = 1000 [rpm]\nomega = 2*N", "omega", "rpm"},
      {"T = 10 [lbf-in]\ntheta = 0.5 [rad]\nk = T/theta", "k", "lbf-in/rad"},
      {"d = 4 [in]\nN = 1000 [rpm]\nV = pi*d*N/12", "V", ""},
      {"H = 10 [hp]\nN = 1000 [rpm]\nT_m = 63025*H/N", "T_m", ""},
      {"d = 0.1 [m]\nN = 1750 [rpm]\nV = pi*d*N*Convert(rpm, rev/s)", "V", ""},
      {"d = 0.1 [m]\nN = 1750 [rpm]\nP = 7.5 [kW]\nV = pi*d*N*Convert(rpm, rev/s)\nW_t = P/V", "W_t", ""},
      {"r = 0.1 [m]\nomega = 20 [rad/s]\nv = omega*r", "v", "rad-m/s"},
      // A variable left without units for that reason has dimensions all
      // the same: what is worked out from it gets none either (a force is
      // never labelled hp), whichever equation comes first.
      {"d = 4 [in]\nN = 1000 [rpm]\nH = 10 [hp]\nV = pi*d*N/12\nW_t = 33000*H/V", "W_t", ""},
      {"d = 4 [in]\nN = 1000 [rpm]\nH = 10 [hp]\nW_t = 33000*H/V\nV = pi*d*N/12\nF = 2*W_t", "F", ""},
      {"x = 8 [m]\nd = x^pi\ne = d*x", "e", ""},
      {"MODULE Gear(H, d, N : W_t)\nV = pi*d*N/12\nW_t = 33000*H/V\nEND\n"
       "CALL Gear(10 [hp], 4 [in], 1750 [rpm] : W1)\nF = 2*W1", "F", ""},
      // A product has one writing whichever order its factors come in.
      {"s = 5 [psi]\nd = 2 [in]\nq = d*s", "q", "psi-in"},
      {"s = 5 [psi]\nd = 2 [in]\nq = s*d", "q", "psi-in"},
  };
  for (const Case& c : cases) {
    SetUp();
    FormatInfo().DoAutoSetUnits = true;
    FormatInfo().AutoCheckUnits = true;
    warnings.items.clear();
    ASSERT_EQ(Solve(c.text), 0) << c.text << ": " << alerts.last_text;
    const int k = VariableIndexByName(MainBlock(), c.var);
    ASSERT_GT(k, 0) << c.text;
    EXPECT_EQ(MainBlock().Var(k).Units, c.units) << c.text;
    // Units the program gives are never ones its check then finds wrong.
    if (*c.units != '\0') {
      EXPECT_FALSE(HasWarning("inconsistent")) << c.text;
      EXPECT_FALSE(HasWarning("differ by a factor")) << c.text;
    }
  }
}

// Integrals over one variable with different limits: the mismatch is named
// before an integrand is evaluated outside its own range, where it may not
// even be defined (1/x at the other integral's lower limit 0).
TEST_F(IntegralSolve, IntegralsOfOneVariableShareTheirLimits) {
  const char* mismatched[] = {
      "A = Integral(x^2, x, 0, 3)\nD = Integral(1/x, x, 1, 1000)",
      "D = Integral(1/x, x, 1, 1000)\nA = Integral(x^2, x, 0, 3)",
      "L = 1000\nA = Integral(x^2, x, 0, 3, 0.01)\nD = Integral(1/x, x, 1, L, 0.01)",
      "A = Integral(1/(x+2), x, -1, 3)\nD = Integral(1/x, x, 1, 3)",
  };
  for (const char* text : mismatched) {
    EXPECT_EQ(Solve(text), 332) << text;
    EXPECT_NE(alerts.last_text.find(LoadMessage(kMsgDifferentLimits)), std::string::npos) << alerts.last_text;
  }
  // The same limits, written as a number and as a known variable.
  ASSERT_EQ(Solve("b = 3\nA = Integral(x^2, x, 0, 3, 0.01)\nD = Integral(2*x, x, 0, b, 0.01)"), 0)
      << alerts.last_text;
  EXPECT_NEAR(Value("A"), 9.0, 1e-3);
  EXPECT_NEAR(Value("D"), 9.0, 1e-9);
}

// A limit that is an unknown of the integral's own block.
TEST_F(IntegralSolve, LimitThatIsAnUnknownOfTheBlock) {
  EXPECT_EQ(Solve("y = Integral(2*t, t, 0, y, 0.1)"), 484);
}

// More than 15 integration variables in one set.
TEST_F(IntegralSolve, SixteenthIntegrationVariable) {
  std::string text = "y = 0";
  for (int k = 1; k <= 16; ++k) text += " + Integral(1, t" + std::to_string(k) + ", 0, 1, 0.5)";
  Compile(text);
  EXPECT_NE(alerts.last_text.find("restricts the number of integration variables to 15"), std::string::npos)
      << alerts.last_text;
}

// $INTEGRALTABLE with an output interval: 5 rows at 0, 0.25, ..., 1 whatever
// the integration step, the rows between steps interpolated.
TEST_F(IntegralSolve, IntegralTableAtAnOutputInterval) {
  const char* text =
      "$IntegralTable t:0.25, y, dydt\n"
      "y = 1 + Integral(dydt, t, 0, 1, 0.1)\n"
      "dydt = -y\n";
  ASSERT_EQ(Solve(text), 0) << alerts.last_text;
  TableRec* t = IntegralTable("Main");
  ASSERT_NE(t, nullptr);
  ASSERT_EQ(t->NC(), 3);
  EXPECT_EQ(t->ColumnName(1), "t");
  EXPECT_EQ(t->ColumnName(2), "y");
  ASSERT_EQ(t->NR, 5);
  for (int r = 1; r <= 5; ++r) {
    const double tt = 0.25 * (r - 1);
    EXPECT_NEAR(t->Cell(r, 1), tt, 1e-12) << r;
    EXPECT_NEAR(t->Cell(r, 2), std::exp(-tt), 2e-3) << r;
    EXPECT_NEAR(t->Cell(r, 3), -t->Cell(r, 2), 2e-3) << r;
  }
  EXPECT_NEAR(t->Cell(5, 2), Value("y"), 1e-12);
  // An interval that does not divide the range: the last row at the limit.
  ASSERT_EQ(Solve("$IntegralTable t:0.3 y\ny = Integral(2*t, t, 0, 1, 0.05)"), 0) << alerts.last_text;
  t = IntegralTable("Main");
  ASSERT_NE(t, nullptr);
  ASSERT_EQ(t->NR, 5);
  EXPECT_NEAR(t->Cell(4, 1), 0.9, 1e-12);
  EXPECT_NEAR(t->Cell(4, 2), 0.81, 1e-12);
  EXPECT_NEAR(t->Cell(5, 1), 1.0, 1e-12);
  EXPECT_NEAR(t->Cell(5, 2), 1.0, 1e-12);
  // Compiling again replaces the table.
  EXPECT_EQ(TableCount(kTableIntegral), 1);
}

// The headings show each column's variable with the units the solve gives
// it, those that $VarInfo writes included, at the first solve and at every
// one after it.
TEST_F(IntegralSolve, IntegralTableHeadingsKeepTheirUnits) {
  const char* text =
      "$IntegralTable t:0.5, y, v\n"
      "$VarInfo t UNITS='s'\n"
      "$VarInfo y UNITS='m'\n"
      "v = 2 [m/s]\n"
      "y = Integral(v, t, 0, 1)\n";
  for (int solve = 1; solve <= 3; ++solve) {
    ASSERT_EQ(Solve(text), 0) << alerts.last_text;
    const TableRec* t = IntegralTable("Main");
    ASSERT_NE(t, nullptr);
    ASSERT_EQ(t->NC(), 3);
    EXPECT_EQ(t->Col(1)->Title, "t\rs") << solve;
    EXPECT_EQ(t->Col(2)->Title, "y\rm") << solve;
    EXPECT_EQ(t->Col(3)->Title, "v\rm/s") << solve;
  }
}

// Without an interval the table has one row per step; an automatic step
// starts with room for 1000 rows, and the table is cut to the rows written.
TEST_F(IntegralSolve, IntegralTableRowPerStep) {
  ASSERT_EQ(Solve("$IntegralTable t y\ny = Integral(2*t, t, 1, 0, 0.125)"), 0) << alerts.last_text;
  TableRec* t = IntegralTable("Main");
  ASSERT_NE(t, nullptr);
  ASSERT_EQ(t->NR, 9);
  for (int r = 1; r <= 9; ++r) {
    const double tt = 1 - 0.125 * (r - 1);
    EXPECT_NEAR(t->Cell(r, 1), tt, 1e-12);
    EXPECT_NEAR(t->Cell(r, 2), tt * tt - 1, 1e-12);
  }
  ASSERT_EQ(Solve("$IntegralTable t y\ny = Integral(exp(t), t, 0, 1)"), 0) << alerts.last_text;
  t = IntegralTable("Main");
  ASSERT_NE(t, nullptr);
  EXPECT_GT(t->NR, 10);
  EXPECT_NEAR(t->Cell(t->NR, 1), 1.0, 1e-12);
  EXPECT_NEAR(t->Cell(t->NR, 2), std::exp(1.0) - 1, 1e-4);
  // Rows in the order of the integration.
  for (int r = 2; r <= t->NR; ++r) EXPECT_GT(t->Cell(r, 1), t->Cell(r - 1, 1)) << r;
  // 2000 fixed steps: the table, sized for 1000 rows, grows and ends with
  // one row per point.
  ASSERT_EQ(Solve("$IntegralAutoStep Fixed=2000\n$IntegralTable t y\ny = Integral(2*t, t, 0, 1)"), 0)
      << alerts.last_text;
  t = IntegralTable("Main");
  ASSERT_NE(t, nullptr);
  ASSERT_EQ(t->NR, 2001);
  EXPECT_NEAR(t->Cell(1001, 1), 0.5, 1e-12);
  EXPECT_NEAR(t->Cell(1001, 2), 0.25, 1e-12);
  EXPECT_NEAR(t->Cell(2001, 2), 1.0, 1e-12);
}

// Problems of the directive: shown at once, and no table is made.
TEST_F(IntegralSolve, IntegralTableDirectiveProblems) {
  // Not an integration variable.
  ASSERT_EQ(Solve("$IntegralTable y:0.1 y\ny = Integral(2*t, t, 0, 1, 0.1)"), 0);
  EXPECT_NE(alerts.last_text.find("must be an integration variable"), std::string::npos) << alerts.last_text;
  EXPECT_EQ(IntegralTable("Main"), nullptr);
  // A step that is an unknown.
  Solve("$IntegralTable t:y y\ny = Integral(2*t, t, 0, 1, 0.1)");
  EXPECT_NE(alerts.last_text.find("Y is not a legal integration table output increment"), std::string::npos)
      << alerts.last_text;
  EXPECT_EQ(IntegralTable("Main"), nullptr);
  // A step given by a variable set to a constant is taken.
  ASSERT_EQ(Solve("$IntegralTable t:dt y\ndt = 0.5\ny = Integral(2*t, t, 0, 1, 0.1)"), 0) << alerts.last_text;
  ASSERT_NE(IntegralTable("Main"), nullptr);
  EXPECT_EQ(IntegralTable("Main")->NR, 3);
  // An expression in the list stops the run.
  ResetAllTables();
  Solve("$IntegralTable t:0.5 y+1\ny = Integral(2*t, t, 0, 1, 0.1)");
  EXPECT_NE(alerts.last_text.find("only variables, not algebraic expressions"), std::string::npos)
      << alerts.last_text;
  EXPECT_EQ(IntegralTable("Main"), nullptr);
  // An array range stands for its elements.
  ASSERT_EQ(Solve("$IntegralTable t:0.5 A[1..2]\nA[1] = 2*y\nA[2] = 3*y\ny = Integral(2*t, t, 0, 1, 0.1)"), 0)
      << alerts.last_text;
  ASSERT_NE(IntegralTable("Main"), nullptr);
  ASSERT_EQ(IntegralTable("Main")->NC(), 3);
  EXPECT_EQ(IntegralTable("Main")->ColumnName(3), "A[2]");
  EXPECT_NEAR(IntegralTable("Main")->Cell(3, 3), 3.0, 1e-12);
  // A name that is not a variable is left out.
  ASSERT_EQ(Solve("$IntegralTable t:0.5 y q\ny = Integral(2*t, t, 0, 1, 0.1)"), 0) << alerts.last_text;
  ASSERT_NE(IntegralTable("Main"), nullptr);
  EXPECT_EQ(IntegralTable("Main")->NC(), 2);
}

// IntegralValue reads the Main set's Integral table after the integration.
TEST_F(IntegralSolve, IntegralValueReadsTheTable) {
  ASSERT_EQ(Solve("$IntegralTable t:0.25, y\n"
                  "y = Integral(2*t, t, 0, 1, 0.1)\n"
                  "yh = IntegralValue(0.5, y)\n"
                  "ye = IntegralValue(0.875, y)\n"),
            0)
      << alerts.last_text;
  EXPECT_NEAR(Value("yh"), 0.25, 1e-12);
  // Between the rows at 0.75 and 1: the rows hold t^2 interpolated between steps.
  const double y075 = 0.49 + (0.64 - 0.49) * 0.5;
  EXPECT_NEAR(Value("ye"), y075 + (1 - y075) * 0.5, 1e-12);
  // Before the first row, on either side of the limits, the first row is
  // read with a warning, as beyond the last one.
  for (const char* text : {"$IntegralTable t:0.25, y\ny = Integral(2*t, t, 0, 1, 0.1)\nyb = IntegralValue(-0.5, y)\n",
                           "$IntegralTable t:0.25, y\ny = Integral(2*t, t, 1, 0, 0.1)\nyb = IntegralValue(1.5, y)\n"}) {
    warnings.items.clear();
    ASSERT_EQ(Solve(text), 0) << text << alerts.last_text;
    EXPECT_NEAR(Value("yb"), 0.0, 1e-12) << text;
    EXPECT_TRUE(HasWarning("The value of variable y is not determined")) << text;
  }
  // Within the limits, the value read and the warnings do not depend on
  // the order of the lines; beyond the upper limit the last row is read
  // with a warning.
  const std::string ode = "y = 1 + Integral(-y, t, 0, 2)\n";
  for (const std::string& text : {"$IntegralTable t:0.5, y\nz = IntegralValue(1.5, y)\n" + ode,
                                   "$IntegralTable t:0.5, y\n" + ode + "z = IntegralValue(1.5, y)\n"}) {
    warnings.items.clear();
    ASSERT_EQ(Solve(text), 0) << text << alerts.last_text;
    EXPECT_NEAR(Value("z"), std::exp(-1.5), 1e-3) << text;
    EXPECT_FALSE(HasWarning("is not determined")) << text;
  }
  warnings.items.clear();
  ASSERT_EQ(Solve("$IntegralTable t:0.5, y\n" + ode + "z = IntegralValue(2.5, y)\n"), 0) << alerts.last_text;
  EXPECT_NEAR(Value("z"), Value("y"), 1e-9);
  EXPECT_TRUE(HasWarning("The value of variable y is not determined for t = 2.5"));
  // A variable that is not a column of the table.
  EXPECT_NE(Solve("$IntegralTable t:0.25, y\n"
                  "y = Integral(2*t, t, 0, 1, 0.1)\nz = 2*y\n"
                  "yh = IntegralValue(0.5, z)\n"),
            0);
  EXPECT_NE(alerts.last_text.find("Variable z is not in the Integral Table"), std::string::npos)
      << alerts.last_text;
  // No Integral table.
  ResetAllTables();
  EXPECT_NE(Solve("y = Integral(2*t, t, 0, 1, 0.1)\nyh = IntegralValue(0.5, y)\n"), 0);
  EXPECT_NE(alerts.last_text.find("can only be used with an Integral Table"), std::string::npos)
      << alerts.last_text;
}

// Initial-value problems and definite integrals against references (closed
// forms, or a fourth-order Runge-Kutta run at 2E5 steps where there is
// none). Each case ends as its reference asks: the value within the
// automatic step's tolerance, or the value within the tolerance unless a
// warning says it may not be. // A divergent integral is never a value: it is refused,
// naming the value of the variable where it does not converge. Steep, stiff
// or fast-oscillating integrands that converge are never refused.
TEST_F(IntegralSolve, ReferenceProblems) {
  enum class Outcome { Value, ValueOrWarning, Refused };
  struct Case {
    const char* what;
    const char* text;
    const char* var;
    double want;  // for a refusal: where it does not converge
    Outcome outcome;
  };
  const Case cases[] = {
      {"decay", "y = 1 + Integral(-y, t, 0, 5)", "y", std::exp(-5.0), Outcome::Value},
      {"decay written twice: the second",
       "y1 = 1 + Integral(-y1, t, 0, 5)\ny2 = 1 + Integral(-y2, t, 0, 5)", "y2", std::exp(-5.0), Outcome::Value},
      {"oscillator", "x = 1 + Integral(v, t, 0, 10)\nv = 0 + Integral(-x, t, 0, 10)", "x", std::cos(10.0),
       Outcome::Value},
      {"sharp peak", "I = Integral(1/(1E-4 + (x-0.3)^2), x, 0, 1)", "I",
       (std::atan(70.0) + std::atan(30.0)) / 0.01, Outcome::Value},
      {"slow decay over a long range", "I = Integral(exp(-x), x, 0, 1000)", "I", 1.0, Outcome::ValueOrWarning},
      {"predator-prey",
       "dx = 1.5*x - x*y\ndy = -3*y + x*y\nx = 10 + Integral(dx, t, 0, 20)\ny = 5 + Integral(dy, t, 0, 20)", "x",
       1.9913019250848758, Outcome::ValueOrWarning},
      {"blow-up short of its pole", "y = 1 + Integral(y^2, t, 0, 0.99)", "y", 100.0, Outcome::ValueOrWarning},
      {"subprogram",
       "SUBPROGRAM Decay(tau, tf : yf)\ndydt = -y/tau\ny = 1 + Integral(dydt, t, 0, tf)\nyf = y\nEND\n"
       "CALL Decay(2, 4 : y1)",
       "y1", std::exp(-2.0), Outcome::Value},
      {"module",
       "MODULE Decay(tau, tf : yf)\ndydt = -y/tau\ny = 1 + Integral(dydt, t, 0, tf)\nyf = y\nEND\n"
       "CALL Decay(2, 4 : y1)",
       "y1", std::exp(-2.0), Outcome::Value},
      {"square over 0..3", "I = Integral(x^2, x, 0, 3)", "I", 9.0, Outcome::Value},
      {"definite integral in a subprogram", "SUBPROGRAM Sq(b : S)\nS = Integral(x^2, x, 0, b)\nEND\nCALL Sq(3 : s3)",
       "s3", 9.0, Outcome::Value},
      {"subprogram whose limit is solved by its own equations",
       "SUBPROGRAM Sq(c : S)\nb^2 = c\nS = Integral(x^2, x, 0, b)\nEND\nCALL Sq(9 : s3)", "s3", 9.0, Outcome::Value},
      {"subprogram called twice: the second",
       "SUBPROGRAM Decay(tau, tf : yf)\ndydt = -y/tau\ny = 1 + Integral(dydt, t, 0, tf)\nyf = y\nEND\n"
       "CALL Decay(2, 4 : y1)\nCALL Decay(1, 3 : y2)",
       "y2", std::exp(-3.0), Outcome::Value},
      {"two variables in a subprogram, reversed limits",
       "SUBPROGRAM Two(a, b : p, q)\np = Integral(x^2, x, a, 0)\nq = 1 + Integral(-q, u, 0, b)\nEND\n"
       "CALL Two(3, 2 : p1, q1)",
       "q1", std::exp(-2.0), Outcome::Value},
      {"fast oscillation", "$UnitSystem SI Radian\nI = Integral(sin(100*x)^2, x, 0, 10)", "I",
       5 - std::sin(2000.0) / 400, Outcome::ValueOrWarning},
      {"stiff equation written inline", "y = 0 + Integral(1E6*(1 - y), t, 0, 1)", "y", 1.0,
       Outcome::ValueOrWarning},
      {"stiff equation with a named derivative", "dy = 1E6*(1 - y)\ny = 0 + Integral(dy, t, 0, 1)", "y", 1.0,
       Outcome::ValueOrWarning},
      // q falls below the rounding of 1 + its integral (near 1E-18 at
      // t = 0.85): the steps are solved as closely as that rounding allows.
      {"fast decay beside a second equation: the second",
       "dq = -50*q\nq = 1 + Integral(dq, t, 0, 2)\ndz = -z\nz = 1 + Integral(dz, t, 0, 2)", "z",
       std::exp(-2.0), Outcome::Value},
      // Started at the equilibrium: the derivative is what is left of two
      // terms that cancel.
      {"equilibrium written inline", "y = 0.0011547005 + Integral(0.04 - 3E4*y^2, t, 0, 1)", "y",
       std::sqrt(0.04 / 3e4), Outcome::Value},
      // The same with the derivative named: its equation's scale is its own
      // right side, the small rest of the terms, so a step within a unit in
      // the last place of y leaves it unmet, and the iteration returns to
      // the point that step started from.
      {"equilibrium with a named derivative", "dy = 0.04 - 3E4*y^2\ny = 0.0011547005 + Integral(dy, t, 0, 1)", "y",
       std::sqrt(0.04 / 3e4), Outcome::Value},
      // Guess values at the solution of the lower limit (reference: an
      // implicit Runge-Kutta run at a relative tolerance of 1E-12).
      {"Robertson kinetics with a named derivative",
       "$VarInfo y2 GUESS=0\n$VarInfo y3 GUESS=0\ndy1 = -0.04*y1 + 1E4*y2*y3\n"
       "dy2 = 0.04*y1 - 1E4*y2*y3 - 3E7*y2^2\ndy3 = 3E7*y2^2\ny1 = 1 + Integral(dy1, t, 0, 40)\n"
       "y2 = 0 + Integral(dy2, t, 0, 40)\ny3 = 0 + Integral(dy3, t, 0, 40)",
       "y1", 0.715827069, Outcome::ValueOrWarning},
      // At the default guesses (1 for species that start at 0) the lower
      // limit is solved from the values the integrals give there.
      {"Robertson kinetics at the default guesses",
       "dy1 = -0.04*y1 + 1E4*y2*y3\ndy2 = 0.04*y1 - 1E4*y2*y3 - 3E7*y2^2\ndy3 = 3E7*y2^2\n"
       "y1 = 1 + Integral(dy1, t, 0, 40)\ny2 = 0 + Integral(dy2, t, 0, 40)\ny3 = 0 + Integral(dy3, t, 0, 40)",
       "y3", 0.284163745, Outcome::ValueOrWarning},
      {"narrow Gaussian", "I = Integral(exp(-((x-0.3)/0.001)^2), x, 0, 1)", "I", 0.001 * std::sqrt(M_PI),
       Outcome::ValueOrWarning},
      {"jump", "I = Integral(if(x, 0.3333, 0, 0, 1000), x, 0, 1)", "I", 666.7, Outcome::ValueOrWarning},
      {"pole of second order", "I = Integral(1/(x-0.5)^2, x, 0, 1)", "x", 0.5, Outcome::Refused},
      {"pole of first order", "I = Integral(1/(x-0.5), x, 0, 1)", "x", 0.5, Outcome::Refused},
      {"logarithmic singularity", "I = Integral(1/abs(x-0.45), x, 0, 1)", "x", 0.45, Outcome::Refused},
      {"tangent over half a turn", "I = Integral(tan(x), x, 0, 180)", "x", 90, Outcome::Refused},
      // A step given, or a fixed number of steps, has no step control to
      // find a pole: the integration is judged at its end all the same.
      {"pole of second order at a given step", "I = Integral(1/(x-0.5)^2, x, 0, 1, 0.03)", "x", 0.5,
       Outcome::Refused},
      {"pole of second order at a fixed number of steps",
       "$IntegralAutoStep Fixed=333\nI = Integral(1/(x-0.5)^2, x, 0, 1)", "x", 0.5, Outcome::Refused},
      {"smooth integrand at a coarse given step", "I = Integral(x^4, x, 0, 1, 0.25)", "I", 0.2207031250,
       Outcome::Value},
      // A hundred periods at the smallest step: far from the tolerance, but
      // bounded and converging.
      {"oscillator over a hundred periods",
       "w = 2*pi\nx = 1 + Integral(v, t, 0, 100)\nv = Integral(-w^2*x, t, 0, 100)", "x", 1.0,
       Outcome::ValueOrWarning},
      // The inner integral's step errors make the outer integrand rough at
      // the smallest step; that is no divergence of the outer integral.
      {"sharp peak integrated twice", "I = Integral(Integral(1/((x-y)^2+1E-6), y, 0, 1), x, 0, 1)", "I",
       2000 * (std::atan(1000.0) - std::log(1 + 1e6) / 2000), Outcome::ValueOrWarning},
  };
  // The help's promise for the automatic step at its defaults.
  constexpr double kTolerance = 1e-3;
  for (const Case& c : cases) {
    SetUp();
    IntegralStepSettings() = IntegralStepSettingsRec{};
    warnings.items.clear();
    const int error = Solve(c.text);
    if (c.outcome == Outcome::Refused) {
      EXPECT_EQ(error, kMsgIntegralDiverges) << c.what;
      const std::string near = std::string("converge near ") + c.var + "=";
      const size_t p = report.message.find(near);
      ASSERT_NE(p, std::string::npos) << c.what << ": " << report.message;
      const double where = std::stod(report.message.substr(p + near.size()));
      EXPECT_NEAR(where, c.want, 1e-3 * std::max(1.0, std::fabs(c.want))) << c.what;
      continue;
    }
    ASSERT_EQ(error, 0) << c.what << ": " << alerts.last_text;
    // A solved integration's values are drawn as a solution, not greyed.
    EXPECT_EQ(FailedBlockNo, 0) << c.what;
    const bool warned = HasWarning("were kept at the smallest step");
    if (c.outcome == Outcome::ValueOrWarning && warned) continue;
    EXPECT_FALSE(warned) << c.what;
    const double off = std::fabs(Value(c.var) - c.want) / std::fabs(c.want);
    EXPECT_LT(off, kTolerance) << c.what << ": " << Value(c.var) << " for " << c.want;
  }
}

// Integrals over one variable are stepped together: the refusal of one that
// does not converge selects its own line, wherever it stands among them.
TEST_F(IntegralSolve, TheDivergenceRefusalSelectsItsIntegralsLine) {
  struct Case {
    const char* text;
    long line;  // of the integral that does not converge, from 0
  };
  const Case cases[] = {
      {"A = Integral(1/(x-0.5)^2, x, 0, 1)\nB = Integral(x^2, x, 0, 1)", 0},
      {"B = Integral(x^2, x, 0, 1)\nA = Integral(1/(x-0.5)^2, x, 0, 1)\nC = 3", 1},
      {"B = Integral(x^2, x, 0, 1)\nC = 3\nA = Integral(1/(x-0.5)^2, x, 0, 1)\nD = Integral(x, x, 0, 1)", 2},
  };
  for (const Case& c : cases) {
    SetUp();
    IntegralStepSettings() = IntegralStepSettingsRec{};
    ASSERT_EQ(Solve(c.text), kMsgIntegralDiverges) << c.text;
    const std::string text = c.text;
    EXPECT_EQ(std::count(text.begin(), text.begin() + editor.SelectionStart(), '\n'), c.line) << c.text;
  }
}

// The solves of an integration's steps raise the same warning at step after
// step with other numbers in it: each kind is said once per integration.
TEST_F(IntegralSolve, WarningsOfTheStepsAreSaidOncePerIntegration) {
  IntegralStepSettings() = IntegralStepSettingsRec{};
  warnings.items.clear();
  ASSERT_EQ(Solve("dy = 1E6*(1 - y)\ny = 0 + Integral(dy, t, 0, 1)"), 0) << alerts.last_text;
  EXPECT_NEAR(Value("y"), 1.0, 1e-9);
  int illConditioned = 0, floor = 0;
  for (const auto& w : warnings.items) {
    if (w.find("appear to be ill-conditioned") != std::string::npos) ++illConditioned;
    if (w.find("were kept at the smallest step") != std::string::npos) ++floor;
  }
  EXPECT_LE(illConditioned, 1);
  EXPECT_LE(floor, 1);
  EXPECT_LT(warnings.items.size(), 5u);
  // An inner integration is stepped at every step of the outer one: its
  // floor warning, with another range each time, is said once as well.
  warnings.items.clear();
  ASSERT_EQ(Solve("I = Integral(Integral(1/((x-y)^2+1E-6), y, 0, 1), x, 0, 1)"), 0) << alerts.last_text;
  int inner = 0;
  for (const auto& w : warnings.items)
    if (w.find("Steps of y were kept") != std::string::npos) ++inner;
  EXPECT_EQ(inner, 1);
}

// Steps kept at the smallest step along much of the range (a stiff
// equation, a long oscillation) are no sign of an integrand infinite at a
// point: the integration is not repeated at finer steps to judge it, which
// would multiply its cost many times over; its result stands with the
// warning. The cost is counted in Newton iterations against the steps
// the smallest step makes across the range (the repeats alone would take
// 20 times those steps).
TEST_F(IntegralSolve, AnIntegrationKeptAtTheSmallestStepAlongItsRangeIsNotRepeated) {
  const char* texts[] = {
      "dy = 1E6*(1 - y)\ny = 0 + Integral(dy, t, 0, 1)",
      "w = 2*pi\nx = 1 + Integral(v, t, 0, 100)\nv = Integral(-w^2*x, t, 0, 100)",
  };
  for (const char* text : texts) {
    SetUp();
    IntegralStepSettings() = IntegralStepSettingsRec{};
    warnings.items.clear();
    ASSERT_EQ(Solve(text), 0) << text << ": " << alerts.last_text;
    EXPECT_TRUE(HasWarning("were kept at the smallest step")) << text;
    const IntegralStepSettingsRec& steps = IntegralStepSettings();
    const double floorSteps = 1.0 / std::min(steps.IntegralMinStep, steps.IntegralMaxStep);
    EXPECT_LT(LastSolveCounters().iterations, 20 * floorSteps) << text;
  }
}

// A step whose equations have no solution stops the integration with the
// solver's error, and a warning names the variable's value reached.
TEST_F(IntegralSolve, StepThatCannotBeSolvedNamesTheValueReached) {
  IntegralStepSettings() = IntegralStepSettingsRec{};
  warnings.items.clear();
  EXPECT_NE(Solve("y = Integral(z, t, 0, 1)\nz^2 = 0.5 - t"), 0);
  EXPECT_TRUE(HasWarning("could not be solved at t=0.5"));
  // A block with no solution at the lower limit: the warning names it and
  // says what may help there.
  warnings.items.clear();
  EXPECT_NE(Solve("y = Integral(z, t, 0, 1)\nz^2 = t - 1"), 0);
  EXPECT_TRUE(HasWarning("could not be solved at t=0 "));
  EXPECT_TRUE(HasWarning("guess values near the values there"));
  // A step below the resolution of the variable's value: the error names
  // the value it stands at.
  EXPECT_NE(Solve("y = Integral(1, x, 1E16, 1E16+1000)"), 0);
  EXPECT_NE(report.message.find("too small to move it from x="), std::string::npos) << report.message;
  // An integrand infinite at a limit: the warning says why the error's
  // advice about variable limits does not help.
  for (const char* text : {"S = Integral(x^(-0.5), x, 0, 1)", "S = Integral(ln(x), x, 0, 1)"}) {
    warnings.items.clear();
    EXPECT_NE(Solve(text), 0) << text;
    EXPECT_TRUE(HasWarning("cannot be evaluated at x=0, a limit of the integral over x")) << text;
  }
}

// Identical equations over one variable give identical values: every
// integral is judged by the step control and a step taken back is taken
// back for all of them.
TEST_F(IntegralSolve, IntegralsOverOneVariableAreSteppedAlike) {
  ASSERT_EQ(Solve("y1 = 1 + Integral(-y1, t, 0, 5)\ny2 = 1 + Integral(-y2, t, 0, 5)"), 0) << alerts.last_text;
  EXPECT_EQ(Value("y1"), Value("y2"));
  ASSERT_EQ(Solve("x1 = 1 + Integral(v1, t, 0, 30)\nv1 = Integral(-x1, t, 0, 30)\n"
                  "x2 = 1 + Integral(v2, t, 0, 30)\nv2 = Integral(-x2, t, 0, 30)"),
            0)
      << alerts.last_text;
  EXPECT_EQ(Value("x1"), Value("x2"));
  EXPECT_NEAR(Value("x1"), std::cos(30.0), 1e-2);
  // The trapezoid rule keeps a linear invariant: y1 + y2 + y3 of the
  // Robertson kinetics stays 1 whatever the steps.
  ASSERT_EQ(Solve("y1 = 1 + Integral(-0.04*y1 + 1E4*y2*y3, t, 0, 0.1)\n"
                  "y2 = Integral(0.04*y1 - 1E4*y2*y3 - 3E7*y2^2, t, 0, 0.1)\n"
                  "y3 = Integral(3E7*y2^2, t, 0, 0.1)"),
            0)
      << alerts.last_text;
  EXPECT_NEAR(Value("y1") + Value("y2") + Value("y3"), 1.0, 1e-10);
}

// The shipped example solves to the values listed beside it.
TEST_F(IntegralSolve, ShippedExample) {
  const std::string base = std::string(ZOR_TESTDATA_DIR) + "/../../examples/integral";
  std::ifstream in(base + ".txt");
  ASSERT_TRUE(in) << base;
  std::stringstream text;
  text << in.rdbuf();
  ASSERT_EQ(Solve(text.str()), 0) << alerts.last_text;
  std::ifstream expected(base + ".expected");
  ASSERT_TRUE(expected);
  std::string line;
  int n = 0;
  while (std::getline(expected, line)) {
    const size_t comma = line.find(',');
    if (comma == std::string::npos) continue;
    const std::string name = line.substr(0, comma);
    const double want = std::stod(line.substr(comma + 1));
    EXPECT_NEAR(Value(name.c_str()), want, 1e-6 * std::max(1.0, std::fabs(want))) << name;
    ++n;
  }
  EXPECT_GT(n, 5);
  // Closed forms: the trapezoid rule on the cooling law has the step ratio
  // (1 - k h/2)/(1 + k h/2); the area is exact.
  EXPECT_NEAR(Value("Area"), 12.0, 1e-12);
  EXPECT_NEAR(Value("T"), 20 + 70 * std::pow(0.995 / 1.005, 100), 1e-9);
  TableRec* t = IntegralTable("Main");
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(t->NR, 6);
  EXPECT_EQ(t->NC(), 3);
}

}  // namespace
}  // namespace zor
