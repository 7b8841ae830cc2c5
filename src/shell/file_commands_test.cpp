// The File menu's commands and the Help menu's rules on the headless hosts:
// the save question and what it keeps, the recent files, Save As forms, the
// unit-check exemptions a document brings, AutoSave and its backup, and the
// update check's answer.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <deque>
#include <filesystem>
#include <fstream>
#include <thread>

#include "app/child_windows.h"
#include "app/commands.h"
#include "app/engine.h"
#include "shell/file_commands.h"
#include "app/help_files.h"
#include "app/userlib/outside_loader.h"
#include "shell/solve_command.h"
#include "core/document_state.h"
#include "core/errors.h"
#include "core/host.h"
#include "core/macro_recorder.h"
#include "core/model.h"
#include "core/options.h"
#include "core/paths.h"
#include "core/prefs.h"
#include "documents/doc_io.h"
#include "documents/doc_model.h"
#include "documents/doc_reset.h"
#include "equations/compile_state.h"
#include "equations/directives.h"
#include "equations/driver.h"
#include "diagram/diagram_model.h"
#include "plots/animation/animation.h"
#include "plots/model/plot_list.h"
#include "reports/report_model.h"
#include "tables/table_model.h"

namespace zor {
namespace {

namespace fs = std::filesystem;

// Questions answered from a queue (then the kind's default), every text kept.
class QueuedAlerts : public HeadlessAlertHost {
 public:
  int ShowMessage(const std::string& text, int kind, int help) override {
    texts.push_back(text);
    answer = 0;
    const int k = kind < 0 ? -kind : kind;
    const bool question = k != kAlertError && k != kAlertInformation && k != kAlertWarning;
    if (question && !answers.empty()) {
      answer = answers.front();
      answers.pop_front();
    }
    return HeadlessAlertHost::ShowMessage(text, kind, help);
  }
  std::deque<int> answers;
  std::vector<std::string> texts;
};

class FileCommandsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    EngineSetup setup;
    setup.Hosts.Editor = &editor;
    setup.Hosts.Alerts = &alerts;
    setup.Hosts.Warnings = &warnings;
    StartEngine(setup);
    InstallFileDialogHost(&dialogs);
    windows.Create(kSlotEquations, "Equations");
    windows.Create(kSlotSolution, "Solution");
    InstallChildWindows(&windows);
    InstallMacroRecorder(&macro);
    // The save question's Yes saves through the program's Save command.
    if (Commands().Find("Save") == nullptr) RegisterFileCommands(Commands());
    dir = (fs::temp_directory_path() / ("zor_file_cmds_" + std::to_string(::getpid()))).string();
    fs::remove_all(dir);
    fs::create_directories(dir);
    Preferences().RecentFiles.clear();
    OpenDocument().FileName.clear();
    heldFileList = DefaultFormatInfo().NFileList;
    DefaultFormatInfo().NFileList = 4;
  }
  void TearDown() override {
    DefaultFormatInfo().NFileList = heldFileList;
    Preferences().RecentFiles.clear();
    InstallFileDialogHost(nullptr);
    InstallChildWindows(nullptr);
    InstallMacroRecorder(nullptr);
    InstallEditorHost(nullptr);
    InstallAlertHost(nullptr);
    InstallWarningHost(nullptr);
    ResetEngineState();
    fs::remove_all(dir);
  }
  std::string Path(const std::string& name) const { return dir + "/" + name; }
  // A saved document holding text.
  std::string MakeDocument(const std::string& name, const std::string& text) {
    editor.SetText(text);
    EXPECT_TRUE(SaveDocument(Path(name)));
    ResetDocument();
    editor.SetText("");
    MarkDocumentSaved();
    return Path(name);
  }
  // A document file written without touching the open document.
  std::string MakeDocumentKeepingName(const std::string& name, const std::string& text) {
    std::ofstream(Path(name), std::ios::binary) << text;
    return Path(name);
  }
  // Dialogs answer the given names in turn ("" cancels).
  void DialogsAnswer(std::vector<std::string> names) {
    auto queue = std::make_shared<std::deque<std::string>>(names.begin(), names.end());
    dialogs.answer = [queue](const FileDialogRequest&) {
      if (queue->empty()) return std::string();
      std::string n = queue->front();
      queue->pop_front();
      return n;
    };
  }
  // An untitled document with a change.
  void EditUntitled(const std::string& text) {
    editor.SetText(text);
    MarkDocumentChanged();
  }

  TextBufferEditor editor;
  QueuedAlerts alerts;
  CollectingWarningHost warnings;
  ScriptedFileDialogHost dialogs;
  HeadlessChildWindows windows;
  CollectingMacroRecorder macro;
  std::string dir;
  int16_t heldFileList = 0;
};

