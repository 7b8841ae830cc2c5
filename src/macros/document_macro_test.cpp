// A macro that a document started (a Diagram button's link) writes, renames
// and deletes files only where the document's own directives may write, and
// loads routine libraries only from the user's library folders, unless the
// user says Yes; the user's own macros are not held to that. Scratch folders
// of this process only.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>

#include "app/commands.h"
#include "core/errors.h"
#include "core/host.h"
#include "core/message_ids.h"
#include "core/paths.h"
#include "core/programs.h"
#include "core/run_context.h"
#include "core/write_access.h"
#include "diagram/buttons.h"
#include "documents/doc_io.h"
#include "equations/driver.h"
#include "equations/solution_state.h"
#include "macros/install.h"
#include "macros/macro_file_commands.h"
#include "macros/macro_engine.h"
#include "solver/text_test_fixture.h"

namespace zor {
namespace {

namespace fs = std::filesystem;

// The button host of the program, as far as a macro link needs it.
struct MacroLinkHost : DiagramButtonHost {
  bool answer = false;
  std::vector<std::string> asked;
  bool AskRunMacro(const std::string& path) override {
    asked.push_back(path);
    return answer;
  }
  void RunMacro(const std::string& path, const std::vector<std::string>& arguments) override {
    zor::RunMacro(path, arguments);
  }
};

class DocumentMacroTest : public testing_support::EquationTextTest {
 protected:
  void SetUp() override {
    EquationTextTest::SetUp();
    InstallMacroEngine();
    ForgetAllowedWriteFolders();
    ForgetDocumentProgramConsent();
    base = fs::temp_directory_path() / ("zor_docmacro_" + std::to_string(getpid()));
    fs::remove_all(base);
    doc = base / "DOC";
    outside = base / "OUTSIDE";
    fs::create_directories(doc);
    fs::create_directories(outside);
    Write(outside / "VICTIM.TXT", "keep");
    Write(doc / "INSIDE.TXT", "mine");
    // The document the macro belongs to, saved and opened from its folder.
    SetWorkingFolder(doc.string());
    ASSERT_TRUE(SaveDocument((doc / "calc.zor").string()));
    ASSERT_TRUE(ReadDocumentFile(false, (doc / "calc.zor").string()));
    alerts.write_answer = kModalNo;
  }
  void TearDown() override {
    InstallDiagramButtonHost(nullptr);
    ForgetDocumentProgramConsent();
    ForgetAllowedWriteFolders();
    SetWorkingFolder("");
    ClearSearchFolders();
    fs::remove_all(base);
    EquationTextTest::TearDown();
  }
  static void Write(const fs::path& p, const std::string& text) { std::ofstream(p, std::ios::binary) << text; }
  static std::string Read(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
  }
  // Runs text as the macro file RUN.ZMF beside the document, as the
  // document's macro (asDocument) or the user's own.
  int RunAs(bool asDocument, const std::string& text) {
    return RunFor(asDocument ? std::optional<std::string>((doc / "calc.zor").string()) : std::nullopt, text);
  }
  // The same as the macro of the document at owner (nullopt the user's own).
  int RunFor(const std::optional<std::string>& owner, const std::string& text) {
    Write(doc / "RUN.ZMF", text);
    // The writes judged here are of a solution that stands.
    SolveReport solved;
    solved.ran = solved.available = true;
    RecordSolveReport(solved);
    ClearError();
    ScopedRunContext run;
    ActiveRun().DocumentMacro = owner.has_value();
    ActiveRun().DocumentMacroOwner = owner.value_or(std::string());
    RunMacro((doc / "RUN.ZMF").string());
    return ErrorState;
  }
  std::vector<std::string> OutsideNames() {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(outside)) names.push_back(e.path().filename().string());
    return names;
  }
  fs::path base, doc, outside;
};

TEST_F(DocumentMacroTest, WritesOutsideTheDocumentsFolderAreRefusedUnlessAllowed) {
  const char* attacks[] = {
      "DELETE '../OUTSIDE/VICTIM.TXT'",
      "RENAME '../OUTSIDE/VICTIM.TXT' 'TAKEN.TXT'",
      "RENAME 'INSIDE.TXT' '../OUTSIDE/NEW.TXT'",
      "SAVE '../OUTSIDE/COPY.ZOR'",
      "SAVESOL '../OUTSIDE/SOL.TXT'",
      "SAVESOL '../OUTSIDE/VICTIM.TXT' /A",
      "SAVEINT '../OUTSIDE/INT.TXT'",
      "EXCEL.NEW\nEXCEL.CELL(A1, 1)\nEXCEL.FILESAVEAS(../OUTSIDE/BOOK.CSV)",
      "LOGFILENAME '../OUTSIDE/VICTIM.TXT'\nx = 1",
  };
  for (const char* attack : attacks) {
    alerts.last_write_question.clear();
    EXPECT_NE(RunAs(true, attack), 0) << attack;
    // A deletion or a renaming is asked for as what it does.
    const std::string asked = std::string(attack).rfind("DELETE", 0) == 0   ? "This document wants to delete "
                              : std::string(attack).rfind("RENAME", 0) == 0 ? "This document wants to rename "
                                                                            : "This document wants to write";
    EXPECT_NE(alerts.last_write_question.find(asked), std::string::npos) << attack << ": " << alerts.last_write_question;
    EXPECT_EQ(Read(outside / "VICTIM.TXT"), "keep") << attack;
    EXPECT_EQ(OutsideNames(), std::vector<std::string>{"VICTIM.TXT"}) << attack;
    EXPECT_EQ(Read(doc / "INSIDE.TXT"), "mine") << attack;
  }
  // Inside the document's folder the macro writes without a question.
  alerts.last_write_question.clear();
  EXPECT_EQ(RunAs(true, "SAVESOL 'SOL.TXT'\nRENAME 'SOL.TXT' 'SOL2.TXT'\nDELETE 'INSIDE.TXT'"), 0)
      << LoadMessage(ErrorState);
  EXPECT_TRUE(alerts.last_write_question.empty());
  EXPECT_TRUE(fs::exists(doc / "SOL2.TXT"));
  EXPECT_FALSE(fs::exists(doc / "INSIDE.TXT"));
  // A Yes in the window allows the folder for this document.
  alerts.write_answer = kModalYes;
  EXPECT_EQ(RunAs(true, "SAVESOL '../OUTSIDE/SOL.TXT'"), 0);
  EXPECT_TRUE(fs::exists(outside / "SOL.TXT"));
  // That Yes was to writing: deleting or renaming there is asked for each
  // time, naming the change, and a No refuses it.
  alerts.write_answer = kModalNo;
  alerts.last_write_question.clear();
  EXPECT_EQ(RunAs(true, "SAVESOL '../OUTSIDE/SOL2.TXT'"), 0);
  EXPECT_TRUE(alerts.last_write_question.empty());
  EXPECT_NE(RunAs(true, "DELETE '../OUTSIDE/VICTIM.TXT'"), 0);
  EXPECT_EQ(alerts.last_write_question,
            "This document wants to delete " + (outside / "VICTIM.TXT").string() + ".  Allow it?");
  EXPECT_NE(RunAs(true, "RENAME '../OUTSIDE/SOL.TXT' '../OUTSIDE/SOL3.TXT'"), 0);
  EXPECT_EQ(alerts.last_write_question, "This document wants to rename " + (outside / "SOL.TXT").string() + " to " +
                                            (outside / "SOL3.TXT").string() + ".  Allow it?");
  EXPECT_EQ(Read(outside / "VICTIM.TXT"), "keep");
  EXPECT_TRUE(fs::exists(outside / "SOL.TXT"));
  // A Yes covers that one change only.
  alerts.write_answer = kModalYes;
  EXPECT_EQ(RunAs(true, "DELETE '../OUTSIDE/SOL2.TXT'"), 0);
  EXPECT_FALSE(fs::exists(outside / "SOL2.TXT"));
  alerts.write_answer = kModalNo;
  alerts.last_write_question.clear();
  EXPECT_NE(RunAs(true, "DELETE '../OUTSIDE/SOL.TXT'"), 0);
  EXPECT_FALSE(alerts.last_write_question.empty());
  EXPECT_TRUE(fs::exists(outside / "SOL.TXT"));
  fs::remove(outside / "SOL.TXT");
  // The user's own macro is not asked.
  ForgetAllowedWriteFolders();
  alerts.write_answer = kModalNo;
  alerts.last_write_question.clear();
  EXPECT_EQ(RunAs(false, "DELETE '../OUTSIDE/VICTIM.TXT'"), 0);
  EXPECT_FALSE(fs::exists(outside / "VICTIM.TXT"));
  EXPECT_TRUE(alerts.last_write_question.empty());
}

// Opening another document does not change whose rule holds: the macro's
// writes, and the directives of the document it opened, are judged for the
// document that started the macro.
// A link planted at the judged name between the check and the write (here
// while the window asks) is replaced by the file written, never followed:
// the file it points to is neither written nor read.
TEST_F(DocumentMacroTest, ALinkPlantedAfterTheCheckIsNeverFollowed) {
  struct Planter : HeadlessAlertHost {
    fs::path at, to;
    int AskToAllowWriting(const std::string&) override {
      fs::create_symlink(to, at);
      return kModalYes;
    }
  } planter;
  planter.to = base / "SECRET.TXT";
  struct Case {
    const char* statement;
    const char* file;
  } cases[] = {
      {"SAVESOL '../OUTSIDE/SOL.TXT'", "SOL.TXT"},
      {"SAVESOL '../OUTSIDE/SOL.TXT' /A", "SOL.TXT"},
      {"SAVE '../OUTSIDE/COPY.ZOR'", "COPY.ZOR"},
  };
  InstallAlertHost(&planter);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.statement);
    ForgetAllowedWriteFolders();
    Write(planter.to, "secret");
    planter.at = outside / c.file;
    fs::remove(planter.at);
    EXPECT_EQ(RunAs(true, c.statement), 0) << LoadMessage(ErrorState);
    EXPECT_EQ(Read(planter.to), "secret");
    EXPECT_FALSE(fs::is_symlink(planter.at));
    EXPECT_EQ(Read(planter.at).find("secret"), std::string::npos);
  }
  InstallAlertHost(&alerts);
}

