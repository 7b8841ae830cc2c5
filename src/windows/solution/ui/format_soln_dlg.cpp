/*
 * Connects the Solution window's format requests to the shared variable format dialog, lending it
 * the selected tab and the undo list while it is open.
 */
#include "windows/solution/ui/format_soln_dlg.h"

#include <QApplication>

namespace zor {

std::string SolutionFormatHost::CurrentTab() { return SolutionModel().SelectedCaption(); }

void SolutionFormatHost::ClearUndo() { SolutionModel().Backups().clear(); }

void SolutionFormatHost::AddUndo(const FormatUndoEntry& e) {
  // Filled by position, so the order must match the backup record's fields.
  SolutionModel().Backups().push_back(
      {e.block, e.itemNo, e.routineNo, e.show, e.displayF, e.units, e.keyVarNo, e.autoSetUnits, e.altUnits});
}

VariableFormatRequest VariableFormatRequestOf(const FormatRequest& request) {
  VariableFormatRequest r;
  r.block = request.block;
  r.varNo = request.varNo;
  r.routine = request.routine;
  r.local = request.local;
  r.caption = request.caption;
  return r;
}

bool QtFormatDialogService::Open(const FormatRequest& request) {
  ++opened;
  SolutionFormatHost host;
  // The host lives on this stack frame, so it must be uninstalled before returning.
  InstallVariableFormatHost(&host);
  const bool applied = OpenVariableFormat(VariableFormatRequestOf(request), QApplication::activeWindow());
  InstallVariableFormatHost(nullptr);
  return applied;
}

}  // namespace zor
