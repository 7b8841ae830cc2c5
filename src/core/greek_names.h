// Typeset display of variable names: Greek letter names become the letter,
// _DOT, _BAR and friends become accent codes, _PRIME becomes an apostrophe,
// and the text after an underscore is a subscript. The codes written into a
// name are read by the windows that draw names.
#pragma once
#include <string>

namespace zor {

// Converts name in place (cut to maxLen); answers whether its prefix was a
// Greek letter. Does nothing (false) while the ShowSubscripts option is off.
// A Greek letter becomes one character of the Symbol font (the capital letter
// code for a capital-form letter written in capitals, else the small letter).
bool GreekName(std::string& name, size_t maxLen = 255);
// _PRIME, _DPRIME, _TPRIME -> one, two, three apostrophes.
void PrimeSuffixToQuotes(std::string& name, size_t maxLen = 255);
// Width in pixels of a coded name for a font of the given average character width.
int NameDisplayWidth(const std::string& name, int avgCharWidth);
// The Unicode Greek letter a Symbol-font letter stands for (the character
// itself when it has no Greek meaning); the windows draw with this.
std::u32string SymbolToUnicode(const std::string& symbolText);

}  // namespace zor
