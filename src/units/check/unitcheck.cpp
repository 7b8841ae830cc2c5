#include "units/check/unitcheck.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <numbers>
#include <optional>
#include <set>
#include <unordered_map>
#include <unordered_set>

#include "core/angles.h"
#include "core/arith.h"
#include "core/charsets.h"
#include "core/document_resets.h"
#include "core/errors.h"
#include "core/handles.h"
#include "core/string_compare.h"
#include "core/held_warnings.h"
#include "core/host.h"
#include "core/numformat.h"
#include "core/numtext.h"
#include "core/options.h"
#include "core/prefs.h"
#include "core/property_object.h"
#include "core/run_context.h"
#include "core/textutil.h"
#include "core/tokens.h"
#include "core/unitconv.h"
#include "core/values.h"
#include "core/varupkeep.h"
#include "core/warning_list.h"
#include "equations/compile_state.h"
#include "equations/routines.h"
#include "equations/services.h"
#include "equations/integral_compile.h"
#include "equations/report.h"
#include "equations/reuse.h"
#include "tables/table_view.h"
#include "units/unitalgebra.h"
#include "units/unitexpr.h"

namespace zor {

// ---------------------------------------------------------------------------
// Services

bool UnitCheckServices::RoutineParameter(int routineNo, int i, UnitCheckParam& out) {
  UnitCheckRoutine r;
  if (!Routine(routineNo, r) || i < 1 || i > static_cast<int>(r.Params.size())) return false;
  out = r.Params[static_cast<std::size_t>(i - 1)];
  return true;
}

bool UnitCheckServices::NamedConstant(int i, double& value, std::string& units, std::string& name) {
  if (!Constants().ByIndex(i, value, units)) return false;
  name = "constant " + std::to_string(i);
  return true;
}

namespace {

UnitCheckServices g_defaultServices;

// Entries that the Integral token with that id takes from the stack (3 for the
// fixed-step form, 6 for the others); 0 when the equation has no such integral.
int IntegralOperandCount(const EquationRec& e, int id) {
  const size_t k = static_cast<size_t>(id - kFirstIntegralID);
  if (id < kFirstIntegralID || k >= e.Integrals.size()) return 0;
  return e.Integrals[k].TableBased ? 3 : 6;
}

// Whether Main variable v is a column of the Integral table.
bool IsIntegralTableColumn(int v) {
  const BlockRec& m = MainBlock();
  const int n = std::min<int>(m.NEqnIntegralVars, static_cast<int>(m.IntegralInfo.size()));
  for (int k = 0; k < n; ++k) {
    const auto& cols = m.IntegralInfo[static_cast<size_t>(k)].Columns;
    if (std::find(cols.begin(), cols.end(), v) != cols.end()) return true;
  }
  return false;
}
UnitCheckServices* g_services = &g_defaultServices;
UnitCheckTables g_defaultTables;
UnitCheckTables* g_tables = &g_defaultTables;

constexpr int kStringOperandOffset = 216006;


std::string Cut(std::string s, std::size_t n = 255) {
  if (s.size() > n) s.resize(n);
  return s;
}

// Characters (not bytes) of a UTF-8 text.
std::size_t CharCount(std::string_view s) {
  std::size_t n = 0;
  for (char c : s) n += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  return n;
}

std::string WithoutDegreeSign(std::string s) {
  if (s.rfind("\xC2\xB0", 0) == 0) s.erase(0, 2);
  return s;
}

// Number texts made during a pass of the check (UnitCheckPassScope), by the
// bits of the value (the copies of a DUPLICATE line carry the same
// constants); empty and unused outside a pass.
std::unordered_map<std::uint64_t, std::string> g_num4Memo;
int g_num4MemoDepth = 0;

// Number text of the unit check: automatic style with 4 significant digits.
std::string Num4(double x) {
  const std::uint64_t key = std::bit_cast<std::uint64_t>(x);
  if (g_num4MemoDepth > 0) {
    const auto it = g_num4Memo.find(key);
    if (it != g_num4Memo.end()) return it->second;
  }
  int saved = AutoSignificantDigits;
  AutoSignificantDigits = 4;
  std::string s = FormatNumber(x, DecForm{DecStyle::Auto, 4});
  AutoSignificantDigits = saved;
  if (g_num4MemoDepth > 0) g_num4Memo.emplace(key, s);
  return s;
}

// The quotient of the factors of two units whose dimensions agree but for
// the angle: as it stands when it is 1 (radians: rad/s against 1/s), else
// with a rotation rate's angle counted in revolutions against a plain rate
// (rpm against Hz), as Convert counts it.
double FactorQuotientOverAngle(double fa, const UnitDims& da, double fb, const UnitDims& db) {
  const double q = fa / fb;
  if (std::fabs(q - 1) <= kArgumentFactorTolerance) return q;
  return q * RevolutionsPerRadianFactor(da, db);
}

// The unit stack of the check in progress, kept from one check to the next
// (UnitStackEntry reads the last one): a check starts by putting back to
// their defaults only the entries the one before touched, so that no check
// builds the whole stack (two strings per entry) anew.
std::array<UnitEntry, kUnitStackSize + 2> g_unitStack;
int g_unitStackTouched = static_cast<int>(kUnitStackSize) + 1;  // highest entry touched

void ClearUnitStack() {
  // Each entry as a new one (every field of UnitEntry), its texts emptied in
  // place: they keep their room.
  for (int k = 0; k <= g_unitStackTouched; ++k) {
    UnitEntry& e = g_unitStack[static_cast<std::size_t>(k)];
    e.value = 1.0;
    e.constant = false;
    e.text.clear();
    e.units.clear();
    e.factor = 1.0;
    e.dims = UnitDims{};
    e.noUnitsVariable.clear();
    e.varValue = false;
  }
  g_unitStackTouched = -1;
}

// Entry k of the stack; an index past either end (the operands of a call
// at a full stack) lands on the end entry instead of outside the array.
UnitEntry& TouchUnitStack(int k) {
  k = std::clamp(k, 0, static_cast<int>(kUnitStackSize) + 1);
  if (k > g_unitStackTouched) g_unitStackTouched = k;
  return g_unitStack[static_cast<std::size_t>(k)];
}

// The units a variable is offered by a check (Checker::AutoSetTermUnits) for
// the units of the other side of its sum, and whether that text parsed.
struct AutoUnitsText {
  std::string text;
  bool parsed = false;
  // Whether the text fails to write the units of an entry (Checker::
  // UnitsNotWritten), for the dimensions that entry had: one text is
  // offered for the same dimensions over and over.
  bool judged = false;
  bool notWritten = false;
  UnitDims judgedDims{};
  bool warned = false;  // its making left a warning
  // Whether its terms were all read as units when it was made, and then
  // whether they hold a rotation rate (Checker::TermsCountRotation).
  bool termsRead = false;
  bool rotationTerms = false;
};
// The same, remembered by the units text over a pass of the check
// (UnitCheckPassScope), where the copies of a line offer their variables the
// same units, and from one pass to the next (the check after the compile
// runs twice) while what the text is read with stays the same: the unit
// system, the unit library, the decimal separator, the digit grouping (of a
// power of a thousand or more) and the search direction of unit names; a
// document emptied (New, Open) empties it too. (What is offered follows
// from the text and these alone:
// the error state it is made in is put aside and back; a text whose making
// left a warning is made again in the next pass, to leave it again.)
struct OfferedMemoContext {
  UnitInfoRec units;
  std::uint64_t library = 0;
  char decimal = '.';
  bool thousands = false;
  bool fromEnd = false;
  bool operator==(const OfferedMemoContext&) const = default;
};
struct OfferedMemo {
  std::unordered_map<std::string, AutoUnitsText> texts;
  OfferedMemoContext context;
  int depth = 0;
};
OfferedMemo g_offeredMemo;

AutoUnitsText MakeOfferedUnits(const std::string& units);

// Empties the memo when the texts would be read otherwise now (at the start
// of a pass), or when they were read in more than one way (at its end: the
// library may be read for the first time during a pass).
void RefreshOfferedMemo() {
  const OfferedMemoContext now{UnitInfo(), UnitLibraryGeneration(), DecimalSeparator,
                               FormatInfo().DoThousandsSeparator, UnitSearchFromEnd};
  if (now == g_offeredMemo.context) return;
  g_offeredMemo.texts.clear();
  g_offeredMemo.context = now;
}

AutoUnitsText& OfferedUnits(const std::string& units) {
  static AutoUnitsText made;
  if (g_offeredMemo.depth == 0) {
    made = MakeOfferedUnits(units);
    return made;
  }
  const auto it = g_offeredMemo.texts.find(units);
  if (it != g_offeredMemo.texts.end()) return it->second;
  AutoUnitsText out;
  {
    const CountedWarnings raised;
    out = MakeOfferedUnits(units);
    out.warned = raised.Count() > 0;
  }
  return g_offeredMemo.texts.emplace(units, std::move(out)).first->second;
}

// Whether the check in progress (or the last one) changed anything outside
// itself (LastUnitCheckChangedState).
bool g_checkChangedState = false;
// Whether the last check's verdict may be reused while what
// EquationFingerprint covers stays (Checker::reusable).
bool g_checkReusable = false;
// A check made to learn a verdict only (KeepPassVerdict): it gives no
// automatic units, but notes that it would have.
bool g_checkGivesNothing = false;
bool g_checkWouldChange = false;
// Whether the last check passed plainly within a pass (its key is among
// those passed).
bool g_checkPassedPlainly = false;

// Automatic units a check gave to variables of its own equation: the
// variable's place among the equation's variables (0 for the first met) and
// the units text it was given, in the order given.
struct GivenUnits {
  int ordinal = 0;
  std::string units;
};
// Those of the check in progress.
std::vector<GivenUnits> g_unitsGiven;
// For each entry of the stack of the check in progress, the variable it
// holds as pushed (its place among the equation's variables, plus one;
// negated when the entry is its negative, -x), else 0. An entry is written
// when it is pushed or made, before it is read.
std::array<int, kUnitStackSize + 2> g_operandOf{};
// For each entry of the stack of the check in progress, whether its units
// were worked out from a variable that has no units (yet): a product or an
// integral of it, or a function of it. A sum holds one when both sides do.
// Written when an entry is pushed or made, as g_operandOf.
std::array<bool, kUnitStackSize + 2> g_holdsNoUnits{};
// While set (the first sweep of the check after a compilation), a side that
// holds a variable without units gives no automatic units to the other
// side: its units may still be missing a factor that a later equation gives
// that variable.
bool g_strictAutoUnits = false;
// The variables (by block and place) and routine parameters (by routine and
// name) to which a check of this compilation found units that no text
// offered to them writes (x^pi, ft-rpm of pi*d*N): they stay without units,
// which says nothing of their dimensions, so a side that holds one gives
// no automatic units (W_t = 33000*H/V never takes the units of H alone).
std::set<std::pair<const BlockRec*, int>> g_unitsNotOffered;
std::set<std::pair<int, std::string>> g_parameterUnitsNotOffered;
// For each entry of the stack, whether it holds such a variable (as
// g_holdsNoUnits).
std::array<bool, kUnitStackSize + 2> g_holdsUnitsNotOffered{};
// The strict sweep, ended on every way out.
struct StrictAutoUnitsScope {
  StrictAutoUnitsScope() { g_strictAutoUnits = true; }
  ~StrictAutoUnitsScope() { g_strictAutoUnits = false; }
  StrictAutoUnitsScope(const StrictAutoUnitsScope&) = delete;
  StrictAutoUnitsScope& operator=(const StrictAutoUnitsScope&) = delete;
};

// The state of one check.
struct Checker {
  EquationRec* eqn = nullptr;
  int help = 0;
  int routine = 0;
  bool fix = false;

  int n = 0;  // depth
  char cfLetter = 0, krLetter = 0;
  bool cfDifference = false;
  bool convertTemp = false;
  bool stop = false;      // walk ends, end step skipped
  // No message was made or excused and nothing outside the check changed but
  // the automatic units in g_unitsGiven: the outcome follows from the
  // operands' units and values alone.
  bool plain = true;
  // Whether the last AutoSetTermUnits that gave units gave them to an
  // operand that stands for a variable of the equation (g_unitsGiven grew).
  bool lastGivenToOperand = false;
  int variablesMet = 0;  // Var tokens met so far
  // The outcome follows from what EquationFingerprint covers and the unit
  // system alone: no value of a variable decided it, and no routine, table
  // or named constant was read.
  bool reusable = true;
  // The text of a term (a variable's name, a number as written, a
  // sub-expression) or a name outside the equation's operands was read:
  // the outcome may differ between equations that differ only in names.
  bool named = false;
  bool overflowClearable = false;
  std::size_t ip = 0;
  int ci = 0, si = 0;
  std::size_t propIndex = 0;

  UnitEntry& E(int k) { return TouchUnitStack(k); }

  void Report(int msg, int helpContext) {
    plain = false;
    MessageHelpContext = helpContext;
    SetError(kMsgStoredText);
    if (ErrorState == kMsgStoredText) StoredMessageText = LoadMessage(msg);
  }
  void ReportId(int id) {
    plain = false;
    SetError(id);
    if (ErrorState == id) StoredMessageText = LoadMessage(id);
  }

  void ParseEntry(UnitEntry& e) {
    e.factor = ParseUnitExpression(e.units, e.dims);
  }

  bool Push(UnitEntry&& e, bool clearable) {
    if (n >= kUnitStackSize) {
      plain = false;
      SetError(kMsgStackFull);
      overflowClearable = clearable;
      if (!clearable) stop = true;
      return false;
    }
    TouchUnitStack(++n) = std::move(e);
    return true;
  }

  void TemperatureLetterScan(const UnitEntry& e) {
    if (e.dims[kDimD] == 0) return;
    std::string uc = UpperCase(e.units);
    if (uc == "W/K") return;
    for (std::size_t i = 0; i < uc.size() && (cfLetter == 0 || krLetter == 0); ++i) {
      char c = uc[i];
      if ((c != 'F' && c != 'C' && c != 'R' && c != 'K') || !IsStandaloneLetter(uc, i)) continue;
      if (c == 'F' || c == 'C') {
        if (!(uc != std::string(1, c) && uc == std::string("1/") + c)) cfLetter = c;
      } else {
        krLetter = c;
      }
    }
  }

  // What a dimension mismatch may owe to the reading of the texts: a unit
  // name that another unit of other dimensions also answers to, and an
  // integration variable without units. Each is said after the message.
  void AppendMismatchNotes(const UnitEntry& l, const UnitEntry& r) {
    const SavedErrorState message;  // the mismatch's own, with its placeholders
    std::string notes;
    std::vector<std::string> seen;
    for (const UnitEntry* e : {&l, &r}) {
      const SavedErrorState saved;
      UnitTermList terms;
      ParseNestedUnitTerms(e->units, 1.0, terms);
      saved.Restore();
      for (const UnitTerm& term : terms) {
        if (std::find(seen.begin(), seen.end(), term.name) != seen.end()) continue;
        seen.push_back(term.name);
        std::string readAs, alternative;
        if (!AmbiguousUnitReading(term.name, readAs, alternative)) continue;
        SetPlaceholder(1, term.name);
        SetPlaceholder(2, readAs);
        SetPlaceholder(3, alternative);
        notes += "  " + LoadMessage(kMsgUnitReadAs);
      }
    }
    for (const UnitEntry* e : {&l, &r}) {
      if (e->noUnitsVariable.empty()) continue;
      SetPlaceholder(1, e->noUnitsVariable);
      notes += "  " + LoadMessage(kMsgIntegrationVariableNoUnits);
      break;
    }
    message.Restore();
    StoredMessageText += notes;
  }

  std::string SideText(const UnitEntry& e) {
    named = true;
    return Cut(e.text + " [" + UnitTextOrDim(e.units) + "]", kMaxPlaceholder);
  }

  // A difference in K or R plus a temperature in C or F is a temperature in
  // C or F, whichever term comes first (DT + T as T + DT): the sum l takes
  // the scale of r.
  static void TakeTemperatureScale(UnitEntry& l, const UnitEntry& r) {
    const std::string a = UpperCase(TrimBlanks(l.units));
    const std::string b = UpperCase(TrimBlanks(r.units));
    if ((a != "K" && a != "R") || (b != "C" && b != "F")) return;
    l.units = r.units;
    l.factor = r.factor;
    l.dims = r.dims;
  }

  // A conversion between units that differ by an angle (rpm to 1/min, N-m-rpm
  // to W) stands for the units its text writes, to/from, with the angle and
  // its factor in radians as the other entries count them: a product that
  // holds it then has the dimensions and the factor of the units it gives,
  // and the units offered for it are the ones the check then finds there.
  static void TakeAngleOfConversion(UnitEntry& res, const std::string& from, const std::string& to) {
    const SavedErrorState saved;
    ClearError();
    UnitDims df{}, dt{};
    const double ff = ParseUnitExpression(StarToHyphen(from), df);
    const double ft = ErrorState <= 0 ? ParseUnitExpression(StarToHyphen(to), dt) : 0;
    const bool read = ErrorState <= 0 && ff > 0 && ft > 0 && std::isfinite(ff) && std::isfinite(ft);
    saved.Restore();
    if (!read || !SameDimensionsExceptAngle(df, dt) || std::fabs(dt[kDimA] - df[kDimA]) <= 1e-9) return;
    for (int k = 0; k < kUnitDims; ++k) res.dims[k] = dt[k] - df[k];
    res.factor = ft / ff;
  }

  // ---- Automatic units ----
  // Gives the side of a sum without units (a variable) the units of the
  // other side.
  bool AutoSetTermUnits(int op) {
    lastGivenToOperand = false;
    if (!FormatInfo().DoAutoSetUnits || op < 5 || op > 7 || n < 1) return false;
    UnitEntry& l = E(n);
    UnitEntry& r = E(n + 1);
    bool lu = !l.units.empty(), ru = !r.units.empty();
    if (lu == ru) return false;
    if (g_strictAutoUnits && g_holdsNoUnits[static_cast<std::size_t>(lu ? n : n + 1)]) return false;
    if (g_holdsUnitsNotOffered[static_cast<std::size_t>(lu ? n : n + 1)]) return false;
    const UnitEntry& given = lu ? l : r;
    UnitEntry& other = lu ? r : l;
    const int otherAt = lu ? n + 1 : n;
    // -x names the variable x.
    const std::string name = !other.text.empty() && other.text[0] == '-' ? other.text.substr(1) : other.text;
    const bool plainBefore = plain;
    if (routine == 0) {
      // Only a variable without units of its own takes them (a constant,
      // "1+beta*T", never does): that is known before the units are worked out.
      int slot = 0;
      const int v = LookupVariableName(CurrentBlock(), UpperName(name), slot);
      if (v <= 0) return false;
      plain = false;
      // A term's text may name a variable the equation does not hold (a
      // property call's text is its function's name): what that variable's
      // units are then decides the verdict, and no kept verdict follows them.
      if (!NamesVariable(v)) reusable = false;
      const VariableRec& var = CurrentBlock().Var(v);
      if (!TrimBlanks(var.Units).empty() && !var.AutoSetUnits) return false;
    }
    AutoUnitsText& offered = OfferedUnits(given.units);
    std::string canon = offered.text;
    // In a document whose temperatures are in C or F, K or R offered to a
    // term of a sum by the other term are those of a difference added to a
    // temperature, which say nothing of that temperature's scale: the term
    // takes the document's scale instead (and the sum with it, as a
    // temperature in C plus a difference in K is in C). A variable set
    // equal to a sum takes the sum's units as they are.
    const bool absoluteScale = UpperCase(canon) == "K" || UpperCase(canon) == "R";
    const bool documentScale =
        offered.parsed && absoluteScale && op != tok::Equal && UnitInfo().TUnits == TUnitType::CF;
    if (documentScale) canon = UnitInfo().Units == UnitType::SI ? "C" : "F";
    bool unwritten = false;
    if (offered.parsed && !canon.empty() && canon != "-") {
      if (documentScale) {
        unwritten = UnitsNotWritten(canon, given.dims);
      } else {
        if (!offered.judged || offered.judgedDims != given.dims) {
          offered.notWritten = UnitsNotWritten(canon, given.dims, &offered);
          offered.judgedDims = given.dims;
          offered.judged = true;
        }
        unwritten = offered.notWritten;
      }
    }
    if (!offered.parsed || canon.empty() || canon == "-" || unwritten) {
      // Units that cannot be offered follow from the units alone, whichever
      // variable was looked up.
      plain = plainBefore;
      if (unwritten && routine == 0) {
        if (const int v = VariableIndexByName(name); v > 0) g_unitsNotOffered.emplace(&CurrentBlock(), v);
      } else if (unwritten) {
        g_parameterUnitsNotOffered.emplace(routine, UpperName(name));
      }
      return false;
    }
    bool set = false;
    if (routine == 0) {
      int v = VariableIndexByName(name);
      if (v == 0) return false;
      VariableRec& var = CurrentBlock().Var(v);
      if (!TrimBlanks(var.Units).empty() && !var.AutoSetUnits) return false;
      std::string units = Cut(canon, kMaxNameLength);
      // Units a variable already has from an earlier check change nothing.
      if (!var.AutoSetUnits || var.Units != units) {
        if (g_checkGivesNothing) {
          g_checkWouldChange = true;
        } else {
          var.Units = units;
          var.AutoSetUnits = true;
          g_checkChangedState = true;
        }
      }
      set = true;
      // Given to the variable the entry holds: a copy of the equation gives
      // its own variable in that place the same.
      const int held = g_operandOf[static_cast<std::size_t>(otherAt)];
      if (held != 0 && OperandVariable(held < 0 ? -held : held) == v && !g_checkGivesNothing) {
        g_unitsGiven.push_back(GivenUnits{(held < 0 ? -held : held) - 1, std::move(units)});
        plain = plainBefore;
        lastGivenToOperand = true;
      }
    } else {
      plain = false;
      if (g_checkGivesNothing) {
        g_checkWouldChange = true;
        set = true;
      } else {
        set = g_services->SetRoutineParameterUnits(routine, name, Cut(canon, kMaxNameLength));
        if (set) g_checkChangedState = true;
      }
    }
    // The rest of the equation goes on with the units just given (T2 - T1
    // with T1 in C is a difference in C, whatever multiplies it).
    if (set) {
      other.units = documentScale ? canon : given.units;
      other.dims = given.dims;
      other.factor = given.factor;
      if (documentScale) {
        const SavedErrorState saved;
        ClearError();
        UnitDims d{};
        const double f = ParseUnitExpression(canon, d);
        if (ErrorState <= 0) other.factor = f;
        saved.Restore();
      }
    }
    return set;
  }

