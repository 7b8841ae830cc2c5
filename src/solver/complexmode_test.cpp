#include "solver/complexmode.h"

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <limits>

#include "core/charsets.h"
#include "core/options.h"
#include "core/substances.h"
#include "core/tokens.h"
#include "equations/directives.h"
#include "units/check/unitcheck.h"
#include "equations/routines.h"
#include "properties/install.h"
#include "solver/evaluator.h"
#include "solver/newton.h"
#include "solver/test_support.h"
#include "solver/text_test_fixture.h"

namespace zor {
namespace {

using testing_support::C;
using testing_support::SetBuilder;
using testing_support::V;
constexpr int32_t I = tok::ImagVar;

TEST(ComplexMode, KernelsAndSelectors) {
  SetBuilder s;
  s.b().doComplex = true;
  int zr = s.Var("z_r", 3), zi = s.Var("z_i", 4);
  struct Case {
    int sel;
    double re, im;
  } cases[] = {{1, 3, 0}, {2, 0, 4}, {3, 5, 0}, {6, std::atan2(4.0, 3.0), 0}, {7, 3, -4}};
  for (const Case& c : cases) {
    // sel(z) = 0: the real-part equation answers the real part, the
    // imaginary-part equation the imaginary part.
    EquationRec& re = s.Eq({C, V, zr, I, zi, tok::ComplexPart, C, tok::Equal}, {double(c.sel), 0});
    EquationRec& ie = s.Eq({C, V, zr, I, zi, tok::ComplexPart, C, tok::Equal}, {double(c.sel), 0});
    ie.EType = RealImagType::imagPart;
    EXPECT_NEAR(EvaluateComplexEquation(re), c.re, 1e-14) << c.sel;
    EXPECT_NEAR(EvaluateComplexEquation(ie), c.im, 1e-14) << c.sel;
    EXPECT_EQ(ErrorState, 0);
  }
  // i * i = -1; sqrt(-4) = 2i; 0^(2+i) = 0.
  EquationRec& ii = s.Eq({tok::ImagUnit, tok::ImagUnit, tok::Times, C, tok::Equal}, {0});
  EXPECT_EQ(EvaluateComplexEquation(ii), -1.0);
  EquationRec& sq = s.Eq({C, tok::Negate, tok::Sqrt, C, tok::Equal}, {4, 0});
  sq.EType = RealImagType::imagPart;
  EXPECT_NEAR(EvaluateComplexEquation(sq), 2.0, 1e-15);
  EquationRec& zp = s.Eq({C, C, tok::ImagUnit, tok::Plus, tok::Power, C, tok::Equal}, {0, 2, 0});
  EXPECT_EQ(EvaluateComplexEquation(zp), 0.0);
  EXPECT_EQ(ErrorState, 0);
  // cis(90) in degrees is i (to the precision of pi = 3.14159265359).
  EquationRec& cis = s.Eq({C, C, tok::ComplexPart, C, tok::Equal}, {8, 90, 0});
  cis.EType = RealImagType::imagPart;
  EXPECT_NEAR(EvaluateComplexEquation(cis), 1.0, 1e-12);
}

TEST(ComplexMode, ResidualOfZSquaredPlusFour) {
  SetBuilder s;
  s.b().doComplex = true;
  int zr = s.Var("z_r", 0), zi = s.Var("z_i", 2);
  // z^2 = -4 at z = 2i: both parts vanish; at z = 1 + 2i they do not.
  std::vector<int32_t> prog = {V, zr, I, zi, C, tok::Power, C, tok::Negate, tok::Equal};
  EquationRec& re = s.Eq(prog, {2, 4});
  EquationRec& ie = s.Eq(prog, {2, 4});
  ie.EType = RealImagType::imagPart;
  EXPECT_NEAR(EvaluateComplexEquation(re), 0.0, 1e-14);
  EXPECT_NEAR(EvaluateComplexEquation(ie), 0.0, 1e-14);
  s.b().Var(zr).Value = 1;
  EXPECT_NEAR(EvaluateComplexEquation(re), 1.0, 1e-13);  // (1+2i)^2 + 4 = 1 + 4i
  EXPECT_NEAR(EvaluateComplexEquation(ie), 4.0, 1e-13);
}

// The complex functions against 50-digit references (mpmath at 80 digits):
// small arguments where a difference of exponentials would lose every digit,
// large ones on both sides of the imaginary axis, beside a pole, and on and
// beside the cuts of arcsin (the formula's branch: a real argument beyond 1
// takes the value below its cut, one below -1 the value above it). Each part
// within 4 units of its last place. The references take angles in radians.
TEST(ComplexMode, FunctionsAgainstFiftyDigitReferences) {
  SetBuilder s;
  s.b().doComplex = true;
  const UnitInfoRec units = UnitInfo();
  UnitInfo().Trig = TrigType::Radians;
  UnitInfo().RDConv = 1.0;
  struct Row {
    int32_t fn;
    double a, b;  // the argument a + bi
    double re, im;
  };
  const Row rows[] = {
      {tok::Sin, 0, 1e-10, 0, 1.0000000000000000364e-10},
      {tok::Cos, 0, 1e-10, 1, 0},
      {tok::Tan, 0, 1e-10, 0, 1.0000000000000000364e-10},
      {tok::Tan, 1.5707963267948966, 1e-10, 6.1232339957344695949e+3, 9.9999999999962502363e+9},
      {tok::Tan, 1, 400, 0, 1},
      {tok::Sinh, 1e-10, 2, -4.1614683654714240216e-11, 9.092974268256816954e-1},
      {tok::Cosh, -710, 0.5, 9.8025742506893924734e+307, -5.3551707200302442323e+307},
      {tok::Tanh, 1e-10, 1e-10, 1.0000000000000000364e-10, 1.0000000000000000364e-10},
      {tok::ArcSin, 0, 1e-10, 0, 1.0000000000000000364e-10},
      {tok::ArcSin, 1e8, 1, 1.5707963167948966192, 1.9113827924512310807e+1},
      {tok::ArcSin, -1e8, -1, -1.5707963167948966192, -1.9113827924512310807e+1},
      {tok::ArcSin, -1e8, 1, -1.5707963167948966192, 1.9113827924512310807e+1},
      {tok::ArcSin, 1e8, -1, 1.5707963167948966192, -1.9113827924512310807e+1},
      {tok::ArcSin, 1e6, 1, 1.5707953267948966191, 1.4508657738524469414e+1},
      {tok::ArcSin, 2, 0, 1.5707963267948966192, -1.3169578969248167086},
      {tok::ArcSin, -2, 0, -1.5707963267948966192, 1.3169578969248167086},
      {tok::ArcSin, 0.5, 0, 5.2359877559829887308e-1, 0},
      {tok::ArcSin, 2, 1e-300, 1.5707963267948966192, 1.3169578969248167086},
      {tok::ArcSin, 2, -1e-300, 1.5707963267948966192, -1.3169578969248167086},
      {tok::ArcSin, -2, -1e-300, -1.5707963267948966192, -1.3169578969248167086},
      {tok::Sqrt, -4, 0, 0, 2},
      {tok::Ln, 1, 1e-10, 5.0000000000000003643e-21, 1.0000000000000000364e-10},
      {tok::Ln, -1, 0, 0, 3.1415926535897932385},
  };
  for (const Row& r : rows) {
    ErrorState = 0;
    // f(a + b*i) = 0: the real-part equation answers the real part of f,
    // the imaginary-part equation its imaginary part.
    const std::vector<int32_t> prog = {C, C, tok::ImagUnit, tok::Times, tok::Plus, r.fn, C,
                                       tok::Equal};
    EquationRec& re = s.Eq(prog, {r.a, r.b, 0});
    EquationRec& ie = s.Eq(prog, {r.a, r.b, 0});
    ie.EType = RealImagType::imagPart;
    const double eps = std::numeric_limits<double>::epsilon();
    EXPECT_NEAR(EvaluateComplexEquation(re), r.re, 4 * eps * std::fabs(r.re) + 1e-300)
        << r.fn << " at " << r.a << " + " << r.b << "i";
    EXPECT_NEAR(EvaluateComplexEquation(ie), r.im, 4 * eps * std::fabs(r.im) + 1e-300)
        << r.fn << " at " << r.a << " + " << r.b << "i";
    EXPECT_EQ(ErrorState, 0);
  }
  UnitInfo() = units;
}

TEST(ComplexMode, RefusedFunctions) {
  SetBuilder s;
  s.b().doComplex = true;
  struct Case {
    std::vector<int32_t> prog;
    std::vector<double> cons;
    const char* name;
  } cases[] = {
      {{C, C, C, C, tok::NArgFunc, C, tok::Equal}, {1, 1, 2, 2, 0}, "PRINT, MIN, MAX, and AVERAGE are"},
      {{C, tok::ArcCos, C, tok::Equal}, {0.5, 0}, "ARCCOS is"},
      {{C, C, tok::OneArg, C, tok::Equal}, {15, 0.5, 0}, "GAMMA_"},
      {{C, C, C, tok::TwoArg, C, tok::Equal}, {11, 1, 2, 0}, "BesselJ"},
      {{C, C, C, C, tok::ThreeArg, C, tok::Equal}, {3, 0, 5, 99999, 0}, "RANDOM"},
  };
  for (const Case& c : cases) {
    ErrorState = 0;
    EquationRec& e = s.Eq(c.prog, c.cons);
    EXPECT_EQ(EvaluateComplexEquation(e), kFailedValue) << c.name;
    EXPECT_EQ(ErrorState, kMsgNotForComplex) << c.name;
    EXPECT_EQ(Placeholder[1], c.name);
  }
  ErrorState = 0;
}


// Equation files solved with complex numbers on: property calls, procedures
// and subprograms work on the real parts of their inputs and give a real
// value.
class ComplexSolve : public testing_support::EquationTextTest {
 protected:
  void SetUp() override {
    SetDecimalPointCharsets();
    DisposeUserRoutines();
    EquationTextTest::SetUp();
    FormatInfo().doComplex = false;
    MainBlock().doComplex = false;
    UnitInfo().TUnits = TUnitType::KR;  // temperatures in K
    UnitInfo().PUnits = PUnitType::kP;
    UnitInfo().EUnits = EnergyType::kJoule;
    UnitInfo().Specific = SpecificType::Mass;
    if (SubstanceCount() < 1) BuildSubstanceTable({});
  }
  void TearDown() override {
    UnitInfo() = savedUnits;
    FormatInfo().doComplex = false;
    MainBlock().doComplex = false;
    EquationTextTest::TearDown();
    DisposeUserRoutines();
  }
  UnitInfoRec savedUnits = UnitInfo();  // taken once, when the fixture is made
};

TEST_F(ComplexSolve, PropertyCallGivesARealValue) {
  // Air: h(300 K) = 300.43 kJ/kg from the ideal-gas air tables.
  ASSERT_EQ(Solve("$Complex On i\n"
                  "h=Enthalpy(Air,T=300)\n"
                  "T2=300+0*i\n"
                  "h2=Enthalpy(Air,T=T2) + 2*i\n"),
            0)
      << alerts.last_text;
  EXPECT_TRUE(MainBlock().doComplex);
  EXPECT_NEAR(Value("h_r"), 300.430, 5e-4);
  EXPECT_NEAR(Value("h_i"), 0.0, 1e-9);
  EXPECT_NEAR(Value("h2_r"), 300.430, 5e-4);
  EXPECT_NEAR(Value("h2_i"), 2.0, 1e-9);
}

TEST_F(ComplexSolve, ProcedureCallsAndRefusedFunction) {
  // CALL of a procedure (code 208) runs its statements in real mode on real
  // inputs; its outputs are real: their imaginary parts are 0.
  ASSERT_EQ(Solve("$Complex On i\n"
                  "PROCEDURE p(x : a, b)\n"
                  "  IF x > 1 THEN a := 2*x ELSE a := -x\n"
                  "  b := 10*x\n"
                  "END\n"
                  "y = 3 + 0*i\n"
                  "CALL p(y : u, v)\n"
                  "CALL p(0.5 : u2, v2)\n"
                  "w = u*i\n"),
            0)
      << alerts.last_text;
  EXPECT_NEAR(Value("u_r"), 6.0, 1e-7);
  EXPECT_EQ(Value("u_i"), 0.0);
  EXPECT_NEAR(Value("v_r"), 30.0, 1e-7);
  EXPECT_EQ(Value("v_i"), 0.0);
  EXPECT_NEAR(Value("u2_r"), -0.5, 1e-7);
  EXPECT_NEAR(Value("w_i"), 6.0, 1e-7);
  // Functions are refused when the equations use complex numbers.
  SetUp();
  EXPECT_NE(Solve("$Complex On i\nFUNCTION f(x)\n  f := 2*x\nEND\ny = f(3)\n"), 0);
  EXPECT_EQ(alerts.last_text.rfind(LoadMessage(kMsgComplexNoFunctions), 0), 0u) << alerts.last_text;
  // An integral steps a real variable: refused by name.
  SetUp();
  EXPECT_NE(Solve("$Complex On i\nx = 2\ny = Integral(x*t, t, 0, 1)\n"), 0);
  EXPECT_EQ(alerts.last_text.rfind("INTEGRAL is not implemented for complex numbers.", 0), 0u) << alerts.last_text;
}

TEST_F(ComplexSolve, CallsRefuseAnInputWithAnImaginaryPart) {
  // A complex value never reaches a routine as its real part alone: the
  // call is refused, naming the input as the CALL writes it.
  const struct {
    const char* text;
    const char* input;
    const char* callee;
  } cases[] = {
      {"$Complex On i\nPROCEDURE p(x : y)\n  y := x*x\nEND\nz = 1+2*i\nCALL p(z : w)\n", "z", "PROCEDURE p"},
      {"$Complex On i\nPROCEDURE p(a, x : y)\n  y := a*x\nEND\nz = 1\nCALL p(2, z*i : w)\n", "z*i",
       "PROCEDURE p"},
      // A string before it: strings hold a slot of each stack.
      {"$Complex On i\nPROCEDURE p(a$, x : y)\n  y := 2*x\nEND\nz = 1+2*i\nCALL p('k', z : w)\n", "z",
       "PROCEDURE p"},
      {"$Complex On i\nSUBPROGRAM sq(u : v)\n  v = u*u\nEND\nz = 1+2*i\nCALL sq(z : w)\n", "z",
       "SUBPROGRAM sq"},
  };
  for (const auto& c : cases) {
    SetUp();
    EXPECT_NE(Solve(c.text), 0) << c.text;
    EXPECT_NE(alerts.last_text.find(std::string("The input ") + c.input + " of " + c.callee + " has"),
              std::string::npos)
        << alerts.last_text;
  }
  // A subprogram that sets its own complex mode cannot be given complex
  // inputs by a CALL: refused, by name, at the compile.
  SetUp();
  EXPECT_NE(Solve("SUBPROGRAM sp(u : v)\n  $Complex On i\n  v = u*u\nEND\n$Complex On i\nCALL sp(2 : w)\n"), 0);
  EXPECT_NE(alerts.last_text.find("SUBPROGRAM sp sets its own complex mode"), std::string::npos) << alerts.last_text;
}

TEST_F(ComplexSolve, APartNamedAloneIsAValueOfItsOwn) {
  // A part named alone (z[2]_i, z_r) never pairs with a neighbour's other
  // part: in an equation it is the value a + 0i or 0 + bi, in a CALL (which
  // compiles in real mode) the part's value as a real number; the unit check
  // reads it as one operand too.
  const char* head =
      "$Complex On i\nPROCEDURE p(a, b : y)\n  y := a + 10*b\nEND\n"
      "z[1] = 1+2*i\nz[2] = 3+4*i\nz = 5+6*i\n";
  const struct {
    const char* text;
    double re, im;
  } cases[] = {
      {"w = z[1]_r + z[2]_i", 1, 4},
      {"w = 2*z[2]_i - z[1]_r", -1, 8},
      {"w = z[1]_i*z[2]_r", 0, 6},
      {"w = z_r + z[2]_i", 5, 4},
      {"CALL p(z[2]_i, z[1]_r : w)", 14, 0},
      {"CALL p(z_i, z_r : w)", 56, 0},
      {"CALL p(z[1]_r, 2*z_i : w)", 121, 0},
  };
  for (const auto& c : cases) {
    SetUp();
    FormatInfo().AutoCheckUnits = true;
    warnings.items.clear();
    ASSERT_EQ(Solve(std::string(head) + c.text + "\n"), 0) << c.text << ": " << alerts.last_text;
    EXPECT_NEAR(Value("w_r"), c.re, 1e-12) << c.text;
    EXPECT_NEAR(Value("w_i"), c.im, 1e-12) << c.text;
    EXPECT_FALSE(HasWarning("Stack error")) << c.text;
  }
  // A whole complex input beside a lone part is the one refused, with its
  // own value.
  const char* refused[][2] = {{"CALL p(z[1]_r, z[2] : w)", "The input z[2] of PROCEDURE p has the imaginary part 3+4i"},
                              {"CALL p(z, z_r : w)", "The input z of PROCEDURE p has the imaginary part 5+6i"}};
  for (const auto& r : refused) {
    SetUp();
    EXPECT_NE(Solve(std::string(head) + r[0] + "\n"), 0) << r[0];
    EXPECT_NE(alerts.last_text.find(r[1]), std::string::npos) << r[0] << ": " << alerts.last_text;
  }
}

TEST_F(ComplexSolve, BuiltInFunctionsTakingRealArgumentsRefuseAnImaginaryPart) {
  // Each argument that a built-in function reads as a real number: a value
  // with an imaginary part is refused by name, never cut to its real part.
  const struct {
    const char* equation;
    const char* argument;
    const char* function;
  } cases[] = {
      {"w = if(z, 2, 1, 2, 3)", "z", "IF"},
      {"w = if(0, z*i, 1, 2, 3)", "z*i", "IF"},
      {"w = cis(z)", "z", "cis"},
      {"w = PolarToRect(z, 30)", "z", "PolarToRect"},
      {"w = PolarToRect(2, z)", "z", "PolarToRect"},
      {"w = 3<z", "angle", "PolarToRect"},
      {"w = probability(0, z, 0, 1)", "z", "Probability"},
      {"w$ = copy$('abcdef', 1, z)", "z", "COPY$"},
  };
  for (const auto& c : cases) {
    SetUp();
    EXPECT_NE(Solve(std::string("$Complex On i\nz = 1 + 2*i\n") + c.equation + "\n"), 0) << c.equation;
    EXPECT_NE(alerts.last_text.find(std::string("The argument ") + c.argument + " of " + c.function +
                                    " has the imaginary part "),
              std::string::npos)
        << c.equation << ": " << alerts.last_text;
  }
  // The same texts with real values solve; IF answers the whole complex
  // value of the argument its comparison picks.
  SetUp();
  ASSERT_EQ(Solve("$Complex On i\nz = 1 + 0*i\nq = 3 - 4*i\n"
                  "a = if(z, 2, q, 2, 3)\nb = if(z, 1, 1, q*i, 3)\nc = cis(z*90)\n"
                  "d = probability(0, z, 0, 1)\ns$ = 'k'\ne = if(s$, 'k', 1, q, 3)\n"),
            0)
      << alerts.last_text;
  EXPECT_NEAR(Value("a_r"), 3.0, 1e-15);
  EXPECT_NEAR(Value("a_i"), -4.0, 1e-15);
  EXPECT_NEAR(Value("b_r"), 4.0, 1e-15);
  EXPECT_NEAR(Value("b_i"), 3.0, 1e-15);
  EXPECT_NEAR(Value("d_r"), 0.3413447460685429, 1e-9);
  EXPECT_EQ(Value("d_i"), 0.0);
  EXPECT_NEAR(Value("e_r"), 3.0, 1e-15);  // strings hold a slot of each stack
  EXPECT_NEAR(Value("e_i"), -4.0, 1e-15);
}

TEST_F(ComplexSolve, PropertyCallRefusesAComplexState) {
  UnitInfo().TUnits = TUnitType::CF;
  EXPECT_NE(Solve("$Complex On i\nT = 100 + 5*i\nh = Enthalpy(Water, T=T, P=500)\n"), 0);
  EXPECT_NE(alerts.last_text.find("input 1 is 100+5i"), std::string::npos) << alerts.last_text;
}

TEST_F(ComplexSolve, AnUnknownInsideAPropertyCallIsSolvedAsInRealMode) {
  // The state a property function takes is real: the imaginary-part
  // equation holds the unknown's imaginary part at 0 and the real part is
  // found as in real mode (the same text without complex numbers gives the
  // same T).
  const char* texts[] = {
      "Enthalpy(Air, T=T) = 300\n",
      "h = Enthalpy(Air, T=T)\nh = 300\n",
      "x = 300\nEnthalpy(Water, T=T, P=P) = x + 100\nP = 500\n",
  };
  for (const char* text : texts) {
    SetUp();
    ASSERT_EQ(Solve(std::string("$VarInfo T GUESS=290\n") + text), 0) << text << ": " << alerts.last_text;
    const double real = Value("T");
    SetUp();
    ASSERT_EQ(Solve(std::string("$Complex On i\n$VarInfo T_r GUESS=290\n") + text), 0)
        << text << ": " << alerts.last_text;
    EXPECT_NEAR(Value("T_r"), real, 1e-12 * real) << text;
    EXPECT_EQ(Value("T_i"), 0.0) << text;
  }
  // A real part given alone is a real state, whatever the imaginary part
  // beside it: as an input, and as the unknown.
  SetUp();
  ASSERT_EQ(Solve("$VarInfo T GUESS=290\nEnthalpy(Air, T=T) = 300\n"), 0) << alerts.last_text;
  const double real = Value("T");
  SetUp();
  ASSERT_EQ(Solve("h = Enthalpy(Air, T=300)\n"), 0) << alerts.last_text;
  const double h = Value("h");
  const char* parts[] = {
      "$Complex On i\nz = 300 + 2*i\nh = Enthalpy(Air, T=z_r)\n",
      "$Complex On i\nz[1] = 300 + 2*i\nh = Enthalpy(Air, T=z[1]_r)\n",
      "$Complex On i\n$VarInfo z_r GUESS=290\nEnthalpy(Air, T=z_r) = 300\nz_i = 5\n",
  };
  for (const char* text : parts) {
    SetUp();
    ASSERT_EQ(Solve(text), 0) << text << ": " << alerts.last_text;
    if (VariableIndexByName(MainBlock(), "h_r") > 0) {
      EXPECT_EQ(Value("h_r"), h) << text;
      EXPECT_EQ(Value("h_i"), 0.0) << text;
    } else {
      EXPECT_NEAR(Value("z_r"), real, 1e-12 * real) << text;
      EXPECT_EQ(Value("z_i"), 5.0) << text;
    }
  }
  // Where the other equations give the state an imaginary part, the call
  // is still refused.
  SetUp();
  EXPECT_NE(Solve("$Complex On i\n$VarInfo T_r GUESS=290\nh = 300 + 5*i\nh = Enthalpy(Air, T=T)\n"), 0);
  EXPECT_NE(alerts.last_text.find("Enthalpy was given a state with an imaginary part"), std::string::npos)
      << alerts.last_text;
}

TEST_F(ComplexSolve, TheDocumentIsSolvedInTheModeItsTextEndsIn) {
  // A $Complex directive below equations holds for them too: they are
  // compiled again in the mode the text ends in.
  const char* complexTexts[] = {"R = 4\n$Complex On i\nV = 2*R + i\n", "R = 4\nV = 2*R + i\n$Complex On i\n"};
  for (const char* text : complexTexts) {
    SetUp();
    ASSERT_EQ(Solve(text), 0) << text << ": " << alerts.last_text;
    EXPECT_EQ(Value("R_r"), 4.0) << text;
    EXPECT_EQ(Value("R_i"), 0.0) << text;
    EXPECT_EQ(Value("V_r"), 8.0) << text;
    EXPECT_EQ(Value("V_i"), 1.0) << text;
  }
  // Switched off again: the whole text is real.
  SetUp();
  ASSERT_EQ(Solve("$Complex On i\nR = 4\n$Complex Off\nV = 2*R\n"), 0) << alerts.last_text;
  EXPECT_FALSE(MainBlock().doComplex);
  EXPECT_EQ(Value("R"), 4.0);
  EXPECT_EQ(Value("V"), 8.0);
  // The imaginary unit's letter there is a variable, which the refusal says,
  // naming the $Complex Off; in a text never in complex mode it is a
  // variable like any other.
  const struct {
    const char* text;
    bool said;
  } unitCases[] = {
      {"$Complex On i\nz = 2 + 3*i\n$Complex Off\ny = 2*i\n", true},
      {"$Complex On j\nz = 2 + 3*j\n$Complex Off\ny = 2*j\n", true},
      {"$Complex On\n$Complex Off\n$Complex On\nz = 2 + 3*i\n", false},
      {"z = 2 + 3*i\ny = 2*i\n", false},
  };
  for (const auto& c : unitCases) {
    SetUp();
    const int err = Solve(c.text);
    if (!c.said) {
      EXPECT_EQ(alerts.last_text.find("stands for the imaginary unit"), std::string::npos) << c.text << alerts.last_text;
      continue;
    }
    EXPECT_NE(err, 0) << c.text;
    EXPECT_NE(alerts.last_text.find("underspecified"), std::string::npos) << c.text << alerts.last_text;
    EXPECT_NE(alerts.last_text.find("stands for the imaginary unit only in complex mode: the $Complex Off in line 3 "
                                    "puts all of the Main program in real mode"),
              std::string::npos)
        << c.text << alerts.last_text;
  }
}

TEST_F(ComplexSolve, PolarFormsAndUnitsOfBothParts) {
  // A polar form whose magnitude is a call, and one of variables, pass the
  // unit check; the units the check gives reach both parts of a number, and
  // its messages write the imaginary unit as the document does.
  SetUp();
  FormatInfo().AutoCheckUnits = true;
  FormatInfo().DoAutoSetUnits = true;
  UnitInfo().Trig = TrigType::Degrees;
  warnings.items.clear();
  ASSERT_EQ(Solve("$Complex On i\nw = sqrt(4)<30\nVm = 10 [V]\nphi = 30\nV = Vm<phi\n"
                  "Z = 4 [ohm] + 3 [ohm]*i\n"),
            0)
      << alerts.last_text;
  EXPECT_NEAR(Value("w_r"), std::sqrt(3.0), 1e-14);
  EXPECT_NEAR(Value("w_i"), 1.0, 1e-14);
  EXPECT_FALSE(HasWarning("syntax error"));
  auto units = [](const char* name) { return MainBlock().Var(VariableIndexByName(MainBlock(), name)).Units; };
  EXPECT_EQ(units("V_r"), "V");
  EXPECT_EQ(units("V_i"), "V");
  EXPECT_EQ(units("Z_i"), "ohm");
  EXPECT_EQ(units("phi_r"), "");  // an angle, never the magnitude's units
  SetUp();
  FormatInfo().AutoCheckUnits = true;
  warnings.items.clear();
  ASSERT_EQ(Solve("$Complex On j\nZ = 4 [ohm] + 3*j\n"), 0) << alerts.last_text;
  ASSERT_FALSE(MainBlock().Equations.empty());
  std::string message;
  EXPECT_GT(EquationUnitVerdict(*MainBlock().Equations[0], 0, message), 0);
  EXPECT_NE(message.find("3 * j"), std::string::npos) << message;
}

TEST_F(ComplexSolve, AnglesInADegreeUnitSystem) {
  // arcsin answers in the unit sin takes: its real part in degrees here, its
  // imaginary part in radians as sin's is (references: the principal value
  // of arcsin).
  ASSERT_EQ(Solve("$Complex On i\n$UnitSystem SI C kPa kJ mass deg\n"
                  "v = sin(30)\nu = arcsin(v)\n"
                  "u2 = arcsin(2 + 3*i)\nz2 = sin(u2)\n"
                  "a = angle(u2 - u2_r + 1)\n"),
            0)
      << alerts.last_text;
  EXPECT_NEAR(Value("u_r"), 30.0, 1e-12);
  EXPECT_NEAR(Value("u_i"), 0.0, 1e-15);
  EXPECT_NEAR(Value("u2_r"), 32.69599610898823, 1e-12);
  EXPECT_NEAR(Value("u2_i"), 1.9833870299165355, 1e-14);
  EXPECT_NEAR(Value("z2_r"), 2.0, 1e-13);
  EXPECT_NEAR(Value("z2_i"), 3.0, 1e-13);
}

TEST_F(ComplexSolve, StringsRangesAndVariableInformation) {
  // A string stays one variable; SUM over a range adds complex elements; a
  // $VarInfo line that names a complex variable applies to both its parts.
  ASSERT_EQ(Solve("$Complex On i\n"
                  "$VarInfo z GUESS=2\n"
                  "name$ = 'load'\n"
                  "x[1] = 1 + i\nx[2] = 2 - 3*i\n"
                  "s = SUM(x[1..2])\np = PRODUCT(x[1..2])\n"
                  "z = 1 + i\n"),
            0)
      << alerts.last_text;
  EXPECT_EQ(VariableIndexByName(MainBlock(), "z"), 0);
  EXPECT_NEAR(Value("s_r"), 3.0, 1e-15);
  EXPECT_NEAR(Value("s_i"), -2.0, 1e-15);
  EXPECT_NEAR(Value("p_r"), 5.0, 1e-14);  // (1+i)(2-3i) = 5 - i
  EXPECT_NEAR(Value("p_i"), -1.0, 1e-14);
  for (const char* part : {"z_r", "z_i"})
    EXPECT_EQ(MainBlock().Var(VariableIndexByName(MainBlock(), part)).Guess, 2.0) << part;
  // A range as a CALL input passes each element's parts; string array
  // elements and string ranges stay strings.
  SetUp();
  ASSERT_EQ(Solve("$Complex On i\n"
                  "PROCEDURE p(a[1..2], s$[1..2] : y, t$)\n  y := a[1] * a[2]\n  t$ := s$[2]\nEND\n"
                  "SUBPROGRAM sp(a[1..2] : y)\n  y = a[1] + a[2]\nEND\n"
                  "x[1] = 2\nx[2] = 3\nn$[1] = 'ab'\nn$[2] = 'cd'\n"
                  "CALL p(x[1..2], n$[1..2] : w, m$)\nCALL sp(x[1..2] : v)\nq = (w + v)*i\n"),
            0)
      << alerts.last_text;
  EXPECT_NEAR(Value("w_r"), 6.0, 1e-12);
  EXPECT_NEAR(Value("q_i"), 11.0, 1e-12);
  EXPECT_EQ(VariableIndexByName(MainBlock(), "n$[1]_i"), 0);
  SetUp();
  EXPECT_NE(Solve("$Complex On i\nPROCEDURE p(a[1..2] : y)\n  y := a[1] + a[2]\nEND\n"
                  "x[1] = 2\nx[2] = 3 + i\nCALL p(x[1..2] : w)\n"),
            0);
  EXPECT_NE(alerts.last_text.find("The input x[1..2] of PROCEDURE p has the imaginary part 3+1i"),
            std::string::npos)
      << alerts.last_text;
}

TEST_F(ComplexSolve, RootsOnTheAxesAndDoubleRootsInPowerAndProductForm) {
  // Each root from a guess 5 % off, with the power written by ^ and as a
  // product; a double root is found, with the warning that it is resolved
  // less closely (to about the square root of the tolerance).
  const struct {
    const char* equation;
    double guessRe, guessIm, re, im, tol;
    bool warned;
  } cases[] = {
      {"z^2 + 1 = 0", 0.05, 0.95, 0, 1, 1e-12, false},
      {"z*z + 1 = 0", 0.05, 0.95, 0, 1, 1e-12, false},
      {"z^2 + 4 = 0", 0.1, 1.9, 0, 2, 1e-12, false},
      {"z^3 + 27 = 0", -3.1, 0.05, -3, 0, 1e-12, false},
      {"z*z*z + 27 = 0", -3.1, 0.05, -3, 0, 1e-12, false},
      {"(z + 1.5)*(z^2 + 2) = 0", -1.45, 0.07, -1.5, 0, 1e-12, false},
      {"(z-2)*(z-2) = 0", 1.9, 0.1, 2, 0, 1e-5, true},
      {"(z-2)^2 = 0", 1.9, 0.1, 2, 0, 1e-5, true},
      {"z^2 + 4*z + 4 = 0", -1.9, 0.1, -2, 0, 1e-5, true},
      {"(z - i)^2 = 0", 0.1, 1.05, 0, 1, 1e-5, true},
  };
  for (const auto& c : cases) {
    SetUp();
    std::ostringstream text;
    text.precision(17);
    text << "$Complex On i\n$VarInfo z_r GUESS=" << c.guessRe << "\n$VarInfo z_i GUESS=" << c.guessIm << "\n"
         << c.equation << "\n";
    ASSERT_EQ(Solve(text.str()), 0) << c.equation << ": " << alerts.last_text;
    EXPECT_NEAR(Value("z_r"), c.re, c.tol) << c.equation;
    EXPECT_NEAR(Value("z_i"), c.im, c.tol) << c.equation;
    EXPECT_EQ(HasWarning("ill-conditioned"), c.warned) << c.equation;
  }
}

TEST_F(ComplexSolve, ARootOnAnAxisIsConfirmedWhereItsResidualsReachTheirRounding) {
  // A sixth-degree polynomial with a root on the imaginary axis: the real
  // part's steps come down to the rounding of terms of some hundreds while
  // the sides stay near zero. The point is taken as soon as the residuals
  // are within the rounding their evaluation carries, not after further
  // iterations wandering with that noise.
  ASSERT_EQ(Solve("$Complex On i\n$VarInfo z_r GUESS=-0.08024309089836368\n$VarInfo z_i GUESS=2.7701950465481167\n"
                  "z^6 + (-6.150546015170076-1.0488123864657681*i)*z^5 + (11.92064759516228+6.821023653601086*i)*z^4"
                  " + (-21.80789127501459-11.935450462066157*i)*z^3 + (26.525180914561986+11.183194870412416*i)*z^2"
                  " + (61.31929454044567-30.058003694641894*i)*z + (-49.075488051384774+17.783195967311535*i) = 0\n"),
            0)
      << alerts.last_text;
  EXPECT_NEAR(Value("z_r"), 0.0, 1e-15);
  EXPECT_NEAR(Value("z_i"), 2.717430356592138, 1e-15);
  EXPECT_FALSE(HasWarning("ill-conditioned"));
  EXPECT_LE(LastSolveCounters().iterations, 5);
}

TEST_F(ComplexSolve, WholePowersAreExactProducts) {
  ASSERT_EQ(Solve("$Complex On i\n"
                  "a = (-2)^2\nb = 5^2\nc = i^1E15\nd = (1 + i)^(-2)\ne = (3 - 4*i)^3\nf = 4^0.5\n"),
            0)
      << alerts.last_text;
  EXPECT_EQ(Value("a_r"), 4.0);
  EXPECT_EQ(Value("a_i"), 0.0);
  EXPECT_EQ(Value("b_r"), 25.0);
  EXPECT_EQ(Value("c_r"), 1.0);
  EXPECT_EQ(Value("c_i"), 0.0);
  EXPECT_EQ(Value("d_r"), 0.0);  // 1/(2i) = -0.5i
  EXPECT_EQ(Value("d_i"), -0.5);
  EXPECT_EQ(Value("e_r"), -117.0);  // (3-4i)^3 = -117 - 44i
  EXPECT_EQ(Value("e_i"), -44.0);
  EXPECT_NEAR(Value("f_r"), 2.0, 1e-15);
}

TEST_F(ComplexSolve, SubprogramCall) {
  ASSERT_EQ(Solve("$Complex On i\n"
                  "SUBPROGRAM sq(u : v)\n"
                  "  v^2 = u\n"
                  "END\n"
                  "CALL sq(16 : r)\n"),
            0)
      << alerts.last_text;
  EXPECT_NEAR(Value("r_r"), 4.0, 1e-6);
}

}  // namespace
}  // namespace zor
