// The Modify Plot dialog's models over real tables and plots made by the New
// Plot Setup model: curve legends and smoothing codes, the curve list's
// operations, Cancel and Undo, the plot size, and the automatic plot data and
// error bar dialogs behind it.
#include "plots/dialogs/modify_plot.h"

#include <gtest/gtest.h>

#include <cmath>

#include "core/macro_recorder.h"
#include "core/message_ids.h"
#include "core/text_query.h"
#include "plots/dialogs/curve_settings.h"
#include "plots/dialogs/plot_setup.h"
#include "solver/text_test_fixture.h"
#include "tables/table_model.h"

namespace zor {
namespace {

// ---- Legends and smoothing codes ---------------------------------------------------

class CurveSettingsTest : public testing_support::EquationTextTest {
 protected:
  // The unit record is global, and the legend test overwrites its unit system and pressure unit.
  // The copy taken here lets TearDown put the record back before the base fixture goes down, so
  // the change does not reach later tests.
  void SetUp() override {
    EquationTextTest::SetUp();
    saved = UnitInfo();
    // The compile makes Z a variable of the main block. The contour legend test looks its index up
    // by name and needs it to exist.
    ASSERT_EQ(Compile("Z = 1\nT = 2\n"), 0);
  }
  void TearDown() override {
    UnitInfo() = saved;
    EquationTextTest::TearDown();
  }
  UnitInfoRec saved;
};

TEST_F(CurveSettingsTest, LegendsNameFitsContoursIsolinesAndSecondAxes) {
  PlotCurve fit;
  fit.PlotNo = 3;
  // The value stored is -2998. MakeCurveLegend reads it as a power fit and takes both names from
  // AxisName, X first, so the text runs "P vs T".
  fit.TableNo = 2 - 3000;
  fit.AxisName = {"T", "P"};
  EXPECT_EQ(MakeCurveLegend(&fit), "3.  Power fit of P vs T");

  PlotCurve band;
  band.PlotNo = 2;
  band.TableNo = 1;
  band.PlotType = static_cast<uint8_t>(PlotKind::BandedPlot);
  // A band curve gets its legend from the contour variable, without the "2." that PlotNo would
  // give an ordinary curve. With ContourVarNo at 0, as set below, the legend names the Lookup
  // table instead.
  band.ContourVarNo = static_cast<int16_t>(VariableIndexByName(MainBlock(), "Z"));
  EXPECT_EQ(MakeCurveLegend(&band), "Contour plot of Z");
  band.ContourVarNo = 0;
  band.TableNo = 2;
  EXPECT_EQ(MakeCurveLegend(&band), "Contour plot of Lookup table");

  PlotCurve second;
  second.PlotNo = 1;
  second.TableNo = 1;
  second.AxisName = {"T", "P"};
  second.XScale = second.YScale = 2;
  EXPECT_EQ(MakeCurveLegend(&second), "1.  P (Y2) vs T (X2)");

  PlotCurve iso;
  iso.PlotNo = 4;
  iso.TableNo = -13;
  iso.ConstValue = 1.5;
  UnitInfo().Units = UnitType::SI;
  UnitInfo().PUnits = PUnitType::MPa;
  // The same curve gets two legends because the unit settings are read at each call, not stored
  // with the curve. Only the head and the unit are compared, so the number between them may be
  // formatted freely.
  const std::string si = MakeCurveLegend(&iso);
  EXPECT_EQ(si.rfind("4.  P=", 0), 0u) << si;
  // " [MPa]" is 6 characters long. A legend shorter than that would make the subtraction wrap
  // round and substr throw, so a failure here can show up as an exception.
  EXPECT_EQ(si.substr(si.size() - 6), " [MPa]");
  UnitInfo().Units = UnitType::Eng;
  UnitInfo().PUnits = PUnitType::kP;
  const std::string eng = MakeCurveLegend(&iso);
  // The pressure unit was set to kP, yet the legend says psia: the name shown depends on the unit
  // system as well as on the pressure unit.
  EXPECT_EQ(eng.substr(eng.size() - 7), " [psia]");

  PlotCurve other;
  other.PlotNo = 5;
  other.TableNo = -11;
  EXPECT_EQ(MakeCurveLegend(&other), "5.  Saturated liquid line");
  other.TableNo = -34;
  other.ConstValue = 0.5;
  EXPECT_EQ(MakeCurveLegend(&other), "5.  x=0.50");
  // A code without a legend text still yields the curve number and its two blanks, while the next
  // code, -477, yields the axis names with no number at all.
  other.TableNo = -200;
  EXPECT_EQ(MakeCurveLegend(&other), "5.  ");
  other.TableNo = -477;
  other.AxisName = {"X", "Y"};
  EXPECT_EQ(MakeCurveLegend(&other), "Y vs X");
  EXPECT_EQ(MakeCurveLegend(nullptr), "");
}

// Smoothing needs more than two points and X values that strictly rise or strictly fall. {1, 1, 2}
// fails on the repeated value and {1, 3, 2} on the turn, while {3, 2, 1} passes because falling
// order is as good as rising.
TEST(CurveSettings, SmoothingNeedsMonotonicXAndCodesRoundTrip) {
  struct Case {
    std::vector<double> x;
    bool ok;
  } cases[] = {{{1, 2}, false}, {{1, 1, 2}, false}, {{1, 3, 2}, false}, {{3, 2, 1}, true}, {{1, 2, 5, 9}, true}};
  for (const Case& c : cases) {
    PlotCurve k;
    k.X = c.x;
    k.Y.assign(c.x.size(), 0);
    k.NPts = static_cast<int16_t>(c.x.size());
    EXPECT_EQ(CanSmoothIt(k), c.ok) << c.x.size() << " points from " << c.x[0];
  }
  // A polynomial of order 9 cannot be shown: the slider stops at 8.
  const SmoothingControls s247 = SmoothingOf(247);
  EXPECT_TRUE(s247.On);
  EXPECT_EQ(s247.Method, 1);
  EXPECT_EQ(s247.Slider, 8);
  // Each listed code must survive the trip to the controls and back. 247 is not among them,
  // because its order 9 has been cut to the slider's 8 and the controls no longer hold it.
  for (int code : {0, 1, 2, 5, 9, 248, 250, 255}) EXPECT_EQ(DoSplineOf(SmoothingOf(static_cast<uint8_t>(code))), code);
}

// ---- The dialog over a plot --------------------------------------------------------

class QueueText : public TextQueryHost {
 public:
  // Answers are used up in the order queued. With none left, the text stays as the caller proposed
  // it and the question still counts as answered with OK.
  bool AskText(const std::string&, const std::string&, std::string& text) override {
    ++asked;
    if (answers.empty()) return true;
    text = answers.front();
    answers.erase(answers.begin());
    return true;
  }
  std::vector<std::string> answers;
  int asked = 0;
};

class ModifyPlotTest : public testing_support::EquationTextTest {
 protected:
  void SetUp() override {
    EquationTextTest::SetUp();
    // Both hosts are handed over by address and are members of this fixture, so TearDown must take
    // them out again before the fixture is destroyed.
    InstallTextQueryHost(&text);
    InstallMacroRecorder(&recorder);
    ResetAllTables();
    Plots().DisposeAll();
    // The remembered unit is global and a test may leave it at "cm". Without this reset the sizes
    // read by the next test would depend on the order of the tests.
    RememberedPlotSizeUnits() = "in";
    ASSERT_EQ(Compile("T = 1\nP = 2\nQ = 3\nR = 4\n"), 0);
  }
  void TearDown() override {
    InstallMacroRecorder(nullptr);
    InstallTextQueryHost(nullptr);
    Plots().DisposeAll();
    ResetAllTables();
    EquationTextTest::TearDown();
  }
  int Var(const char* name) { return VariableIndexByName(MainBlock(), name); }
  // "Table 1": T = r, P = 2r, Q = r^2, R = 10 - r for r = 1..rows.
  TableRec* MakeTable(int rows) {
    TableRec* t = NewParametricTable(rows, {Var("T"), Var("P"), Var("Q"), Var("R")}, "Table 1");
    for (int r = 1; r <= rows; ++r) {
      t->SetCell(r, 1, r);
      t->SetCell(r, 2, 2.0 * r);
      t->SetCell(r, 3, 1.0 * r * r);
      t->SetCell(r, 4, 10.0 - r);
    }
    t->FirstR = 1;
    t->LastR = rows;
    return t;
  }
  // A plot of the given Y columns against T with a legend text per curve.
  PlotTab& MakePlot(const std::vector<const char*>& ys) {
    // The plot is built through the setup model, so the curves carry the same source data and axis
    // titles that a user's plot would have. The new tab becomes the current one, which is where
    // the reference comes from.
    PlotSetupModel m;
    EXPECT_TRUE(m.Activate(PlotSetupModel::Mode::XY));
    // The setup lists are addressed by position, so names are turned into positions here. A name
    // not in the list gives -1, which is passed on unchecked.
    auto item = [&](const char* name) {
      for (size_t i = 0; i < m.Items.size(); ++i)
        if (m.Items[i].Name == name) return static_cast<int>(i);
      return -1;
    };
    m.ChooseX(item("T"));
    std::vector<int> y;
    for (const char* n : ys) y.push_back(item(n));
    m.ChooseY(y);
    text.answers.clear();
    EXPECT_TRUE(m.Ok());
    PlotTab& tab = *Plots().CurrentTab();
    // The legend texts are numbered from 1 to match PlotNo. The words "curve n" keep the curve's
    // first position even when the number is changed later, so the two can be compared.
    for (size_t i = 0; i < tab.Curves.size(); ++i)
      Plots().NewText(0, "curve " + std::to_string(i + 1), 0, static_cast<int16_t>(i + 1), 0, 10, 0, 0, false);
    // The undo copies made while building the plot are dropped, so that a later DoUndo can only
    // meet what the dialog left.
    Plots().ClearUndo();
    return tab;
  }
  // Each entry is the present curve number followed by the text. "1:curve 3" therefore means that
  // the curve made third is now the first.
  static std::vector<std::string> Legends(const PlotTab& t) {
    std::vector<std::string> out;
    for (const PlotText& x : t.Texts)
      if (x.LegendPlotNo != 0) out.push_back(std::to_string(x.LegendPlotNo) + ":" + x.theText);
    return out;
  }
  QueueText text;
  CollectingMacroRecorder recorder;
};

TEST_F(ModifyPlotTest, CancelAfterSeveralAppliesPutsTheTabBackAndOkLeavesAnUndo) {
  MakeTable(10);
  MakePlot({"P", "Q", "R"});
  // This is a full copy, taken once for both passes. The second pass is therefore also a check
  // that Cancel in the first one restored the tab completely.
  const PlotTab before = *Plots().CurrentTab();
  for (int pass = 0; pass < 2; ++pass) {
    ModifyPlotModel m;
    m.EditDataSource = [](AutoDataModel& d) {
      d.YItem = 3;  // R
      return d.Ok();
    };
    ASSERT_TRUE(m.Open(Plots()));
    EXPECT_EQ(m.Items.size(), 3u);
    // The dialog opens on the last curve, row 2 of rows 0 to 2. The colour and right axis changes
    // below therefore go to R, without a click.
    EXPECT_EQ(m.CurrentRow, 2);
    m.ColorNo = 5;
    ASSERT_TRUE(m.Apply());
    m.Y2 = true;
    ASSERT_TRUE(m.Apply());
    m.Click(1, {1});
    m.Delete();
    // Two curves are left after the delete, in rows 0 and 1. The move alters only the list, and
    // the Apply that follows reorders the curves themselves.
    m.MoveItem(1, 0);
    ASSERT_TRUE(m.Apply());
    m.ExchangeXYChecked = true;
    ASSERT_TRUE(m.Apply());
    m.Click(0, {0});
    m.AutoUpdateClicked(true);
    m.DataClicked();
    ASSERT_TRUE(m.Apply());
    m.WhiteBackground = !m.WhiteBackground;
    ASSERT_TRUE(m.Apply());
    // Without this check the comparisons after Cancel would also hold if none of the edits had
    // done anything.
    EXPECT_NE(Plots().CurrentTab()->Curves, before.Curves);
    if (pass == 0) {
      m.Cancel();
      const PlotTab& after = *Plots().CurrentTab();
      EXPECT_EQ(after.Curves, before.Curves);
      EXPECT_EQ(after.Texts, before.Texts);
      EXPECT_EQ(after.Objects, before.Objects);
      EXPECT_EQ(after.Settings, before.Settings);
      EXPECT_EQ(after.H0, before.H0);
      EXPECT_EQ(after.VMax, before.VMax);
    } else {
      ASSERT_EQ(m.Ok(), ModifyPlotModel::Outcome::Kept);
      EXPECT_EQ(Plots().CurrentTab()->Curves.size(), 2u);
      // One undo step has to reverse all the applies of the session, the deleted curve included,
      // because OK keeps the copies from the opening and not one for each Apply.
      Plots().DoUndo();
      const PlotTab& after = *Plots().CurrentTab();
      EXPECT_EQ(after.Curves, before.Curves);
      EXPECT_EQ(after.Texts, before.Texts);
      EXPECT_EQ(after.Settings, before.Settings);
    }
  }
}

TEST_F(ModifyPlotTest, PlotSizeInInchesAndCentimetresAndItsMacroLine) {
  MakeTable(10);
  PlotTab& tab = MakePlot({"P"});
  tab.Settings.PlotClipRect = {120, 60, 120 + 576, 60 + 432};  // 6 by 4.5 in at 96 per inch
  tab.H0 = 120, tab.HMax = 696, tab.VMax = 60, tab.V0 = 492;
  tab.UserCaption = "Plot 1";
  ModifyPlotModel m;
  ASSERT_TRUE(m.Open(Plots()));
  EXPECT_EQ(m.WidthText, "6.00");
  EXPECT_EQ(m.HeightText, "4.50");
  // A width of 0.4 in is below the accepted minimum. Apply names the field and leaves the
  // rectangle alone, so its right edge stays at 696.
  m.WidthText = "0.4";
  EXPECT_FALSE(m.Apply());
  EXPECT_EQ(m.RefusedField, ModifyPlotModel::Field::Width);
  EXPECT_EQ(tab.Settings.PlotClipRect.Right, 696);
  // A valid width goes back in before the switch, which converts the text in the edit: 6.00 x 2.54
  // gives 15.24.
  m.WidthText = "6.00";
  ASSERT_TRUE(m.SwitchUnits());
  EXPECT_EQ(m.Units, "cm");
  EXPECT_EQ(m.WidthText, "15.24");
  m.WidthText = "2";
  ASSERT_TRUE(m.Apply());
  // 2 cm is 0.787 in, and times 96 that is 75.6, rounded to 76 pixels. The bare number 2 is taken
  // in the unit now shown.
  EXPECT_EQ(tab.Settings.PlotClipRect.Right - tab.Settings.PlotClipRect.Left, 76);  // 0.787 in
  m.WidthText = "15.24";
  // The switch converts only the edits, so the plot is still 76 pixels wide here. It is OK that
  // stores 6.00 in and brings it back to 576.
  ASSERT_TRUE(m.SwitchUnits());
  ASSERT_EQ(m.Ok(), ModifyPlotModel::Outcome::Kept);
  EXPECT_EQ(RememberedPlotSizeUnits(), "in");
  ASSERT_FALSE(recorder.lines.empty());
  EXPECT_EQ(recorder.lines.back(), "ModifyPlot Name='Plot 1' Width=6.00 in Height=4.50 in");
  EXPECT_EQ(tab.Settings.PlotClipRect.Right - tab.Settings.PlotClipRect.Left, 576);
  ModifyPlotModel again;
  ASSERT_TRUE(again.Open(Plots()));
  ASSERT_TRUE(again.SwitchUnits());
  EXPECT_EQ(again.Ok(), ModifyPlotModel::Outcome::Kept);
  EXPECT_EQ(RememberedPlotSizeUnits(), "cm");
}

TEST_F(ModifyPlotTest, DeletingReorderingAndExchangingCurves) {
  MakeTable(10);
  PlotTab& tab = MakePlot({"P", "Q", "R"});
  {
    ModifyPlotModel m;
    ASSERT_TRUE(m.Open(Plots()));
    m.Click(1, {1});
    m.Delete();
    // The legend of the deleted curve goes with it. The one after it keeps its text and moves from
    // number 3 to 2, matching the renumbered list items.
    EXPECT_EQ(Legends(tab), (std::vector<std::string>{"1:curve 1", "2:curve 3"}));
    EXPECT_EQ(m.Items, (std::vector<std::string>{"1.  P vs T", "2.  R vs T"}));
    m.Cancel();
    EXPECT_EQ(tab.Curves.size(), 3u);
    EXPECT_EQ(Legends(tab).size(), 3u);
  }
  {
    // The last curve dragged to the top is curve 1 after Apply.
    ModifyPlotModel m;
    ASSERT_TRUE(m.Open(Plots()));
    // The rows go from P, Q, R to R, P, Q.
    m.MoveItem(2, 0);
    EXPECT_TRUE(m.Reordered);
    EXPECT_EQ(tab.Curves[0].AxisName[1], "P");  // the chain waits for Apply
    ASSERT_TRUE(m.Apply());
    EXPECT_FALSE(m.Reordered);
    EXPECT_EQ(tab.Curves[0].AxisName[1], "R");
    EXPECT_EQ(tab.Curves[0].PlotNo, 1);
    // The texts keep their places in the tab and only their curve numbers follow the move: P went
    // from 1 to 2, Q from 2 to 3 and R from 3 to 1.
    EXPECT_EQ(Legends(tab), (std::vector<std::string>{"2:curve 1", "3:curve 2", "1:curve 3"}));
    m.Cancel();
  }
  {
    // Exchange X and Y twice gives back curves and titles.
    const PlotTab before = tab;
    ModifyPlotModel m;
    ASSERT_TRUE(m.Open(Plots()));
    ASSERT_TRUE(m.ExchangeVisible);
    m.ExchangeXYChecked = true;
    ASSERT_TRUE(m.Apply());
    EXPECT_EQ(tab.Curves[0].AxisName[0], "P");
    // The first two texts are the axis titles, so after the exchange the first must read what the
    // second did.
    EXPECT_EQ(tab.Texts[0].theText, before.Texts[1].theText);
    EXPECT_EQ(tab.Texts[2].Orientation, 1);  // a legend inside the plot turned
    EXPECT_NE(tab.Texts[2].theRect.Left, before.Texts[2].theRect.Left);
    // The box describes the state wanted, not a command to swap. Clearing it and applying again
    // exchanges the axes back.
    m.ExchangeXYChecked = false;
    ASSERT_TRUE(m.Apply());
    EXPECT_EQ(tab.Curves, before.Curves);
    ASSERT_EQ(tab.Texts.size(), before.Texts.size());
    for (size_t i = 0; i < tab.Texts.size(); ++i) {
      const PlotText &now = tab.Texts[i], &was = before.Texts[i];
      EXPECT_EQ(now.theText, was.theText);
      EXPECT_EQ(now.Orientation, was.Orientation);
      // Mirrored twice on a plot wider than high: back within a pixel.
      EXPECT_NEAR(now.theRect.Left, was.theRect.Left, 1) << i;
      EXPECT_NEAR(now.theRect.Top, was.theRect.Top, 1) << i;
    }
    m.Cancel();
  }
}

TEST_F(ModifyPlotTest, RightAxisTitleComesAndGoesWithItsCurves) {
  MakeTable(10);
  PlotTab& tab = MakePlot({"P", "Q"});
  ModifyPlotModel m;
  ASSERT_TRUE(m.Open(Plots()));
  ASSERT_TRUE(m.AxisButtonsEnabled[3]);
  // The shown curve is the last one, Q, so the change lands on Curves[1] and P stays on the left
  // axis.
  m.Y2 = true;
  ASSERT_TRUE(m.Apply());
  EXPECT_EQ(tab.Curves[1].YScale, 2);
  EXPECT_EQ(m.Items[1], "2.  Q (Y2) vs T");
  // This points into the tab's Texts, so it must not be used after the Delete below, which removes
  // a title from that vector.
  const PlotText* title = nullptr;
  for (const PlotText& t : tab.Texts)
    if (t.IsAxisTitle == 3) title = &t;
  ASSERT_NE(title, nullptr);
  EXPECT_EQ(title->theRect.Left, tab.HMax + 55);
  EXPECT_EQ(title->Orientation, 1);
  EXPECT_EQ(title->theText.rfind("Q  ", 0), 0u);
  // Deleting the only curve on the right axis takes its title with it.
  m.Click(1, {1});
  m.Delete();
  for (const PlotText& t : tab.Texts) EXPECT_NE(t.IsAxisTitle, 3);
  EXPECT_EQ(m.Ok(), ModifyPlotModel::Outcome::Kept);
}

// The plot's size is the plot's, not a curve's: it reads the same whichever
// curve is selected, on the left axis or the right, in either unit.
TEST_F(ModifyPlotTest, PlotSizeReadsTheSameForEveryCurve) {
  MakeTable(10);
  MakePlot({"P", "Q"});
  {
    ModifyPlotModel m;
    ASSERT_TRUE(m.Open(Plots()));
    // The right axis is stored through OK first, so that the sizes below are read with one curve
    // on each Y axis.
    m.Y2 = true;
    ASSERT_TRUE(m.Apply());
    ASSERT_EQ(m.Ok(), ModifyPlotModel::Outcome::Kept);
  }
  for (int pass = 0; pass < 2; ++pass) {
    ModifyPlotModel m;
    ASSERT_TRUE(m.Open(Plots()));
    m.SetScreenScale(96, 1.055);  // the Plot window's scale, known after the open
    std::vector<std::string> sizes{m.WidthText + " x " + m.HeightText};
    // (The switch writes two decimals; the centimetres shown for a curve, one.)
    if (pass == 1) {
      ASSERT_TRUE(m.SwitchUnits());
      // The size read before the clicks would differ only in its decimals, such as 15.24 against
      // 15.2. It is dropped, and the first click provides the value the others are compared with.
      sizes.clear();
    }
    // Going to the right axis curve and back also catches a size that drifts with each change of
    // curve, not just one that differs between the two.
    for (int curve : {0, 1, 0}) {
      m.Click(curve, {curve});
      sizes.push_back(m.WidthText + " x " + m.HeightText);
    }
    for (size_t i = 1; i < sizes.size(); ++i) EXPECT_EQ(sizes[i], sizes[0]) << m.Units << " " << i;
    m.Cancel();
  }
}

// The colour shown is the colour drawn: white stays white, an index past the
// colour list (drawn black) shows as black.
TEST_F(ModifyPlotTest, CurveColourShownIsTheColourDrawn) {
  MakeTable(10);
  PlotTab& tab = MakePlot({"P", "Q", "R"});
  tab.Curves[0].ColorNo = 16;
  tab.Curves[1].ColorNo = 17;
  ModifyPlotModel m;
  ASSERT_TRUE(m.Open(Plots()));
  // The dialog opened on the third curve, so both clicks really load another curve's colour into
  // the controls.
  m.Click(0, {0});
  EXPECT_EQ(m.ColorNo, 16);
  m.Click(1, {1});
  EXPECT_EQ(m.ColorNo, 0);
}

TEST_F(ModifyPlotTest, SelectedCurvesTakeTheLookButNotAnImpossibleSpline) {
  MakeTable(10);
  PlotTab& tab = MakePlot({"P", "Q", "R"});
  // Curve 2's X values run back and forth.
  tab.Curves[1].X = {1, 3, 2, 4, 5, 6, 7, 8, 9, 10};
  ModifyPlotModel m;
  ASSERT_TRUE(m.Open(Plots()));
  // Row 0 is shown and all three are selected: Apply stores the controls into the first curve and
  // carries the look over to the other two.
  m.Click(0, {0, 1, 2});
  EXPECT_EQ(m.NSelected, 3);
  EXPECT_FALSE(m.AxisGroupsEnabled);
  m.ColorNo = 4;
  m.Smoothing = true;
  m.SplineMethod = 0;
  ASSERT_TRUE(m.Apply());
  for (const PlotCurve& c : tab.Curves) EXPECT_EQ(c.ColorNo, 4);
  EXPECT_EQ(tab.Curves[0].DoSpline, 1);
  // X runs 1, 3, 2, so no spline can go through this curve. It keeps code 0 but still takes the
  // colour: the look is refused item by item, not as a whole.
  EXPECT_EQ(tab.Curves[1].DoSpline, 0);
  EXPECT_EQ(tab.Curves[2].DoSpline, 1);
  // A stored poly fit of order 9 shows at the slider's end.
  tab.Curves[2].DoSpline = 247;
  m.Click(2, {2});
  EXPECT_EQ(m.SplineMethod, 1);
  EXPECT_EQ(m.SmoothSlider, 8);
  m.Cancel();
}

TEST_F(ModifyPlotTest, GetDataAfterADeleteFinishesAsOkAndUndoBringsTheCurveBack) {
  MakeTable(10);
  PlotTab& tab = MakePlot({"P", "Q"});
  const std::vector<PlotCurve> before = tab.Curves;
  ModifyPlotModel m;
  ASSERT_TRUE(m.Open(Plots()));
  m.Click(0, {0});
  m.Delete();
  ASSERT_EQ(m.Items.size(), 1u);
  text.answers = {"Data of Q"};
  std::vector<std::string> made;
  EXPECT_EQ(m.GetData(&made), ModifyPlotModel::Outcome::Kept);
  ASSERT_EQ(made.size(), 1u);
  const int id = ExistingName(kTableLookup, "Data of Q");
  ASSERT_GT(id, 0);
  const TableRec* t = TableByID(kTableLookup, id);
  EXPECT_EQ(t->RowCount(), 10);
  EXPECT_EQ(t->Columns[0].Title, "T");
  // The new table has a row per point, with X in column 1 and Y in column 2, so row 3 holds 3
  // squared.
  EXPECT_EQ(t->Cell(3, 2), 9);
  EXPECT_EQ(Plots().CurrentTab()->Curves.size(), 1u);
  Plots().DoUndo();
  EXPECT_EQ(Plots().CurrentTab()->Curves, before);
  // A name in use skips the curve and the dialog stays open.
  ModifyPlotModel again;
  // Undo gave the curves back but left the new Lookup table in place, so asking for the same name
  // now meets a table that exists.
  ASSERT_TRUE(again.Open(Plots()));
  again.Click(0, {0});
  text.answers = {"Data of Q"};
  EXPECT_EQ(again.GetData(), ModifyPlotModel::Outcome::StayOpen);
  again.Cancel();
}

TEST_F(ModifyPlotTest, DeletingEveryCurveDeletesTheTabAtOk) {
  MakeTable(10);
  MakePlot({"P"});
  ModifyPlotModel m;
  ASSERT_TRUE(m.Open(Plots()));
  // Deleting the last curve leaves an empty tab while the dialog is open, so Cancel would still be
  // possible. The tab itself goes at OK.
  m.Delete();
  EXPECT_TRUE(m.Items.empty());
  EXPECT_EQ(m.Ok(), ModifyPlotModel::Outcome::LastTabDeleted);
  EXPECT_EQ(Plots().Count(), 0);
}

// ---- Automatic plot data ------------------------------------------------------------

TEST_F(ModifyPlotTest, AutomaticDataRowsQuestionsAndMissingColumns) {
  // An Arrays table whose rows start at 0.
  TableRec* arrays = NewTable(kTableArrays, 5, 2, "Main");
  // With 5 rows counted from 0 the valid range is 0 to 4, which is what FirstMin and LastMax must
  // show. YItem counts from 0 as well, so the second column is item 1.
  arrays->MinArrayNumber = 0;
  arrays->Columns[0].Title = "X[]";
  arrays->Columns[1].Title = "Y[]";
  AutoDataModel a;
  a.TN = kTableArrays;
  a.FromRowI = 0;
  a.ToRowI = 4;
  a.AxisName = {"X[]", "Y[]"};
  a.Activate();
  EXPECT_EQ(a.FirstMin, 0);
  EXPECT_EQ(a.LastMax, 4);
  EXPECT_EQ(a.YItem, 1);
  a.SetAllRows(true);
  EXPECT_EQ(a.SpinFirst, 0);
  EXPECT_EQ(a.SpinLast, 4);

  // An empty Parametric cell in row 5 asks once; No keeps the dialog.
  TableRec* t = MakeTable(10);
  t->SetCell(5, 2, kNotSet);
  AutoDataModel p;
  p.TN = kTableParametric;
  p.FromRowI = 1;
  p.ToRowI = 10;
  // For a Parametric table the axes hold variable indexes. The Lookup case further down uses
  // column numbers in the same field.
  p.AxisVar = {static_cast<int16_t>(Var("T")), static_cast<int16_t>(Var("P"))};
  p.Activate();
  EXPECT_EQ(p.XItems()[static_cast<size_t>(p.YItem)], "P");
  alerts.answer = kModalNo;
  alerts.count = 0;
  EXPECT_FALSE(p.Ok());
  EXPECT_EQ(alerts.count, 1);
  EXPECT_NE(alerts.last_text.find("Missing data in row 5 for P"), std::string::npos) << alerts.last_text;
  alerts.answer = kModalYes;
  EXPECT_TRUE(p.Ok());
  // A Lookup table reports its missing values as well.
  TableRec* lk = NewTable(kTableLookup, 4, 2, "Lookup 1");
  for (int r = 1; r <= 4; ++r) lk->SetCell(r, 1, r), lk->SetCell(r, 2, r);
  lk->SetCell(2, 2, kNotSet);
  AutoDataModel l;
  l.TN = kTableLookup;
  l.FromRowI = 1;
  l.ToRowI = 4;
  l.AxisVar = {1, 2};
  l.Activate();
  alerts.answer = kModalNo;
  alerts.count = 0;
  EXPECT_FALSE(l.Ok());
  EXPECT_EQ(alerts.count, 1);
  EXPECT_EQ(alerts.last_text.rfind("Missing data in row 2", 0), 0u) << alerts.last_text;
  // A column the table no longer holds.
  AutoDataModel gone;
  gone.TN = kTableParametric;
  gone.FromRowI = 1;
  gone.ToRowI = 4;
  gone.AxisVar = {static_cast<int16_t>(Var("T")), static_cast<int16_t>(Var("R"))};
  gone.Activate();
  // The column is removed after Activate, as can happen while the dialog stands open. Ok must look
  // at the table again, and it names the column it can no longer find.
  ParametricTable()->DeleteColumn(4);
  EXPECT_FALSE(gone.Ok());
  EXPECT_EQ(alerts.last_text, "Missing data for R");
  alerts.answer = 0;
}

TEST_F(ModifyPlotTest, ADataChangeWhoseColumnWentAwayKeepsTheDialogOpen) {
  MakeTable(10);
  PlotTab& tab = MakePlot({"P"});
  tab.Curves[0].HotWire = true;
  ModifyPlotModel m;
  m.EditDataSource = [](AutoDataModel& d) {
    d.YItem = 2;  // Q
    return d.Ok();
  };
  ASSERT_TRUE(m.Open(Plots()));
  ASSERT_TRUE(m.DataEnabled);
  m.DataClicked();
  // DataClicked has only recorded the change to Q. The column disappears before it is applied, so
  // OK is the step that finds it missing, switches HotWire off and stays open.
  ParametricTable()->DeleteColumn(3);
  alerts.count = 0;
  EXPECT_EQ(m.Ok(), ModifyPlotModel::Outcome::StayOpen);
  EXPECT_EQ(alerts.last_text, LoadMessage(kMsgPlotDataMissing));
  EXPECT_FALSE(tab.Curves[0].HotWire);
  m.Cancel();
  EXPECT_TRUE(tab.Curves[0].HotWire);
  EXPECT_EQ(tab.Curves[0].AxisName[1], "P");
}

TEST_F(ModifyPlotTest, ANewDataSourceReloadsTheCurve) {
  TableRec* t = MakeTable(10);
  PlotTab& tab = MakePlot({"P"});
  tab.Curves[0].HotWire = true;
  t->SetCell(4, 3, kNotSet);
  ModifyPlotModel m;
  m.EditDataSource = [](AutoDataModel& d) {
    d.YItem = 2;  // Q
    d.SpinFirst = 2;
    d.SpinLast = 6;
    return d.Ok();
  };
  ASSERT_TRUE(m.Open(Plots()));
  m.DataClicked();
  ASSERT_TRUE(m.Apply());
  const PlotCurve& c = tab.Curves[0];
  EXPECT_EQ(c.AxisName[1], "Q");
  // Rows 2 to 6 are five, and the blank Q in row 4 is left out instead of being plotted as zero.
  // The Y values are the squares of the remaining row numbers.
  EXPECT_EQ(c.NPts, 4);  // rows 2, 3, 5, 6
  EXPECT_EQ(c.Y, (std::vector<double>{4, 9, 25, 36}));
  EXPECT_EQ(m.Ok(), ModifyPlotModel::Outcome::Kept);
}

// ---- Error bars ----------------------------------------------------------------------

TEST_F(ModifyPlotTest, ErrorBarsFromConstantsTablesAndTheirOwnRows) {
  TableRec* t = MakeTable(10);
  PlotTab& tab = MakePlot({"P"});
  PlotCurve& c = tab.Curves[0];
  ErrorBarModel rel;
  rel.Curve = &c;
  rel.Axis = 2;
  rel.Activate();
  EXPECT_EQ(rel.Width(), kErrorBarNarrowWidth);
  rel.Side[0].Kind = ErrorBarKind::Relative;
  rel.Side[0].RelText = "0.05";
  ASSERT_TRUE(rel.Ok());
  ASSERT_TRUE(c.Uncertainty[1].has_value());
  // Each bar is the fraction times the point's own Y value. For the third point, i = 2, Y is 6 and
  // the bar 0.3.
  for (int i = 0; i < 10; ++i) EXPECT_NEAR((*c.Uncertainty[1])[static_cast<size_t>(i)], 0.05 * 2 * (i + 1), 1e-12);
  EXPECT_FALSE(c.MUncertainty[1].has_value());
  rel.Side[0].RelText = "five";
  EXPECT_FALSE(rel.Ok());
  EXPECT_EQ(rel.Refused, 2);

  // A Lookup table of 8 rows for 10 points: asked, 8 bars, 2 left at 0.
  TableRec* lk = NewTable(kTableLookup, 8, 1, "Bars");
  for (int r = 1; r <= 8; ++r) lk->SetCell(r, 1, 0.5 * r);
  ErrorBarModel look;
  look.Curve = &c;
  look.Axis = 2;
  look.Activate();
  look.Side[0].Kind = ErrorBarKind::Table;
  look.ChooseKind(0, 1);  // Lookup, after Parametric
  alerts.count = 0;
  alerts.answer = kModalYes;
  ASSERT_TRUE(look.Ok());
  EXPECT_EQ(alerts.count, 1);
  EXPECT_EQ(alerts.last_text, LoadMessage(kMsgTooFewUncertaintiesQuestion));
  // The eight values 0.5 x r go to the first eight points, and points 9 and 10 are filled up with
  // 0 so that there is one bar for each point. Answering No instead keeps the dialog open.
  EXPECT_EQ(*c.Uncertainty[1], (std::vector<double>{0.5, 1, 1.5, 2, 2.5, 3, 3.5, 4, 0, 0}));
  alerts.answer = kModalNo;
  EXPECT_FALSE(look.Ok());
  alerts.answer = 0;

  // Parametric cells with uncertainties give them; rows 3 and 7 of the
  // curve's table were blank, so its points are rows 1, 2, 4, 5, 6, 8, 9, 10.
  TableRec* p = ParametricTable();
  // Columns counts from 0, so this is Q, which SetCell addresses as column 3. Its uncertainties
  // are stored by row number from 1, with element 0 left unset.
  TDataLink& q = p->Columns[2];
  q.UncertaintyPos = 0;
  q.UncertData.assign(q.Data.size(), kNotSet);
  for (int r = 1; r <= 10; ++r) q.UncertData[static_cast<size_t>(r)] = 0.01 * r;
  for (int row : {3, 7}) t->SetCell(row, 2, kNotSet);
  // This destroys the first plot, so tab, c and the Curve pointers of the two models above must
  // not be used from here on.
  Plots().DisposeAll();
  PlotTab& gaps = MakePlot({"P"});
  PlotCurve& g = gaps.Curves[0];
  ASSERT_EQ(g.NPts, 8);
  ErrorBarModel fromTable;
  fromTable.Curve = &g;
  fromTable.Axis = 2;
  fromTable.Activate();
  fromTable.Side[0].Kind = ErrorBarKind::Table;
  fromTable.ChooseKind(0, 0);
  fromTable.Side[0].Column = 2;  // Q, with uncertainties
  ASSERT_TRUE(fromTable.Ok());
  // The bars follow the rows the points came from, not their position in the curve. The third
  // point is row 4 and gets 0.04; taking the rows in sequence would give it 0.03.
  EXPECT_EQ(*g.Uncertainty[1], (std::vector<double>{0.01, 0.02, 0.04, 0.05, 0.06, 0.08, 0.09, 0.1}));
  fromTable.Side[0].Column = 3;  // R = 10 - r, no uncertainties
  ASSERT_TRUE(fromTable.Ok());
  EXPECT_EQ(*g.Uncertainty[1], (std::vector<double>{9, 8, 6, 5, 4, 2, 1, 0}));
  // Separate lower values widen the dialog.
  fromTable.Identical = false;
  EXPECT_EQ(fromTable.Width(), kErrorBarWideWidth);
  EXPECT_EQ(fromTable.UpperCaption(), "Upper Uncertainty Value");
  // Side 1 holds the lower values and counts only when Identical is off. They are stored in
  // MUncertainty, one for each of the 8 points.
  fromTable.Side[1].Kind = ErrorBarKind::Absolute;
  fromTable.Side[1].AbsText = "0.25";
  ASSERT_TRUE(fromTable.Ok());
  EXPECT_EQ(*g.MUncertainty[1], std::vector<double>(8, 0.25));
}

TEST_F(ModifyPlotTest, ErrorBarBoxOpensTheDialogAndOkDropsUncheckedBars) {
  MakeTable(10);
  PlotTab& tab = MakePlot({"P"});
  ModifyPlotModel m;
  int opened = 0;
  m.EditErrorBars = [&](ErrorBarModel& e) {
    ++opened;
    e.Side[0].Kind = ErrorBarKind::Absolute;
    e.Side[0].AbsText = "0.5";
    return e.Ok();
  };
  ASSERT_TRUE(m.Open(Plots()));
  ASSERT_TRUE(m.ErrorBarsEnabled[1]);
  m.ErrorBarClicked(2, true);
  EXPECT_EQ(opened, 1);
  ASSERT_TRUE(m.Apply());
  EXPECT_TRUE(tab.Curves[0].DoUncertainty[1]);
  m.ErrorBarClicked(2, false);
  EXPECT_EQ(m.Ok(), ModifyPlotModel::Outcome::Kept);
  // Clearing the box and pressing OK removes the stored bars as well as the flag that draws them,
  // so checking the box later would not bring the old values back.
  EXPECT_FALSE(tab.Curves[0].Uncertainty[1].has_value());
  EXPECT_FALSE(tab.Curves[0].DoUncertainty[1]);
}

}  // namespace
}  // namespace zor
