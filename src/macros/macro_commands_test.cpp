// The argument readers and the file, folder, dialog, wait, check, paste and
// log commands, run headless with a recording macro screen in a folder of
// their own.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>

#include "app/commands.h"
#include "core/errors.h"
#include "core/handles.h"
#include "core/host.h"
#include "core/message_ids.h"
#include "core/model.h"
#include "core/paths.h"
#include "core/prefs.h"
#include "documents/distributable.h"
#include "equations/driver.h"
#include "equations/solution_state.h"
#include "macros/install.h"
#include "macros/macro_arguments.h"
#include "macros/macro_dialog_commands.h"
#include "macros/macro_engine.h"
#include "macros/macro_file_commands.h"
#include "plots/dialogs/plot_setup.h"
#include "shell/distributable_rules.h"
#include "solver/text_test_fixture.h"
#include "tables/table_model.h"

namespace zor {
namespace {

namespace fs = std::filesystem;

// Runs each macro as a real file in a temporary folder, with a scripted screen in place of
// dialogs, sounds and waits. Tests look at the returned error, the variables, the log and what the
// screen recorded. The engine state behind them is global, so SetUp and TearDown put back what a
// macro may leave.
class MacroCommandsTest : public testing_support::EquationTextTest {
 protected:
  // The base fixture goes first. The file list is forgotten so that no GETFIRSTFILE$ of an earlier
  // test can feed a GETNEXTFILE$ here. The process id keeps test processes running side by side
  // apart; tests in one process share the path, hence the removal before it is made anew.
  void SetUp() override {
    EquationTextTest::SetUp();
    InstallMacroEngine();
    InstallMacroHost(&screen);
    ForgetMacroFileList();
    dir = fs::temp_directory_path() / ("zor_macro_cmd_" + std::to_string(getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
  }
  // The host is uninstalled first because screen is a member and ends with the fixture, while the
  // engine holds a pointer to it. The working folder and search folders are reset before the
  // folder they may name is deleted.
  void TearDown() override {
    InstallMacroHost(nullptr);
    SetWorkingFolder("");
    ClearSearchFolders();
    fs::remove_all(dir);
    EquationTextTest::TearDown();
  }
  // The stream is a temporary, so the text is flushed and the file closed before RunMacro opens
  // it. Each call overwrites the same t.zmf. Where the result is kMsgStoredText, the wording is in
  // StoredMessageText.
  int RunText(const std::string& text) {
    std::ofstream(dir / "t.zmf", std::ios::binary) << text;
    RunMacro((dir / "t.zmf").string());
    return ErrorState;
  }
  // Each date and time becomes "T", so a comparison does not depend on the clock. Line ends stay
  // CR LF because the file is read as binary; a log that does not exist reads as "".
  std::string Log() {
    std::ifstream in(dir / "ZORMacro.log", std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return std::regex_replace(ss.str(), std::regex("\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d"), "T");
  }
  // A string variable's number is its index in the string table, held as a double and so rounded
  // before the lookup.
  std::string Str(const char* name) { return StringByIndex(static_cast<int>(std::llround(Value(name)))); }
  void Touch(const fs::path& p) { std::ofstream(p) << "x"; }
  // Hands out answers in order, one for each box shown, and records sounds, waits, button labels
  // and texts.
  ScriptedMacroHost screen;
  fs::path dir;
};

TEST_F(MacroCommandsTest, NumberAndColourReaders) {
  // A variable is read as a number while its value stands (here solved).
  ASSERT_EQ(Solve("v = 2.5"), 0);
  // A literal keeps its fraction, while v = 2.5 is rounded half to even and gives 2. "-1" does not
  // start with a digit, so it is looked up as a name and not found; "2.5x" starts as a literal and
  // fails to parse.
  struct {
    const char* text;
    double value;
  } numbers[] = {{"2.5", 2.5}, {" v ", 2}, {"-1", kUndefined}, {"nope", kUndefined}, {"2.5x", kUndefined}};
  for (const auto& c : numbers) EXPECT_EQ(MacroNumberArgument(c.text), c.value) << c.text;
  // Names match in any case and digits are taken as the index itself. An unknown name gives 0, the
  // same as BLACK.
  struct {
    const char* name;
    int index;
  } colours[] = {{"red", 2}, {"5", 5}, {"pink", 0}, {"LtGray", 15}, {"White", 16}};
  for (const auto& c : colours) EXPECT_EQ(ColorIndexByName(c.name), c.index) << c.name;
  EXPECT_EQ(ColorNameByIndex(15), "ltGray");
  EXPECT_EQ(ColorNameByIndex(99), "Black");
  EXPECT_TRUE(MatchesFilePattern("Data.TXT", "*.txt"));
  EXPECT_TRUE(MatchesFilePattern("a1b.csv", "a?b.*"));
  EXPECT_FALSE(MatchesFilePattern("a.txt.bak", "*.txt"));
}

TEST_F(MacroCommandsTest, FileListIsHandedOutInTurn) {
  // Without a GETFIRSTFILE$ before it there is no list to hand out from, which is an error and not
  // an empty string.
  EXPECT_EQ(RunText("G$ = GETNEXTFILE$"), kMsgGetNextFileFirst);
  Touch(dir / "a.txt");
  Touch(dir / "b.txt");
  Touch(dir / "c.dat");
  // The pattern leaves out c.dat, so the list holds two full paths. The third read is past the end
  // and gives "" without an error.
  ASSERT_EQ(RunText("F$ = GETFIRSTFILE$('*.txt')\nG$ = GETNEXTFILE$\nH$ = GETNEXTFILE$"), 0)
      << LoadMessage(ErrorState);
  EXPECT_EQ(Str("F$"), (dir / "a.txt").string());
  EXPECT_EQ(Str("G$"), (dir / "b.txt").string());
  EXPECT_EQ(Str("H$"), "");
  EXPECT_EQ(RunText("F$ = GETFIRSTFILE$('*.xyz')"), kMsgNameNotFound);
  EXPECT_EQ(Placeholder[1], "A file having a file name extension of *.xyz");
}

TEST_F(MacroCommandsTest, DeleteRenameAndFolders) {
  Touch(dir / "a.txt");
  EXPECT_EQ(RunText("DELETE 'a.txt"), kMsgUnmatchedQuote);
  EXPECT_TRUE(fs::exists(dir / "a.txt")) << "a garbled name deletes nothing";
  // A missing file is logged and the run goes on with error 0. GONE.TXT is in capitals in the log
  // because the name was not quoted.
  EXPECT_EQ(RunText("DELETE 'a.txt'\nDELETE gone.txt"), 0);
  EXPECT_FALSE(fs::exists(dir / "a.txt"));
  EXPECT_NE(Log().find("Deleted filea.txt\r\nUnable to delete file GONE.TXT because it was not found"),
            std::string::npos)
      << Log();

  // Quoted names keep their letters, in the file made and in the log;
  // unquoted ones are read in upper case as the statement is.
  Touch(dir / "a.txt");
  ASSERT_EQ(RunText("RENAME 'a.txt' 'c.txt'\nRENAME 'c.txt' MixedCase.txt"), 0) << LoadMessage(ErrorState);
  EXPECT_FALSE(fs::exists(dir / "C.TXT"));
  EXPECT_FALSE(fs::exists(dir / "c.txt"));
  EXPECT_TRUE(fs::exists(dir / "MIXEDCASE.TXT"));
  EXPECT_NE(Log().find("File a.txt has been renamed to c.txt"), std::string::npos) << Log();
  Touch(dir / "Keep.txt");
  ASSERT_EQ(RunText("RENAME 'Keep.txt' 'Kept Name.txt'\nDELETE 'Kept Name.txt'"), 0) << LoadMessage(ErrorState);
  EXPECT_FALSE(fs::exists(dir / "Kept Name.txt"));
  EXPECT_FALSE(fs::exists(dir / "KEPT NAME.TXT"));
  fs::remove(dir / "MIXEDCASE.TXT");

  // Relative names now start from sub. The unquoted old.txt is read in upper case and still finds
  // the file; the new name is written as read, NEW.TXT.
  fs::create_directories(dir / "sub");
  Touch(dir / "sub" / "old.txt");
  ASSERT_EQ(RunText("SETDIRECTORY('sub')\nRENAME old.txt new.txt\nD$ = GETDIRECTORY"), 0) << LoadMessage(ErrorState);
  EXPECT_TRUE(fs::exists(dir / "sub" / "NEW.TXT"));
  EXPECT_EQ(Str("D$"), (dir / "sub").string());
  EXPECT_NE(fs::current_path(), dir / "sub") << "the process's folder stays";

  // The refusal also plays sound 5, and the exact comparison of the list shows that no earlier
  // statement of this test made a sound.
  EXPECT_EQ(RunText("SETDIRECTORY('missing')"), kMsgStoredText);
  EXPECT_EQ(StoredMessageText, "Attempt to set the directory to missing failed");
  EXPECT_EQ(screen.sounds, std::vector<int>{5});
  EXPECT_EQ(RunText("SETDIRECTORY(missing"), kMsgStoredText);
  EXPECT_EQ(StoredMessageText, "Syntax error in the SetDirectory macro command");
  EXPECT_EQ(RunText("GETDIRECTORY"), kMsgStoredText);
}

TEST_F(MacroCommandsTest, OpenCarriesTheMacroValuesOver) {
  std::ofstream(dir / "doc.txt") << "y=2\n";
  // x survives the OPEN, so z = 5 + 1 = 6 can be computed after the document's text has replaced
  // the editor's.
  ASSERT_EQ(RunText("x=5\nOPEN doc.txt\nz=x+1"), 0) << LoadMessage(ErrorState);
  EXPECT_DOUBLE_EQ(Value("X"), 5);
  EXPECT_DOUBLE_EQ(Value("Z"), 6);
  EXPECT_EQ(Editor().Text(), "y=2\n");
  EXPECT_EQ(RunText("OPEN none.zor"), kMsgFileNotFound);
  // LOAD #2 shows an alert naming the distributable file and leaves no error.
  EXPECT_EQ(RunText("LOAD #2"), 0);
  EXPECT_NE(alerts.last_text.find("LOAD #2 will load distributable file 2"), std::string::npos);
}

// A name a macro writes is the file in its working folder now, never one
// of the same name in a folder it worked in before (a search folder).
TEST_F(MacroCommandsTest, WritesAfterSetDirectoryLandInTheNewFolder) {
  fs::create_directories(dir / "run1");
  fs::create_directories(dir / "run2");
  // Nothing is solved here, so a report that says a solution is available stands in for a solve.
  // The later x = 2 does not undo it: NoteMacroWrite forgets the solution only when an equation
  // reads the changed variable.
  SolveReport solved;  // SAVESOL writes a solution that stands
  solved.ran = solved.available = true;
  RecordSolveReport(solved);
  // '../run2' is relative to run1, the working folder at that point. The same three file names are
  // written in both folders, the second time with /A for the text and the listing, so a write to
  // the wrong folder would show in run1.
  ASSERT_EQ(RunText("x = 1\nS$ = 'one'\nSETDIRECTORY('run1')\nD$ = GETDIRECTORY\n"
                    "EXPORT 'res.csv' x\nEXPORTTEXT 'note.txt' S$\nSAVESOL 'sol.txt'\n"
                    "x = 2\nS$ = 'two'\nSETDIRECTORY('../run2')\nE$ = GETDIRECTORY\n"
                    "EXPORT 'res.csv' x\nEXPORTTEXT /A 'note.txt' S$\nSAVESOL 'sol.txt' /A"),
            0)
      << LoadMessage(ErrorState) << StoredMessageText;
  auto read = [](const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
  };
  EXPECT_EQ(Str("E$"), (dir / "run2").string());
  EXPECT_EQ(read(dir / "run1" / "res.csv").substr(0, 1), "1") << read(dir / "run1" / "res.csv");
  EXPECT_EQ(read(dir / "run2" / "res.csv").substr(0, 1), "2") << read(dir / "run2" / "res.csv");
  EXPECT_EQ(read(dir / "run1" / "note.txt").find("two"), std::string::npos);
  EXPECT_NE(read(dir / "run2" / "note.txt").find("two"), std::string::npos);
  // The listing appended in run2 starts a file there; run1's keeps one listing.
  EXPECT_TRUE(fs::exists(dir / "run2" / "sol.txt"));
  // Searching from the front and from the back gives the same offset only if the text holds at
  // most one such blank line.
  EXPECT_EQ(read(dir / "run1" / "sol.txt").find("\r\n\r\n"), read(dir / "run1" / "sol.txt").rfind("\r\n\r\n"));
}

// A document OPENed in another folder names its files from its own folder,
// not from the macro's.
TEST_F(MacroCommandsTest, AnOpenedDocumentReadsItsFilesBesideItself) {
  fs::create_directories(dir / "D" / "sub");
  fs::create_directories(dir / "E");
  std::ofstream(dir / "D" / "doc2.txt") << "$Import 'in.txt' a\n$Import 'sub/in2.txt' b\ny = a + b\n";
  std::ofstream(dir / "D" / "in.txt") << "3\n";
  std::ofstream(dir / "D" / "sub" / "in2.txt") << "4\n";
  // A decoy beside the macro: read from here, a would be 14. Read beside the document, a = 3 and b
  // = 4, so y = 7.
  std::ofstream(dir / "E" / "in.txt") << "14\n";
  std::ofstream(dir / "E" / "m.zmf") << "OPEN '../D/doc2.txt'\nSOLVE\n";
  // SOLVE in a macro runs the program's "Solve" command, so the test registers one that compiles
  // and solves without a window.
  Commands().Add({"Solve", "Solve", "F2", nullptr, [] { CompileEquations(false, true); }});
  ClearError();
  RunMacro((dir / "E" / "m.zmf").string());
  ASSERT_EQ(ErrorState, 0) << LoadMessage(ErrorState) << StoredMessageText;
  EXPECT_DOUBLE_EQ(Value("Y"), 7);
  EXPECT_EQ(CurrentFolder(), (dir / "E").string()) << "the macro's own folder stays its working folder";
}

TEST_F(MacroCommandsTest, BeepPauseAndMessageDialog) {
  // BEEP 9 and a bare BEEP both give sound 0. PAUSE takes seconds and the host is given
  // milliseconds, so 0.5 becomes 500.
  ASSERT_EQ(RunText("BEEP 3\nBEEP 9\nBEEP\nPAUSE 0.5"), 0);
  EXPECT_EQ(screen.sounds, (std::vector<int>{3, 0, 0}));
  EXPECT_EQ(screen.waited, 500);
  EXPECT_EQ(RunText("PAUSE x"), kMsgStoredText);
  EXPECT_EQ(StoredMessageText, LoadMessage(kMsgPauseNeedsSeconds));

  // One answer goes to each box: r gets 3, the box whose answer is not assigned uses up the 1, and
  // s gets 2.
  screen.answers = {3, 1, 2};
  ASSERT_EQ(RunText("r = MessageDialog([Yes No Maybe] Pick one)\n"
                    "MESSAGEDIALOG([Go] 'Done')\n"
                    "s = MessageDialog(Whole text, no list)"),
            0)
      << LoadMessage(ErrorState);
  EXPECT_DOUBLE_EQ(Value("R"), 3);
  EXPECT_DOUBLE_EQ(Value("S"), 2);
  ASSERT_EQ(screen.shown.size(), 3u);
  EXPECT_EQ(screen.texts, (std::vector<std::string>{"Pick one", "Done", "Whole text, no list"}));
  EXPECT_EQ(screen.shown[0], (std::array<std::string, 3>{"Yes", "No", "Maybe"}));
  // The array runs left, middle, right and holds button numbers from 1, with 0 for an empty place;
  // the second button named goes to the right.
  EXPECT_EQ(MacroBoxPlaces(screen.shown[0]), (std::array<int, 3>{1, 3, 2})) << "Yes left, Maybe middle, No right";
  EXPECT_EQ(MacroBoxPlaces(screen.shown[1]), (std::array<int, 3>{0, 1, 0})) << "one button in the middle";
  // Text without a bracketed list gets OK and Cancel, which take the two outer places.
  EXPECT_EQ(screen.shown[2], (std::array<std::string, 3>{"OK", "Cancel", ""}));
  EXPECT_EQ(MacroBoxPlaces(screen.shown[2]), (std::array<int, 3>{1, 0, 2}));
  EXPECT_EQ(RunText("MESSAGEDIALOG([Yes No Pick"), kMsgMacroCommandSyntax);
}

TEST_F(MacroCommandsTest, LogCheckAndPaste) {
  // LOG OFF silences itself as well as the statements after it, while LOG ON is logged, so "one"
  // is followed directly by "LOG ON". PASTE without a table does nothing and sets no error.
  ASSERT_EQ(RunText("LOG one\nLOG OFF\nLOG two\nLOG ON\nLOG three\nCHECK\nLOG four\nPASTE PARAMETRIC R2"), 0);
  EXPECT_NE(Log().find("one\r\nLOG ON\r\nthree\r\nCHECK\r\nfour\r\n"), std::string::npos) << Log();

  // With a table, the clipboard goes to the cell named; a row that is no
  // integer ends the run past ONERROR.
  ASSERT_NE(NewTable(kTableParametric, 3, 2, "Table 1"), nullptr);
  Clipboard().SetText("7\t8\r\n");
  ASSERT_EQ(RunText("PASTE PARAMETRIC 'Table 1' R2 C2"), 0) << LoadMessage(ErrorState);
  EXPECT_DOUBLE_EQ(CurrentTable(kTableParametric)->Cell(2, 2), 7);
  EXPECT_EQ(RunText("ONERROR GOTO 9\nPASTE PARAMETRIC R1X\n9: x=1"), kMsgStoredText);
  // Index 0 means X was never created, so the jump to label 9 was not taken.
  EXPECT_EQ(VariableIndexByName(MainBlock(), "X"), 0);
  EXPECT_NE(Log().find("*** Error *** The argument 1X is not an integer in: PASTE PARAMETRIC R1X"),
            std::string::npos)
      << Log();
}

// A statement that cannot be done fails saying what is wrong with it.
TEST_F(MacroCommandsTest, FailingStatementsSayWhatIsWrong) {
  // V of a block of two equations: a calculated variable that can not be
  // measured.
  ASSERT_EQ(Compile("V + W = I*R\nV - W = I\nI = 2\nR = 3"), 0);
  const struct {
    const char* macro;
    int error;
    const char* message;
  } cases[] = {
      {"UNCERTAINTY V=A0.1", kMsgStoredText,
       "UNCERTAINTY: V is a calculated variable: its uncertainty is the result, it can not be given one."},
      {"UNCERTAINTY V I R=A0.1", kMsgUncertaintySetFailed,
       "Attempt to set I to R in the Uncertainty Macro command failed."},
      {"UNCERTAINTY V I=a", kMsgUncertaintySetFailed, "Attempt to set I to a in the Uncertainty Macro command failed."},
      {"UNCERTAINTY V I", kMsgStoredText, "UNCERTAINTY: no uncertainty is given for I."},
      // A comparison that does not compile is neither true nor false.
      {"X = 1\nIF X > THEN STOP", kMsgSyntax, nullptr},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(RunText(c.macro), c.error) << c.macro << ": " << LoadMessage(ErrorState);
    if (c.message) EXPECT_EQ(LoadMessage(ErrorState), c.message) << c.macro;
  }
  // Each statement is read whole: a path of more than 255 characters opens.
  fs::path deep = dir;
  while (deep.string().size() < 300) deep /= "a_rather_long_folder_name_0123456789";
  // The length comes from depth: each folder name has 36 characters, since file systems commonly
  // limit a single name to 255 bytes.
  fs::create_directories(deep);
  std::ofstream(deep / "doc.txt") << "y=2\n";
  EXPECT_EQ(RunText("OPEN '" + (deep / "doc.txt").string() + "'"), 0) << LoadMessage(ErrorState);
  EXPECT_EQ(Editor().Text(), "y=2\n");
  // SAVE logs the file it writes, with or without a name given.
  ASSERT_EQ(RunText("SAVE '" + (dir / "a.zor").string() + "'\nSAVE"), 0) << LoadMessage(ErrorState);
  // An empty name in the log would mean that the SAVE without an argument did not log the current
  // document's file.
  EXPECT_EQ(Log().find("Saving \r\n"), std::string::npos) << Log();
  EXPECT_NE(Log().find("Saving " + (dir / "a.zor").string() + "\r\nSaving "), std::string::npos) << Log();
}

TEST_F(MacroCommandsTest, DistributableGateRefusesSolve) {
  int solves = 0;
  Commands().Add({"Solve", "Solve", "F2", nullptr, [&] { ++solves; }});
  // Slot counts from 1, so slot 1 is Slots[0]. Every flag is granted and then the Calculate menu's
  // alone withdrawn, so the refusal can come from no other flag.
  DistributableMode = true;
  Distributable().Slot = 1;
  Distributable().Program.Settings.Slots[0].Flags.fill(true);
  Distributable().Program.Settings.Slots[0].Flags[kDistCalculateMenu] = false;
  InstallDistributableRules(Commands());
  EXPECT_FALSE(Commands().IsEnabled("Solve")) << "the menu item is disabled";
  // The macro meets the same gate as the menu: the run ends with a stored message, and the counter
  // shows that the command's action was not called.
  EXPECT_EQ(RunText("x=1\nSOLVE\ny=2"), kMsgStoredText);
  EXPECT_EQ(StoredMessageText, "The Solve command is not available.");
  EXPECT_EQ(solves, 0);
  // Mode, slot and gate are global and would refuse commands in later tests. The checks above are
  // EXPECTs, which carry on after a failure, so these lines are still reached.
  DistributableMode = false;
  Distributable() = DistributableRun{};
  Commands().SetGate(nullptr);
}

}  // namespace
}  // namespace zor
