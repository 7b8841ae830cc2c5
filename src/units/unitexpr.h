// Unit expressions: texts such as "kJ/kg-K", "W/m^2-K", lbm*(ft/s)^2 or
// m^(1/2), made of unit names of the unit library joined by '-', '*', '·' and
// '/', with exponents and parentheses. Parsing gives a factor to SI and the
// exponents of the nine base dimensions; conversions compare the dimensions of
// two expressions (angles ignored) and divide their factors. Nothing here
// shows a message: failures set the error state.
#pragma once
#include <optional>
#include <string>
#include <string_view>

#include "units/unitlib.h"

namespace zor {

// Marks the minus sign of an exponent computed from a parenthesised exponent
// while an expression is parsed, so that it is not taken for the '-' joining
// unit names. Shown as '-' wherever an expression is displayed.
inline constexpr char kNegExponentMarker = static_cast<char>(192);

inline constexpr int kConversionHelpContext = 181;

// Factor to SI and dimensions of a unit expression. On failure the error
// state is set and the answer is the product reached so far (usually 1).
double ParseUnitExpression(std::string_view text, UnitDims& exponents);

// While one lives, ParseUnitExpression remembers each text it parsed without
// an error or a warning, so that a unit check over thousands of equations
// parses each distinct text once. The unit library, the decimal separator and
// the library's search direction are part of what a text is remembered by,
// or must not change while it lives. Scopes nest; the outermost one forgets.
class UnitParseMemoScope {
 public:
  UnitParseMemoScope();
  ~UnitParseMemoScope();
  UnitParseMemoScope(const UnitParseMemoScope&) = delete;
  UnitParseMemoScope& operator=(const UnitParseMemoScope&) = delete;
};

// The factor that converts a value in from-units into to-units
// (to = from * factor) and its short text. Does nothing when an error is
// already set. Square brackets around a text and single quotes are removed.
// When the dimensions differ (angle ignored) the search direction of the unit
// library is toggled and both texts are tried again; a mismatch that remains
// leaves error 352 set, factor 1 and text "1".
void ConversionFactor(std::string_view from, std::string_view to, double& factor,
                      std::string& factorText);
// Answers true when the conversion succeeded (a convenience for callers that
// keep the error state clear themselves).
bool TryConversionFactor(std::string_view from, std::string_view to, double& factor,
                         std::string* factorText = nullptr);

// value in from-units converted to to-units, with the offsets of the
// temperature scales when both texts are single letters among C K F R.
// Empty to-units: 0 without error; empty from-units: error 100 and 0.
double ConvertValue(std::string_view from, std::string_view to, double value);
// ConvertValue for a reader that shows the value when it converts and
// nothing otherwise (a view's alternative units): no value when the
// conversion fails; the error state is left as it was found.
std::optional<double> TryConvertValue(std::string_view from, std::string_view to, double value);

// "(L^2-M/T^2)" style text of a dimension vector, "()" for a pure number.
std::string UnitDimensionText(const UnitDims& d);
// Short text of a conversion factor (9 significant decimals at most, E form
// beyond 1E6 and below 1E-3).
std::string FactorText(double x);

// Pieces of the parser, exposed for the unit algebra and for tests.
// The text with every part between backslashes and between braces removed.
std::string StripUnitCommentParts(std::string_view s);
// Inner parentheses that change nothing removed; markers turned into '-'.
std::string RemoveRedundantParens(std::string_view s);
// Every '*' that is neither first nor last becomes '-', except a '*' between
// ')' and '('.
std::string StarToHyphen(std::string_view s);
// Error 348 when a term holds two '/' at the same parenthesis level.
void CheckOneSlashPerTerm(std::string_view s);
// True when every slot except the angle holds equal exponents.
bool SameDimensionsExceptAngle(const UnitDims& a, const UnitDims& b);
// Units whose dimensions differ in the angle alone compare in radians (deg
// to - is pi/180), except a rotation rate (an angle per time: rpm, rad/s)
// against a rate without the angle (Hz, 1/min), or the inverse of one
// against a time (1/rpm against s): there the angle counts in
// revolutions, as n in rev/s and omega = 2*pi*n relate, so that 1 rps is
// 1 Hz and 2*pi rad/s is 1 Hz. The answer multiplies the quotient of the SI
// factors (from / to): (2*pi)^-(angle exponent of from - that of to) for such
// a pair of rates, 1 for every other pair. Conversions and the unit check
// both read it.
double RevolutionsPerRadianFactor(const UnitDims& from, const UnitDims& to);

}  // namespace zor