  // Whether the equation's token code names variable v.
  bool NamesVariable(int v) const {
    const auto& pol = eqn->PolArray;
    for (std::size_t i = 0; i + 1 < pol.size(); ++i) {
      if (pol[i] == tok::Var) {
        if (pol[i + 1] == v) return true;
        ++i;
      } else if (pol[i] == tok::RoutineVar || pol[i] == tok::NamedConst || pol[i] == tok::Jump ||
                 pol[i] == tok::ImagVar) {
        ++i;
      }
    }
    return false;
  }

  // The variable of the place'th Var token of the equation (1-based), 0 when
  // there is none.
  int OperandVariable(int place) const {
    const auto& pol = eqn->PolArray;
    int met = 0;
    for (std::size_t i = 0; i + 1 < pol.size(); ++i) {
      if (pol[i] == tok::Var) {
        if (++met == place) return pol[i + 1];
        ++i;
      } else if (pol[i] == tok::RoutineVar || pol[i] == tok::NamedConst || pol[i] == tok::Jump ||
                 pol[i] == tok::ImagVar) {
        ++i;
      }
    }
    return 0;
  }

  // A temperature scale in the numerator and its own size of degree in the
  // denominator (C with K, F with R, in either order) cancel: a specific heat
  // times a difference in C is an energy per mass. Other texts are kept.
  // Whether a units text stands for the dimensions: a power by a number
  // that no short text writes exactly (x^pi, x^0.12345) gives a text of
  // other dimensions, which is offered to no variable.
  static bool TextHasDims(const std::string& text, const UnitDims& dims) {
    const SavedErrorState saved;
    ClearError();
    UnitDims read{};
    ParseUnitExpression(text, read);
    bool same = ErrorState <= 0;
    for (int k = 0; k < kUnitDims && same; ++k) same = std::fabs(read[k] - dims[k]) <= 1e-9 * std::max(1.0, std::fabs(dims[k]));
    saved.Restore();
    return same;
  }

  // Whether no variable is offered a units text for an entry of these
  // dimensions: the text stands for others, or it counts a rotation rate
  // into another quantity.
  // (The terms of an offered text were read when it was made.)
  static bool UnitsNotWritten(const std::string& text, const UnitDims& dims,
                              const AutoUnitsText* offered = nullptr) {
    if (!TextHasDims(text, dims)) return true;
    if (offered != nullptr && offered->termsRead) return OfAnotherQuantity(dims) && offered->rotationTerms;
    return RotationRateOfAnotherQuantity(text, dims);
  }

  // Whether a units text multiplies or divides a quantity other than a time
  // or an angle by a rotation rate (ft-rpm, hp/rpm, lbf-in/rps, m-rev/s):
  // the speed of such a product is in revolutions where the formula's own
  // constant (pi*d, 63025) already counts them, so its angle is no unit of
  // the result and no writing of it is offered. A rate alone (rpm,
  // rad/s^2) and an angle beside a torque (N-m/rad of T/theta) are offered.
  static bool RotationRateOfAnotherQuantity(const std::string& text, const UnitDims& dims) {
    if (!OfAnotherQuantity(dims)) return false;
    const SavedErrorState saved;
    ClearError();
    UnitTermList list;
    ParseNestedUnitTerms(text, 1.0, list);
    const bool rate = TermsCountRotation(list);
    saved.Restore();
    return rate;
  }

  // Whether the dimensions hold more than a time and an angle.
  static bool OfAnotherQuantity(const UnitDims& dims) {
    for (int k = 0; k < kUnitDims; ++k)
      if (k != kDimA && k != kDimT && std::fabs(dims[k]) > 1e-9) return true;
    return false;
  }

  // Whether the terms of a units text hold a rotation rate: one term (rpm,
  // rps) or a revolution beside a time (rev and s of
  // pi*d*N*Convert(rpm, rev/s)); rad-m/s of omega*r and deg-m/s count the
  // angle the value is in. The terms are read up to the first that is no
  // unit; the error state that leaves is the caller's to clear.
  static bool TermsCountRotation(const UnitTermList& list) {
    bool rate = false, turns = false, time = false;
    for (const UnitTerm& t : list) {
      if (t.exponent == 0) continue;
      UnitDims d{};
      const double factor = ParseUnitExpression(t.name, d);
      if (ErrorState > 0) break;
      bool others = false;
      for (int k = 0; k < kUnitDims; ++k)
        if (k != kDimA && k != kDimT && std::fabs(d[k]) > 1e-9) others = true;
      const bool angle = std::fabs(d[kDimA] - 1) <= 1e-9, perTime = std::fabs(d[kDimT] + 1) <= 1e-9;
      if (others) continue;
      if (angle && perTime) rate = true;
      const bool revolution = std::fabs(factor - 2 * std::numbers::pi) <= 1e-9 * factor;
      if (angle && std::fabs(d[kDimT]) <= 1e-9 && revolution) turns = true;
      if (std::fabs(d[kDimA]) <= 1e-9 && std::fabs(d[kDimT] - 1) <= 1e-9) time = true;
    }
    return rate || (turns && time);
  }

  static std::string CancelTemperatureScales(const std::string& canon) {
    UnitTermList list;
    ParseNestedUnitTerms(canon, 1.0, list);
    bool changed = false;
    for (const auto& pair : {std::pair<const char*, const char*>{"C", "K"}, {"F", "R"}}) {
      for (int flip = 0; flip < 2; ++flip) {
        const int a = FindUnitTerm(list, flip ? pair.second : pair.first);
        const int b = FindUnitTerm(list, flip ? pair.first : pair.second);
        if (a < 0 || b < 0 || list[static_cast<size_t>(a)].exponent != 1 ||
            list[static_cast<size_t>(b)].exponent != -1)
          continue;
        list[static_cast<size_t>(a)].exponent = 0;
        list[static_cast<size_t>(b)].exponent = 0;
        changed = true;
      }
    }
    if (!changed) return canon;
    std::erase_if(list, [](const UnitTerm& t) { return t.exponent == 0; });
    return list.empty() ? std::string("-") : FormatUnitTerms(list);
  }

  void InsertConvertFactor() {
    if (!eqn || eqn->LineNo < 1 || Editor().ReadOnly()) return;
    std::string all = Editor().Text();
    // Lines end at a carriage return or a line feed.
    std::size_t start = 0;
    for (int line = 1; line < eqn->LineNo; ++line) {
      std::size_t e = all.find_first_of("\r\n", start);
      if (e == std::string::npos) return;
      start = e + 1;
      if (all[e] == '\r' && start < all.size() && all[start] == '\n') ++start;
    }
    std::size_t end = all.find_first_of("\r\n", start);
    if (end == std::string::npos) end = all.size();
    std::string line = all.substr(start, end - start);
    const UnitEntry& l = E(n);
    const UnitEntry& r = E(n + 1);
    std::string ul = UpperCase(line);
    auto rewrite = [&](const UnitEntry& side, const std::string& u1, const std::string& u2) {
      std::size_t p = side.text.empty() ? std::string::npos : ul.find(UpperCase(side.text));
      if (p == std::string::npos) return false;
      line = line.substr(0, p) + "(" + side.text + ")*convert(" + u1 + ListSeparator + u2 + ")" +
             line.substr(p + side.text.size());
      return true;
    };
    if (!rewrite(r, r.units, l.units) && !rewrite(l, l.units, r.units)) return;
    g_checkChangedState = true;
    // An edit of the text as any other: one undo step, the document changed.
    EditCompiledText({{static_cast<int>(start), static_cast<int>(end - start), line}});
  }

  // Whether AutoSetTermUnits may look the term without units up by its
  // text: one side of the sum has units and the other has none.
  bool MayOfferUnits(int op) {
    return FormatInfo().DoAutoSetUnits && op >= 5 && op <= 7 && n >= 1 &&
           E(n).units.empty() != E(n + 1).units.empty();
  }

  void CompareTermUnits(int op) {
    if (n < 1) {
      SetError(kMsgStackError);
      return;
    }
    UnitEntry& l = E(n);
    UnitEntry& r = E(n + 1);
    // Sides that differ only by an angle are one quantity, as Convert takes
    // them: a rotation rate against a rate without the angle (N [rpm] and
    // f [Hz]) with the angle counted in revolutions, any other pair (a
    // torque times a speed in rpm against a power in W) with the angle in
    // radians; a factor left over is a factor to convert, not a mismatch of
    // dimensions. A pair whose factors agree with the angle in radians
    // (omega [rad/s] = 2*pi*f with f [Hz]) passes.
    double revolutions = 1.0;
    auto ratio = [&] {
      return r.factor != 0 ? l.factor / r.factor * revolutions : (l.factor == 0 ? 1.0 : 1e300);
    };
    const double rotationRate = RevolutionsPerRadianFactor(l.dims, r.dims);
    const bool radiansAgree = std::fabs(ratio() - 1) <= kArgumentFactorTolerance;
    if (!radiansAgree) revolutions = rotationRate;
    // The notes of a mismatch are written once it stands: automatic units
    // given to one side end it without a message (and a check is as plain as
    // before it when they went to a variable of the equation).
    bool notesOwed = false;
    const bool plainBefore = plain;
    // Whether both sides were written out whole (a name with ANY in it lets a
    // mismatch pass; a side cut short may have lost its units).
    bool sidesWhole = true;
    for (int k = 0; k < kUnitDims; ++k) {
      if (std::fabs(l.dims[k] - r.dims[k]) <= kSumDimensionTolerance) continue;
      if (k == kDimA) continue;
      plain = false;
      std::string p1 = SideText(l), p2 = SideText(r);
      sidesWhole = p1.size() < kMaxPlaceholder && p2.size() < kMaxPlaceholder;
      bool excused = UpperCase(p1).find("ANY") != std::string::npos ||
                     UpperCase(p2).find("ANY") != std::string::npos ||
                     (!l.text.empty() && l.text.back() == '$');
      if (!excused) {
        SetPlaceholder(1, SpaceMultiplySigns(RemoveRedundantParentheses(p1)));
        SetPlaceholder(2, SpaceMultiplySigns(RemoveRedundantParentheses(p2)));
        Report(kMsgUnitDimensions, help);
        if (p1 == "0 [dim]" || p2 == "0 [dim]") {
          ClearError();
          excused = true;
        } else if (ErrorState == kMsgStoredText) {
          notesOwed = true;
        }
      }
      if (excused) r.factor = l.factor;
      break;
    }
    if (ErrorState > 0) {
      if (AutoSetTermUnits(op)) {
        ClearError();
        plain = plainBefore && lastGivenToOperand && sidesWhole;
      } else if (notesOwed) {
        AppendMismatchNotes(l, r);
      }
      return;
    }
    if (IsDimensionless(l.dims)) {
      if (MayOfferUnits(op)) named = true;
      AutoSetTermUnits(op);
    }
    if (std::fabs(ratio() - 1) > kSumFactorTolerance) {
      const bool plainBeforeFactor = plain;
      plain = false;
      SetPlaceholder(3, Num4(ratio()));
      SetPlaceholder(1, SpaceMultiplySigns(RemoveRedundantParentheses(SideText(l))));
      SetPlaceholder(2, SpaceMultiplySigns(RemoveRedundantParentheses(SideText(r))));
      if (fix) InsertConvertFactor();
      MessageHelpContext = help;
      SetError(kMsgStoredText);
      if (IsStringTerm(l.text) || IsStringTerm(r.text)) {
        ClearError();
        return;
      }
      if (ErrorState == kMsgStoredText) StoredMessageText = LoadMessage(kMsgUnitFactor);
      if (AutoSetTermUnits(op)) {
        ClearError();
        plain = plainBeforeFactor && lastGivenToOperand && !fix;
        return;
      }
    }
    if (ErrorState > 0) return;
    if (op == tok::Minus && cfLetter != 0 && IsTemperatureDifferencePair(l.dims, r.dims) &&
        CharCount(l.units) <= 2) {
      const char held = cfLetter;
      cfLetter = 0;
      char a = TemperatureScaleLetter(UpperCase(l.units).substr(0, 3));
      char b = TemperatureScaleLetter(UpperCase(r.units).substr(0, 3));
      // A temperature in C or F less a difference in K or R (T_evap - DT_sh)
      // is a temperature in C or F: the check goes on to the equal sign, so
      // that a variable set to it gets its units, and the note on the two
      // scales is the equal sign's, as for the sum.
      const auto relative = [](char c) { return c == 'C' || c == 'F'; };
      const auto absolute = [](char c) { return c == 'K' || c == 'R'; };
      if (relative(a) && absolute(b) && krLetter != 0 && !convertTemp) {
        cfLetter = held;
      } else if (a != b && a != ' ' && b != ' ') {
        SetPlaceholder(1, l.units);
        SetPlaceholder(2, r.units);
        Report(kMsgUnitScales, help);
      }
    }
    if (op == tok::Equal && ErrorState <= 0 && cfLetter != 0 && krLetter != 0 && !convertTemp) {
      SetPlaceholder(1, std::string(1, cfLetter));
      SetPlaceholder(2, std::string(1, krLetter));
      Report(kMsgUnitScales, help);
    }
  }

  // ---- Operands ----
  void PushVariable(int v) {
    const int place = ++variablesMet;
    BlockRec& b = CurrentBlock();
    UnitEntry e;
    if (v < 1 || v > b.NVars()) {
      stop = true;
      return;
    }
    const VariableRec& var = b.Var(v);
    e.text = var.Name;
    e.varValue = true;
    if (var.isStringVar) {
      reusable = false;
      int idx = static_cast<int>(std::lround(var.Value));
      e.value = var.Value;
      e.units = (idx >= 1 && idx <= StringTableCount()) ? StringByIndex(idx) : std::string();
      if (n == 0) stop = true;  // the equation's first operand is a string
    } else if (var.DisplayF.Style == DecStyle::TimeForm) {
      e.units = "hr";
      e.value = var.Value;
    } else {
      e.units = ResolveUnitString(var.Units, 0, false);
      if (e.units == "-") e.units = "dim";
      e.units = TrimBlanks(e.units);
      e.value = var.InUse == -1 ? var.Value : var.Guess;
    }
    ParseEntry(e);
    if (ErrorState > 0) {
      if (var.isStringVar) {
        ClearError();
        StoredMessageText.clear();
        e.units.clear();
        e.factor = 1;
        e.dims = UnitDims{};
      } else {
        ReportParseError(" appearing in variable " + CutToChars(var.Name, 53));
        return;
      }
    }
    if (!var.isStringVar) TemperatureLetterScan(e);
    const bool noUnits = !var.isStringVar && e.units.empty();
    if (Push(std::move(e), true)) {
      g_operandOf[static_cast<std::size_t>(n)] = place;
      g_holdsNoUnits[static_cast<std::size_t>(n)] = noUnits;
      g_holdsUnitsNotOffered[static_cast<std::size_t>(n)] = noUnits && g_unitsNotOffered.contains({&b, v});
    }
  }

  // A unit text that does not parse: its message, with %%1 extended.
  void ReportParseError(const std::string& where, bool namesTerm = true) {
    plain = false;
    if (namesTerm) named = true;
    int id = ErrorState;
    MessageHelpContext = kUnitsHelpContext;
    SetPlaceholder(1, Placeholder[1] + where);
    // "... Please check the equation %%2": the equation, not whatever an
    // earlier message left there.
    if (id == kMsgUnitsFileNumber && eqn != nullptr) {
      std::string_view text = eqn->PEqn;
      if (!text.empty() && text[0] == '~') text.remove_prefix(1);
      SetPlaceholder(2, std::string(text));
    }
    StoredMessageText = LoadMessage(id);
    stop = true;
  }

  void PushRoutineVariable(int i) {
    reusable = false;
    UnitEntry e;
    bool notOffered = false;
    if (i < 0) {
      BlockRec& m = MainBlock();
      int v = -i;
      if (v >= 1 && v <= m.NVars()) {
        e.units = m.Var(v).Units;
        e.text = m.Var(v).Name;
      } else {
        e.text = "?";
      }
    } else {
      UnitCheckParam p;
      if (!g_services->RoutineParameter(routine, i, p)) {
        stop = true;
        return;
      }
      e.text = p.Name;
      if (p.IsStringVar) {
        e.value = p.Value;
        int idx = static_cast<int>(std::lround(p.Value));
        e.units = (p.Value >= 1 && idx <= StringTableCount()) ? StringByIndex(idx) : std::string();
      } else if (p.TimeStyle) {
        e.value = p.Value;
        e.units = "hr";
      } else {
        e.units = TrimBlanks(p.Units) == "-" ? "dim" : ResolveUnitString(p.Units, routine, false);
        notOffered = TrimBlanks(e.units).empty() && g_parameterUnitsNotOffered.contains({routine, UpperName(p.Name)});
      }
      ParseEntry(e);
      if (ErrorState > 0) {
        if (p.IsStringVar) {
          ClearError();
          StoredMessageText.clear();
          e.units.clear();
          e.factor = 1;
          e.dims = UnitDims{};
        } else {
          ReportParseError(" appearing in variable " + CutToChars(p.Name, 53));
          return;
        }
      }
      if (Push(std::move(e), false)) g_holdsUnitsNotOffered[static_cast<std::size_t>(n)] = notOffered;
      return;
    }
    ParseEntry(e);
    if (ErrorState > 0) {
      ReportParseError(" appearing in variable " + CutToChars(e.text, 53));
      return;
    }
    Push(std::move(e), false);
  }

  void PushConstant() {
    UnitEntry e;
    e.constant = true;
    if (ci < eqn->NCons()) e.value = eqn->ConArray[static_cast<std::size_t>(ci)];
    int unitsIndex = ci < static_cast<int>(eqn->ConUnitsArray.size())
                         ? eqn->ConUnitsArray[static_cast<std::size_t>(ci)]
                         : 0;
    ++ci;
    if (unitsIndex >= 1) {
      e.units = StringByIndex(unitsIndex);
      if (TrimBlanks(e.units) == "-") e.units.clear();
    }
    ParseEntry(e);
    if (ErrorState > 0) {
      ReportParseError(" appearing in a constant", false);
      return;
    }
    e.text = Num4(e.value);
    TemperatureLetterScan(e);
    Push(std::move(e), false);
  }

  void PushPlain(double value, const std::string& text) {
    UnitEntry e;
    e.value = value;
    e.constant = true;
    e.text = text;
    Push(std::move(e), false);
  }

