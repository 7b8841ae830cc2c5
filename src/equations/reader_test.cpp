// Statement reader, dispatcher and compile driver: how the Equations text is
// cut into statements, comments, continuation lines, $IF branches, $INCLUDE
// and the two compile passes. The equation compiler is replaced by a recorder
// here, so that exactly what reaches it can be checked.
#include <gtest/gtest.h>

#include <unistd.h>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/charsets.h"
#include "core/errors.h"
#include "core/host.h"
#include "core/model.h"
#include "core/paths.h"
#include "core/run_context.h"
#include "equations/compile_state.h"
#include "equations/solution_state.h"
#include "equations/dispatch.h"
#include "equations/diagram_inputs.h"
#include "equations/driver.h"
#include "equations/reader.h"
#include "equations/report.h"
#include "equations/services.h"
#include "equations/solver_service.h"

namespace zor {
namespace {

struct Seen {
  std::string text;
  int start, end, line, pass;
};

// Stands in for the solver: counts the Solve command's runs.
class SolveCounter : public SolverService {
 public:
  SolveReport Solve() override {
    if (onSolve) onSolve();
    return LastSolveReport();
  }
  std::function<void()> onSolve;
};

// The Parametric table's column variables, asked for by EnsureCompiled.
class ColumnNames : public ParametricTableService {
 public:
  std::vector<std::string> ColumnVariables() override { return onColumns ? onColumns() : std::vector<std::string>{}; }
  std::function<std::vector<std::string>()> onColumns;
  bool Exists() override { return exists; }
  bool exists = false;
};

// A Diagram that leaves the statements a test sets in DiagramInputStatements.
class PresetDiagram : public DiagramService {
 public:
  void CollectInputs() override {}
};

// The reader alone: every statement goes to a recording compile hook, and the
// solver and tables are stand-ins. The program's wiring comes back at the end.
class ReaderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SetSolverService(&solver);
    InstallParametricTableService(&columns);
    InstallDiagramService(&diagram);
    seen.clear();
    onCompile = nullptr;
    alerts.last_text.clear();
    alerts.count = 0;
    alerts.answer = 0;
    ResetCompileState();
    ResetBlocks();
    SetDecimalPointCharsets();
    Handlers() = StatementHandlers{};
    InstallIncludeFileService(nullptr);
    ErrorState = 0;
    AbortFlag = false;
    Routes() = AlertRoutes{};
    InstallEditorHost(&editor);
    InstallAlertHost(&alerts);
    Handlers().CompileEquationHook = [this](std::string& text, int start, int end, int line) {
      seen.push_back({text, start, end, line, CompilePass});
      if (onCompile) onCompile(text);
      text.clear();
    };
  }
  void TearDown() override {
    InstallEditorHost(nullptr);
    InstallAlertHost(nullptr);
    Handlers() = heldHandlers;
    InstallDiagramService(nullptr);
    SetSolverService(heldSolver);
    InstallParametricTableService(nullptr);
    SetDecimalPointCharsets();
    ActiveRun().TableRunNumber = 0;
  }
  // Compiles the text without solving.
  void Compile(const std::string& text) {
    editor.SetText(text);
    CompileOnly = true;
    CompileEquations(false, false);
  }
  std::vector<std::string> Texts() const {
    std::vector<std::string> r;
    for (const Seen& s : seen) r.push_back(s.text);
    return r;
  }
  // The selection without the line break or separator that ends it.
  std::string SelectedStatement() const {
    std::string s = Selected();
    while (!s.empty() && (s.back() == '\n' || s.back() == ';')) s.pop_back();
    return s;
  }
  std::string Selected() const {
    std::string t = editor.Text();
    int s = editor.SelStart(), e = editor.SelEnd();
    if (s < 0 || e < s || e > static_cast<int>(t.size())) return "<bad selection>";
    return t.substr(s, e - s);
  }

  TextBufferEditor editor;
  HeadlessAlertHost alerts;
  std::vector<Seen> seen;
  // What the fixture replaces, taken once when it is made: a test that calls
  // SetUp() again must not take its own stand-ins as the program's wiring.
  StatementHandlers heldHandlers = Handlers();
  SolverService* heldSolver = SolverServices();
  SolveCounter solver;
  ColumnNames columns;
  PresetDiagram diagram;
  std::function<void(const std::string&)> onCompile;
};

using Stmts = std::vector<std::string>;

