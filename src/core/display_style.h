// The display-style word of a variable (the Show field of VariableRec and
// ParRec) and the colours its digits name. The word packs four decimal
// digits: complex style x 1000 + text colour x 100 + background colour x 10 +
// hilite kind; a negative word marks a variable selected in the Solution
// window, its magnitude being the style.
#pragma once
#include <cstdint>

namespace zor {

// Hilite kinds (the units digit).
enum HiliteKind : int { kHiliteHidden = 0, kHiliteNormal = 1, kHiliteUnderline = 2, kHiliteBold = 3,
                        kHiliteBox = 4 };
// Background index that means "no background".
inline constexpr int kNoBackground = 99;

struct DisplayStyle {
  int textColor = 0;     // hundreds: FGColorByIndex
  int background = 0;    // tens: BGColorByIndex
  int complexStyle = 0;  // thousands: 0 rectangular, 1 polar degrees, 2 polar radians
  int hilite = 1;        // units digit
};

// Splits the magnitude of a style word.
DisplayStyle UnpackDisplayStyle(int show);
int PackDisplayStyle(int textColor, int background, int hilite, int complexStyle);
inline int PackDisplayStyle(const DisplayStyle& s) {
  return PackDisplayStyle(s.textColor, s.background, s.hilite, s.complexStyle);
}

// Colours as 0xRRGGBB. Text: 1 blue, 2 red, 3 green, 4 purple, 5 navy,
// 6 grey, 7 silver, 8 fuchsia, 9 maroon, otherwise black.
uint32_t FGColorByIndex(int index);
// Background: 1 yellow, 2 silver, 3 teal, 4 aqua, 5 fuchsia, 6 red, 7 green,
// 8 light yellow (255,255,206), 9 navy, otherwise white.
uint32_t BGColorByIndex(int index);

}  // namespace zor