  void Operand(int32_t t) {
    if (n >= 0 && n < kUnitStackSize) {
      g_operandOf[static_cast<std::size_t>(n + 1)] = 0;
      g_holdsNoUnits[static_cast<std::size_t>(n + 1)] = false;
      g_holdsUnitsNotOffered[static_cast<std::size_t>(n + 1)] = false;
    }
    const auto& pol = eqn->PolArray;
    auto word = [&]() -> int32_t { return ip < pol.size() ? pol[ip++] : 0; };
    switch (t) {
      case tok::Const: PushConstant(); break;
      case tok::Var: PushVariable(word()); break;
      case tok::RoutineVar: PushRoutineVariable(word()); break;
      case tok::Jump: stop = true; break;
      case tok::StrConst: {
        double v = si < eqn->NStrs() ? eqn->StrArray[static_cast<std::size_t>(si)] : 0;
        ++si;
        PushPlain(v, "");
        break;
      }
      case tok::TableRunNo: PushPlain(1, "TableRun#"); break;
      case tok::TableName: PushPlain(1, "TableName$"); break;
      case tok::LoopNo: PushPlain(1, "Loop#"); break;
      case tok::PixelsPerInch: PushPlain(96, "PixelsPerInch#"); break;
      case tok::NamedConst: {
        reusable = false;
        int i = word();
        UnitEntry e;
        e.constant = true;
        std::string name;
        if (!g_services->NamedConstant(i, e.value, e.units, name)) {
          e.units.clear();
        }
        if (TrimBlanks(e.units) == "-") e.units.clear();
        e.text = name;
        ParseEntry(e);
        if (ErrorState > 0) {
          ReportParseError(" appearing in constant " + name);
          return;
        }
        Push(std::move(e), true);
        break;
      }
      case tok::ImagUnit: {
        if (n >= kUnitStackSize) break;
        UnitEntry e;
        e.text = FormatInfo().Usingj ? "j" : "i";  // as the document writes it
        TouchUnitStack(++n) = std::move(e);
        break;
      }
      case tok::ImagVar: word(); break;
      case tok::EndOfCode: ip = pol.size(); break;
      default: break;
    }
  }

  // The texts of the terms are built in place, each at most 255 characters
  // (cutting the whole equals cutting each part first).
  static void AppendSumText(std::string& out, const std::string& t) {
    const bool sum = t.find_first_of("-+") != std::string::npos;
    if (sum) out += '(';
    out += t;
    if (sum) out += ')';
  }
  // A product or quotient: the left factor a sum in parentheses, a negated
  // term as it stands (-a/b is (-a)/b); the right factor a sum in parentheses.
  static std::string ProductText(const std::string& a, char op, const std::string& b) {
    std::string out;
    out.reserve(a.size() + b.size() + 5);
    if (a.size() > 1 && a[0] == '-' && a.find_first_of("-+", 1) == std::string::npos) out += a;
    else AppendSumText(out, a);
    out += op;
    // A divisor that is itself a product or quotient keeps its parentheses:
    // V/(x*y) is not V/x*y.
    if (op == '/' && b.find_first_of("-+") == std::string::npos && TopLevelProduct(b)) {
      out += '(';
      out += b;
      out += ')';
    } else {
      AppendSumText(out, b);
    }
    return Cut(std::move(out));
  }
  // Whether a "*" or "/" stands outside every parenthesis of t.
  static bool TopLevelProduct(const std::string& t) {
    int depth = 0;
    for (char c : t) {
      if (c == '(' || c == '[') ++depth;
      else if (c == ')' || c == ']') --depth;
      else if (depth == 0 && (c == '*' || c == '/')) return true;
    }
    return false;
  }
  // Units that are the scale C or F itself ("C", "°F", any case).
  static bool IsCelsiusOrFahrenheit(std::string_view u) {
    if (CharCount(u) > 1 && u.starts_with("\xC2\xB0")) u.remove_prefix(2);
    return u.size() == 1 && (UpperAscii(u[0]) == 'C' || UpperAscii(u[0]) == 'F');
  }

  // ---- Arithmetic ----
  void Arithmetic(int32_t t) {
    if (t == tok::Negate) {
      if (n >= 1) {
        E(n).value = -E(n).value;
        std::string negated = "-";
        AppendSumText(negated, E(n).text);
        E(n).text = Cut(std::move(negated));
      }
      return;
    }
    if (t == tok::Power) {
      UnitEntry& ex = E(n);
      double x = ex.value;
      if (ex.varValue) reusable = false;
      if (n >= 1 && !ex.units.empty() && UpperCase(ex.units) != "DIM") {
        double sum = 0;
        for (double d : ex.dims) sum += std::fabs(d);
        if (sum > 0) {
          SetPlaceholder(1, ex.units);
          Report(kMsgUnitExponent, help);
          stop = true;
          return;
        }
      }
      if (--n < 1) {
        SetError(kMsgSyntaxMissingOperator);
        return;
      }
      UnitEntry& b = E(n);
      if (x == 0) {
        b.units.clear();
        b.value = 1;
        b.factor = 1;
        b.dims = UnitDims{};
        return;
      }
      std::string xs = Num4(x);
      // The units keep the exponent's exact value (1/3, not 0.3333).
      b.units = b.units.empty() ? "dim" : Cut(ParenthesizePowerBase(b.units) + "^" + UnitExponentText(x));
      b.value = Power(b.value, x);
      b.factor = Power(b.factor, x);
      for (double& d : b.dims) d *= x;
      b.text = Cut(Parenthesize(b.text) + "^" + xs);
      return;
    }
    if (n < 2 && t != tok::Equal && t != tok::Plus && t != tok::Minus) {
      SetError(kMsgSyntaxMissingOperator);
      return;
    }
    --n;
    if (t == tok::Plus || t == tok::Minus || t == tok::Equal) {
      if (n < 1) {
        SetError(kMsgStackError);
        return;
      }
      UnitEntry& l = E(n);
      UnitEntry& r = E(n + 1);
      if (t == tok::Plus) {
        l.value += r.value;
      } else {
        l.value -= r.value;
      }
      if (t == tok::Minus) {
        if (IsCelsiusOrFahrenheit(l.units)) cfDifference = true;
      }
      CompareTermUnits(t);
      if (ErrorState > 0) return;
      if (t == tok::Plus) TakeTemperatureScale(l, r);
      if (l.noUnitsVariable.empty()) l.noUnitsVariable = r.noUnitsVariable;
      if (t == tok::Equal) {
        l.text = Cut(ParenthesizeUnitText(l.text + "=" + r.text));
      } else {
        l.text += t == tok::Plus ? '+' : '-';
        l.text += r.text;
        if (l.text.size() > 255) l.text.resize(255);
      }
      return;
    }
    UnitEntry& a = E(n);
    UnitEntry& b = E(n + 1);
    a.constant = a.constant && b.constant;
    if (a.noUnitsVariable.empty()) a.noUnitsVariable = b.noUnitsVariable;
    if (t == tok::Times) {
      // The units of both factors as they were before the product.
      const std::string& sa = a.units;
      const std::string& sb = b.units;
      if (sa.empty()) {
        a.units = sb.empty() ? std::string() : ParenthesizeUnitText(sb);
      } else if (sb.empty()) {
        a.units = ParenthesizeUnitText(sa);
      } else {
        a.units = Cut(ParenthesizeUnitText(sa) + "*" + ParenthesizeUnitText(sb));
      }
      a.factor *= b.factor;
      a.value *= b.value;
      for (int k = 0; k < kUnitDims; ++k) a.dims[k] += b.dims[k];
      a.text = ProductText(a.text, '*', b.text);
      return;
    }
    if (t == tok::Divide) {
      if (IsCelsiusOrFahrenheit(a.units) && IsCelsiusOrFahrenheit(b.units) && !cfDifference) {
        SetPlaceholder(1, a.units);
        ReportId(kMsgUnitTemperatureRatio);
        return;
      }
      if (b.factor != 0) a.factor /= b.factor;
      if (b.value != 0) a.value /= b.value;
      const std::string& sa = a.units;
      const std::string& sb = b.units;
      if (!sa.empty() && !sb.empty()) {
        a.units = Cut("(" + sa + ")/(" + sb + ")");
      } else if (!sb.empty()) {
        a.units = Cut("1/" + ParenthesizeUnitText(sb));
      } else {
        a.units = sa.empty() ? std::string() : ParenthesizeUnitText(sa);
      }
      for (int k = 0; k < kUnitDims; ++k) a.dims[k] -= b.dims[k];
      a.text = ProductText(a.text, '/', b.text);
    }
  }

  void IfTest() {
    if (routine < 1) return;
    if (n < 3) {
      MessageHelpContext = 150;
      SetError(kMsgBadBooleanOperator);
      stop = true;
      return;
    }
    --n;
    UnitEntry& l = E(n);
    UnitEntry& r = E(n + 1);
    l.value += r.value;
    bool rightConstant = r.constant;
    l.constant = l.constant && r.constant;
    if (!rightConstant) CompareTermUnits(tok::IfTest);
    if (ErrorState > 0) return;
    l.text = Cut(l.text + "+" + r.text);
    --n;  // the kind selector's entry is the result
  }

  // ---- Built-in functions ----
  void MakeDimensionless(UnitEntry& e, bool constant) {
    e.value = 1;
    e.factor = 1;
    e.units.clear();
    e.dims = UnitDims{};
    e.constant = constant;
  }

  void ReportArgumentUnits(const std::string& fn, const std::string& expected,
                           const std::string& actual, const std::string& ordinal) {
    SetPlaceholder(1, fn);
    SetPlaceholder(2, UnitTextOrDim(expected));
    SetPlaceholder(3, UnitTextOrDim(actual));
    SetPlaceholder(4, ordinal);
    StoredMessageText = LoadMessage(kMsgUnitArgument);
    // Without an ordinal ("The argument of ..."), no double blank.
    if (ordinal.empty()) ReplaceAll(StoredMessageText, "The  argument", "The argument");
  }
  void ArgumentError(const std::string& fn, const std::string& expected, const UnitEntry& arg,
                     const std::string& ordinal, int helpContext) {
    ReportArgumentUnits(fn, expected, arg.units, ordinal);
    MessageHelpContext = helpContext;
    SetError(kMsgStoredText);
  }
  void FactorError(const std::string& fn, const UnitEntry& arg, const std::string& factorText,
                   int helpContext) {
    named = true;
    SetPlaceholder(1, fn);
    SetPlaceholder(2, arg.text);
    SetPlaceholder(3, factorText);
    Report(kMsgUnitFunctionFactor, helpContext);
  }
  static bool FactorIsOne(double f) { return std::fabs(f - 1) <= kArgumentFactorTolerance; }
  std::string ScratchFormat(double f) { return Num4(f); }

  std::string StringOperand(double v) {
    long long k = std::llround(v);
    if (k > kStringOperandOffset) k -= kStringOperandOffset;
    return StringByIndex(static_cast<int>(k));
  }

  void Function(int32_t t) {
    switch (t) {
      case tok::BesselFamily: {
        if (n < 2) { SetError(kMsgSyntaxMissingOperator); return; }
        static const char* names[] = {"IO", "I2", "J0", "J1", "K0", "K1", "Y0", "Y1"};
        UnitEntry& arg = E(n);
        UnitEntry& sel = E(n - 1);
        int s = static_cast<int>(std::lround(sel.value));
        std::string fn = (s >= 1 && s <= 8) ? names[s - 1] : "Bessel";
        if (!IsDimensionless(arg.dims)) {
          ArgumentError(fn, "dim", arg, "", kUnitsHelpContext);
          return;
        }
        if (!FactorIsOne(arg.factor)) {
          FactorError(fn, arg, ScratchFormat(arg.factor), kUnitsHelpContext);
          return;
        }
        std::string text = fn + "(" + arg.text + ")";
        --n;
        MakeDimensionless(sel, false);
        sel.text = Cut(text);
        return;
      }
      case tok::Convert: {
        if (n < 3) { SetError(kMsgSyntaxMissingOperator); return; }
        std::string from = StringOperand(E(n - 1).value);
        std::string to = StringOperand(E(n).value);
        n -= 2;
        UnitEntry& res = E(n);
        res.units = Cut(ParenthesizeUnitText(to) + "/" + ParenthesizeUnitText(from));
        double f = 1;
        std::string ftext = "1";
        ConversionFactor(from, to, f, ftext);
        if (ErrorState <= 0) {
          std::string uf = UpperCase(TrimBlanks(from)), ut = UpperCase(TrimBlanks(to));
          auto scale = [](const std::string& s) {
            return s.size() == 1 && std::string_view("FCRK").find(s[0]) != std::string_view::npos;
          };
          if (scale(uf) && scale(ut)) {
            bool cleared = uf == ut || (uf != "F" && uf != "C" && ut != "F" && ut != "C");
            if (!cleared && n >= 3) {
              std::string below = UpperCase(E(n - 1).units);
              cleared = below.find("-F") != std::string::npos || below.find("-C") != std::string::npos;
            }
            // The prepared message says what is wrong and what to use:
            // it is the verdict, not a failure of the conversion.
            if (!cleared) {
              ReportId(kMsgUnitConvertTemp);
              return;
            }
          }
        }
        if (ErrorState > 0) {
          ClearError();
          named = true;
          SetPlaceholder(1, ftext);
          SetError(kMsgEvaluationFailed);
          return;
        }
        res.text = ftext;
        if (f != 0) {
          res.factor /= f;
          res.value /= f;
        }
        TakeAngleOfConversion(res, from, to);
        res.constant = false;
        return;
      }
      case tok::ComplexPart: {
        if (n < 2) { SetError(kMsgSyntaxMissingOperator); return; }
        UnitEntry arg = E(n);
        --n;
        UnitEntry& sel = E(n);
        int s = static_cast<int>(std::lround(sel.value));
        sel = arg;
        if (s >= 4 && s <= 6) {
          // The angle of a complex number, whatever the number's units:
          // AngleDeg in degrees, AngleRad in radians, Angle in the angle
          // unit of the unit system (its value is in that unit).
          const bool degrees = s == 5 || (s == 4 && UnitInfo().Trig == TrigType::Degrees);
          sel.units = degrees ? "deg" : "rad";
          sel.dims = UnitDims{};
          sel.dims[kDimA] = 1;
          sel.factor = degrees ? kExactDegreesToRadians : 1.0;
          sel.value = 1.0;
          sel.constant = false;
          sel.noUnitsVariable.clear();
          static const char* const names[] = {"Angle", "AngleDeg", "AngleRad"};
          sel.text = Cut(names[s - 4] + Parenthesize(arg.text));
        }
        return;
      }
      case tok::PolarToRect: {
        // [1, magnitude, angle]: the value has the magnitude's units.
        if (n < 3) { SetError(kMsgSyntaxMissingOperator); return; }
        UnitEntry r = E(n - 1);
        r.text = Cut(r.text + "<" + E(n).text);
        n -= 2;
        E(n) = std::move(r);
        return;
      }
      case tok::Reserved206: case tok::Reserved207:
        return;
      case tok::IfFunc: case tok::IfTexts: {
        if (n < 5) { SetError(kMsgSyntaxMissingOperator); return; }
        double a = E(n - 4).value, b = E(n - 3).value;
        const double at = t == tok::IfTexts ? IfTextsFunction(a, b, 0, 1, 2) : (a < b ? 0 : (a == b ? 1 : 2));
        UnitEntry pick = at == 0 ? E(n - 2) : (at == 1 ? E(n - 1) : E(n));
        n -= 4;
        E(n) = pick;
        return;
      }
      case tok::Exp: case tok::Log10: case tok::Ln: {
        if (n < 1) { SetError(kMsgSyntaxMissingOperator); return; }
        const char* fn = t == tok::Exp ? "Exp" : t == tok::Log10 ? "Log10" : "Ln";
        UnitEntry& arg = E(n);
        for (int k = 0; k < kUnitDims; ++k) {
          if (arg.dims[k] == 0) continue;
          // An angle in radians passes.
          if (k == kDimA && FactorIsOne(arg.factor)) continue;
          ArgumentError(fn, "dim", arg, "", help);
          return;
        }
        if (!FactorIsOne(arg.factor)) {
          FactorError(fn, arg, Num4(arg.factor), help);
          return;
        }
        arg.value = 1;
        arg.factor = 1;
        arg.units.clear();
        arg.text = Cut(std::string(fn) + "(" + arg.text + ")");
        arg.constant = false;
        return;
      }
      case tok::Sin: case tok::Cos: case tok::Tan: {
        if (n < 1) { SetError(kMsgSyntaxMissingOperator); return; }
        const char* fn = t == tok::Sin ? "sin" : t == tok::Cos ? "cos" : "tan";
        bool radians = UnitInfo().Trig != TrigType::Degrees;
        std::string expected = radians ? "rad" : "deg";
        UnitDims d0;
        double f0 = ParseUnitExpression(expected, d0);
        if (ErrorState > 0) return;
        UnitEntry& arg = E(n);
        if (!arg.constant && !SameDimensionsExceptAngle(arg.dims, d0)) {
          ArgumentError(fn, expected, arg, "", 259);
          return;
        }
        double r = f0 != 0 ? arg.factor / f0 : 1;
        if ((!arg.constant && r < 0.99) || r > 1.01) {
          ArgumentError(fn, expected, arg, "", kUnitsHelpContext);
          return;
        }
        MakeDimensionless(arg, false);
        arg.text = Cut(std::string(fn) + Parenthesize(arg.text));
        return;
      }
      case tok::Sqrt: {
        if (n < 1) { SetError(kMsgSyntaxMissingOperator); return; }
        UnitEntry& a = E(n);
        std::string u = UpperCase(a.units);
        if (!a.units.empty() && u != "DIM" && u != "1/DIM") a.units = Cut(Parenthesize(a.units) + "^0.5");
        a.value = std::sqrt(std::fabs(a.value));
        a.factor = std::sqrt(std::fabs(a.factor));
        for (double& d : a.dims) d /= 2;
        return;
      }
      case tok::Abs:
        if (n >= 1) E(n).value = std::fabs(E(n).value);
        return;
      case tok::NArgFunc: NArg(); return;
      case tok::ArcSin: case tok::ArcCos: case tok::ArcTan: {
        if (n < 1) { SetError(kMsgSyntaxMissingOperator); return; }
        const char* fn = t == tok::ArcSin ? "arcsin" : t == tok::ArcCos ? "arccos" : "arctan";
        UnitEntry& arg = E(n);
        if (!IsDimensionless(arg.dims)) {
          ArgumentError(fn, "dim", arg, "", kUnitsHelpContext);
          return;
        }
        if (!FactorIsOne(arg.factor)) {
          FactorError(fn, arg, ScratchFormat(arg.factor), kUnitsHelpContext);
          return;
        }
        arg.value = 1;
        arg.factor = 1;
        arg.text = Cut(std::string(fn) + "(" + arg.text + ")");
        arg.constant = false;
        if (UnitInfo().Trig != TrigType::Degrees) {
          arg.units = "rad";
        } else {
          arg.units = "deg";
          arg.dims[kDimA] = 1;
          arg.factor = kExactDegreesToRadians;
        }
        return;
      }
      case tok::Sinh: case tok::Cosh: case tok::Tanh: {
        if (n < 1) { SetError(kMsgSyntaxMissingOperator); return; }
        const char* fn = t == tok::Sinh ? "sinh" : t == tok::Cosh ? "cosh" : "tanh";
        UnitEntry& arg = E(n);
        if (!IsDimensionless(arg.dims)) {
          ArgumentError(fn, "dim", arg, "", 259);
          return;
        }
        if (!FactorIsOne(arg.factor)) {
          FactorError(fn, arg, ScratchFormat(arg.factor), 259);
          return;
        }
        std::string text = std::string(fn) + "(" + arg.text + ")";
        MakeDimensionless(arg, false);
        arg.text = Cut(text);
        return;
      }
      case tok::OneArg: {
        if (n < 2) { SetError(kMsgSyntaxMissingOperator); return; }
        UnitEntry arg = E(n);
        --n;
        UnitEntry& sel = E(n);
        int s = static_cast<int>(std::lround(sel.value));
        if (s == 1 || s == 2 || s == 16) {
          sel.units = arg.units;
          sel.value = arg.value;
          sel.factor = arg.factor;
          sel.dims = arg.dims;
        } else if (s == 3 || s == 4 || s == 5 || s == 8 || s == 9) {
          static const char* names[] = {"", "", "", "ArcCosh", "ArcSinh", "ArcTanh", "", "", "Erf", "Erfc"};
          if (!SameDimensionsExceptAngle(arg.dims, UnitDims{})) {
            ArgumentError(names[s], "dim", arg, "", 259);
            return;
          }
          sel.units.clear();
        } else if (s == 6 || (s >= 10 && s <= 14) || (s >= 20 && s <= 25) || (s >= 27 && s <= 35)) {
          MakeDimensionless(sel, true);
          sel.text.clear();
        } else if (s == 15) {
          if (HasAnyDimension(arg.dims)) {
            ArgumentError("GAMMA_", "dim", arg, "", help);
            return;
          }
        }
        return;
      }
      case tok::UnitSystem:
        if (n >= 1) {
          MakeDimensionless(E(n), true);
          E(n).text.clear();
        }
        return;
      case tok::TwoArg: TwoArg(); return;
      case tok::ThreeArg: ThreeArg(); return;
      case tok::Integral: IntegralRule(); return;
      default: return;
    }
  }

