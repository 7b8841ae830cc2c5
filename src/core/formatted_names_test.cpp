/*
 * Checks how names and units are split into pieces, comparing each piece's text, font and offsets,
 * and for some names the accents and total width. The fixture supplies a measure with fixed
 * character widths, so the expected horizontal offsets are plain sums of widths. A last test,
 * outside the fixture, covers the packed display style word and the colour lookups.
 */
#include "core/formatted_names.h"

#include <gtest/gtest.h>

#include "core/display_style.h"
#include "core/options.h"

namespace zor {
namespace {

struct Piece {
  std::string text;
  int font, dx, dy;
};

std::vector<Piece> Pieces(const TypesetText& t) {
  std::vector<Piece> out;
  for (const auto& p : t.pieces) out.push_back({p.text, p.font, p.dx, p.dy});
  return out;
}

// The ASSERT on the count leaves this helper at once, so the loop stays within both lists; the
// calling test still goes on to its next check.
void ExpectPieces(const TypesetText& t, const std::vector<Piece>& want, const std::string& what) {
  const auto got = Pieces(t);
  ASSERT_EQ(got.size(), want.size()) << what;
  for (size_t i = 0; i < want.size(); ++i) {
    EXPECT_EQ(got[i].text, want[i].text) << what << " piece " << i;
    EXPECT_EQ(got[i].font, want[i].font) << what << " piece " << i;
    EXPECT_EQ(got[i].dx, want[i].dx) << what << " piece " << i;
    EXPECT_EQ(got[i].dy, want[i].dy) << what << " piece " << i;
  }
}

class FormattedNames : public ::testing::Test {
 protected:
  // ShowSubscripts is global state, so it is set before and after each test; a test that turns it
  // off does not affect the next one.
  void SetUp() override { FormatInfo().ShowSubscripts = true; }
  void TearDown() override { FormatInfo().ShowSubscripts = true; }
  FixedPitchMeasure m{8, 15, 6};  // small fonts 6 wide
  NameLayoutParams p{15, false, true, 1.0, false};
};

TEST_F(FormattedNames, NamesAreTypesetWithScriptsAccentsAndGreek) {
  // With a line height of 15, a subscript is lowered by 5 pixels and a superscript raised by 6.
  const int sub = 15 / 3, sup = -(15 / 3) - 1;
  ExpectPieces(TypesetName("T_1", m, p), {{"T", kLookFont, 0, 0}, {"1", kFontSmall, 8, sub}}, "T_1");
  ExpectPieces(TypesetName("A[3]", m, p), {{"A", kLookFont, 0, 0}, {"3", kFontSmall, 8, sub}}, "A[3]");
  ExpectPieces(TypesetName("x|2", m, p), {{"x", kLookFont, 0, 0}, {"2", kFontSmall, 8, sup}}, "x|2");
  // Superscript and subscript stand over each other; the name takes the wider.
  const TypesetText xa2 = TypesetName("x_a|2", m, p);
  ExpectPieces(xa2, {{"x", kLookFont, 0, 0}, {"2", kFontSmall, 8, sup}, {"a", kFontSmall, 8, sub}},
               "x_a|2");
  // Both scripts start at 8, after the stem, and are 6 wide: 8 + 6 = 14, not 20.
  EXPECT_EQ(xa2.width, 14);
  EXPECT_EQ(TypesetName("x|2", m, p).width, 14) << "a superscript alone keeps its room";
  // The second "_" becomes a comma in the subscript; "a," takes two small characters, so "b"
  // starts at 8 + 2 * 6 = 20.
  ExpectPieces(TypesetName("X_a_b", m, p), {{"X", kLookFont, 0, 0}, {"a,", kFontSmall, 8, sub},
                                            {"b", kFontSmall, 20, sub}}, "X_a_b");
  // Theta_dot: the Greek letter with a dot centred over it.
  const TypesetText th = TypesetName("Theta_dot", m, p);
  ExpectPieces(th, {{"\u03B8", kFontSymbol, 0, 0}}, "Theta_dot");
  ASSERT_EQ(th.accents.size(), 1u);
  EXPECT_EQ(th.accents[0].kind, AccentKind::Dot);
  EXPECT_EQ(th.accents[0].dx, 4);
  // A bar over a short base; no hat over a base of three letters.
  EXPECT_EQ(TypesetName("x_bar", m, p).accents.at(0).kind, AccentKind::Bar);
  EXPECT_TRUE(TypesetName("abc_hat", m, p).accents.empty());
  EXPECT_EQ(TypesetName("ab_hat", m, p).accents.at(0).kind, AccentKind::Hat);
  ExpectPieces(TypesetName("v_prime", m, p), {{"v'", kLookFont, 0, 0}}, "v_prime");
}

TEST_F(FormattedNames, WithTheOptionOffNamesAreDrawnAsTypedButArrayIndexesStillBecomeSubscripts) {
  p.formatted = false;
  FormatInfo().ShowSubscripts = false;
  ExpectPieces(TypesetName("T_1", m, p), {{"T_1", kLookFont, 0, 0}}, "T_1 off");
  // The index is joined to the stem with "_" in one plain piece, without small font or offset.
  ExpectPieces(TypesetName("A[3]", m, p), {{"A_3", kLookFont, 0, 0}}, "A[3] off");
  ExpectPieces(TypesetName("Theta", m, p), {{"Theta", kLookFont, 0, 0}}, "Theta off");
}

TEST_F(FormattedNames, UnitsGetExponentsSubscriptsAndSymbols) {
  // Text on the line has font 0 here, not kLookFont. "[m" is 2 * 8 = 16 wide, so the exponent
  // starts at 16 and the rest at 16 + 6 = 22.
  ExpectPieces(TypesetUnits("[m^2/s]", m), {{"[m", 0, 0, 0}, {"2", kFontSmall, 16, -2}, {"/s]", 0, 22, 0}},
               "m^2/s");
  ExpectPieces(TypesetUnits("[m2]", m), {{"[m", 0, 0, 0}, {"2", kFontSmall, 16, -2}, {"]", 0, 22, 0}}, "m2");
  ExpectPieces(TypesetUnits("[s-1]", m), {{"[s", 0, 0, 0}, {"-1", kFontSmall, 16, -2}, {"]", 0, 28, 0}},
               "s-1");
  ExpectPieces(TypesetUnits("[m2/s]", m), {{"[m2/s]", 0, 0, 0}}, "m2/s stays plain");
  ExpectPieces(TypesetUnits("[kJ/kg-K]", m), {{"[kJ/kg-K]", 0, 0, 0}}, "kJ/kg-K");
  ExpectPieces(TypesetUnits("[ohm-m]", m), {{"[", 0, 0, 0}, {"\u03A9", kFontSymbol, 8, 0}, {"-m]", 0, 16, 0}},
               "ohm-m");
  ExpectPieces(TypesetUnits("[-]", m), {{"[-]", 0, 0, 0}}, "dimensionless");
  ExpectPieces(TypesetUnits("[kg/m^(3)]", m),
               {{"[kg/m", 0, 0, 0}, {"(3)", kFontSmall, 40, -2}, {"]", 0, 58, 0}}, "group");
  ExpectPieces(TypesetUnits("[m_x]", m), {{"[m", 0, 0, 0}, {"x", kFontSmall, 16, 6}, {"]", 0, 22, 0}}, "sub");
  EXPECT_TRUE(TypesetUnits("", m).pieces.empty());
  EXPECT_EQ(TypesetUnits("", m).width, 0);
  EXPECT_EQ(MarkUnitExponents("[W/m2-K4]"), "[W/m^2-K^4]");
}

TEST(DisplayStyleWord, PacksAndUnpacksItsFourDigits) {
  // The digits from the left are complex style, text colour, background and hilite, which is not
  // the argument order.
  EXPECT_EQ(PackDisplayStyle(3, 8, 2, 1), 1382);
  // A negative word unpacks to the same digits as the positive one.
  const DisplayStyle s = UnpackDisplayStyle(-1382);
  EXPECT_EQ(s.textColor, 3);
  EXPECT_EQ(s.background, 8);
  EXPECT_EQ(s.hilite, 2);
  EXPECT_EQ(s.complexStyle, 1);
  EXPECT_EQ(FGColorByIndex(6), 0x808080u);
  EXPECT_EQ(BGColorByIndex(8), 0xFFFFCEu);
  EXPECT_EQ(BGColorByIndex(99), 0xFFFFFFu);
}

}  // namespace
}  // namespace zor