// ---- Statement separators ----

struct SeparatorCase {
  bool decimalComma;
  std::string text;
  int expected;  // 1-based position of the separator, 0 none
};

TEST(FindStatementSeparator, Cases) {
  const SeparatorCase cases[] = {
      {false, "x = 1; y = 2", 6},
      {false, "x = 1", 0},
      {false, "y=2;", 4},
      {false, "s$ = 'a;b'; y = 2", 11},  // ";" inside quotes does not split
      {false, "s$ = 'a;b'", 0},
      {false, "a = 1: b = 2", 0},        // ":" is no separator with a decimal point
      {true, "x := 1: y := 2", 7},
      {true, "x := 1", 0},                // ":=" is never a separator
      {true, "a=b: c=d", 4},
      {true, "y = 1:", 6},               // a separator that ends the text
      {true, "CALL p(a; b : c)", 0},      // CALL lines are not split
      {true, "  call q(x: y)", 0},
      {true, "PROCEDURE p(a: b)", 0},
      {true, "10: x = 1", 0},             // a numeric label
      {true, "s$ = 'x:y'", 0},
      {true, "$EXPORT a: b", 0},
      {true, "x = 1: CALL p(a: b)", 6},   // the CALL comes after the separator
      {true, "y = 2 + 1,5: z = 3", 12},
  };
  for (const SeparatorCase& c : cases) {
    if (c.decimalComma)
      SetDecimalCommaCharsets();
    else
      SetDecimalPointCharsets();
    EXPECT_EQ(FindStatementSeparator(c.text), c.expected) << (c.decimalComma ? "[comma] " : "[point] ") << c.text;
  }
  SetDecimalPointCharsets();
}

// ---- Splitting, comments and continuation through the driver ----

struct ReadCase {
  const char* name;
  std::string text;
  Stmts expected;
};

TEST_F(ReaderTest, StatementsReachTheCompilerAsWritten) {
  const ReadCase cases[] = {
      {"separator", "x = 1; y = 2\nz=3", {"x = 1", "y = 2", "z=3"}},
      {"quoted separator", "s$ = 'a;b'; t = 1", {"s$ = 'a;b'", "t = 1"}},
      {"brace comments", "a = 3 {first} + 1 {second}", {"a = 3  + 1 "}},
      {"quoted comment", "x = 2 \"note\"\ny = 1", {"x = 2 ", "y = 1"}},
      {"brace comment over lines", "{ open\n x = 1; q = 4\n y = 2 } w = 5\nz = 3", {"w = 5", "z = 3"}},
      {"quoted comment over lines", "\"a\nb = 1\n\"\nw = 1", {"w = 1"}},
      {"nested braces", "{a {b} c} x = 1", {"x = 1"}},
      {"braces inside quotes", "\"{\" x = 1", {"x = 1"}},
      {"// line", "// a = 1; b = 2\nq = 1", {"q = 1"}},
      {"// after a comment", "{c}\n//x=1\ny=2", {"y=2"}},
      {"continuation", "a = b + &\nc\nd = 1", {"a = b + c", "d = 1"}},
      {"two continuations", "a = &\nb + &\nc", {"a = b + c"}},
      {"blank after &", "a = b + & \nc", {"a = b + &", "c"}},
      {"vertical tab", std::string("x = 1\vy = 2"), {"x = 1", "y = 2"}},
      {"CR LF", "x = 1\r\ny = 2\r\n", {"x = 1", "y = 2"}},
      {"empty lines", "\n\nx = 1\n\n", {"x = 1"}},
      {"tabs", "x\t=\t1", {"x = 1"}},
  };
  for (const ReadCase& c : cases) {
    SetUp();
    Compile(c.text);
    EXPECT_EQ(Texts(), c.expected) << c.name;
    EXPECT_EQ(alerts.count, 0) << c.name << ": " << alerts.last_text;
  }
}

TEST_F(ReaderTest, DecimalCommaSplitsAtColonButNotAtAssignment) {
  SetDecimalCommaCharsets();
  Compile("x := 1: y := 2\nz = 1,5");
  ASSERT_EQ(Texts(), (Stmts{"x := 1", "y := 2", "z = 1,5"}));
}