  void NArg() {
    if (n < 2) { SetError(kMsgSyntaxMissingOperator); return; }
    int c = static_cast<int>(std::lround(E(n).value));
    if (c < 1 || n - c - 1 < 1) { SetError(kMsgSyntaxMissingOperator); return; }
    int kindAt = n - c - 1;
    int kind = static_cast<int>(std::lround(E(kindAt).value));
    // PRINT, and the range forms inside routines (41..45), whose operands are
    // a name pattern and two bounds rather than the values: nothing to check.
    if (kind == 9 || kind > 40) {
      stop = true;
      return;
    }
    const UnitEntry ref = E(n - 1);
    double sum = 0, mn = 0, mx = 0;
    for (int k = n - 1; k >= kindAt + 1; --k) {
      const UnitEntry& a = E(k);
      if (k < n - 1 && !a.constant && !SameDimensionsExceptAngle(a.dims, ref.dims)) {
        named = true;
        SetPlaceholder(1, a.text + " [" + a.units + "]");
        SetPlaceholder(2, ref.text + " [" + ref.units + "]");
        ReportId(kMsgUnitDimensions);
        stop = true;
        return;
      }
      if (k == n - 1) {
        mn = mx = a.value;
      } else {
        mn = std::min(mn, a.value);
        mx = std::max(mx, a.value);
      }
      sum += a.value;
    }
    n = kindAt;
    UnitEntry& r = E(n);
    r.units = ref.units;
    r.factor = ref.factor;
    r.dims = ref.dims;
    r.constant = false;
    switch (kind) {
      case 1: r.value = mn; r.text = "Min( )"; break;
      case 2: r.value = mx; r.text = "Max( )"; break;
      case 3: r.value = sum / c; r.text = "Average( )"; break;
      default: r.value = sum; r.text = "Sum( )"; break;
    }
  }

  void TwoArg() {
    if (n < 3) { SetError(kMsgSyntaxMissingOperator); return; }
    UnitEntry a = E(n - 1), b = E(n);
    n -= 2;
    UnitEntry& sel = E(n);
    int s = static_cast<int>(std::lround(sel.value));
    switch (s) {
      case 1: case 2: case 6: case 7: case 8:
        MakeDimensionless(sel, true);
        sel.text.clear();
        return;
      case 3: {
        int v = static_cast<int>(std::lround(b.value));
        BlockRec& m = MainBlock();
        if (v < 1 || v > m.NVars() || !IsIntegralTableColumn(v)) {
          stop = true;
          return;
        }
        const VariableRec& var = m.Var(v);
        sel.text = var.Name;
        sel.units = TrimBlanks(ResolveUnitString(var.Units, 0, false));
        if (sel.units == "-" || sel.units.empty()) sel.units = "dim";
        sel.value = var.InUse == -1 ? var.Value : var.Guess;
        ParseEntry(sel);
        if (ErrorState > 0) ReportParseError(" appearing in variable " + var.Name);
        return;
      }
      case 4:
        sel.text = Cut("MOD(" + a.text + "," + b.text + ")");
        sel.units = a.units;
        sel.factor = a.factor;
        sel.dims = a.dims;
        sel.value = b.value == 0 ? 0 : a.value - std::trunc(a.value / b.value) * b.value;
        sel.constant = false;
        return;
      case 5:
        sel.text = Cut("UNCERTAINTYOF(" + a.text + ")");
        sel.units = a.units;
        sel.factor = a.factor;
        sel.dims = a.dims;
        sel.value = 0;
        sel.constant = false;
        return;
      case 11: case 12: case 13: case 14: {
        static const char* names[] = {"BesselJ", "BesselY", "BesselI", "BesselK"};
        const char* fn = names[s - 11];
        if (HasAnyDimension(a.dims)) {
          ArgumentError(fn, "dim", a, "first", kUnitsHelpContext);
          return;
        }
        if (HasAnyDimension(b.dims)) {
          ArgumentError(fn, "dim", b, "second", kUnitsHelpContext);
          return;
        }
        sel.factor = 1;
        sel.value = 1;
        sel.units.clear();
        sel.dims = UnitDims{};
        return;
      }
      default: return;
    }
  }

  void ThreeArg() {
    if (n < 4) { SetError(kMsgSyntaxMissingOperator); return; }
    UnitEntry from = E(n - 2), to = E(n - 1), temp = E(n);
    n -= 3;
    UnitEntry& r = E(n);
    int s = static_cast<int>(std::lround(r.value));
    if (s == 1 || s == 3 || s == 4 || s == 5) {
      MakeDimensionless(r, false);
      r.text = s == 3 ? "Random" : s == 4 ? "RGB" : s == 5 ? "RandG" : "";
      return;
    }
    if (s != 2) return;
    r.value = 1;
    r.factor = 1;
    r.text.clear();
    if (from.value > kStringOperandOffset) {
      from.units = StringOperand(from.value);
      from.constant = false;
    }
    if (to.value > kStringOperandOffset) {
      r.units = StringOperand(to.value);
      r.constant = false;
      r.text = "ConvertTemp";
      convertTemp = true;
    } else {
      named = true;  // the units are named by the operand's text
      std::string u = UpperCase(TrimBlanks(ResolveUnitString(to.text, routine, false)));
      r.units = (u == "C" || u == "K" || u == "F" || u == "R") ? u : std::string();
    }
    ParseEntry(r);
    if (ErrorState > 0) {
      ReportParseError("", false);
      return;
    }
    auto clean = [](std::string u) {
      std::size_t b = u.find_first_not_of(' ');
      u = b == std::string::npos ? std::string() : u.substr(b);
      return UpperCase(WithoutDegreeSign(u));
    };
    if (clean(from.units) != clean(temp.units)) {
      SetPlaceholder(1, "ConvertTemp");
      SetPlaceholder(2, "temperature");
      SetPlaceholder(3, from.units);
      SetPlaceholder(4, temp.units);
      Report(kMsgUnitInputUnits, help);
    }
  }

  void IntegralRule() {
    named = true;  // the integration variable's name enters the result's text
    auto isId = [](double v) { return v >= 88881 && v <= 88889; };
    int id = 0;
    if (n >= 1 && isId(E(n).value)) {
      id = static_cast<int>(std::lround(E(n).value));
    } else if (n >= 4 && isId(E(n - 3).value)) {
      id = static_cast<int>(std::lround(E(n - 3).value));
    }
    int pops = id ? IntegralOperandCount(*eqn, id) : 0;
    if (pops <= 0) {
      SetError(kMsgIntegralsNested);
      stop = true;
      return;
    }
    if (n - pops < 1) {
      SetError(kMsgSyntaxMissingOperator);
      return;
    }
    int res = n - pops;
    const UnitEntry integrand = E(res + 1);
    int v = static_cast<int>(std::lround(E(res + 2).value));
    // The integration variable is one of the set being checked: Main's, or
    // a subprogram's or module's own.
    BlockRec& m = CurrentBlock();
    if (v < 1 || v > m.NVars()) {
      stop = true;
      return;
    }
    const VariableRec& var = m.Var(v);
    std::string vu = var.DisplayF.Style == DecStyle::TimeForm ? "hr" : ResolveUnitString(var.Units, 0, false);
    std::string missing;
    if (TrimBlanks(vu).empty()) {
      // A variable that has no units yet is measured in those of its limits
      // (0 to t_end with t_end in s: seconds); with none there either, the
      // integral's units lack the variable's, and a mismatch says so.
      if (pops >= 6) {
        for (int k : {res + 5, res + 4})
          if (!E(k).units.empty() && E(k).units != "-") vu = E(k).units;
      }
      if (TrimBlanks(vu).empty()) {
        missing = var.Name;
      } else if (FormatInfo().DoAutoSetUnits) {
        // The variable is labelled with them, as units set from an equation.
        const SavedErrorState saved;
        const std::string canon = SimplifiedUnitText(CanonicalUnitText(vu));
        const bool parsed = ErrorState <= 0;
        saved.Restore();
        if (parsed && !canon.empty() && canon != "-") {
          if (g_checkGivesNothing) {
            g_checkWouldChange = true;
          } else {
            VariableRec& labelled = m.Var(v);
            labelled.Units = Cut(canon, kMaxNameLength);
            labelled.AutoSetUnits = true;
            g_checkChangedState = true;
          }
        }
      }
    }
    UnitEntry ve;
    ve.units = vu;
    ParseEntry(ve);
    if (ErrorState > 0) {
      ReportParseError(" appearing in variable " + var.Name);
      return;
    }
    n = res + 1;  // the result takes the integrand's slot
    UnitEntry& r = E(n);
    if (integrand.units.empty()) {
      r.units = ParenthesizeUnitText(vu);
    } else if (vu.empty()) {
      r.units = ParenthesizeUnitText(integrand.units);
    } else {
      r.units = Cut(ParenthesizeUnitText(integrand.units) + "*" + ParenthesizeUnitText(vu));
    }
    r.factor = ve.factor * integrand.factor;
    r.value = (var.InUse == -1 ? var.Value : var.Guess) * integrand.value;
    for (int k = 0; k < kUnitDims; ++k) r.dims[k] = ve.dims[k] + integrand.dims[k];
    r.text = Cut("Integral" + Parenthesize(ParenthesizeSum(integrand.text) + "," + ParenthesizeSum(var.Name)));
    r.constant = false;
    r.noUnitsVariable = missing.empty() ? integrand.noUnitsVariable : missing;
  }

  // ---- Property functions ----
  static const char* PropertyName(int token, int selector) {
    switch (token) {
      case tok::PropTemperature: return "Temperature";
      case tok::PropPressure: return "Pressure";
      case tok::PropEnthalpy: return "Enthalpy";
      case tok::PropIntEnergy: return "IntEnergy";
      case tok::PropEntropy: return "Entropy";
      case tok::PropVolume: return selector == 2 ? "Density" : "Volume";
      case tok::PropQuality: return "Quality";
      case tok::PropMisc: {
        static const char* n[] = {"SpecHeat", "Viscosity", "Conductivity", "Prandtl", "SoundSpeed",
                                  "SurfaceTension", "VolExpCoef", "SpecHeat", "Cv", "Fugacity",
                                  "Phase$", "CompressibilityFactor", "IsentropicExponent"};
        return selector >= 1 && selector <= 13 ? n[selector - 1] : "Property";
      }
      case tok::PropConstant: {
        static const char* n[] = {"MolarMass", "T_Crit", "P_Crit", "V_Crit", "isIdeal", "acentricfactor",
                                  "T_triple", "dipole", "enthalpy_fusion", "ek_LJ", "sigma_LJ",
                                  "FluidType$"};
        return selector >= 1 && selector <= 12 ? n[selector - 1] : "Property";
      }
      case tok::PropSat: return selector == 2 ? "P_sat" : "T_sat";
      case tok::PropWetBulb: return "WetBulb";
      case tok::PropDewPoint: return "DewPt";
      case tok::PropHumRat: return "HumRat";
      case tok::PropRelHum: return "RelHum";
      case tok::PropSolid: {
        static const char* n[] = {"FreezingPt", "ElectricalResistivity", "LinearExpCoef", "TotalThermalExp",
                                  "YoungsModulus", "PoissonsRatio", "UltimateStress", "YieldStress",
                                  "Emissivity", "Enthalpy_vaporization", "MolarMass_soln"};
        return selector >= 1 && selector <= 11 ? n[selector - 1] : "Property";
      }
      default: return "Property";
    }
  }

  static bool HasSelector(int token) {
    return token == tok::PropVolume || token == tok::PropMisc || token == tok::PropConstant ||
           token == tok::PropSat || token == tok::PropSolid;
  }

  static std::string KindName(int kind) {
    switch (kind) {
      case 1: return "temperature";
      case 2: return "pressure";
      case 3: return "enthalpy";
      case 4: return "internal energy";
      case 5: return "entropy";
      case 6: return "specific volume";
      case 7: return "quality";
      case 11: return "wet bulb temperature";
      case 12: return "dew point temperature";
      case 13: return "humidity ratio";
      case 14: return "relative humidity";
      case 102: return "concentration";
      default: return "an input";
    }
  }

  // Units of a property result; constant set for the results without units
  // that count as numbers.
  void PropertyResultUnits(int token, int s, std::string& u, bool& constant, bool& tempResult) {
    const UnitInfoRec& ui = UnitInfo();
    bool eng = ui.Units == UnitType::Eng;
    bool molar = ui.Specific == SpecificType::Molar;
    bool joule = ui.EUnits == EnergyType::Joule;
    constant = false;
    tempResult = false;
    switch (token) {
      case tok::PropTemperature: u = PropertyUnitsText(Qty::Temperature); tempResult = true; return;
      case tok::PropPressure: u = PropertyUnitsText(Qty::Pressure); return;
      case tok::PropEnthalpy: case tok::PropIntEnergy: u = PropertyUnitsText(Qty::Enthalpy); return;
      case tok::PropEntropy: u = PropertyUnitsText(Qty::Entropy); return;
      case tok::PropVolume:
        u = PropertyUnitsText(s == 2 ? Qty::Density : Qty::SpecificVolume);
        return;
      case tok::PropQuality: u.clear(); constant = true; return;
      case tok::PropMisc:
        switch (s) {
          case 1: case 8: case 9:
            if (eng) {
              u = molar ? "Btu/lbmol-R" : "Btu/lbm-R";
            } else {
              u = std::string(joule ? "J" : "kJ") + (molar ? "/kmol-K" : "/kg-K");
            }
            return;
          case 2: u = eng ? "lb_m/ft-hr" : "kg/m-s"; return;
          case 3: u = eng ? "Btu/hr-ft-R" : "W/m-K"; return;
          case 5: u = eng ? "ft/s" : "m/s"; return;
          case 6: u = eng ? "lbf/ft" : "N/m"; return;
          case 7: u = eng ? "1/R" : "1/K"; return;
          case 10:
            if (eng) {
              u = ui.PUnits == PUnitType::baratm ? "atm" : "psia";
            } else {
              u = ui.PUnits == PUnitType::Pa ? "Pa" : ui.PUnits == PUnitType::MPa ? "MPa"
                  : ui.PUnits == PUnitType::baratm ? "bar" : "kPa";
            }
            return;
          case 11: u.clear(); constant = true; return;
          default: u.clear(); return;
        }
      case tok::PropConstant:
        switch (s) {
          case 1: u = eng ? "lbm/lbmol" : "kg/kmol"; return;
          case 2: case 7: u = PropertyUnitsText(Qty::Temperature); return;
          case 3: u = PropertyUnitsText(Qty::Pressure); return;
          case 4: u = PropertyUnitsText(Qty::SpecificVolume); return;
          case 5: case 12: u = "-"; return;
          case 8: u = "Debye"; return;
          case 9: u = PropertyUnitsText(Qty::Enthalpy); return;
          case 10: u = eng ? "R" : "K"; return;
          case 11: u = eng ? "ft" : "m"; return;
          default: u.clear(); return;
        }
      case tok::PropSat: u = PropertyUnitsText(s == 2 ? Qty::Pressure : Qty::Temperature); return;
      case tok::PropWetBulb: case tok::PropDewPoint:
        u = PropertyUnitsText(Qty::Temperature);
        return;
      case tok::PropHumRat: case tok::PropRelHum: u = "-"; constant = true; return;
      case tok::PropSolid:
        switch (s) {
          case 1: u = PropertyUnitsText(Qty::Temperature); tempResult = true; return;
          case 2: u = PropertyUnitsText(Qty::Resistivity); return;
          case 3: u = PropertyUnitsText(Qty::PerTemperature); return;
          case 5: u = PropertyUnitsText(Qty::ElasticModulus); return;
          case 7: case 8: u = PropertyUnitsText(Qty::Stress); return;
          case 10: u = PropertyUnitsText(Qty::Enthalpy); return;
          case 11: u = eng ? "lbm/lbmol" : "kg/kmol"; return;
          default: u.clear(); return;
        }
      default: u.clear(); return;
    }
  }

  void Property(int32_t t) {
    auto& objs = eqn->PropFuncs;
    if (objs.empty() || propIndex >= objs.size()) return;  // passed over
    std::size_t startIndex = propIndex;
    std::size_t use = propIndex;
    if (objs[use]->CodeCharNo != t) {
      for (std::size_t k = 0; k < objs.size(); ++k) {
        if (objs[k]->CodeCharNo == t) {
          use = k;
          break;
        }
      }
    }
    PropertyObject& obj = *objs[use];
    obj.CodeCharNo = -obj.CodeCharNo;
    propIndex = startIndex + 1;
    // Substance operand.
    if (n < 1) { SetError(kMsgSyntaxMissingOperator); return; }
    --n;
    int selector = 0;
    int nin = std::clamp(obj.NIndVar, 0, 3);
    if (HasSelector(t) && n - nin >= 1) {
      selector = static_cast<int>(std::lround(E(n - nin).value));
      if (E(n - nin).varValue) reusable = false;
    }
    const char* name = PropertyName(t, selector);
    for (int i = 1; i <= nin && ErrorState <= 0; ++i) {
      if (n < 1) { SetError(kMsgSyntaxMissingOperator); return; }
      int kind = obj.VarType[static_cast<std::size_t>(nin - i)];
      UnitEntry& arg = E(n);
      std::string expected = PropertyUnitsText(kind);
      if (kind == 1) {
        expected = WithoutDegreeSign(expected);
        cfLetter = krLetter = 0;
      }
      std::string au = WithoutDegreeSign(arg.units);
      UnitDims d0;
      double f0 = ParseUnitExpression(expected, d0);
      if (ErrorState > 0) {
        ClearError();
        f0 = 1;
        d0 = UnitDims{};
      }
      bool bad = false;
      if (!SameDimensionsExceptAngle(d0, arg.dims)) {
        bad = !au.empty();
      } else {
        if (kind == 1 && UpperCase(expected) != StripDimFactor(au)) bad = true;
        if (f0 != 0 && std::fabs(FactorQuotientOverAngle(arg.factor, arg.dims, f0, d0) - 1) > kArgumentFactorTolerance)
          bad = true;
      }
      if (bad) {
        SetPlaceholder(1, name);
        SetPlaceholder(2, KindName(kind));
        SetPlaceholder(3, UnitTextOrDim(expected));
        SetPlaceholder(4, UnitTextOrDim(au));
        Report(kMsgUnitInputUnits, help);
        return;
      }
      if (i < nin) --n;
    }
    if (HasSelector(t)) {
      if (nin > 0) --n;  // the selector's entry takes the result
    } else if (nin == 0) {
      // No inputs and no selector: the result takes the substance's place.
      ++n;
    }
    if (n < 1) { SetError(kMsgSyntaxMissingOperator); return; }
    UnitEntry& r = E(n);
    bool constant = false, tempResult = false;
    PropertyResultUnits(t, selector, r.units, constant, tempResult);
    r.value = 1;
    r.constant = constant;
    r.text = name;
    ParseEntry(r);
    if (ErrorState > 0) {
      ClearError();
      r.factor = 1;
      r.dims = UnitDims{};
    }
    if (tempResult && !r.units.empty()) {
      char c = static_cast<char>(std::toupper(static_cast<unsigned char>(r.units[0])));
      if (c == 'C' || c == 'F') {
        cfLetter = c;
      } else {
        krLetter = c;
      }
    }
  }

