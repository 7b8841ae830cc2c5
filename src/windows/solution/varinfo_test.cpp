// The Variable Information dialog without a screen, over real compilations:
// what it lists and how, how typed guesses and limits are read, the commit
// with its renames, questions and macro lines, Cancel, array propagation and
// the printed layout.
#include "windows/solution/varinfo.h"

#include <gtest/gtest.h>

#include <deque>

#include "core/model_events.h"
#include "core/abort.h"
#include "core/macro_recorder.h"
#include "equations/routines.h"
#include "equations/vartable.h"
#include "solver/text_test_fixture.h"
#include "tables/table_model.h"

namespace zor {
namespace {

// Alerts answered from a queue (default: Yes), every text kept; the question
// with a check box answers `boxAnswer` and ticks the box when `tick` is set.
class ScriptedAlerts : public HeadlessAlertHost {
 public:
  int ShowMessage(const std::string& text, int kind, int help) override {
    texts.push_back(text);
    kinds.push_back(kind);
    HeadlessAlertHost::ShowMessage(text, kind, help);
    if (answers.empty()) return kind == kAlertError || kind == kAlertInformation ? kModalOk : kModalYes;
    const int a = answers.front();
    answers.pop_front();
    return a;
  }
  int AskYesNoWithCheckBox(const std::string& caption, const std::string& question, const std::string& box,
                           bool& checked) override {
    boxQuestions.push_back(caption + "|" + question + "|" + box);
    if (tick) checked = true;
    return boxAnswer;
  }
  void Beep() override { ++beeps; }
  std::deque<int> answers;
  std::vector<std::string> texts;
  std::vector<int> kinds;
  std::vector<std::string> boxQuestions;
  int boxAnswer = kModalNo;
  bool tick = false;
  int beeps = 0;
};

class LineRecorder : public MacroRecorder {
 public:
  bool Recording() const override { return true; }
  void Record(const std::string& line) override { lines.push_back(line); }
  std::vector<std::string> lines;
};

class CtrlHeld : public KeyStateHost {
 public:
  bool CtrlDown() const override { return true; }
};

class FakeDiagram : public DiagramRenameService {
 public:
  void RenameVariable(const std::string& o, const std::string& n) override { renames.push_back(o + ">" + n); }
  std::vector<std::string> renames;
};

class VarInfo : public testing_support::EquationTextTest {
 protected:
  void SetUp() override {
    EquationTextTest::SetUp();
    InstallAlertHost(&ask);
    VarInfoState() = VarInfoMemory{};
    VariableComments.clear();
  }
  void TearDown() override {
    InstallMacroRecorder(nullptr);
    InstallDiagramRenames(nullptr);
    InstallKeyStateHost(nullptr);
    EquationTextTest::TearDown();
  }
  static int RowOf(VarInfoSession& s, const std::string& shown) {
    for (int r = 0; r < s.Rows(); ++r)
      if (s.Cell(r, kVarInfoName).text == shown) return r;
    ADD_FAILURE() << "no row " << shown;
    return -1;
  }
  VariableRec& Var(const char* name) {
    const int k = VariableIndexByName(MainBlock(), name);
    EXPECT_GT(k, 0) << name;
    return MainBlock().Var(k > 0 ? k : 1);
  }
  ScriptedAlerts ask;
};

TEST_F(VarInfo, ListsMainWithTenColumnsArraysAsOneRowAndFixedValuesInBold) {
  ASSERT_EQ(Solve("X[1..3] = [1, 2, 3]\na = 5\nb + c = 2*a\nb - c = 1\n"), 0);
  {
    VarInfoSession s;
    EXPECT_FALSE(s.BlocksBoxVisible());
    EXPECT_EQ(s.ColumnCount(), 10);
    EXPECT_EQ(s.Rows(), 6);  // "Show array variables" starts checked
    s.SetShowArrays(false);
    ASSERT_EQ(s.Rows(), 4);  // a, b, c, X[]
    EXPECT_EQ(s.Cell(3, kVarInfoName).text, "X[]");
    EXPECT_TRUE(s.ShowArraysEnabled());
    // a is fixed by a direct assignment: its value, bold, under "Guess".
    const int a = RowOf(s, "a");
    EXPECT_EQ(s.Cell(a, kVarInfoGuess).text, "5");
    EXPECT_TRUE(s.Cell(a, kVarInfoGuess).bold);
    EXPECT_FALSE(s.Cell(RowOf(s, "b"), kVarInfoGuess).bold);
    EXPECT_EQ(s.Cell(a, kVarInfoLower).text, "-infinity");
    s.SetShowArrays(false);
    s.SetShowArrays(true);
    EXPECT_EQ(s.Rows(), 6);
    EXPECT_EQ(s.Cell(3, kVarInfoName).text, "X[1]");
    EXPECT_EQ(s.Cell(5, kVarInfoName).text, "X[3]");
    s.Cancel();
  }
  VarInfoState().showArrays = false;
  VarInfoSession s;
  EXPECT_EQ(s.Rows(), 4);
}

TEST_F(VarInfo, TimeStyleDigitsAndInternalNamesAreNeverListed) {
  ASSERT_EQ(Solve("x = 3\n"), 0);
  MainBlock().Var(1).DisplayF = DecForm{6, 5};
  const int aux = FindOrAddVariable("@1_X");
  MainBlock().AlphaVar.push_back(static_cast<int16_t>(aux));
  VarInfoSession s;
  ASSERT_EQ(s.Rows(), 1);
  EXPECT_EQ(s.Cell(0, kVarInfoStyle).text, "T");
  EXPECT_EQ(s.Cell(0, kVarInfoDigits).text, "S");
  EXPECT_EQ(Var("x").DisplayF.Digits, 2);
  Var("x").DisplayF.Digits = 0;
  EXPECT_EQ(s.Cell(0, kVarInfoDigits).text, "M");
  EXPECT_EQ(Var("x").DisplayF.Digits, 1);
  // The time item of the style menu forces the digits too.
  Var("x").DisplayF = DecForm{1, 5};
  s.ChooseStyle(0, 5);
  EXPECT_EQ(Var("x").DisplayF.Style, 6);
  EXPECT_EQ(Var("x").DisplayF.Digits, 2);
}

TEST_F(VarInfo, RoutineRowsAreNotApplicableAndShowEightColumns) {
  ASSERT_EQ(Solve("FUNCTION ff(a)\n  bb = a*2\n  ff = bb + 1\nEND\ny = ff(3)\n"), 0);
  VarInfoSession s;
  ASSERT_TRUE(s.BlocksBoxVisible());
  ASSERT_EQ(s.Entries().size(), 2u);
  EXPECT_EQ(s.Entries()[0].caption, "MAIN program");
  EXPECT_EQ(s.Entries()[1].caption, "Function ff");
  s.SelectEntry(1);
  EXPECT_TRUE(s.ShowingRoutine());
  EXPECT_EQ(s.ColumnCount(), 8);
  ASSERT_GE(s.Rows(), 2);
  for (int c : {kVarInfoGuess, kVarInfoLower, kVarInfoUpper}) {
    EXPECT_EQ(s.Cell(0, c).text, "not appl.");
    EXPECT_EQ(s.Cell(0, c).color, kVarInfoSilver);
  }
  EXPECT_FALSE(s.CanSelect(0, kVarInfoGuess));
  EXPECT_TRUE(s.CanSelect(0, kVarInfoUnits));
  // Units typed on a routine row are the user's; Cancel returns them.
  s.SetEditText(0, kVarInfoUnits, "kJ");
  ParRec* p = nullptr;
  for (ParRec& q : Routine(1)->Pars)
    if (q.ParVarNo == s.RowVariable(0)) p = &q;
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->Units, "kJ");
  EXPECT_TRUE(p->SetUnits);
  s.Cancel();
  EXPECT_EQ(p->Units, "");
}

TEST_F(VarInfo, AnExternalBlockIsPaleYellowAndSaysSoOncePerRun) {
  ASSERT_EQ(Solve("SUBPROGRAM sp(a : b)\n  b = a + 1\nEND\nCALL sp(2 : q)\n"), 0);
  ASSERT_GE(Blocks().blocks.size(), 2u);
  Blocks().blocks[1]->isExternal = true;
  Blocks().blocks[1]->inEqnWindow = true;
  for (int pass = 0; pass < 2; ++pass) {
    VarInfoSession s;
    ASSERT_EQ(s.Entries().size(), 2u);
    EXPECT_EQ(s.Entries()[1].caption, "Subprogram SP");
    s.SelectEntry(1);
    EXPECT_TRUE(s.ExternalBackground());
    EXPECT_EQ(s.ColumnCount(), 8);
  }
  int notices = 0;
  for (const std::string& t : ask.texts) notices += t.find("Subprogram sp is saved in an external file") != std::string::npos;
  EXPECT_EQ(notices, 1);
}

TEST_F(VarInfo, TypedGuessesAndLimitsAreNumbersNamesOrExpressions) {
  ASSERT_EQ(Solve("x^2 = 4 + z\nz = y\ny = 2\n"), 0);
  VarInfoSession s;
  const int x = RowOf(s, "x");
  Var("x").LowerVarNo = 2;
  s.SetEditText(x, kVarInfoLower, "1e5");
  EXPECT_EQ(Var("x").Lower, 1e5);
  EXPECT_EQ(Var("x").LowerVarNo, 0);
  EXPECT_EQ(s.Cell(x, kVarInfoLower).text, "1.0000E+05");
  struct Case {
    const char* text;
    int col;
    double value;
  } numbers[] = {{"inf", kVarInfoUpper, kOpenUpper}, {"-INF", kVarInfoLower, kOpenLower},
                 {"infinity", kVarInfoUpper, kOpenUpper}, {" 1 2 . ", kVarInfoGuess, 12.0}};
  for (const Case& c : numbers) {
    s.SetEditText(x, c.col, c.text);
    EXPECT_EQ(s.ErrCol(), -1) << c.text;
    EXPECT_EQ(c.col == kVarInfoGuess ? Var("x").Guess : c.col == kVarInfoLower ? Var("x").Lower : Var("x").Upper, c.value)
        << c.text;
  }
  // A variable's name: the reference and its present value.
  s.SetEditText(x, kVarInfoGuess, "z");
  EXPECT_EQ(Var("x").GuessVarNo, VariableIndexByName(MainBlock(), "z"));
  EXPECT_EQ(Var("x").Guess, 2.0);
  EXPECT_EQ(s.Cell(x, kVarInfoGuess).text, "z");
  // Neither: the cell is bad until OK turns it into an expression.
  s.SetEditText(x, kVarInfoUpper, "2*y");
  EXPECT_EQ(s.ErrCol(), kVarInfoUpper);
  EXPECT_TRUE(s.Ok());
  ASSERT_EQ(MainBlock().VarInfoEqnList.size(), 1u);
  EXPECT_EQ(MainBlock().VarInfoEqnList[0], "@3_X=2*y");
  const int aux = VariableIndexByName(MainBlock(), "@3_X");
  ASSERT_GT(aux, 0);
  EXPECT_EQ(Var("x").UpperVarNo, aux);
  VarInfoSession again;
  EXPECT_EQ(again.Cell(RowOf(again, "x"), kVarInfoUpper).text, "2*y");
  EXPECT_EQ(again.EditText(RowOf(again, "x"), kVarInfoUpper), "2*y");
  // The document still solves with the limit as an equation.
  EXPECT_EQ(Solve("x^2 = 4 + z\nz = y\ny = 2\n"), 0);
  EXPECT_NEAR(Value("@3_X"), 4.0, 1e-9);
}

TEST_F(VarInfo, AnExpressionNamingAnUnknownVariableKeepsTheDialogOnTheCell) {
  ASSERT_EQ(Solve("x = 2\ny = x + 1\n"), 0);
  VarInfoSession s;
  const int y = RowOf(s, "y");
  s.SetEditText(y, kVarInfoGuess, "2*Q");
  const int beeps = ask.beeps;
  EXPECT_FALSE(s.Ok());
  EXPECT_EQ(ErrorState, kMsgStoredText);
  EXPECT_EQ(StoredMessageText, "introduced new variable");
  EXPECT_EQ(s.ErrRow(), y);
  EXPECT_EQ(s.ErrCol(), kVarInfoGuess);
  EXPECT_GT(ask.beeps, beeps);
  ErrorState = 0;
  // Text that is no number, name or expression is not put back silently:
  // the dialog says what could not be read and stays on the cell.
  for (const char* typed : {"abc", "1.2.3"}) {
    s.SetEditText(y, kVarInfoUpper, typed);
    EXPECT_FALSE(s.Ok()) << typed;
    EXPECT_EQ(ErrorState, kMsgStoredText) << typed;
    EXPECT_NE(StoredMessageText.find("'" + std::string(typed) + "' cannot be read as the upper limit of y"),
              std::string::npos)
        << StoredMessageText;
    EXPECT_EQ(s.ErrCol(), kVarInfoUpper);
    ErrorState = 0;
  }
  // Leaving the cell with a plain number cures it.
  s.SetEditText(y, kVarInfoUpper, "1E9");
  EXPECT_TRUE(s.LeaveBadCell());
  s.SetEditText(y, kVarInfoGuess, "3");
  EXPECT_TRUE(s.LeaveBadCell());
  EXPECT_TRUE(s.Ok());
  EXPECT_EQ(Var("y").Guess, 3.0);
}

TEST_F(VarInfo, ArrayRowsTakeElementReferencesAndStopAtAMissingOne) {
  ASSERT_EQ(Solve("X[1..3] = [1, 2, 3]\nW[1..2] = [7, 8]\n"), 0);
  VarInfoState().showArrays = false;
  VarInfoSession s;
  const int x = RowOf(s, "X[]");
  s.SetEditText(x, kVarInfoGuess, "W[]");
  EXPECT_EQ(s.ErrCol(), -1);  // the missing W[3] is no error
  EXPECT_EQ(Var("X[1]").GuessVarNo, VariableIndexByName(MainBlock(), "W[1]"));
  EXPECT_EQ(Var("X[2]").GuessVarNo, VariableIndexByName(MainBlock(), "W[2]"));
  EXPECT_EQ(Var("X[2]").Guess, 8.0);
  EXPECT_EQ(Var("X[3]").GuessVarNo, 0);
  EXPECT_EQ(s.Cell(x, kVarInfoGuess).text, "W[]");
  // A number on the array row reaches every element.
  s.SetEditText(x, kVarInfoLower, "-5");
  for (const char* e : {"X[1]", "X[2]", "X[3]"}) EXPECT_EQ(Var(e).Lower, -5.0) << e;
}

TEST_F(VarInfo, MenusDigitsAndKeyMarks) {
  ASSERT_EQ(Solve("a = 1\nb = 2\nc = 3\n"), 0);
  Var("b").KeyVarNo = 4;
  VarInfoSession s;
  const int b = RowOf(s, "b");
  // A bad digit changes nothing and plays the error sound.
  const int beeps = ask.beeps;
  const int16_t digits = Var("b").DisplayF.Digits;
  s.SetEditText(b, kVarInfoDigits, "x");
  EXPECT_EQ(Var("b").DisplayF.Digits, digits);
  EXPECT_EQ(ask.beeps, beeps + 1);
  // Two clicks on a Key cell give the mark back as it was.
  const int16_t key = Var("b").KeyVarNo;
  ASSERT_GT(key, 0);
  s.ToggleKey(b);
  EXPECT_EQ(s.Cell(b, kVarInfoKey).text, "");
  s.ToggleKey(b);
  EXPECT_EQ(Var("b").KeyVarNo, key);
  // A new key mark goes to the end of the key list.
  s.ToggleKey(RowOf(s, "c"));
  EXPECT_EQ(Var("c").KeyVarNo, 2);
  // Style, digits and show kinds, copied to the rows below.
  s.ChooseStyle(0, 3);
  s.ChooseDigits(0, 7);
  s.ChooseShow(0, 3);
  EXPECT_EQ(s.CheckedStyleItem(0), 3);
  EXPECT_EQ(s.MenuAt(0, kVarInfoDigits), VarInfoSession::Menu::Digits);
  s.CopyStyleDown(0);
  s.CopyDigitsDown(0);
  s.CopyShowDown(0);
  EXPECT_EQ(Var("c").DisplayF, (DecForm{0, 7}));
  EXPECT_EQ(s.Cell(2, kVarInfoShow).text, "B");
  EXPECT_TRUE(s.Cell(2, kVarInfoShow).bold);
  // Dragging a guess down and up.
  s.SetEditText(0, kVarInfoGuess, "9");
  s.FillRows(kVarInfoGuess, 0, 2);
  EXPECT_EQ(Var("c").Guess, 9.0);
  s.Cancel();
  EXPECT_EQ(Var("c").KeyVarNo, 0);
  EXPECT_EQ(Var("c").Guess, 1.0);
}

TEST_F(VarInfo, RenameChangesStandingAloneNamesOnlyAndLeavesCommentsStringsAndUnits) {
  const std::string text =
      "T = 300 [K] {T is the temperature}\nT_1 = T + 1\nXT = 2*T\nT3 = CONVERT(T, gauss)\n"
      "m = 2\nL = 3 [m] + m*0\ns$ = 'm'\n\"T in quotes\" Y = T+T\n";
  ASSERT_EQ(Solve(text), 0) << alerts.last_text << ask.last_text;
  FakeDiagram diagram;
  InstallDiagramRenames(&diagram);
  {
    VarInfoSession s;
    s.SetEditText(RowOf(s, "T"), kVarInfoName, "T2");
    s.SetEditText(RowOf(s, "m"), kVarInfoName, "mass");
    ask.answers = {kModalYes, kModalYes};
    EXPECT_TRUE(s.Ok());
  }
  EXPECT_EQ(editor.Text(),
            "T2 = 300 [K] {T is the temperature}\nT_1 = T2 + 1\nXT = 2*T2\nT3 = CONVERT(T, gauss)\n"
            "mass = 2\nL = 3 [m] + mass*0\ns$ = 'm'\n\"T in quotes\" Y = T2+T2\n");
  EXPECT_EQ(diagram.renames, (std::vector<std::string>{"m>mass", "T>T2"}));
  EXPECT_EQ(ask.texts[0], "Change every occurrence of variable m to mass?");
  EXPECT_EQ(VariableIndexByName(MainBlock(), "T2"), VariableIndexByName(MainBlock(), "t2"));
  EXPECT_GT(VariableIndexByName(MainBlock(), "T2"), 0);
  EXPECT_EQ(VariableIndexByName(MainBlock(), "T"), 0);
}

TEST_F(VarInfo, ARenameToAnExistingOrIllegalNameKeepsTheDialogOpen) {
  ASSERT_EQ(Solve("X = 1\nY = 2\n"), 0);
  struct Case {
    const char* name;
    const char* message;
  } cases[] = {{"y", "Variable X cannot be changed to y because variable y is already defined."},
               {"2X", "2X is not a legal variable name."},
               {"X+1", "X+1 is not a legal variable name."}};
  for (const Case& c : cases) {
    VarInfoSession s;
    s.SetEditText(RowOf(s, "X"), kVarInfoName, c.name);
    EXPECT_FALSE(s.Ok()) << c.name;
    EXPECT_EQ(ask.texts.back(), c.message);
    EXPECT_EQ(Var("X").Name, c.name);  // the row still shows the typed name
    s.Cancel();
    EXPECT_EQ(Var("X").Name, "X");
  }
  EXPECT_EQ(editor.Text(), "X = 1\nY = 2\n");
}

TEST_F(VarInfo, ProtectedEquationsKeepTheirNames) {
  class ReadOnlyText : public TextBufferEditor {
   public:
    bool ReadOnly() const override { return true; }
  } locked;
  ASSERT_EQ(Solve("X = 1\n"), 0);
  locked.SetText(editor.Text());
  InstallEditorHost(&locked);
  {
    VarInfoSession s;
    s.SetEditText(RowOf(s, "X"), kVarInfoName, "Y");
    EXPECT_TRUE(s.Ok());
  }
  InstallEditorHost(&editor);
  EXPECT_TRUE(ask.texts.empty());
  EXPECT_EQ(locked.Text(), "X = 1\n");
  EXPECT_EQ(Var("X").Name, "X");
}

TEST_F(VarInfo, AllRenamesTheRestOfABlockAndTheNextBlockAsksAgain) {
  ASSERT_EQ(Solve("MODULE md(a : b)\n  b = a + c + d\n  c = 1\n  d = 2\nEND\n"
                  "CALL md(1 : bb)\np = 1\nq = 2\n"),
            0);
  VarInfoSession s;
  ASSERT_EQ(s.Entries().size(), 2u);
  s.SetEditText(RowOf(s, "p"), kVarInfoName, "p1");
  s.SetEditText(RowOf(s, "q"), kVarInfoName, "q1");
  s.SelectEntry(1);
  s.SetEditText(RowOf(s, "c"), kVarInfoName, "c1");
  s.SetEditText(RowOf(s, "d"), kVarInfoName, "d1");
  ask.answers = {kModalYesToAll, kModalYes, kModalYes};
  EXPECT_TRUE(s.Ok());
  ASSERT_EQ(ask.texts.size(), 3u);
  EXPECT_EQ(ask.texts[0], "Change every occurrence of variable p in the main program to p1?");
  EXPECT_EQ(ask.texts[1], "Change every occurrence of variable c in Module md to c1?");
  EXPECT_EQ(ask.texts[2], "Change every occurrence of variable d in Module md to d1?");
  EXPECT_NE(editor.Text().find("p1 = 1\nq1 = 2"), std::string::npos) << editor.Text();
  EXPECT_NE(editor.Text().find("b = a + c1 + d1\n  c1 = 1\n  d1 = 2"), std::string::npos) << editor.Text();
}

TEST_F(VarInfo, AHiddenArrayRenamedRenamesEveryElementAndTheText) {
  ASSERT_EQ(Solve("SUBPROGRAM sp(a : b)\n  b = a + 1\nEND\nCALL sp(2 : q)\n"
                  "X[1..3] = [1, 2, 3]\nsum = X[1] + X[2] + X[3] + XX\nXX = 0\n"),
            0);
  FakeDiagram diagram;
  InstallDiagramRenames(&diagram);
  VarInfoState().showArrays = false;
  VarInfoSession s;
  s.SetEditText(RowOf(s, "X[]"), kVarInfoName, "Z");
  EXPECT_FALSE(s.ShowArraysEnabled());
  EXPECT_TRUE(s.Ok());
  ASSERT_EQ(ask.texts.size(), 1u);
  EXPECT_EQ(ask.texts[0], "Change every occurrence of array X[] in the main program to Z[]?");
  for (const char* e : {"Z[1]", "Z[2]", "Z[3]"}) {
    const int k = VariableIndexByName(MainBlock(), e);
    ASSERT_GT(k, 0) << e;
    EXPECT_EQ(MainBlock().Var(k).Name, e);
  }
  EXPECT_EQ(VariableIndexByName(MainBlock(), "X[2]"), 0);
  EXPECT_NE(editor.Text().find("Z[1..3] = [1, 2, 3]\nsum = Z[1] + Z[2] + Z[3] + XX"), std::string::npos)
      << editor.Text();
  EXPECT_EQ(diagram.renames, (std::vector<std::string>{"X[>Z["}));
}

TEST_F(VarInfo, DisplayUnitsOfOtherDimensionsAskUntilTheBoxIsTicked) {
  ASSERT_EQ(Solve("T = 300 [K]\nU = 2 [K]\n"), 0);
  Var("T").Units = "K";
  Var("U").Units = "K";
  VarInfoSession s;
  s.SetDisplayUnits(true);
  s.SetEditText(RowOf(s, "U"), kVarInfoUnits, "F");
  EXPECT_TRUE(s.Ok());
  EXPECT_TRUE(ask.boxQuestions.empty());
  s.SetEditText(RowOf(s, "T"), kVarInfoUnits, "m");
  ask.boxAnswer = kModalYes;
  EXPECT_FALSE(s.Ok());  // Yes: correct it, the dialog stays open
  ASSERT_EQ(ask.boxQuestions.size(), 1u);
  EXPECT_EQ(ask.boxQuestions[0],
            "Correct display units|The units for variable T are K.  The display units have been set to m, "
            "which has different dimensions than units.  Correct this problem?|Do not show this dialog again");
  EXPECT_EQ(ErrorState, 0);
  ask.boxAnswer = kModalNo;
  ask.tick = true;
  EXPECT_TRUE(s.Ok());
  EXPECT_EQ(ask.boxQuestions.size(), 2u);
  EXPECT_TRUE(VarInfoState().noDisplayUnitsWarning);
  EXPECT_TRUE(s.Ok());
  EXPECT_EQ(ask.boxQuestions.size(), 2u);
}

TEST_F(VarInfo, MacroLinesAndCancelAfterApplyAndUpdate) {
  ASSERT_EQ(Solve("A = 2.5\nB*B = 9\n"), 0);
  LineRecorder rec;
  InstallMacroRecorder(&rec);
  const VariableRec a0 = Var("A"), b0 = Var("B");
  {
    VarInfoSession s;
    s.ChooseStyle(RowOf(s, "A"), 2);
    s.ChooseDigits(RowOf(s, "A"), 3);
    EXPECT_TRUE(s.Ok());
  }
  ASSERT_EQ(rec.lines.size(), 1u);
  EXPECT_EQ(rec.lines[0], "VARINFO  A   DISPLAY=F3");
  rec.lines.clear();
  const VariableRec a1 = Var("A");
  VarInfoSession s;
  EXPECT_TRUE(s.UpdateEnabled());
  s.SetEditText(RowOf(s, "B"), kVarInfoLower, "0");
  s.SetEditText(RowOf(s, "A"), kVarInfoUnits, "m");
  s.Apply();
  EXPECT_EQ(rec.lines, (std::vector<std::string>{"VARINFO  A   UNITS='m'", "VARINFO  B   LOWER=0.0000E+00"}));
  s.Update();
  EXPECT_NEAR(Var("B").Guess, 3.0, 1e-6);
  s.Cancel();
  EXPECT_EQ(Var("B").Guess, b0.Guess);
  EXPECT_EQ(Var("B").Lower, b0.Lower);
  EXPECT_EQ(Var("A").Units, a1.Units);
  EXPECT_EQ(Var("A").DisplayF, a1.DisplayF);
  (void)a0;
}

TEST_F(VarInfo, HiddenArrayRowsSpreadFormatsAndUnitsToTheirElements) {
  ASSERT_EQ(Solve("$Arrays On\nX[1..3] = [4, 5, 6]\n"), 0);
  BuildArraysTableForBlock(MainBlock(), "Main");
  ASSERT_GT(ArrayTablePosition("Main"), 0);
  VarInfoState().showArrays = false;
  {
    VarInfoSession s;
    const int x = RowOf(s, "X[]");
    s.ChooseStyle(x, 2);
    s.ChooseDigits(x, 2);
    s.SetEditText(x, kVarInfoUnits, "kPa");
    s.Update();  // values become guesses; the array row's new guess is not spread
    EXPECT_TRUE(s.Ok());
  }
  EXPECT_EQ(Var("X[1]").Guess, 4.0);
  EXPECT_EQ(Var("X[2]").Guess, 5.0);
  for (const char* e : {"X[1]", "X[2]", "X[3]"}) {
    EXPECT_EQ(Var(e).DisplayF, (DecForm{1, 2})) << e;
    EXPECT_EQ(Var(e).Units, "kPa") << e;
    EXPECT_FALSE(Var(e).AutoSetUnits) << e;
  }
  TableRec* t = TableByID(kTableArrays, ArrayTablePosition("Main"));
  ASSERT_NE(t, nullptr);
  ASSERT_FALSE(t->Columns.empty());
  EXPECT_EQ(t->Columns[0].LForm, (DecForm{1, 2}));
  // With Ctrl held the elements keep their units.
  CtrlHeld ctrl;
  InstallKeyStateHost(&ctrl);
  {
    VarInfoSession s;
    s.SetEditText(RowOf(s, "X[]"), kVarInfoUnits, "bar");
    EXPECT_TRUE(s.Ok());
  }
  EXPECT_EQ(Var("X[2]").Units, "kPa");
}

TEST_F(VarInfo, PrintedHeadingsFollowTheLongestName) {
  ASSERT_EQ(Solve("abcdef = 1\nq = 2 {q}\n"), 0);
  VariableComments.assign(MainBlock().NVars() + 1, "");
  VariableComments[VariableIndexByName(MainBlock(), "q")] = "the q";
  VarInfoSession s;
  FixedPitchMeasure m(10, 16);
  const DisplayList dl = s.PrintLayout(m, 50, 1000);
  int guessX = -1, commentX = -1;
  for (const DisplayOp& op : dl.ops) {
    if (op.kind == DisplayOp::Text && op.text == "Guess") guessX = op.x;
    if (op.kind == DisplayOp::Text && op.text == "the q") commentX = op.x;
  }
  EXPECT_EQ(guessX, 50 + 12 * 10);
  EXPECT_EQ(commentX, 50 + 12 * 10 + 45 * 10 + 3 * 10);
  EXPECT_EQ(dl.lines, 3);
}

TEST(VarInfoNames, LegalNames) {
  for (const char* good : {"X", "x_1", "Z[1]", "Z[1,2]", "T2"}) EXPECT_TRUE(IsLegalVariableName(good)) << good;
  for (const char* bad : {"", "1x", "_x", "x-y", "x{", "x[a]", "x[1", "x(1)", "a\"b"})
    EXPECT_FALSE(IsLegalVariableName(bad)) << bad;
}

TEST(VarInfoNames, RenameEditsSkipConvertArgumentsButNotWhatFollowsTheCall) {
  const std::string t = "y = CONVERT(T, K) * T + CONVERT(x, T)\nq = (T)";
  const std::vector<TextReplacement> e = RenameEdits(t, 0, static_cast<int>(t.size()), "T", "TT", false);
  std::vector<int> at;
  for (const TextReplacement& r : e) at.push_back(r.start);
  EXPECT_EQ(at, (std::vector<int>{static_cast<int>(t.find("* T") + 2), static_cast<int>(t.find("(T)") + 1)}));
}

// Variable Info tells the views of the variables (the Check Units page
// among them) that their records changed, on OK and on Apply alike.
TEST_F(VarInfo, OkAndApplyAnnounceTheChangedVariables) {
  ASSERT_EQ(Solve("L = 2\nt = L\n"), 0);
  VarInfoSession s;
  const uint64_t before = SolutionEvents().Revision();
  s.SetEditText(RowOf(s, "t"), kVarInfoUnits, "s");
  s.Apply();
  const uint64_t applied = SolutionEvents().Revision();
  EXPECT_GT(applied, before);
  EXPECT_TRUE(s.Ok());
  EXPECT_GT(SolutionEvents().Revision(), applied);
}

}  // namespace
}  // namespace zor