TEST_F(ReaderTest, CallStatementsGoToTheCallCompilerWhole) {
  SetDecimalCommaCharsets();
  std::vector<std::string> calls;
  Handlers().CompileCallStatement = [&](std::string& text, int, int) { calls.push_back(text); };
  Compile("CALL p(a; b : c)\nx := 2: CALL q(d: e)");
  EXPECT_EQ(calls, (Stmts{"CALL p(a; b : c)", "CALL q(d: e)"}));
  EXPECT_EQ(Texts(), (Stmts{"x := 2"}));
}

TEST_F(ReaderTest, LinesAndPositionsOfStatements) {
  Compile("x = 1; y = 2\n\nz = &\n 3\nw = 4");
  ASSERT_EQ(seen.size(), 4u);
  // Positions are 1-based indexes of the text; the line is 1-based.
  EXPECT_EQ(seen[0].line, 1);
  EXPECT_EQ(seen[0].start, 1);
  EXPECT_EQ(seen[1].line, 1);
  EXPECT_EQ(seen[1].start, 7);
  EXPECT_EQ(seen[2].text, "z =  3");
  EXPECT_EQ(seen[2].line, 4);  // the line of the last joined piece
  EXPECT_EQ(seen[3].line, 5);
  EXPECT_EQ(seen[3].start, static_cast<int>(std::string("x = 1; y = 2\n\nz = &\n 3\n").size()) + 1);
}

TEST_F(ReaderTest, CommentsAreRecordedAndUnitsRead) {
  Compile("a = 3 {first} + 1 {second}\nx = 2 \"[kPa] pressure\"");
  ASSERT_EQ(CommentList.size(), 3u);
  EXPECT_FALSE(CommentList[0].ShowinFormat);
  EXPECT_FALSE(CommentList[1].ShowinFormat);
  EXPECT_TRUE(CommentList[2].ShowinFormat);
  EXPECT_NE(CommentList[2].Code, 0);
  // Start and Stop are the 1-based positions of the comment's text.
  const std::string text = editor.Text();
  EXPECT_EQ(text.substr(CommentList[0].Start - 1, CommentList[0].Stop - CommentList[0].Start), "first");
  EXPECT_EQ(CommentUnits, "kPa");
  EXPECT_EQ(CommentUnitsLine, 2);
}

TEST_F(ReaderTest, UnclosedCommentIsMessage17WithTheCommentSelected) {
  for (const std::string& text : {std::string("x = 1\n{ never closed\ny = 2"), std::string("x = 1\n\"open\ny = 2")}) {
    SetUp();
    Compile(text);
    EXPECT_EQ(alerts.count, 1) << text;
    EXPECT_EQ(alerts.last_text, LoadMessage(kMsgUnmatchedComment)) << text;
    const char open = text[6];
    EXPECT_EQ(Selected(), text.substr(6)) << "selected from the " << open << " to the end";
    EXPECT_FALSE(EquationsCompiled);
    EXPECT_EQ(Texts(), (Stmts{"x = 1"}));
  }
}

// ---- $IF ----

TEST_F(ReaderTest, FalseIfBranchesAreSkippedWithTheirNestedDirectives) {
  const std::string text =
      "$IF PARAMETRIC\nx = 1\n$IF MACRO\nq = 1\n$ELSE\nr = 1\n$ENDIF\n$ELSE\ny = 2\n$ENDIF\nz = 3";
  struct Row {
    int run;
    Stmts compiled;
    Stmts skipped;
  };
  const Row rows[] = {
      {0, {"y = 2", "z = 3"}, {"x = 1", "q = 1", "r = 1"}},
      {3, {"x = 1", "r = 1", "z = 3"}, {"q = 1", "y = 2"}},
  };
  for (const Row& row : rows) {
    SetUp();
    // A table run is a run of the Parametric table's window.
    columns.exists = row.run > 0;
    ActiveRun().TableRunNumber = row.run;
    Compile(text);
    EXPECT_EQ(Texts(), row.compiled) << "run " << row.run;
    EXPECT_EQ(SkippedStatements, row.skipped) << "run " << row.run;
    EXPECT_EQ(alerts.count, 0) << alerts.last_text;
    EXPECT_TRUE(OpenIfDirectives.empty());
  }
  // Skipped statements are coloured (code 9).
  bool coloured = false;
  for (const TextColouring& c : ColouredRanges) coloured = coloured || c.Code == 9;
  EXPECT_TRUE(coloured);
}