  // ---- User functions, SubPrograms, array elements ----
  void UserFunction() {
    named = true;  // its messages name the routine and its parameters
    int rn = static_cast<int>(std::lround(E(n).value));
    UnitCheckRoutine r;
    // A routine the check knows nothing of ends the check without a message.
    if (rn < 1 || rn > g_services->RoutineCount() || !g_services->Routine(rn, r)) {
      stop = true;
      return;
    }
    if (!r.InCall) {
      stop = true;
      return;
    }
    cfLetter = krLetter = 0;
    --n;  // the routine number
    int outputNo = 0;
    if (r.NOuts > 0) {
      if (n < 1) {
        SetError(kMsgSyntaxMissingOperator);
        return;
      }
      outputNo = static_cast<int>(std::lround(E(n).value));
      --n;
    }
    int a = 0;
    for (const auto& ref : eqn->FuncRefs) {
      if (UpperCase(ref.FuncName) != r.UCName) continue;
      int groups = std::min(r.NIns, ref.NActualArgs);
      for (int g = 0; g < groups && g < static_cast<int>(ref.ArgCount.size()); ++g) {
        a += ref.ArgCount[static_cast<std::size_t>(g)] == 9999 ? 0 : ref.ArgCount[static_cast<std::size_t>(g)];
      }
      break;
    }
    // A call that gives more elements than the routine declares was refused
    // when it ran (message 186): its arguments do not line up with the
    // parameters, and there is nothing to compare.
    if (a > r.NIns) {
      stop = true;
      return;
    }
    a = std::min(a, n);
    bool hasResult = r.NOuts == 0;  // a function answers its result variable
    std::size_t first = 1;          // Params[0] is the result slot
    // Messages name the routine as the user declared it.
    const std::string kind = r.NOuts > 0 ? "Procedure " : "Function ";
    for (int k = 0; k < a && ErrorState <= 0; ++k) {
      std::size_t pi = first + static_cast<std::size_t>(k);
      if (pi >= r.Params.size()) break;
      const UnitCheckParam& p = r.Params[pi];
      if (p.IsStringVar) continue;
      const UnitEntry& arg = E(n - a + 1 + k);
      std::string pu = ResolveUnitString(p.Units, rn, false);
      if (UpperCase(TrimBlanks(pu)) == "ANY") continue;
      UnitDims du, dp;
      ClearError();
      double fu = ParseUnitExpression(arg.units, du);
      double fp = ParseUnitExpression(pu, dp);
      if (ErrorState > 0) {
        ClearError();
        continue;
      }
      if (!SameDimensionsExceptAngle(du, dp)) {
        SetPlaceholder(1, p.Name);
        SetPlaceholder(2, kind + r.Name);
        SetPlaceholder(3, pu);
        SetPlaceholder(4, arg.units);
        Report(pu.empty() ? kMsgUnitParameterNone : kMsgUnitParameter, help);
        break;
      }
      const double quotient = fp != 0 ? FactorQuotientOverAngle(fu, du, fp, dp) : 1.0;
      if (fp != 0 && std::fabs(quotient - 1) > kSumFactorTolerance && HasAnyDimension(dp)) {
        SetPlaceholder(1, "parameter " + p.Name + " in " + kind + r.Name + " [" + UnitTextOrDim(pu) + "]");
        SetPlaceholder(2, "the units provided to this " + kind + "[" + UnitTextOrDim(arg.units) + "]");
        SetPlaceholder(3, Num4(quotient));
        Report(kMsgUnitFactor, help);
        break;
      }
      auto scale = [](const std::string& s) {
        return !s.empty() && std::string_view("CKFR").find(static_cast<char>(std::toupper(
                                 static_cast<unsigned char>(s[0])))) != std::string_view::npos;
      };
      if (scale(pu) && scale(arg.units) && std::toupper(static_cast<unsigned char>(pu[0])) !=
                                                std::toupper(static_cast<unsigned char>(arg.units[0]))) {
        SetPlaceholder(1, r.Name);
        SetPlaceholder(2, "temperature");
        SetPlaceholder(3, pu);
        SetPlaceholder(4, arg.units);
        ReportId(kMsgUnitInputUnits);
        break;
      }
    }
    if (ErrorState > 0) return;
    n = std::max(1, n - a + 1);
    if (a == 0) ++n;  // no arguments: the result takes a new entry
    n = std::min(n, kUnitStackSize);
    std::size_t resultIndex =
        hasResult ? 0 : static_cast<std::size_t>(r.NIns) + static_cast<std::size_t>(std::max(outputNo, 1));
    if (r.NOuts > 100 || resultIndex >= r.Params.size()) {
      stop = true;
      return;
    }
    const UnitCheckParam& res = r.Params[resultIndex];
    std::string ru = ResolveUnitString(res.Units, rn, false);
    if (!ru.empty() && ru.back() == '$' && !ActiveRun().MinMaxMode) {
      stop = true;
      return;
    }
    UnitEntry& e = E(n);
    e.units = ru;
    e.value = res.Value;
    e.text = res.Name;
    e.constant = false;
    ParseEntry(e);
    if (ErrorState > 0) ReportParseError(" appearing in variable " + res.Name);
    CurrentRoutineNo = routine;
  }

  void SubProgram() {
    named = true;  // its messages name the subprogram and its parameters
    // The scales of the arguments are the subprogram's to check, as a
    // routine's are.
    cfLetter = krLetter = 0;
    BlockList& bl = Blocks();
    int bn = eqn->CallBlockNo;
    if (bn < 0 || bn >= static_cast<int>(bl.blocks.size()) || !bl.blocks[static_cast<std::size_t>(bn)]) {
      stop = true;
      return;
    }
    BlockRec& sub = *bl.blocks[static_cast<std::size_t>(bn)];
    BlockRec* saved = &CurrentBlock();
    SetCurrentBlock(&sub);
    // Messages name the block by its kind: a module with integrals, or
    // called from a routine, is solved as a subprogram but is a module.
    const std::string kind = sub.isSubProgram ? "SubProgram " : "Module ";
    auto compare = [&](int varNo, const UnitEntry& arg) {
      if (varNo < 1 || varNo > sub.NVars()) return;
      VariableRec& v = sub.Var(varNo);
      if (UpperCase(TrimBlanks(v.Units)) == "ANY") return;
      // An input without units of its own takes its argument's, as a
      // variable of the Main program takes the units of what it equals.
      if (FormatInfo().DoAutoSetUnits && (TrimBlanks(v.Units).empty() || v.AutoSetUnits) &&
          !TrimBlanks(arg.units).empty()) {
        const AutoUnitsText& offered = OfferedUnits(arg.units);
        if (offered.parsed && !offered.text.empty() && offered.text != "-") {
          const std::string units = Cut(offered.text, kMaxNameLength);
          if (!v.AutoSetUnits || v.Units != units) {
            if (g_checkGivesNothing) {
              g_checkWouldChange = true;
            } else {
              v.Units = units;
              v.AutoSetUnits = true;
              g_checkChangedState = true;
            }
          }
          return;
        }
      }
      UnitDims dv;
      double fv = ParseUnitExpression(v.Units, dv);
      if (ErrorState > 0) {
        ClearError();
        return;
      }
      if (!SameDimensionsExceptAngle(dv, arg.dims)) {
        SetPlaceholder(1, v.Name);
        SetPlaceholder(2, kind + sub.Name);
        SetPlaceholder(3, v.Units);
        SetPlaceholder(4, arg.units);
        Report(TrimBlanks(v.Units).empty() ? kMsgUnitParameterNone : kMsgUnitParameter, help);
      } else if (std::fabs(fv) > 1e-20 &&
                 std::fabs(FactorQuotientOverAngle(arg.factor, arg.dims, fv, dv) - 1) > kSumFactorTolerance) {
        SetPlaceholder(1, "parameter " + v.Name + " in " + kind + sub.Name + " [" + UnitTextOrDim(v.Units) + "]");
        SetPlaceholder(2, "the units provided to this " + kind + "[" + UnitTextOrDim(arg.units) + "]");
        SetPlaceholder(3, Num4(FactorQuotientOverAngle(arg.factor, arg.dims, fv, dv)));
        Report(kMsgUnitFactor, help);
      } else {
        auto first = [](const std::string& s) {
          return s.empty() ? ' ' : static_cast<char>(std::toupper(static_cast<unsigned char>(s[0])));
        };
        char a = first(v.Units), b = first(arg.units);
        auto isScale = [](char c) { return c == 'C' || c == 'K' || c == 'F' || c == 'R'; };
        if (isScale(a) && isScale(b) && a != b) {
          SetPlaceholder(1, sub.Name);
          SetPlaceholder(2, "temperature");
          SetPlaceholder(3, v.Units);
          SetPlaceholder(4, arg.units);
          ReportId(kMsgUnitInputUnits);
        }
      }
    };
    // VarNoIns lists the inputs and then the outputs.
    const int nIns = std::min<int>(sub.NIns, static_cast<int>(sub.VarNoIns.size()));
    const int nOuts = std::min<int>(sub.NOuts, static_cast<int>(sub.VarNoOuts.size()));
    // The output number m is on top; the inputs below it, from the last
    // down to the first, each at the same distance below the top as it
    // stands from the end of the input list.
    for (int k = nIns; k >= 1 && ErrorState <= 0; --k) {
      int at = n - 1 - (nIns - k);
      if (at < 1) break;
      const VariableRec* v = (sub.VarNoIns[static_cast<std::size_t>(k - 1)] >= 1 &&
                              sub.VarNoIns[static_cast<std::size_t>(k - 1)] <= sub.NVars())
                                 ? &sub.Var(sub.VarNoIns[static_cast<std::size_t>(k - 1)])
                                 : nullptr;
      if (v && v->isStringVar) continue;
      compare(sub.VarNoIns[static_cast<std::size_t>(k - 1)], E(at));
    }
    SetCurrentBlock(saved == &MainBlock() ? nullptr : saved);
    if (ErrorState > 0) return;
    // The call stands for output m, with that output's units, as a
    // procedure's call stands for its output: the equation it is part of
    // is checked on.
    const int m = n >= 1 ? static_cast<int>(std::lround(E(n).value)) : 0;
    const int ov = m >= 1 && m <= nOuts ? sub.VarNoOuts[static_cast<std::size_t>(m - 1)] : 0;
    if (ov < 1 || ov > sub.NVars() || sub.Var(ov).isStringVar || n - nIns < 1) {
      stop = true;
      return;
    }
    const VariableRec& out = sub.Var(ov);
    n -= nIns;
    UnitEntry& e = E(n);
    e = UnitEntry{};
    e.units = out.Units;
    e.value = out.Value;
    e.text = out.Name;
    e.constant = false;
    e.varValue = true;
    ParseEntry(e);
    if (ErrorState > 0) ReportParseError(" appearing in variable " + out.Name);
  }

  void ArrayElement() {
    int s = static_cast<int>(std::lround(E(n).value)) - 1;
    if (s < 0 || n - s - 2 < 1) {
      stop = true;
      return;
    }
    std::string subs;
    for (int k = n - s; k <= n - 1; ++k) {
      if (!subs.empty()) subs += ListSeparator;
      subs += std::to_string(std::llround(E(k).value));
    }
    n -= s + 1;  // subscripts and their count
    // Below them: the array's name (a string index), below that the kind.
    std::string arrayName = StringOperand(E(n).value);
    std::string name = UpperCase(arrayName + "[" + subs + "]");
    int kind = static_cast<int>(std::lround(E(n - 1).value));
    UnitEntry e;
    if (kind == 1 && routine > 0) {
      UnitCheckParam p;
      g_checkChangedState = true;  // the element is made when missing
      if (!g_services->RoutineArrayElement(routine, name, p)) {
        stop = true;
        return;
      }
      e.value = p.Value;
      e.text = p.Name;
      e.units = ResolveUnitString(p.Units, routine, false);
    } else {
      int v = VariableIndexByName(name);
      if (v == 0) {
        named = true;
        SetPlaceholder(1, name);
        SetError(kMsgNotDefined);
        return;
      }
      const VariableRec& var = CurrentBlock().Var(v);
      e.value = var.InUse == -1 ? var.Value : var.Guess;
      e.text = var.Name;
      e.units = ResolveUnitString(var.Units, 0, false);
    }
    --n;
    ParseEntry(e);
    if (ErrorState > 0) {
      ReportParseError(" appearing in variable " + e.text);
      return;
    }
    E(n) = std::move(e);
  }

  // ---- Tables ----
  void TableResult(int first, const std::string& text, std::string units, bool constant) {
    n = first;
    UnitEntry& r = E(n);
    r = UnitEntry{};
    r.text = text;
    r.units = std::move(units);
    r.constant = constant;
    ParseEntry(r);
  }

  static std::string InterpolateName(int method) {
    static const char* names[] = {"Interpolate1", "Interpolate2", "Interpolate",
                                  "Differentiate1", "Differentiate2", "Differentiate"};
    return method >= 1 && method <= 6 ? names[method - 1] : "Interpolate";
  }

  // Checks that the value arg, which a table function looks for in a column
  // whose units are columnUnits, has those units: other dimensions, or the
  // same dimensions by another factor (ft for a column in m), are reported.
  // A value or a column without units is taken as it is. False when a
  // message was reported.
  bool ValueInColumnUnits(const std::string& fn, const UnitEntry& arg, const std::string& columnUnits,
                          double column) {
    if (TrimBlanks(arg.units).empty() || TrimBlanks(columnUnits).empty()) return true;
    if (UpperCase(TrimBlanks(columnUnits)) == "ANY" || UpperCase(TrimBlanks(arg.units)) == "ANY") return true;
    UnitDims dc;
    ClearError();
    const double fc = ParseUnitExpression(columnUnits, dc);
    if (ErrorState > 0) {
      ReportColumnParseError(column);
      return false;
    }
    const double fa = arg.factor;
    if (!SameDimensionsExceptAngle(arg.dims, dc)) {
      named = true;
      ArgumentError(fn, columnUnits, arg, "", kUnitsHelpContext);
      return false;
    }
    if (fc != 0 && !FactorIsOne(fa / fc) && HasAnyDimension(dc)) {
      FactorError(fn, arg, ScratchFormat(fa / fc), kUnitsHelpContext);
      return false;
    }
    return true;
  }
  void ReportColumnParseError(double column) {
    ReportParseError(" appearing in column " + std::to_string(std::llround(column)) + " of the table");
  }

  void TableFunction(int32_t t) {
    named = true;  // its messages name tables, columns and the function's operands
    // The units of a column: 0, an error id (set here, with help context 8
    // for a missing Lookup table) or -1 when tables cannot be read.
    auto columnUnits = [&](TableColumnQuery q, std::string& u, int row = 0, double* value = nullptr) {
      q.routineNo = routine;
      double v = 1.0;
      int rc = g_tables->ColumnUnits(q, row, u, v);
      if (value != nullptr) *value = v;
      if (rc > 0) {
        SetError(rc);
        if (rc == kMsgNoLookupTable) MessageHelpContext = 8;
      }
      return rc;
    };
    auto parseColumnError = [&](double column) {
      ReportParseError(" appearing in column " + std::to_string(std::llround(column)) + " of the table");
    };
    switch (t) {
      case tok::Interpolate: {
        if (n < 6) { SetError(kMsgSyntaxMissingOperator); return; }
        int base = n - 5;
        int method = static_cast<int>(std::lround(E(base).value));
        TableColumnQuery q;
        q.token = t;
        q.table = E(base + 1).value;
        q.named = true;
        const double answer = E(base + 2).value, searched = E(base + 3).value;
        const bool reciprocal = E(base + 4).value < 0;
        std::string ua, us;
        q.column = answer;
        int rc1 = columnUnits(q, ua);
        if (rc1 > 0) return;
        q.column = searched;
        int rc2 = rc1 < 0 ? -1 : columnUnits(q, us);
        if (rc2 > 0) return;
        if (rc1 < 0 || rc2 < 0) {
          TableResult(base, "Interpolate()", "", true);
          return;
        }
        // The value is looked for in the searched column, in that column's
        // units: a value in other units would be read as if it were in them.
        if (!ValueInColumnUnits(InterpolateName(method), E(base + 5), us, searched)) return;
        if (method > 3) {
          // The reciprocal derivative is that of the searched column by the
          // answer column.
          if (reciprocal) std::swap(ua, us);
          TableResult(base, "Differentiate(" + ua + ", " + us + ")", "(" + ua + ")/(" + us + ")", false);
        } else {
          TableResult(base, "Interpolate()", ua, false);
        }
        if (ErrorState > 0) parseColumnError(answer);
        return;
      }
      case tok::TableStats: {
        if (n < 5) { SetError(kMsgSyntaxMissingOperator); return; }
        int base = n - 4;
        int s = static_cast<int>(std::lround(E(base).value));
        if (s == 1 || s == 3) {
          stop = true;
          return;
        }
        static const char* names[] = {"", "SumParametric", "AvgParametric", "SumLookup", "AvgLookup",
                                      "StdDevParametric", "StdDevLookup", "MinParametric", "MaxParametric",
                                      "MinLookup", "MaxLookup"};
        std::string fn = s >= 1 && s <= 10 ? names[s] : "Probability";
        std::string u;
        TableColumnQuery q;
        q.token = t;
        q.selector = s;
        q.table = E(base + 1).value;
        q.column = E(base + 2).value;
        int rc = columnUnits(q, u);
        if (rc > 0) {
          if (rc == kMsgColumnIndicator && s != 101) {
            SetPlaceholder(1, fn);
            SetPlaceholder(2, (s == 2 || s == 5 || s == 7 || s == 8) ? "Parametric Table" : "Lookup Table");
            MessageHelpContext = 0;
          } else if (s == 101) {
            ClearError();
          }
          return;
        }
        TableResult(base, fn + "( )", rc < 0 ? std::string() : u, rc < 0);
        if (ErrorState > 0) parseColumnError(E(base + 2).value);
        return;
      }
      case tok::Lookup: {
        if (n < 5) { SetError(kMsgSyntaxMissingOperator); return; }
        int base = n - 4;
        int mode = static_cast<int>(std::lround(E(base).value));
        if (mode == 3) {
          TableResult(base, "LookupCellEmpty()", "", true);
          return;
        }
        TableColumnQuery q;
        q.token = t;
        q.table = E(base + 1).value;
        q.column = E(base + 3).value;
        q.named = E(base + 4).value != 0;
        std::string u;
        // A column between two columns ('#2.5') has no units of its own:
        // the service answers -1 for it.
        int rc = (q.named || q.column == std::round(q.column)) ? columnUnits(q, u) : -1;
        if (rc > 0) return;
        TableResult(base, "Lookup()", rc < 0 ? std::string() : u, rc < 0);
        if (ErrorState > 0) parseColumnError(q.column);
        return;
      }
      case tok::LookupCol: case tok::LookupRow: {
        int count = t == tok::LookupCol ? 4 : 5;
        if (n < count) { SetError(kMsgSyntaxMissingOperator); return; }
        int base = n - count + 1;
        if (t == tok::LookupRow) {
          // The value is looked for in the column, in the column's units.
          TableColumnQuery q;
          q.token = tok::Lookup;
          q.table = E(base + 1).value;
          q.column = E(base + 2).value;
          q.named = E(base + 3).value != 0;
          std::string u;
          const int rc = (q.named || q.column == std::round(q.column)) ? columnUnits(q, u) : -1;
          if (rc > 0) {
            ClearError();
          } else if (rc == 0 && !ValueInColumnUnits("LookupRow", E(base + 4), u, q.column)) {
            return;
          }
        }
        TableResult(base, t == tok::LookupCol ? "LookupCol()" : "LookupRow()", "", false);
        return;
      }
      case tok::TableValue: {
        // Operands: the table, the row and the column.
        if (n < 3) { SetError(kMsgSyntaxMissingOperator); return; }
        int base = n - 2;
        TableColumnQuery q;
        q.token = t;
        q.table = E(base).value;
        q.column = E(base + 2).value;
        std::string u;
        double value = 1;
        int rc = columnUnits(q, u, static_cast<int>(std::lround(E(base + 1).value)), &value);
        if (rc == kMsgTableValueNeedsTable) {
          stop = true;
          return;
        }
        if (rc > 0) {
          // The column indicator's message names the function and the
          // table's kind; another error (a table of that name missing)
          // keeps the names it was given.
          if (rc == kMsgColumnIndicator) {
            SetPlaceholder(1, "TableValue");
            SetPlaceholder(2, "Parametric Table");
            MessageHelpContext = 124;
          }
          return;
        }
        TableResult(base, "TableValue( )", rc < 0 ? std::string() : u, false);
        E(n).value = value;
        if (ErrorState > 0) parseColumnError(q.column);
        return;
      }
      default: return;
    }
  }

  // ---- The walk ----
  void Walk() {
    const auto& pol = eqn->PolArray;
    while (ip < pol.size() && ErrorState <= 0 && !stop) {
      int32_t t = pol[ip++];
      if (t <= 0) {
        Operand(t);
        if (reusable) FollowTop(false);
        continue;
      }
      const int before = n;
      Token(t);
      if (!reusable) continue;
      const int after = n;
      if (before > 62 || after > 62 || after < 0) {
        reusable = false;
        continue;
      }
      // The operands the token took (lo..before), whose result is entry after.
      const int lo = std::max(1, std::min(before, after));
      const std::uint64_t upTo = before >= 1 ? (std::uint64_t{2} << before) - 1 : 0;
      const bool taken = (varBits & upTo & ~((std::uint64_t{1} << lo) - 1)) != 0;
      if (taken && !ValueBlind(t)) reusable = false;
      FollowTop(taken);
    }
  }

  // Bit k of varBits: entry k (1..62) of the stack carries a variable's
  // value (UnitEntry::varValue); followed while the check may be reused.
  std::uint64_t varBits = 0;
  // After an operand or a token: the entries above the top are gone, and the
  // top carries a variable's value when it did or when one of the operands
  // that made it (taken) did.
  void FollowTop(bool taken) {
    if (n > 62 || n < 0) {
      reusable = false;
      return;
    }
    varBits &= (std::uint64_t{1} << n) - 1;
    if (n < 1) return;
    UnitEntry& top = g_unitStack[static_cast<std::size_t>(n)];
    if (taken) top.varValue = true;
    if (top.varValue) varBits |= std::uint64_t{1} << n;
  }

