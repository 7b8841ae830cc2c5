// The plot text dialog's model over a plot tab: new items, several items,
// integrals, point links, Apply and Cancel.
#include "plots/dialogs/plot_text.h"

#include <gtest/gtest.h>

#include "core/model.h"
#include "core/options.h"

namespace zor {
namespace {

// Builds an item in font 1 with a fixed rectangle 50 wide and 20 high, so a test names just the
// text, size, colour and selection it is about.
PlotText Item(const std::string& text, int16_t size, int16_t color = 0, bool selected = false) {
  PlotText t;
  t.theText = text;
  t.SizeNo = size;
  t.ColorNo = color;
  t.FontNo = 1;
  t.Selected = selected;
  t.theRect = {100, 100, 150, 120};
  return t;
}

// Gives n points on the line Y = 2X, with X from 0 to n - 1. The stored units are English while
// the fixture's variables are SI, which lets a test tell which of the two a text was built from.
PlotCurve Curve(int n) {
  PlotCurve c;
  c.NPts = static_cast<int16_t>(n);
  for (int i = 0; i < n; ++i) {
    c.X.push_back(i);
    c.Y.push_back(2.0 * i);
  }
  c.AxisName = {"v", "P"};
  c.AxisUnits = {"ft^3/lb", "psia"};
  return c;
}

class PlotTextDialog : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetBlocks();
    // The order matters: v becomes variable 1 and P variable 2, the numbers the integral test puts
    // into AxisVar.
    AddVariable("v", "m^3/kg");
    AddVariable("P", "kPa");
    // The ten points of the second curve are the bound that the point-link test clamps to.
    tab.Curves = {Curve(4), Curve(10)};
  }
  void TearDown() override { ResetBlocks(); }
  static void AddVariable(const std::string& name, const std::string& units) {
    VariableRec v;
    v.Name = name;
    v.UCName = UpperName(name);
    v.Units = units;
    MainBlock().Variable.push_back(v);
  }
  PlotTab tab;
};

// With two items on the tab the new one gets size 16 and colour 0; with five it copies size 22 and
// colour 5 from the last. Activate puts the item on the tab at once, marked by a negative MarkIt,
// so Cancel has to take it off again.
TEST_F(PlotTextDialog, ANewItemTakesTheDefaultsOrCopiesTheLastOfSeveral) {
  tab.Texts = {Item("a", 10, 3), Item("b", 11, 4)};
  PlotTextDialogModel m(tab);
  m.isNew = true;
  ASSERT_TRUE(m.Activate());
  ASSERT_EQ(tab.Texts.size(), 3u);
  EXPECT_EQ(tab.Texts[2].SizeNo, 16);
  EXPECT_EQ(tab.Texts[2].ColorNo, 0);
  EXPECT_EQ(tab.Texts[2].FontNo, FormatInfo().AxisFontNo[1]);
  EXPECT_LT(tab.Texts[2].MarkIt, 0);  // not drawn until stored
  m.Cancel();
  EXPECT_EQ(tab.Texts.size(), 2u);

  tab.Texts = {Item("a", 10), Item("b", 11), Item("c", 12), Item("d", 13), Item("e", 22, 5)};
  PlotTextDialogModel five(tab);
  five.isNew = true;
  ASSERT_TRUE(five.Activate());
  EXPECT_EQ(tab.Texts[5].SizeNo, 22);
  EXPECT_EQ(tab.Texts[5].ColorNo, 5);
  EXPECT_EQ(five.SizeText, "22");
}

TEST_F(PlotTextDialog, IntegralOfAParametricCurveShowsTheVariablesUnits) {
  // A positive table number together with AxisVar ties the curve to variables 1 and 2, so the
  // units come from them instead of from AxisUnits.
  tab.Curves[0].TableNo = 1;
  tab.Curves[0].AxisVar = {1, 2};  // X is v, Y is P
  PlotTextDialogModel m(tab);
  m.isNew = true;
  ASSERT_TRUE(m.Activate());
  m.ChooseKind(TextItemKind::Integral);
  m.ShowName = m.ShowUnits = true;
  m.NameUnitsChanged();
  EXPECT_NE(m.Text.find("d(v) = "), std::string::npos);
  const std::string tail = " [kPa-(m^3/kg)]";
  ASSERT_GE(m.Text.size(), tail.size());
  EXPECT_EQ(m.Text.substr(m.Text.size() - tail.size()), tail);
  // The second curve keeps its stored units.
  m.ChooseValue(1);
  EXPECT_NE(m.Text.find("[psia-(ft^3/lb)]"), std::string::npos);
  ASSERT_TRUE(m.Ok());
  // ChooseValue counts from 0, so index 1 is the second curve, which is stored as VarNo -2.
  EXPECT_EQ(tab.Texts.back().VarNo, -2);
  EXPECT_EQ(tab.Texts.back().theText, m.Text);
  EXPECT_EQ(tab.Texts.back().MarkIt, 0);
}

