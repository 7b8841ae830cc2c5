/*
 * Runs the LaTeX rewriting rules on short literal texts and compares what comes back with the
 * expected LaTeX source. The main test is a table: each row binds a rule to an input and an output
 * through one lambda signature, so rules with different parameters share one loop. The other tests
 * call their routines directly. A decimal-point context is shared between tests, while the
 * decimal-comma one is built where it is needed.
 */
#include "reports/latex/latex_text.h"

#include <gtest/gtest.h>

#include <functional>

#include "core/textutil.h"

namespace zor {
namespace {

const LatexContext& Ctx() {
  static const LatexContext c = MakeLatexContext('.');  // built once for all tests
  return c;
}

// The placeholders that the equation translator resolves at its end.
std::string Resolved(std::string s) {
  // A subscript rule's raw result still holds placeholders: T_1_2 comes back as T_{1<0x18>2} and
  // only here becomes T_{1,2}.
  ReplaceAll(s, std::string(1, kLatexSubscriptSep), ",");
  ReplaceAll(s, std::string(1, kLatexInfinity), "\\infty");
  return s;
}

struct Case {
  const char* rule;
  std::function<void(std::string&)> apply;
  std::string in, out;
};

TEST(LatexText, RulesRewriteTheProgramsNotation) {
  const LatexContext& c = Ctx();
  auto greek = [&](std::string& s) { GreekToLatex(s, c, true); };
  // Greek runs first and leaves the underscore alone, so the subscript rule still finds it:
  // alpha_1, then \alpha_1, then \alpha_{1}.
  auto greekSub = [&](std::string& s) {
    GreekToLatex(s, c, true);
    SubscriptsToLatex(s, c, true);
  };
  auto sup = [&](std::string& s) { SuperscriptsToLatex(s, c, true, '^'); };
  auto bar = [&](std::string& s) { SuperscriptsToLatex(s, c, true, '|'); };
  auto sub = [&](std::string& s) { SubscriptsToLatex(s, c, true); };
  // Text mode, where the piece of mathematics brings its own dollar signs: x_1 gives x$_{1}$.
  auto subText = [&](std::string& s) { SubscriptsToLatex(s, c, false); };
  auto idx = [&](std::string& s) { IndicesToLatex(s, c); };
  auto num = [&](std::string& s) { NumberToLatex(s, c, false); };
  auto box = [&](std::string& s) { NumberToLatex(s, c, true); };
  auto primes = [&](std::string& s) { LatexPrimes(s, c); };
  // This routine returns a new string instead of editing in place, so the result is assigned back
  // to fit the table's signature.
  auto dot = [&](std::string& s) { s = DecorationToLatex(s, "_dot", "\\dot ", c, true); };
  // The rule appends a blank before it searches, which is why its expected texts end in one; the
  // single letter x stays unwrapped.
  auto wrap = [&](std::string& s) { WrapLatexVariables(s, c); };
  const std::vector<Case> cases = {
      {"greek", greek, "alpha_1", "\\alpha_1"},
      {"greek+sub", greekSub, "alpha_1", "\\alpha_{1}"},
      {"greek", greek, "ALPHA", "\\alpha"},
      {"greek", greek, "DELTA", "\\Delta"},
      {"greek", greek, "Delta", "\\delta"},
      {"greek", greek, "alphabet + beta2", "alphabet + beta2"},
      {"greek", greek, "beta*BETA", "\\beta*\\beta"},
      {"greek", greek, "jtheta", "\\varphi"},
      {"greek", greek, "DELTAT", "{\\Delta T}"},
      {"greek", greek, "deltaP_1", "{\\delta P}_1"},
      {"greek", greek, "OMEGA = omega", "\\Omega = \\omega"},
      {"greek", greek, "GAMMA_(x)", "\\Gamma(x)"},
      {"sup", sup, "x^2*y", "x^{2}*y"},
      {"sup", sup, "x^(a+b)", "x^{a+b}"},
      {"sup", sup, "x^(a^2)", "x^{a^{2}}"},
      {"sup", sup, "x^", "x^{}"},
      {"sup", bar, "h|o_1", "h^{o}_1"},
      {"sub", sub, "T_in", "T_{in}"},
      {"sub", sub, "x_a[3]", "x_{a}[3]"},
      {"sub", subText, "x_1", "x$_{1}$"},
      {"sub", sub, "T_1_2", "T_{1,2}"},
      {"sub", sub, "x__1", "x_{,1}"},
      {"sub", sub, "T_infinity", "T_{\\infty}"},
      {"sub", sub, "a_b+c_d", "a_{b}+c_{d}"},
      {"idx", idx, "y = [1,2,3]", "y = [1,2,3]"},
      {"idx", idx, "A[i,j]", "A[i,j]"},
      {"idx", idx, "A[1][2]", "A[1,2]"},
      {"idx", idx, "A[B[2]]", "A[B[2]]"},
      {"num", num, "1.5E-03", "1.5\\times 10^{-3}"},
      {"num", num, "2E+05", "2\\times 10^{5}"},
      {"num", num, "x = BETA2E5", "x = BETA2E5"},
      {"num", num, "1.5e3", "1.5\\times 10^{3}"},
      {"num", num, "1E0", "1\\times 10^{}"},
      {"num", num, "a=1E3+2E4", "a=1\\times 10^{3}+2\\times 10^{4}"},
      {"num", box, "1.5E-03", "1.5\\mbox{E-3}"},
      {"primes", primes, "h_PRIME + g_dprime", "h' + g''"},
      {"primes", primes, "A_PRIMEX + B_PRIME", "A_PRIMEX + B_PRIME"},
      {"decoration", dot, "x_dotted", "\\dot {x}ted"},
      {"decoration", dot, "m_dot = 2*v_dot", "\\dot {m} = 2*\\dot {v}"},
      {"wrap", wrap, "Temp = 2*x", "\\V{Temp}  = 2*x "},
      {"wrap", wrap, "\\frac {mass}{ vol }", "\\frac {\\V{mass} }{ vol } "},
      {"wrap", wrap, "\\SC{abc} + kJ]", "\\SC{abc} + kJ] "},
  };
  for (const Case& k : cases) {
    // Works on a copy, because the rule overwrites its text and the failure message still needs
    // the input.
    std::string s = k.in;
    k.apply(s);
    EXPECT_EQ(Resolved(s), k.out) << k.rule << ": " << k.in;
  }
}

TEST(LatexText, SpecialsAreProtectedAndRestored) {
  std::string s = "a&b%{c}&";
  ProtectLatexSpecials(s, true);
  // The literal is split because a hex escape takes in every hex digit that follows: \x11b would
  // be read as one character.
  EXPECT_EQ(s, std::string("a\x11" "b\x0F\x12" "c\x13&"));  // the trailing '&' survives
  ProtectLatexSpecials(s, false);
  EXPECT_EQ(s, "a\\&b\\%\\{c\\}&");
}

TEST(LatexText, UnitAndTextForms) {
  const LatexContext& c = Ctx();
  std::string u = "m_dot (kg/s) 5%";
  UnitTextToLatex(u, c);
  EXPECT_EQ(u, "\\dot {m}\\; \\left( kg/s \\right) \\;5\\%");
  std::string t = "T_in & T_out";
  UnitSubscriptsToLatex(t);
  EXPECT_EQ(t, "T{$_{in}$} \\& T{$_{out}$}");
  std::string cut = "a b c d";
  // The limit counts characters of the rewritten text: a\;b\;c\;d cut to 5 leaves a\;b\.
  UnitTextToLatex(cut, c, 5);
  EXPECT_EQ(cut, "a\\;b\\");
  std::string aa = "\u00E5r";
  LatexAring(aa, true);
  EXPECT_EQ(aa, "\\mbox{\\aa}r");
}

TEST(LatexText, ColourNamesAndContext) {
  EXPECT_EQ(TextColorName(5), "brown");
  EXPECT_EQ(TextColorName(7), "green");
  EXPECT_EQ(TextColorName(9), "cyan");
  EXPECT_EQ(TextColorName(-1), "black");
  EXPECT_EQ(TextColorName(99), "black");
  EXPECT_EQ(HighlightColorName(3), "teal");
  EXPECT_EQ(HighlightColorName(12), "white");
  EXPECT_EQ(CellColorName(7), "buff");
  EXPECT_EQ(CellColorName(8), "white");

  // With a comma inside numbers, lists and equations need other separators, and the comma leaves
  // the name delimiters while the point joins them.
  const LatexContext comma = MakeLatexContext(',');
  EXPECT_EQ(comma.listSeparator, ';');
  EXPECT_EQ(comma.equationSeparator, ':');
  EXPECT_NE(comma.nameDelimiters.find('.'), std::string::npos);
  EXPECT_EQ(comma.nameDelimiters.find(','), std::string::npos);
  EXPECT_EQ(comma.digits, "0123456789,");
  std::string n = "1,5E3";
  NumberToLatex(n, comma, false);
  EXPECT_EQ(n, "1,5\\times 10^{3}");
}

TEST(LatexText, TrimLatexLine) {
  // Blanks go first, then one carriage return, and trimming stops there, so the blank before the
  // return survives.
  std::string s = "x = 1 \r  ";
  TrimLatexLine(s);
  EXPECT_EQ(s, "x = 1 ");
}

}  // namespace
}  // namespace zor
