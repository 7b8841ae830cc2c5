// The headless halves of the uncertainty dialogs: the choice of calculated
// and measured variables, and the grid of measured uncertainties.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "analyses/run_solver.h"
#include "analyses/solve_table.h"
#include "analyses/uncertainty.h"
#include "core/errors.h"
#include "core/host.h"
#include "core/model.h"
#include "core/numformat.h"
#include "core/numtext.h"
#include "core/run_context.h"
#include "core/textutil.h"
#include "core/options.h"
#include "core/uncertainty_amount.h"
#include "equations/compile_state.h"
#include "equations/driver.h"
#include "solver/single_unknown.h"
#include "solver/solution_scope.h"
#include "solver/solve_driver.h"
#include "tables/table_model.h"

namespace zor {

namespace {

bool Given(double u) { return !IsNotSet(u) && u < 9.0e307; }

VariableRec* MainVar(int k) {
  BlockRec& m = MainBlock();
  return k >= 1 && k <= m.NVars() ? &m.Var(k) : nullptr;
}

bool IsIntegrationVariable(const BlockRec& m, int k) {
  if (m.Var(k).InUse == -3) return true;
  const int n = std::min<int>(m.NEqnIntegralVars, static_cast<int>(m.IntegralInfo.size()));
  for (int i = 0; i < n; ++i)
    if (m.IntegralInfo[static_cast<size_t>(i)].VarNo == k) return true;
  return false;
}

bool Contains(const std::vector<int>& v, int k) { return std::find(v.begin(), v.end(), k) != v.end(); }

void ShowMessage(std::string& last) {
  last = LoadMessage(ErrorState);
  Alert(last, kAlertError, true);
}

}  // namespace

// ---- Choosing the variables -------------------------------------------------------

void UncertaintyDialogModel::Activate(bool tableMode) {
  tableMode_ = tableMode;
  Calculated.clear();
  Measured.clear();
  const UncertaintyLists& u = Uncertainties();
  if (!tableMode) {
    // The equations as the propagation compiles them: measured candidates
    // are the variables fixed by an assignment.
    ScopedRunContext ctx;
    ActiveRun().UncertaintyMode = true;
    ActiveRun().KeepOneUnknownEquations = true;
    ActiveRun().QuietCompile = true;
    RunSolver rs;
    if (!rs.CompileForRun(0)) return;
    // The pass over equations with one unknown tells which calculated
    // variables such an equation finds (they may become measured); the
    // compiled structure is put back after it.
    std::vector<int> fixing;
    {
      rs.SaveBase();
      struct Quiet {
        FormatInfoRec& fi = FormatInfo();
        const bool warn = fi.ShowWarnings;
        Quiet() { fi.ShowWarnings = false; }
        ~Quiet() { fi.ShowWarnings = warn; }
      } quiet;
      {
        SolutionScope solution;
        SetCurrentBlock(nullptr);
        SolveSingleUnknownEquations(false);
      }
      if (ErrorState != kMsgCancelled) ErrorState = 0;
      fixing = rs.FixingEquations();
      rs.RestoreBase();
    }
    if (ErrorState > 0) return;
    BlockRec& m = MainBlock();
    for (int16_t k : m.AlphaVar) {
      if (k < 1 || k > m.NVars()) continue;
      const VariableRec& v = m.Var(k);
      // An integration variable is stepped by its integral, never measured.
      if (v.isStringVar || IsIntegrationVariable(m, k)) continue;
      // A module's variable by the name the other windows give it.
      const std::string name = DisplayVariableName(v.Name);
      if (v.InUse > 0) {
        const bool movable = k - 1 < static_cast<int>(fixing.size()) && fixing[k - 1] >= 0;
        // A variable moved to the measured list before stays there when
        // the dialog opens again.
        if (movable && Contains(u.MeasVars, k)) Measured.push_back({k, name, true});
        else Calculated.push_back({k, name, Contains(u.CalcVars, k) || v.UncertaintyPos == 0, movable});
      } else if (v.InUse < 0) {
        Measured.push_back({k, name, Contains(u.MeasVars, k)});
      }
    }
    return;
  }
  TableRec* t = ParametricTable();
  if (t == nullptr) return;
  const RunRange kept = KeptRunRange(*t);
  FirstRun = kept.First;
  LastRun = kept.Last;
  BlockRec& m = MainBlock();
  for (int c = 1; c <= t->ColumnCount(); ++c) {
    const TDataLink* col = t->Col(c);
    if (col == nullptr || col->isStrVar) continue;
    const std::string name = col->Name();
    const int k = VariableIndexByName(m, name);
    const bool input = t->IsInput(FirstRun, c);
    const VariableRec* v = MainVar(k);
    if (!input) {
      Calculated.push_back({k, name, k > 0 && (Contains(u.CalcVars, k) || (v && v->UncertaintyPos == 0))});
    } else {
      Measured.push_back({k, name, k > 0 && v && v->UncertaintyPos > 0});
    }
  }
  // Then the variables the equations set to a value (a calibration
  // constant's uncertainty is carried through the table too).
  for (int16_t k : m.AlphaVar) {
    const VariableRec* v = MainVar(k);
    if (v == nullptr || v->isStringVar || v->InUse != -1 || IsIntegrationVariable(m, k)) continue;
    if (t->ColumnIndex(v->Name) > 0) continue;
    Measured.push_back({k, DisplayVariableName(v->Name), v->UncertaintyPos > 0});
  }
  // Pre-chosen only while the list's limit allows.
  int chosen = 0;
  for (UncertaintyItem& i : Measured)
    if (i.Chosen && ++chosen > kMaxUncertMeasVars) i.Chosen = false;
}

bool UncertaintyDialogModel::OkEnabled() const {
  auto any = [](const std::vector<UncertaintyItem>& l) {
    return std::any_of(l.begin(), l.end(), [](const UncertaintyItem& i) { return i.Chosen; });
  };
  return any(Calculated) && any(Measured);
}

bool UncertaintyDialogModel::SetUncertaintiesEnabled() const {
  return std::any_of(Measured.begin(), Measured.end(), [](const UncertaintyItem& i) { return i.Chosen; });
}

bool UncertaintyDialogModel::AnyMovable() const {
  return !tableMode_ &&
         std::any_of(Calculated.begin(), Calculated.end(), [](const UncertaintyItem& i) { return i.Movable; });
}

bool UncertaintyDialogModel::IncludeEnabled() const {
  return !tableMode_ && std::any_of(Calculated.begin(), Calculated.end(),
                                    [](const UncertaintyItem& i) { return i.Chosen && i.Movable; });
}

void UncertaintyDialogModel::Include() {
  if (!IncludeEnabled()) return;
  for (UncertaintyItem& i : Calculated)
    if (!i.Movable) i.Chosen = false;
  // Taken from the end of the list upwards.
  for (size_t n = Calculated.size(); n-- > 0;) {
    if (!Calculated[n].Chosen) continue;
    UncertaintyItem moved = Calculated[n];
    moved.Movable = false;
    Measured.push_back(moved);
    Calculated.erase(Calculated.begin() + static_cast<std::ptrdiff_t>(n));
  }
}

bool UncertaintyDialogModel::CanDrop(int index) const {
  return !tableMode_ && index >= 0 && index < static_cast<int>(Calculated.size()) && Calculated.size() >= 2 &&
         Calculated[static_cast<size_t>(index)].Movable;
}

bool UncertaintyDialogModel::Drop(int index) {
  if (!CanDrop(index)) return false;
  UncertaintyItem moved = Calculated[static_cast<size_t>(index)];
  moved.Chosen = true;
  moved.Movable = false;
  Measured.push_back(moved);
  Calculated.erase(Calculated.begin() + index);
  return true;
}

bool UncertaintyDialogModel::Ok(bool& openGrid, bool ask) {
  openGrid = false;
  if (!OkEnabled()) return false;
  UncertaintyLists& u = Uncertainties();
  const std::vector<int> heldValueVars = u.ValueVars;
  const std::vector<int> heldMeas = u.MeasVars;
  ClearUncertaintyPos(tableMode_);
  std::vector<int> calc, meas, valueVars;
  for (const UncertaintyItem& i : Calculated) {
    if (!i.Chosen) continue;
    if (static_cast<int>(calc.size()) + 1 > kMaxUncertCalcVars) {
      SetPlaceholder(1, std::to_string(kMaxUncertCalcVars));
      SetPlaceholder(2, "calculated");
      Alert(LoadMessage(kMsgTooManyUncertaintyVars), kAlertInformation, true);
      return false;
    }
    calc.push_back(i.VarNo);
  }
  int p = 0;
  for (const UncertaintyItem& i : Measured) {
    if (!i.Chosen) continue;
    if (static_cast<int>(meas.size()) + 1 > kMaxUncertMeasVars) {
      SetPlaceholder(1, std::to_string(kMaxUncertMeasVars));
      SetPlaceholder(2, "measured");
      Alert(LoadMessage(kMsgTooManyUncertaintyVars), kAlertInformation, true);
      return false;
    }
    VariableRec* v = MainVar(i.VarNo);
    if (v == nullptr) continue;
    meas.push_back(i.VarNo);
    // The uncertainty variable chosen in an earlier grid stays with its variable.
    int w = 0;
    for (size_t j = 0; j < heldMeas.size() && j < heldValueVars.size(); ++j)
      if (heldMeas[j] == i.VarNo) w = heldValueVars[j];
    valueVars.push_back(w);
    if (!Given(v->Uncertainty) && w == 0) {
      // Asked once; the dialog stays open whatever the answer, so that the
      // not-set mark is never propagated.
      u.CalcVars = calc;
      u.MeasVars = meas;
      u.ValueVars = valueVars;
      for (const UncertaintyItem& j : Measured)
        if (j.Chosen && std::find(meas.begin(), meas.end(), j.VarNo) == meas.end()) {
          u.MeasVars.push_back(j.VarNo);
          u.ValueVars.push_back(0);
        }
      openGrid = ask && Alert(LoadMessage(kMsgUncertaintiesNeededQuestion), kAlertInformationYesNo, true) == kModalYes;
      return false;
    }
    v->UncertaintyPos = static_cast<int16_t>(++p);
    v->UCXTra = 1;
  }
  u.CalcVars = calc;
  u.MeasVars = meas;
  u.ValueVars = valueVars;
  if (tableMode_) {
    TableRec* t = ParametricTable();
    if (t == nullptr) return false;
    for (int k : calc)
      if (VariableRec* v = MainVar(k)) v->UncertaintyPos = 0;
    for (TDataLink& c : t->Columns) {
      const VariableRec* v = MainVar(VariableIndexByName(MainBlock(), c.Name()));
      c.UncertaintyPos = v != nullptr ? v->UncertaintyPos : kNoUncertaintyRole;
      if (c.UncertaintyPos >= 0) c.UncertData.assign(c.Data.size(), kNotSet);
      else c.UncertData.clear();
    }
    t->ShowMTRUncertainty = true;
    ClampRunRange(t->NR, FirstRun, LastRun);
  }
  return true;
}

UncertaintyChoice UncertaintyDialogModel::Choice() const {
  const UncertaintyLists& u = Uncertainties();
  UncertaintyChoice c;
  for (int k : u.CalcVars)
    if (k >= 1 && k <= MainBlock().NVars()) c.Calculated.push_back(MainBlock().Var(k).Name);
  c.Measured = u.MeasVars;
  c.FirstRun = FirstRun;
  c.LastRun = LastRun;
  return c;
}

// ---- The grid of measured uncertainties ---------------------------------------------

void MeasuredGridModel::Activate(bool tableMode, int firstRun) {
  tableMode_ = tableMode;
  firstRun_ = firstRun;
  editErr_ = false;
  editRow_ = editCol_ = 0;
  missingRow_ = 0;
  UncertaintyLists& u = Uncertainties();
  u.ValueVars.resize(u.MeasVars.size(), 0);
  heldU_.clear();
  heldRel_.clear();
  for (int k : u.MeasVars) {
    const VariableRec* v = MainVar(k);
    heldU_.push_back(v ? v->Uncertainty : kNotSet);
    heldRel_.push_back(v ? v->RelativeUC : false);
  }
}

std::string MeasuredGridModel::CellText(int row, int col) const {
  UncertaintyLists& u = Uncertainties();
  if (row < 1 || row > Rows()) return {};
  VariableRec* v = MainVar(u.MeasVars[row - 1]);
  if (v == nullptr) return {};
  const double value = v->Value == -9999 ? v->HoldValue : v->Value;
  switch (col) {
    case 0: return DisplayVariableName(v->Name);
    case 1: return value == -9999 || IsNotSet(value) ? std::string() : FormatNumber(value, v->DisplayF);
    case 2: return v->Units;
    case 3:
    case 4: {
      if ((col == 4) != v->RelativeUC) return {};
      if (editErr_ && row == editRow_ && col == editCol_) return editS_;
      if (!Given(v->Uncertainty)) return "unspecified";
      const int w = u.ValueVars[row - 1];
      if (const VariableRec* wv = MainVar(w)) {
        const double wval = wv->Value == -9999 ? wv->HoldValue : wv->Value;
        v->Uncertainty = wval;
        return wv->Name;
      }
      if (v->Uncertainty == -9999) return {};
      return v->RelativeUC ? FormatSignificant(v->Uncertainty, 3) : FormatNumber(v->Uncertainty, v->DisplayF);
    }
    default: return {};
  }
}

std::string MeasuredGridModel::EditText(int row, int col) const {
  UncertaintyLists& u = Uncertainties();
  if (row < 1 || row > Rows() || col < 2) return {};
  if (editErr_ && row == editRow_ && col == editCol_) return editS_;
  const VariableRec* v = MainVar(u.MeasVars[row - 1]);
  if (v == nullptr) return {};
  if (col == 2) return v->Units;
  if (const VariableRec* w = MainVar(u.ValueVars[row - 1])) return w->Name;
  return Given(v->Uncertainty) ? FormatNumber(v->Uncertainty, v->DisplayF) : "unspecified";
}

void MeasuredGridModel::SetEditText(int row, int col, const std::string& text) {
  UncertaintyLists& u = Uncertainties();
  if (row < 1 || row > Rows()) return;
  VariableRec* v = MainVar(u.MeasVars[row - 1]);
  if (v == nullptr) return;
  if (col == 2) {
    v->Units = text.substr(0, 30);
    v->AutoSetUnits = false;
    return;
  }
  if (col != 3 && col != 4) return;
  std::string s;
  for (char ch : text)
    if (ch != ' ') s += ch;
  const bool sameEdit = !editS_.empty() && row == editRow_ && col == editCol_;
  if (s.empty()) {
    // A cleared cell keeps the uncertainty it had before this entry, and a
    // rejected entry cleared away is no longer in error.
    if (sameEdit) {
      v->Uncertainty = beforeEditU_;
      u.ValueVars[row - 1] = beforeEditW_;
      editS_.clear();
      editErr_ = false;
    }
    return;
  }
  if (!sameEdit) {
    beforeEditU_ = v->Uncertainty;
    beforeEditW_ = u.ValueVars[row - 1];
  }
  editS_ = s;
  editRow_ = row;
  editCol_ = col;
  u.ValueVars[row - 1] = 0;
  double x = 0;
  if (!TryParseReal(s, x)) {
    x = 0;
    const int k = VariableIndexByName(MainBlock(), s);
    if (const VariableRec* w = MainVar(k)) {
      if (w->InUse == -1 || tableMode_) x = w->Value;
      u.ValueVars[row - 1] = k;
    }
  }
  v->Uncertainty = x;
}

bool MeasuredGridModel::CheckEntry() {
  ErrorState = 0;
  editErr_ = false;
  const std::string s = Trim(editS_);
  if (s.empty() || editRow_ < 1 || editRow_ > Rows()) return true;
  UncertaintyLists& u = Uncertainties();
  const VariableRec* meas = MainVar(u.MeasVars[editRow_ - 1]);
  if (std::string("0123456789.").find(s[0]) == std::string::npos) {
    const int k = VariableIndexByName(MainBlock(), s);
    const VariableRec* w = MainVar(k);
    if (w == nullptr) {
      SetPlaceholder(1, s);
      SetError(kMsgUnrecognizedVariable);
    } else if (tableMode_) {
      TableRec* t = ParametricTable();
      const int col = t != nullptr ? t->ColumnIndex(w->Name) : 0;
      if (col == 0 || !t->IsInput(firstRun_, col)) {
        SetPlaceholder(1, w->Name);
        SetPlaceholder(2, meas ? meas->Name : "");
        SetError(kMsgUncertaintyNotInTable);
      }
    } else if (w->InUse == 0) {
      SetPlaceholder(1, w->Name);
      SetError(kMsgUncertaintyVariableNotSet);
    }
  } else {
    double x = 0;
    if (!TryParseReal(s, x)) {
      StoredMessageText = s + " is not a number.";
      SetError(kMsgStoredText);
    } else if (!(x > 0)) {
      SetError(kMsgUncertaintyNotPositive);
    }
  }
  if (ErrorState > 0) {
    editErr_ = true;
    ShowMessage(LastMessage);
    ErrorState = 0;
    return false;
  }
  editS_.clear();
  return true;
}

void MeasuredGridModel::ClickColumn(int row, int col) {
  if (row < 1 || row > Rows()) return;
  VariableRec* v = MainVar(Uncertainties().MeasVars[row - 1]);
  if (v == nullptr) return;
  if (col == 3 && v->RelativeUC) {
    v->RelativeUC = false;
    if (Given(v->Uncertainty)) v->Uncertainty = UncertaintyAmount(v->Uncertainty, true, v->Value);
  } else if (col == 4 && !v->RelativeUC) {
    v->RelativeUC = true;
    if (Given(v->Uncertainty) && v->Value != 0) v->Uncertainty = std::fabs(v->Uncertainty / v->Value);
  }
}

bool MeasuredGridModel::Ok() {
  missingRow_ = 0;
  if (!CheckEntry()) return false;
  for (int r = 1; r <= Rows(); ++r) {
    const VariableRec* v = MainVar(Uncertainties().MeasVars[r - 1]);
    if (v != nullptr && !Given(v->Uncertainty)) {
      PlaySound(Routes().Sounds[5]);
      missingRow_ = r;
      return false;
    }
  }
  return true;
}

void MeasuredGridModel::Cancel() {
  const UncertaintyLists& u = Uncertainties();
  for (size_t j = 0; j < u.MeasVars.size() && j < heldU_.size(); ++j)
    if (VariableRec* v = MainVar(u.MeasVars[j])) {
      v->Uncertainty = heldU_[j];
      v->RelativeUC = heldRel_[j];
    }
  editErr_ = false;
  editS_.clear();
}

// ---- The console and macro command --------------------------------------------------

int UncertaintyVariableByName(const std::string& name) {
  const BlockRec& m = MainBlock();
  const std::string n = Trim(name);
  if (const int k = VariableIndexByName(m, n); k > 0) return k;
  // The shown name, with or without the blank after its colon.
  auto squeeze = [](const std::string& s) {
    std::string out;
    for (char c : s)
      if (c != ' ') out += c;
    return out;
  };
  const std::string want = squeeze(n);
  if (want.empty()) return 0;
  for (int k = 1; k <= m.NVars(); ++k)
    if (!m.Var(k).Name.empty() && m.Var(k).Name.front() == '@' &&
        EqualNoCase(squeeze(DisplayVariableName(m.Var(k).Name)), want))
      return k;
  return 0;
}

namespace {

// The command without its report: false with the message shown, and its
// text in why.
bool ChooseAndPropagate(const std::vector<std::string>& calc, const std::vector<MeasuredSpec>& meas,
                        std::string& why) {
  // A refusal is shown, and its text kept for the report.
  auto say = [&why](const std::string& text, int kind) {
    why = text;
    Alert(text, kind, true);
  };
  // The variables exist once the equations are compiled; the propagation
  // takes this compile. The roles go first, as the propagation's own compile
  // would see none; a failed compile leaves them as they were.
  UncertaintyLists& u = Uncertainties();
  std::vector<int16_t> roles;
  for (const VariableRec& v : MainBlock().Variable) roles.push_back(v.UncertaintyPos);
  const std::vector<int> heldMeas = u.MeasVars, heldValueVars = u.ValueVars;
  ClearUncertaintyPos(false);
  if (!CompileForPropagation()) {
    std::vector<VariableRec>& vars = MainBlock().Variable;
    for (size_t i = 0; i < vars.size() && i < roles.size(); ++i) vars[i].UncertaintyPos = roles[i];
    u.MeasVars = heldMeas;
    u.ValueVars = heldValueVars;
    return false;
  }
  u.CalcVars.clear();
  // The variables a name stands for: itself, or in complex mode, where a
  // number is its two parts, both parts of the number it names (R for R_r
  // and R_i: a measured number is uncertain by the same amount in each
  // part, a calculated one is given for each part). None when unknown.
  auto find = [&](const std::string& name) {
    std::vector<int> found;
    if (MainBlock().doComplex) {
      const int re = UncertaintyVariableByName(Trim(name) + "_r"), im = UncertaintyVariableByName(Trim(name) + "_i");
      if (re > 0 && im > 0) found = {re, im};
    }
    if (const int k = found.empty() ? UncertaintyVariableByName(name) : 0; k > 0) found.push_back(k);
    if (found.empty()) {
      SetPlaceholder(1, Trim(name));
      say(LoadMessage(kMsgUnrecognizedVariable), kAlertError);
    }
    return found;
  };
  // A variable's role is refused when it is a string or named twice in one list.
  auto refused = [&](int k, const std::vector<int>& listed, const char* role) {
    const VariableRec& v = MainBlock().Var(k);
    std::string text;
    const std::string name = DisplayVariableName(v.Name);
    if (v.isStringVar) text = name + " is a string variable: it can not be a " + role + " variable.";
    else if (std::find(listed.begin(), listed.end(), k) != listed.end())
      text = name + " is named twice as a " + role + " variable.";
    if (text.empty()) return false;
    say(text, kAlertError);
    return true;
  };
  for (const std::string& n : calc) {
    const std::vector<int> ks = find(n);
    if (ks.empty()) return false;
    for (const int k : ks) {
      if (refused(k, u.CalcVars, "calculated")) return false;
      u.CalcVars.push_back(k);
    }
  }
  if (static_cast<int>(u.CalcVars.size()) > kMaxUncertCalcVars) {
    SetPlaceholder(1, std::to_string(kMaxUncertCalcVars));
    SetPlaceholder(2, "calculated");
    say(LoadMessage(kMsgTooManyUncertaintyVars), kAlertInformation);
    return false;
  }
  for (const MeasuredSpec& s : meas) {
    const std::vector<int> ks = find(s.Name);
    if (ks.empty()) return false;
    for (const int k : ks) {
      if (refused(k, u.MeasVars, "measured")) return false;
      int w = 0;
      if (!s.ValueVar.empty()) {
        // The uncertainty is a number or the name of a variable: a text that is
        // neither is named as the uncertainty it was meant to be.
        w = UncertaintyVariableByName(s.ValueVar);
        if (w == 0) {
          SetPlaceholder(1, MainBlock().Var(k).Name);
          SetPlaceholder(2, Trim(s.ValueVar));
          say(LoadMessage(kMsgUncertaintyNotNumberOrVariable), kAlertError);
          return false;
        }
        if (MainBlock().Var(w).isStringVar) {
          say(MainBlock().Var(w).Name + " is a string variable: it can not give the uncertainty of " +
                  MainBlock().Var(k).Name + ".",
              kAlertError);
          return false;
        }
      } else if (!(s.Uncertainty > 0)) {
        say(LoadMessage(kMsgUncertaintyNotPositive), kAlertError);
        return false;
      }
      VariableRec& v = MainBlock().Var(k);
      v.Uncertainty = s.Uncertainty;
      v.RelativeUC = s.Relative;
      u.MeasVars.push_back(k);
      u.ValueVars.push_back(w);
      if (static_cast<int>(u.MeasVars.size()) > kMaxUncertMeasVars) {
        SetPlaceholder(1, std::to_string(kMaxUncertMeasVars));
        SetPlaceholder(2, "measured");
        say(LoadMessage(kMsgTooManyUncertaintyVars), kAlertInformation);
        return false;
      }
    }
  }
  // Nothing to propagate from or to is said, not passed over.
  if (u.CalcVars.empty() || u.MeasVars.empty()) {
    say(std::string("No ") + (u.CalcVars.empty() ? "calculated" : "measured") +
            " variable was named: the uncertainties were not propagated.",
        kAlertError);
    return false;
  }
  // The propagation leaves the base solution in place, as a Solve would: the
  // commands after it (PRINT, SAVESOL) take it as the document's solution.
  const bool propagated = PropagateUncertainty();
  why = PropagationFailureText();
  return propagated;
}

}  // namespace

bool RunUncertaintyCommand(const std::vector<std::string>& calc, const std::vector<MeasuredSpec>& meas) {
  // A propagation that leaves no solution leaves the values as they were.
  const StartingValues starting;
  std::string why;
  const bool propagated = ChooseAndPropagate(calc, meas, why);
  // A failure stands in the report, so that a macro ends on it as it does on
  // a failed SOLVE; its message was shown when it happened.
  // The failure's own text stands before a cancel that only marks it as
  // shown already.
  RecordPropagationReport(propagated, why);
  return propagated;
}

void RecordPropagationReport(bool propagated, const std::string& why) {
  if (propagated) RecordAnalysisReport(true, 0);
  else if (ErrorState > 0 && (ErrorState != kMsgCancelled || why.empty())) RecordAnalysisReport(false, ErrorState);
  else if (why.empty()) RecordAnalysisReport(false, kMsgCancelled);  // a compile error, reported already
  else RecordAnalysisReport(false, kMsgStoredText, why);
}

}  // namespace zor
