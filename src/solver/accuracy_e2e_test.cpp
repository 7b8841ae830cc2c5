// How close a solution comes to the true roots: systems whose roots are
// known to far more digits than doubles hold (worked out in closed form or
// to 50 digits), each solved from guesses near and far, each value within
// the residual tolerance of its root; the same systems with equations and
// variables scaled give the same verdict and the same values.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "core/model.h"
#include "core/options.h"
#include "solver/text_test_fixture.h"

namespace zor {
namespace {

using Accuracy = testing_support::EquationTextTest;

struct Root {
  const char* name;
  double value;
};

// A system written with each variable as {name} (so that it can be
// scaled), and its roots.
struct System {
  const char* label;
  std::vector<std::string> equations;  // "left = right"
  std::vector<Root> roots;
  std::string extra;  // further lines (directives, limits)
};

std::string Num(double v) {
  char buf[40];
  std::snprintf(buf, sizeof buf, "%.17g", v);
  return buf;
}

// The text of the system with equation i multiplied by rowScale[i] (both
// sides) and variable v written as (v*colScale[v]), so that its value is its
// root over colScale[v]; each variable's guess is factor times that.
std::string TextOf(const System& s, const std::vector<double>& rowScale, const std::vector<double>& colScale,
                   double factor) {
  std::string text;
  for (size_t i = 0; i < s.equations.size(); ++i) {
    std::string eq = s.equations[i];
    for (size_t v = 0; v < s.roots.size(); ++v) {
      const std::string key = std::string("{") + s.roots[v].name + "}";
      const std::string with = colScale.empty() || colScale[v] == 1.0
                                   ? std::string(s.roots[v].name)
                                   : "(" + std::string(s.roots[v].name) + "*" + Num(colScale[v]) + ")";
      for (size_t at = eq.find(key); at != std::string::npos; at = eq.find(key, at + with.size()))
        eq.replace(at, key.size(), with);
    }
    const double r = rowScale.empty() ? 1.0 : rowScale[i];
    if (r != 1.0) {
      const size_t eqAt = eq.find('=');
      eq = Num(r) + "*(" + eq.substr(0, eqAt) + ") = " + Num(r) + "*(" + eq.substr(eqAt + 1) + ")";
    }
    text += eq + "\n";
  }
  for (size_t v = 0; v < s.roots.size(); ++v) {
    const double c = colScale.empty() ? 1.0 : colScale[v];
    text += std::string("$VarInfo ") + s.roots[v].name + " GUESS=" + Num(factor * s.roots[v].value / c) + "\n";
  }
  return text + s.extra;
}

// sum_j h(i, j) x_j = sum_j h(i, j), h the Hilbert matrix of order n, with
// the coefficients as expressions: x_j = 1 whatever their rounding.
System Hilbert(int n) {
  System s{"Hilbert", {}, {}, ""};
  static const char* names[] = {"x1", "x2", "x3", "x4", "x5", "x6", "x7", "x8"};
  for (int i = 1; i <= n; ++i) {
    std::string left, right;
    for (int j = 1; j <= n; ++j) {
      const std::string a = "1/" + std::to_string(i + j - 1);
      left += (j > 1 ? " + " : "") + a + "*{" + names[j - 1] + "}";
      right += (j > 1 ? " + " : "") + a;
    }
    s.equations.push_back(left + " = " + right);
  }
  for (int j = 0; j < n; ++j) s.roots.push_back({names[j], 1.0});
  return s;
}

std::vector<System> ReferenceSystems() {
  return {
      // A first block that fixes x2, and a second that takes a small
      // difference of it: x1's error is 9,800 times x2's (relative).
      {"amplified",
       {"{x2} + {y}^3 = 8.125", "{x2}^3 - {y} = 511.5", "4.3857e-05*{x1} - 0.25411*{x2} = -2.0326725778"},
       {{"x2", 8.0}, {"y", 0.5}, {"x1", 4.7295118225140798504}},
       ""},
      // A weak acid in water: concentrations from 0.1 down to 7.5E-12.
      {"acid",
       {"{H}*{OH} = 1e-14", "{H}*{A} = 1.8e-5*{HA}", "{HA} + {A} = 0.1", "{H} = {OH} + {A}"},
       {{"H", 0.0013326709768550063917},
        {"OH", 7.50372760694404508e-12},
        {"A", 0.0013326709693512787848},
        {"HA", 0.098667329030648721215}},
       "$VarInfo H LOWER=0\n$VarInfo OH LOWER=0\n$VarInfo A LOWER=0\n$VarInfo HA LOWER=0\n"},
      // The same acid with a ligand that binds it (formation constant 5E4).
      {"complex",
       {"{H}*{OH} = 1e-14", "{H}*{A} = 1.8e-5*{HA}", "{HA} + {A} + {AM} = 0.1", "{H} = {OH} + {A}",
        "{AM} = 5e4*{A}*{M}", "{M} + {AM} = 1e-4"},
       {{"H", 0.0013320099317896996192},
        {"OH", 7.5074515297073775237e-12},
        {"A", 0.0013320099242822480895},
        {"HA", 0.098569469354800012905},
        {"M", 1.4792790822609940437e-6},
        {"AM", 0.000098520720917739005956}},
       "$VarInfo H LOWER=0\n$VarInfo OH LOWER=0\n$VarInfo A LOWER=0\n$VarInfo HA LOWER=0\n"
       "$VarInfo M LOWER=0\n$VarInfo AM LOWER=0\n"},
      // Water vapour dissociated into six species at one atmosphere: mole
      // numbers from 0.9 down to 0.002.
      {"gas",
       {"2*{n1} + 2*{n2} + {n4} + {n5} = 2", "{n1} + 2*{n3} + {n4} + {n6} = 1",
        "({n2}/{N})*sqrt({n3}/{N}) = 0.02*{n1}/{N}", "({n5}/{N})^2 = 1e-3*{n2}/{N}",
        "({n6}/{N})^2 = 1e-4*{n3}/{N}", "({n4}/{N})*sqrt({n2}/{N}) = 5e-3*{n1}/{N}",
        "{n1} + {n2} + {n3} + {n4} + {n5} + {n6} = {N}"},
       {{"n1", 0.89774132881106608083},
        {"n2", 0.089685222268547502693},
        {"n3", 0.042366106131357274341},
        {"n4", 0.015410251549381929036},
        {"n5", 0.0097366462913909039259},
        {"n6", 0.0021162073768374414553},
        {"N", 1.0570557624285811323}},
       "$VarInfo n1 LOWER=0\n$VarInfo n2 LOWER=0\n$VarInfo n3 LOWER=0\n$VarInfo n4 LOWER=0\n"
       "$VarInfo n5 LOWER=0\n$VarInfo n6 LOWER=0\n$VarInfo N LOWER=0\n"},
      Hilbert(8),
  };
}

// Each system from guesses 1 % and 50 % off its roots, each way: solved,
// every value within the residual tolerance (relative) of its root.
TEST_F(Accuracy, EveryValueIsWithinTheToleranceOfItsRoot) {
  for (const System& s : ReferenceSystems()) {
    for (const double factor : {0.99, 1.01, 0.5, 1.5}) {
      SetUp();
      const std::string text = TextOf(s, {}, {}, factor);
      ASSERT_EQ(Solve(text), 0) << s.label << " from " << factor << "\n" << text << alerts.last_text;
      // The Hilbert matrix of order 8 has condition 1.5E10: doubles hold
      // its solution to about that many roundings.
      const double tol = std::string(s.label) == "Hilbert" ? 1e-5 : StopCriteria().ResidTol;
      for (const Root& r : s.roots)
        EXPECT_NEAR(Value(r.name), r.value, tol * std::fabs(r.value)) << s.label << " from " << factor;
    }
  }
}

// Equations multiplied through and variables in other units: the same
// verdict and the same values (each its root over its scale).
TEST_F(Accuracy, ScalingEquationsOrVariablesChangesNothing) {
  struct Scaling {
    const char* label;
    double row;     // equation i is multiplied by row^(i+1), alternately up and down
    double column;  // variable j is written as v*column^(j+1), alternately
  };
  const Scaling scalings[] = {{"none", 1.0, 1.0}, {"rows", 1e6, 1.0}, {"columns", 1.0, 1e3}, {"both", 1e4, 1e2}};
  for (const System& s : ReferenceSystems()) {
    for (const Scaling& sc : scalings) {
      std::vector<double> rows, cols;
      for (size_t i = 0; i < s.equations.size(); ++i)
        rows.push_back(std::pow(sc.row, (i % 2 == 0 ? 1.0 : -1.0) * static_cast<double>(i + 1)));
      for (size_t j = 0; j < s.roots.size(); ++j)
        cols.push_back(std::pow(sc.column, (j % 2 == 0 ? 1.0 : -1.0) * static_cast<double>(j + 1)));
      SetUp();
      const std::string text = TextOf(s, rows, cols, 1.01);
      ASSERT_EQ(Solve(text), 0) << s.label << " scaled " << sc.label << "\n" << text << alerts.last_text;
      const double tol = std::string(s.label) == "Hilbert" ? 1e-5 : StopCriteria().ResidTol;
      for (size_t j = 0; j < s.roots.size(); ++j) {
        const double want = s.roots[j].value / cols[j];
        EXPECT_NEAR(Value(s.roots[j].name), want, tol * std::fabs(want)) << s.label << " scaled " << sc.label;
      }
    }
  }
}

// The cases at the edges of the verdict.
TEST_F(Accuracy, EdgesOfTheVerdict) {
  // A root 1E-8 inside the upper limit of arcsin's argument is inside
  // its limits: solved, not constrained.
  EXPECT_EQ(Solve("arcsin(x) + y = arcsin(1 - 1e-8) + 2\nx - y = 1 - 1e-8 - 2\n"
                  "$VarInfo x GUESS=0.5 UPPER=1\n$VarInfo y GUESS=0.5"),
            0)
      << alerts.last_text;
  EXPECT_NEAR(Value("x"), 1 - 1e-8, 1e-6);
  EXPECT_NEAR(Value("y"), 2.0, 2e-6);

  // Two linear equations that say the same thing have no solution of
  // their own.
  SetUp();
  EXPECT_EQ(Solve("x + y = 3\n2*x + 2*y = 6"), 19) << alerts.last_text;

  // A zero residual tolerance: as close as the arithmetic goes.
  SetUp();
  EXPECT_EQ(Solve("$StopCriteria Res=0\nx^3 + y = 9\nx - y^2 = 1\n$VarInfo x GUESS=1.5\n$VarInfo y GUESS=1.5"), 0)
      << alerts.last_text;
  EXPECT_EQ(StopCriteria().ResidTol, 0.0);
  EXPECT_NEAR(Value("x"), 2.0, 1e-14);
  EXPECT_NEAR(Value("y"), 1.0, 1e-14);

  // A double root, of one equation or of two, is resolved less closely
  // than simple ones: solved with the same warning either way, whatever the
  // tolerance (a zero one too: the arithmetic resolves such a root to about
  // the square root of its rounding). Simple roots reached by slow steps
  // from far guesses are no double roots.
  struct DoubleRoot {
    const char* text;
    double x;
    bool warned;  // with the ill-conditioned warning
    double within = 1e-6;  // relative (a triple root is met farther off)
  };
  for (const DoubleRoot& d :
       {DoubleRoot{"(x-3)^2 = 0\n$VarInfo x GUESS=5", 3.0, true},
        DoubleRoot{"y = x^2\ny = 2*x - 1\n$VarInfo x GUESS=2\n$VarInfo y GUESS=2", 1.0, true},
        DoubleRoot{"$StopCriteria Res=0\n(x-3)^2 = 0\n$VarInfo x GUESS=5", 3.0, true},
        DoubleRoot{"$StopCriteria Res=0\nx^2 - 6*x + 9 = 0", 3.0, true},
        DoubleRoot{"$StopCriteria Res=0\ny = x^2\ny = 2*x - 1\n$VarInfo x GUESS=2\n$VarInfo y GUESS=2", 1.0, true},
        DoubleRoot{"$StopCriteria Res=0\nx^2 - 6*x + 9 = y\ny = x*0", 3.0, true},
        DoubleRoot{"$StopCriteria Res=0\nx*y - 3*x - 3*y + 9 = 0\nx = y", 3.0, true},
        DoubleRoot{"(x-y-2)^2 = 0\nx + y = 4", 3.0, true},
        DoubleRoot{"(x+y-4)^2 = 0\nx - y = 2", 3.0, true},
        DoubleRoot{"(x-3)^2 + (y-1)^2 = 0\nx - y = 2", 3.0, true},
        DoubleRoot{"$StopCriteria Res=0\n(x-y-2)^2 = 0\nx + y = 4", 3.0, true},
        DoubleRoot{"(x-3)^3 = 0\n$VarInfo x GUESS=5", 3.0, true, 1e-4},
        DoubleRoot{"(x-y-2)^3 = 0\nx + y = 4", 3.0, true, 1e-4},
        DoubleRoot{"x^2 = 9\n$VarInfo x GUESS=1000", 3.0, false},
        // From far below its root, where the exponential underflows, by
        // halved steps that overshot and then by secant steps.
        DoubleRoot{"exp(-25000/x) = 1E-33", 25000 / std::log(1e33), false, 1e-9},
        DoubleRoot{"$StopCriteria Res=0\nx^2 = 9\n$VarInfo x GUESS=1000", 3.0, false},
        DoubleRoot{"x^2 = y\nx + y = 12\n$VarInfo x GUESS=1000\n$VarInfo y GUESS=1000", 3.0, false},
        DoubleRoot{"$StopCriteria Res=0\nx^2 = y\nx + y = 12\n$VarInfo x GUESS=1000\n$VarInfo y GUESS=1000", 3.0, false}}) {
    SetUp();
    warnings.items.clear();
    EXPECT_EQ(Solve(d.text), 0) << d.text << "\n" << alerts.last_text;
    EXPECT_NEAR(Value("x"), d.x, d.within * d.x) << d.text;
    EXPECT_EQ(HasWarning("ill-conditioned"), d.warned) << d.text;
    // The warning gives the condition number it speaks of.
    EXPECT_FALSE(HasWarning("condition number=)")) << d.text;
  }

  // Sides far smaller than the terms they are the difference of: met
  // when the residual is small beside the terms.
  struct SmallSides {
    const char* text;
    double x, y;
  };
  for (const SmallSides& d :
       {SmallSides{"x + y = 2\nx - y = 1e-12", 1.0 + 5e-13, 1.0 - 5e-13},
        SmallSides{"x + y = 2\nx = y + 1e-12", 1.0 + 5e-13, 1.0 - 5e-13},
        SmallSides{"x + y = 2\n(x - y)*1e6 = 1e-6", 1.0 + 5e-13, 1.0 - 5e-13},
        SmallSides{"x + y = 2 - 1e-12\nx - y = -1e-12\n$VarInfo x GUESS=0.5 UPPER=1\n$VarInfo y GUESS=0.5",
                   1.0 - 1e-12, 1.0}}) {
    SetUp();
    EXPECT_EQ(Solve(d.text), 0) << d.text << "\n" << alerts.last_text;
    EXPECT_NEAR(Value("x"), d.x, 1e-15) << d.text;
    EXPECT_NEAR(Value("y"), d.y, 1e-15) << d.text;
  }
}

// Verdicts against references (closed forms, or roots worked out to 40
// digits): an equation without a real root is refused however small its
// constant; a root just inside a limit is reached (or the variable named as
// constrained), never the limit reported as solved; a limit where a
// function's domain ends keeps the iterate inside it; a nearly singular pair
// gives its root, the ill-conditioned warning or a refusal, never a value
// off its root in silence.
TEST_F(Accuracy, VerdictsAgainstReferences) {
  struct Case {
    const char* label;
    std::string text;
    const char* name;  // the variable checked ("" for none)
    double root;       // NAN: no real solution, refused
    double within;     // relative
    bool mayRefuse;    // refused (or warned) instead of the root
  };
  const std::string flash =
      "z1 = 0.4495723446507338171067\nK1 = 9.426141853711618168177\nz2 = 0.2392591208063699070863\nK2 = 3.125551604275470740646\nz3 = 0.05639733319693919499915\nK3 = 0.5434876947277689218652\nz4 = 0.1981941427355436435853\nK4 = 0.4352904309010132699598\nz5 = 0.05657705861041343722255\nK5 = 0.1786611761062849301762\nz1*(K1 - 1)/(1 + V*(K1 - 1)) + z2*(K2 - 1)/(1 + V*(K2 - 1)) + z3*(K3 - 1)/(1 + V*(K3 - 1)) + z4*(K4 - 1)/(1 + V*(K4 - 1)) + z5*(K5 - 1)/(1 + V*(K5 - 1)) = 0\nL = 1 - V\n$VarInfo V GUESS=0.5 LOWER=0 UPPER=1";
  const Case cases[] = {
      {"no real root", "(x - 1)^2 + 1E-10 = 0", "", NAN, 0, false},
      {"no real root, small constant", "(x - 1)^2 + 1E-13 = 0", "", NAN, 0, false},
      {"no real root of two", "(x-1)^2 + (y-1)^2 + 1E-12 = 0\nx = y", "", NAN, 0, false},
      {"no real root, other form", "x^2 + 2*x + 1 + 1E-10 = 0", "", NAN, 0, false},
      // A side negligible beside the other makes the residual its own
      // relative residual: met in absolute terms at the guess, where the
      // left side is flat; the roots lie far from it.
      {"a flat side met only in absolute terms", "exp(-100/T) = 1E-10", "T", 100 / std::log(1e10), 1e-9, false},
      {"the same, a steeper one", "exp(-25000/T) = 1E-33", "T", 25000 / std::log(1e33), 1e-9, false},
      {"the same through known constants", "A = 1E13\nER = 25000\n1E-20 = A*exp(-ER/T)", "T",
       25000 / std::log(1e33), 1e-9, true},
      {"no real root from another guess", "(x-1)^2 + 1E-10 = 0\n$VarInfo x GUESS=0.5 LOWER=0 UPPER=2", "", NAN, 0,
       false},
      {"no real root at a kink", "abs(x - 1) + 1E-10 = 0", "", NAN, 0, false},
      {"no real root at a kink of two", "abs(x-1) + abs(y-1) + 1E-10 = 0\nx = y", "", NAN, 0, false},
      {"no real root in a block, its constant assigned",
       "c = 1E-10\nabs(x-1) + abs(y-2) + c = z\nz = 0\nx + y^2 = 5", "", NAN, 0, false},
      {"no real root in a subprogram", "SUBPROGRAM S(c : x)\n  abs(x-1) + c = 0\nEND\nCALL S(1E-10 : x)", "", NAN,
       0, false},
      {"no real root in one call of two",
       "SUBPROGRAM S(c : x)\n  abs(x-1) + c = 0\nEND\nCALL S(1E-10 : x1)\nCALL S(-1 : x2)", "", NAN, 0, false},
      {"a subprogram called at three points stays solved",
       "SUBPROGRAM S(c : x, y)\n  x^2 + y = c\n  x - y = 1\nEND\n"
       "CALL S(5 : x1, y1)\nCALL S(10 : x2, y2)\nCALL S(x2 : x3, y3)",
       "x2", (std::sqrt(45.0) - 1) / 2, 1e-9, false},
      {"no complex root", "$Complex On i\nabs(x-1) + 1E-10 + (x - conj(x))/2 = 0", "", NAN, 0, false},
      {"no real root at a kink, a constant near the rounding", "abs(x - 1) + 1E-14 = 0", "", NAN, 0, false},
      {"no real root under a loose tolerance", "$StopCriteria Res=1E-3\n(x-1)^2 + 1E-10 = 0\n$VarInfo x GUESS=0.5", "",
       NAN, 0, false},
      {"no real root under a looser tolerance", "$StopCriteria Res=1E-2\n(x-1)^2 + 1E-10 = 0\n$VarInfo x GUESS=0.5",
       "", NAN, 0, false},
      {"no real root under a tolerance of 1E-4", "$StopCriteria Res=1E-4\n(x-1)^2 + 1E-10 = 0\n$VarInfo x GUESS=0.5",
       "", NAN, 0, false},
      {"no real root of two under a loose tolerance",
       "$StopCriteria Res=1E-2\n(x-1)^2 + 1E-10 = 0\nx = y\n$VarInfo x GUESS=0.5\n$VarInfo y GUESS=0.5", "", NAN, 0,
       false},
      // A constant below the rounding of the terms where the iteration
      // stopped is above the rounding at the minimum, where those terms
      // have shrunk to it; so is one the residual is flat at.
      {"no real root, a constant below the rounding where the iteration stopped",
       "(x-1)^2 + 1E-24 = 0\n$VarInfo x GUESS=0.5", "", NAN, 0, false},
      {"no real root, the same under a loose tolerance",
       "$StopCriteria Res=1E-2\n(x-1)^2 + 1E-17 = 0\n$VarInfo x GUESS=0.5", "", NAN, 0, false},
      {"no real root, the same under a tolerance of zero",
       "$StopCriteria Res=0\n(x-1)^2 + 1E-24 = 0\n$VarInfo x GUESS=0.5", "", NAN, 0, false},
      {"no real root, flat at its constant", "(x-1)^8 + 1E-24 = 0\n$VarInfo x GUESS=0.5", "", NAN, 0, false},
      {"a double root of a sum of squares under a loose tolerance",
       "$StopCriteria Res=1E-2\n(x-1)^2 + (y-2)^2 = 0\ny = x + 1\n$VarInfo x GUESS=0.5", "y", 2.0, 1e-2, false},
      {"roots of a square 1E-10 apart under a tolerance of zero",
       "$StopCriteria Res=0\n(x-1)^2 - 1E-20 = 0\n$VarInfo x GUESS=0.5", "x", 1 - 1e-10, 1e-15, false},
      {"a double root under a loose tolerance", "$StopCriteria Res=1E-3\n(x - 1)^2 = 0\n$VarInfo x GUESS=0.5", "x", 1.0,
       1e-3, false},
      {"a double root of two under a loose tolerance",
       "$StopCriteria Res=1E-2\n(x - 1)^2 = 0\nx = y\n$VarInfo x GUESS=0.5\n$VarInfo y GUESS=0.5", "y", 1.0, 1e-2,
       false},
      {"a triple root under a loose tolerance", "$StopCriteria Res=1E-3\n(x - 1)^3 = 0\n$VarInfo x GUESS=0.5", "x", 1.0,
       1e-3, false},
      {"a fourfold root stays solved", "(x - 1)^4 = 0\n$VarInfo x GUESS=0.5", "x", 1.0, 1e-5, false},
      {"a simple root under a loose tolerance", "$StopCriteria Res=1E-2\nx^2 = 2", "x", std::sqrt(2.0), 1e-2, false},
      {"a double root stays solved", "(x - 1)^2 = 0", "x", 1.0, 1e-6, false},
      {"a double root from another guess", "(x - 1)^2 = 0\n$VarInfo x GUESS=0.5", "x", 1.0, 1e-6, false},
      {"a root at a kink stays solved", "abs(x - 1) = 0\n$VarInfo x GUESS=0.5", "x", 1.0, 1e-6, false},
      {"no root within the limits, roots beyond them",
       "(x-1)^2 - 1E-12 = 0\ny = 2*x\n$VarInfo x GUESS=1.5 LOWER=1.00001 UPPER=2", "", NAN, 0, false},
      {"a double root at a limit stays solved", "(x - 1)^2 = 0\n$VarInfo x GUESS=1.5 LOWER=1 UPPER=2", "x", 1.0, 1e-6,
       false},
      {"a root at zero stays solved", "x^3 = 0\n$VarInfo x GUESS=1", "x", 0.0, 0, false},
      {"a complex root stays solved", "$Complex On i\n(x-1)^2 + 1E-10 = 0", "x_i", 1e-5, 1e-6, false},
      {"root just inside an upper limit", flash, "L", 7.79999999999981e-10, 1e-3, true},
      {"domain edge at a lower limit", "ln(x - 1) = -1\n$VarInfo x GUESS=2 LOWER=1", "x", 1 + std::exp(-1.0), 1e-9,
       false},
      {"nearly singular pair", "x + (1+1E-11)*y = 2+1E-11\nx + y = 2", "x", 1.0, 1e-6, true},
  };
  for (const Case& c : cases) {
    SetUp();
    warnings.items.clear();
    const int error = Solve(c.text);
    if (std::isnan(c.root)) {
      EXPECT_EQ(error, kMsgConstrained) << c.label << "\n" << alerts.last_text;
      continue;
    }
    if (c.mayRefuse && (error != 0 || HasWarning("ill-conditioned"))) continue;
    ASSERT_EQ(error, 0) << c.label << "\n" << alerts.last_text;
    const double tol = c.within * std::fabs(c.root);
    EXPECT_NEAR(Value(c.name), c.root, c.root == 0.0 ? 1e-4 : tol) << c.label;
  }
  // A residual within the tolerance of the equation's sides is met, at a
  // root or at the nearest approach to one (the bottom of a kink 1E-10
  // above the target); asked for what the arithmetic gives (Res=0), that
  // approach is no root, nor one 1E-12 away from a kink.
  struct Tight {
    const char* text;
    int error;
  };
  for (const Tight& t : {Tight{"max(x, 2 - x) = 1 - 1E-10", 0},
                         Tight{"$StopCriteria Res=0\nmax(x, 2 - x) = 1 - 1E-10", kMsgConstrained},
                         Tight{"$StopCriteria Res=0\nabs(x - 1) + 1E-12 = 0", kMsgConstrained},
                         Tight{"$StopCriteria Res=0\nabs(x - 1) + 1E-14 = 0", kMsgConstrained},
                         Tight{"$StopCriteria Res=0\nabs(x - 1) = 0\n$VarInfo x GUESS=0.5", 0}}) {
    SetUp();
    EXPECT_EQ(Solve(t.text), t.error) << t.text << "\n" << alerts.last_text;
  }
  // A function that saturates in the arithmetic meets its limit exactly over
  // a whole range (tanh is 1 for every x above 19, though no x has
  // tanh(x) = 1): the value found there, or guessed there, is answered with
  // the ill-conditioned warning; a root of the same function inside its
  // range, or an exact root, without it.
  for (const auto& [text, warned] :
       {std::pair<const char*, bool>{"tanh(x) = 1", true}, {"tanh(x) = -1", true},
        {"tanh(x) = 1\n$VarInfo x GUESS=25", true}, {"tanh(x) = 0.5", false}, {"2*x = 200", false}}) {
    SetUp();
    warnings.items.clear();
    EXPECT_EQ(Solve(text), 0) << text << "\n" << alerts.last_text;
    EXPECT_EQ(HasWarning("ill-conditioned"), warned) << text;
  }
}

// Nearly singular blocks, each judged by what its equations are: a regular
// but ill-conditioned one (nearly parallel lines, Hilbert matrices up to a
// condition of 1E18, a product of two large variables beside their small
// difference) is solved to what its condition allows with the
// ill-conditioned warning, or refused as ill-conditioned with its condition
// number; never refused as inconsistent. Rows that are dependent, linearly
// or not, keep that refusal.
TEST_F(Accuracy, NearlySingularVerdicts) {
  // Refused: as ill-conditioned or as inconsistent, the arithmetic cannot
  // tell which.
  enum class Verdict { Solved, Warned, RefusedIllConditioned, RefusedInconsistent, Refused };
  // sum_j x_j/(i+j-1) = sum_j 1/(i+j-1): x_j = 1 whatever the rounding.
  auto hilbert = [](int n, const char* guesses) {
    std::string text;
    for (int i = 1; i <= n; ++i) {
      std::string left, right;
      for (int j = 1; j <= n; ++j) {
        left += (j > 1 ? " + " : "") + std::string("x") + std::to_string(j) + "/" + std::to_string(i + j - 1);
        right += (j > 1 ? " + " : "") + std::string("1/") + std::to_string(i + j - 1);
      }
      text += left + " = " + right + "\n";
    }
    for (int j = 1; j <= n && guesses != nullptr; ++j)
      text += std::string("$VarInfo x") + std::to_string(j) + " GUESS=" + guesses + "\n";
    return text;
  };
  auto sumOfRows = [](const char* fifthSide) {
    return std::string(
               "(5.89)*x0 + (0.003168)*x1 + (-9.2)*x2 + (-0.02812)*x3 + (389)*x4 + (1.11)*x5 = 162.56472672\n"
               "(-43.2)*x0 + (2.884)*x1 + (0.003899)*x2 + (-0.02492)*x3 + (7.5)*x4 + (-3.451)*x5 = -26.57996973\n"
               "(1.545)*x0 + (0.03665)*x1 + (44.2)*x2 + (-21.04)*x3 + (135.7)*x4 + (1240)*x5 = -1683.181034\n"
               "(-2099)*x0 + (0.003683)*x1 + (-4259)*x2 + (0.567)*x3 + (-58.9)*x4 + (-0.01078)*x5 = -4415.74606288\n"
               "(-3778.70904)*x0 + (-3.99084503)*x1 + (-7862.79649123)*x2 + (12.5224936)*x3 + (145.72644)*x4 + "
               "(-532.8264574)*x5 = ") +
           fifthSide +
           "\n(3.884)*x0 + (0.004829)*x1 + (-0.03014)*x2 + (45.25)*x3 + (1.521)*x4 + (-3050)*x5 = 4379.06197396\n";
  };
  struct Case {
    std::string label, text;
    Verdict verdict;
    const char* name = "";  // solved or warned: a variable, its root and how close (relative)
    double root = 0.0, within = 0.0;
  };
  const Case cases[] = {
      {"nearly parallel lines at their root", "x + (1+1E-11)*y = 2+1E-11\nx + y = 2", Verdict::RefusedIllConditioned},
      // Condition 4E11: doubles give x to about 1E-4.
      {"nearly parallel lines from elsewhere",
       "x + (1+1E-11)*y = 2+1E-11\nx + y = 2\n$VarInfo x GUESS=3\n$VarInfo y GUESS=-2", Verdict::Warned, "x", 1.0,
       1e-4},
      // From 1 the iteration passes points where n and p are 1E20 and
      // their difference is below the rounding of either: there the matrix
      // is singular as far as doubles tell (from 1E10 it solves).
      {"a product beside a small difference", "n*p = 2.25E20\nn - p = 1000", Verdict::Refused},
      {"a product beside a difference", "n*p = 2.25E20\nn - p = 1E6", Verdict::RefusedIllConditioned},
      {"Hilbert 9", hilbert(9, nullptr), Verdict::RefusedIllConditioned},
      {"Hilbert 10", hilbert(10, nullptr), Verdict::RefusedIllConditioned},
      {"Hilbert 11", hilbert(11, nullptr), Verdict::RefusedIllConditioned},
      // Condition 2E16 and 1.5E18: the rounding of their coefficients
      // alone could make them singular.
      {"Hilbert 12", hilbert(12, nullptr), Verdict::Refused},
      {"Hilbert 13", hilbert(13, nullptr), Verdict::Refused},
      {"Hilbert 11 from zero", hilbert(11, "0"), Verdict::RefusedIllConditioned},
      {"parallel lines", "x + y = 1\nx + y = 2", Verdict::RefusedInconsistent},
      {"parallel lines from elsewhere", "x + y = 1\nx + y = 2\n$VarInfo x GUESS=0.37\n$VarInfo y GUESS=-12.5",
       Verdict::RefusedInconsistent},
      {"one line said twice", "x + y = 3\n2*x + 2*y = 6", Verdict::RefusedInconsistent},
      {"one line said twice in other units", "x + y = 3\n0.25*x + 0.25*y = 0.75", Verdict::RefusedInconsistent},
      {"three planes through one line", "x + y + z = 3\nx - y = 0\n2*x + z = 3", Verdict::RefusedInconsistent},
      {"one curve said twice", "x*y = 2\nln(x) + ln(y) = ln(2)", Verdict::RefusedInconsistent},
      {"a line and its square", "(x + y)^2 = 0.0036\nx + y = 0.06", Verdict::RefusedInconsistent},
      // The fifth row is a sum of the others with decimal weights; no double
      // holds its coefficients exactly, and every pivot stands above the
      // rounding of its own terms, but the condition (1E17 and more) says
      // the matrix is singular as far as doubles can tell.
      {"six rows, one a sum of the others", sumOfRows("-7213.7402938251"), Verdict::RefusedInconsistent},
      {"six rows, one a sum of the others, off by 1E-6", sumOfRows("-7213.7330790848061749"),
       Verdict::RefusedInconsistent},
  };
  for (const Case& c : cases) {
    SetUp();
    warnings.items.clear();
    const int error = Solve(c.text);
    switch (c.verdict) {
      case Verdict::Solved:
      case Verdict::Warned:
        ASSERT_EQ(error, 0) << c.label << "\n" << alerts.last_text;
        EXPECT_EQ(HasWarning("ill-conditioned"), c.verdict == Verdict::Warned) << c.label;
        EXPECT_NEAR(Value(c.name), c.root, c.within * std::fabs(c.root)) << c.label;
        break;
      case Verdict::RefusedIllConditioned:
        EXPECT_EQ(error, kMsgIllConditioned) << c.label << "\n" << alerts.last_text;
        EXPECT_NE(alerts.last_text.find("ill-conditioned (condition number="), std::string::npos) << c.label;
        EXPECT_EQ(alerts.last_text.find("condition number=)"), std::string::npos) << c.label;
        break;
      case Verdict::RefusedInconsistent:
        EXPECT_EQ(error, kMsgBlockInconsistency) << c.label << "\n" << alerts.last_text;
        break;
      case Verdict::Refused:
        EXPECT_TRUE(error == kMsgIllConditioned || error == kMsgBlockInconsistency) << c.label << "\n" << error;
        break;
    }
  }
}

// A variable's term added to and taken from a large one (K + x - K) is
// known only to the rounding of K; two nearly dependent equations enlarge
// that many times in the variables. Such a system is refused, or solved
// with the ill-conditioned warning, or its values are within the
// tolerance of the roots: never a value farther off in silence.
TEST_F(Accuracy, RoundingOfLargeTermsInNearlyDependentEquations) {
  struct Case {
    const char* big;
    double d;
  };
  for (const Case& c : {Case{"1E6", 1e-5}, Case{"1E6", 1e-6}, Case{"1E8", 1e-4}, Case{"1E8", 1e-5},
                        Case{"1E9", 1e-1}, Case{"1E10", 1e-1}, Case{"1E12", 1e-1}}) {
    // 0.999*x + y = 2 and x + (1 + d)*y = 2 + d.
    const std::string text = std::string("x + y = ") + c.big + " + x - " + c.big + " + 2 - 0.999*x\n" +
                             "x + y*(1 + " + Num(c.d) + ") = 2 + " + Num(c.d) + "\n";
    const long double det = 0.999L * (1 + c.d) - 1;
    const double x = static_cast<double>(c.d / det);
    const double y = static_cast<double>((0.999L * (2 + c.d) - 2) / det);
    SetUp();
    warnings.items.clear();
    if (Solve(text) != 0) continue;
    if (HasWarning("ill-conditioned")) continue;
    EXPECT_NEAR(Value("x"), x, 1e-6 * std::fabs(x)) << text;
    EXPECT_NEAR(Value("y"), y, 1e-6 * std::fabs(y)) << text;
  }
}

}  // namespace
}  // namespace zor
