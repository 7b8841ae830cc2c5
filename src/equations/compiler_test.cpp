/*
 * Compiles short statements and compares what the compiler leaves behind: the token program, its
 * constants and units, the error state with its placeholders, and the entries of the variable
 * table. The compiler works on global state, so the fixture resets that state before each test,
 * and tests running a table of cases often call SetUp again between rows. Most checks go through
 * Tokens, which compiles a statement and prints the resulting CurrentEquation as text. Others call
 * the blank removal, the preparation, the index evaluation or the variable table directly.
 * Statements compiled one after another without a reset see each other's variables and fixed
 * values, and several tests depend on that.
 */
#include "equations/compiler.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <sstream>

#include "core/charsets.h"
#include "core/errors.h"
#include "core/handles.h"
#include "core/host.h"
#include "core/options.h"
#include "core/tokens.h"
#include "equations/compile_state.h"
#include "equations/names.h"
#include "equations/prepare.h"
#include "equations/reuse.h"
#include "equations/string_names.h"
#include "equations/tokencode.h"
#include "equations/vartable.h"

namespace zor {
namespace {

// Renders a token program with variable names: "V:x C(3) 7".
std::string Render(const EquationRec& e) {
  std::ostringstream os;
  // Constant values are kept beside the program, so the nth tok::Const takes the nth entry of
  // ConArray. For "x=3*2" the array holds 3 and 2, and the text shows C(3) C(2).
  size_t con = 0;
  const auto& p = e.PolArray;
  for (size_t i = 0; i < p.size(); ++i) {
    if (i) os << ' ';
    const int32_t t = p[i];
    // A variable code is followed by its index. The ++i consumes that index so it is not printed
    // as a token of its own, and the bound check makes a program cut off after the code print the
    // bare number instead of reading past the end.
    if ((t == tok::Var || t == tok::ImagVar) && i + 1 < p.size()) {
      os << (t == tok::Var ? "V:" : "I:") << CurrentBlock().Var(p[++i]).Name;
    } else if (t == tok::RoutineVar && i + 1 < p.size()) {
      os << "R:" << p[++i];
    } else if (t == tok::Const) {
      // A program with more constant tokens than values prints C(-1e+300), which fails the
      // comparison visibly instead of reading outside the array.
      os << "C(" << (con < e.ConArray.size() ? e.ConArray[con] : -1e300) << ")";
      ++con;
    } else if (t == tok::StrConst) {
      os << "S";
    } else {
      // Operators print as their codes. The expected strings below show 5 for plus, 6 for minus, 7
      // for the equals sign, 8 for times, 9 for divide, 10 for the unary minus, 11 for power and 4
      // after a call argument.
      os << t;
    }
  }
  return os.str();
}

class CompilerTest : public ::testing::Test {
 protected:
  // Tests also call this in the middle of their loops, so it has to undo what an earlier case left
  // behind: variables, fixed values, pooled records, placeholders and the pass number. Flags that
  // a test sets itself, such as CommandCompile or MacroCompile, are put back by that test.
  void SetUp() override {
    SetDecimalPointCharsets();
    ResetCompileState();
    ResetBlocks();
    ResetStringTable();
    SetFactoryDefaults();
    ClearEquationPool();
    ForgetFailedCompiles();
    DetachedEquations.clear();
    InstallWarningHost(&warnings_);
    InstallEditorHost(&editor_);
    ClearError();
    MessageHelpContext = 0;
    for (auto& p : Placeholder) p.clear();
    // Pass 2 is the default because an undefined name is then reported as such; in pass 1 the same
    // statement ends with another error, as UnknownFunctionByPass shows.
    CompilePass = 2;
    SecondPassNeeded = false;
    ScratchCompile = false;
    CurrentEquation = nullptr;
  }
  // The hosts are installed as pointers to members of this fixture, so they must be taken out
  // before it is destroyed. The routine hook and CurrentRoutineNo would otherwise make the next
  // test compile its statements as routine text.
  void TearDown() override {
    InstallWarningHost(nullptr);
    InstallEditorHost(nullptr);
    FindOrAddRoutineVariableHook = nullptr;
    CurrentRoutineNo = 0;
    RoutineHooks() = {};
  }
  // Compiles one statement; answers the error state.
  int Compile(std::string text, int line = 1) {
    // The text is a by-value copy because CompileEquation rewrites it and leaves it empty on
    // success.
    CompileEquation(text, 0, 0, false, line);
    return ErrorState;
  }
  // A failed statement becomes "error N", so a mismatch shows the code and CurrentEquation is read
  // only after a success. Some tests expect such a string on purpose.
  std::string Tokens(std::string text) {
    int err = Compile(text);
    if (err != 0) return "error " + std::to_string(err);
    return Render(*CurrentEquation);
  }
  int Var(std::string_view name) { return VariableIndexByName(name); }

