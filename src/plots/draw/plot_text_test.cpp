#include "plots/draw/plot_text.h"

#include <gtest/gtest.h>

#include <cstdio>

#include "core/binio.h"
#include "core/model.h"

namespace zor {
namespace {

using Op = RecordingCanvas::Op;

PlotText Item(const std::string& text) {
  PlotText t;
  t.theText = text;
  t.theRect = {100, 100, 999, 999};
  t.SizeNo = 10;
  t.FontNo = 1;
  return t;
}

// The written pieces joined into runs of equal row, size and colour: the
// run's text, then "_" below or "^" above the first row, ":size" when not
// the item's 10 points, "#rrggbb" when not black.
std::vector<std::string> Runs(const RecordingCanvas& rc) {
  std::vector<std::string> out;
  const auto texts = rc.Of(Op::Text);
  if (texts.empty()) return out;
  const int base = texts[0]->pts[0].y;
  std::string key, run;
  auto flush = [&] {
    if (!run.empty()) out.push_back(run + key);
    run.clear();
  };
  for (const auto* t : texts) {
    std::string k;
    const int y = t->pts[0].y;
    if (y > base) k += "_";
    if (y < base) k += "^";
    if (t->font.size != 10) k += ":" + std::to_string(static_cast<int>(t->font.size));
    if (t->font.rgb != 0) {
      char buf[16];
      std::snprintf(buf, sizeof buf, "#%06x", t->font.rgb);
      k += buf;
    }
    if (k != key) flush(), key = k;
    run += t->text;
  }
  flush();
  return out;
}

TEST(PlotTextMarkup, Codes) {
  struct Case {
    const char* text;
    char separator;
    bool subscripts;
    std::vector<std::string> runs;
  } cases[] = {
      {"T_1 in", ',', true, {"T", "1_:8", " in"}},
      {"x_i_j", ',', true, {"x", "i,j_:8"}},
      {"x_i_j", ';', true, {"x", "i;j_:8"}},
      {"f_(a+b)", ',', true, {"f", "(a+b)_:8"}},
      {"T_a)", ',', true, {"T", "a_:8", ")"}},
      {"m\\u2\\n s", ',', true, {"m", "2^:8", " s"}},
      {"kg/m\\u3\\n-s", ',', true, {"kg/m", "3^:8", "-s"}},
      {"m\\u2 s", ',', true, {"m", "2 s^:8"}},
      {"\\fs24Big\\n small", ',', true, {"Big:24", " small"}},
      {"\\fc02red", ',', true, {"red#ff0000"}},
      {"\\fc3x", ',', true, {"fc3x"}},
      {"T_1", ',', false, {"T_1"}},
      {"a\\", ',', true, {"a"}},
      {"a\\f", ',', true, {"af"}},
      {"q\\u", ',', true, {"q"}},
  };
  for (const Case& k : cases) {
    TextItemOptions opt;
    opt.ListSeparator = k.separator;
    opt.ShowSubscripts = k.subscripts;
    PlotText item = Item(k.text);
    RecordingCanvas rc;
    DrawPlotTextItem({}, rc, item, nullptr, opt);
    EXPECT_EQ(Runs(rc), k.runs) << k.text;
  }
}

// Every piece handed to the canvas is whole UTF-8: a curve fit's middle dot,
// a superscript two and a degree sign; a lone code-page byte of an older text
// is read as its character.
TEST(PlotTextMarkup, CharactersReachTheCanvasWhole) {
  struct Case {
    const char* text;
    const char* drawn;
  } cases[] = {
      {"y = a\xC2\xB7x + b\xC2\xB7x\xC2\xB2", "y = a\xC2\xB7x + b\xC2\xB7x\xC2\xB2"},
      {"T_\xCE\xB1 [\xC2\xB0" "C]", "T\xCE\xB1 [\xC2\xB0" "C]"},
      {"a\xB7" "b", "a\xC2\xB7" "b"},
      {"\xE2\x82\xAC\xF0\x9F\x98\x80", "\xE2\x82\xAC\xF0\x9F\x98\x80"},
  };
  for (const Case& k : cases) {
    PlotText item = Item(k.text);
    RecordingCanvas rc;
    DrawPlotTextItem({}, rc, item, nullptr, {});
    std::string joined;
    for (const auto* t : rc.Of(Op::Text)) {
      EXPECT_TRUE(IsValidUtf8(t->text)) << k.text;
      joined += t->text;
    }
    EXPECT_EQ(joined, k.drawn);
  }
}

TEST(PlotTextMarkup, FontChangesCombineAfterNormal) {
  PlotText item = Item("\\fs24A\\nB\\fc02C");
  RecordingCanvas rc;
  DrawPlotTextItem({}, rc, item, nullptr, {});
  EXPECT_EQ(Runs(rc), (std::vector<std::string>{"A:24", "B", "C:24#ff0000"}));
  EXPECT_EQ(item.theRect.Right, 100 + 12 + 5 + 12);  // A and C at 24 points (12 wide), B at 10 (5)
}

TEST(PlotTextItems, VerticalLengthScalesWithHoldWidth) {
  PlotText item = Item("Pressure");
  item.Orientation = 1;
  item.theRect = {10, 20, 30, 120};
  RecordingCanvas rc;
  DrawPlotTextItem({}, rc, item, nullptr, {}, false);
  EXPECT_EQ(item.HoldWidth, 100);
  item.theRect.Right = item.theRect.Bottom = 999;
  DrawContext big;
  big.PlotScale = 6.25;
  big.Exporting = true;
  DrawPlotTextItem(big, rc, item, nullptr, {}, false);
  EXPECT_EQ(item.theRect.Bottom - item.theRect.Top - 1, 625);
  // A fresh item keeps the length it is measured to (8 characters 5 wide),
  // not the distance to its unmeasured bottom; one never measured at scale 1
  // is measured at the output size (31 pixels a character at 6.25).
  PlotText fresh = Item("Pressure");
  fresh.Orientation = 1;
  DrawPlotTextItem({}, rc, fresh, nullptr, {}, false);
  EXPECT_EQ(fresh.HoldWidth, 8 * 5 + 1);
  fresh.theRect.Right = fresh.theRect.Bottom = 999;
  fresh.HoldWidth = 0;
  DrawPlotTextItem(big, rc, fresh, nullptr, {}, false);
  EXPECT_EQ(fresh.theRect.Bottom - fresh.theRect.Top - 1, 8 * 31);
}

TEST(PlotTextItems, VariableReadOutAndLegendSample) {
  auto& vars = MainBlock().Variable;
  const size_t held = vars.size();
  VariableRec v;
  v.Name = "T_1";
  v.Value = 3.5;
  v.InUse = 1;
  v.DisplayF = DecForm{3, 4};
  vars.push_back(v);
  PlotText item = Item("~");
  item.VarNo = static_cast<int16_t>(vars.size());
  item.ShowVarName = item.ShowVarUnits = true;
  RecordingCanvas rc;
  DrawPlotTextItem({}, rc, item, nullptr, {});
  vars.resize(held);
  EXPECT_EQ(item.theText, "T_1=3.5 [ ]");

  PlotTab tab;
  PlotCurve c;
  c.PlotNo = 2, c.LineNo = 1, c.SymbolNo = 2, c.SymbolSize = 6, c.ColorNo = 2;
  tab.Curves.push_back(c);
  PlotText legend = Item("data");
  legend.LegendPlotNo = 2;
  legend.Box = true;
  RecordingCanvas rl;
  DrawPlotTextItem({}, rl, legend, &tab, {});
  const auto lines = rl.Of(Op::Line);
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines[0]->pts[0].x, 100 - 45);
  EXPECT_EQ(lines[0]->pen.rgb, 0xFF0000u);
  EXPECT_EQ(rl.Of(Op::Polygon).size(), 1u);   // the square symbol
  EXPECT_EQ(rl.Of(Op::Polyline).size(), 1u);  // the box
}

}  // namespace
}  // namespace zor

