#include "solver/complexmode.h"

#include <algorithm>
#include <cctype>
#include <cfloat>
#include <cmath>
#include <complex>
#include <string>
#include <vector>

#include "core/angles.h"
#include "core/catalogue.h"
#include "core/charsets.h"
#include "core/errors.h"
#include "core/model.h"
#include "core/numformat.h"
#include "core/options.h"
#include "core/string_compare.h"
#include "core/textutil.h"
#include "core/tokens.h"
#include "core/values.h"
#include "solver/evaluator.h"
#include "solver/funcs_eval.h"
#include "solver/mathfuncs.h"
#include "solver/propcalls_eval.h"
#include "solver/routines_eval.h"
#include "solver/solver_state.h"
#include "solver/token_hooks.h"

namespace zor {

namespace {

constexpr int kImagStackTop = 120;

void NotImplemented(const char* what) {
  SetPlaceholder(1, what);
  SetError(kMsgNotForComplex);
}

const char* RefusedOneArgName(int sel) {
  static const char* const kNames[36] = {
      "",           "ROUND",         "TRUNC",        "ARCCOSH",        "ARCSINH",
      "ARCTANH",    "STRINGVAL",     "",             "ERF",            "ERFC",
      "STEP",       "LOWERCASE$",    "UPPERCASE$",   "STRINGLEN",      "NTABLEROWS",
      "GAMMA_",     "FLOOR",         "SIGN",         "DIAGRAMWIDTH",   "DIAGRAMHEIGHT",
      "NLOOKUPCOLUMNS", "FACTORIAL", "EXTRACTFILENAME$", "UNITSOF$",   "TRIM$",
      "CHR$",       "CEIL",          "NARRAYCOLUMNS", "NARRAYROWS",    "NFILEROWS",
      "UNITSYSTEM$", "TIMESTAMP",    "TIMESTAMP",    "FILEEXISTS",     "LookupTabName$",
      "TableTabName$"};
  return sel >= 0 && sel <= 35 ? kNames[sel] : "";
}

const char* RefusedTwoArgName(int sel) {
  switch (sel) {
    case 1: return "CONCAT$";
    case 2: return "STRINGPOS";
    case 3: return "INTEGRALVALUE";
    case 4: return "MOD";
    case 5: return "UNCERTAINTYOF";
    case 6: return "LookupColName$";
    case 7: return "chi_squared";
    case 8: return "String$";
    case 11: return "BesselJ";
    case 12: return "BesselY";
    case 13: return "BesselI";
    case 14: return "BesselK";
    default: return nullptr;
  }
}

void FunctionNotAvailable() {
  if (ErrorState > 0) return;
  StoredMessageText = "This function is not available in this version.";
  SetError(kMsgStoredText);
}

Complex Polar(double r, double t) { return {r * std::cos(t), r * std::sin(t)}; }

// Angle of a + bi in (-pi, pi]; a zero imaginary part of either sign counts as
// +0, so that a negative real number has the angle pi (sqrt(-4) = 2i).
double Arg(double a, double b) { return std::atan2(b == 0 ? 0.0 : b, a); }

// An imaginary part beyond what rounding leaves beside the real part.
bool HasImaginaryPart(double re, double im) { return im != 0 && std::fabs(im) > 1e-12 * std::fabs(re); }

std::string ComplexText(double re, double im) {
  return FormatSignificant(re, 6) + (im < 0 ? "-" : "+") + FormatSignificant(std::fabs(im), 6) +
         (FormatInfo().Usingj ? "j" : "i");
}

// The text of argument arg (0-based) of the first call of name in text:
// the arguments split at the separators of the call's own level.
std::string CallArgumentText(const std::string& text, const std::string& name, int arg) {
  const std::string up = UpperName(text), nm = UpperName(name);
  auto nameChar = [](char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '_'; };
  for (size_t p = up.find(nm); p != std::string::npos && !nm.empty(); p = up.find(nm, p + 1)) {
    size_t q = p + nm.size();
    while (q < up.size() && up[q] == ' ') ++q;
    if (q >= up.size() || up[q] != '(' || (p > 0 && nameChar(up[p - 1]))) continue;
    std::vector<std::string> args(1);
    int depth = 0;
    bool quoted = false;
    for (size_t i = q + 1; i < text.size(); ++i) {
      const char c = text[i];
      if (c == '\'') quoted = !quoted;
      if (!quoted && (c == '(' || c == '[')) ++depth;
      if (!quoted && (c == ')' || c == ']') && depth-- == 0) break;
      if (!quoted && depth == 0 && (c == ListSeparator || c == ':')) {
        args.emplace_back();
        continue;
      }
      args.back() += c;
    }
    if (arg < 0 || arg >= static_cast<int>(args.size())) return {};
    std::string a = Trim(args[static_cast<size_t>(arg)]);
    // A named input (x=2.5 of a table function): the value is what follows
    // the name.
    const size_t eq = a.find('=');
    if (eq != std::string::npos && eq > 0 && eq + 1 < a.size() && a[eq + 1] != '=' &&
        std::all_of(a.begin(), a.begin() + static_cast<long>(eq), [&](char c) { return nameChar(c) || c == '#'; }))
      a = Trim(a.substr(eq + 1));
    return a;
  }
  return {};
}

// A built-in function that takes only real numbers: the values of its
// arguments first..first+count-1 (0-based, in slots slot..slot+count-1 of
// the aligned stacks) must have no imaginary part. One that has sets error
// 1823, naming the argument as the equation writes it (or by its number),
// rather than letting the function see the real part alone.
bool RealArguments(const EquationRec& eqn, const char* name, int slot, int count, int first,
                   const double* st, const double* im, const char* const* fallback = nullptr) {
  for (int k = 0; k < count; ++k) {
    const int s = slot + k;
    if (!HasImaginaryPart(st[s], im[s])) continue;
    std::string text = CallArgumentText(eqn.PEqn, name, first + k);
    if (text.empty()) text = fallback != nullptr ? fallback[first + k] : std::to_string(first + k + 1);
    SetPlaceholder(1, text);
    SetPlaceholder(2, name);
    SetPlaceholder(3, ComplexText(st[s], im[s]));
    SetError(kMsgArgumentImaginaryPartLost);
    return false;
  }
  return true;
}

// The name of the table function of operator code and sub-code as the
// equation writes it: the catalogue's names of that code and sub-code, the
// first one the text calls.
std::string TableFunctionName(const std::string& text, int code, int sub) {
  const std::string up = UpperName(text);
  std::string fallback;
  for (const FunctionCatalogueRec& f : FunctionCatalogue()) {
    if (f.Code != code || f.SubCode != sub || f.UCName.empty()) continue;
    if (fallback.empty()) fallback = f.Name;
    for (size_t p = up.find(f.UCName); p != std::string::npos; p = up.find(f.UCName, p + 1)) {
      size_t q = p + f.UCName.size();
      while (q < up.size() && up[q] == ' ') ++q;
      if (q < up.size() && up[q] == '(') return text.substr(p, f.UCName.size());
    }
  }
  return fallback;
}

// The table and lookup functions read their row, column and independent
// values as real numbers and give a real value. Each has a fixed layout of
// operands: nOps slots, of which the numeric ones are listed as (slot,
// argument) pairs (0-based; the others are a selector, names of tables and
// columns, and flags); the selector or mode, when there is one, is slot 0.
struct TableFunctionLayout {
  int nOps = 0;
  bool selector = false;
  int numeric[2][2] = {{-1, -1}, {-1, -1}};
};

TableFunctionLayout LayoutOfTableFunction(int32_t t) {
  switch (t) {
    case tok::Lookup: return {5, true, {{2, 1}, {3, 2}}};
    case tok::LookupCol: return {4, true, {{2, 1}, {3, 2}}};
    case tok::LookupRow: return {5, true, {{2, 1}, {4, 2}}};
    case tok::Interpolate: return {6, true, {{5, 3}, {-1, -1}}};
    case tok::Interpolate2D: return {10, true, {{7, 4}, {8, 5}}};
    case tok::TableValue: return {3, false, {{1, 1}, {2, 2}}};
    default: return {};
  }
}

// The statements of user routines and subprograms compute with real
// numbers: a call whose inputs on the stacks have an imaginary part is
// refused, naming the input, rather than run on their real parts.
bool RealCallInputs(const EquationRec& eqn, const CallInputSlots& call, const double* st, const double* im) {
  for (int k = 0; k < call.count; ++k) {
    const int slot = call.first + k;
    if (!HasImaginaryPart(st[slot], im[slot])) continue;
    // The argument that holds value k: arrays pass several values.
    int arg = k;
    if (call.ref != nullptr) {
      int before = 0;
      for (size_t g = 0; g < call.ref->ArgCount.size() && call.ref->ArgCount[g] < 9999; ++g) {
        if (k < before + call.ref->ArgCount[g]) {
          arg = static_cast<int>(g);
          break;
        }
        before += call.ref->ArgCount[g];
      }
    }
    std::string text = CallArgumentText(eqn.PEqn, call.name, arg);
    if (text.empty()) text = std::to_string(k + 1);
    SetPlaceholder(1, text);
    SetPlaceholder(2, call.kind + " " + call.name);
    SetPlaceholder(3, ComplexText(st[slot], im[slot]));
    SetError(kMsgInputImaginaryPartLost);
    return false;
  }
  return true;
}

// After property token t answered in slot low: the slots low..top held its
// operands ([selector,] inputs, substance), held[k] the value that was in
// slot top - k. An input with an imaginary part sets error 1821.
bool RealPropertyInputs(int32_t t, const double* held, int top, int low, const double* st, const double* im) {
  (void)st;
  const bool withSelector =
      t == tok::PropVolume || t == tok::PropMisc || t == tok::PropSat || t == tok::PropSolid;
  const int firstInput = low + (withSelector ? 1 : 0);
  for (int slot = firstInput; slot < top; ++slot) {
    const double re = top - slot < 6 ? held[top - slot] : 0.0;
    if (!HasImaginaryPart(re, im[slot])) continue;
    const int sel = withSelector && top - low < 6 ? FunctionCode(held[top - low]) : 0;
    const int fn = FindPropertyFunctionByCode(t, sel);
    SetPlaceholder(1, fn > 0 ? PropertyFunctionSlot(fn).Name : std::string("A property function"));
    SetPlaceholder(2, std::to_string(slot - firstInput + 1));
    SetPlaceholder(3, ComplexText(re, im[slot]));
    SetError(kMsgGivenStateImaginaryPart);
    return false;
  }
  return true;
}

// Whether the operands of variables re and im, one after the other, are the
// two parts of one complex variable. Parts not yet linked to each other are
// taken as a pair, as they always were.
bool Partners(const VariableRec* vars, int nvars, int re, int im) {
  if (re < 1 || re > nvars || im < 1 || im > nvars) return false;
  const int a = vars[re - 1].PVarNo, b = vars[im - 1].PVarNo;
  return a == 0 || b == 0 || (a == im && b == re);
}

}  // namespace

Complex ComplexPower(Complex base, Complex e) {
  // A whole exponent is a product of the base with itself: taken by
  // repeated squaring it is exact where the product is (a real base stays
  // real, i^2 is -1), where exp(e ln base) leaves the rounding of the
  // logarithm's angle in an imaginary part.
  constexpr double kLargestWhole = 9007199254740992.0;  // 2^53
  if (e.im == 0 && e.re == std::trunc(e.re) && std::fabs(e.re) <= kLargestWhole &&
      (base.re != 0 || base.im != 0)) {
    double n = std::fabs(e.re);
    Complex result{1, 0}, square = base;
    while (n > 0) {
      const double half = std::floor(n / 2);
      if (n != 2 * half) result = ComplexMultiply(result, square);
      n = half;
      if (n > 0) square = ComplexMultiply(square, square);
    }
    if (e.re < 0) {
      if (result.re == 0 && result.im == 0) {
        SetError(kMsgDivZero);
        return {-100, -100};
      }
      return ComplexDivide({1, 0}, result);
    }
    return result;
  }
  return ComplexExp(ComplexMultiply(e, ComplexLog(base)));
}

Complex ComplexMultiply(Complex a, Complex b) {
  return {a.re * b.re - a.im * b.im, a.re * b.im + a.im * b.re};
}

Complex ComplexDivide(Complex a, Complex b) {
  if (b.re == 0 && b.im == 0) {
    SetError(kMsgDivZero);
    return {-100, -100};
  }
  // Scaled by the larger part of the divisor, so that neither the squared
  // modulus of a small divisor underflows nor that of a large one overflows.
  if (std::fabs(b.re) >= std::fabs(b.im)) {
    const double r = b.im / b.re;
    const double d = b.re + b.im * r;
    return {(a.re + a.im * r) / d, (a.im - a.re * r) / d};
  }
  const double r = b.re / b.im;
  const double d = b.re * r + b.im;
  return {(a.re * r + a.im) / d, (a.im * r - a.re) / d};
}

Complex ComplexExp(Complex z) {
  const double e = SafeExp(z.re);
  return {e * std::cos(z.im), e * std::sin(z.im)};
}

namespace {

using StdComplex = std::complex<double>;

// z with a zero imaginary part of either sign taken as +0, as Arg takes it:
// the library's functions read the sign of a zero as the side of a cut.
StdComplex OnUpperSide(Complex z) { return {z.re, z.im == 0 ? 0.0 : z.im}; }

Complex FromStd(StdComplex c) { return {c.real(), c.imag()}; }

}  // namespace

Complex ComplexLog(Complex z) {
  if (z.re == 0 && z.im == 0) {
    SetError(kMsgLogOfNonPositive);
    return {0, 0};
  }
  // ln abs(z) + i arg(z); the library keeps ln abs(z) accurate where abs(z)
  // is near 1.
  return FromStd(std::log(OnUpperSide(z)));
}

Complex ComplexSqrt(Complex z) {
  // sqrt(r) (cos(t/2) + i sin(t/2)), without the rounding of t: sqrt(-4) is
  // exactly 2i.
  return FromStd(std::sqrt(OnUpperSide(z)));
}

// sin(a + bi) = sin a cosh b + i cos a sinh b, the same as
// (e^(iz) - e^(-iz)) / (2i) without the difference that loses the digits of a
// small z.
Complex ComplexSin(Complex z) {
  return {std::sin(z.re) * RealCosh(z.im), std::cos(z.re) * RealSinh(z.im)};
}

// cos(a + bi) = cos a cosh b - i sin a sinh b.
Complex ComplexCos(Complex z) {
  return {std::cos(z.re) * RealCosh(z.im), -std::sin(z.re) * RealSinh(z.im)};
}

Complex ComplexTan(Complex z) {
  // sin z / cos z, as the library computes it: accurate for a small z and
  // beside the poles, and i or -i far from the real axis where sin and cos
  // overflow.
  return FromStd(std::tan(StdComplex{z.re, z.im}));
}

Complex ComplexArcSin(Complex z) {
  // -i ln(iz + sqrt(1 - z^2)) with the principal values of ln and sqrt.
  // Off the real axis that is the library's asin. On the cuts (real z
  // beyond 1 in size, with arg taking a zero imaginary part as +0) the
  // formula gives pi/2 - i acosh(z) for z > 1 and -pi/2 + i acosh(-z) for
  // z < -1: the library's values on the lower and the upper side of the cut.
  if (z.im == 0 && z.re > 1) return FromStd(std::asin(StdComplex{z.re, -0.0}));
  return FromStd(std::asin(OnUpperSide(z)));
}

Complex ComplexSinh(Complex z) {
  return {RealSinh(z.re) * std::cos(z.im), RealCosh(z.re) * std::sin(z.im)};
}

Complex ComplexCosh(Complex z) {
  return {RealCosh(z.re) * std::cos(z.im), RealSinh(z.re) * std::sin(z.im)};
}

Complex ComplexTanh(Complex z) { return FromStd(std::tanh(StdComplex{z.re, z.im})); }

namespace {
// The two sides at the equal sign in the last evaluation that reached it.
struct Sides {
  const EquationRec* eqn = nullptr;
  Complex left, right;
};
Sides g_sides;

// The rounding each value on the stacks carries, as a bound on the error
// of the complex value (both parts), worked out token by token as the real
// evaluator's tracked evaluation does: pushed constants and variables are
// exact, each operation adds a rounding of its result and carries those of
// its operands. An equation whose sides are the small difference of large
// terms carries their rounding, which its sides alone do not show.
class ComplexRoundingTrack {
 public:
  ComplexRoundingTrack() { std::fill(err_, err_ + kSlots, 0.0); }
  void Begin(int32_t t, const double* st, int sp, const double* im, int isp) {
    token_ = t;
    before_ = std::max(sp, isp);
    const int n = std::min(before_, kHeld);
    for (int i = 0; i < n; ++i) {
      const int k = before_ - i;
      held_[i] = Magnitude(st, sp, im, isp, k);
      heldErr_[i] = k < kSlots ? err_[k] : 0.0;
    }
    for (int i = n; i < kHeld; ++i) held_[i] = heldErr_[i] = 0.0;
    pending_ = true;
  }
  void Settle(const double* st, int sp, const double* im, int isp) {
    if (!pending_) return;
    pending_ = false;
    const int top = std::max(sp, isp);
    if (top < 1 || top >= kSlots) return;
    const double r = Magnitude(st, sp, im, isp, top);
    // A complex product or quotient is rounded in each of its parts, which
    // mix both parts of the operands: a few roundings of the magnitude.
    const double own = 2.0 * DBL_EPSILON * r;
    const double x = held_[0], y = held_[1], ex = heldErr_[0], ey = heldErr_[1];
    if (top > before_) {
      const bool exact = token_ == tok::Const || token_ == tok::Var || token_ == tok::ImagVar ||
                         token_ == tok::ImagUnit || token_ == tok::StrConst;
      for (int k = std::max(before_ + 1, 1); k <= top; ++k)
        err_[k] = exact ? 0.0 : DBL_EPSILON * Magnitude(st, sp, im, isp, k);
      return;
    }
    if (top == before_ && (token_ == tok::Negate || token_ == tok::ArgSep || token_ <= 0)) return;
    switch (token_) {
      case tok::Plus: case tok::Minus:
        err_[top] = ex + ey + own;
        return;
      case tok::Times:
        err_[top] = y * ex + x * ey + own;
        return;
      case tok::Divide:
        err_[top] = x != 0.0 ? (ey + r * ex) / x + own : own;
        return;
      case tok::Equal:
        err_[top] = ex + ey + own;
        return;
      default: break;
    }
    const int used = std::min(before_ - top + 1, kHeld);
    double relative = 0.0;
    for (int i = 0; i < used; ++i)
      if (heldErr_[i] > 0.0 && held_[i] != 0.0) relative = std::max(relative, heldErr_[i] / held_[i]);
    err_[top] = own + r * relative;
  }
  double Bound() const { return err_[1]; }

