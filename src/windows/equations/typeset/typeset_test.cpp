// The typesetter on equations compiled from text by the real compiler, laid
// out and drawn on the fixed-metrics recording canvas.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <unistd.h>

#include "core/errors.h"
#include "core/model.h"
#include "core/options.h"
#include "core/paths.h"
#include "core/property_object.h"
#include "core/tokens.h"
#include "equations/routines.h"
#include "solver/outside_calls.h"
#include "solver/outside_compile.h"
#include "solver/text_test_fixture.h"
#include "tables/lookup_files.h"
#include "tables/table_model.h"
#include "windows/equations/typeset/typesetter.h"

namespace zor::typeset {
namespace {

// "text" for a text item, "{sc}" for a drawn one, "<op>" marks, "[" "]" the
// drawn parentheses; group heads are left out.
std::string Describe(const ItemList& l) {
  std::ostringstream os;
  for (const Item& it : l) {
    if (it.Size == -1) continue;
    if (!os.str().empty()) os << ' ';
    switch (it.SpecialChar) {
      case special::LeftParen: os << "["; continue;
      case special::RightParen: os << "]"; continue;
      case special::Bar:
      case special::MainBar: os << "--"; continue;
      case special::Pi: os << "pi"; continue;
      case special::Root: os << "sqrt"; continue;
      case special::AbsBar: os << "|"; continue;
      case special::UnitBar: os << "!"; continue;
      default: break;
    }
    std::string s = Printable(it.S);
    os << "'" << s << "'";
    if (it.Style != 0) os << "/" << it.Style;
    if (it.Operator == kOpExpFirst || it.Operator == kOpExpLast) os << "^";
    if (it.SpecialChar == special::ExpNumber) os << "e";
  }
  return os.str();
}

std::string Tokens(const EquationRec& e) {
  std::ostringstream os;
  for (int32_t t : e.PolArray) os << t << ' ';
  return os.str();
}

class Typeset : public testing_support::EquationTextTest {
 protected:
  void SetUp() override {
    EquationTextTest::SetUp();
    FormatInfo().ShowSubscripts = true;
    ts.SetupFonts(10);
    ts.ResetPage();
  }
  // Compiles text (without solving) and lays out its first equation.
  std::optional<ItemList> LayoutFirst(const std::string& text, int index = 0) {
    EXPECT_EQ(Compile(text), 0) << text;
    auto& eqs = MainBlock().Equations;
    if (static_cast<int>(eqs.size()) <= index) {
      ADD_FAILURE() << "no equation " << index << " for " << text;
      return std::nullopt;
    }
    last = eqs[static_cast<size_t>(index)].get();
    ErrorState = 0;
    return ts.Layout(*last, 0, 0);
  }
  const Item* Find(const ItemList& l, const std::string& s) {
    for (const Item& it : l)
      if (it.Size > 0 && it.S == s) return &it;
    return nullptr;
  }
  RecordingCanvas canvas;
  Typesetter ts{canvas};
  EquationRec* last = nullptr;
};

struct GoldenCase {
  const char* text;
  int index;          // equation of the text laid out
  const char* items;  // Describe() of the layout
};

// The layout of equations compiled by the real compiler: a change of the
// compiler's operand order or of a construct shows here.
TEST_F(Typeset, GoldenLayouts) {
  const GoldenCase cases[] = {
      {"x = 3/4", 0, "'x' '  =  ' '3' ' / ' '4'"},
      {"x = 12/4", 0, "'x' '  =  ' '12' -- '4'"},
      {"x = a/b/c", 0, "'x' '  =  ' 'a' -- 'b' ' <183> ' 'c'"},
      {"y = sin(x)^2\nx=1", 0, "'y' '  =  ' 'sin'/1 '2'^ '(' 'x' ')'"},
      {"y = (a+b)^2\na=1;b=1", 0, "'y' '  =  ' '(' 'a' ' + ' 'b' ')' '2'^"},
      {"y = (a/b+c)^2\na=1;b=1;c=1", 0, "'y' '  =  ' [ 'a' -- 'b' ' + ' 'c' ] '2'^"},
      {"y = x - (a+b)\na=1;b=1;x=1", 0, "'y' '  =  ' 'x' ' <150> ' '(' 'a' ' + ' 'b' ')'"},
      {"y = x - (a+b)*(c+d)\na=1;b=1;c=1;d=1;x=1", 0,
       "'y' '  =  ' 'x' ' <150> ' '(' '(' 'a' ' + ' 'b' ')' ' <183> ' '(' 'c' ' + ' 'd' ')' ')'"},
      {"y = 3.14159265359*r\nr=1", 0, "'y' '  =  ' pi ' <183> ' 'r'"},
      {"y = pi*r\nr=1", 0, "'y' '  =  ' pi ' <183> ' 'r'"},
      {"y = 2.5E-8", 0, "'y' '  =  ' '2.5E<150>8'e"},
      {"y = 1.5E-3", 0, "'y' '  =  ' '0.0015'"},
      {"y = -x\nx=1", 0, "'y' '  =  ' '<150>' 'x'"},
      {"y = sqrt(x) + abs(x)\nx=1", 0, "'y' '  =  ' sqrt 'x' ' + ' | 'x' |"},
      {"z = round(x)\nx=1", 0, "'z' '  =  ' 'Round'/1 '(' 'x' ')'"},
      {"z = GAMMA_(x)\nx=1", 0, "'z' '  =  ' 'G'/55 '(' 'x' ')'"},
      {"z = chi_square(a, b)\na=1;b=2", 0, "'z' '  =  ' 'c2'/55 '(' 'a' ', ' 'b' ')'"},
      {"T_in = alpha\nalpha=1", 0, "'T_in' '  =  ' 'a'/5"},
      {"x[2] = 1", 0, "'x[2]' '  =  ' '1'"},
      {"T[1] = T_1\nT_1 = 2", 0, "'T[1]' '  =  ' 'T_1'"},
      {"P_hi[3] = alpha[2]\nalpha[2] = 1", 0, "'P_hi[3]' '  =  ' 'a[2]'/5"},
      {"h = enthalpy(R134a, T=300, P=100)", 0,
       "'h' '  =  ' 'h'/1 '(' 'R134a' ', T =' '300' ', P =' '100' ')'"},
      {"r = density(Water, T=300, P=100)", 0, "'r' '  =  ' 'r'/5 '(' 'Water' ', T =' '300' ', P =' '100' ')'"},
      {"y = min(x[1..5])\nx[1..5]=[1,2,3,4,5]", 0, "'y' '  =  ' 'Min'/1 '(' 'x_1..5<11>' '' '' '' '' '' '' '' '' ')'"},
      {"y = max(a, b)\na=1;b=2", 0, "'y' '  =  ' 'Max'/1 '(' 'a' ', ' 'b' ')'"},
      {"y = integral(x^2, x, 0, 1)", 0,
       "'y' '  =  ' '<186>'/5 '1' '0' '(' 'x' '2'^ ')' ' ' 'd' 'x'"},
      {"function f(x)\nf := 2*x\nend\ny = f(2)", 0, "'y' '  =  ' 'f'/1 '(' '2' ')'"},
      {"y = convert(ft, m) * 3", 0, "'y' '  =  ' ! '0.3048' ' <183> ' 'm' -- 'ft' ! ' <183> ' '3'"},
      {"y = tablevalue(1, 2)", 0, "'y' '  =  ' 'TableValue'/1 '(' ''Table 1'' ', ' '1' ', ' '2' ')'"},
      {"n=3\ny = sum(i^2, i=1, n)", 1, "'y' '  =  ' 'S'/5 'i=1' 'n' '(' 'i' '2'^ ')'"},
      {"x = UnitSystem('SI')", 0, "'x' '  =  ' 'UnitSystem('SI')'/1"},
      {"u$ = unitsof$(T)\nT=1", 0, "'u$' '  =  ' 'UnitsOf$'/1 '(' 'T' ')'"},
  };
  for (const GoldenCase& c : cases) {
    SCOPED_TRACE(c.text);
    ResetBlocks();
    std::optional<ItemList> items = LayoutFirst(c.text, c.index);
    EXPECT_EQ(ErrorState, 0) << Tokens(*last) << " cons " << ::testing::PrintToString(last->ConArray);
    ASSERT_TRUE(items.has_value());
    EXPECT_EQ(Describe(*items), c.items) << Tokens(*last) << " cons " << ::testing::PrintToString(last->ConArray);
  }
}

// Lays out every line of a routine body in order, one text per shown line,
// with its indentation in IndentIf steps.
std::vector<std::string> RoutineLines(Typesetter& ts, FuncProcRec& rt) {
  std::vector<std::string> lines;
  for (const auto& e : rt.Eqns) {
    ErrorState = 0;
    std::optional<ItemList> l = ts.Layout(*e, 0, 1);
    EXPECT_EQ(ErrorState, 0) << e->PEqn;
    if (!l) continue;
    lines.push_back(std::to_string(l->front().IFIndent * 2 / ts.IndentIf) + ":" + Describe(*l));
  }
  return lines;
}

TEST_F(Typeset, RoutineIfElseBlocks) {
  ASSERT_EQ(Compile("function f(x)\nif (x > 0) then\nf := x\nelse\nf := -x\nendif\nend\ny = f(2)"), 0);
  ASSERT_NE(Routine(1), nullptr);
  ts.IndentIf = 20;
  ts.ResetPage();
  // Indents in half steps: the body one step in, Else half a step out.
  EXPECT_EQ(RoutineLines(ts, *Routine(1)),
            (std::vector<std::string>{"0:'If  ' '(' 'x' ' > ' '0' ')' '  Then'", "2:'f' ' := ' 'x'", "1:'Else'",
                                      "2:'f' ' := ' '<150>' 'x'", "0:'EndIf'"}));
}

TEST_F(Typeset, RoutineLoops) {
  ASSERT_EQ(Compile("function f(n)\ns := 0\nduplicate i=1,n\ns := s+i\nend\ni := 0\nrepeat\ni := i+1\n"
                    "until (i >= n)\nf := s\nend\ny = f(3)"),
            0);
  ASSERT_NE(Routine(1), nullptr);
  ts.IndentIf = 20;
  ts.ResetPage();
  // The loop's head with its bounds, its body a step in, its control lines hidden.
  EXPECT_EQ(RoutineLines(ts, *Routine(1)),
            (std::vector<std::string>{"0:'s' ' := ' '0'", "0:'Duplicate i=1,n'", "2:'s' ' := ' 's' ' + ' 'i'",
                                      "0:'End'", "0:'i' ' := ' '0'", "0:'Repeat'", "2:'i' ' := ' 'i' ' + ' '1'",
                                      "0:'Until ' '(' 'i' ' >= ' 'n' ')'", "0:'f' ' := ' 's'"}));
  // The loop still counts.
  ASSERT_EQ(Solve("function f(n)\ns := 0\nduplicate i=1,n\ns := s+i\nend\nf := s\nend\ny = f(4)"), 0);
  EXPECT_DOUBLE_EQ(Value("y"), 10);
}

// Every equation of Main laid out in order; "-" for one that shows nothing.
std::vector<std::string> MainLines(Typesetter& ts, bool skipHidden = false) {
  std::vector<std::string> lines;
  for (const auto& e : MainBlock().Equations) {
    if (skipHidden && e->EHide) continue;
    ErrorState = 0;
    std::optional<ItemList> l = ts.Layout(*e, 0, 0);
    EXPECT_EQ(ErrorState, 0) << e->PEqn;
    lines.push_back(l ? Describe(*l) : "-");
  }
  return lines;
}

TEST_F(Typeset, MainLoopsShowTheStatementOnceWithItsLoops) {
  ASSERT_EQ(Solve("n = 3\nduplicate k=1,n\nx[k] = k^2 + n\nend\ny = x[3]"), 0);
  EXPECT_DOUBLE_EQ(Value("y"), 12);
  // The statement as written compiled apart: Main gains no variable from it.
  EXPECT_EQ(VariableIndexByName(MainBlock(), "x[k]"), 0);
  EXPECT_EQ(VariableIndexByName(MainBlock(), "k"), 0);
  EXPECT_EQ(MainLines(ts), (std::vector<std::string>{
                               "'n' '  =  ' '3'",
                               "'x[k]' '  =  ' 'k' '2'^ ' + ' 'n' '        ' 'for' ' k' ' = ' '1  to  ' 'n'", "-", "-",
                               "'y' '  =  ' 'x[3]'"}));
  // Looked at alone (the Debug window), a copy shows itself.
  ts.SingleEquationView = true;
  ErrorState = 0;
  std::optional<ItemList> copy = ts.Layout(*MainBlock().Equations[2], 0, 0);
  ASSERT_TRUE(copy.has_value());
  EXPECT_EQ(Describe(*copy), "'x[2]' '  =  ' '2' '2'^ ' + ' 'n'");

  // Nested loops name both variables; a statement of the outer level only its own.
  ts.SingleEquationView = false;
  ResetBlocks();
  ASSERT_EQ(Solve("duplicate i=1,2\nduplicate j=1,2\na[i,j] = i*j\nend\nb[i] = a[i,2]\nend"), 0);
  EXPECT_DOUBLE_EQ(Value("b[2]"), 4);
  EXPECT_EQ(MainLines(ts),
            (std::vector<std::string>{
                "'a[i,j]' '  =  ' 'i' ' <183> ' 'j' '        ' 'for' ' i' ' = ' '1  to  ' '2' ',' ' j' ' = ' '1  to  ' '2'",
                "-", "'b[i]' '  =  ' 'a[i,2]' '        ' 'for' ' i' ' = ' '1  to  ' '2'", "-", "-", "-"}));
}

// Compiling again takes over the records of unchanged statements: a copy of
// a loop that is now written out by hand is an equation of its own again.
TEST_F(Typeset, ALoopWrittenOutShowsEveryEquation) {
  ASSERT_EQ(Compile("duplicate k=1,2\nx[k] = 3*k\nend"), 0);
  ASSERT_EQ(Compile("x[1] = 3*1\nx[2] = 3*2"), 0);
  EXPECT_EQ(MainLines(ts), (std::vector<std::string>{"'x[1]' '  =  ' '3' ' <183> ' '1'",
                                                     "'x[2]' '  =  ' '3' ' <183> ' '2'"}));
  for (const auto& e : MainBlock().Equations) EXPECT_FALSE(e->IsLoopEqn);
}

TEST_F(Typeset, ArrayElementsWithComputedSubscripts) {
  ASSERT_EQ(Compile("function f(n)\nx[n] := 2\nf := x[n+1]\nend\ny = f(2)"), 0);
  ASSERT_NE(Routine(1), nullptr);
  std::vector<std::string> lines = RoutineLines(ts, *Routine(1));
  ASSERT_GE(lines.size(), 2u);
  EXPECT_EQ(lines[0], "0:'x' 'n' ' := ' '2'") << Tokens(*Routine(1)->Eqns[0]);
  EXPECT_EQ(lines[1], "0:'f' ' := ' 'x' 'n' '+' '1'") << Tokens(*Routine(1)->Eqns[1]);
}

TEST_F(Typeset, UnitsBesideValues) {
  ts.ShowConstantUnits = true;
  std::optional<ItemList> c = LayoutFirst("x = 3 [m/s^2]");
  ASSERT_TRUE(c);
  EXPECT_EQ(Describe(*c), "'x' '  =  ' '3' ' ' '<24> [m/s<5>2<6>]<25>'") << Tokens(*last);
  ts.ShowConstantUnits = false;
  ts.ShowVariableUnits = true;
  ResetBlocks();
  ASSERT_EQ(Compile("R = 2*w\nw=1"), 0);
  MainBlock().Var(VariableIndexByName(MainBlock(), "R")).Units = "OHM";
  ErrorState = 0;
  std::optional<ItemList> v = ts.Layout(*MainBlock().Equations[0], 0, 0);
  ASSERT_TRUE(v);
  EXPECT_EQ(Describe(*v), "'R' ' ' '<24>[<16>W<17>]<25>' '  =  ' '2' ' <183> ' 'w'");
  ts.ShowVariableUnits = false;
}

TEST_F(Typeset, ProcedureCallShowsOnItsLastOutput) {
  ASSERT_EQ(Compile("procedure p(x : a, b)\na := x\nb := 2*x\nend\ncall p(2 : u, v)"), 0);
  auto& eqs = MainBlock().Equations;
  ASSERT_EQ(eqs.size(), 2u);
  ErrorState = 0;
  EXPECT_FALSE(ts.Layout(*eqs[0], 0, 0).has_value());
  EXPECT_EQ(ErrorState, 0);
  std::optional<ItemList> second = ts.Layout(*eqs[1], 0, 0);
  EXPECT_EQ(ErrorState, 0);
  ASSERT_TRUE(second);
  EXPECT_EQ(Describe(*second), "'Call  ' 'p'/1 '(' '2' ' :' 'u' ', ' 'v' ')'");
}

TEST_F(Typeset, SubprogramAndModuleCallsShowOnTheirLastOutput) {
  ASSERT_EQ(Compile("subprogram sp(x : a, b)\na = x\nb = 2*x\nend\ncall sp(2 : u, v)\ncall sp(3 : w, z)"), 0);
  EXPECT_EQ(MainLines(ts), (std::vector<std::string>{"-", "'Call  ' 'sp'/1 '(' '2' ' :' 'u' ', ' 'v' ')'", "-",
                                             "'Call  ' 'sp'/1 '(' '3' ' :' 'w' ', ' 'z' ')'"}));
  // Alone (the Debug window) each output's equation shows its own call.
  ts.SingleEquationView = true;
  ErrorState = 0;
  std::optional<ItemList> one = ts.Layout(*MainBlock().Equations[0], 0, 0);
  ASSERT_TRUE(one);
  EXPECT_EQ(Describe(*one), "'Call  ' 'sp'/1 '(' '2' ' :' 'u' ')'");
  ts.SingleEquationView = false;
  // The subprogram's own equations with its own variables.
  BlockRec* sub = Blocks().blocks[1].get();
  ASSERT_NE(sub, nullptr);
  ts.Block = sub;
  ErrorState = 0;
  std::optional<ItemList> body = ts.Layout(*sub->Equations[1], 0, 0);
  ts.Block = nullptr;
  ASSERT_TRUE(body);
  EXPECT_EQ(Describe(*body), "'b' '  =  ' '2' ' <183> ' 'x'");

  // A module called from Main: its calls are compiled into Main as hidden
  // equations; the shown one stands for the whole CALL.
  ResetBlocks();
  ASSERT_EQ(Compile("module md(x : a, b)\na = x\nb = 2*x\nend\ncall md(2 : u, v)\ncall md(x3+1 : w, z)\nx3=1"), 0);
  EXPECT_EQ(MainLines(ts, true), (std::vector<std::string>{"'Call  ' 'md'/1 '(' '2' ' :' 'u' ', ' 'v' ')'",
                                             "'Call  ' 'md'/1 '(' 'x3' ' + ' '1' ' :' 'w' ', ' 'z' ')'",
                                             "'x3' '  =  ' '1'"}));
}

TEST_F(Typeset, OutsideRoutineCalls) {
  ClearOutsideRoutines();
  ClearOutsideFunctions();
  auto f = std::make_unique<OutsideFunctionRec>();
  f->Name = "Hypot2";
  f->Entry = [](char*, int32_t*, OutsideListNode*) { return 0.0; };
  f->Number = 7;
  RegisterOutsideFunction(std::move(f));
  auto p = std::make_unique<OutsideRoutineRec>();
  p->Name = "LSUM";
  p->ListEntry = [](char*, int32_t*, OutsideListNode*, OutsideListNode*) {};
  RegisterOutsideRoutine(std::move(p));
  std::optional<ItemList> fn = LayoutFirst("y = Hypot2(a, b)\na=1;b=2");
  ASSERT_TRUE(fn);
  EXPECT_EQ(Describe(*fn), "'y' '  =  ' 'HYPOT2'/1 '(' 'a' ', ' 'b' ')'") << Tokens(*last);
  ResetBlocks();
  std::optional<ItemList> withText = LayoutFirst("y = Hypot2('fast', a)\na=1");
  ASSERT_TRUE(withText);
  EXPECT_EQ(Describe(*withText), "'y' '  =  ' 'HYPOT2'/1 '(' ''fast'' ', ' 'a' ')'") << Tokens(*last);
  ResetBlocks();
  ASSERT_EQ(Compile("CALL LSUM(a, b : s, t)\na=1;b=2"), 0);
  std::vector<std::string> lines;
  for (size_t k = 0; k < 2; ++k) {
    ErrorState = 0;
    std::optional<ItemList> l = ts.Layout(*MainBlock().Equations[k], 0, 0);
    EXPECT_EQ(ErrorState, 0);
    lines.push_back(l ? Describe(*l) : "-");
  }
  EXPECT_EQ(lines, (std::vector<std::string>{"-", "'Call  ' 'LSUM'/1 '(' 'a' ', ' 'b' ' :' 's' ', ' 't' ')'"}))
      << Tokens(*MainBlock().Equations[1]);
  ClearOutsideRoutines();
  ClearOutsideFunctions();
}

TEST_F(Typeset, HeaderAndFooterLines) {
  ASSERT_EQ(Compile("procedure p(x, alpha : a, b)\n$common g\na := x\nb := alpha*g\nend\nfunction f(y)\nf := 2*y\nend\n"
                    "subprogram sp(u : v)\nv = u\nend\ng = 9.81\ncall p(1, 2 : c, d)\nz = f(3)\ncall sp(2 : w)"),
            0);
  ASSERT_NE(Routine(1), nullptr);
  ASSERT_NE(Routine(2), nullptr);
  EXPECT_EQ(Describe(ts.RoutineHeader(1, false, 0)),
            "'Procedure' 'p'/1 ' (' 'x' ', ' 'a'/5 ' : ' 'a' ', ' 'b' ')' '$Common g'");
  EXPECT_EQ(Describe(ts.RoutineHeader(1, true, 0)), "'End' 'p'/1");
  EXPECT_EQ(Describe(ts.RoutineHeader(2, false, 0)), "'Function' 'f'/1 ' (' 'y' ')'");
  EXPECT_TRUE(ts.RoutineHeader(99, false, 0).empty());
  BlockRec* sub = Blocks().blocks[1].get();
  ASSERT_NE(sub, nullptr);
  EXPECT_EQ(Describe(ts.BlockHeader(*sub, false, 0)), "'SUBPROGRAM' 'sp'/1 ' (' 'u' ' : ' 'v' ')'");
  EXPECT_EQ(Describe(ts.BlockHeader(*sub, true, 0)), "'END' 'sp'/1");
  // The header is one line; the $Common line stands under it.
  ItemList h = ts.RoutineHeader(1, false, 100);
  EXPECT_EQ(h[1].Box.Top, 100);
  EXPECT_GT(h.back().Box.Top, h[1].Box.Bottom);
  // Printed lines advance in half-line steps.
  EXPECT_EQ(ts.PrintAdvance(ts.LineUnit), ts.LineUnit);
  EXPECT_EQ(ts.PrintAdvance(1) % (ts.LineUnit / 2), 0);
}

TEST_F(Typeset, CallErrorAndWarningLines) {
  ASSERT_EQ(Compile("procedure p(x : a)\nif (x<0) then call error('x is negative', x)\ncall warning('bad')\n"
                    "a := x\nend\ncall p(2 : u)"),
            0);
  ASSERT_NE(Routine(1), nullptr);
  std::vector<std::string> lines = RoutineLines(ts, *Routine(1));
  ASSERT_GE(lines.size(), 4u);
  EXPECT_EQ(lines[1], "2:'Call Error'/1 '(' ''x is negative'' ', ' 'x' ')'");
  EXPECT_EQ(lines[2], "0:'Call Warning'/1 '(' ''bad'' ')'");
}

// The table functions, with their operands in the order the compiler leaves
// them (which is not the order in which they are written).
// Arguments the compiler turns into codes show as they were written.
TEST_F(Typeset, CodedArgumentsShowAsWritten) {
  const GoldenCase cases[] = {
      {"T = ConvertTemp(C, F, 100)", 0, "'T' '  =  ' 'ConvertTemp'/1 '(' 'C' ', ' 'F' ', ' '100' ')'"},
      {"T = ConvertTemp('K', 'C', 300)", 0, "'T' '  =  ' 'ConvertTemp'/1 '(' 'K' ', ' 'C' ', ' '300' ')'"},
      {"r = Random(0, 5)", 0, "'r' '  =  ' 'Random'/1 '(' '0' ', ' '5' ')'"},
      {"r = Random(0, 5, 7)", 0, "'r' '  =  ' 'Random'/1 '(' '0' ', ' '5' ', ' '7' ')'"},
      {"r = RandG(1, 2)", 0, "'r' '  =  ' 'RandG'/1 '(' '1' ', ' '2' ')'"},
  };
  for (const GoldenCase& c : cases) {
    SCOPED_TRACE(c.text);
    ResetBlocks();
    std::optional<ItemList> items = LayoutFirst(c.text, c.index);
    EXPECT_EQ(ErrorState, 0) << Tokens(*last);
    ASSERT_TRUE(items.has_value());
    EXPECT_EQ(Describe(*items), c.items) << Tokens(*last);
  }
}

TEST_F(Typeset, TableFunctions) {
  const GoldenCase cases[] = {
      {"y = lookup('L', 2, 'B')", 0, "'y' '  =  ' 'Lookup'/1 '(' ''L'' ', ' '2' ', ' ''B'' ')'"},
      {"y$ = lookup$('L', 2, 'C')", 0, "'y$' '  =  ' 'Lookup$'/1 '(' ''L'' ', ' '2' ', ' ''C'' ')'"},
      {"y = lookupcol('L', 2, 5)", 0, "'y' '  =  ' 'LookupCol'/1 '(' ''L'' ', ' '2' ', ' '5' ')'"},
      {"y = lookuprow('L', 'B', 5)", 0, "'y' '  =  ' 'LookupRow'/1 '(' ''L'' ', ' ''B'' ', ' '5' ')'"},
      {"y$ = lookup$row('L', 'B', 5)", 0, "'y$' '  =  ' 'Lookup$Row'/1 '(' ''L'' ', ' ''B'' ', ' '5' ')'"},
      {"y = interpolate('L', 'A', 'B', B=2)", 0,
       "'y' '  =  ' 'Interpolate'/1 '(' ''L'' ', ' ''A'' ', ' ''B'' ', ' 'B =' ' ' '2' ')'"},
      {"y = interpolate1('L', 'A', 'B', A=2.5)", 0,
       "'y' '  =  ' 'Interpolate1'/1 '(' ''L'' ', ' ''A'' ', ' ''B'' ', ' 'A =' ' ' '2.5' ')'"},
      {"y = differentiate('L', 'A', 'B', B=2)", 0,
       "'y' '  =  ' 'Differentiate'/1 '(' ''L'' ', ' ''A'' ', ' ''B'' ', ' 'B =' ' ' '2' ')'"},
      {"y = interpolate2d('L', 'A', 'B', 'C', B=1, A=2)", 0,
       "'y' '  =  ' 'Interpolate2D'/1 '(' ''L'' ', ' ''A'' ', ' ''B'' ', ' ''C'' ', ' 'B =' ' ' '1' ', ' 'A =' ' ' "
       "'2' ')'"},
      {"y = sumlookup('L', 'B')", 0, "'y' '  =  ' 'SumLookup'/1 '(' ''L'' ', ' ''B'' ')'"},
      {"y = maxlookup('L', 'B', 1, 3)", 0, "'y' '  =  ' 'MaxLookup'/1 '(' ''L'' ', ' ''B'' ', ' '1' ', ' '3' ')'"},
  };
  for (const GoldenCase& c : cases) {
    SCOPED_TRACE(c.text);
    ResetBlocks();
    ResetAllTables();
    TableRec* t = NewTable(kTableLookup, 4, 3, "L");
    ASSERT_NE(t, nullptr);
    const char* names[] = {"A", "B", "C"};
    for (int col = 1; col <= 3; ++col) {
      t->Columns[static_cast<size_t>(col - 1)].Title = names[col - 1];
      for (int row = 1; row <= 4; ++row) t->SetCell(row, col, row * col);
    }
    std::optional<ItemList> items = LayoutFirst(c.text, c.index);
    EXPECT_EQ(ErrorState, 0) << Tokens(*last);
    ASSERT_TRUE(items.has_value());
    EXPECT_EQ(Describe(*items), c.items) << Tokens(*last) << " cons " << ::testing::PrintToString(last->ConArray);
  }
  ResetAllTables();
}

// A lookup file on disk: the compiler numbers the columns it finds in the
// file, and the layout shows their names again (in the file's own case).
TEST_F(Typeset, TableFunctionsOfALookupFile) {
  namespace fs = std::filesystem;
  const fs::path dir = fs::temp_directory_path() / ("zor_typeset_" + std::to_string(::getpid()));
  fs::create_directories(dir);
  {
    std::ofstream f(dir / "DATA.txt");
    f << "-1 -2\nF3 x [-]\nF3 Y [-]\n0 0\n1 1\n2 8\n3 27\n4 64\n";
  }
  ResetLookupFiles(false);
  ClearSearchFolders();
  AddSearchDirectory(dir.string());
  const GoldenCase cases[] = {
      {"y = Interpolate('DATA.txt', 'y', 'x', x=2.5)", 0,
       "'y' '  =  ' 'Interpolate'/1 '(' ''DATA.txt'' ', ' ''Y'' ', ' ''x'' ', ' 'x =' ' ' '2.5' ')'"},
      {"y = Interpolate2('DATA.txt', 'x', 'Y', Y=8)", 0,
       "'y' '  =  ' 'Interpolate2'/1 '(' ''DATA.txt'' ', ' ''x'' ', ' ''Y'' ', ' 'Y =' ' ' '8' ')'"},
      {"y = Lookup('data.txt', 2, 'y')", 0, "'y' '  =  ' 'Lookup'/1 '(' ''DATA.txt'' ', ' '2' ', ' ''Y'' ')'"},
      {"y = LookupRow('DATA.txt', 'X', 3)", 0, "'y' '  =  ' 'LookupRow'/1 '(' ''DATA.txt'' ', ' ''x'' ', ' '3' ')'"},
  };
  for (const GoldenCase& c : cases) {
    SCOPED_TRACE(c.text);
    ResetBlocks();
    std::optional<ItemList> items = LayoutFirst(c.text, c.index);
    EXPECT_EQ(ErrorState, 0) << Tokens(*last);
    ASSERT_TRUE(items.has_value());
    EXPECT_EQ(Describe(*items), c.items) << Tokens(*last) << " cons " << ::testing::PrintToString(last->ConArray);
  }
  ResetLookupFiles(false);
  ClearSearchFolders();
  std::error_code ec;
  fs::remove_all(dir, ec);
}

// Places that the item descriptions do not show.
TEST_F(Typeset, Geometry) {
  // The fraction: numerator above the bar, denominator below, both centred.
  std::optional<ItemList> f = LayoutFirst("x = 12/4");
  ASSERT_TRUE(f);
  const Item* num = Find(*f, "12");
  const Item* den = Find(*f, "4");
  const Item* bar = nullptr;
  for (const Item& it : *f)
    if (it.Operator == kOpBar) bar = &it;
  ASSERT_TRUE(num && den && bar);
  EXPECT_LT(num->Box.Top, den->Box.Top);
  EXPECT_LT(num->Box.Bottom - num->Height / 2, bar->Box.Top + ts.FontHeight * 3 / 4);
  EXPECT_GT(den->Box.Top + den->Height / 2, bar->Box.Top + ts.FontHeight * 3 / 4 - 3);
  EXPECT_LE(bar->Box.Left, num->Box.Left);
  EXPECT_GE(bar->Box.Right, num->Box.Right);
  // The exponent after a function name is raised and stands before the argument.
  ResetBlocks();
  std::optional<ItemList> p = LayoutFirst("y = sin(x)^2\nx=1");
  ASSERT_TRUE(p);
  const Item* sin = Find(*p, "sin");
  const Item* two = Find(*p, "2");
  const Item* open = Find(*p, "(");
  ASSERT_TRUE(sin && two && open);
  EXPECT_GE(two->Box.Left, sin->Box.Right - 1);
  EXPECT_LE(two->Box.Right, open->Box.Left + 1);
  EXPECT_LT(two->Box.Top, sin->Box.Top);
  EXPECT_LT(two->Size, sin->Size);
  // Every item lies inside the group head's box.
  const Rect head = p->front().Box;
  for (const Item& it : *p)
    if (it.Size > 0) {
      EXPECT_GE(it.Box.Left, head.Left);
      EXPECT_LE(it.Box.Right, head.Right);
    }
}

TEST_F(Typeset, RoutineBodiesAndPrintLines) {
  ASSERT_EQ(Compile("y = a + 1\na=1"), 0);
  ErrorState = 0;
  std::optional<ItemList> inRoutine = ts.Layout(*MainBlock().Equations[0], 0, 1);
  ASSERT_TRUE(inRoutine);
  EXPECT_EQ(Describe(*inRoutine), "'y' ' := ' 'a' ' + ' '1'");
  // A PRINT line shows its right side only.
  EquationRec e;
  e.PEqn = "print@=x";
  e.PolArray = {tok::Var, 1, tok::Const, tok::Equal};
  e.ConArray = {5};
  ErrorState = 0;
  std::optional<ItemList> print = ts.Layout(e, 0, 0);
  ASSERT_TRUE(print);
  EXPECT_EQ(Describe(*print), "'' '' '5'");
  int parens = 0;
  ts.Draw(*print, 0, 0, parens);
  EXPECT_EQ(canvas.Texts(), "5");
}

// Crafted token programs: each gives its message, never a crash.
TEST_F(Typeset, BadTokenProgramsSetErrors) {
  ASSERT_EQ(Compile("y = 1"), 0);
  struct Case {
    std::vector<int32_t> code;
    std::vector<double> cons;
    int error;
  };
  const Case cases[] = {
      {{tok::Const, tok::Plus}, {1}, kMsgSyntax},                                   // too few operands
      {{tok::Const, tok::Const, tok::Const}, {1, 2, 3}, kMsgSyntaxMissingOperator},  // lists left over
      {{tok::Const, tok::Const, tok::OneArg}, {99, 2}, kMsgSyntaxMissingOperator},   // unknown sub-code
      {{tok::Const, tok::Const, tok::TwoArg}, {1, 2}, kMsgSyntax},                  // too few for the sub-code
      {{tok::Const, tok::Const, tok::IfTest}, {1, 2}, kMsgBadBooleanOperator},
      {{tok::Const, tok::Const, tok::Const, tok::IfTest}, {42, 1, 2}, kMsgBadBooleanOperator},
      {{tok::Var, 999, tok::Const, tok::Equal}, {1}, kMsgSyntaxMissingOperator},    // no such variable
      {{tok::Const, tok::Const, tok::Const}, {1}, kMsgSyntax},                      // constants run out
      {{tok::StrConst}, {}, kMsgSyntax},                                           // strings run out
      {{tok::Var}, {}, kMsgSyntax},                                                // argument word missing
      {{tok::SumMark, tok::SumProdEnd}, {}, kMsgSyntaxMissingOperator},            // no sum record
      {{tok::DegSuffix}, {}, kMsgSyntax},
      {{tok::Const, tok::Const, tok::Const, tok::Const, tok::Const, tok::Const, tok::Integral},
       {1, 2, 88881, 0, 1, 0.1}, kMsgIntegralsNested},  // no integral record
      {{tok::Const, tok::Const, tok::UserFunction}, {1, 77}, kMsgSyntaxMissingOperator},  // no such routine
      {{tok::Const, tok::Const, tok::Const, tok::PropEnthalpy}, {1, 2, 0}, kMsgNestedProperty},  // no object
      {{tok::Const, tok::Const, tok::Const, tok::NArgFunc}, {7, 1, 1}, kMsgSyntaxMissingOperator},
      {{tok::Const, tok::NArgFunc}, {5}, kMsgSyntax},
      {{tok::Power, tok::Divide, tok::Negate, tok::Sqrt, tok::Abs}, {}, kMsgSyntax},
      // A lookup file that is not loaded; an unknown Lookup sub-code.
      {{tok::Const, tok::Const, tok::Const, tok::Const, tok::Const, tok::Lookup}, {1, 5, 2, 3, 0}, kMsgNoLookupTable},
      {{tok::Const, tok::Const, tok::Const, tok::Const, tok::Const, tok::Lookup}, {7, -1, 2, 3, 0},
       kMsgSyntaxMissingOperator},
      {{tok::Const, tok::Const, tok::Interpolate}, {1, 1}, kMsgSyntax},
      // A subprogram CALL whose block is not there.
      {{tok::Var, 1, tok::Const, tok::Const, tok::CallBlock, tok::Equal}, {2, 1}, kMsgSyntaxMissingOperator},
      {{tok::Const, tok::ErrorWarning}, {1}, kMsgSyntax},
      {{tok::Const, tok::Const, tok::OutsideFunction}, {1, 9}, kMsgSyntax},
  };
  for (const Case& c : cases) {
    EquationRec e;
    e.PEqn = "y=1";
    e.PolArray = c.code;
    e.ConArray = c.cons;
    ErrorState = 0;
    EXPECT_FALSE(ts.Layout(e, 0, 0).has_value());
    EXPECT_EQ(ErrorState, c.error) << ::testing::PrintToString(c.code);
  }
  // An empty equation text cannot be joined.
  EquationRec e;
  e.PolArray = {tok::Const, tok::Const, tok::Plus};
  e.ConArray = {1, 2};
  ErrorState = 0;
  EXPECT_FALSE(ts.Layout(e, 0, 0));
  EXPECT_EQ(ErrorState, kMsgSyntax);
  // A module CALL line whose module is not there.
  e.PEqn = "@9\\1.x=2";
  e.CallBlockNo = -9;
  e.PolArray = {tok::Var, 1, tok::Const, tok::Equal};
  ErrorState = 0;
  EXPECT_FALSE(ts.Layout(e, 0, 0));
  EXPECT_EQ(ErrorState, kMsgSyntaxMissingOperator);
  ErrorState = 0;
}

// Random token programs: each ends in a layout, nothing, or a message.
TEST_F(Typeset, RandomTokenProgramsNeverCrash) {
  const int kRandomPrograms = std::getenv("ZOR_TYPESET_FUZZ") ? std::atoi(std::getenv("ZOR_TYPESET_FUZZ")) : 3000;
  ASSERT_EQ(Compile("y = a + b\na=1;b=2"), 0);
  std::mt19937 rng(12345);
  const int32_t vocab[] = {tok::Const, tok::Var, tok::RoutineVar, tok::Jump, tok::StrConst, tok::DegSuffix,
                           tok::RadSuffix, tok::ImagVar, 4, 5, 6, 7, 8, 9, 10, 11, 195, 196, 197, 198, 199,
                           200, 201, 202, 203, 204, 208, 209, 211, 214, 216, 217, 225, 231, 232, 233, 234,
                           241, 242, 243, 244, 245, 246, 247, 248, 249, 250, 251, 252, 253, 254, 255};
  int laidOut = 0;
  for (int n = 0; n < kRandomPrograms; ++n) {
    EquationRec e;
    e.PEqn = n % 7 == 0 ? "print@=y" : "y=a+b";
    const int len = 1 + static_cast<int>(rng() % 14);
    for (int k = 0; k < len; ++k) {
      const int32_t t = vocab[rng() % std::size(vocab)];
      e.PolArray.push_back(t);
      if (tok::HasArgWord(t) && rng() % 8 != 0) e.PolArray.push_back(static_cast<int32_t>(rng() % 5) - 1);
    }
    for (int k = 0; k < 6; ++k) {
      static const double kValues[] = {0, 1, 2, 3, 9, 88881, 216007, -1, 1e9, 3.14159265359};
      e.ConArray.push_back(kValues[rng() % std::size(kValues)]);
    }
    e.StrArray = {1, 2};
    if (n % 11 == 0) e.CallBlockNo = n % 2 ? -1 : 1;
    ErrorState = 0;
    std::optional<ItemList> l = ts.Layout(e, 0, static_cast<int>(rng() % 2));
    if (l) {
      ++laidOut;
      int parens = 0;
      ts.Draw(*l, 0, 0, parens);
    }
  }
  ErrorState = 0;
  EXPECT_GT(laidOut, 0);
}

// Far more pending lists than a fixed stack of 1,100 slots would hold.
TEST_F(Typeset, DeepStackLaysOut) {
  EquationRec e;
  e.PEqn = "x=1+...";
  for (int k = 0; k < 1500; ++k) {
    e.PolArray.push_back(tok::Const);
    e.ConArray.push_back(k % 9 + 1);
  }
  for (int k = 1; k < 1500; ++k) e.PolArray.push_back(tok::Plus);
  ErrorState = 0;
  std::optional<ItemList> l = ts.Layout(e, 0, 0);
  ASSERT_TRUE(l);
  EXPECT_EQ(ErrorState, 0);
  EXPECT_GT(l->size(), 2999u);
}

TEST_F(Typeset, ConstantTexts) {
  EXPECT_EQ(ts.FormatConstantText(0.75), "0.75");
  EXPECT_EQ(ts.FormatConstantText(12), "12");
  EXPECT_EQ(ts.FormatConstantText(1.0 / 3.0), "0.3333");
  EXPECT_EQ(ts.FormatConstantText(2.5e7), "2.5E7");
  EXPECT_EQ(ts.FormatConstantText(-3e9), "-3E9");
  EXPECT_EQ(ts.FormatConstantText(1.5e-8), "1.5E-8");
  // Units: exponents raised up to the next operator.
  EXPECT_EQ(Printable(ts.FormatUnitText("[m^2/s]")), "m<5>2<6>/s");
  EXPECT_EQ(Printable(ts.FormatUnitText("kJ/kg-K")), "kJ/kg-K");
  EXPECT_EQ(Printable(ts.FormatUnitText("s^(-1)")), "s<5>(-1)<6>");
  EXPECT_EQ(Printable(ts.FormatUnitText("s^(2)")), "s<5>2<6>");
  EXPECT_EQ(Printable(ts.FormatUnitText("m^3*kg^(-1)")), "m<5>3<6>*kg<5>(-1)<6>");
}

// Drawing one item text with its markup.
TEST_F(Typeset, NameMarkupDrawing) {
  const int h = ts.FontHeight, sz = ts.FontSize;
  auto draw = [&](const std::string& s, int special = 0) {
    canvas.calls.clear();
    ts.XPos = 100;
    ts.YPos = 50;
    ts.DrawUnderScoreString(s, sz, 0, special, false, false, false, false, false);
    return canvas.calls;
  };
  FormatInfo().ShowSubscripts = false;
  EXPECT_EQ(draw("x_1"), std::vector<std::string>{"text 100 50 13 0 'x_1'"});
  FormatInfo().ShowSubscripts = true;
  // T_in: "in" three sizes smaller, HUnit right and FontHeight div 3 lower.
  const int wT = canvas.TextWidth("T", sz, 0);
  EXPECT_EQ(draw("T_in"), (std::vector<std::string>{
                              "text 100 50 13 0 'T'",
                              "text " + std::to_string(100 + wT + 1) + " " + std::to_string(50 + h / 3) + " 10 0 'in'"}));
  // A plus after the subscript moves back up.
  std::vector<std::string> plus = draw("T_in+");
  ASSERT_EQ(plus.size(), 3u);
  EXPECT_NE(plus[2].find(" 13 0 '+'"), std::string::npos) << plus[2];
  // x_1_2: both subscripts on one level, joined by the list separator.
  std::vector<std::string> two = draw("x_1_2");
  ASSERT_EQ(two.size(), 4u);
  EXPECT_EQ(two[1].substr(two[1].find(' ', 5)), two[1].substr(two[1].find(' ', 5)));
  auto yOf = [](const std::string& c) { return std::stoi(c.substr(c.find(' ', 5) + 1)); };
  EXPECT_EQ(yOf(two[1]), yOf(two[3]));
  EXPECT_NE(two[2].find("','"), std::string::npos);
  // x|a_b: a raised, b lowered, both near one x.
  std::vector<std::string> ab = draw("x|a_b");
  ASSERT_EQ(ab.size(), 3u);
  auto xOf = [](const std::string& c) { return std::stoi(c.substr(5)); };
  EXPECT_LT(yOf(ab[1]), 50);
  EXPECT_GT(yOf(ab[2]), 50);
  EXPECT_LE(std::abs(xOf(ab[1]) - xOf(ab[2])), 1);
  // An array index after a subscript: back on the line at the full size.
  std::vector<std::string> idx = draw("P_hi[3]");
  ASSERT_EQ(idx.size(), 4u);
  EXPECT_EQ(idx[0], "text 100 50 13 0 'P'");
  EXPECT_NE(idx[1].find(" 10 0 'hi'"), std::string::npos) << idx[1];
  for (size_t k : {size_t{2}, size_t{3}}) {
    EXPECT_EQ(yOf(idx[k]), 50) << idx[k];
    EXPECT_NE(idx[k].find(" 13 0 '"), std::string::npos) << idx[k];
  }
  EXPECT_NE(idx[2].find("'[3'"), std::string::npos) << idx[2];
  // A name ending in "_@" loses those two characters.
  EXPECT_EQ(draw("dT_@"), std::vector<std::string>{"text 100 50 13 0 'dT'"});
  // The dot accent: a filled dot over the middle of the letter.
  std::vector<std::string> dot = draw("m\\.");
  ASSERT_EQ(dot.size(), 2u);
  EXPECT_EQ(dot[1].rfind("dot ", 0), 0u);
  // 1.5E-3 as a number: 1.5, a smaller x, 10 and a raised -3.
  std::vector<std::string> num = draw(std::string("1.5E") + kEnDash + "3", special::ExpNumber);
  ASSERT_EQ(num.size(), 4u);
  EXPECT_NE(num[0].find("'1.5'"), std::string::npos);
  EXPECT_NE(num[1].find(" 11 0 'x'"), std::string::npos);
  EXPECT_NE(num[2].find(" 13 0 '10'"), std::string::npos);
  EXPECT_NE(num[3].find(" 10 0 '<150>3'"), std::string::npos);
  EXPECT_LT(yOf(num[3]), yOf(num[2]));
}

// DELTAP: the capital delta in the Symbol face and the P after it in the
// plain one; DELTAT_in: the subscript plain as well.
TEST_F(Typeset, GreekPrefixDrawsTheRestInItsOwnFace) {
  struct Case {
    const char* text;
    std::vector<std::string> texts;  // "text style" of each drawn part of the name
  } cases[] = {{"DELTAP = 2", {"D 5", "P 0"}}, {"DELTAT_in = 2", {"D 5", "T 0", "in 0"}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    ResetBlocks();
    std::optional<ItemList> l = LayoutFirst(c.text);
    ASSERT_TRUE(l);
    canvas.calls.clear();
    int parens = 0;
    ts.Draw(*l, 0, 0, parens);
    std::vector<std::string> name;
    for (const std::string& call : canvas.calls) {
      if (call.rfind("text ", 0) != 0 || call.find("=") != std::string::npos) continue;
      std::istringstream in(call.substr(5));
      int x = 0, y = 0, size = 0, style = 0;
      std::string quoted;
      in >> x >> y >> size >> style >> quoted;
      if (quoted.size() > 2 && quoted != "'2'") name.push_back(quoted.substr(1, quoted.size() - 2) + " " + std::to_string(style));
    }
    EXPECT_EQ(name, c.texts) << ::testing::PrintToString(canvas.calls);
  }
}

TEST_F(Typeset, NestedTallParenthesesAlternate) {
  // ((a/b+c)/d + e)^2 style nesting: brackets outside, arcs inside.
  std::optional<ItemList> l = LayoutFirst("y = ((a/b+c)^2/d + e)^3\na=1;b=1;c=1;d=1;e=1");
  ASSERT_TRUE(l);
  int parens = 0;
  canvas.calls.clear();
  ts.Draw(*l, 0, 0, parens);
  EXPECT_EQ(parens, 0);
  int arcs = 0, lines = 0;
  for (const std::string& c : canvas.calls) {
    arcs += c.rfind("arc ", 0) == 0;
    lines += c.rfind("line ", 0) == 0;
  }
  EXPECT_EQ(arcs, 2);       // the inner pair
  EXPECT_GE(lines, 6 + 2);  // the outer bracket pair and the bars
}

TEST_F(Typeset, LongTextWrapsEvenInANarrowWindow) {
  EquationRec e;
  e.isArrayAssignment = 1;
  e.ArrayAssignmentEqn = "X[1..6]=[1, 2, 3, 4, 5, 6]";
  std::optional<ItemList> l = ts.Layout(e, 0, 0);
  ASSERT_TRUE(l);
  for (int width : {1000, 80, 1}) {
    ts.WindowWidth = width;
    canvas.calls.clear();
    int parens = 0;
    ts.Draw(*l, 0, 0, parens);
    std::string joined;
    for (const std::string& c : canvas.calls) joined += c.substr(c.find('\'') + 1, c.size() - c.find('\'') - 2);
    std::string expect;
    for (char ch : e.ArrayAssignmentEqn) expect += ch;
    std::string compact;
    for (size_t i = 0; i < joined.size(); ++i)
      if (!(joined.compare(i, 5, "     ") == 0 && (i += 4, true))) compact += joined[i];
    EXPECT_EQ(compact, expect) << width;
    if (width == 1000) {
      EXPECT_EQ(canvas.calls.size(), 1u);
    }
    else EXPECT_GT(canvas.calls.size(), 1u);
  }
}

}  // namespace
}  // namespace zor::typeset
