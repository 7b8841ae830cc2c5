// IMPORT and EXPORT from a macro: the directives' argument forms, the files
// beside the macro, the log lines and the write-folder rule.
#include "macros/macro_import_export_commands.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "core/charsets.h"
#include "core/errors.h"
#include "core/handles.h"
#include "core/message_ids.h"
#include "core/model.h"
#include "core/paths.h"
#include "core/run_context.h"
#include "core/write_access.h"
#include "macros/install.h"
#include "solver/text_test_fixture.h"

namespace zor {
namespace {

namespace fs = std::filesystem;

// Runs macro texts end to end through the installed macro engine and checks what they leave
// behind: written files, Main variables, the log, the error state and the question asked before a
// write. The tests put their input into a per-process temporary folder and start it with RunText,
// whose result is the ErrorState that the assertions compare. SetUp narrows the process-wide write
// rules to that folder, so a second folder stands for a place beyond them. TearDown puts the rules
// back, and a test that marks the run as a document's macro must clear that mark itself.
class MacroImportExportTest : public testing_support::EquationTextTest {
 protected:
  void SetUp() override {
    EquationTextTest::SetUp();
    InstallMacroEngine();
    // The process id keeps test processes running at the same time apart; leftovers under a reused
    // id are removed before the folders are made anew.
    dir = fs::temp_directory_path() / ("zor_macro_ie_" + std::to_string(getpid()));
    outside = fs::temp_directory_path() / ("zor_macro_ie_out_" + std::to_string(getpid()));
    for (const fs::path& p : {dir, outside}) {
      fs::remove_all(p);
      fs::create_directories(p);
    }
    // The copy must be taken before AllowedFolders is replaced, or TearDown would restore the
    // narrowed list.
    heldRules = WriteAccess();
    WriteAccess().AllowedFolders = {dir.string()};
  }
  void TearDown() override {
    WriteAccess() = heldRules;
    ForgetAllowedWriteFolders();
    SetWorkingFolder("");
    for (const fs::path& p : {dir, outside}) fs::remove_all(p);
    EquationTextTest::TearDown();
  }
  int RunText(const std::string& text) {
    // The unnamed stream is closed at the end of this statement, so the text is on disk before
    // RunMacro opens it.
    std::ofstream(dir / "t.zmf", std::ios::binary) << text;
    RunMacro((dir / "t.zmf").string());
    return ErrorState;
  }
  static std::string Read(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
  }
  // A string variable's value is an index into the string table held as a double, hence the
  // rounding before the look-up.
  std::string Str(const char* name) { return StringByIndex(static_cast<int>(std::llround(Value(name)))); }
  fs::path dir, outside;
  WriteAccessRules heldRules;
};

TEST_F(MacroImportExportTest, ExportFormsWriteBesideTheMacroAndLog) {
  // Out.csv is written twice: first the line with x and y, then /A adds y as a second line. F$ is
  // unquoted, so its value names the file.
  ASSERT_EQ(RunText("x=1.5\ny=2\nn$='impeller'\nF$='Named.csv'\n"
                    "EXPORT 'Out.csv' x y\n"
                    "$Export /A 'Out.csv' y\n"
                    "ExportText 'Plain.txt' x n$\n"
                    "$EXPORTTEXT 'Dollar.txt' y\n"
                    "EXPORT F$ n$\n"
                    "export 'lower.dat' x\n"),
            0)
      << LoadMessage(ErrorState);
  // Numbers in the export's own style; the name's case as written.
  EXPECT_EQ(Read(dir / "Out.csv"), std::string("1.50000000E+00") + ListSeparator + "2.00000000E+00\n2.00000000E+00\n");
  // EXPORTTEXT puts one bare value on a line, whereas EXPORT sets the same string in double quotes
  // in Named.csv.
  EXPECT_EQ(Read(dir / "Plain.txt"), "1.50000000E+00\nimpeller\n");
  EXPECT_EQ(Read(dir / "Dollar.txt"), "2.00000000E+00\n");
  EXPECT_EQ(Read(dir / "Named.csv"), "\"impeller\"\n");
  EXPECT_EQ(Read(dir / "lower.dat"), "1.50000000E+00\n");
  const std::string log = Read(dir / "ZORMacro.log");
  for (const char* line : {"EXPORT 'Out.csv' x y\r\n", "$Export /A 'Out.csv' y\r\n", "ExportText 'Plain.txt' x n$\r\n"})
    EXPECT_NE(log.find(line), std::string::npos) << line << "\n" << log;
}

TEST_F(MacroImportExportTest, ImportFormsSetMacroValues) {
  std::ofstream(dir / "in.txt", std::ios::binary) << "header\n3.5 4\n-2\n";
  std::ofstream(dir / "lines.txt", std::ios::binary) << "first line\nsecond one\n";
  // Skipping one line, q and r take 3.5 and 4 from the same line and s takes -2 from the next.
  // Skipping two leaves -2 for t, so z = 3.5 + 4 - 2 - 2 = 3.5.
  ASSERT_EQ(RunText("IMPORT 'in.txt' /SKIPLINE=1 q r s\n"
                    "f$='lines.txt'\n"
                    "ImportText f$ a$ b$\n"
                    "$import 'in.txt' /skipline=2 t\n"
                    "z = q + r + s + t\n"),
            0)
      << LoadMessage(ErrorState);
  EXPECT_EQ(Value("Q"), 3.5);
  EXPECT_EQ(Value("R"), 4);
  EXPECT_EQ(Value("S"), -2);
  EXPECT_EQ(Value("T"), -2);
  EXPECT_EQ(Value("Z"), 3.5);
  EXPECT_EQ(Str("A$"), "first line");
  EXPECT_EQ(Str("B$"), "second one");
  // Imported values are the macro's own, as assigned ones are.
  const auto& assigned = MacroAssignedVariables();
  // The list holds upper-case names, so the look-up must use them although the macro wrote q, r, s
  // and a$.
  for (const char* n : {"Q", "R", "S", "A$"})
    EXPECT_NE(std::find(assigned.begin(), assigned.end(), n), assigned.end()) << n;
  EXPECT_NE(Read(dir / "ZORMacro.log").find("IMPORT 'in.txt' /SKIPLINE=1 q r s\r\n"), std::string::npos);
}

TEST_F(MacroImportExportTest, FailuresStopTheRun) {
  struct {
    const char* text;
    int error;
  } cases[] = {
      {"IMPORT 'missing.txt' q", kMsgFileNotFound},
      {"x=1\nEXPORT nothing$ x", kMsgInvalidFileName},
      {"x=1\nEXPORT 'open.csv x", kMsgMissingQuoteMark},
  };
  for (const auto& c : cases) EXPECT_EQ(RunText(c.text), c.error) << c.text;
  // IMPORTX is no IMPORT; EXPORTS is no EXPORT.
  EXPECT_EQ(RunText("IMPORTX 'in.txt' q"), kMsgUnrecognizedCommand);
  // The letter after the keyword makes the whole-word test fail, so the handler returns without
  // marking the statement handled.
  EXPECT_EQ(RunText("EXPORTS 'in.txt' q"), kMsgUnrecognizedCommand);
}

// What IMPORT cannot read is told with the file's control bytes escaped (a
// NUL does not cut the message); a number beyond the range of numbers is
// refused naming the file and the line, never read as an infinity.
TEST_F(MacroImportExportTest, ReceivedBytesAreShownEscapedAndOverflowIsRefused) {
  struct Case {
    // A std::string with its length given, 11 bytes in the first case, since a plain literal would
    // end at the embedded NUL.
    std::string content;
    std::string message;
  } cases[] = {
      {std::string("1\n\x1b[2J\x07x\0y\n", 11),
       "An illegal character was encountered in position 1 of the string \\x1B[2J\\x07x\\x00y while reading in.txt. "},
      {"1\n1e999\n", "The number 1e999 in line 2 of in.txt is beyond the range of numbers (about 1.8E+308 either way)."},
      {"-1E+400 3\n", "The number -1E+400 in line 1 of in.txt is beyond the range of numbers (about 1.8E+308 either way)."},
  };
  for (const Case& c : cases) {
    std::ofstream(dir / "in.txt", std::ios::binary) << c.content;
    // The EXPORT after the failing IMPORT is there to show that no later statement runs.
    EXPECT_NE(RunText("IMPORT 'in.txt' a b\nEXPORT 'out.csv' b\n"), 0) << c.message;
    EXPECT_EQ(LoadMessage(ErrorState), c.message);
    EXPECT_FALSE(fs::exists(dir / "out.csv")) << "the run stopped at IMPORT";
  }
  // The directive refuses it the same way, at its own statement.
  std::ofstream(dir / "in.txt", std::ios::binary) << "2 1e999\n";
  // The directive gets the full path, so the check below matches the message just up to the file's
  // name.
  EXPECT_NE(Solve("$Import '" + (dir / "in.txt").string() + "' a b\nc = a + b"), 0);
  EXPECT_NE(alerts.last_text.find("The number 1e999 in line 1 of "), std::string::npos) << alerts.last_text;
}

TEST_F(MacroImportExportTest, TheUsersMacroWritesWhereItSaysADocumentsMacroKeepsTheRule) {
  const fs::path target = outside / "e.csv";
  // With No as the standing answer, a question asked by mistake would refuse the write and fail
  // the first run.
  alerts.write_answer = kModalNo;
  // The user's own macro: written, nothing asked.
  EXPECT_EQ(RunText("x=1\nEXPORT '" + target.string() + "' x\n"), 0) << LoadMessage(ErrorState);
  EXPECT_TRUE(fs::exists(target));
  EXPECT_TRUE(alerts.last_write_question.empty());
  // Removed so that the later check for a missing file tells about the second run and not the
  // first.
  fs::remove(target);
  // A macro a document started: asked, and refused on No.
  ActiveRun().DocumentMacro = true;
  ActiveRun().DocumentMacroOwner = (dir / "doc.zor").string();
  EXPECT_EQ(RunText("x=1\nEXPORT '" + target.string() + "' x\n"), kMsgStoredText);
  EXPECT_FALSE(fs::exists(target));
  EXPECT_NE(alerts.last_write_question.find(target.string()), std::string::npos);
  // A folder the user allows is written.
  WriteAccess().AllowedFolders.push_back(outside.string());
  EXPECT_EQ(RunText("x=1\nEXPORT '" + target.string() + "' x\n"), 0) << LoadMessage(ErrorState);
  EXPECT_TRUE(fs::exists(target));
  // The class's TearDown does not reset these run fields; the checks above are EXPECTs, which go
  // on after a failure, so the reset is still reached.
  ActiveRun().DocumentMacro = false;
  ActiveRun().DocumentMacroOwner.clear();
}

}  // namespace
}  // namespace zor
