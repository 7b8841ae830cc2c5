/*
 * Drives the Solution window's model without a window: each test fills the shared blocks with
 * variables, lets Activate rebuild the tabs and key list, and lays out the selected tab. The
 * display list is turned back into text and searched for the expected lines, colours and
 * positions. The order matters, because Layout also writes the drawn rectangles and note boxes
 * that clicks, format targets and drags are tested against. The model, the blocks and the settings
 * are shared by the whole program, so the fixture resets the window state before and after each
 * test. The last tests cover the ways out: clipboard text, saved file, batch file and print.
 */
#include "windows/solution/solution_window.h"

#include <gtest/gtest.h>

#include <unistd.h>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "core/macro_recorder.h"
#include "core/host.h"
#include "core/paths.h"
#include "documents/doc_reset.h"
#include "equations/compile_state.h"
#include "equations/solution_state.h"
#include "tables/table_model.h"
#include "tables/table_view.h"
#include "windows/solution/solution_fixture.h"

namespace zor {
namespace {

using namespace solution_fixture;

// Base of all the suites here. Its member initializers reset the shared state before a test body
// runs, and TearDown resets it again, so a test can count on variable numbers that start at 1.
class SolutionLayout : public ::testing::Test {
 protected:
  // The reset comes before the block is fetched, so the reference names the block that the test
  // then fills. Static, because it runs while the fixture's own members are still being
  // initialised.
  static BlockRec& FreshMain() {
    FreshWindowState();
    return MainBlock();
  }
  void TearDown() override { FreshWindowState(); }
  // Lays out whichever tab is selected now. Each call replaces the results of the previous one
  // (column count, note boxes, drawn rectangles), so a test must call it again after a change
  // before it reads them or clicks.
  DisplayList Page(int width = 80, PageTarget target = PageTarget::Screen) {
    PageOptions o;
    o.measure = &m;
    o.widthColumns = width;
    o.target = target;
    return SolutionModel().Layout(o);
  }
  std::string Text(const DisplayList& dl) { return PageText(dl, m); }
  // Eight pixels for each character keeps the column arithmetic checkable by hand: 13 characters
  // are 104 pixels.
  FixedPitchMeasure m{8, 14};
  BlockRec& main = FreshMain();
};

// Each missing variable is left out for its own reason: b by Show 0, c by a Show ending in 0, d by
// InUse, and e[1] because array elements go to the Arrays table. That leaves a as the one listed
// line.
TEST_F(SolutionLayout, ListsOnlyShownVariablesAndNotesArrayElementsLeftForTheArraysTable) {
  AddVar(main, "a", 1, "m");
  main.Var(AddVar(main, "b", 2)).Show = 0;
  main.Var(AddVar(main, "c", 3)).Show = 120;  // colours set, hilite kind 0: hidden
  main.Var(AddVar(main, "d", 4)).InUse = -9;
  const int e1 = AddVar(main, "e[1]", 5);
  main.UseArrayTable = true;
  SolutionModel().Activate();
  std::string page = Text(Page());
  EXPECT_NE(page.find("a = 1.000 [m]"), std::string::npos) << page;
  // The element is looked for as "e1" because the page text has no brackets around an index; a
  // search for "e[1]" would find nothing even if the element were listed.
  for (const char* hidden : {"b =", "c =", "d =", "e1"}) EXPECT_EQ(page.find(hidden), std::string::npos) << hidden;
  EXPECT_NE(page.find("Click on this line to see the array variables in the Arrays Table window"),
            std::string::npos);
  EXPECT_FALSE(SolutionModel().ArraysBox().Empty());

  // An array element that is a key variable is listed on the Key Variables tab.
  main.Var(e1).KeyVarNo = 1;
  // Setting KeyVarNo alone does not change the tabs; the Key Variables tab appears when Activate
  // rebuilds them.
  SolutionModel().Activate();
  ASSERT_EQ(SolutionModel().Tabs().back().caption, "Key Variables");
  // SelectTab takes a position in the strip, not an object number such as 991.
  SolutionModel().SelectTab(static_cast<int>(SolutionModel().Tabs().size()) - 1);
  page = Text(Page());
  EXPECT_NE(page.find("e1 = 5.000"), std::string::npos) << page;  // e[1] with its index lowered
}

TEST_F(SolutionLayout, ColumnsFollowTheWidestItemAndNeverExceedTheVariables) {
  // "x = 1.000 [-]" is 13 characters: (104 + 20) div 8 = 15 columns each.
  AddVar(main, "x", 1, "-");
  AddVar(main, "y", 2, "-");
  AddVar(main, "z", 3, "-");
  SolutionModel().Activate();
  struct Case {
    int width, columns;
  } cases[] = {{80, 3}, {45, 3}, {44, 2}, {30, 2}, {29, 1}, {10, 1}, {0, 1}};
  // Width div 15, held between 1 and the three variables: 80 gives 5, cut to 3; 45 gives 3; 44 and
  // 30 give 2; 29 gives 1; 10 and 0 give 0, raised to 1.
  for (const Case& c : cases) {
    Page(c.width);
    EXPECT_EQ(SolutionModel().LastColumnCount(), c.columns) << "width " << c.width;
  }
  // Too narrow for one column: one column of pitch 1, one variable a line.
  const auto lines = PageLines(Page(10), m);
  int listed = 0;
  // A calculation time line also contains " = ", so lines with "time" are kept out of the count.
  for (const auto& [line, text] : lines) listed += text.find(" = ") != std::string::npos && text.find("time") == std::string::npos;
  EXPECT_EQ(listed, 3);
  // With alternative units on the widest item: (width + 10) div unit.
  main.Var(1).AltUnits = "-";
  main.Var(1).Units = "m";
  main.Var(1).AltUnits = "cm";
  // "x = 1.000 [m]  (1.000 [cm])" is 27 characters: (216 + 10) div 8 = 28.
  Page(56);
  // At 28 columns each, 56 holds exactly two and 55 just one. The gap is 10 pixels here: with the
  // 20 of the plain case the unit would be 236 div 8 = 29, and 56 would hold one.
  EXPECT_EQ(SolutionModel().LastColumnCount(), 2);
  Page(55);
  EXPECT_EQ(SolutionModel().LastColumnCount(), 1);
}

TEST_F(SolutionLayout, UnitsValuesAndComplexNumbers) {
  AddVar(main, "x", 1, "-");
  AddVar(main, "n", 3, "", DecForm{3, 4});
  AddVar(main, "L", 2, "m");
  main.Var(3).AltUnits = "cm";
  SolutionModel().Activate();
  // A width of 10 forces a single column, so each variable has a line to itself and the line end
  // in the searched text proves that nothing follows the value.
  const auto lines = PageLines(Page(10), m);
  std::string page;
  for (const auto& [l, t] : lines) page += t + "\n";
  EXPECT_NE(page.find("x = 1.000 [-]\n"), std::string::npos) << page;
  EXPECT_NE(page.find("n = 3\n"), std::string::npos) << page;
  EXPECT_NE(page.find("L = 2.000 [m] {200.000 [cm]}"), std::string::npos) << page;

  VariableRec re, im;
  re.DisplayF = im.DisplayF = DecForm{3, 4};
  re.Value = 0;
  im.Value = 2;
  im.EType = RealImagType::imagPart;
  // The imaginary unit is the letter the options choose (j by default).
  EXPECT_EQ(ComplexValueText(re, &im, 0), " 2 j");
  re.Value = 3;
  EXPECT_EQ(ComplexValueText(re, &im, 0), "3 + 2 j");
  im.Value = -2;
  // A negative imaginary part gives its sign to the operator: 3 and -2 become "3 - 2 j", not "3 +
  // -2 j".
  EXPECT_EQ(ComplexValueText(re, &im, 0), "3 - 2 j");
  re.Value = 0;
  im.Value = 2;
  // Style 1 is polar in degrees: 0 + 2 j has magnitude 2 and points straight up, so the angle is
  // 90.
  EXPECT_EQ(ComplexValueText(re, &im, 1), "2<90\u00B0");

  // On the page the pair shows on one line, the polar angle sign as ∠.
  ResetBlocks();
  // The blocks have just been reset, so the Main block is fetched anew instead of using the
  // fixture's reference.
  BlockRec& mb = MainBlock();
  mb.doComplex = true;
  const int zr = AddVar(mb, "z_r", 0, "", DecForm{3, 4});
  const int zi = AddVar(mb, "z_i", 2, "", DecForm{3, 4});
  // The two parts of a complex number point at each other through PVarNo, and EType marks which of
  // them is imaginary. The page then shows one line under the common name z, with no line for z_i.
  mb.Var(zr).PVarNo = static_cast<int16_t>(zi);
  mb.Var(zi).PVarNo = static_cast<int16_t>(zr);
  mb.Var(zi).EType = RealImagType::imagPart;
  SolutionModel().Activate();
  std::string text = Text(Page());
  EXPECT_NE(text.find("z =  2 j"), std::string::npos) << text;
  EXPECT_EQ(text.find("z_i"), std::string::npos) << text;
  // The last digit stays 1, so the variable remains shown; the thousands choose the polar form.
  mb.Var(zr).Show = 1001;  // polar, degrees
  text = Text(Page());
  EXPECT_NE(text.find("z = 2\u222090\u00B0"), std::string::npos) << text;

  // Columns are as wide as the complex numbers they show, not their real parts.
  mb.Var(zr).Show = 1;
  mb.Var(zr).Value = 123.456;
  mb.Var(zi).Value = -654.321;
  const int wr = AddVar(mb, "w_r", 1, "", DecForm{3, 4});
  const int wi = AddVar(mb, "w_i", 2, "", DecForm{3, 4});
  mb.Var(wr).PVarNo = static_cast<int16_t>(wi);
  mb.Var(wi).PVarNo = static_cast<int16_t>(wr);
  mb.Var(wi).EType = RealImagType::imagPart;
  // Two columns of 19 characters need a width of at least 38. Sized by the real part "z = 123.5"
  // alone, a column would be (72 + 20) div 8 = 11 wide and two would already be taken at 24,
  // cutting into the numbers. One column is accepted at any width because it is the minimum.
  for (int width = 20; width <= 80; width += 4) {
    Page(width);
    const int cols = SolutionModel().LastColumnCount();
    // "z = 123.5 - 654.3 j" is 19 characters.
    EXPECT_TRUE(cols == 1 || width >= cols * 19) << "width " << width << ", " << cols << " columns\n" << Text(Page(width));
  }
}

// The grey rule compares a variable's DebugBlock with the failed block: 1 is before block 2 and
// stays black, while 2 is the failed block itself and turns grey.
TEST_F(SolutionLayout, VariablesAtOrAfterTheFailedBlockAreGrey) {
  const int a = AddVar(main, "a", 1);
  const int b = AddVar(main, "b", 2);
  main.Var(a).DebugBlock = 1;
  main.Var(b).DebugBlock = 2;
  SolveReport stopped;  // the solve stopped in block 2
  stopped.failedBlock = 2;
  RecordSolveReport(stopped);
  SolutionModel().Activate();
  const DisplayList dl = Page();
  // The colours start at a value that neither check expects, so a name that is not drawn fails the
  // test.
  uint32_t colorA = 1, colorB = 1;
  for (const auto& op : dl.ops) {
    if (op.kind != DisplayOp::Text) continue;
    if (op.text == "a") colorA = op.color;
    if (op.text == "b") colorB = op.color;
  }
  EXPECT_EQ(colorA, 0x000000u);
  EXPECT_EQ(colorB, 0x808080u);
  EXPECT_NE(Text(dl).find("Variables in gray type may not have been correctly evaluated."), std::string::npos);
  // The report is read at layout time, so the note goes away with the next page without another
  // Activate.
  ClearSolveReport();
  EXPECT_EQ(Text(Page()).find("Variables in gray type"), std::string::npos);
}

TEST_F(SolutionLayout, TopLinesAndNotes) {
  FakeAnalyses fake;
  const int z = AddVar(main, "Z", 1);
  const int x = AddVar(main, "x", 2);
  const int y = AddVar(main, "y", 3);
  fake.minmax = true;
  fake.mm.objective = z;
  fake.mm.independents = {x, y};
  fake.mm.method = 1;
  fake.mm.iterations = 25;
  InstallSolutionAnalyses(&fake);
  EXPECT_EQ(MinMaxSummaryLine(fake.mm), "Minimization of Z(x,y)  25 iterations:  Direct Search method");
  fake.mm.independents = {x};
  fake.mm.maximize = true;
  EXPECT_EQ(MinMaxSummaryLine(fake.mm), "Maximization of Z(x)  25 iterations:  Golden Section method");
  // One free variable: the methods for several search by golden section.
  fake.mm.method = 3;
  fake.mm.individuals = 16;
  fake.mm.generations = 64;
  EXPECT_EQ(MinMaxSummaryLine(fake.mm), "Maximization of Z(x)  25 iterations:  Golden Section method");
  fake.mm.independents = {x, y};
  EXPECT_EQ(MinMaxSummaryLine(fake.mm),
            "Maximization of Z(x,y)  25 iterations:  Genetic method (16 individuals, 64 generations)");

  EXPECT_EQ(UnitProblemsText(1), "1 potential unit problem was detected.");
  EXPECT_EQ(UnitProblemsText(3), "3 potential unit problems were detected.");
  EXPECT_EQ(UnitProblemsText(0), "No unit problems were detected.");
  // The tenths are not rounded up and a zero before the point is left out: 50 ms is 0.05 s and
  // shows as ".0", while 2345 ms shows as "2.3".
  EXPECT_EQ(CalculationTimeText(50), "Calculation time = .0 sec.");
  EXPECT_EQ(CalculationTimeText(2345), "Calculation time = 2.3 sec.");
  EXPECT_EQ(CalculationTimeText(12345), "Calculation time = 12.3 sec.");

  // On the page: settings line, summary, unit notes in their colours.
  fake.mm.independents = {x, y};
  fake.mm.method = 1;
  fake.mm.maximize = false;
  FormatInfo().AutoCheckUnits = true;
  main.Equations.push_back(std::make_unique<EquationRec>());
  main.Equations.back()->UnitsOK = 0;
  SolutionModel().Activate();
  for (auto& e : main.Equations) e->UnitsOK = 0;  // checked: no problem
  DisplayList dl = Page();
  std::string page = Text(dl);
  // A search backwards from position 0 can match only at the very start, so this checks that the
  // settings line is the first text of the page.
  EXPECT_EQ(page.rfind("Unit Settings: ", 0), 0u) << page;
  EXPECT_NE(page.find("\nMinimization of Z(x,y)  25 iterations:  Direct Search method\n"), std::string::npos);
  // Finds the colour of a text drawn as one piece. The fallback for a text that is not drawn
  // equals none of the colours checked below, so a missing note fails.
  auto colorOf = [&](const DisplayList& d, const std::string& text) {
    for (const auto& op : d.ops)
      if (op.kind == DisplayOp::Text && op.text == text) return op.color;
    return 0xFFFFFFFFu;
  };
  EXPECT_EQ(colorOf(dl, "No unit problems were detected."), 0x008000u);
  EXPECT_FALSE(SolutionModel().CheckUnitsButtonShown());
  // Two more equations beside the one from above make the three that the note counts.
  for (int k = 0; k < 2; ++k) main.Equations.push_back(std::make_unique<EquationRec>());
  for (auto& e : main.Equations) e->UnitsOK = 468;  // three equations with a problem
  dl = Page();
  EXPECT_EQ(colorOf(dl, "3 potential unit problems were detected."), 0xFF0000u);
  EXPECT_TRUE(SolutionModel().CheckUnitsButtonShown());

  // Warnings note and its click area.
  WarningsModel().Add("first");
  WarningsModel().Add("second");
  dl = Page();
  EXPECT_NE(Text(dl).find("2 warnings  (Click to show)"), std::string::npos) << Text(dl);
  // The box comes from the layout just made, and the point 10 right and 8 down from its corner
  // lies inside the note.
  const PageRect wb = SolutionModel().WarningBox();
  ASSERT_FALSE(wb.Empty());
  EXPECT_EQ(SolutionModel().Click(wb.left + 10, wb.top + 8), SolutionWindowModel::ClickResult::Warnings);
}

TEST_F(SolutionLayout, CalculationTimeShowsOnlyForASolveOfThisSession) {
  AddVar(main, "x", 1);
  SolutionModel().Activate();
  EXPECT_EQ(Text(Page()).find("Calculation time"), std::string::npos) << "no solve yet";
  // The ticks are milliseconds: 1050 - 1000 = 50 shows as ".0 sec.".
  CompileStartTick = 1000;
  CalculationEndTick = 1050;
  EXPECT_NE(Text(Page()).find("Calculation time = .0 sec."), std::string::npos) << Text(Page());
  // A document read or emptied brings no time of its own.
  ResetDocument();
  AddVar(MainBlock(), "y", 2);
  SolutionModel().Activate();
  const std::string page = Text(Page());
  // Finding y first shows that the page was really listed, so the absence of the time line below
  // means something.
  EXPECT_NE(page.find("y = 2.000"), std::string::npos) << page;
  EXPECT_EQ(page.find("Calculation time"), std::string::npos) << page;
}

TEST_F(SolutionLayout, KeyCommentsSplitAtBarsAndWrapAtTheRightEdge) {
  const int a = AddVar(main, "a", 1);
  main.Var(a).KeyVarNo = 1;
  // Comments are indexed by variable number, so two entries are needed for variable 1; entry 0
  // belongs to no variable.
  VariableComments.assign(2, "");
  VariableComments[1] = "first part|second part of the comment is long enough to wrap|third";
  SolutionModel().Activate();
  SolutionModel().SelectTab(1);
  ASSERT_EQ(SolutionModel().SelectedCaption(), "Key Variables");
  PageOptions o;
  o.measure = &m;
  o.widthColumns = 80;
  // The right edge is in pixels: 80 columns of 8 pixels make 640, wide enough for each part
  // between the bars to fit on one line.
  o.clipRight = 80 * 8;
  auto lines = PageLines(SolutionModel().Layout(o), m);
  std::vector<std::string> comment;
  for (const auto& [l, t] : lines)
    if (t.find("part") != std::string::npos || t.find("third") != std::string::npos ||
        t.find("wrap") != std::string::npos)
      comment.push_back(t);
  // Three parts give three lines; the first shares its line with the variable's value.
  ASSERT_EQ(comment.size(), 3u);
  EXPECT_NE(comment[0].find("a = 1.000"), std::string::npos);
  EXPECT_NE(comment[0].find("first part"), std::string::npos);
  EXPECT_EQ(comment[2], "third");
  // Narrower: the long part wraps at a blank onto a further line.
  o.clipRight = 40 * 8;
  lines = PageLines(SolutionModel().Layout(o), m);
  int commentLines = 0;
  for (const auto& [l, t] : lines)
    commentLines += t.find("part") != std::string::npos || t.find("third") != std::string::npos ||
                    t.find("wrap") != std::string::npos || t.find("enough") != std::string::npos;
  // Unwrapped, the comment takes three lines, so a fourth proves the wrap. The exact count is left
  // open because it depends on where the blanks fall.
  EXPECT_GE(commentLines, 4);
}

// Array elements take the looks their columns have in the Arrays table
// (format, units, alternative units) each time the window is activated.
TEST_F(SolutionLayout, ArrayElementsTakeTheLooksOfTheirArraysColumns) {
  ResetAllTables();
  const int e1 = AddVar(main, "e[1]", 5, "m");
  const int e2 = AddVar(main, "e[2]", 6, "m");
  const int x = AddVar(main, "x", 1, "m");
  main.UseArrayTable = true;
  FormatInfo().UseArrayWindow = true;
  // The table has to be built first: that is what gives the elements the column number used below.
  ASSERT_TRUE(BuildArraysTable(true));
  TableRec* t = TableByID(kTableArrays, ArrayTablePosition("Main"));
  ASSERT_NE(t, nullptr);
  ASSERT_GT(main.Var(e1).ColNo, 0);
  TDataLink* c = t->Col(main.Var(e1).ColNo);
  c->LForm = DecForm{0, 5};
  // The units are taken from the brackets in the title's second line, while the alternative units
  // have a field of their own.
  c->Title = "e[i]\r[cm]";
  c->AltUnits = "mm";
  SolutionModel().Activate();
  for (int v : {e1, e2}) {
    EXPECT_EQ(main.Var(v).DisplayF, (DecForm{0, 5}));
    EXPECT_EQ(main.Var(v).Units, "cm");
    EXPECT_EQ(main.Var(v).AltUnits, "mm");
  }
  EXPECT_EQ(main.Var(x).Units, "m");  // not in the table
  // With array elements kept out of the Arrays table nothing is taken.
  c->LForm = DecForm{1, 1};
  FormatInfo().UseArrayWindow = false;
  SolutionModel().Activate();
  EXPECT_EQ(main.Var(e1).DisplayF, (DecForm{0, 5}));
  FormatInfo().UseArrayWindow = true;
  ResetAllTables();
}

TEST_F(SolutionLayout, TabsForRoutinesSubprogramsKeyVariablesAndUncertainty) {
  AddVar(main, "x", 1);
  main.Var(1).KeyVarNo = 1;
  BlockRec& sub = AddBlock("Sub1", true);
  AddVar(sub, "q", 7, "kg");
  // The procedure's given locals start at index 1 of its list, after an entry that is never shown.
  // A local whose value is kNotSet is left out of the listing too.
  const int proc = AddProcedure("Pump", {{"w_dot", 2.5}, {"unset", kNotSet}});
  SolutionModel().Activate();
  std::vector<std::string> captions;
  for (const auto& t : SolutionModel().Tabs()) captions.push_back(t.caption);
  // This is the strip's order: Main, routines, key variables, then the blocks.
  EXPECT_EQ(captions, (std::vector<std::string>{"Main", "Pump", "Key Variables", "Sub1"}));
  SolutionModel().SelectTab(1);
  std::string page = Text(Page());
  EXPECT_NE(page.find("Local variables in Procedure Pump (1 call, 0.02 sec)"), std::string::npos) << page;
  EXPECT_NE(page.find("w=2.50"), std::string::npos) << page;  // w with a dot over it
  EXPECT_EQ(page.find("unset"), std::string::npos);
  EXPECT_EQ(page.find("unused"), std::string::npos) << "a procedure's first entry is never listed";
  SolutionModel().SelectTab(3);
  page = Text(Page());
  EXPECT_NE(page.find("Local variables in Subprogram Sub1 (1 call, 0.00 sec)"), std::string::npos) << page;
  EXPECT_NE(page.find("q = 7.000 [kg]"), std::string::npos) << page;
  (void)proc;

  FakeAnalyses fake;
  fake.uncertainty = true;
  const int y = AddVar(main, "y", 4, "m");
  main.Var(y).Uncertainty = 0.5;
  // Variable 1 is x, the measured input; y is the calculated result with a partial derivative of 2
  // with respect to x.
  main.Var(1).Uncertainty = 0.1;
  fake.u.calculated = {y};
  fake.u.measured = {1};
  fake.u.uncertaintyVariable = {0};
  fake.u.partials = {{2.0}};
  InstallSolutionAnalyses(&fake);
  // After this Activate the uncertainty tab stands first and is the one laid out, although tab 3
  // was selected before.
  SolutionModel().Activate();
  EXPECT_EQ(SolutionModel().Tabs().at(0).caption, "Uncertainty Results");
  EXPECT_EQ(SolutionModel().Tabs().at(1).caption, "Solution");
  page = Text(Page());
  EXPECT_NE(page.find("Variable\u00B1Uncertainty"), std::string::npos) << page;
  EXPECT_NE(page.find("y = 4.000\u00B10.500 [m]"), std::string::npos) << page;
  EXPECT_NE(page.find("\u2202y/\u2202x = 2.000"), std::string::npos) << page;
  EXPECT_NE(page.find("16.00 %"), std::string::npos) << page;  // 100 (2 x 0.1)^2 / 0.5^2
  SolutionModel().SelectTab(1);
  page = Text(Page());
  EXPECT_EQ(page.find("\u00B1"), std::string::npos) << "the Solution tab lists plainly";
  EXPECT_NE(page.find("y = 4.000 [m]"), std::string::npos) << page;
}

// The uncertainty headings each end before the next begins, also where the
// bold headings are wider for their characters than the listed lines (a
// printer's fonts) and the partial derivatives are short.
TEST_F(SolutionLayout, UncertaintyHeadingsDoNotOverlap) {
  // Makes bold text half as wide again as the same text in other fonts: "Partial derivative" is 18
  // x 20 = 360 pixels plain and 540 in bold. Columns placed by the widths of the listed lines
  // alone would then let the headings run into each other.
  class WideBold : public FixedPitchMeasure {
   public:
    WideBold() : FixedPitchMeasure(20, 35) {}
    int TextWidth(int font, std::string_view text) const override {
      const int w = FixedPitchMeasure::TextWidth(font, text);
      return font == kFontBold ? w * 3 / 2 : w;
    }
  };
  const int x = AddVar(main, "x", 1);
  const int y = AddVar(main, "y", 4, "m");
  main.Var(y).Uncertainty = 0.5;
  main.Var(x).Uncertainty = 0.1;
  FakeAnalyses fake;
  fake.uncertainty = true;
  fake.u.calculated = {y};
  fake.u.measured = {x};
  fake.u.uncertaintyVariable = {0};
  fake.u.partials = {{2.0}};
  InstallSolutionAnalyses(&fake);
  SolutionModel().Activate();
  const WideBold wide;
  for (const PageTarget target : {PageTarget::Screen, PageTarget::Print}) {
    PageOptions o;
    o.measure = &wide;
    o.widthColumns = 200;
    o.target = target;
    const DisplayList dl = SolutionModel().Layout(o);
    // Collected heading by heading, so the list runs in the expected order from left to right
    // however the operations are ordered. The pointers lead into dl and are valid while it lives.
    std::vector<const DisplayOp*> heads;
    for (const char* h : {"Variable\u00B1Uncertainty", "Partial derivative", "% of uncertainty"})
      for (const DisplayOp& op : dl.ops)
        if (op.kind == DisplayOp::Text && op.text == h) heads.push_back(&op);
    ASSERT_EQ(heads.size(), 3u) << PageText(dl, wide);
    for (size_t i = 1; i < heads.size(); ++i)
      EXPECT_GT(heads[i]->x, heads[i - 1]->x + wide.TextWidth(kFontBold, heads[i - 1]->text)) << heads[i]->text;
  }
}

// With AppendtoMain set, the module's variables live in the Main block under names of the form
// "@block\call.name": "@1\2.dP" is dP in the second call of block 1. The tab sorts them back into
// one section per call.
TEST_F(SolutionLayout, AModuleTabListsEachCallKeptInTheMainBlock) {
  AddVar(main, "x", 1);
  BlockRec& mod = AddBlock("Pipe", false);
  mod.AppendtoMain = true;
  AddVar(main, "@1\\1.dP", 10, "kPa");
  AddVar(main, "@1\\2.dP", 20, "kPa");
  SolutionModel().Activate();
  ASSERT_EQ(SolutionModel().Tabs().back().caption, "Pipe");
  std::string page = Text(Page());
  EXPECT_EQ(page.find("dP"), std::string::npos) << "module variables are not on the Main tab";
  SolutionModel().SelectTab(static_cast<int>(SolutionModel().Tabs().size()) - 1);
  page = Text(Page());
  const size_t first = page.find("Local variables in Module Pipe\\1");
  const size_t second = page.find("Local variables in Module Pipe\\2");
  ASSERT_NE(first, std::string::npos) << page;
  ASSERT_NE(second, std::string::npos) << page;
  EXPECT_NE(page.find("dP = 10.000 [kPa]", first), std::string::npos) << page;
  EXPECT_NE(page.find("= 20.000 [kPa]", second), std::string::npos) << page;
  // The copy has no blanks around "=", names the call on each line, and puts an empty line between
  // calls but not after the last.
  EXPECT_EQ(SolutionModel().CopyText(),
            "Local variables in Pipe\\1\r\nPipe\\1: dP=10.000 [kPa]\r\n\r\n"
            "Local variables in Pipe\\2\r\nPipe\\2: dP=20.000 [kPa]\r\n");
}

// Adds nothing to the fixture; it gives the tests of clicks, drags and undo a suite name of their
// own.
class SolutionInteraction : public SolutionLayout {};

TEST_F(SolutionInteraction, ClicksToggleSelectionAndUndoExchangesFormats) {
  const int a = AddVar(main, "a", 1, "m");
  const int b = AddVar(main, "b", 2, "s");
  SolutionModel().Activate();
  Page();
  // SolnRect holds left, top, right and bottom as the last layout wrote them, so a Page call has
  // to come before this.
  const auto centre = [&](int v) {
    const auto& r = main.Var(v).SolnRect;
    return std::pair<int, int>{(r[0] + r[2]) / 2, (r[1] + r[3]) / 2};
  };
  auto [ax, ay] = centre(a);
  EXPECT_EQ(SolutionModel().Click(ax, ay), SolutionWindowModel::ClickResult::Selected);
  // Selection is the sign of Show: 1 becomes -1 and back, so the highlight kind is kept while a
  // variable is selected.
  EXPECT_LT(main.Var(a).Show, 0);
  EXPECT_EQ(SolutionModel().LastSelVarNo(), a);
  EXPECT_EQ(SolutionModel().Click(ax, ay), SolutionWindowModel::ClickResult::Unselected);
  EXPECT_GT(main.Var(a).Show, 0);
  EXPECT_EQ(SolutionModel().LastSelVarNo(), 0);
  EXPECT_FALSE(SolutionModel().FormatTargetOfSelection().has_value());

  // Select both, change their format, undo twice.
  SolutionModel().Click(ax, ay);
  auto [bx, by] = centre(b);
  SolutionModel().Click(bx, by);
  const auto target = SolutionModel().FormatTargetOfSelection();
  ASSERT_TRUE(target.has_value());
  // Both variables are selected, and the one clicked last becomes the dialog's target.
  EXPECT_EQ(target->varNo, b);
  FormatChange c;
  c.displayF = DecForm{0, 2};
  c.units = "km";
  c.altUnits = "ft";
  c.hilite = 3;
  // The target is b, but the change also reaches a because it is selected. Show ends up as 3 and
  // not -3, so applying a change removes the selection.
  ApplyFormatChange(*target, c);
  EXPECT_EQ(main.Var(a).Units, "km");
  EXPECT_EQ(main.Var(b).DisplayF, (DecForm{0, 2}));
  EXPECT_EQ(main.Var(a).Show, 3);
  ASSERT_EQ(SolutionModel().Backups().size(), 2u);
  SolutionModel().Undo();
  EXPECT_EQ(main.Var(a).AltUnits, "");
  EXPECT_EQ(main.Var(a).Units, "m");
  EXPECT_EQ(main.Var(b).Units, "s");
  EXPECT_EQ(main.Var(b).DisplayF, (DecForm{1, 3}));
  // Undo brings back the highlight but not the selection: a was at -1 before the change and
  // returns as 1.
  EXPECT_EQ(main.Var(a).Show, 1);
  // Undo swaps the saved and the current values, so a second call brings the change back.
  SolutionModel().Undo();
  EXPECT_EQ(main.Var(a).Units, "km");
  EXPECT_EQ(main.Var(b).DisplayF, (DecForm{0, 2}));

  // A click on an empty place clears the selection.
  main.Var(a).Show = -1;
  EXPECT_EQ(SolutionModel().Click(5000, 5000), SolutionWindowModel::ClickResult::Nothing);
  EXPECT_FALSE(SolutionModel().AnySelected());
}

TEST_F(SolutionInteraction, DraggingTheThirdKeyVariableAboveTheFirstRenumbersThem) {
  const int a = AddVar(main, "a", 1), b = AddVar(main, "b", 2), c = AddVar(main, "c", 3);
  main.Var(a).KeyVarNo = 1;
  main.Var(b).KeyVarNo = 2;
  main.Var(c).KeyVarNo = 3;
  SolutionModel().Activate();
  SolutionModel().SelectTab(1);
  ASSERT_EQ(SolutionModel().SelectedObject(), kKeyVariablesTabObject);
  Page();
  EXPECT_EQ(KeyVariableList(), (std::vector<int>{a, b, c}));
  const int topOfFirst = main.Var(a).SolnRect[1];
  // Dropping c near the top of a puts it first, and the others move down: c, a, b become 1, 2, 3.
  EXPECT_TRUE(SolutionModel().DropKeyVariable(c, topOfFirst + 2));
  EXPECT_EQ(KeyVariableList(), (std::vector<int>{c, a, b}));
  EXPECT_EQ(main.Var(c).KeyVarNo, 1);
  EXPECT_EQ(main.Var(a).KeyVarNo, 2);
  EXPECT_EQ(main.Var(b).KeyVarNo, 3);
  // And back down below the last.
  Page();
  EXPECT_TRUE(SolutionModel().DropKeyVariable(c, main.Var(b).SolnRect[3] + 4));
  EXPECT_EQ(KeyVariableList(), (std::vector<int>{a, b, c}));
}

TEST_F(SolutionInteraction, FormatTargetsOfDoubleClicksOnVariablesAndLocals) {
  const int a = AddVar(main, "a", 1);
  const int proc = AddProcedure("P", {{"u", 1.0}});
  SolutionModel().Activate();
  Page();
  const auto& r = main.Var(a).SolnRect;
  auto t = SolutionModel().FormatTargetAt(r[0] + 4, r[1] + 4);
  ASSERT_TRUE(t.has_value());
  EXPECT_EQ(t->varNo, a);
  EXPECT_LT(main.Var(a).Show, 0) << "the variable under the pointer is marked";
  SolutionModel().Unselect();
  EXPECT_FALSE(SolutionModel().FormatTargetAt(5000, 5000).has_value());
  SolutionModel().SelectTab(1);
  Page();
  // The procedure's one local is entry 1, since entry 0 is the one that is never listed.
  const ParRec& u = Routine(proc)->Pars[1];
  t = SolutionModel().FormatTargetAt(u.SolnRect[0] + 3, u.SolnRect[1] + 3);
  ASSERT_TRUE(t.has_value());
  EXPECT_EQ(t->routine, proc);
  EXPECT_EQ(t->local, 1);
  FormatChange c;
  c.displayF = DecForm{1, 4};
  ApplyFormatChange(*t, c);
  EXPECT_EQ(Routine(proc)->Pars[1].DisplayF, (DecForm{1, 4}));
  SolutionModel().Undo();
  EXPECT_EQ(Routine(proc)->Pars[1].DisplayF, (DecForm{1, 2}));
}

// Same fixture under another suite name, for copy, save, batch and print.
class SolutionOutput : public SolutionLayout {};

TEST_F(SolutionOutput, CopyListsTheTabOrOnlyTheSelectedVariables) {
  AddVar(main, "x", 1, "-");
  AddVar(main, "n", 3, "", DecForm{3, 4});
  main.Var(AddVar(main, "h", 4, "m")).Show = 10;  // hidden
  SolutionModel().Activate();
  std::string text = SolutionModel().CopyText();
  // Copying the whole tab lists h even though it is hidden on the page. The order is alphabetical,
  // not that of creation, and a variable without units still gets the blank after its value.
  EXPECT_EQ(text, "Variables in Main\r\nh=4.000 [m]\r\nn=3 \r\nx=1.000 [-]\r\n");
  main.Var(1).Show = -1;
  main.Var(2).Show = -1;
  text = SolutionModel().CopyText();
  // With a selection the heading is dropped and only the selected variables are listed.
  EXPECT_EQ(text, "n=3 \r\nx=1.000 [-]\r\n");

  // The Copy command: clipboard text, selection cleared, macro line recorded.
  struct SwitchedRecorder : MacroRecorder {
    bool Recording() const override { return on; }
    void Record(const std::string& line) override { lines.push_back(line); }
    bool on = true;
    std::vector<std::string> lines;
  } rec;
  InstallMacroRecorder(&rec);
  ClipboardHost clip;
  InstallClipboardHost(&clip);
  CopySolution();
  EXPECT_EQ(clip.GetText(), "n=3 \r\nx=1.000 [-]\r\n");
  EXPECT_FALSE(SolutionModel().AnySelected());
  EXPECT_EQ(rec.lines, (std::vector<std::string>{"COPY SolutionWindow"}));
  rec.on = false;
  CopySolution();
  EXPECT_EQ(rec.lines.size(), 1u);
  InstallClipboardHost(nullptr);
}

TEST_F(SolutionOutput, SaveSolutionWritesTheMainVariablesAndReportsAnUnwritableFile) {
  AddVar(main, "x", 1, "-");
  AddVar(main, "n", 3, "", DecForm{3, 4});
  // The process number keeps test runs at the same time out of each other's folder.
  const auto dir = std::filesystem::temp_directory_path() / ("zor_solution_save_test_" + std::to_string(::getpid()));
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  const std::string file = (dir / "out.txt").string();
  ASSERT_TRUE(SaveSolution(file, false));
  std::string data;
  ASSERT_TRUE(ReadWholeFile(file, data));
  EXPECT_EQ(data, "n=3 \r\nx=1.000 [-]\r\n\r\n");
  // The name may come in single quotes. Appending goes after the empty line that ended the first
  // listing, so the same text stands twice.
  ASSERT_TRUE(SaveSolution("'" + file + "'", true));
  ASSERT_TRUE(ReadWholeFile(file, data));
  EXPECT_EQ(data, "n=3 \r\nx=1.000 [-]\r\n\r\nn=3 \r\nx=1.000 [-]\r\n\r\n");

  // Cleared first, so that the code found afterwards comes from this call.
  ErrorState = 0;
  EXPECT_FALSE(SaveSolution((dir / "no_such_folder" / "out.txt").string(), false));
  // The "cannot write" message (105), naming the file and why.
  EXPECT_EQ(ErrorState, kMsgStoredText);
  EXPECT_NE(StoredMessageText.find("Can not write to "), std::string::npos) << StoredMessageText;
  EXPECT_NE(StoredMessageText.find("out.txt."), std::string::npos) << StoredMessageText;
  EXPECT_NE(StoredMessageText.find("(cannot open the folder"), std::string::npos) << StoredMessageText;
  ErrorState = 0;

  // The batch file.
  ASSERT_TRUE(WriteBatchSolutionFile(dir.string()));
  ASSERT_TRUE(ReadWholeFile((dir / kBatchSolutionFile).string(), data));
  // Unlike the saved file, the batch text has the tab's heading; the empty line at the end is the
  // one extra line end.
  EXPECT_EQ(data, "Variables in Main\r\nn=3 \r\nx=1.000 [-]\r\n\r\n");
  Routes().BatchMode = 11;
  Routes().BatchFolder = dir.string();
  // The file from the direct call is removed first, so finding it again proves that the Copy
  // command wrote it in batch mode.
  std::filesystem::remove(dir / kBatchSolutionFile);
  CopySolution();
  EXPECT_TRUE(std::filesystem::exists(dir / kBatchSolutionFile));
  // The batch settings are shared by the whole program and would turn later copies into files.
  Routes().BatchMode = 0;
  Routes().BatchFolder.clear();
  std::filesystem::remove_all(dir);
}

TEST_F(SolutionOutput, PrintingStartsWithATitleAndDrawsNoSelection) {
  AddVar(main, "x", 1, "-");
  // The variable is selected on purpose: on the screen that would be drawn inverted, and the
  // printed page must not contain it.
  main.Var(1).Show = -1;
  SolutionModel().Activate();
  const DisplayList dl = Page(80, PageTarget::Print);
  const std::string text = Text(dl);
  EXPECT_EQ(text.rfind("SOLUTION\n", 0), 0u) << text;
  for (const auto& op : dl.ops) EXPECT_NE(op.kind, DisplayOp::Invert);
  EXPECT_EQ(text.find("Calculation time"), std::string::npos);
}

}  // namespace
}  // namespace zor
