// The Equations window's rules without a screen: word breaks, tab stops,
// parenthesis marks, the undo ring and the typing rule, comments and their
// colouring by a real compile, highlights through a saved document, links,
// the status bar, Units List, the variable hint and the Copy macro line.
#include <gtest/gtest.h>

#include <unistd.h>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "app/engine.h"
#include "core/errors.h"
#include "core/document_state.h"
#include "core/host.h"
#include "core/macro_recorder.h"
#include "core/model.h"
#include "core/options.h"
#include "core/paths.h"
#include "documents/doc_io.h"
#include "documents/doc_model.h"
#include "equations/compile_state.h"
#include "equations/solution_state.h"
#include "equations/compiler.h"
#include "equations/directives.h"
#include "equations/driver.h"
#include "equations/report.h"
#include "equations/routines.h"
#include "core/textutil.h"
#include "windows/equations/commands.h"
#include "windows/equations/editing.h"
#include "windows/equations/funcinfo/funcinfo.h"
#include "windows/equations/links.h"
#include "windows/equations/text_model.h"
#include "windows/equations/undo_ring.h"
#include "windows/equations/window_model.h"

namespace zor {
namespace {

namespace fs = std::filesystem;

// A fresh engine with the window model as the editor.
class EquationsWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    StartEngine();
    model.InstallAsEditor();
    InstallEquationsCommands(nullptr);
  }
  void TearDown() override {
    InstallEquationsCommands(nullptr);
    InstallEditorHost(nullptr);
    ResetEngineState();
  }
  // Types text at the caret as the view would: key-down rule, then the edit.
  void Type(const std::string& s) {
    for (char c : s) {
      const int key = c == ' ' ? kKeySpace : c == '\n' ? kKeyReturn : std::toupper(static_cast<unsigned char>(c));
      model.KeyDown(key, false, 0);
      const int at = model.Text().SelEnd();
      model.Text().Replace(at, 0, std::string(1, c));
      model.Text().SetSelectionQuiet(at + 1, at + 1);
      model.UserChangedText();
      model.KeyUp(key, c == '(' || c == ')');
    }
  }
  void SetText(const std::string& s) {
    model.Text().SetText(s);
    model.Text().Select(static_cast<int>(s.size()), static_cast<int>(s.size()));
  }
  EquationsWindowModel model;
};

// ---------------------------------------------------------------- word breaks

TEST(EquationWordBreakRules, DoubleClickAndRequestsFollowTheDelimiterTable) {
  struct Case {
    std::string text;
    int pos;
    int first, second;
  } cases[] = {
      {"y = X[3] + 1", 6, 4, 8},      // X[3] is one word
      {"y = X[i,j]", 6, 4, 7},        // X[i stops at the comma
      {"y = X[i,j]", 8, 8, 10},       // j] after it
      {"a_b.c$ = 2", 2, 0, 6},        // '_', '.', '$' belong to words
      {"{note} x", 2, 0, 6},          // braces belong to words
      {"p^q", 1, 0, 1},               // just after a word's last character
      {"a + b", 2, 2, 3},             // a delimiter alone
      {"sin(x)", 5, 4, 5},
      {"", 0, 0, 0},
  };
  for (const Case& c : cases) {
    auto w = WordAt(std::string_view(c.text), c.pos);
    EXPECT_EQ(w.first, c.first) << c.text << " @" << c.pos;
    EXPECT_EQ(w.second, c.second) << c.text << " @" << c.pos;
    // The UTF-16 form gives the same answers on ASCII text.
    std::u16string u(c.text.begin(), c.text.end());
    EXPECT_EQ(WordAt(std::u16string_view(u), c.pos), w) << c.text;
  }
  const std::string t = "alpha+beta (gamma)\n\tdelta";
  EXPECT_EQ(EquationWordBreak(t, 8, 0), 6);    // left: start of beta
  EXPECT_EQ(EquationWordBreak(t, 7, 1), 10);   // right: the blank after beta
  EXPECT_EQ(EquationWordBreak(t, 5, 2), 1);    // '+' is a delimiter
  EXPECT_EQ(EquationWordBreak(t, 6, 3), 0);
  EXPECT_EQ(EquationWordBreak(t, 20, 4), 17);  // back over tab and line break; ")" is a stop
  EXPECT_EQ(EquationWordBreak(t, 17, 4), 12);  // then to the start of gamma
  EXPECT_EQ(EquationWordBreak(t, 12, 5), 17);  // to the end of gamma
  EXPECT_EQ(EquationWordBreak(t, 18, 5, true), 20);  // over the line break and tab
  EXPECT_EQ(EquationWordBreak(t, 3, 8), 0);    // unknown request
  EXPECT_EQ(EquationWordBreak(t, 999, 1), static_cast<int>(t.size()));  // never reads outside
  // The 21 delimiters and some word characters.
  for (char c : std::string("+-*/^<> ()=:;\"\t\n\r,'")) EXPECT_TRUE(IsWordDelimiter(static_cast<unsigned char>(c))) << c;
  EXPECT_TRUE(IsWordDelimiter(0));
  for (char c : std::string("[]._${}aZ09#")) EXPECT_FALSE(IsWordDelimiter(static_cast<unsigned char>(c))) << c;
}

// ------------------------------------------------------------------ tab stops

TEST(EquationTabStops, ProgressionsFromTheStoredWidths) {
  struct Case {
    std::array<int32_t, 5> widths;
    bool apply;
    std::array<int, 6> firstSix;  // TabWidthA[1..6]
  } cases[] = {
      {{0, 5000, 0, 0, 0}, false, {20, 40, 60, 80, 100, 0}},
      {{-3, 0, 0, 0, 0}, false, {20, 40, 60, 80, 100, 0}},
      {{1890, 28760, 0, 0, 0}, true, {18, 287, 556, 825, 1094, 1363}},
      {{3000, 0, 0, 0, 0}, true, {30, 60, 90, 120, 150, 180}},
      {{1000, 2500, 4500, 0, 0}, true, {10, 25, 45, 65, 85, 105}},
      {{100, 300, 600, 1000, 1500}, true, {1, 3, 6, 10, 15, 20}},
  };
  for (const Case& c : cases) {
    TabStops t = ComputeTabStops(c.widths, 96);
    EXPECT_EQ(t.apply, c.apply);
    for (int k = 1; k <= 6; ++k) EXPECT_EQ(t.widthA[static_cast<size_t>(k)], c.firstSix[static_cast<size_t>(k - 1)]) << k;
  }
  // Stops in points: (w x 7 div 8 x 96) div pixels per inch.
  TabStops t = ComputeTabStops({3000, 0, 0, 0, 0}, 120);
  EXPECT_EQ(t.points[0], (30 * 7 / 8 * 96) / 120);
  EXPECT_EQ(t.widthA[15], 450);
}

// --------------------------------------------------------------- parentheses

