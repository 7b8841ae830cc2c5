// The Default Variable Information dialog's model over compiled equations:
// applying changed defaults by first letter, the macro lines, refused entries,
// Store to .DVI and .PRF, Load and Cancel, and broken .DVI files.
#include "windows/solution/default_varinfo.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "app/commands.h"
#include "shell/options_commands.h"
#include "shell/solve_command.h"
#include "core/macro_recorder.h"
#include "core/numformat.h"
#include "core/paths.h"
#include "core/prefs.h"
#include "solver/text_test_fixture.h"

namespace zor {
namespace {

namespace fs = std::filesystem;

// Stands in for the file dialog. It returns the scripted answer and keeps the request so that a
// test can check the filter; an empty answer acts as a cancelled dialog.
class ScriptedFiles : public FileDialogHost {
 public:
  std::string AskForFile(const FileDialogRequest& r) override {
    last = r;
    return answer;
  }
  std::string answer;
  FileDialogRequest last;
};

class DefaultVarInfo_ : public testing_support::EquationTextTest {
 protected:
  void SetUp() override {
    EquationTextTest::SetUp();
    // Both sets of defaults outlive a single test, so they are reset here and again in TearDown;
    // otherwise a guess of 300 left by one test would show up in the next.
    ResetDefaultVarInfo(DefaultVarInfo());
    ResetDefaultVarInfo(UserDefaultVarInfo());
    // The process id in the name keeps test processes that run at the same time out of each
    // other's files.
    dir = fs::temp_directory_path() / ("zor_dvi_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    InstallMacroRecorder(&recorder);
  }
  void TearDown() override {
    // The recorder is a member of the fixture, and a ScriptedFiles is a local of the test body
    // that is gone by now, so both pointers are cleared before anything can call through them.
    InstallMacroRecorder(nullptr);
    InstallFileDialogHost(nullptr);
    ResetDefaultVarInfo(DefaultVarInfo());
    ResetDefaultVarInfo(UserDefaultVarInfo());
    fs::remove_all(dir);
    EquationTextTest::TearDown();
  }
  const VariableRec& Var(const char* name) { return MainBlock().Var(VariableIndexByName(MainBlock(), name)); }
  std::string Path(const char* name) { return (dir / name).string(); }
  // Rows are counted from A = 0, so T is row 19.
  static constexpr int T = 'T' - 'A';
  fs::path dir;
  CollectingMacroRecorder recorder;
};

TEST_F(DefaultVarInfo_, ChangedGuessReachesEveryVariableOfThatLetterOnly) {
  ASSERT_EQ(Compile("T1 = 2*t2\nt2 = 5 + x\nx = 1\n"), 0);
  int k = VariableIndexByName(MainBlock(), "T1");
  // The guess of 42 has to give way to the changed default, while the limit of 10 has to stay
  // because the default lower limit is not edited.
  MainBlock().Var(k).Guess = 42;  // set individually
  MainBlock().Var(k).Lower = 10;
  DefaultVarInfoSession s;
  ASSERT_TRUE(s.SetCellText(T, kDefVarGuess, "300"));
  ASSERT_TRUE(s.Ok());
  EXPECT_EQ(Var("T1").Guess, 300);
  // The lower-case t2 is reached too: the first letter is matched without regard to case.
  EXPECT_EQ(Var("t2").Guess, 300);
  EXPECT_EQ(Var("T1").Lower, 10);  // limits untouched
  EXPECT_EQ(Var("x").Guess, 1);
  ASSERT_EQ(recorder.lines.size(), 1u);
  EXPECT_EQ(recorder.lines[0], "DEFVARINFO T  GUESS=300");
}

TEST_F(DefaultVarInfo_, OnlyChangedFieldsAreAppliedAndRecorded) {
  ASSERT_EQ(Compile("T1 = 2\nu = T1\n"), 0);
  // Set before the session opens, so F3 belongs to its backup and only the later change of digits
  // counts as an edit.
  DefaultVarInfo()[T].DisplayF = DecForm{DecStyle::FixedDecimal, 3};
  int k = VariableIndexByName(MainBlock(), "T1");
  MainBlock().Var(k).Units = "K";
  // The variable has its own format with style and digits both different from the default. Style
  // and digits travel together, so changing only the digits from 3 to 4 still turns this into F4.
  MainBlock().Var(k).DisplayF = DecForm{DecStyle::FloatDecimal, 2};
  DefaultVarInfoSession s;
  s.SetDigits(T, 4);
  s.SetDigits(T, 12);  // refused: digits are 0..9
  ASSERT_TRUE(s.Ok());
  ASSERT_EQ(recorder.lines, std::vector<std::string>{"DEFVARINFO T   DISPLAY=F4"});
  EXPECT_EQ(Var("T1").DisplayF, (DecForm{DecStyle::FixedDecimal, 4}));
  EXPECT_EQ(Var("T1").Units, "K");

  // Every field at once, hidden style, units; infinity through INF.
  recorder.lines.clear();
  // A new session takes a new backup, so the F4 applied above is now the starting point and is not
  // recorded again.
  DefaultVarInfoSession s2;
  ASSERT_TRUE(s2.SetCellText(T, kDefVarLower, "-5"));
  ASSERT_TRUE(s2.SetCellText(T, kDefVarUpper, "INF"));
  ASSERT_TRUE(s2.SetCellText(T, kDefVarGuess, "1.5"));
  ASSERT_TRUE(s2.SetCellText(T, kDefVarUnits, "  kJ/kg-K  "));
  s2.SetStyle(T, DecStyle::NoShow);
  ASSERT_TRUE(s2.Ok());
  ASSERT_EQ(recorder.lines.size(), 1u);
  // UPPER is missing because INF equals the infinite limit the record already had. The blanks
  // typed around the units are gone, and the hidden style is written as H0 although the digits
  // were 4 before.
  EXPECT_EQ(recorder.lines[0], "DEFVARINFO T  GUESS=1.5  LOWER=-5   DISPLAY=H0  UNITS='kJ/kg-K'");
  EXPECT_EQ(Var("T1").Lower, -5);
  EXPECT_EQ(Var("T1").Units, "kJ/kg-K");
  EXPECT_EQ(Var("T1").DisplayF.Style, DecStyle::NoShow);
  EXPECT_TRUE(std::isinf(DefaultVarInfo()[T].Upper));
}

// The dialog shows the open document's records; what the user changes in it
// becomes the user's default too, field by field, and what the document
// brought stays the document's. Cancel leaves the user's defaults alone.
TEST_F(DefaultVarInfo_, TheUsersChangesAloneBecomeTheUsersDefaults) {
  const int X = 'X' - 'A';
  DefaultVarInfo()[X] = {-3, -10, 0, {3, 3}, "m"};  // a received document's
  DefaultVarInfo()[T].Units = "C";
  // A copy, not a reference, so that it still holds the old values when the live array is compared
  // with it.
  const DefaultVarArray user = UserDefaultVarInfo();
  DefaultVarInfoSession cancelled;
  ASSERT_TRUE(cancelled.SetCellText(T, kDefVarGuess, "300"));
  cancelled.Cancel();
  EXPECT_EQ(UserDefaultVarInfo(), user);

  DefaultVarInfoSession s;
  ASSERT_TRUE(s.SetCellText(T, kDefVarGuess, "300"));
  ASSERT_TRUE(s.SetCellText(X, kDefVarUnits, "ft"));
  ASSERT_TRUE(s.Ok());
  // Only the two edited fields are expected to move. The document's -3, -10 and 0 for X and its
  // "C" for T must not appear in the user's array.
  DefaultVarArray want = user;
  want[T].Guess = 300;
  want[X].Units = "ft";
  EXPECT_EQ(UserDefaultVarInfo(), want);
  EXPECT_EQ(DefaultVarInfo()[X], (DefaultVarInfoRec{-3, -10, 0, {3, 3}, "ft"}));
  EXPECT_EQ(DefaultVarInfo()[T].Units, "C");
}

TEST_F(DefaultVarInfo_, AMacroLineStopsAt255Characters) {
  DefaultVarArray now = DefaultVarInfo(), before = now;
  // Every field differs and is long: units at their limit of 30 characters, and numbers with nine
  // significant digits and three-digit exponents.
  now[0].Units = std::string(30, 'u');
  now[0].Guess = -1.23456789e-300;
  now[0].Lower = -1.23456789e-300;
  now[0].Upper = 1.23456789e300;
  now[0].DisplayF = DecForm{DecStyle::FloatDecimal, 9};
  const auto lines = DefVarInfoMacroLines(now, before);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_LE(lines[0].size(), 255u);
  EXPECT_EQ(lines[0].rfind("DEFVARINFO A  GUESS=", 0), 0u);
}

TEST_F(DefaultVarInfo_, AWordInALimitIsRefusedUntilCorrected) {
  ASSERT_EQ(Compile("T1 = 2\n"), 0);
  DefaultVarInfoSession s;
  const std::string before = s.CellText(T, kDefVarLower);
  EXPECT_FALSE(s.SetCellText(T, kDefVarLower, "cold"));
  EXPECT_EQ(s.CellText(T, kDefVarLower), before);
  EXPECT_TRUE(s.Pending());
  EXPECT_FALSE(s.Ok());  // refused while pending
  EXPECT_FALSE(s.Closed());
  // Another cell than the refused one, as if the user had clicked there; RefuseMove overwrites it
  // with the cell to go back to.
  int row = 0, col = 1;
  EXPECT_TRUE(s.RefuseMove(row, col));
  EXPECT_EQ(row, T);
  EXPECT_EQ(col, kDefVarLower);
  EXPECT_FALSE(s.RefuseMove(row, col));  // the next click goes through
  // A valid number in the same cell ends the pending state, which is what lets Ok succeed now.
  EXPECT_TRUE(s.SetCellText(T, kDefVarLower, "0"));
  EXPECT_TRUE(s.Ok());
  EXPECT_EQ(Var("T1").Lower, 0);
}

TEST_F(DefaultVarInfo_, CellsAndTheAutomaticStyle) {
  DefaultVarInfoSession s;
  EXPECT_EQ(s.CellText(0, kDefVarLetter), "A");
  EXPECT_EQ(s.CellText(25, kDefVarLetter), "Z");
  EXPECT_EQ(s.CellText(0, kDefVarUpper), "infinity");
  EXPECT_EQ(s.CellText(0, kDefVarStyle), "A");
  EXPECT_FALSE(s.DigitsActive(0));
  s.SetStyle(0, DecStyle::FixedDecimal);
  EXPECT_TRUE(s.DigitsActive(0));
  EXPECT_EQ(s.CellText(0, kDefVarStyle), "F");
  s.SetCellText(0, kDefVarLower, "-273.15");
  EXPECT_EQ(s.CellText(0, kDefVarLower), "-2.7315E+02");
  EXPECT_FALSE(DefaultVarInfoSession::Selectable(kDefVarLetter));
  EXPECT_FALSE(DefaultVarInfoSession::Selectable(kDefVarDigits));
}

TEST_F(DefaultVarInfo_, StoreDviClosesAndLoadRestoresIt) {
  DefaultVarInfoSession s;
  s.SetCellText(T, kDefVarGuess, "300");
  s.SetCellText(T, kDefVarUnits, "K");
  ASSERT_EQ(s.StoreTo(Path("mine.dvi")), DefaultVarInfoSession::StoreResult::Stored);
  EXPECT_TRUE(s.Closed());
  // The 11 header bytes and 26 records of 64 bytes: 11 + 1664 = 1675.
  EXPECT_EQ(fs::file_size(dir / "mine.dvi"), 1675u);

  // Wipes what the first session left in memory, so 300 and "K" can only come from the file. It
  // must precede s2, whose backup then holds the guess of 1 that Cancel brings back.
  ResetDefaultVarInfo(DefaultVarInfo());
  DefaultVarInfoSession s2;
  ScriptedFiles files;
  InstallFileDialogHost(&files);
  files.answer = Path("mine.dvi");
  ASSERT_TRUE(s2.Load());
  EXPECT_EQ(files.last.Filter, "Default Var Info (*.dvi)|*.dvi");
  EXPECT_EQ(DefaultVarInfo()[T].Guess, 300);
  EXPECT_EQ(DefaultVarInfo()[T].Units, "K");
  s2.Cancel();  // the defaults of the dialog's opening come back
  EXPECT_EQ(DefaultVarInfo()[T].Guess, 1);
  EXPECT_EQ(DefaultVarInfo()[T].Units, "");
}

TEST_F(DefaultVarInfo_, StorePrfWritesPreferencesAndStaysOpen) {
  DefaultVarInfoSession s;
  s.SetCellText(T, kDefVarGuess, "300");
  ScriptedFiles files;
  InstallFileDialogHost(&files);
  files.answer = Path("x.PRF");
  ASSERT_EQ(s.Store(), DefaultVarInfoSession::StoreResult::PreferencesWritten);
  EXPECT_FALSE(s.Closed());
  EXPECT_GE(fs::file_size(dir / "x.PRF"), static_cast<uintmax_t>(kPreferencesFixedSize));
  files.answer.clear();
  EXPECT_EQ(s.Store(), DefaultVarInfoSession::StoreResult::Cancelled);
}

TEST_F(DefaultVarInfo_, ABrokenDviChangesNothing) {
  // A value other than the default 1, so that a load that went through can be told from one that
  // changed nothing.
  DefaultVarInfo()[T].Guess = 7;
  ASSERT_TRUE(WriteDefaultVarInfoFile(Path("good.dvi")));
  std::string good;
  ASSERT_TRUE(ReadWholeFile(Path("good.dvi"), good));
  struct Case {
    const char* name;
    std::string bytes;
  };
  std::string badStyle = good, badDigits = good;
  // Styles run from 0 to 3 and digits from 0 to 9, so 9 and 42 each spoil one byte of an otherwise
  // valid file of full length.
  badStyle[11 + 30] = 9;    // style byte of A
  badDigits[11 + 31] = 42;  // digits of A
  const Case cases[] = {{"empty.dvi", ""}, {"short.dvi", good.substr(0, 1000)},
                        {"style.dvi", badStyle}, {"digits.dvi", badDigits}};
  ResetDefaultVarInfo(DefaultVarInfo());
  for (const Case& c : cases) {
    // The stream is a temporary that closes at the end of the statement, so the bytes are on disk
    // before LoadFrom reads them.
    std::ofstream(Path(c.name), std::ios::binary) << c.bytes;
    DefaultVarInfoSession s;
    // Cleared in each round, or the message of the previous file would satisfy the check below.
    alerts.last_text.clear();
    EXPECT_FALSE(s.LoadFrom(Path(c.name))) << c.name;
    EXPECT_NE(alerts.last_text.find("Nothing was changed"), std::string::npos) << c.name;
    EXPECT_EQ(DefaultVarInfo()[T].Guess, 1) << c.name;
  }
  DefaultVarInfoSession s;
  EXPECT_FALSE(s.LoadFrom(Path("missing.dvi")));
  EXPECT_TRUE(s.LoadFrom(Path("good.dvi")));
  EXPECT_EQ(DefaultVarInfo()[T].Guess, 7);
}

TEST_F(DefaultVarInfo_, TheCommandIsRefusedWhileCalculating) {
  struct Opener : DefaultVarInfoDialogService {
    void Open() override { ++opened; }
    int opened = 0;
  } opener;
  RegisterDefaultVarInfoCommand(&opener);
  ASSERT_TRUE(Commands().IsEnabled(kCmdDefaultInfo));
  Shell().CalculationsRunning = true;
  Commands().Run(kCmdDefaultInfo);
  Shell().CalculationsRunning = false;
  EXPECT_EQ(opener.opened, 0);
  // Cleared so that no error state from the refused run carries over into the second one.
  ErrorState = 0;
  Commands().Run(kCmdDefaultInfo);
  EXPECT_EQ(opener.opened, 1);
  // The opener is a local of this test, so it is unregistered before it goes out of scope.
  RegisterDefaultVarInfoCommand(nullptr);
}

}  // namespace
}  // namespace zor
