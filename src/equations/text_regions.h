// Which characters of an Equations text the compiler reads as statement
// text, as comment or inside single quotes, by the reader's own rules, for
// the passes over a whole text that must see it as the compiler does (the
// decimal convention a text states, converting a text between conventions).
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace zor {

enum class TextPart : uint8_t {
  Code,     // statement text (line breaks included)
  Comment,  // a brace or double-quote comment, or a "//" line
  Quoted,   // between single quotes on one line (quotes included)
};

struct TextRegions {
  std::vector<TextPart> Part;  // one per character; after a character 0, Comment
  // Per character: the first statement character of its line, only blanks
  // and comments before it (where a directive begins).
  std::vector<bool> LineCodeStart;
};

// The rules of the statement reader: brace comments nest and run over lines;
// a double-quote comment runs to the next double quote, over lines; inside
// either only its own delimiters count. A line (or a statement after ";" or
// ":" but not ":=") whose first non-blank characters are "//" with no
// comment open is a comment to its end. Single quotes pair on one line;
// comment delimiters between them still open comments, as the reader takes
// comments out before it looks at quotes. Text after a character 0 is not
// read.
TextRegions ScanTextRegions(const std::string& text);

}  // namespace zor
