#include "equations/constants.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "core/charsets.h"
#include "core/errors.h"
#include "core/handles.h"
#include "core/model.h"
#include "core/numtext.h"
#include "core/textutil.h"
#include "core/tokens.h"
#include "equations/compile_state.h"
#include "equations/names.h"
#include "equations/routine_params.h"
#include "equations/routines.h"
#include "equations/tokencode.h"

namespace zor {

namespace {
inline constexpr int kHelpStringUse = 190;
// Sub-code of PRINT among the list calls (40 more inside routines).
inline constexpr int kPrintSubCode = 9;
// A whole number of up to this many digits is exact as a double.
inline constexpr int kExactDigits = 15;

// The usual literal read directly: a whole number, or a decimal fraction
// with digits on both sides of the separator, of at most kExactDigits digits
// and with no exponent, unit or suffix; nothing for any other text. The
// digits as a whole number and the power of ten are both exact doubles, so
// the one rounding of their quotient gives the correctly rounded value, the
// value the general reading gives too.
std::optional<double> PlainLiteralValue(std::string_view lit) {
  static constexpr double kPowersOfTen[kExactDigits + 1] = {
      1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
  std::int64_t whole = 0;
  int digits = 0;
  int decimals = -1;  // digits after the separator; -1 before it
  for (char c : lit) {
    if (IsDigit(c)) {
      if (++digits > kExactDigits) return std::nullopt;
      whole = whole * 10 + (c - '0');
      if (decimals >= 0) ++decimals;
    } else if (c == DecimalSeparator && decimals < 0 && digits > 0) {
      decimals = 0;
    } else {
      return std::nullopt;
    }
  }
  if (digits == 0 || decimals == 0) return std::nullopt;
  const double w = static_cast<double>(whole);
  return decimals < 0 ? w : w / kPowersOfTen[decimals];
}

}  // namespace

void AppendConstant(std::string_view unitText, double value) {
  if (CurrentEquation == nullptr) return;
  int idx = 0;
  if (!unitText.empty()) {
    // The working copy marks a unary minus; the unit text keeps the minus
    // as written ("m^-2").
    std::string units(unitText);
    for (char& c : units)
      if (c == kUnaryMinusChar) c = '-';
    idx = InternStringExact(units);  // a unit's name is read in its own case
    if (ErrorState != 0) return;
  }
  if (CurrentEquation->ConArray.empty()) {
    // Room for the few constants of most equations at once.
    constexpr size_t kUsualConstants = 8;
    CurrentEquation->ConArray.reserve(kUsualConstants);
    CurrentEquation->ConUnitsArray.reserve(kUsualConstants);
  }
  CurrentEquation->ConArray.push_back(value);
  CurrentEquation->ConUnitsArray.push_back(idx);
}

void EmitConstant(std::string_view unitText, double value) {
  AppendConstant(unitText, value);
  if (ErrorState == 0) EmitToken(tok::Const);
}

void AppendStringConstant(int stringIndex) {
  if (CurrentEquation != nullptr) CurrentEquation->StrArray.push_back(stringIndex);
}

void EmitStringConstant(int stringIndex) {
  AppendStringConstant(stringIndex);
  EmitToken(tok::StrConst);
}

void CompileNumberOperand(const std::string& text, int& pos) {
  ClearError();
  const int n = static_cast<int>(text.size());
  int i = pos;
  while (i < n) {
    if (text[i] == '[') {
      size_t close = text.find(']', static_cast<size_t>(i));
      if (close == std::string::npos) {
        i = n - 1;
        break;
      }
      i = static_cast<int>(close);
    }
    if (i + 1 >= n) break;
    const char c = text[i];
    const char next = text[i + 1];
    if (OperatorCode(next) > 0) {
      const bool exponentSign = (next == '+' || next == '-') && (c == 'E' || c == 'e');
      const bool sexagesimal = next == ':' && i + 2 < n && IsDigit(text[i + 2]);
      if (!exponentSign && !sexagesimal) break;
    }
    ++i;
  }
  if (const std::optional<double> plain =
          PlainLiteralValue(std::string_view(text).substr(static_cast<size_t>(pos),
                                                          static_cast<size_t>(i - pos + 1)))) {
    pos = i;
    EmitConstant({}, *plain);
    return;
  }
  std::string lit = text.substr(static_cast<size_t>(pos), static_cast<size_t>(i - pos + 1));
  pos = i;

  int suffixToken = 0;
  if (CurrentBlock().doComplex && lit.size() > 3 && EndsWithUpper(lit, "DEG")) {
    lit.resize(lit.size() - 3);
    suffixToken = tok::DegSuffix;
  }
  if (EndsWithUpper(lit, "RAD")) {
    lit.resize(lit.size() - 3);
    suffixToken = tok::RadSuffix;
  }

  double value = 0.0;
  std::string unit;
  if (lit.find(':') != std::string::npos) {
    int errPos = 0;
    ParseReal(lit, value, errPos);
    if (errPos != 0) {
      SetPlaceholder(1, lit);
      SetError(kMsgCannotInterpret);
      return;
    }
  } else {
    std::string number;
    for (size_t k = 0; k < lit.size(); ++k) {
      char c = lit[k];
      if (c == 'e') c = 'E';
      if (c == '[') {
        // The unit text runs to the closing bracket; protected blanks come back.
        unit = lit.substr(k + 1);
        if (!unit.empty() && unit.back() == ']') unit.pop_back();
        for (char& u : unit)
          if (u == kMiddleDot) u = ' ';
        break;
      }
      if (!IsDigit(c) && c != DecimalSeparator && c != 'E' && c != '+' && c != '-') {
        SetPlaceholder(1, std::string(1, lit[k]));
        SetPlaceholder(2, lit);
        SetError(kMsgIllegalCharacter);
        return;
      }
      number += c;
    }
    bool ok = false;
    if (!number.empty() && number.size() <= static_cast<size_t>(kExactDigits) &&
        std::all_of(number.begin(), number.end(), [](char d) { return IsDigit(d); })) {
      // A whole number of up to 15 digits is exact as it is read.
      std::int64_t whole = 0;
      for (char d : number) whole = whole * 10 + (d - '0');
      value = static_cast<double>(whole);
      ok = true;
    } else {
      value = ParseRealOrInf(number, ok);
    }
    // A literal beyond the range of the numbers (1e309) is not infinity, nor
    // one too close to 0 (1e-400) 0.
    if (!ok || !std::isfinite(value)) {
      SetPlaceholder(1, lit);
      SetError(ok ? kMsgNumberBeyondRange : TooSmallForANumber(number) ? kMsgNumberTooNearZero : kMsgCannotInterpret);
      return;
    }
  }
  EmitConstant(unit, value);
  if (ErrorState == 0 && suffixToken != 0) EmitToken(suffixToken);
}

namespace {

// Code and sub-code (the number written first in its list, 0 when none) of
// the call whose argument list directly holds position pos; code 0 when the
// position stands in a plain group or in no group.
struct EnclosingCallAt {
  int code = 0, sub = 0;
  int index = 0;  // of the argument at pos, 0 the first (a sub-code is no argument)
};

// The call whose argument list holds pos: its code (0 for none), sub-code
// and the number of the argument that pos stands in.
EnclosingCallAt EnclosingCallOf(const std::string& text, int pos) {
  EnclosingCallAt at;
  int depth = 0, separators = 0;
  bool quoted = false;
  for (int i = pos - 1; i >= 0; --i) {
    const char c = text[static_cast<size_t>(i)];
    if (c == '\'') quoted = !quoted;
    if (quoted) continue;
    if (c == ')' || c == ']') {
      ++depth;
    } else if (c == '[' && depth > 0) {
      --depth;
    } else if (c == ListSeparator && depth == 0) {
      ++separators;
    } else if (c == '(') {
      if (depth-- > 0) continue;
      if (i == 0) return at;
      const int code = static_cast<unsigned char>(text[static_cast<size_t>(i) - 1]);
      if (code < 194) return at;
      at.code = code;
      size_t k = static_cast<size_t>(i) + 1;
      for (; k < text.size() && IsDigit(text[k]); ++k) at.sub = at.sub * 10 + (text[k] - '0');
      // Only the calls of a family carry a sub-code, written first.
      const bool family = code == tok::OneArg || code == tok::TwoArg || code == tok::ThreeArg ||
                          code == tok::NArgFunc || code == tok::TableStats || code == tok::Lookup ||
                          code == tok::LookupCol || code == tok::LookupRow || code == tok::Interpolate ||
                          code == tok::Interpolate2D;
      if (!family) at.sub = 0;
      at.index = family && k < text.size() && text[k] == ListSeparator ? separators - 1 : separators;
      return at;
    }
  }
  return at;
}

std::pair<int, int> EnclosingCall(const std::string& text, int pos) {
  int depth = 0;
  bool quoted = false;
  for (int i = pos - 1; i >= 0; --i) {
    const char c = text[static_cast<size_t>(i)];
    if (c == '\'') quoted = !quoted;
    if (quoted) continue;
    if (c == ')') {
      ++depth;
    } else if (c == '(') {
      if (depth-- > 0) continue;
      if (i == 0) return {0, 0};
      const int code = static_cast<unsigned char>(text[static_cast<size_t>(i) - 1]);
      if (code < 194) return {0, 0};
      int sub = 0;
      for (size_t k = static_cast<size_t>(i) + 1; k < text.size() && IsDigit(text[k]); ++k)
        sub = sub * 10 + (text[k] - '0');
      return {code, sub};
    }
  }
  return {0, 0};
}

// Whether the block call (a subprogram's, or a module's called from a
// routine or a module) written "(inputs,k)" after the call code takes a
// number for its input number index: the block is the one the equation
// calls (the evaluator, too, reads it from the equation), k the output the
// statement assigns. Inputs that do not stand one for one for the
// parameters (an array's range) are left to the block.
bool BlockInputTakesNumber(int index, int count) {
  if (CurrentEquation == nullptr || CurrentEquation->CallBlockNo <= 0) return false;
  const BlockList& list = Blocks();
  const auto bi = static_cast<size_t>(CurrentEquation->CallBlockNo);
  if (bi >= list.blocks.size() || !list.blocks[bi]) return false;
  const BlockRec& b = *list.blocks[bi];
  if (count - 1 != b.NIns || index >= b.NIns || static_cast<size_t>(index) >= b.VarNoIns.size()) return false;
  const int v = b.VarNoIns[static_cast<size_t>(index)];
  if (v <= 0 || v > b.NVars()) return false;
  const std::string& name = b.Var(v).Name;
  const std::string base = name.substr(0, name.find('['));
  return !base.empty() && base.back() != '$';
}

// Whether position pos stands in the argument list of a user routine's
// call in the place of a parameter that takes a number. Every kind of call
// reaches this form: a function's call is written "(arguments,slot)" and the
// call code; a procedure's CALL is compiled as y = p(arguments, k) with the
// output's number k before the slot; a subprogram's CALL (and a module's
// inside a routine or module) as y = S(inputs, k), the block call code
// before the "(". A call whose arguments do not stand one for one for the
// parameters (array parameters) is left to the routine.
bool InNumericParameterOfUserCall(const std::string& text, int pos) {
  const int n = static_cast<int>(text.size());
  int open = -1, index = 0, depth = 0;
  bool quoted = false;
  for (int i = pos - 1; i >= 0 && open < 0; --i) {
    const char c = text[static_cast<size_t>(i)];
    if (c == '\'') quoted = !quoted;
    if (quoted) continue;
    if (c == ')' || c == ']') ++depth;
    else if ((c == '(' || c == '[') && depth > 0) --depth;
    else if (c == '(' && depth == 0) open = i;
    else if (c == ListSeparator && depth == 0) ++index;
  }
  if (open < 0) return false;
  int close = -1, last = -1, count = index + 1;
  depth = 0;
  quoted = false;
  for (int i = pos; i < n && close < 0; ++i) {
    const char c = text[static_cast<size_t>(i)];
    if (c == '\'') quoted = !quoted;
    if (quoted) continue;
    if (c == '(' || c == '[') ++depth;
    else if ((c == ')' || c == ']') && depth > 0) --depth;
    else if (c == ')' && depth == 0) close = i;
    else if (c == ListSeparator && depth == 0) {
      last = i;
      ++count;
    }
  }
  if (close < 0 || last < 0) return false;
  if (open > 0 && static_cast<unsigned char>(text[static_cast<size_t>(open) - 1]) == tok::CallBlock)
    return BlockInputTakesNumber(index, count);
  if (close + 1 >= n || static_cast<unsigned char>(text[static_cast<size_t>(close) + 1]) != tok::UserFunction)
    return false;
  long long slot = 0;
  for (int i = last + 1; i < close; ++i) {
    if (!IsDigit(text[static_cast<size_t>(i)])) return false;
    slot = slot * 10 + (text[static_cast<size_t>(i)] - '0');
    if (slot > RoutineCount()) return false;
  }
  const FuncProcRec* r = Routine(static_cast<int>(slot));
  // The slot number is the last item of the list; before it, a procedure's
  // call has the output's number; the rest are the arguments.
  if (r == nullptr) return false;
  const int outputNumber = r->NOuts > 0 ? 1 : 0;
  if (count - 1 - outputNumber != r->NPars || index >= r->NPars) return false;
  const size_t k = static_cast<size_t>(index) + 1;
  if (k >= r->Pars.size() || r->Pars[k].ParVarNo != index + 1) return false;
  const ParRec& par = r->Pars[k];
  return !par.IsStringVar && par.ArrayNo == -32766;
}

}  // namespace

bool CallTakesNumbersOnly(int code, int sub) {
  if ((code >= tok::Exp && code <= tok::Abs) || (code >= tok::ArcSin && code <= tok::Tanh)) return true;
  // ROUND, TRUNC, the inverse hyperbolic functions, ERF, ERFC, STEP, GAMMA_,
  // FLOOR, SIGN, FACTORIAL and CEIL (the one-argument calls on a number).
  if (code == tok::OneArg)
    switch (sub) {
      case 1: case 2: case 3: case 4: case 5: case 8: case 9: case 10:
      case 15: case 16: case 17: case 21: case 26:
      // CHR$ of a character code, the names of the tabs by their numbers.
      case 25: case 34: case 35:
        return true;
      default: return false;
    }
  // MOD, CHI_SQUARE and the Bessel functions; RANDOM, RGB and RANDG; the
  // uncertainty of a number.
  if (code == tok::TwoArg)
    switch (sub) {
      case 4: case 5: case 7: case 11: case 12: case 13: case 14:
        return true;
      default: return false;
    }
  if (code == tok::ThreeArg) return sub == 3 || sub == 4 || sub == 5;
  // The Bessel functions of one argument, the complex parts, the normal
  // probability and every argument of Integral (integrand, limits, step).
  if (code == tok::BesselFamily || code == tok::ComplexPart || code == tok::PolarToRect) return true;
  if (code == tok::TableStats && sub == 101) return true;
  if (code == tok::Integral) return true;
  return code == tok::NArgFunc && sub % 40 != kPrintSubCode;
}

bool ArgumentTakesNumber(int code, int sub, int index) {
  switch (code) {
    case tok::TwoArg:
      // IntegralValue(t, V): t is a value of the integration variable;
      // String$(x, format): x is the number formatted.
      return (sub == 3 || sub == 8) && index == 0;
    case tok::ThreeArg:
      // COPY$(s, start, count); ConvertTemp(from, to, T).
      return (sub == 1 && index >= 1) || (sub == 2 && index == 2);
    case tok::TableStats:
      // The statistics of a column: (table, column, first row, last row).
      return index >= 2;
    // The table calls as compiled: Lookup (table, row, column, name flag),
    // LookupCol (table, row, value), LookupRow (table, column, name flag,
    // value; Lookup$Row searches a text), Interpolate (table, two columns,
    // flag, value), Interpolate2D (table, three columns, two positions, two
    // values, N) and TableValue (table, row, column).
    case tok::Lookup: return index == 1;
    case tok::LookupCol: return index == 1 || index == 2;
    case tok::LookupRow: return sub != 2 && index == 3;
    case tok::Interpolate: return index == 4;
    case tok::Interpolate2D: return index >= 6;
    case tok::TableValue: return index == 1;
    default: return false;
  }
}

bool IsStringOperand(const std::string& arg) {
  std::string t = Trim(arg);
  // The index of the ")" that closes the "(" at open; npos when none.
  auto closing = [&t](size_t open) {
    int depth = 0;
    bool quoted = false;
    for (size_t i = open; i < t.size(); ++i) {
      if (t[i] == '\'') quoted = !quoted;
      if (quoted) continue;
      if (t[i] == '(') ++depth;
      else if (t[i] == ')' && --depth == 0) return i;
    }
    return std::string::npos;
  };
  while (t.size() >= 2 && t.front() == '(' && closing(0) == t.size() - 1) t = Trim(t.substr(1, t.size() - 2));
  if (t.size() >= 2 && t.front() == '\'' && t.find('\'', 1) == t.size() - 1) return true;
  const size_t paren = t.find('(');
  if (paren != std::string::npos && paren > 0 && t[paren - 1] == '$' && closing(paren) == t.size() - 1) {
    const std::string name = Trim(t.substr(0, paren));
    return std::none_of(name.begin(), name.end() - 1, [](char c) { return IsNameDelimiter(c) || c == '$'; });
  }
  const size_t bracket = t.find('[');
  const std::string base = t.substr(0, bracket);
  if (base.size() < 2 || base.back() != '$' || (bracket != std::string::npos && t.back() != ']')) return false;
  return std::none_of(base.begin(), base.end() - 1, [](char c) { return IsNameDelimiter(c) || c == '$'; });
}

bool CheckCallOutputKind(const std::string& out, bool givesString) {
  const std::string t = Trim(out);
  const std::string base = Trim(t.substr(0, t.find('[')));
  if (base.empty() || (!base.empty() && base.back() == '$') == givesString) return true;
  MessageHelpContext = kHelpStringUse;
  SetError(kMsgStringUse);
  return false;
}

namespace {

// The arguments of the call whose "(" stands at open, as written: split at
// the separators outside parentheses, brackets and quotes.
std::vector<std::string> ArgumentsAsWritten(const std::string& text, int open) {
  std::vector<std::string> args;
  int depth = 0;
  bool quoted = false;
  size_t from = static_cast<size_t>(open) + 1;
  for (size_t i = from; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '\'') quoted = !quoted;
    if (quoted) continue;
    if (c == '(' || c == '[') {
      ++depth;
    } else if ((c == ')' || c == ']') && depth > 0) {
      --depth;
    } else if (c == ')' || (c == ListSeparator && depth == 0)) {
      args.push_back(text.substr(from, i - from));
      from = i + 1;
      if (c == ')') break;
    }
  }
  return args;
}

// The built-in functions with arguments that take a text, and those
// arguments (as written, the first 0): a bit each. Arguments that take a
// table's, a column's or a module's name written without quotes, or either
// a number or a name, are not listed.
struct StringArguments {
  std::string_view name;  // compared by length first: every call of a name is looked up
  unsigned mask;
};
constexpr StringArguments kStringArguments[] = {
    {"UPPERCASE$", 1u},      {"LOWERCASE$", 1u}, {"TRIM$", 1u},      {"STRINGLEN", 1u},
    {"STRINGVAL", 1u},       {"STRINGPOS", 3u},  {"CONCAT$", 3u},    {"COPY$", 1u},
    {"SHORTFILENAME$", 1u},  {"FILEEXISTS", 1u}, {"TIMESTAMP", 1u},  {"TIMESTAMP$", 1u},
    {"UNITSYSTEM$", 1u},     {"STRING$", 2u},    {"IF$", 4u | 8u | 16u},
};

unsigned StringArgumentMask(std::string_view ucName) {
  for (const StringArguments& a : kStringArguments)
    if (ucName == a.name) return a.mask;
  return 0;
}

}  // namespace

std::vector<std::string> StringArgumentsAsWritten(const std::string& text, int open, const std::string& ucName) {
  if (StringArgumentMask(ucName) == 0) return {};
  return ArgumentsAsWritten(text, open);
}

std::vector<std::string> CallArgumentsAsWritten(const std::string& text, int open) {
  return ArgumentsAsWritten(text, open);
}

bool ArgumentMayBeText(const std::string& arg) {
  // Every text is quoted or has a name ending in $ (a string variable, an
  // element of a string array, a function or special name giving text).
  return IsStringOperand(arg) || arg.find('\'') != std::string::npos || arg.find('$') != std::string::npos ||
         Trim(arg).empty();
}

bool CheckStringArguments(const std::string& ucName, const std::vector<std::string>& args) {
  const unsigned mask = StringArgumentMask(ucName);
  for (size_t k = 0; k < args.size() && k < 32; ++k) {
    if ((mask & (1u << k)) == 0) continue;
    if (ArgumentMayBeText(args[k])) continue;
    MessageHelpContext = kHelpStringUse;
    SetError(kMsgStringUse);
    return false;
  }
  return true;
}

bool CheckIfArguments(const std::string& text, int open, bool ifString) {
  const std::vector<std::string> args = ArgumentsAsWritten(text, open);
  if (args.size() != 5) return true;  // the count is refused elsewhere
  bool refused = IsStringOperand(args[0]) != IsStringOperand(args[1]);
  if (!ifString)
    for (size_t k = 2; k < 5; ++k) refused = refused || IsStringOperand(args[k]);
  if (!refused) return true;
  MessageHelpContext = kHelpStringUse;
  SetError(kMsgStringUse);
  return false;
}

bool CheckStringOperandPlace(const std::string& text, int first, int last) {
  const int n = static_cast<int>(text.size());
  auto isBoundary = [](char c, char group) {
    return c == ListSeparator || c == group || c == '=' || c == '<' || c == '>' || c == kEndMarkChar;
  };
  auto code = [&](int k) { return k >= 0 && k < n ? static_cast<unsigned char>(text[static_cast<size_t>(k)]) : 0; };
  // A string alone in a plain group is the group: (S$[1])+... (a copy of a
  // SUM term) is as refused as S$[1]+... is. The parentheses of a call end
  // the walk, a built-in's (a code before them) or a user function's (its
  // code after them).
  while (first > 0 && last + 1 < n && text[static_cast<size_t>(first) - 1] == '(' &&
         text[static_cast<size_t>(last) + 1] == ')' && code(first - 2) < 194 &&
         code(last + 2) != tok::UserFunction) {
    --first;
    ++last;
  }
  const bool alone = (first <= 0 || isBoundary(text[static_cast<size_t>(first) - 1], '(')) &&
                     (last + 1 >= n || isBoundary(text[static_cast<size_t>(last) + 1], ')'));
  if (alone) {
    const auto [callCode, sub] = EnclosingCall(text, first);
    const EnclosingCallAt at = EnclosingCallOf(text, first);
    // A property call is compiled as code(values..., substance): the
    // substance (a name's text or a string variable) comes last, every value
    // before it is a state input and takes a number.
    const bool propertyInput = callCode >= tok::PropFirst && callCode <= tok::PropLast &&
                               last + 1 < n && text[static_cast<size_t>(last) + 1] == ListSeparator;
    if (!propertyInput && !CallTakesNumbersOnly(callCode, sub) &&
        !(at.code == callCode && ArgumentTakesNumber(at.code, at.sub, at.index)) &&
        !InNumericParameterOfUserCall(text, first))
      return true;
  }
  MessageHelpContext = kHelpStringUse;
  SetError(kMsgStringUse);
  return false;
}

void CompileStringOperand(const std::string& text, int& pos) {
  const int n = static_cast<int>(text.size());
  size_t close = text.find('\'', static_cast<size_t>(pos) + 1);
  if (close == std::string::npos) {
    pos = n - 1;
    MessageHelpContext = kHelpStringUse;
    SetError(kMsgStringUse);
    return;
  }
  if (!CheckStringOperandPlace(text, pos, static_cast<int>(close))) {
    pos = static_cast<int>(close);
    return;
  }
  std::string content = text.substr(static_cast<size_t>(pos) + 1, close - pos - 1);
  pos = static_cast<int>(close);
  int idx = InternString(content);
  if (ErrorState != 0) return;
  EmitStringConstant(idx);
}

}  // namespace zor
