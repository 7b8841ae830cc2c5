#include "analyses/run_solver.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "analyses/uncertainty.h"
#include "core/errors.h"
#include "core/model.h"
#include "core/property_object.h"
#include "core/run_context.h"
#include "core/tokens.h"
#include "core/varupkeep.h"
#include "equations/compile_only_scope.h"
#include "equations/compile_state.h"
#include "equations/diagram_inputs.h"
#include "equations/driver.h"
#include "equations/funccalls.h"
#include "equations/integral_compile.h"
#include "equations/names.h"
#include "equations/report.h"
#include "equations/summary.h"
#include "equations/varinfo_directive.h"
#include "equations/vartable.h"
#include "solver/blocking.h"
#include "solver/solution_scope.h"
#include "solver/guesslimits.h"
#include "solver/integrals.h"
#include "solver/newton.h"
#include "solver/single_unknown.h"
#include "solver/solve_driver.h"
#include "solver/solver_state.h"
#include "tables/table_model.h"

namespace zor {

bool RunSolver::CompileForRun(int run) {
  ActiveRun().TableRunNumber = run;
  IndexEnv().TableRunNo = run;
  const int reportedBefore = CompileErrorsReported;
  ErrorState = 0;
  {
    const CompileOnlyScope compileOnly(true);
    CompileEquations(false, false);
  }
  compiledRun_ = run;
  if (CompileErrorsReported != reportedBefore || ErrorState > 0) {
    MainBlock().LastEqnHndl = nullptr;
    return false;
  }
  // The guesses and limits that $VarInfo writes in the text apply to the
  // runs as they do to a solve.
  ErrorState = 0;
  ReadVariableInfoComment(1);
  if (ErrorState > 0) {
    MainBlock().LastEqnHndl = nullptr;
    return false;
  }
  recompile_ = table_ != nullptr && (zor::RecompileEachRun || DependsOnTableRun);
  // An integral along the runs adds up from run to run; equations compiled
  // anew for each run would start it again each time.
  if (recompile_ && SetHasTableIntegrals(MainBlock())) {
    MainBlock().LastEqnHndl = nullptr;
    SetError(kMsgTableIntegralsNotPossible);
    return false;
  }
  ResolveColumns();
  return ErrorState <= 0;
}

void RunSolver::UseCompiled(int run) {
  ActiveRun().TableRunNumber = run;
  IndexEnv().TableRunNo = run;
  compiledRun_ = run;
  ErrorState = 0;
  recompile_ = table_ != nullptr && (zor::RecompileEachRun || DependsOnTableRun);
  ResolveColumns();
}

void RunSolver::ResolveColumns() {
  colVar_.clear();
  if (table_ == nullptr) return;
  SetCurrentBlock(nullptr);
  BlockRec& m = MainBlock();
  for (int c = 1; c <= table_->ColumnCount(); ++c) {
    const std::string name = table_->ColumnName(c);
    int k = name.empty() ? 0 : VariableIndexByName(m, name);
    if (k == 0 && !name.empty()) {
      // A column the equations do not name: the variable is made so that the
      // run can give it its value (it stays out of the unknowns).
      k = FindOrAddVariable(name);
      if (ErrorState > 0) {
        ErrorState = 0;
        k = 0;
      }
    }
    if (k == 0) {
      const int v = table_->Col(c)->VarNo;
      if (v >= 1 && v <= m.NVars()) k = v;
    }
    colVar_.push_back(k);
  }
}

int RunSolver::ColumnVariable(int c) const {
  return c >= 1 && c <= static_cast<int>(colVar_.size()) ? colVar_[c - 1] : 0;
}

int RunSolver::ColumnOfVariable(int k) const {
  for (size_t i = 0; i < colVar_.size(); ++i)
    if (colVar_[i] == k) return static_cast<int>(i) + 1;
  return 0;
}

bool RunSolver::MakeIntegralTable() {
  SetCurrentBlock(nullptr);
  SetUpIntegralTable();
  integralTable_ = ErrorState <= 0 && IntegralTableSetUp;
  SetCurrentBlock(nullptr);
  return ErrorState <= 0;
}

void RunSolver::SolveSingleUnknownsAndSaveBase() {
  SolutionScope solution;
  SetCurrentBlock(nullptr);
  SolveSingleUnknownEquations(false);
  if (ErrorState > 0) return;
  ErrorState = 0;
  SaveBase();
}

void MainSetBase::Save(bool values) {
  const BlockRec& m = MainBlock();
  saved_ = true;
  values_ = values;
  refs_ = m.VarRefNo;
  inUse_.resize(m.Variable.size());
  fixed_.resize(values ? m.Variable.size() : 0);
  for (size_t i = 0; i < m.Variable.size(); ++i) {
    inUse_[i] = m.Variable[i].InUse;
    if (values) fixed_[i] = m.Variable[i].Value;
  }
  skip_.resize(m.Equations.size());
  for (size_t i = 0; i < m.Equations.size(); ++i) skip_[i] = m.Equations[i] && m.Equations[i]->Skip ? 1 : 0;
}

void MainSetBase::Restore() {
  if (!saved_) return;
  BlockRec& m = MainBlock();
  m.VarRefNo = refs_;
  const size_t n = std::min(m.Variable.size(), inUse_.size());
  for (size_t i = 0; i < n; ++i) {
    VariableRec& v = m.Variable[i];
    v.InUse = inUse_[i];
    if (values_ && inUse_[i] == -1) v.Value = fixed_[i];
  }
  for (size_t i = 0; i < m.Equations.size() && i < skip_.size(); ++i) {
    EquationRec* e = m.Equations[i].get();
    if (e == nullptr) continue;
    e->IterationNo = 0;
    e->Skip = skip_[i] != 0;
    if (!e->Skip) e->CountUse = 0;
  }
}

std::vector<int> MainSetBase::FixingEquations() const {
  const BlockRec& m = MainBlock();
  const int nvars = m.NVars();
  std::vector<int> fixing(static_cast<size_t>(std::max(nvars, 0)), -1);
  if (!saved_) return fixing;
  // The pass over single-unknown equations, replayed on the structure: an
  // equation skipped now but not then found the one variable of it that
  // was still unknown when it was reached.
  std::vector<char> known(fixing.size(), 0);
  for (int k = 1; k <= nvars && k <= static_cast<int>(inUse_.size()); ++k) known[k - 1] = inUse_[k - 1] <= 0;
  std::vector<int> pending;
  for (size_t i = 0; i < m.Equations.size() && i < skip_.size(); ++i) {
    const EquationRec* e = m.Equations[i].get();
    if (e != nullptr && e->Skip && skip_[i] == 0 && e->Block != kDirectAssignmentBlock && e->CallBlockNo == 0)
      pending.push_back(static_cast<int>(i));
  }
  // With complex numbers on, the two parts of one equation (its real and
  // its imaginary part, one after the other) in the two parts of one
  // variable fix that variable together: the real part's equation fixes
  // the real part, and the imaginary part's the imaginary part.
  std::vector<int> pairs;
  if (m.doComplex) {
    for (size_t i = 0; i + 1 < m.Equations.size() && i + 1 < skip_.size(); ++i) {
      const EquationRec* e = m.Equations[i].get();
      const EquationRec* f = m.Equations[i + 1].get();
      if (e != nullptr && f != nullptr && skip_[i] == 0 && skip_[i + 1] == 0 && e->Block != kDirectAssignmentBlock &&
          e->CallBlockNo == 0 && e->EType == RealImagType::realPart && f->EType == RealImagType::imagPart &&
          e->PolArray == f->PolArray && e->ConArray == f->ConArray)
        pairs.push_back(static_cast<int>(i));
    }
  }
  for (bool progress = true; progress;) {
    progress = false;
    for (int& i : pairs) {
      if (i < 0) continue;
      const auto& pol = m.Equations[static_cast<size_t>(i)]->PolArray;
      int a = 0, b = 0;
      bool two = true;
      for (size_t t = 0; t + 1 < pol.size() && two; ++t) {
        if (pol[t] > 0 || !tok::HasArgWord(pol[t])) continue;
        const int32_t kind = pol[t];
        const int v = pol[++t];
        if ((kind != tok::Var && kind != tok::ImagVar) || v < 1 || v > nvars || known[v - 1] || v == a || v == b) continue;
        if (a == 0) a = v;
        else if (b == 0) b = v;
        else two = false;
      }
      if (!two || a == 0 || b == 0 || m.Var(a).PVarNo != b || m.Var(b).PVarNo != a) continue;
      const int re = m.Var(a).EType == RealImagType::imagPart ? b : a;
      const int im = re == a ? b : a;
      fixing[re - 1] = i;
      fixing[im - 1] = i + 1;
      known[re - 1] = known[im - 1] = 1;
      i = -1;
      progress = true;
    }
    for (int& i : pending) {
      if (i < 0) continue;
      const auto& pol = m.Equations[static_cast<size_t>(i)]->PolArray;
      int unknown = 0;
      bool single = true;
      for (size_t t = 0; t + 1 < pol.size() && single; ++t) {
        if (pol[t] > 0 || !tok::HasArgWord(pol[t])) continue;
        const int32_t kind = pol[t];
        const int v = pol[++t];
        if ((kind != tok::Var && kind != tok::ImagVar) || v < 1 || v > nvars || known[v - 1]) continue;
        if (unknown != 0 && unknown != v) single = false;
        unknown = v;
      }
      if (!single || unknown == 0) continue;
      fixing[unknown - 1] = i;
      known[unknown - 1] = 1;
      i = -1;
      progress = true;
    }
  }
  return fixing;
}

void RunSolver::SaveGuesses() {
  guesses_.clear();
  for (const auto& b : Blocks().blocks) {
    std::vector<double> g;
    if (b) {
      g.reserve(b->Variable.size());
      for (const VariableRec& v : b->Variable) g.push_back(v.Guess);
    }
    guesses_.push_back(std::move(g));
  }
}

void RunSolver::RestoreGuesses() {
  auto& list = Blocks().blocks;
  for (size_t i = 0; i < list.size() && i < guesses_.size(); ++i) {
    if (!list[i]) continue;
    auto& vars = list[i]->Variable;
    for (size_t k = 0; k < vars.size() && k < guesses_[i].size(); ++k) vars[k].Guess = guesses_[i][k];
  }
}

void RunSolver::UpdateGuessesFromValues() {
  for (const auto& b : Blocks().blocks) {
    if (!b) continue;
    for (VariableRec& v : b->Variable) {
      if (v.isStringVar || !std::isfinite(v.Value) || IsNotSet(v.Value)) continue;
      double g = v.Value;
      if (g < v.Lower) g = v.Lower;
      if (!(g <= v.Upper)) g = v.Upper;
      v.Guess = g;
    }
  }
}

bool RunSolver::TakeRunInputs(int run) {
  SetCurrentBlock(nullptr);
  BlockRec& m = MainBlock();
  ErrorState = 0;
  MessageHelpContext = 0;
  int taken = 0;
  // Imaginary parts of complex variables whose real part a column sets.
  std::vector<int> realColumnPartners;
  for (int c = 1; table_ != nullptr && c <= table_->ColumnCount() && ErrorState <= 0; ++c) {
    if (!table_->IsInput(run, c) || !table_->IsSet(run, c)) continue;
    const double x = table_->Cell(run, c);
    const int k = ColumnVariable(c);
    if (!std::isfinite(x) || k < 1 || k > m.NVars()) {
      SetPlaceholder(1, std::to_string(run));
      SetPlaceholder(2, std::to_string(c));
      SetError(kMsgIllegalTableEntry);
      break;
    }
    VariableRec& v = m.Var(k);
    if (v.InUse == -1 || v.InUse == -3) {
      SetPlaceholder(1, v.Name);
      SetPlaceholder(2, std::to_string(run));
      SetError(v.InUse == -1 ? kMsgPreviouslySet : kMsgIntegrationVarSet);
      m.LastEqnHndl = nullptr;
      break;
    }
    v.Value = x;
    if (v.InUse != 0) {
      RemoveVariableReference(k);
      v.InUse = -2;
      ++taken;
    }
    if (m.doComplex && v.UCName.size() > 2 && v.UCName.compare(v.UCName.size() - 2, 2, "_R") == 0) {
      const int ki = VariableIndexByName(m, v.UCName.substr(0, v.UCName.size() - 2) + "_I");
      if (ki > 0) realColumnPartners.push_back(ki);
    }
  }
  // In complex mode a column of the real part X_r also fixes X_i: at 0,
  // unless a column of X_i gives it in this run.
  for (int ki : realColumnPartners) {
    if (ErrorState > 0 || m.Var(ki).InUse <= 0) continue;
    m.Var(ki).Value = 0.0;
    RemoveVariableReference(ki);
    m.Var(ki).InUse = -1;
  }
  taken_ = taken;
  if (ErrorState <= 0 && UncertaintyRuns) RefreshMeasuredUncertainties();
  return ErrorState <= 0;
}

std::string RunSolver::EmptyInputCellsText(int run) const {
  // A column that gives its variable in other runs and is empty in this one
  // is the likely cause of an unknown too many: it is named.
  std::string text;
  const BlockRec& m = MainBlock();
  // Inputs of the shown Diagram that the run does not take (the Solve Table
  // dialog's "Use input from Diagram", which is enabled only while the
  // Diagram window is shown, unticked) are unknowns of it: when the run
  // lacks equations they are named with the box that takes them. Runs with
  // too many equations, a Diagram input file or a hidden Diagram name none.
  const DiagramInputModel& diagram = DiagramInputs();
  if (!UseDiagramInput && diagram.IsVisible && Routes().DiagramInputFileName.empty() &&
      ActiveEquationCount(m) < static_cast<int>(m.VarRefNo.size())) {
    std::vector<int> named;
    for (const DiagramTextItem& t : diagram.TextList) {
      if (t.TextType != kInputVarText || t.Hidden || t.VarNo < 1 || t.VarNo > m.NVars() || m.Var(t.VarNo).InUse <= 0)
        continue;
      if (std::find(named.begin(), named.end(), t.VarNo) == named.end()) named.push_back(t.VarNo);
    }
    std::string names;
    for (int k : named) names += (names.empty() ? "" : ", ") + m.Var(k).Name;
    if (!names.empty())
      text += " The Diagram gives no value to " + names +
              " in these runs: tick \"Use input from Diagram\" in the Solve Table dialog to take the Diagram's inputs.";
  }
  if (table_ == nullptr) return text;
  for (int c = 1; c <= table_->ColumnCount(); ++c) {
    const int k = ColumnVariable(c);
    if (k < 1 || k > m.NVars() || m.Var(k).InUse <= 0 || table_->IsSet(run, c)) continue;
    bool inputElsewhere = false;
    for (int r = 1; r <= table_->NR && !inputElsewhere; ++r)
      inputElsewhere = r != run && table_->IsInput(r, c) && table_->IsSet(r, c);
    if (inputElsewhere) text += " The cell of " + m.Var(k).Name + " in run " + std::to_string(run) + " is empty.";
  }
  return text;
}

bool RunSolver::Solve(int run, int varNo, double value) {
  // Each run starts as a solve does, whatever the run before it left: the
  // Time stop criterion counts from here, not from the start of the table.
  SolutionScope solution;
  ForgetPropertyMemos();
  SetCurrentBlock(nullptr);
  BlockRec& m = MainBlock();
  RestoreBase();
  if (recompile_ && varNo == 0 && run != compiledRun_) {
    RestoreGuesses();
    if (!CompileForRun(run)) {
      if (ErrorState <= 0) SetError(kMsgCancelled);
      return false;
    }
    if (integralTable_ && !MakeIntegralTable()) return false;
    SetCurrentBlock(nullptr);
    SaveBase();
    BlockingNeeded = true;
    SaveGuesses();
  } else {
    ClearTraceback();
  }
  ActiveRun().TableRunNumber = run;
  IndexEnv().TableRunNo = run;
  if (table_ != nullptr && run > 0 && !TakeRunInputs(run)) return false;
  for (const HeldInput& h : HeldInputs) {
    if (h.VarNo < 1 || h.VarNo > m.NVars() || h.Equation < 0 || h.Equation >= static_cast<int>(m.Equations.size()))
      continue;
    if (EquationRec* e = m.Equations[static_cast<size_t>(h.Equation)].get()) e->Skip = true;
    VariableRec& v = m.Var(h.VarNo);
    if (v.InUse > 0) RemoveVariableReference(h.VarNo);
    v.InUse = -1;
    v.Value = h.Value;
  }
  if (varNo >= 1 && varNo <= m.NVars()) m.Var(varNo).Value = value;
  // The unknowns start from their guesses. Limits that this run computes
  // (still unknowns here) hold what a restored guess or the run before left:
  // they are judged after the one-unknown equations, by the run's own values.
  for (int16_t k : std::vector<int16_t>(m.VarRefNo)) CheckComputedGuessLimits(k);
  if (ErrorState > 0) return false;
  ErrorState = 0;
  if (!MinMaxRuns && ActiveEquationCount(m) != static_cast<int>(m.VarRefNo.size())) {
    StoredMessageText = "Error in Run " + std::to_string(run) + ": " + CountVerdictText(m, taken_) +
                        EmptyInputCellsText(run);
    SetError(kMsgErrorInRun);
    m.LastEqnHndl = nullptr;
    return false;
  }
  SolveSingleUnknownEquations(false);
  if (ErrorState > 0) return false;
  if (!m.VarRefNo.empty()) {
    CheckAllGuessLimits();
    if (ErrorState > 0 || MinMaxRuns) return ErrorState <= 0;
    // A variable held at a perturbed value changes no structure: the
    // blocks of the run's own solution serve.
    if (BlockingNeeded && varNo == 0) {
      BlockEquations(nullptr);
      if (ErrorState > 0) return false;
    }
    SetCurrentBlock(nullptr);
    m.FirstBlock = 0;
    SolveBlocks();
  }
  return ErrorState <= 0;
}

void RunSolver::StoreRunResults(int run) {
  if (table_ == nullptr) return;
  const BlockRec& m = MainBlock();
  for (int c = 1; c <= table_->ColumnCount(); ++c) {
    const int k = ColumnVariable(c);
    if (k < 1 || k > m.NVars()) continue;
    const VariableRec& v = m.Var(k);
    if (v.InUse == 0 || table_->IsInput(run, c)) continue;
    table_->SetCell(run, c, v.Value, false);
  }
}

}  // namespace zor