TEST(FileRules, RecentFileListKeepsTheNewestFirst) {
  std::vector<std::string> list;
  for (const char* f : {"/d/a.zor", "/d/b.zor", "/d/c.zor", "/d/d.zor", "/d/e.zor"}) AddRecentFile(list, f, 4);
  EXPECT_EQ(RecentFileCaptions(list, 4),
            (std::vector<std::string>{"1. /d/e.zor", "2. /d/d.zor", "3. /d/c.zor", "4. /d/b.zor"}));
  // Reopening a listed file moves it to the top.
  AddRecentFile(list, "/d/c.zor", 4);
  EXPECT_EQ(RecentFileCaptions(list, 4).front(), "1. /d/c.zor");
  EXPECT_EQ(list.size(), 4u);
  EXPECT_EQ(list[static_cast<size_t>(RecentFileIndexOfCaption(list, 0))], "/d/c.zor");
  // Save As appends only a new name, trimming to the preference (not to six).
  AppendRecentFileIfNew(list, "/d/b.zor", 4);
  EXPECT_EQ(list.back(), "/d/c.zor");
  AppendRecentFileIfNew(list, "/d/f.zor", 4);
  EXPECT_EQ(list.size(), 4u);
  EXPECT_EQ(list.back(), "/d/f.zor");
  // Short names never enter; a list longer than the visible length shows that many.
  AddRecentFile(list, "a.z", 4);
  EXPECT_EQ(list.back(), "/d/f.zor");
  EXPECT_EQ(RecentFileCaptions(list, 2).size(), 2u);
  EXPECT_TRUE(RecentFileCaptions(list, 0).empty());
  AddRecentFile(list, "/d/g.zor", 0);
  EXPECT_TRUE(list.empty());
}

TEST(FileRules, TitlesCaptionsAndSaveForms) {
  struct TitleCase {
    const char* file;
    const char* title;
  };
  const TitleCase titles[] = {
      {"/home/u/Cycle.zor", "Cycle"},
      {"/home/u/Cycle.ZOR", "Cycle"},
      {"/home/u/Cycle.zor.bak", "Cycle.zor.bak"},
      {"/home/u/notes.txt", "notes.txt"},
      // Cut to 30 characters first: a name cut before its extension keeps all 30.
      {"/x/abcdefghijklmnopqrstuvwxyz0123.zor", "abcdefghijklmnopqrstuvwxyz0123"},
      {"/x/abcdefghijklmnopqrstuvwxy.zor", "abcdefghijklmnopqrstuvwxy"},
  };
  for (const auto& t : titles) EXPECT_EQ(ApplicationTitleFor(t.file), t.title) << t.file;
  EXPECT_EQ(MainWindowCaption("ZOR", "", false), "ZOR");
  EXPECT_EQ(MainWindowCaption("ZOR", "/d/a.zor", false), "ZOR:  /d/a.zor");
  EXPECT_EQ(MainWindowCaption("ZOR(2)", "/d/a.zor", true), "ZOR(2):  /d/a.zor -  (Complex Mode)");
  EXPECT_EQ(AutoSaveBackupName("/d/a.zor"), "/d/~a.zor");
  EXPECT_EQ(SaveAsFilterIndex("", 1), 1);
  EXPECT_EQ(SaveAsFilterIndex("/d/a.zor", 2), 2);
  EXPECT_EQ(SaveAsFilterIndex("/d/a.lib", 2), 3);
  EXPECT_EQ(SaveAsFilterIndex("/d/a.Txt", 1), 5);
  EXPECT_EQ(SaveAsFilterIndex("/d/a.zoz", 1), 6);
  EXPECT_EQ(NameForSaveForm("/d/a", 5), "/d/a.TXT");
  EXPECT_EQ(NameForSaveForm("/d/a.txt", 1), "/d/a.txt");
}

TEST_F(FileCommandsTest, CanClearAnswersTrueOnlyWhenTheWorkIsKept) {
  // Unchanged: no question.
  EXPECT_TRUE(CanClear());
  EXPECT_EQ(alerts.count, 0);

  EditUntitled("x = 1\n");
  alerts.answers = {kModalCancel};
  EXPECT_FALSE(CanClear());
  EXPECT_EQ(alerts.texts.back(), "Untitled file has changed. Save?");
  alerts.answers = {kModalNo};
  EXPECT_TRUE(CanClear());
  // Yes, then Save As cancelled: the document is not saved.
  alerts.answers = {kModalYes};
  DialogsAnswer({""});
  EXPECT_FALSE(CanClear());
  EXPECT_FALSE(DocumentSaved());

  // A named document whose write fails.
  OpenDocument().FileName = dir + "/no such folder/a.zor";
  alerts.answers = {kModalYes};
  EXPECT_FALSE(CanClear());
  EXPECT_EQ(alerts.texts[alerts.texts.size() - 2], "File " + OpenDocument().FileName + " has changed.  Save?");
  EXPECT_FALSE(DocumentSaved());

  // An equations error before the save, and No to go on.
  OpenDocument().FileName = Path("a.zor");
  editor.SetText("x = (1\n");
  EquationsCompiled = false;
  alerts.answers = {kModalYes, kModalNo};
  EXPECT_FALSE(CanClear());
  EXPECT_NE(std::find(alerts.texts.begin(), alerts.texts.end(), LoadMessage(kMsgCheckFailedSaveQuestion)),
            alerts.texts.end());
  EXPECT_FALSE(fs::exists(Path("a.zor")));

  // Yes with a sound document writes it and answers true.
  editor.SetText("x = 1\n");
  EquationsCompiled = false;
  MarkDocumentChanged();
  alerts.answers = {kModalYes};
  EXPECT_TRUE(CanClear());
  EXPECT_TRUE(fs::exists(Path("a.zor")));
  EXPECT_TRUE(DocumentSaved());
  EXPECT_EQ(FileShell().ApplicationTitle, "a");
}


