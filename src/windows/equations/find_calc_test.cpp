// Find and Replace, the protection password, the Calculator and the line
// printing of the equations, without a screen.
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/engine.h"
#include "core/charsets.h"
#include "core/document_state.h"
#include "core/errors.h"
#include "core/host.h"
#include "core/message_ids.h"
#include "core/model.h"
#include "core/options.h"
#include "documents/doc_io.h"
#include "documents/doc_model.h"
#include "documents/doc_reset.h"
#include "equations/compile_state.h"
#include "equations/solution_state.h"
#include "equations/driver.h"
#include "windows/equations/calculator.h"
#include "windows/equations/commands.h"
#include "windows/equations/find_replace.h"
#include "windows/equations/password.h"
#include "windows/equations/print_equations.h"
#include "windows/equations/window_model.h"

namespace zor {
namespace {

// Alerts and sounds, recorded.
class RecordingAlerts : public AlertHost {
 public:
  // Queued answers are used up from the front, one per message. With none queued a Yes/No question
  // is answered No and any other message OK, so a test that needs a Yes has to put it into
  // `answers` first.
  int ShowMessage(const std::string& text, int kind, int) override {
    messages.push_back(text);
    kinds.push_back(kind);
    if (!answers.empty()) {
      const int a = answers.front();
      answers.erase(answers.begin());
      return a;
    }
    return kind == kAlertErrorYesNo ? kModalNo : kModalOk;
  }
  void Beep() override { ++sounds; }
  void PlaySoundFile(const std::string& path) override {
    ++sounds;
    lastSound = path;
  }
  std::vector<std::string> messages;
  std::vector<int> kinds;
  std::vector<int> answers;
  int sounds = 0;
  std::string lastSound;
};

// Runs each test on a freshly started engine with the alerts recorded and the window model
// installed as the editor. Engine, hosts and dialog state are global, so whatever a test changes
// there has to be undone in TearDown or it reaches the next test.
class FindCalcTest : public ::testing::Test {
 protected:
  void SetUp() override {
    StartEngine();
    InstallAlertHost(&alerts);
    model.InstallAsEditor();
    InstallEquationsCommands(nullptr);
  }
  // The global hosts hold pointers to members of this fixture, so they are cleared before `alerts`
  // and `model` are destroyed. A search target is a local of its test and has ended by now;
  // installing null only erases its map entry and does not touch the object.
  void TearDown() override {
    InstallEquationsCommands(nullptr);
    InstallSearchTarget(kSlotEquations, nullptr);
    InstallEditorHost(nullptr);
    InstallAlertHost(nullptr);
    SearchDialogs() = SearchDialogState();
    ResetEngineState();
  }
  // Leaves an empty selection at `caret`. Searches start from the selection start, so the caret
  // also decides which match comes first.
  void SetText(const std::string& s, int caret = 0) {
    model.Text().SetText(s);
    model.Text().Select(caret, caret);
  }
  std::string Selected() { return model.Text().SelectedText(); }
  int Sel() { return model.Text().SelMin(); }
  // Solves the equations text (the values of the last solution).
  void Solve(const std::string& eqs) {
    SetText(eqs);
    CompileEquations(false, true);
    // Values may be read only after a compile without error that left a solution, so both are
    // checked here.
    ASSERT_EQ(ErrorState, 0);
    ASSERT_TRUE(SolutionAvailable());
  }