TEST_F(ReaderTest, IfErrors) {
  struct Row {
    std::string text;
    int message;
    std::string shown;
  };
  const Row rows[] = {
      {"$IF MACRO\nx = 1", 683, "Missing $ENDIF for the $IF MACRO directive."},
      {"x = 1\n$ENDIF", 682, "This $ENDIF directive does not have a corresponding $IF directive."},
      {"$IF UNITSYSTEM(XY)\n$ENDIF", 681, "Unrecognized $IF directive: $IF UNITSYSTEM(XY)"},
      {"$DOLAST\nx = 1", 701, "Missing $ENDDOLAST directive."},
  };
  for (const Row& r : rows) {
    SetUp();
    Compile(r.text);
    EXPECT_EQ(alerts.count, 1) << r.text;
    EXPECT_EQ(alerts.last_text, r.shown) << r.text;
    EXPECT_FALSE(EquationsCompiled) << r.text;
  }
}

TEST_F(ReaderTest, OpenIfIsReportedOnceWhenASecondPassFollows) {
  onCompile = [](const std::string& t) {
    if (t == "second" && CompilePass == 1) SecondPassNeeded = true;
  };
  Compile("second\n$IF MACRO\nx = 1");
  EXPECT_EQ(alerts.count, 1);
  EXPECT_EQ(alerts.last_text, "Missing $ENDIF for the $IF MACRO directive.");
}

TEST_F(ReaderTest, IfFromTheRestOfALineIsTakenOnce) {
  // A directive after a separator in a skipped branch must not be met again.
  Compile("$IF MACRO; $IF MACRO\nq = 1\n$ENDIF\n$ENDIF\nz = 3");
  EXPECT_EQ(Texts(), (Stmts{"z = 3"}));
  EXPECT_EQ(alerts.count, 0) << alerts.last_text;
}

TEST_F(ReaderTest, DoLastStatementsAreCollected) {
  Compile("x = 1\n$DOLAST\ny = x + 1 {c}; w = 2\n$ENDDOLAST\nz = 3");
  EXPECT_EQ(Texts(), (Stmts{"x = 1", "z = 3"}));
  EXPECT_TRUE(DoLastPresent);
  ASSERT_EQ(DoLastStatements.size(), 1u);
  EXPECT_EQ(DoLastStatements[0].text, "y = x + 1 ; w = 2");
  // Where it stands: line 3, from its first character (counted from 1).
  EXPECT_EQ(DoLastStatements[0].line, 3);
  EXPECT_EQ(DoLastStatements[0].start, 15);
}

// ---- Errors while compiling statements; the two passes ----

TEST_F(ReaderTest, ErrorsOfThePassThatCanWaitArePutOffToPassTwo) {
  // Error 15 (a CALL of a routine not defined yet) waits for the second
  // pass; when it is cured there nothing is shown.
  onCompile = [](const std::string& t) {
    if (t == "later" && CompilePass == 1) ErrorState = kMsgExternalFormat;
  };
  Compile("a = 1\nlater\nb = 2");
  EXPECT_EQ(alerts.count, 0);
  ASSERT_EQ(seen.size(), 6u);
  EXPECT_EQ(seen[0].pass, 1);
  EXPECT_EQ(seen[5].pass, 2);
  EXPECT_TRUE(EquationsCompiled);
}

TEST_F(ReaderTest, AnErrorThatStaysIsReportedOnceAtItsStatement) {
  onCompile = [](const std::string& t) {
    if (t == "bad = 1") {
      SetPlaceholder(1, "Foo");
      ErrorState = kMsgExternalFormat;
    }
  };
  Compile("a = 1\nbad = 1\nb = 2");
  EXPECT_EQ(alerts.count, 1);
  EXPECT_NE(alerts.last_text.find("Foo"), std::string::npos);
  EXPECT_EQ(SelectedStatement(), "bad = 1");
  EXPECT_FALSE(EquationsCompiled);
  // Statements after the error are not compiled in pass 2.
  EXPECT_EQ(seen.back().text, "bad = 1");
}

TEST_F(ReaderTest, ExceptionInAStatementIsAnInternalErrorNotACancel) {
  onCompile = [](const std::string& t) {
    if (t == "boom = 1") throw std::runtime_error("index out of range");
  };
  Compile("a = 1\nboom = 1");
  ASSERT_EQ(alerts.count, 1);
  EXPECT_NE(alerts.last_text.find("Internal error"), std::string::npos) << alerts.last_text;
  EXPECT_NE(alerts.last_text.find("index out of range"), std::string::npos);
  EXPECT_NE(alerts.last_text, LoadMessage(kMsgCancelled));
  EXPECT_EQ(SelectedStatement(), "boom = 1");
  EXPECT_FALSE(EquationsCompiled);
}