  // Tokens whose unit rule reads no operand's value (an exponent and a
  // property's selector are looked at where they are read).
  static bool ValueBlind(int32_t t) {
    // A separator between arguments takes nothing and leaves its entry.
    if (t == tok::ArgSep) return true;
    if (t >= tok::Plus && t <= tok::Power) return true;
    if (t >= tok::PropFirst && t <= tok::PropLast) return true;
    switch (t) {
      case tok::Exp: case tok::Log10: case tok::Ln: case tok::Sin: case tok::Cos: case tok::Tan:
      case tok::Sqrt: case tok::Abs: case tok::ArcSin: case tok::ArcCos: case tok::ArcTan:
      case tok::Sinh: case tok::Cosh: case tok::Tanh:
        return true;
      default: return false;
    }
  }

  // Tokens whose unit rule reads nothing but the operands, their units and
  // the unit system.
  static bool SelfContained(int32_t t) {
    return ValueBlind(t) || t == tok::Convert || t == tok::ArgSep || t == tok::EndOfCode;
  }

  void Token(int32_t t) {
    const int before = n;
    if (!SelfContained(t)) reusable = false;
    if (t >= tok::Plus && t <= tok::Power) {
      Arithmetic(t);
    } else if (t == tok::ErrorWarning || t == tok::Interpolate2D || t == tok::OutsideProcedure ||
               t == tok::OutsideFunction) {
      stop = true;
    } else if (t == tok::IfTest) {
      IfTest();
    } else if (t >= tok::PropFirst && t <= tok::PropLast) {
      Property(t);
    } else if (t == tok::UserFunction) {
      if (n >= 1) UserFunction();
    } else if (t == tok::CallBlock) {
      SubProgram();
    } else if (t == tok::ArrayElmt) {
      if (n >= 1) ArrayElement();
    } else if (t == tok::Interpolate || (t >= tok::TableStats && t <= tok::LookupRow) ||
               t == tok::TableValue) {
      TableFunction(t);
    } else if ((t >= tok::BesselFamily && t <= 207) || (t >= tok::Exp && t <= tok::Tanh) ||
               (t >= tok::OneArg && t <= tok::Integral)) {
      Function(t);
    }
    // The result no longer holds a variable as pushed; -x still names x.
    if (n >= 0 && n <= kUnitStackSize + 1) {
      int& held = g_operandOf[static_cast<std::size_t>(n)];
      held = t == tok::Negate && held > 0 ? -held : 0;
      // What the result's units were worked out from: a sum has the units of
      // a side that holds no variable without units.
      const int last = std::clamp(before, n, kUnitStackSize + 1);
      bool any = false, all = true, anyNotOffered = false, allNotOffered = true;
      for (int k = n; k <= last; ++k) {
        any = any || g_holdsNoUnits[static_cast<std::size_t>(k)];
        all = all && g_holdsNoUnits[static_cast<std::size_t>(k)];
        anyNotOffered = anyNotOffered || g_holdsUnitsNotOffered[static_cast<std::size_t>(k)];
        allNotOffered = allNotOffered && g_holdsUnitsNotOffered[static_cast<std::size_t>(k)];
      }
      const bool sum = t == tok::Plus || t == tok::Minus;
      g_holdsNoUnits[static_cast<std::size_t>(n)] = sum ? all : any;
      g_holdsUnitsNotOffered[static_cast<std::size_t>(n)] = sum ? allNotOffered : anyNotOffered;
    }
  }
};

Checker g_lastCheck;

// Numeric constants that carry units and variable tokens: a check is worth
// doing when there are two of them or any call.
bool WorthChecking(const EquationRec& e, int routineNo) {
  int carriers = 0, calls = 0, consts = 0;
  bool constWithUnits = false;
  const auto& pol = e.PolArray;
  for (std::size_t i = 0; i < pol.size(); ++i) {
    int32_t t = pol[i];
    if (t == tok::Var) {
      if (routineNo == 0) ++carriers;
      ++i;
      continue;
    }
    if (t == tok::RoutineVar) {
      if (routineNo != 0) ++carriers;
      ++i;
      continue;
    }
    if (t == tok::Const) {
      if (consts < e.NCons() && consts < static_cast<int>(e.ConUnitsArray.size()) &&
          e.ConUnitsArray[static_cast<std::size_t>(consts)] >= 1) {
        constWithUnits = true;
      }
      ++consts;
      continue;
    }
    if (t == tok::NamedConst || t == tok::Jump || t == tok::ImagVar) {
      if (t == tok::NamedConst) ++calls;
      ++i;
      continue;
    }
    // (A subprogram's call stands for its output, with that output's units.)
    if ((t >= tok::UserFunction && t <= tok::PropLast) || t == tok::Interpolate ||
        (t >= tok::TableStats && t <= tok::LookupRow) || t == tok::TableValue || t == tok::CallBlock)
      ++calls;
  }
  return carriers + (constWithUnits ? 1 : 0) >= 2 || calls > 0;
}

// The terms of a units text in one order whichever order the equation met
// them in (in-psi and psi-in are one quantity and get one writing): above
// and below the line, a term of more dimensions before one of fewer (the
// psi of psi-in, the N of N-m), terms of as many in the order written.
// The terms' reading, where every term is a unit, goes to *read.
std::string OrderedUnitTerms(const std::string& text, AutoUnitsText* read) {
  ClearError();
  UnitTermList list;
  ParseNestedUnitTerms(text, 1.0, list);
  if (ErrorState > 0 || list.size() < 2) {
    // A text that does not read holds no rotation rate.
    read->termsRead = true;
    read->rotationTerms = ErrorState <= 0 && Checker::TermsCountRotation(list);
    ClearError();
    return text;
  }
  std::vector<int> rank;
  for (const UnitTerm& t : list) {
    UnitDims d{};
    ParseUnitExpression(t.name, d);
    int count = 0;
    for (double x : d) count += std::fabs(x) > 1e-9 ? 1 : 0;
    rank.push_back(count);
  }
  if (ErrorState > 0) {
    ClearError();
    return text;
  }
  // The text given back has these terms, in this order or another.
  read->termsRead = true;
  read->rotationTerms = Checker::TermsCountRotation(list);
  // Terms already in order written as the text writes them are the answer.
  if (std::is_sorted(rank.begin(), rank.end(), std::greater<int>())) {
    std::string out = FormatUnitTerms(list);
    if (out == text) {
      ClearError();
      return text;
    }
  }
  std::vector<std::size_t> order(list.size());
  for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
  std::stable_sort(order.begin(), order.end(), [&rank](std::size_t a, std::size_t b) { return rank[a] > rank[b]; });
  UnitTermList sorted;
  for (std::size_t i : order) sorted.push_back(list[i]);
  std::string out = FormatUnitTerms(sorted);
  UnitDims d0{}, d1{};
  const double f0 = ParseUnitExpression(text, d0);
  const double f1 = ErrorState <= 0 ? ParseUnitExpression(out, d1) : 0;
  bool same = ErrorState <= 0 && std::fabs(f0 - f1) <= 1e-9 * std::fabs(f0);
  for (int k = 0; k < kUnitDims && same; ++k) same = std::fabs(d0[k] - d1[k]) <= 1e-9;
  ClearError();
  return same ? out : text;
}

// The canonical text of the units, made with the error state of the check
// saved, with a temperature scale over its own degree cancelled, and offered
// in the simplest form the units file has (kJ/kg for m^3-kPa/kg).
AutoUnitsText MakeOfferedUnits(const std::string& units) {
  const SavedErrorState saved;
  AutoUnitsText out;
  out.text = Checker::CancelTemperatureScales(CanonicalUnitText(units));
  out.parsed = ErrorState <= 0;
  if (out.parsed) out.text = OrderedUnitTerms(SimplifiedUnitText(out.text), &out);
  saved.Restore();
  return out;
}

// A hash of what a check reads, mixed a word at a time.
struct Fingerprint {
  std::uint64_t h = 0x243F6A8885A308D3ULL;
  void Mix(std::uint64_t x) {
    h = (h ^ x) * 0x9E3779B97F4A7C15ULL;
    h ^= h >> 29;
  }
  // A std::string holds at least 16 bytes (its short-string buffer), so a
  // short text is read as one word, the bytes past its end masked off.
  void Text(const std::string& t) {
    if (t.size() <= 8 && t.capacity() >= 8) {
      std::uint64_t w;
      std::memcpy(&w, t.data(), 8);
      if (t.size() < 8) w &= (std::uint64_t{1} << (8 * t.size())) - 1;
      Mix(w ^ (static_cast<std::uint64_t>(t.size()) << 59));
      return;
    }
    Mix(t.size());
    std::size_t i = 0;
    for (; i + 8 <= t.size(); i += 8) {
      std::uint64_t w;
      std::memcpy(&w, t.data() + i, 8);
      Mix(w);
    }
    if (i < t.size()) {
      std::uint64_t w = 0;
      std::memcpy(&w, t.data() + i, t.size() - i);
      Mix(w);
    }
  }
};

// What a check reads of a variable of the block: its units, its
// automatic-units mark, its display style and whether it holds a string.
std::uint32_t VariableFlags(const VariableRec& var) {
  return (var.AutoSetUnits ? 1U : 0U) | (var.isStringVar ? 2U : 0U) |
         (static_cast<std::uint32_t>(var.DisplayF.Style) << 2);
}

std::uint64_t VariableStateHash(const VariableRec& var) {
  Fingerprint f;
  f.Mix(VariableFlags(var));
  f.Text(var.Units);
  return f.h;
}

// That state of each variable of a block, worked out once while a pass of
// the check (UnitCheckPassScope) lives: outside the check nothing changes
// the variables during a pass, and a check that changes anything outside
// itself (LastUnitCheckChangedState) starts a new stamp, after which each
// variable is read again. Its class is a number the pass gives each
// distinct state, so that equations whose variables are in the same
// states have the same key.
struct VariableState {
  std::uint32_t stamp = 0;
  std::uint32_t pass = 0;  // the pass (g_passSerial) its class was given in
  std::uint32_t cls = 0;
  std::uint32_t flags = 0;  // VariableFlags
  std::uint64_t hash = 0;
};
struct VariableStates {
  const BlockRec* block = nullptr;
  std::vector<VariableState> vars;
  std::unordered_map<std::string, std::uint32_t> classes;  // by flags and units
  std::vector<std::string> classUnits;                      // the units of each class
  std::string scratch;
  // The state read last, with its units, while its pass lasts.
  VariableState last;
  std::string lastUnits;
};
VariableStates g_variableStates;
// The stamp of the states read: changed when a pass starts or ends and after
// a check that changed anything outside itself; 0 is never current.
std::uint32_t g_stateStamp = 1;
// The number of the outermost pass in progress (or the last one).
std::uint32_t g_passSerial = 0;

// The state of variable v (1..NVars) of block b, while a pass lives.
const VariableState& ReadStateInPass(const BlockRec& b, int v) {
  VariableStates& s = g_variableStates;
  if (s.block != &b) {
    s.block = &b;
    s.vars.clear();
  }
  const std::size_t k = static_cast<std::size_t>(v);
  if (k >= s.vars.size()) s.vars.resize(std::max<std::size_t>(k + 1, static_cast<std::size_t>(b.NVars()) + 1));
  VariableState& st = s.vars[k];
  if (st.stamp == g_stateStamp) return st;
  const VariableRec& var = b.Var(v);
  const std::uint32_t flags = VariableFlags(var);
  // Read earlier in this pass and still in that state (a check that changed
  // something changed few variables, if any).
  if (st.pass == g_passSerial && st.flags == flags && std::string_view(var.Units) == s.classUnits[st.cls]) {
    st.stamp = g_stateStamp;
    return st;
  }
  st.flags = flags;
  st.pass = g_passSerial;
  // Most often in the state of the variable read last (the copies of a line
  // name variables of the same units in turn).
  if (s.last.pass == g_passSerial && st.flags == s.last.flags && std::string_view(var.Units) == s.lastUnits) {
    st.cls = s.last.cls;
    st.hash = s.last.hash;
  } else {
    s.scratch.assign(reinterpret_cast<const char*>(&st.flags), sizeof st.flags);
    s.scratch += var.Units;
    auto it = s.classes.find(s.scratch);
    if (it == s.classes.end()) {
      it = s.classes.emplace(s.scratch, static_cast<std::uint32_t>(s.classes.size())).first;
      s.classUnits.push_back(var.Units);
    }
    st.cls = it->second;
    st.hash = VariableStateHash(var);
    s.last = st;
    s.lastUnits = var.Units;
  }
  st.stamp = g_stateStamp;
  return st;
}

inline const VariableState& StateInPass(const BlockRec& b, int v) {
  const VariableStates& s = g_variableStates;
  const std::size_t k = static_cast<std::size_t>(v);
  if (s.block == &b && k < s.vars.size() && s.vars[k].stamp == g_stateStamp) return s.vars[k];
  return ReadStateInPass(b, v);
}

std::uint64_t VariableHash(const BlockRec& b, int v, bool inPass) {
  return inPass ? StateInPass(b, v).hash : VariableStateHash(b.Var(v));
}

// Unary built-in functions whose unit rule reads the operand's units,
// factor and kind and the unit system, nothing else: an equation with them
// is keyed like arithmetic.
bool KeyedFunction(int32_t t) {
  switch (t) {
    case tok::Exp: case tok::Log10: case tok::Ln: case tok::Sin: case tok::Cos: case tok::Tan:
    case tok::Sqrt: case tok::Abs: case tok::ArcSin: case tok::ArcCos: case tok::ArcTan:
    case tok::Sinh: case tok::Cosh: case tok::Tanh:
      return true;
    default: return false;
  }
}

// What a check of e reads when e holds only numbers, strings, variables of
// the block, arithmetic, the functions above, Convert and property calls:
// the operators, each number's units, each string's index, each variable's
// state (its class: units, display style, automatic-units mark), the value
// of a number or variable in an exponent (the only place where values
// count; every number's, with Convert), and for each property call the inputs it was given (the check
// reads the rest from the call's code and selector). Two equations with the
// same key (the copies of a DUPLICATE line) check alike, but for the names
// in a message. Written into key; false for any other equation.
// Work vectors of PlainCheckKey, kept by the check of a block for all its equations.
struct PlainKeyScratch {
  struct Operand {
    std::uint32_t token;  // index of its token
    bool valued;          // its value is part of the key
    double value;
  };
  std::vector<Operand> operands;
  std::vector<std::size_t> starts;
  std::vector<int> codes;
  std::vector<const PropertyObject*> calls;  // the object each property token reads
  // The variables of the equation keyed last (eqn, while the states read
  // are those of stamp), each once in the order first met, and their
  // states' fingerprint.
  const EquationRec* eqn = nullptr;
  const BlockRec* block = nullptr;
  std::uint32_t stamp = 0;
  std::vector<std::int32_t> vars;
  Fingerprint varsPrint;
  std::vector<std::uint32_t> seen;
  std::uint32_t seenMark = 0;
};

// The property object a property token reads, as Checker::Property picks
// it: the next one of the equation's objects, or else the first not yet used
// with the token's code; nullptr when the token would be passed over. codes
// holds the objects' codes, negated once used.
const PropertyObject* PickPropertyObject(const EquationRec& e, int32_t t, std::size_t next,
                                         std::vector<int>& codes) {
  const auto& objs = e.PropFuncs;
  if (next >= objs.size()) return nullptr;
  std::size_t use = next;
  if (codes[use] != t) {
    for (std::size_t k = 0; k < objs.size(); ++k) {
      if (codes[k] == t) {
        use = k;
        break;
      }
    }
  }
  codes[use] = -codes[use];
  return objs[use].get();
}

int PlainCheckKey(const EquationRec& e, int helpContext, PlainKeyScratch& scratch, std::string& key) {
  scratch.calls.clear();
  scratch.codes.clear();
  // Each check starts with every object unused.
  std::size_t bound = sizeof(const BlockRec*) + 8 + 16 * e.PolArray.size();
  for (const auto& p : e.PropFuncs) {
    if (!p) return 0;
    scratch.codes.push_back(p->CodeCharNo < 0 ? -p->CodeCharNo : p->CodeCharNo);
    bound += sizeof(int) * (1 + p->VarType.size());
  }
  const auto& pol = e.PolArray;
  const BlockRec& b = CurrentBlock();
  // The key is written through a cursor into a buffer long enough for any
  // token code: the block, then for each token the token, and a number's
  // value and units, a string's index, a property call's inputs or a
  // variable's class and exponent value.
  key.resize(bound);
  std::size_t at = 0;
  auto put = [&](const auto& x) {
    std::memcpy(key.data() + at, &x, sizeof x);
    at += sizeof x;
  };
  put(&b);
  // The messages carry the help context; the trigonometric functions follow
  // the unit system.
  put(helpContext);
  put(UnitInfo().Trig);
  // Where each operand of the stack starts (its first token), and the
  // numbers and variables met, with where their value is written: a value
  // counts only in an exponent, which is known once its power is met.
  std::vector<std::size_t>& starts = scratch.starts;
  auto& operands = scratch.operands;
  starts.clear();
  operands.clear();
  const bool props = !e.PropFuncs.empty();
  // What WorthChecking counts.
  int carriers = 0, calls = 0;
  bool constWithUnits = false;
  std::size_t call = 0, ci = 0, si = 0;
  bool power = false, convert = false;
  scratch.eqn = nullptr;
  scratch.vars.clear();
  scratch.varsPrint = Fingerprint{};
  std::vector<std::uint32_t>& seen = scratch.seen;
  if (seen.size() < static_cast<std::size_t>(b.NVars()) + 1) seen.resize(static_cast<std::size_t>(b.NVars()) + 1, 0);
  if (++scratch.seenMark == 0) {
    std::fill(seen.begin(), seen.end(), 0U);
    scratch.seenMark = 1;
  }
  for (std::size_t i = 0; i < pol.size(); ++i) {
    const int32_t t = pol[i];
    put(t);
    if (t == tok::Const) {
      const double value = ci < e.ConArray.size() ? e.ConArray[ci] : 0.0;
      const int units = ci < e.ConUnitsArray.size() ? e.ConUnitsArray[ci] : 0;
      if (static_cast<int>(ci) < e.NCons() && units >= 1) constWithUnits = true;
      ++ci;
      // A number counts by its value only in an exponent, as a property
      // call's selector, as a unit text of Convert (added at the end), or
      // where it is written as a word ("infinity") that could name a
      // variable: elsewhere its text is read for messages alone (i in the
      // copies of a line).
      const bool word = !std::isfinite(value) || value == kNotSet || value == -kNotSet || value == kUndefined;
      operands.push_back({static_cast<std::uint32_t>(i), word || props, value});
      put(units);
      starts.push_back(i);
    } else if (t == tok::Var) {
      if (i + 1 >= pol.size() || pol[i + 1] < 1 || pol[i + 1] > b.NVars()) return 0;
      const int32_t v = pol[++i];
      const VariableState& state = StateInPass(b, v);
      // A string variable's units are its value.
      if ((state.flags & 2U) != 0) return 0;
      ++carriers;
      put(state.cls);
      const VariableRec& var = b.Var(v);
      operands.push_back({static_cast<std::uint32_t>(i - 1), false, var.InUse == -1 ? var.Value : var.Guess});
      starts.push_back(i - 1);
      // The variables the equation names, each once, and the fingerprint
      // of their states (KeepVerdict).
      if (seen[static_cast<std::size_t>(v)] != scratch.seenMark) {
        seen[static_cast<std::size_t>(v)] = scratch.seenMark;
        scratch.vars.push_back(v);
        scratch.varsPrint.Mix(state.hash);
      }
    } else if (t == tok::StrConst) {
      put(si < e.StrArray.size() ? e.StrArray[si] : int32_t{0});
      ++si;
      starts.push_back(i);
    } else if (t >= tok::PropFirst && t <= tok::PropLast) {
      ++calls;
      // The substance, the inputs and the selector give way to the result.
      const PropertyObject* picked = PickPropertyObject(e, t, call++, scratch.codes);
      if (picked == nullptr) return 0;
      const PropertyObject& obj = *picked;
      const std::size_t nin = static_cast<std::size_t>(std::clamp(obj.NIndVar, 0, 3));
      const std::size_t taken = 1 + nin + (Checker::HasSelector(t) ? 1 : 0);
      if (starts.size() < taken) return 0;
      const std::size_t first = starts[starts.size() - taken];
      starts.resize(starts.size() - taken);
      starts.push_back(first);
      put(obj.NIndVar);
      for (const int kind : obj.VarType) put(kind);
    } else if (t == tok::Negate || KeyedFunction(t)) {
      if (starts.empty()) return 0;
    } else if (t >= tok::Plus && t <= tok::Power) {
      if (starts.size() < 2) return 0;
      const std::size_t top = starts.back();
      starts.pop_back();
      if (t == tok::Power) {
        power = true;
        // The exponent: the operands from its first token on.
        for (auto k = operands.size(); k > 0 && operands[k - 1].token >= top; --k) operands[k - 1].valued = true;
      }
    } else if (t == tok::Convert) {
      // The two unit texts give way to the factor; they are numbers (string
      // numbers) that the key holds by value.
      if (starts.size() < 3) return 0;
      starts.resize(starts.size() - 2);
      convert = true;
    } else if (t != tok::EndOfCode && t != tok::ArgSep) {  // the walk passes over separators
      return 0;
    }
  }
  // A property call in a power: the values a call would read are not
  // followed; such an equation is checked in full.
  if (power && call > 0) return 0;
  // The values that count, each after the index of its token: with Convert,
  // every number's.
  if (convert) {
    for (auto& o : operands)
      if (pol[o.token] == tok::Const) o.valued = true;
  }
  for (const auto& o : operands) {
    if (!o.valued) continue;
    if (at + sizeof o.token + sizeof o.value > key.size()) key.resize(2 * key.size());
    put(o.token);
    put(o.value);
  }
  key.resize(at);
  scratch.eqn = &e;
  scratch.block = &b;
  scratch.stamp = g_stateStamp;
  return carriers + (constWithUnits ? 1 : 0) >= 2 || calls > 0 ? 1 : -1;
}

// What a check in a pass left, kept by its key: the verdict and, for a
// problem, the error state the caller reads (the id, its help context and
// the stored text of a message composed by the check).
struct PassVerdict {
  bool reusable = false;  // Checker::reusable
  int id = 0;
  int help = 0;
  std::string text;
};

// Keys are compared whole, so their hash need only spread them: a word at a
// time, folded at the end.
struct KeyHash {
  std::size_t operator()(const std::string& k) const {
    std::uint64_t h = 0x243F6A8885A308D3ULL ^ k.size();
    std::size_t i = 0;
    for (; i + 8 <= k.size(); i += 8) {
      std::uint64_t w;
      std::memcpy(&w, k.data() + i, 8);
      h = (h ^ w) * 0x9E3779B97F4A7C15ULL;
    }
    if (i < k.size()) {
      std::uint64_t w = 0;
      std::memcpy(&w, k.data() + i, k.size() - i);
      h = (h ^ w) * 0x9E3779B97F4A7C15ULL;
    }
    return static_cast<std::size_t>(h ^ (h >> 32));
  }
};

// What a pass of the check (UnitCheckPassScope) remembers: the verdicts of
// the equations checked by their keys (those that passed plainly, and those
// whose message follows from the key alone).
struct UnitCheckPass {
  int depth = 0;
  std::unordered_map<std::string, PassVerdict, KeyHash> verdicts;
  PlainKeyScratch scratch;
  std::string key;  // the key of the check in progress
};
UnitCheckPass g_pass;

// The key an equation of the current block is checked by in a pass, written
// into g_pass.key: 1 when written, 0 outside a pass and for an equation the
// key does not cover, -1 for an equation not worth checking
// (WorthChecking). The help context is part of it: the messages carry it.
int PassKey(const EquationRec& e, int routineNo, int helpContext) {
  if (g_pass.depth == 0 || routineNo != 0 || ErrorState != 0) return 0;
  return PlainCheckKey(e, helpContext, g_pass.scratch, g_pass.key);
}

// The checks of a pass that passed giving automatic units to variables of
// their own equation, by the pass key and then what AutoUnitsKey adds: a
// copy of the equation in the same state (the copies of a DUPLICATE line,
// checked in order) gives its own variables in those places the same units
// and passes as well. With it, once known, what the check made next with
// those units finds: that it passes plainly, and whether it may be reused.
struct AutoUnitsPassed {
  std::string more;
  std::vector<GivenUnits> given;
  // The state each variable given units took in this pass, once read (its
  // pass is g_passSerial then).
  std::vector<VariableState> statesAfter;
  bool reusable = false;
  bool afterKnown = false, afterReusable = false;
};
std::unordered_map<std::string, std::vector<AutoUnitsPassed>, KeyHash> g_autoUnitsPassed;
// The one the last check passed by or made (KeepPassVerdict reads it).
AutoUnitsPassed* g_lastCopyPass = nullptr;

// Whether a name holds a $ or ANY in any case (c | 0x20 is the lower case of
// a letter and no other character's).
bool HasAnyOrDollar(std::string_view name) {
  const std::size_t size = name.size();
  for (std::size_t i = 0; i < size; ++i) {
    const char c = name[i];
    if (c == '$') return true;
    if ((c | 0x20) == 'a' && i + 2 < size && (name[i + 1] | 0x20) == 'n' && (name[i + 2] | 0x20) == 'y')
      return true;
  }
  return false;
}

// What a check that gives automatic units reads beyond the pass key, written
// to more: which of the equation's variables are one and the same (units
// given to the first x of x = 2*x + y [m] reach the second), and the values
// of its numbers (a bare 0 beside units passes where 5 does not). vars gets
// the equation's variables in the order the check meets them. False where
// the names could steer the check: a name with ANY or $ in it, or texts long
// enough to be cut short.
// The names of a block's variables as AutoUnitsKey reads them, while a pass
// lasts (no check renames a variable): for each variable, 0 when not yet
// read, -1 for a name with ANY or $ in it, else its length plus one.
struct NamesInPass {
  const BlockRec* block = nullptr;
  std::uint32_t pass = 0;
  std::vector<std::int32_t> info;
};
NamesInPass g_namesInPass;

bool AutoUnitsKey(const EquationRec& e, std::string& more, std::vector<int>& vars) {
  more.clear();
  vars.clear();
  const BlockRec& b = CurrentBlock();
  if (b.Tag > 0) return false;  // a variable named as its block is refused there
  NamesInPass& names = g_namesInPass;
  if (names.block != &b || names.pass != g_passSerial) {
    names.block = &b;
    names.pass = g_passSerial;
    names.info.assign(static_cast<std::size_t>(b.NVars()) + 1, 0);
  } else if (names.info.size() < static_cast<std::size_t>(b.NVars()) + 1) {
    names.info.resize(static_cast<std::size_t>(b.NVars()) + 1, 0);
  }
  const auto& pol = e.PolArray;
  // The longest text of an entry is at most what the tokens add: a name, a
  // number, a property's name, a factor, an operator with its parentheses.
  std::size_t textBound = 0;
  for (std::size_t i = 0; i < pol.size(); ++i) {
    const int32_t t = pol[i];
    if (t == tok::Var && i + 1 < pol.size()) {
      const int v = pol[++i];
      if (v < 1 || v > b.NVars()) return false;
      std::int32_t& info = names.info[static_cast<std::size_t>(v)];
      if (info == 0) {
        const std::string& name = b.Var(v).Name;
        info = HasAnyOrDollar(name) ? -1 : static_cast<std::int32_t>(std::min<std::size_t>(name.size(), 1 << 20)) + 1;
      }
      if (info < 0) return false;
      textBound += static_cast<std::size_t>(info - 1);
      vars.push_back(v);
    } else if (t == tok::Const) {
      textBound += 16;
    } else if (t == tok::Convert) {
      textBound += 32;
    } else if (t >= tok::PropFirst && t <= tok::PropLast) {
      textBound += 24;
    } else if (t > 0 && t != tok::ArgSep) {
      textBound += 20;  // a power adds its exponent's number
    }
  }
  if (textBound >= 255) return false;
  const std::size_t nv = vars.size(), nc = e.ConArray.size();
  more.resize(nv * sizeof(std::uint16_t) + nc * sizeof(double));
  char* at = more.data();
  for (std::size_t k = 0; k < nv; ++k) {
    std::uint16_t same = 0;
    while (vars[same] != vars[k]) ++same;
    std::memcpy(at, &same, sizeof same);
    at += sizeof same;
  }
  if (nc > 0) std::memcpy(at, e.ConArray.data(), nc * sizeof(double));
  return true;
}

// Gives e's variables the automatic units an earlier copy's check gave, as
// its own check would; false when no copy passed so. (Kept out of line: most
// checks never come here.)
[[gnu::noinline]] bool PassLikeAnEarlierCopy(const EquationRec& e, const std::string& key) {
  if (g_autoUnitsPassed.empty()) return false;
  const auto it = g_autoUnitsPassed.find(key);
  if (it == g_autoUnitsPassed.end()) return false;
  static std::string more;
  static std::vector<int> vars;
  if (!AutoUnitsKey(e, more, vars)) return false;
  for (AutoUnitsPassed& copy : it->second) {
    if (copy.more != more) continue;
    BlockRec& b = CurrentBlock();
    VariableStates& states = g_variableStates;
    for (std::size_t k = 0; k < copy.given.size(); ++k) {
      const GivenUnits& g = copy.given[k];
      if (g.ordinal < 0 || g.ordinal >= static_cast<int>(vars.size())) continue;
      const int v = vars[static_cast<std::size_t>(g.ordinal)];
      VariableRec& var = b.Var(v);
      if (var.AutoSetUnits && var.Units == g.units) continue;
      var.Units = g.units;
      var.AutoSetUnits = true;
      g_checkChangedState = true;
      // Its state is read again (the other variables' states stand): the
      // state the first copy's variable took, in the class of this one's
      // before.
      if (states.block == &b && static_cast<std::size_t>(v) < states.vars.size()) {
        VariableState& st = states.vars[static_cast<std::size_t>(v)];
        VariableState& after = copy.statesAfter[k];
        if (after.pass == g_passSerial) {
          st = after;
          st.stamp = g_stateStamp;
        } else {
          st.stamp = 0;
          after = StateInPass(b, v);
        }
      }
    }
    // The fingerprint of the states of the variables the key gathered
    // (KeepVerdict) follows the units just given.
    PlainKeyScratch& keyed = g_pass.scratch;
    if (g_checkChangedState && keyed.eqn == &e && keyed.block == &b && keyed.stamp == g_stateStamp) {
      keyed.varsPrint = Fingerprint{};
      for (const std::int32_t v : keyed.vars) keyed.varsPrint.Mix(StateInPass(b, v).hash);
    }
    g_checkReusable = copy.reusable;
    g_lastCopyPass = &copy;
    return true;
  }
  return false;
}

// Remembers a check of e that passed giving units only to e's own variables.
[[gnu::noinline]] void RememberAutoUnitsPass(const EquationRec& e, const std::string& key, const std::vector<GivenUnits>& given,
                           bool reusable) {
  AutoUnitsPassed copy;
  std::vector<int> vars;
  if (!AutoUnitsKey(e, copy.more, vars)) return;
  for (const GivenUnits& g : given)
    if (g.ordinal < 0 || g.ordinal >= static_cast<int>(vars.size())) return;
  copy.given = given;
  copy.statesAfter.resize(given.size());
  copy.reusable = reusable;
  auto& copies = g_autoUnitsPassed[key];
  copies.push_back(std::move(copy));
  g_lastCopyPass = &copies.back();
}


// Whether the text of message id reads any of the placeholders %%1..%%4.
bool ReadsPlaceholders(int id) {
  const std::string_view text = MessageText(id);
  for (std::size_t i = text.find("%%"); i != std::string_view::npos; i = text.find("%%", i + 1)) {
    if (i + 2 < text.size() && text[i + 2] >= '1' && text[i + 2] <= '4') return true;
  }
  return false;
}

}  // namespace

UnitCheckPassScope::UnitCheckPassScope() {
  if (g_pass.depth == 0) ++g_passSerial;
  ++g_pass.depth;
  ++g_num4MemoDepth;
  if (g_offeredMemo.depth++ == 0) RefreshOfferedMemo();
  ++g_stateStamp;
}

UnitCheckPassScope::~UnitCheckPassScope() {
  ++g_stateStamp;
  if (--g_num4MemoDepth == 0) g_num4Memo.clear();
  if (--g_offeredMemo.depth == 0) {
    RefreshOfferedMemo();
    std::erase_if(g_offeredMemo.texts, [](const auto& kv) { return kv.second.warned; });
    if (g_offeredMemo.texts.size() > 4096) g_offeredMemo.texts.clear();
  }
  if (--g_pass.depth == 0) {
    g_pass.verdicts.clear();
    g_autoUnitsPassed.clear();
    g_lastCopyPass = nullptr;
    g_variableStates.classes.clear();
    g_variableStates.classUnits.clear();
    g_variableStates.block = nullptr;
  }
}
std::vector<int> VariablesWithoutUnitsBesideUnits(const EquationRec& e) {
  const BlockRec& b = CurrentBlock();
  // Gathered in a list kept from one equation to the next: most equations
  // have nothing to answer.
  static std::vector<int> bare;
  bare.clear();
  const auto& pol = e.PolArray;
  bool unitsSeen = false;
  int consts = 0;
  for (std::size_t i = 0; i < pol.size(); ++i) {
    const int32_t t = pol[i];
    if (t == tok::Var && i + 1 < pol.size()) {
      const int v = pol[++i];
      if (v < 1 || v > b.NVars()) continue;
      const VariableRec& var = b.Var(v);
      if (var.isStringVar) continue;
      if (var.Units.find_first_not_of(' ') == std::string::npos) {  // blank
        if (std::find(bare.begin(), bare.end(), v) == bare.end()) bare.push_back(v);
      } else {
        unitsSeen = true;
      }
      continue;
    }
    if (t == tok::RoutineVar || t == tok::NamedConst || t == tok::Jump || t == tok::ImagVar) {
      ++i;
      continue;
    }
    if (t == tok::Const) {
      const std::size_t k = static_cast<std::size_t>(consts++);
      if (k < e.ConUnitsArray.size() && e.ConUnitsArray[k] >= 1) {
        const std::string& u = StringByIndex(e.ConUnitsArray[k]);
        const std::string_view trimmed = TrimView(u, " ");
        if (!trimmed.empty() && trimmed != "-") unitsSeen = true;
      }
    }
  }
  // Nothing in the equation has units: no list.
  if (!unitsSeen || bare.empty()) return {};
  return bare;
}

UnitCheckServices& UnitCheckHooks() { return *g_services; }
void InstallUnitCheckServices(UnitCheckServices* s) { g_services = s ? s : &g_defaultServices; }
void InstallUnitCheckTables(UnitCheckTables* t) { g_tables = t ? t : &g_defaultTables; }

const UnitEntry& UnitStackEntry(int k) {
  return g_unitStack[static_cast<std::size_t>(std::clamp(k, 0, kUnitStackSize))];
}

bool LastUnitCheckChangedState() { return g_checkChangedState; }

void CheckUnits(EquationRec* eqn, int helpContext, int routineNo, bool fix) {
  MessageHelpContext = 0;
  g_checkChangedState = false;
  g_checkReusable = routineNo == 0;
  g_lastCopyPass = nullptr;
  g_checkPassedPlainly = false;
  CurrentRoutineNo = routineNo;
  if (eqn == nullptr || eqn->EType == RealImagType::imagPart || !eqn->DoCheckUnits ||
      eqn->isDiagramEqn || eqn->isVarInfoEqn) {
    return;
  }
  // The key's walk of the token code also tells whether the check is worth
  // doing; without a key, WorthChecking does.
  const int made = fix ? 0 : PassKey(*eqn, routineNo, helpContext);
  if (made < 0 || (made == 0 && !WorthChecking(*eqn, routineNo))) return;
  const bool keyed = made > 0;
  if (keyed) {
    const auto it = g_pass.verdicts.find(g_pass.key);
    if (it != g_pass.verdicts.end()) {
      // As the check of an equation with that key left them.
      const PassVerdict& kept = it->second;
      g_checkReusable = kept.reusable;
      if (kept.id != 0) {
        SetError(kept.id);
        MessageHelpContext = kept.help;
        if (kept.id == kMsgStoredText || kept.id == kMsgStoredWarning) StoredMessageText = kept.text;
      } else {
        g_checkPassedPlainly = true;
      }
      return;
    }
    if (!g_autoUnitsPassed.empty() && !g_checkGivesNothing && PassLikeAnEarlierCopy(*eqn, g_pass.key)) return;
  }
  // Whether this check raised a warning: its verdict is then not the key's.
  std::optional<CountedWarnings> raised;
  if (keyed) raised.emplace();
  for (auto& p : eqn->PropFuncs) {
    if (p && p->CodeCharNo < 0) p->CodeCharNo = -p->CodeCharNo;
  }
  Checker& c = g_lastCheck;
  c = Checker{};
  g_unitsGiven.clear();
  ClearUnitStack();
  c.eqn = eqn;
  c.help = helpContext;
  c.routine = routineNo;
  c.fix = fix;
  EquationRec* savedCurrent = CurrentEquation;
  CurrentEquation = eqn;
  c.Walk();
  CurrentEquation = savedCurrent;
  if (!c.stop) {
    if (c.n != 1 && ErrorState <= 0) SetError(kMsgSyntaxMissingOperator);
    if (ErrorState == kMsgStackFull && c.overflowClearable) ClearError();
  }
  g_checkReusable = g_checkReusable && c.reusable;
  // The variables may read otherwise now.
  if (g_checkChangedState) ++g_stateStamp;
  if (!keyed) return;
  // A check that gave nothing where it would have given units is not the
  // one a check with that key makes.
  if (g_checkGivesNothing && g_checkWouldChange) return;
  if (ErrorState == 0 && c.plain) {
    g_checkPassedPlainly = g_unitsGiven.empty();
    if (g_checkPassedPlainly) g_pass.verdicts.emplace(g_pass.key, PassVerdict{g_checkReusable, 0, 0, std::string()});
    else RememberAutoUnitsPass(*eqn, g_pass.key, g_unitsGiven, g_checkReusable);
  } else if (ErrorState > 0 && !c.named && !g_checkChangedState && raised->Count() == 0) {
    // A problem whose message was made from the key's parts alone (units,
    // operators, exponents), not from a name or a number as written: the
    // copies of a line with the same key have the same message. A message
    // that reads placeholders is left to each check (they may hold what an
    // earlier message left).
    const bool stored = ErrorState == kMsgStoredText || ErrorState == kMsgStoredWarning;
    if (stored || !ReadsPlaceholders(ErrorState)) {
      g_pass.verdicts.emplace(g_pass.key, PassVerdict{g_checkReusable, ErrorState, MessageHelpContext,
                                                      stored ? StoredMessageText : std::string()});
    }
  }
}

namespace {

// What else a check reads: the unit system, the run of the compiler that
// made the equations, the unit library, the separators, the search
// direction of unit names and the options the check and its numbers follow.
struct VerdictContext {
  UnitInfoRec units;
  std::uint64_t compileRun = 0;
  std::uint64_t library = 0;
  char decimal = '.', list = ',';
  bool fromEnd = false, autoUnits = false, thousands = false;
  bool operator==(const VerdictContext&) const = default;
};

VerdictContext CurrentVerdictContext() {
  return VerdictContext{UnitInfo(),
                        CompileRunSerial,
                        UnitLibraryGeneration(),
                        DecimalSeparator,
                        ListSeparator,
                        UnitSearchFromEnd,
                        FormatInfo().DoAutoSetUnits,
                        FormatInfo().DoThousandsSeparator};
}

// The verdicts of the checks that may be reused, by equation, with what they
// were made from. An entry is used only while its equation's fingerprint and
// the context are the same as when it was made: whoever changes the units of
// a variable, the unit system or the library makes it stale by doing so, and
// an equation record made anew at the same address holds other tokens or
// names its variables otherwise.
struct StoredVerdict {
  const EquationRec* eqn = nullptr;
  bool valid = false;
  int id = 0;
  std::uint32_t message = 0;  // index into VerdictStore::messages
  std::uint64_t fingerprint = 0;
  // The variables the equation names, each once: VerdictStore::vars[varsAt..].
  std::uint32_t varsAt = 0, varsCount = 0, varsRoom = 0;
};
struct VerdictStore {
  std::vector<StoredVerdict> verdicts;
  // Open addressing by the equation's address: 1 + the index of its verdict,
  // 0 for an empty slot; the size a power of two, at most half full.
  std::vector<std::uint32_t> slots;
  std::vector<std::int32_t> vars;
  std::vector<std::string> messages{std::string()};  // [0]: none
  VerdictContext context;
  // SameVerdictContext's answer while contextStamp is the current stamp.
  std::uint32_t contextStamp = 0;
  std::uint64_t contextLibrary = 0;
  bool contextSame = false;
  // Marks of the variables met while an equation's list is gathered.
  std::vector<std::uint32_t> seen;
  std::uint32_t seenMark = 0;

