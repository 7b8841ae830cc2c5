// Preparation of an equation's text for the postfix conversion: string
// constants masked, syntax patterns rejected, doubled signs folded, the sides
// wrapped in parentheses around the one "=" with the end mark appended, unary
// minus signs given their own character, and the special forms rewritten.
#pragma once
#include <string>

namespace zor {

// Set while a statement generated for a CALL assigns a call result to a
// string output.
extern bool StringOutputTarget;

// Brings text into the canonical working form, or sets the error state.
void PreprocessEquation(std::string& text);

// Steps, exposed for tests and the call compilers.
void MaskStringConstants(std::string& text);
void RestoreStringConstants(std::string& text);
void ExpandHideShow(std::string& text);
void RewritePolarForm(std::string& text);
void RewriteComplexParts(char letter, std::string& text);
void AttachUnitsToGroups(std::string& text);

}  // namespace zor
