// Typeset display names of variables: a name that spells a Greek letter
// becomes that letter (a Symbol-font character), suffixes such as _DOT or _BAR
// become accent codes, _PRIME becomes an apostrophe. The display code:
//   _text subscript, _@text text that follows directly, \. dot, \: double dot,
//   \_ over-bar, \~ tilde, \^ hat, * star, |+ plus, |- minus superscripts,
//   _ followed by kSymbolInfinity the infinity sign.
// The windows that draw names read this code.
#pragma once
#include <string>
#include <string_view>

namespace zor {

// The Symbol-font character of the infinity sign.
inline constexpr char kSymbolInfinity = static_cast<char>(165);

// Converts name to the display code when the ShowSubscripts option is on;
// greek tells whether the name's stem is a Greek letter. A Greek letter
// becomes one character of the Symbol font: the capital for a letter with a
// distinct capital form written in capitals, else the small letter. The result
// is cut to maxLen characters (no cut when maxLen < 0). With the option off
// the name is left as it is and greek is false.
void GreekName(std::string& name, int maxLen, bool& greek);
// The same for a Unicode string (converted through a copy of up to 255 bytes).
void GreekNameU(std::string& name, bool& greek);
// _PRIME, _DPRIME and _TPRIME become one, two and three apostrophes.
void PrimeSuffixToQuotes(std::string& name, int maxLen);
// Number of character cells a coded name takes on the screen.
int NameDisplayChars(std::string_view name);
// Width in pixels for a font whose average character is avgCharWidth wide.
int NameDisplayWidth(std::string_view name, int avgCharWidth);
// The Unicode Greek letter a Symbol-font letter stands for, and the sign of
// the font's common upper-half codes (written as one byte or as UTF-8); any
// other character stays itself. The windows draw with this.
std::u32string SymbolToUnicode(const std::string& symbolText);

}  // namespace zor
