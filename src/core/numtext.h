// Numbers read from text. Every number the user types (equations, guesses,
// limits, table cells, dialog fields, macro commands) is read here, with the
// decimal separator and digit-grouping character in effect (core/charsets.h)
// and the document's digit-grouping option (FormatInfo().DoThousandsSeparator).
// Texts of the form degrees:minutes[:seconds] are read as angles or times.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace zor {

// Reads text as a number: the DigitGroupingChars that group the whole-number
// part in threes are dropped (whatever the grouping option says; one anywhere
// else, as in "2.5" under the decimal comma, is an error at its position), the
// first DecimalSeparator becomes '.', blanks around
// the text are ignored, then the text must be [sign] digits [. digits]
// [E [sign] digits]. When that fails and the text holds ':', it is read as
// d:m[:s] (text from a '[' on is ignored) giving d + m/60 + s/3600, negated as
// a whole when d is written with a leading '-'.
// errorPos is 0 on success, otherwise the 1-based position of the first
// character that does not fit (value is then 0). Numbers beyond the range of a
// double read as +-infinity (the open limits, written 1E+3999); a number other
// than 0 too small for a double (below about 4.9E-324) is not read: it is no 0
// (errorPos 1).
void ParseReal(std::string_view text, double& value, int& errorPos);
// ParseReal, telling as well whether the text failed as a number other than 0
// too small for a double.
void ReadReal(std::string_view text, double& value, int& errorPos, bool& tooSmall);
// True when text is a number other than 0 (in the user's convention or with a
// point) that is too small for a double: the reason to give for its refusal.
bool TooSmallForANumber(std::string_view text);
// ParseReal; true when the whole text was read.
bool TryParseReal(std::string_view text, double& value);
// A number written with a point and no grouping, whatever the convention in
// effect (the C locale's form, read without the C library's locale).
bool TryParsePointReal(std::string_view text, double& value);
// The values of directives that are written with a point: the point form, or
// else the user's convention (TryParseReal), so that 0,5 under the decimal
// comma is a half and not a value cut at its comma.
bool TryParseRealEitherForm(std::string_view text, double& value);
// Like TryParseReal, but a text beginning with "INF" or "-INF" (any case)
// reads as +-infinity and a trailing decimal separator after a digit is allowed ("2."; "." alone is no number). Answers
// kNotSet and ok = false when the text is not a number.
double ParseRealOrInf(std::string_view text, bool& ok);
// ParseReal, then the value rounded to the nearest integer with halves to the
// even neighbour (2.5 -> 2, 3.5 -> 4). ok is false (value 0) when the text is
// not a number or the value is outside the 32-bit integer range.
void TryParseInteger(std::string_view text, int& value, bool& ok);
// A decimal integer (optional sign, blanks around it ignored); when digit
// grouping is on, grouping characters that group it in threes are dropped first. nullopt when the text
// is not an integer or is outside the 32-bit range.
std::optional<int32_t> GroupedStrToInt(std::string_view text);
// text without any DigitGroupingChar.
std::string RemoveDigitGrouping(std::string_view text);

// Nearest whole number, halves upward: 2.5 -> 3, -2.5 -> -2, -2.7 -> -3.
double RoundReal(double x);
// Nearest whole number, halves to the even neighbour.
double RoundHalfEven(double x);

// Decimal text of n cut to maxLen characters.
std::string IntToShortStr(int64_t n, int maxLen);
std::string IntToUnicodeStr(int64_t n);
inline double IntToReal(int64_t n) { return static_cast<double>(n); }
// +1 for x >= 0, -1 otherwise.
inline int IntSignOf(double x) { return x >= 0 ? 1 : -1; }
inline double RealSignOf(double x) { return x >= 0 ? 1.0 : -1.0; }
// Every value counts as valid (kept for callers that ask).
inline bool IsValidReal(double) { return true; }

}  // namespace zor