TEST_F(ReaderTest, SecondPassCarriesMainValuesAndSolvesOnlyOnce) {
  // The statement "second" asks for a second pass in pass 1 (as $COMMON or a
  // $IF on a value does). Pass 1 must not solve; pass 2 solves once.
  BlockRec& m = MainBlock();
  m.Variable.push_back(VariableRec{});
  m.Var(1).Name = m.Var(1).UCName = "X";
  m.Var(1).Guess = 7.0;
  m.Var(1).Lower = 0.5;
  onCompile = [](const std::string& t) {
    BlockRec& b = MainBlock();
    if (b.AlphaVar.empty()) b.AlphaVar.push_back(1);
    if (t == "second" && CompilePass == 1) {
      SecondPassNeeded = true;
      b.Var(1).InUse = -1;
      b.Var(1).Value = 42.0;
    }
  };
  int solves = 0, solvePass = 0;
  solver.onSolve = [&] {
    ++solves;
    solvePass = CompilePass;
  };
  editor.SetText("x = 1\nsecond");
  CompileOnly = false;
  CompileEquations(false, true);
  EXPECT_EQ(solves, 1);
  EXPECT_EQ(solvePass, 2);
  EXPECT_EQ(m.Var(1).HoldValue, 42.0);  // the pass-1 value held
  EXPECT_EQ(m.Var(1).Extra, -1);        // the pass-1 InUse recorded
  EXPECT_EQ(m.Var(1).Guess, 7.0);       // guesses and limits carried over
  EXPECT_EQ(m.Var(1).Lower, 0.5);
  EXPECT_EQ(seen.size(), 4u);
}

TEST_F(ReaderTest, EmptyTextCompilesWithoutSolving) {
  int solves = 0;
  solver.onSolve = [&] { ++solves; };
  editor.SetText("");
  CompileOnly = false;
  CompileEquations(false, true);
  EXPECT_EQ(solves, 0);
  EXPECT_TRUE(EquationsCompiled);
  EXPECT_EQ(MainBlock().NEqns(), 0);
}

TEST_F(ReaderTest, CancelStopsTheLoopSilently) {
  struct CancelAfterFirst : ProgressHost {
    int calls = 0;
    bool AbortRequested() override { return ++calls > 2; }
  } progress;
  InstallProgressHost(&progress);
  // Every statement polls (a compile this short would otherwise not poll:
  // its window would not appear).
  CompilingWindow().RefreshMs = 0;
  CompilingWindow().AppearAfterMs = 0;
  Compile("a = 1\nb = 2\nc = 3\nd = 4");
  CompilingWindow().RefreshMs = 100;
  CompilingWindow().AppearAfterMs = kAppearAfterMs;
  InstallProgressHost(nullptr);
  EXPECT_LT(seen.size(), 4u);
  EXPECT_EQ(alerts.count, 0);
}

TEST_F(ReaderTest, DoLastSectionIsSolvedAfterTheMainSolution) {
  BlockRec& m = MainBlock();
  m.Variable.push_back(VariableRec{});
  m.Var(1).Name = m.Var(1).UCName = "X";
  onCompile = [](const std::string&) {
    BlockRec& b = MainBlock();
    if (b.AlphaVar.empty()) {
      b.AlphaVar.push_back(1);
      b.VarRefNo.push_back(1);
    }
  };
  std::vector<bool> solvedInDoLast;
  solver.onSolve = [&] {
    solvedInDoLast.push_back(InDoLastRun);
    SolveReport solved;
    solved.available = true;
    RecordSolveReport(solved);
  };
  editor.SetText("x = 1\n$DOLAST\ny = x + 1; w = 2\n$ENDDOLAST");
  CompileOnly = false;
  CompileEquations(false, true);
  EXPECT_EQ(solvedInDoLast, (std::vector<bool>{false, true}));
  ASSERT_EQ(Texts(), (Stmts{"x = 1", "y = x + 1", "w = 2"}));
  EXPECT_EQ(m.Var(1).InUse, -1);  // held at its solved value
  EXPECT_TRUE(DoLastStatements.empty());

  // Not in compile-only runs.
  SetUp();
  editor.SetText("x = 1\n$DOLAST\ny = 2\n$ENDDOLAST");
  CompileOnly = true;
  CompileEquations(false, false);
  EXPECT_EQ(Texts(), (Stmts{"x = 1"}));
}