TEST_F(FileCommandsTest, NewAndOpenKeepTheDocumentWhenTheQuestionIsCancelled) {
  const std::string a = MakeDocument("a.zor", "a = 1\n");
  OpenDocument().FileName = Path("cur.zor");
  editor.SetText("x = 2\n");
  MarkDocumentChanged();
  ASSERT_EQ(WriteAutoSaveBackup(), Path("~cur.zor"));
  FileShell().ApplicationTitle = "cur";

  alerts.answers = {kModalCancel};
  EXPECT_FALSE(New1Click());
  EXPECT_EQ(FileShell().ApplicationTitle, "cur");
  alerts.answers = {kModalCancel};
  DialogsAnswer({a});
  EXPECT_FALSE(Open1Click());
  EXPECT_EQ(dialogs.count, 0);
  AddRecentFile(Preferences().RecentFiles, a, 4);
  alerts.answers = {kModalCancel};
  EXPECT_FALSE(OpenFileItem(0));
  // Exit (and a log-off, which asks the same) keeps the program running.
  alerts.answers = {kModalCancel};
  EXPECT_FALSE(Exit1Click());
  EXPECT_EQ(editor.Text(), "x = 2\n");
  EXPECT_EQ(OpenDocument().FileName, Path("cur.zor"));
  EXPECT_TRUE(fs::exists(Path("~cur.zor")));

  // No: New empties the document and removes the backup.
  macro.lines.clear();
  alerts.answers = {kModalNo};
  EXPECT_TRUE(New1Click());
  EXPECT_EQ(editor.Text(), "");
  EXPECT_TRUE(OpenDocument().FileName.empty());
  EXPECT_FALSE(fs::exists(Path("~cur.zor")));
  EXPECT_EQ(FileShell().ApplicationTitle, "ZOR (New)");
  EXPECT_EQ(macro.lines, std::vector<std::string>{"NEW"});
  EXPECT_TRUE(DocumentSaved());
}

TEST_F(FileCommandsTest, OpeningFilesFillsTheRecentListAndAMissingOneLeavesIt) {
  std::vector<std::string> docs;
  for (const char* n : {"a.zor", "b.zor", "c.zor", "d.zor", "e.zor"})
    docs.push_back(MakeDocument(n, std::string("v_") + n[0] + " = 1\n"));
  for (const auto& d : docs) {
    DialogsAnswer({d});
    ASSERT_TRUE(Open1Click()) << d;
  }
  EXPECT_EQ(dialogs.last.Title, "Open ZOR file");
  EXPECT_EQ(OpenDocument().FileName, docs[4]);
  EXPECT_EQ(editor.Text().substr(0, 7), "v_e = 1");
  EXPECT_EQ(RecentFileCaptions(Preferences().RecentFiles, 4),
            (std::vector<std::string>{"1. " + docs[4], "2. " + docs[3], "3. " + docs[2], "4. " + docs[1]}));
  // A recent file: the newest but two (c.zor) moves to the top.
  ASSERT_TRUE(OpenFileItem(RecentFileIndexOfCaption(Preferences().RecentFiles, 2)));
  EXPECT_EQ(OpenDocument().FileName, docs[2]);
  EXPECT_EQ(Preferences().RecentFiles.back(), docs[2]);
  EXPECT_EQ(Preferences().RecentFiles.size(), 4u);

  // A deleted recent file: message 515, gone from the list, document kept.
  fs::remove(docs[3]);
  const int index = RecentFileIndexOfCaption(Preferences().RecentFiles, 2);
  ASSERT_EQ(Preferences().RecentFiles[static_cast<size_t>(index)], docs[3]);
  EXPECT_FALSE(OpenFileItem(index));
  EXPECT_EQ(alerts.texts.back(), docs[3] + " no longer exists");
  EXPECT_EQ(Preferences().RecentFiles.size(), 3u);
  EXPECT_EQ(OpenDocument().FileName, docs[2]);

  // A damaged document is reported and leaves the open one (and its name) alone.
  std::ofstream(Path("bad.zor"), std::ios::binary) << "not a document at all";
  DialogsAnswer({Path("bad.zor")});
  EXPECT_FALSE(Open1Click());
  EXPECT_EQ(OpenDocument().FileName, docs[2]);
  EXPECT_EQ(editor.Text().substr(0, 7), "v_c = 1");
  EXPECT_EQ(Preferences().RecentFiles.back(), docs[2]);
}

TEST_F(FileCommandsTest, SaveAsInTheOlderFormIsProposedAgainAndMarksTheVersion) {
  EditUntitled("x = 1\n");
  DialogsAnswer({Path("old.zor")});
  dialogs.answerFilter = 2;
  ASSERT_TRUE(SaveAs1Click());
  EXPECT_EQ(dialogs.last.FilterIndex, 1);
  EXPECT_EQ(dialogs.last.Filter, kSaveAsDialogFilter);
  EXPECT_EQ(OpenDocument().FileName, Path("old.zor"));
  EXPECT_DOUBLE_EQ(OpenDocument().DocumentVersion, 9.369);
  EXPECT_EQ(FileShell().LastSaveForm, 2);
  EXPECT_EQ(FileShell().ApplicationTitle, "old");
  EXPECT_EQ(Preferences().RecentFiles.back(), Path("old.zor"));
  // The next Save As proposes the older form again.
  dialogs.answerFilter = 0;
  DialogsAnswer({""});
  EXPECT_FALSE(SaveAs1Click());
  EXPECT_EQ(dialogs.last.FilterIndex, 2);
  EXPECT_EQ(dialogs.last.InitialFile, "old.zor");

  // A name without extension in the text form gets ".TXT"; a failed save
  // leaves the document bound to its name.
  DialogsAnswer({Path("plain")});
  dialogs.answerFilter = 5;
  ASSERT_TRUE(SaveAs1Click());
  EXPECT_TRUE(fs::exists(Path("plain.TXT")));
  EXPECT_EQ(OpenDocument().FileName, Path("plain.TXT"));
  DialogsAnswer({dir + "/missing/x.zor"});
  dialogs.answerFilter = 1;
  MarkDocumentChanged();
  EXPECT_FALSE(SaveAs1Click());
  EXPECT_EQ(OpenDocument().FileName, Path("plain.TXT"));
  EXPECT_FALSE(DocumentSaved());
}

