// The markup actions of the plot text dialog, over text and selection.
#include "plots/dialogs/text_markup.h"

#include <gtest/gtest.h>

#include "core/greek_names.h"
#include "core/message_ids.h"

namespace zor {
namespace {

// One row of the table below: the input text and selection, the action, and the text and selection
// expected back.
struct EditCase {
  const char* what;
  struct {
    const char* text;
    int start, length;
  } in;
  // A plain function pointer is enough, as the lambdas in the table capture nothing.
  MarkupEdit (*act)(MarkupEdit);
  std::string text;
  int selStart, selLength;
};

TEST(TextMarkup, ButtonsWriteTheirCodesAroundTheSelection) {
  const EditCase cases[] = {
      {"bold, nothing selected: the whole text", {"abc", 1, 0}, [](MarkupEdit e) { return ToggleStyleCode(e, 'b'); },
       "\\babc\\b", 0, 7},
      {"bold again on the whole text: off", {"\\babc\\b", 0, 7}, [](MarkupEdit e) { return ToggleStyleCode(e, 'b'); },
       "abc", 0, 3},
      {"an underscore and no backslash closes the subscript", {"x_1 y", 0, 3},
       [](MarkupEdit e) { return ToggleStyleCode(e, 'b'); }, "\\bx_1\\\\b y", 0, 8},
      {"italic on part", {"abcde", 1, 2}, [](MarkupEdit e) { return ToggleStyleCode(e, 'i'); }, "a\\ibc\\ide", 1, 6},
      {"underline", {"ab", 0, 2}, [](MarkupEdit e) { return ToggleStyleCode(e, '-'); }, "\\-ab\\-", 0, 6},
      {"superscript without selection: nothing", {"m2", 2, 0}, [](MarkupEdit e) { return WrapScript(e, true); },
       "m2", 2, 0},
      {"superscript", {"m2", 1, 1}, [](MarkupEdit e) { return WrapScript(e, true); }, "m\\u2\\n", 1, 5},
      {"subscript", {"T1", 1, 1}, [](MarkupEdit e) { return WrapScript(e, false); }, "T\\d1\\n", 1, 5},
      {"new line at the start of the selection", {"abcd", 1, 2}, [](MarkupEdit e) { return InsertNewLine(e); },
       "a\\mbcd", 3, 0},
  };
  // Each row starts from its own input, so rows don't depend on one another; c.what names the
  // failing row.
  for (const EditCase& c : cases) {
    const MarkupEdit out = c.act({c.in.text, c.in.start, c.in.length});
    EXPECT_EQ(out.Text, c.text) << c.what;
    EXPECT_EQ(out.SelStart, c.selStart) << c.what;
    EXPECT_EQ(out.SelLength, c.selLength) << c.what;
  }
}

TEST(TextMarkup, FontColourAndSizeOnAPartialSelectionCloseWithTheBaseValue) {
  EXPECT_TRUE(IsPartialSelection({"abcde", 1, 3}));
  // Both ends are excluded: the whole text and a bare caret are not partial.
  EXPECT_FALSE(IsPartialSelection({"abcde", 0, 5}));
  EXPECT_FALSE(IsPartialSelection({"abcde", 2, 0}));

  // Font 2 opens the run and base font 1 closes it, so the e after it keeps the item's font.
  EXPECT_EQ(ApplyFontToSelection({"abcde", 1, 3}, 2, 1).Text, "a\\fn2bcd\\fn1e");
  // A second change of the same run: the first code has no effect and goes.
  const MarkupEdit again = ApplyFontToSelection({"a\\fn2bcd\\fn1e", 5, 3}, 3, 1);
  EXPECT_EQ(again.Text, "a\\fn3bcd\\fn1e");
  // The selection must still cover bcd: wrapping moves its start from 5 to 9, and dropping the
  // \fn2 in front brings it back to 5.
  EXPECT_EQ(again.Text.substr(static_cast<size_t>(again.SelStart), static_cast<size_t>(again.SelLength)), "bcd");

  // Colour 4 is padded to 04 and the base 0 to 00, the fixed two digits that the search for
  // doubled codes expects.
  EXPECT_EQ(ApplyColorToSelection({"abcde", 1, 3}, 4, 0).Text, "a\\fc04bcd\\fc00e");
  EXPECT_EQ(ApplyColorToSelection({"abcde", 1, 3}, 12, 0).Text, "a\\fc12bcd\\fc00e");

  EXPECT_EQ(ApplySizeToSelection({"abcde", 1, 3}, 9, 14).Text, "a\\fs09bcd\\fs14e");
  // Re-sizing a sized run replaces its codes instead of nesting them.
  EXPECT_EQ(ApplySizeToSelection({"a\\fs09bcd\\fs14e", 1, 13}, 20, 14).Text, "a\\fs20bcd\\fs14e");
  // Here just bcd is selected, so the old codes lie outside it: the new pair goes in between, then
  // \fs09 before it and the spare \fs14 behind it are removed.
  EXPECT_EQ(ApplySizeToSelection({"a\\fs09bcd\\fs14e", 6, 3}, 20, 14).Text, "a\\fs20bcd\\fs14e");
  EXPECT_EQ(TwoDigits(7), "07");
  EXPECT_EQ(TwoDigits(123), "12");
}

TEST(TextMarkup, SymbolGridsInsertSymbolCodesAndAccentsNeedASelection) {
  // Alpha of grid 1 at the caret, the caret after the character.
  SymbolCellResult r = ActOnSymbolCell({"ab", 1, 0}, 1, 1);
  EXPECT_EQ(r.Edit.Text, "a\\sa\\nb");
  // The caret was at 1 and moves past the three bytes of \sa, staying in front of \n.
  EXPECT_EQ(r.Edit.SelStart, 4);
  // The last cell of grid 2 is the capital of w, the last letter in the Greek table.
  EXPECT_EQ(ActOnSymbolCell({"", 0, 0}, 2, 24).Edit.Text, "\\sW\\n");  // Omega
  // The integral sign (code F2) and the degree sign, which is plain text.
  EXPECT_EQ(ActOnSymbolCell({"", 0, 0}, 3, 5).Edit.Text, "\\s\xC3\xB2\\n");
  EXPECT_EQ(ActOnSymbolCell({"20", 2, 0}, 3, 7).Edit.Text, "20\xC2\xB0");
  // The screen shows the codes as the signs they stand for, as one byte or as UTF-8.
  EXPECT_EQ(SymbolToUnicode(SymbolCodeText(0xF2) + "a" + SymbolCodeText(0xB3)), U"\u222B\u03B1\u2265");
  // A byte A5 on its own isn't valid UTF-8, yet it must be read as its symbol too.
  EXPECT_EQ(SymbolToUnicode("\xA5"), U"\u221E");

  r = ActOnSymbolCell({"xy", 1, 0}, 3, 22);
  EXPECT_EQ(r.MessageId, kMsgSelectTextFirst);
  EXPECT_EQ(r.Placeholder, "dot");
  EXPECT_EQ(r.Edit.Text, "xy");
  EXPECT_EQ(ActOnSymbolCell({"xy", 1, 0}, 3, 24).Placeholder, "hat");
  r = ActOnSymbolCell({"xy", 0, 1}, 3, 23);
  EXPECT_EQ(r.MessageId, 0);
  // The accent run opens with a backslash and the byte 1, and closes with the code of cell 23.
  EXPECT_EQ(r.Edit.Text, "\\\x01x\\_y");
}

TEST(TextMarkup, InclinedTextsHoldNoMarkup) {
  const InclinedCheck plain = CheckInclined("abc", kTextInclined);
  EXPECT_EQ(plain.Orientation, kTextInclined);
  EXPECT_TRUE(plain.InclinedEnabled);
  const InclinedCheck coded = CheckInclined("a\\bc", kTextInclined);
  EXPECT_EQ(coded.Orientation, kTextVertical);
  EXPECT_FALSE(coded.InclinedEnabled);
  // Markup takes away the Inclined choice, but only an inclined item changes its orientation.
  EXPECT_EQ(CheckInclined("x_1", kTextHorizontal).Orientation, kTextHorizontal);
  EXPECT_FALSE(CheckInclined("x_1", kTextHorizontal).InclinedEnabled);
  EXPECT_EQ(RemoveNewLineCodes("a\\mb\\mc"), "abc");
}

TEST(TextMarkup, StyleNumbersBecomeMarkupWhenAnItemOpens) {
  EXPECT_EQ(StyleToMarkup("abc  ", 0), "abc");
  EXPECT_EQ(StyleToMarkup("abc", 1), "\\babc\\b");
  EXPECT_EQ(StyleToMarkup("\\babc\\b", 1), "\\babc\\b");
  EXPECT_EQ(StyleToMarkup("abc", 3), "\\i\\babc\\b\\i");
  // The underscore adds one backslash before the closing \- code, which the escaped literal shows
  // as four in a row.
  EXPECT_EQ(StyleToMarkup("x_1", 4), "\\-x_1\\\\-");
}

TEST(TextMarkup, IntegralTextWrapsUnitsWithASlash) {
  EXPECT_EQ(WrapUnitsForIntegral("[kPa]"), "kPa");
  EXPECT_EQ(WrapUnitsForIntegral("m^3/kg"), "(m^3/kg)");
  const std::string t = IntegralItemText("P", "v", "12.5", "kPa", "m^3/kg", true, true);
  // P and v are short, so no cut applies; just the X units hold a slash and get parentheses.
  EXPECT_EQ(t, "\\s\xC3\xB2\\n P\\n d(v) = 12.5 [kPa-(m^3/kg)]");
  EXPECT_EQ(IntegralItemText("P", "v", "12.5", "kPa", "m^3/kg", false, false), "12.5");
  // Long names are cut so that the text stays short.
  EXPECT_LE(IntegralItemText(std::string(80, 'y'), std::string(80, 'x'), "1", "", "", true, false).size(), 76u);
}

}  // namespace
}  // namespace zor