TEST(UnbalancedParentheses, TheMarkedCharacter) {
  struct Case {
    const char* line;
    int mark;
  } cases[] = {
      {"y = (a + (b))", -1},
      {"y = (a + (b)", 4},     // the outer one stays open
      {"y = ((a) + (b)", 4},
      {"y = a) + (b", 5},      // the first ")" that closes nothing stops the scan
      {"y = (a)) + (b))", 7},
      {"", -1},
  };
  for (const Case& c : cases) EXPECT_EQ(UnbalancedParenthesis(c.line), c.mark) << c.line;
  // A deep line needs no fixed-size stack.
  std::string deep(5000, '(');
  EXPECT_EQ(UnbalancedParenthesis(deep), 4999);
}

TEST_F(EquationsWindow, TypingTheClosingParenthesisLeavesTheUnclosedOneBold) {
  SetText("x = 1\n");
  Type("y = (a + (b");
  EXPECT_EQ(model.Text().BoldMarks(), std::vector<int>{6 + 9});  // the inner one while typing
  Type(")");
  EXPECT_EQ(model.Text().BoldMarks(), std::vector<int>{6 + 4});
  Type(")");
  EXPECT_TRUE(model.Text().BoldMarks().empty());
  Type("\nz = a) + (b)");
  const int lineStart = model.Text().LineIndex(2);
  EXPECT_EQ(model.Text().BoldMarks(), std::vector<int>{lineStart + 5});
}

// ------------------------------------------------------------------ undo ring

TEST_F(EquationsWindow, UndoRingStepsBackAndForthThroughSnapshots) {
  SetText("a");
  const std::vector<std::string> texts = {"a", "ab", "abc"};
  for (size_t k = 0; k < 3; ++k) {
    model.TakeSnapshot(0);
    model.Text().SetText(k + 1 < 3 ? texts[k + 1] : texts[k] + "x");
  }
  const std::string last = model.Text().Str();  // "abcx"
  EXPECT_TRUE(model.CanUndo());
  EXPECT_FALSE(model.CanRedo());
  for (int k = 2; k >= 0; --k) {
    ASSERT_TRUE(model.CanUndo());
    ASSERT_TRUE(model.Undo(0).has_value());
    EXPECT_EQ(model.Text().Str(), texts[static_cast<size_t>(k)]);
  }
  EXPECT_FALSE(model.CanUndo());  // a fourth Undo is not offered
  EXPECT_FALSE(model.Undo(0).has_value());
  EXPECT_EQ(model.Text().Str(), "a");
  const std::vector<std::string> redo = {"ab", "abc", last};
  for (const std::string& want : redo) {
    ASSERT_TRUE(model.CanRedo());
    ASSERT_TRUE(model.Redo().has_value());
    EXPECT_EQ(model.Text().Str(), want);
  }
  EXPECT_FALSE(model.Redo().has_value());  // restores nothing and closes the series
  EXPECT_EQ(model.Text().Str(), last);
  EXPECT_FALSE(model.CanRedo());
  // The next Undo goes on from the newest snapshot without a new one.
  ASSERT_TRUE(model.Undo(0).has_value());
  EXPECT_EQ(model.Text().Str(), "abc");
}

TEST_F(EquationsWindow, UndoAfterRedoMovesOneSnapshotBackFromTheOneShown) {
  SetText("0");
  for (int k = 1; k <= 4; ++k) {
    model.TakeSnapshot(0);
    model.Text().SetText(std::to_string(k));
  }
  model.Undo(0);  // 3
  model.Undo(0);  // 2
  model.Undo(0);  // 1
  EXPECT_EQ(model.Text().Str(), "1");
  model.Redo();   // 2
  EXPECT_EQ(model.Text().Str(), "2");
  model.Undo(0);
  EXPECT_EQ(model.Text().Str(), "1");
  model.Redo();
  model.Redo();
  model.Redo();
  EXPECT_EQ(model.Text().Str(), "4");  // Redo still climbs back to the newest state
}

TEST_F(EquationsWindow, RingHoldsFifteenStepsAfterSeventeenEdits) {
  SetText("e0");
  for (int k = 1; k <= 17; ++k) {
    model.TakeSnapshot(0);
    model.Text().SetText("e" + std::to_string(k));
  }
  int steps = 0;
  while (model.CanUndo() && model.Undo(0)) ++steps;
  EXPECT_EQ(steps, 15);
  EXPECT_EQ(model.Text().Str(), "e2");  // the oldest snapshots are gone
}

TEST_F(EquationsWindow, UndoKeepsHighlightsColouringAndSelection) {
  SetText("x = 1 {c}");
  model.Text().AddHighlight(0, 1, 0xFFFF00);
  model.Text().SetComment(6, 9, 0);
  model.Text().Select(2, 3);
  model.TakeSnapshot(4);
  model.Text().SetText("changed");
  model.Text().SetNormal(0, -1);
  auto first = model.Undo(0);
  ASSERT_TRUE(first.has_value());
  EXPECT_EQ(*first, 4);
  EXPECT_EQ(model.Text().Str(), "x = 1 {c}");
  EXPECT_EQ(model.Text().Highlights(), (std::vector<TextHighlight>{{0, 1, 0xFFFF00}}));
  EXPECT_EQ(model.Text().ColourAt(7), 0);
  EXPECT_EQ(model.Text().SelMin(), 2);
  EXPECT_EQ(model.Text().SelMax(), 3);
}

TEST_F(EquationsWindow, SolveThatProducesASolutionEmptiesTheRing) {
  SetText("x = 2\n");
  model.TakeSnapshot(0);
  Type("y = x + 1\n");
  ASSERT_TRUE(model.CanUndo());
  model.LinkClicked("\\\\ZOR_SOLVE");  // the default command compiles and solves
  ASSERT_TRUE(SolutionAvailable());
  EXPECT_FALSE(model.CanUndo());
  EXPECT_FALSE(model.CanRedo());
}

// An edit ends the solution whatever the preference that closes the result
// windows after a change: the preference only decides what the windows do.
TEST_F(EquationsWindow, AnEditEndsTheSolutionWhateverThePreference) {
  for (const bool hide : {true, false}) {
    SCOPED_TRACE(hide);
    FormatInfo().HideSolution = hide;
    SetText("x = 2\n");
    model.LinkClicked("\\\\ZOR_SOLVE");
    ASSERT_TRUE(SolutionAvailable());
    model.Activated();
    Type("y = x\n");
    EXPECT_FALSE(SolutionAvailable());
  }
}

