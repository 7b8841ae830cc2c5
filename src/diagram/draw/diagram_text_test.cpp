// Text items of the Diagram as drawn on a recording canvas: the markup, the
// output values greyed before a calculation, measuring, and the picture and
// background rules the window's drawing relies on.
#include "diagram/draw/diagram_text.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>

#include "core/handles.h"
#include "core/options.h"

namespace zor {
namespace {

using Op = RecordingCanvas::Op;

struct Drawn {
  std::string text;
  int x, y;
  double size;
  int fontIndex;
  uint32_t rgb;
};
std::vector<Drawn> TextsOf(const RecordingCanvas& c) {
  std::vector<Drawn> out;
  for (const auto* it : c.Of(Op::Text))
    out.push_back({it->text, it->pts[0].x, it->pts[0].y, it->font.size, it->font.fontIndex, it->font.rgb});
  return out;
}
std::string Joined(const RecordingCanvas& c) {
  std::string s;
  for (const auto& d : TextsOf(c)) s += d.text;
  return s;
}

DiagramTextRec Item(DiagTextType type, const std::string& text, int varNo = 0) {
  DiagramTextRec t;
  t.TextType = static_cast<uint8_t>(type);
  t.theText = text;
  t.VarNo = static_cast<int16_t>(varNo);
  t.theRect = {10, 20, kUnmeasuredEdge, kUnmeasuredEdge};
  t.SizeNo = 10;
  t.FontNo = 1;
  return t;
}

// Variable 1: T = 300 K, held value 250; variable 2: P with a held value only.
DiagramVarFn Vars(bool withValue) {
  return [withValue](int n) {
    DiagramVarView v;
    if (n < 1 || n > 2) return v;
    v.exists = true;
    v.name = n == 1 ? "T" : "P";
    v.units = n == 1 ? "K" : "";
    if (n == 1 && withValue) v.value = 300;
    v.hold = 250;
    v.hasValueOrHold = withValue && n == 1;
    v.format = [](double x) { return std::to_string(static_cast<int>(x)); };
    return v;
  };
}
DiagramValueFn NoValues() {
  return [](int) -> std::optional<double> { return std::nullopt; };
}

TEST(DiagramTextMarkup, SubscriptsSuperscriptsGreyAndSymbolCodes) {
  struct Case {
    std::string text;
    bool formatted;
    std::vector<std::string> pieces;  // texts drawn in order
  };
  const std::vector<Case> cases = {
      {"X_2 = 5", true, {"X", "2", " ", "=", " ", "5"}},
      {"X_2 = 5", false, {"X", "_", "2", " ", "=", " ", "5"}},
      {"m\\u2\\", true, {"m", "2"}},
      {"s\\u-1\\ x", true, {"s", "-", "1", " ", "x"}},
      {"\\sW\\", true, {"W"}},
      {"a\\b", true, {"a", "\\", "b"}},
      {"\x01" "12\x01", true, {"1", "2"}},
      {"A_B_C", true, {"A", "B", ",", "C"}},
  };
  for (const Case& k : cases) {
    RecordingCanvas c;
    CanvasFont f;
    f.size = 10;
    DrawDiagramMarkup(c, 0, 100, k.text, f, k.formatted, false, 1);
    std::vector<std::string> got;
    for (const auto& d : TextsOf(c)) got.push_back(d.text);
    EXPECT_EQ(got, k.pieces) << k.text;
  }
  // Positions, fonts and colours of the codes.
  RecordingCanvas c;
  CanvasFont f;
  f.size = 10;
  const MarkupResult r = DrawDiagramMarkup(c, 0, 100, "X_2 = \\sp\\\x01" "7\x01", f, true, false, 1);
  const auto d = TextsOf(c);
  ASSERT_EQ(d.size(), 7u);
  EXPECT_EQ(d[1].size, 8);     // the subscript's smaller font
  EXPECT_GT(d[1].y, d[0].y);   // below the line
  EXPECT_EQ(d[5].fontIndex, 4);  // Symbol
  EXPECT_EQ(d[6].rgb, 0x808080u);  // greyed
  EXPECT_EQ(r.varNameWidth, d[4].x + 5 - 0);  // to the end of "= "
  // Printed, greyed characters come out as "*".
  RecordingCanvas pc;
  DrawDiagramMarkup(pc, 0, 0, "a\x01" "12\x01", f, true, true, 1);
  EXPECT_EQ(Joined(pc), "a**");
}

TEST(DiagramTextItems, TheInputFrameSitsAroundTheValue) {
  // An input showing its name: the frame starts where the value is drawn,
  // whether the name is drawn plain, with a subscript or in the Symbol font,
  // on the screen or at picture scale.
  struct Case {
    std::string name;
    bool formatted;
    double scale;
  };
  const std::vector<Case> cases = {{"T", true, 1}, {"T_3", true, 1}, {"T_3", false, 1},
                                   {"T_3", true, 3}, {"alpha_1", true, 1}, {"alpha", true, 1},
                                   {"Q_dot", true, 1}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name + (k.formatted ? " formatted" : " plain") + " x" + std::to_string(k.scale));
    const DiagramVarFn vars = [&k](int n) {
      DiagramVarView v;
      if (n != 1) return v;
      v.exists = true;
      v.name = k.name;
      v.format = [](double x) { return std::to_string(static_cast<int>(x)); };
      return v;
    };
    DiagramModel m;
    DiagramTextRec t = Item(DiagTextType::inputvar, "7", 1);
    t.ShowVar = true;
    DiagramTextContext ctx;
    ctx.formattedNames = k.formatted;
    ctx.draw.outputScale = k.scale;
    RecordingCanvas c;
    ASSERT_TRUE(DrawDiagramTextItem(c, m, t, ctx, vars, NoValues()));
    const auto texts = TextsOf(c);
    ASSERT_FALSE(texts.empty());
    ASSERT_EQ(texts.back().text.substr(texts.back().text.size() - 1), "7");
    const int valueX = texts.back().x + c.TextWidth(texts.back().text.substr(0, texts.back().text.size() - 1));
    const auto frames = c.Of(Op::Rectangle);
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_EQ(frames[0]->pts[0].x + static_cast<int>(std::lround(3 * k.scale)), valueX);
  }
}

TEST(DiagramTextItems, OutputItemsShowHeldValuesGreyedOrQuestionMarks) {
  DiagramModel m;
  DiagramTextContext ctx;
  ctx.draw.editMode = false;
  ctx.solutionCurrent = false;
  // Before any calculation: the held value greyed; without one "????".
  DiagramTextRec t = Item(DiagTextType::outputvar, "", 2);
  RecordingCanvas c;
  ASSERT_TRUE(DrawDiagramTextItem(c, m, t, ctx, Vars(false), NoValues()));
  EXPECT_EQ(Joined(c), "250");
  for (const auto& d : TextsOf(c)) EXPECT_EQ(d.rgb, 0x808080u);
  ctx.draw.printing = true;
  RecordingCanvas printed;
  DrawDiagramTextItem(printed, m, t, ctx, Vars(false), NoValues());
  EXPECT_EQ(Joined(printed), "***");
  // After a calculation: the value with its units and name.
  ctx.draw.printing = false;
  ctx.solutionCurrent = true;
  DiagramTextRec u = Item(DiagTextType::outputvar, "", 1);
  u.WithUnits = u.ShowVar = true;
  RecordingCanvas after;
  DrawDiagramTextItem(after, m, u, ctx, Vars(true), NoValues());
  EXPECT_EQ(Joined(after), "T = 300 [K]");
  // An output whose variable does not exist draws nothing and keeps its place.
  DiagramTextRec none = Item(DiagTextType::outputvar, "", 0);
  RecordingCanvas nc;
  EXPECT_FALSE(DrawDiagramTextItem(nc, m, none, ctx, Vars(true), NoValues()));
  EXPECT_TRUE(nc.items.empty());
  EXPECT_EQ(none.theRect.Right, kUnmeasuredEdge);
}

TEST(DiagramTextItems, MeasuresOnceNewTextAndFormattedNames) {
  DiagramModel m;
  DiagramTextContext ctx;
  // Measured on the first drawing and stored: 4 characters of 5 pixels.
  DiagramTextRec t = Item(DiagTextType::justtext, "abcd");
  RecordingCanvas c;
  ASSERT_TRUE(DrawDiagramTextItem(c, m, t, ctx, Vars(true), NoValues()));
  EXPECT_EQ(t.theRect.Right, 30);
  EXPECT_EQ(t.theRect.Bottom, 30);
  // "new text" is not drawn.
  DiagramTextRec n = Item(DiagTextType::justtext, "new text");
  RecordingCanvas nc;
  EXPECT_FALSE(DrawDiagramTextItem(nc, m, n, ctx, Vars(true), NoValues()));
  EXPECT_TRUE(nc.items.empty());
  // X[2] = 5: X with a subscript 2, or the text as it stands.
  DiagramTextRec x = Item(DiagTextType::justtext, "X[2] = 5");
  RecordingCanvas on;
  DrawDiagramTextItem(on, m, x, ctx, Vars(true), NoValues());
  const auto d = TextsOf(on);
  ASSERT_GE(d.size(), 2u);
  EXPECT_EQ(d[0].text, "X");
  EXPECT_EQ(d[1].text, "2");
  EXPECT_GT(d[1].y, d[0].y);
  ctx.formattedNames = false;
  RecordingCanvas off;
  DrawDiagramTextItem(off, m, x, ctx, Vars(true), NoValues());
  ASSERT_EQ(TextsOf(off).size(), 1u);
  EXPECT_EQ(TextsOf(off)[0].text, "X[2] = 5");
}

TEST(DiagramTextItems, InputValueIsFramedAndRunModeMovesOnlyTheDrawing) {
  DiagramModel m;
  DiagramTextContext ctx;
  DiagramTextRec t = Item(DiagTextType::inputvar, "12", 1);
  t.ShowVar = true;
  t.VarNo_Left = 5;
  RecordingCanvas c;
  DrawDiagramTextItem(c, m, t, ctx, Vars(true), NoValues());
  EXPECT_EQ(Joined(c), "T = 12");
  EXPECT_EQ(t.VarNameWidth, 20);  // "T = " at 5 pixels a character
  const auto frames = c.Of(Op::Rectangle);
  ASSERT_EQ(frames.size(), 1u);
  EXPECT_EQ(frames[0]->pts[0].x, 10 + 20 - 3);
  // In run mode the position variable moves the drawing, not the stored place.
  ctx.draw.editMode = false;
  const auto at = [](int n) -> std::optional<double> { return n == 5 ? std::optional<double>(200) : std::nullopt; };
  RecordingCanvas run;
  DrawDiagramTextItem(run, m, t, ctx, Vars(true), at);
  EXPECT_EQ(TextsOf(run)[0].x, 200);
  EXPECT_EQ(t.theRect.Left, 10);
}

TEST(DiagramPictureRules, MirroringOfPlotPicturesAndBackgroundExtents) {
  PlotObject o;
  ResolvedObject r;
  r.angle = 30;
  r.transparent = true;
  o.FlipVert = true;
  o.DiagPlotWindowNo = 2;  // shows a plot: FlipVert alone is ignored
  DiagramPictureDraw d = PictureDrawFor(o, r);
  EXPECT_FALSE(d.flipVert);
  EXPECT_EQ(d.angle, 30);
  o.FlipHoriz = true;  // both flags: mirrored both ways, neither turned nor transparent
  d = PictureDrawFor(o, r);
  EXPECT_TRUE(d.flipVert && d.flipHoriz);
  EXPECT_EQ(d.angle, 0);
  EXPECT_FALSE(d.transparent);

  // A background whose x extent is 0 fills the client area less 20 pixels
  // and keeps the extents so found.
  DiagramPicture pic;
  pic.mm = 8;
  EXPECT_EQ(PrepareBackground(pic, 600, 350, 1, false), (PixelSize{580, 330}));
  EXPECT_EQ(pic.xExt, 14732);
  EXPECT_EQ(PrepareBackground(pic, 600, 350, 1, false), (PixelSize{580, 330}));
  DiagramPicture text;
  text.mm = 1;
  text.xExt = 120;
  text.yExt = -80;
  EXPECT_EQ(PrepareBackground(text, 600, 350, 1, false), (PixelSize{120, 80}));
}

}  // namespace

// A text item bound to a string variable shows that variable's text in run
// mode only while it is a result that stands; otherwise its own text.
TEST(DiagramTextItems, StringTextShowsOnlyAStandingResult) {
  DiagramModel m;
  DiagramTextContext ctx;
  ctx.draw.editMode = false;
  DiagramTextRec t = Item(DiagTextType::justtext, "state", 1);
  t.VarNo_Left = 2;
  const int pump = InternStringExact("Pump running");
  const DiagramValueFn values = [pump](int n) -> std::optional<double> {
    return n == 1 ? std::optional<double>(pump) : std::optional<double>(120);
  };
  for (const bool stale : {false, true}) {
    SCOPED_TRACE(stale);
    const DiagramVarFn vars = [stale](int n) {
      DiagramVarView v;
      v.exists = n == 1 || n == 2;
      v.isString = n == 1;
      v.stale = stale;
      return v;
    };
    EXPECT_EQ(DiagramItemText(t, ctx, vars, values), stale ? "state" : "Pump running");
  }
}

}  // namespace zor
