/*
 * Cuts RTF bytes into tokens, one for each successful call of Next, which moves a single read
 * position forward and never back. The words and binary data in a token are views into the input,
 * so that text must outlive them. After an error the position stays where the scan stopped and the
 * next call clears the error, so a reader must stop at the first false.
 */
#include "documents/rtf_tokens.h"

#include <algorithm>
#include <array>
#include <cctype>

namespace zor {

namespace {
constexpr size_t kMaxWord = 32;    // longer control words are damage, not vocabulary
constexpr size_t kMaxDigits = 10;  // a number of more digits cannot be an int

int HexDigit(char h) {
  if (h >= '0' && h <= '9') return h - '0';
  if (h >= 'a' && h <= 'f') return h - 'a' + 10;
  if (h >= 'A' && h <= 'F') return h - 'A' + 10;
  return -1;
}
}  // namespace

bool IsSkippedRtfDestination(std::string_view w) {
  static constexpr std::array<std::string_view, 22> k = {
      "fonttbl", "stylesheet", "info", "pict", "object", "header", "footer", "headerl", "headerr",
      "footerl", "footerr", "listtable", "listoverridetable", "rsidtbl", "generator", "themedata",
      "colorschememapping", "latentstyles", "datastore", "xmlnstbl", "filetbl", "revtbl"};
  return std::find(k.begin(), k.end(), w) != k.end();
}

bool RtfTokenizer::Next(RtfToken& t, std::string& error) {
  error.clear();
  const size_t n = rtf_.size();
  while (i_ < n && (rtf_[i_] == '\r' || rtf_[i_] == '\n')) ++i_;
  if (i_ >= n) return false;
  t = RtfToken{};
  t.start = i_;
  const char c = rtf_[i_];
  if (c == '{' || c == '}') {
    t.kind = c == '{' ? RtfTokenKind::Open : RtfTokenKind::Close;
    ++i_;
    return true;
  }
  if (c != '\\') {
    t.kind = RtfTokenKind::Char;
    t.byte = static_cast<unsigned char>(c);
    ++i_;
    return true;
  }
  ++i_;
  if (i_ >= n) {
    error = "it ends inside a control word";
    return false;
  }
  const char s = rtf_[i_];
  if (s == '\\' || s == '{' || s == '}') {
    t.kind = RtfTokenKind::Char;
    t.byte = static_cast<unsigned char>(s);
    ++i_;
    return true;
  }
  // \'e5 gives 14 * 16 + 5 = 229; the position is still on the quote here, so both digits must lie
  // within the next two bytes.
  if (s == '\'') {
    if (i_ + 2 >= n) {
      error = "it ends inside a \\' character";
      return false;
    }
    const int hi = HexDigit(rtf_[i_ + 1]), lo = HexDigit(rtf_[i_ + 2]);
    if (hi < 0 || lo < 0) {
      error = "a \\' character has no two hex digits";
      return false;
    }
    t.kind = RtfTokenKind::Char;
    t.byte = static_cast<unsigned char>(hi * 16 + lo);
    t.escaped = true;
    i_ += 3;
    return true;
  }
  if (!std::isalpha(static_cast<unsigned char>(s))) {
    t.kind = RtfTokenKind::Symbol;
    t.symbol = s;
    ++i_;
    return true;
  }
  const size_t ws = i_;
  while (i_ < n && std::isalpha(static_cast<unsigned char>(rtf_[i_]))) {
    // Tested before a letter is taken: 32 letters pass and a 33rd is an error.
    if (i_ - ws >= kMaxWord) {
      error = "a control word is too long";
      return false;
    }
    ++i_;
  }
  t.kind = RtfTokenKind::Word;
  t.word = rtf_.substr(ws, i_ - ws);
  long long param = 0;
  bool negative = false;
  if (i_ < n && rtf_[i_] == '-') {
    negative = true;
    ++i_;
  }
  const size_t ds = i_;
  while (i_ < n && std::isdigit(static_cast<unsigned char>(rtf_[i_]))) {
    if (i_ - ds >= kMaxDigits) {
      error = "a number is too long";
      return false;
    }
    param = param * 10 + (rtf_[i_] - '0');
    ++i_;
  }
  // hasParam keeps \b apart from \b0, since param is 0 for both.
  if (i_ > ds) {
    t.hasParam = true;
  } else if (negative) {
    error = "a minus sign has no number";
    return false;
  }
  if (negative) param = -param;
  // One space ends a control word and belongs to it; a second space is text.
  if (i_ < n && rtf_[i_] == ' ') ++i_;
  // Ten digits can still exceed an int: 9999999999 becomes 2147483647.
  t.param = static_cast<int>(std::clamp<long long>(param, -2147483647LL, 2147483647LL));
  if (t.word == "bin") {
    // Compared unclamped with the bytes left after the delimiting space, so the view below cannot
    // run past the end; \bin0 gives empty data.
    if (!t.hasParam || param < 0 || static_cast<size_t>(param) > n - i_) {
      error = "binary data is cut short";
      return false;
    }
    t.kind = RtfTokenKind::Binary;
    t.data = rtf_.substr(i_, static_cast<size_t>(param));
    i_ += static_cast<size_t>(param);
  }
  return true;
}

}  // namespace zor
