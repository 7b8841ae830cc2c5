// What every file-writing statement of a macro leaves of a file the user did
// not choose to replace: the file's bytes as they were, and a failed
// statement or a log line that says why. One table over the writers and the
// targets that try them: a read-only file, a file an append cannot continue,
// the running macro's own file and a taken rename target.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "app/commands.h"
#include "core/errors.h"
#include "core/handles.h"
#include "core/message_ids.h"
#include "core/paths.h"
#include "core/write_access.h"
#include "documents/doc_io.h"
#include "documents/doc_model.h"
#include "equations/driver.h"
#include "macros/install.h"
#include "macros/macro_engine.h"
#include "solver/text_test_fixture.h"
#include "tables/table_model.h"

namespace zor {
namespace {

namespace fs = std::filesystem;

class WriteRulesTest : public testing_support::EquationTextTest {
 protected:
  void SetUp() override {
    EquationTextTest::SetUp();
    InstallMacroEngine();
    ResetAllTables();
    dir = fs::temp_directory_path() / ("zor_write_rules_" + std::to_string(getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    heldRules = WriteAccess();
    WriteAccess().AllowedFolders = {dir.string()};
    SetWorkingFolder(dir.string());
  }
  void TearDown() override {
    WriteAccess() = heldRules;
    ForgetAllowedWriteFolders();
    SetWorkingFolder("");
    ResetAllTables();
    fs::remove_all(dir);
    EquationTextTest::TearDown();
  }
  // Runs the macro; answers what the user is told: the error of the run and
  // the macro log.
  std::string RunText(const std::string& text) {
    std::ofstream(dir / "t.zmf", std::ios::binary) << text;
    alerts.last_text.clear();
    RunMacro((dir / "t.zmf").string());
    return (ErrorState ? LoadMessage(ErrorState) : std::string()) + "|" + alerts.last_text + "|" +
           Read(dir / "ZORMacro.log");
  }
  static std::string Read(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
  }
  void Put(const fs::path& p, const std::string& bytes, mode_t mode = 0644) {
    ::chmod(p.c_str(), 0644);
    std::ofstream(p, std::ios::binary | std::ios::trunc) << bytes;
    ::chmod(p.c_str(), mode);
  }
  fs::path dir;
  WriteAccessRules heldRules;
};

const std::string kAccessDenied = "File access denied.  Either the file is marked read-only";

// Every writer, every target it must leave alone: the old bytes stay and the
// run says why.
TEST_F(WriteRulesTest, NoWriterChangesAFileTheUserDidNotChooseToReplace) {
  const std::string binary("PK\x03\x04\x00\x01\x02 binary", 15);
  const std::string eightBit = "Temp\xE9rature\r\n";  // code page 1252
  struct Case {
    const char* what;
    std::string target;
    std::string bytes;
    mode_t mode;
    std::string statement;
    std::string told;  // part of what the user is told
    bool directive = false;  // a line of the equations, not a macro statement
    bool folder = false;     // the target is a folder
  };
  const std::string longName(252, 'n');
  const std::string table = "NEWTABLE 'Runs' Runs=2 X Y\nALTERVAL 'Runs' X ROWS=1..2 FIRST=1 LAST=2\n";
  const Case cases[] = {
      // A read-only file is replaced, appended to, deleted or renamed over by
      // no writer, whoever runs the program.
      {"SAVE .zor", "T.zor", "old document", 0444, "SAVE 'T.zor'", kAccessDenied},
      {"SAVE .txt", "T.txt", "old text", 0444, "SAVE 'T.txt'", kAccessDenied},
      {"CONVERT .xpt", "T.xpt", "old export", 0444, "SAVE 'T.xpt'", kAccessDenied},
      {"SAVESOL", "T.txt", "old", 0444, "SAVESOL 'T.txt'", kAccessDenied},
      {"SAVESOL /A", "T.txt", "x=1\r\n", 0444, "SAVESOL 'T.txt' /A", kAccessDenied},
      {"EXPORT", "T.csv", "old", 0444, "EXPORT 'T.csv' x", kAccessDenied},
      {"EXPORT /A", "T.csv", "1\n", 0444, "EXPORT /A 'T.csv' x", kAccessDenied},
      {"SAVETABLE", "T.csv", "old", 0444, table + "SAVETABLE 'Runs' T.csv", kAccessDenied},
      {"SAVETABLE /A", "T.txt", "1\t2\r\n", 0444, table + "SAVETABLE 'Runs' T.txt /A", kAccessDenied},
      {"DELETE", "T.txt", "keep", 0444, "DELETE 'T.txt'", "Unable to delete file T.txt"},
      {"RENAME over", "T.txt", "keep", 0444, "RENAME 'src.txt' 'T.txt'", "Unable to rename file src.txt"},
      // An append adds to a file it can continue, or refuses naming it.
      {"SAVESOL /A binary", "T.txt", binary, 0644, "SAVESOL 'T.txt' /A", "T.txt: it holds binary"},
      {"EXPORT /A binary", "T.csv", binary, 0644, "EXPORT /A 'T.csv' x", "Cannot append to T.csv: it holds binary"},
      {"EXPORT /A 8-bit", "T.txt", eightBit, 0644, "S$='Δp'\nEXPORT /A 'T.txt' S$", "8-bit text, which cannot hold Δ"},
      {"SAVETABLE /A binary", "T.txt", binary, 0644, table + "SAVETABLE 'Runs' T.txt /A", "T.txt: it holds binary"},
      // The running macro's own file.
      {"SAVESOL own macro", "t.zmf", "", 0644, "SAVESOL 't.zmf'", "in use by the running macro"},
      {"SAVE own macro", "t.zmf", "", 0644, "SAVE 't.zmf'", "in use by the running macro"},
      // A taken rename target, read-only or not.
      {"RENAME taken", "T.txt", "keep", 0644, "RENAME 'src.txt' 'T.txt'", "Unable to rename file src.txt"},
      // The document's own directives, run by a Solve.
      {"$Export", "T.csv", "old", 0444, "$Export 'T.csv' x", kAccessDenied, true},
      {"$Export /A binary", "T.csv", binary, 0644, "$Export /A 'T.csv' x", "Cannot append to T.csv", true},
      {"$Export folder", "T.csv", "", 0755, "$Export 'T.csv' x", "(not a regular file)", true, true},
      // A folder where a file is named: the reason is said.
      {"SAVESOL folder", "T.txt", "", 0755, "SAVESOL 'T.txt'", "(not a regular file)", false, true},
      {"EXPORT folder", "T.csv", "", 0755, "EXPORT 'T.csv' x", "(not a regular file)", false, true},
      {"SAVETABLE folder", "T.csv", "", 0755, table + "SAVETABLE 'Runs' T.csv", "(not a regular file)", false, true},
      // A name longer than the system takes is said as that.
      {"SAVESOL long name", longName + ".txt", "", 0644, "SAVESOL '" + longName + ".txt'", "at most 255"},
      {"SAVE long name", longName + ".zor", "", 0644, "SAVE '" + longName + ".zor'", "at most 255"},
      {"LOGFILENAME long name", longName + ".log", "", 0644, "LOGFILENAME='" + longName + ".log'", "at most 255"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_EQ(Solve("x = 2"), 0);
    const fs::path target = dir / c.target;
    const std::string statement = "x = 2\n" + c.statement;
    Put(dir / "src.txt", "source");
    // The macro's own file holds the macro itself.
    const std::string before = c.bytes.empty() && c.target == "t.zmf" ? statement : c.bytes;
    if (c.folder) fs::create_directory(target);
    else if (c.target != "t.zmf") Put(target, before, c.mode);
    std::string told;
    if (c.directive) {
      EXPECT_NE(Solve(statement), 0);
      told = LoadMessage(ErrorState) + "|" + alerts.last_text;
    } else {
      told = RunText(statement);
    }
    if (c.folder) EXPECT_TRUE(fs::is_directory(target)) << told;
    else EXPECT_EQ(Read(target), before) << told;
    const size_t at = told.find(c.told);
    EXPECT_NE(at, std::string::npos) << told;
    // Message 388 names the file it kept.
    if (c.told == kAccessDenied && at != std::string::npos)
      EXPECT_NE(told.substr(at, told.find_first_of("|\n", at) - at).find(c.target), std::string::npos) << told;
    if (std::string(c.statement).rfind("RENAME", 0) == 0) EXPECT_EQ(Read(dir / "src.txt"), "source");
    ::chmod(target.c_str(), 0644);
    std::error_code none;  // a name too long was never made
    fs::remove_all(target, none);
    ResetAllTables();
    ClearError();
  }
}

// The open document's own file is replaced by saving the document only: no
// other writer (a statement, the document's own directive) writes or appends
// to it, and the run says why.
TEST_F(WriteRulesTest, OnlySavingTheDocumentReplacesItsFile) {
  const std::string doc = "x = 2\n";
  const std::string file = (dir / "E.txt").string();
  const std::pair<std::string, std::string> cases[] = {
      {"", "$Export 'E.txt' x\nx = 2\n"},  // the document's directive, run by a Solve
      {"SAVESOL 'E.txt'", doc},
      {"SAVESOL 'E.txt' /A", doc},
      {"EXPORT 'E.txt' x", doc},
      {"EXPORT /A 'E.txt' x", doc},
      {"NEWTABLE 'Runs' Runs=2 X Y\nSAVETABLE 'Runs' E.txt", doc},
      {"DELETE 'E.txt'", doc},
      {"RENAME 'E.txt' 'F.txt'", doc},
  };
  for (const auto& [statement, equations] : cases) {
    SCOPED_TRACE(statement);
    Put(file, equations);
    ASSERT_TRUE(ReadDocumentFile(false, file)) << alerts.last_text;
    std::string told;
    if (statement.empty()) {
      EXPECT_NE(Solve(equations), 0);
      told = LoadMessage(ErrorState) + "|" + alerts.last_text;
    } else {
      ASSERT_EQ(Solve(equations), 0);
      told = RunText(statement);
    }
    EXPECT_EQ(Read(file), equations) << told;
    EXPECT_NE(told.find("E.txt: the file is the open document"), std::string::npos) << told;
    ResetAllTables();
    ClearError();
  }
  // Saving the document itself replaces it (a new file at the name).
  Put(file, doc);
  ASSERT_TRUE(ReadDocumentFile(false, file)) << alerts.last_text;
  ASSERT_EQ(Solve(doc), 0);
  struct stat before{}, after{};
  ::stat(file.c_str(), &before);
  const std::string told = RunText("SAVE 'E.txt'");
  EXPECT_EQ(told.substr(0, 1), "|") << told;
  ::stat(file.c_str(), &after);
  EXPECT_NE(before.st_ino, after.st_ino);
}

// The protective "~" copy of a save never replaces or removes a "~" file
// the user marked read-only.
TEST_F(WriteRulesTest, ASaveKeepsAReadOnlyTildeFile) {
  ASSERT_EQ(Solve("x = 2"), 0);
  RunText("SAVE 'T.zor'");
  ASSERT_TRUE(fs::exists(dir / "T.zor"));
  Put(dir / "~T.zor", "PRECIOUS", 0444);
  fs::last_write_time(dir / "~T.zor", fs::last_write_time(dir / "T.zor") - std::chrono::hours(24));
  RunText("SAVE 'T.zor'");
  EXPECT_EQ(Read(dir / "~T.zor"), "PRECIOUS");
  EXPECT_TRUE(fs::exists(dir / "T.zor"));
  ::chmod((dir / "~T.zor").c_str(), 0644);
}

// Nor any "~" file it did not make itself: one newer than the document, or
// the open document (a "~" file opened to recover it and saved under the
// original name, with or without a newer file of that name).
TEST_F(WriteRulesTest, ASaveRemovesOnlyTheTildeCopyItMade) {
  ASSERT_EQ(Solve("x = 2"), 0);
  RunText("SAVE 'N.zor'");
  Put(dir / "~N.zor", "NEWER");
  fs::last_write_time(dir / "~N.zor", fs::last_write_time(dir / "N.zor") + std::chrono::hours(24));
  RunText("SAVE 'N.zor'");
  EXPECT_EQ(Read(dir / "~N.zor"), "NEWER");
  RunText("SAVE '~R.zor'");
  const std::string recovered = Read(dir / "~R.zor");
  ASSERT_FALSE(recovered.empty());
  for (const bool newerOriginal : {false, true}) {
    SCOPED_TRACE(newerOriginal);
    RunText("OPEN '~R.zor'");
    if (newerOriginal) {
      Put(dir / "R.zor", "OLD");
      fs::last_write_time(dir / "~R.zor", fs::last_write_time(dir / "R.zor") - std::chrono::hours(24));
    }
    const std::string told = RunText("SAVE 'R.zor'");
    EXPECT_EQ(told.substr(0, 1), "|") << told;
    EXPECT_EQ(Read(dir / "~R.zor"), recovered);
    EXPECT_NE(Read(dir / "R.zor"), "OLD");
  }
}

// What a writer may do with those targets it does: an append continues a
// text of its kind in that text's own encoding.
TEST_F(WriteRulesTest, AppendsContinueTheOldBytes) {
  ASSERT_EQ(Solve("x = 2"), 0);
  Put(dir / "sol.txt", "y=1  [-]\r\n\r\n");
  EXPECT_EQ(RunText("SAVESOL 'sol.txt' /A").substr(0, 1), "|");
  const std::string sol = Read(dir / "sol.txt");
  EXPECT_EQ(sol.rfind("y=1  [-]\r\n\r\nx=2", 0), 0u) << sol;
  // Rows go after a title line and after a table of another width; a
  // solution after notes. The old bytes are kept whole.
  const std::string table = "NEWTABLE 'Runs' Runs=2 X Y\nALTERVAL 'Runs' X ROWS=1..2 FIRST=1 LAST=2\n";
  for (const std::string& old : {std::string("Test run of the pump"), std::string("Pump runs\r\n"),
                                 std::string("a,b,c\r\n1,2,3\r\n")}) {
    SCOPED_TRACE(old);
    Put(dir / "log.csv", old);
    EXPECT_EQ(RunText(table + "SAVETABLE 'Runs' log.csv /A").substr(0, 1), "|");
    const std::string log = Read(dir / "log.csv");
    EXPECT_EQ(log.rfind(old, 0), 0u) << log;
    const std::string added = log.substr(old.size());
    EXPECT_EQ(added.rfind(old.back() == '\n' ? "1," : "\r\n1,", 0), 0u) << log;
    EXPECT_NE(added.find("\n2,"), std::string::npos) << log;
    Put(dir / "notes.txt", old);
    EXPECT_EQ(RunText("SAVESOL 'notes.txt' /A").substr(0, 1), "|");
    const std::string notes = Read(dir / "notes.txt");
    EXPECT_EQ(notes.rfind(old, 0), 0u) << notes;
    EXPECT_NE(notes.find("x=2", old.size()), std::string::npos) << notes;
    if (old.back() != '\n') {
      EXPECT_EQ(notes.substr(old.size(), 2), "\r\n") << notes;
    }
  }
  // An 8-bit file takes 8-bit letters in its own set.
  Put(dir / "e.txt", "Temp\xE9rature\n");
  EXPECT_EQ(RunText("S$='caf\xC3\xA9'\nEXPORT /A 'e.txt' S$").substr(0, 1), "|");
  const std::string e = Read(dir / "e.txt");
  EXPECT_EQ(e.rfind("Temp\xE9rature\n", 0), 0u) << e;
  EXPECT_NE(e.find("caf\xE9", 12), std::string::npos) << e;
  EXPECT_EQ(e.find("\xC3"), std::string::npos) << e;
}

// Letters outside the 8-bit set: the text forms keep them; the binary form
// keeps them in the equations and says which others it cannot store.
TEST_F(WriteRulesTest, LettersOutsideTheEightBitSetAreKeptOrNamed) {
  const std::string text = "\"Druckverlust \xCE\x94p, \xE6\xB8\xA9\xE5\xBA\xA6\"\nx = 2 {\xCE\x94p}";
  for (const char* name : {"K.txt", "K.zor", "K.xpt"}) {
    SCOPED_TRACE(name);
    ASSERT_EQ(Solve(text), 0);
    ASSERT_TRUE(SaveDocument((dir / name).string())) << alerts.last_text;
    DocumentData d;
    std::string bytes, reason;
    ASSERT_TRUE(ReadWholeFile((dir / name).string(), bytes));
    ASSERT_TRUE(DecodeDocumentBytes(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(),
                                    FileExtension(name), d, reason))
        << reason;
    EXPECT_NE(d.Equations.find("\xCE\x94p, \xE6\xB8\xA9\xE5\xBA\xA6"), std::string::npos) << d.Equations;
    EXPECT_NE(d.Equations.find("{\xCE\x94p}"), std::string::npos) << d.Equations;
  }
  // A string value the binary form stores in 8 bits is named before it is
  // written as '?', and the file is still written whole.
  ASSERT_EQ(Solve("s$ = '\xE6\xB8\xA9\xE5\xBA\xA6'"), 0);
  warnings.items.clear();
  ASSERT_TRUE(SaveDocument((dir / "S.zor").string()));
  EXPECT_TRUE(HasWarning("cannot store these characters, written as ?: \xE6\xB8\xA9 \xE5\xBA\xA6"));
  EXPECT_TRUE(IsRegularFile((dir / "S.zor").string()));
  // Saved by a macro: the warning is in the run's log as well.
  warnings.items.clear();
  const std::string told = RunText("SAVE 'M.zor'");
  EXPECT_NE(told.find("Saving M.zor"), std::string::npos) << told;
  EXPECT_NE(told.find("Warning: M.zor cannot store these characters, written as ?: \xE6\xB8\xA9 \xE5\xBA\xA6"),
            std::string::npos)
      << told;
  EXPECT_TRUE(HasWarning("M.zor cannot store these characters"));
  EXPECT_TRUE(IsRegularFile((dir / "M.zor").string()));
}

// A Lookup table's round trip through the export form keeps its name, its
// columns' names and units and its text cells.
TEST_F(WriteRulesTest, ExportFormKeepsALookupTableWhole) {
  ASSERT_EQ(Solve("x = 2"), 0);
  TableRec* t = NewTable(kTableLookup, 2, 2, "Pumps");
  ASSERT_NE(t, nullptr);
  t->Columns[0].Title = "Flow\rm3/s";  // units as LOOKUPCOLINFO sets them
  t->Columns[0].Data[1] = 0.5;
  t->Columns[0].Data[2] = 1.5;
  t->Columns[1].Title = "Model";
  t->Columns[1].isStrVar = true;
  t->Columns[1].LForm = DecForm{4, 3};
  t->Columns[1].Data[1] = InternString("P-100 \xCE\x94");
  t->Columns[1].Data[2] = InternString("P-200");
  const std::string path = (dir / "L.xpt").string();
  ASSERT_TRUE(SaveDocument(path)) << alerts.last_text;
  ResetAllTables();
  ASSERT_TRUE(ReadDocumentFile(false, path)) << alerts.last_text;
  ASSERT_EQ(TableCount(kTableLookup), 1);
  const TableRec& back = *TableByID(kTableLookup, 1);
  EXPECT_EQ(back.Name, "Pumps");
  ASSERT_EQ(back.ColumnCount(), 2);
  EXPECT_EQ(back.Columns[0].Name(), "Flow");
  EXPECT_EQ(back.Columns[0].UnitsPart(), "[m3/s]");
  EXPECT_EQ(back.Columns[0].Data[2], 1.5);
  ASSERT_TRUE(back.Columns[1].isStrVar);
  EXPECT_EQ(StringByIndex(static_cast<int>(back.Columns[1].Data[1])), "P-100 \xCE\x94");
  EXPECT_EQ(StringByIndex(static_cast<int>(back.Columns[1].Data[2])), "P-200");
}

// A macro saved as UTF-8 names files as it spells them.
TEST_F(WriteRulesTest, UtfEightMacroNamesReachTheFileSystemAsWritten) {
  ASSERT_EQ(Solve("x = 2"), 0);
  const std::string name = "\xC3\x96lk\xC3\xBChler.txt";  // Ölkühler.txt
  Put(dir / name, "x=1\r\n");
  EXPECT_EQ(RunText("SAVESOL '" + name + "' /A\nRENAME '" + name + "' 'done.txt'").substr(0, 1), "|");
  EXPECT_FALSE(fs::exists(dir / name));
  EXPECT_EQ(Read(dir / "done.txt").rfind("x=1\r\nx=2", 0), 0u) << Read(dir / "done.txt");
}

// A console or macro SAVE of a document without a name fails saying so.
TEST_F(WriteRulesTest, SaveOfAnUntitledDocumentFails) {
  ASSERT_EQ(Solve("x = 2"), 0);
  OpenDocument().FileName.clear();
  // As the console runs it: nobody is there to name the file.
  const UnattendedMacroScope console;
  const std::string told = RunText("SAVE");
  EXPECT_NE(ErrorState, 0);
  EXPECT_NE(told.find("has no file name"), std::string::npos) << told;
}

}  // namespace
}  // namespace zor

namespace zor {
namespace {

// A SOLVE of a macro logs the warnings the console would write: those that
// hold at the solution, each once, and none of the Newton steps before it.
TEST_F(WriteRulesTest, TheLogKeepsTheWarningsThatHoldAtTheSolution) {
  {
    // y = exp(x) at x = 0, 0.5 ... 5.
    std::ofstream t(dir / "t.txt");
    t << "-1 -2\nF6 x [-]\nF6 y [-]\n";
    for (int i = 0; i <= 10; ++i) t << i * 0.5 << " " << std::exp(i * 0.5) << "\n";
  }
  const std::string table = "'" + (dir / "t.txt").string() + "'";
  // The menu's Solve, as the program registers it (a test run alone has none).
  Commands().Add({"Solve", "Solve", "F2", nullptr, [] { CompileEquations(false, true); }});
  struct Case {
    std::string equations;
    const char* named;  // the value the one logged warning names, "" for none
  } cases[] = {
      // Newton steps outside the table, answer inside (x = ln 140 near 4.94).
      {"140 = Interpolate(" + table + ",'y','x',x=xu)", ""},
      // Answer outside the table: its own warning stays, the steps' go.
      {"200 = Interpolate(" + table + ",'y','x',x=xu)", "(5.30935)"},
  };
  for (const Case& c : cases) {
    editor.SetText(c.equations);
    fs::remove(dir / "ZORMacro.log");
    const std::string told = RunText("SOLVE");
    size_t logged = 0;
    for (size_t at = told.find("Warning: "); at != std::string::npos; at = told.find("Warning: ", at + 1)) ++logged;
    EXPECT_EQ(logged, *c.named ? 1u : 0u) << c.equations << "\n" << told;
    if (*c.named) EXPECT_NE(told.find(c.named), std::string::npos) << told;
  }
}

}  // namespace
}  // namespace zor
