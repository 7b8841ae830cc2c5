/*
 * Labels every character of a text as code, comment or quoted in a single pass from left to right.
 * A few state variables carry the open comment, the open quote and the position within the line
 * from one character to the next. The tests stand in order of precedence: line breaks, then an
 * open comment, then blanks, and only then new comments and quotes.
 */
#include "equations/text_regions.h"

namespace zor {

TextRegions ScanTextRegions(const std::string& s) {
  TextRegions r;
  const size_t n = s.size();
  r.Part.assign(n, TextPart::Code);
  r.LineCodeStart.assign(n, false);
  int depth = 0;
  char open = 0;          // '{' or '"' while a comment is open
  bool quoted = false;    // after an unpaired single quote on this line
  bool fresh = true;      // only blanks since the line or statement began
  bool lineStart = true;  // only blanks and comments since the line began
  for (size_t i = 0; i < n; ++i) {
    const char c = s[i];
    if (c == '\0') {
      for (size_t k = i; k < n; ++k) r.Part[k] = TextPart::Comment;
      break;
    }
    // Handled before the comment test, so a line break inside a comment keeps the label Code.
    if (c == '\r' || c == '\n') {
      quoted = false;
      fresh = lineStart = true;
      continue;
    }
    if (depth > 0) {
      r.Part[i] = TextPart::Comment;
      if (open == '{' && c == '{') {
        ++depth;
      } else if (open == '{' && c == '}') {
        if (--depth == 0) open = 0;
      } else if (open == '"' && c == '"') {
        depth = 0;
        open = 0;
      }
      // After "{note}" a "//" no longer starts a comment line, while lineStart stays set and the
      // next code character can still be marked.
      fresh = false;
      continue;
    }
    if (c == ' ' || c == '\t') {
      r.Part[i] = quoted ? TextPart::Quoted : TextPart::Code;
      continue;
    }
    if (fresh && c == '/' && i + 1 < n && s[i + 1] == '/') {
      for (; i < n && s[i] != '\r' && s[i] != '\n' && s[i] != '\0'; ++i) r.Part[i] = TextPart::Comment;
      // The outer loop adds one again, so without this step the line break would be skipped and
      // its resets lost.
      --i;
      continue;
    }
    fresh = false;
    if (c == '{' || c == '"') {
      r.Part[i] = TextPart::Comment;
      depth = 1;
      open = c;
      continue;
    }
    if (lineStart && !quoted) r.LineCodeStart[i] = true;
    lineStart = false;
    if (c == '\'') {
      quoted = !quoted;
      r.Part[i] = TextPart::Quoted;
      continue;
    }
    r.Part[i] = quoted ? TextPart::Quoted : TextPart::Code;
    if (!quoted && (c == ';' || (c == ':' && (i + 1 >= n || s[i + 1] != '=')))) fresh = true;
  }
  return r;
}

}  // namespace zor
