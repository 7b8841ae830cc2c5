#include "solver/funcs_eval.h"

#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <ctime>
#include <fstream>
#include <limits>
#include <string>

#include "core/angles.h"
#include "core/arith.h"
#include "core/binio.h"
#include "core/errors.h"
#include "core/handles.h"
#include "core/model.h"
#include "core/numformat.h"
#include "core/numtext.h"
#include "core/options.h"
#include "core/paths.h"
#include "core/textutil.h"
#include "core/tokens.h"
#include "core/uncertainty_amount.h"
#include "core/unitconv.h"
#include "equations/driver.h"
#include "equations/names.h"
#include "equations/routine_params.h"
#include "equations/routines.h"
#include "solver/bessel.h"
#include "solver/evaluator.h"
#include "solver/routines_eval.h"
#include "solver/solver_state.h"
#include "solver/specialfuncs.h"
#include "tables/table_model.h"
#include "units/unitexpr.h"

namespace zor {

namespace {

constexpr int kUnitLiteralOffset = 216006;
constexpr int kStringOffset = 36001;

double Interned(const std::string& s) {
  const int k = InternString(s);
  return static_cast<double>(k);
}

bool ValidIndex(int n) { return n >= 1 && n <= StringTableCount(); }

// The modification time as the packed date-and-time integer of the file
// system of the original platform: year-1980, month, day, hours, minutes,
// seconds/2 in bit fields 25, 21, 16, 11, 5, 0.
double PackedFileTime(const std::string& name) {
  struct stat st {};
  if (stat(name.c_str(), &st) != 0) return -1;
  std::tm t{};
  const std::time_t tt = st.st_mtime;
  localtime_r(&tt, &t);
  const long long v = (static_cast<long long>(t.tm_year + 1900 - 1980) << 25) |
                      (static_cast<long long>(t.tm_mon + 1) << 21) |
                      (static_cast<long long>(t.tm_mday) << 16) | (t.tm_hour << 11) |
                      (t.tm_min << 5) | (t.tm_sec / 2);
  return static_cast<double>(v);
}

double FileRowCount(const std::string& name) {
  const std::optional<std::string> path = LocateFile(name);
  std::string bytes;
  if (!path || !ReadWholeFile(*path, bytes)) return 0;
  long long n = 0;
  size_t at = 0;
  while (at < bytes.size()) {
    const size_t end = bytes.find('\n', at);
    ++n;
    if (end == std::string::npos) break;
    at = end + 1;
  }
  return static_cast<double>(n);
}

std::string UnitSystemText(const std::string& kind) {
  const std::string k = UpperCase(TrimBlanks(kind));
  auto starts = [&](const char* p) { return k.rfind(p, 0) == 0; };
  if (starts("TEMP")) return PropertyUnitsText(Qty::Temperature);
  if (starts("PRES")) return PropertyUnitsText(Qty::Pressure);
  if (starts("ENERGY")) return PropertyUnitsText(Qty::Enthalpy);
  if (starts("ENTROPY")) return PropertyUnitsText(Qty::Entropy);
  if (starts("VOL")) return PropertyUnitsText(Qty::SpecificVolume);
  if (starts("VISC")) return PropertyUnitsText(Qty::Viscosity);
  if (starts("COND")) return PropertyUnitsText(Qty::Conductivity);
  if (starts("TRIG")) return PropertyUnitsText(Qty::Angle);
  if (starts("MASS")) {
    const bool si = UnitInfo().Units == UnitType::SI;
    const bool molar = UnitInfo().Specific == SpecificType::Molar;
    return si ? (molar ? "kmol" : "kg") : (molar ? "lbmol" : "lb_m");
  }
  return "??";
}

// String$(value, format).
std::string StringOfValue(double v, const std::string& fmt) {
  DecForm f{DecStyle::Auto, 4};
  if (fmt.size() == 2) {
    switch (fmt[0]) {
      case 'E': case 'e': case 'G': case 'g': f.Style = DecStyle::FloatDecimal; break;
      case 'F': case 'f': f.Style = DecStyle::FixedDecimal; break;
      case 'T': case 't': f.Style = DecStyle::TimeForm; break;
      default: break;
    }
    if (fmt[1] >= '0' && fmt[1] <= '9') f.Digits = static_cast<int16_t>(fmt[1] - '0');
  }
  return FormatNumber(v, f);
}

// NArrayColumns / NArrayRows: the column or row count of an Arrays table
// tab, "0" the first tab, otherwise the tab of that name; 0 when there is no
// such tab. The Main tab counts as this compile sized it: its table is built
// only after the solution.
double ArraysTabCount(const std::string& text, bool rows) {
  const std::string name = UpperCase(TrimBlanks(text));
  const int id = name == "0" ? 1 : ExistingName(kTableArrays, name);
  const TableRec* t = id > 0 ? TableByID(kTableArrays, id) : nullptr;
  const bool main = name == "0" ? t == nullptr || UpperCase(t->Name) == UpperCase(MainBlock().Name)
                                : name == UpperCase(MainBlock().Name);
  if (main && MainBlock().UseArrayTable) return rows ? ArraysTableRows : ArraysTableColumns;
  if (t == nullptr) return 0.0;
  return rows ? t->NR : t->ColumnCount();
}

}  // namespace

int StringOperandIndex(double v) {
  if (!std::isfinite(v)) return 0;
  double n = std::round(v);
  if (n > kUnitLiteralOffset) n -= kUnitLiteralOffset;
  else if (n > kStringOffset) n -= kStringOffset;
  if (n < 1 || n > 2147483647.0) return 0;
  return static_cast<int>(n);
}

const std::string& StringOperandText(double v) { return StringByIndex(StringOperandIndex(v)); }

FuncEnd EvalElementaryFunction(int code, double a, double& r) {
  return ElementaryFunction(code, a, r);
}

FuncEnd EvalOneArgFunction(int sel, double a, int routineNo, double& r, bool& handled) {
  handled = true;
  switch (sel) {
    case 8: r = ErfFunction(a); return FuncEnd::Ok;
    case 9: r = ErfcFunction(a); return FuncEnd::Ok;
    case 15: r = GammaFunction(a); return FuncEnd::Ok;
    // Floor and Ceil keep the whole range of a double (no 32-bit limit).
    case 16: r = std::floor(a); return FuncEnd::Ok;
    case 26: r = std::ceil(a); return FuncEnd::Ok;
    case 6: {  // StringVal
      const int n = StringOperandIndex(a);
      if (!ValidIndex(n)) {
        SetError(kMsgStringValSyntax);
        return FuncEnd::AtOnce;
      }
      const std::string t = TrimBlanks(StringByIndex(n));
      double v = 0;
      // A number beyond the double range (1e999) is no number either.
      if (!TryParseReal(t, v) || !std::isfinite(v)) {
        SetPlaceholder(1, t);
        SetError(kMsgStringValConvert);
        return FuncEnd::AtOnce;
      }
      r = v;
      return FuncEnd::Ok;
    }
    // The string functions count letters, not the bytes of their UTF-8 form.
    case 11: r = Interned(LowerCaseLetters(StringOperandText(a))); return FuncEnd::Ok;
    case 12: r = Interned(UpperCaseLetters(StringOperandText(a))); return FuncEnd::Ok;
    case 13: {
      const int n = StringOperandIndex(a);
      r = ValidIndex(n) ? static_cast<double>(LetterCount(StringByIndex(n))) : 0.0;
      return FuncEnd::Ok;
    }
    case 22: {
      const std::string& s = StringOperandText(a);
      size_t p = s.find_last_of("\\/");
      r = Interned(p == std::string::npos ? s : s.substr(p + 1));
      return FuncEnd::Ok;
    }
    case 23: {  // UnitsOf$: a is a variable number
      const int v = static_cast<int>(std::lround(a));
      BlockRec& b = CurrentBlock();
      std::string u;
      if (routineNo == 0) {
        if (v >= 1 && v <= b.NVars()) u = b.Var(v).Units;
      } else if (const FuncProcRec* rt = Routine(routineNo)) {
        // Inside a routine the number is the routine variable's; a $COMMON
        // variable carries minus its Main-block number.
        if (v >= 0 && v < static_cast<int>(rt->Pars.size())) {
          u = rt->Pars[static_cast<size_t>(v)].Units;
        } else if (v < 0 && -v <= MainBlock().NVars()) {
          u = MainBlock().Var(-v).Units;
        }
      }
      r = Interned(u);
      return FuncEnd::Ok;
    }
    case 24: r = Interned(TrimBlanks(StringOperandText(a))); return FuncEnd::Ok;
    case 25: {
      const double n = std::round(a);
      if (!(n >= 0 && n <= 255)) {
        SetError(kMsgChrRange);
        return FuncEnd::AtOnce;
      }
      // Codes above 127 are the letters of the 8-bit character set.
      r = Interned(Cp1252ToUtf8(std::string(1, static_cast<char>(static_cast<unsigned char>(n)))));
      return FuncEnd::Ok;
    }
    case 27: case 28: r = ArraysTabCount(StringOperandText(a), sel == 28); return FuncEnd::Ok;
    case 29: r = FileRowCount(StringOperandText(a)); return FuncEnd::Ok;
    case 30: r = Interned(UnitSystemText(StringOperandText(a))); return FuncEnd::Ok;
    case 31: r = Interned(FileDateText(StringOperandText(a))); return FuncEnd::Ok;
    case 32: r = PackedFileTime(StringOperandText(a)); return FuncEnd::Ok;
    case 33: r = LocateFile(StringOperandText(a)).has_value() ? 1.0 : 0.0; return FuncEnd::Ok;
    case 14: case 18: case 19: case 20: case 34: case 35:
      handled = false;  // lookup tables and windows
      return FuncEnd::Ok;
    default: {
      bool h = true;
      FuncEnd e = OneArgFunction(sel, a, r, h);
      handled = h;
      return e;
    }
  }
}

FuncEnd EvalTwoArgFunction(int sel, double a, double b, double& r, bool& handled) {
  handled = true;
  switch (sel) {
    case 1: {
      const int na = StringOperandIndex(a);
      const int nb = StringOperandIndex(b);
      std::string s = ValidIndex(na) ? StringByIndex(na) : std::string("??");
      s += ValidIndex(nb) ? StringByIndex(nb) : std::string("??");
      r = Interned(s);
      return FuncEnd::Ok;
    }
    case 2: {
      const int ns = StringOperandIndex(b);
      if (!ValidIndex(ns)) {
        SetError(kMsgStringIndexRange);
        return FuncEnd::AtOnce;
      }
      const int nsub = StringOperandIndex(a);
      const std::string sub = ValidIndex(nsub) ? StringByIndex(nsub) : std::string("??");
      const size_t p = FindLetters(StringByIndex(ns), sub);
      r = p == std::string_view::npos ? 0.0 : static_cast<double>(p + 1);
      return FuncEnd::Ok;
    }
    case 5: {  // UncertaintyOf(X)
      r = UncertaintyOfOperand(static_cast<int>(std::lround(b)));
      return ErrorState > 0 ? FuncEnd::AtOnce : FuncEnd::Ok;
    }
    case 7:
      r = ChiSquareProbability(a, b);
      return ErrorState > 0 ? FuncEnd::AtOnce : FuncEnd::Ok;
    case 8: r = Interned(StringOfValue(a, StringOperandText(b))); return FuncEnd::Ok;
    case 11: case 12: case 13: case 14: {
      static constexpr char kWhich[4] = {'J', 'Y', 'I', 'K'};
      r = BesselRealOrder(kWhich[sel - 11], a, b);
      return ErrorState > 0 ? FuncEnd::Loop : FuncEnd::Ok;
    }
    case 3: case 6: handled = false; return FuncEnd::Ok;  // integral and lookup tables
    default: {
      bool h = true;
      FuncEnd e = TwoArgFunction(sel, a, b, r, h);
      handled = h;
      return e;
    }
  }
}

FuncEnd EvalThreeArgFunction(int sel, double a, double b, double c, const EquationRec* eqn,
                             int routineNo, double& r, bool& handled) {
  handled = true;
  switch (sel) {
    case 1: {
      const std::string& s = StringOperandText(a);
      const double st = std::round(b), n = std::round(c);
      std::string out;
      if (st >= 1 && n >= 1 && st <= static_cast<double>(s.size()))
        out = LetterSpan(s, static_cast<size_t>(st) - 1, static_cast<size_t>(std::min(n, 1e9)));
      r = Interned(out);
      return FuncEnd::Ok;
    }
    case 2:
      r = ConvertTempFunction(a, b, c);
      return ErrorState > 0 ? FuncEnd::Loop : FuncEnd::Ok;
    case 3:
    case 5: {
      if (sel == 5 && !(b > 0)) {
        RefuseNotPositive("standard deviation", "RandG", b);
        return FuncEnd::AtOnce;
      }
      // One value per equation text and table run in the equation sets;
      // inside a user routine only a seed of 0 asks for the remembered value.
      const bool remember = routineNo == 0 || c == 0;
      r = RandomValue(eqn, sel == 3 ? 0 : 1, a, b, c, remember);
      return FuncEnd::Ok;
    }
    default: {
      bool h = true;
      FuncEnd e = ThreeArgFunction(sel, a, b, c, eqn, r, h);
      handled = h;
      return e;
    }
  }
}

namespace {

// Code 233, kinds 41..45 in a statement of routine routineNo: operands
// [kind, name, low, high, 3], name being the string index of the array's
// name with the character 2 where the subscript goes.
FuncEnd EvalRoutineRangeFunction(int routineNo, double* st, int& sp) {
  const FuncProcRec* rt = Routine(routineNo);
  if (rt == nullptr || sp < 5 || std::lround(st[sp]) != 3) {
    SetError(kMsgSyntaxMissingOperator);
    return FuncEnd::AtOnce;
  }
  const int kind = static_cast<int>(std::lround(st[sp - 4]));
  const std::string& pattern = StringByIndex(StringOperandIndex(st[sp - 3]));
  // Bounds far outside any array are clamped: the first missing element ends
  // the loop with error 37 anyway.
  auto bound = [](double v) -> long long {
    if (!std::isfinite(v)) return 0;
    return static_cast<long long>(std::round(std::clamp(v, -1e15, 1e15)));
  };
  const long long low = bound(st[sp - 2]);
  const long long high = bound(st[sp - 1]);
  const size_t mark = pattern.find('\x02');
  // A range whose bounds are known only now: one that ends before it starts
  // stands for no element, as the compile says of one it can see.
  if (high < low) {
    std::string shown = pattern;
    if (mark != std::string::npos) shown.replace(mark, 1, std::to_string(low) + ".." + std::to_string(high));
    RefuseReversedRange(shown, low, high);
    return FuncEnd::AtOnce;
  }
  const long long count = high - low + 1;
  double acc = 0.0;
  switch (kind) {
    case 41: acc = std::numeric_limits<double>::max(); break;
    case 42: acc = -std::numeric_limits<double>::max(); break;
    case 45: acc = 1.0; break;
    default: break;
  }
  long long i = low;
  do {
    if (mark == std::string::npos) {
      StoredMessageText = "Array Index Error";
      SetError(kMsgStoredText);
      break;
    }
    std::string name = pattern;
    name.replace(mark, 1, std::to_string(i));
    name = UpperCase(name);
    bool found = false;
    const int j = FindRoutineParameter(rt->ParIndex, name, found);
    if (!found) {
      SetPlaceholder(1, name);
      SetError(kMsgRoutineUndefinedVar);
      return FuncEnd::AtOnce;
    }
    const double v = RoutineVariableValue(routineNo, j);
    if (v == kRoutineValueNotSet && ErrorState == 0) {
      SetPlaceholder(1, name);
      SetError(kMsgRoutineUndefinedVar);
    }
    switch (kind) {
      case 41: if (v < acc) acc = v; break;
      case 42: if (v > acc) acc = v; break;
      case 43: acc += v / static_cast<double>(count); break;
      case 44: acc += v; break;
      case 45: acc *= v; break;
      default: break;
    }
    ++i;
  } while (i <= high);
  sp -= 4;
  st[sp] = acc;
  return FuncEnd::Ok;
}

}  // namespace

FuncEnd EvalNArgFunction(double* st, int& sp, bool& handled) {
  handled = true;
  if (sp < 1) {
    SetError(kMsgSyntaxMissingOperator);
    return FuncEnd::AtOnce;
  }
  const double nd = std::round(st[sp]);
  if (!(nd >= 0 && nd <= sp - 2)) {
    SetError(kMsgSyntaxMissingOperator);
    return FuncEnd::AtOnce;
  }
  const int n = static_cast<int>(nd);
  const int kindSlot = sp - n - 1;
  const int kind = FunctionCode(st[kindSlot]);
  if (kind >= 41 && kind <= 45 && EvalRoutineNo >= 1)
    return EvalRoutineRangeFunction(EvalRoutineNo, st, sp);
  if (kind == 9 || (kind >= 41 && kind <= 45)) {
    handled = false;
    return FuncEnd::AtOnce;
  }
  // The operands are taken from the last down to the first, which fixes the
  // order the sum and the product round in. Each kind makes one pass of its
  // own: a sum of a thousand terms is evaluated at every Jacobian column.
  const double* const first = st + kindSlot + 1;
  const double* const last = st + sp - 1;
  double r = 0.0;
  switch (kind) {
    case 1:
      r = kNotSet;
      for (const double* v = last; v >= first; --v) if (*v < r) r = *v;
      break;
    case 2:
      r = -kNotSet;
      for (const double* v = last; v >= first; --v) if (*v > r) r = *v;
      break;
    case 3: case 4: {
      // An average of numbers near the largest double is one too: where the
      // sum could pass it, each term is divided by the count first.
      double biggest = 0.0;
      if (kind == 3)
        for (const double* v = last; v >= first; --v) biggest = std::max(biggest, std::fabs(*v));
      if (kind == 3 && n > 0 && biggest > std::numeric_limits<double>::max() / n) {
        for (const double* v = last; v >= first; --v) r += *v / n;
        break;
      }
      for (const double* v = last; v >= first; --v) r += *v;
      if (kind == 3) r = n > 0 ? r / n : 0.0;
      break;
    }
    case 5:
      r = 1.0;
      for (const double* v = last; v >= first; --v) r *= *v;
      break;
    default: break;
  }
  sp = kindSlot;
  if (kind >= 1 && kind <= 5) st[sp] = r;
  return FuncEnd::Ok;
}

FuncEnd EvalBesselFamily(int sel, double a, double& r) {
  if (sel < 1 || sel > 8) {
    SetError(kMsgSyntaxMissingOperator);
    return FuncEnd::Loop;
  }
  r = BesselOrder01(sel, a);
  return ErrorState > 0 ? FuncEnd::Loop : FuncEnd::Ok;
}

FuncEnd EvalConvert(double factor, double from, double to, double& r) {
  if (from >= kUnitLiteralOffset && to >= kUnitLiteralOffset && factor != 9999) {
    r = factor;
    return FuncEnd::Ok;
  }
  const std::string& f = StringOperandText(from);
  const std::string& t = StringOperandText(to);
  double k = 1;
  std::string text;
  const int hold = ErrorState;
  ErrorState = 0;
  ConversionFactor(f, t, k, text);
  if (ErrorState > 0) {
    ErrorState = hold;
    SetPlaceholder(1, text.empty() ? f + " to " + t : text);
    SetError(kMsgEvaluationFailed);
    r = -999.0;
    return FuncEnd::Loop;
  }
  ErrorState = hold;
  r = k;
  return FuncEnd::Ok;
}

}  // namespace zor
