// Plot templates: the file a plot writes, what applying one changes and keeps,
// and the files the strict reader refuses.
#include "plots/templates.h"

#include <gtest/gtest.h>

#include <functional>

namespace zor {
namespace {

// Vertical positions grow downwards, so V0 = 400 is the bottom edge and VMax = 100 the top; the
// clip rectangle repeats these edges. The centring test computes from this frame. Every curve
// starts with 1 for line, symbol and colour, so a changed value stands out.
PlotTab MakeTab(int curves) {
  PlotTab t;
  t.H0 = 100;
  t.HMax = 500;
  t.V0 = 400;
  t.VMax = 100;
  t.Settings.PlotClipRect = {100, 100, 500, 400};
  t.Settings.PlotWindowWidth = 700;
  t.Settings.PlotWindowHeight = 500;
  t.Settings.AxisSizeNo = {16, 16, 16, 16};
  t.Settings.MajorTickSize = 5;
  t.Settings.MinorTickSize = 3;
  for (int i = 0; i < curves; ++i) {
    PlotCurve c;
    c.MinV = {0, 0};
    c.MaxV = {10, 10};
    c.LineNo = 1;
    c.SymbolNo = 1;
    c.ColorNo = 1;
    c.SymbolSize = 6;
    t.Curves.push_back(c);
  }
  return t;
}

// Orientation 1 makes a vertical text. The position counts too: the tests put x axis titles below
// 400, vertical ones left of 100 and legend texts inside the frame.
PlotText Text(int left, int top, int right, int bottom, const std::string& text, uint8_t orientation = 0) {
  PlotText x;
  x.theRect = {static_cast<int16_t>(left), static_cast<int16_t>(top), static_cast<int16_t>(right),
               static_cast<int16_t>(bottom)};
  x.theText = text;
  x.Orientation = orientation;
  x.SizeNo = 12;
  return x;
}

// The template's text with value line `line` (1-based) replaced.
std::string WithLine(const PlotTemplate& t, int line, const std::string& value) {
  std::string text = PlotTemplateText(t);
  size_t start = 0;
  for (int i = 1; i < line; ++i) start = text.find("\r\n", start) + 2;
  const size_t end = text.find("\r\n", start);
  return text.substr(0, start) + value + text.substr(end);
}

PlotTemplate Parsed(const std::string& text) {
  PlotTemplate t;
  std::string why;
  // EXPECT rather than ASSERT, because the ASSERT macros return without a value and do not compile
  // in a function returning a template.
  EXPECT_TRUE(ParsePlotTemplate(text, t, why)) << why;
  return t;
}

TEST(PlotTemplates, WrittenFileHoldsTheLinesAndRereadsToTheSameValues) {
  PlotTab tab = MakeTab(2);
  tab.Curves[1].LineNo = 4;
  tab.Curves[1].SymbolNo = 9;
  tab.Curves[1].ColorNo = 2;
  tab.Settings.AutoAxisScaling = {true, false, true, false};  // upper, lower, left, right
  tab.Texts.push_back(Text(200, 420, 300, 435, "\\b\\iTime\\b"));  // style from its codes: 3
  tab.Texts.push_back(Text(40, 150, 55, 300, "Y", 1));
  tab.Texts.push_back(Text(300, 150, 360, 165, "legend"));
  tab.Texts.back().ColorNo = 4;
  const PlotTemplate t = PlotTemplateOf(tab, FormatInfoRec{});
  const std::string text = PlotTemplateText(t);
  EXPECT_EQ(text.substr(0, 55), "V1    \\\\version number for .zpt file - do not change\r\n7");
  EXPECT_NE(text.find("\r\n700 500  \\\\plot window width and height\r\n"), std::string::npos);
  // The tab stores upper, lower, left, right while the file wants bottom, left, top, right, so {1,
  // 0, 1, 0} is written as 0 1 1 0.
  EXPECT_NE(text.find("\r\n0 1 1 0  \\\\auto axis scaling; bottom, left, top, right (0=off, 1=on)\r\n"),
            std::string::npos);
  EXPECT_NE(text.find("\r\n-16  \\\\axis font size number"), std::string::npos);
  EXPECT_NE(text.find("\r\n3  \\\\Axis label style number"), std::string::npos);
  EXPECT_NE(text.find("\r\n-4  \\\\Legend color number"), std::string::npos);
  EXPECT_NE(text.find("\r\n4 9 2  \\\\ LineNo, SymbolNo, ColorNo for plot line 2  (See lists below)\r\n-999"),
            std::string::npos);
  EXPECT_NE(text.find("\r\n\\\\ 15. LtGray\r\n"), std::string::npos);
  EXPECT_NE(text.find("\r\n\\\\ 21. open bar\r\n"), std::string::npos);
  EXPECT_EQ(text.find('\n', 0), text.find("\r\n", 0) + 1);
  EXPECT_EQ(Parsed(text), t);
  // Through a file as well.
  const std::string path = testing::TempDir() + "/look.zpt";
  std::string why;
  ASSERT_TRUE(WritePlotTemplateFile(path, t, why)) << why;
  PlotTemplate back;
  ASSERT_TRUE(ReadPlotTemplateFile(path, back, why)) << why;
  EXPECT_EQ(back, t);
}

TEST(PlotTemplates, ApplyingSetsWhatTheLinesNameAndKeepsTheRest) {
  PlotTab source = MakeTab(2);
  source.Curves[0] = {};
  source.Curves[0].LineNo = 3;
  source.Curves[0].SymbolNo = 8;
  source.Curves[0].ColorNo = 2;
  source.Curves[0].SymbolSize = 6;
  source.Curves[1].LineNo = 4;
  source.Curves[1].SymbolNo = 9;
  source.Curves[1].ColorNo = 5;
  const PlotTemplate t = PlotTemplateOf(source, FormatInfoRec{});
  PlotTab target = MakeTab(3);
  // The two-curve template has no line for the third curve, so its 7, 12 and 11 have to survive.
  target.Curves[2].LineNo = 7;
  target.Curves[2].SymbolNo = 12;
  target.Curves[2].ColorNo = 11;
  ApplyPlotTemplate(target, t, {});
  EXPECT_EQ(target.Curves[0].LineNo, 3);
  EXPECT_EQ(target.Curves[0].SymbolNo, 8);
  EXPECT_EQ(target.Curves[1].ColorNo, 5);
  EXPECT_EQ(target.Curves[2].LineNo, 7);
  EXPECT_EQ(target.Curves[2].SymbolNo, 12);
  EXPECT_EQ(target.Curves[2].ColorNo, 11);

  struct Case {
    int line;
    std::string value;
    std::function<void(const PlotTab&)> check;
  } cases[] = {
      {11, "-99", [](const PlotTab& p) { EXPECT_EQ(p.Settings.MajorTickSize, 5); }},
      {12, "-99", [](const PlotTab& p) { EXPECT_EQ(p.Settings.MinorTickSize, 3); }},
      {11, "-4", [](const PlotTab& p) { EXPECT_EQ(p.Settings.MajorTickSize, -4); }},
      {5, "1 0 1 0",
       [](const PlotTab& p) {
         // 1 0 1 0 switches bottom and top on, which are the first two entries in the tab's order.
         EXPECT_EQ(p.Settings.AutoAxisScaling, (std::array<bool, 4>{true, true, false, false}));
       }},
      {5, "2 2 2 2",
       [](const PlotTab& p) {
         EXPECT_EQ(p.Settings.AutoAxisScaling, (std::array<bool, 4>{false, true, true, false}));
       }},
      {19, "2", [](const PlotTab& p) { EXPECT_EQ(p.Curves[2].SymbolSize, 4); }},
      {19, "40", [](const PlotTab& p) { EXPECT_EQ(p.Curves[0].SymbolSize, 18); }},
      {19, "0", [](const PlotTab& p) { EXPECT_EQ(p.Curves[1].SymbolSize, 7); }},
      {14, "-99", [](const PlotTab& p) { EXPECT_EQ(p.Settings.AxisSizeNo[3], 99); }},
      {14, "-5000", [](const PlotTab& p) { EXPECT_EQ(p.Settings.AxisSizeNo[0], 99); }},
      {2, "30000 30000",
       [](const PlotTab& p) {
         EXPECT_EQ(p.Settings.PlotWindowWidth, 1280);
         EXPECT_EQ(p.Settings.PlotWindowHeight, 1024);
       }},
  };
  for (const Case& c : cases) {
    PlotTab p = MakeTab(3);
    p.Settings.AutoAxisScaling = {false, true, true, false};
    p.Curves[1].SymbolSize = 7;
    ApplyPlotTemplate(p, Parsed(WithLine(t, c.line, c.value)), {1280, 1024});
    SCOPED_TRACE("line " + std::to_string(c.line) + ": " + c.value);
    c.check(p);
  }
}

TEST(PlotTemplates, CentringStripsBoldCodesAndCentresTheAxisTitles) {
  PlotTab tab = MakeTab(1);
  tab.Texts.push_back(Text(120, 420, 220, 435, "\\bTime\\b"));
  tab.Texts.push_back(Text(40, 110, 55, 190, "Y", 1));
  PlotTemplate t = PlotTemplateOf(tab, FormatInfoRec{});
  ASSERT_LT(t.AxisSize, 0);  // written negated: centring on
  // The repaint measures the texts: the title 100 wide, the vertical one 80 high.
  TemplateLimits limits;
  int repaints = 0;
  // The sizes are measured from the left and top edges, so the repaint moves no text; only the
  // centring does.
  limits.Repaint = [&repaints](PlotTab& p) {
    ++repaints;
    for (PlotText& x : p.Texts) {
      x.theRect.Right = static_cast<int16_t>(x.theRect.Left + (x.Orientation == 1 ? 15 : 100));
      x.theRect.Bottom = static_cast<int16_t>(x.theRect.Top + (x.Orientation == 1 ? 80 : 15));
    }
  };
  ApplyPlotTemplate(tab, t, limits);
  EXPECT_EQ(repaints, 1);
  EXPECT_EQ(tab.Texts[0].theText, "Time");
  // Middle of the frame less half the text: (100 + 500) / 2 - 100 / 2 = 250 across, and (100 +
  // 400) / 2 - 80 / 2 = 210 down.
  EXPECT_EQ(tab.Texts[0].theRect.Left, 250);  // centred under 100..500
  EXPECT_EQ(tab.Texts[1].theRect.Top, 210);   // centred along 100..400
}

TEST(PlotTemplates, DamagedFilesAreRefusedWhole) {
  const PlotTemplate t = PlotTemplateOf(MakeTab(2), FormatInfoRec{});
  const std::string good = PlotTemplateText(t);
  struct Case {
    const char* name;
    std::string text;
  } cases[] = {
      {"no header", good.substr(good.find("\r\n") + 2)},
      {"letters on line 7", WithLine(t, 7, "abc  \\\\border color number")},
      {"one number missing on line 2", WithLine(t, 2, "700  \\\\plot window width and height")},
      {"a fraction on line 12", WithLine(t, 12, "3.5")},
      {"fewer curve lines than announced", WithLine(t, 28, "5")},
      {"empty", ""},
  };
  for (const Case& c : cases) {
    PlotTemplate out;
    out.WindowWidth = 12345;
    std::string why;
    EXPECT_FALSE(ParsePlotTemplate(c.text, out, why)) << c.name;
    EXPECT_FALSE(why.empty()) << c.name;
    EXPECT_EQ(out.WindowWidth, 12345) << c.name;
  }
}

}  // namespace
}  // namespace zor