// For several items the size box holds a change, not a size: it opens at 0, and a step of 2 turns
// 10, 12 and 14 into 12, 14 and 16. The unselected fourth item and the texts themselves must stay
// as they were.
TEST_F(PlotTextDialog, SeveralSelectedItemsGrowAndTakeTheChangedStyle) {
  tab.Texts = {Item("a", 10, 0, true), Item("b", 12, 0, true), Item("c", 14, 0, true), Item("d", 9)};
  PlotTextDialogModel m(tab);
  m.TextItemNo = 0;
  ASSERT_TRUE(m.Activate());
  EXPECT_TRUE(m.Several());
  EXPECT_FALSE(m.PointLinkShown());
  EXPECT_EQ(m.SizeText, "0");
  m.StepSize(2);
  MarkupEdit none;
  m.ToggleStyle('b', none);
  ASSERT_TRUE(m.Ok());
  EXPECT_EQ(tab.Texts[0].SizeNo, 12);
  EXPECT_EQ(tab.Texts[1].SizeNo, 14);
  EXPECT_EQ(tab.Texts[2].SizeNo, 16);
  EXPECT_EQ(tab.Texts[3].SizeNo, 9);
  EXPECT_EQ(tab.Texts[2].StyleNo, 1);
  EXPECT_EQ(tab.Texts[3].StyleNo, 0);
  EXPECT_EQ(tab.Texts[1].theText, "b");
}

TEST_F(PlotTextDialog, ApplyKeepsMakingItemsAndCancelRemovesThemAll) {
  tab.Texts = {Item("title", 14)};
  PlotTextDialogModel m(tab);
  m.isNew = true;
  ASSERT_TRUE(m.Activate());
  for (const char* text : {"A", "B", "C"}) {
    m.Text = text;
    m.TextChanged();
    ASSERT_TRUE(m.Apply());
  }
  // Five items are the title, the three applied ones and the blank that the last Apply started.
  ASSERT_EQ(tab.Texts.size(), 5u);
  EXPECT_EQ(tab.Texts[3].theText, "C");
  EXPECT_EQ(tab.Texts[2].theRect.Top + 20, tab.Texts[3].theRect.Top);
  m.Cancel();
  ASSERT_EQ(tab.Texts.size(), 1u);
  EXPECT_EQ(tab.Texts[0].theText, "title");

  // OK right after Apply drops the blank item the Apply made.
  PlotTextDialogModel once(tab);
  once.isNew = true;
  ASSERT_TRUE(once.Activate());
  once.Text = "A";
  once.TextChanged();
  ASSERT_TRUE(once.Apply());
  ASSERT_TRUE(once.Ok());
  ASSERT_EQ(tab.Texts.size(), 2u);
  EXPECT_EQ(tab.Texts[1].theText, "A");
}

// Linking and the legend entry exclude each other because both are kept in LegendPlotNo: 1 is the
// legend of curve 1, -2 a link to curve 2. A refused size must leave the item untouched, including
// fields that were valid.
TEST_F(PlotTextDialog, LinkToADataPointAndARefusedSize) {
  tab.Settings.Animate = 1;
  tab.Texts = {Item("peak", 12)};
  tab.Texts[0].LegendPlotNo = 1;
  PlotTextDialogModel m(tab);
  m.TextItemNo = 0;
  ASSERT_TRUE(m.Activate());
  EXPECT_EQ(m.LegendIndex, 1);
  m.PointNo = 70;
  m.ChooseLink(2);
  EXPECT_EQ(m.PointNo, 10);  // clamped into the curve
  EXPECT_EQ(m.LegendIndex, 0);
  m.PointNo = 7;
  m.FrameNo = 3;
  m.FrameEqual = true;
  m.Text = "changed";
  m.SizeText = "1x";
  EXPECT_FALSE(m.Ok());
  EXPECT_TRUE(m.HasError);
  EXPECT_EQ(tab.Texts[0].theText, "peak");  // nothing stored
  m.SizeText = "12";
  ASSERT_TRUE(m.Ok());
  const PlotText& t = tab.Texts[0];
  EXPECT_EQ(t.LegendPlotNo, -2);
  EXPECT_EQ(t.PointNo, 7);
  EXPECT_EQ(t.theRect.Left, 999);
  EXPECT_EQ(t.AnimateOrder, 3);

  PlotTextDialogModel again(tab);
  again.TextItemNo = 0;
  ASSERT_TRUE(again.Activate());
  EXPECT_EQ(again.LinkCurve, 2);
  EXPECT_EQ(again.PointNo, 7);
  // Unlinking also has to clear the stored point number, not just the link.
  again.ChooseLink(0);
  again.LegendIndex = 1;
  ASSERT_TRUE(again.Ok());
  EXPECT_EQ(tab.Texts[0].LegendPlotNo, 1);
  EXPECT_EQ(tab.Texts[0].PointNo, 0);
}

// A style flag on the item is turned into markup when it opens, so OK stores the markup with
// StyleNo 0; keeping both would state the style twice. Cancel must bring back the flag and the
// unmarked text.
TEST_F(PlotTextDialog, AStyledItemOpensAsMarkupAndCancelRestoresIt) {
  tab.Texts = {Item("abc", 12)};
  tab.Texts[0].StyleNo = 1;
  const PlotText before = tab.Texts[0];
  PlotTextDialogModel m(tab);
  m.TextItemNo = 0;
  ASSERT_TRUE(m.Activate());
  EXPECT_EQ(m.Text, "\\babc\\b");
  m.Orientation = kTextInclined;
  m.Text = "a\\mb";
  m.TextChanged();
  EXPECT_EQ(m.Orientation, kTextVertical);
  m.Cancel();
  EXPECT_EQ(tab.Texts[0], before);

  PlotTextDialogModel ok(tab);
  ok.TextItemNo = 0;
  ASSERT_TRUE(ok.Activate());
  ASSERT_TRUE(ok.Ok());
  EXPECT_EQ(tab.Texts[0].theText, "\\babc\\b");
  EXPECT_EQ(tab.Texts[0].StyleNo, 0);
}

}  // namespace
}  // namespace zor
