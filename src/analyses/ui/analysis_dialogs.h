// Qt views of the analyses' dialogs: Solve Table, "Determine Propagation of
// Uncertainty" and "Uncertainties of Measured Variables". Each shows and
// edits its headless model (analyses/*.h); OK runs the model's Ok(), and
// the dialog ends with what that answered.
#pragma once
#include <QComboBox>
#include <QStyledItemDelegate>
#include <optional>

#include "analyses/install.h"
#include "analyses/solve_table_dialog.h"
#include "analyses/uncertainty.h"
#include "core/ui/gform.h"

class QCheckBox;
class QLabel;
class QListWidget;
class QPushButton;
class QSpinBox;
class QTableWidget;

namespace zor {

// Draws each table of the combo box with the image of its state: an empty
// box (not chosen), a ticked box (chosen), a stack (the "All" item).
class TableCheckDelegate : public QStyledItemDelegate {
 public:
  TableCheckDelegate(const SolveTableDialogModel& m, QObject* parent) : QStyledItemDelegate(parent), model_(m) {}
  void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override;

 private:
  const SolveTableDialogModel& model_;
};

class TSolveTableDlg : public TDlgForm {
  Q_OBJECT
 public:
  explicit TSolveTableDlg(SolveTableDialogModel& m, QWidget* parent = nullptr);
  QComboBox* TableIDBox = nullptr;
  QSpinBox *SpinFirst = nullptr, *SpinLast = nullptr;
  QComboBox *FirstRunVar = nullptr, *LastRunVar = nullptr, *FirstVarList = nullptr, *LastVarList = nullptr;
  QCheckBox *UpdateGuessBox = nullptr, *StoponErrorBox = nullptr, *UseDiagramW = nullptr,
            *ShowUnitWarningsCB = nullptr, *BackwardsCB = nullptr;
  QLabel* Selection = nullptr;
  QPushButton* OKBtn = nullptr;
  void OKBtnClick();
  // The plan OK accepted; nothing before OK.
  const std::optional<SolveTablePlan>& Plan() const { return plan_; }

 private:
  void Refresh();
  SolveTableDialogModel& m_;
  std::optional<SolveTablePlan> plan_;
};

class TMeasuredUncertainties : public TDlgForm {
  Q_OBJECT
 public:
  TMeasuredUncertainties(MeasuredGridModel& m, QWidget* parent = nullptr);
  QTableWidget* Grid = nullptr;
  void Fill();
  // The editor of a cell committed text: the entry check runs; a rejected
  // entry keeps the cell current.
  void Commit(int row, int col, const QString& text);

 private:
  MeasuredGridModel& m_;
  bool filling_ = false;
};

class TUncert : public TDlgForm {
  Q_OBJECT
 public:
  TUncert(UncertaintyDialogModel& m, QWidget* parent = nullptr);
  QListWidget *ListBox1 = nullptr, *ListBox2 = nullptr;
  QSpinBox *SpinFirst = nullptr, *SpinLast = nullptr;
  QPushButton *SetUncertB = nullptr, *OKBtn = nullptr, *IncludeBtn = nullptr;
  QLabel *MoveLabel1 = nullptr, *MoveLabel2 = nullptr;
  void OKClick();
  void SetUncertBClick();
  void IncludeBtnClick();
  // A drop of the calculated list's current item on the measured list:
  // false (nothing moves) when that item can not be moved.
  bool DropFromCalculated();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  // The lists from the model.
  void Fill();
  void TakeChoices();
  void SetOKEnabled();
  UncertaintyDialogModel& m_;
  bool filling_ = false;
};

// The Qt dialogs for the analyses' commands.
class QtAnalysesDialogs : public AnalysesDialogs {
 public:
  std::optional<SolveTablePlan> SolveTable(SolveTableDialogModel& m) override;
  std::optional<UncertaintyChoice> Uncertainty(UncertaintyDialogModel& m) override;
  std::optional<SolveTableRequest> MinMax(MinMaxDialogModel& m) override;  // minmax/ui/minmax_dialog_view.cpp
};

}  // namespace zor
