// The axis dialog's model over a real plot tab: what Apply stores and
// refuses, the scale-variable question, switching axes, the recorded line,
// Cancel; and the remapping of texts and objects after an axis change.
#include "plots/dialogs/modify_axis.h"

#include <gtest/gtest.h>

#include "core/macro_recorder.h"
#include "core/values.h"
#include "plots/dialogs/remap.h"
#include "plots/window/plot_geometry.h"
#include "solver/text_test_fixture.h"

namespace zor {
namespace {

// A plot rectangle from x 100 to 500 and y 100 (top) to 400 (bottom).
void FrameTab(PlotTab& t) {
  t.H0 = 100;
  t.HMax = 500;
  t.V0 = 400;
  t.VMax = 100;
  t.Settings.PlotClipRect = {100, 100, 500, 400};
}

PlotCurve Curve(double xmin, double xmax, double ymin, double ymax) {
  PlotCurve c;
  c.NPts = 2;
  c.PlotType = static_cast<uint8_t>(PlotKind::Both);
  c.MinV = {xmin, ymin};
  c.MaxV = {xmax, ymax};
  c.MajorTicks = {4, 5};
  c.Interval = {0, 0};
  c.Style = {1, 1};
  c.PlotDigits = {1, 1};
  c.MinorTicks = {1, 1};
  c.TableNo = 1;
  c.XScale = 1;
  c.YScale = 1;
  c.X = {xmin, xmax};
  c.Y = {ymin, ymax};
  return c;
}

PlotText Text(int left, int top, int right, int bottom) {
  PlotText t;
  t.theRect = {static_cast<int16_t>(left), static_cast<int16_t>(top), static_cast<int16_t>(right),
               static_cast<int16_t>(bottom)};
  t.theText = "label";
  return t;
}

class ModifyAxisTest : public testing_support::EquationTextTest {
 protected:
  void SetUp() override {
    EquationTextTest::SetUp();
    InstallMacroRecorder(&recorder);
    Plots().DisposeAll();
    ASSERT_EQ(Compile("A = 1\n"), 0);
    PlotTab& t = Plots().CreateTab();
    Plots().Current = 0;
    FrameTab(t);
    t.Curves.push_back(Curve(0, 100, 0, 10));
  }
  void TearDown() override {
    InstallMacroRecorder(nullptr);
    Plots().DisposeAll();
    EquationTextTest::TearDown();
  }
  PlotTab& Tab() { return *Plots().CurrentTab(); }
  CollectingMacroRecorder recorder;
};

TEST_F(ModifyAxisTest, ApplyStoresLogLimitsAndIntervalsAndRefusesBadOnes) {
  ModifyAxisModel m(Plots());
  ASSERT_TRUE(m.Activate(1));
  EXPECT_EQ(m.MinText, "0.0");
  EXPECT_EQ(m.IntervalText, "25.0");  // 0 interval shown as range / intervals
  // Interval 25 on 0..100: four intervals; 100 is the whole range: refused.
  m.IntervalText = "25";
  EXPECT_EQ(m.Apply(), AxisField::None);
  EXPECT_EQ(Tab().Curves[0].MajorTicks[0], 4);
  EXPECT_EQ(Tab().Curves[0].Interval[0], 25);
  m.IntervalText = "100";
  EXPECT_EQ(m.Apply(), AxisField::Interval);
  // A maximum not above the minimum; a size below 1; a negative tick count.
  m.IntervalText = "25";
  m.MaxText = "-5";
  EXPECT_EQ(m.Apply(), AxisField::Max);
  m.SetDefaults();
  m.MaxText = "100";
  m.SizeText = "0.4";
  EXPECT_EQ(m.Apply(), AxisField::Size);
  m.SizeText = "12";
  m.MinorText = "-3";
  EXPECT_EQ(m.Apply(), AxisField::MinorTicks);
  // A log axis given the minimum 0 stores 0.001 and no zero line.
  m.SetDefaults();
  m.ZeroLine = true;
  m.ChooseLog();
  m.MinText = "0";
  EXPECT_EQ(m.StyleLetter, 'A');
  EXPECT_FALSE(m.IntervalShown());
  EXPECT_EQ(m.Apply(), AxisField::None);
  EXPECT_EQ(Tab().Curves[0].LogLinear[0], 1);
  EXPECT_DOUBLE_EQ(Tab().Curves[0].MinV[0], 0.001);
  EXPECT_EQ(Tab().Curves[0].ZeroLine[0], 0);
  EXPECT_EQ(Tab().Curves[0].Style[0], 3);
}

// Switched to log, an axis tells how many points of the curves drawn against
// it it cannot show (zero or negative values), once, and nothing when all
// are positive; its limits, left as they were, become the decades around the
// values it shows.
TEST_F(ModifyAxisTest, SwitchingToLogTellsHowManyPointsCannotBeShown) {
  PlotCurve& c = Tab().Curves[0];
  c.NPts = 5;
  c.X = {-2, 0, 1, 10, 100};
  c.Y = {1, 2, 3, 4, 5};
  ModifyAxisModel m(Plots());
  ASSERT_TRUE(m.Activate(1));
  m.ChooseLog();
  alerts.last_text.clear();
  EXPECT_EQ(m.Apply(), AxisField::None);
  EXPECT_NE(alerts.last_text.find("2 points of 5"), std::string::npos) << alerts.last_text;
  alerts.last_text.clear();
  EXPECT_EQ(m.Apply(), AxisField::None);  // already logarithmic: said once
  EXPECT_EQ(alerts.last_text, "");
  ModifyAxisModel y(Plots());
  ASSERT_TRUE(y.Activate(2));
  y.ChooseLog();
  EXPECT_EQ(y.Apply(), AxisField::None);
  EXPECT_EQ(alerts.last_text, "");  // every Y value is positive
  // Each axis now spans the decades around its values above zero.
  EXPECT_NEAR(c.MinV[0], 1, 1e-9);
  EXPECT_NEAR(c.MaxV[0], 100, 1e-9);
  EXPECT_NEAR(c.MinV[1], 1, 1e-9);
  EXPECT_NEAR(c.MaxV[1], 10, 1e-9);
}

TEST_F(ModifyAxisTest, AMissingVariableIsOfferedAndBecomesTheScaleLimit) {
  ModifyAxisModel m(Plots());
  ASSERT_TRUE(m.Activate(1));
  m.MaxText = "T_max";
  alerts.answer = kModalNo;
  EXPECT_EQ(m.Apply(), AxisField::Max);
  EXPECT_EQ(alerts.last_text,
            "Variable T_max does not exist.  Do you want to allocate variable T_max to be the maximum for this "
            "scale?  (If so, be sure to set T_max to a value in the Equations window.)");
  EXPECT_EQ(VariableIndexByName(MainBlock(), "T_max"), 0);
  alerts.answer = kModalYes;
  EXPECT_EQ(m.Apply(), AxisField::None);
  const int k = VariableIndexByName(MainBlock(), "T_max");
  ASSERT_GT(k, 0);
  EXPECT_EQ(MainBlock().Var(k).Value, -9999);
  EXPECT_EQ(Tab().Settings.MinMaxVarNo[4], k);  // the lower X axis's maximum slot
  // Until the variable has a value the stored number is shown; then the name,
  // and automatic scaling can not be chosen.
  m.SetDefaults();
  EXPECT_EQ(m.MaxText, "100.0");
  MainBlock().Var(k).Value = 250;
  MainBlock().Var(k).InUse = 1;
  m.SetDefaults();
  EXPECT_EQ(m.MaxText, "T_max");
  EXPECT_FALSE(m.AutoScalingEnabled);
  // The upper X axis takes no variables; a bad name is refused without a question.
  const int asked = alerts.count;
  m.MinText = "2bad";
  EXPECT_EQ(m.Apply(), AxisField::Min);
  EXPECT_EQ(alerts.count, asked);
}

TEST_F(ModifyAxisTest, SwitchingStoresTheAxisShownUnlessAnEntryIsRefused) {
  Tab().Settings.AxisFontNo = {0, 1, 2, 3};
  ModifyAxisModel m(Plots());
  ASSERT_TRUE(m.Activate(1));
  m.MinText = "2bad";
  EXPECT_FALSE(m.SwitchTo(2));
  EXPECT_EQ(m.AxisNo, 1);
  m.MinText = "10";
  m.FontNo = 5;
  m.SizeText = "20";
  m.Bold = true;
  m.ColorNo = 2;
  m.SameFont = true;
  EXPECT_TRUE(m.SwitchTo(2));
  EXPECT_EQ(m.AxisNo, 2);
  EXPECT_EQ(Tab().Curves[0].MinV[0], 10);
  // Same font for all axes: font, size, style and colour everywhere.
  for (size_t a = 0; a < 4; ++a) {
    EXPECT_EQ(Tab().Settings.AxisFontNo[a], 5);
    EXPECT_EQ(Tab().Settings.AxisSizeNo[a], 20);
    EXPECT_EQ(Tab().Settings.AxisStyleNo[a], 1);
    EXPECT_EQ(Tab().Settings.AxisColorNo[a], 2);
  }
  EXPECT_EQ(m.MinText, "0.0");  // the Y axis shown now
  EXPECT_TRUE(recorder.lines.empty());  // switching records nothing
}

TEST_F(ModifyAxisTest, OkRecordsTheLineOfTheAxisAndTheUpperAxisWord) {
  Tab().Curves.push_back(Curve(0, 50, 0, 10));
  Tab().Curves[1].XScale = 2;
  ModifyAxisModel m(Plots());
  ASSERT_TRUE(m.Activate(2));
  m.ChooseLog();
  m.MinText = "1";
  m.MaxText = "100";
  m.GridLines = true;
  m.SizeText = "14";
  EXPECT_EQ(m.Ok(), AxisField::None);
  ASSERT_EQ(recorder.lines.size(), 1u);
  EXPECT_EQ(recorder.lines[0],
            "ModifyAxis Y Name='Plot 1' Min=1 Max=100 Int=2.0 Size=14 Style=None Color=Black Log Grids=ON Format=A1");
  // The upper X axis records "X2", which the macro word reads back.
  ModifyAxisModel up(Plots());
  ASSERT_TRUE(up.Activate(0));
  EXPECT_TRUE(up.HasX2Scale());
  up.AutoScaling = true;
  up.Italic = true;
  up.Bold = true;
  up.ShowScale = false;
  EXPECT_EQ(up.Ok(), AxisField::None);
  EXPECT_EQ(recorder.lines.back().substr(0, 39), "ModifyAxis X2 Name='Plot 1' AutoScale S");
  EXPECT_NE(recorder.lines.back().find("Style=BoldItalic"), std::string::npos);
  EXPECT_NE(recorder.lines.back().find("ShowScale=OFF"), std::string::npos);
  struct Word {
    const char* word;
    int axis;
  } words[] = {{"X", 1}, {"y", 2}, {"Y2", 3}, {"x2", 0}, {"Z", -1}, {"", -1}};
  for (const Word& w : words) EXPECT_EQ(AxisNoFromWord(w.word), w.axis) << w.word;
}

TEST_F(ModifyAxisTest, CancelAfterSwitchingThroughThreeAxesRestoresEverything) {
  Tab().Curves.push_back(Curve(0, 50, 0, 10));
  Tab().Curves[1].XScale = 2;
  Tab().Curves.push_back(Curve(0, 100, 0, 10));
  const PlotSettings settings = Tab().Settings;
  const std::vector<PlotCurve> curves = Tab().Curves;
  ModifyAxisModel m(Plots());
  ASSERT_TRUE(m.Activate(1));
  m.IntervalText = "20";
  m.ScaleBy = 3;
  m.Reverse = true;
  m.MaxText = "Xtop";  // a variable limit (allocated)
  ASSERT_TRUE(m.SwitchTo(2));
  m.IntervalText = "5";
  m.ScaleBy = -2;
  m.Reverse = true;
  m.ChooseLog();
  m.MinText = "1";
  ASSERT_TRUE(m.SwitchTo(0));
  m.IntervalText = "10";
  m.Reverse = true;
  m.GridLines = true;
  ASSERT_TRUE(m.SwitchTo(1));
  ASSERT_NE(Tab().Settings, settings);
  m.Cancel();
  EXPECT_EQ(Tab().Settings, settings);
  EXPECT_EQ(Tab().Curves, curves);
  EXPECT_EQ(Tab().UndoType, 0);
}

// ---- remapping

class RemapTest : public ::testing::Test {
 protected:
  void SetUp() override {
    FrameTab(tab);
    tab.Curves.push_back(Curve(0, 100, 0, 10));
  }
  // Changes the first curve's X maximum and remaps along the lower X axis.
  void ChangeXMax(double to) {
    const std::array<double, 2> lo = tab.Curves[0].MinV, hi = tab.Curves[0].MaxV;
    tab.Curves[0].MaxV[0] = to;
    RemapTextsToScale(tab, 1, lo, hi);
    RemapObjectsToScale(tab, 1, lo, hi);
  }
  PlotTab tab;
};

TEST_F(RemapTest, LabelsFollowTheirDataOnLinearAndLogAxes) {
  tab.Texts.push_back(Text(300, 200, 340, 215));  // at X = 50
  tab.Texts.push_back(Text(60, 420, 120, 435));   // an axis title below the plot
  ChangeXMax(200);
  EXPECT_EQ(tab.Texts[0].theRect, (SmallRect{200, 200, 240, 215}));  // the first quarter
  EXPECT_EQ(tab.Texts[1].theRect, (SmallRect{60, 420, 120, 435}));
  // Log axis 1..1000: the label at 10 (one third) stays at 10 (one quarter).
  tab.Curves[0].LogLinear[0] = 1;
  tab.Curves[0].MinV[0] = 1;
  tab.Curves[0].MaxV[0] = 1000;
  tab.Texts[0].theRect = {233, 200, 253, 215};
  ChangeXMax(10000);
  EXPECT_EQ(tab.Texts[0].theRect.Left, 200);
  EXPECT_EQ(tab.Texts[0].theRect.Right, 220);
}

// A label whose value leaves the range when the axes change stays inside the
// frame, at the edge it passed: zooming in on X 0..20 moves the label at
// X = 50 (measured or not) to the right edge, and one at X = 2 after X
// starts at 10 to the left edge.
TEST_F(RemapTest, LabelsWhoseValueLeavesTheRangeStayInsideTheFrame) {
  const struct {
    int left, right;
  } box{100, 500};  // the frame of FrameTab
  tab.Texts.push_back(Text(300, 200, 340, 215));  // at X = 50, measured
  tab.Texts.push_back(Text(300, 220, 999, 999));  // at X = 50, not measured yet
  tab.Texts.push_back(Text(108, 240, 148, 255));  // at X = 2
  ChangeXMax(20);
  EXPECT_EQ(tab.Texts[0].theRect.Right, box.right);
  EXPECT_EQ(tab.Texts[1].theRect.Left, box.right);
  const std::array<double, 2> lo = tab.Curves[0].MinV, hi = tab.Curves[0].MaxV;
  tab.Texts[2].theRect = Text(108, 240, 148, 255).theRect;
  tab.Curves[0].MinV[0] = 10;
  RemapTextsToScale(tab, 1, lo, hi);
  for (const PlotText& t : tab.Texts) {
    EXPECT_GE(t.theRect.Left, box.left);
    EXPECT_LE(t.theRect.Left, box.right);
  }
  EXPECT_EQ(tab.Texts[2].theRect.Left, box.left);
}

TEST_F(RemapTest, ObjectsStretchExceptLockedOrOutsideOnesAndPolylinesMapTheirPoints) {
  PlotObject arrow;
  arrow.ObjectType = static_cast<uint8_t>(PlotObjectKind::Line);
  arrow.theRect = {300, 150, 500, 250};  // X 50 .. 100
  PlotObject locked = arrow;
  locked.Locked = true;
  PlotObject outside = arrow;
  outside.theRect = {20, 20, 60, 60};
  PlotObject poly;
  poly.ObjectType = static_cast<uint8_t>(PlotObjectKind::PolyLine);
  SetPolyVertices(poly, {{200, 150}, {300, 200}, {500, 250}});
  RefreshPolyBounds(poly);
  tab.Objects = {outside, arrow, locked, poly};
  ChangeXMax(200);
  EXPECT_EQ(tab.Objects[0].theRect, outside.theRect);
  EXPECT_EQ(tab.Objects[1].theRect, (SmallRect{200, 150, 300, 250}));
  EXPECT_EQ(tab.Objects[2].theRect, locked.theRect);
  const std::vector<CanvasPoint> pts = PolyVertices(tab.Objects[3]);
  ASSERT_EQ(pts.size(), 3u);
  EXPECT_EQ(pts[0].x, 150);
  EXPECT_EQ(pts[1].x, 200);
  EXPECT_EQ(pts[2].x, 300);
  EXPECT_EQ(pts[2].y, 250);
  // The upper X axis moves no object.
  const SmallRect before = tab.Objects[1].theRect;
  const std::array<double, 2> lo = tab.Curves[0].MinV, hi = tab.Curves[0].MaxV;
  tab.Curves[0].MaxV[0] = 400;
  RemapObjectsToScale(tab, 0, lo, hi);
  EXPECT_EQ(tab.Objects[1].theRect, before);
}

TEST_F(RemapTest, FarValuesAreClampedAndLogScalesWithoutPositiveMinimumAreFlat) {
  EXPECT_EQ(AxisValueToPixel(tab, 1, 1e9, 0, 100), 32600);
  EXPECT_EQ(AxisValueToPixel(tab, 2, 1e9, 0, 10), -32600);
  EXPECT_EQ(AxisValueToPixel(tab, 1, 50, 0, 100), 300);
  EXPECT_DOUBLE_EQ(AxisPixelToValue(tab, 2, 250, 0, 10), 5);
  tab.Curves[0].LogLinear[0] = 1;
  EXPECT_EQ(AxisValueToPixel(tab, 1, 10, 0, 100), 0);
  EXPECT_EQ(AxisPixelToValue(tab, 1, 300, -1, 100), 1);
}

}  // namespace
}  // namespace zor
