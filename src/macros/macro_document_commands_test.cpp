// SAVE, the recorded Merge line and RESET replayed as statements.
#include "macros/macro_document_commands.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "app/commands.h"
#include "core/document_state.h"
#include "core/errors.h"
#include "core/host.h"
#include "core/message_ids.h"
#include "core/model.h"
#include "documents/doc_io.h"
#include "documents/doc_model.h"
#include "equations/driver.h"
#include "equations/solution_state.h"
#include "macros/install.h"
#include "macros/macro_file_commands.h"
#include "shell/file_commands.h"
#include "solver/text_test_fixture.h"

namespace zor {
namespace {

namespace fs = std::filesystem;

class MacroDocumentTest : public testing_support::EquationTextTest {
 protected:
  void SetUp() override {
    EquationTextTest::SetUp();
    InstallMacroEngine();
    if (Commands().Find("Merge") == nullptr) RegisterFileCommands(Commands());
    dir_ = (fs::temp_directory_path() / ("zor_macro_doc_" + std::to_string(::getpid()))).string();
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    OpenDocument().FileName.clear();
    ClearMacroAssignedVariables();
  }
  void TearDown() override {
    OpenDocument().FileName.clear();
    ClearMacroAssignedVariables();
    SetMacroUnattended(false);
    fs::remove_all(dir_);
    EquationTextTest::TearDown();
  }
  int Run(const std::string& statement) {
    ClearError();
    MacroCommandContext ctx;
    ctx.inRun = false;
    ExecuteMacroCommand(statement, ctx);
    return ErrorState;
  }
  std::string Path(const std::string& name) const { return dir_ + "/" + name; }
  std::string dir_;
};

TEST_F(MacroDocumentTest, SaveWritesUnderTheNameAsWrittenOrTheDocumentsOwn) {
  editor.SetText("a = 1\n");
  const std::string target = Path("Mixed Case.zor");
  ASSERT_EQ(Run("save '" + target + "'"), 0);
  EXPECT_EQ(LastMacroDispatchEntry(), 18);
  ASSERT_TRUE(fs::exists(target)) << "the name keeps its case";
  EXPECT_EQ(OpenDocument().FileName, target);
  EXPECT_TRUE(DocumentSaved());

  // SAVE alone writes the document under its own name.
  editor.SetText("a = 2\n");
  MarkDocumentChanged();
  ASSERT_EQ(Run("SAVE"), 0);
  EXPECT_TRUE(DocumentSaved());
  editor.SetText("");
  ASSERT_TRUE(ReadDocumentFile(false, target));
  EXPECT_EQ(editor.Text().substr(0, 5), "a = 2");

  // An untitled document: nothing is written, and the run says so.
  OpenDocument().FileName.clear();
  MarkDocumentChanged();
  SetMacroUnattended(true);
  EXPECT_NE(Run("SAVE"), 0);
  EXPECT_FALSE(DocumentSaved());
}

// A save that fails (a folder that is not there) stops the macro as failed.
TEST_F(MacroDocumentTest, AFailedSaveIsAMacroError) {
  editor.SetText("a = 1\n");
  EXPECT_EQ(Run("SAVE '" + Path("missing/folder/x.zor") + "'"), kMsgStoredText);
  EXPECT_NE(LoadMessage(kMsgStoredText).find("was not saved"), std::string::npos);
  EXPECT_FALSE(fs::exists(Path("missing")));
}

TEST_F(MacroDocumentTest, TheRecordedMergeLineMergesAtItsCaret) {
  editor.SetText("b = 2\r\n");
  const std::string other = Path("other.zor");
  ASSERT_TRUE(SaveDocument(other, false, true));
  struct Case {
    std::string options;
    std::string want;
  } cases[] = {
      {"  /6", "a = 1\nb = 2\nc = 3\n"},
      {"  /0", "b = 2\na = 1\nc = 3\n"},
      {"  /999", "a = 1\nc = 3\nb = 2\n"},  // past the end: at the end
  };
  FileDialogHost* held = &FileDialogs();
  for (const Case& c : cases) {
    editor.SetText("a = 1\nc = 3\n");
    MarkDocumentSaved();
    ASSERT_EQ(Run("Merge " + other + c.options), 0) << c.options;
    EXPECT_EQ(editor.Text(), c.want) << c.options;
    EXPECT_FALSE(DocumentSaved());
    EXPECT_EQ(&FileDialogs(), held) << "the file dialogs are given back";
  }
  editor.SetText("a = 1\n");
  EXPECT_EQ(Run("Merge " + Path("missing.zor") + "  /0"), kMsgNameNotFound);
  EXPECT_EQ(editor.Text(), "a = 1\n");
}

TEST_F(MacroDocumentTest, ResetTakesNamesOutOfTheMacroAssignedList) {
  ASSERT_EQ(Run("X = 3"), 0);
  ASSERT_EQ(Run("Y = 4"), 0);
  ASSERT_EQ(Run("Z = 5"), 0);
  ASSERT_EQ(MacroAssignedVariables().size(), 3u);
  ASSERT_EQ(Run("RESET"), 0);
  EXPECT_EQ(MacroAssignedVariables().size(), 3u) << "RESET alone changes nothing";
  // A name that is no variable fails the statement; those before it are reset.
  ASSERT_EQ(Run("reset x Z nope"), kMsgVariableMissing);
  EXPECT_EQ(LoadMessage(ErrorState), "Variable NOPE does not exist.");
  EXPECT_EQ(LastMacroDispatchEntry(), 24);
  EXPECT_EQ(MacroAssignedVariables(), std::vector<std::string>{"Y"});
  EXPECT_EQ(MainBlock().Var(VariableIndexByName(MainBlock(), "X")).InUse, 0);
  EXPECT_LT(MainBlock().Var(VariableIndexByName(MainBlock(), "Y")).InUse, 0);
}

// A macro's assignment applies while it runs: SAVE writes the document's own
// equations and values, and the document solves afterwards, opened again or
// solved in place.
TEST_F(MacroDocumentTest, AMacrosAssignmentIsNeverSavedAsTheDocuments) {
  Commands().Add({"Solve", "Solve", "F2", nullptr, [] { CompileEquations(false, true); }});
  std::ofstream(Path("doc.txt")) << "x = 1\ny = 2*x\n";
  const std::string after = Path("after.zor");
  RunMacroText("m", "OPEN '" + Path("doc.txt") + "'\nSOLVE\nx = 5\nz = x + 1\nSAVE '" + after + "'\n", dir_);
  ASSERT_EQ(ErrorState, 0) << LoadMessage(ErrorState);
  auto value = [](const char* name) { return MainBlock().Var(VariableIndexByName(MainBlock(), name)).Value; };
  EXPECT_EQ(value("Z"), 6) << "the macro's x applied while it ran";
  CompileEquations(false, true);
  EXPECT_EQ(ErrorState, 0) << LoadMessage(ErrorState);
  EXPECT_EQ(value("Y"), 2);
  ASSERT_TRUE(ReadDocumentFile(false, after));
  CompileEquations(false, true);
  EXPECT_EQ(ErrorState, 0) << LoadMessage(ErrorState);
  EXPECT_EQ(value("Y"), 2);
}

// EXPORT of a name that is no variable is an error, not a text written as a
// value.
TEST_F(MacroDocumentTest, ExportOfANameThatIsNoVariableIsAnError) {
  editor.SetText("z = 2\n");
  CompileEquations(false, true);
  RunMacroText("m", "EXPORT '" + Path("d1.csv") + "' z, 'text'\n", dir_);
  EXPECT_EQ(ErrorState, 0) << LoadMessage(ErrorState);
  EXPECT_TRUE(fs::exists(Path("d1.csv")));
  RunMacroText("m", "EXPORT '" + Path("d2.csv") + "' z, nosuch\n", dir_);
  EXPECT_EQ(LoadMessage(ErrorState), "Variable NOSUCH in the EXPORT directive was not found.");
  EXPECT_FALSE(fs::exists(Path("d2.csv")));
}

// SAVESOL after a Solve that failed (ONERROR went on) writes no guesses as a
// solution; after a Solve that solved, it writes the solution.
TEST_F(MacroDocumentTest, SaveSolWritesOnlyASolutionThatStands) {
  Commands().Add({"Solve", "Solve", "F2", nullptr, [] { CompileEquations(false, true); }});
  std::ofstream(Path("bad.txt")) << "y^2 = -1\n";
  std::ofstream(Path("good.txt")) << "y = 2\n";
  RunMacroText("m", "OPEN '" + Path("bad.txt") + "'\nONERROR GOTO 9\nSOLVE\n9: ONERROR GOTO 0\nSAVESOL '" + Path("bad.sol") + "'\n",
               dir_);
  EXPECT_EQ(LoadMessage(ErrorState), "SAVESOL: the last Solve found no solution, so there is no solution to save.");
  EXPECT_FALSE(fs::exists(Path("bad.sol")));
  RunMacroText("m", "OPEN '" + Path("good.txt") + "'\nSOLVE\nSAVESOL '" + Path("good.sol") + "'\n", dir_);
  EXPECT_EQ(ErrorState, 0) << LoadMessage(ErrorState);
  EXPECT_TRUE(fs::exists(Path("good.sol")));
}

// After a Solve that found no solution (ONERROR went on) the unknowns hold
// the last iteration's values and the Arrays and Integral tables are not its
// solution: every statement that would write, copy or compute with them
// refuses, saying why, and writes nothing. Values the macro or the equations
// gave stand and are written.
TEST_F(MacroDocumentTest, NothingWritesOrReadsTheValuesOfASolveThatFailed) {
  Commands().Add({"Solve", "Solve", "F2", nullptr, [] { CompileEquations(false, true); }});
  std::ofstream(Path("bad.txt")) << "y^2 = -1\na = 2\n";
  const std::string failed = "the last Solve found no solution, so ";
  const struct {
    std::string statement, message, file;
  } cases[] = {
      {"SAVESOL 'x.sol'", "SAVESOL: " + failed + "there is no solution to save.", "x.sol"},
      {"EXPORT 'x.csv' n, y", "EXPORT: " + failed + "y has no solved value to write.", "x.csv"},
      {"EXPORTTEXT 'x.txt' y", "EXPORT: " + failed + "y has no solved value to write.", "x.txt"},
      {"SAVEINT 'x.csv'", "SAVEINT: " + failed + "there is no Integral table of it to save.", "x.csv"},
      {"COPY SOLUTION", "COPY: " + failed + "there is no solution to copy.", ""},
      {"COPY ARRAYSTABLE", "COPY: " + failed + "there is no Arrays table of it to copy.", ""},
      {"UPDATEGUESS", "UPDATEGUESS: " + failed + "there is no solution to take the guesses from.", ""},
      {"v = y + 1", "v = y + 1: " + failed + "y has no solved value.", ""},
      {"IF y > 0 THEN v = 1", "IF Y > 0: " + failed + "y has no solved value.", ""},
      {"EXPORT 'ok.csv' n, a", "", "ok.csv"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.statement);
    RunMacroText("m", "OPEN '" + Path("bad.txt") + "'\nn = 4\nONERROR GOTO 9\nSOLVE\n9: ONERROR GOTO 0\n" + c.statement + "\n",
                 dir_);
    EXPECT_EQ(ErrorState > 0 ? LoadMessage(ErrorState) : std::string(), c.message);
    if (!c.file.empty()) EXPECT_EQ(fs::exists(Path(c.file)), c.message.empty());
    if (!c.file.empty()) fs::remove(Path(c.file));
  }
}

// One rule for every statement that writes, copies or prints values, and
// for every statement that reads a string of the equations (an IF
// comparison, a file name, a dialog's text): they go out only with a
// solution of the equations as they now stand. In every state without one
// (never solved, after CLEAR, after a change, after a Solve that failed) each
// refuses, says why and writes nothing, never the guesses, the not-set marker
// or a last iteration; after a Solve each writes the solution. A value the
// macro gave is written as it is in every state, and so is one the equations
// gave directly, while nothing changed since a Solve that failed.
TEST_F(MacroDocumentTest, OutputsAppearOnlyWithASolutionOfTheEquationsAsTheyStand) {
  Commands().Add({"Solve", "Solve", "F2", nullptr, [] { CompileEquations(false, true); }});
  const std::string strings = "s$ = 'vane 7'\nf$ = '" + Path("saved.zor") + "'\ne$ = '" + Path("named.csv") + "'\n";
  const std::string doc = "y = 3\nx = sqrt(y*3)\n" + strings;
  std::ofstream(Path("doc.txt")) << doc;
  std::ofstream(Path("bad.txt")) << "y = 3\nx^2 = -y\n" + strings;
  const std::string open = "OPEN '" + Path("doc.txt") + "'\nn = 4\n";
  const std::string none = "there is no solution of the equations as they now stand, so ";
  const std::string failed = "the last Solve found no solution, so ";
  enum class Then { nothing, compile, edit };
  const struct {
    const char* state;
    std::string macro;  // leaves the state
    Then then;          // then the program's OPEN compiles, or the Equations window changes the equations
    std::string why;    // "" a solution stands
  } states[] = {
      {"never solved", open, Then::compile, none},
      {"after CLEAR", open + "SOLVE\nCLEAR\n", Then::nothing, none},
      {"after a change", open + "SOLVE\n", Then::edit, none},
      {"after a failed Solve", "OPEN '" + Path("bad.txt") + "'\nn = 4\nONERROR GOTO 9\nSOLVE\n9: ONERROR GOTO 0\n",
       Then::nothing, failed},
      {"after a failed Solve and a change",
       "OPEN '" + Path("bad.txt") + "'\nn = 4\nONERROR GOTO 9\nSOLVE\n9: ONERROR GOTO 0\ny = 5\n", Then::nothing, none},
      {"after a Solve", open + "SOLVE\n", Then::nothing, ""},
  };
  const struct {
    std::string statement, refusal, file, written;
    bool direct;  // reads only what the equations give directly
  } outputs[] = {
      {"SAVESOL 'out.sol'", "SAVESOL: {}there is no solution to save.", "out.sol", "x=3", false},
      {"EXPORT 'out.csv' n, x", "EXPORT: {}x has no solved value to write.", "out.csv", "4.00000000E+00,3.00000000E+00",
       false},
      {"EXPORTTEXT 'out.txt' x", "EXPORT: {}x has no solved value to write.", "out.txt", "3.00000000E+00", false},
      {"COPY SOLUTION", "COPY: {}there is no solution to copy.", "", "", false},
      {"EXPORT 'given.csv' n", "", "given.csv", "4", false},
      {"IF s$ = 'vane 7' THEN n = 5\nEXPORT 'if.csv' n", "IF S$ = 'VANE 7': {}s$ has no solved value.", "if.csv", "5", true},
      {"SAVE f$", "SAVE f$: {}f$ has no solved value.", "saved.zor", "", true},
      {"EXPORT e$ n", "EXPORT: {}e$ has no solved value.", "named.csv", "4", true},
      {"EXPORT 'str.csv' n, s$", "EXPORT: {}s$ has no solved value to write.", "str.csv", "vane 7", true},
      {"MESSAGEDIALOG s$\nEXPORT 'shown.csv' n", "MESSAGEDIALOG s$: {}s$ has no solved value.", "shown.csv", "4", true},
      // A refusal on either side of AND or OR ends the condition.
      {"IF s$ = 'vane 7' AND n = 4 THEN n = 5\nEXPORT 'and.csv' n", "IF S$ = 'VANE 7': {}s$ has no solved value.",
       "and.csv", "5", true},
      {"IF x > 100 OR n = 4 THEN n = 5\nEXPORT 'or.csv' n", "IF X > 100: {}x has no solved value.", "or.csv", "5",
       false},
  };
  for (const auto& st : states) {
    for (const auto& o : outputs) {
      SCOPED_TRACE(std::string(st.state) + ": " + o.statement);
      if (st.then == Then::nothing) {
        RunMacroText("m", st.macro + o.statement + "\n", dir_);
      } else {
        RunMacroText("m", st.macro, dir_);
        ASSERT_EQ(ErrorState, 0) << LoadMessage(ErrorState);
        if (st.then == Then::compile) ASSERT_EQ(Compile(doc), 0);
        if (st.then == Then::edit) {
          editor.SetText("y = 4\nx = sqrt(y*3)\n" + strings);
          ForgetSolution();
        }
        RunMacroText("m", "n = 4\n" + o.statement + "\n", dir_);
      }
      const bool stands = st.why.empty() || (o.direct && st.why == failed);
      std::string refusal = stands ? std::string() : o.refusal;
      if (const size_t at = refusal.find("{}"); at != std::string::npos) refusal.replace(at, 2, st.why);
      EXPECT_EQ(ErrorState > 0 ? LoadMessage(ErrorState) : std::string(), refusal);
      EXPECT_FALSE(fs::exists("f$")) << "a string variable's name is no file name";
      if (o.file.empty()) continue;
      std::ifstream in(Path(o.file));
      std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
      EXPECT_EQ(in.is_open(), refusal.empty()) << text;
      if (refusal.empty()) EXPECT_NE(text.find(o.written), std::string::npos) << text;
      EXPECT_EQ(text.find("9999"), std::string::npos) << text;
      fs::remove(Path(o.file));
    }
  }
}

// A statement computes only with values that stand: an assignment's right
// side, a table cell written from a variable and an IF condition read an
// unknown only with a solution of the equations as they now stand. In every
// other state the statement refuses, naming the variable, and nothing takes
// a guess, the mark CLEAR leaves or a last iteration as the value.
TEST_F(MacroDocumentTest, MacroStatementsReadOnlyValuesThatStand) {
  Commands().Add({"Solve", "Solve", "F2", nullptr, [] { CompileEquations(false, true); }});
  std::ofstream(Path("sim.txt")) << "x + y = 10\nx - y = 2\n";
  std::ofstream(Path("bad.txt")) << "x^2 = -y\ny = 3\n";
  const std::string open = "OPEN '" + Path("sim.txt") + "'\n";
  const std::string none = "there is no solution of the equations as they now stand, so ";
  const struct {
    const char* state;
    std::string macro;
    std::string why;  // "" a solution stands
  } states[] = {
      {"never solved", open, none},
      {"after CLEAR", open + "SOLVE\nCLEAR\n", none},
      {"after a failed Solve", "OPEN '" + Path("bad.txt") + "'\nONERROR GOTO 9\nSOLVE\n9: ONERROR GOTO 0\n",
       "the last Solve found no solution, so "},
      {"after a Solve", open + "SOLVE\n", ""},
  };
  const struct {
    std::string reads, refusal, writes;
  } ways[] = {
      {"z = x", "z = x: {}x has no solved value.", "EXPORT 'out.csv' z"},
      {"z = x + 1", "z = x + 1: {}x has no solved value.", "EXPORT 'out.csv' z"},
      {"IF x > 0 THEN z = 6", "IF X > 0: {}x has no solved value.", "EXPORT 'out.csv' z"},
      {"NEWLOOKUP 'L' ROWS 2 COLS 2\nLookup['L',1,1] = x",
       "Lookup['L',1,1] = x: {}x has no solved value to write.", "SAVELOOK 'L' 'out.csv'"},
      {"NEWTABLE 'T' 2 a\nParametric['T',1,1] = x", "Parametric['T',1,1] = x: {}x has no solved value to write.",
       "SAVETABLE 'T' 'out.csv'"},
  };
  for (const auto& st : states) {
    for (const auto& w : ways) {
      SCOPED_TRACE(std::string(st.state) + ": " + w.reads);
      RunMacroText("m", st.macro, dir_);
      ASSERT_EQ(ErrorState, st.why.empty() ? 0 : ErrorState) << LoadMessage(ErrorState);
      // The program's OPEN compiles the document it read, without solving.
      if (std::string(st.state) == "never solved") ASSERT_EQ(Compile("x + y = 10\nx - y = 2\n"), 0);
      RunMacroText("m", w.reads + "\n" + w.writes + "\n", dir_);
      std::string refusal = st.why.empty() ? std::string() : w.refusal;
      if (const size_t at = refusal.find("{}"); at != std::string::npos) refusal.replace(at, 2, st.why);
      EXPECT_EQ(ErrorState > 0 ? LoadMessage(ErrorState) : std::string(), refusal);
      std::ifstream in(Path("out.csv"));
      std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
      EXPECT_EQ(in.is_open(), refusal.empty()) << text;
      if (refusal.empty()) EXPECT_TRUE(text.find('6') != std::string::npos || text.find('7') != std::string::npos) << text;
      EXPECT_EQ(text.find("9999"), std::string::npos) << text;
      EXPECT_EQ(text.find("9998"), std::string::npos) << text;
      in.close();
      fs::remove(Path("out.csv"));
    }
  }
}

// A macro's assignment to a variable of the equations leaves the solution
// behind, as an edit does: what the variables hold then solves nothing. An
// assignment to a name only the macro uses, or of the value it holds, keeps
// the solution.
TEST_F(MacroDocumentTest, AnAssignmentToAnEquationsVariableEndsTheSolution) {
  Commands().Add({"Solve", "Solve", "F2", nullptr, [] { CompileEquations(false, true); }});
  std::ofstream(Path("doc.txt")) << "y = 3\nx = sqrt(y*3)\n";
  const struct {
    std::string assignment;
    bool stands;
  } cases[] = {
      {"y = 5", false}, {"x = 1", false}, {"z = x + 1", true}, {"y = 3", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.assignment);
    RunMacroText("m", "OPEN '" + Path("doc.txt") + "'\nSOLVE\n" + c.assignment + "\nSAVESOL 'out.sol'\n", dir_);
    EXPECT_EQ(ErrorState > 0 ? LoadMessage(ErrorState) : std::string(),
              c.stands ? "" : "SAVESOL: there is no solution of the equations as they now stand, so there is no solution to save.");
    EXPECT_EQ(fs::exists(Path("out.sol")), c.stands);
    fs::remove(Path("out.sol"));
  }
}


// A string variable's text comes back from every form a macro opens and
// solves (the export form stores its display format as a number too).
TEST_F(MacroDocumentTest, OpenedStringsSolveToTheirTextInEveryForm) {
  Commands().Add({"Solve", "Solve", "F2", nullptr, [] { CompileEquations(false, true); }});
  for (const char* name : {"doc.zor", "doc.XPT", "doc.txt"}) {
    SCOPED_TRACE(name);
    editor.SetText("s$ = 'abc'\nx = 1\n");
    CompileEquations(false, true);
    ASSERT_TRUE(SaveDocument(Path(name), false, true));
    RunMacroText("m", "OPEN '" + Path(name) + "'\nSOLVE\nSAVESOL 'out.sol'\n", dir_);
    ASSERT_EQ(ErrorState, 0) << LoadMessage(ErrorState);
    std::ifstream in(Path("out.sol"));
    const std::string sol((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_NE(sol.find("s$=abc"), std::string::npos) << sol;
    fs::remove(Path("out.sol"));
  }
}

}  // namespace
}  // namespace zor
