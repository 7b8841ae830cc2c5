// Unit algebra used while the units of an equation are checked: a unit as a
// factor to SI with nine dimension exponents, the rules that combine and
// compare units, the texts of composed units for messages, and the canonical
// text given to a variable whose units are set automatically.
#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "units/unitlib.h"

namespace zor {

// Tolerances of the unit check.
inline constexpr double kSumDimensionTolerance = 1e-4;  // exponents of a sum's sides
inline constexpr double kSumFactorTolerance = 1e-4;     // factors of a sum's sides
inline constexpr double kArgumentFactorTolerance = 1e-5;

struct UnitValue {
  double factor = 1.0;
  UnitDims dims{};
};

UnitValue UnitProduct(const UnitValue& a, const UnitValue& b);
// a / b; the factor of a is kept when b's factor is 0.
UnitValue UnitQuotient(const UnitValue& a, const UnitValue& b);
// a^x (Power of the factor, which answers 0 for a factor not above 0);
// x = 0 gives factor 1 and no dimensions.
UnitValue UnitPower(const UnitValue& a, double x);
UnitValue UnitSqrt(const UnitValue& a);

bool IsDimensionless(const UnitDims& d);
bool HasAnyDimension(const UnitDims& d);
// Equal exponents slot by slot, every slot but the temperature difference 0,
// and that one not 0.
bool IsTemperatureDifferencePair(const UnitDims& a, const UnitDims& b);

// ---- Texts ----
std::string UnitTextOrDim(std::string_view s);  // s, or "dim" when empty
std::string Parenthesize(std::string_view s);   // "(" + s + ")"
// s in parentheses when it begins with '-' or holds '*', '/' or '^', unless it
// is already one parenthesised group.
std::string ParenthesizeUnitText(std::string_view s);
// The base of a power: as ParenthesizeUnitText, and also in parentheses when
// a hyphen or a middle dot past its first character joins a product.
std::string ParenthesizePowerBase(std::string_view s);
// s in parentheses when it holds '-' or '+'.
std::string ParenthesizeSum(std::string_view s);
// The text of an exponent of a unit: a whole number as it is, a fraction of
// a denominator up to 12 (1/3, -2/3) exactly, in parentheses, any other
// number with 4 significant digits, in parentheses when negative.
std::string UnitExponentText(double x);
// Markers shown as '-', inner parentheses that change nothing removed.
std::string RemoveRedundantParentheses(std::string_view s);
// Every '*' becomes " * ".
std::string SpaceMultiplySigns(std::string_view s);
// Upper case without "DIM*" and "*DIM".
std::string StripDimFactor(std::string_view s);
// A string variable or string array element: ends in '$' or holds "$[".
bool IsStringTerm(std::string_view s);
// After deleting every degree sign: the first F, C, R or K (upper case as
// written) with no letter beside it; ' ' when there is none.
char TemperatureScaleLetter(std::string_view s);
// For the upper-cased s: no letter A..Z right before or after position i.
bool IsStandaloneLetter(std::string_view s, std::size_t i);

// ---- Canonical text ----
struct UnitTerm {
  std::string name;  // at most 30 characters
  double exponent = 0;
};
using UnitTermList = std::vector<UnitTerm>;

// Adds a term to the list, summing exponents of names equal without regard to
// case.
void AddUnitTerm(UnitTermList& list, std::string_view name, double exponent);
// Index of the term of that name (any case), -1 when absent.
int FindUnitTerm(const UnitTermList& list, std::string_view name);
// Terms of a units text without parentheses, each exponent times sign; a '/'
// negates the sign of every later term.
void ParseUnitTerms(std::string_view s, double sign, UnitTermList& list);
// Terms of a units text with parentheses (at most 20 levels).
void ParseNestedUnitTerms(std::string_view s, double sign, UnitTermList& list);
// Positive terms joined by '-', then "/" and the negative ones; "-" when empty.
std::string FormatUnitTerms(const UnitTermList& list);
// The text a unit expression is given to a variable in: every unit name once
// with its summed exponent; "-" for a pure number. Leaves the error state of
// the final parse set when the text is no valid unit expression.
std::string CanonicalUnitText(std::string_view s);
// A canonical text with two or more unit names that together are one unit
// of the units file (the same dimensions and factor) written as that unit:
// the whole text (kg-m/s^2 gives N), else its numerator or its denominator
// (m^3-kPa/kg gives kJ/kg). The value in the units stays the same; a text
// with nothing to simplify, or no valid unit expression, comes back as it was.
// The error state is left as it was found.
std::string SimplifiedUnitText(std::string_view canon);

}  // namespace zor
