// The Diagram's drawing rules without a window: units and suffix codes, the
// style tables, run-mode visibility and bindings, rotation, print and
// picture fit.
#include "diagram/diagram_draw_rules.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>

namespace zor {
namespace {

TEST(DiagramUnitsText, RaisesPowersAndCodesSymbolsWithFormattedNames) {
  struct Case {
    const char* units;
    const char* shown;
  } cases[] = {
      {"m2", "m\\u2"},           {"s-1", "s\\u-1"},        {"OHM", "\\sW\\"},
      {"kohm", "k\\sW\\"},       {"DELTAC", "\\sD\\C"},    {"kg/m3", "kg/m\\u3"},
      {"m2 K", "m\\u2 K"},       {"m2]", "m\\u2]"},        {"R134a", "R134a"},
      {"m2/s", "m2/s"},          {"m^2", "m\\u2"},         {"W/m2-K", "W/m2-K"},
      {"kJ/kg-K", "kJ/kg-K"},    {"m10", "m\\u10"},        {"1/s", "1/s"},
  };
  for (const auto& c : cases) EXPECT_EQ(FormatUnitsCode(c.units, true), c.shown) << c.units;
  EXPECT_EQ(FormatUnitsCode("m2", false), "m2");
  EXPECT_EQ(FormatUnitsCode("OHM", false), "OHM");
}

TEST(DiagramNameSuffixes, FirstOccurrenceOfEachCodeBecomesMarkup) {
  struct Case {
    const char* name;
    const char* coded;
  } cases[] = {
      {"X_DOT", "X\\."},
      {"x_bar", "x\\_"},
      {"A|PLUS", "A|+"},
      {"A|MINUS", "A|\u2013"},
      {"V_DOT_DOT", "V\\._DOT"},  // first occurrence only
      {"T_HAT = 3", "T\\^ = 3"},
      {"Q_DDOT", "Q\\:"},
      {"P|STAR", "P*"},
      {"y_TILDE", "y\\~"},
      {"h_PRIME", "h'"},
  };
  for (const auto& c : cases) {
    std::string s = c.name;
    ConvertNameSuffixCodes(s);
    EXPECT_EQ(s, c.coded) << c.name;
  }
}

TEST(DiagramStyleTables, LineStylesByObjectKind) {
  struct Case {
    int n;
    bool line;
    PenKind pen;
    int width;
    DiagramLineDraw draw;
  } cases[] = {
      {0, true, PenKind::Solid, 2, DiagramLineDraw::None},
      {1, true, PenKind::Solid, 2, DiagramLineDraw::Straight},
      {2, true, PenKind::Solid, 4, DiagramLineDraw::Straight},
      {3, true, PenKind::Dot, 2, DiagramLineDraw::Patterned},
      {4, true, PenKind::Dash, 2, DiagramLineDraw::Patterned},
      {4, false, PenKind::None, 1, DiagramLineDraw::Patterned},
      {6, true, PenKind::Dash, 4, DiagramLineDraw::Patterned},
      {8, true, PenKind::DashDot, 4, DiagramLineDraw::Patterned},
      {9, true, PenKind::None, 1, DiagramLineDraw::None},
      {9, false, PenKind::None, 1, DiagramLineDraw::None},
      {12, true, PenKind::Solid, 3, DiagramLineDraw::Straight},  // keeps the current width
  };
  for (const auto& c : cases) {
    const DiagramLineStyle st = LineStyleFor(c.n, c.line, 2.0, 3);
    EXPECT_EQ(st.pen.kind, c.pen) << c.n << " " << c.line;
    EXPECT_EQ(st.pen.width, c.width) << c.n << " " << c.line;
    EXPECT_EQ(st.line, c.draw) << c.n << " " << c.line;
  }
  EXPECT_TRUE(LineStyleFor(3, true, 1, 1).transparentGaps);
  EXPECT_FALSE(LineStyleFor(1, true, 1, 1).transparentGaps);
  EXPECT_EQ(FillStyleFor(0), BrushKind::Clear);
  EXPECT_EQ(FillStyleFor(5), BrushKind::DiagCross);
  EXPECT_EQ(FillStyleFor(12), BrushKind::Solid);
}

// Variables of a test: number to value; absent numbers have no value.
DiagramValueFn Values(std::map<int, double> v) {
  return [v](int n) -> std::optional<double> {
    auto it = v.find(n);
    if (it == v.end()) return std::nullopt;
    return it->second;
  };
}

PlotObject Box(int l, int t, int r, int b) {
  PlotObject o;
  o.ObjectType = static_cast<uint8_t>(PlotObjectKind::Box);
  o.theRect = {static_cast<int16_t>(l), static_cast<int16_t>(t), static_cast<int16_t>(r), static_cast<int16_t>(b)};
  o.LineNo = 1;
  o.FillStyleNo = 1;
  o.FillColor = 0x00FFFF;
  o.LineColor = 0x0000FF;
  return o;
}

TEST(DiagramObjectRules, RunModeBindingsOverrideStoredValues) {
  const DiagramDrawContext run{.editMode = false};
  PlotObject o = Box(10, 20, 110, 70);
  o.FillStyleVarNo = 1;
  o.LineColorVarNo = 2;
  o.AngleVarNo = 3;
  o.TransparentVarNo = 4;
  o.FillColorVarNo = 5;
  auto vals = Values({{1, 12}, {2, 255.4}, {3, 29.6}, {4, 0.5}, {5, 1e30}});
  ResolvedObject r = ResolveObject(o, run, vals);
  EXPECT_EQ(r.fill.kind, BrushKind::Solid);  // 12 counts as 1
  EXPECT_EQ(r.lineColor, 255u);
  EXPECT_EQ(r.angle, 30);
  EXPECT_TRUE(r.transparent);
  EXPECT_EQ(r.fill.rgb, 0x00FFFFu);  // a colour that does not convert keeps the stored one

  // Edit mode ignores every binding.
  r = ResolveObject(o, DiagramDrawContext{}, vals);
  EXPECT_EQ(r.lineColor, 0x0000FFu);
  EXPECT_EQ(r.angle, 0);
  EXPECT_FALSE(r.transparent);
}

TEST(DiagramObjectRules, PositionVariablesMoveAndHide) {
  const DiagramDrawContext run{.editMode = false, .outputScale = 2};
  PlotObject o = Box(10, 20, 110, 70);
  o.VarNo = {1, 2, 3, 0};
  // Width 40 (scaled by 2), left at 5: the box keeps its new width.
  ResolvedObject r = ResolveObject(o, run, Values({{1, 5}, {2, 7}, {3, 40}}));
  EXPECT_TRUE(r.drawn);
  EXPECT_EQ(r.rect, (CanvasRect{5, 7, 85, 57}));
  // Left + width at or below 0: not drawn at all.
  r = ResolveObject(o, run, Values({{1, -100}, {2, 7}}));
  EXPECT_FALSE(r.drawn);
  // A line is drawn whatever its X1; X2 and Y2 set the end point.
  o.ObjectType = static_cast<uint8_t>(PlotObjectKind::Line);
  r = ResolveObject(o, run, Values({{1, -500}, {2, 7}, {3, 40}}));
  EXPECT_TRUE(r.drawn);
  EXPECT_EQ(r.rect.left, -500);
  EXPECT_EQ(r.rect.right, 40);
  // Printing leaves the positions to the page mapping.
  o.ObjectType = static_cast<uint8_t>(PlotObjectKind::Box);
  DiagramDrawContext print = run;
  print.printing = true;
  r = ResolveObject(o, print, Values({{1, -100}}));
  EXPECT_TRUE(r.drawn);
}

TEST(DiagramObjectRules, MonochromePrintingBlackensLinesAndWhitensSolidFills) {
  const DiagramDrawContext mono{.printing = true, .printColor = false};
  PlotObject o = Box(0, 0, 10, 10);
  ResolvedObject r = ResolveObject(o, mono, Values({}));
  EXPECT_EQ(r.lineColor, 0u);
  EXPECT_EQ(r.fill.rgb, kDiagramWhite);
  o.FillStyleNo = 4;  // hatched fills keep their colour
  r = ResolveObject(o, mono, Values({}));
  EXPECT_EQ(r.fill.rgb, 0x00FFFFu);
  EXPECT_EQ(r.fill.kind, BrushKind::Cross);
  o.FillStyleNo = 0;
  EXPECT_EQ(ResolveObject(o, DiagramDrawContext{}, Values({})).fill.rgb, kDiagramWhite);
}

TEST(DiagramObjectRules, GroupDecidesVisibilityOfItsMembers) {
  DiagramModel m;
  DiagramObject group;
  group.Rec.ObjectType = static_cast<uint8_t>(PlotObjectKind::Group);
  group.Rec.HideVarNo = 1;
  m.ObjectList.push_back(group);
  DiagramObject member;
  member.Rec = Box(0, 0, 10, 10);
  member.Rec.HideVarNo = 2;
  member.InGroup = 0;
  auto vals = Values({{1, 0}, {2, 1}});
  EXPECT_TRUE(DiagramObjectShown(m, member, false, vals));  // own hide variable not consulted
  EXPECT_FALSE(DiagramObjectShown(m, member, false, Values({{1, 1.2}, {2, 0}})));
  DiagramObject alone = member;
  alone.InGroup = -1;
  EXPECT_FALSE(DiagramObjectShown(m, alone, false, vals));
  EXPECT_TRUE(DiagramObjectShown(m, alone, true, vals));  // edit mode draws all
  alone.Rec.Hide = true;
  EXPECT_FALSE(DiagramObjectShown(m, alone, false, Values({})));
  EXPECT_TRUE(DiagramObjectShown(m, alone, false, Values({{2, 0}})));  // a value overrides Hide
}

TEST(DiagramRotation, BitmapSizeAndPixels) {
  EXPECT_EQ(RotatedBitmapSize(100, 50, 90), (PixelSize{50, 100}));
  EXPECT_EQ(RotatedBitmapSize(100, 50, 450), (PixelSize{50, 100}));
  EXPECT_EQ(RotatedBitmapSize(100, 50, -270), (PixelSize{50, 100}));
  EXPECT_EQ(RotatedBitmapSize(100, 50, 180), (PixelSize{100, 50}));
  EXPECT_EQ(RotatedBitmapSize(10, 10, 45), (PixelSize{14, 14}));

  // A 4 x 2 picture with one red pixel at its top-left turns to 2 x 4; a
  // quarter turn counter-clockwise takes the top-left corner to the
  // bottom-left... wherever it goes, it stays one red pixel among the rest.
  Rgb24Image src(4, 2, 0);
  src.bytes[0] = 255;
  const Rgb24Image out = RotateBitmap(src, 90);
  ASSERT_EQ(out.width, 2);
  ASSERT_EQ(out.height, 4);
  int red = 0;
  for (size_t i = 0; i < out.bytes.size(); i += 3) red += out.bytes[i] == 255 && out.bytes[i + 1] == 0;
  EXPECT_EQ(red, 1);
  // A turn by 0 copies the picture.
  EXPECT_EQ(RotateBitmap(src, 360).bytes, src.bytes);
}

TEST(DiagramRotation, RotatedRectCornersAndAspect) {
  const auto same = ComputeRotatedRect(CanvasRect{0, 0, 100, 50}, 0);
  EXPECT_EQ(same[0], (CanvasPoint{0, 0}));
  EXPECT_EQ(same[1], (CanvasPoint{0, 50}));
  EXPECT_EQ(same[2], (CanvasPoint{100, 50}));
  EXPECT_EQ(same[3], (CanvasPoint{100, 0}));
  // A quarter turn about the centre (50, 25): top-left goes to (25, 75).
  const auto q = ComputeRotatedRect(CanvasRect{0, 0, 100, 50}, 90);
  EXPECT_EQ(q[0], (CanvasPoint{25, 75}));
  EXPECT_EQ(q[2], (CanvasPoint{75, -25}));
  PlotObject o = Box(0, 0, 100, 50);
  o.Angle = 90;
  ComputeRotatedRect(o);
  EXPECT_EQ(o.RotatedRect[0].X, 25);
  EXPECT_EQ(o.RotatedRect[0].Y, 75);

  EXPECT_TRUE(std::isinf(DiagramAspectRatio(CanvasRect{5, 0, 5, 10})));
  EXPECT_GT(DiagramAspectRatio(CanvasRect{5, 0, 5, 10}), 0);
  EXPECT_FLOAT_EQ(DiagramAspectRatio(CanvasRect{0, 0, 100, 50}), 0.5f);
}

TEST(DiagramPrintFit, ShrinksWideDrawingsCentresAndBreaksPages) {
  DiagramPrintPage page{.pageWidth = 800, .pageHeight = 1100, .marginLeft = 50, .marginRight = 50,
                        .dpiX = 96, .dpiY = 96, .lineHeight = 16, .linesPerPage = 60, .currentLine = 2};
  DiagramPrintFit f = FitDiagramOnPage(CanvasRect{0, 0, 2000, 300}, page, false);
  EXPECT_NEAR(f.fit, 0.35, 1e-12);
  EXPECT_NEAR(f.outputScale, 0.35, 1e-12);
  EXPECT_EQ(f.originX, 50);  // 700 wide, centred on the 800 page width
  EXPECT_EQ(f.originY, 48);
  EXPECT_FALSE(f.newPageAfter);

  // A small drawing is not enlarged and is centred on the full page width.
  f = FitDiagramOnPage(CanvasRect{10, 10, 210, 110}, page, false);
  EXPECT_EQ(f.fit, 1);
  EXPECT_EQ(f.outputScale, 1);
  EXPECT_EQ(f.originX, 300);

  // At 300 dpi the scale is 300/96 before fitting.
  page.dpiX = page.dpiY = 300;
  page.pageWidth = 2550;
  page.pageHeight = 3300;
  f = FitDiagramOnPage(CanvasRect{0, 0, 400, 300}, page, false);
  EXPECT_DOUBLE_EQ(f.outputScale, 300.0 / 96);

  // A tall drawing: more than lines per page - 8 lines asks for a new page,
  // except from the Diagram's own Print button.
  page = {.pageWidth = 800, .pageHeight = 1100, .dpiX = 96, .dpiY = 96, .lineHeight = 16, .linesPerPage = 60};
  f = FitDiagramOnPage(CanvasRect{0, 0, 400, 900}, page, false);
  EXPECT_GT(f.linesUsed, 52);
  EXPECT_TRUE(f.newPageAfter);
  EXPECT_FALSE(FitDiagramOnPage(CanvasRect{0, 0, 400, 900}, page, true).newPageAfter);
}

TEST(DiagramPictures, KindScaleAndSize) {
  EXPECT_EQ(PictureKindFor("out/d.bmp"), DiagramPictureKind::Bitmap);
  EXPECT_EQ(PictureKindFor("D.BmP"), DiagramPictureKind::Bitmap);
  for (const char* n : {"d.jpeg", "d.JPG", "d", "dir.bmp/d", "d.bmpx"})
    EXPECT_EQ(PictureKindFor(n), DiagramPictureKind::Jpeg) << n;
  const CanvasRect extent{20, 10, 420, 310};
  EXPECT_EQ(PictureSize(extent, PictureScale(false)), (PixelSize{1200, 900}));
  EXPECT_EQ(PictureSize(extent, PictureScale(true)), (PixelSize{400, 300}));
  EXPECT_EQ(PictureTransform({21, 11}, extent, 3), (CanvasPoint{3, 3}));
}

}  // namespace
}  // namespace zor