// A document stored with CR LF line ends: the error of its fourth statement
// marks that statement in the window, not a stretch shifted by the line
// ends before it.
TEST_F(EquationsWindow, AnErrorInAStoredDocumentMarksItsOwnStatement) {
  Editor().SetTextWithHighlights("a = 1\r\nb = 2\r\nx = b - a - 1\r\ny = ln(x)\r\nz = y\r\n", {});
  CompileEquations(false, true);
  const std::string text = model.Text().Str();
  const int from = model.Text().SelectionStart(), length = model.Text().SelectionLength();
  ASSERT_GT(length, 0);
  EXPECT_EQ(text.substr(static_cast<size_t>(from), static_cast<size_t>(length)), "y = ln(x)");
}

TEST(TypingSnapshotRuleTest, SnapshotsAtWordAndLineBoundariesAndJumps) {
  struct Step {
    int key;
    int caret;
    bool ctrl;
    bool snapshot;
  };
  // Letters of a word: none; the space after it: one; a second space right
  // after: none (same key, near); Enter: one, Enter again: none; a caret jump
  // of more than 8: one; Ctrl: none; Caps Lock and Insert: ignored entirely.
  const std::vector<Step> steps = {
      {'A', 0, false, false},  {'B', 1, false, false},   {'C', 2, false, false},
      {kKeySpace, 3, false, true}, {kKeySpace, 4, false, false}, {'D', 5, false, false},
      {kKeyReturn, 6, false, true}, {kKeyReturn, 7, false, false}, {'E', 8, false, false},
      {'F', 40, false, true},  {kKeyCapital, 80, false, false}, {'G', 41, false, false},
      {'Z', 60, true, false},  {kKeyBack, 42, false, true},  {kKeyBack, 41, false, false},
      {kKeyDelete, 41, false, true}, {kKeyInsert, 0, false, false}, {'H', 50, false, true},
  };
  TypingSnapshotRule rule;
  EXPECT_TRUE(rule.KeyDown('Q', 9, false));  // the first key after creation is far from 0x8000
  rule = TypingSnapshotRule{};
  rule.lastSelStart = 0;
  rule.lastKey = 0;
  for (size_t i = 0; i < steps.size(); ++i) {
    const Step& s = steps[i];
    EXPECT_EQ(rule.KeyDown(s.key, s.caret, s.ctrl), s.snapshot) << "step " << i;
  }
  // A run of letters takes a snapshot once the caret is more than 8 away.
  TypingSnapshotRule run;
  run.lastSelStart = 100;
  run.lastKey = 0;
  int taken = 0;
  for (int k = 0; k < 9; ++k) taken += run.KeyDown('A' + k, 100 + k, false) ? 1 : 0;
  EXPECT_EQ(taken, 0);
  EXPECT_TRUE(run.KeyDown('X', 109, false));
}

TEST_F(EquationsWindow, TypingAWordTakesOneSnapshotAtTheSpace) {
  SetText("");
  model.RestartUndo();
  MarkDocumentSaved();
  Type("abc");
  EXPECT_FALSE(DocumentSaved());  // typing marks the document changed
  // The very first key is far from the start mark: that one snapshot holds "".
  ASSERT_TRUE(model.CanUndo());
  Type(" def");
  model.Undo(0);
  EXPECT_EQ(model.Text().Str(), "abc");
  model.Undo(0);
  EXPECT_EQ(model.Text().Str(), "");
  EXPECT_FALSE(model.CanUndo());
}

// Undo and Redo change the text as typing does: the compile of the text
// before them (a failed solve keeps the undo ring) no longer stands, the
// views of its blocks show nothing, and the document is changed.
TEST_F(EquationsWindow, UndoAndRedoAreEditsOfTheText) {
  SetText("");
  model.RestartUndo();
  Type("x = 1");
  Type(" y = 2");
  const std::string typed = model.Text().Str();
  for (bool undo : {true, false}) {
    EquationsCompiled = true;
    RecordEquationsCompiled();
    MarkDocumentSaved();
    ASSERT_TRUE(undo ? model.Undo(0).has_value() : model.Redo().has_value());
    EXPECT_EQ(model.Text().Str() == typed, !undo);
    EXPECT_FALSE(EquationsCompiled) << undo;
    EXPECT_TRUE(EquationsEditedSinceCompile()) << undo;
    EXPECT_FALSE(DocumentSaved()) << undo;
  }
}

// --------------------------------------------------------------- text model

TEST(EquationsTextModel, EditsMoveHighlightsColouringAndMarks) {
  EquationsText t;
  t.SetText("abcdefghij");
  t.AddHighlight(2, 5, 0xFF0000);   // cde
  t.SetComment(6, 9, 1);            // ghi
  t.Replace(3, 0, "XY");            // inside the highlight: it grows
  EXPECT_EQ(t.Highlights(), (std::vector<TextHighlight>{{2, 7, 0xFF0000}}));
  EXPECT_EQ(t.Colouring(), (std::vector<TextColourRun>{{8, 11, 1}}));
  t.Replace(0, 2, "");              // before both: they move
  EXPECT_EQ(t.Highlights(), (std::vector<TextHighlight>{{0, 5, 0xFF0000}}));
  t.Replace(4, 4, "");              // across the end of one and into the other
  EXPECT_EQ(t.Str(), "cXYdij");
  EXPECT_EQ(t.Highlights(), (std::vector<TextHighlight>{{0, 4, 0xFF0000}}));
  EXPECT_EQ(t.Colouring(), (std::vector<TextColourRun>{{4, 5, 1}}));
  t.Replace(0, 0, "<");             // at a span's start: the span moves
  EXPECT_EQ(t.Highlights().front().Start, 1);
  // SetText replaces only what differs, so marks on unchanged text stay.
  t.SetText("<cXYdij and more");
  EXPECT_EQ(t.Highlights(), (std::vector<TextHighlight>{{1, 5, 0xFF0000}}));
}

TEST(EquationsTextModel, LineBreaksUtf8AndUtf16Positions) {
  EquationsText t;
  t.SetText("a\r\nb\rc\vd\xff");  // CR LF, CR and VT become "\n"; a stray byte U+FFFD
  EXPECT_EQ(t.Str(), "a\nb\nc\nd\xEF\xBF\xBD");
  EXPECT_EQ(t.LineCount(), 4);
  EXPECT_EQ(t.LineIndex(2), 4);
  EXPECT_EQ(t.LineFromChar(5), 2);
  t.SetText("\xCE\xB1=1\n\xF0\x9D\x90\x80=2");  // alpha, and a character outside the BMP
  EXPECT_EQ(t.Utf16ColumnOf(2), 1);    // after alpha
  EXPECT_EQ(t.ByteOfUtf16InLine(1, 2), 9);  // the surrogate pair counts 2
  EXPECT_EQ(t.AdvanceUtf16(0, 4), 5);  // "α=1\n"
  EXPECT_EQ(t.CharacterCount(), 7);
}

