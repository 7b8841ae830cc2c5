// $VARINFO: variable information written in the Equations text. The parser
// records each directive (block name, ":", arguments); after the compile loop
// and before a solution the entries are applied to the variable records.
#pragma once
#include <string>

namespace zor {

// Applies the recorded entries from number first (1-based) to the last. The
// block current on entry is current again on return.
void ReadVariableInfoComment(int first);
// The first word of text (ending at a blank or list separator) and the rest
// after that character.
void SplitVarInfoName(const std::string& text, std::string& name, std::string& rest);
// Value of a key: text from pos (0-based) up to the first blank or list
// separator outside single quotes.
std::string VarInfoValueAt(const std::string& text, size_t pos);

}  // namespace zor
