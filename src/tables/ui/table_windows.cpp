#include "tables/ui/table_windows.h"

#include "tables/ui/table_commands_ui.h"
#include "tables/ui/table_dialogs_ui.h"
#include "tables/ui/table_form.h"

namespace zor {

namespace {
// The grids' menus, clipboard keys, corner and header double clicks.
class GridActionsUi final : public TableGridActions {
 public:
  void ContextMenu(TTableForm* f, int col, int row, const QPoint& globalPos) override {
    ShowTableContextMenu(f, col, row, globalPos);
  }
  void Copy(TTableForm* f, bool withHeaders) override { TableCopy(f, withHeaders, false); }
  void Cut(TTableForm* f) override { TableCut(f); }
  void Paste(TTableForm* f) override { TablePaste(f); }
  void PasteSpecial(TTableForm* f) override { OpenPasteSpecial(f); }
  void AlterColumnValues(int kind, int col) override { OpenAlterColumnValues(kind, col); }
};
}  // namespace

void AttachTableWindows(ZorMainWindow* main) {
  if (!AttachTableForms(main)) return;
  RegisterTableDialogCommands();
  AttachTableCommands();
  // Installed once for the process, as the other dialog services.
  static GridActionsUi actions;
  InstallTableGridActions(&actions);
}

void DetachTableWindows() {
  InstallTableGridActions(nullptr);
  DetachTableCommands();
  DetachTableForms();
}

}  // namespace zor
