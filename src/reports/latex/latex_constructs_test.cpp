/*
 * Checks the rewriting steps one by one, comparing the exact text each leaves behind with the text
 * expected. One test runs a table of independent cases, while the tests of string constants, block
 * nesting and indentation carry state from call to call, so the order of their calls matters. They
 * share one constant context, and the fixture loads the units data that the Convert cases depend
 * on.
 */
#include "reports/latex/latex_constructs.h"

#include <gtest/gtest.h>

#include <functional>

#include "core/errors.h"
#include "core/textutil.h"
#include "reports/latex/latex_out.h"
#include "units/unitlib.h"

namespace zor {
namespace {

const LatexContext& Ctx() {
  static const LatexContext c = MakeLatexContext('.');  // built once for all tests
  return c;
}

// Group and factor marks are placeholder characters; showing them as <, > and | lets the expected
// texts below be typed and read.
std::string Shown(std::string s) {
  ReplaceAll(s, std::string(1, kLatexGroupOpen), "<");
  ReplaceAll(s, std::string(1, kLatexGroupClose), ">");
  ReplaceAll(s, std::string(1, kLatexFactorBar), "|");
  return s;
}

// apply hides the differing signatures of the steps, some of which return a bool or take a
// function name, behind one call that changes the string in place. rule only labels a failure.
struct Case {
  const char* rule;
  std::function<void(std::string&)> apply;
  std::string in, out;
};

// Convert(ft,m) takes its factor 0.3048 from the units data, so the file is read once before the
// first test.
class LatexConstructs : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { ReadUnitsFile(ZOR_SOURCE_DATA_DIR); }
};

TEST_F(LatexConstructs, StatementRewrites) {
  const LatexContext& c = Ctx();
  auto fact = [&](std::string& s) { FactorialToLatex(s, c); };
  auto frac = [&](std::string& s) { DivisionsToFrac(s, c); };
  auto prop = [&](std::string& s) { PropertyCallsToLatex(s, c); };
  auto conv = [&](std::string& s) { ConvertToLatex(s, c); };
  auto named = [&](std::string& s) { NamedArgumentsToLatex(s, c); };
  auto sin = [&](std::string& s) { FunctionCallToLatex(s, "SIN", "\\sin", c); };
  auto funcs = [&](std::string& s) { FunctionNamesToLatex(s, c); };
  auto deriv = [&](std::string& s) { DerivativeToLatex(s); };
  auto sqrt = [&](std::string& s) { SqrtToLatex(s); };
  auto spacing = [&](std::string& s) { ListSeparatorSpacing(s, c); };
  auto integral = [&](std::string& s) { IntegralToLatex(s, c); };
  // A backslash typed by the user reaches the steps as this placeholder, which keeps it apart from
  // the backslashes of LaTeX commands.
  const std::string bs(1, kLatexBackslash);
  // Inputs have the form each step meets in the translator: frac and call see plain parentheses,
  // while property, sqrt and integral see \left( and \right). Divisions group from the left, so
  // (x+1)/y/z becomes x+1 over y, and that fraction over z.
  const std::vector<Case> cases = {
      {"factorial", fact, "y = factorial(n+1)", "y = (n+1)!"},
      {"factorial", fact, "y = factorial(n)", "y = n!"},
      {"factorial", fact, "y = myfactorial(n)", "y = myfactorial(n)"},
      {"factorial", fact, "y = factorial(factorial(n))", "y = n!!"},
      {"frac", frac, "a/b", "a/b"},
      {"frac", frac, "mass/volume", "\\V{mass}/\\V{volume}"},
      {"frac", frac, "(x+1)/y/z", "\\frac {\\frac {x+1}{ y }}{ z }"},
      {"frac", frac, "c = (a+b)/c", "c = \\frac {a+b}{ c }"},
      {"frac", frac, "x^{2}/y", "\\frac {x^{2}}{ y }"},
      {"frac", frac, "f(a/(b+c))", "f(\\frac {a}{ b+c })"},
      {"property", prop, "h = Enthalpy \\left( R134a,T=25,x=1 \\right) ",
       "h = \\enthalpy \\left(\\F{R134a},T=25,x=1 \\right) "},
      {"property", prop, "y = T_sat \\left( Water,P=1 \\right) ", "y = \\tsat \\left(\\F{Water},P=1 \\right) "},
      {"property", prop, "y = \\sigma_LJ \\left( N2 \\right) ", "y = \\sigmalj \\left(\\F{N2 }\\right) "},
      {"property", prop, "y = FreezingPt \\left( EG,C=3 \\right) ", "y = \\freezingpt \\left(\\F{EG},C=3 \\right) "},
      {"property", prop, "y = myEnthalpy \\left( a \\right) ", "y = myEnthalpy \\left( a \\right) "},
      {"convert", conv, "converter1 = 2", "converter1 = 2"},
      {"convert", conv, "x = converter1*Convert(ft,m)",
       "x = converter1*\\rm { \\left|0.3048\\ \\frac {\\rm{m}}{\\rm{ft}}\\right|}"},
      {"convert", conv, "x = Convert(,m)", "x = \\rm { \\left|1\\ {\\rm m} \\right|}"},
      {"convert", conv, "x = ConvertTemp(C,K,T)", "x = ConvertTemp(C,K,T)"},
      {"named", named, "f(a,x=2)", "f(a,\\mbox{x}=2)"},
      {"named", named, "f(a,\\V{xy}=2)", "f(a,\\mbox{{xy}}=2)"},
      {"named", named, "Interpolate(a,x=2)", "Interpolate(a,x=2)"},
      {"call", sin, "y = sin(x+1)", "y = \\sin<(x+1)>"},
      {"call", sin, "y = basin + sin(x)", "y = basin + sin(x)"},
      {"call", sin, "y = sin(a) + basin + sin(b)", "y = \\sin<(a)> + basin + \\sin<(b)>"},
      {"calls", funcs, "y = cos(x) + abs(z) + Bessel_J0(q) + BesselK(1,w)",
       "y = \\mbox{Cos}<(x)> + \\abs<(z)> + J_0 <(q)> + K<(1,w)>"},
      {"derivative", deriv, "\\V{dy" + bs + "dx}", "\\mbox{\\rm d}\\V{y/\\mbox{\\rm d}x}"},
      {"derivative", deriv, "a" + bs + "b" + bs + "c", "a/b\\backslash c"},
      {"sqrt", sqrt, "\\sqrt{ \\left( x \\left( 1 \\right)  \\right) }", "\\sqrt{  x \\left( 1 \\right)   }"},
      {"spacing", spacing, "f(a,b,c)", "f(a,\\ b,\\ c)"},
      {"integral", integral, "y = integral \\left( t^2,t,0,1 \\right) ", "y = \\int_{0}^{1} t^2\\mbox{\\ d}t "},
      {"integral", integral, "y = integral \\left( t+1, t \\right) ", "y = \\int \\left[ t+1 \\right]\\mbox{\\ d}t "},
  };
  for (const Case& k : cases) {
    std::string s = k.in;
    k.apply(s);
    EXPECT_EQ(Shown(s), k.out) << k.rule << ": " << k.in;
  }
  // No rewrite may leave the error state set, not even Convert(,m) with its empty first unit.
  EXPECT_EQ(ErrorState, 0);
}

// Constants leave and return in text order, so the first 0x19 gets x_1% back. Special characters
// are escaped on the return, not when the constant is taken out.
TEST_F(LatexConstructs, StringConstantsAreHeldAndEscaped) {
  std::deque<std::string> strings;
  std::string s = "a$ = 'x_1%' & b$ = 'y|z'";
  ExtractStringConstants(s, strings);
  EXPECT_EQ(s, "a$ = \x19 & b$ = \x19");
  ASSERT_EQ(strings.size(), 2u);
  StringConstantsToLatex(s, strings);
  EXPECT_EQ(s, "a$ = \\SC{x\\_1\\%} & b$ = \\SC{y\\textbar{}z}");
  EXPECT_TRUE(strings.empty());

  std::string open = "a$ = 'abc";  // no closing quote: left as written
  ExtractStringConstants(open, strings);
  EXPECT_EQ(open, "a$ = 'abc");
  EXPECT_TRUE(strings.empty());
}

// The nesting follows the keywords over many lines, and the ELSE flags grow
// past any fixed depth.
TEST_F(LatexConstructs, KeywordsFollowTheBlockNesting) {
  const LatexContext& c = Ctx();
  LatexNesting n;
  std::string s = "Function f(x)";
  KeywordsToLatex(s, n, c);
  EXPECT_EQ(s, "\\K{function} f(x)");
  EXPECT_TRUE(n.insideRoutine);
  for (int level = 0; level < 20; ++level) {
    std::string line = "If x>0 Then";
    KeywordsToLatex(line, n, c);
    EXPECT_EQ(line, "\\K{If} x >0 \\KS{then}");
  }
  EXPECT_EQ(n.ifDepth, 20);
  // With twenty IFs open and no ELSE, this ELSE belongs to level 20 + 0 = 20 and lowers ifDepth to
  // 19. EndIf must then bring elseCount back to 0 without lowering ifDepth again.
  std::string e = "Else";
  KeywordsToLatex(e, n, c);
  EXPECT_TRUE(n.ElseFlag(20));
  EXPECT_EQ(n.ifDepth, 19);
  std::string endif = "EndIf";
  KeywordsToLatex(endif, n, c);
  EXPECT_EQ(endif, "\\K{endif}");
  EXPECT_EQ(n.elseCount, 0);
  EXPECT_EQ(n.ifDepth, 19);
  std::string loop = "y := y + 1 for i = 1 to 3";
  KeywordsToLatex(loop, n, c);
  EXPECT_EQ(loop, "y := y + 1\\KS{\\ \\mbox{for}}i = 1\\KS{\\mbox{to}}3");
  // End closes the whole routine: the 19 IFs still open are dropped, and the next equation is to
  // get a gap.
  std::string end = "End";
  KeywordsToLatex(end, n, c);
  EXPECT_FALSE(n.insideRoutine);
  EXPECT_TRUE(n.spaceBeforeNext);
  EXPECT_EQ(n.ifDepth, 0);
}

// One routine level and one IF give two items. The continued first line gets a third, ELSE steps
// back to one, and END with the IF still open keeps two. At ifDepth 0, End gets none.
TEST_F(LatexConstructs, IndentationOfRoutineBodies) {
  LatexNesting n;
  n.insideRoutine = true;
  n.ifDepth = 1;
  bool continuation = true;
  struct Row {
    const char* line;
    std::string items;
  };
  // The continuation step applies to the first line only.
  for (const Row& r : {Row{"f := 1", "\\I \\I \\I "}, Row{"  else", "\\I "}, Row{"END", "\\I \\I "}}) {
    LatexOut out;
    IndentLatexLine(out, r.line, n, continuation);
    EXPECT_EQ(out.Text(), r.items) << r.line;
  }
  n.ifDepth = 0;
  LatexOut out;
  IndentLatexLine(out, "End;", n, continuation);
  EXPECT_EQ(out.Text(), "");
}

}  // namespace
}  // namespace zor