namespace zor {
namespace {

TEST(DiagramTextItems, OutputTextGreyedBeforeACalculation) {
  auto fmt = [](double v) { return std::to_string(static_cast<int>(v)); };
  OutputItemState s;
  s.hasValueOrHold = true;
  s.value = 5;
  s.units = "m2";
  s.withUnits = true;
  s.name = "A";
  s.showVar = true;
  EXPECT_EQ(OutputItemText(s, fmt, true), "A = 5 [m\\u2]");
  s.solutionCurrent = false;  // an old value shows greyed
  EXPECT_EQ(OutputItemText(s, fmt, true), "A = \x01" "5\x01 [m\\u2]");
  EXPECT_EQ(PrintedGreyText(OutputItemText(s, fmt, true)), "A = * [m\\u2]");
  s.value.reset();
  s.hold = 7;  // the held value stands in
  EXPECT_EQ(OutputItemText(s, fmt, false), "A = \x01" "7\x01 [m2]");
  s.solutionCurrent = true;
  s.inUse = false;
  EXPECT_EQ(OutputItemText(s, fmt, false), "A = ???? [m2]");
  // Before any calculation: the held value greyed, else "????", with no
  // name and no units.
  OutputItemState none;
  none.hold = 3;
  none.showVar = none.withUnits = true;
  none.units = "m";
  EXPECT_EQ(OutputItemText(none, fmt, true), "\x01" "3\x01");
  none.hold.reset();
  EXPECT_EQ(OutputItemText(none, fmt, true), "????");
  EXPECT_EQ(PrintedGreyText("\x01" "12\x01" "3"), "**3");
}

TEST(DiagramTextItems, ArrayIndexBeforeTheEqualsSignBecomesASubscript) {
  EXPECT_EQ(IndexAsSubscript("X[2] = 5"), "X_2 = 5");
  EXPECT_EQ(IndexAsSubscript("Y = A[3]"), "Y = A[3]");
  EXPECT_EQ(IndexAsSubscript("plain"), "plain");
}

}  // namespace
}  // namespace zor