// A save into the text form says what the file leaves out of a document
// that has more than its equations; Cancel leaves the file unwritten and the
// document unsaved. Equations alone, or a form that keeps them, save without
// a word.
TEST_F(FileCommandsTest, TheTextFormSaysWhatItLeavesOut) {
  EditUntitled("x = 1\n");
  alerts.texts.clear();
  DialogsAnswer({Path("bare.txt")});
  dialogs.answerFilter = 5;
  ASSERT_TRUE(SaveAs1Click());
  EXPECT_TRUE(alerts.texts.empty());

  ASSERT_NE(NewTable(kTableLookup, 2, 1, "Pump"), nullptr);
  Plots().CreateTab();
  TheDiagram().TextList.emplace_back();
  MarkDocumentChanged();
  alerts.answers = {kModalCancel};
  DialogsAnswer({Path("full.txt")});
  EXPECT_FALSE(SaveAs1Click());
  ASSERT_EQ(alerts.texts.size(), 1u);
  EXPECT_EQ(alerts.texts[0],
            "A text file holds the Equations text only: the tables, the plots and the Diagram of this document are "
            "left out of full.txt.  Save it as the binary ZOR file to keep them.  Continue the Save operation?");
  EXPECT_FALSE(fs::exists(Path("full.txt")));
  EXPECT_FALSE(DocumentSaved());
  EXPECT_EQ(OpenDocument().FileName, Path("bare.txt"));
  // Save into the text file the document is bound to says it too; OK writes.
  alerts.answers = {kModalOk};
  ASSERT_TRUE(Save1Click());
  EXPECT_EQ(alerts.texts.size(), 2u);
  EXPECT_TRUE(DocumentSaved());
  // Once agreed, the next save there asks no more, until a part is added.
  MarkDocumentChanged();
  ASSERT_TRUE(Save1Click());
  EXPECT_EQ(alerts.texts.size(), 2u);
  TheReport().text.paragraphs.push_back(RichParagraph{});
  TheReport().text.paragraphs.back().runs.push_back(RichRun{});
  TheReport().text.paragraphs.back().runs.back().text = "Results";
  MarkDocumentChanged();
  alerts.answers = {kModalOk};
  ASSERT_TRUE(Save1Click());
  EXPECT_EQ(alerts.texts.size(), 3u);
  EXPECT_NE(alerts.texts[2].find("the Report"), std::string::npos) << alerts.texts[2];
  // The binary form keeps them all.
  DialogsAnswer({Path("full.zor")});
  dialogs.answerFilter = 1;
  ASSERT_TRUE(SaveAs1Click());
  EXPECT_EQ(alerts.texts.size(), 3u);
}

// The settings a text file does not keep are named too, unless the text's
// own directives state them.
TEST_F(FileCommandsTest, TheTextFormNamesTheSettingsItDoesNotKeep) {
  EditUntitled("x = 1\n");
  UnitInfo().Units = UnitType::Eng;
  StopCriteria().Iterations = 17;
  DefaultVarInfo()[0].Guess = 3;
  FormatInfo().doComplex = MainBlock().doComplex = true;
  alerts.texts.clear();
  alerts.answers = {kModalCancel};
  DialogsAnswer({Path("settings.txt")});
  dialogs.answerFilter = 5;
  EXPECT_FALSE(SaveAs1Click());
  ASSERT_EQ(alerts.texts.size(), 1u);
  EXPECT_NE(alerts.texts[0].find("the unit system, the stop criteria, the default variable information and "
                                 "complex mode of this document"),
            std::string::npos)
      << alerts.texts[0];
  EditUntitled("$UnitSystem Eng\n$Complex On\nx = 1\n");
  StopCriteria() = DefaultStopCriteria();
  DefaultVarInfo() = UserDefaultVarInfo();
  alerts.texts.clear();
  DialogsAnswer({Path("stated.txt")});
  ASSERT_TRUE(SaveAs1Click());
  EXPECT_TRUE(alerts.texts.empty()) << alerts.texts[0];
}

// The dialog's question was about the name typed: a file of the name the
// extension makes is asked about before it is replaced, and a read-only one
// is not replaced at all.
TEST_F(FileCommandsTest, SaveAsAsksAboutTheNameItWrites) {
  std::ofstream(Path("plant.ZOR"), std::ios::binary) << "the user's plant";
  EditUntitled("x = 1\n");
  alerts.answers = {kModalNo};
  DialogsAnswer({Path("plant")});
  dialogs.answerFilter = 1;
  EXPECT_FALSE(SaveAs1Click());
  ASSERT_FALSE(alerts.texts.empty());
  EXPECT_EQ(alerts.texts.back(), "plant.ZOR already exists.\r\nDo you want to replace it?");
  std::string now;
  ASSERT_TRUE(ReadWholeFile(Path("plant.ZOR"), now));
  EXPECT_EQ(now, "the user's plant");
  EXPECT_TRUE(OpenDocument().FileName.empty());
  // Yes replaces it; a read-only one stays whatever the answer.
  alerts.answers = {kModalYes};
  DialogsAnswer({Path("plant")});
  EXPECT_TRUE(SaveAs1Click());
  EXPECT_EQ(OpenDocument().FileName, Path("plant.ZOR"));
  std::ofstream(Path("ro.ZOR"), std::ios::binary) << "read-only plant";
  ::chmod(Path("ro.ZOR").c_str(), 0444);
  alerts.answers = {kModalYes};
  DialogsAnswer({Path("ro")});
  EXPECT_FALSE(SaveAs1Click());
  EXPECT_NE(alerts.texts.back().find("File access denied."), std::string::npos) << alerts.texts.back();
  ASSERT_TRUE(ReadWholeFile(Path("ro.ZOR"), now));
  EXPECT_EQ(now, "read-only plant");
  ::chmod(Path("ro.ZOR").c_str(), 0644);
}

