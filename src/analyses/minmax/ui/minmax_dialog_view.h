// The "Find Minimum or Maximum" dialog: a Qt view over MinMaxDialogModel.
#pragma once
#include "analyses/minmax/minmax_dialog.h"
#include "core/ui/gform.h"

// Forward declarations suffice for the pointers below; code that uses the widgets includes their
// Qt headers itself.
class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;
class QSlider;
class QSpinBox;

namespace zor {

// The widgets are public so that tests can click and read them. Qt's parent-child ownership
// deletes them with the dialog.
class TMinMaxDlg : public TDlgForm {
  Q_OBJECT
 public:
  explicit TMinMaxDlg(MinMaxDialogModel& m, QWidget* parent = nullptr);
  QListWidget *ListBox1 = nullptr, *ListBox2 = nullptr;
  QRadioButton *MinimizeB = nullptr, *MaximizeB = nullptr;
  // Indexed by method number minus one.
  QRadioButton* Algorithm[5] = {};
  QPushButton *BoundsB = nullptr, *OKBtn = nullptr, *CancelBtn = nullptr;
  QGroupBox* TableGroupBox = nullptr;
  QSpinBox *SpinFirst = nullptr, *SpinLast = nullptr;
  QCheckBox *Update = nullptr, *BackwardsCB = nullptr;
  QLabel *TableIDBox = nullptr, *Select = nullptr, *Label2 = nullptr;
  QCheckBox *ShowArrays1CB = nullptr, *ShowArrays2CB = nullptr;
  QLabel *MaxItLabel = nullptr, *RelConvLabel = nullptr;
  QLineEdit *MaxItV = nullptr, *TolV = nullptr;
  QCheckBox* StoponErrorCB = nullptr;
  QSlider *IndividualsTB = nullptr, *GenerationsTB = nullptr, *MaxMutationRateTB = nullptr;
  // Each edit takes turns with the slider of the same setting.
  QLineEdit *IndEdit = nullptr, *GenEdit = nullptr, *MutEdit = nullptr;
  QPushButton *IndPanel = nullptr, *GenPanel = nullptr, *MutPanel = nullptr;
  QCheckBox* LogFileCB = nullptr;
  QLineEdit* LogFileNameEdit = nullptr;

  void OKBtnClick();

 private:
  void FillLists();
  void SyncSelection();
  void Refresh();
  void TakeEdits();
  // Not owned; it must outlive the dialog.
  MinMaxDialogModel& m_;
  // True while code, not the user, changes the lists, so that their handlers return early.
  bool filling_ = false;
};

}  // namespace zor
