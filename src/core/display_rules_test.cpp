// Display rules shared by every window: fonts and colours by index, arrow
// heads, polygons, typeset names, edit-box ranges and progress texts.
#include <gtest/gtest.h>

#include <cmath>

#include "core/charsets.h"
#include "core/drawing.h"
#include "core/edit_number.h"
#include "core/greek_names.h"
#include "core/model.h"
#include "core/options.h"
#include "core/progress_model.h"

namespace zor {
namespace {

// Index rules: an index outside a table falls back to a default instead of failing, and a style
// code is the sum of bold 1, italic 2 and underline 4.
TEST(DisplayRules, FontsAndColoursByIndex) {
  // Size index 2 has no entry of its own and gets the default 9 points: 9 x 96 / 72 = 12. Index 6
  // is 14 points, 18.67 pixels, rounded to 19.
  EXPECT_EQ(FontHeightForSize(2, 96), -12);
  EXPECT_EQ(FontHeightForSize(6, 96), -19);
  const FontStyle s7 = FontStyleFlags(7), s5 = FontStyleFlags(5);
  EXPECT_TRUE(s7.bold && s7.italic && s7.underline);
  EXPECT_TRUE(s5.bold && !s5.italic && s5.underline);
  EXPECT_EQ(FontStyleCode(true, false, true), 5);
  EXPECT_EQ(ColorRGBByIndex(0), 0u);
  // The table ends at 16, so 17 answers black just as 0 does.
  EXPECT_EQ(ColorRGBByIndex(17), 0u);
  EXPECT_EQ(ColorRGBByIndex(15), 0xFF8040u);
  EXPECT_EQ(GrayOfColor(0xFF0000), 0x4C4C4Cu);  // 76.5 rounds to even 76
  EXPECT_EQ(FontNameByIndex(8), "Symbol");
  // An unknown font index hands back the caller's current face, not a fixed default.
  EXPECT_EQ(FontNameByIndex(42, "Courier New"), "Courier New");
}

TEST(DisplayRules, ArrowHeadsAndPolar) {
  // Width 2 at scale 1 gives a head 6 long and 2 to each side. The line comes from the left, so
  // the base is at x = 94 and the notch halfway, at 97.
  const ArrowHeadGeometry h = ArrowHead(100, 10, 0, 10, 2, 1.0);
  EXPECT_EQ(h.corner1.x, 94);
  EXPECT_EQ(h.corner1.y, 8);
  EXPECT_EQ(h.corner2.y, 12);
  EXPECT_EQ(h.notch.x, 97);
  // A 45-degree line: the corners sit symmetrically about the line.
  const ArrowHeadGeometry d = ArrowHead(100, 100, 0, 0, 2, 1.0);
  // The exact base point is 100 - 6/sqrt(2) = 95.76 on both axes. Each corner is rounded to whole
  // pixels, here (97, 94) and (94, 97), so the sum 191 is compared with 191.51 within one pixel.
  EXPECT_NEAR(d.corner1.x + d.corner2.x, 2 * (100 - 6 / std::sqrt(2.0)), 1.0);
  EXPECT_NEAR(d.corner1.y - d.corner2.y, -(d.corner1.x - d.corner2.x), 1);
  double r = 0, t = 0;
  // The negative x axis is where the angle jumps between -pi and +pi; the answer must be +pi.
  RectToPolar(r, t, -1, 0);
  EXPECT_NEAR(t, M_PI, 1e-12);
  EXPECT_DOUBLE_EQ(r, 1.0);
}

TEST(DisplayRules, PointInConcavePolygon) {
  // A U shape: the notch between its arms is outside.
  PolyObject u;
  u.Pts = {{0, 0}, {30, 0}, {30, 30}, {20, 30}, {20, 10}, {10, 10}, {10, 30}, {0, 30}};
  UpdatePolyBounds(u);
  EXPECT_EQ(u.theRect.Right, 30);
  // A ray to the right from the left arm meets the edges at x = 10, 20 and 30: three crossings, so
  // inside. From the notch it meets only those at 20 and 30, so outside.
  EXPECT_TRUE(PointInPolyObject({5, 20}, u));
  EXPECT_FALSE(PointInPolyObject({15, 20}, u));
  // This point is past the right side of the bounding rectangle and is refused before any edge is
  // counted.
  EXPECT_FALSE(PointInPolyObject({40, 5}, u));
  PolyObject one;
  one.Pts = {{3, 3}};
  one.theRect = {1, 1, 9, 9};
  UpdatePolyBounds(one);
  EXPECT_EQ(one.theRect.Left, 1);  // fewer than two points keep their rectangle
}

TEST(DisplayRules, GreekNamesAccentsPrimesAndWidths) {
  SetDecimalPointCharsets();
  // The conversions below depend on this shared option, so it is set explicitly and turned off
  // only for the last part of the test.
  FormatInfo().ShowSubscripts = true;
  struct Case {
    const char* in;
    std::string out;
    bool greek;
  };
  // Capitals matter for delta alone among these names: DELTA and Delta give different letters,
  // while ETA and eta give the same one. A suffix counts only when whole, so x_dots stays as it
  // is, and PI and OMICRON are not converted.
  const Case cases[] = {
      {"alpha", "a", true},          {"DELTA", "D_@", true},       {"DELTA_T", "D_T", true},
      {"Delta", "d_@", true},        {"DELTAP", "D_@P", true},     {"BETA", "b", true},
      {"ETA", "h", true},            {"eta", "h", true},           {"OMEGA", "W", true},
      {"OMEGA_2", "W_2", true},      {"theta_BAR", "q\\_", true},  {"T_DOT", "T\\.", false},
      {"x_dot_1", "x\\._1", false},  {"x_dots", "x_dots", false},  {"PI", "PI", false},
      {"OMICRON", "OMICRON", false}, {"v|STAR", "v*", false},      {"w|MINUS", "w|-", false},
      {"h_INFINITY", std::string("h_") + kSymbolInfinity, false},
  };
  for (const Case& c : cases) {
    std::string n = c.in;
    // Starts as the opposite of the expected answer, so a call that leaves the flag unwritten
    // fails the check.
    bool greek = !c.greek;
    GreekName(n, 30, greek);
    EXPECT_EQ(n, c.out) << c.in;
    EXPECT_EQ(greek, c.greek) << c.in;
  }
  std::string cut = "alpha_DOT_and_more";
  bool greek = false;
  // The limit of 4 applies to the converted text, not to the name passed in: the letter, the
  // two-character dot accent and the underscore fill it.
  GreekName(cut, 4, greek);
  EXPECT_EQ(cut, "a\\._");

  struct Prime {
    const char* in;
    const char* out;
  };
  // A prime suffix followed by an array index is left alone, while one followed by a further
  // subscript is converted and keeps that subscript.
  const Prime primes[] = {{"v_PRIME", "v'"}, {"v_PRIME[2]", "v_PRIME[2]"}, {"u_tprime_2", "u'''_2"}};
  for (const Prime& p : primes) {
    std::string n = p.in;
    PrimeSuffixToQuotes(n, 30);
    EXPECT_EQ(n, p.out) << p.in;
  }
  // The underscore that starts a subscript takes no room of its own, so T_1 counts as two
  // characters, and at 7 pixels each is 14 wide.
  EXPECT_EQ(NameDisplayChars("T_1"), 2);
  EXPECT_EQ(NameDisplayChars("T_.x"), 1);
  EXPECT_EQ(NameDisplayChars("T_"), 1);
  EXPECT_EQ(NameDisplayWidth("T_1", 7), 14);
  EXPECT_EQ(NameDisplayWidth("T_.x", 7), 7);

  FormatInfo().ShowSubscripts = false;
  std::string a = "alpha_DOT";
  // Set to true beforehand to show that the call clears it even when it leaves the name unchanged.
  greek = true;
  GreekName(a, 30, greek);
  EXPECT_FALSE(greek);
  EXPECT_EQ(a, "alpha_DOT");
  // With subscripts off the underscore is drawn like any other character: 3 x 7 = 21.
  EXPECT_EQ(NameDisplayWidth("T_1", 7), 21);
  // The option outlives this test, so it is switched on again for whatever runs next.
  FormatInfo().ShowSubscripts = true;
}

TEST(DisplayRules, EditNumberRanges) {
  // A nonzero start makes it visible that a refused number is written as 0.
  double v = 1;
  EXPECT_FALSE(ReadEditNumberText("0", 1, 0, 0, v));
  EXPECT_EQ(v, 0.0);
  EXPECT_TRUE(ReadEditNumberText("0.001", 1, 0, 0, v));
  // Kind 65 is half open: the lower bound 0 is accepted, the upper bound 1 is not.
  EXPECT_TRUE(ReadEditNumberText("0", 65, 0, 1, v));
  EXPECT_FALSE(ReadEditNumberText("1", 65, 0, 1, v));
  EXPECT_FALSE(ReadEditNumberText("", 0, 0, 0, v));  // one blank does not parse
  // A negative kind refuses even a number that parses.
  EXPECT_FALSE(ReadEditNumberText("5", -1, 0, 0, v));
  EXPECT_FALSE(ReadEditNumberText("abc", 0, 0, 0, v));
}

TEST(DisplayRules, ProgressTexts) {
  EXPECT_EQ(ElapsedSecondsText(12345), "12.3 sec");
  // Below one second the text has no leading zero.
  EXPECT_EQ(ElapsedSecondsText(500), ".5 sec");
  BlockRec b;
  b.Equations.push_back(std::make_unique<EquationRec>());
  b.Equations.back()->Block = 1;
  b.Blocks = 1;
  // The singular text ends in a blank, which the plural one below does not have.
  EXPECT_EQ(EquationsSummaryText(b), "1 equation in 1 block ");
  // Eleven more equations make twelve, shared between blocks 1 and 2.
  for (int i = 0; i < 11; ++i) {
    b.Equations.push_back(std::make_unique<EquationRec>());
    b.Equations.back()->Block = 1 + i % 2;
  }
  b.Blocks = 2;
  EXPECT_EQ(EquationsSummaryText(b), "12 equations in 2 blocks");
  DrawGate g;
  // The first request draws, and one 100 ms later is held back. Passing true draws regardless of
  // the time, and 350 ms after that an ordinary request draws again.
  EXPECT_TRUE(g.ShouldDraw(1000, false));
  EXPECT_FALSE(g.ShouldDraw(1100, false));
  EXPECT_TRUE(g.ShouldDraw(1150, true));
  EXPECT_TRUE(g.ShouldDraw(1500, false));
  // The windows appear a tenth of a second into their run, then stay.
  AppearGate a;
  a.Start(1000);
  EXPECT_FALSE(a.Due(1099, kAppearAfterMs));
  EXPECT_TRUE(a.Due(1100, kAppearAfterMs));
  // The huge delay has not passed, so this answer can only come from the gate remembering that it
  // has already appeared. The next Start makes it forget.
  EXPECT_TRUE(a.Due(1100, 1000000));
  a.Start(2000);
  EXPECT_FALSE(a.Appeared());
  PolledInput shift{PolledInputKind::KeyDown, PolledKey::Shift, false};
  PolledInput ctrl{PolledInputKind::KeyDown, PolledKey::Control, false};
  PolledInput key{PolledInputKind::KeyDown, PolledKey::Other, false};
  // Shift and Control pressed alone do not stop a compilation; another key does.
  EXPECT_FALSE(CompilingInputRequestsAbort(shift));
  EXPECT_FALSE(CompilingInputRequestsAbort(ctrl));
  EXPECT_TRUE(CompilingInputRequestsAbort(key));
}

// The progress window's report: the Main block's integration variables
// unless a search fills the grid with its own; the caption of the search cut
// to 46 characters of its objective's name.
TEST(DisplayRules, ProgressReportRowsAndCaption) {
  BlockRec& main = MainBlock();
  // The Main block is shared by the whole program, so the members changed here are copied first
  // and put back at the end.
  const auto savedVars = main.Variable;
  const auto savedInfo = main.IntegralInfo;
  const int savedN = main.NEqnIntegralVars;
  VariableRec t;
  t.Name = "time";
  t.Value = 2.5;
  main.Variable.push_back(t);
  IntegralInfoRec info;
  // VarNo is read after the push, so that it refers to the variable just added; the row named time
  // confirms it.
  info.VarNo = main.NVars();
  main.IntegralInfo.assign(1, info);
  main.NEqnIntegralVars = 1;
  ProgressReport r = CurrentProgressReport();
  ASSERT_EQ(r.rows.size(), 1u);
  EXPECT_EQ(r.rows[0].name, "time");
  EXPECT_EQ(r.rows[0].value, "2.5");
  EXPECT_EQ(ProgressCaption(r), "Calculation Progress");
  {
    // While this object lives, its callback supplies the report in place of the Main block;
    // leaving the braces ends that.
    const ProgressSourceScope search([](ProgressReport& x) {
      x.minMax = true;
      x.minMaxCaption = MinMaxCaptionText(true, std::string(60, 'a'));
      x.rows = {{"x", "1", "2"}};
    });
    r = CurrentProgressReport();
    ASSERT_EQ(r.rows.size(), 1u);
    EXPECT_EQ(r.rows[0].name, "x");
    EXPECT_EQ(ProgressCaption(r), "Maximization of " + std::string(46, 'a'));
  }
  EXPECT_EQ(CurrentProgressReport().rows.size(), 1u);  // the search's scope is gone
  main.Variable = savedVars;
  main.IntegralInfo = savedInfo;
  main.NEqnIntegralVars = savedN;
}

}  // namespace
}  // namespace zor
