#include "reports/latex/latex_sections.h"

#include <algorithm>

#include "core/binio.h"
#include "core/textutil.h"

namespace zor {

std::string LatexDescriptionText(std::string_view text, bool newlines) {
  const std::string s(text);
  if (!newlines) return LatexEscapeText(s);
  std::string out;
  size_t from = 0;
  for (size_t at = s.find("\r\n"); at != std::string::npos; at = s.find("\r\n", from)) {
    out += LatexEscapeText(std::string_view(s).substr(from, at - from)) + " \\newline ";
    from = at + 2;
  }
  return out + LatexEscapeText(std::string_view(s).substr(from));
}

std::string LatexHeadingText(std::string_view text, const LatexContext&) {
  // Every piece goes through the one escaping function, the subscripts too: a
  // heading holds whatever a name or a call's text holds ("T_1_2", "C_c,C_h",
  // carets, braces), and a subscript made of anything but letters and digits
  // is set as escaped text, never as mathematics that LaTeX could stop on.
  const std::string s = CutUtf8(text, 255);
  const auto plain = [](const std::string& sub) {
    return !sub.empty() && std::all_of(sub.begin(), sub.end(), [](char c) {
      return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
    });
  };
  std::string out;
  size_t i = 0;
  while (i < s.size()) {
    const size_t bar = s.find('_', i);
    if (bar == std::string::npos) {
      out += LatexEscapeText(std::string_view(s).substr(i));
      break;
    }
    out += LatexEscapeText(std::string_view(s).substr(i, bar - i));
    size_t end = s.find(' ', bar + 1);
    if (end == std::string::npos) end = s.size();
    const std::string sub = s.substr(bar + 1, end - bar - 1);
    if (plain(sub)) out += "{$_{" + sub + "}$}";
    else if (sub.empty()) out += "\\_";
    else out += "\\textsubscript{" + LatexEscapeText(sub) + "}";
    i = end;
  }
  return out;
}

}  // namespace zor