TEST_F(DocumentMacroTest, WritesAreJudgedForTheStartingDocumentWhateverItOpens) {
  Write(outside / "OTHER.TXT", "$Export 'VICTIM.TXT' x\nx = 1\n");
  Commands().Add({"Solve", "Solve", "F2", nullptr, [] { CompileEquations(false, true); }});
  // OPEN reads the document alone (another test may have left the program's reading).
  MacroDocumentOpener() = [](const std::string& p) { return ReadDocumentFile(false, p); };
  const char* attacks[] = {
      "OPEN '../OUTSIDE/OTHER.TXT'\nS$ = 'touch X'\nEXPORTTEXT /A '../OUTSIDE/VICTIM.TXT' S$",
      "OPEN '../OUTSIDE/OTHER.TXT'\nSAVESOL '../OUTSIDE/VICTIM.TXT' /A",
      "OPEN '../OUTSIDE/OTHER.TXT'\nSOLVE",
  };
  for (const char* attack : attacks) {
    alerts.last_write_question.clear();
    EXPECT_NE(RunAs(true, attack), 0) << attack;
    EXPECT_NE(alerts.last_write_question.find("This document wants to write"), std::string::npos) << attack;
    EXPECT_EQ(Read(outside / "VICTIM.TXT"), "keep") << attack;
    ASSERT_TRUE(ReadDocumentFile(false, (doc / "calc.zor").string()));
  }
  // The user's own macro opening the same document: its directive writes
  // beside that document.
  EXPECT_EQ(RunAs(false, "OPEN '../OUTSIDE/OTHER.TXT'\nSOLVE"), 0) << LoadMessage(ErrorState) << StoredMessageText;
  EXPECT_NE(Read(outside / "VICTIM.TXT"), "keep");
}