// Letters the binary form cannot store are named before it writes them as
// '?': No keeps the old file.
TEST_F(FileCommandsTest, SaveAsksBeforeLettersBecomeQuestionMarks) {
  editor.SetText("s$ = '\xE6\xB8\xA9\xE5\xBA\xA6'");
  ASSERT_EQ(CompileEquations(false, true).error, 0);
  MarkDocumentChanged();
  alerts.answers = {kModalNo};
  DialogsAnswer({Path("letters.zor")});
  EXPECT_FALSE(SaveAs1Click());
  ASSERT_FALSE(alerts.texts.empty());
  EXPECT_NE(alerts.texts.back().find("cannot store these characters, which would be written as ?: \xE6\xB8\xA9 "
                                     "\xE5\xBA\xA6"),
            std::string::npos)
      << alerts.texts.back();
  EXPECT_FALSE(fs::exists(Path("letters.zor")));
}

TEST_F(FileCommandsTest, UnitCheckExemptionsApplyToTheirLinesAndLeaveTheEditor) {
  std::string text;
  for (int line = 1; line <= 16; ++line) text += "x_" + std::to_string(line) + " = " + std::to_string(line) + " [m]\n";
  text += "{$NC$ 12 15}";
  std::ofstream(Path("nc.txt"), std::ios::binary) << text;
  DialogsAnswer({Path("nc.txt")});
  ASSERT_TRUE(Open1Click());
  EXPECT_EQ(editor.Text().find("{$NC$"), std::string::npos);
  int exempt = 0, checked = 0;
  for (const auto& e : MainBlock().Equations) {
    if (e->LineNo == 12 || e->LineNo == 15) {
      EXPECT_FALSE(e->DoCheckUnits) << e->LineNo;
      ++exempt;
    } else {
      EXPECT_TRUE(e->DoCheckUnits) << e->LineNo;
      ++checked;
    }
  }
  EXPECT_EQ(exempt, 2);
  EXPECT_EQ(checked, 14);
  EXPECT_TRUE(DocumentSaved());
}

// The exemptions outlive the first compilation: a Solve recompiles and the
// unit check still passes over them, whether the document names lines or
// equation texts; a save keeps them as texts.
TEST_F(FileCommandsTest, UnitCheckExemptionsSurviveASolveAndASave) {
  FormatInfo().AutoCheckUnits = true;
  const std::string text = "a = 2 [m]\nb = a + 3 [s]\nc = a + 4 [s]\n";
  auto unitsOf = [](int line) -> const EquationRec* {
    for (const auto& e : MainBlock().Equations)
      if (e->LineNo == line) return e.get();
    return nullptr;
  };
  for (const std::string& directive : std::vector<std::string>{"{$NC$ b=a+3[s]\x01}", "{$NC$ 2}"}) {
    SCOPED_TRACE(directive);
    const std::string name = "nc" + std::to_string(directive.size()) + ".txt";
    std::ofstream(Path(name), std::ios::binary) << text + directive;
    DialogsAnswer({Path(name)});
    ASSERT_TRUE(Open1Click());
    Solve1Click();
    ASSERT_NE(unitsOf(2), nullptr);
    EXPECT_FALSE(unitsOf(2)->DoCheckUnits);
    EXPECT_TRUE(unitsOf(3)->DoCheckUnits);
    EXPECT_EQ(unitsOf(2)->UnitsOK, 0) << "an exempt equation is not flagged";
    EXPECT_NE(unitsOf(3)->UnitsOK, 0) << "the same fault on a checked line is";
    EXPECT_EQ(NoUnitCheckList(), std::vector<std::string>{"b=a+3[s]"});
  }
  // Saved and read back: the list travels with the document.
  ASSERT_TRUE(SaveDocument(Path("nc2.zor")));
  NoUnitCheckList().clear();
  DialogsAnswer({Path("nc2.zor")});
  ASSERT_TRUE(Open1Click());
  Solve1Click();
  EXPECT_FALSE(unitsOf(2)->DoCheckUnits);
  EXPECT_EQ(NoUnitCheckList(), std::vector<std::string>{"b=a+3[s]"});
}

TEST_F(FileCommandsTest, CommandsDuringACalculationOnlySetError58) {
  const std::string a = MakeDocument("a.zor", "a = 1\n");
  EditUntitled("x = 1\n");
  Shell().CalculationsRunning = true;
  DialogsAnswer({a, a, a});
  using Command = bool (*)();
  for (Command c : {&New1Click, &Open1Click, &Save1Click, &SaveAs1Click, &Merge1Click, &Exit1Click}) {
    ClearError();
    EXPECT_FALSE(c());
    EXPECT_EQ(ErrorState, kMsgCancelled);
  }
  EXPECT_EQ(dialogs.count, 0);
  EXPECT_EQ(alerts.count, 0);
  EXPECT_EQ(editor.Text(), "x = 1\n");
  Shell().CalculationsRunning = false;
}

