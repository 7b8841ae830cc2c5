/*
 * Checks the compiling of built-in function calls by feeding short equations through the whole
 * compiler and comparing the postfix tokens, constants, error codes and message fields it leaves
 * behind. Compile runs one equation and hands back ErrorState; Tokens builds on it and has Render
 * print CurrentEquation. The later tests call the argument splitting, counting and scanning
 * helpers directly on strings. The compiler works on global state, so tests call SetUp again in
 * mid-test as a reset, and leave it out where a second step needs what the first one left.
 */
#include "equations/funccalls.h"

#include <gtest/gtest.h>

#include <sstream>

#include "core/charsets.h"
#include "core/errors.h"
#include "core/handles.h"
#include "core/host.h"
#include "core/options.h"
#include "core/tokens.h"
#include "equations/compile_state.h"
#include "equations/compiler.h"
#include "equations/names.h"
#include "equations/prepare.h"
#include "equations/reuse.h"
#include "equations/strfuncs.h"
#include "equations/tokencode.h"
#include "equations/vartable.h"
#include "units/unitlib.h"

namespace zor {
namespace {

// Walks PolArray once. A Var token takes the next entry as its variable index, while a Const token
// takes its value from ConArray through the separate counter con, so the two arrays must stay in
// step. Too few constants print as -1e300 instead of reading past the end.
std::string Render(const EquationRec& e) {
  std::ostringstream os;
  size_t con = 0;
  const auto& p = e.PolArray;
  for (size_t i = 0; i < p.size(); ++i) {
    if (i) os << ' ';
    const int32_t t = p[i];
    if (t == tok::Var && i + 1 < p.size()) {
      os << "V:" << CurrentBlock().Var(p[++i]).Name;
    } else if (t == tok::Const) {
      os << "C(" << (con < e.ConArray.size() ? e.ConArray[con] : -1e300) << ")";
      ++con;
    } else if (t == tok::StrConst) {
      os << "S";
    } else {
      os << t;
    }
  }
  return os.str();
}

class FuncCallTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { ReadUnitsFile(ZOR_SOURCE_DATA_DIR); }
  void SetUp() override {
    // The built-in call compiler alone: calls owned by other subsystems
    // (tables, integrals) are not compiled here.
    NameCompilers().OtherCalls.clear();
    SetDecimalPointCharsets();
    ResetCompileState();
    ResetBlocks();
    ResetStringTable();
    SetFactoryDefaults();
    ClearEquationPool();
    DetachedEquations.clear();
    InstallWarningHost(&warnings_);
    InstallEditorHost(&editor_);
    ClearError();
    MessageHelpContext = 0;
    StoredMessageText.clear();
    for (auto& p : Placeholder) p.clear();
    CompilePass = 2;
    ScratchCompile = false;
    CurrentEquation = nullptr;
    // Cleared here because the Random test expects the compile to set it; a value left by an
    // earlier test would hide a failure.
    RecompileEachRun = false;
  }
  // The hosts are members of the fixture, so they are uninstalled before it is destroyed;
  // otherwise the global host pointers would dangle.
  void TearDown() override {
    InstallWarningHost(nullptr);
    InstallEditorHost(nullptr);
    NameCompilers() = heldCompilers_;
  }
  // SetUp empties OtherCalls and may run several times in a test. Saving the set there would, on
  // the second run, store the emptied one, and TearDown would restore that for later tests.
  NameCompilerSet heldCompilers_ = NameCompilers();  // taken once, when the fixture is made
  int Compile(std::string text) {
    CompileEquation(text, 0, 0, false, 1);
    return ErrorState;
  }
  // A failed compile yields "error N", so a mismatch shows the code, and CurrentEquation is read
  // only after a success.
  std::string Tokens(std::string text) {
    int err = Compile(text);
    if (err != 0) return "error " + std::to_string(err);
    return Render(*CurrentEquation);
  }
  CollectingWarningHost warnings_;
  TextBufferEditor editor_;
};

TEST_F(FuncCallTest, SumAndProductExpandAtCompileTime) {
  EXPECT_EQ(Tokens("s=SUM(x[i]^2,i=1,3)"),
            "V:s 195 V:x[1] C(2) 11 V:x[2] C(2) 11 5 V:x[3] C(2) 11 5 197 197 4 7");
  ASSERT_EQ(CurrentEquation->SumProdInfos.size(), 1u);
  EXPECT_EQ(CurrentEquation->SumProdInfos[0].Term, "x[i]^2");
  EXPECT_EQ(CurrentEquation->SumProdInfos[0].Index, "i");
  SetUp();
  EXPECT_EQ(Tokens("p=product(2,i=1,1)"), "V:p 196 C(2) 197 197 4 7");
  SetUp();
  // Both occurrences of i are replaced; the name xi stays.
  EXPECT_EQ(Tokens("s=SUM(xi+i,i=1,2)"), "V:s 195 V:xi C(1) 5 V:xi C(2) 5 5 197 197 4 7");
}

TEST_F(FuncCallTest, SumErrorsAndArrayForm) {
  struct Case {
    const char* text;
    int error, help;
  } cases[] = {
      {"s=SUM(x[i],i=3,1)", 235, 122},
      {"s=PRODUCT(x[i],i=3,1)", 235, 116},
      {"s=SUM(SUM(a[i,j],j=1,2),i=1,2)", 231, 0},
      {"s=SUM(X[1..3]+1)", 232, 122},
  };
  for (const Case& c : cases) {
    SetUp();
    EXPECT_EQ(Compile(c.text), c.error) << c.text;
    // A help value of 0 means the help context is not checked for that case.
    if (c.help) {
      EXPECT_EQ(MessageHelpContext, c.help) << c.text;
    }
  }
  SetUp();
  // The array form is a function of any number of values, one entry each.
  EXPECT_EQ(Tokens("s=SUM(X[1..3])"), "V:s C(4) V:X[1] V:X[2] V:X[3] 4 C(3) 4 233 7");
  ASSERT_EQ(CurrentEquation->NArgFuncRefs.size(), 1u);
  EXPECT_EQ(CurrentEquation->NArgFuncRefs[0].ArgArray.size(), 3u);
  SetUp();
  EXPECT_EQ(Tokens("a=max(b,c,d)"), "V:a C(2) V:b 4 V:c 4 V:d 4 C(3) 4 233 7");
  EXPECT_EQ(CurrentEquation->NArgFuncRefs[0].ArgArray, (std::vector<int32_t>{0, 0, 0}));
}

TEST_F(FuncCallTest, SumBoundFromAVariableIsFrozenInTheText) {
  // No SetUp between the two compiles: the bound N must still have its value 4 when the sum is
  // expanded.
  ASSERT_EQ(Compile("N=4"), 0);
  ASSERT_EQ(Compile("s=SUM(x[j],j=1,N)"), 0);
  EXPECT_EQ(CurrentEquation->PEqn, "~s=SUM(x[j],j=1,4)");
}

TEST_F(FuncCallTest, UnitAndSystemFunctions) {
  // Interned before the compile and with no reset in between, so the expected constants, 216006
  // plus the string index, use the indices the compiler finds.
  const int c = InternString("C"), f = InternString("F");
  const std::string ct = "V:T C(2) C(" + std::to_string(216006 + c) + ") 4 C(" +
                         std::to_string(216006 + f) + ") 4 C(100) 4 250 7";
  EXPECT_EQ(Tokens("T=ConvertTemp(C,F,100)"), ct);
  SetUp();
  EXPECT_EQ(Tokens("x=UnitSystem('kPa')"), "V:x C(7) 248 7");
  SetUp();
  // Two arguments are written but three values appear: 99999 is filled in for the third.
  EXPECT_EQ(Tokens("r=Random(0,5)"), "V:r C(3) C(0) 4 C(5) 4 C(99999) 4 250 7");
  EXPECT_TRUE(RecompileEachRun);
  EXPECT_EQ(CurrentEquation->PEqn[0], '~');
  SetUp();
  const std::string u = Tokens("u$=UnitsOf$(X)");
  EXPECT_EQ(u, "V:u$ C(23) C(" + std::to_string(VariableIndexByName("X")) + ") 4 247 7");
  SetUp();
  const std::string un = Tokens("U=UncertaintyOf(X)");
  EXPECT_EQ(un, "V:U C(5) V:X 4 C(" + std::to_string(VariableIndexByName("X")) + ") 4 249 7");
  SetUp();
  EXPECT_EQ(Tokens("p=probability(1,2,0,1)"), "V:p C(101) C(1) 4 C(2) 4 C(0) 4 C(1) 4 243 7");
}

TEST_F(FuncCallTest, ConvertComputesTheFactorWhenBothUnitsAreKnown) {
  ASSERT_EQ(Compile("x=Convert(ft,m)"), 0) << LoadMessage(ErrorState);
  ASSERT_GE(CurrentEquation->ConArray.size(), 3u);
  EXPECT_NEAR(CurrentEquation->ConArray[0], 0.3048, 1e-15);
  EXPECT_EQ(CurrentEquation->ConArray[1], 216006 + InternString("ft"));
  SetUp();
  ASSERT_EQ(Compile("x=Convert($,$)"), 0) << LoadMessage(ErrorState);
  EXPECT_EQ(CurrentEquation->ConArray[0], 1.0);
  EXPECT_EQ(CurrentEquation->ConArray[1], 216006 + InternString("$"));
  SetUp();
  // A unit in an unassigned string variable is known only at run time.
  ASSERT_EQ(Compile("x=Convert(u$,m)"), 0);
  EXPECT_EQ(CurrentEquation->ConArray[0], 9999);
}

TEST_F(FuncCallTest, ErrorAndWarningCarryTheirMessageIndex) {
  const std::string t = Tokens("y=warning('Too hot XXXF1',T)");
  const int idx = InternString("Too hot XXXF1");
  EXPECT_EQ(t, "V:y C(20) C(" + std::to_string(idx) + ") 4 4 V:T 4 198 7");
}

TEST_F(FuncCallTest, ArgumentErrors) {
  struct Case {
    const char* text;
    int error, help;
    const char* p1;
    const char* p2;
  } cases[] = {
      {"T=ConvertTemp(C,F)", 497, 323, nullptr, nullptr},
      {"x=Convert(ft)", 303, 181, nullptr, nullptr},
      {"x=UnitSystem('Celsius')", 181, 128, nullptr, nullptr},
      {"x=UnitSystem(SI)", 181, 128, nullptr, nullptr},
      {"U=UncertaintyOf(X+1)", 3, 0, nullptr, nullptr},
      {"y=chi_square(x)", 312, 1028, "chi_square", "2"},
      {"y=Bessel_J0(x,1)", 312, 1021, "bessel_j0", "1"},
      {"y=abs(x,y)", 312, 1001, "abs", "1"},
      {"r=Random(1)", 312, 1104, "random", "3"},
      {"y=lookup('a',1,2)", 378, 84, nullptr, nullptr},
  };
  for (const Case& c : cases) {
    SetUp();
    EXPECT_EQ(Compile(c.text), c.error) << c.text;
    if (c.help) {
      EXPECT_EQ(MessageHelpContext, c.help) << c.text;
    }
    if (c.p1) {
      EXPECT_EQ(Placeholder[1], c.p1) << c.text;
    }
    if (c.p2) {
      EXPECT_EQ(Placeholder[2], c.p2) << c.text;
    }
  }
  // The loop has left the state of its last case, so the unquoted name is compiled again after a
  // reset before the stored text is read.
  SetUp();
  Compile("x=UnitSystem(SI)");
  EXPECT_EQ(StoredMessageText, "Quote");
}

TEST_F(FuncCallTest, ArgumentListsSplitAndCount) {
  std::vector<std::string> list;
  std::string text = "X\xff" "3]";  // placeholder, replaced below
  text = std::string("X[1") + kRangeMark + "3],b";
  std::string arg;
  // The first call takes the whole range off text, returns the index of its range text and leaves
  // X[2] and X[3] in list. The next two calls are served from list with -1, and only then is b cut
  // from text with 0.
  const int code = NextCallArgument(list, arg, 30, text);
  EXPECT_EQ(arg, "X[1]");
  EXPECT_EQ(StringByIndex(code), std::string("X_1..3") + '\x0b');
  EXPECT_EQ(NextCallArgument(list, arg, 30, text), -1);
  EXPECT_EQ(arg, "X[2]");
  NextCallArgument(list, arg, 30, text);
  EXPECT_EQ(arg, "X[3]");
  EXPECT_EQ(NextCallArgument(list, arg, 30, text), 0);
  EXPECT_EQ(arg, "b");
  list.clear();
  // The mark position 3 is 0-based and names the first mark only; the second range is expanded
  // too, with the last index running fastest.
  ExpandArrayRange(std::string("Y[1") + kRangeMark + "2,3" + kRangeMark + "4]", 3, list);
  EXPECT_EQ(list, (std::vector<std::string>{"Y[1,3]", "Y[1,4]", "Y[2,3]", "Y[2,4]"}));
  // Names still in list are handed out before text is looked at, so it must be empty for the
  // reversed range to be read.
  list.clear();
  std::string back = std::string("X[3") + kRangeMark + "1]";
  NextCallArgument(list, arg, 30, back);
  EXPECT_EQ(ErrorState, kMsgStoredText);  // a range that ends before it starts
  ClearError();
  // One character more than the limit of 30 passed as maxLen.
  std::string longName(31, 'a');
  NextCallArgument(list, arg, 30, longName);
  EXPECT_EQ(ErrorState, kMsgNameTooLong);
  ClearError();

  // The range counts as one written input but three values, so a and b[1..3] give 2 written and 1
  // + 3 = 4 values.
  CallCountResult r = CountCallArguments("(a,b[1..3]:c,d)", 0, 0, nullptr);
  EXPECT_EQ(r.InputValues, 4);
  EXPECT_EQ(r.InputsWritten, 2);
  EXPECT_EQ(r.OutputValues, 2);
  EXPECT_EQ(r.OutputsWritten, 2);
  EXPECT_EQ(ErrorState, 0);
  CountCallArguments("(a,'x", 0, 0, nullptr);
  EXPECT_EQ(ErrorState, kMsgMissingQuoteMark);
  ClearError();
  CountCallArguments("(a:b", 0, 0, nullptr);
  EXPECT_EQ(ErrorState, kMsgUnmatchedParens);
  ClearError();
  // The colons at 5, inside quotes, and at 12, inside brackets, are passed over; the answer 15 is
  // 1-based.
  EXPECT_EQ(FindOutputColon("a,'x:y',b[1:2]:c"), 15);
}

TEST_F(FuncCallTest, ScanRecordsOneEntryPerValue) {
  std::string w = "average(x[1..3],y)";
  FunctionRefRec fr;
  CallParseState st;
  // 7 is the 0-based position of "(" in the text.
  ScanCallArguments(w, 7, false, &fr, st);
  EXPECT_EQ(ErrorState, 0);
  EXPECT_EQ(st.ArgCount, 4);
  ASSERT_EQ(fr.ArgArray.size(), 4u);
  EXPECT_EQ(StringByIndex(fr.ArgArray[0]), std::string("x_1..3") + '\x0b');
  EXPECT_EQ(fr.ArgArray[1], -1);
  EXPECT_EQ(fr.ArgArray[2], -1);
  EXPECT_EQ(fr.ArgArray[3], 0);
}

TEST_F(FuncCallTest, RoutineRangesAreExpandedAtRunTime) {
  CurrentRoutineNo = 1;
  std::string text = "(y[1..n])";
  EXPECT_TRUE(EncodeRoutineArrayRange(text));
  // Put back at once, so that later compiles do not run as if inside a routine.
  CurrentRoutineNo = 0;
  const int idx = InternString(std::string("y[") + '\x02' + "]");
  // The bound n has no value yet, so it stays in the text as an argument of its own beside the
  // index of the name pattern.
  EXPECT_EQ(text, "(" + std::to_string(idx) + ",1,n)");
}

TEST_F(FuncCallTest, ScanCutsQuotedStrings) {
  std::string w = "f('abc',x)";
  CallParseState st;
  const int r = ScanCallArguments(w, 1, true, nullptr, st);
  EXPECT_EQ(StringByIndex(r), "abc");
  // The quoted text goes but its comma stays, so the argument count is still 2.
  EXPECT_EQ(w, "f(,x)");
  EXPECT_EQ(st.ArgCount, 2);
  std::string s = "f(s$,1)";
  EXPECT_EQ(ScanCallArguments(s, 1, true, nullptr, st), -1);
  std::string bad = "max(a,(b";
  ScanCallArguments(bad, 3, false, nullptr, st);
  EXPECT_EQ(ErrorState, kMsgUnmatchedParens);
  ClearError();
}

}  // namespace
}  // namespace zor
