// The Solution window's format dialog service: opens "Specify Format and
// Units" (units/ui/format_soln_dlg.h) for a variable or routine local, with
// the window's current tab and undo list reached through
// SolutionFormatHost while the dialog is up.
#pragma once
#include "units/dialogs/variable_format.h"
#include "units/ui/format_soln_dlg.h"
#include "windows/solution/solution_window.h"

namespace zor {

// The Solution window's side of the dialog: its current tab and the undo
// list of the last format change.
class SolutionFormatHost : public VariableFormatHost {
 public:
  std::string CurrentTab() override;
  void ClearUndo() override;
  void AddUndo(const FormatUndoEntry& e) override;
  // The window rebuilds itself after OK (TSolutionForm::OpenFormatDialog).
};

// The dialog request of a Solution window format request.
VariableFormatRequest VariableFormatRequestOf(const FormatRequest& request);

// The format dialog service of the windowed program: opens the dialog modally.
class QtFormatDialogService : public FormatDialogService {
 public:
  bool Open(const FormatRequest& request) override;
  int opened = 0;
};

}  // namespace zor
