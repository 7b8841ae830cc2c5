// Built-in functions end to end: equation text compiled by the compile
// driver, solved, values checked against independent references.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "core/abort.h"
#include "core/errors.h"
#include "core/handles.h"
#include "core/host.h"
#include "core/model.h"
#include "core/options.h"
#include "equations/compile_state.h"
#include "equations/directives.h"
#include "equations/dispatch.h"
#include "equations/driver.h"
#include "equations/funccalls.h"
#include "equations/solve_driver.h"
#include "solver/install.h"
#include "solver/solver_state.h"
#include "units/unitlib.h"

namespace zor {
namespace {

class FuncsSolve : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { ReadUnitsFile(ZOR_SOURCE_DATA_DIR); }
  void SetUp() override {
    ResetCompileState();
    ResetBlocks();
    Handlers() = StatementHandlers{};
    DriverHooks() = DriverServices{};
    ErrorState = 0;
    AbortFlag = false;
    StopCriteria() = StopCriteriaRec{};
    FormatInfo().DontEnhanceConvergence = false;
    FormatInfo().doComplex = false;
    MainBlock().doComplex = false;
    InstallEditorHost(&editor);
    InstallAlertHost(&alerts);
    InstallWarningHost(&warnings);
    InstallSolverService();
    InstallDirectives();
    InstallFunctionCallCompilers();
  }
  void TearDown() override {
    InstallEditorHost(nullptr);
    InstallAlertHost(nullptr);
    InstallWarningHost(nullptr);
    Handlers() = StatementHandlers{};
    DriverHooks() = DriverServices{};
    FormatInfo().doComplex = false;
    MainBlock().doComplex = false;
    AbortFlag = false;
    ResetAbortPolling();
  }
  int Solve(const std::string& text) {
    editor.SetText(text);
    CompileOnly = false;
    alerts.last_text.clear();
    LastSolutionError = -1;
    CompileEquations(false, true);
    return LastSolutionError;
  }
  double Value(const char* name) {
    int k = VariableIndexByName(MainBlock(), name);
    EXPECT_GT(k, 0) << name;
    return k > 0 ? MainBlock().Var(k).Value : NAN;
  }
  TextBufferEditor editor;
  HeadlessAlertHost alerts;
  CollectingWarningHost warnings;
};

TEST_F(FuncsSolve, SpecialFunctionsAgainstReferences) {
  ASSERT_EQ(Solve("a = erf(0.5)\n"
                  "b = erfc(5)\n"
                  "c = GAMMA_(0.5)\n"
                  "d = chi_square(3.841459, 1)\n"
                  "e = Bessel_J0(1)\n"
                  "f = Bessel_K0(1)\n"
                  "g = ConvertTemp('C', 'F', 100)\n"
                  "h = BesselJ(2, 3)\n"
                  "k = probability(-1.96, 1.96, 0, 1)\n"
                  "m = floor(1E12 + 0.5)\n"
                  "n = chi_square(500, 10)\n"
                  "erf(q) = 0.5\n"),
            0)
      << alerts.last_text;
  EXPECT_NEAR(Value("a"), 0.5204998778, 1e-10);
  EXPECT_NEAR(Value("b"), 1.53746e-12, 1e-17);
  EXPECT_NEAR(Value("c"), 1.7724538509, 1e-10);
  EXPECT_NEAR(Value("d"), 0.95, 1e-7);
  EXPECT_NEAR(Value("e"), 0.7651976866, 1e-8);
  EXPECT_NEAR(Value("f"), 0.4210244382, 1e-7);
  EXPECT_NEAR(Value("g"), 212, 1e-10);
  EXPECT_NEAR(Value("h"), 0.486091260585891, 1e-12);
  EXPECT_NEAR(Value("k"), 0.9500042097035591, 1e-10);
  EXPECT_EQ(Value("m"), 1e12);
  EXPECT_NEAR(Value("n"), 1.0, 1e-12);
  EXPECT_NEAR(Value("q"), 0.4769362762044699, 1e-8);  // erf^-1(0.5)
}

TEST_F(FuncsSolve, SumOverAnIndexRange) {
  ASSERT_EQ(Solve("x[1] = 1\nx[2] = 2\nx[3] = 3\n"
                  "s = SUM(x[i]^2, i=1,3)\n"
                  "p = PRODUCT(x[j]+1, j=1,3)\n"
                  "t = SUM(x[1..3])\n"
                  "v = 2*SUM(x[i], i=1,2) + 1\n"
                  "mx = max(x[1..3], 2.5)\n"
                  "av = average(1, 2, 3, 4)\n"),
            0)
      << alerts.last_text;
  EXPECT_DOUBLE_EQ(Value("s"), 14);
  EXPECT_DOUBLE_EQ(Value("p"), 24);
  EXPECT_DOUBLE_EQ(Value("t"), 6);
  EXPECT_DOUBLE_EQ(Value("v"), 7);
  EXPECT_DOUBLE_EQ(Value("mx"), 3);
  EXPECT_DOUBLE_EQ(Value("av"), 2.5);
}

TEST_F(FuncsSolve, UnitAndStringFunctions) {
  ASSERT_EQ(Solve("x = Convert(ft, m)\n"
                  "u$ = 'psia'\n"
                  "y = Convert(u$, kPa)\n"
                  "z = Convert(psia, kPa)\n"
                  "n = StringLen('abcd')\n"
                  "w$ = Concat$('ab', 'cd')\n"
                  "r = Random(0, 5)\n"),
            0)
      << alerts.last_text;
  EXPECT_NEAR(Value("x"), 0.3048, 1e-15);
  EXPECT_NEAR(Value("z"), 6.894757, 1e-6);
  EXPECT_EQ(Value("y"), Value("z"));  // the unit found at run time
  EXPECT_EQ(Value("n"), 4);
  EXPECT_EQ(StringByIndex(static_cast<int>(Value("w$"))), "abcd");
  EXPECT_GE(Value("r"), 0);
  EXPECT_LE(Value("r"), 5);
}

TEST_F(FuncsSolve, ComplexModeSolvesZSquaredEqualsMinusFour) {
  ASSERT_EQ(Solve("$Complex On i\n"
                  "z^2 = -4\n"
                  "m = magnitude(3+4*i)\n"
                  "a = angleRad(1+i)\n"
                  "c = conj(3+4*i)\n"),
            0)
      << alerts.last_text;
  EXPECT_NEAR(Value("z_r"), 0.0, 1e-9);
  EXPECT_NEAR(std::fabs(Value("z_i")), 2.0, 1e-9);
  EXPECT_NEAR(Value("m_r"), 5.0, 1e-12);
  EXPECT_NEAR(Value("m_i"), 0.0, 1e-12);
  EXPECT_NEAR(Value("a_r"), std::atan(1.0), 1e-8);
  EXPECT_NEAR(Value("c_r"), 3.0, 1e-8);
  EXPECT_NEAR(Value("c_i"), -4.0, 1e-8);  // solved to the residual tolerance
}

TEST_F(FuncsSolve, FunctionErrorsReachTheUser) {
  EXPECT_NE(Solve("y = Bessel_J0(-4)"), 0);
  EXPECT_NE(alerts.last_text.find("Bessel_J0"), std::string::npos) << alerts.last_text;
  EXPECT_NE(Solve("T = ConvertTemp('degC', 'F', 0)"), 0);
  EXPECT_EQ(alerts.last_text, LoadMessage(496));
  Solve("y = abs(x, 2)\nx = 1");
  EXPECT_EQ(alerts.last_text.rfind("The abs function should have 1 argument(s).", 0), 0u)
      << alerts.last_text;
  Solve("y = BesselJ(1)");
  EXPECT_EQ(alerts.last_text.rfind("The besselj function should have 2 argument(s).", 0), 0u)
      << alerts.last_text;
  EXPECT_NE(Solve("y = GAMMA_(-2)"), 0);
  // The pole raises the division-by-zero fault; the residual's later
  // arithmetic on the infinity also raises the invalid-operation fault, which
  // the residual check reports first.
  EXPECT_TRUE(alerts.last_text == LoadMessage(318) || alerts.last_text == LoadMessage(317))
      << alerts.last_text;
  EXPECT_NE(Solve("x = real(2)"), 0);
  EXPECT_EQ(alerts.last_text.rfind("Real, imag, magnitude", 0), 0u) << alerts.last_text;
}

}  // namespace
}  // namespace zor