TEST_F(ReaderTest, EnsureCompiledCompilesOnlyWhenNeeded) {
  int columnsAsked = 0;
  columns.onColumns = [&] {
    ++columnsAsked;
    return std::vector<std::string>{};
  };
  editor.SetText("x = 1");
  EnsureCompiled(true);
  EXPECT_EQ(seen.size(), 1u);
  EXPECT_EQ(columnsAsked, 1);
  EXPECT_TRUE(EquationsCompiled);
  EnsureCompiled(true);  // compiled and unchanged: nothing happens
  EXPECT_EQ(seen.size(), 1u);
  EXPECT_EQ(columnsAsked, 1);
  EquationsCompiled = false;  // the text changed
  EnsureCompiled(false);
  EXPECT_EQ(seen.size(), 2u);
}

TEST_F(ReaderTest, DiagramStatementsComeBeforeTheFirstIfOrAtTheEnd) {
  BlockRec& m = MainBlock();
  m.Variable.push_back(VariableRec{});
  m.Var(1).Name = m.Var(1).UCName = "CHK";
  std::vector<bool> fromDiagram;
  onCompile = [&](const std::string& t) {
    fromDiagram.push_back(FromDiagramInput);
    if (t == "chk = 1") MainBlock().Var(1).Value = 1.0;  // as its direct assignment does
    if (t == "off = 0") MainBlock().Var(1).Value = 0.5;
  };
  DiagramInputStatements = {{"chk = 1", -1}, {"a = 5", 1}, {"b = 6", -1}};
  // (The reader looks 20 characters ahead for the "$IF".)
  Compile("x = 1 + 2 + 3 + 4 + 5 + 6\n  $IF MACRO\n$ENDIF\ny = 2");
  EXPECT_EQ(Texts(), (Stmts{"x = 1 + 2 + 3 + 4 + 5 + 6", "chk = 1", "b = 6", "y = 2"}));
  EXPECT_EQ(fromDiagram, (std::vector<bool>{false, true, true, false}));

  // Without a $IF they come after the text; 0.5 does not hold them back.
  SetUp();
  MainBlock().Variable.push_back(VariableRec{});
  MainBlock().Var(1).UCName = "CHK";
  onCompile = [&](const std::string& t) {
    if (t == "off = 0") MainBlock().Var(1).Value = 0.5;
  };
  DiagramInputStatements = {{"off = 0", -1}, {"a = 5", 1}};
  Compile("x = 1");
  EXPECT_EQ(Texts(), (Stmts{"x = 1", "off = 0", "a = 5"}));
}

TEST_F(ReaderTest, NegativeMarkersDoNotEndTheText) {
  onCompile = [](const std::string& t) {
    if (t == "a = 1") ErrorState = -3;
  };
  Compile("a = 1\nb = 2");
  EXPECT_EQ(Texts(), (Stmts{"a = 1", "b = 2"}));
}

// ---- $INCLUDE ----

class IncludeTest : public ReaderTest {
 protected:
  void TearDown() override {
    std::error_code ec;
    std::filesystem::remove_all(Folder(), ec);
    ReaderTest::TearDown();
  }
  // This process's own folder: the tests run side by side.
  static std::filesystem::path Folder() {
    return std::filesystem::temp_directory_path() / ("zor_reader_test_" + std::to_string(::getpid()));
  }
  std::string Write(const std::string& name, const std::string& content) {
    const std::filesystem::path dir = Folder();
    std::filesystem::create_directories(dir);
    std::filesystem::path p = dir / name;
    std::ofstream(p, std::ios::binary) << content;
    return p.string();
  }
};

TEST_F(IncludeTest, TextFileStatementsAreCompiledInPlace) {
  std::string path = Write("inc1.txt", "b = 2; c = 3\r\n{comment}\r\nd = 4\r\n");
  Compile("a = 1\n$INCLUDE " + path + "\ne = 5");
  EXPECT_EQ(Texts(), (Stmts{"a = 1", "b = 2", "c = 3", "d = 4", "e = 5"}));
  ASSERT_EQ(IncludeList.size(), 1u);
  EXPECT_EQ(IncludeList[0].first, "$Include " + path);
  EXPECT_EQ(IncludeList[0].second, 1);
  EXPECT_EQ(seen.back().line, 3);
}

