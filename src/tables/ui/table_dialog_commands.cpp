/*
 * Connects menu commands to modal dialogs over the main window. The table commands first store
 * what is being typed in the table windows, so that a dialog reads current data, and those that
 * need an existing table return at once without one. The dialogs do the work; the handlers add
 * what surrounds it, such as showing a new Lookup table or compiling before the Array Editor.
 */
#include "tables/ui/table_dialog_commands.h"

#include <QFontMetrics>

#include "app/child_windows.h"
#include "app/commands.h"
#include "app/shell_state.h"
#include "core/errors.h"
#include "core/ui/gform.h"
#include "tables/lookup_dialogs.h"
#include "tables/ui/array_editor_dlg.h"
#include "tables/ui/lookup_dialogs_ui.h"
#include "tables/ui/table_file_dialogs.h"
#include "tables/ui/table_form.h"
#include "windows/equations/ui/equations_window.h"

namespace zor {

namespace {

// The typing of a table window is stored before a dialog reads its table.
void CommitTableWindow(int kind) {
  if (TTableForm* f = TableForm(kind)) {
    f->CommitPending();
    f->StoreState();
  }
}

void NewLookupTableClick() {
  CommitTableWindow(kTableLookup);
  TNewLookupDlg dlg(MainWindow());
  const bool made = dlg.exec() == QDialog::Accepted;
  // The undo copy is dropped whether or not a table was made.
  DisposeUndo(kTableLookup);
  if (!made) return;
  RecordNewLookup();
  ChildWindows().ShowChild(kSlotLookup);
  ChildWindows().BringToFront(kSlotLookup);
}

void InsertDeleteLookupColsClick() {
  if (TableCount(kTableLookup) == 0) return;
  CommitTableWindow(kTableLookup);
  TInsertColsDlg dlg(MainWindow());
  dlg.exec();
}

void DeleteTablesClick(int kind) {
  if (TableCount(kind) == 0) return;
  CommitTableWindow(kind);
  TDeleteTableDlg dlg(kind, MainWindow());
  dlg.exec();
}

void SaveTableClick() {
  // Every kind is stored, not just the active window's, which merely sets the dialog's starting
  // kind.
  for (int k = 1; k <= 4; ++k) CommitTableWindow(k);
  TSaveTableDlg dlg(WindowToTableKind(ChildWindows().ActiveChild()), MainWindow());
  dlg.exec();
}

// How wide the Equations editor lets a line of element notation be.
ArrayLineFit EquationsLineFit() {
  ArrayLineFit fit;
  if (auto* eq = dynamic_cast<TEquationForm*>(WindowTable()[kSlotEquations - 1])) {
    if (EquationsEditor* ed = eq->TheEditor()) {
      // A width of 100 or less is ignored and the default stays. Without an Equations window both
      // defaults stay.
      if (ed->viewport()->width() > 100) fit.clientWidth = ed->viewport()->width();
      fit.charWidth = QFontMetrics(ed->font()).averageCharWidth();
    }
  }
  return fit;
}

void ArrayEditorClick() {
  if (!PassCalculationGate()) return;
  if (!CompileForArrayEditor()) {
    // A failed compile needs the same closing call as a finished dialog; a refused gate does not.
    ArrayEditorClosed();
    return;
  }
  TInsertArrayDlg dlg(EquationsLineFit(), MainWindow());
  dlg.exec();
  ArrayEditorClosed();
}

}  // namespace

void RegisterLookupDialogCommands(CommandRegistry& reg) {
  reg.Add({"Dialog:NewLookupTable", "", "", {}, NewLookupTableClick});
  reg.Add({"Dialog:InsertDeleteLookupCols", "", "", {}, InsertDeleteLookupColsClick});
  reg.Add({"Dialog:DeleteParametricTable", "", "", {}, [] { DeleteTablesClick(kTableParametric); }});
  reg.Add({"Dialog:DeleteLookupTable", "", "", {}, [] { DeleteTablesClick(kTableLookup); }});
  reg.Add({"Dialog:SaveTable", "", "", {}, SaveTableClick});
  reg.Add({"Dialog:ArrayEditor", "", "", {}, ArrayEditorClick});
}

}  // namespace zor