TEST(EquationsTextModel, TypingStopsAtTheCharacterLimit) {
  EquationsText t;
  t.SetText(std::string(EquationsText::kMaxCharacters - 2, 'x'));
  EXPECT_EQ(t.Replace(0, 0, "\xCE\xB1\xCE\xB2\xCE\xB3"), 4);  // two of three Greek letters
  EXPECT_EQ(t.CharacterCount(), EquationsText::kMaxCharacters);
  EXPECT_EQ(t.Replace(5, 0, "y"), 0);
  // The program's own edits (a document read) are not cut.
  t.SetText(std::string(EquationsText::kMaxCharacters + 10, 'z'));
  EXPECT_EQ(t.Length(), EquationsText::kMaxCharacters + 10);
}

// ---------------------------------------------------------------- comments

TEST_F(EquationsWindow, CompileColoursCommentsByTypeAndFactoryColours) {
  const std::string text = "x = 1 {plain comment}\n\"!urgent\" y = 2\n{!also urgent} z = 3\n";
  SetText(text);
  ClearError();
  CompileEquations(false, false);
  const auto& runs = model.Text().Colouring();
  ASSERT_GE(runs.size(), 3u);
  auto runOf = [&](const std::string& piece) {
    const int at = static_cast<int>(text.find(piece));
    for (const TextColourRun& r : runs)
      if (r.Start == at && r.End == at + static_cast<int>(piece.size())) return r.Code;
    return -1;
  };
  EXPECT_EQ(runOf("{plain comment}"), 0);
  EXPECT_EQ(runOf("\"!urgent\""), 1);
  EXPECT_EQ(runOf("{!also urgent}"), 1);
  // Factory options: type 0 blue (index 1), type 1 red (index 2).
  EXPECT_EQ(FormatInfo().CommentColorNo[0], 1);
  EXPECT_EQ(FormatInfo().CommentColorNo[1], 2);
  EXPECT_EQ(model.Text().ColourAt(static_cast<int>(text.find("x ="))), -1);
}

TEST_F(EquationsWindow, CommentBracesAddAndRemoveWithCaptions) {
  SetText("x = 1\ny = 2\n");
  model.Text().Select(0, 5);
  auto popup = model.Popup(false);
  EXPECT_EQ(popup.braceCaption, "Comment { }");
  EXPECT_EQ(popup.quoteCaption, "Comment \" \"");
  ASSERT_TRUE(model.CommentBraces());
  EXPECT_EQ(model.Text().Str(), "{x = 1}\ny = 2\n");
  EXPECT_EQ(model.Text().Colouring(), (std::vector<TextColourRun>{{0, 7, 0}}));
  model.Text().Select(0, 8);  // with the line break, which the popup drops
  EXPECT_EQ(model.Popup(false).braceCaption, "Undo Comment { }");
  EXPECT_EQ(model.Popup(false).quoteCaption, "Comment \" \"");
  model.Text().Select(0, 7);
  ASSERT_TRUE(model.CommentBraces());
  EXPECT_EQ(model.Text().Str(), "x = 1\ny = 2\n");
  EXPECT_TRUE(model.Text().Colouring().empty());  // black and plain again
  // Double quotes, and nothing without a selection.
  model.Text().Select(6, 11);
  ASSERT_TRUE(model.CommentQuotes());
  EXPECT_EQ(model.Text().Str(), "x = 1\n\"y = 2\"\n");
  model.Text().Select(6, 13);
  EXPECT_EQ(model.Popup(false).quoteCaption, "Undo Comment \" \"");
  EXPECT_EQ(model.Popup(false).braceCaption, "Comment { }");
  model.Text().Select(3, 3);
  EXPECT_FALSE(model.CommentBraces());
}

TEST_F(EquationsWindow, HighlightTogglesAndUsesTheDialogColourEvenWhenCancelled) {
  SetText("x = 1 + 2");
  model.Text().Select(4, 5);
  int asked = 0;
  model.Highlight([&](uint32_t initial) {
    ++asked;
    EXPECT_EQ(initial, 0xFFFF00u);
    return 0x00FF00u;  // what the dialog shows when the user cancels
  });
  EXPECT_EQ(asked, 1);
  EXPECT_EQ(model.Text().Highlights(), (std::vector<TextHighlight>{{4, 5, 0x00FF00}}));
  EXPECT_EQ(model.Text().SelMin(), model.Text().SelMax());  // collapsed
  model.Text().Select(4, 5);
  EXPECT_EQ(model.Popup(false).highlightCaption, "Remove Highlight");
  model.Highlight([&](uint32_t) {
    ++asked;
    return 0u;
  });
  EXPECT_EQ(asked, 1);  // removed without the dialog
  EXPECT_TRUE(model.Text().Highlights().empty());
  // The last colour goes on.
  model.Text().Select(0, 1);
  model.ApplyHighlightColour();
  EXPECT_EQ(model.Text().HighlightAt(0), 0x00FF00u);
}

TEST_F(EquationsWindow, HighlightButtonAsksForAColourOrRemovesTheHighlight) {
  SetText("x = 1 + 2");
  const uint32_t atStart = model.highlightRgb;
  int asked = 0;
  uint32_t answer = 0x80C0FF;
  bool confirm = false;
  auto dialog = [&](uint32_t& rgb) {
    ++asked;
    EXPECT_EQ(rgb, model.highlightRgb);  // starts from the current colour
    rgb = answer;
    return confirm;
  };
  // Cancelled: nothing changes.
  model.Text().Select(4, 5);
  EXPECT_FALSE(model.SelectionHighlighted());
  model.HighlightButton(dialog);
  EXPECT_EQ(asked, 1);
  EXPECT_TRUE(model.Text().Highlights().empty());
  EXPECT_EQ(model.highlightRgb, atStart);
  // Confirmed: the colour becomes the highlight colour and goes on.
  confirm = true;
  model.HighlightButton(dialog);
  EXPECT_EQ(model.Text().Highlights(), (std::vector<TextHighlight>{{4, 5, 0x80C0FF}}));
  EXPECT_EQ(model.highlightRgb, 0x80C0FFu);
  // On highlighted text the button removes the highlight without asking.
  model.Text().Select(4, 5);
  EXPECT_TRUE(model.SelectionHighlighted());
  model.HighlightButton(dialog);
  EXPECT_EQ(asked, 2);
  EXPECT_TRUE(model.Text().Highlights().empty());
  // White highlights nothing: chosen, it clears the selection's highlight.
  model.Text().Select(0, 5);
  model.HighlightButton(dialog);
  model.Text().Select(4, 5);
  answer = 0xFFFFFF;
  model.highlightRgb = 0xFFFFFF;
  model.HighlightButton(dialog);
  EXPECT_EQ(asked, 4);
  EXPECT_EQ(model.Text().Highlights(), (std::vector<TextHighlight>{{0, 4, 0x80C0FF}}));
}

// ------------------------------------------------------------------- links

