// Small text operations shared by the readers, the compiler and the macro
// interpreter. Text is UTF-8; the operations work on bytes, and every
// character they look for is ASCII. Positions are 0-based; "not found" or
// "none" is the text's size unless stated otherwise.
//
// Separators default to the ones in effect (core/charsets.h); a caller that
// works on text written in the other convention passes them in: with a
// decimal point the list separator is ',' and the statement separator ';',
// with a decimal comma ';' and ':'.
#pragma once
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "core/charsets.h"

namespace zor {

// ---- Characters and case (ASCII only; other bytes, UTF-8 included, unchanged) ----

inline bool IsDigit(char c) { return c >= '0' && c <= '9'; }
inline bool IsLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
inline char UpperAscii(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c; }
std::string UpperCase(std::string_view s);
std::string LowerCase(std::string_view s);
// Equal but for the case of ASCII letters.
bool EqualNoCase(std::string_view a, std::string_view b);
bool StartsWith(std::string_view s, std::string_view prefix);
bool EndsWith(std::string_view s, std::string_view suffix);
// Whether s, read in upper case, starts (ends) with upperText, which is
// compared as it is (the caller writes it in upper case).
bool StartsWithUpper(std::string_view s, std::string_view upperText);
bool EndsWithUpper(std::string_view s, std::string_view upperText);

// ---- Trimming ----
// Each form removes a set of bytes from one or both ends and says which.

// Blanks and control characters (every byte up to ' ').
std::string Trim(std::string_view s);
std::string TrimLeft(std::string_view s);
std::string TrimRight(std::string_view s);
// Blanks (' ') only.
std::string TrimBlanks(std::string_view s);
std::string TrimLeftBlanks(std::string_view s);
std::string TrimRightBlanks(std::string_view s);
// Blanks and tabs.
std::string TrimBlanksTabs(std::string_view s);
std::string TrimRightBlanksTabs(std::string_view s);
// Any of the bytes in chars.
std::string_view TrimView(std::string_view s, std::string_view chars);
std::string_view TrimLeftView(std::string_view s, std::string_view chars);
std::string_view TrimRightView(std::string_view s, std::string_view chars);
// The white space of the C library: blank, tab, line feed, vertical tab,
// form feed, carriage return.
inline constexpr std::string_view kWhiteSpace = " \t\n\v\f\r";

// ---- Lines and bytes ----

// The lines of text, each ended by LF or CR LF (the CR is dropped); a lone CR
// stays in its line. Text after the last LF is a line when it is not empty.
std::vector<std::string> SplitLines(std::string_view text);
// The lines of text, each ended by CR, LF or CR LF. Text after the last line
// end is a line when it is not empty, or always with keepEmptyLast (then ""
// gives one empty line and "a\r\n" gives "a" and "").
std::vector<std::string> SplitLinesAtCrOrLf(std::string_view text, bool keepEmptyLast = false);
// The lines joined with sep between them (none after the last).
std::string JoinLines(const std::vector<std::string>& lines, std::string_view sep = "\r\n");
// Text read from a file: kept when it is valid UTF-8, else taken for the
// Windows code page 1252 and converted.
std::string TextFromFile(std::string_view bytes);
// The header a document's text form begins with: "{$DS" (any case), the
// decimal separator and "}", after a UTF-8 byte-order mark if there is one.
// length: the bytes of the mark and the header; separator: ',' or '.' (any
// other character names the point), 0 when the text has no whole header.
struct TextFormHeader {
  std::size_t length = 0;
  char separator = 0;
};
TextFormHeader ReadTextFormHeader(std::string_view text);
// The first maxBytes bytes of UTF-8 text s, backed off so that no character
// is split.
std::string CutUtf8(std::string_view s, std::size_t maxBytes);
// Text from outside (a file's bytes) made fit to show in a message: every
// control byte (below ' ', and DEL) written as \xHH, so that a message
// neither carries terminal escapes nor ends at a NUL.
std::string ShownBytes(std::string_view s);

// Byte that marks a character masked inside quotes (a non-breaking space in
// the Windows code page; a marker of a working copy, never written out).
inline constexpr char kMaskedChar = '\xA0';
inline constexpr std::size_t kMaxShortString = 255;

// The decimal separator in which the text now being read was written ('.' or
// ','); set by the readers of documents, variable information and equations.
extern char TextDecimalSeparator;

// ---- Short-string helpers ----

// Removes leading then trailing blanks, cutting to maxLen after each step.
void TrimShortString(std::string& s, std::size_t maxLen = kMaxShortString);
// Deletes every blank (one form serves short, wide and ANSI strings alike).
void RemoveBlanks(std::string& s);
inline void RemoveBlanksW(std::string& s) { RemoveBlanks(s); }
inline void RemoveBlanksA(std::string& s) { RemoveBlanks(s); }
// s without its first and last character when it begins with '['.
std::string StripSquareBrackets(std::string_view s);
// Deletes every single quote; when the number deleted is neither 0 nor 2,
// ErrorState = kMsgUnmatchedQuote with %%1 empty.
void StripQuotes(std::string& s);
inline void StripQuotesA(std::string& s) { StripQuotes(s); }
// Cuts the next token off the front of text. Separators are tab, line feed,
// blank, ':', ';', '=' and listSeparator, except inside [...] or '...'; runs
// of separators give no empty tokens. Token and rest are trimmed of blanks.
// When no separator counts, the token is the whole text and text becomes "".
void NextToken(std::string& text, std::string& token, char listSeparator = ListSeparator);

// ---- Replacing ----

// Every occurrence of find in s replaced by repl. When repl is shorter than
// find, text that a replacement brings together is searched again (as though
// each search started at the beginning); otherwise the inserted text is not
// searched again, so the operation always ends. The short form cuts s to
// maxLen after each replacement. An empty find changes nothing.
void ReplaceAllShort(std::string_view find, std::string_view repl, std::string& s,
                     std::size_t maxLen = kMaxShortString);
void ReplaceAllAnsi(std::string_view find, std::string_view repl, std::string& s);
// Every occurrence of find in s replaced by repl, from left to right; the
// inserted text is never searched again. An empty find changes nothing.
void ReplaceAll(std::string& s, std::string_view find, std::string_view repl);
// Every occurrence of find, ignoring ASCII case, replaced by repl; the inserted
// text is not searched again.
std::string ReplaceAllNoCase(std::string_view find, std::string_view repl, std::string_view text);

// ---- Quotes and lists ----

// True when position p lies within a pair of single quotes (quotes paired
// from the start, both quotes included; a closing quote is looked for at most
// 255 characters after its opening quote); the byte at p then becomes
// kMaskedChar. Otherwise false and s unchanged.
bool MaskQuotedChar(std::string& s, std::size_t p);
// s without one pair of enclosing single quotes.
std::string Unquote(std::string_view s);
std::string_view UnquoteView(std::string_view s);
// s with every single quote deleted.
std::string DeleteQuotes(std::string_view s);
// Position of the first listSeparator or blank outside quotes and brackets;
// s.size() when there is none.
std::size_t SeparatorPos(std::string_view s, char listSeparator = ListSeparator);

// ---- Numbers as text ----

// s without grouping characters when it consists only of digits, the decimal
// separator, 'E', '+', '-' and the grouping character; s unchanged otherwise.
std::string StripGroupingIfNumeric(std::string_view s, char decimalSeparator = DecimalSeparator,
                                   char groupingChar = DigitGroupingChar);
// The first '.' replaced by ',' when the decimal separator is ','.
std::string LocalizeDecimalPoint(std::string_view s, char decimalSeparator = DecimalSeparator);
// Whether a separator at position p stands inside a number: (p is the first
// position or the character before is one of 0123456789+-) and (p is the last
// position or the character after is one of 0123456789E+-).
bool IsNumericContext(std::size_t p, std::string_view s);
// Rewrites s, written with textDecimalSeparator, for decimalSeparator: the
// text is trimmed and decimal separators, list separators and statement
// separators are exchanged (numbers by IsNumericContext). Nothing happens when
// both are the same. The assignment ":=" is never taken for a separator.
void ConvertDecimalNotation(std::string& s, char textDecimalSeparator = TextDecimalSeparator,
                            char decimalSeparator = DecimalSeparator);

// ---- Names ----

// A name as shown to the user: an internal name "@n\rest" of a variable of
// block n becomes that block's name followed by "\rest" with the first '.' of
// rest shown as ": ". Cut to 30 characters.
std::string DisplayVariableName(std::string_view name);
// The first maxChars characters (code points) of s.
std::string CutToChars(std::string_view s, std::size_t maxChars);
// ---- Letters of UTF-8 text ----
// The string functions of the equations count positions and lengths in
// letters (code points), so that they never cut a letter in half. A byte that
// begins no well-formed letter (a stray continuation byte, a lead byte
// without all its continuation bytes) is one letter by itself.

// Bytes of the letter that begins at byte at of s; 0 at or beyond the end.
std::size_t LetterBytes(std::string_view s, std::size_t at);
std::size_t LetterCount(std::string_view s);
// Byte at which letter n (from 0) of s begins; s.size() when s has no more
// than n letters.
std::size_t LetterOffset(std::string_view s, std::size_t n);
// count letters of s from letter first (from 0); fewer at the end, none when
// first lies beyond it.
std::string_view LetterSpan(std::string_view s, std::size_t first, std::size_t count);
// Letter (from 0) at which the first occurrence of sub in s begins, looked
// for at letter boundaries only; npos when there is none. An empty sub is
// found at 0.
std::size_t FindLetters(std::string_view s, std::string_view sub);
// s in upper (lower) case: ASCII letters and the accented letters of the
// 8-bit character set (e with acute, y with diaeresis, s and z with caron,
// the oe ligature) are mapped; every other letter is kept whole.
std::string UpperCaseLetters(std::string_view s);
std::string LowerCaseLetters(std::string_view s);

// Each byte c replaced by 255 - c; applying it twice gives s back.
std::string InvertChars(std::string_view s);

// Sort order of names a and b of a list: the parts before '[' compared in upper
// case; for equal parts, 1-D integer subscripts (an "I," prefix ignored)
// compared as numbers (equal subscripts give 1). 0 when an index is negative
// or out of range, the indexes are equal, or the subscripts cannot be compared.
int CompareVariableNames(const std::vector<std::string>& list, int a, int b,
                         char listSeparator = ListSeparator);
int CompareVariableNameStrings(std::string_view a, std::string_view b,
                               char listSeparator = ListSeparator);
// -1, 0 or 1 by byte codes.
int CompareShortStrings(std::string_view a, std::string_view b);
// -1, 0 or 1 by the LineNo field of two bookmarks.
template <class Bookmark>
int CompareBookmarks(const Bookmark& a, const Bookmark& b) {
  return a.LineNo < b.LineNo ? -1 : (a.LineNo > b.LineNo ? 1 : 0);
}

}  // namespace zor
