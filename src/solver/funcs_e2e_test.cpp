// Built-in functions end to end: equation text compiled by the compile
// driver, solved, values checked against independent references.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <limits>
#include <string>

#include "core/binio.h"
#include "core/charsets.h"
#include "core/errors.h"
#include "core/handles.h"
#include "core/model.h"
#include "core/options.h"
#include "equations/directives.h"
#include "equations/funccalls.h"
#include "equations/reuse.h"
#include "equations/routines.h"
#include "solver/solver_state.h"
#include "solver/text_test_fixture.h"
#include "units/check/routine_units.h"
#include "units/check/unitcheck.h"
#include "units/unitlib.h"

namespace zor {
namespace {

class FuncsSolve : public testing_support::EquationTextTest {
 protected:
  static void SetUpTestSuite() { ReadUnitsFile(ZOR_SOURCE_DATA_DIR); }
  void SetUp() override {
    EquationTextTest::SetUp();
    FormatInfo().doComplex = false;
    MainBlock().doComplex = false;
  }
  void TearDown() override {
    EquationTextTest::TearDown();
    FormatInfo().doComplex = false;
    MainBlock().doComplex = false;
  }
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

// Both forms of SUM and PRODUCT in one equation, in either order, with
// subscripts below 1 in the range form.
TEST_F(FuncsSolve, SumAndProductFormsCombinedInOneEquation) {
  struct Case {
    const char* eq;
    double value;
  };
  const Case cases[] = {
      {"s = SUM(A[1..3]) + sum(A[i], i=1, 3)", 12},
      {"s = sum(A[i], i=1, 3) + SUM(A[1..3])", 12},
      {"s = SUM(A[1..3]) + SUM(A[2..3]) + sum(A[i], i=1, 2)", 14},
      {"s = PRODUCT(A[1..3]) - product(A[i]+1, i=1, 2)", 0},
      {"s = sum(A[i], i=1, 3)*PRODUCT(A[2..3]) + SUM(A[1..2])", 39},
      {"s = MAX(A[1..3]) + sum(A[i]*A[i], i=1, 2) + AVERAGE(A[1..3])", 10},
      {"s = SUM(B[-2..1])", 10},
      {"s = PRODUCT(B[-2..0]) + MAX(B[-2..1])", 10},
  };
  for (const Case& c : cases) {
    SetUp();
    ASSERT_EQ(Solve(std::string("A[1] = 1\nA[2] = 2\nA[3] = 3\n"
                                "B[-2] = 1\nB[-1] = 2\nB[0] = 3\nB[1] = 4\n") +
                    c.eq + "\n"),
              0)
        << c.eq << ": " << alerts.last_text;
    EXPECT_DOUBLE_EQ(Value("s"), c.value) << c.eq;
  }
  // A bound of an indexed sum is a number or a variable: a call there is
  // refused naming the bound, whichever form its arguments take.
  for (const std::string bound : {"MAX(A[1..2])", "MAX(A[1],A[2])"}) {
    SetUp();
    EXPECT_NE(Solve("A[1] = 1\nA[2] = 2\nA[3] = 3\ns = sum(A[i], i=1, " + bound + ")\n"), 0) << bound;
    EXPECT_NE(alerts.last_text.find("Consider defining " + bound), std::string::npos)
        << bound << ": " << alerts.last_text;
  }
}


// With FUNCTION, PROCEDURE and DUPLICATE compiled.
class FuncsInRoutines : public FuncsSolve {
 protected:
  void SetUp() override {
    SetDecimalPointCharsets();
    DisposeUserRoutines();
    FuncsSolve::SetUp();
  }
  void TearDown() override {
    FuncsSolve::TearDown();
    DisposeUserRoutines();
  }
};

// The array-range form inside a user function reads the function's own
// array elements by name at run time.
TEST_F(FuncsInRoutines, RangeFunctionsInsideAUserFunction) {
  ASSERT_EQ(Solve("FUNCTION f(a)\n"
                  "  X[1] := a\n"
                  "  X[2] := 2*a\n"
                  "  X[3] := 5\n"
                  "  f := MAX(X[1..3]) / SUM(X[1..3])\n"
                  "END\n"
                  "FUNCTION g(a)\n"
                  "  Y[1] := a\n"
                  "  Y[2] := -1\n"
                  "  Y[3] := 4\n"
                  "  g := 1000*MIN(Y[1..3]) + 100*AVERAGE(Y[2..3]) + PRODUCT(Y[1..3])\n"
                  "END\n"
                  "FUNCTION h(a)\n"
                  "  Z[1] := a\n"
                  "  Z[2] := 7\n"
                  "  Z[3] := 9\n"
                  "  h := SUM(Z[2..3]) + 10*AVERAGE(Z[1..2])\n"
                  "END\n"
                  "p = f(4)\n"
                  "q = f(1)\n"
                  "r = g(3)\n"
                  "s = h(0)\n"),
            0)
      << alerts.last_text;
  EXPECT_DOUBLE_EQ(Value("p"), 8.0 / 17.0);
  EXPECT_DOUBLE_EQ(Value("q"), 5.0 / 8.0);
  EXPECT_DOUBLE_EQ(Value("r"), -1000.0 + 150.0 - 12.0);
  EXPECT_DOUBLE_EQ(Value("s"), 16.0 + 35.0);
  // A reversed range stands for no element: it is refused, not taken as
  // its first element.
  EXPECT_NE(Solve("FUNCTION h(a)\n  Z[1] := a\n  Z[2] := 7\n  h := AVERAGE(Z[2..1])\nEND\ns = h(0)\n"), 0);
  EXPECT_NE(alerts.last_text.find("ends before it starts"), std::string::npos) << alerts.last_text;
}

TEST_F(FuncsInRoutines, RangeFunctionWithAnUnsetElementNamesIt) {
  EXPECT_NE(Solve("FUNCTION f(a)\n"
                  "  X[1] := a\n"
                  "  X[3] := a\n"
                  "  IF a > 100 THEN X[2] := 1\n"
                  "  f := SUM(X[1..3])\n"
                  "END\n"
                  "p = f(4)\n"),
            0);
  EXPECT_NE(alerts.last_text.find("X[2] is not defined"), std::string::npos) << alerts.last_text;
}

TEST_F(FuncsInRoutines, SumIndexMayNotBeAnOpenDuplicateLoopVariable) {
  EXPECT_NE(Solve("FUNCTION f(a)\n"
                  "  s := 0\n"
                  "  DUPLICATE k=1,2\n"
                  "    X[k] := a\n"
                  "    s := s + SUM(X[k], k=1,2)\n"
                  "  END\n"
                  "  f := s\n"
                  "END\n"
                  "p = f(4)\n"),
            0);
  EXPECT_EQ(alerts.last_text.rfind("Variable k is currently being used as an index", 0), 0u)
      << alerts.last_text;
  EXPECT_NE(alerts.last_text.find("than k in the SUM function."), std::string::npos)
      << alerts.last_text;
  // Another index name inside the same loop is fine.
  ASSERT_EQ(Solve("FUNCTION f(a)\n"
                  "  s := 0\n"
                  "  Y[1] := a\n"
                  "  Y[2] := 1\n"
                  "  DUPLICATE k=1,2\n"
                  "    s := s + k*SUM(Y[j], j=1,2)\n"
                  "  END\n"
                  "  f := s\n"
                  "END\n"
                  "p = f(4)\n"),
            0)
      << alerts.last_text;
  EXPECT_DOUBLE_EQ(Value("p"), 15);
}

// In the Main program the block is unrolled: the loop variable is already
// replaced by its value when the SUM is compiled.
TEST_F(FuncsInRoutines, SumIndexMayNotBeAnUnrolledDuplicateLoopVariable) {
  EXPECT_NE(Solve("x[1]=1\nx[2]=2\nx[3]=4\n"
                  "DUPLICATE i=1,2\n"
                  "  s[i] = SUM(x[i], i=1,3)\n"
                  "END\n"),
            0);
  EXPECT_EQ(alerts.last_text.rfind("Variable i is currently being used as an index", 0), 0u)
      << alerts.last_text;
  ASSERT_EQ(Solve("x[1]=1\nx[2]=2\nx[3]=4\n"
                  "DUPLICATE i=1,2\n"
                  "  s[i] = i*SUM(x[j], j=i,3)\n"
                  "END\n"),
            0)
      << alerts.last_text;
  EXPECT_DOUBLE_EQ(Value("s[1]"), 7);
  EXPECT_DOUBLE_EQ(Value("s[2]"), 12);
}

// An index that the equations replace by its values is no variable: a
// variable of the same name (in either case, before or after the loop, in
// the main program or a subprogram) is refused with both names, on the line
// of the index.
TEST_F(FuncsInRoutines, IndexNamedAsAVariableIsRefused) {
  struct Case {
    const char* text;
    const char* variable;
    const char* index;
    int line;  // 0-based
  };
  const Case cases[] = {
      {"I = 10 [in^4]\nDUPLICATE i=1,3\n  y[i] = 100 [lbf-in^3]/I\nEND\n", "I", "i", 1},
      {"DUPLICATE j=1,3\n  r[j] = j\n  tau[j] = 2*r[j]/J\nEND\nJ = 0.5\n", "J", "j", 0},
      {"x[1] = 1\nx[2] = 2\nx[3] = 3\nI = 5\ns = SUM(x[i]/I, i=1,3)\n", "I", "i", 4},
      {"p = PRODUCT(k, k=1,3) + k\nk = 2\n", "k", "k", 0},
      {"SUBPROGRAM S(a : b)\n  N = 2\n  DUPLICATE n=1,2\n    c[n] = a*n\n  END\n  b = c[2]/N\nEND\n"
       "CALL S(3 : z)\n",
       "N", "n", 2},
  };
  for (const Case& c : cases) {
    SetUp();
    // Refused after the whole text is read: no solution.
    EXPECT_NE(Solve(c.text), 0) << c.text;
    EXPECT_EQ(alerts.last_text.rfind(std::string("Variable ") + c.variable + " is currently being used as an index", 0), 0u)
        << alerts.last_text;
    EXPECT_NE(alerts.last_text.find(std::string("other than ") + c.index + " in the"), std::string::npos)
        << alerts.last_text;
    const std::string text = editor.Text();
    EXPECT_EQ(std::count(text.begin(), text.begin() + editor.SelectionStart(), '\n'), c.line) << c.text;
  }
  // Another index name stands beside the variable.
  SetUp();
  ASSERT_EQ(Solve("I = 10\nDUPLICATE m=1,3\n  y[m] = 100/I\nEND\ns = SUM(y[k], k=1,3)\n"), 0) << alerts.last_text;
  EXPECT_DOUBLE_EQ(Value("s"), 30);
}

TEST_F(FuncsInRoutines, UnitsOfInsideAUserFunction) {
  // A constant with units gives the local its units.
  ASSERT_EQ(Solve("FUNCTION G(a)\n"
                  "  c := 2 [m]\n"
                  "  u$ := UnitsOf$(c)\n"
                  "  G := StringLen(u$) + a\n"
                  "END\n"
                  "z = G(10)\n"),
            0)
      << alerts.last_text;
  EXPECT_DOUBLE_EQ(Value("z"), 11);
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

// Empties the string table for the life of a test's scope and again after it.
struct FreshStringTable {
  FreshStringTable() { ResetStringTable(); }
  ~FreshStringTable() { ResetStringTable(); }
};

// The string functions count letters: positions and lengths never cut a
// letter of two, three or four bytes, and ASCII text is unchanged.
TEST_F(FuncsSolve, StringFunctionsCountLetters) {
  struct Case {
    const char* expression;
    const char* text;  // expected string, or nullptr when number is expected
    double number;
  } cases[] = {
      {"COPY$('abcdef', 2, 3)", "bcd", 0},
      {"COPY$('温度Δ', 1, 1)", "温", 0},
      {"COPY$('Δx', 2, 1)", "x", 0},
      {"COPY$('a😀b', 2, 1)", "😀", 0},
      {"COPY$('温度Δ', 2, 9)", "度Δ", 0},
      {"COPY$('温度Δ', 4, 1)", "", 0},  // beyond the letters, within the bytes
      {"COPY$('温度Δ', 0, 2)", "", 0},
      {"COPY$('温度Δ', 2, 0)", "", 0},
      // Accented letters of the 8-bit set change case as ASCII ones do;
      // other letters are their own.
      {"UPPERCASE$('café Δx ÿ')", "CAFÉ ΔX Ÿ", 0},
      {"LOWERCASE$('ÉCOLE Œ Š 温')", "école œ š 温", 0},
      {"TRIM$('  温 度  ')", "温 度", 0},
      {"CHR$(65)", "A", 0},
      {"CHR$(200)", "È", 0},
      {"CHR$(128)", "€", 0},
      {"STRINGLEN('xyz')", nullptr, 3},
      {"STRINGLEN('温度Δ')", nullptr, 3},
      {"STRINGLEN('a😀b')", nullptr, 3},
      {"STRINGLEN('')", nullptr, 0},
      {"STRINGPOS('B', 'ABC')", nullptr, 2},
      {"STRINGPOS('Δ', '温度Δ')", nullptr, 3},
      {"STRINGPOS('q', 'a😀q')", nullptr, 3},
      {"STRINGPOS('z', '温度')", nullptr, 0},
  };
  // The string table outlives a solve: each case starts it afresh, and no
  // text of these cases stays for the tests that follow.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.expression);
    FreshStringTable fresh;
    const bool text = c.text != nullptr;
    ASSERT_EQ(Solve(std::string(text ? "r$ = " : "r = ") + c.expression + "\n"), 0) << alerts.last_text;
    if (text)
      EXPECT_EQ(StringByIndex(static_cast<int>(Value("r$"))), c.text);
    else
      EXPECT_EQ(Value("r"), c.number);
  }
}

// A text keeps its letters wherever an equation makes it (a constant, a
// built-in's result, an element of a string array, a function's or a
// procedure's result), however many texts of other case the table holds;
// the comparisons of two texts (IF, IF$, = and <> in a routine's IF) ignore
// case.
TEST_F(FuncsSolve, TextsKeepTheirLettersAndCompareIgnoringCase) {
  const char* const kRoutines =
      "FUNCTION same(a$, b$)\n"
      "  IF (a$ = b$) THEN same = 1 ELSE same = 0\n"
      "END\n"
      "FUNCTION differ(a$, b$)\n"
      "  IF (a$ <> b$) THEN differ = 1 ELSE differ = 0\n"
      "END\n"
      "FUNCTION shout$(a$)\n"
      "  shout$ = UPPERCASE$(a$)\n"
      "END\n"
      "PROCEDURE quiet(a$ : b$)\n"
      "  b$ = LOWERCASE$(a$)\n"
      "END\n";
  struct Case {
    const char* equations;  // solved after a$ = 'abc' and the routines
    const char* name;
    const char* text;  // expected text, or nullptr when number is expected
    double number;
  } cases[] = {
      {"b$ = 'ABC'", "b$", "ABC", 0},
      {"b$ = 'aBc'", "b$", "aBc", 0},
      {"b$ = UPPERCASE$(a$)", "b$", "ABC", 0},
      {"x$ = 'xyz'\nb$ = UPPERCASE$('xyz')", "b$", "XYZ", 0},
      {"x$ = 'XYZ'\nb$ = LOWERCASE$(x$)", "b$", "xyz", 0},
      {"b$ = CONCAT$('AB', 'c')", "b$", "ABc", 0},
      {"b$ = COPY$('xABCx', 2, 3)", "b$", "ABC", 0},
      {"S$[1] = 'abc'\nS$[2] = 'ABC'\nb$ = S$[2]", "b$", "ABC", 0},
      {"b$ = shout$(a$)", "b$", "ABC", 0},
      {"CALL quiet('ABC' : b$)", "b$", "abc", 0},
      {"b$ = IF$(a$, 'ABC', 'lt', 'eq', 'gt')", "b$", "eq", 0},
      {"c$ = 'ABC'\nb$ = IF$(c$, a$, 'lt', 'eq', 'gt')", "b$", "eq", 0},
      {"b$ = IF$(a$, 'abd', 'ne', 'eq', 'ne')", "b$", "ne", 0},
      {"x = IF(a$, 'ABC', 1, 2, 3)", "x", nullptr, 2},
      {"x = IF(UPPERCASE$(a$), a$, 1, 2, 3)", "x", nullptr, 2},
      {"x = IF(2, 3, 1, 2, 3)", "x", nullptr, 1},
      {"x = STRINGPOS('B', 'ABC')", "x", nullptr, 2},
      {"x = same(a$, 'ABC')", "x", nullptr, 1},
      {"x = same(a$, 'ABD')", "x", nullptr, 0},
      {"x = differ('ABC', a$)", "x", nullptr, 0},
      {"x = differ('ABD', a$)", "x", nullptr, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.equations);
    ASSERT_EQ(Solve(std::string(kRoutines) + "a$ = 'abc'\n" + c.equations + "\n"), 0) << alerts.last_text;
    if (c.text != nullptr)
      EXPECT_EQ(StringByIndex(static_cast<int>(Value(c.name))), c.text);
    else
      EXPECT_EQ(Value(c.name), c.number);
    EXPECT_EQ(StringByIndex(static_cast<int>(Value("a$"))), "abc");
  }
}

// Strings the functions make are written out whole: the exported file is
// UTF-8 and holds each letter.
TEST_F(FuncsSolve, ExportedResultsOfStringFunctionsAreUtf8) {
  FreshStringTable fresh;
  const std::string file = ::testing::TempDir() + "zor_string_letters.txt";
  std::remove(file.c_str());
  ASSERT_EQ(Solve("$EXPORT '" + file + "' a$, b$, e$, u$, n\n"
                  "a$ = COPY$('温度Δ', 1, 1)\n"
                  "b$ = CHR$(200)\n"
                  "e$ = COPY$('Δx', 2, 1)\n"
                  "u$ = UPPERCASE$('é温')\n"
                  "n = STRINGLEN('温度Δ')\n"),
            0)
      << alerts.last_text;
  std::ifstream in(file, std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_TRUE(IsValidUtf8(bytes)) << bytes;
  for (const char* part : {"'温'", "'È'", "'x'", "'É温'", "3.00000000E+00"})
    EXPECT_NE(bytes.find(part), std::string::npos) << part << " in " << bytes;
  std::remove(file.c_str());
}

// A bracket inside a string constant is text: the blanks after it stay
// blanks, and a string that opens a bracket closed by the next one is no
// array index.
TEST_F(FuncsSolve, BracketsInStringConstantsAreText) {
  ASSERT_EQ(Solve("s$ = '[A B]'\n"
                  "t$ = CONCAT$('[A', ' B]')\n"
                  "u$ = '[x  y] z'\n"
                  "a[1] = 2\n"
                  "b = a[1] + StringLen('[ ]')\n"),
            0)
      << alerts.last_text;
  EXPECT_EQ(StringByIndex(static_cast<int>(Value("s$"))), "[A B]");
  EXPECT_EQ(StringByIndex(static_cast<int>(Value("t$"))), "[A B]");
  EXPECT_EQ(StringByIndex(static_cast<int>(Value("u$"))), "[x  y] z");
  EXPECT_EQ(Value("b"), 5);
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

// Degrees go to radians with pi/180 to full precision: a right angle's cosine
// and a half turn's sine come out at rounding level, not at 1E-8.
TEST_F(FuncsSolve, DegreeConversionsKeepDoublePrecision) {
  ASSERT_EQ(Solve("$UnitSystem Deg\n"
                  "c = cos(90)\n"
                  "s = sin(180)\n"
                  "a = arcsin(1)\n"),
            0)
      << alerts.last_text;
  EXPECT_NEAR(Value("c"), 0.0, 1e-15);
  EXPECT_NEAR(Value("s"), 0.0, 1e-15);
  EXPECT_NEAR(Value("a"), 90.0, 1e-13);
  ASSERT_EQ(Solve("$UnitSystem Deg\n"
                  "$Complex On i\n"
                  "p = PolarToRect(2, 90)\n"
                  "q = cis(180)\n"
                  "d = angleDeg(3*i)\n"
                  "e = angle(-2)\n"),
            0)
      << alerts.last_text;
  // PolarToRect and cis are evaluated directly; the angles are solved to the
  // residual tolerance.
  const struct {
    const char* name;
    double want, tol;
  } cases[] = {{"p_r", 0, 1e-15}, {"p_i", 2, 1e-15}, {"q_r", -1, 1e-15},
               {"q_i", 0, 1e-15}, {"d_r", 90, 1e-6},  {"e_r", 180, 1e-6}};
  for (const auto& c : cases) EXPECT_NEAR(Value(c.name), c.want, c.tol) << c.name;
}

TEST_F(FuncsSolve, FunctionErrorsReachTheUser) {
  EXPECT_NE(Solve("y = Bessel_J0(-4)"), 0);
  EXPECT_NE(alerts.last_text.find("Bessel_J0"), std::string::npos) << alerts.last_text;
  EXPECT_NE(Solve("T = ConvertTemp('degC', 'F', 0)"), 0);
  EXPECT_EQ(alerts.last_text, LoadMessage(kMsgConvertTempScales));
  Solve("y = abs(x, 2)\nx = 1");
  EXPECT_EQ(alerts.last_text.rfind("The abs function should have 1 argument(s).", 0), 0u)
      << alerts.last_text;
  Solve("y = BesselJ(1)");
  EXPECT_EQ(alerts.last_text.rfind("The besselj function should have 2 argument(s).", 0), 0u)
      << alerts.last_text;
  // A pole raises the division-by-zero fault; the residual's later
  // arithmetic on the infinity also raises the invalid-operation fault, but
  // the division is what went wrong. Inside a user routine too: a call that
  // raised a fault is not remembered as a result, so that a later evaluation
  // runs it again and sees the fault, not just the infinity it left.
  for (const char* pole : {"y = GAMMA_(-2)", "y = GAMMA_(0)", "y = 2*GAMMA_(-1) + 1",
                           "FUNCTION f(x)\n  f = GAMMA_(x)\nEND\ny = f(-2)",
                           "FUNCTION f(x)\n  f := 2*GAMMA_(x) + 1\nEND\ny = f(-2)",
                           "PROCEDURE p(x : z)\n  z = GAMMA_(x)\nEND\nCALL p(-2 : y)"}) {
    EXPECT_NE(Solve(pole), 0) << pole;
    EXPECT_EQ(alerts.last_text, LoadMessage(kMsgDivisionException)) << pole;
  }
  EXPECT_NE(Solve("x = real(2)"), 0);
  EXPECT_EQ(alerts.last_text.rfind("Real, imag, magnitude", 0), 0u) << alerts.last_text;
}

// An array literal's negative elements, written with or without a blank
// after the comma; an element that cannot be read is quoted as written, never
// with the compiler's own marks.
TEST_F(FuncsSolve, ArrayLiteralWithNegativeElements) {
  ASSERT_EQ(Solve("Y[1..4]=[1,-3, -2.5E-1,-(2)]"), 0) << alerts.last_text;
  EXPECT_EQ(Value("Y[1]"), 1);
  EXPECT_EQ(Value("Y[2]"), -3);
  EXPECT_EQ(Value("Y[3]"), -0.25);
  EXPECT_EQ(Value("Y[4]"), -2);
  for (const char* bad : {"Y[1..2]=[1,-3#]", "Y[1..2]=[1,-3$x]", "Y[1..2]=[-a b,-3]"}) {
    SetUp();
    EXPECT_NE(Solve(bad), 0) << bad;
    EXPECT_FALSE(alerts.last_text.empty()) << bad;
    EXPECT_EQ(alerts.last_text.find_first_of(std::string("\xC0\xC1")), std::string::npos)
        << bad << ": " << alerts.last_text;
  }
}

// Each built-in function against 50-digit references (mpmath at 80 digits,
// of the double each argument denotes): tiny and huge arguments, the far
// tails, beside zeros and poles. A row is solved alone; its result must be
// within ulps units of the last place of the reference, or, for a value at
// a zero of the function, within ulps * 1E-16 of it.
TEST_F(FuncsSolve, FunctionsAgainstFiftyDigitReferences) {
  struct Row {
    const char* expr;
    double want;
    double ulps;
    bool absolute;
  };
  const Row rows[] = {
      {"sinh(1E-300)", 1.0000000000000000251e-300, 1, false},
      {"sinh(1E-10)", 1.0000000000000000364e-10, 1, false},
      {"sinh(-0.75)", -8.223167319358299807e-1, 2, false},
      {"sinh(710)", 1.1169973830808555156e+308, 2, false},
      {"cosh(-710)", 1.1169973830808555156e+308, 2, false},
      {"tanh(1E-10)", 1.0000000000000000364e-10, 1, false},
      {"arcsinh(-1E200)", -4.6121016577936908208e+2, 2, false},
      {"arccosh(1E200)", 4.6121016577936908208e+2, 2, false},
      {"arccosh(1)", 0, 0, true},
      {"arccosh(1.5)", 9.62423650119206895e-1, 2, false},
      {"arctanh(1E-300)", 1.0000000000000000251e-300, 1, false},
      {"arctanh(1E-10)", 1.0000000000000000364e-10, 1, false},
      {"arctanh(-0.999999)", -7.2543286192476693673, 2, false},
      {"erf(1E-300)", 1.1283791670955126022e-300, 1, false},
      {"erf(0.5)", 5.2049987781304653768e-1, 2, false},
      {"erfc(-3)", 1.9999779095030014146, 2, false},
      {"erfc(10)", 2.088487583762544757e-45, 2, false},
      {"erfc(26)", 5.6631924088561428465e-296, 2, false},
      {"GAMMA_(1)", 1, 0, false},
      {"GAMMA_(5)", 24, 0, false},
      {"GAMMA_(0.5)", 1.7724538509055160273, 2, false},
      {"GAMMA_(-1.5)", 2.3632718012073547031, 2, false},
      {"GAMMA_(1E-300)", 9.9999999999999997494e+299, 2, false},
      {"GAMMA_(170.5)", 5.5620924145599996107e+305, 4, false},
      {"probability(8, 10, 0, 1)", 6.2209604980732538819e-16, 4, false},
      {"probability(-10, -8, 0, 1)", 6.2209604980732538819e-16, 4, false},
      {"probability(-1, 1, 0, 1)", 6.8268949213708589717e-1, 2, false},
      {"probability(5, 1E200, 0, 1)", 2.8665157187919391e-7, 4, false},
      {"probability(-1E300, 0, 0, 1)", 0.5, 0, false},
      {"probability(0, 1, 0, 1E-300)", 0.5, 0, false},
      {"probability(2, 1, 0, 1)", -1.3590512198327784421e-1, 4, false},
      {"chi_square(3, 2.5)", 6.9415037055418208573e-1, 4, false},
      {"chi_square(0.001, 4)", 1.2495834114479178037e-7, 4, false},
      // MOD: exact for whole numbers of any size, and 0 for a whole multiple
      // of a decimal step that no binary fraction holds exactly.
      {"mod(1E17, 3)", 1, 0, false},
      {"mod(-1E17, 3)", -1, 0, false},
      {"mod(2^60, 3)", 1, 0, false},
      {"mod(1E20, 3)", 1, 0, false},
      {"mod(-7, 3)", -1, 0, false},
      {"mod(7, -3)", 1, 0, false},
      {"mod(5.5, 2)", 1.5, 0, false},
      {"mod(10, 0.1)", 0, 0, true},
      {"mod(1, 0.1)", 0, 0, true},
      {"mod(100, 0.2)", 0, 0, true},
      {"mod(5.5, 1.1)", 0, 0, true},
      {"mod(-10, 0.1)", 0, 0, true},
      {"mod(0.9, 0.3)", 0, 0, true},
      {"mod(0.75, 0.1)", 0.05, 8, false},
      {"mod(1, 0.3)", 0.1, 8, false},
      // A quotient of 0 takes nothing away: the dividend is the remainder.
      {"mod(1E-20, 0.1)", 1e-20, 0, false},
      {"2^1023", 8.9884656743115795386e+307, 0, false},
      {"average(1E308, 1E308)", 1.000000000000000011e+308, 0, false},
      {"average(1E308, 1E308, -1E308)", 3.3333333333333333699e+307, 2, false},
      {"Bessel_J0(3)", -2.6005195490193343762e-1, 2, false},
      {"Bessel_J0(2.404825557695773)", -6.1087652597367303971e-17, 2, true},
      {"Bessel_J0(-2)", 2.2389077914123566805e-1, 2, false},
      {"Bessel_J0(1E5)", -1.7192011162359721926e-3, 2, true},
      {"Bessel_J1(3.8317059702075125)", -6.1498073569949060914e-17, 2, true},
      {"Bessel_J1(-2.5)", -4.9709410246427403801e-1, 2, false},
      {"Bessel_Y0(0.1)", -1.5342386513503668083, 2, false},
      {"Bessel_Y0(30)", -1.1729573168666402525e-1, 4, false},
      {"Bessel_Y1(1E-10)", -6.3661977236758131996e+9, 2, false},
      {"Bessel_Y1(7)", -3.0266723702418487006e-1, 4, false},
      {"Bessel_I0(-3)", 4.8807925858650240856, 8, false},
      {"Bessel_I1(20)", 4.2454973385127770181e+7, 8, false},
      {"Bessel_K0(1E-5)", 1.1628856980944362212e+1, 8, false},
      {"Bessel_K1(50)", 3.4441022267175556126e-23, 8, false},
      {"Bessel_I0(705)", 2.2620505526554725e+304, 4, false},
      {"Bessel_I1(705)", 2.260445691777057e+304, 4, false},
      {"Bessel_K0(1E-310)", 713.91731034381257, 4, false},
      {"Bessel_K1(1E-300)", 1e+300, 4, false},
      {"BesselJ(-0.5, 2)", -2.3478571040624846917e-1, 100, false},
      {"BesselJ(-1, 2)", -5.767248077568733872e-1, 100, false},
      {"BesselY(-1.5, 2)", -4.9129377868716234501e-1, 100, false},
      {"BesselI(-0.5, 2)", 2.1225916201776371938, 100, false},
      {"BesselJ(2, -1)", 1.1490348493190048047e-1, 8, false},
      {"BesselI(3, -2)", -2.1273995923985265527e-1, 8, false},
      {"BesselJ(0.3, 1E-160)", 9.0504614768953287059e-49, 8, false},
      {"BesselY(0.3, 1E-160)", -1.1723523233093146151e+48, 8, false},
      {"BesselJ(2, 700)", 6.3725291053088534218e-3, 8, false},
      {"BesselY(100, 700)", 1.4235393485742565366e-2, 8, false},
      {"BesselK(2, 700)", 4.6831281768188282127e-306, 8, false},
      // Angles in degrees: the multiples of 90 and 45 exact, a huge angle
      // at its true place on the circle.
      {"$UnitSystem Deg\ny = sin(180)", 0, 0, true},
      {"$UnitSystem Deg\ny = cos(90)", 0, 0, true},
      {"$UnitSystem Deg\ny = cos(-270)", 0, 0, true},
      {"$UnitSystem Deg\ny = tan(45)", 1, 0, false},
      {"$UnitSystem Deg\ny = tan(135)", -1, 0, false},
      {"$UnitSystem Deg\ny = tan(60)", 1.7320508075688772935, 2, false},
      {"$UnitSystem Deg\ny = tan(-30)", -5.7735026918962576451e-1, 2, false},
      {"$UnitSystem Deg\ny = sin(30)", 0.5, 1, false},
      {"$UnitSystem Deg\ny = tan(1E20)", -5.671281819617709531, 2, false},
      {"$UnitSystem Deg\ny = sin(1E22)", -9.8480775301220805937e-1, 2, false},
      {"$UnitSystem Deg\ny = arcsin(1)", 90, 0, false},
  };
  for (const Row& r : rows) {
    SetUp();
    const std::string text = std::string(r.expr).find('=') == std::string::npos
                                 ? "y = " + std::string(r.expr)
                                 : std::string(r.expr);
    ASSERT_EQ(Solve(text), 0) << text << ": " << alerts.last_text;
    const double tol = r.absolute ? r.ulps * 1e-16
                                  : r.ulps * std::fabs(r.want) * std::numeric_limits<double>::epsilon();
    EXPECT_NEAR(Value("y"), r.want, tol) << text;
  }
}

// Arguments outside a function's domain are refused with a message that
// names the function or the argument, never answered with a number; and a
// result beyond the double range is an overflow.
TEST_F(FuncsSolve, ArgumentsOutsideTheDomainAreRefused) {
  const testing_support::SolveErrorCase cases[] = {
      {"y = probability(0, 1, 0, -1)",
       "The value of the parameter is -1 in Probability: the standard deviation sigma_x must be "
       "greater than zero."},
      {"y = probability(0, 1, 0, 0)", "is 0 in Probability: the standard deviation sigma_x"},
      {"y = chi_square(5, 0)",
       "is 0 in chi_square: the number of degrees of freedom must be greater than zero."},
      {"y = chi_square(5, -1)", "is -1 in chi_square: the number of degrees of freedom"},
      {"y = RandG(10, -1)", "is -1 in RandG: the standard deviation must be greater than zero."},
      {"y = RandG(10, 0, 7)", "is 0 in RandG: the standard deviation"},
      {"y = arctanh(1)", "The argument to the arctanh function is out of the allowable range."},
      {"y = arctanh(-1.5)", "arctanh function is out of the allowable range"},
      {"y = arccosh(0.5)", "Arccosh argument is out of range."},
      {"y = arccosh(-2)", "Arccosh argument is out of range."},
      {"$UnitSystem Deg\ny = tan(90)", "The argument to the tan function is out of"},
      {"$UnitSystem Deg\ny = tan(-270)", "The argument to the tan function is out of"},
      {"y = 2^1024", "overflow exception"},
      {"y = sinh(711)", "exp(x) where x=711"},
      {"y = cosh(-711)", "exp(x) where x=711"},
      {"y = mod(5, 0)", "division by zero"},
      {"y = arcsin(1.5)", "Arcsin or Arccos"},
      {"y = Bessel_Y1(0)", "Bessel_Y1"},
      {"y = Bessel_K0(-1)", "Bessel_K0"},
      {"y = BesselY(2, -1)",
       "Bessel function can not be evaluated with arguments that were provided (2, -1)"},
      {"y = BesselJ(2.5, -1)", "provided (2.5, -1)"},
      {"y = BesselY(2, 1E-160)", "overflow exception"},
      {"y = BesselI(2, 1500)", "overflow exception"},
  };
  ExpectSolveErrors(cases);
}

// A string operand (a literal, a string variable or an element of a string
// array) beside an operator, or in a function that takes numbers, is
// refused naming its line, in the main program and inside a function.
TEST_F(FuncsInRoutines, StringOperandsInArithmeticAreRefused) {
  const char* const exprs[] = {
      "S$[1] + S$[2]", "2*S$[1]",         "S$[1]^2",           "1 - S$[2]",
      "S$[1]/2",       "-S$[1]",          "SUM(S$[1..2])",     "PRODUCT(S$[1..2])",
      "MAX(S$[1..3])", "MIN(S$[1], 1)",   "AVERAGE(S$[1..3])", "sum(S$[i], i=1, 3)",
      "sin(S$[1])",    "sqrt(S$[2])",     "A$ + 1",            "1 + A$",
      "2*A$",          "MAX(A$, 1)",      "'a' * 2",           "max('a', 'b')",
      "round(S$[1])",  "floor(A$)",       "B[S$[2]]",          "B[A$]",
      "sum(S$[i], i=1, 1)", "product(A$, i=2, 2)", "sum('a', i=1, 1)",
      // What a function whose name ends in $ gives is a string too.
      "2*CONCAT$(A$, 'b')", "1 + COPY$(S$[1], 1, 1)", "-UPPERCASE$(A$)", "sin(TRIM$(A$))",
      "MAX(1, String$(3))", "2*DATE$", "2*(IF$(1, 2, 'a', 'b', 'c'))",
      "MOD(A$, 2)", "BesselJ(0, S$[1])", "RGB(1, 2, A$)", "Random(0, 'a')",
      // A property function's state inputs take numbers; its substance may be a string.
      "enthalpy(Water, T='a', P=100)", "enthalpy(Water, T=A$, P=100)", "entropy(Water, T=300, P=S$[1])",
      "density(Water, T=CONCAT$(A$, 'b'), P=100)", "enthalpy(A$, T=300, P=(A$))", "T_sat(Water, P=A$)",
      "enthalpy(AirH2O, T=300, P=100, R=A$)", "HumRat(AirH2O, T=300, P=100, w='a')",
      "enthalpy(EG, T=300, C=A$, P=100)", "density(Aluminum, T=S$[2])",
      // IF compares two numbers or two strings and gives a number.
      "IF(A$, 5, 1, 2, 3)", "IF(1, S$[1], 1, 2, 3)", "IF(1, 2, A$, 2, 3)", "IF(1, 1, 2, 'a', 3)",
      "IF(S$[1], 'a', 1, 2, CONCAT$(A$, 'b'))",
      // The numbers of functions that take strings elsewhere, and the
      // functions of one number outside the families.
      "Bessel_J0(A$)", "STRINGLEN(COPY$(A$, S$[1], 1))", "STRINGLEN(COPY$(A$, 1, 'b'))", "ConvertTemp(C, F, A$)",
      "STRINGLEN(STRING$(A$))", "STRINGLEN(CHR$(S$[2]))", "Probability(0, 1, 0, A$)", "UncertaintyOf(A$)",
      // A quoted text names no variable.
      "UncertaintyOf('A$')", "1 + UncertaintyOf('x')",
  };
  for (const char* e : exprs) {
    SetUp();
    EXPECT_NE(Solve(std::string("S$[1] = 'a'\nS$[2] = 'b'\nS$[3] = 'c'\nA$ = 'x'\nx = ") + e + "\n"), 0)
        << e;
    EXPECT_NE(alerts.last_text.find(MessageText(kMsgStringUse)), std::string::npos) << e << ": " << alerts.last_text;
    const std::string text = editor.Text();
    EXPECT_EQ(std::count(text.begin(), text.begin() + editor.SelectionStart(), '\n'), 4) << e;
    SetUp();
    EXPECT_NE(Solve(std::string("FUNCTION f(k)\n  S$[1] := 'a'\n  S$[2] := 'b'\n  S$[3] := 'c'\n  A$ := 'x'\n"
                                "  f := ") + e + "\nEND\ny = f(1)\n"),
              0)
        << "in a function: " << e;
    EXPECT_NE(alerts.last_text.find(MessageText(kMsgStringUse)), std::string::npos)
        << "in a function: " << e << ": " << alerts.last_text;
  }
  // Every argument of Integral takes a number, and so does IntegralValue's
  // value of the integration variable (an Integral stands in the main
  // program only).
  for (const char* e : {"1 + Integral(A$, t, 0, 1)", "Integral(t, t, A$, 1)", "Integral(t, t, 0, S$[2])",
                        "2 + Integral('a', t, 0, 1, 0.1)", "Integral(t, t, 0, 1, A$)",
                        "Integral(2*t, t, 0, 1) + IntegralValue('a', t)"}) {
    SetUp();
    EXPECT_NE(Solve(std::string("S$[1] = 'a'\nS$[2] = 'b'\nA$ = 'x'\nx = ") + e + "\n"), 0) << e;
    EXPECT_NE(alerts.last_text.find(MessageText(kMsgStringUse)), std::string::npos) << e << ": " << alerts.last_text;
  }
  // A number is refused where a built-in function takes a text, each such
  // argument of each such function; texts there solve.
  for (const char* e : {"x$ = UPPERCASE$(k)", "x$ = lowercase$(2)", "x$ = TRIM$(k + 1)", "x = STRINGLEN(k)",
                        "x = STRINGVAL(sin(k))", "x = STRINGPOS(k, A$)", "x = STRINGPOS(A$, k)",
                        "x$ = CONCAT$(k, A$)", "x$ = CONCAT$(A$, (k))", "x$ = COPY$(k, 1, 1)",
                        "x$ = ShortFileName$(k)", "x = FileExists(k)", "x = TimeStamp(k)", "x$ = TimeStamp$(k)",
                        "x$ = UnitSystem$(k)", "x$ = String$(k, k)", "x$ = IF$(1, 2, k, 'b', 'c')",
                        "x$ = IF$(1, 2, 'a', k, 'c')", "x$ = IF$(1, 2, 'a', 'b', k)"}) {
    for (const bool inFunction : {false, true}) {
      SetUp();
      const std::string line = e;
      const std::string text = inFunction ? "FUNCTION f$(k)\n  A$ := 'x'\n  " + line.substr(0, line.find('=')) + ":" +
                                                line.substr(line.find('=')) + "\n  f$ := 'a'\nEND\ny$ = f$(1)\n"
                                          : "k = 1\nA$ = 'x'\n" + line + "\n";
      EXPECT_NE(Solve(text), 0) << text;
      EXPECT_NE(alerts.last_text.find(MessageText(kMsgStringUse)), std::string::npos) << text << alerts.last_text;
    }
  }
  SetUp();
  ASSERT_EQ(Solve("A$ = ' ab'\nk = 2\nu$ = UPPERCASE$(TRIM$(A$))\nn = STRINGLEN(CONCAT$(A$, String$(k, 'A1')))\n"
                  "p = STRINGPOS('b', IF$(1, 2, A$, 'c', COPY$(A$, 1, k)))\nv = STRINGVAL('1.5') + UncertaintyOf(k)\n"),
            0)
      << alerts.last_text;
  EXPECT_DOUBLE_EQ(Value("n"), 4);
  EXPECT_DOUBLE_EQ(Value("p"), 3);
  EXPECT_DOUBLE_EQ(Value("v"), 1.5);
  // Nor is one given to a user function's numeric parameter; its string
  // parameter takes one.
  const std::string g = "FUNCTION g(a, b$)\n  g := 2*a + STRINGLEN(b$)\nEND\nS$[1] = 'a'\nA$ = 'x'\n";
  for (const std::string arg : {"S$[1]", "A$", "'a'"}) {
    SetUp();
    EXPECT_NE(Solve(g + "x = g(" + arg + ", 'q')\n"), 0) << arg;
    EXPECT_NE(alerts.last_text.find(MessageText(kMsgStringUse)), std::string::npos) << arg << ": " << alerts.last_text;
    SetUp();
    ASSERT_EQ(Solve(g + "x = g(1, " + arg + ")\n"), 0) << arg << ": " << alerts.last_text;
    EXPECT_DOUBLE_EQ(Value("x"), 3) << arg;
  }
  // The same holds for a procedure's or module's input given in a CALL (in
  // the main program and in a routine) and for a string array's range given
  // to an array parameter that takes numbers; a string array parameter takes it.
  const std::string p = "PROCEDURE p(a, b$ : y, z)\n  y := 2*a\n  z := STRINGLEN(b$)\nEND\n";
  const std::string h = "FUNCTION h(A[1..2])\n  h := A[1] + A[2]\nEND\n"
                        "FUNCTION hs(A$[1..2])\n  hs := STRINGLEN(A$[1]) + STRINGLEN(A$[2])\nEND\n"
                        "S$[1] = 'a'\nS$[2] = 'bc'\n";
  for (const std::string text : {
           p + "S$[1] = 'a'\nCALL p(S$[1], 'q' : y, z)\n",
           p + "CALL p('a', 'q' : y, z)\n",
           p + "FUNCTION f(s$)\n  CALL p(s$, s$ : y, z)\n  f := y\nEND\nx = f('a')\n",
           std::string("MODULE M(a : y)\n  y = 2*a\nEND\nCALL M('a' : y)\n"),
           h + "x = h(S$[1..2])\n",
           // A number given to a string output, and a string to a numeric one.
           p + "CALL p(1, 'q' : y$, z)\n",
           p + "FUNCTION f(s$)\n  CALL p(1, s$ : y, z$)\n  f := y\nEND\nx = f('a')\n",
           std::string("PROCEDURE q(a : b$)\n  b$ := 'x'\nEND\nCALL q(1 : z)\n"),
           std::string("MODULE M(a : y)\n  y = 2*a\nEND\nCALL M(1 : y$)\n"),
           std::string("SUBPROGRAM S(a : y)\n  y = 2*a\nEND\nCALL S(1 : y$)\n"),
           // A number given to an input that takes a text, in each kind of routine.
           p + "CALL p(1, 3 : y, z)\n",
           p + "k = 2\nCALL p(1, 2*k : y, z)\n",
           std::string("FUNCTION n(b$)\n  n := STRINGLEN(b$)\nEND\nx = n(3)\n"),
           std::string("FUNCTION n(b$)\n  n := STRINGLEN(b$)\nEND\nFUNCTION f(k)\n  f := n(k)\nEND\nx = f(1)\n"),
           std::string("MODULE M(b$ : y)\n  y = STRINGLEN(b$)\nEND\nCALL M(3 : y)\n"),
           std::string("SUBPROGRAM S(a, b$ : y)\n  y = a + STRINGLEN(b$)\nEND\nk = 1\nCALL S(1, k : y)\n"),
           h + "x[1] = 1\nx[2] = 2\nn = hs(x[1..2])\n"}) {
    SetUp();
    EXPECT_NE(Solve(text), 0) << text;
    EXPECT_NE(alerts.last_text.find(MessageText(kMsgStringUse)), std::string::npos) << text << alerts.last_text;
  }
  SetUp();
  ASSERT_EQ(Solve(p + "S$[1] = 'abc'\nCALL p(3, S$[1] : y, z)\n"), 0) << alerts.last_text;
  EXPECT_DOUBLE_EQ(Value("y"), 6);
  EXPECT_DOUBLE_EQ(Value("z"), 3);
  SetUp();
  ASSERT_EQ(Solve(h + "x = hs(S$[1..2])\n"), 0) << alerts.last_text;
  EXPECT_DOUBLE_EQ(Value("x"), 3);
  // Nor is one a loop limit, in the main program or in a routine.
  SetUp();
  EXPECT_NE(Solve("S$[1] = 'a'\nDUPLICATE k=1,S$[1]\n  A[k] = k\nEND\n"), 0);
  EXPECT_NE(alerts.last_text.find(MessageText(kMsgStringUse)), std::string::npos) << alerts.last_text;
  SetUp();
  EXPECT_NE(Solve("FUNCTION f(n)\n  S$[1] := 'a'\n  s := 0\n  DUPLICATE k=1,S$[1]\n    s := s + k\n  END\n"
                  "  f := s\nEND\nz = f(1)\n"),
            0);
  EXPECT_NE(alerts.last_text.find(MessageText(kMsgStringUse)), std::string::npos) << alerts.last_text;
  {
    // The error names the DUPLICATE line, not the loop's first statement.
    const std::string text = editor.Text();
    EXPECT_EQ(std::count(text.begin(), text.begin() + editor.SelectionStart(), '\n'), 3);
  }
  // Strings where they belong still compile.
  SetUp();
  ASSERT_EQ(Solve("FUNCTION twice(s$)\n  IF (s$ = 'ab') THEN twice := 2*STRINGLEN(s$) ELSE twice := 0\nEND\n"
                  "S$[1] = 'ab'\nS$[2] = 'b'\nT$ = S$[1]\nn = STRINGLEN(S$[1]) + 1\n"
                  "m = IF(S$[2], 'b', 1, 2, 3)\nu$ = CONCAT$(S$[1], S$[2])\nw = twice(S$[1]) + twice((S$[2]))\n"
                  "k = STRINGLEN(CONCAT$(S$[1], 'x')) + twice(COPY$(CONCAT$('a', 'bc'), 1, 2))\n"
                  "v$ = IF$(n, 3, 'lt', UPPERCASE$(S$[2]), 'gt')\nd$ = DATE$\n"),
            0)
      << alerts.last_text;
  EXPECT_DOUBLE_EQ(Value("n"), 3);
  EXPECT_DOUBLE_EQ(Value("m"), 2);
  EXPECT_DOUBLE_EQ(Value("w"), 4);
  EXPECT_DOUBLE_EQ(Value("k"), 7);
  // A substance given as text, a string variable or a string array element,
  // in the main program and in a function.
  SetUp();
  ASSERT_EQ(Solve("FUNCTION hf(F$, t)\n  hf := enthalpy(F$, T=t, P=100)\nEND\n"
                  "F$ = 'R134a'\nS$[1] = 'R134a'\na = enthalpy(F$, T=300, P=100)\n"
                  "b = enthalpy(S$[1], T=300, P=100)\nc = enthalpy('R134a', T=300, P=100)\n"
                  "d = enthalpy(R134a, T=300, P=100)\ne = hf(S$[1], 300)\n"),
            0)
      << alerts.last_text;
  for (const char* v : {"a", "b", "c", "e"}) EXPECT_DOUBLE_EQ(Value(v), Value("d")) << v;
}

// Every kind of user routine call takes its inputs alike: a string given
// for a numeric input is refused (245) whether a function, a procedure, a
// subprogram or a module is called, and whether the call stands in the main
// program, a function, a procedure, a module, a subprogram or a library's
// routine. A number there, with a string for the string input, solves.
TEST_F(FuncsInRoutines, StringsForNumericInputsAreRefusedByEveryKindOfCall) {
  const std::string routines = "FUNCTION g(a, b$)\n  g := 2*a + STRINGLEN(b$)\nEND\n"
                               "PROCEDURE p(a, b$ : y)\n  y := 2*a + STRINGLEN(b$)\nEND\n"
                               "SUBPROGRAM S(a, b$ : y)\n  y = 2*a + STRINGLEN(b$)\nEND\n"
                               "MODULE M(a, b$ : y)\n  y = 2*a + STRINGLEN(b$)\nEND\n"
                               "FUNCTION h$(c$)\n  h$ := CONCAT$(c$, 'z')\nEND\n";
  // The call that sets y, # standing for the numeric input; ~ is = in
  // equations, := in a function's or procedure's statements.
  struct Call {
    const char* kind;
    const char* text;
  };
  const Call calls[] = {{"function", "y ~ g(#, 'q')"},
                        {"procedure", "CALL p(#, 'q' : y)"},
                        {"subprogram", "CALL S(#, 'q' : y)"},
                        {"module", "CALL M(#, 'q' : y)"}};
  // Where the call stands (@); t$ holds a string there; z = y + 10 there.
  struct Place {
    const char* name;
    const char* text;
    bool assigns;
    bool library;
  };
  const Place places[] = {
      {"main program", "t$ = 'a'\n@\nz = y + 10\n", false, false},
      {"function", "FUNCTION f(t$)\n  @\n  f := y + 10\nEND\nz = f('a')\n", true, false},
      {"procedure", "PROCEDURE q(t$ : w)\n  @\n  w := y + 10\nEND\nCALL q('a' : z)\n", true, false},
      {"module", "MODULE T(k, t$ : w)\n  @\n  w = y + k\nEND\nCALL T(10, 'a' : z)\n", false, false},
      {"subprogram", "SUBPROGRAM U(k, t$ : w)\n  @\n  w = y + k\nEND\nCALL U(10, 'a' : z)\n", false, false},
      {"library", "FUNCTION f(t$)\n  @\n  f := y + 10\nEND\n", true, true},
  };
  const std::string lib = testing::TempDir() + "string_inputs.lib";
  for (const Place& place : places) {
    for (const Call& call : calls) {
      // A module's equations join the main program's: it is called from
      // the main program, a module or a subprogram.
      if (std::string(call.kind) == "module" && place.assigns) continue;
      for (const std::string arg : {"'a'", "t$", "CONCAT$(t$, 'b')", "(COPY$(t$, 1, 1))", "h$(t$)", "3"}) {
        std::string stmt = call.text;
        stmt.replace(stmt.find('#'), 1, arg);
        const size_t tilde = stmt.find('~');
        if (tilde != std::string::npos) stmt.replace(tilde, 1, place.assigns ? ":=" : "=");
        std::string body = place.text;
        body.replace(body.find('@'), 1, stmt);
        std::string text = routines + body;
        if (place.library) {
          std::ofstream(lib, std::ios::binary) << routines << body;
          text = "$INCLUDE " + lib + "\nz = f('a')\n";
        }
        const std::string what = std::string(call.kind) + " called in a " + place.name + " with " + arg;
        SetUp();
        const int solved = Solve(text);
        if (arg == "3") {
          EXPECT_EQ(solved, 0) << what << "\n" << text << alerts.last_text;
          EXPECT_NEAR(Value("z"), 17, 1e-6) << what;
        } else {
          EXPECT_NE(solved, 0) << what << "\n" << text;
          EXPECT_NE(alerts.last_text.find(MessageText(kMsgStringUse)), std::string::npos)
              << what << "\n" << text << alerts.last_text;
        }
      }
    }
  }
  std::remove(lib.c_str());
}

}  // namespace
}  // namespace zor