class RecordingCommands : public EquationsCommands {
 public:
  bool WindowExists(int tag) override { return exists.count(tag) > 0; }
  void ShowWindow(int tag) override { shown.push_back(tag); }
  int PlotTabCount() override { return tabs; }
  void SelectPlotTab(int n) override { selectedTab = n; }
  void Run(std::string_view c) override { ran.emplace_back(c); }
  std::optional<std::string> PickUnits() override { return units; }
  std::set<int> exists;
  std::vector<int> shown;
  std::vector<std::string> ran;
  int tabs = 0, selectedTab = 0;
  std::optional<std::string> units;
};

TEST_F(EquationsWindow, CommandLinksShowWindowsAndRunCommands) {
  struct Case {
    std::string link;
    std::set<int> exists;
    int tabs;
    std::vector<int> shown;
    std::vector<std::string> ran;
    int tab;
  } cases[] = {
      {"\\\\ZOR_SOLVETABLE", {}, 0, {}, {"Solve"}, 0},                 // no table: Solve
      {"\\\\ZOR_SolveTable", {kSlotParametric}, 0, {}, {"SolveTable"}, 0},
      {"\\\\ZOR_MINMAXTABLE", {}, 0, {}, {"MinMax"}, 0},
      {"\\\\ZOR_PLOT3", {kSlotPlot}, 3, {kSlotPlot}, {}, 3},
      {"\\\\ZOR_PLOT3", {kSlotPlot}, 2, {kSlotPlot}, {}, 0},             // no third tab
      {"\\\\ZOR_PLOT3", {}, 3, {}, {}, 0},                             // no Plot window
      {"\\\\ZOR_PARAMETRIC_SOLVETABLE", {kSlotParametric}, 0, {kSlotParametric}, {"SolveTable"}, 0},
      {"\\\\ZOR_LOOKUP_SOLUTION", {kSlotSolution}, 0, {kSlotSolution}, {}, 0},  // missing Lookup: go on
      {"\\\\ZOR_CALCULATOR", {}, 0, {}, {"Calculator"}, 0},
  };
  for (const Case& c : cases) {
    RecordingCommands rec;
    rec.exists = c.exists;
    rec.tabs = c.tabs;
    InstallEquationsCommands(&rec);
    LinkRequest r = model.LinkClicked(c.link);
    EXPECT_EQ(r.kind, LinkRequest::Kind::None) << c.link;
    EXPECT_EQ(rec.shown, c.shown) << c.link;
    EXPECT_EQ(rec.ran, c.ran) << c.link;
    EXPECT_EQ(rec.selectedTab, c.tab) << c.link;
  }
}

TEST(EquationLinks, FoundInOnePassOverTheLine) {
  const std::string line = "x = 1 {see \\\\ZOR_SOLVE or https://example.org/a, FILE:notes.pdf} \"mailto:a@b.c\"";
  const auto links = LinksIn(line);
  ASSERT_EQ(links.size(), 4u);
  auto text = [&](size_t i) { return line.substr(static_cast<size_t>(links[i].first), static_cast<size_t>(links[i].second - links[i].first)); };
  EXPECT_EQ(text(0), "\\\\ZOR_SOLVE");
  EXPECT_EQ(text(1), "https://example.org/a,");
  EXPECT_EQ(text(2), "FILE:notes.pdf");
  EXPECT_EQ(text(3), "mailto:a@b.c");
  EXPECT_EQ(LinkAt(line, links[2].first + 3), links[2]);
  EXPECT_EQ(LinkAt(line, 2).first, -1);
  EXPECT_TRUE(LinksIn("http:// x = 2").empty());  // a bare prefix is no link
  // A long run without a link is scanned once, not once per character.
  EXPECT_TRUE(LinksIn(std::string(2000000, 'x')).empty());
}

TEST_F(EquationsWindow, FileLinksNeverStartPrograms) {
  const fs::path dir = fs::temp_directory_path() / ("zor_eqwin_links_" + std::to_string(::getpid()));
  fs::create_directories(dir);
  auto make = [&](const std::string& name, bool exec) {
    const fs::path p = dir / name;
    std::FILE* f = std::fopen(p.c_str(), "wb");
    std::fputs("data", f);
    std::fclose(f);
    fs::permissions(p, exec ? fs::perms::owner_all : fs::perms::owner_read | fs::perms::owner_write);
    return p.string();
  };
  const std::string exe = make("tool.exe", false);
  const std::string script = make("run_me", true);
  const std::string notes = make("notes.pdf", false);
  const std::string doc = make("cycle.zor", false);
  struct Case {
    std::string link;
    LinkRequest::Kind kind;
  } cases[] = {
      {"FILE:" + exe, LinkRequest::Kind::Refused},
      {"file:" + script, LinkRequest::Kind::Refused},  // execute permission
      {"FILE:" + dir.string(), LinkRequest::Kind::NotFound},  // a folder is no file
      {"FILE:" + notes, LinkRequest::Kind::OpenFile},
      {"FILE:" + doc, LinkRequest::Kind::OpenDocument},
      {"FILE:" + (dir / "missing.txt").string(), LinkRequest::Kind::NotFound},
      {"https://example.org/x", LinkRequest::Kind::Web},
      {"mailto:someone@example.org", LinkRequest::Kind::Web},
  };
  RecordingCommands rec;
  InstallEquationsCommands(&rec);
  for (const Case& c : cases) {
    LinkRequest r = model.LinkClicked(c.link);
    EXPECT_EQ(r.kind, c.kind) << c.link;
  }
  EXPECT_TRUE(rec.ran.empty());
  fs::remove_all(dir);
}

// ------------------------------------------------- highlights in documents

TEST_F(EquationsWindow, TwoHighlightedSpansSurviveSavingAndReading) {
  const fs::path dir = fs::temp_directory_path() / ("zor_eqwin_doc_" + std::to_string(::getpid()));
  fs::create_directories(dir);
  const std::string file = (dir / "spans.ZOR").string();
  SetText("x = 2 {m\xC3\xA9tres}\ny = x^2 + {braces \\ back} 1\nz = y\t+ 1\n");
  const std::string text = model.Text().Str();
  model.Text().AddHighlight(0, 5, 0xFFFF00);
  const int at = static_cast<int>(text.find("m\xC3\xA9tres"));
  model.Text().AddHighlight(at, at + 7, 0x80FF80);
  const auto spans = model.Text().Highlights();
  ASSERT_TRUE(SaveDocument(file));
  model.TakeSnapshot(0);
  ResetEngineState();  // New: the ring is emptied with the document
  EXPECT_FALSE(model.CanUndo());
  EXPECT_TRUE(model.Text().Highlights().empty());
  model.TakeSnapshot(0);
  ASSERT_TRUE(ReadDocumentFile(false, file));
  EXPECT_FALSE(model.CanUndo());  // nor does Undo reach back past a document read
  EXPECT_EQ(model.Text().Str(), text);
  EXPECT_EQ(model.Text().Highlights(), spans);
  // Without highlights the text is stored plain.
  model.Text().RemoveHighlight(0, model.Text().Length());
  ASSERT_TRUE(SaveDocument(file));
  std::string raw;
  ASSERT_TRUE(ReadWholeFile(file, raw));
  EXPECT_EQ(raw.find("{\\rtf"), std::string::npos);
  fs::remove_all(dir);
}

