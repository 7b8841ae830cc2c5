/*
 * Fills a range of rows in one column of a Parametric or Lookup table with values or equation
 * results, or empties it. The AlterColumnModel constructor takes a snapshot of the table and
 * proposes inputs from the column's stored settings, the selection and the existing cells. Run
 * checks those inputs, adds rows if confirmed, writes the cells and stores the settings, then
 * returns the field that needs attention or None. EnterColumnEquation serves the equation case by
 * compiling and evaluating one detached equation per row. Cancel restores the snapshot once Run
 * has got past its input checks.
 */
#include "tables/functions/alter_column.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "core/equation_references.h"
#include "core/errors.h"
#include "core/handles.h"
#include "core/host.h"
#include "core/macro_recorder.h"
#include "core/message_ids.h"
#include "core/model.h"
#include "core/numformat.h"
#include "core/numtext.h"
#include "core/options.h"
#include "core/textutil.h"
#include "core/tokens.h"
#include "equations/compile_state.h"
#include "equations/compiler.h"
#include "equations/dispatch.h"
#include "equations/vartable.h"
#include "solver/detached_compile.h"
#include "solver/jacobian.h"
#include "solver/solver_state.h"
#include "tables/table_view.h"

namespace zor {

namespace {

// Compiles "text" into a record of its own in the Main block (nullptr with
// the error state set on failure).
DetachedEquation CompileDetached(std::string text) {
  DetachedEquation rec = CompileDetachedLine(std::move(text), true);
  // A null result has to come with an error, as ShowError displays nothing while ErrorState is 0.
  if (rec == nullptr && ErrorState == 0) SetError(kMsgNotDefined);
  return rec;
}

// Drops the Main-block variables from number keep + 1 on.
void DropVariablesAfter(int keep) {
  BlockRec& b = MainBlock();
  bool removed = false;
  // Removing from the end leaves the numbers of the kept variables unchanged.
  while (b.NVars() > keep) {
    const int k = b.NVars();
    const int slot = VariableHashSlot(b, b.Var(k).UCName);
    // The slot is found through the variable's name, so this must come before pop_back. A slot
    // that does not hold k is left alone.
    if (slot >= 1 && slot < static_cast<int>(b.VarNameHash.size()) && b.VarNameHash[static_cast<size_t>(slot)] == k)
      b.VarNameHash[static_cast<size_t>(slot)] = 0;
    b.Variable.pop_back();
    removed = true;
  }
  if (removed) ResetNameIndex(b);
}

void ShowError() {
  if (ErrorState > 0) Alert(LoadMessage(ErrorState), kAlertError, true);
  ClearError();
}

}  // namespace

// Rows are computed and written one at a time. If row 5 of 1..10 fails, rows 1 to 4 keep their new
// values, the message has been shown and the answer is false. An invalid column answers false
// without a message.
bool EnterColumnEquation(TableRec& t, int col, int a, int b, const std::string& equation) {
  if (!t.ValidColumn(col)) return false;
  ClearError();
  BlockRec& main = MainBlock();
  for (int r = a; r <= b; ++r) {
    std::string text;
    if (!TranslateColumnEquation(equation, t.Name, t.ColumnCount(), r, text)) {
      ShowError();
      return false;
    }
    // Compiling a name the Main block does not know adds a variable, so a higher count afterwards
    // reveals an undefined name.
    const int before = main.NVars();
    DetachedEquation e = CompileDetached(text + "=0");
    if (main.NVars() > before) {
      // Copied before the variable is dropped, because the message still needs the name.
      const std::string added = main.Var(main.NVars()).Name;
      DropVariablesAfter(before);
      ClearError();
      SetPlaceholder(1, added);
      SetError(kMsgUndefinedInEquation);
      ShowError();
      return false;
    }
    if (e == nullptr) {
      ShowError();
      return false;
    }
    for (int k : VariableReferences(*e)) {
      if (k < 1 || k > main.NVars() || main.Var(k).InUse == 0 || IsNotSet(main.Var(k).Value)) {
        SetPlaceholder(1, "The value of variable " + (k >= 1 && k <= main.NVars() ? main.Var(k).Name : std::string("?")));
        SetError(kMsgNotDefined);
        ShowError();
        return false;
      }
    }
    FormatInfoRec& f = FormatInfo();
    const bool heldEnhance = f.DontEnhanceConvergence;
    const bool heldEvaluation = CalculatorEvaluation;
    // The detached equation is destroyed when this pass ends, so neither pointer may be left on
    // it. Both are put back before the error check, so a failing row restores them too.
    EquationRec* const heldLast = main.LastEqnHndl;
    EquationRec* const heldPending = PendingWarningEquation;
    f.DontEnhanceConvergence = true;
    CalculatorEvaluation = true;
    // The row's text was compiled with "=0" behind it, so the residual is the value of the text
    // itself: "2*3=0" gives 6.
    double value = SafeResidual(*e);
    f.DontEnhanceConvergence = heldEnhance;
    CalculatorEvaluation = heldEvaluation;
    main.LastEqnHndl = heldLast;
    if (PendingWarningEquation == e.get()) PendingWarningEquation = heldPending;
    if (ErrorState > 0) {
      ShowError();
      return false;
    }
    if (value == 1.0000000000011) value = 0;
    t.EnsureColumnSizes();
    t.Columns[static_cast<size_t>(col - 1)].Data[r] = value;
    t.Columns[static_cast<size_t>(col - 1)].TableConst[r] = 1;
  }
  return true;
}

// ---- AlterColumnModel -------------------------------------------------------

AlterColumnModel::AlterColumnModel(int kind, int col, const int selRect[4]) : kind_(kind), col_(col) {
  // Other table kinds leave table_ null, and then Run, ProposeSecond and Cancel do nothing.
  TableRec* t = kind == kTableParametric || kind == kTableLookup ? CurrentTable(kind) : nullptr;
  if (t == nullptr || !t->ValidColumn(col)) return;
  table_ = t;
  t->EnsureColumnSizes();
  TDataLink& c = t->Columns[static_cast<size_t>(col - 1)];
  backup_ = TakeSnapshot(*t);
  Caption = HeaderInfo(kind, *t, col).Name + ":  Column " + std::to_string(col);
  Units = t->ColumnUnits(col);
  IsString = c.isStrVar;
  EquationAllowed = kind == kTableLookup && !IsString;
  if (!EquationAllowed) c.Equation.clear();
  Equation = c.Equation;
  Action = Equation.empty() ? AlterAction::Values : AlterAction::Equation;
  const int NR = t->NR;
  FirstRow = std::min(1, std::max(NR, 1));
  LastRow = NR;
  if (selRect != nullptr) {
    const int L = selRect[0], T = selRect[1], R = selRect[2], B = selRect[3];
    // Only a selection inside this one column counts. In a table of 10 rows, selecting rows 3 to 5
    // proposes 3..5, while selecting row 3 alone proposes 3..10.
    if (L == col && R == col && T >= 1 && B > T) {
      FirstRow = std::max(T, 1);
      LastRow = std::min(B, NR);
    } else if (L == col && R == col && T >= 1 && T <= NR) {
      FirstRow = T;
    }
  }
  Rule = c.theIncType;
  // Numbers stored with a pattern come back as they were entered; without one, the fields are
  // proposed from the cells.
  if (c.RepeatApplyChecked) {
    PatternChecked = true;
    PatternKind = c.RepeatApplyItemIndex == 1 ? FillPattern::Apply : FillPattern::Repeat;
    PatternRows = std::max(c.RepeatApplyRows, 2);
    FirstValue = FormatNumberUngrouped(c.FirstValueField, c.LForm);
    IncOrLast = FormatNumberUngrouped(c.IncorLastValueField, c.LForm);
  } else if (t->IsSet(FirstRow, col)) {
    FirstValue = IsString ? t->StringCell(FirstRow, col) : FormatNumberUngrouped(t->Cell(FirstRow, col), c.LForm);
    if (!IsString) ProposeSecond();
  }
}

AlterColumnModel::~AlterColumnModel() = default;

// Works out the second number from cells already there: with 2 and 6 in the first two rows,
// Increment proposes 4 and Multiplier 3. When a needed cell is empty, or the first is 0 for
// Multiplier, IncOrLast keeps its text.
void AlterColumnModel::ProposeSecond() {
  if (table_ == nullptr || IsString) return;
  const TableRec& t = *table_;
  const DecForm form = t.Columns[static_cast<size_t>(col_ - 1)].LForm;
  const int a = std::max(FirstRow, 1);
  const double v1 = t.Cell(a, col_), v2 = t.Cell(a + 1, col_), vb = t.Cell(std::min(LastRow, t.NR), col_);
  switch (Rule) {
    case IncType::LastValue:
    case IncType::LastValuelog:
      if (!IsNotSet(vb)) IncOrLast = FormatNumberUngrouped(vb, form);
      break;
    case IncType::Increment:
      if (!IsNotSet(v1) && !IsNotSet(v2)) IncOrLast = FormatNumberUngrouped(v2 - v1, form);
      break;
    case IncType::Multiplier:
      if (!IsNotSet(v1) && !IsNotSet(v2) && v1 != 0) IncOrLast = FormatNumberUngrouped(v2 / v1, form);
      break;
  }
}

void AlterColumnModel::SetRule(IncType rule) {
  Rule = rule;
  // With a pattern checked, a new rule does not replace the second number by one taken from the
  // cells.
  if (!PatternChecked) ProposeSecond();
}

// A failed input check beeps and returns the field to correct. None follows a completed fill, but
// also a missing table or an equation that is not allowed, so it does not prove that cells were
// written.
AlterColumnModel::Focus AlterColumnModel::Run() {
  if (table_ == nullptr) return Focus::None;
  TableRec& t = *table_;
  const int a = FirstRow, b = LastRow;
  auto fail = [](Focus f) {
    ErrorBeep();
    return f;
  };
  if (a < 1) return fail(Focus::FirstRow);
  if (b < a) return fail(Focus::LastRow);
  const bool log = Rule == IncType::LastValuelog;
  const bool numeric = Action == AlterAction::Values && !IsString;
  // Read the fields before anything changes.
  double F = 0, X = 0;
  if (numeric) {
    if (!TryParseReal(TrimBlanks(FirstValue), F)) return fail(Focus::FirstValue);
    if (!TryParseReal(TrimBlanks(IncOrLast), X)) return fail(Focus::IncOrLast);
    // Logarithmic steps need two nonzero ends of the same sign: 1 to 100 passes, -1 to 100 does
    // not. Without a pattern they also need at least two rows.
    if (log) {
      if (F == 0) return fail(Focus::FirstValue);
      if (X == 0) return fail(Focus::IncOrLast);
      if ((F < 0) != (X < 0)) return fail(Focus::FirstValue);
      if (!PatternChecked && a >= b) return fail(Focus::LastRow);
    }
  }
  if (Action == AlterAction::Equation && !EquationAllowed) return Focus::None;
  // Set before the first change, so Cancel also restores after a run that stopped halfway, for
  // example at a failing equation row.
  ran_ = true;
  // With 10 rows and LastRow 12 the question is about 2 rows. A refusal sets LastRow back to 10
  // and no cell is written.
  if (b > t.NR) {
    const int more = b - t.NR;
    const std::string q = "Confirmation: Add " + std::to_string(more) + " rows to " + TableKindName(kind_) + ":" +
                          t.Name + "?";
    if (Alert(q, kAlertConfirm, false) != kModalYes) {
      LastRow = t.NR;
      return Focus::LastRow;
    }
    DisposeUncertainty(t);
    if (!t.InsertDeleteRows(t.NR, more)) return Focus::LastRow;
  }
  t.EnsureColumnSizes();
  ModelEvents::Batch batch(TableEvents());
  // Bound only after rows are added and the columns sized, so it refers to the column in its final
  // shape.
  TDataLink& c = t.Columns[static_cast<size_t>(col_ - 1)];
  const bool parametric = kind_ == kTableParametric;
  switch (Action) {
    case AlterAction::Clear:
      for (int r = a; r <= b; ++r) {
        c.Data[r] = kNotSet;
        c.TableConst[r] = 0;
        if (parametric) t.ClearTableRun(r);
      }
      break;
    case AlterAction::Values: {
      // The constructor opens on Equation when the column has one, so clearing it makes the next
      // opening start on Values.
      c.Equation.clear();
      c.theIncType = Rule;
      if (IsString) {
        // A string cell holds the index of its interned text as a number; an index that is not
        // positive becomes an empty cell.
        const int idx = InternString(FirstValue);
        for (int r = a; r <= b; ++r) {
          c.Data[r] = idx > 0 ? idx : kNotSet;
          c.TableConst[r] = 1;
          if (parametric) t.ClearTableRun(r);
        }
        break;
      }
      ColumnFill f{Rule, F, X, PatternChecked ? PatternKind : FillPattern::None, std::max(PatternRows, 2)};
      const std::vector<double> v = ColumnFillValues(f, a, b);
      for (int r = a; r <= b; ++r) {
        // The values are counted from the first filled row: for rows 3..5, v[0] goes to row 3 and
        // v[2] to row 5.
        c.Data[r] = v[static_cast<size_t>(r - a)];
        c.TableConst[r] = 1;
        if (parametric) t.ClearTableRun(r);
      }
      c.RepeatApplyChecked = PatternChecked;
      // Unchecked, older pattern numbers stay in the column, but the constructor reads them only
      // when RepeatApplyChecked is set.
      if (PatternChecked) {
        c.RepeatApplyItemIndex = PatternKind == FillPattern::Apply ? 1 : 0;
        c.RepeatApplyRows = PatternRows;
        c.FirstValueField = F;
        c.IncorLastValueField = X;
      }
      break;
    }
    case AlterAction::Equation:
      // Rows before the failing one may already be written, hence the change mark. The column
      // takes the equation text only on success.
      if (!EnterColumnEquation(t, col_, a, b, Equation)) {
        MarkTablesChanged();
        return Focus::Equation;
      }
      c.Equation = Equation;
      break;
  }
  if (parametric && Recorder().Recording()) {
    std::string line = "AlterValues  '" + t.Name + "'  " + c.Name() + "  Rows=" + std::to_string(a) + ".." +
                       std::to_string(b) + "  ";
    if (Action == AlterAction::Clear) {
      line += "Clear ";
    } else {
      // Indexed by Rule, so the order of the words must follow the numeric values of IncType.
      static const char* const words[] = {"Last=", "Inc=", "Mult=", "Last(log)"};
      line += "First=" + FirstValue + " " + words[static_cast<int>(Rule)] + IncOrLast;
    }
    Recorder().Record(line);
  }
  if (parametric && t.NExtra > 0) t.FillSumAvg(col_);
  if (kind_ == kTableLookup) t.Modified = true;
  MarkTablesChanged();
  return Focus::None;
}

void AlterColumnModel::Cancel() {
  if (table_ != nullptr && ran_) RestoreSnapshot(*table_, backup_);
}

}  // namespace zor