  std::size_t Slot(const EquationRec* e) const {
    // The top bits of the address times the golden ratio.
    const std::uint64_t h = reinterpret_cast<std::uintptr_t>(e) * 0x9E3779B97F4A7C15ULL;
    return static_cast<std::size_t>(h >> (64 - std::countr_zero(slots.size())));
  }
  StoredVerdict* Find(const EquationRec* e) {
    if (slots.empty()) return nullptr;
    for (std::size_t s = Slot(e);; s = (s + 1) & (slots.size() - 1)) {
      const std::uint32_t k = slots[s];
      if (k == 0) return nullptr;
      if (verdicts[k - 1].eqn == e) return &verdicts[k - 1];
    }
  }
  StoredVerdict& Add(const EquationRec* e) {
    if (StoredVerdict* v = Find(e)) return *v;
    if (2 * (verdicts.size() + 1) > slots.size()) {
      slots.assign(std::bit_ceil(std::max<std::size_t>(64, 4 * (verdicts.size() + 1))), 0);
      for (std::size_t k = 0; k < verdicts.size(); ++k) Place(verdicts[k].eqn, static_cast<std::uint32_t>(k));
    }
    verdicts.push_back(StoredVerdict{e});
    Place(e, static_cast<std::uint32_t>(verdicts.size() - 1));
    return verdicts.back();
  }
  // Room for n verdicts, so that keeping them moves nothing.
  void Reserve(std::size_t n) {
    verdicts.reserve(n);
    if (2 * n + 2 > slots.size()) {
      slots.assign(std::bit_ceil(std::max<std::size_t>(64, 2 * n + 2)), 0);
      for (std::size_t k = 0; k < verdicts.size(); ++k) Place(verdicts[k].eqn, static_cast<std::uint32_t>(k));
    }
  }
  void Place(const EquationRec* e, std::uint32_t k) {
    std::size_t s = Slot(e);
    while (slots[s] != 0) s = (s + 1) & (slots.size() - 1);
    slots[s] = k + 1;
  }
  void Clear() {
    verdicts.clear();
    std::fill(slots.begin(), slots.end(), 0U);
    vars.clear();
    messages.resize(1);
  }
};
VerdictStore g_verdicts;

// What a reusable check of e in the current block reads of the equation and
// of the block's variables: the size of its token code, its numbers, and the
// units, automatic-units mark, display style and kind of each variable it
// names (vars, gathered from the token code when the verdict was kept). (Its
// tokens, the unit texts of its numbers, its strings, its property calls and
// the names of its variables are made by the compilation: CompileRunSerial
// covers them.) False when a variable is no longer there.
// The fingerprint of a verdict: the states of the variables (f holds them,
// each once in the order first met), their count, then the equation.
std::uint64_t FinishFingerprint(Fingerprint f, std::uint32_t count, const EquationRec& e, const BlockRec& b) {
  f.Mix(count);
  f.Mix(reinterpret_cast<std::uintptr_t>(&b));
  f.Mix((e.DoCheckUnits ? 1U : 0U) | (e.isDiagramEqn ? 2U : 0U) | (e.isVarInfoEqn ? 4U : 0U) |
        (static_cast<unsigned>(e.EType) << 3));
  f.Mix(e.ConArray.size());
  for (const double x : e.ConArray) f.Mix(std::bit_cast<std::uint64_t>(x));
  f.Mix(e.ConUnitsArray.size());
  f.Mix(e.StrArray.size());
  f.Mix(e.PropFuncs.size());
  f.Mix(e.PolArray.size());
  return f.h;
}

bool EquationFingerprint(const EquationRec& e, const std::int32_t* vars, std::uint32_t count,
                         std::uint64_t& out) {
  const BlockRec& b = CurrentBlock();
  Fingerprint f;
  const bool inPass = g_pass.depth > 0;
  for (std::uint32_t k = 0; k < count; ++k) {
    const int v = vars[k];
    if (v < 1 || v > b.NVars()) return false;
    f.Mix(VariableHash(b, v, inPass));
  }
  out = FinishFingerprint(f, count, e, b);
  return true;
}

// Writes the variables e names, each once in the order first met, into the
// store's list for verdict v (in place of its last list when that is long
// enough), and v's fingerprint (EquationFingerprint over that list). The
// key of the check just made gathered them when it was made for e with the
// states as they are.
void GatherVariables(const EquationRec& e, StoredVerdict& v) {
  VerdictStore& s = g_verdicts;
  const BlockRec& b = CurrentBlock();
  const std::size_t end = s.vars.size();
  Fingerprint f;
  const PlainKeyScratch& keyed = g_pass.scratch;
  if (g_pass.depth > 0 && keyed.eqn == &e && keyed.block == &b && keyed.stamp == g_stateStamp) {
    s.vars.insert(s.vars.end(), keyed.vars.begin(), keyed.vars.end());
    f = keyed.varsPrint;
  } else {
    const std::size_t n = static_cast<std::size_t>(b.NVars()) + 1;
    if (s.seen.size() < n) s.seen.resize(n, 0);
    if (++s.seenMark == 0) {
      std::fill(s.seen.begin(), s.seen.end(), 0U);
      s.seenMark = 1;
    }
    const bool inPass = g_pass.depth > 0;
    const auto& pol = e.PolArray;
    for (std::size_t i = 0; i < pol.size(); ++i) {
      const int32_t t = pol[i];
      if (t == tok::Var && i + 1 < pol.size()) {
        const int var = pol[++i];
        if (var < 1 || var > b.NVars() || s.seen[static_cast<std::size_t>(var)] == s.seenMark) continue;
        s.seen[static_cast<std::size_t>(var)] = s.seenMark;
        s.vars.push_back(var);
        f.Mix(VariableHash(b, var, inPass));
      } else if (t == tok::RoutineVar || t == tok::NamedConst || t == tok::Jump || t == tok::ImagVar) {
        ++i;
      }
    }
  }
  const auto count = static_cast<std::uint32_t>(s.vars.size() - end);
  if (count <= v.varsRoom) {
    std::copy(s.vars.begin() + static_cast<std::ptrdiff_t>(end), s.vars.end(),
              s.vars.begin() + static_cast<std::ptrdiff_t>(v.varsAt));
    s.vars.resize(end);
  } else {
    v.varsAt = static_cast<std::uint32_t>(end);
    v.varsRoom = count;
  }
  v.varsCount = count;
  v.fingerprint = FinishFingerprint(f, count, e, b);
}

// The index of message text m among the kept ones: the one kept last when it
// is the same (the copies of a line), else a new one.
std::uint32_t KeepMessage(const std::string& m) {
  auto& kept = g_verdicts.messages;
  if (m.empty()) return 0;
  if (kept.size() < 2 || kept.back() != m) kept.push_back(m);
  return static_cast<std::uint32_t>(kept.size() - 1);
}

// Whether the context is the one the kept verdicts were made in. In a pass
// nothing but a check changes the options, the unit system and the
// separators, so they are compared once for each stamp; the unit library
// may grow during a check (a unit read for the first time) and is compared
// each time.
bool SameVerdictContext() {
  const std::uint64_t library = UnitLibraryGeneration();
  if (g_pass.depth > 0 && g_verdicts.contextStamp == g_stateStamp && g_verdicts.contextLibrary == library)
    return g_verdicts.contextSame;
  g_verdicts.contextSame = CurrentVerdictContext() == g_verdicts.context;
  g_verdicts.contextStamp = g_pass.depth > 0 ? g_stateStamp : 0;
  g_verdicts.contextLibrary = library;
  return g_verdicts.contextSame;
}

// Keeps the outcome of the check of e just made (the error state it left),
// when it may be reused and showed nothing beside its verdict.
void KeepVerdict(const EquationRec& e, const CountedWarnings& raised) {
  if (!g_checkReusable || g_checkChangedState || raised.Count() > 0) {
    if (StoredVerdict* v = g_verdicts.Find(&e)) v->valid = false;
    return;
  }
  if (!SameVerdictContext()) {
    g_verdicts.Clear();
    g_verdicts.context = CurrentVerdictContext();
    g_verdicts.contextSame = true;
    g_verdicts.contextLibrary = g_verdicts.context.library;
  }
  StoredVerdict& v = g_verdicts.Add(&e);
  v.id = ErrorState;
  if (ErrorState == 0 || ErrorState == kMsgLookupNotFound) {
    v.message = 0;
  } else if (ErrorState == kMsgStoredText || ErrorState == kMsgStoredWarning) {
    v.message = KeepMessage(StoredMessageText);
  } else {
    v.message = KeepMessage(LoadMessage(ErrorState));
  }
  GatherVariables(e, v);
  v.valid = true;
}

// Keeps the verdict of e after its check in a block pass. A check that gave
// variables automatic units is not the one the next check makes, with those
// units: that one is made now, giving nothing (its verdict is kept only when
// it would give nothing either), as EquationUnitVerdict would make it; or,
// for a copy that passed as an earlier one did, taken from that one's. The
// error state and what LastUnitCheckChangedState answers are the first
// check's.
void KeepPassVerdict(EquationRec& e, const CountedWarnings& raised) {
  if (!g_checkChangedState) {
    KeepVerdict(e, raised);
    return;
  }
  AutoUnitsPassed* const copy = g_lastCopyPass;
  const bool reusable = g_checkReusable;
  if (copy != nullptr && copy->afterKnown && ErrorState == 0) {
    g_checkChangedState = false;
    g_checkReusable = copy->afterReusable;
    KeepVerdict(e, raised);
  } else {
    const SavedErrorState first;
    ClearError();
    g_checkGivesNothing = true;
    g_checkWouldChange = false;
    CheckUnits(&e, 0, 0, false);
    g_checkGivesNothing = false;
    if (g_checkWouldChange) g_checkChangedState = true;
    KeepVerdict(e, raised);
    // A check of a copy in the same state with those units passes as this
    // one when it passed plainly.
    if (copy != nullptr && !g_checkWouldChange && ErrorState == 0 && g_checkPassedPlainly) {
      copy->afterKnown = true;
      copy->afterReusable = g_checkReusable;
    }
    first.Restore();
  }
  g_checkChangedState = true;
  g_checkReusable = reusable;
}

const StoredVerdict* FindVerdict(const EquationRec& e) {
  const StoredVerdict* v = g_verdicts.Find(&e);
  if (v == nullptr || !v->valid || !SameVerdictContext()) return nullptr;
  std::uint64_t now = 0;
  if (!EquationFingerprint(e, g_verdicts.vars.data() + v->varsAt, v->varsCount, now) || now != v->fingerprint)
    return nullptr;
  return v;
}

}  // namespace

int EquationUnitVerdict(EquationRec& e, int helpContext, std::string& message) {
  std::string_view shown;
  const int id = EquationUnitVerdict(e, helpContext, message, shown);
  if (shown.data() != message.data()) message.assign(shown);
  return id;
}

int EquationUnitVerdict(EquationRec& e, int helpContext, std::string& scratch, std::string_view& message) {
  message = {};
  if (const StoredVerdict* kept = FindVerdict(e)) {
    // As a check of the Main set would leave them.
    CurrentRoutineNo = 0;
    ClearError();
    message = g_verdicts.messages[kept->message];
    return kept->id;
  }
  ClearError();
  const CountedWarnings raised;
  CheckUnits(&e, helpContext, 0, false);
  // A check that gave units to a variable is made again with them: the
  // verdict is the one those units give.
  if (ErrorState != 0 && LastUnitCheckChangedState()) {
    ClearError();
    CheckUnits(&e, helpContext, 0, false);
  }
  const int id = ErrorState;
  scratch.clear();
  if (id != 0 && id != kMsgLookupNotFound) scratch = LoadMessage(id);
  message = scratch;
  KeepVerdict(e, raised);
  ClearError();
  return id;
}

int RecheckEquationUnits(EquationRec& eqn, int routineNo) {
  const SavedErrorState held;
  ClearError();
  CheckUnits(&eqn, 0, routineNo, false);
  eqn.UnitsOK = static_cast<int16_t>(ErrorState);
  held.Restore();
  return eqn.UnitsOK;
}

namespace {

// Whether the check reads variable var with units (Checker::PushVariable):
// those written for it, but also a time of day's hours and the text a
// string holds, which no units of its own tell.
bool ReadWithUnits(const VariableRec& var) {
  return !var.Units.empty() || var.isStringVar || var.DisplayF.Style == DecStyle::TimeForm;
}

// Whether the first sweep (g_strictAutoUnits) may give a variable of the
// block units: only then is it made there, since it keeps nothing else.
// Units are given from a side that has units; in equations of variables,
// constants and operators those come only from a variable or a constant
// with units, and a variable has units only from them. So a block whose
// equations hold nothing else, and no variable or constant read with units, is
// left to the usual sweep (a text without units). Anything else (a call, a
// table, a conversion, a routine's variable) may carry units.
bool MayGiveUnitsFirst(const BlockRec& b) {
  for (const auto& e : b.Equations) {
    if (!e) continue;
    const auto& pol = e->PolArray;
    int consts = 0;
    for (std::size_t i = 0; i < pol.size(); ++i) {
      const int32_t t = pol[i];
      if (t == tok::Var) {
        if (i + 1 >= pol.size()) return true;
        const int v = pol[++i];
        if (v < 1 || v > b.NVars() || ReadWithUnits(b.Var(v))) return true;
      } else if (t == tok::Const) {
        const std::size_t k = static_cast<std::size_t>(consts++);
        if (k < e->ConUnitsArray.size() && e->ConUnitsArray[k] >= 1) return true;
      } else if (t == tok::NamedConst) {
        // A constant of the table (pi, g#) as the check reads it.
        if (i + 1 >= pol.size()) return true;
        double value = 0;
        std::string units, name;
        if (g_services->NamedConstant(pol[++i], value, units, name) && !units.empty() && TrimBlanks(units) != "-")
          return true;
      } else if (t == tok::EndOfCode || t == tok::EndOfTrailer) {
        break;
      } else {
        // Operators and functions whose result has the units of their
        // arguments or none (Min, Max, Average, Sum and Product those of
        // their first).
        const bool plainOperation = (t >= tok::EndMark && t <= tok::Colon) || (t >= tok::Exp && t <= tok::Abs) ||
                                    (t >= tok::Sinh && t <= tok::Tanh) || t == tok::NArgFunc;
        if (!plainOperation) return true;
      }
    }
  }
  return false;
}

}  // namespace

int CheckBlockUnits(BlockRec& block, int routineNo) {
  const UnitCheckPassScope pass;
  BlockRec* saved = &CurrentBlock();
  SetCurrentBlock(&block);
  int problems = 0;
  for (auto& e : block.Equations) {
    if (!e) continue;
    ClearError();
    const CountedWarnings raised;
    CheckUnits(e.get(), 0, routineNo, false);
    if (routineNo == 0 && !g_strictAutoUnits) KeepPassVerdict(*e, raised);
    e->UnitsOK = static_cast<int16_t>(ErrorState > 0 ? ErrorState : 0);
    if (ErrorState > 0) ++problems;
  }
  ClearError();
  SetCurrentBlock(saved == &MainBlock() ? nullptr : saved);
  return problems;
}

int CheckUnitsAfterCompile() {
  // A distributable program reports no unit problems (its check is off), but
  // the pass still runs there for the units it suggests, so that values show
  // the units the full program shows them in.
  const bool suggestOnly = DistributableMode && FormatInfo().DoAutoSetUnits;
  // The verdicts kept are those of the equations as this compilation made them.
  g_verdicts.Clear();
  g_unitsNotOffered.clear();
  g_parameterUnitsNotOffered.clear();
  if (!FormatInfo().AutoCheckUnits && !suggestOnly) return 0;
  const SavedErrorState saved;
  int savedRoutine = CurrentRoutineNo;
  int problems = 0;
  BlockList& bl = Blocks();
  auto checked = [&bl](std::size_t i) {
    const BlockRec* b = bl.blocks[i].get();
    return b != nullptr && (i == 0 || (b->inUse && !b->isExternal));
  };
  std::size_t equations = 0;
  for (std::size_t i = 0; i < bl.blocks.size(); ++i) {
    if (checked(i)) equations += bl.blocks[i]->Equations.size();
  }
  g_verdicts.Reserve(equations);
  bool subprograms = false;
  for (std::size_t i = 1; i < bl.blocks.size(); ++i) subprograms = subprograms || checked(i);
  // First a sweep that gives automatic units only from sides whose
  // variables all have units: d = v*t checked before the equation that gives
  // v its units must not take the units of t alone. Its verdicts and
  // warnings are not kept; the sweep after it, as always, gives the rest
  // (from sides whose variables are dimensionless) and the verdicts.
  if (FormatInfo().DoAutoSetUnits) {
    const HeldWarnings held;
    const StrictAutoUnitsScope strict;
    for (std::size_t i = 0; i < bl.blocks.size(); ++i)
      if (checked(i) && MayGiveUnitsFirst(*bl.blocks[i])) CheckBlockUnits(*bl.blocks[i], 0);
    // A subprogram's inputs take their units from the Main program's calls
    // and its outputs give theirs back to them: the Main program once more,
    // once the subprograms have theirs.
    if (subprograms && MayGiveUnitsFirst(*bl.blocks[0])) CheckBlockUnits(*bl.blocks[0], 0);
  }
  // A subprogram's outputs give their units to the Main program's calls
  // only once the subprogram is checked, and its inputs take theirs from
  // those calls: with subprograms, the Main program is checked before them
  // (its warnings set aside) and once more after them.
  if (subprograms && checked(0)) {
    const HeldWarnings held;
    CheckBlockUnits(*bl.blocks[0], 0);
  }
  for (std::size_t i = subprograms ? 1 : 0; i < bl.blocks.size(); ++i) {
    if (checked(i)) problems += CheckBlockUnits(*bl.blocks[i], 0);
  }
  if (subprograms && checked(0)) problems += CheckBlockUnits(*bl.blocks[0], 0);
  // A complex number's two parts are one quantity: the imaginary part shows
  // the units its real part was given (operands and sides carry them on the
  // real part only).
  for (std::size_t i = 0; i < bl.blocks.size(); ++i) {
    BlockRec* b = bl.blocks[i].get();
    if (!checked(i) || !b->doComplex || g_checkGivesNothing) continue;
    for (VariableRec& re : b->Variable) {
      if (re.EType != RealImagType::realPart || re.PVarNo <= 0 || re.PVarNo > b->NVars()) continue;
      VariableRec& im = b->Var(re.PVarNo);
      const std::string units = TrimBlanks(re.Units);
      if (im.EType != RealImagType::imagPart || units.empty() || units == "-") continue;
      // An angle's imaginary part is no angle of that unit (arcsin's is in
      // radians whatever the unit system): it is left without units.
      const std::string upper = UpperCase(units);
      if (upper == "DEG" || upper == "RAD") continue;
      if (!TrimBlanks(im.Units).empty() && !im.AutoSetUnits) continue;
      if (im.Units == re.Units) continue;
      im.Units = re.Units;
      im.AutoSetUnits = true;
      g_checkChangedState = true;
    }
  }
  saved.Restore();
  CurrentRoutineNo = savedRoutine;
  return problems;
}

namespace {
// The unit check as the compiler sees it.
class CompileUnitChecks final : public UnitCheckService {
 public:
  // Once a compile run: a solve whose directives save tables has the check
  // made before they are written (their columns show the automatic units),
  // and the call at the end of that run finds it made.
  void CheckAfterCompile() override {
    if (checked_ && checkedRun_ == CompileRunSerial) return;
    checked_ = true;
    checkedRun_ = CompileRunSerial;
    CheckUnitsAfterCompile();
    if (IntegralTableService* tables = IntegralTables())
      for (const auto& b : Blocks().blocks)
        if (b) tables->KeepColumnUnits(*b);
    NoteSuggestedColumnUnits();
  }
  void SetRoutineUnits(int k, const std::string& units) override {
    FuncProcRec* r = Routine(CurrentRoutineNo);
    if (r == nullptr || k < 0 || k >= static_cast<int>(r->Pars.size())) return;
    ParRec& p = r->Pars[static_cast<std::size_t>(k)];
    p.Units = units.substr(0, 30);  // units texts hold at most 30 characters
    p.AutoSetUnits = false;
  }

 private:
  bool checked_ = false;
  std::uint64_t checkedRun_ = 0;
};
CompileUnitChecks g_compileChecks;
}  // namespace

void InstallUnitCheck() {
  InstallUnitCheckService(&g_compileChecks);
  // What a document's checks remembered ends with it.
  static const bool resetAdded = (RegisterDocumentReset([] {
                                    if (g_offeredMemo.depth == 0) g_offeredMemo.texts.clear();
                                  }),
                                  true);
  (void)resetAdded;
}

void ReportUnitProblems(const std::function<std::string(const EquationRec&)>& shownText) {
  const UnitCheckPassScope pass;
  const int pending = ErrorState;
  for (const auto& e : MainBlock().Equations) {
    if (!e || e->UnitsOK <= 0 || !e->DoCheckUnits) continue;
    ClearError();
    CheckUnits(e.get(), 0, 0, false);
    if (ErrorState > 0) {
      std::string eq = e->PEqn;
      if (!eq.empty() && eq[0] == '~') eq.erase(0, 1);
      if (shownText) eq = shownText(*e);
      Warnings().AddWarning(LoadMessage(ErrorState) + "  (" + eq + ")");
    }
    ClearError();
  }
  ErrorState = pending;
}

}  // namespace zor
