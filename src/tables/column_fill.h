// Filling a range of rows of a table column by a rule: a first value and a
// last value (linear or logarithmic spacing), an increment or a multiplier,
// optionally repeated or applied in steps every n rows. Pure arithmetic, used
// by the Alter Values dialogs and their macro commands.
//
// How to use it:
//   ColumnFill f{IncType::LastValue, 10, 20};         // first 10, last 20
//   std::vector<double> v = ColumnFillValues(f, 1, 5); // 10 12.5 15 17.5 20
//
//   f = {IncType::Increment, 0, 1, FillPattern::Repeat, 3};
//   ColumnFillValues(f, 1, 6);                         // 0 1 2 0 1 2
//
// Also: the translation of a column equation ("#1*2", "#1[#R-1]") into the
// equation language's Lookup calls.
#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "tables/table_model.h"

namespace zor {

enum class FillPattern { None, Repeat, Apply };

struct ColumnFill {
  IncType rule = IncType::LastValue;
  double first = 0.0;     // F
  double second = 1.0;    // X: the last value, increment or multiplier
  FillPattern pattern = FillPattern::None;
  int every = 10;         // n, the rows of one pattern (2 or more)
};

// Whether the rule multiplies (Multiplier, Last (log)) rather than adds.
inline bool MultiplyingRule(IncType r) { return r == IncType::Multiplier || r == IncType::LastValuelog; }

// The step (added) or factor (multiplied) of the fill over rows a..b. A
// logarithmic rule needs first and second of one sign and neither 0 (the
// caller checks). A "Repeat" pattern always steps so that its n rows go from
// the first to the last value, whatever b is; an "Apply" pattern over fewer
// than n rows never steps, and its step is then 0 (factor 1).
double ColumnFillStep(const ColumnFill& f, int a, int b);

// The values of rows a..b (b - a + 1 entries; none when b < a).
std::vector<double> ColumnFillValues(const ColumnFill& f, int a, int b);

// Translates a column equation of a table: "#" and a column number 1..ncols
// becomes Lookup('tableName', row, column); a reference followed by a row
// expression in square brackets takes that row, in which "#R" stands for the
// current row; without brackets the row is the current row. Blanks are
// dropped, every other character is kept, the text is upper-cased (string
// constants in quotes keep their case). A "#" not followed by a column number
// in range sets error 802 (%%1 = ncols) and answers false.
bool TranslateColumnEquation(std::string_view equation, std::string_view tableName, int ncols, int row,
                             std::string& out);

}  // namespace zor
