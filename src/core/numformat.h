// Numbers written as text for display. Every value shown (Solution window,
// tables, plots, the Diagram window, messages that quote a number) goes
// through FormatNumber, which handles the sentinels and the automatic style and
// hands every other style to FormatReal. Both follow the decimal separator and
// digit-grouping character in effect (core/charsets.h) and the document's
// digit-grouping option (FormatInfo().DoThousandsSeparator).
//
// Rounding: a value is first taken in its shortest round-trip decimal form and
// that decimal text is rounded half away from zero, so 12345 to four
// significant digits is 1.235E+04 and 2.675 to two decimals is 2.68.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "core/model.h"

namespace zor {

// Values of DecForm::Style.
namespace DecStyle {
inline constexpr uint8_t FloatDecimal = 0;  // d.dddE+xx with Digits decimals
inline constexpr uint8_t FixedDecimal = 1;  // Digits decimals
inline constexpr uint8_t NoShow = 2;        // formatted as FloatDecimal
inline constexpr uint8_t Auto = 3;          // AutoSignificantDigits significant digits
inline constexpr uint8_t StrVar = 4;        // the value is a string-constant index
inline constexpr uint8_t EngDecimal = 5;    // Digits significant digits, exponent a multiple of 3
inline constexpr uint8_t TimeForm = 6;      // h:mm, or h:mm:ss when Digits >= 2
}  // namespace DecStyle

// Significant digits of the automatic style; 4 unless a caller raises it for
// one call (and restores it).
extern int AutoSignificantDigits;

// Largest number of decimals written; Digits beyond it (a corrupt format) are
// cut to it, negative Digits count as 0.
inline constexpr int kMaxFormatDigits = 60;

// Most digits a display format names (decimals, or significant digits of
// the engineering style): the Digits menus of the format dialogs offer 0 to 9.
inline constexpr int kMaxDisplayDigits = 9;

// The digits of a display format code after its style letter ("F3" gives 3).
// Every digit written counts: "F10" is ten digits, never one.
enum class FormatDigits {
  Read,     // digits holds the count; used (when given) the characters read
  None,     // the text does not begin with a digit
  TooMany,  // more than kMaxDisplayDigits
};
FormatDigits ReadFormatDigits(std::string_view afterLetter, int& digits, size_t* used = nullptr);
// The same for readers that have no way to refuse (a file, a format inside a
// text): the digits written, at most kMaxDisplayDigits; fallback when none.
int FormatDigitsOr(std::string_view afterLetter, int fallback, size_t* used = nullptr);

// The display text of x. x >= 9.99E307 (not set, open upper limit) gives
// "infinity", x <= -9.99E307 "-infinity"; |x| below 9.99999E-307 counts as 0
// except that the undefined marker in the Auto style gives "not defined".
std::string FormatNumber(double x, DecForm f);
// x in the automatic style with the significant digits in effect
// (AutoSignificantDigits), as messages and warnings show numbers.
std::string FormatAuto(double x);
// x in the automatic style with the given number of significant digits,
// whatever AutoSignificantDigits is set to.
std::string FormatSignificant(double x, int digits);
// FormatNumber with digit grouping off for this call.
std::string FormatNumberUngrouped(double x, DecForm f);
// The shortest text that reads back as exactly x (E for the exponent), with
// the decimal separator in effect and no grouping: a value passed on as
// text that must not lose digits.
std::string ExactNumberText(double x);
// x in the style of f without the sentinel handling of FormatNumber:
// StrVar gives the string constant of index round(x) ("??" for a bad index),
// TimeForm h:mm[:ss] (no separator or grouping), FixedDecimal fixed notation
// (|x| < 1E-200 written as 0), the other styles scientific notation, with
// EngDecimal moving the exponent to a multiple of 3 (12345 with 3 digits is
// "12.35E3"). +-infinity is written "infinity" / "-infinity".
std::string FormatReal(DecForm f, double x);
// Puts DigitGroupingChar between groups of three digits of the integer part
// when digit grouping is on and the text holds no "INF" (any case).
std::string InsertDigitGrouping(std::string_view text);

// The format showing x with n significant digits: fixed with the decimals
// needed, exponential (n-1 decimals) below 1E-6 and above 1E6.
void AutoDisplayFormat(DecForm& f, int n, double x);
// As AutoDisplayFormat for axis labels, limits and ranges: exponential with 3
// decimals only below 1E-8, never for large values.
void ChooseDisplayFormat(DecForm& f, int n, double x);

// Range kinds of ReadEditNumber: 1 v > lo, 2 v >= lo, 3 and 6 lo <= v <= hi,
// 4 v <= hi, 5 lo < v < hi, 65 lo <= v < hi, 0 and others any value; a
// negative kind always fails.
// Reads the text of an edit box (empty counts as one blank, which fails) and
// checks the range. On failure plays the error sound, ok = false and value =
// 0; the window then focuses the box and selects its text.
void ReadEditNumber(std::string_view text, double& value, bool& ok, int kind, double lo,
                    double hi);

// Fixed notation with `decimals` decimals and scientific notation d.ddd
// E+xx (at least two exponent digits; no point when decimals is 0), rounded
// as described above. Plain '.' and no grouping; +-infinity as "infinity".
std::string FixedNotation(double x, int decimals);
std::string ScientificNotation(double x, int decimals);

}  // namespace zor
