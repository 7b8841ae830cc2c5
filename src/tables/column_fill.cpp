#include "tables/column_fill.h"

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
    case FillPattern::None: steps = b > a ? b - a : (log ? 0 : 1); break;
    case FillPattern::Repeat: steps = std::max(f.every, 2) - 1; break;
    case FillPattern::Apply: steps = b > a ? (b - a) / std::max(f.every, 1) : 0; break;
  }
  if (steps <= 0) return log ? 1.0 : 0.0;
  if (log) return std::exp(std::log(X / F) / steps);
  return (X - F) / steps;
}

std::vector<double> ColumnFillValues(const ColumnFill& f, int a, int b) {
  std::vector<double> out;
  if (b < a) return out;
  out.reserve(static_cast<size_t>(b - a + 1));
  const double S = ColumnFillStep(f, a, b);
  const bool mul = MultiplyingRule(f.rule);
  auto step = [&](double v) { return mul ? v * S : v + S; };
  const int n = std::max(f.every, 1);
  double V = f.first;
  int c = 0;
  for (int r = a; r <= b; ++r) {
    out.push_back(V);
    ++c;
    if (f.pattern == FillPattern::Apply) {
      if (c >= n) {
        V = step(V);
        c = 0;
      }
      continue;
    }
    if (f.pattern == FillPattern::Repeat && c >= n) {
      V = mul ? f.first / S : f.first - S;
      c = 0;
    }
    V = step(V);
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
      if (i + 1 < n && (eq[i + 1] == 'R' || eq[i + 1] == 'r') &&
          !(i + 2 < n && std::isalnum(static_cast<unsigned char>(eq[i + 2])))) {
        *target += rowText;
        i += 2;
        continue;
      }
      size_t j = i + 1;
      while (j < n && std::isdigit(static_cast<unsigned char>(eq[j]))) ++j;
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
          if (eq[e] == '[') ++d;
          else if (eq[e] == ']' && --d == 0) break;
        }
        if (e >= n) return bad();
        std::string inner;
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
