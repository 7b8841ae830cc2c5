// The RTF tokenizer that the Equations text's reader (doc_rtf.h) and the
// rich-text codec (rich_text.h) share: it cuts RTF bytes into group braces,
// control words with their numbers, control symbols, text bytes (literal,
// escaped or \'hh) and the data of \bin. It checks the lexical limits
// (control-word and number lengths, \'hh digits, \bin lengths) and nothing
// else: groups, destinations and meaning belong to the readers.
//
// How to use it:
//   RtfTokenizer tok(rtf);
//   RtfToken t;
//   std::string why;
//   while (tok.Next(t, why)) { switch (t.kind) { ... } }
//   if (!why.empty()) -> the text is damaged (why says how)
#pragma once
#include <cstddef>
#include <string>
#include <string_view>

namespace zor {

enum class RtfTokenKind {
  Open,     // {
  Close,    // }
  Word,     // \word or \wordN
  Symbol,   // a control symbol other than \\ \{ \} \'hh (its character in `symbol`)
  Char,     // one byte of text: literal, \\ \{ \} or \'hh
  Binary,   // the bytes that follow \binN
};

struct RtfToken {
  RtfTokenKind kind = RtfTokenKind::Char;
  std::string_view word;   // Word: the letters
  bool hasParam = false;   // Word: a number follows
  int param = 0;           // Word: the number, clamped to int
  char symbol = 0;         // Symbol
  unsigned char byte = 0;  // Char
  bool escaped = false;    // Char: came from \'hh
  std::string_view data;   // Binary
  size_t start = 0;        // where the token begins in the input
};

class RtfTokenizer {
 public:
  explicit RtfTokenizer(std::string_view rtf) : rtf_(rtf) {}
  // The next token; false at the end of the input or on damage, when `error`
  // says what is wrong (it is left empty at a clean end). Line breaks in the
  // text are passed over, as RTF wants.
  bool Next(RtfToken& t, std::string& error);
  size_t Position() const { return i_; }

 private:
  std::string_view rtf_;
  size_t i_ = 0;
};

// Destinations whose text neither reader shows (font and style tables,
// document information, headers and footers, list and revision tables ...).
bool IsSkippedRtfDestination(std::string_view word);

}  // namespace zor
