// The formatted page on the recording canvas: the order of the page, rows and
// same-line placement, comments, bookmarks, the visibility test, selection and
// dragging, layout failures and printed pages with page breaks.
#include "windows/equations/formatted_page.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>

#include "core/errors.h"
#include "core/options.h"
#include "equations/compile_state.h"
#include "equations/directives.h"
#include "equations/dispatch.h"
#include "equations/routines.h"
#include "solver/text_test_fixture.h"

namespace zor {
namespace {

using typeset::Rect;

class FormattedPageTest : public testing_support::EquationTextTest {
 protected:
  void SetUp() override {
    EquationTextTest::SetUp();
    FormatInfo().ShowSubscripts = true;
    BookmarkList.clear();
    page.Display = FormattedDisplayOptions{};
  }
  void TearDown() override {
    BookmarkList.clear();
    EquationTextTest::TearDown();
  }
  // One screen pass over the whole page.
  void Paint(PagePass pass = {}, Rect display = {0, 0, 2000, 32000}) {
    canvas.rec.calls.clear();
    page.DrawFormatEqns(canvas, pass, display);
  }
  static Rect EqnRect(const EquationRec& e) {
    return {e.FormatEqnRect[0], e.FormatEqnRect[1], e.FormatEqnRect[2], e.FormatEqnRect[3]};
  }
  EquationRec& Main(int i) { return *MainBlock().Equations[static_cast<size_t>(i)]; }
  // The text calls whose text is exactly t.
  std::vector<std::string> TextCalls(const std::string& t) const {
    std::vector<std::string> out;
    for (const std::string& c : canvas.rec.calls)
      if (c.rfind("text ", 0) == 0 && c.size() > t.size() + 2 && c.compare(c.size() - t.size() - 2, t.size() + 2, "'" + t + "'") == 0)
        out.push_back(c);
    return out;
  }
  static int Field(const std::string& call, int n) {
    size_t p = 0;
    for (int i = 0; i < n; ++i) p = call.find(' ', p) + 1;
    return std::stoi(call.substr(p));
  }
  FormattedPageModel page;
  RecordingPageCanvas canvas;
};

TEST_F(FormattedPageTest, EquationsOfOneLineStandSideBySideWithBottomsAligned) {
  ASSERT_EQ(Compile("b = c/(2*d); a = 1\nc = 3\nd = 4\n"), 0);
  Paint();
  ASSERT_EQ(MainBlock().NEqns(), 4);
  const Rect b = EqnRect(Main(0)), a = EqnRect(Main(1)), c = EqnRect(Main(2));
  EXPECT_EQ(a.Left - b.Right, 10);
  EXPECT_EQ(a.Bottom, b.Bottom);
  EXPECT_GT(b.Bottom - b.Top, a.Bottom - a.Top);  // the fraction is taller
  EXPECT_EQ(b.Left, page.StartX());
  // The next line starts a row below both, at the left.
  EXPECT_EQ(c.Left, page.StartX());
  EXPECT_GT(c.Top, b.Bottom);
  ASSERT_EQ(page.Records().size(), 4u);
  EXPECT_EQ(page.Records()[1].theEqn, &Main(1));
  EXPECT_EQ(ErrorState, 0);
}

// A DUPLICATE loop is one line; its hidden copies take no room.
TEST_F(FormattedPageTest, LoopShowsOnceAndTheNextLineFollowsAsAfterAnyEquation) {
  ASSERT_EQ(Compile("c = 3\nDUPLICATE k=1,3\nz[k] = k*c\nEND\na = 1\n"), 0);
  Paint();
  ASSERT_EQ(MainBlock().NEqns(), 5);
  ASSERT_EQ(page.Records().size(), 3u);
  EXPECT_EQ(page.Records()[1].theEqn, &Main(1));
  EXPECT_EQ(TextCalls("for").size(), 1u);
  const Rect c = EqnRect(Main(0)), z = EqnRect(Main(1)), a = EqnRect(Main(4));
  EXPECT_EQ(a.Top - z.Bottom, z.Top - c.Bottom);
  EXPECT_EQ(ErrorState, 0);
}

TEST_F(FormattedPageTest, CommentsBesideAnEquationAndOnTheirOwnLine) {
  ASSERT_EQ(Compile("x = 1  \"beside x\"\n\"own line\"\ny = 2*x\n"), 0);
  Paint();
  ASSERT_GE(CommentList.size(), 2u);
  const CommentInfoRec& beside = CommentList[0];
  const CommentInfoRec& own = CommentList[1];
  const Rect x = EqnRect(Main(0)), y = EqnRect(Main(1));
  // Right of the equation, vertically centred on it.
  EXPECT_EQ(beside.Box[0], x.Right + 10);
  const int mid = (x.Top + x.Bottom) / 2;
  const std::vector<std::string> t = TextCalls("beside ");
  ASSERT_EQ(t.size(), 1u);
  const int textMid = Field(t[0], 2) + (Field(t[0], 3) + 2) / 2;
  EXPECT_LE(std::abs(textMid - mid), 4) << t[0];
  // A comment on its own line starts a row at StartX, two line steps above
  // the next equation.
  EXPECT_EQ(own.Box[0], page.StartX());
  EXPECT_GT(own.Box[1], x.Bottom);
  EXPECT_EQ(y.Top, own.Box[1] + 2 * page.LineUnit());
  // Switched off: nothing drawn and no box touched.
  for (CommentInfoRec& c : CommentList) c.Box[0] = c.Box[1] = c.Box[2] = c.Box[3] = -7;
  page.Display.ShowComments = false;
  Paint();
  EXPECT_EQ(canvas.rec.Texts().find("own"), std::string::npos);
  for (const CommentInfoRec& c : CommentList) EXPECT_EQ(c.Box[0], -7);
}

TEST_F(FormattedPageTest, UnitsInBracketsOfAComment) {
  EXPECT_EQ(RaiseBracketedUnits("area [m2] rate [s-1] [kJ/kg-K] T2 [m3/s]"),
            "area [m^2] rate [s^-1] [kJ/kg-K] T2 [m^3/s]");
  ASSERT_EQ(Compile("v = 1 \"volume [m3]\"\nw = 2\n"), 0);
  Paint();
  // The 3 is raised and smaller than the text before it.
  const std::vector<std::string> m = TextCalls("[m"), three = TextCalls("3");
  ASSERT_EQ(m.size(), 1u);
  ASSERT_EQ(three.size(), 1u);
  EXPECT_LT(Field(three[0], 2), Field(m[0], 2));
  EXPECT_LT(Field(three[0], 3), Field(m[0], 3));
  // With units of variables shown a comment that begins with its units in
  // brackets shows the rest only.
  ASSERT_EQ(Compile("v = 1 \"[m3] volume\"\nw = 2\n"), 0);
  page.Display.ShowVariableUnits = true;
  Paint();
  EXPECT_NE(canvas.rec.Texts().find("volume"), std::string::npos);
  EXPECT_EQ(canvas.rec.Texts().find("["), std::string::npos);
  EXPECT_EQ(TextCalls("3").size(), 0u);
}

TEST_F(FormattedPageTest, MouseTogglesDragsAndClears) {
  ASSERT_EQ(Compile("x = 1 \"note\"\ny = 2*x\n"), 0);
  Paint();
  ASSERT_EQ(page.Records().size(), 2u);
  const FormatRec r0 = page.Records()[0];
  const PagePoint in{(r0.theBox.Left + r0.theBox.Right) / 2, (r0.theBox.Top + r0.theBox.Bottom) / 2};
  // Within one unit: a click that toggles the mark.
  page.MouseDown(in);
  page.MouseUp({in.x + 1, in.y - 1});
  EXPECT_TRUE(Main(0).FormatEqnSelected);
  EXPECT_EQ(Main(0).OffsetX, 0);
  // Two units: a move that keeps the mark.
  page.MouseDown(in);
  page.MouseMove({in.x + 2, in.y});
  EXPECT_EQ(page.DragOutline().Left, r0.theBox.Left + 2);
  page.MouseUp({in.x + 2, in.y});
  EXPECT_EQ(Main(0).OffsetX, 2);
  EXPECT_TRUE(Main(0).FormatEqnSelected);
  EXPECT_TRUE(page.IsSelected(true));
  // The moved box is hit where it is now; the mark is drawn there.
  Paint();
  bool inverted = false;
  for (const std::string& c : canvas.rec.calls) inverted = inverted || c.rfind("invert " + std::to_string(r0.theBox.Left + 2), 0) == 0;
  EXPECT_TRUE(inverted);
  // A comment clicked in place toggles; dragged vertically it moves.
  const CommentInfoRec& note = CommentList[0];
  const PagePoint onNote{note.Box[0] + 2, note.Box[1] + 2};
  page.MouseDown(onNote);
  page.MouseUp(onNote);
  EXPECT_TRUE(CommentList[0].FormatSelected);
  page.MouseDown(onNote);
  page.MouseUp({onNote.x, onNote.y + 6});
  EXPECT_EQ(CommentList[0].OffsetY, 6);
  EXPECT_TRUE(CommentList[0].FormatSelected);
  // Empty page: every mark goes.
  page.MouseDown({1500, 3});
  page.MouseUp({1500, 3});
  EXPECT_FALSE(Main(0).FormatEqnSelected);
  EXPECT_FALSE(CommentList[0].FormatSelected);
  EXPECT_FALSE(page.IsSelected(false));
}

TEST_F(FormattedPageTest, SelectAllMarksEquationsAndHeadersButNoComment) {
  ASSERT_EQ(Compile("FUNCTION f(a)\n  f := 2*a\nEND\nMODULE M(p : q)\n  q = p + 1\nEND\n"
                    "x = f(2) \"c\"\nCALL M(1 : z)\n"),
            0)
      << alerts.last_text;
  page.DoSelectAll = true;
  Paint();
  page.DoSelectAll = false;
  page.MarkAllSelected();
  int headers = 0;
  for (const FormatRec& r : page.Records()) {
    headers += r.theEqn == nullptr;
    if (r.theEqn != nullptr) {
      EXPECT_TRUE(r.theEqn->FormatEqnSelected);
    }
  }
  EXPECT_EQ(headers, 4);  // function and module, each with its END line
  ASSERT_GE(RoutineCount(), 1);
  EXPECT_TRUE(Routine(1)->FormatHeaderSelected && Routine(1)->FormatFooterSelected);
  for (const CommentInfoRec& c : CommentList) EXPECT_FALSE(c.FormatSelected);
  EXPECT_TRUE(page.IsSelected(true));
}

TEST_F(FormattedPageTest, BookmarksTakeThePlaceOfThePreviousObject) {
  ASSERT_EQ(Compile("x = 1\ny = 2*x\nz = 3\n"), 0);
  BookmarkList.push_back({"second", 2, -1, false});
  Paint();
  ASSERT_EQ(page.Records().size(), 3u);
  EXPECT_EQ(page.BookmarkPosition(2), page.Records()[0].theBox.Top);
  EXPECT_EQ(page.Records()[1].BookMark, 0);
  // The caret in the third equation's text scrolls to its top.
  EXPECT_EQ(page.PositionForCaret(Main(2).SelBeg), Main(2).FormatEqnRect[1]);
  EXPECT_EQ(page.PositionForCaret(-1), 0);
}

TEST_F(FormattedPageTest, OnlyVisibleEquationsAreLaidOutAgainUnlessCtrlIsHeld) {
  std::string text;
  for (int i = 1; i <= 30; ++i) text += "v_" + std::to_string(i) + " = " + std::to_string(i) + "\n";
  ASSERT_EQ(Compile(text), 0);
  Paint();
  ASSERT_EQ(page.Records().size(), 30u);
  const int height = page.PrintPosition();
  const Rect last = EqnRect(Main(29));
  // A later paint of the top only: the rest keeps its place, without records.
  Paint({}, {0, 0, 600, 60});
  EXPECT_LT(page.Records().size(), 10u);
  EXPECT_EQ(page.PrintPosition(), height);
  EXPECT_EQ(EqnRect(Main(29)), last);
  PagePass ctrl;
  ctrl.ctrlHeld = true;
  Paint(ctrl, {0, 0, 600, 60});
  EXPECT_EQ(page.Records().size(), 30u);
}

TEST_F(FormattedPageTest, ALayoutFailureIsReportedOnceWithTheEquationSelected) {
  ASSERT_EQ(Compile("x = 1\ny = 2*x\n"), 0);
  MainBlock().Equations[1]->PolArray = {-3};
  Paint();
  ASSERT_TRUE(page.LayoutFailed());
  EXPECT_EQ(ErrorState, 0);
  page.ReportLayoutFailure();
  EXPECT_FALSE(page.LayoutFailed());
  EXPECT_FALSE(alerts.last_text.empty());
  EXPECT_EQ(editor.SelStart(), Main(1).SelBeg - 1);
  EXPECT_EQ(ErrorState, 0);
}

TEST_F(FormattedPageTest, SingleEquationViewShowsOneEquationAndRestoresTheOptions) {
  ASSERT_EQ(Compile("x = 1 \"a note\"\ny = 2*x\nz = y\n"), 0);
  page.Display.ShowVariableUnits = false;
  page.BeginSingleEquationView(Main(1), 0, 0);
  Paint();
  ASSERT_EQ(page.Records().size(), 1u);
  EXPECT_EQ(page.Records()[0].theEqn, &Main(1));
  EXPECT_TRUE(TextCalls("a note").empty());
  EXPECT_TRUE(page.EndSingleEquationView());
  EXPECT_TRUE(page.Display.ShowComments);
  EXPECT_FALSE(page.Display.ShowVariableUnits);
  EXPECT_FALSE(page.EndSingleEquationView());
}

TEST_F(FormattedPageTest, CopyTakesSelectedHeadersAndEquationsInPageOrder) {
  ASSERT_EQ(Compile("FUNCTION f(a) \"doubles\"\n  f := 2*a\nEND\nMODULE M(p : q)\n  q = p + 1\nEND\n"
                    "x = f(2)\nCALL M(1 : z)\n"),
            0)
      << alerts.last_text;
  page.DoSelectAll = true;
  Paint();
  page.DoSelectAll = false;
  page.MarkAllSelected();
  Main(0).FormatEqnSelected = false;
  const std::vector<FormattedPageModel::CopyPiece> pieces = page.TakeSelectedPieces();
  std::vector<std::string> texts;
  for (const auto& p : pieces)
    if (p.eqn == nullptr) texts.push_back(p.text);
  ASSERT_EQ(texts.size(), 4u);
  EXPECT_EQ(texts[0], "FUNCTION f(a)");
  EXPECT_EQ(texts[1], "End f");
  EXPECT_EQ(texts[2], "MODULE M(p : q)");
  EXPECT_EQ(texts[3], "end M");
  EXPECT_FALSE(page.IsSelected(true));  // taken marks are cleared
  // One equation alone: laid out from the top, drawn where asked.
  canvas.rec.calls.clear();
  const Rect box = page.DrawEquationAlone(canvas, Main(0), 0, 0, 5, 5);
  EXPECT_EQ(box.Top, 0);
  EXPECT_GT(box.Right - box.Left, 0);
  ASSERT_FALSE(TextCalls("x").empty());
  EXPECT_EQ(Field(TextCalls("x")[0], 1), 5);
}

// Header lines list inputs and outputs; an array parameter shows its range once.
TEST_F(FormattedPageTest, ProcedureHeaderListsInputsAndOutputs) {
  ASSERT_EQ(Compile("PROCEDURE p(x[1..3], k : s)\n  s := x[1] + x[2] + x[3] + k\nEND\n"
                    "y[1..3] = [1, 2, 3]\nCALL p(y[1..3], 4 : t)\n"),
            0)
      << alerts.last_text;
  Paint();
  const std::string texts = canvas.rec.Texts();
  const size_t head = texts.find("Procedure");
  ASSERT_NE(head, std::string::npos) << texts;
  const std::string line = texts.substr(head, texts.find("End", head) - head);
  EXPECT_NE(line.find("|x|1..3|"), std::string::npos) << line;  // x with the range as subscript
  EXPECT_NE(line.find(" : "), std::string::npos) << line;
  EXPECT_LT(line.find("k"), line.find(" : "));
  EXPECT_GT(line.rfind("s"), line.find(" : "));
}

// A CALL with two outputs shows at its last output, on a row of its own below
// the equation above it, or beside an equation that shares its line.
TEST_F(FormattedPageTest, ACallWithTwoOutputsTakesItsOwnRow) {
  ASSERT_EQ(Compile("PROCEDURE p(a : u, v)\n  u := a\n  v := 2*a\nEND\n"
                    "x = 1\nCALL p(x : u, v)\nz = 3;  CALL p(z : s, t)\n"),
            0)
      << alerts.last_text;
  Paint();
  ASSERT_EQ(MainBlock().NEqns(), 6);
  const Rect x = EqnRect(Main(0)), call = EqnRect(Main(2)), z = EqnRect(Main(3)), beside = EqnRect(Main(5));
  EXPECT_EQ(Main(1).FormatEqnRect[3], 0);  // the first output shows nothing
  EXPECT_GT(call.Top, x.Bottom);
  EXPECT_EQ(call.Left, page.StartX());
  EXPECT_GT(z.Top, call.Bottom);
  EXPECT_EQ(beside.Left - z.Right, 10);
  EXPECT_EQ(beside.Bottom, z.Bottom);
  EXPECT_EQ(TextCalls("Call  ").size(), 2u) << canvas.rec.Texts();
}

TEST_F(FormattedPageTest, IncludeLinesRoutinesAndTheIfListWithoutMainEquations) {
  ASSERT_EQ(Compile("FUNCTION g(u)\n  g := u^2\nEND\n$IF MinMax\nw = 2\n$ENDIF\n"), 0) << alerts.last_text;
  ASSERT_EQ(MainBlock().NEqns(), 0);
  IncludeList.push_back({"$Include pumps.lib", 0});
  Paint();
  IncludeList.clear();
  const std::string texts = canvas.rec.Texts();
  // The $Include line first, in green; the function; then the $IF list in silver.
  EXPECT_EQ(texts.rfind("$Include pumps.lib", 0), 0u) << texts;
  EXPECT_EQ(canvas.rec.calls.front(), "color 008000");
  EXPECT_NE(texts.find("Function"), std::string::npos);
  const size_t head = texts.find("Uncompiled equations within $IF conditional statements");
  ASSERT_NE(head, std::string::npos);
  EXPECT_NE(texts.find("w = 2", head), std::string::npos);
  EXPECT_NE(std::find(canvas.rec.calls.begin(), canvas.rec.calls.end(), "color C0C0C0"), canvas.rec.calls.end());
  int headers = 0;
  for (const FormatRec& r : page.Records()) headers += r.theEqn == nullptr;
  EXPECT_EQ(headers, 2);
}

// Page breaks of a printed page: every page begins at 40.
struct CountingBreaks : PageBreaks {
  int pages = 1;
  int NewPage() override {
    ++pages;
    return 40;
  }
};

TEST_F(FormattedPageTest, PrintedPagesBreakRowsAndCutLongEquations) {
  std::string text = "a = 1; b = c + d + e + f + g\n";
  for (int i = 1; i <= 40; ++i) text += "v_" + std::to_string(i) + " = " + std::to_string(i) + "/(1+a)\n";
  text += "w = c + d + e + f + g + h + k + m + n + p + q + r + s + t + u + a_1 + a_2 + a_3 + a_4\n";
  text += "c=1;d=2;e=3;f=4;g=5;h=1;k=1;m=1;n=1;p=1;q=1;r=1;s=1;t=1;u=1;a_1=1;a_2=1;a_3=1;a_4=1\n";
  ASSERT_EQ(Compile(text), 0) << alerts.last_text;
  CountingBreaks breaks;
  PagePass print;
  print.printing = true;
  print.breaks = &breaks;
  print.leftMargin = 30;
  print.rightMargin = 30;
  print.pageWidth = 150;
  print.pageBottom = 400;
  print.startY = 40;
  Paint(print, {});
  EXPECT_GE(breaks.pages, 3);
  // Rows of one page never overlap; every row lies within the page.
  const auto& recs = page.Records();
  for (size_t i = 1; i < recs.size(); ++i) {
    const Rect& a = recs[i - 1].theBox;
    const Rect& b = recs[i].theBox;
    EXPECT_LE(b.Bottom, print.pageBottom + 2);
    if (b.Top > a.Top) {
      EXPECT_GE(b.Top, a.Bottom - 2) << i;
    }
  }
  // The second equation of the first line does not fit beside the first: it
  // starts the next row at the left margin.
  EXPECT_EQ(recs[1].theBox.Left + 3, print.leftMargin);
  EXPECT_GT(recs[1].theBox.Top, recs[0].theBox.Bottom - 2);
  // The long equation is cut before an operator and goes on lower down.
  const auto& calls = canvas.rec.calls;
  auto w = std::find_if(calls.begin(), calls.end(), [](const std::string& c) {
    return c.rfind("text ", 0) == 0 && c.ends_with("'w'");
  });
  ASSERT_NE(w, calls.end());
  auto cont = std::find_if(w, calls.end(), [&](const std::string& c) {
    return c.rfind("text ", 0) == 0 && Field(c, 1) == print.leftMargin * 4 / 3;
  });
  ASSERT_NE(cont, calls.end());
  EXPECT_TRUE(cont->ends_with("' + '")) << *cont;
  EXPECT_NE(Field(*cont, 2), Field(*w, 2));
}

}  // namespace
}  // namespace zor
