/*
 * Converts between the packed decimal style word and its four separate digits, and maps the two
 * colour digits to RGB values, with black text on white for an index not listed.
 */
#include "core/display_style.h"

#include <cstdlib>

namespace zor {

DisplayStyle UnpackDisplayStyle(int show) {
  const int w = std::abs(show);
  DisplayStyle s;
  // The sign is already dropped, so -2345 splits into 2, 3, 4 and 5.
  s.complexStyle = w / 1000;
  s.textColor = (w / 100) % 10;
  s.background = (w / 10) % 10;
  s.hilite = w % 10;
  return s;
}

// Each digit must be 0 to 9, since nothing is clamped: a background of 12 would add 1 to the text
// colour.
int PackDisplayStyle(int textColor, int background, int hilite, int complexStyle) {
  return complexStyle * 1000 + textColor * 100 + background * 10 + hilite;
}

uint32_t FGColorByIndex(int index) {
  switch (index) {
    case 1: return 0x0000FF;
    case 2: return 0xFF0000;
    case 3: return 0x008000;
    case 4: return 0x800080;
    case 5: return 0x000080;
    case 6: return 0x808080;
    case 7: return 0xC0C0C0;
    case 8: return 0xFF00FF;
    case 9: return 0x800000;
    default: return 0x000000;
  }
}

uint32_t BGColorByIndex(int index) {
  switch (index) {
    case 1: return 0xFFFF00;
    case 2: return 0xC0C0C0;
    case 3: return 0x008080;
    case 4: return 0x00FFFF;
    case 5: return 0xFF00FF;
    case 6: return 0xFF0000;
    case 7: return 0x008000;
    case 8: return 0xFFFFCE;
    case 9: return 0x000080;
    default: return 0xFFFFFF;
  }
}

}  // namespace zor
