/*
 * Works out the values a fill rule gives to rows a..b, and rewrites column equations as LOOKUP
 * calls. Both fill functions count the steps from the pattern, but ColumnFillStep answers the size
 * of one step while ColumnFillValues places each row by itself without calling it. The translator
 * scans the text once from left to right and calls itself for a row expression in brackets.
 */
#include "tables/column_fill.h"

#include <algorithm>
#include <cctype>
#include <cmath>

#include "core/charsets.h"
#include "core/errors.h"
#include "core/message_ids.h"

namespace zor {

double ColumnFillStep(const ColumnFill& f, int a, int b) {
  const double F = f.first, X = f.second;
  const bool log = f.rule == IncType::LastValuelog;
  switch (f.rule) {
    case IncType::Increment:
    case IncType::Multiplier: return X;
    case IncType::LastValue:
    case IncType::LastValuelog: break;
  }
  // Number of steps that span first to last.
  double steps = 0;
  switch (f.pattern) {
    // With a single row the linear rule still counts one step, so 10 to 20 answers 10, while the
    // logarithmic rule falls through to the factor 1.
    case FillPattern::None: steps = b > a ? b - a : (log ? 0 : 1); break;
    case FillPattern::Repeat: steps = std::max(f.every, 2) - 1; break;
    case FillPattern::Apply: steps = b > a ? (b - a) / std::max(f.every, 1) : 0; break;
  }
  if (steps <= 0) return log ? 1.0 : 0.0;
  // The root of the ratio, taken through logarithms: 1 to 100 in 2 steps gives the factor 10. The
  // ratio must be positive, hence the rule of one sign.
  if (log) return std::exp(std::log(X / F) / steps);
  return (X - F) / steps;
}

std::vector<double> ColumnFillValues(const ColumnFill& f, int a, int b) {
  std::vector<double> out;
  if (b < a) return out;
  out.reserve(static_cast<size_t>(b - a + 1));
  const double F = f.first, X = f.second;
  const int n = std::max(f.every, 1);
  // The steps that span the first value to the last (a rule with a last value).
  int span = 0;
  switch (f.pattern) {
    case FillPattern::None: span = b - a; break;
    case FillPattern::Repeat: span = std::max(f.every, 2) - 1; break;
    // Whole division: rows 1..10 with n = 3 span 9 / 3 = 3 steps, so 0 to 30 gives 0 three times,
    // 10 three times, 20 three times and 30 in the last row.
    case FillPattern::Apply: span = (b - a) / n; break;
  }
  // Each row's value comes from the first value and the row's own count of
  // steps, never from the row before: no rounding accumulates, and the row
  // that ends a span holds the last value exactly.
  for (int r = a; r <= b; ++r) {
    const int i = r - a;
    const int k = f.pattern == FillPattern::Repeat ? i % n
                  : f.pattern == FillPattern::Apply ? i / n
                                                     : i;
    double v = F;
    switch (f.rule) {
      case IncType::Increment: v = F + k * X; break;
      case IncType::Multiplier: v = F * std::pow(X, k); break;
      case IncType::LastValue:
        // A span of 0 (one row, or Apply over at most n rows) leaves v at the first value and
        // avoids dividing by zero.
        if (span > 0) v = k >= span ? X : std::lerp(F, X, static_cast<double>(k) / span);
        break;
      case IncType::LastValuelog:
        if (span > 0) v = k >= span ? X : F * std::exp(std::log(X / F) * k / span);
        break;
    }
    out.push_back(v);
  }
  return out;
}

bool TranslateColumnEquation(std::string_view eq, std::string_view tableName, int ncols, int row,
                             std::string& out) {
  out.clear();
  const std::string ref = "LOOKUP('" + std::string(tableName) + "'";
  const std::string sep(1, ListSeparator);
  const std::string rowText = std::to_string(row);
  auto bad = [&] {
    SetPlaceholder(1, std::to_string(ncols));
    SetError(kMsgBadColumnNumber);
    return false;
  };
  size_t i = 0;
  const size_t n = eq.size();
  std::string* target = &out;
  bool inQuote = false;
  while (i < n) {
    const char ch = eq[i];
    if (inQuote) {
      *target += ch;
      // A doubled quote inside a constant closes it and opens it again at once, so it is copied
      // unchanged.
      if (ch == '\'') inQuote = false;
      ++i;
      continue;
    }
    if (ch == '\'') {
      inQuote = true;
      *target += ch;
      ++i;
      continue;
    }
    if (ch == ' ' || ch == '\t') {
      ++i;
      continue;
    }
    if (ch == '#') {
      // "#R" counts as the row only when no letter or digit follows. "#R1" goes on to the column
      // branch, finds no digit after "#" and fails.
      if (i + 1 < n && (eq[i + 1] == 'R' || eq[i + 1] == 'r') &&
          !(i + 2 < n && std::isalnum(static_cast<unsigned char>(eq[i + 2])))) {
        *target += rowText;
        i += 2;
        continue;
      }
      size_t j = i + 1;
      while (j < n && std::isdigit(static_cast<unsigned char>(eq[j]))) ++j;
      // At most six digits are taken, which keeps std::stoi from overflowing.
      if (j == i + 1 || j - i - 1 > 6) return bad();
      const int col = std::stoi(std::string(eq.substr(i + 1, j - i - 1)));
      if (col < 1 || col > ncols) return bad();
      // Skip blanks before a row expression.
      size_t k = j;
      while (k < n && eq[k] == ' ') ++k;
      if (k < n && eq[k] == '[') {
        // Find the matching bracket and translate the row expression on its own.
        int d = 0;
        size_t e = k;
        for (; e < n; ++e) {
          // Depth is counted from the opening bracket itself, so in "#1[#2[#R-1]]" the outer
          // expression ends at the last bracket.
          if (eq[e] == '[') ++d;
          else if (eq[e] == ']' && --d == 0) break;
        }
        if (e >= n) return bad();
        std::string inner;
        // The nested call clears its output first, so it needs a string of its own. With table T,
        // row 5 and a comma as separator, "#1[#R-1]" has the inner text "5-1" and becomes
        // LOOKUP('T',5-1,1).
        if (!TranslateColumnEquation(eq.substr(k + 1, e - k - 1), tableName, ncols, row, inner)) return false;
        *target += ref + sep + inner + sep + std::to_string(col) + ")";
        i = e + 1;
      } else {
        *target += ref + sep + rowText + sep + std::to_string(col) + ")";
        i = j;
      }
      continue;
    }
    *target += static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    ++i;
  }
  return true;
}

}  // namespace zor