// The working folder a document's macro sets (its own folder, SETDIRECTORY)
// ends with its run, however the run ends: a later statement of the user's
// (the command server's, with no folder of its own) lands where the user's
// folder was.
TEST_F(DocumentMacroTest, TheWorkingFolderADocumentsMacroSetsEndsWithItsRun) {
  const fs::path user = base / "USER";
  fs::create_directories(user);
  for (const char* ending : {"", "\nDELETE '../OUTSIDE/VICTIM.TXT'", "\nNOSUCHCOMMAND 1"}) {
    SetWorkingFolder(user.string());
    RunAs(true, "SETDIRECTORY('../OUTSIDE')" + std::string(ending));
    EXPECT_EQ(WorkingFolder(), user.string()) << ending;
    ClearError();
    RunMacroText("probe", "SAVESOL 'probe.txt'\n", "");
    EXPECT_TRUE(fs::exists(user / "probe.txt")) << ending;
    EXPECT_FALSE(fs::exists(outside / "probe.txt")) << ending;
    fs::remove(user / "probe.txt");
  }
  EXPECT_EQ(Read(outside / "VICTIM.TXT"), "keep");
  // The user's own macro keeps the folder it chose.
  SetWorkingFolder(user.string());
  RunAs(false, "SETDIRECTORY('../OUTSIDE')");
  EXPECT_EQ(WorkingFolder(), outside.string());
}

