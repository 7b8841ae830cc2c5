// "Enter units for the following variables" (TFuncProcUnits): a two-column
// grid over RoutineUnitsModel; only the units column is edited. The Debug
// window opens it through EnterRoutineUnits.
#pragma once
#include "core/ui/gform.h"
#include "units/dialogs/routine_var_units.h"

class QTableWidget;

namespace zor {

class TFuncProcUnits : public TDlgForm {
  Q_OBJECT
 public:
  // caption: the equation's text (empty: the dialog's own caption).
  TFuncProcUnits(RoutineUnitsModel& model, const QString& caption, QWidget* parent = nullptr);
  QTableWidget* Grid() const { return grid_; }
  void OKBtnClick();
  // Opens the units list for the current row; a picked text goes into it.
  void PickUnits();

 private:
  RoutineUnitsModel& model_;
  QTableWidget* grid_;
};

// Shows the dialog for the model (nothing when it is empty: the dialog
// closes at once); true when OK wrote the units.
bool EnterRoutineUnits(RoutineUnitsModel& model, const QString& caption, QWidget* parent = nullptr);

}  // namespace zor