TEST_F(IncludeTest, DecimalHeaderConvertsTheFileNotation) {
  std::string path = Write("inc2.txt", "{$DS,}x = 1,5: w = 2\ny = sin(2,5; 1)\n");
  Compile("$INCLUDE " + path + " {the file}");
  EXPECT_EQ(Texts(), (Stmts{"x = 1.5", "w = 2", "y = sin(2.5, 1)"}));
}

TEST_F(IncludeTest, MissingFileAnsweredNoEndsTheTextQuietly) {
  alerts.answer = kModalNo;
  Compile("a = 1\n$INCLUDE /nonexistent/zz.txt\nb = 2");
  EXPECT_EQ(alerts.count, 1);
  EXPECT_NE(alerts.last_text.find("zz.txt"), std::string::npos);
  EXPECT_EQ(Texts(), (Stmts{"a = 1"}));
}

TEST_F(IncludeTest, BrowsingForAMissingFileRewritesTheName) {
  std::string path = Write("found.txt", "f = 1");
  ScriptedFileDialogHost dialogs;
  dialogs.answer = [&](const FileDialogRequest& r) {
    EXPECT_EQ(r.InitialFile, "lost.txt");
    EXPECT_EQ(r.FilterIndex, 1);
    EXPECT_TRUE(r.MustExist);
    return path;
  };
  InstallFileDialogHost(&dialogs);
  Compile("a = 1\n$INCLUDE lost.txt\nb = 2; c = 3");
  InstallFileDialogHost(nullptr);
  EXPECT_EQ(dialogs.count, 1);
  EXPECT_EQ(Texts(), (Stmts{"a = 1", "f = 1", "b = 2", "c = 3"}));
  EXPECT_EQ(editor.Text(), "a = 1\n$INCLUDE " + path + "\nb = 2; c = 3");
  EXPECT_EQ(seen.back().line, 3);
  // Places are those of the text compiled; EditorPlace finds them in the
  // rewritten text.
  EXPECT_EQ(CompileText.substr(seen.back().start - 1, 6), " c = 3");
  EXPECT_EQ(editor.Text().substr(EditorPlace(seen.back().start - 1)), " c = 3");
}

// The chosen file replaces the name in its own statement only: the same name
// in a comment or another statement stays, and a statement of an included
// file leaves the Equations text alone.
TEST_F(IncludeTest, BrowsingRewritesTheNameInItsOwnStatementOnly) {
  const std::string found = Write("found.txt", "f = 1");
  const std::string outer = Write("outer.txt", "g = 2\n$INCLUDE lost.txt\n");
  struct Case {
    std::string text, rewritten;
  };
  const Case cases[] = {
      {"a = 1\n$INCLUDE " + outer + "\nb = 2 {lost.txt is the old name}", ""},
      {"c = 1; $INCLUDE lost.txt {lost.txt}\nb = 2", "c = 1; $INCLUDE " + found + " {lost.txt}\nb = 2"},
      {"{see lost.txt}\n$INCLUDE lost.txt\nb = 2 {lost.txt}", "{see lost.txt}\n$INCLUDE " + found + "\nb = 2 {lost.txt}"},
  };
  ScriptedFileDialogHost dialogs;
  dialogs.answer = [&](const FileDialogRequest&) { return found; };
  InstallFileDialogHost(&dialogs);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const int asked = dialogs.count;
    Compile(c.text);
    EXPECT_EQ(dialogs.count, asked + 1);
    EXPECT_EQ(editor.Text(), c.rewritten.empty() ? c.text : c.rewritten);
  }
  InstallFileDialogHost(nullptr);
  // Undone (the text as compiled again), its places are their own.
  const int b = static_cast<int>(CompileText.find("b = 2"));
  EXPECT_EQ(editor.Text().substr(static_cast<size_t>(EditorPlace(b)), 5), "b = 2");
  editor.SetText(cases[2].text);
  EXPECT_EQ(EditorPlace(b), b);
}

