// The macro runner over small macros: the log, loops, labels, conditions,
// assignments and arguments, run headless in a folder of their own.
#include "macros/macro_engine.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>

#include "app/commands.h"
#include "core/abort.h"
#include "core/errors.h"
#include "core/handles.h"
#include "core/model.h"
#include "documents/doc_model.h"
#include "macros/install.h"
#include "solver/text_test_fixture.h"

namespace zor {
namespace {

namespace fs = std::filesystem;

class MacroTest : public testing_support::EquationTextTest {
 protected:
  void SetUp() override {
    EquationTextTest::SetUp();
    InstallMacroEngine();
    dir = fs::temp_directory_path() / ("zor_macro_" + std::to_string(getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
  }
  void TearDown() override {
    fs::remove_all(dir);
    EquationTextTest::TearDown();
  }
  // Writes the macro and runs it; answers the error state it ended with.
  int RunText(const std::string& text, const std::vector<std::string>& args = {}) {
    const fs::path f = dir / "test.zmf";
    std::ofstream(f, std::ios::binary) << text;
    RunMacro(f.string(), args);
    return ErrorState;
  }
  std::string Log(const std::string& name = "ZORMacro.log") {
    std::ifstream in(dir / name, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    // Time stamps masked.
    return std::regex_replace(ss.str(), std::regex("\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d"), "T");
  }
  bool Has(const char* name) { return VariableIndexByName(MainBlock(), name) > 0; }
  fs::path dir;
};

TEST_F(MacroTest, GoldenRunWritesTheLogAndStopsAtTheUnknownCommand) {
  EXPECT_EQ(RunText("LOGFILENAME='run.log'\nx=1\nREPEAT\nx=x+1\nUNTIL x>5\nFOO\n"), kMsgUnrecognizedCommand);
  EXPECT_DOUBLE_EQ(Value("X"), 6);
  const std::string log = Log("run.log");  // a quoted name keeps its letters
  const std::string start = "Starting execution of " + (dir / "test.zmf").string() + " at: T\r\n";
  EXPECT_EQ(log.substr(0, start.size()), start);
  EXPECT_NE(log.find("*** Error *** Unrecognized command: FOO.\r\n"), std::string::npos) << log;
  EXPECT_NE(log.find("Stopping at: T\r\n"), std::string::npos);
  EXPECT_EQ(log.find("IF X>5"), std::string::npos) << "loop tests are not logged";
}

// However the line spaces its "=", the log is the file named: never a file
// whose name begins with the "=" and the quotes.
TEST_F(MacroTest, TheLogNameIsReadWithOrWithoutSpacesAroundTheEquals) {
  for (const char* line : {"LOGFILENAME 'Run.log'", "LOGFILENAME='Run.log'", "LOGFILENAME = 'Run.log'",
                           "LOGFILENAME= 'Run.log'", "  logfilename   =   'Run.log'  "}) {
    SCOPED_TRACE(line);
    fs::remove(dir / "Run.log");
    EXPECT_EQ(RunText(std::string(line) + "\nx=1\n"), 0);
    EXPECT_TRUE(fs::is_regular_file(dir / "Run.log"));
    for (const auto& e : fs::directory_iterator(dir))
      EXPECT_EQ(e.path().filename().string().find('='), std::string::npos) << e.path();
  }
  // Unquoted, the name is read in capitals, the "=" left out the same way.
  EXPECT_EQ(RunText("LOGFILENAME = other.log\nx=1\n"), 0);
  EXPECT_TRUE(fs::is_regular_file(dir / "OTHER.LOG"));
}

TEST_F(MacroTest, EmptyMacroLogsOnlyTheStampLines) {
  EXPECT_EQ(RunText(""), 0);
  const std::string log = Log();
  EXPECT_EQ(log, "Starting execution of " + (dir / "test.zmf").string() + " at: T\r\nStopping at: T\r\n");
  EXPECT_EQ(RunText("LOGFILENAME\nx=1\n"), 0);
  EXPECT_DOUBLE_EQ(Value("X"), 1);
}

// A log named by a FIFO would block the run at its first line: refused at
// once, and the macro is not run.
TEST_F(MacroTest, ALogThatIsNotARegularFileIsRefused) {
  ASSERT_EQ(::mkfifo((dir / "pipe.log").c_str(), 0600), 0);
  EXPECT_EQ(RunText("LOGFILENAME='pipe.log'\nx=1\n"), kMsgStoredText);
  EXPECT_NE(LoadMessage(kMsgStoredText).find("pipe.log is not a regular file"), std::string::npos);
  EXPECT_FALSE(Has("X"));
  fs::create_directories(dir / "folder.log");
  EXPECT_EQ(RunText("LOGFILENAME='folder.log'\nx=1\n"), kMsgStoredText);
}

// A log never takes the place of the document the run works on, or of any
// stored document; a quoted name ends at its quote (text after it, a brace
// comment among others, makes no file of that whole text).
TEST_F(MacroTest, ALogThatWouldOverwriteADocumentOrHasTextAfterItsNameIsRefused) {
  const std::string doc = (dir / "doc.txt").string();
  {
    std::ofstream(doc) << "x = 2\n";
  }
  const std::string held = OpenDocument().FileName;
  OpenDocument().FileName = doc;
  for (const char* line : {"LOGFILENAME='doc.txt'", "LOGFILENAME='./doc.txt'", "LOGFILENAME='a.zoz'",
                           "LOGFILENAME='a.ZOR'", "LOGFILENAME='Run.log' { my log }", "LOGFILENAME='a.log' 'b'",
                           "LOGFILENAME='open.log"}) {
    SCOPED_TRACE(line);
    EXPECT_EQ(RunText(std::string(line) + "\nx=1\n"), kMsgStoredText);
    EXPECT_FALSE(Has("X"));
  }
  OpenDocument().FileName = held;
  std::ifstream in(doc);
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(text, "x = 2\n");
  for (const auto& e : fs::directory_iterator(dir)) {
    const std::string name = e.path().filename().string();
    EXPECT_TRUE(name == "doc.txt" || name == "test.zmf") << name;
  }
  // '' names no log, as a line with nothing after the keyword does.
  EXPECT_EQ(RunText("LOGFILENAME=''\nx=1\n"), 0);
  EXPECT_DOUBLE_EQ(Value("X"), 1);
}

TEST_F(MacroTest, MissingMacroFileIsReported) {
  RunMacro((dir / "none.zmf").string());
  EXPECT_EQ(ErrorState, kMsgNameNotFound);
  EXPECT_NE(alerts.last_text.find("none.zmf was not found"), std::string::npos) << alerts.last_text;
}

// An unattended run tells a missing macro file once, through its error sink.
TEST_F(MacroTest, MissingMacroFileIsToldOnceInAnUnattendedRun) {
  std::vector<std::string> told;
  SetMacroUnattended(true);
  SetUnattendedMacroErrorSink([&](const std::string& text) { told.push_back(text); });
  const int alertsBefore = alerts.count;
  RunMacro((dir / "none.zmf").string());
  SetUnattendedMacroErrorSink(nullptr);
  SetMacroUnattended(false);
  EXPECT_EQ(ErrorState, kMsgNameNotFound);
  ASSERT_EQ(told.size(), 1u);
  EXPECT_NE(told[0].find("none.zmf was not found"), std::string::npos) << told[0];
  EXPECT_EQ(alerts.count, alertsBefore);
}

// Statements of a line: the pieces after the first lose the blanks around
// them; a separator at the end makes no empty statement. A long line of
// short statements splits whole.
TEST(MacroLineSplit, StatementsOfOneLine) {
  EXPECT_EQ(SplitMacroLine(" a=1"), (std::vector<std::string>{" a=1"}));
  EXPECT_EQ(SplitMacroLine("a=1 ;  b=2 ; "), (std::vector<std::string>{"a=1 ", "b=2 "}));
  EXPECT_EQ(SplitMacroLine("a=1;;b=2\t"), (std::vector<std::string>{"a=1", "", "b=2"}));
  EXPECT_EQ(SplitMacroLine("a=1;   "), (std::vector<std::string>{"a=1"}));
  EXPECT_EQ(SplitMacroLine(";"), (std::vector<std::string>{""}));
  std::string line;
  for (int i = 0; i < 40000; ++i) line += "x=1; ";
  const std::vector<std::string> pieces = SplitMacroLine(line);
  ASSERT_EQ(pieces.size(), 40000u);
  EXPECT_EQ(pieces.back(), "x=1");
}

TEST(MacroRepeat, ExpandsLoopsIntoLabelsAndJumps) {
  std::vector<std::string> lines = {"REPEAT", "x=x+1", "UNTIL x>5"};
  ExpandRepeatUntil(lines);
  EXPECT_EQ(lines, (std::vector<std::string>{"85001:", "x=x+1", "IF x>5 THEN GOTO 85002//NOLOG", "GOTO 85001",
                                              "85002:"}));
  std::vector<std::string> nested = {" repeat ", "REPEAT", "a=1", "until a>1", "UNTIL b>1"};
  ExpandRepeatUntil(nested);
  EXPECT_EQ(nested, (std::vector<std::string>{"85001:", "85003:", "a=1", "IF a>1 THEN GOTO 85004//NOLOG",
                                               "GOTO 85003", "85004:", "IF b>1 THEN GOTO 85002//NOLOG",
                                               "GOTO 85001", "85002:"}));
}

TEST(MacroArguments, SubstitutedOnceFromLeftToRight) {
  const std::vector<std::string> args = {"3", "'Pump'"};
  EXPECT_EQ(SubstituteMacroArguments("x=%%1*2", args), "x=3*2");
  EXPECT_EQ(SubstituteMacroArguments("s$=%%2; y=%%3", args), "s$='Pump'; y=%%3");
  EXPECT_EQ(SubstituteMacroArguments("a %% b %%x", args), "a %% b %%x");
  EXPECT_EQ(SubstituteMacroArguments("%%1%%1", {"%%1"}), "%%1%%1");
}

struct RunCase {
  const char* macro;
  int error;        // the error the run ends with
  const char* var;  // a variable to check ("" none)
  double value;
  const char* placeholder = nullptr;  // %%1 of the error
};

// The LOGFILENAME statement is the first statement of its line: a comment
// after it, and statements after it, are no part of the name; the keyword
// stands whole; a log never overwrites a macro file; a log that cannot be
// made is said, and the run goes on.
TEST_F(MacroTest, TheLogNameIsOneStatementOfItsLine) {
  struct Case {
    const char* macro;
    int error;
    const char* log;  // the file that must hold the log ("" none)
    double x;         // the value of X after the run (-1 not set)
  };
  const Case cases[] = {
      {"LOGFILENAME='Run.Log' // my log\nX = 1", 0, "Run.Log", 1},
      {"LOGFILENAME='Run.Log'; X = 2", 0, "Run.Log", 2},
      {"LOGFILENAMES='s.log'\nX = 1", kMsgUnrecognizedCommand, "ZORMacro.log", -1},
      {"LOGFILENAME='test.zmf'\nX = 1", kMsgStoredText, "", -1},
      {"LOGFILENAME='other.ZMF'\nX = 1", kMsgStoredText, "", -1},
      {"LOGFILENAME='nofolder/run.log'\nX = 3", 0, "", 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.macro);
    SetUp();
    alerts.last_text.clear();
    EXPECT_EQ(RunText(c.macro), c.error) << LoadMessage(ErrorState);
    if (*c.log) EXPECT_NE(Log(c.log).find("Starting execution of "), std::string::npos);
    if (c.x >= 0) EXPECT_DOUBLE_EQ(Value("X"), c.x);
    else EXPECT_FALSE(Has("X"));
    // Nothing but the macro and the log is made; the macro is intact.
    for (const auto& e : fs::directory_iterator(dir)) {
      const std::string name = e.path().filename().string();
      EXPECT_TRUE(name == "test.zmf" || name == c.log) << name;
    }
    std::ifstream in(dir / "test.zmf", std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), c.macro);
    if (std::string(c.macro).find("nofolder") != std::string::npos)
      EXPECT_NE(alerts.last_text.find("could not be created"), std::string::npos) << alerts.last_text;
    TearDown();
  }
}

TEST_F(MacroTest, TableOfSmallMacros) {
  const RunCase cases[] = {
      {"x=1; y=2", 0, "Y", 2},
      {"10: x=2", 0, "X", 2},
      {"x=1 // note\n; skipped=1\n// also=1", 0, "X", 1},
      {"   \n", 0, "", 0},
      {"x=y+1", kMsgRoutineUndefinedVar, "", 0, "y"},
      {"x=2\nIF x>1 THEN a=1 ELSE a=2", 0, "A", 1},
      {"x=0\nIF x>1 THEN a=1 ELSE a=2", 0, "A", 2},
      {"x=2\nb=0\nIF x>1 THEN a=1; b=a+1", kMsgRoutineUndefinedVar, "", 0, "a"},
      {"x=1\nIF x>1 a=1", kMsgMissingThen, "", 0},
      {"x=1\nIF (x>1 THEN a=1", kMsgUnbalancedCondition, "", 0},
      {"a=1\nb=0\nc=0\nIF a=1 OR b=1 AND c=1 THEN r=1 ELSE r=2", 0, "R", 2},
      {"a=1\nb=0\nc=1\nIF a=1 OR b=1 AND c=1 THEN r=1 ELSE r=2", 0, "R", 1},
      {"a=1\nIF (a=1 OR a=2) AND a<2 THEN r=1 ELSE r=2", 0, "R", 1},
      {"x=1\nIF x>0+2 THEN r=1 ELSE r=2", 0, "R", 2},
      {"s$='ABC'\nIF s$='abc' THEN r=1 ELSE r=2", 0, "R", 1},
      {"s$='ABD'\nIF s$<>'abc' THEN r=1 ELSE r=2", 0, "R", 1},
      // A text keeps its letters; = and <> of two texts ignore case.
      {"s$='abc'\nt$='ABC'\nIF s$=t$ THEN r=1 ELSE r=2", 0, "R", 1},
      {"s$='abc'\nt$='ABC'\nIF t$<>s$ THEN r=1 ELSE r=2", 0, "R", 2},
      {"s$='abc'\nt$='ABD'\nIF t$=s$ THEN r=1 ELSE r=2", 0, "R", 2},
      {"s$='abc'\nt$='ABC'\nr=STRINGPOS('B', t$)", 0, "R", 2},
      // ... elements of a string array as well, whatever gives the subscript.
      {"s$[1]='ABC'\nIF s$[1]='abc' THEN r=1 ELSE r=2", 0, "R", 1},
      {"s$[2]='ABC'\nk=1\nIF s$[k+1]='abc' THEN r=1 ELSE r=2", 0, "R", 1},
      {"s$[1]='ABC'\nt$='abd'\nIF t$<>s$[1] THEN r=1 ELSE r=2", 0, "R", 1},
      {"s$[1]='ABC'\nt$='abc'\nIF s$[1]<>t$ THEN r=1 ELSE r=2", 0, "R", 2},
      {"GOTO 10", kMsgLabelNotFound, "", 0, "10"},
      {"GOTO x", kMsgLabelNotFound, "", 0, ""},
      {"x=1\nGOTO 20\nx=2\n20: y=x", 0, "Y", 1},
      {"10: x=1\n10: y=2", kMsgDuplicateLabel, "", 0, "10"},
      {"x=1\n1,5: y=2", kMsgStoredText, "", 0},
      {"x=1\nONERROR GOTO 99\nFOO\nx=5\n99: y=x", 0, "Y", 1},
      // ONERROR takes a STOP statement as any error; QUIT ends the run
      // whatever ONERROR says.
      {"x=1\nONERROR GOTO 99\nSTOP\nx=5\n99: y=x+1", 0, "Y", 2},
      {"x=1\nONERROR GOTO 99\nIF x=1 THEN STOP\nx=5\n99: y=x+1", 0, "Y", 2},
      // QUIT ends it as asked: no error is left to report.
      {"x=1\nONERROR GOTO 99\nQUIT\nx=5\n99: y=x", 0, "X", 1},
      {"x=1\nSTOP\nx=5", kMsgCancelled, "X", 1},
      {"SOLVEX", kMsgUnrecognizedCommand, "", 0, "SOLVEX"},
      // A loop without its end stops the run before its first statement.
      {"x=1\nREPEAT\nx=x+1", kMsgStoredText, "", 0},
      {"ASSIGN k=4", 0, "K", 4},
  };
  for (const RunCase& c : cases) {
    SetUp();
    EXPECT_EQ(RunText(c.macro), c.error) << c.macro << "\n" << LoadMessage(ErrorState);
    if (*c.var) {
      EXPECT_DOUBLE_EQ(Value(c.var), c.value) << c.macro;
    }
    if (c.placeholder) {
      EXPECT_EQ(Placeholder[1], c.placeholder) << c.macro;
    }
    TearDown();
  }
}

// A CALL statement of n outputs is n assignments: every output takes its
// value, whatever value it held before, as the same CALL among the equations
// gives it.
TEST_F(MacroTest, CallGivesEveryOutputItsValue) {
  ASSERT_EQ(Compile("PROCEDURE One(a : b)\n b = 2*a\nEND\n"
                    "PROCEDURE Two(a : b, c)\n b = 2*a\n c = 3*a\nEND\n"
                    "PROCEDURE Three(a : b, c, d)\n b = 2*a\n c = 3*a\n d = 4*a\nEND\n"
                    "q = 1"),
            0);
  const struct {
    const char* call;
    std::vector<double> outputs;  // B, C, D
  } cases[] = {
      {"CALL One(2 : B)", {4}},
      {"CALL Two(2 : B, C)", {4, 6}},
      {"CALL Three(2 : B, C, D)", {4, 6, 8}},
      {"CALL Three(A : B, C, D)", {4, 6, 8}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.call);
    // Each output holds a stale value before the call.
    ASSERT_EQ(RunText(std::string("A = 2; B = 1; C = 1; D = 1\n") + c.call + "\nEXPORT 'r.csv' B, C, D\n"), 0)
        << LoadMessage(ErrorState);
    const char* names[] = {"B", "C", "D"};
    for (size_t i = 0; i < 3; ++i) EXPECT_DOUBLE_EQ(Value(names[i]), i < c.outputs.size() ? c.outputs[i] : 1.0) << names[i];
  }
  std::ifstream in(dir / "r.csv");
  std::string line;
  std::getline(in, line);
  EXPECT_EQ(line.substr(0, 15), "4.00000000E+00,") << line;
  // Outputs that had no value before get theirs too.
  ASSERT_EQ(RunText("CALL Three(1 : E, F, G)\nH = E + F + G\n"), 0) << LoadMessage(ErrorState);
  EXPECT_DOUBLE_EQ(Value("H"), 9);
  // An input that has no value fails the statement, naming it, and no
  // output changes.
  EXPECT_EQ(RunText("B = 1; C = 1; D = 1\nCALL Three(nothing : B, C, D)\n"), kMsgRoutineUndefinedVar);
  EXPECT_EQ(Placeholder[1], "nothing");
  EXPECT_DOUBLE_EQ(Value("B"), 1);
  EXPECT_DOUBLE_EQ(Value("D"), 1);
}

// A module's equations are solved with the document's: a macro statement
// cannot call one, and says so rather than leave its outputs as they were.
// A subprogram it can call; a CALL that fits no routine tells its own error.
TEST_F(MacroTest, CallOfAModuleIsRefusedByName) {
  ASSERT_EQ(Compile("MODULE Mo(a : b, c)\n b = 2*a\n c = b + a\nEND\n"
                    "SUBPROGRAM Sp(a : b, c)\n b = 2*a\n c = b + a\nEND\n"
                    "q = 1"),
            0);
  EXPECT_EQ(RunText("M1 = 0; M2 = 0\nCALL Mo(2 : M1, M2)\n"), kMsgStoredText);
  EXPECT_NE(LastMacroStop().message.find("Mo is a module"), std::string::npos) << LastMacroStop().message;
  EXPECT_DOUBLE_EQ(Value("M1"), 0);
  ASSERT_EQ(RunText("CALL Sp(2 : M1, M2)\n"), 0) << LoadMessage(ErrorState);
  EXPECT_NEAR(Value("M1"), 4, 1e-6);
  EXPECT_NEAR(Value("M2"), 6, 1e-6);
  EXPECT_EQ(RunText("CALL Nope(1 : X)\n"), kMsgExternalFormat);
}

// What the label scan finds wrong stops the run before its first statement
// and names the line; an IF that reads a name nothing gave a value says it
// is not defined, as an assignment does.
TEST_F(MacroTest, ScanErrorsAndUndefinedConditionsNameTheirPlace) {
  const struct {
    const char* macro;
    const char* where;
    const char* words;  // in the message
  } cases[] = {
      {"x=1\n10: y=2\n10: z=3", "line 3: 10: z=3", "label 10"},
      {"x=1\n5x: y=2", "line 2: 5x: y=2", "\"5X:\" is not a label"},
      {"x=1\nREPEAT\nx=x+1", "line 2: REPEAT", "no matching UNTIL"},
      {"x=1\nIF Z > 1 THEN x=2", "line 2: IF Z > 1 THEN x=2", "Z is not defined"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.macro);
    EXPECT_GT(RunText(c.macro), 0);
    const MacroStop& stop = LastMacroStop();
    EXPECT_NE(stop.where.find(c.where), std::string::npos) << stop.where;
    EXPECT_NE(stop.message.find(c.words), std::string::npos) << stop.message;
  }
  std::string labels;
  for (int n = 1; n <= 101; ++n) labels += std::to_string(n) + ": x=" + std::to_string(n) + "\n";
  EXPECT_EQ(RunText(labels), kMsgStoredText);
  EXPECT_NE(LastMacroStop().where.find("line 101: 101: x=101"), std::string::npos) << LastMacroStop().where;
}

// DELETEPLOT of a plot no tab has deletes nothing, logs that it failed and
// lets the macro go on.
TEST_F(MacroTest, DeletePlotOfAMissingPlotOnlyLogs) {
  ASSERT_EQ(RunText("DELETEPLOT 'nothere'\nx=1\n"), 0) << LoadMessage(ErrorState);
  EXPECT_DOUBLE_EQ(Value("X"), 1);
  EXPECT_NE(Log().find("DELETEPLOT 'NOTHERE' failed.  Plot not found\r\n"), std::string::npos) << Log();
}

// The branch of an IF keeps its letters as a label line's statement does: a
// file name in it is the name as written.
TEST_F(MacroTest, IfBranchesKeepTheirLetters) {
  ASSERT_EQ(RunText("x=2\nIF x>1 THEN EXPORT 'Last.csv' x ELSE EXPORT 'Other.csv' x\n9: EXPORT 'Label.csv' x\n"), 0)
      << LoadMessage(ErrorState);
  EXPECT_TRUE(fs::exists(dir / "Last.csv"));
  EXPECT_TRUE(fs::exists(dir / "Label.csv"));
  EXPECT_FALSE(fs::exists(dir / "LAST.CSV"));
  EXPECT_FALSE(fs::exists(dir / "Other.csv"));
}

// A labelled statement keeps its letters: a quoted file name after a label
// names the file as written.
TEST_F(MacroTest, LabelledStatementsKeepTheirLetters) {
  std::vector<std::string> lines = {"x=1", "9: EXPORT 'Out.csv' x", "label 12: DELETE 'Old.txt'", "Label 14"};
  ASSERT_TRUE(CollectMacroLabels(lines)) << LoadMessage(ErrorState);
  EXPECT_EQ(lines[1], " EXPORT 'Out.csv' x");
  EXPECT_EQ(lines[2], " DELETE 'Old.txt'");
  EXPECT_EQ(lines[3], "");
}

// An assignment nested too deep is told as such, not as an unknown command.
TEST_F(MacroTest, DeeplyNestedAssignmentSaysWhatIsWrong) {
  const std::string deep = "x = " + std::string(3000, '(') + "1" + std::string(3000, ')');
  EXPECT_EQ(RunText(deep), kMsgNestedTooDeep) << LoadMessage(ErrorState);
}

TEST_F(MacroTest, QueuedBranchRunsAfterTheRestOfItsLine) {
  EXPECT_EQ(RunText("x=2\nb=0\nIF x>1 THEN a=1; b=7\nc=a"), 0);
  EXPECT_DOUBLE_EQ(Value("B"), 7);
  EXPECT_DOUBLE_EQ(Value("C"), 1);
  EXPECT_FALSE(Has("Q")) << "no leftover";
}

TEST_F(MacroTest, ArgumentsAndLabels) {
  EXPECT_EQ(RunText("x=%%1*2\nLOG %%3", {"3", "'Pump'"}), 0);
  EXPECT_DOUBLE_EQ(Value("X"), 6);
  EXPECT_NE(Log().find("\r\n%%3\r\n"), std::string::npos) << Log();
  EXPECT_NE(RunText("x=%%1", {"%%1"}), 0) << "ends: the argument is put in once";

  std::string hundred;
  for (int i = 1; i <= 100; ++i) hundred += std::to_string(i) + ": n=" + std::to_string(i) + "\n";
  EXPECT_EQ(RunText(hundred), 0);
  EXPECT_DOUBLE_EQ(Value("N"), 100);
  SetUp();
  EXPECT_EQ(RunText(hundred + "101: m=1\n"), kMsgStoredText);
  EXPECT_EQ(StoredMessageText, "The maximum number of labels in a macro command set is 100");
  EXPECT_FALSE(Has("N")) << "stops before the first statement";
}

TEST_F(MacroTest, IfWithNoLogMarkerIsNotLogged) {
  EXPECT_EQ(RunText("x=1\nIF x>0 THEN y=1 //NOLOG\nIF x>0 THEN z=1\n"), 0);
  const std::string log = Log();
  EXPECT_EQ(log.find("IF x>0 THEN y=1"), std::string::npos) << log;
  EXPECT_NE(log.find("IF x>0 THEN z=1"), std::string::npos) << log;
}

TEST_F(MacroTest, LogOffAndOnResumesTheSameLog) {
  EXPECT_EQ(RunText("LOG one\nLOG OFF\nLOG two\nLOG ON\nLOG three"), 0);
  const std::string log = Log();
  EXPECT_NE(log.find("one\r\nLOG ON\r\nthree\r\n"), std::string::npos) << log;
}

TEST_F(MacroTest, DispatchTableOrder) {
  ASSERT_EQ(MacroDispatchTable().size(), 67u);
  for (size_t i = 0; i < 67; ++i) EXPECT_EQ(MacroDispatchTable()[i].number, static_cast<int>(i + 1));
  // A family that registers later is reached at its place.
  int seen = 0;
  RegisterMacroCommand(6, [&](std::string& u, MacroCommandContext& ctx) {
    if (u.rfind("SOLVETABLE", 0) == 0) ctx.handled = true, ++seen;
  });
  RegisterMacroCommand(31, [&](std::string& s, MacroCommandContext& ctx) {
    if (s.rfind("CLEAR ", 0) == 0 || s.rfind("clear ", 0) == 0) ctx.handled = true;
  });
  MacroCommandContext ctx;
  ExecuteMacroCommand("SOLVETABLE Table 1", ctx);
  EXPECT_EQ(LastMacroDispatchEntry(), 6);
  EXPECT_EQ(seen, 1);
  ExecuteMacroCommand("CLEAR LOOKUPCOL", ctx);
  EXPECT_EQ(LastMacroDispatchEntry(), 31);
  ExecuteMacroCommand("SOLVETABLEx", ctx);
  EXPECT_EQ(LastMacroDispatchEntry(), 6);
  RegisterMacroCommand(6, nullptr);
  RegisterMacroCommand(31, nullptr);
  ClearError();
  ExecuteMacroCommand("SOLVETABLE Table 1", ctx);
  EXPECT_EQ(ErrorState, kMsgUnrecognizedCommand);
}

TEST_F(MacroTest, SolveGoesThroughTheCommandRegistry) {
  int solves = 0;
  Commands().Add({"Solve", "Solve", "F2", nullptr, [&] { ++solves; }});
  EXPECT_EQ(RunText("SOLVE\nSOLVE {x}\nsolve"), 0);
  EXPECT_EQ(solves, 3);
  Commands().SetGate([](std::string_view id) { return id != "Solve"; });
  EXPECT_NE(RunText("SOLVE"), 0);
  EXPECT_EQ(solves, 3);
  Commands().SetGate(nullptr);
  SetUp();
  EXPECT_EQ(RunText("CLEAR"), 0);
  EXPECT_EQ(LastMacroDispatchEntry(), 11);
}

TEST_F(MacroTest, SolveAndUnitsLogTheirOwnLines) {
  Commands().Add({"Solve", "Solve", "F2", nullptr, [] {}});
  const std::string doc = (dir / "calc.zor").string();
  const std::string held = OpenDocument().FileName;
  OpenDocument().FileName = doc;
  EXPECT_EQ(RunText("UNITS K KPA\nSOLVE\n"), 0) << LoadMessage(ErrorState);
  OpenDocument().FileName = held;
  const std::string log = Log();
  EXPECT_NE(log.find("\r\nSetting the Unit System to  K KPA\r\n"), std::string::npos) << log;
  EXPECT_NE(log.find("\r\nSolving " + doc + "\r\n"), std::string::npos) << log;
}

// The user's cancel (Ctrl-C in the console, Escape in the window) is the
// run's until ONERROR takes it: the first one goes to the handler and the
// lines after its label run; a second one, or Exit, ends the run past
// ONERROR with the cancel message. A statement's own stop flag does not
// outlive it, and no statement clears a cancel the run has not taken.
TEST_F(MacroTest, OnErrorTakesTheFirstCancelAndASecondOneEndsTheRun) {
  // PRESS: the user presses Escape (or Ctrl-C) while the statement runs.
  RegisterMacroCommand(64, [](std::string& st, MacroCommandContext& ctx) {
    if (st == "PRESS") RequestCancel();
    else if (st == "EXIT") RequestRunEnd();
    else if (st == "STOPFLAG") AbortFlag = true;  // stops the statement's own work, no cancel
    else return;
    ctx.handled = true;
  });
  struct Case {
    const char* name;
    std::string presses;  // the statements the handler's n-th pass runs, by n
    bool onError;
    int error;
    double x;  // passes through label 9
    bool interrupted, done;
  };
  const Case cases[] = {
      {"one cancel, ONERROR", "IF x=1 THEN PRESS\n", true, 0, 101, false, true},
      {"two cancels, ONERROR", "IF x<3 THEN PRESS\n", true, kMsgCancelled, 2, true, false},
      {"one cancel, no ONERROR", "IF x=1 THEN PRESS\n", false, kMsgCancelled, 1, false, false},
      {"Exit, ONERROR", "IF x=1 THEN EXIT\n", true, kMsgCancelled, 1, true, false},
      {"own stop flag", "STOPFLAG\n", true, 0, 101, false, true},
  };
  for (const Case& c : cases) {
    const std::string text = std::string(c.onError ? "ONERROR GOTO 9\n" : "") + "x=0\n9: x=x+1\n" + c.presses +
                             "IF x>100 THEN GOTO 99\nGOTO 9\n99: LOG done\n";
    EXPECT_EQ(RunText(text), c.error) << c.name << ": " << LoadMessage(ErrorState);
    EXPECT_DOUBLE_EQ(Value("X"), c.x) << c.name;
    EXPECT_EQ(MacroRunInterrupted(), c.interrupted) << c.name;
    EXPECT_EQ(Log().find("done") != std::string::npos, c.done) << c.name;
    // The run leaves no request behind for the next one.
    EXPECT_FALSE(CancelRequested()) << c.name;
  }
  RegisterMacroCommand(64, nullptr);
}

// A routine that shows its failure and leaves only the cancel mark: the
// statement fails with the failure shown, which ONERROR takes; a cancel with
// no failure shown stays a cancel.
TEST_F(MacroTest, AFailureShownAndMarkedAsCancelledEndsTheRunWithItsOwnText) {
  RegisterMacroCommand(64, [](std::string& st, MacroCommandContext& ctx) {
    if (st != "SHOWN" && st != "CANCELLED") return;
    ctx.handled = true;
    if (st == "SHOWN") Alert("The copy to the Lookup table failed.", kAlertError, false);
    ErrorState = kMsgCancelled;
  });
  EXPECT_EQ(RunText("x=1\nSHOWN\nx=2"), kMsgStoredText);
  EXPECT_EQ(LoadMessage(ErrorState), "The copy to the Lookup table failed.");
  EXPECT_NE(Log().find("*** Error *** The copy to the Lookup table failed.\r\n"), std::string::npos) << Log();
  EXPECT_DOUBLE_EQ(Value("X"), 1);
  EXPECT_EQ(RunText("ONERROR GOTO 9\nSHOWN\nx=2\n9: y=3"), 0);
  EXPECT_DOUBLE_EQ(Value("Y"), 3);
  EXPECT_EQ(RunText("x=1\nCANCELLED\nx=2"), kMsgCancelled);
  RegisterMacroCommand(64, nullptr);
}

TEST_F(MacroTest, ARunDuringARunIsRefused) {
  RegisterMacroCommand(64, [&](std::string& s, MacroCommandContext& ctx) {
    if (s != "NEST") return;
    ctx.handled = true;
    RunMacro((dir / "test.zmf").string());
  });
  EXPECT_EQ(RunText("x=1\nNEST\nx=2"), kMsgStoredText);
  EXPECT_DOUBLE_EQ(Value("X"), 1);
  RegisterMacroCommand(64, nullptr);
}

}  // namespace
}  // namespace zor