// A backup copy (AutoSave's, the LaTeX report's) is no step of the user's
// work: the macro being recorded gets no SAVE line for it; a save does.
TEST_F(FileCommandsTest, BackupCopiesAreNotRecordedIntoTheMacro) {
  OpenDocument().FileName = Path("rec.zor");
  editor.SetText("x = 2\n");
  MarkDocumentChanged();
  macro.lines.clear();
  ASSERT_EQ(WriteAutoSaveBackup(), Path("~rec.zor"));
  EXPECT_TRUE(fs::exists(Path("~rec.zor")));
  EXPECT_TRUE(macro.lines.empty()) << macro.lines.front();
  ASSERT_TRUE(SaveDocument(Path("rec.zor")));
  EXPECT_EQ(macro.lines, std::vector<std::string>{"SAVE " + Path("rec.zor")});
}

TEST_F(FileCommandsTest, AutoSaveBacksUpChangedNamedDocumentsOnly) {
  InstallMacroRecorder(nullptr);  // not recording
  EXPECT_EQ(AutoSaveDecision(), AutoSaveStep::Nothing);  // unchanged
  EditUntitled("x = 1\n");
  EXPECT_EQ(AutoSaveDecision(), AutoSaveStep::AskForName);
  Shell().DialogActive = true;
  EXPECT_EQ(AutoSaveDecision(), AutoSaveStep::Nothing);
  Shell().DialogActive = false;
  InstallMacroRecorder(&macro);  // recording
  EXPECT_EQ(AutoSaveDecision(), AutoSaveStep::Nothing);
  InstallMacroRecorder(nullptr);
  FileShell().AutoSaveDisabled = true;
  EXPECT_EQ(AutoSaveDecision(), AutoSaveStep::Nothing);
  FileShell().AutoSaveDisabled = false;

  const std::string a = MakeDocument("a.zor", "x = 1\n");
  DialogsAnswer({a});
  ASSERT_TRUE(Open1Click());
  EXPECT_EQ(AutoSaveDecision(), AutoSaveStep::Nothing);
  editor.SetText("x = 2\n");
  MarkDocumentChanged();
  ASSERT_EQ(AutoSaveDecision(), AutoSaveStep::WriteBackup);
  ASSERT_EQ(WriteAutoSaveBackup(), Path("~a.zor"));
  // The backup holds the edit; the document and its state are untouched.
  DocumentData d;
  std::string bytes, reason;
  ASSERT_TRUE(ReadWholeFile(Path("~a.zor"), bytes));
  ASSERT_TRUE(DecodeDocumentBytes(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), ".ZOR", d, reason));
  EXPECT_EQ(d.Equations.substr(0, 5), "x = 2");
  EXPECT_FALSE(DocumentSaved());
  EXPECT_EQ(OpenDocument().FileName, a);

  // A save keeps the newer backup until it is done, then no "~" file is left.
  ASSERT_TRUE(Save1Click());
  EXPECT_FALSE(fs::exists(Path("~a.zor")));
  EXPECT_TRUE(Exit1Click());
  EXPECT_FALSE(fs::exists(Path("~a.zor")));
  EXPECT_TRUE(OpenDocument().FileName.empty()) << "Exit empties the document, its name too";

  // Opening another document (No at the question) removes the backup.
  DialogsAnswer({a});
  ASSERT_TRUE(Open1Click());
  editor.SetText("x = 4\n");
  MarkDocumentChanged();
  ASSERT_EQ(WriteAutoSaveBackup(), Path("~a.zor"));
  const std::string b = MakeDocumentKeepingName("b.txt", "y = 1\n");
  DialogsAnswer({b});
  alerts.answers = {kModalNo};
  ASSERT_TRUE(Open1Click());
  EXPECT_FALSE(fs::exists(Path("~a.zor")));
  EXPECT_TRUE(FileShell().AutoSaveFileName.empty());

  // Exit without saving removes the backup too (No at the question).
  FileShell() = FileShellState{};
  DialogsAnswer({a});
  ASSERT_TRUE(Open1Click());
  editor.SetText("x = 3\n");
  MarkDocumentChanged();
  ASSERT_FALSE(WriteAutoSaveBackup().empty());
  alerts.answers = {kModalNo};
  EXPECT_TRUE(Exit1Click());
  EXPECT_FALSE(fs::exists(Path("~a.zor")));
}

TEST_F(FileCommandsTest, ABackupLeftByAnAbnormalEndIsNeverReplaced) {
  const std::string a = MakeDocument("a.zor", "x = 1\n");
  // The backup of a run that ended abnormally: newer than the document.
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  std::ofstream(Path("~a.zor"), std::ios::binary) << "later work";
  DialogsAnswer({a});
  ASSERT_TRUE(Open1Click());
  const std::string kept = Path("~a.recovered.zor");
  ASSERT_TRUE(fs::exists(kept));
  EXPECT_NE(alerts.texts.back().find(kept), std::string::npos);
  std::string bytes;
  ASSERT_TRUE(ReadWholeFile(kept, bytes));
  EXPECT_EQ(bytes, "later work");
  // This run's AutoSave and Exit leave it alone.
  editor.SetText("x = 2\n");
  MarkDocumentChanged();
  EXPECT_EQ(WriteAutoSaveBackup(), Path("~a.zor"));
  alerts.answers = {kModalNo};
  EXPECT_TRUE(Exit1Click());
  EXPECT_FALSE(fs::exists(Path("~a.zor")));
  EXPECT_TRUE(fs::exists(kept));
}