  RecordingAlerts alerts;
  EquationsWindowModel model;
};

// ------------------------------------------------------------------ search

TEST(SearchRules, MatchCaseWholeWordsAndUtf8) {
  // `from` and `at` are byte offsets, not characters. In "T=ÄRGER+ärger" the Ä takes bytes 2 and
  // 3, which puts the lower-case word at 9 instead of 8. An `at` of -1 means no match.
  struct Case {
    const char* text;
    const char* what;
    int from;
    bool whole, matchCase;
    int at;
  } cases[] = {
      {"x = abc + ABC", "ABC", 0, false, false, 4},
      {"x = abc + ABC", "ABC", 0, false, true, 10},
      {"x = abc + ABC", "ABC", 5, false, false, 10},
      {"xy = x + y", "x", 0, true, false, 5},      // "xy" is a word of its own
      {"X[3] = X", "X", 0, true, false, 7},        // "[" belongs to the word
      {"a_b = a", "a", 0, true, true, 6},          // "_" too
      {"T=ÄRGER+ärger", "ärger", 0, false, false, 2},
      {"T=ÄRGER+ärger", "ärger", 0, false, true, 9},
      {"ΔT = δt", "δt", 0, true, false, 0},
      {"abc", "", 0, false, false, -1},
      {"abc", "abcd", 0, false, false, -1},
  };
  for (const Case& c : cases) {
    SearchOptions o;
    o.WholeWord = c.whole;
    o.MatchCase = c.matchCase;
    EXPECT_EQ(FindInText(c.text, c.what, c.from, o), c.at) << c.text << " / " << c.what;
  }
}

TEST_F(FindCalcTest, FindNextSelectsEachMatchThenPlaysTheSoundAndKeepsTheLast) {
  // "ABC" stands at 4 and "abc" at 12. The first search starts at the caret, 0. With 4 to 7
  // selected the second starts at 5, and with 12 to 15 selected the third starts at 13 and finds
  // nothing, which leaves the selection alone.
  SetText("a = ABC\nb = abc + 1");
  FindDialogModel& find = SearchDialogs().find;
  EquationsSearchTarget target(model);
  InstallSearchTarget(kSlotEquations, &target);
  find.OpenFor(kSlotEquations);
  find.Open();
  find.FindNext("abc", false, false, true);
  EXPECT_EQ(Sel(), 4);
  EXPECT_EQ(Selected(), "ABC");
  EXPECT_EQ(find.CancelCaption, "Done");
  find.FindNext("abc", false, false, true);
  EXPECT_EQ(Sel(), 12);
  EXPECT_EQ(alerts.sounds, 0);
  find.FindNext("abc", false, false, true);
  EXPECT_EQ(alerts.sounds, 1);
  EXPECT_NE(alerts.lastSound.find("12.wav"), std::string::npos);  // the fourth event sound
  EXPECT_EQ(Sel(), 12);
  EXPECT_EQ(Selected(), "abc");

  // "Top of file" restarts at 0 for one search only.
  find.Open();
  // Open has set IsFirstFind again, so the false passed to the next FindNext is obeyed and the
  // search starts at 0.
  find.TopClicked();
  find.FindNext("abc", false, false, false);
  EXPECT_EQ(Sel(), 4);
  // The argument is still false, but after the first search FindNext forces StartAtCursor to true.
  // The search therefore starts at 5, one past the selected match, and reaches 12 instead of
  // finding 4 again.
  find.FindNext("abc", false, false, false);
  EXPECT_EQ(Sel(), 12);
  // The next opening shows "Cursor position" again.
  EXPECT_TRUE(find.Open().CursorPosition);

  // The text goes to the Replace dialog, and the Replace dialog's back.
  EXPECT_EQ(SearchDialogs().replace.Open().Text, "abc");
  // The selection still starts at 12, behind "b =" at 8, so this search finds nothing. The text is
  // handed to the Find dialog all the same, because Read copies it before the search runs.
  SearchDialogs().replace.FindNext("b =", "", false, false, true);
  EXPECT_EQ(find.Open().Text, "b =");
}

TEST_F(FindCalcTest, TheDialogShowsWhatTheSearchedWindowOffers) {
  FindDialogModel& find = SearchDialogs().find;
  // No search target is installed here: Open works from the window tag and the stored options
  // alone.
  find.OpenFor(kSearchCompFlow);
  SearchDialogView v = find.Open();
  EXPECT_EQ(v.Label, "Variable:");
  EXPECT_FALSE(v.WholeWordVisible || v.MatchCaseVisible || v.StartAtVisible);
  find.OpenFor(kSearchMacro);
  v = find.Open();
  EXPECT_EQ(v.Label, "Fi&nd what:");
  EXPECT_TRUE(v.MatchCaseVisible);
  EXPECT_FALSE(v.WholeWordVisible || v.StartAtVisible);
  find.OpenFor(kSearchResiduals);
  // Whole word is ticked for this window in the view alone; the stored option stays as it was
  // until a search is made.
  EXPECT_TRUE(find.Open().WholeWord);
  // A selection of the Equations window becomes the find text below 100
  // characters only.
  find.OpenFor(kSlotEquations, "T_1");
  EXPECT_EQ(find.FindText, "T_1");
  find.OpenFor(kSlotEquations, std::string(100, 'x'));
  EXPECT_EQ(find.FindText, "T_1");
}

TEST_F(FindCalcTest, ReplaceFollowsTheCaseRuleTakesOneSnapshotAndRefusesAnEmptyText) {
  SetText("y = Abc + ABC");
  model.Text().Select(4, 7);  // "Abc"
  SearchOptions o;
  // The selected "Abc" equals the find text when case is ignored, so it is replaced at once. The
  // caret then stands at 5, and the search from there selects "ABC" at 8 without replacing it.
  EXPECT_EQ(ReplaceInEquations(model, "ABC", "Q", o, false), 1);
  EXPECT_EQ(model.Text().Str(), "y = Q + ABC");
  EXPECT_EQ(Selected(), "ABC");  // the next match is selected
  EXPECT_FALSE(DocumentSaved());
  ASSERT_TRUE(model.Undo(0).has_value());
  EXPECT_EQ(model.Text().Str(), "y = Abc + ABC");

  o.MatchCase = true;
  model.Text().Select(4, 7);
  // With case matched the selection "Abc" is not the find text. Nothing is replaced, but the
  // search from 4 still moves the selection to "ABC" at 10, so a return value of 0 does not mean
  // that the selection stayed.
  EXPECT_EQ(ReplaceInEquations(model, "ABC", "Q", o, false), 0);
  EXPECT_EQ(model.Text().Str(), "y = Abc + ABC");
  EXPECT_EQ(Selected(), "ABC");
  EXPECT_EQ(ReplaceInEquations(model, "", "Q", o, true), 0);
  EXPECT_EQ(model.Text().Str(), "y = Abc + ABC");

  // Replace All from the top: every match, one Undo brings all back; a match
  // right behind a replacement is not skipped.
  SetText("abab ab", 0);
  o = SearchOptions();
  // The replacement contains the find text, so each search has to start behind the inserted text.
  // The matches are replaced at 0, 4 and 9, giving "ababab ab", "abababab ab" and "abababab abab";
  // searching from the old start would go on without end.
  EXPECT_EQ(ReplaceInEquations(model, "ab", "abab", o, true), 3);
  EXPECT_EQ(model.Text().Str(), "abababab abab");
  ASSERT_TRUE(model.Undo(0).has_value());
  EXPECT_EQ(model.Text().Str(), "abab ab");

  // Protected equations are not changed.
  model.Text().SetReadOnly(true);
  model.Text().Select(0, 2);
  EXPECT_EQ(ReplaceInEquations(model, "ab", "x", o, true), 0);
  model.Text().SetReadOnly(false);
}

TEST_F(FindCalcTest, ReplaceAllWithoutAMatchPlaysTheSoundOnceAndChangesNothing) {
  SetText("x = 1");
  MarkDocumentSaved();
  // The snapshot is taken just before the first edit. Without a match there is no edit, so the
  // saved mark stays and no Undo step appears.
  EXPECT_EQ(ReplaceInEquations(model, "zz", "q", SearchOptions(), true), 0);
  EXPECT_EQ(alerts.sounds, 1);
  EXPECT_EQ(model.Text().Str(), "x = 1");
  EXPECT_TRUE(DocumentSaved());
  EXPECT_FALSE(model.CanUndo());
}

// ---------------------------------------------------------------- password

// Plays the dialog: each entry is typed and OK pressed until the dialog
// closes; the entries run out as Cancel.
struct DialogScript {
  std::vector<std::string> entries;
  std::vector<std::string> captions;
  int shown = 0;
  std::optional<std::string> operator()(PasswordDialogModel& d) {
    ++shown;
    while (!entries.empty()) {
      const std::string e = entries.front();
      entries.erase(entries.begin());
      // The caption is noted before Ok, since Ok may change it for the following entry.
      captions.push_back(d.Caption());
      if (d.Ok(e).close) return e;
    }
    return std::nullopt;
  }
};

TEST_F(FindCalcTest, ProtectingAsksTwiceAndRefusesBlanksBracesAndDifferentEntries) {
  SetText("x = 1");
  MarkDocumentSaved();
  DialogScript d;
  // The blank in "pass word" is refused, "Secret" is taken as the first entry and "Other" differs
  // from it, which starts the pair over. The last two entries agree and set the password, so five
  // entries give two messages.
  d.entries = {"pass word", "Secret", "Other", "Secret", "Secret"};
  ASSERT_TRUE(ToggleProtection(model.Text(), std::ref(d)));
  ASSERT_EQ(alerts.messages.size(), 2u);
  EXPECT_EQ(alerts.messages[0], LoadMessage(kMsgPasswordCharacters));
  EXPECT_EQ(alerts.messages[1], LoadMessage(kMsgPasswordsDiffer));
  EXPECT_EQ(alerts.kinds[0], kAlertWarning);
  // The refused entry never counts as the first one: the caption asks for
  // the first entry again.
  EXPECT_EQ(d.captions[1], "Enter Password (case-sensitive)");
  EXPECT_EQ(d.captions[2], "Re-enter Password for confirmation");
  EXPECT_EQ(d.captions[3], "Enter Password (case-sensitive)");
  EXPECT_TRUE(model.Text().ReadOnly());
  EXPECT_EQ(OpenDocument().Password, "Secret");
  EXPECT_FALSE(DocumentSaved());

  // Another letter case is not the password: 732, No leaves it protected.
  alerts.messages.clear();
  DialogScript wrong;
  wrong.entries = {"secret"};
  // No answer is queued, so the recorder replies No to the question and the toggle gives up.
  EXPECT_FALSE(ToggleProtection(model.Text(), std::ref(wrong)));
  ASSERT_EQ(alerts.messages.size(), 1u);
  EXPECT_EQ(alerts.messages[0], LoadMessage(kMsgPasswordWrongQuestion));
  EXPECT_TRUE(model.Text().ReadOnly());
  // Yes asks again; the right one lifts the protection.
  alerts.answers = {kModalYes};
  DialogScript retry;
  retry.entries = {"SECRET", "Secret"};
  EXPECT_TRUE(ToggleProtection(model.Text(), std::ref(retry)));
  // Each entry closes the dialog when protection is being lifted, the wrong one included, and the
  // Yes opens it a second time. Had "SECRET" left the dialog open, the script would have typed
  // both entries in one showing.
  EXPECT_EQ(retry.shown, 2);
  EXPECT_FALSE(model.Text().ReadOnly());
  EXPECT_EQ(OpenDocument().Password, "");  // a save marks nothing protected
  // Cancel changes nothing; a 31st character is cut.
  DialogScript cancel;
  EXPECT_FALSE(ToggleProtection(model.Text(), std::ref(cancel)));
  DialogScript longer;
  // Both entries have 31 characters, one above the limit, and the stored password keeps 30 of
  // them.
  const std::string p31(31, 'p');
  longer.entries = {p31, p31};
  EXPECT_TRUE(ToggleProtection(model.Text(), std::ref(longer)));
  EXPECT_EQ(OpenDocument().Password, std::string(30, 'p'));
}

TEST_F(FindCalcTest, ADocumentSavedProtectedOpensReadOnlyAndNewLiftsIt) {
  SetText("x = 1");
  DialogScript d;
  d.entries = {"pw", "pw"};
  ASSERT_TRUE(ToggleProtection(model.Text(), std::ref(d)));
  const std::string path = ::testing::TempDir() + "/protected_doc.zor";
  ASSERT_TRUE(SaveDocument(path));
  // The reset comes between saving and reading so that the read-only state and "pw" found
  // afterwards can only come from the file, not from the toggle above.
  ResetDocument();
  EXPECT_FALSE(model.Text().ReadOnly());
  EXPECT_EQ(OpenDocument().Password, "");
  ASSERT_TRUE(ReadDocumentFile(false, path));
  EXPECT_TRUE(model.Text().ReadOnly());
  EXPECT_EQ(model.Text().Str(), "x = 1");
  EXPECT_EQ(OpenDocument().Password, "pw");
  std::remove(path.c_str());
}

// -------------------------------------------------------------- calculator

TEST(CalculatorLines, GroupingPercentAndIndexVariables) {
  // This test runs without the fixture, so it sets the decimal point convention itself; the
  // expected results rest on the comma being a thousands separator.
  SetDecimalPointCharsets();
  struct Case {
    const char* line;
    int lineNo;
    const char* out;
  } cases[] = {
      {"?1,234+1", 0, "?1234+1"},
      {"?f(1,234)", 0, "?f(1,234)"},
      {"?X[1,2]", 0, "?X[1,2]"},
      {"?1,234,567", 0, "?1234567"},
      {"?a,b", 0, "?a,b"},
      {"?%*2", 1, "?8.5*2"},
      {"?%*2", 0, "?%*2"},
  };
  for (const Case& c : cases) EXPECT_EQ(PrepareCalcLine(c.line, c.lineNo, "8.5"), c.out) << c.line;
  EXPECT_EQ(FormatCalculatorAnswer(5), "5.000000");
  EXPECT_EQ(FormatCalculatorAnswer(1e7), "1.000E+07");
  EXPECT_EQ(FormatCalculatorAnswer(0), "0");
}

TEST_F(FindCalcTest, CalculatorAnswersDefinesAndRefuses) {
  CalculatorModel calc;
  calc.Activate();
  CalculatorOutcome r = calc.Evaluate("?2+3", 0);
  EXPECT_EQ(r.kind, CalculatorOutcome::Kind::Answer);
  EXPECT_EQ(r.answer, "5.000000");
  EXPECT_EQ(calc.Evaluate("?1E7", 1).answer, "1.000E+07");
  EXPECT_EQ(calc.Evaluate("x=4", 2).kind, CalculatorOutcome::Kind::Defined);
  EXPECT_EQ(calc.Evaluate("?x*2", 3).answer, "8.000000");
  // "%" stands for the answer just given, 8, hence 16.
  EXPECT_EQ(calc.Evaluate("?%*2", 4).answer, "16.000000");
  EXPECT_EQ(calc.Evaluate("?1,234", 5).answer, "1234.000000");
  // Inside the parentheses the comma separates two arguments, so the larger of 1 and 234 is
  // expected. Taken as a thousands separator it would give 1234.
  EXPECT_EQ(calc.Evaluate("?max(1,234)", 6).answer, "234.000000");
  EXPECT_EQ(calc.Evaluate("x=x+1", 7).kind, CalculatorOutcome::Kind::Defined);  // a calculator variable
  EXPECT_EQ(calc.Evaluate("?x", 8).answer, "5.000000");
  EXPECT_EQ(calc.Evaluate("?sqrt(x-1)*cos(0)", 9).answer, "2.000000");
  EXPECT_TRUE(alerts.messages.empty()) << alerts.messages.front();

  // Undefined names, a new name from itself, unknown commands, errors.
  EXPECT_EQ(calc.Evaluate("?y", 10).kind, CalculatorOutcome::Kind::Nothing);
  // The expected text is built the way the message was: the name goes into placeholder 1 and
  // LoadMessage then returns the text with it. The placeholder must be set before the load.
  SetPlaceholder(1, "y");
  EXPECT_EQ(alerts.messages.back(), LoadMessage(kMsgNotDefined));
  EXPECT_EQ(calc.Evaluate("z=z+1", 11).kind, CalculatorOutcome::Kind::Nothing);
  SetPlaceholder(1, "z");
  EXPECT_EQ(alerts.messages.back(), LoadMessage(kMsgNotDefined));
  calc.Evaluate("hello", 12);
  // The message shows the unknown command in capitals although it was typed in small letters.
  SetPlaceholder(1, "HELLO");
  EXPECT_EQ(alerts.messages.back(), LoadMessage(kMsgCalculatorInvalidInput));
  const size_t before = alerts.messages.size();
  EXPECT_EQ(calc.Evaluate("?1/0", 13).kind, CalculatorOutcome::Kind::Nothing);
  EXPECT_EQ(alerts.messages.size(), before + 1);  // reported, nothing inserted
  EXPECT_EQ(calc.Evaluate("?5/2", 14).answer, "2.500000");
  EXPECT_EQ(calc.Evaluate("ClEaR", 15).kind, CalculatorOutcome::Kind::Clear);
  EXPECT_EQ(calc.Evaluate("exit", 15).kind, CalculatorOutcome::Kind::Exit);
  EXPECT_EQ(ErrorState, 0);
}

TEST_F(FindCalcTest, CalculatorUsesTheSolutionButCannotRedefineItsVariables) {
  Solve("T = 300\nP = 2*T\nA[1] = 10\nA[2] = 20\ni = 2");
  // The count is taken before Activate, so that the later checks can show that Close removes
  // exactly the names the calculator added.
  const int nvars = MainBlock().NVars();
  CalculatorModel calc;
  calc.Activate();
  EXPECT_EQ(calc.Evaluate("?P/T", 0).answer, "2.000000");
  // The index is itself a solved variable: i is 2, so A[i] reads A[2].
  EXPECT_EQ(calc.Evaluate("?A[i]", 1).answer, "20.000000");
  EXPECT_EQ(calc.Evaluate("T=5", 2).kind, CalculatorOutcome::Kind::Nothing);
  ASSERT_FALSE(alerts.messages.empty());
  EXPECT_EQ(alerts.messages.back(), "T is an existing ZOR variable and its value cannot be redefined.");
  // The refused definition must not have reached the block, so the value is read there directly
  // and not through the calculator.
  EXPECT_EQ(MainBlock().Var(VariableIndexByName(MainBlock(), "T")).Value, 300);
  EXPECT_EQ(calc.Evaluate("newvar=P+1", 3).kind, CalculatorOutcome::Kind::Defined);
  EXPECT_EQ(calc.Evaluate("?newvar", 4).answer, "601.000000");
  // The solution and the Equations text are as they were.
  EXPECT_TRUE(SolutionAvailable());
  EXPECT_EQ(model.Text().Str(), "T = 300\nP = 2*T\nA[1] = 10\nA[2] = 20\ni = 2");
  // Closing drops the calculator's names; the next activation starts afresh.
  EXPECT_GT(MainBlock().NVars(), nvars);
  calc.Close();
  EXPECT_EQ(MainBlock().NVars(), nvars);
  // An index of 0 means that the name is not known.
  EXPECT_EQ(VariableIndexByName(MainBlock(), "newvar"), 0);
  calc.Activate();
  EXPECT_EQ(calc.Evaluate("?newvar", 5).kind, CalculatorOutcome::Kind::Nothing);
  EXPECT_EQ(calc.Evaluate("?T+1", 6).answer, "301.000000");
  calc.Close();
  EXPECT_EQ(MainBlock().NVars(), nvars);
  // SOLVE solves the equations as they are now.
  SetText("T = 310\nP = 2*T");
  calc.Activate();
  EXPECT_EQ(calc.Evaluate("solve", 0).kind, CalculatorOutcome::Kind::Solve);
  EXPECT_TRUE(SolutionAvailable());
  EXPECT_EQ(calc.Evaluate("?P", 1).answer, "620.000000");
}

// ---------------------------------------------------------------- printing

// A page of fixed-width characters: every character 10 units wide, the
// drawn pieces kept per output line.
class GridSurface : public EquationPrintSurface {
 public:
  int LeftMargin() override { return 100; }
  int RightMargin() override { return 100; }
  int PageWidth() override { return width; }
  int CharWidth() override { return 10; }
  int PixelsPerInch() override { return 96; }
  int TextWidth(std::string_view t, const EquationPrintFont&) override { return 10 * static_cast<int>(t.size()); }
  // Needs an earlier NewLine, since it writes to the last line. x = 50 is column 0, so text at the
  // left margin of 100 starts in column 5, and anything further left is put in column 0.
  void DrawText(int x, std::string_view t, const EquationPrintFont& f) override {
    Line& l = lines.back();
    const size_t col = static_cast<size_t>(std::max(0, (x - 50) / 10));
    if (l.text.size() < col) l.text.resize(col, ' ');
    // Overwrites what already stands in these columns and appends the rest, so a number and an
    // equation drawn separately join into one line.
    l.text.replace(col, std::min(t.size(), l.text.size() - col), t);
    l.pieces.push_back({std::string(t), f});
  }
  void NewLine() override { lines.push_back({}); }
  struct Piece {
    std::string text;
    EquationPrintFont font;
  };
  struct Line {
    std::string text;  // column 0 at x = 50
    std::vector<Piece> pieces;
  };
  std::vector<Line> lines;
  int width = 1000;
};

TEST_F(FindCalcTest, LinePrintingNumbersWrapsAndColours) {
  GridSurface g;
  LinePrintSettings s;
  s.LineNumbers = true;
  std::string text;
  for (int i = 1; i <= 6; ++i) text += "x" + std::to_string(i) + " = " + std::to_string(i) + "\n";
  text += "y = a + b\n\n$TabStops 1 in\nz = 1 {plain} + 2 {!strong}";
  PrintEquationLines(text, g, s);
  ASSERT_EQ(g.lines.size(), 10u);
  EXPECT_EQ(g.lines[6].text, "   7:  y = a + b");
  EXPECT_EQ(g.lines[7].text, "   8:  ");  // a blank line keeps its number
  EXPECT_EQ(g.lines[8].pieces.back().text, "$TabStops 1 in");
  EXPECT_EQ(g.lines[8].pieces.back().font.Rgb, kDirectiveRgb);
  EXPECT_EQ(g.lines[6].pieces.back().font.Rgb, 0u);
  const auto& last = g.lines[9].pieces;
  const EquationPrintFont c0 = SelectPrintFont(2), c1 = SelectPrintFont(3);
  EXPECT_TRUE(c0.Italic && c1.Bold);  // factory styles of the two comment types
  bool plain = false, strong = false;
  // A line is drawn in several pieces, so the one holding the closing brace is looked up by its
  // text and its font is compared with that of its comment type.
  for (const auto& p : last) {
    if (p.text.find("plain}") != std::string::npos) plain = p.font == c0;
    if (p.text.find("!strong}") != std::string::npos) strong = p.font == c1;
  }
  EXPECT_TRUE(plain);
  EXPECT_TRUE(strong);

  // A long equation wraps before the last operator or blank that fits; the
  // continuation starts with it and is indented.
  GridSurface w;
  LinePrintSettings none;
  FormatInfo().PrintIndentEquations = true;
  // The equation has 43 characters and 35 fit. Up to the blank before the second "+" there are 34,
  // so the break falls there and "+ epsilon" moves to the next line. The five leading blanks in
  // the expected text are the left margin.
  w.width = 100 + 100 + 35 * 10;  // 35 characters from the margin
  PrintEquationLines("result = alpha*beta + gamma*delta + epsilon", w, none);
  ASSERT_EQ(w.lines.size(), 2u);
  EXPECT_EQ(w.lines[0].text, "     result = alpha*beta + gamma*delta ");
  EXPECT_EQ(w.lines[1].text.substr(0, 5), std::string(5, ' '));
  EXPECT_EQ(w.lines[1].pieces.front().text, "+ epsilon");
  FormatInfo().PrintIndentEquations = false;
}

TEST_F(FindCalcTest, PrintSelectionBreaksNearTheRightEdge) {
  GridSurface g;
  // 20 characters fit between the margins. The tab carries "c" to the tenth column from the
  // margin, and the second source line, 27 characters long, needs at least two printed lines,
  // hence three or more in all.
  g.width = 100 + 100 + 20 * 10;
  PrintSelectionText("a = b\tc\nlong_name_here + other_name", g);
  ASSERT_GE(g.lines.size(), 3u);
  EXPECT_EQ(g.lines[0].text, "     a = b     c");
}

}  // namespace
}  // namespace zor
