/*
 * Carries what the user does in a table window into the table model, and works out what the window
 * shows of it. Cells are doubles, and in a string column the double is the index of an interned
 * string, so a change between the two kinds has to convert the stored values. Headings take units
 * and formats from the variables where a column has one, while numbers filled under another unit
 * system keep their held units until they are converted. The format dialog's fields are filled by
 * one function and written back to column and variable by another. Arrays tabs are deleted and
 * built anew from the variables, which makes table pointers and numbers short-lived. Dialogs,
 * plots and solving are reached through replaceable services.
 */
#include "tables/table_view.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <optional>

#include "core/charsets.h"
#include "core/document_state.h"
#include "core/errors.h"
#include "core/handles.h"
#include "core/macro_recorder.h"
#include "core/numformat.h"
#include "core/numtext.h"
#include "core/options.h"
#include "core/solution_values.h"
#include "core/textutil.h"
#include "core/tokens.h"
#include "core/varupkeep.h"
#include "units/unitexpr.h"

namespace zor {

// ---- The pending cell edit ------------------------------------------------

bool PendingEdit::Set(int kind, int row, int col, const std::string& text) {
  // A refused position returns before any member is changed, so an edit already pending survives.
  // NR counts the data rows only, which keeps the sum row out of reach.
  const TableRec* t = CurrentTable(kind);
  if (t == nullptr || row < 1 || row > t->NR || !t->ValidColumn(col)) return false;
  Row = row;
  Col = col;
  Text = text.size() > 255 ? text.substr(0, 255) : text;
  StrVar = t->Columns[static_cast<size_t>(col - 1)].isStrVar;
  return true;
}

namespace {

// Removes blanks everywhere in the text and not just at its ends, so "1 000" becomes "1000". TABs
// stay and make a number unreadable.
std::string WithoutBlanks(const std::string& s) {
  std::string out;
  for (char c : s)
    if (c != ' ' && c != '\0') out += c;
  return out;
}

// Whether column col holds strings; a Lookup column follows its format.
bool StrVarType(int kind, TableRec& t, int col) {
  TDataLink* c = t.Col(col);
  if (c == nullptr) return false;
  // For a Lookup table this question also writes: the column's flag is brought into line with its
  // format before it is returned.
  if (kind == kTableLookup) c->isStrVar = c->LForm.Style == DecStyle::StrVar;
  return c->isStrVar;
}

}  // namespace

// Returns true when nothing is left pending, which includes an edit whose cell no longer exists.
// False means the text was refused: the edit stays as it is with Err set, so it can be corrected.
// The position is tested again here because the table may have changed since Set.
bool RegisterEdit(int kind, PendingEdit& e) {
  e.Err = false;
  TableRec* t = CurrentTable(kind);
  if (t == nullptr || e.Row <= 0 || e.Col <= 0 || e.Col > t->NC() || e.Row > t->NR) {
    e.Clear();
    return true;
  }
  if (StrVarType(kind, *t, e.Col)) {
    const std::string text = TrimLeftBlanks(e.Text);
    // Text of blanks alone clears the cell to unset instead of storing the index of an empty
    // string.
    const double v = text.empty() ? kNotSet : static_cast<double>(InternString(text));
    SetmyCell(kind, t->ID, kind, v, e.Row, e.Col, 1);
  } else {
    const std::string text = WithoutBlanks(e.Text);
    // Stays unset when the text is empty, so deleting the text of a cell clears its number.
    double v = kNotSet;
    // A cell holds a number: text beyond the range of numbers (1E400, which
    // the reading gives as the open limit) is refused like any other.
    if (!text.empty() && (!TryParseReal(text, v) || !std::isfinite(v))) {
      PlaySound(FormatInfo().Sounds[0]);
      e.Err = true;
      return false;
    }
    // Text that equals what the cell shows is not stored. A cell holding 1.23456 and shown as 1.23
    // would otherwise lose its further digits just by being entered and left.
    const std::string shown = ViewCell(kind, *t, e.Row, e.Col).Text;
    if (WithoutBlanks(shown) != text) SetmyCell(kind, t->ID, kind, v, e.Row, e.Col, 1);
  }
  e.Clear();
  return true;
}

// ---- Column headers --------------------------------------------------------

namespace {

// Integral tables find their block by table name through this. The list can hold null entries, and
// the result is null when no block has the name.
BlockRec* BlockNamed(std::string_view name) {
  const std::string uc = UpperName(name);
  for (auto& b : Blocks().blocks)
    if (b && b->UCName == uc) return b.get();
  return nullptr;
}

// Variable numbers start at 1, and a column without a variable gives null here, so callers can
// pass a column's number unchecked.
VariableRec* MainVar(int varNo) {
  BlockRec& m = MainBlock();
  return varNo >= 1 && varNo <= m.NVars() ? &m.Var(varNo) : nullptr;
}

// Takes off one enclosing pair, "[kPa]" to "kPa". A lone "[" is left alone because both ends must
// be present.
std::string UnitsWithoutBrackets(const std::string& u) {
  std::string s = TrimBlanks(u);
  if (s.size() >= 2 && s.front() == '[' && s.back() == ']') s = s.substr(1, s.size() - 2);
  return s;
}

std::string Cut30(const std::string& s) { return s.size() > 30 ? s.substr(0, 30) : s; }

}  // namespace

namespace {

// The header parts as the variables and titles give them now.
ColumnHeader CurrentHeaderInfo(int kind, const TableRec& t, int col) {
  ColumnHeader h;
  const TDataLink* c = t.Col(col);
  if (c == nullptr) return h;
  // The column's own format is the fallback; below, a Parametric or Integral column with a
  // variable takes the variable's instead.
  h.Form = c->LForm;
  if (kind == kTableParametric) {
    h.Name = c->Title;
    if (const VariableRec* v = MainVar(c->VarNo)) {
      h.Units = v->Units;
      h.AltUnits = v->AltUnits;
      h.Form = v->DisplayF;
      h.AutoUnits = v->AutoSetUnits;
    }
    // Units and format come from the variable, but whether the alternate units are shown is the
    // column's own choice.
    h.ShowAltUnits = c->ShowAltUnits;
    return h;
  }
  if (kind == kTableIntegral) {
    h.Name = c->Name();
    h.Units = t.ColumnUnits(col);
    if (BlockRec* b = BlockNamed(t.Name)) {
      // The variable of the column while the set still has it (a table an
      // earlier run made may outlive it); a column without a title shows
      // its variable whole.
      const std::string title = c->Name();
      if (c->VarNo >= 1 && c->VarNo <= b->NVars() &&
          (title.empty() || UpperName(b->Var(c->VarNo).Name) == UpperName(title))) {
        const VariableRec& v = b->Var(c->VarNo);
        h.Name = v.Name;
        if (title.empty() && h.Units.empty()) h.Units = v.Units;
        h.AltUnits = v.AltUnits;
        h.Form = v.DisplayF;
      }
    }
    // Alternate units kept in the column override the variable's. The show flag is taken only
    // together with them, so a column without its own leaves the heading's default.
    if (!c->AltUnits.empty()) {
      h.AltUnits = c->AltUnits;
      h.ShowAltUnits = c->ShowAltUnits;
    }
    return h;
  }
  h.Name = c->Name();
  h.Units = UnitsWithoutBrackets(c->UnitsPart());
  h.AltUnits = c->AltUnits;
  h.ShowAltUnits = c->ShowAltUnits;
  // The variable's units replace those in the title only with the option on and the variable set
  // to automatic units. Its empty units replace nothing, so a title's units are not blanked.
  if (kind == kTableArrays && FormatInfo().DoAutoSetUnits) {
    if (const VariableRec* v = MainVar(c->VarNoCopy); v != nullptr && v->AutoSetUnits) {
      if (!v->Units.empty()) h.Units = v->Units;
      if (!v->AltUnits.empty()) h.AltUnits = v->AltUnits;
      h.AutoUnits = true;
    }
  }
  return h;
}

}  // namespace

// Held units replace the current ones because the heading must name the units the stored numbers
// are in. Name, format and alternate units remain the current ones.
ColumnHeader HeaderInfo(int kind, const TableRec& t, int col) {
  ColumnHeader h = CurrentHeaderInfo(kind, t, col);
  if (const TDataLink* c = t.Col(col)) {
    if (const std::string* held = HeldColumnUnits(*c)) h.Units = *held;
  }
  return h;
}

// Rewrites numbers still held in earlier units into the units the heading would show now, and
// returns whether a column was converted. String columns are passed over, since scaling their
// cells would turn string indexes into others.
bool ConvertHeldNumbers(int kind, TableRec& t) {
  bool any = false;
  for (int col = 1; col <= t.NC(); ++col) {
    TDataLink& c = t.Columns[static_cast<size_t>(col - 1)];
    const std::string* held = HeldColumnUnits(c);
    if (held == nullptr || c.isStrVar) continue;
    const std::string from = *held;
    // HeaderInfo would give the held units back here, and the two sides would then be equal for
    // every held column.
    const std::string to = CurrentHeaderInfo(kind, t, col).Units;
    if (from.empty() || to.empty() || from == to) continue;
    // Units that do not convert (another quantity typed since) leave the
    // numbers as they are.
    const std::optional<double> zero = TryConvertValue(from, to, 0.0);
    // Two probes give the factor without the offset. From C to F, 0 gives 32 and 1 gives 33.8, so
    // the factor is 1.8.
    const std::optional<double> one = TryConvertValue(from, to, 1.0);
    if (!zero || !one) continue;
    const double scale = *one - *zero;  // the factor of a difference (no offset)
    const int rows = std::min(t.NR, c.Rows());
    for (int r = 1; r <= rows; ++r) {
      // Data is indexed by row number from 1. Each value goes through the full conversion with its
      // offset, so 10 C becomes 50 F.
      double& v = c.Data[static_cast<size_t>(r)];
      if (IsNotSet(v) || !std::isfinite(v)) continue;
      v = TryConvertValue(from, to, v).value_or(v);
    }
    // An uncertainty is a difference and takes the factor alone: 0.5 C becomes 0.9 F, not 32.9 F.
    // The absolute value keeps it from turning negative, and the array may be shorter than the
    // rows.
    for (size_t r = 1; r < c.UncertData.size() && r <= static_cast<size_t>(rows); ++r)
      if (!IsNotSet(c.UncertData[r]) && std::isfinite(c.UncertData[r])) c.UncertData[r] *= std::fabs(scale);
    // The sum is computed again, not converted, because an offset breaks it: 10 C and 20 C sum to
    // 30 C, which converts to 86 F, while 50 F and 68 F sum to 118 F. A row that held no sum stays
    // empty.
    if (static_cast<size_t>(t.NR + 1) < c.Data.size() && !IsNotSet(c.Data[static_cast<size_t>(t.NR + 1)]))
      t.FillSumAvg(col);
    // Units and system are stamped together with the new numbers; with the old stamp left, a later
    // call could scale them a second time.
    c.FilledUnits = to;
    c.FilledSystem = UnitSystemKey();
    any = true;
  }
  return any;
}

// Declares the present numbers of every column to be in the current units without converting them.
// Call it only when the cells have just been filled, as BuildArraysTable does; on older numbers it
// would put the wrong units to them.
void RecordFilledUnits(int kind, TableRec& t) {
  const std::string system = UnitSystemKey();
  for (int col = 1; col <= t.NC(); ++col) {
    TDataLink& c = t.Columns[static_cast<size_t>(col - 1)];
    c.FilledUnits = CurrentHeaderInfo(kind, t, col).Units;
    c.FilledSystem = system;
  }
}

// Gives units to columns that were filled in this unit system while their variable had none.
// Without this, numbers whose units were suggested after the fill would carry no record of what
// they are in.
void NoteSuggestedColumnUnits() {
  const std::string system = UnitSystemKey();
  const BlockRec& m = MainBlock();
  for (int kind : {kTableParametric, kTableArrays}) {
    for (const auto& t : TableList(kind)) {
      // VarNoCopy is looked up among the variables of Main, so only the Arrays tab of Main may be
      // matched with it.
      if (!t || (kind == kTableArrays && UpperCase(t->Name) != m.UCName)) continue;
      for (TDataLink& c : t->Columns) {
        // Units already recorded, or numbers filled under another system, are left alone, because
        // the variable's present units need not be theirs.
        if (c.FilledSystem != system || !c.FilledUnits.empty()) continue;
        const int k = kind == kTableParametric ? c.VarNo : c.VarNoCopy;
        if (k < 1 || k > m.NVars()) continue;
        const VariableRec& v = m.Var(k);
        if (v.AutoSetUnits && !TrimBlanks(v.Units).empty()) c.FilledUnits = v.Units;
      }
    }
  }
}

// ---- Column properties -----------------------------------------------------

namespace {

// The pointer starts at a default object and the installer turns null back into it, so the
// accessor can return a reference without a test. The same pattern serves the other services
// below.
ColumnFormatDialogService g_noFormatDialog;
ColumnFormatDialogService* g_formatDialog = &g_noFormatDialog;
TablePlotColumnsService g_noPlots;
TablePlotColumnsService* g_plots = &g_noPlots;

// The format a column's values are shown in now.
DecForm ShownFormat(int kind, const TableRec& t, const TDataLink& c) {
  // The variable's format decides where there is one, and the column's own is used for the rest.
  // Conversion to strings depends on it to write the numbers as they were displayed.
  if (kind == kTableParametric)
    if (const VariableRec* v = MainVar(c.VarNo)) return v->DisplayF;
  if (kind == kTableIntegral)
    if (BlockRec* b = BlockNamed(t.Name); b != nullptr && c.VarNo >= 1 && c.VarNo <= b->NVars())
      return b->Var(c.VarNo).DisplayF;
  return c.LForm;
}

// Converts the stored values of a column between numbers and string indexes
// when its string flag changes.
void ConvertColumnCells(TableRec& t, TDataLink& c, bool wasString, DecForm oldForm) {
  // The column must already carry its new flag, with the earlier one passed in. Equal flags mean
  // the stored doubles keep their meaning and are not touched.
  if (wasString == c.isStrVar) return;
  for (int r = 1; r <= t.NR && static_cast<size_t>(r) < c.Data.size(); ++r) {
    double& v = c.Data[static_cast<size_t>(r)];
    if (wasString) {
      double x = kNotSet;
      // The double is a string index here. Empty text, or text that is no number, becomes unset.
      const std::string text = IsNotSet(v) ? std::string() : TrimBlanks(StringByIndex(static_cast<int>(v)));
      if (text.empty() || !TryParseReal(text, x)) x = kNotSet;
      v = x;
    } else {
      // The old format is needed because the column already has the string style. With two fixed
      // decimals 3.14159 becomes "3.14", and converting back then gives 3.14. An unset number
      // becomes an empty string.
      const std::string text = IsNotSet(v) ? std::string() : FormatNumber(v, oldForm);
      v = static_cast<double>(InternString(text));
    }
  }
  // The row below the data held a sum of the former kind of values, which means nothing after the
  // conversion.
  if (c.Data.size() > static_cast<size_t>(t.NR) + 1) c.Data[static_cast<size_t>(t.NR) + 1] = kNotSet;
}

// Gives one column the dialog's format (with the string/number conversion).
void SetColumnFormat(int kind, TableRec& t, TDataLink& c, DecForm form) {
  // The flag and the displayed format are read before they are overwritten. For the same reason
  // callers change the variable's DisplayF only after this call.
  const bool wasString = c.isStrVar;
  const DecForm old = ShownFormat(kind, t, c);
  c.LForm = form;
  c.isStrVar = form.Style == DecStyle::StrVar;
  ConvertColumnCells(t, c, wasString, old);
}

}  // namespace

ColumnFormatDialogService& ColumnFormatDialogs() { return *g_formatDialog; }
void InstallColumnFormatDialogService(ColumnFormatDialogService* s) {
  // The service is not owned and must stay alive while it is installed.
  g_formatDialog = s != nullptr ? s : &g_noFormatDialog;
}
TablePlotColumnsService& TablePlotColumns() { return *g_plots; }
void InstallTablePlotColumnsService(TablePlotColumnsService* s) { g_plots = s != nullptr ? s : &g_noPlots; }

// Fills the dialog's fields from the column, and leaves f untouched when the table or column does
// not exist. The heading values come from HeaderInfo, so held units are what the user sees and
// what ApplyColumnFormat later compares with.
bool PrepareColumnFormat(int kind, int col, const int selRect[4], int gridWidth, ColumnFormatFields& f) {
  TableRec* t = CurrentTable(kind);
  if (t == nullptr || !t->ValidColumn(col)) return false;
  // The undo copy is made first, since the next step may already change the column.
  MakeUndo(kind);
  TDataLink& c = t->Columns[static_cast<size_t>(col - 1)];
  // A numeric column left with the string style would become a string column if the user just
  // confirmed the dialog.
  if (!c.isStrVar && c.LForm.Style == DecStyle::StrVar) c.LForm.Style = DecStyle::Auto;
  f = ColumnFormatFields{};
  f.TN = kind;
  f.ColNo = col;
  f.ColWidth = gridWidth;
  for (int i = 0; i < 4; ++i) f.SelRect[i] = selRect[i];
  f.V = t->Cell(1, col);
  f.BackColorIndex = c.BackColorIndex;
  const ColumnHeader h = HeaderInfo(kind, *t, col);
  f.TitleStr = h.Name;
  f.UnitStr = h.Units;
  f.AltUnitStr = h.AltUnits;
  f.Form = h.Form;
  // Keeps the format as it was when the dialog opened; ApplyColumnFormat goes back to its style
  // when the user chooses to hide an array.
  f.HoldForm = h.Form;
  f.ShowAltUnits = h.ShowAltUnits;
  return true;
}

// Works in two ways. A selection of several columns receives format, colour and width only, while
// a single column also takes title, units, alternate units and possibly a new position. Both write
// through to the variables, as headings read the format from there.
ColumnFormatOutcome ApplyColumnFormat(int kind, int col, const ColumnFormatFields& f) {
  ColumnFormatOutcome out;
  TableRec* t = CurrentTable(kind);
  if (t == nullptr || !t->ValidColumn(col)) return out;
  ModelEvents::Batch batch(TableEvents());
  out.Applied = true;
  bool hidden = false;
  BlockRec& cur = CurrentBlock();
  // The elements of an array share one column, so a change to the column X[i] has to reach X[1],
  // X[2] and each other element whose ColNo points at it.
  auto arraysVars = [&](int column, auto&& fn) {
    for (int i = 1; i <= cur.NVars(); ++i)
      if (cur.Var(i).ColNo == column) fn(cur.Var(i));
  };
  {
    TDataLink& c = t->Columns[static_cast<size_t>(col - 1)];
    // Comes before any write to DisplayF below, because numbers that turn into strings are written
    // in the format still found there.
    SetColumnFormat(kind, *t, c, f.Form);
    c.BackColorIndex = f.BackColorIndex;
  }
  const int left = f.SelRect[0], right = f.SelRect[2];
  if (left < right) {
    // The selection is clamped to real columns: one reaching from 0 to 9 in a table of 4 columns
    // covers 1 to 4.
    for (int k = std::max(left, 1); k <= std::min(right, t->NC()); ++k) {
      TDataLink& c = t->Columns[static_cast<size_t>(k - 1)];
      c.BackColorIndex = f.BackColorIndex;
      if (k != col) SetColumnFormat(kind, *t, c, f.Form);
      if (f.ColWidth != -99) c.ColWidth = f.ColWidth;
      if (kind == kTableParametric) {
        if (VariableRec* v = MainVar(c.VarNo)) v->DisplayF = f.Form;
      } else if (kind == kTableIntegral) {
        if (BlockRec* b = BlockNamed(t->Name); b != nullptr && c.VarNo >= 1 && c.VarNo <= b->NVars())
          b->Var(c.VarNo).DisplayF = f.Form;
      } else if (kind == kTableArrays) {
        arraysVars(k, [&](VariableRec& v) { v.DisplayF = f.Form; });
      }
    }
  } else {
    TDataLink& c = t->Columns[static_cast<size_t>(col - 1)];
    // A width of -99 leaves the column as it is. WidthDelta is taken before the new width is
    // stored, so going from 80 to 100 reports 20.
    if (f.ColWidth != -99 && f.ColWidth > 0 && f.ColWidth != c.ColWidth) {
      out.WidthDelta = f.ColWidth - c.ColWidth;
      c.ColWidth = f.ColWidth;
    }
    c.ShowAltUnits = f.ShowAltUnits;
    const std::string units = Cut30(f.UnitStr);
    // Units shown for numbers of another unit system (HeldColumnUnits)
    // become the column's or its variable's only when the user typed others.
    const std::string* held = HeldColumnUnits(c);
    // The dialog showed the held units, so getting the same text back means the user did not
    // change them. Storing them would put units of the other system into the variable.
    const bool unitsKept = held != nullptr && UnitsWithoutBrackets(f.UnitStr) == *held;
    if (kind == kTableParametric) {
      if (VariableRec* v = MainVar(c.VarNo)) {
        v->DisplayF = f.Form;
        if (!unitsKept) {
          v->Units = units;
          // Units taken from the dialog count as the user's own from here on, so automatic setting
          // is switched off with them.
          v->AutoSetUnits = false;
        }
        v->AltUnits = Cut30(f.AltUnitStr);
        v->ShowAltUnits[0] = f.ShowAltUnits;
      }
    } else if (kind == kTableLookup) {
      SolutionValues().Clear(1);
      std::string u = f.UnitStr;
      // Units stand in brackets inside a Lookup title: "kPa" typed for P gives "P\r[kPa]". Without
      // units the CR is left out too.
      if (!u.empty() && !(u.front() == '[' && u.back() == ']')) u = "[" + u + "]";
      c.Title = f.TitleStr + (f.UnitStr.empty() ? std::string() : "\r" + u);
      c.AltUnits = Cut30(f.AltUnitStr);
    } else if (kind == kTableArrays) {
      // With held units kept, the title retains the units it already has and not those the dialog
      // displayed.
      const std::string bare = unitsKept ? UnitsWithoutBrackets(c.UnitsPart()) : UnitsWithoutBrackets(f.UnitStr);
      c.Title = f.TitleStr + "\r" + (bare.empty() ? std::string() : "[" + bare + "]");
      c.AltUnits = Cut30(f.AltUnitStr);
      arraysVars(col, [&](VariableRec& v) {
        if (!unitsKept) {
          v.Units = Cut30(bare);
          v.AutoSetUnits = false;
        }
        v.DisplayF = f.Form;
        // Hiding an array is a property of its variables, not a number format. The style from
        // before the dialog is put back, so an element shown again has a usable format.
        if (f.Form.Style == DecStyle::NoShow) {
          v.DisplayF.Style = f.HoldForm.Style;
          v.Show = 0;
          hidden = true;
        }
        v.ShowAltUnits[2] = f.ShowAltUnits;
      });
    } else if (kind == kTableIntegral) {
      if (BlockRec* b = BlockNamed(t->Name); b != nullptr && c.VarNo >= 1 && c.VarNo <= b->NVars()) {
        VariableRec& v = b->Var(c.VarNo);
        v.DisplayF = f.Form;
        if (!unitsKept) {
          v.Units = units;
          v.AutoSetUnits = false;
        }
        v.AltUnits = Cut30(f.AltUnitStr);
        v.ShowAltUnits[3] = f.ShowAltUnits;
      }
      const std::string keptUnits = c.UnitsPart();
      c.Title = f.TitleStr + (unitsKept ? (keptUnits.empty() ? std::string() : "\r" + keptUnits)
                                        : (f.UnitStr.empty() ? std::string() : "\r" + f.UnitStr));
      c.AltUnits = Cut30(f.AltUnitStr);
    }
    FitAltUnitsFlag(kind, c);
  }
  MarkTablesChanged();
  // The move comes last among the column's changes, as col and the ColNo values matched by
  // arraysVars are valid only until then.
  if (f.ColNo != col && f.ColNo >= 1) ReorderColumn(kind, col, f.ColNo);
  if (hidden) {
    // Rebuilding deletes and recreates the Arrays tables, so t must not be used after this.
    BuildArraysTable(false);
    out.ArraysRebuilt = true;
  }
  return out;
}

// ---- Moving columns ----------------------------------------------------------

bool ReorderColumn(int kind, int col, int newCol) {
  TableRec* t = CurrentTable(kind);
  // A target beyond the last column is accepted and means the end; a target below 1 or equal to
  // the present place is refused.
  if (t == nullptr || !t->ValidColumn(col) || newCol < 1 || newCol == col) return false;
  ModelEvents::Batch batch(TableEvents());
  // Remembers each old number, from which the list of moves is made once the columns have been
  // renumbered.
  for (TDataLink& c : t->Columns) c.Mark = c.Column;
  TDataLink moved = std::move(t->Columns[static_cast<size_t>(col - 1)]);
  t->Columns.erase(t->Columns.begin() + (col - 1));
  t->Renumber();
  // The target is counted among the columns left after the removal. Moving 2 to 4 in A B C D
  // leaves A C D, inserts at index 3 and gives A C D B, with the moves 2 to 4, 3 to 2 and 4 to 3.
  const size_t at = std::min(static_cast<size_t>(newCol - 1), t->Columns.size());
  t->Columns.insert(t->Columns.begin() + static_cast<std::ptrdiff_t>(at), std::move(moved));
  t->Renumber();
  std::vector<std::pair<int, int>> moves;
  for (const TDataLink& c : t->Columns)
    if (c.Mark != c.Column) moves.emplace_back(c.Mark, c.Column);
  if (kind == kTableArrays) {
    // One pass through a map: swapped numbers never mix.
    std::map<int, int> to(moves.begin(), moves.end());
    BlockRec& m = MainBlock();
    for (int i = 1; i <= m.NVars(); ++i) {
      auto it = to.find(m.Var(i).ColNo);
      if (it != to.end()) m.Var(i).ColNo = static_cast<int16_t>(it->second);
    }
  }
  if (kind == kTableLookup || kind == kTableArrays) TablePlotColumns().RenumberColumns(kind, moves);
  MarkTablesChanged();
  // Equations that name this table's columns by number compile again.
  for (auto& e : CurrentBlock().Equations) {
    if (!e || !e->HasText || e->PEqn.empty()) continue;
    bool uses = false;
    // The whole code is scanned before anything is marked, so an equation with several table calls
    // is prefixed once.
    for (int32_t code : e->PolArray) {
      if (kind == kTableParametric && code == tok::TableValue) uses = true;
      if (kind == kTableLookup && (code == tok::Lookup || code == tok::LookupCol || code == tok::LookupRow))
        uses = true;
    }
    if (uses) PrefixTildeToEquation(*e);
  }
  return true;
}

// ---- Tables and their blocks -------------------------------------------------

bool DeleteSingleTable(int kind, int id) {
  TableRec* t = TableByID(kind, id);
  if (t == nullptr) return false;
  if (kind == kTableIntegral) {
    if (BlockRec* b = BlockNamed(t->Name)) {
      // The widths go to the variables while the table still exists. Clamping makes them fit 16
      // bits, so a width of 40000 is kept as 32767.
      for (const TDataLink& c : t->Columns)
        if (c.VarNo >= 1 && c.VarNo <= b->NVars())
          b->Var(c.VarNo).IntegralColWidth = static_cast<int16_t>(std::clamp(c.ColWidth, 0, 32767));
    }
  }
  return DeleteTable(kind, id);
}

namespace {

// The column key of an array element: X[3] -> X[i], T[2,5] -> T[i,5].
std::string ArrayKeyOf(const std::string& name) {
  // Only the first index is replaced, which makes the row index vary down one column while the
  // others tell columns apart. A name without "[" gives an empty key, and a missing "]" lets the
  // index run to the end of the name.
  const size_t lb = name.find('[');
  if (lb == std::string::npos) return std::string();
  size_t end = name.find_first_of(std::string("]") + ListSeparator, lb + 1);
  if (end == std::string::npos) end = name.size();
  return name.substr(0, lb + 1) + "i" + name.substr(end);
}

bool FirstIndexOf(const std::string& name, int& idx) {
  // The name must contain "[", which BuildArraysTab tests first. T[2,5] gives 2; an index that is
  // no whole number gives false.
  const size_t lb = name.find('[');
  size_t end = name.find_first_of(std::string("]") + ListSeparator, lb + 1);
  if (end == std::string::npos) end = name.size();
  bool ok = false;
  TryParseInteger(name.substr(lb + 1, end - lb - 1), idx, ok);
  return ok;
}

// The tab of the arrays of one CALL of a module kept in Main: the Main
// block's variables named prefix + element, with the text of the CALL.
void BuildAppendedTab(const std::string& tabName, const std::string& prefix, const std::string& description) {
  BlockRec& m = MainBlock();
  std::vector<ArraysTabElement> elems;
  const std::string ucPrefix = UpperCase(prefix);
  std::vector<int> order;
  // The alphabetical order is used once it exists, otherwise the order of numbers. It matters
  // because the first element met for a column supplies its units and format.
  if (!m.AlphaVar.empty()) {
    for (int16_t a : m.AlphaVar) order.push_back(a);
  } else {
    for (int i = 1; i <= m.NVars(); ++i) order.push_back(i);
  }
  for (int vn : order) {
    if (vn < 1 || vn > m.NVars()) continue;
    VariableRec& v = m.Var(vn);
    // The prefix ends in a dot, so the variables of call 1 do not also match those of call 12.
    if (UpperCase(v.Name).rfind(ucPrefix, 0) != 0) continue;
    if (v.Show <= 0) {
      // A hidden element takes no part in the tab and must not keep pointing at a column of an
      // earlier one.
      v.ColNo = 0;
      continue;
    }
    // The name is passed without its prefix. The two pointers let BuildArraysTab write column and
    // index straight into the variable, so they are valid only while the variables stay in place.
    elems.push_back({v.Name.substr(prefix.size()), v.Value, v.Units, v.DisplayF, vn, &v.ColNo, &v.ArrayNo});
  }
  BuildArraysTab(tabName, description, elems);
}

}  // namespace

// Works in passes: find the index range, collect one column per key, replace the tab, then fill
// the cells. Elements that are not array elements get column 0 and are ignored from there on.
void BuildArraysTab(const std::string& tabName, const std::string& description, std::vector<ArraysTabElement>& elems) {
  int lo = 32766, hi = -32766;
  std::vector<int> index(elems.size(), 0);
  std::vector<bool> taken(elems.size(), false);
  for (size_t i = 0; i < elems.size(); ++i) {
    ArraysTabElement& e = elems[i];
    int idx = 0;
    if (e.name.find('[') == std::string::npos || !FirstIndexOf(e.name, idx)) {
      if (e.colNo != nullptr) *e.colNo = 0;
      continue;
    }
    if (e.arrayNo != nullptr) *e.arrayNo = static_cast<int16_t>(idx);
    index[i] = idx;
    taken[i] = true;
    lo = std::min(lo, idx);
    hi = std::max(hi, idx);
  }
  // The old tab is looked up before it is deleted, since its formats, colours, widths and column
  // order are carried over to columns of the same key.
  TableRec* old = nullptr;
  if (int n = ExistingName(kTableArrays, tabName)) old = TableByID(kTableArrays, n);
  using Collected = ArraysColumn;
  std::vector<Collected> cols;
  for (size_t i = 0; i < elems.size(); ++i) {
    if (!taken[i]) continue;
    const ArraysTabElement& e = elems[i];
    const std::string key = ArrayKeyOf(e.name);
    bool found = false;
    // Compared without regard to case, so x[1] and X[2] share a column. Only the first element of
    // a key adds one.
    for (const Collected& c : cols) found = found || UpperCase(c.key) == UpperCase(key);
    if (found) continue;
    Collected c;
    c.key = Cut30(key);
    c.units = e.units;
    c.varNo = e.varNo;
    c.form = e.form;
    const bool strKey = key.find("$[") != std::string::npos || (!key.empty() && key.back() == '$');
    if (strKey) c.form.Style = DecStyle::StrVar;
    if (old != nullptr) {
      for (const TDataLink& d : old->Columns) {
        if (UpperCase(d.Name()) != UpperCase(key)) continue;
        c.form = d.LForm;
        // A key without "$" holds numbers, so a string style inherited from the old tab would have
        // its values taken for string indexes.
        if (c.form.Style == DecStyle::StrVar && !strKey) c.form.Style = DecStyle::Auto;
        c.back = d.BackColorIndex;
        c.width = d.ColWidth;
        c.alt = d.AltUnits;
        c.showAlt = d.ShowAltUnits;
        c.pos = d.Column;
      }
    }
    cols.push_back(std::move(c));
  }
  while (int n = ExistingName(kTableArrays, tabName)) DeleteTable(kTableArrays, n);
  // With no array elements left the old tab has already gone, and no empty one takes its place.
  if (cols.empty()) return;
  // Columns carried over keep the order of the old tab. Two columns with a position above 9900 are
  // ordered by key instead.
  std::stable_sort(cols.begin(), cols.end(), [](const Collected& a, const Collected& b) {
    if (a.pos > 9900 && b.pos > 9900) return a.key < b.key;
    return a.pos < b.pos;
  });
  // The rows span the lowest to the highest index. X[2] and X[5] make 4 rows, with X[5] in row 5 -
  // 2 + 1 = 4 and the rows between left unset.
  TableRec* t = NewTable(kTableArrays, hi - lo + 1, static_cast<int>(cols.size()), tabName);
  if (t == nullptr) return;
  t->MinArrayNumber = static_cast<int16_t>(lo);
  t->Description = description;
  SetArraysColumns(*t, cols);
  // The cells below are written directly by index, so the arrays need their full size first.
  t->EnsureColumnSizes();
  for (size_t i = 0; i < elems.size(); ++i) {
    if (!taken[i]) continue;
    const ArraysTabElement& e = elems[i];
    const int col = t->ColumnIndex(ArrayKeyOf(e.name));
    if (e.colNo != nullptr) *e.colNo = static_cast<int16_t>(col);
    const int row = index[i] - lo + 1;
    if (col < 1 || !t->ValidRow(row)) continue;
    t->Columns[static_cast<size_t>(col - 1)].Data[static_cast<size_t>(row)] = e.value;
    t->Columns[static_cast<size_t>(col - 1)].TableConst[static_cast<size_t>(row)] = 0;
  }
}

namespace {

// Deletes the Arrays tabs of a block: the tab of its name and "name\n" tabs.
void DeleteArraysTabsOf(const std::string& blockName) {
  const std::string uc = UpperCase(blockName);
  // Counts down because a deletion shifts the numbers of the tabs after it.
  for (int i = TableCount(kTableArrays); i >= 1; --i) {
    const std::string tab = UpperCase(TableByID(kTableArrays, i)->Name);
    bool match = tab == uc;
    // At least one digit and nothing else may follow the backslash: for block F the tab "F\12"
    // matches, while "FG" and "F\x" do not.
    if (!match && tab.size() > uc.size() + 1 && tab.compare(0, uc.size(), uc) == 0 && tab[uc.size()] == '\\') {
      match = tab.find_first_not_of("0123456789", uc.size() + 1) == std::string::npos;
    }
    if (match) DeleteTable(kTableArrays, i);
  }
}

}  // namespace

bool SetUncertColWidths(TableRec& t, const TextMeasure& m) {
  // Widens columns so that values with their uncertainty fit, and returns whether a width changed.
  // Only a Parametric table in the document's list is handled, as the cell text is fetched by
  // table number.
  if (t.Kind != kTableParametric || !t.ShowMTRUncertainty) return false;
  const int id = [&] {
    for (int i = 1; i <= TableCount(kTableParametric); ++i)
      if (TableByID(kTableParametric, i) == &t) return i;
    return 0;
  }();
  if (id == 0) return false;
  // One row beyond the data is measured as well when the table has extra rows.
  const int lastRow = t.NR + (t.NExtra > 0 ? 1 : 0);
  bool changed = false;
  for (int col = 1; col <= t.ColumnCount(); ++col) {
    int maxColWidth = 25;
    for (int row = 1; row <= lastRow; ++row) {
      std::string s;
      bool input = false;
      GetMyCell(kTableParametric, id, row, col, s, input, 2);
      maxColWidth = std::max(maxColWidth, m.TextWidth(kFontNormal, s));
    }
    TDataLink& c = t.Columns[static_cast<size_t>(col - 1)];
    // Columns only grow. Text 90 wide in a column of 60 gives 110, and the 20 to spare mean that
    // the next call finds nothing to do.
    if (c.ColWidth < maxColWidth) {
      c.ColWidth = maxColWidth + 20;
      changed = true;
    }
  }
  return changed;
}

// Rebuilds the tabs of every block that lists its arrays and removes those of blocks that do not.
// Nothing is displayed here: the result tells the caller whether there is a window to show.
bool BuildArraysTable(bool show) {
  // The Arrays table shows the solution: rebuilding it changes nothing the
  // user entered, so a saved document stays saved.
  const bool wasSaved = DocumentSaved();
  ModelEvents::Batch batch(TableEvents());
  // The selected tab is remembered by name, because its number and the table itself do not outlast
  // the rebuild.
  const std::string keepTab = CurrentTable(kTableArrays) ? CurrentTable(kTableArrays)->Name : std::string();
  BlockRec* keepBlock = &CurrentBlock();
  auto& list = Blocks().blocks;
  for (size_t bi = 0; bi < list.size(); ++bi) {
    if (!list[bi]) continue;
    BlockRec& b = *list[bi];
    const bool isMain = bi == 0;
    if (b.isExternal) continue;
    if (!b.UseArrayTable || (isMain ? !FormatInfo().UseArrayWindow : !b.inUse)) {
      // A block that no longer lists its arrays ($ARRAYS OFF, or no longer
      // used) keeps no stale tab: its own and those of its CALLs go.
      DeleteArraysTabsOf(b.Name);
      continue;
    }
    if (b.AppendtoMain && !isMain) {
      const int calls = static_cast<int>(b.CallStatementList.size());
      for (int n = 1; n <= calls; ++n) {
        // Calls count from 1. The second call of block F with tag 7 gives the tab "F\2" and
        // collects the variables starting with "@7\2.".
        const std::string tab = b.Name + "\\" + std::to_string(n);
        const std::string prefix = "@" + std::to_string(b.Tag) + "\\" + std::to_string(n) + ".";
        BuildAppendedTab(tab, prefix, b.CallStatementList[static_cast<size_t>(n - 1)]);
      }
      continue;
    }
    SetCurrentBlock(&b);
    // A block without arrays to show gives null, and its tab from an earlier build must then go.
    if (BuildArraysTableForBlock(b, b.Name) == nullptr) {
      while (int n = ArrayTablePosition(b.Name)) DeleteTable(kTableArrays, n);
    }
  }
  SetCurrentBlock(keepBlock == &MainBlock() ? nullptr : keepBlock);
  // Runs before the units are recorded, so tabs added here get their record too.
  ArraysRoutineTabs().BuildTabs();
  for (const auto& t : TableList(kTableArrays))
    if (t) RecordFilledUnits(kTableArrays, *t);
  if (!keepTab.empty())
    if (int n = ExistingName(kTableArrays, keepTab)) SelectTable(kTableArrays, n);
  MarkTablesChanged();
  // Has to follow MarkTablesChanged, or the rebuild would leave a saved document marked as
  // changed.
  if (wasSaved) MarkDocumentSaved();
  return show && FormatInfo().UseArrayWindow && TableCount(kTableArrays) > 0;
}

// ---- Tabs ------------------------------------------------------------------------

TabInfoFields TabInfoOf(int kind, int id) {
  // An id without a table gives the default fields.
  TabInfoFields f;
  if (const TableRec* t = TableByID(kind, id)) {
    f.Title = t->Name;
    f.Description = t->Description;
    f.Color = t->TabColor;
    f.Position = id;
    f.PrintDescription = t->PrintDescription;
  }
  return f;
}

// Carries out the choice made in the tab dialog and returns the number of the table then current,
// which can differ from id after a move, copy or deletion.
int ApplyTabInfo(int kind, int id, int result, const TabInfoFields& f) {
  TableRec* t = TableByID(kind, id);
  if (t != nullptr) {
    ModelEvents::Batch batch(TableEvents());
    if (result == kTabInfoOk) {
      t->Name = f.Title;
      t->Description = f.Description;
      t->PrintDescription = f.PrintDescription;
      t->TabColor = f.Color;
      MarkTablesChanged();
      // The move is last because afterwards id can stand for another table.
      if (f.Position != id && f.Position >= 1 && f.Position <= TableCount(kind)) MoveTable(kind, id, f.Position);
    } else if (result == kTabInfoDuplicate) {
      // Duplication works on the current table, so the one asked for is selected first.
      SelectTable(kind, id);
      DuplicateCurrentTable(kind);
    } else if (result == kTabInfoDelete) {
      // Recorded before the deletion, while the name can still be read.
      if (kind == kTableLookup && Recorder().Recording()) Recorder().Record("DELETELOOKUP '" + t->Name + "'");
      DeleteSingleTable(kind, id);
      if (TableCount(kind) > 0) SelectTable(kind, 1);
      MarkTablesChanged();
    }
  }
  SolutionValues().Clear(1);
  return CurrentTableID(kind);
}

namespace {
TableSolveService g_noSolve;
TableSolveService* g_solve = &g_noSolve;
}  // namespace
TableSolveService& TableSolver() { return *g_solve; }
// Null goes back to the default service; the pointer is not owned.
void InstallTableSolveService(TableSolveService* s) { g_solve = s != nullptr ? s : &g_noSolve; }

namespace {
ArraysRoutineTabsService g_noRoutineTabs;
ArraysRoutineTabsService* g_routineTabs = &g_noRoutineTabs;
}  // namespace
ArraysRoutineTabsService& ArraysRoutineTabs() { return *g_routineTabs; }
void InstallArraysRoutineTabsService(ArraysRoutineTabsService* s) {
  g_routineTabs = s != nullptr ? s : &g_noRoutineTabs;
}

// ---- Window sizing -------------------------------------------------------------

TableWindowSize FitTableWindowSize(const TableGridMetrics& m, int proposedW, int proposedH) {
  // Fits the proposed size to whole columns and rows, then adds frame, tabs and scroll bars.
  // Widths and heights count one extra pixel per cell for the grid line, and sums are kept in 64
  // bits until the end.
  TableWindowSize r;
  const int F = m.FrameHeight;
  // A negative border means that it is not given, and the frame height stands in for it. Without
  // tabs neither border nor strip takes room.
  const int E = m.GridOnTabs ? (m.GridBorder >= 0 ? m.GridBorder : F) : 0;
  const int TH = m.GridOnTabs ? std::max(m.TabStripHeight, 0) : 0;
  const int nCols = static_cast<int>(m.ColWidths.size());
  const int header = nCols > 0 ? m.ColWidths[0] : 0;
  long long S = 0;
  for (int w : m.ColWidths) S += w + 1;
  // Fixed row heights: the header row and RowCount - 1 rows of the default height.
  const long long Q = (m.HeaderRowHeight + 1) + static_cast<long long>(std::max(m.RowCount - 1, 0)) * (m.DefaultRowHeight + 1);
  const int A = proposedW - E;
  const int B = proposedH - TH - m.NonClientHeight - m.GridFrameHeight;
  int leftCol = std::clamp(m.LeftCol, 1, std::max(nCols - 1, 1));
  int last = nCols - 1;
  bool hbar = false;
  if (S + E > A + 1) {
    // While the window is being widened the next column is taken in early, as soon as no more than
    // the header's width is missing. Otherwise the tolerance is one pixel.
    const int g = m.Widening ? header : 1;
    long long sum = header + 1;
    last = leftCol - 1;
    // With a header of 40, three columns of 100, no border and A = 250, the sums run 142, 243,
    // 344. Two columns fit, and the width becomes 40 + 101 + 101 = 242.
    for (int c = leftCol; c < nCols; ++c) {
      const long long next = sum + m.ColWidths[static_cast<size_t>(c)] + 1;
      if (A + g >= next + E) {
        sum = next;
        last = c;
      } else {
        break;
      }
    }
    // One column stays visible however narrow the proposal is.
    if (last < leftCol) last = leftCol;
    hbar = true;
  } else {
    leftCol = 1;
  }
  long long W = header;
  for (int c = leftCol; c <= last && c < nCols; ++c) W += m.ColWidths[static_cast<size_t>(c)] + 1;
  W += E;
  W = std::min(W, S + E);
  bool vbar = false;
  int n;
  // All rows count as fitting when no more than half a row is missing.
  if (B + m.DefaultRowHeight / 2 >= Q) {
    n = m.RowCount - 1;
    r.TopRowToFirst = true;
  } else {
    // A row counts once a few pixels of it fit. With a header of 20 and rows of 17, B = 187 gives
    // (187 - 20 + 17 - 4) / 18 = 10, although ten rows need 201.
    n = (B - m.HeaderRowHeight + m.DefaultRowHeight - 4) / (m.DefaultRowHeight + 1);
    vbar = true;
  }
  if (n >= m.RowCount - 1) {
    n = m.RowCount - 1;
    r.TopRowToFirst = true;
  }
  // Keeps one row when the proposal is lower than the header or the table has no data rows.
  n = std::max(n, 1);
  long long G = m.HeaderRowHeight + 1 + static_cast<long long>(n) * (m.DefaultRowHeight + 1);
  if (W < S + E - 1) {
    G += m.HScrollHeight;
    hbar = true;
  }
  // Rows out of sight need the vertical bar, whose width is added outside the columns so that it
  // covers none of them.
  if (n < m.RowCount - 1 || vbar) {
    W += m.VScrollWidth;
    vbar = true;
  }
  if (hbar && vbar) G -= m.HScrollHeight;
  long long width = W + F;
  long long height = G + TH + m.NonClientHeight;
  height = std::min<long long>(height, m.MaxHeight);
  // The window stays wide enough for the header and the first visible column, even if the proposal
  // was narrower.
  long long minW = header + (leftCol < nCols ? m.ColWidths[static_cast<size_t>(leftCol)] : 0) + 2 * F + 2;
  if (width < minW) {
    width = minW;
    if (n < m.RowCount - 1) width += m.HScrollHeight;
  }
  r.Width = static_cast<int>(width);
  r.Height = static_cast<int>(height);
  r.HScroll = hbar;
  r.VScroll = vbar;
  r.LeftCol = leftCol;
  return r;
}

}  // namespace zor
