/*
 * Carries out $COMMON by tying the listed names to Main variables, which are created when missing.
 * CompileCommonStatement cleans the list, ListNames splits it, and the names go to the routine
 * being read or, failing that, to the module. A module gets a local variable holding the Main
 * variable's number, a routine a parameter record holding that number negated. Both ways ask for a
 * second pass and report failure through the global ErrorState.
 */
#include "equations/common.h"

#include <vector>

#include "core/charsets.h"
#include "core/errors.h"
#include "core/model.h"
#include "core/run_context.h"
#include "core/textutil.h"
#include "core/varupkeep.h"
#include "equations/compile_state.h"
#include "equations/dispatch.h"
#include "equations/routines.h"
#include "equations/vartable.h"

namespace zor {

using namespace stmttext;

namespace {

// Number of the Main variable of that name, created when missing.
int MainVariable(const std::string& name) {
  BlockRec* hold = &CurrentBlock();
  SetCurrentBlock(nullptr);
  int v = VariableIndexByName(MainBlock(), name);
  if (v <= 0 && ErrorState == 0) {
    CreateVariable(name);
    v = ErrorState == 0 ? MainBlock().NVars() : 0;
  }
  // No return stands between the switch to Main and this line, so the caller's block comes back
  // even when creation fails. SetCurrentBlock takes nullptr for Main.
  SetCurrentBlock(hold == &MainBlock() ? nullptr : hold);
  return v;
}

void AddCommonVariable(const std::string& name) {
  const int v = MainVariable(name);
  if (v <= 0) return;
  BlockRec& b = CurrentBlock();
  int local = VariableIndexByName(b, name);
  if (local <= 0) {
    CreateVariable(name);
    if (ErrorState != 0) return;
    local = b.NVars();
  }
  VariableRec& lv = b.Var(local);
  lv.CommonVarNo = static_cast<int16_t>(v);
  // A positive InUse is released before -1 replaces it; a name listed twice finds -1 here and is
  // not released again.
  if (lv.InUse > 0) RemoveVariableReference(local);
  lv.InUse = -1;
  SecondPassNeeded = true;
}

void AddRoutineCommonVariable(FuncProcRec& r, const std::string& name) {
  const int v = MainVariable(name);
  if (v <= 0) return;
  // Main variable 12 is kept as -12, so a name listed twice is found here and gets no second
  // record.
  for (const ParRec& p : r.CommonPars)
    if (p.ParVarNo == -v) return;
  r.HasCommon = true;
  SecondPassNeeded = true;
  const VariableRec& mv = MainBlock().Var(v);
  ParRec p = InitNewVariable(CurrentRoutineNo, -v, name);
  p.Units = mv.Units;
  p.AutoSetUnits = false;
  p.DisplayF = mv.DisplayF;
  p.Show = mv.Show;
  r.CommonPars.push_back(p);
  RoutineParameterSlot(r.ParIndex, name, -v);
}

// The names of the list one by one, ranges element by element.
std::vector<std::string> ListNames(const std::string& list) {
  std::vector<std::string> names, pending;
  std::string rest;
  for (size_t i = 0; i < list.size(); ++i) {
    if (i + 1 < list.size() && list[i] == '.' && list[i + 1] == '.') {
      rest += kRoutineRangeMark;
      ++i;
    } else {
      rest += list[i];
    }
  }
  if (!rest.empty() && rest.back() != ListSeparator) rest += ListSeparator;
  while ((!rest.empty() || !pending.empty()) && ErrorState == 0) {
    int code = 0;
    std::string a = NextRoutineArgument(pending, kMaxNameLength, code, rest);
    if (ErrorState != 0) break;
    if (!TrimLeft(a).empty()) names.push_back(TrimLeft(a).substr(0, kMaxNameLength));
  }
  return names;
}

}  // namespace

// With a comma as separator, "X[1,2],Y" gives 6: the comma at 3 lies at depth 1 and is passed
// over.
int NextCommonName(const std::string& list) {
  int depth = 0;
  for (size_t i = 0; i < list.size(); ++i) {
    if (list[i] == '[') ++depth;
    else if (list[i] == ']') --depth;
    else if (list[i] == ListSeparator && depth == 0) return static_cast<int>(i);
  }
  return -1;
}

void CompileCommonStatement(std::string& text, bool& handled) {
  const std::string t = Trim(text);
  if (t.empty() || t[0] != '$' || !StartsWith(UpperCase(t.substr(1)), "COMMON")) return;
  if (ActiveRun().LoadingLibrary) {
    SetError(kMsgCommonInLibrary);
    return;
  }
  handled = true;
  std::string list;
  // "$Common a, b[1..2]" leaves "A,B[1..2]" once blanks are dropped and the case is raised.
  for (char c : t.substr(7))
    if (c != ' ') list += c;
  list = UpperCase(list);
  if (CurrentRoutineNo > 0) {
    FuncProcRec* r = Routine(CurrentRoutineNo);
    if (r == nullptr) return;
    if (list != r->CommonText) r->CommonText = list;
    for (const std::string& name : ListNames(list)) {
      if (ErrorState != 0) break;
      AddRoutineCommonVariable(*r, name);
    }
    return;
  }
  if (CurrentModuleNo <= 0) return;
  BlockRec& b = CurrentBlock();
  if (!b.Equations.empty()) {
    SetPlaceholder(1, std::string(b.isSubProgram ? "Subprogram " : "Module ") + b.Name);
    SetError(kMsgCommonNotFirst);
    return;
  }
  const bool complex = MainBlock().doComplex;
  const int hold = ErrorState;
  for (const std::string& name : ListNames(list)) {
    // Every item is tried; the first error is kept.
    const int before = ErrorState;
    // MainVariable creates nothing while an error stands, so an earlier one is set aside for each
    // item. If the second item fails with 5 and the fourth with 7, 5 is what remains.
    ErrorState = 0;
    // In complex mode Z is linked as Z_r and Z_i, while z_i, by now Z_I, already names one part
    // and is linked alone.
    if (complex && name.find("_R") == std::string::npos && name.find("_I") == std::string::npos) {
      AddCommonVariable((name + "_r").substr(0, kMaxNameLength));
      if (ErrorState == 0) AddCommonVariable((name + "_i").substr(0, kMaxNameLength));
    } else {
      AddCommonVariable(name);
    }
    if (before != 0) ErrorState = before;
  }
  if (ErrorState == 0) ErrorState = hold;
}

}  // namespace zor