// ---------------------------------------------------------------- Units List

TEST_F(EquationsWindow, UnitsListInsertsBareAfterParenthesisElseInBrackets) {
  EXPECT_EQ(UnitsInsertion("y = f(", 6, "kPa"), "kPa");
  EXPECT_EQ(UnitsInsertion("y = f(   ", 9, "kPa"), "kPa");
  EXPECT_EQ(UnitsInsertion("y = 2 ", 6, "kPa"), "[kPa]");
  EXPECT_EQ(UnitsInsertion("", 0, "kPa"), "[kPa]");
  RecordingCommands rec;
  rec.units = "m/s";
  InstallEquationsCommands(&rec);
  SetText("v = (");
  model.UnitsList();
  EXPECT_EQ(model.Text().Str(), "v = (m/s");
  SetText("v = 2 ");
  model.UnitsList();
  EXPECT_EQ(model.Text().Str(), "v = 2 [m/s]");
  EXPECT_EQ(model.Text().SelEnd(), model.Text().Length());
}

// ---------------------------------------------------------------- Variable Info

TEST_F(EquationsWindow, VariableInfoOpensTheFormatDialogOfTheNameWhereItStands) {
  struct Dialogs : EquationsDialogs {
    std::vector<VariableFormatRequest> opened;
    bool FormatVariable(const VariableFormatRequest& r) override {
      opened.push_back(r);
      return true;
    }
  } dialogs;
  InstallEquationsDialogs(&dialogs);
  RecordingCommands rec;
  const std::string text =
      "FUNCTION f(a)\n  b = a*2\n  f = b\nEND\n"
      "SUBPROGRAM Twice(u : v)\n  v = 2*u\nEND\n"
      "x = 6 [m]\ny = f(x)\nCALL Twice(x : z)\nb = 1\n";
  SetText(text);
  EqCommands().Run("Solve");  // the default compiles and solves
  ASSERT_EQ(ErrorState, 0);
  InstallEquationsCommands(&rec);
  struct Case {
    std::string selected;  // as selected, with operator characters around it
    size_t after;          // where the selection is
    int block;             // -1: a routine local, -2: nothing found
    std::string caption;
  } cases[] = {
      {"x", text.find("x = 6"), 0, "x"},
      {"(x)", text.find("(x)"), 0, "(x)"},            // trimmed for the look-up, shown as selected
      {"v", text.find("v = 2"), 1, "Twice: v"},       // a subprogram's own variable
      {"b", text.find("b = a"), -1, "f: b"},          // a function's local
      {"b", text.find("b = 1"), 0, "b"},              // the same name in Main
      {"6", text.find("6 [m]"), -2, ""},              // no such variable: the whole dialog
  };
  for (const Case& c : cases) {
    dialogs.opened.clear();
    rec.ran.clear();
    const int at = static_cast<int>(text.find(c.selected, c.after));
    model.Text().Select(at, at + static_cast<int>(c.selected.size()));
    model.VariableInfo();
    if (c.block == -2) {
      EXPECT_TRUE(dialogs.opened.empty()) << c.selected;
      EXPECT_EQ(rec.ran, std::vector<std::string>{"VariableInformation"}) << c.selected;
      continue;
    }
    ASSERT_EQ(dialogs.opened.size(), 1u) << c.selected;
    EXPECT_TRUE(rec.ran.empty());
    const VariableFormatRequest& r = dialogs.opened[0];
    EXPECT_EQ(r.caption, c.caption);
    EXPECT_TRUE(r.hideHilite && r.fromEqnWindow);
    if (c.block >= 0) {
      EXPECT_EQ(r.routine, 0);
      EXPECT_EQ(r.block, c.block) << c.selected;
      const BlockRec& b = *Blocks().blocks[static_cast<size_t>(r.block)];
      EXPECT_EQ(UpperCase(b.Var(r.varNo).Name), UpperCase(c.selected == "(x)" ? "x" : c.selected));
    } else {
      ASSERT_NE(Routine(r.routine), nullptr);
      EXPECT_EQ(Routine(r.routine)->Pars[static_cast<size_t>(r.local)].UCName, "B");
    }
  }
  // Nothing selected: the whole Variable Information dialog.
  rec.ran.clear();
  model.Text().Select(3, 3);
  model.VariableInfo();
  EXPECT_EQ(rec.ran, std::vector<std::string>{"VariableInformation"});
  InstallEquationsDialogs(nullptr);
}

// ---------------------------------------------------------------- status bar

TEST_F(EquationsWindow, StatusBarTextsAndClicks) {
  std::array<std::string, 9> p{};
  p = StatusTexts(model.Status(3, 7, false, 0), p);
  EXPECT_EQ(p[0], " X");
  EXPECT_EQ(p[1], " Line: 3    Char: 7");
  EXPECT_EQ(p[3], " Insert");
  EXPECT_EQ(p[4], " Caps Lock: Off");
  EXPECT_EQ(p[8], " Complex: Off");
  // Panel positions at 96 pixels per inch: panel 0 spans (1, 17).
  EXPECT_EQ(StatusPanelAt(5, kStatusPanelWidths96), 0);
  EXPECT_EQ(StatusPanelAt(17, kStatusPanelWidths96), -1);
  EXPECT_EQ(StatusPanelAt(20, kStatusPanelWidths96), 1);
  EXPECT_EQ(StatusPanelAt(700, kStatusPanelWidths96), 8);
  // Panel 0 blanks every panel; again shows them.
  model.ClickStatusPanel(0);
  auto off = StatusTexts(model.Status(3, 7, false, 0), p);
  for (size_t i = 1; i < 9; ++i) EXPECT_EQ(off[i], "") << i;
  model.ClickStatusPanel(0);
  EXPECT_EQ(StatusTexts(model.Status(3, 7, false, 0), off)[1], " Line: 3    Char: 7");
  // Beyond panel 7: complex mode off, on (i), on (j), off.
  const char* want[] = {" Complex: On (i)", " Complex: On (j)", " Complex: Off"};
  for (const char* w : want) {
    model.ClickStatusPanel(8);
    EXPECT_EQ(StatusTexts(model.Status(1, 1, false, 0), p)[8], w);
    EXPECT_EQ(MainBlock().doComplex, FormatInfo().doComplex);
  }
  model.ClickStatusPanel(6);
  EXPECT_EQ(StatusTexts(model.Status(1, 1, false, 0), p)[6], " Warnings: Off");
  model.ClickStatusPanel(6);
}

// -------------------------------------------------------------- variable hint

