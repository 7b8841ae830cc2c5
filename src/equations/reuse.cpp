/*
 * Keeps compiled records in a pool keyed by equation set and text, hands them out again when the
 * same statement returns, and recognises equations that merely give a variable a constant.
 * AddToEquationPool drops the records marked by MarkCompileFailed, so the marks may be cleared
 * only after the pool is filled. ReuseCompiledEquation moves a record into CurrentEquation and
 * walks its token code to register its variables again. DetectDirectAssignment works on
 * CurrentEquation too: it takes units from the constant first, then sets the value through
 * ApplyDirectAssignment or, inside a routine, through a hook.
 */
#include "equations/reuse.h"

#include <deque>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "core/charsets.h"
#include "core/errors.h"
#include "core/handles.h"
#include "core/tokens.h"
#include "equations/compile_state.h"
#include "equations/services.h"
#include "equations/compiler.h"
#include "equations/names.h"
#include "equations/vartable.h"

namespace zor {

namespace {

inline constexpr int kDirectAssignmentBlock = -32766;
// Unit codes are this base plus an index into the string table: 216007 means string 1.
inline constexpr int32_t kUnitCodeBase = 216006;

struct Pool {
  std::unordered_map<std::string, std::deque<std::unique_ptr<EquationRec>>> byText;
  // Total over all deques; the functions that add, take or clear records must keep it in step.
  size_t count = 0;
};
Pool& ThePool() {
  static Pool p;
  return p;
}

// The separator keeps tag and text apart: tag 1 with text "2x=3" and tag 12 with text "x=3" get
// different keys.
std::string PoolKey(int tag, const std::string& text) {
  std::string k = std::to_string(tag);
  k += '\x01';
  k += text;
  return k;
}

bool IntegrationVariable(const VariableRec& v) { return v.InUse == -3; }

void SetVarUnits(int v, const std::string& units) {
  BlockRec& b = CurrentBlock();
  if (v < 1 || v > b.NVars()) return;
  b.Var(v).Units = units.substr(0, kMaxNameLength);
  b.Var(v).AutoSetUnits = false;
}

// The upper limit is tested before the cast so that the number fits an int, and the negated
// comparison also turns NaN away. A fraction is cut off: 216008.9 gives index 2.
std::string UnitOfCode(double code) {
  if (!(code > kUnitCodeBase) || code > 2.0e9) return {};
  int idx = static_cast<int>(code) - kUnitCodeBase;
  if (idx < 1 || idx > StringTableCount()) return {};
  return StringByIndex(idx);
}

// The pointers serve as keys and are never dereferenced, so a record may be destroyed while its
// mark is still here.
std::unordered_set<const EquationRec*>& FailedCompiles() {
  static std::unordered_set<const EquationRec*> s;
  return s;
}

}  // namespace

void MarkCompileFailed(const EquationRec* e) {
  if (e != nullptr) FailedCompiles().insert(e);
}

void ForgetFailedCompiles() { FailedCompiles().clear(); }

void AddToEquationPool(int blockTag, std::unique_ptr<EquationRec> e) {
  if (!e || !e->HasText || e->PEqn.empty() || e->PEqn[0] == '~') return;
  if (FailedCompiles().erase(e.get()) > 0) return;
  Pool& p = ThePool();
  p.byText[PoolKey(blockTag, e->PEqn)].push_back(std::move(e));
  ++p.count;
}

void AddToEquationPool(int blockTag, std::vector<std::unique_ptr<EquationRec>>&& eqns) {
  for (auto& e : eqns) AddToEquationPool(blockTag, std::move(e));
  eqns.clear();
}

void ClearEquationPool() {
  ThePool().byText.clear();
  ThePool().count = 0;
}

size_t EquationPoolSize() { return ThePool().count; }

bool ReuseCompiledEquation(const std::string& text) {
  Pool& p = ThePool();
  if (p.count == 0 || CurrentEquation == nullptr || text.empty() || text[0] == '~') return false;
  auto it = p.byText.find(PoolKey(CurrentBlock().Tag, text));
  if (it == p.byText.end() || it->second.empty()) return false;
  // The oldest record goes first, so repeated statements are taken over in the order they were
  // added.
  std::unique_ptr<EquationRec> old = std::move(it->second.front());
  it->second.pop_front();
  if (it->second.empty()) p.byText.erase(it);
  --p.count;
  *CurrentEquation = std::move(*old);
  // What a DUPLICATE block gave its copies is given again by the block, if
  // the statement still stands in one.
  CurrentEquation->IsLoopEqn = false;
  CurrentEquation->LoopEqnInfo.reset();
  CurrentEquation->LoopShownByFirst = false;

  const auto& pol = CurrentEquation->PolArray;
  // One pass over the code: a statement of TableRun# makes the runs of a
  // table compile again for each run, taken over or compiled; a main
  // equation's variables are in use.
  const bool mainSet = CurrentRoutineNo == 0;
  for (size_t i = 0; i < pol.size(); ++i) {
    const int32_t t = pol[i];
    if (t == tok::EndOfCode) break;
    if (t == tok::TableRunNo) DependsOnTableRun = true;
    if (mainSet && (t == tok::Var || t == tok::ImagVar) && i + 1 < pol.size())
      RegisterVariableInUse(pol[i + 1], "");
    // The operand word is stepped over; otherwise a variable number that equals a token code would
    // be read as a token.
    if (tok::HasArgWord(t)) ++i;
  }
  // Inside a routine, number 0 is the function's own value, so a record that assigns it must mark
  // the value as given; EndRoutine refuses a function without that mark.
  if (!mainSet && pol.size() > 1 && pol[1] == 0 && RoutineHooks().MarkValueAssigned) {
    RoutineHooks().MarkValueAssigned();
  }
  // A direct assignment left Skip set in its record. It starts cleared here, and
  // ApplyDirectAssignment sets it again if the equation still qualifies.
  CurrentEquation->Skip = false;
  return true;
}

// Limits given by another variable are copied as numbers now; a limit variable number of 0 or
// outside the block leaves the limit alone.
void CopyLimitValues(int v) {
  BlockRec& b = CurrentBlock();
  if (v < 1 || v > b.NVars()) return;
  VariableRec& r = b.Var(v);
  if (r.LowerVarNo > 0 && r.LowerVarNo <= b.NVars()) r.Lower = b.Var(r.LowerVarNo).Value;
  if (r.UpperVarNo > 0 && r.UpperVarNo <= b.NVars()) r.Upper = b.Var(r.UpperVarNo).Value;
}

void ApplyDirectAssignment(double value) {
  EquationRec* e = CurrentEquation;
  BlockRec& b = CurrentBlock();
  if (e == nullptr || e->PolArray.size() < 2) return;
  const int v = e->PolArray[1];
  if (v < 1 || v > b.NVars()) return;
  // This test must precede the one for negative InUse, since -3 would pass that too and give the
  // other message.
  if (IntegrationVariable(b.Var(v))) {
    SetPlaceholder(1, b.Var(v).Name);
    SetError(kMsgIntegrationVarSet);
    return;
  }
  if (b.Var(v).InUse < 0) {
    const std::string note = LetterCaseNote(e->PEqn, b.Var(v).Name);
    SetPlaceholder(1, b.Var(v).Name);
    SetPlaceholder(2, note);
    SetError(kMsgAlreadySet);
    return;
  }
  // Stored before CopyLimitValues, which reads the Value of the limit variables: a limit that
  // refers to v itself then gets the new number.
  b.Var(v).Value = value;
  if (!CommandCompile) {
    CopyLimitValues(v);
    if (ErrorState != 0) return;
  }
  b.Var(v).Value = value;
  // From here a second assignment to v ends in kMsgAlreadySet, and IsSingleUnknownEquation no
  // longer counts v as unknown.
  b.Var(v).InUse = -1;
  e->Skip = true;
  e->Res = e->LHS = e->RelRes = 0.0;
  e->Block = kDirectAssignmentBlock;
  RemoveVariableReference(v);
}

void SetRoutineLocalValue(int k, double value) {
  if (RoutineHooks().SetLocalValue) RoutineHooks().SetLocalValue(k, value);
}

// Counts occurrences, not distinct names: x^2=4 has one and answers true, x+x=4 has two and
// answers false. Variables already set (-1) are left out; an integration variable or one with a
// CommonVarNo answers false at once.
bool IsSingleUnknownEquation() {
  const EquationRec* e = CurrentEquation;
  const BlockRec& b = CurrentBlock();
  if (e == nullptr) return false;
  int count = 0;
  const auto& pol = e->PolArray;
  for (size_t i = 0; i < pol.size(); ++i) {
    const int32_t t = pol[i];
    if (t == tok::EndOfCode) break;
    if ((t == tok::Var || t == tok::ImagVar) && i + 1 < pol.size()) {
      const int v = pol[i + 1];
      if (v >= 1 && v <= b.NVars()) {
        const VariableRec& r = b.Var(v);
        if (r.InUse == -3 || r.CommonVarNo > 0) return false;
        if (r.InUse != -1) ++count;
      }
    }
    if (tok::HasArgWord(t)) ++i;
  }
  return count == 1;
}

namespace {

// The token code with each negated number read as one signed number: the
// signs that follow a number are left out (-40 is a number in the units of
// 40), so a form is recognised whatever the sign of its numbers.
std::vector<int32_t> WithSignedNumbers(const std::vector<int32_t>& pol) {
  std::vector<int32_t> out;
  out.reserve(pol.size());
  bool afterNumber = false;
  for (size_t i = 0; i < pol.size(); ++i) {
    const int32_t t = pol[i];
    // afterNumber stays true here, so several signs in a row after one number are all left out.
    if (t == tok::Negate && afterNumber) continue;
    out.push_back(t);
    afterNumber = t == tok::Const;
    if (tok::HasArgWord(t) && i + 1 < pol.size()) out.push_back(pol[++i]);
  }
  return out;
}

// The length WithSignedNumbers gives pol, counted no further than past
// limit.
size_t SignedNumbersLength(const std::vector<int32_t>& pol, size_t limit) {
  size_t n = 0;
  bool afterNumber = false;
  for (size_t i = 0; i < pol.size() && n <= limit; ++i) {
    const int32_t t = pol[i];
    if (t == tok::Negate && afterNumber) continue;
    ++n;
    afterNumber = t == tok::Const;
    if (tok::HasArgWord(t) && i + 1 < pol.size()) {
      ++n;
      ++i;
    }
  }
  return n;
}

}  // namespace

void TakeUnitsFromConstant() {
  EquationRec* e = CurrentEquation;
  if (e == nullptr || CalculatorCompiling) return;
  // Outside a routine only a variable set to a short expression (11 words at
  // most) takes units: a longer equation is not copied to find that out.
  constexpr size_t kLongestForm = 11;
  if (CurrentRoutineNo == 0 && SignedNumbersLength(e->PolArray, kLongestForm) > kLongestForm) return;
  const std::vector<int32_t> p = WithSignedNumbers(e->PolArray);
  const size_t n = p.size();
  auto firstUnits = [&]() -> std::string {
    if (e->ConUnitsArray.empty() || e->ConUnitsArray[0] == 0) return {};
    return StringByIndex(e->ConUnitsArray[0]);
  };
  if (CurrentRoutineNo == 0) {
    if (n < 3 || p[0] != tok::Var) return;
    const int v = p[1];
    if (n == 5 && p[2] == tok::NamedConst) {
      double value = 0;
      std::string units;
      if (Constants().ByIndex(p[3], value, units))
        SetVarUnits(v, units);
    } else if (n == 4 && p[2] == tok::Const) {
      std::string u = firstUnits();
      if (!u.empty()) SetVarUnits(v, u);
    } else if (n == 11 && p[2] == tok::Const && p[3] == tok::Const && p[4] == tok::Const &&
               p[6] == tok::Const && p[8] == tok::Convert && p[9] == tok::Times && e->ConArray.size() >= 4) {
      // A number times a conversion factor is in the unit converted to; a
      // number divided by one is not (3/Convert(ft, m) is in ft/m).
      std::string u = UnitOfCode(e->ConArray[3]);
      if (!u.empty()) SetVarUnits(v, u);
    } else if (n == 11 && p[2] == tok::Const && p[3] == tok::Const && p[5] == tok::Const &&
               p[7] == tok::Const && p[9] == tok::ThreeArg && e->ConArray.size() >= 3) {
      // Constants are stored in the order they stand in the code, so p[5], the third Const word,
      // is ConArray[2].
      std::string u = UnitOfCode(e->ConArray[2]);
      if (!u.empty()) SetVarUnits(v, u);
    } else if (CurrentBlock().doComplex && n == 6 && p[2] == tok::ImagVar &&
               p[4] == tok::Const) {
      std::string u = firstUnits();
      if (!u.empty()) {
        SetVarUnits(v, u);
        SetVarUnits(p[3], u);
      }
    }
    return;
  }
  // Inside a routine.
  if (n < 2 || p[0] != tok::RoutineVar) return;
  const int k = p[1];
  if (n == 4 && p[2] == tok::Const) {
    std::string u = firstUnits();
    if (!u.empty()) UnitChecks().SetRoutineUnits(k, u);
  } else if (e->LineNo == CommentUnitsLine && !CommentUnits.empty()) {
    // The text before "=" with the colon of ":=" removed; units from a comment go to a plain name,
    // not to one holding a delimiter.
    std::string left = e->PEqn.substr(0, e->PEqn.find('='));
    if (!left.empty() && left.back() == ':') left.pop_back();
    bool plain = true;
    for (char c : left)
      if (IsNameDelimiter(c)) plain = false;
    if (plain) {
      UnitChecks().SetRoutineUnits(k, CommentUnits);
      CommentUnitsLine = 0;
    }
  } else if (n == 5 && p[2] == tok::NamedConst) {
    double value = 0;
    std::string units;
    if (Constants().ByIndex(p[3], value, units))
      UnitChecks().SetRoutineUnits(k, units);
  }
}

void DetectDirectAssignment() {
  TakeUnitsFromConstant();
  if (DetachedCompile) return;
  EquationRec* e = CurrentEquation;
  if (e == nullptr || ErrorState != 0) return;
  // The raw code is used here, not the signed form: -40 appears as a Const followed by Negate,
  // which makes n 5 instead of 4.
  const auto& p = e->PolArray;
  const size_t n = p.size();
  const size_t ncons = e->ConArray.size();
  if (CurrentRoutineNo == 0) {
    if (n < 3 || p[0] != tok::Var) return;
    if (ncons == 1 && n == 4) {
      if (p[2] == tok::Const) ApplyDirectAssignment(e->ConArray[0]);
      return;
    }
    if (n == 5 && p[2] == tok::NamedConst) {
      double value = 0;
      std::string units;
      if (Constants().ByIndex(p[3], value, units))
        ApplyDirectAssignment(value);
      return;
    }
    if (n == 4) {
      if (p[2] == tok::TableRunNo) {
        DependsOnTableRun = true;
        ApplyDirectAssignment(IndexEnv().TableRunNo);
      }
      return;
    }
    if (ncons == 1 && n == 5) {
      if (p[2] == tok::Const && p[3] == tok::Negate) ApplyDirectAssignment(-e->ConArray[0]);
      return;
    }
    return;
  }
  // Sets just the compile-time value, which RoutineParameterValueOf reads; unlike a direct
  // assignment in Main, the statement is not marked to be skipped.
  if (n >= 3 && p[0] == tok::RoutineVar && ncons == 1) {
    if (n == 4 && p[2] == tok::Const) SetRoutineLocalValue(p[1], e->ConArray[0]);
    else if (n == 5 && p[2] == tok::Const && p[3] == tok::Negate)
      SetRoutineLocalValue(p[1], -e->ConArray[0]);
  }
}

}  // namespace zor
