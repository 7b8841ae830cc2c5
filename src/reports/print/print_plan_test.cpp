/*
 * Runs the Print dialog's model and the item selection against fake windows and a recording
 * surface. Each FakeWindow notes its Print calls in g_calls with the page and line where they
 * began, and the tests compare that list, the box states and the macro line with what is expected.
 * The usual path is to add windows, Activate a model, adjust boxes or marks, then Run it.
 * Registry, choices, access flags and solution state are shared by the program, so the fixture
 * sets them up and clears them around each test.
 */
#include "reports/print/print_plan.h"

#include <gtest/gtest.h>

#include "core/errors.h"
#include "core/message_ids.h"
#include "core/options.h"
#include "core/prefs.h"
#include "core/print_options.h"
#include "documents/doc_model.h"
#include "equations/solution_state.h"
#include "reports/print/recording_surface.h"

namespace zor {
namespace {

// The position is the one at the start of the call, before the window draws its own lines.
struct PrintCall {
  int window = 0, item = 0, page = 0, line = 0;
  bool justDiagram = false;
};
// Filled across all windows in call order. Tests that print twice clear it in between, so that the
// indexes start at 0 again.
std::vector<PrintCall> g_calls;

// A window with items (captions and marks) that prints `lines` lines per item.
class FakeWindow : public PrintableWindow {
 public:
  FakeWindow(int no, std::vector<std::string> items = {}) : no_(no), captions(std::move(items)) {
    // There must be one mark per caption, since both are indexed by item number; tests that assign
    // marks keep the lengths equal.
    marks.assign(captions.size(), false);
  }
  bool Exists() const override { return exists; }
  bool Visible() const override { return visible; }
  bool HasContent() const override { return content; }
  int ItemCount() const override { return static_cast<int>(captions.size()); }
  std::string ItemCaption(int i) const override { return captions[static_cast<size_t>(i)]; }
  bool ItemMarked(int i) const override { return marks[static_cast<size_t>(i)]; }
  void SetItemMarked(int i, bool on) override { marks[static_cast<size_t>(i)] = on; }
  int CurrentItem() const override { return current; }
  void SetCurrentItem(int i) override { current = i; }
  bool TabsShown() const override { return tabsShown; }
  void Print(LinePrinter& lp, int item, const PrintContext& c) override {
    g_calls.push_back({no_, item, lp.PageNo(), lp.LineNo(), c.justPrintingDiagram});
    for (int i = 0; i < lines; ++i) {
      lp.AdvancePrintLines(1);
      lp.DrawText(kPrintFontNormal, lp.LeftMargin(), lp.Y(), "w" + std::to_string(no_));
    }
  }
  int no_;
  std::vector<std::string> captions;
  std::vector<bool> marks;
  bool exists = true, visible = false, content = true, tabsShown = true;
  // The current item is 0 by default, so Activate marks the first table of a fake table window as
  // soon as it is visible and was never chosen.
  int current = 0, lines = 2;
};

class PrintPlanTest : public ::testing::Test {
 protected:
  void SetUp() override {
    g_calls.clear();
    ClearError();
    ResetPrintChoices();
    FormatInfo() = DefaultFormatInfo();
    DistributableMode = false;
    DistributableAccess() = DistributableAccessRec{};
    // The windows print a solution of the current equations.
    SolveReport solved;
    // Without this the Solution, Arrays and Integral boxes would be disabled in every test.
    solved.available = true;
    RecordSolveReport(solved);
  }
  void TearDown() override {
    ForgetSolution();
    // The fake windows die with the fixture, after this runs, and the registry holds bare pointers
    // to them. The numbers 1 to 13 cover every window that has a box.
    for (int w = 1; w <= 13; ++w) RegisterPrintableWindow(w, nullptr);
    DistributableMode = false;
    DistributableAccess() = DistributableAccessRec{};
    ResetPrintChoices();
    ClearError();
  }
  FakeWindow& Add(int no, std::vector<std::string> items = {}) {
    // Each window has its own allocation, so the references handed out stay valid while the vector
    // grows.
    windows_.push_back(std::make_unique<FakeWindow>(no, std::move(items)));
    RegisterPrintableWindow(no, windows_.back().get());
    return *windows_.back();
  }
  // Checks only the given boxes.
  static void Choose(PrintDialogModel& m, std::initializer_list<int> nos) {
    // Only the states change. A disabled box stays out of the job even when checked, and the item
    // marks remain for the test to set.
    for (PrintBox& b : m.Boxes()) b.state = BoxState::Unchecked;
    for (int no : nos) m.Box(no)->state = BoxState::Checked;
  }
  std::string Run(PrintDialogModel& m, RecordingSurface& s, std::function<bool()> stop = {}) {
    std::string line;
    EXPECT_TRUE(m.Print(s, stop, &line));
    return line;
  }
  std::vector<std::unique_ptr<FakeWindow>> windows_;
};

TEST_F(PrintPlanTest, WindowsPrintInTheFixedOrder) {
  for (int no : {1, 3, 5, 12}) Add(no).visible = true;
  Add(kPrintDiagram, {"Main"}).content = true;
  for (int no : {2, 4, 6, 8, 9, 10}) Add(no, {"one"});
  // Checking a box does not mark items, and an item window without marks prints nothing, so all
  // marks are set by hand.
  for (auto& w : windows_) w->marks.assign(w->captions.size(), true);
  PrintDialogModel m;
  m.Activate();
  for (PrintBox& b : m.Boxes()) {
    EXPECT_TRUE(b.enabled) << b.caption;
    b.state = BoxState::Checked;
  }
  RecordingSurface s;
  const std::string line = Run(m, s);
  std::vector<int> order;
  for (const PrintCall& c : g_calls) order.push_back(c.window);
  // The windows were added in a different order, so this sequence can come only from the model's
  // table.
  EXPECT_EQ(order, (std::vector<int>{7, 1, 5, 2, 8, 3, 4, 6, 9, 12, 10}));
  // The Report is printed but adds no word, which is why nothing stands between PLOT1 and Int.
  EXPECT_EQ(line, "PRINT  Diag Equ For Sol Arr1 Res PAR1 LOOK1 PLOT1 Int");
  EXPECT_FALSE(g_calls[0].justDiagram);
  EXPECT_TRUE(s.closed);
  for (int no : {1, 2, 7, 12}) EXPECT_EQ(PrintChoices().PrintChoice[no], 1);
  EXPECT_EQ(PrintChoices().PrintChoice[11], -1);  // no box
}

// Without a solution of the current equations (a document just opened, its
// variables holding guesses) the Solution box is off, whatever the window holds.
TEST_F(PrintPlanTest, NoSolutionPrintsNoSolution) {
  Add(kPrintSolution, {"Main"});
  // Takes back the solution that SetUp recorded.
  ForgetSolution();
  PrintDialogModel m;
  m.Activate();
  EXPECT_FALSE(m.Box(kPrintSolution)->enabled);
  EXPECT_EQ(m.Box(kPrintSolution)->state, BoxState::Unchecked);
}

TEST_F(PrintPlanTest, TwoSolutionTabsAndPlotTwo) {
  FakeWindow& sol = Add(kPrintSolution, {"Main", "Key Variables", "Proc"});
  FakeWindow& plots = Add(kPrintPlots, {"Plot 1", "", "Cycle"});
  plots.marks = {false, true, false};
  plots.current = 2;
  PrintDialogModel m;
  PrintChoices().PrintChoice[kPrintPlots] = 0;  // chosen before: marks kept
  m.Activate();
  EXPECT_EQ(m.Box(kPrintSolution)->state, BoxState::Grayed);  // first tab and Key Variables marked
  // Marks the first and third tabs in place of those Activate chose, so two tabs print and " Sol"
  // appears twice.
  sol.marks = {true, false, true};
  Choose(m, {kPrintSolution, kPrintPlots});
  // A Grayed box counts as chosen; the marks then limit the output to the second plot, which the
  // macro line numbers from 1.
  m.Box(kPrintPlots)->state = BoxState::Grayed;
  RecordingSurface s;
  EXPECT_EQ(Run(m, s), "PRINT  Sol Sol PLOT2");
  EXPECT_EQ(plots.current, 2);  // the current plot again afterwards
}

TEST_F(PrintPlanTest, DiagramAloneAndWithOthers) {
  Add(kPrintDiagram, {"Main"}).marks = {true};
  Add(kPrintEquations).visible = true;
  PrintDialogModel m;
  m.Activate();
  Choose(m, {kPrintDiagram});
  RecordingSurface s1;
  Run(m, s1);
  ASSERT_EQ(g_calls.size(), 1u);
  EXPECT_TRUE(g_calls[0].justDiagram);
  g_calls.clear();
  // The same model is used again without Activate, so only the choice of boxes differs between the
  // two runs.
  Choose(m, {kPrintDiagram, kPrintEquations});
  RecordingSurface s2;
  Run(m, s2);
  ASSERT_EQ(g_calls.size(), 2u);
  EXPECT_FALSE(g_calls[0].justDiagram);
  // Equations after a Diagram start a page when printing as on screen.
  EXPECT_EQ(g_calls[1].page, 2);
}

TEST_F(PrintPlanTest, PageBreaksAndBlankLinesBetweenWindows) {
  for (int no : {1, 3, 5}) Add(no).visible = true;
  PrintDialogModel m;
  m.Activate();
  RecordingSurface s1;
  Run(m, s1);
  ASSERT_EQ(g_calls.size(), 3u);
  // Without page breaks: one page, one blank line after each window's two lines.
  EXPECT_EQ(g_calls[0].page, 1);
  EXPECT_EQ(g_calls[1].page, 1);
  // Two printed lines and the blank line after them make the distance of three.
  EXPECT_EQ(g_calls[1].line, g_calls[0].line + 3);
  g_calls.clear();
  m.pageBreaks = true;
  RecordingSurface s2;
  Run(m, s2);
  ASSERT_EQ(g_calls.size(), 3u);
  EXPECT_EQ(g_calls[0].page, 1);
  EXPECT_EQ(g_calls[1].page, 2);
  EXPECT_EQ(g_calls[2].page, 3);
  // Page breaks stand only between windows, so the job does not end with an empty fourth page.
  EXPECT_EQ(s2.pages.size(), 3u);
}

TEST_F(PrintPlanTest, TableNeverStartsInTheLastSevenLines) {
  // At 3300 pixels and a 58-pixel line a page has 56 lines: the last table
  // start is line 48. The Equations end on line 50.
  Add(kPrintEquations).lines = 46;
  // Visibility is what checks the Equations box on Activate, as no choice is stored yet.
  windows_.back()->visible = true;
  FakeWindow& par = Add(kPrintParametric, {"Table 1"});
  par.marks = {true};
  PrintDialogModel m;
  m.Activate();
  RecordingSurface s;
  Run(m, s);
  ASSERT_EQ(g_calls.size(), 2u);
  EXPECT_EQ(g_calls[1].window, kPrintParametric);
  EXPECT_EQ(g_calls[1].page, 2);

  // With room left the table follows on the same page.
  g_calls.clear();
  windows_[0]->lines = 30;
  RecordingSurface s2;
  Run(m, s2);
  EXPECT_EQ(g_calls[1].page, 1);
}

TEST_F(PrintPlanTest, AbortBetweenWindowsStopsTheRestAndEndsTheJob) {
  for (int no : {1, 3, 5}) Add(no).visible = true;
  PrintDialogModel m;
  m.Activate();
  RecordingSurface s;
  // Starts with some text to show that an aborted job empties the line rather than leaving it as
  // it was.
  std::string line = "x";
  // The user aborts while the second window prints.
  ASSERT_TRUE(m.Print(s, [&] { return g_calls.size() >= 2; }, &line));
  ASSERT_EQ(g_calls.size(), 2u);  // Equations and Formatted Equations
  // The stop function is asked before each box, printable or not. It sees no calls at Diagram and
  // Equations, one at Formatted Equations and two at Solution, where the loop ends before
  // Residuals is reached.
  EXPECT_TRUE(m.aborted);
  EXPECT_TRUE(s.closed);
  EXPECT_EQ(line, "");
}

TEST_F(PrintPlanTest, PrinterFailurePrintsNothing) {
  Add(kPrintEquations).visible = true;
  PrintDialogModel m;
  m.Activate();
  RecordingSurface s;
  s.failOpen = true;
  // The empty stop function is fine here, since a failed start returns before it would be asked.
  EXPECT_FALSE(m.Print(s, {}));
  EXPECT_TRUE(g_calls.empty());
  EXPECT_EQ(PrintFontNo, 0);
}

TEST_F(PrintPlanTest, ActivationStates) {
  FakeWindow& par = Add(kPrintParametric, {"T1", "T2", "T3"});
  par.visible = true;
  par.current = 1;
  FakeWindow& look = Add(kPrintLookup, {"L1", "L2", "L3"});
  // This window is hidden, so Activate adds no mark of its own and the one of three set here gives
  // the Grayed box.
  look.marks = {false, false, true};
  FakeWindow& integ = Add(kPrintIntegral, {"I"});
  integ.exists = false;
  Add(kPrintEquations);
  FakeWindow& diag = Add(kPrintDiagram, {"Main", "Pump"});
  diag.content = false;
  PrintDialogModel m;
  m.Activate();
  // Never chosen, window visible: the current table is marked.
  EXPECT_TRUE(par.marks[1]);
  EXPECT_EQ(m.Box(kPrintParametric)->state, BoxState::Grayed);
  EXPECT_EQ(m.Box(kPrintLookup)->state, BoxState::Grayed);
  EXPECT_FALSE(m.Box(kPrintIntegral)->enabled);
  EXPECT_FALSE(m.Box(kPrintDiagram)->enabled);
  EXPECT_FALSE(m.Box(kPrintSolution)->enabled);  // no window registered
  EXPECT_TRUE(m.Box(kPrintEquations)->enabled);
  EXPECT_EQ(m.Box(kPrintEquations)->state, BoxState::Unchecked);  // hidden
  // A stored choice outweighs visibility: the window is still hidden, yet its box becomes Checked.
  PrintChoices().PrintChoice[kPrintEquations] = 1;
  m.Activate();
  EXPECT_EQ(m.Box(kPrintEquations)->state, BoxState::Checked);

  // A distributable program's access flags disable their boxes.
  DistributableMode = true;
  DistributableAccess().lookupTables = false;
  DistributableAccess().equationsVisible = false;
  // Activating again rebuilds each box from the start, so boxes enabled a moment ago are switched
  // off by the flags.
  m.Activate();
  EXPECT_FALSE(m.Box(kPrintLookup)->enabled);
  EXPECT_FALSE(m.Box(kPrintEquations)->enabled);
  // No access flag applies to the Parametric tables.
  EXPECT_TRUE(m.Box(kPrintParametric)->enabled);
}

// The Arrays and Integral tables are made by a solve: the dialog offers them
// only while a solution of the current equations stands; the user's own
// tables stay offered.
TEST_F(PrintPlanTest, SolvedTablesAreOfferedOnlyWithASolution) {
  Add(kPrintArrays, {"Main"});
  Add(kPrintIntegral, {"Main"});
  Add(kPrintParametric, {"T1"});
  for (const bool solved : {true, false}) {
    SCOPED_TRACE(solved);
    SolveReport r;
    r.available = solved;
    RecordSolveReport(r);
    // A new model for each pass, so no box state is carried over from the solved case to the
    // unsolved one.
    PrintDialogModel m;
    m.Activate();
    EXPECT_EQ(m.Box(kPrintArrays)->enabled, solved);
    EXPECT_EQ(m.Box(kPrintIntegral)->enabled, solved);
    EXPECT_TRUE(m.Box(kPrintParametric)->enabled);
  }
}

TEST_F(PrintPlanTest, ClicksAndUnselectAll) {
  FakeWindow& par = Add(kPrintParametric, {"T1"});
  FakeWindow& plots = Add(kPrintPlots, {"a", "b"});
  Add(kPrintEquations);
  PrintDialogModel m;
  m.Activate();
  EXPECT_EQ(m.Box(kPrintPlots)->state, BoxState::Checked);  // never chosen: every plot
  // One table: the click toggles its mark.
  EXPECT_FALSE(m.Click(kPrintParametric));
  EXPECT_TRUE(par.marks[0]);
  EXPECT_EQ(m.Box(kPrintParametric)->state, BoxState::Checked);
  // Two plots: the selection dialog decides.
  EXPECT_TRUE(m.Click(kPrintPlots));
  // A window without items has only its box to toggle, so no selection dialog is asked for.
  EXPECT_FALSE(m.Click(kPrintEquations));
  EXPECT_EQ(m.Box(kPrintEquations)->state, BoxState::Checked);
  m.lineNumbers = true;
  m.UnselectAll();
  for (PrintBox& b : m.Boxes()) EXPECT_EQ(b.state, BoxState::Unchecked);
  // The single table's mark goes together with its box; otherwise the next click would turn the
  // mark off instead of on.
  EXPECT_FALSE(par.marks[0]);
  EXPECT_EQ(plots.marks, (std::vector<bool>{false, false}));
  // Unselecting concerns the windows only; the print options stay as the user set them.
  EXPECT_TRUE(m.lineNumbers);
}

TEST_F(PrintPlanTest, BadPageRangeIsReported) {
  PrintDialogModel m;
  // Needed for the range to be looked at, as all pages is the default. Activate is not called,
  // because it would replace both values with the stored ones.
  m.allPages = false;
  m.pageRange = "1a";
  EXPECT_FALSE(m.CheckPageRange());
  EXPECT_EQ(ErrorState, kMsgIllegalCharacter);
}

TEST_F(PrintPlanTest, Selection) {
  FakeWindow& par = Add(kPrintParametric, {"T1", "T2", "T3"});
  {
    PrintSelectModel s(kPrintParametric);
    EXPECT_EQ(s.Caption(), "Select Parametric Tables to print");
    s.SetChecked(1, true);
    EXPECT_EQ(s.Accept(), BoxState::Grayed);
    EXPECT_EQ(par.marks, (std::vector<bool>{false, true, false}));
  }
  // These models are temporary, but the marks they write stay in the window: the second one starts
  // with all three checked and clears them.
  EXPECT_EQ(PrintSelectModel(kPrintParametric).All(), BoxState::Checked);
  EXPECT_EQ(PrintSelectModel(kPrintParametric).None(), BoxState::Unchecked);
  {
    par.marks = {true, false, false};
    PrintSelectModel s(kPrintParametric);
    // Toggling changes only the model's checks. Cancel answers from the marks held at
    // construction, one of three, so the box is Grayed although all three were checked.
    s.Toggle(1);
    s.Toggle(2);
    EXPECT_EQ(s.Cancel(), BoxState::Grayed);
    EXPECT_EQ(par.marks, (std::vector<bool>{true, false, false}));
  }
  Add(kPrintPlots, {"Cycle", "Pump", ""});
  EXPECT_EQ(PrintSelectModel(kPrintPlots).Items(), (std::vector<std::string>{"Cycle", "Pump", "Plot 3"}));
  // The empty caption of item 0 is not used, as the main window is listed under a fixed name.
  Add(kPrintDiagram, {"", "Turbine"});
  EXPECT_EQ(PrintSelectModel(kPrintDiagram).Items(),
            (std::vector<std::string>{"Main Diagram Window", "Turbine"}));
  RegisterPrintableWindow(kPrintDiagram, nullptr);
  EXPECT_EQ(PrintSelectModel(kPrintDiagram).Items(), (std::vector<std::string>{"Main Diagram Window"}));
  EXPECT_EQ(PrintSelectModel(kPrintLookup).HelpContext(), 174);
}

TEST_F(PrintPlanTest, JobTitleOfTheDocument) {
  // The fixture does not reset the open document, so this test saves the file name and puts it
  // back at the end.
  const std::string hold = OpenDocument().FileName;
  OpenDocument().FileName.clear();
  EXPECT_EQ(PrintJobTitle(), "(Untitled)");
  OpenDocument().FileName = "/home/me/cycle.zor";
  EXPECT_EQ(PrintJobTitle(), "/home/me/cycle.zor");
  // This path has 9 + 70 + 10 = 89 characters, over the limit of 72, so only the name after the
  // last slash remains.
  OpenDocument().FileName = "/home/me/" + std::string(70, 'd') + "/cycle.zor";
  EXPECT_EQ(PrintJobTitle(), "cycle.zor");
  OpenDocument().FileName = hold;
}

}  // namespace
}  // namespace zor