TEST_F(EquationsWindow, VariableHintShowsValueAfterASolveAndUnitsBefore) {
  SetText("x = 6 [m]\ny = x + 1 [m]\n");
  const int at = static_cast<int>(model.Text().Str().find("x +"));
  EnsureCompiled(false);  // Check/Format: compiled, no solution
  model.Text().Select(at, at + 1);
  EXPECT_EQ(model.VariableHint(), "m");
  EqCommands().Run("Solve");
  ASSERT_TRUE(SolutionAvailable());
  model.Text().Select(at, at + 1);
  EXPECT_EQ(model.VariableHint(), "x=6 m");
  model.Text().Select(at - 1, at + 2);  // " x " trims to the name
  EXPECT_EQ(model.VariableHint(), "x=6 m");
  model.Text().Select(0, 0);
  EXPECT_EQ(model.VariableHint(), "");
}

TEST_F(EquationsWindow, VariableHintInsideAFunctionNamesItsParameter) {
  SetText("FUNCTION twice(a)\n  twice = 2 * a\nEND\na = 100\ny = twice(4)\n");
  EqCommands().Run("Solve");
  ASSERT_TRUE(SolutionAvailable());
  const int inside = static_cast<int>(model.Text().Str().find("* a")) + 2;
  model.Text().Select(inside, inside + 1);
  EXPECT_EQ(model.VariableHint().substr(0, 3), "a=4");  // the parameter, not Main's a
  const int outside = static_cast<int>(model.Text().Str().find("a = 100"));
  model.Text().Select(outside, outside + 1);
  EXPECT_EQ(model.VariableHint().substr(0, 5), "a=100");
}

// -------------------------------------------------------------------- Copy

TEST_F(EquationsWindow, CopyRecordsTheMacroLineAndDropsTheTrailingBreak) {
  CollectingMacroRecorder rec;
  InstallMacroRecorder(&rec);
  SetText("abc\ndefg\nh\n");
  model.Text().Select(1, 6);  // "bc\nde"
  model.Copy(0);
  EXPECT_EQ(Clipboard().GetText(), "bc\nde");
  ASSERT_EQ(rec.lines.size(), 1u);
  EXPECT_EQ(rec.lines[0], "COPY Equations L1 C2:L2 C2");
  model.Text().Select(4, 9);  // "defg\n"
  model.Copy(0);
  EXPECT_EQ(Clipboard().GetText(), "defg");
  EXPECT_EQ(rec.lines[1], "COPY Equations L2 C1:L2 C4");
  InstallMacroRecorder(nullptr);
  // Paste replaces the selection, one snapshot before.
  model.Text().Select(0, 3);
  model.RestartUndo();
  model.Paste(0, false);
  EXPECT_EQ(model.Text().Str(), "defg\ndefg\nh\n");
  EXPECT_TRUE(model.CanUndo());
  model.Undo(0);
  EXPECT_EQ(model.Text().Str(), "abc\ndefg\nh\n");
}

TEST_F(EquationsWindow, ProtectedEquationsRefuseEditingCommandsButCopy) {
  SetText("{a} = 1\n");
  model.Text().SetReadOnly(true);
  model.Text().Select(0, 3);
  EXPECT_FALSE(model.CommentBraces());
  model.Cut(0);
  model.Delete(0);
  Clipboard().SetText("zzz");
  model.Paste(0, true);
  model.Highlight([](uint32_t) { return 0xFF0000u; });
  EXPECT_EQ(model.Text().Str(), "{a} = 1\n");
  EXPECT_TRUE(model.Text().Highlights().empty());
  model.Text().Select(0, 3);
  model.Copy(0);
  EXPECT_EQ(Clipboard().GetText(), "{a}");
  model.Text().SetReadOnly(false);
}

// ------------------------------------------------------------------ bookmarks

TEST_F(EquationsWindow, BookmarksInCaptionByteOrder) {
  BookmarkList = {{"beta", 3, -1, false}, {"Zulu", 1, -1, false}, {"alpha", 2, -1, false}};
  SetText("a\nb\nc\n");
  auto p = model.Popup(false);
  ASSERT_EQ(p.bookmarks.size(), 3u);
  EXPECT_EQ(p.bookmarks[0].first, "Zulu");  // capitals first
  EXPECT_EQ(p.bookmarks[1].first, "alpha");
  EXPECT_EQ(p.bookmarks[2].second, 3);
  EXPECT_EQ(model.BookmarkPosition(3), 4);
  EXPECT_FALSE(model.BookmarkPosition(0).has_value());
  EXPECT_FALSE(model.BookmarkPosition(9).has_value());
  BookmarkList.clear();
}

}  // namespace
}  // namespace zor

namespace zor {
namespace {

TEST_F(EquationsWindow, ReplacedRangesThroughTheEditorHostAreOneUndoStepAndKeepHighlightsElsewhere) {
  model.Text().SetText("T = 3\nY = T + 1 {T}\n");
  model.Text().AddHighlight(2, 5, 0xFFFF00);
  EditorHost& host = Editor();
  host.Select(6, 7);
  EXPECT_EQ(host.SelectionStart(), 6);
  EXPECT_EQ(host.SelectionLength(), 1);
  // Given out of order; positions are those of the text before any change.
  host.ReplaceRanges({{10, 1, "T2"}, {0, 1, "T2"}});
  EXPECT_EQ(model.Text().Str(), "T2 = 3\nY = T2 + 1 {T}\n");
  ASSERT_EQ(model.Text().HighlightList().size(), 1u);
  EXPECT_EQ(model.Text().HighlightList()[0].Start, 3);  // moved with the text
  ASSERT_TRUE(model.CanUndo());
  ASSERT_TRUE(model.Undo(0).has_value());
  EXPECT_EQ(model.Text().Str(), "T = 3\nY = T + 1 {T}\n");
}

}  // namespace
}  // namespace zor

