#include "reports/latex/latex_sections.h"

#include <algorithm>

#include "core/binio.h"
#include "core/textutil.h"

namespace zor {

std::string LatexDescriptionText(std::string_view text, bool newlines) {
  // The backslashes wait as a placeholder until the braces of the specials
  // are escaped, so that the braces of \textbackslash{} stay as they are.
  std::string s = Utf8ToCp1252(text);
  std::replace(s.begin(), s.end(), '\\', kLatexBackslash);
  if (newlines) ReplaceAll(s, "\r\n", " \\newline ");
  ProtectLatexSpecials(s, true);
  ProtectLatexSpecials(s, false);
  // A final "&" is left bare by the protection (it continues an equation);
  // here it is text.
  if (!s.empty() && s.back() == '&' && (s.size() < 2 || s[s.size() - 2] != '\\')) s.insert(s.size() - 1, "\\");
  ReplaceAll(s, "_", "\\_");
  ReplaceAll(s, "^", "\\^{}");
  ReplaceAll(s, std::string(1, kLatexBackslash), "\\textbackslash{}");
  return s;
}

std::string LatexHeadingText(std::string_view text, const LatexContext&) {
  std::string s = Utf8ToCp1252(text);
  std::replace(s.begin(), s.end(), '\\', kLatexBackslash);
  ProtectLatexSpecials(s, true);
  if (!s.empty() && s.back() == '&') s.back() = kLatexAmpersand;
  UnitSubscriptsToLatex(s, 255);
  ProtectLatexSpecials(s, false);
  ReplaceAll(s, "^", "\\^{}");
  ReplaceAll(s, "~", "\\~{}");
  ReplaceAll(s, std::string(1, kLatexBackslash), "\\textbackslash{}");
  return s;
}

}  // namespace zor
