#include "equations/constants.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "core/charsets.h"
#include "core/errors.h"
#include "core/handles.h"
#include "core/model.h"
#include "core/numtext.h"
#include "core/textutil.h"
#include "core/tokens.h"
#include "equations/compile_state.h"
#include "equations/names.h"
#include "equations/tokencode.h"

namespace zor {

namespace {
inline constexpr int kHelpStringUse = 190;
// A whole number of up to this many digits is exact as a double.
inline constexpr int kExactDigits = 15;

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
  const auto first = text.begin() + pos, last = text.begin() + i + 1;
  if (last - first <= kExactDigits && std::all_of(first, last, [](char d) { return IsDigit(d); })) {
    // The usual literal, a plain whole number: no suffix, unit or exponent
    // to look for (the general reading below comes to the same value).
    std::int64_t whole = 0;
    for (auto d = first; d != last; ++d) whole = whole * 10 + (*d - '0');
    pos = i;
    EmitConstant({}, static_cast<double>(whole));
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
    // A literal beyond the range of the numbers (1e309) is not infinity.
    if (!ok || !std::isfinite(value)) {
      SetPlaceholder(1, lit);
      SetError(kMsgCannotInterpret);
      return;
    }
  }
  EmitConstant(unit, value);
  if (ErrorState == 0 && suffixToken != 0) EmitToken(suffixToken);
}

void CompileStringOperand(const std::string& text, int& pos) {
  const int n = static_cast<int>(text.size());
  auto fail = [&] {
    MessageHelpContext = kHelpStringUse;
    SetError(kMsgStringUse);
  };
  if (pos > 0) {
    char b = text[pos - 1];
    if (b != ListSeparator && b != '(' && b != '=' && b != '<' && b != '>') return fail();
  }
  size_t close = text.find('\'', static_cast<size_t>(pos) + 1);
  if (close == std::string::npos) {
    pos = n - 1;
    return fail();
  }
  if (static_cast<int>(close) + 1 < n) {
    char a = text[close + 1];
    if (a != ListSeparator && a != ')' && a != '=' && a != '<' && a != '>') {
      pos = static_cast<int>(close);
      return fail();
    }
  }
  std::string content = text.substr(static_cast<size_t>(pos) + 1, close - pos - 1);
  pos = static_cast<int>(close);
  int idx = InternString(content);
  if (ErrorState != 0) return;
  EmitStringConstant(idx);
}

}  // namespace zor