  CollectingWarningHost warnings_;
  TextBufferEditor editor_;
};

// The left side comes first, then the right side in postfix, then 7. Minus binds tighter than
// plus, so a+b-c gives b-c first and then adds a, while a^b^c groups from the left. A clock time
// becomes hours: 12:30:36 is 12 + 30/60 + 36/3600 = 12.51. Subscript arithmetic is done while
// compiling, so X[007+1] is X[8], but a lone literal keeps its spelling, as X[01] does.
TEST_F(CompilerTest, TokenProgramsOfEquations) {
  struct Case {
    const char* text;
    const char* tokens;
  } cases[] = {
      {"x=3", "V:x C(3) 7"},
      {"y=a+b-c", "V:y V:a V:b V:c 6 5 7"},
      {"y=a-b+c", "V:y V:a V:b 6 V:c 5 7"},
      {"x=-y", "V:x V:y 10 7"},
      {"-x=y", "V:x 10 V:y 7"},
      {"y=abs(x)", "V:y V:x 232 7"},
      {"y=angle(x)", "V:y C(4) V:x 4 202 7"},
      {"a=b+sin(c)", "V:a V:b V:c 228 5 7"},
      {"a=max(b,c)", "V:a C(2) V:b 4 V:c 4 C(2) 4 233 7"},
      {"a=2^(-x)", "V:a C(2) V:x 10 11 7"},
      {"y=a^b^c", "V:y V:a V:b 11 V:c 11 7"},
      {"y=a*b+c/d", "V:y V:a V:b 8 V:c V:d 9 5 7"},
      {"y=(a+b)*c", "V:y V:a V:b 5 V:c 8 7"},
      {"x=3*2", "V:x C(3) C(2) 8 7"},
      {"a = b +- c", "V:a V:b V:c 6 7"},
      {"a=b**2", "V:a V:b C(2) 11 7"},
      {"x=3.5E-2", "V:x C(0.035) 7"},
      {"x=3.5e+2*2", "V:x C(350) C(2) 8 7"},
      {"x=2-1", "V:x C(2) C(1) 6 7"},
      {"x=12:30:36", "V:x C(12.51) 7"},
      {"x=12:30", "V:x C(12.5) 7"},
      {"x=1.2RAD", "V:x C(1.2) -14 7"},
      {"y=(2+3)[m]", "V:y C(2) C(3) 5 C(1) 8 7"},
      {"s$='abc'", "V:s$ S 7"},
      {"x=TableRun#", "V:x -6 7"},
      {"x=Loop#+1", "V:x -9 C(1) 5 7"},
      {"y=exp(ln(x))", "V:y V:x 227 225 7"},
      {"y=sqrt(x^2+1)", "V:y V:x C(2) 11 C(1) 5 231 7"},
      {"y=X[2*3+1]", "V:y V:X[7] 7"},
      {"y=X[1,2]+X[ 2 ]", "V:y V:X[1,2] V:X[2] 5 7"},
      {"y=2*Pi+pi2", "V:y C(2) C(3.14159) 8 V:pi2 5 7"},
      {"y=X[12+1]+X[3-5]", "V:y V:X[13] V:X[-2] 5 7"},
      {"y=X[01]+X[007+1]", "V:y V:X[01] V:X[8] 5 7"},
      {"y=X[1234567890]+X[999999999+1]", "V:y V:X[1234567890] V:X[1000000000] 5 7"},
      {"y=X[5]+X[5-0]+X[2, 3+4]", "V:y V:X[5] V:X[5] 5 V:X[2,7] 5 7"},
  };
  for (const Case& c : cases) {
    // Without a reset, a second constant assignment to x, such as x=3.5E-2 after x=3, would be
    // refused with error 310.
    SetUp();
    EXPECT_EQ(Tokens(c.text), c.tokens) << c.text;
  }
}

TEST_F(CompilerTest, ConstantsAndUnitsBesideTheTokens) {
  ASSERT_EQ(Compile("x=3"), 0);
  EXPECT_EQ(CurrentEquation->NCons(), 1);
  EXPECT_EQ(CurrentEquation->ConArray[0], 3.0);
  ASSERT_EQ(Compile("y=(2+3)[m]"), 0);
  // Units run parallel to the constants. The group (2+3)[m] is compiled as (2+3)*1[m], so it has
  // three constants; 2 and 3 carry index 0, no unit, and the added 1 carries "m".
  ASSERT_EQ(CurrentEquation->ConUnitsArray.size(), 3u);
  EXPECT_EQ(CurrentEquation->ConUnitsArray[0], 0);
  EXPECT_EQ(StringByIndex(CurrentEquation->ConUnitsArray[2]), "m");
  EXPECT_FALSE(CurrentEquation->Skip);  // an equation to solve
  ASSERT_EQ(Compile("z=5[kPa]*2"), 0);
  EXPECT_EQ(StringByIndex(CurrentEquation->ConUnitsArray[0]), "kPa");
  // A unit directly after a literal belongs to that literal, so no factor of 1 is added here.
  EXPECT_EQ(Render(*CurrentEquation), "V:z C(5) C(2) 8 7");
  // A long program and many constants keep their order.
  std::string t = "q=1";
  for (int k = 2; k <= 30; ++k) t += "+" + std::to_string(k);
  ASSERT_EQ(Compile(t), 0);
  ASSERT_EQ(CurrentEquation->NCons(), 30);
  for (int k = 0; k < 30; ++k) EXPECT_EQ(CurrentEquation->ConArray[k], k + 1.0);
  // The left variable takes two entries, its code and its index; then come 30 constants, 29 plus
  // signs and one equals code, 62 in all.
  EXPECT_EQ(CurrentEquation->NPols(), 2 + 30 + 29 + 1);
}

TEST_F(CompilerTest, LiteralsReadToTheNearestDouble) {
  const char* literals[] = {"7",      "0.1",  "2.675",        "0.0001",          "1234567.891",
                            "0.0",    "10.50", "999999999999.999", "3.14159265358979",
                            "1234567890123456", "0.30000000000000004", "1.5E-3", "2.5e+2"};
  for (bool comma : {false, true}) {
    for (const char* lit : literals) {
      SetUp();
      // This has to follow SetUp, which switches back to the decimal point.
      if (comma) SetDecimalCommaCharsets();
      std::string text = std::string("x=") + lit;
      if (comma) std::replace(text.begin(), text.end(), '.', ',');
      ASSERT_EQ(Compile(text), 0) << text;
      ASSERT_EQ(CurrentEquation->NCons(), 1) << text;
      // The comparison is exact, with no tolerance. The expected value is read from the spelling
      // with a point, also in the comma round, since strtod does not follow the compiler's
      // character sets.
      EXPECT_EQ(CurrentEquation->ConArray[0], std::strtod(lit, nullptr)) << text;
    }
  }
  SetDecimalPointCharsets();
}

// A null p1 leaves the placeholder unchecked. Where it is given, it names the offending piece of
// text: the whole literal for 1.2.3, and both bytes of a two-byte UTF-8 character, not just the
// first.
TEST_F(CompilerTest, SyntaxErrors) {
  struct Case {
    const char* text;
    int error;
    const char* p1;
  } cases[] = {
      {"a=2^-x", kMsgSyntaxNegativeOperand, "^"}, {"a=b/-c", kMsgSyntaxNegativeOperand, "/"},
      {"a=b*-c", kMsgSyntaxNegativeOperand, "*"},
      {"a=2^+x", 3, nullptr},      {"a=(b) (c)", 3, nullptr}, {"a=b)+(c", 3, nullptr},
      {"a=b+", 3, nullptr},        {"a=%x", 16, "%"},         {"x+y", 12, nullptr},
      {"IF x > 0", 244, nullptr},  {"a=(b+c", 1, nullptr},    {"a=x[1", 76, nullptr},
      {"a='abc", 343, nullptr},    {"x = a b", 9, nullptr},   {"x=1=2", 13, nullptr},
      {"x=1.2.3", 2, "1.2.3"},     {"x=1x", 376, "x"},        {"s$='a'+'b'", 245, nullptr},
      {"x=45DEG", 376, "D"},       {"a=b:c", 85, nullptr},    {"y=abs(x,y)", 312, "abs"},
      {"y=(2E3)[m]", 16, "["},     {"y=(x)[m]", 16, "["},     {"x=ab\xC3\xA9", 16, "\xC3\xA9"},
      {"y=X[2]z", 14, nullptr},    {"s$=3", 246, nullptr},
  };
  for (const Case& c : cases) {
    SetUp();
    EXPECT_EQ(Compile(c.text), c.error) << c.text;
    if (c.p1) {
      EXPECT_EQ(Placeholder[1], c.p1) << c.text;
    }
  }
}

TEST_F(CompilerTest, ErrorRecordKeepsPositionsOfTheStatement) {
  // Compile passes 0 as the statement's start, so the 12 and 20 expected in the record can only
  // come from these two globals. The record is made although the statement fails, and it keeps the
  // text as given.
  StatementStart = 12;
  StatementEnd = 20;
  ASSERT_EQ(Compile("a=2^-x", 4), kMsgSyntaxNegativeOperand);
  ASSERT_NE(CurrentEquation, nullptr);
  EXPECT_EQ(CurrentEquation->SelBeg, 12);
  EXPECT_EQ(CurrentEquation->SelEnd, 20);
  EXPECT_EQ(CurrentEquation->LineNo, 4);
  EXPECT_EQ(CurrentEquation->PEqn, "a=2^-x");
}

TEST_F(CompilerTest, UnknownFunctionByPass) {
  CompilePass = 2;
  EXPECT_EQ(Compile("y=f(x)"), 378);
  EXPECT_EQ(Placeholder[1], "Function f");
  EXPECT_EQ(MessageHelpContext, 84);
  EXPECT_EQ(LoadMessage(kMsgUndefinedName).rfind("Function f is not defined.", 0), 0u);
  SetUp();
  CompilePass = 1;
  EXPECT_EQ(Compile("y=f(x)"), 15);
  // The "~" in front marks a text whose record must not be taken over by the next compile, so the
  // statement is compiled afresh.
  EXPECT_EQ(CurrentEquation->PEqn, "~y=f(x)");
}

TEST_F(CompilerTest, NamesWithoutParenthesisReachOnlyTheCompilersThatMayTakeThem) {
  // The compiler set is global, and the recorder installed below refers to a local of this test.
  // The destructor puts the old set back on every way out, so no later test calls into a dead
  // variable.
  struct Restore {
    NameCompilerSet held = NameCompilers();
    ~Restore() { NameCompilers() = held; }
  } restore;
  std::vector<std::string> offered;
  const NameCompiler record = [&offered](std::string&, int&, const std::string& uc) {
    offered.push_back(uc);
    // Answering false passes the name on, so the recorder sees what it is offered without changing
    // the result; f stays undefined and the compile ends with that error.
    return false;
  };
  struct Case {
    PlainNameTest test;
    std::vector<std::string> offered;
  } cases[] = {
      {nullptr, {"Y", "A", "F"}},  // no test: every name ("SIN" is taken before)
      {TakesNoPlainName, {"F"}},
      {[](const std::string& uc) { return uc == "A"; }, {"A", "F"}},
  };
  for (const Case& c : cases) {
    SetUp();
    offered.clear();
    NameCompilers().PropertyCall = {record, c.test};
    EXPECT_EQ(Compile("y=a+sin(f(2))"), kMsgUndefinedName);
    EXPECT_EQ(offered, c.offered);
  }
}

// Two minus signs fold into a plus, code 5, with one warning. The "~" keeps the record from being
// reused, so the next compile goes through the statement and warns again.
TEST_F(CompilerTest, DoubleMinusWarnsAndMarksTheEquation) {
  EXPECT_EQ(Tokens("a=b--c"), "V:a V:b V:c 5 7");
  ASSERT_EQ(warnings_.items.size(), 1u);
  EXPECT_NE(warnings_.items[0].find("a=b--c"), std::string::npos);
  EXPECT_EQ(CurrentEquation->PEqn, "~a=b--c");
}

TEST_F(CompilerTest, StringConstantsKeepTheirText) {
  // The equals sign inside the quotes is not counted as a second one, because string contents are
  // masked while the statement is converted.
  EXPECT_EQ(Tokens("a$='x=y' "), "V:a$ S 7");
  EXPECT_EQ(StringByIndex(CurrentEquation->StrArray[0]), "x=y");
  EXPECT_EQ(Tokens("b$='A B'"), "V:b$ S 7");
  EXPECT_EQ(StringByIndex(CurrentEquation->StrArray[0]), "A B");
  EXPECT_EQ(Tokens("c$=''"), "V:c$ S 7");
  EXPECT_TRUE(CurrentBlock().Var(Var("c$")).isStringVar);
}

// A variable set to a single constant gets its value during the compile: the record is skipped by
// the solver, InUse becomes -1 and the variable is not listed in VarRefNo. That is why y=x+1
// registers y alone, and why a second assignment is refused and leaves the value at 3.
TEST_F(CompilerTest, DirectAssignments) {
  ASSERT_EQ(Compile("x=3"), 0);
  EXPECT_TRUE(CurrentEquation->Skip);
  EXPECT_EQ(CurrentEquation->Block, -32766);
  const int x = Var("x");
  EXPECT_EQ(CurrentBlock().Var(x).Value, 3.0);
  EXPECT_EQ(CurrentBlock().Var(x).InUse, -1);
  EXPECT_TRUE(CurrentBlock().VarRefNo.empty());
  ASSERT_EQ(Compile("y=x+1"), 0);
  EXPECT_FALSE(CurrentEquation->Skip);
  ASSERT_EQ(CurrentBlock().VarRefNo.size(), 1u);
  EXPECT_EQ(CurrentBlock().VarRefNo[0], Var("y"));
  EXPECT_EQ(Compile("x=4"), 310);
  EXPECT_EQ(Placeholder[1], "x");
  EXPECT_EQ(CurrentBlock().Var(x).Value, 3.0);

  ASSERT_EQ(Compile("d=-3 [m]"), 0);
  EXPECT_EQ(CurrentBlock().Var(Var("d")).Value, -3.0);
  EXPECT_EQ(CurrentBlock().Var(Var("d")).Units, "m");
  // Two constants with an operator are not a direct assignment even though the result is fixed,
  // while a signed constant with a unit, as in d above, is one.
  ASSERT_EQ(Compile("e=3*2"), 0);
  EXPECT_FALSE(CurrentEquation->Skip);
}

TEST_F(CompilerTest, DirectAssignmentCopiesLimitVariables) {
  ASSERT_EQ(Compile("lo=2"), 0);
  ASSERT_EQ(Compile("w=1"), 0);  // creates w; then link its lower limit to lo
  // (a limit given by a variable is copied when the value is assigned)
  const int w = Var("w");
  // Clears the mark that w=1 left; with InUse still -1, the next assignment to w would be refused.
  CurrentBlock().Var(w).InUse = 0;
  CurrentBlock().Var(w).LowerVarNo = static_cast<int16_t>(Var("lo"));
  ASSERT_EQ(Compile("w=5"), 0);
  EXPECT_EQ(CurrentBlock().Var(w).Lower, 2.0);
  CommandCompile = true;
  CurrentBlock().Var(w).InUse = 0;
  CurrentBlock().Var(w).Lower = -7;
  ASSERT_EQ(Compile("w=6"), 0);
  // A macro command's assignment leaves the limits alone: Lower stays -7 although LowerVarNo still
  // points to lo, whose value is 2.
  EXPECT_EQ(CurrentBlock().Var(w).Lower, -7.0);
  CommandCompile = false;
}

TEST_F(CompilerTest, SubscriptsFromFixedValues) {
  ASSERT_EQ(Compile("N=5"), 0);
  EXPECT_EQ(Tokens("y=X[N-1]"), "V:y V:X[4] 7");
  EXPECT_EQ(CurrentEquation->PEqn, "~y=X[N-1]");  // depends on a value: compiled again
  // Not yet known in the first pass: a placeholder element and a second pass.
  CompilePass = 1;
  // The right side is not a constant, so M has no fixed value when it is used as a subscript in
  // the next statement.
  ASSERT_EQ(Compile("M=z+1"), 0);
  EXPECT_EQ(Tokens("w=Y[M]"), "V:w V:Y[-9990] 7");
  EXPECT_TRUE(SecondPassNeeded);
  // A name met first in a subscript is created and stands as -9900 - its number.
  SecondPassNeeded = false;
  const std::string u = Tokens("u=Y[K]");
  EXPECT_EQ(u, "V:u V:Y[" + std::to_string(-9900 - Var("K")) + "] 7");
  EXPECT_TRUE(SecondPassNeeded);
  // The second pass uses the value fixed in the first.
  CompilePass = 2;
  // Sets by hand what a first pass would have left for K, a held value of 2, so K+1 picks element
  // 3.
  CurrentBlock().Var(Var("K")).Extra = -1;
  CurrentBlock().Var(Var("K")).HoldValue = 2;
  EXPECT_EQ(Tokens("v=Y[K+1]"), "V:v V:Y[3] 7");
}

TEST_F(CompilerTest, IndexExpressions) {
  ASSERT_EQ(Compile("N=3"), 0);
  struct Case {
    const char* text;
    int value;
  } cases[] = {{"2*3+1", 7}, {"1+2*3*4", 25}, {"10-2+3", 11}, {"8/2/2", 2},
               {"-N", -3},   {"N*2-1", 5},    {"7", 7},       {"5/2", 2},
               // The forms a DUPLICATE copy leaves, and their neighbours.
               {"3+1", 4},   {"7-9", -2},     {"007", 7},     {"3+1+2", 6},
               {"999999999+999999999", 1999999998}, {"1234567890-1234567889", 1}};
  for (const Case& c : cases) {
    // Only the error is cleared between rows, not the whole state, because the row "-N" and its
    // neighbours need N=3 from above.
    ClearError();
    std::string t = c.text;
    // The last argument is the position of the last character, not one past it. Operators of equal
    // rank go from the left, so 8/2/2 is 2.
    EXPECT_EQ(EvaluateIndexExpression(t, 0, static_cast<int>(t.size()) - 1), c.value) << c.text;
    EXPECT_EQ(ErrorState, 0) << c.text;
  }
  ClearError();
  // A division by zero still answers a number, here the dividend, so a caller has to look at
  // ErrorState and not at the result.
  EXPECT_EQ(EvaluateIndexExpression("4/0", 0, 2), 4);
  EXPECT_EQ(ErrorState, kMsgDivZero);
  ClearError();
  EvaluateIndexExpression("A$", 0, 1);
  EXPECT_EQ(ErrorState, kMsgStringUse);
  ClearError();
  EXPECT_EQ(EvaluateLimitExpression("(N+2)*4/5"), 4);
  EXPECT_EQ(EvaluateLimitExpression("N-1"), 2);
  EXPECT_EQ(ErrorState, 0);
  EvaluateLimitExpression("Unset");
  EXPECT_EQ(ErrorState, kMsgDuplicateLimit);
  ClearError();
  EvaluateLimitExpression("3.5");
  EXPECT_EQ(ErrorState, kMsgCannotInterpret);
}

// One statement becomes one equation per element, each with its own text and a value fixed at
// once. The first record is marked 1 and holds the statement as typed; the next one is marked 2.
TEST_F(CompilerTest, ArrayAssignment) {
  ASSERT_EQ(Compile("X[1..3] = [10, 20, 30]"), 0);
  BlockRec& b = CurrentBlock();
  ASSERT_EQ(b.NEqns(), 3);
  for (int k = 1; k <= 3; ++k) {
    const EquationRec& e = *b.Equations[k - 1];
    EXPECT_EQ(e.PEqn, "X[" + std::to_string(k) + "]=" + std::to_string(10 * k));
    EXPECT_TRUE(e.Skip);
    EXPECT_EQ(b.Var(Var("X[" + std::to_string(k) + "]")).Value, 10.0 * k);
  }
  EXPECT_EQ(b.Equations[0]->isArrayAssignment, 1);
  EXPECT_EQ(b.Equations[0]->ArrayAssignmentEqn, "X[1..3] = [10, 20, 30]");
  EXPECT_EQ(b.Equations[1]->isArrayAssignment, 2);

  SetUp();
  // Too few values is an error that names the 3 elements and the 2 values. Too many is only a
  // warning: the extra value is dropped and the two equations stay.
  EXPECT_EQ(Compile("X[1..3]=[1,2]"), 751);
  EXPECT_EQ(Placeholder[1], "3");
  EXPECT_EQ(Placeholder[3], "2");
  SetUp();
  ASSERT_EQ(Compile("X[1..2]=[1,2,3]"), 0);
  EXPECT_EQ(CurrentBlock().NEqns(), 2);
  ASSERT_EQ(warnings_.items.size(), 1u);
  EXPECT_NE(warnings_.items[0].find("extra values"), std::string::npos);
  SetUp();
  EXPECT_EQ(Compile("X[1..3]=5"), 753);
}

TEST_F(CompilerTest, ReuseOfUnchangedEquations) {
  ASSERT_EQ(Compile("x=3"), 0);
  ASSERT_EQ(Compile("y=a+x"), 0);
  ASSERT_EQ(Compile("z=b--c"), 0);  // marked "~": never taken over
  BlockRec& b = CurrentBlock();
  const std::string before = Render(*b.Equations[1]);
  // The next compile: the old records go to the pool, references start empty.
  AddToEquationPool(b.Tag, std::move(b.Equations));
  b.Equations.clear();
  b.VarRefNo.clear();
  b.AlphaVar.clear();
  // Imitates the start of a new compile. The variables themselves stay, because the pooled token
  // programs refer to them by index, but an InUse still at -1 would make x=3 look like a second
  // assignment.
  for (auto& v : b.Variable) v.InUse = 0;
  // Two of the three records are pooled; the one marked "~" is left out.
  EXPECT_EQ(EquationPoolSize(), 2u);
  ASSERT_EQ(Compile("x=3"), 0);
  EXPECT_EQ(EquationPoolSize(), 1u);
  EXPECT_TRUE(CurrentEquation->Skip);  // the direct assignment is applied again
  EXPECT_EQ(b.Var(Var("x")).InUse, -1);
  ASSERT_EQ(Compile("y=a+x"), 0);
  EXPECT_EQ(EquationPoolSize(), 0u);
  EXPECT_EQ(Render(*CurrentEquation), before);
  // Registered again, in token order.
  ASSERT_EQ(b.VarRefNo.size(), 2u);
  // x is missing from the references because it was fixed by x=3 before this record was taken
  // over.
  EXPECT_EQ(b.VarRefNo[0], Var("y"));
  EXPECT_EQ(b.VarRefNo[1], Var("a"));
  ASSERT_EQ(Compile("y2=a + x"), 0);  // another text is compiled
  EXPECT_EQ(b.NEqns(), 3);
}

TEST_F(CompilerTest, StatementsInsideRoutines) {
  // Static, so that the hook below can use it without a capture. Entry 0 is taken by "F", so the
  // first new names, x and a, get numbers 1 and 2, as the expected tokens show.
  static std::vector<std::string> names;
  names = {"F"};
  FindOrAddRoutineVariableHook = [](std::string_view n, int) {
    std::string u;
    for (char c : n) u += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    for (size_t i = 0; i < names.size(); ++i)
      if (names[i] == u) return static_cast<int>(i);
    names.push_back(u);
    return static_cast<int>(names.size() - 1);
  };
  CurrentRoutineNo = 1;
  // With this option off, a routine assignment needs ":=" and a plain "=" gives error 88; switched
  // on again below, "x = 5" compiles.
  FormatInfo().AllowEqual = false;
  EXPECT_EQ(Tokens("10: x := a + 1"), "R:1 R:2 C(1) 5 7");
  EXPECT_EQ(CurrentEquation->EqnLabel, 10);
  // RETURN compiles to the same jump token as GOTO, with 32766 as its target. That lies above the
  // labels a text may use: 30001 is already refused as a label.
  EXPECT_EQ(Tokens("RETURN"), "-4 32766");
  EXPECT_EQ(Compile("x = 5"), 88);
  EXPECT_EQ(Compile("GOTO 0"), 87);
  EXPECT_EQ(Compile("GOTO 40000"), 87);
  EXPECT_EQ(Compile("30001: x:=1"), 86);
  EXPECT_EQ(Tokens("GOTO 10"), "-4 10");
  FormatInfo().AllowEqual = true;
  EXPECT_EQ(Tokens("x = 5"), "R:1 C(5) 7");
}

TEST_F(CompilerTest, ComplexMode) {
  // From here each numeric variable stands as a pair, its _r part as V and its _i part as I. The
  // sign "<" turns into call 203, which takes the operand or the whole group before it and the
  // number after it, so a "<" with nothing before it is a syntax error.
  CurrentBlock().doComplex = true;
  EXPECT_EQ(Tokens("z=3"), "V:z_r I:z_i C(3) 7");
  EXPECT_EQ(Tokens("y=i"), "V:y_r I:y_i -10 7");
  EXPECT_EQ(Tokens("w=2<30"), "V:w_r I:w_i C(1) C(2) 4 C(30) 4 203 7");
  EXPECT_EQ(Tokens("p=(a+b)<30"), "V:p_r I:p_i C(1) V:a_r I:a_i V:b_r I:b_i 5 4 C(30) 4 203 7");
  EXPECT_EQ(Tokens("q=x*(2<30)+1"),
            "V:q_r I:q_i V:x_r I:x_i C(1) C(2) 4 C(30) 4 203 8 C(1) 5 7");
  EXPECT_EQ(Compile("r=<30"), 3);
  ASSERT_EQ(Compile("X[2]_i=0"), 0);
  // A part of an element away from the left side is its selector, as z_r is.
  EXPECT_EQ(Tokens("y=X[2]_r"), "V:y_r I:y_i C(1) V:X[2]_r I:X[2]_i 4 202 7");
  // On the left side the part stands alone as an ordinary variable, without the selector call 202
  // that the same name gives on the right.
  EXPECT_EQ(Tokens("X[2]_r=1"), "V:X[2]_r C(1) 7");
  EXPECT_EQ(CurrentBlock().Var(Var("X[2]_r")).PVarNo, Var("X[2]_i"));
  EXPECT_EQ(Compile("y=X[2]_q"), 14);
  EXPECT_EQ(Tokens("a$='x'"), "V:a$ S 7");
  EXPECT_TRUE(CurrentBlock().Var(Var("a$")).isStringVar);
  // The DEG suffix is accepted here, while outside complex mode the same literal gives error 376.
  EXPECT_EQ(Tokens("v=45DEG"), "V:v_r I:v_i C(45) -13 7");
  const int zr = Var("z_r"), zi = Var("z_i");
  EXPECT_EQ(Tokens("Z_r=1"), "V:z_r C(1) 7");
  EXPECT_TRUE(CurrentEquation->RealonLeft);
  // The two parts point at each other through PVarNo, so either one leads to its partner.
  EXPECT_EQ(CurrentBlock().Var(zr).PVarNo, zi);
  EXPECT_EQ(CurrentBlock().Var(zi).PVarNo, zr);
}

TEST_F(CompilerTest, BlanksAndNames) {
  std::string t = "x = a + b";
  RemoveStatementBlanks(t);
  EXPECT_EQ(t, "x=a+b");
  t = "y = CONVERT(kJ/kg K, Btu/lbm R)";
  RemoveStatementBlanks(t);
  // Blanks inside the units of CONVERT become middle dots, since they separate factors; the blank
  // after the comma is dropped.
  EXPECT_EQ(t, "y=CONVERT(kJ/kg\xB7K,Btu/lbm\xB7R)");
  EXPECT_EQ(ErrorState, 0);
  t = "  s$ = 'A B'";
  int start = StatementStart;
  RemoveStatementBlanks(t);
  EXPECT_EQ(t, "s$='A B'");
  // StatementStart moves on by the two leading blanks, so that it still marks the first character
  // of the statement that is left.
  EXPECT_EQ(StatementStart, start + 2);

  // The name must stand alone: a letter before it or a "[" after it makes it part of another name.
  EXPECT_TRUE(IsDelimitedNameAt("CONVERT", "y=CONVERT(ft,m)", 2, NameDelimiters));
  EXPECT_FALSE(IsDelimitedNameAt("CONVERT", "y=xCONVERT(ft,m)", 3, NameDelimiters));
  EXPECT_FALSE(IsDelimitedNameAt("CONVERT", "CONVERT[2]", 0, NameDelimiters));

  struct Case {
    const char* name;
    int error;
    const char* p1;
  } cases[] = {{"2x", 16, "2"},  {"x-y", 16, "-"}, {"a{1}", 16, "{"},
               {"T_in", 0, ""},  {"h$", 0, ""},    {"X[1,2]", 0, ""},
               {"ABCDEFGHIJKLMNOPQRSTUVWXYZABCDE", 18, ""}};
  for (const Case& c : cases) {
    ClearError();
    // Cleared for each row, because a check that passes or refuses a long name leaves the
    // placeholder as it was.
    Placeholder[1].clear();
    CheckVariableName(c.name);
    EXPECT_EQ(ErrorState, c.error) << c.name;
    EXPECT_EQ(Placeholder[1], c.p1) << c.name;
  }
}

// Each path of the blank removal: tabs, control characters, blanks and runs
// of middle dots in and out of subscripts and quotes, CONVERT found past a
// control character, and the errors that keep the rest of the statement.
TEST_F(CompilerTest, BlankRemovalOnEachPath) {
  struct Case {
    const char* text;
    // Some of these strings are split after \xB7 because a hex escape takes in every hex digit
    // that follows it; "\xB7" "1" written in one piece would be read as a single larger code.
    const char* removed;
    int error;
    int start;  // blanks skipped at the start
  } cases[] = {
      {"x = a\x09+ b", "x=a+b", 0, 0},
      {"y = T[ 1 ,  2 ]", "y=T[\xB7" "1\xB7,\xB7" "2\xB7]", 0, 0},
      {"y = CON\x01VERT(kJ/kg K, Btu/lbm R)", "y=CONVERT(kJ/kg\xB7K,Btu/lbm\xB7R)", 0, 0},
      {"y = convert(ft, m) + x", "y=convert(ft,m)+x", 0, 0},
      {"s$ = 'a  [b c]'", "s$='a  [b c]'", 0, 0},  // a bracket in a string is text
      {"x = a b", "x=a b", kMsgSyntaxMissingOperator, 0},
      {"IF x = 1", "IF x = 1", kMsgIfOutsideRoutine, 0},
      {"x = \xB7 \xB7 y", "x=\xB7 \xB7 y", kMsgSyntaxMissingOperator, 0},
      {"  x=1", "x=1", 0, 2},
      {"x = a\x01 b", "x=a b", kMsgSyntaxMissingOperator, 0},
      {"z = T[1]\xB7\xB7 + a \x09", "z=T[1]\xB7+a", 0, 0},
      {"x = (a)[ m ] ", "x=(a)[\xB7m\xB7]", 0, 0},
  };
  for (const Case& c : cases) {
    ClearError();
    StatementStart = 0;
    std::string t = c.text;
    RemoveStatementBlanks(t);
    EXPECT_EQ(t, c.removed) << c.text;
    EXPECT_EQ(ErrorState, c.error) << c.text;
    EXPECT_EQ(StatementStart, c.start) << c.text;
  }
}

// Each path of the preparation: unary signs after each kind of operator, the
// folds, units after a group, and errors met before and after a "(-".
TEST_F(CompilerTest, PreparationOnEachPath) {
  struct Case {
    const char* text;
    // \xC0 is code 192, the unary minus, and \xC1 is code 193, the end mark. A successful
    // preparation wraps both sides in parentheses and adds the end mark; a failed one has neither.
    const char* prepared;
    int error;
    // Among these rows, only the two that drop a unary plus shift the text, by -1.
    int shift;
    size_t warnings;
  } cases[] = {
      {"x=-y", "(x)=(\xC0y)\xC1", 0, 0, 0},
      {"x=a^-b", "(x)=(a^\xC0" "b)\xC1", 0, 0, 0},
      {"x=+a", "(x)=(a)\xC1", 0, -1, 0},
      {"x=a/+b", "(x)=(a/b)\xC1", 0, -1, 0},
      {"x=a--b", "(x)=(a+b)\xC1", 0, 0, 1},
      {"x=(2+3)[m]", "(x)=(((2+3)*1[m]))\xC1", 0, 0, 0},
      {"x=(a+b)[m]", "(x)=((a+b)[m])\xC1", 0, 0, 0},
      {"x=a)+(-b", "x=a)+(\xC0" "b", kMsgSyntax, 0, 0},
      {"x=2**3", "(x)=(2^3)\xC1", 0, 0, 0},
      {"x=(a)(b)", "x=(a)(b)", kMsgSyntax, 0, 0},
      {"y=b=c", "y=b=c", kMsgTwoEquals, 0, 0},
      {"y=max(a,-b)^-2", "(y)=(max(a,\xC0" "b)^\xC0" "2)\xC1", 0, 0, 0},
      {"x=f(-a)-(2)[m]*c", "(x)=(f(\xC0" "a)-((2)*1[m])*c)\xC1", 0, 0, 0},
      {"x=a*-b", "x=a*-b", kMsgSyntaxNegativeOperand, 0, 0},
  };
  for (const Case& c : cases) {
    TextShift = 0;
    warnings_.items.clear();
    std::string t = c.text;
    // The error state is not cleared between rows, so a row expecting 0 after a failing one relies
    // on the preparation starting from no error.
    PreprocessEquation(t);
    EXPECT_EQ(t, c.prepared) << c.text;
    EXPECT_EQ(ErrorState, c.error) << c.text;
    EXPECT_EQ(TextShift, c.shift) << c.text;
    EXPECT_EQ(warnings_.items.size(), c.warnings) << c.text;
  }
}

// A minus sign right after an operator is refused with a message that names
// the operator and the parentheses that mend it; other operators in a row
// keep the plain message.
TEST_F(CompilerTest, AMinusAfterAnOperatorAsksForParentheses) {
  struct Case {
    const char* text;
    int error;
    const char* op;
  };
  const Case cases[] = {
      {"y=x^-2", kMsgSyntaxNegativeOperand, "^"},
      {"y=x**-b", kMsgSyntaxNegativeOperand, "**"},
      {"y=x*-2", kMsgSyntaxNegativeOperand, "*"},
      {"y=x/-2", kMsgSyntaxNegativeOperand, "/"},
      {"y=2^-x+1", kMsgSyntaxNegativeOperand, "^"},
      {"y=x^(-2)", 0, ""},
      {"y=x*(-2)", 0, ""},
      {"y=x^*2", kMsgSyntax, ""},
  };
  for (const Case& c : cases) {
    SetPlaceholder(1, "");
    EXPECT_EQ(Compile(c.text), c.error) << c.text;
    if (c.error == kMsgSyntaxNegativeOperand) {
      EXPECT_EQ(Placeholder[1], c.op) << c.text;
      // The message has to show the mended form with the operator as it was typed, for example
      // x**(-2) and not x^(-2).
      EXPECT_NE(LoadMessage(c.error).find(std::string("x") + c.op + "(-2)"), std::string::npos) << c.text;
    }
    ClearError();
  }
}

TEST_F(CompilerTest, SameCaseRewritesTheEditorText) {
  FormatInfo().SameCase = true;
  editor_.SetText("x=1\rX2=X+1");
  StatementStart = 0;
  ASSERT_EQ(Compile("x=1"), 0);
  // The first statement and its carriage return take positions 0 to 3, so the second starts at 4.
  // The rewriting goes straight into the editor text, so a wrong start would change the wrong
  // characters.
  StatementStart = 4;
  ASSERT_EQ(Compile("X2=X+1"), 0);
  // X becomes x, the spelling first met, while X2 is a new name and keeps its own.
  EXPECT_EQ(editor_.Text(), "x=1\rX2=x+1");
  FormatInfo().SameCase = false;
  FormatInfo().BoldFunctions = 2;
  editor_.SetText("y = sin(x2)");
  StatementStart = 0;
  ASSERT_EQ(Compile("y = sin(x2)"), 0);
  // With BoldFunctions at 2 the function name is put in upper case. The variable keeps the
  // spelling typed here, although it was first met as X2, because SameCase is off.
  EXPECT_EQ(editor_.Text(), "y = SIN(x2)");
  FormatInfo().BoldFunctions = 0;
}

// ---- the variable table -------------------------------------------------------

TEST_F(CompilerTest, NewVariablesTakeTheDefaultsOfTheirLetter) {
  // The table has one entry per letter, counted from A, so T is entry 19.
  DefaultVarInfo()['T' - 'A'].Guess = 300;
  DefaultVarInfo()['T' - 'A'].Units = "K";
  DefaultVarInfo()['A' - 'A'].Lower = 0;
  DefaultVarInfo()['H' - 'A'].DisplayF.Style = kStyleNoShow;
  BlockRec& b = CurrentBlock();
  int t = FindOrAddVariable("T", -1);
  EXPECT_EQ(b.Var(t).Guess, 300.0);
  EXPECT_EQ(b.Var(t).Units, "K");
  EXPECT_TRUE(IsNotSet(b.Var(t).Value));
  // A name that does not start with a letter takes the defaults of A.
  int at = FindOrAddVariable("@x", -1);
  EXPECT_EQ(b.Var(at).Lower, 0.0);
  int h = FindOrAddVariable("h1", -1);
  // The no-show style is not copied to the new variable: it becomes Show = 0 with the automatic
  // style.
  EXPECT_EQ(b.Var(h).Show, 0);
  EXPECT_EQ(b.Var(h).DisplayF.Style, kStyleAuto);
  int s = FindOrAddVariable("N$[3]", -1);
  EXPECT_TRUE(b.Var(s).isStringVar);
  EXPECT_EQ(b.Var(s).DisplayF.Style, kStyleStrVar);
  EXPECT_EQ(b.Var(s).Value, 1.0);
  // One variable for both spellings; named as first referenced.
  int x1 = FindOrAddVariable("x", -1);
  int x2 = FindOrAddVariable("X", -1);
  EXPECT_EQ(x1, x2);
  EXPECT_EQ(b.Var(x1).Name, "x");
  // Five names were referenced: T, @x, h1, N$[3] and x. The second spelling X adds nothing.
  EXPECT_EQ(b.VarRefNo.size(), 5u);
  ResetDefaultVarInfo(DefaultVarInfo());
}

TEST_F(CompilerTest, ArrayElementsInheritUnitsAndLinks) {
  BlockRec& b = CurrentBlock();
  int x1 = FindOrAddVariable("X[1]", -1);
  b.Var(x1).Units = "m";
  int xi = FindOrAddVariable("X[i]", -1);
  FindOrAddVariable("Y[3]", -1);
  int yi = FindOrAddVariable("Y[i]", -1);
  // The link is set on the general element X[i]. When X[3] is created below, it is carried over
  // with the subscript filled in, from Y[i] to Y[3].
  b.Var(xi).LowerVarNo = static_cast<int16_t>(yi);
  int x3 = FindOrAddVariable("X[3]", -1);
  EXPECT_EQ(b.Var(x3).Units, "m");
  EXPECT_FALSE(b.Var(x3).AutoSetUnits);
  EXPECT_EQ(b.Var(x3).LowerVarNo, Var("Y[3]"));
}

TEST_F(CompilerTest, ModuleVariablesStartFromMain) {
  int m = FindOrAddVariable("p", -1);
  MainBlock().Var(m).Guess = 42;
  MainBlock().Var(m).Units = "kPa";
  auto mod = std::make_unique<BlockRec>();
  mod->Tag = 1;
  mod->Name = "Mod";
  SetCurrentBlock(mod.get());
  int k = FindOrAddVariable("P", -1);
  EXPECT_EQ(mod->Var(k).Guess, 42.0);
  EXPECT_EQ(mod->Var(k).Units, "kPa");
  // The current block is held as a plain pointer, so it is taken back before mod is destroyed at
  // the end of the test.
  SetCurrentBlock(nullptr);
}

TEST_F(CompilerTest, VariableLimitOfABlock) {
  BlockRec& b = CurrentBlock();
  // Indexes start at 1, so the kth new variable gets index k, and 0 is free to mean that none was
  // made.
  for (int k = 1; k <= MaxVariables; ++k) ASSERT_EQ(FindOrAddVariable("v" + std::to_string(k), -1), k);
  EXPECT_EQ(FindOrAddVariable("one_more", -1), 0);
  EXPECT_EQ(ErrorState, kMsgTooManyVariables);
  EXPECT_EQ(Placeholder[1], "12000");
  EXPECT_EQ(b.NVars(), MaxVariables);
}

TEST_F(CompilerTest, ScratchCompileMakesGenericElements) {
  ScratchCompile = true;
  int k = FindOrAddVariable("A[k]", -1);
  EXPECT_EQ(CurrentBlock().Var(k).Name, "A[i]");
  // A scratch compile must not leave references in the block, so the variable is not listed.
  EXPECT_TRUE(CurrentBlock().VarRefNo.empty());
  ScratchCompile = false;
}

// ---- call records ---------------------------------------------------------------

TEST_F(CompilerTest, CallArgumentsCountActualArguments) {
  FunctionRefRec r = NewFunctionRef(3, "a_very_long_function_name_beyond_thirty");
  EXPECT_EQ(r.FuncName.size(), 30u);
  // A 0 opens an actual argument and a -1 continues it, so these four values are two arguments of
  // 3 values and 1 value; 9999 closes the list of counts.
  for (int v : {0, -1, -1, 0}) AddCallArgument(r, v);
  EXPECT_EQ(r.NActualArgs, 2);
  ASSERT_EQ(r.ArgCount.size(), 3u);
  EXPECT_EQ(r.ArgCount[0], 3);
  EXPECT_EQ(r.ArgCount[1], 1);
  EXPECT_EQ(r.ArgCount[2], 9999);
  CurrentEquation = nullptr;
  // A call record needs a current equation to hang on; without one the answer is null and the
  // stack error is set.
  EXPECT_EQ(AppendFunctionRef(std::move(r)), nullptr);
  EXPECT_EQ(ErrorState, kMsgStackError);
  ClearError();
  TakePendingFunctionRef();
  EXPECT_EQ(ErrorState, kMsgStackError);
}

TEST_F(CompilerTest, NArgCallsRecordTheirValues) {
  // The range is spread into its elements but closed by a single 4, since it is one argument. The
  // constant before the call code is the number of values, 3 here and 2 for max(b,c).
  EXPECT_EQ(Tokens("m=max(X[1..3])"), "V:m C(2) V:X[1] V:X[2] V:X[3] 4 C(3) 4 233 7");
  ASSERT_EQ(CurrentEquation->NArgFuncRefs.size(), 1u);
  EXPECT_EQ(CurrentEquation->NArgFuncRefs[0].NActualArgs, 1);
  EXPECT_EQ(CurrentEquation->NArgFuncRefs[0].ArgArray.size(), 3u);
  // A range that ends before it starts is refused, not read as no arguments.
  EXPECT_EQ(Tokens("m2=max(X[3..1],a)"), "error 100");
  // A range this long is refused with an error instead of being spread into two billion elements.
  EXPECT_EQ(Compile("m3=max(X[1..2000000000])"), 70);
}

TEST_F(CompilerTest, StringNamesAndNameStarts) {
  EXPECT_TRUE(IsStringVariableName("A$"));
  EXPECT_TRUE(IsStringVariableName("A$[3]"));
  EXPECT_TRUE(IsStringVariableName("A$,"));
  EXPECT_FALSE(IsStringVariableName("A$B"));
  EXPECT_FALSE(IsStringVariableName("AB"));
  // The position given is one past the end of the name, and the answer is the index of its first
  // character: "de" starts at 6.
  EXPECT_EQ(FindNameStart("x=abc+de", 8), 6);
  EXPECT_EQ(FindNameStart("abc", 3), 0);
  EXPECT_EQ(FindNameStart("abc", 1), 1);
  EXPECT_EQ(ErrorState, kMsgSyntax);
}

TEST_F(CompilerTest, MacroExpressionsTakeSubscriptsFromValues) {
  ASSERT_EQ(Compile("k=3"), 0);
  // Set after the compile, so the subscript is seen to come from the current value, and a value
  // with a fraction has to give a whole subscript: 3.4 picks row 3.
  CurrentBlock().Var(Var("k")).Value = 3.4;
  MacroCompile = true;
  ScratchCompile = true;
  EXPECT_EQ(Tokens("y=X[k,2]"), "V:y V:X[3,2] 7");
  MacroCompile = false;
  ScratchCompile = false;
}

TEST_F(CompilerTest, HideShowStatements) {
  EXPECT_EQ(Tokens("x.hide"), "V:x.hide C(1) 7");
  // Both statements set the same variable, which keeps the spelling it was first met with; the
  // reset lets the second one create it anew as X.Hide.
  SetUp();
  EXPECT_EQ(Tokens("x.show"), "V:X.Hide C(0) 7");
  std::string t = "X[2].show";
  ExpandHideShow(t);
  // The subscript moves behind the added name, so the hide flags of an array's elements form an
  // array of their own.
  EXPECT_EQ(t, "X.HIDE[2]=0");
}

}  // namespace
}  // namespace zor
