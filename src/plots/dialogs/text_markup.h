// The editing actions of the plot text dialog's markup: each takes the text,
// the selection of the text box and the item's base font, size and colour,
// and answers the new text and selection. Nothing here knows a widget; the
// dialog (plots/dialogs/ui/plot_text_dlg.*) copies its text box in and out.
//
// The codes themselves (what "\b", "\u", "\fn2" ... mean when drawn) are
// read by the drawing in plots/draw/plot_text.h. Offsets are byte offsets
// into the UTF-8 text.
//
// How to use it:
//   MarkupEdit e{text, selStart, selLength};
//   e = ToggleStyleCode(e, 'b');            // Bold button
//   e = ApplyFontToSelection(e, 2, baseFont) // font list on a selection
//   std::string shown = e.Text;
#pragma once
#include <string>

namespace zor {

struct MarkupEdit {
  std::string Text;
  int SelStart = 0, SelLength = 0;
  bool operator==(const MarkupEdit&) const = default;
};

// Some but not all of the text is selected.
bool IsPartialSelection(const MarkupEdit& e);

// Bold ('b'), italic ('i') and underline ('-'): with no selection the whole
// text is taken. A selection holding two of the codes loses the first two
// (style off); otherwise it is wrapped in the code at both ends, a selection
// with "_" and no backslash getting a backslash before the closing code. The
// result is selected.
MarkupEdit ToggleStyleCode(MarkupEdit e, char code);
// Superscript ("\u") or subscript ("\d") around a non-empty selection, closed
// by "\n"; no selection changes nothing.
MarkupEdit WrapScript(MarkupEdit e, bool superscript);
// "\m" at the start of the selection, the caret after it.
MarkupEdit InsertNewLine(MarkupEdit e);

// The symbol grids: 1 lower-case Greek, 2 upper-case Greek, 3 useful symbols;
// cells 1..24 in rows of six. The Symbol-font character code of a cell (0 for
// the three accent cells of grid 3).
int SymbolGridCode(int grid, int cell);
// The character of a Symbol-font code as the texts hold it (UTF-8 of the
// code page 1252 character).
std::string SymbolCodeText(int code);
// Acting on a cell. Accent cells (grid 3, 22..24) with nothing selected
// answer the message id and its placeholder ("dot", "bar", "hat") and change
// nothing.
struct SymbolCellResult {
  MarkupEdit Edit;
  int MessageId = 0;
  std::string Placeholder;
};
SymbolCellResult ActOnSymbolCell(MarkupEdit e, int grid, int cell);

// A number as two digits: the first two characters of its decimal form, a
// leading 0 when it has one digit.
std::string TwoDigits(int n);
// Font, colour and size on a partial selection become codes around it,
// closed by the item's base value; doubled codes are removed. Callers check
// IsPartialSelection first (otherwise the choice changes the whole item).
MarkupEdit ApplyFontToSelection(MarkupEdit e, int font, int baseFont);
MarkupEdit ApplyColorToSelection(MarkupEdit e, int color, int baseColor);
MarkupEdit ApplySizeToSelection(MarkupEdit e, int size, int baseSize);

// Text orientations of a text item.
inline constexpr int kTextHorizontal = 0, kTextVertical = 1, kTextInclined = 2;
// An inclined item cannot hold markup: a backslash or underscore in the text
// turns an Inclined choice into Vertical and disables Inclined and the angle.
struct InclinedCheck {
  int Orientation = kTextHorizontal;
  bool InclinedEnabled = true;
};
InclinedCheck CheckInclined(const std::string& text, int orientation);
// The text without its "\m" codes (an inclined item has one line).
std::string RemoveNewLineCodes(std::string text);

// A style number (1 bold, 2 italic, 4 underline) turned into markup around
// the trimmed text; a text with "_" and no backslash first gets a backslash.
std::string StyleToMarkup(std::string text, int styleNo);

// Units inside the integral's "[Y-X]": enclosing square brackets dropped,
// a text with "/" wrapped in parentheses.
std::string WrapUnitsForIntegral(std::string units);
// The text of an integral item: the integral sign with the names, the value,
// and the units.
std::string IntegralItemText(const std::string& yName, const std::string& xName, const std::string& value,
                             const std::string& yUnits, const std::string& xUnits, bool showName, bool showUnits);

}  // namespace zor