TEST_F(FileCommandsTest, AutoSaveCopiesNeverFollowALinkAndHonourTheUmask) {
  const std::string a = MakeDocument("a.zor", "x = 1\n");
  DialogsAnswer({a});
  ASSERT_TRUE(Open1Click());
  // A link planted where the copy goes, pointing at one of the user's files.
  const std::string victim = Path("victim.txt");
  std::ofstream(victim) << "keep me";
  fs::create_symlink(victim, Path("~a.zor"));
  const mode_t oldMask = ::umask(077);
  editor.SetText("x = 2\n");
  MarkDocumentChanged();
  ASSERT_EQ(WriteAutoSaveBackup(), Path("~a.zor"));
  std::string text;
  ASSERT_TRUE(ReadWholeFile(victim, text));
  EXPECT_EQ(text, "keep me");
  struct stat st{};
  ASSERT_EQ(::lstat(Path("~a.zor").c_str(), &st), 0);
  EXPECT_TRUE(S_ISREG(st.st_mode));
  // A private document's copy is private too.
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  // A save keeps the document's own mode; a new document follows the umask.
  ASSERT_TRUE(Save1Click());
  ASSERT_EQ(::stat(a.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0644u) << "made before the umask changed";
  const std::string fresh = Path("fresh.zor");
  ASSERT_TRUE(SaveDocument(fresh, false, false));
  ASSERT_EQ(::stat(fresh.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  ::umask(oldMask);
}

TEST_F(FileCommandsTest, TheCopiesOfAPrivateDocumentArePrivateUnderAnOpenUmask) {
  const std::string a = MakeDocument("a.zor", "x = 1\n");
  ASSERT_EQ(::chmod(a.c_str(), 0600), 0);
  DialogsAnswer({a});
  ASSERT_TRUE(Open1Click());
  const mode_t oldMask = ::umask(022);
  struct stat st{};
  // The AutoSave copy, new and when it replaces an older, open one.
  for (const bool older : {false, true}) {
    if (older) ASSERT_EQ(::chmod(Path("~a.zor").c_str(), 0644), 0);
    editor.SetText(older ? "x = 3\n" : "x = 2\n");
    MarkDocumentChanged();
    ASSERT_EQ(WriteAutoSaveBackup(), Path("~a.zor"));
    ASSERT_EQ(::stat(Path("~a.zor").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u) << (older ? "replacing" : "new");
  }
  ::umask(oldMask);
}

TEST_F(FileCommandsTest, MergeInsertsTheOtherDocumentsEquationsAtTheCaret) {
  const std::string other = MakeDocument("other.zor", "b = 2\r\n");
  struct Case {
    int selStart, selEnd;
    std::string want;
  } cases[] = {
      {6, 6, "a = 1\nb = 2\nc = 3\n"},  // caret at the start of the second line
      {0, 0, "b = 2\na = 1\nc = 3\n"},  // at the very start
      {12, 12, "a = 1\nc = 3\nb = 2\n"},  // after the last line
      {6, 12, "a = 1\nb = 2\n"},          // a selection is replaced
  };
  for (const Case& c : cases) {
    editor.SetText("a = 1\nc = 3\n");
    editor.Select(c.selStart, c.selEnd);
    MarkDocumentSaved();
    macro.lines.clear();
    DialogsAnswer({other});
    ASSERT_TRUE(Merge1Click()) << c.selStart;
    EXPECT_EQ(editor.Text(), c.want) << c.selStart;
    // The caret stands after the merged text; the macro line names where it went in.
    EXPECT_EQ(editor.SelectionStart(), c.selStart + 6) << c.selStart;  // after "b = 2" and its line break
    EXPECT_EQ(editor.SelectionLength(), 0);
    EXPECT_EQ(macro.lines, std::vector<std::string>{"Merge " + other + "  /" + std::to_string(c.selStart)});
    EXPECT_FALSE(DocumentSaved());
  }
  // The dialog starts in the document's folder; cancelled, it changes nothing.
  Preferences().Folders.clear();
  OpenDocument().FileName = other;
  MarkDocumentSaved();
  macro.lines.clear();
  DialogsAnswer({});
  EXPECT_FALSE(Merge1Click());
  EXPECT_EQ(dialogs.last.InitialFolder, FolderPart(other));
  EXPECT_TRUE(DocumentSaved());
  EXPECT_TRUE(macro.lines.empty());
}

TEST_F(FileCommandsTest, ExitOrOpenWhileAPlotAnimationRunsOnlyStopsIt) {
  struct Animation : PlotAnimationService {
    bool running = true;
    int stops = 0;
    bool Running() override { return running; }
    void Stop() override {
      ++stops;
      running = false;
    }
  } animation;
  InstallPlotAnimation(&animation);
  editor.SetText("x = 2\n");
  MarkDocumentChanged();
  // Nothing is asked and nothing is reset: the animation stops.
  EXPECT_FALSE(Exit1Click());
  EXPECT_EQ(animation.stops, 1);
  EXPECT_TRUE(alerts.texts.empty());
  EXPECT_EQ(editor.Text(), "x = 2\n");
  EXPECT_FALSE(FileShell().DidMenuExit);
  EXPECT_FALSE(FileShell().Exiting);
  // The next Exit asks about the changes as always.
  alerts.answers = {kModalNo};
  EXPECT_TRUE(Exit1Click());
  EXPECT_EQ(animation.stops, 1);
  EXPECT_EQ(alerts.texts.size(), 1u);
  // Open stops a running animation and asks for no file.
  animation.running = true;
  const std::string other = MakeDocument("other.zor", "y = 3\n");
  DialogsAnswer({other});
  const int asked = dialogs.count;
  EXPECT_FALSE(Open1Click());
  EXPECT_EQ(animation.stops, 2);
  EXPECT_EQ(dialogs.count, asked);
  EXPECT_EQ(editor.Text(), "");  // nothing was read
  InstallPlotAnimation(nullptr);
}

TEST(UpdateRules, VersionTextsCompareAsNumbers) {
  struct Case {
    const char* line;
    UpdateOffer offer;
  };
  const Case cases[] = {
      {"V9.457", UpdateOffer::Current}, {"v9.457\r", UpdateOffer::Current}, {"9.4570", UpdateOffer::Current},
      {"9.458", UpdateOffer::Newer},    {"V9.5", UpdateOffer::Newer},       {"10.0", UpdateOffer::Newer},
      {"9.456", UpdateOffer::Nothing},  {"9.45", UpdateOffer::Nothing},     {"", UpdateOffer::Nothing},
      {"V", UpdateOffer::Nothing},      {"latest", UpdateOffer::Nothing},
  };
  for (const Case& c : cases) {
    std::string shown;
    EXPECT_EQ(JudgeVersionText(c.line, "9.457", shown), c.offer) << c.line;
  }
  EXPECT_EQ(CompareVersionTexts("9.457.2", "9.457"), 1);
  const WebAddressList w = ParseWebAddresses(
      "UpdateVersion = https://example.org/zor/version.txt\r\nUpdatePage=ftp://x\nWebsite=http://127.0.0.1:8/\n");
  EXPECT_EQ(w.UpdateVersion, "https://example.org/zor/version.txt");
  EXPECT_TRUE(w.UpdatePage.empty());
  EXPECT_EQ(w.Website, "http://127.0.0.1:8/");
}

TEST_F(FileCommandsTest, UpdateCheckAnswersAndSavesBeforeLeaving) {
  const std::string file = Path("zor_version.txt");
  std::ofstream(file) << "V9.457\r\nnotes\r\n";
  EXPECT_FALSE(AnswerUpdateCheck(file, "9.457"));
  EXPECT_EQ(alerts.texts.back(), "Your existing version of ZOR is 9.457 and that is the most current version available.");
  std::ofstream(file) << "9.501\n";
  // Yes with unsaved changes: Save runs first; cancelling it keeps the program.
  EditUntitled("x = 1\n");
  alerts.answers = {kModalYes};
  DialogsAnswer({""});
  EXPECT_FALSE(AnswerUpdateCheck(file, "9.457"));
  EXPECT_NE(alerts.texts.back().find("download ZOR version 9.501"), std::string::npos);
  EXPECT_EQ(dialogs.count, 1);
  alerts.answers = {kModalYes};
  DialogsAnswer({Path("kept.zor")});
  EXPECT_TRUE(AnswerUpdateCheck(file, "9.457"));
  EXPECT_TRUE(fs::exists(Path("kept.zor")));
  // An older or empty published text offers nothing.
  const int shown = alerts.count;
  std::ofstream(file) << "9.1\n";
  EXPECT_FALSE(AnswerUpdateCheck(file, "9.457"));
  std::ofstream(file) << "\nV9.9\n";
  EXPECT_FALSE(AnswerUpdateCheck(file, "9.457"));
  EXPECT_EQ(alerts.count, shown);
}

TEST_F(FileCommandsTest, HelpPagesFollowTheirContextsAndMissingOnesAreReported) {
  const std::string held = ProgramFolder();
  SetProgramFolder(dir);
  fs::create_directories(Path("Help"));
  std::ofstream(Path("Help/index.htm")) << "<html></html>";
  std::ofstream(Path("Help/files.htm")) << "<html></html>";
  std::ofstream(Path("Help/contexts.txt")) << "// context page\n13 files.htm\n14 ../outside.htm\n";
  EXPECT_EQ(HelpPageFor(13), Path("Help/files.htm"));
  EXPECT_EQ(HelpPageFor(14), Path("Help/index.htm"));
  EXPECT_EQ(HelpPageFor(0), Path("Help/index.htm"));
  EXPECT_EQ(alerts.count, 0);
  EXPECT_EQ(ManualToShow(), "");
  EXPECT_EQ(alerts.texts.back(), Path("ZOR_MANUAL.PDF") + " was not found.");
  LibraryHelpFiles() = {"&Pumps.hlp", Path("Help/fi&les.htm")};
  std::string page;
  EXPECT_EQ(LibraryHelpToShow(0, page), LibraryHelpForm::OldWindowsHelp);
  EXPECT_EQ(LibraryHelpToShow(1, page), LibraryHelpForm::Viewer);
  EXPECT_EQ(page, Path("Help/files.htm"));
  LibraryHelpFiles().clear();
  fs::remove(Path("Help/index.htm"));
  EXPECT_EQ(HelpPageToShow(81), "");
  EXPECT_EQ(alerts.texts.back(), Path("Help/index.htm") + " was not found.");
  SetProgramFolder(held);
}

TEST_F(FileCommandsTest, RegisteredCommandsLeaveLaterOnesDisabled) {
  CommandRegistry reg;
  RegisterFileCommands(reg);
  for (const char* id : {"New", "Open", "Save", "SaveAs", "Merge", "LoadLibrary"}) EXPECT_TRUE(reg.IsEnabled(id)) << id;
  EXPECT_FALSE(reg.IsEnabled("MakeDistributable"));
}

}  // namespace
}  // namespace zor