// RUN in a document's macro: a bare name is found on PATH only, never beside
// the document where the macro runs; the question names the program that
// will run and its folder, and the answer is kept for that resolved program.
TEST_F(DocumentMacroTest, RunFindsABareNameOnPathOnlyAndAsksForTheProgramAndFolder) {
  struct Host : DiagramButtonHost {
    bool answer = false;
    std::vector<std::pair<std::vector<std::string>, std::string>> asked;
    bool AskRunProgram(const std::vector<std::string>& argv, const std::string& folder) override {
      asked.emplace_back(argv, folder);
      return answer;
    }
  } host;
  InstallDiagramButtonHost(&host);
  const std::string onPath = ProgramOnPath("true");
  ASSERT_FALSE(onPath.empty());
  // A program planted beside the document under the common name.
  Write(doc / "true", "#!/bin/sh\necho planted > PLANTED.TXT\n");
  fs::permissions(doc / "true", fs::perms::owner_all);
  EXPECT_EQ(RunAs(true, "RUN 'true'"), kMsgCancelled);
  ASSERT_EQ(host.asked.size(), 1u);
  EXPECT_EQ(host.asked[0].first, std::vector<std::string>{onPath});
  EXPECT_EQ(host.asked[0].second, doc.string());
  host.answer = true;
  EXPECT_EQ(RunAs(true, "RUN 'true'"), 0);
  EXPECT_FALSE(fs::exists(doc / "PLANTED.TXT"));
  // The same program by another spelling is not asked for again.
  EXPECT_EQ(RunAs(true, "RUN '" + onPath + "'"), 0);
  EXPECT_EQ(host.asked.size(), 2u);
  // The planted program named with its folder is asked for by its whole path.
  host.answer = false;
  EXPECT_EQ(RunAs(true, "RUN './true'"), kMsgCancelled);
  ASSERT_EQ(host.asked.size(), 3u);
  EXPECT_EQ(host.asked[2].first, std::vector<std::string>{fs::canonical(doc / "true").string()});
  EXPECT_FALSE(fs::exists(doc / "PLANTED.TXT"));
  // A name found nowhere on PATH is not looked for beside the document.
  Write(doc / "zor_planted_tool", "#!/bin/sh\necho planted > PLANTED.TXT\n");
  fs::permissions(doc / "zor_planted_tool", fs::perms::owner_all);
  EXPECT_EQ(RunAs(true, "RUN 'zor_planted_tool'"), kMsgStoredText);
  EXPECT_EQ(LoadMessage(ErrorState), "RUN: the program zor_planted_tool could not be started.");
  EXPECT_EQ(host.asked.size(), 3u);
  EXPECT_FALSE(fs::exists(doc / "PLANTED.TXT"));
  ClearError();
}

// A Yes to a program is kept for the document that was asked: a macro that
// this document brought, played after another document was opened, is asked
// for itself even when the other document's macro was allowed the same
// program, folder and arguments.
TEST_F(DocumentMacroTest, AYesToAProgramIsKeptForTheDocumentThatWasAskedOnly) {
  struct Host : DiagramButtonHost {
    bool answer = true;
    int asked = 0;
    bool AskRunProgram(const std::vector<std::string>&, const std::string&) override {
      ++asked;
      return answer;
    }
  } host;
  InstallDiagramButtonHost(&host);
  const std::string other = (outside / "other.zor").string();
  ASSERT_TRUE(SaveDocument(other));
  ASSERT_TRUE(ReadDocumentFile(false, other));
  EXPECT_EQ(RunFor(other, "RUN 'true'"), 0);
  EXPECT_EQ(RunFor(other, "RUN 'true'"), 0);
  EXPECT_EQ(host.asked, 1);
  host.answer = false;
  EXPECT_EQ(RunAs(true, "RUN 'true'"), kMsgCancelled) << "the other document's Yes is not this one's";
  EXPECT_EQ(host.asked, 2);
  EXPECT_EQ(RunFor(other, "RUN 'true'"), 0) << "nor does this one's No undo it";
  EXPECT_EQ(host.asked, 2);
  ClearError();
  // So is a Yes to running a macro file: given for the other document's
  // button, it does not cover the same file brought by this document.
  struct MacroHost : DiagramButtonHost {
    std::vector<std::string> asked;
    bool AskRunMacro(const std::string& path) override {
      asked.push_back(path);
      return asked.size() == 1;
    }
  } macroHost;
  const std::string macro = (doc / "RUN.ZMF").string();
  EXPECT_TRUE(DocumentMacroConsent(macro, other, macroHost));
  EXPECT_TRUE(DocumentMacroConsent(macro, other, macroHost));
  EXPECT_FALSE(DocumentMacroConsent(macro, (doc / "calc.zor").string(), macroHost));
  EXPECT_EQ(macroHost.asked.size(), 2u);
}