namespace zor {
namespace {

TEST(PlotTextRotated, VerticalAndInclinedItemsKeepTheirMarkup) {
  // Vertical: the text runs upwards; the subscript sits to the right of the
  // baseline (below it in the item's own frame) and is smaller.
  RecordingCanvas rc;
  DrawContext ctx;
  PlotText v;
  v.theText = "T_1 in";
  v.theRect = {100, 100, 999, 999};
  v.SizeNo = 10, v.FontNo = 1, v.Orientation = 1;
  v.HoldWidth = 60;
  TextItemOptions opt;
  DrawPlotTextItem(ctx, rc, v, nullptr, opt);
  auto texts = rc.Of(RecordingCanvas::Op::Text);
  ASSERT_EQ(texts.size(), 5u);  // "T", "1", " ", "i", "n"
  EXPECT_EQ(texts[0]->text, "T");
  EXPECT_EQ(texts[1]->text, "1");
  EXPECT_EQ(texts[0]->font.angle, 90);
  EXPECT_LT(texts[1]->pts[0].y, texts[0]->pts[0].y);  // further up
  EXPECT_GT(texts[1]->pts[0].x, texts[0]->pts[0].x);  // lowered
  EXPECT_LT(texts[1]->font.size, texts[0]->font.size);
  EXPECT_EQ(texts[0]->pts[0].x, v.theRect.Left);
  EXPECT_EQ(texts[0]->pts[0].y, v.theRect.Bottom);
  // Inclined at 45 degrees: each piece moves right and up alike.
  RecordingCanvas rc2;
  PlotText a = v;
  a.Orientation = 2, a.Angle = 45;
  a.theText = "m\\u2\\n s";
  a.theRect = {100, 200, 999, 999};
  DrawPlotTextItem(ctx, rc2, a, nullptr, opt);
  texts = rc2.Of(RecordingCanvas::Op::Text);
  ASSERT_GE(texts.size(), 3u);
  EXPECT_EQ(texts[1]->text, "2");
  const int dx = texts[2]->pts[0].x - texts[0]->pts[0].x, dy = texts[2]->pts[0].y - texts[0]->pts[0].y;
  EXPECT_GT(dx, 0);
  EXPECT_NEAR(dx, -dy, 2);
}

TEST(PlotTextRotated, SelectedItemsGetAFrameExceptOnPaper) {
  PlotTab tab;
  PlotText t;
  t.theText = "label";
  t.theRect = {100, 100, 999, 999};
  t.SizeNo = 10, t.FontNo = 1, t.Selected = true;
  tab.Texts.push_back(t);
  auto frames = [&tab](bool printing) {
    RecordingCanvas rc;
    DrawContext ctx;
    ctx.Printing = printing;
    TextItemOptions opt;
    DrawPlotTexts(ctx, rc, tab, opt);
    int n = 0;
    for (const auto* l : rc.Of(RecordingCanvas::Op::Line))
      if (l->pen.rgb == 0xFF0000 && l->pen.kind == PenKind::Dot) ++n;
    return n;
  };
  EXPECT_EQ(frames(false), 4);
  EXPECT_EQ(frames(true), 0);
}

}  // namespace
}  // namespace zor
