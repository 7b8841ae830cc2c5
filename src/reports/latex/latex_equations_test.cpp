#include "reports/latex/latex_equations.h"
#include "core/options.h"

#include <gtest/gtest.h>

#include "core/textutil.h"
#include "solver/text_test_fixture.h"
#include "units/unitlib.h"

namespace zor {
namespace {

class LatexEquations : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { ReadUnitsFile(ZOR_SOURCE_DATA_DIR); }

  // The section written for text with the options o.
  std::string Section(const std::string& text) {
    LatexOut out;
    WriteLatexEquations(out, c, o, text);
    return out.Text();
  }
  std::vector<std::string> Lines(const std::string& text) { return SplitLines(Section(text)); }

  LatexContext c = MakeLatexContext('.');
  LatexOptions o;
};

TEST_F(LatexEquations, FirstStatementWithNumbers) {
  EXPECT_EQ(Section("Temp = 2*sin(alpha)"),
            "\\subsection*{Equations}\n"
            "\\begin{equation}\n"
            "\\label{ZOR Eqn:1}\n"
            "\\V{Temp}  = 2\\cdot \\sin{ \\left( \\alpha \\right) } \n"
            "\\end{equation}\n"
            "\n");
}

TEST_F(LatexEquations, EmptyTextWritesTheHeadingAndOneEmptyLine) {
  EXPECT_EQ(Section(""), "\\subsection*{Equations}\n\n");
  o.clipboard = true;
  EXPECT_EQ(Section(""), "\n");
}

TEST_F(LatexEquations, SeparatorsAndContinuedLines) {
  o.oneEquationPerLine = false;
  std::string one = Section("a = 1; b = 2");
  EXPECT_EQ(one.find("\\begin{equation}"), one.rfind("\\begin{equation}"));
  EXPECT_NE(one.find("a = 1; \\I  b = 2"), std::string::npos) << one;
  o.oneEquationPerLine = true;
  std::string two = Section("a = 1; b = 2");
  EXPECT_NE(two.find("\\label{ZOR Eqn:2}"), std::string::npos) << two;

  // With a decimal comma, ':' separates statements but ":=" does not.
  c = MakeLatexContext(',');
  std::string comma = Section("a = 1,5: b := f(x;y)");
  EXPECT_NE(comma.find("a = 1,5 \n"), std::string::npos) << comma;
  EXPECT_NE(comma.find("b := f \\left( x;\\ y \\right)  \n"), std::string::npos) << comma;
  c = MakeLatexContext('.');

  // A line ending with '&' opens a displaymath even with numbers on, and the
  // line after it is indented one step more.
  std::vector<std::string> lines = Lines("x = a + &\r\n b\r\ny = 2");
  ASSERT_GE(lines.size(), 9u);
  EXPECT_EQ(lines[1], "\\begin{displaymath} ");
  EXPECT_EQ(lines[2], "x = a +  ");
  EXPECT_EQ(lines[3], "\\end{displaymath}");
  EXPECT_EQ(lines[4], "\\begin{equation}");
  EXPECT_EQ(lines[5], "\\I \\label{ZOR Eqn:2}");
  EXPECT_EQ(lines[8], "\\begin{equation}");
  EXPECT_EQ(lines[9], "\\label{ZOR Eqn:3}");
}

TEST_F(LatexEquations, DirectivesStayVerbatimAndCannotLeaveIt) {
  std::string s = Section("$UnitSystem SI\r\n$TabStops 0.5 [in]\nx = 1");
  EXPECT_NE(s.find("\\begin{verbatim}\n$UnitSystem SI\n\\end{verbatim}  \\begin{verbatim}\n$TabStops 0.5 [in]\n"
                   "\\end{verbatim}  \\begin{equation}\n"),
            std::string::npos)
      << s;
  // Braces in the equations text are comments, so they never reach a directive.
  std::string bad = Section("$Include \\end{verbatim}\\input{x}\r\nx = 1");
  EXPECT_NE(bad.find("\\begin{verbatim}\n$Include \\end\\input\n\\end{verbatim}  "), std::string::npos) << bad;
  // A directive that would end the environment is set in typewriter type instead.
  LatexOut out;
  WriteLatexDirective(out, "$Include \\end {verbatim}\\input{x}");
  EXPECT_EQ(out.Text(), "\\noindent\\texttt{\\$Include \\textbackslash{}end \\{verbatim\\}"
                        "\\textbackslash{}input\\{x\\}}  ");
  // So is one holding a letter beyond ASCII, which verbatim would print as
  // the command that stands for it.
  EXPECT_NE(Section("$VarInfo x UNITS='m\u00B2'").find("\\noindent\\texttt{\\$VarInfo x UNITS='m\\ensuremath{{}^{2}}'}  "),
            std::string::npos);
}

TEST_F(LatexEquations, CommentsAndUnits) {
  // Brace comments never reach the report.
  EXPECT_EQ(Section("{ hidden } x = 1 {more}").find("hidden"), std::string::npos);
  // A comment-only line is a paragraph of its own.
  EXPECT_EQ(Section("\"Rankine cycle\""),
            "\\subsection*{Equations}\n\n\\vspace{0.10in}\n\\noindent\n\\rm Rankine cycle\n\n");
  // A quoted comment after an equation goes inside its display, in colour.
  o.color = true;
  std::vector<std::string> lines = Lines("x = 1 \"!the inlet\"");
  ASSERT_GE(lines.size(), 5u);
  EXPECT_EQ(lines[4], "{\\color{red} \\mbox{\\I \\bf the inlet}}");
  EXPECT_EQ(lines[5], "\\end{equation}");
  // With "Comments on new line" the comment follows the display.
  o.commentsSeparate = true;
  lines = Lines("x = 1 \"the inlet\"");
  ASSERT_GE(lines.size(), 6u);
  EXPECT_EQ(lines[4], "\\end{equation}");
  EXPECT_EQ(lines[5], "{\\color{blue} \\rm the inlet}");

  // A number followed by a units bracket: the units are set upright.
  std::string u = Section("c = 5 [kJ/kg-K]");
  EXPECT_NE(u.find("c = 5  \\   \\left[ \\rm kJ/kg^{} \\! \\cdot \\!K \\right] "), std::string::npos) << u;
  // Without its ']' the units text ends with the line.
  std::string open = Section("c = 5 [kJ\ny = 2 \"c\"");
  EXPECT_NE(open.find("c = 5  \\   \\left[ \\rm \\V{kJ}  \\right. \n"), std::string::npos) << open;
  EXPECT_NE(open.find("y = 2 \n"), std::string::npos) << open;
  std::string idx = Section("x[5] = 2");
  EXPECT_NE(idx.find("x[5] = 2"), std::string::npos) << idx;
  // An array element and a subscripted name stay apart.
  std::string both = Section("T[1] = T_1 + P_hi[2]");
  EXPECT_NE(both.find("T[1] = T_{1} + P_{hi}[2]"), std::string::npos) << both;
}

// A comment's "_" and "^" that start no script, its "&" and its "~" print as
// themselves, as in strings; those that do start one still make it.
TEST_F(LatexEquations, CommentCharactersPrintAsWritten) {
  const std::pair<const char*, const char*> cases[] = {
      {"\"file_ name_\"", "\\rm file\\_ name\\_"},
      {"\"x^ and y^\"", "\\rm x\\^{} and y\\^{}"},
      {"\"R & D &\"", "\\rm R \\& D \\&"},
      {"\"cost ~ 5\"", "\\rm cost \\~{} 5"},
      {"\"T_1 and x^2\"", "\\rm T$_{1}$ and x$^{2}$"},
  };
  for (const auto& [text, want] : cases) {
    const std::string got = Section(text);
    EXPECT_NE(got.find(std::string(want) + "\n"), std::string::npos) << text << "\n" << got;
  }
  // The same inside the display of the equation it follows.
  const std::string attached = Section("x = 1 \"a_ b ~ c & d^ &\"");
  EXPECT_NE(attached.find("\\mbox{\\I a\\_ b \\~{} c \\& d\\^{} \\&}"), std::string::npos) << attached;
}

TEST_F(LatexEquations, RoutinesAreIndentedAndSpaced) {
  o.equationNumbers = false;
  std::string s = Section(
      "Function f(x)\r\n"
      "  If (x>0) Then\r\n"
      "    f := 1\r\n"
      "  Else\r\n"
      "    f := 2\r\n"
      "  EndIf\r\n"
      "End\r\n"
      "y = f(3)");
  EXPECT_NE(s.find("\\begin{displaymath} \n\\K{function} f"), std::string::npos) << s;
  EXPECT_NE(s.find("\\begin{displaymath} \n\\I \\I f := 1 \n"), std::string::npos) << s;
  EXPECT_NE(s.find("\\begin{displaymath} \n\\I \\K{else}"), std::string::npos) << s;
  EXPECT_NE(s.find("\\begin{displaymath} \n\\I \\K{endif}"), std::string::npos) << s;
  EXPECT_NE(s.find("\\begin{displaymath} \n\\K{end}"), std::string::npos) << s;
  EXPECT_NE(s.find("\\vspace{0.1 in}\n\\begin{displaymath} \ny = "), std::string::npos) << s;
}

TEST_F(LatexEquations, ConstructsInsideEquations) {
  o.equationNumbers = false;
  struct Row {
    std::string in, out;
  };
  for (const Row& r : {
           Row{"h = Enthalpy(R134a,T=25,x=1)",
               "h = \\enthalpy \\left(\\F{R134a},\\mbox{\\ T}=25,\\mbox{\\ x}=1 \\right)  "},
           Row{"y = integral(t^2, t, 0, 1)", "y = \\int_{0}^{1} t^{2}\\mbox{\\ d}t  "},
           Row{"s$ = 'a_b'", "s\\$ = \\SC{a\\_b} "},
           Row{"y = dy\\dx + a\\b\\c", "y = \\mbox{\\rm d}\\V{y/\\mbox{\\rm d}x}  + \\V{a/b\\backslash c}  "},
           Row{"A[1][2] = 3", "A[1,\\ 2] = 3 "},
           Row{"s$ = 'at 5 [m]'", "s\\$ = \\SC{at 5 [m]} "},
           Row{"x~y = 2", "\\V{x\\sim y}  = 2 "},
           Row{"s$ = 'a|b^c'", "s\\$ = \\SC{a\\textbar{}b\\^{}c} "},
           Row{"x = 2.5E-3*Convert(ft,m)", "x = 2.5\\times 10^{-3}\\cdot \\rm { \\left|0.3048\\ \\frac {\\rm{m}}{\\rm{ft}}\\right|} "},
       }) {
    std::vector<std::string> lines = Lines(r.in);
    ASSERT_GE(lines.size(), 3u) << r.in;
    EXPECT_EQ(lines[2], r.out) << r.in;
  }
}

// In complex mode "<" is the polar form of an equation: an angle, with a
// degree sign when angles are in degrees; a routine's "<" compares.
TEST_F(LatexEquations, PolarFormsPrintAsAngles) {
  o.equationNumbers = false;
  const bool complex = FormatInfo().doComplex;
  const TrigType trig = UnitInfo().Trig;
  FormatInfo().doComplex = true;
  UnitInfo().Trig = TrigType::Degrees;
  std::vector<std::string> lines = Lines("V = 10<30");
  ASSERT_GE(lines.size(), 3u);
  EXPECT_EQ(lines[2], "V = 10\\angle 30^{\\circ} ");
  lines = Lines("W = Vm<(phi + 5)*2");
  ASSERT_GE(lines.size(), 3u);
  EXPECT_NE(lines[2].find("\\angle"), std::string::npos) << lines[2];
  EXPECT_NE(lines[2].find("\\right) ^{\\circ}"), std::string::npos) << lines[2];
  EXPECT_EQ(lines[2].find('<'), std::string::npos) << lines[2];
  UnitInfo().Trig = TrigType::Radians;
  lines = Lines("V = 10<0.5");
  ASSERT_GE(lines.size(), 3u);
  EXPECT_EQ(lines[2], "V = 10\\angle 0.5 ");
  // Real mode: the text as written.
  FormatInfo().doComplex = false;
  lines = Lines("V = 10<30");
  ASSERT_GE(lines.size(), 3u);
  EXPECT_EQ(lines[2].find("angle"), std::string::npos) << lines[2];
  FormatInfo().doComplex = complex;
  UnitInfo().Trig = trig;
}

// Names of functions as the program writes them: a built-in one in its own
// capitals, a routine's with its underscores as characters.
class LatexFunctionNames : public testing_support::EquationTextTest {
 protected:
  static void SetUpTestSuite() { ReadUnitsFile(ZOR_SOURCE_DATA_DIR); }
};

TEST_F(LatexFunctionNames, BuiltInAndRoutineNamesAsWritten) {
  ASSERT_EQ(Compile("FUNCTION pipes_opt(D)\n  pipes_opt := 2*D\nEND\ny = pipes_opt(3)\n"), 0);
  LatexOptions o;
  o.equationNumbers = false;
  LatexOut out;
  WriteLatexEquations(out, MakeLatexContext('.'), o, "y = pipes_opt(3)\r\nz = IntegralValue(t, x)");
  const std::string s = out.Text();
  EXPECT_NE(s.find("\\F{pipes\\_opt}"), std::string::npos) << s;
  EXPECT_NE(s.find("\\mbox{IntegralValue}"), std::string::npos) << s;
}

// The name of a string function (a built-in one or the user's) ends in
// "$": inside its box it is escaped as every other text, so the report
// compiles.
TEST_F(LatexFunctionNames, StringFunctionNamesAreEscaped) {
  ASSERT_EQ(Compile("FUNCTION lbl$(a$)\n  lbl$ := a$\nEND\ns$ = concat$('a', lbl$('b'))\n"), 0);
  LatexOptions o;
  o.equationNumbers = false;
  LatexOut out;
  WriteLatexEquations(out, MakeLatexContext('.'), o, "s$ = concat$('a', lbl$('b'))");
  const std::string s = out.Text();
  int boxes = 0;
  for (const std::string open : {"\\mbox{", "\\F{"}) {
    for (size_t p = s.find(open); p != std::string::npos; p = s.find(open, p + 1)) {
      const std::string inside = s.substr(p + open.size(), s.find('}', p) - p - open.size());
      for (size_t d = inside.find('$'); d != std::string::npos; d = inside.find('$', d + 1))
        EXPECT_TRUE(d > 0 && inside[d - 1] == '\\') << inside << " in " << s;
      boxes += inside.find("\\$") != std::string::npos;
    }
  }
  EXPECT_EQ(boxes, 2) << s;
}

}  // namespace
}  // namespace zor