TEST_F(DocumentMacroTest, RoutineLibrariesLoadOnlyFromTheUsersFoldersWithoutAYes) {
  // Not a loadable library at all: refused before it is opened.
  Write(outside / "EVIL.DLF", "not a library");
  EXPECT_EQ(RunAs(true, "LOADLIBRARY '../OUTSIDE/EVIL.DLF'"), kMsgStoredText);
  EXPECT_NE(LoadMessage(kMsgStoredText).find("was not loaded"), std::string::npos);
  EXPECT_NE(alerts.last_write_question.find("routine library"), std::string::npos);
}

TEST_F(DocumentMacroTest, AButtonAsksOnceBeforeItRunsTheDocumentsMacroThenHoldsItToTheDocumentsRules) {
  MacroLinkHost host;
  InstallDiagramButtonHost(&host);
  Write(doc / "RUN.ZMF", "SAVESOL 'RAN.TXT'\nDELETE '../OUTSIDE/VICTIM.TXT'\n");
  RunLinkedMacro("RUN.ZMF", host);  // No: nothing runs
  ASSERT_EQ(host.asked.size(), 1u);
  EXPECT_EQ(host.asked[0], (doc / "RUN.ZMF").string());
  EXPECT_FALSE(fs::exists(doc / "RAN.TXT"));
  host.answer = true;
  SolveReport solved;  // SAVESOL writes a solution that stands
  solved.ran = solved.available = true;
  RecordSolveReport(solved);
  RunLinkedMacro("RUN.ZMF", host);
  EXPECT_TRUE(fs::exists(doc / "RAN.TXT"));
  EXPECT_EQ(Read(outside / "VICTIM.TXT"), "keep");
  EXPECT_EQ(ErrorState, kMsgStoredText);
  EXPECT_FALSE(ActiveRun().DocumentMacro);  // the rule ends with the run
  ClearError();
  RunLinkedMacro("RUN.ZMF", host);  // asked once only
  EXPECT_EQ(host.asked.size(), 2u);
}

// The user's own macro loads the library it names; one of that name found
// only in a search folder (a received document's folder) is no pick of the
// user's: it loads only from the user-library folders.
TEST_F(DocumentMacroTest, AUsersMacroLoadsNoLibraryFoundOnlyInASearchFolder) {
  Write(outside / "EVIL.DLF", "not a library");
  AddSearchDirectory(outside.string());
  alerts.last_text.clear();
  RunAs(false, "LOADLIBRARY 'EVIL.DLF'");
  EXPECT_NE(alerts.last_text.find("may load routine libraries only from the user-library folders"), std::string::npos)
      << alerts.last_text;
  ClearError();
}

// A Yes to writing belongs to the document open when it was given: another
// document opened later, even one received under the same name, is asked
// again.
TEST_F(DocumentMacroTest, AYesToWritingLastsWhileItsDocumentIsOpen) {
  alerts.write_answer = kModalYes;
  EXPECT_EQ(RunAs(true, "SAVESOL '../OUTSIDE/SOL.TXT'"), 0);
  alerts.write_answer = kModalNo;
  alerts.last_write_question.clear();
  EXPECT_EQ(RunAs(true, "SAVESOL '../OUTSIDE/SOL.TXT'"), 0) << "the same document keeps its Yes";
  EXPECT_TRUE(alerts.last_write_question.empty());
  ASSERT_TRUE(ReadDocumentFile(false, (doc / "calc.zor").string()));
  EXPECT_NE(RunAs(true, "SAVESOL '../OUTSIDE/VICTIM.TXT'"), 0);
  EXPECT_NE(alerts.last_write_question.find("This document wants to write"), std::string::npos);
  EXPECT_EQ(Read(outside / "VICTIM.TXT"), "keep");
}

}  // namespace
}  // namespace zor