TEST_F(IncludeTest, OtherFileKindsGoToTheirService) {
  struct Recording : IncludeFileService {
    std::vector<std::string> calls;
    void LoadRoutineLibrary(const std::string& p) override { calls.push_back("library " + FileNamePart(p)); }
    void ReadVariableInfo(const std::string& p) override { calls.push_back("varinfo " + FileNamePart(p)); }
    void ReadPreferences(const std::string& p) override { calls.push_back("prefs " + FileNamePart(p)); }
    void LoadDefaultUnits(const std::string& p) override { calls.push_back("units " + FileNamePart(p)); }
    void OpenMacroFile(const std::string& p) override { calls.push_back("macro " + FileNamePart(p)); }
  } files;
  std::string text = "a = 1\n";
  for (const char* name : {"k.var", "k.dll", "k.fdl", "k.prf", "k.unt", "k.zmf"})
    text += "$INCLUDE " + Write(name, "x") + "\n";
  InstallIncludeFileService(&files);
  Compile(text + "b = 2");
  InstallIncludeFileService(nullptr);
  EXPECT_EQ(files.calls, (Stmts{"varinfo k.var", "library k.dll", "library k.fdl", "prefs k.prf",
                                "units k.unt", "macro k.zmf"}));
  EXPECT_EQ(Texts(), (Stmts{"a = 1", "b = 2"}));
  // Without a file dialog the missing file counts as cancelled: the text ends.
  Compile("a = 1\n$INCLUDE lost.var\nb = 2");
  EXPECT_EQ(Texts(), (Stmts{"a = 1", "b = 2", "a = 1"}));
}

TEST_F(IncludeTest, DocumentFilesAreRefused) {
  std::string path = Write("doc.zor", "x");
  Compile("$INCLUDE " + path + "\nb = 2");
  EXPECT_EQ(alerts.last_text, LoadMessage(kMsgIncludeTextOnly));
  EXPECT_TRUE(seen.empty());
}

TEST_F(IncludeTest, LibraryFileIsCompiledAndTheTextGoesOn) {
  std::string path = Write("lib1.lib", "g = 7\n$IF MACRO\nh = 1\n$ENDIF\n");
  std::vector<bool> loading;
  onCompile = [&](const std::string&) { loading.push_back(ActiveRun().LoadingLibrary); };
  Compile("$IF MACRO\n$ELSE\n$INCLUDE " + path + "\n$ENDIF\na = 1; b = 2");
  EXPECT_EQ(Texts(), (Stmts{"g = 7", "a = 1", "b = 2"}));
  EXPECT_EQ(loading, (std::vector<bool>{true, false, false}));
  EXPECT_EQ(alerts.count, 0) << alerts.last_text;
  EXPECT_FALSE(ActiveRun().LoadingLibrary);
  EXPECT_FALSE(ReadingInclude);
  EXPECT_TRUE(EquationsCompiled);
}

TEST_F(IncludeTest, LibraryThatIncludesItselfIsStopped) {
  std::string path = (Folder() / "self.lib").string();
  Write("self.lib", "q = 1\n$INCLUDE " + path + "\n");
  Compile("$INCLUDE " + path + "\na = 1");
  EXPECT_EQ(alerts.count, 1);
  EXPECT_NE(alerts.last_text.find("nested"), std::string::npos) << alerts.last_text;
  EXPECT_FALSE(EquationsCompiled);
  EXPECT_FALSE(ActiveRun().LoadingLibrary);
}

// ---- Reports ----

TEST_F(ReaderTest, ReportEquationErrorPrefixesAndSilence) {
  int e = kMsgCancelled;
  ReportEquationError(e, 1, 2, 1);
  EXPECT_EQ(e, 0);
  EXPECT_EQ(alerts.count, 0);

  ActiveRun().TableRunNumber = 3;
  e = 17;
  ReportEquationError(e, 0, 0, 0);
  EXPECT_EQ(alerts.last_text, "Run 3: " + LoadMessage(kMsgUnmatchedComment));
  ActiveRun().RunName = "Table 1";
  e = 17;
  ReportEquationError(e, 0, 0, 0);
  EXPECT_EQ(alerts.last_text, "Table 1, Run 3: " + LoadMessage(kMsgUnmatchedComment));
  ActiveRun().TableRunNumber = 0;
  ActiveRun().RunName.clear();

  Routes().MacroRunning = true;
  e = 17;
  ReportEquationError(e, 0, 0, 0);
  EXPECT_EQ(e, 17);  // the macro runner reacts to it
  Routes().MacroRunning = false;
}

}  // namespace
}  // namespace zor