namespace zor {
namespace {

// Every way text goes into the window from a command is an edit: the
// document is changed and one Undo takes it back. On protected equations
// each changes nothing at all.
TEST_F(EquationsWindow, EveryInsertionPathIsAnEditAndEachRespectsProtection) {
  const fs::path merged = fs::temp_directory_path() / ("zor_merge_" + std::to_string(getpid()) + ".txt");
  { std::ofstream(merged) << "m = 2\n"; }
  FuncInfoModel info;
  struct Path {
    const char* name;
    std::function<void()> run;
    bool undoStep = true;  // comments take no snapshot of their own
  };
  const std::vector<Path> paths = {
      {"Ctrl+V", [&] { Clipboard().SetText("p = 1\n"); model.Paste(0, false); }},
      {"popup Paste", [&] { Clipboard().SetText("p = 1\n"); model.Paste(0, true); }},
      {"popup Comment", [&] { model.Text().Select(0, 5); model.CommentBraces(); }, false},
      {"Function Information's Paste", [&] { info.Paste("x=abs(Value)"); }},
      {"File > Merge", [&] { ReadDocumentFile(true, merged.string()); }},
      {"a rename through the editor", [&] { Editor().ReplaceRanges({{0, 1, "b"}}); }},
  };
  const std::string before = "a = 1\n";
  for (const bool protectedText : {false, true}) {
    for (const Path& p : paths) {
      SCOPED_TRACE(std::string(p.name) + (protectedText ? ", protected" : ", plain"));
      SetText(before);
      model.RestartUndo();
      model.Text().SetReadOnly(protectedText);
      MarkDocumentSaved();
      p.run();
      model.Text().SetReadOnly(false);
      if (protectedText) {
        EXPECT_EQ(model.Text().Str(), before);
        EXPECT_TRUE(DocumentSaved());
        EXPECT_FALSE(model.CanUndo());
        continue;
      }
      EXPECT_NE(model.Text().Str(), before);
      EXPECT_FALSE(DocumentSaved());
      if (!p.undoStep) continue;
      ASSERT_TRUE(model.CanUndo());
      ASSERT_TRUE(model.Undo(0).has_value());
      EXPECT_EQ(model.Text().Str(), before);
    }
  }
  fs::remove(merged);
}

// The file chosen for "$OPENLOOKUP ?" goes into the text as an edit: the
// document is changed (and protected equations keep their text).
TEST_F(EquationsWindow, ALookupFileChosenDuringTheRunIsAnEdit) {
  const fs::path table = fs::temp_directory_path() / ("zor_lookup_" + std::to_string(getpid()) + ".csv");
  { std::ofstream(table) << "a,b\n1,2\n3,4\n"; }
  ScriptedFileDialogHost files;
  files.answer = [&](const FileDialogRequest&) { return table.string(); };
  InstallFileDialogHost(&files);
  for (const bool protectedText : {false, true}) {
    SCOPED_TRACE(protectedText ? "protected" : "plain");
    const std::string before = "$OPENLOOKUP ?.LKT\nx = 1\n";
    SetText(before);
    model.Text().SetReadOnly(protectedText);
    MarkDocumentSaved();
    EqCommands().Run("Solve");
    EXPECT_EQ(files.last.Title, "Open Lookup File");
    if (protectedText) {
      EXPECT_EQ(model.Text().Str(), before);
    } else {
      EXPECT_EQ(model.Text().Str(), "$OPENLOOKUP '" + table.string() + "'\nx = 1\n");
      EXPECT_FALSE(DocumentSaved());
    }
    model.Text().SetReadOnly(false);
    ClearError();
  }
  InstallFileDialogHost(nullptr);
  fs::remove(table);
}

// The file chosen during the run goes into its line; an error found after
// that (the chosen file's own, or one further on in the text) selects the
// text it is about in the Equations text as it now stands.
TEST_F(EquationsWindow, AnErrorAfterTheRunRewroteALineSelectsTheTextItIsAbout) {
  const fs::path dir = fs::temp_directory_path() / ("zor_rewrite_" + std::to_string(getpid()));
  fs::create_directories(dir);
  const std::string table = (dir / "pump_curve_measured_in_the_lab.csv").string();
  const std::string included = (dir / "constants_for_the_homework.txt").string();
  const std::string missing = (dir / "a_table_that_is_not_there.csv").string();
  { std::ofstream(table) << "1,2\n3,4\n"; }
  { std::ofstream(included) << "c = 3\n"; }
  struct Case {
    std::string text, chosen, rewritten, selected;
  };
  const Case cases[] = {
      {"$OPENLOOKUP ?.LKT\nx = 1\ny = (x + 2\n", table, "$OPENLOOKUP '" + table + "'", "y = (x + 2"},
      {"$INCLUDE gone.txt\nx = 1\ny = (x + 2\n", included, "$INCLUDE " + included, "y = (x + 2"},
      {"x = 1\n$OPENLOOKUP ?.LKT\ny = x\n", missing, "$OPENLOOKUP '" + missing + "'",
       "$OPENLOOKUP '" + missing + "'"},
  };
  ScriptedFileDialogHost files;
  std::string chosen;
  files.answer = [&](const FileDialogRequest&) { return chosen; };
  InstallFileDialogHost(&files);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    chosen = c.chosen;
    SetText(c.text);
    EqCommands().Run("Solve");
    ASSERT_NE(model.Text().Str().find(c.rewritten + "\n"), std::string::npos) << model.Text().Str();
    EXPECT_EQ(Trim(model.Text().SelectedText()), c.selected);

    ClearError();
  }
  // Solved, the directive is coloured as a whole, the name written in too,
  // and the statement after it not at all.
  chosen = table;
  SetText("$OPENLOOKUP ?.CSV\na = 1\n");
  EqCommands().Run("Solve");
  const std::string line = "$OPENLOOKUP '" + table + "'";
  ASSERT_EQ(model.Text().Str().rfind(line + "\n", 0), 0u) << model.Text().Str();
  const int last = static_cast<int>(line.size()) - 1;
  EXPECT_NE(model.Text().ColourAt(0), -1);
  EXPECT_EQ(model.Text().ColourAt(last), model.Text().ColourAt(0));
  EXPECT_EQ(model.Text().ColourAt(last + 2), -1);
  ClearError();
  // A directive of an included file names its file there: the Equations
  // text, though it names the same file in a comment, stays as typed.
  const std::string inc = (dir / "lookups.txt").string();
  { std::ofstream(inc) << "$OPENLOOKUP gone.csv\n"; }
  const std::string text = "$INCLUDE " + inc + "\nx = 1 {gone.csv}\n";
  chosen = table;
  SetText(text);
  EqCommands().Run("Solve");
  EXPECT_EQ(model.Text().Str(), text);
  ClearError();
  InstallFileDialogHost(nullptr);
  fs::remove_all(dir);
}

// A protected file's text merged into plain equations stays protected under
// its own password: Merge is no way round the protection.
TEST_F(EquationsWindow, MergingAProtectedFileProtectsTheEquations) {
  const fs::path merged = fs::temp_directory_path() / ("zor_merge_pw_" + std::to_string(getpid()) + ".txt");
  { std::ofstream(merged) << "m = 2\n{$PW$ pw7}"; }
  SetText("a = 1\n");
  model.Text().Select(6, 6);
  MarkDocumentSaved();
  ASSERT_TRUE(ReadDocumentFile(true, merged.string()));
  EXPECT_EQ(model.Text().Str(), "a = 1\nm = 2\n");
  EXPECT_TRUE(model.Text().ReadOnly());
  EXPECT_EQ(EquationsPassword(), "pw7");
  EXPECT_FALSE(DocumentSaved());
  model.Text().SetReadOnly(false);
  OpenDocument().Password.clear();
  fs::remove(merged);
}

}  // namespace
}  // namespace zor
