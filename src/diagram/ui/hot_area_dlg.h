// The Qt views of the hot area dialog (TModifyHotAreaDlg), the group dialog
// (TDiagGroupDlg) and the figure palette (TDiagPaletteDlg) over their models
// (diagram/dialogs/hot_area.h, group_palette.h).
#pragma once
#include <QLabel>

#include "core/ui/gform.h"
#include "diagram/dialogs/group_palette.h"
#include "diagram/dialogs/hot_area.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QScrollBar;

namespace zor {

class TModifyHotAreaDlg : public TDlgForm {
  Q_OBJECT
 public:
  explicit TModifyHotAreaDlg(HotAreaDialogModel& m, QWidget* parent = nullptr);
  QLineEdit *NameBox = nullptr, *LeftBox = nullptr, *TopBox = nullptr, *WidthBox = nullptr, *HeightBox = nullptr;
  QCheckBox *EnabledRB = nullptr, *HomeButtonCB = nullptr;
  QComboBox* AccessedFromBox = nullptr;
  QPushButton *OKBtn = nullptr, *CancelBtn = nullptr, *DeleteBtn = nullptr;
  void OkClicked();
  // Whether Delete closed the dialog.
  bool Deleted() const { return deleted_; }

 private:
  HotAreaDialogModel& model_;
  bool deleted_ = false;
};

class TDiagGroupDlg : public TDlgForm {
  Q_OBJECT
 public:
  explicit TDiagGroupDlg(GroupDialogModel& m, QWidget* parent = nullptr);
  QCheckBox *LockedB = nullptr, *HideB = nullptr;
  QLineEdit* NameEdit = nullptr;
  QPushButton *OKBtn = nullptr, *CancelBtn = nullptr;
  void OkClicked();

 private:
  GroupDialogModel& model_;
};

class TDiagPaletteDlg : public TDlgForm {
  Q_OBJECT
 public:
  explicit TDiagPaletteDlg(PaletteModel& m, QWidget* parent = nullptr);
  QLabel* PaletteItem = nullptr;
  QScrollBar* ScrollBar1 = nullptr;
  QComboBox* ComboBox1 = nullptr;
  QPushButton *OKBtn = nullptr, *CancelBtn = nullptr;
  void ShowFolder();
  void ShowPicture();
  // The shown picture's file (empty when none).
  std::string Chosen() const;

 private:
  PaletteModel& model_;
};

}  // namespace zor