 private:
  static double Magnitude(const double* st, int sp, const double* im, int isp, int k) {
    const double re = k <= sp ? st[k] : 0.0;
    const double i = k <= isp ? im[k] : 0.0;
    return std::hypot(re, i);
  }
  static constexpr int kHeld = 8;
  static constexpr int kSlots = kImagStackTop + 2;
  double err_[kSlots];
  double held_[kHeld] = {};
  double heldErr_[kHeld] = {};
  int32_t token_ = 0;
  int before_ = 0;
  bool pending_ = false;
};

ComplexRoundingTrack* g_track = nullptr;
}  // namespace

bool LastComplexSides(const EquationRec& eqn, Complex& left, Complex& right) {
  if (g_sides.eqn != &eqn) return false;
  left = g_sides.left;
  right = g_sides.right;
  return true;
}

double ComplexResidualRoundingBound(EquationRec& eqn) {
  ComplexRoundingTrack track;
  g_track = &track;
  const double res = EvaluateComplexEquation(eqn);
  g_track = nullptr;
  if (ErrorState > 0 || !std::isfinite(res)) return 0.0;
  return track.Bound();
}

double EvaluateComplexEquation(EquationRec& eqn) {
  g_sides.eqn = nullptr;
  double st[kValueStackTop + 1];
  double im[kImagStackTop + 1];
  st[0] = im[0] = 0.0;
  MessageHelpContext = 0;
  ++eqn.CountUse;
  ForgetPropertyCallError();
  if (!eqn.PropFuncs.empty()) StartPropertyCalls(eqn);
  EvalRoutineNo = 0;
  BlockRec& blk = CurrentBlock();
  const EvaluatedEquationScope evaluated(eqn, 0, blk.isExternal);
  if (!blk.isExternal) {
    CurrentEquation = &eqn;
    eqn.IterationNo = eqn.CountUse;
  }
  if (PendingWarningEquation == &eqn && ErrorState < 0) ErrorState = 0;
  if (ErrorState == 0) PendingWarningEquation = nullptr;
  blk.LastEqnHndl = &eqn;
  EvaluatingBlockNo = eqn.Block;
  UpdateTraceback(&blk, 0, 0, &eqn);
  PollAbortSolver();

  const bool imagEqn = eqn.EType == RealImagType::imagPart;
  const double rd = AngleToRadians(UnitInfo());
  int sp = 0, isp = 0;
  const int32_t* pol = eqn.PolArray.data();
  const int npols = static_cast<int>(eqn.PolArray.size());
  const double* cons = eqn.ConArray.data();
  const int ncons = static_cast<int>(eqn.ConArray.size());
  const int32_t* strs = eqn.StrArray.data();
  const int nstrs = static_cast<int>(eqn.StrArray.size());
  int ci = 0, si = 0, ip = 0;
  int refCursor = 0;  // next user-routine call record of the equation
  const int nvars = blk.NVars();
  const VariableRec* vars = blk.Variable.data();

  auto pushRe = [&](double v) -> bool {
    if (sp >= kValueStackTop) {
      SetError(kMsgStackFull);
      return false;
    }
    st[++sp] = v;
    return true;
  };
  auto pushIm = [&](double v) -> bool {
    if (isp >= kImagStackTop) {
      SetError(kMsgStackFull);
      return false;
    }
    im[++isp] = v;
    return true;
  };
  auto clearAbove = [&]() {
    while (isp < sp && isp < kImagStackTop) im[++isp] = 0.0;
    while (sp < isp) st[++sp] = 0.0;
  };
  auto top = [&]() { return Complex{st[sp], im[isp]}; };
  auto setTop = [&](Complex c) {
    st[sp] = c.re;
    im[isp] = c.im;
  };
  // A function with a real result: the imaginary pointer follows the value
  // pointer and that slot is 0.
  auto realResult = [&]() {
    isp = std::min(sp, kImagStackTop);
    if (isp >= 0) im[isp] = 0.0;
  };
  auto underflow = [&](int need) {
    if (sp < need || isp < need) {
      SetError(kMsgSyntaxMissingOperator);
      return true;
    }
    return false;
  };

  while (ip < npols && ErrorState <= 0) {
    const int32_t t = pol[ip++];
    if (g_track != nullptr) {
      g_track->Settle(st, sp, im, isp);
      g_track->Begin(t, st, sp, im, isp);
    }
    if (t <= 0) {
      switch (t) {
        case 0: break;
        case tok::Const:
          if (ci >= ncons) { SetError(kMsgSyntaxMissingOperator); break; }
          if (!pushRe(cons[ci++]) || !pushIm(0.0)) return kFailedValue;
          break;
        case tok::Var: {
          if (ip >= npols) { SetError(kMsgSyntaxMissingOperator); break; }
          const int v = pol[ip++];
          if (v < 1 || v > nvars) { SetError(kMsgSyntaxMissingOperator); break; }
          // A complex variable is its real part followed by the imaginary
          // part of the same variable. Any other variable operand (a string,
          // a part named alone, z[2]_r, or a call input) is one value in a
          // slot of its own: the stacks are aligned first and its imaginary
          // part is 0, so it never pairs with a neighbour's imaginary part.
          const bool pair = ip + 1 < npols && pol[ip] == tok::ImagVar && Partners(vars, nvars, v, pol[ip + 1]);
          if (!pair) clearAbove();
          if (!pushRe(vars[v - 1].Value)) return kFailedValue;
          if ((!pair || vars[v - 1].isStringVar) && !pushIm(0.0)) return kFailedValue;
          break;
        }
        case tok::ImagVar: {
          if (ip >= npols) { SetError(kMsgSyntaxMissingOperator); break; }
          const int v = pol[ip++];
          if (v < 1 || v > nvars) { SetError(kMsgSyntaxMissingOperator); break; }
          // The imaginary part named alone, away from the left side: the
          // value 0 + bi in a slot of its own.
          const bool pair = ip >= 4 && pol[ip - 4] == tok::Var && Partners(vars, nvars, pol[ip - 3], v);
          if (!pair && ip != 2) {
            clearAbove();
            if (!pushRe(0.0)) return kFailedValue;
          }
          if (!pushIm(vars[v - 1].Value)) return kFailedValue;
          if (ip == 2) {
            // The imaginary part alone on the left: an imaginary-part equation.
            eqn.EType = RealImagType::imagPart;
            eqn.ImagonLeft = true;
            sp = isp;
            st[sp] = im[isp];
          }
          break;
        }
        case tok::ImagUnit:
          if (!pushRe(0.0) || !pushIm(1.0)) return kFailedValue;
          break;
        case tok::StrConst:
          if (si >= nstrs) { SetError(kMsgSyntaxMissingOperator); break; }
          if (!pushRe(static_cast<double>(strs[si++])) || !pushIm(0.0)) return kFailedValue;
          break;
        case tok::TableRunNo:
        case tok::TableName:
        case tok::LoopNo:
        case tok::PixelsPerInch: {
          double v = 0.0;
          RunContextOperand(t, v);
          if (!pushRe(v)) return kFailedValue;
          break;
        }
        case tok::DegSuffix:
          if (sp >= 1 && rd > 0.9) st[sp] *= kExactDegreesToRadians;
          break;
        case tok::RadSuffix:
          if (sp >= 1 && rd < 0.2) st[sp] /= kExactDegreesToRadians;
          break;
        case tok::Jump:
          ++ip;
          break;
        case tok::EndOfCode:
          ip = npols;
          break;
        case tok::RoutineVar:
        case tok::NamedConst:
          ++ip;
          FunctionNotAvailable();
          return kFailedValue;
        default: break;
      }
      continue;
    }

    switch (t) {
      case tok::Plus:
      case tok::Minus: {
        clearAbove();
        if (--sp < 1 || --isp < 1) { SetError(kMsgSyntaxMissingOperator); break; }
        const double s = t == tok::Plus ? 1.0 : -1.0;
        st[sp] += s * st[sp + 1];
        im[isp] += s * im[isp + 1];
        break;
      }
      case tok::Times:
      case tok::Divide: {
        clearAbove();
        if (underflow(2)) break;
        const Complex b = top();
        --sp;
        --isp;
        const Complex a = top();
        setTop(t == tok::Times ? ComplexMultiply(a, b) : ComplexDivide(a, b));
        break;
      }
      case tok::Power: {
        clearAbove();
        if (underflow(2)) break;
        const Complex e = top();
        --sp;
        --isp;
        const Complex base = top();
        if (base.re == 0 && base.im == 0) {
          // Zero to a power as in real mode: 0^0 is 1, a positive power
          // gives 0, any other divides by zero.
          if (e.re == 0 && e.im == 0) {
            setTop({1, 0});
          } else if (e.re > 0) {
            setTop({0, 0});
          } else {
            SetError(kMsgDivZero);
          }
          break;
        }
        setTop(ComplexPower(base, e));
        break;
      }
      case tok::Negate:
        clearAbove();
        if (sp >= 1) {
          st[sp] = -st[sp];
          im[isp] = -im[isp];
        }
        break;
      case tok::Equal: {
        const double part = imagEqn || eqn.EType == RealImagType::imagPart ? im[isp] : st[sp];
        eqn.LHS = part != 0.0 ? part : kNoScaleSentinel;
        clearAbove();
        if (--sp < 1 || --isp < 1) { SetError(kMsgSyntaxMissingOperator); break; }
        g_sides = {&eqn, {st[sp], im[isp]}, {st[sp + 1], im[isp + 1]}};
        // The sides of the part this equation stands for, whose difference
        // is its residual.
        if (imagEqn || eqn.EType == RealImagType::imagPart) {
          eqn.LeftSide = im[isp];
          eqn.RightSide = im[isp + 1];
        } else {
          eqn.LeftSide = st[sp];
          eqn.RightSide = st[sp + 1];
        }
        st[sp] -= st[sp + 1];
        im[isp] -= im[isp + 1];
        break;
      }
      case tok::ArgSep:
        break;
      case tok::Exp: case tok::Log10: case tok::Ln: case tok::Sin: case tok::Cos: case tok::Tan:
      case tok::Sqrt: case tok::Abs:
      case tok::ArcSin: case tok::Sinh: case tok::Cosh: case tok::Tanh: {
        clearAbove();
        if (underflow(1)) break;
        Complex z = top(), r;
        const bool trig = t == tok::Sin || t == tok::Cos || t == tok::Tan;
        if (trig) z.re *= rd;
        switch (t) {
          case tok::Exp: r = ComplexExp(z); break;
          case tok::Log10: r = ComplexLog(z); r.re /= std::log(10.0); r.im /= std::log(10.0); break;
          case tok::Ln: r = ComplexLog(z); break;
          case tok::Sin: r = ComplexSin(z); break;
          case tok::Cos: r = ComplexCos(z); break;
          case tok::Tan: r = ComplexTan(z); break;
          case tok::Sqrt: r = ComplexSqrt(z); break;
          case tok::Abs: r = {std::hypot(z.re, z.im), 0}; break;
          case tok::ArcSin:
            // The real part is the angle, in the unit sin takes it in; the
            // imaginary part stays in radians, as sin's does.
            r = ComplexArcSin(z);
            r.re /= rd;
            break;
          case tok::Sinh: r = ComplexSinh(z); break;
          case tok::Cosh: r = ComplexCosh(z); break;
          case tok::Tanh: r = ComplexTanh(z); break;
          default: break;
        }
        setTop(r);
        break;
      }
      case tok::ComplexPart: {
        clearAbove();
        if (underflow(2)) break;
        const Complex z = top();
        --sp;
        --isp;
        const int sel = FunctionCode(st[sp]);
        if (sel == 8 && !RealArguments(eqn, "cis", sp + 1, 1, 0, st, im)) return kFailedValue;
        const double r = std::hypot(z.re, z.im), th = Arg(z.re, z.im);
        Complex out = z;
        switch (sel) {
          case 1: out = {z.re, 0}; break;
          case 2: out = {0, z.im}; break;
          case 3: out = {r, 0}; break;
          case 4: out = {th / rd, 0}; break;
          case 5: out = {th / kExactDegreesToRadians, 0}; break;
          case 6: out = {th, 0}; break;
          case 7: out = {z.re, -z.im}; break;
          case 8: {
            const double a = z.re * rd;
            out = {std::cos(a), std::sin(a)};
            break;
          }
          default: break;
        }
        setTop(out);
        break;
      }
      case tok::PolarToRect: {
        clearAbove();
        if (underflow(3)) break;
        const double tt = st[sp], r = st[sp - 1];
        const int first = FunctionCode(st[sp - 2]);
        // Also the polar form r<angle, whose text names no function.
        static const char* const kPolarParts[2] = {"magnitude", "angle"};
        if (first == 1 && !RealArguments(eqn, "PolarToRect", sp - 1, 2, 0, st, im, kPolarParts))
          return kFailedValue;
        --sp;
        --isp;
        if (first == 1) {
          --sp;
          --isp;
          setTop(Polar(r, tt * rd));
        }
        break;
      }
      case tok::NArgFunc:
        NotImplemented("PRINT, MIN, MAX, and AVERAGE are");
        return kFailedValue;
      case tok::ArcCos:
        NotImplemented("ARCCOS is");
        return kFailedValue;
      case tok::ArcTan:
        NotImplemented("ARCTAN is");
        return kFailedValue;
      case tok::BesselFamily:
        NotImplemented("Bessel functions are ");
        return kFailedValue;
      case tok::OneArg: {
        const int sel = sp >= 2 ? FunctionCode(st[sp - 1]) : 0;
        NotImplemented(RefusedOneArgName(sel));
        return kFailedValue;
      }
      case tok::TwoArg: {
        if (sp < 3) { SetError(kMsgSyntaxMissingOperator); break; }
        const int sel = FunctionCode(st[sp - 2]);
        if (const char* name = RefusedTwoArgName(sel)) {
          NotImplemented(name);
          return kFailedValue;
        }
        double r = st[sp - 2];
        bool handled = true;
        const FuncEnd e = EvalTwoArgFunction(sel, st[sp - 1], st[sp], r, handled);
        if (!handled) FunctionNotAvailable();
        sp -= 2;
        st[sp] = r;
        realResult();
        if (e == FuncEnd::AtOnce) return kFailedValue;
        break;
      }
      case tok::ThreeArg: {
        clearAbove();
        if (sp < 4) { SetError(kMsgSyntaxMissingOperator); break; }
        const int sel = FunctionCode(st[sp - 3]);
        if (sel == 3 || sel == 4 || sel == 5) {
          NotImplemented(sel == 3 ? "RANDOM" : sel == 4 ? "RGB" : "RandG");
          return kFailedValue;
        }
        if (sel == 2 && isp >= sp && im[sp] != 0) {
          NotImplemented("ConvertTemp");
          return kFailedValue;
        }
        if (sel == 1 && !RealArguments(eqn, "COPY$", sp - 1, 2, 1, st, im)) return kFailedValue;
        double r = st[sp - 3];
        bool handled = true;
        const FuncEnd e =
            EvalThreeArgFunction(sel, st[sp - 2], st[sp - 1], st[sp], &eqn, 0, r, handled);
        if (!handled) FunctionNotAvailable();
        sp -= 3;
        st[sp] = r;
        realResult();
        if (e == FuncEnd::AtOnce) return kFailedValue;
        break;
      }
      case tok::Convert: {
        if (sp < 3) { SetError(kMsgSyntaxMissingOperator); break; }
        double r = st[sp - 2];
        EvalConvert(st[sp - 2], st[sp - 1], st[sp], r);
        sp -= 2;
        st[sp] = r;
        realResult();
        break;
      }
      case tok::UnitSystem:
        if (sp < 1) { SetError(kMsgSyntaxMissingOperator); break; }
        st[sp] = UnitSystemQuery(FunctionCode(st[sp]));
        realResult();
        break;
      case tok::IfFunc:
      case tok::IfTexts: {
        // The two values compared are real; the answer is the whole complex
        // value of the argument the comparison picks.
        clearAbove();
        if (underflow(5)) break;
        if (!RealArguments(eqn, "IF", sp - 4, 2, 0, st, im)) return kFailedValue;
        const int pick = sp - 2 + static_cast<int>((t == tok::IfTexts ? IfTextsFunction : IfFunction)(
                                      st[sp - 4], st[sp - 3], 0, 1, 2));
        const Complex chosen{st[pick], im[pick]};
        sp -= 4;
        isp -= 4;
        setTop(chosen);
        break;
      }
      case tok::TableStats: {
        if (sp < 5) {
          SetError(kMsgSyntax);
          return kFailedValue;
        }
        if (RoundReal(st[sp - 4]) != 101) {
          FunctionNotAvailable();
          return kFailedValue;
        }
        clearAbove();
        if (!RealArguments(eqn, "Probability", sp - 3, 4, 0, st, im)) return kFailedValue;
        st[sp - 4] = EvalProbability(st[sp - 3], st[sp - 2], st[sp - 1], st[sp]);
        sp -= 4;
        realResult();
        break;
      }
      case tok::SumMark: case tok::ProductMark: case tok::SumProdEnd:
        break;
      case tok::Lookup: case tok::LookupCol: case tok::LookupRow:
      case tok::Interpolate: case tok::Interpolate2D: case tok::TableValue: {
        // Real arguments, a real value: an argument with an imaginary part
        // is refused by name.
        clearAbove();
        const TableFunctionLayout lay = LayoutOfTableFunction(t);
        if (sp < lay.nOps) {
          SetError(kMsgSyntax);
          return kFailedValue;
        }
        const int base = sp - lay.nOps + 1;
        const std::string name =
            TableFunctionName(eqn.PEqn, t, lay.selector ? FunctionCode(st[base]) : 0);
        for (const auto& n : lay.numeric)
          if (n[0] >= 0 && !RealArguments(eqn, name.c_str(), base + n[0], 1, n[1], st, im))
            return kFailedValue;
        switch (RunTokenHooks(eqn, t, st, sp, 0)) {
          case HookResult::Ok: break;
          case HookResult::Failed: return kFailedValue;
          case HookResult::NotHandled: FunctionNotAvailable(); return kFailedValue;
        }
        realResult();
        break;
      }
      // User functions, procedures and subprograms run on real inputs (their
      // statements are always evaluated in real mode; an input with an
      // imaginary part is refused); the value returned is real, so the
      // imaginary pointer follows the value pointer and that slot is 0.
      case tok::UserFunction: {
        clearAbove();
        CallInputSlots call;
        if (UserRoutineCallInputs(eqn, refCursor, st, sp, call) && !RealCallInputs(eqn, call, st, im))
          return kFailedValue;
        if (!CallUserRoutine(eqn, refCursor, st, sp)) return kFailedValue;
        realResult();
        break;
      }
      case tok::CallBlock: {
        clearAbove();
        CallInputSlots call;
        if (SubprogramCallInputs(eqn, st, sp, call) && !RealCallInputs(eqn, call, st, im))
          return kFailedValue;
        if (!CallSubprogram(eqn, st, sp)) return kFailedValue;
        realResult();
        break;
      }
      default:
        if (t >= tok::PropFirst && t <= tok::PropLast) {
          // Property calls take real states: an input with an imaginary part
          // is refused. The property value is real.
          clearAbove();
          const int top = sp;
          double held[6] = {0, 0, 0, 0, 0, 0};  // the call's operands: at most 5
          for (int k = 0; k < 6 && top - k >= 1; ++k) held[k] = st[top - k];
          if (!EvaluatePropertyToken(eqn, t, st, sp)) return kFailedValue;
          if (ErrorState <= 0 && t != tok::PropConstant && !RealPropertyInputs(t, held, top, sp, st, im))
            return kFailedValue;
          realResult();
          break;
        }
        FunctionNotAvailable();
        return kFailedValue;
    }
  }

  if (g_track != nullptr) g_track->Settle(st, sp, im, isp);
  if (eqn.EType == RealImagType::imagPart) {
    sp = isp;
  } else {
    isp = std::min(sp, kImagStackTop);
  }
  if (ErrorState > 0) {
    blk.LastEqnHndl = &eqn;
    return 1.0;
  }
  if (eqn.EType == RealImagType::imagPart && !eqn.ImagonLeft) {
    if (isp != 1) {
      SetError(kMsgSyntaxMissingOperator);
      return 1.0;
    }
    const double r = im[1];
    // The same relative residual as the real part's: where one side's
    // imaginary part is zero the scale is the other side's, which is then
    // the residual itself, and the residual stands as it is.
    eqn.RelRes = RelativeResidual(r, eqn.LHS);
    EvaluatingBlockNo = -32766;
    return r;
  }
  if (sp != 1) {
    SetError(kMsgSyntaxMissingOperator);
    return 1.0;
  }
  EvaluatingBlockNo = -32766;
  if (ErrorState < 0 && PendingWarningEquation == nullptr) PendingWarningEquation = &eqn;
  eqn.RelRes = RelativeResidual(st[1], eqn.LHS);
  return st[1];
}

}  // namespace zor
