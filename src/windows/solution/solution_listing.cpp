/*
 * Turns a block into listing text without changing it. SolutionOrder picks and sorts the variable
 * numbers, then SolutionListingText writes a line for each, taking the value from ValueText.
 */
#include "windows/solution/solution_listing.h"

#include <algorithm>

#include "core/handles.h"
#include "core/model.h"
#include "core/numformat.h"
#include "core/csv_field.h"
#include "core/textutil.h"

namespace zor {

std::vector<int> SolutionOrder(const BlockRec& b) {
  std::vector<int> order;
  // The compile's own order, when it made one, sorts the elements of an array
  // by their subscripts (X[1], X[2], X[10]), as the windows list them.
  if (!b.AlphaVar.empty()) {
    // The range test comes before Var(k), so a number outside the block is skipped; a variable
    // absent from AlphaVar is not listed.
    for (int16_t k : b.AlphaVar)
      if (k >= 1 && k <= b.NVars() && b.Var(k).InUse != 0 && b.Var(k).Show != 0) order.push_back(k);
    return order;
  }
  for (int k = 1; k <= b.NVars(); ++k) {
    const auto& v = b.Var(k);
    if (v.InUse != 0 && v.Show != 0) order.push_back(k);
  }
  // Plain text comparison: here X[10] comes before X[2], because '1' sorts below '2'.
  std::stable_sort(order.begin(), order.end(),
                   [&](int a, int c) { return b.Var(a).UCName < b.Var(c).UCName; });
  return order;
}

namespace {

std::string ValueText(const VariableRec& v, ListingStyle style) {
  if (v.isStringVar) {
    // For a string variable, Value holds the string's index, not a quantity.
    const std::string text = StringByIndex(static_cast<int>(v.Value));
    return style == ListingStyle::Csv ? CsvField(text) : "'" + text + "'";
  }
  if (style == ListingStyle::Csv) return CsvNumber(v.Value);
  return FormatNumber(v.Value, v.DisplayF);
}

}  // namespace

std::string SolutionListingText(const BlockRec& b, ListingStyle style, const char* eol) {
  std::string out;
  const std::vector<int> order = SolutionOrder(b);
  auto isCallVariable = [&](int k) { return !b.Var(k).Name.empty() && b.Var(k).Name[0] == '@'; };
  // Two passes over one order keep the sorting within each group: names starting with '@' wait for
  // the second pass.
  for (const bool calls : {false, true}) {
    for (int k : order) {
      if (isCallVariable(k) != calls) continue;
      const VariableRec& v = b.Var(k);
      const std::string name = calls ? DisplayVariableName(v.Name) : v.Name;
      if (style == ListingStyle::Csv) {
        // Units get their field even when empty, so each row has three.
        out += CsvField(name) + "," + ValueText(v, style) + "," + CsvField(v.Units);
      } else {
        out += name + "=" + ValueText(v, style);
        if (!v.Units.empty()) out += " [" + v.Units + "]";
      }
      out += eol;
    }
  }
  return out;
}

}  // namespace zor
