// The Unit Conversion Information dialog (TConvertInfoDlg), a thin view over
// ConvertInfoModel. OpenUnitConversionInfo shows it modally.
#pragma once
#include "core/ui/gform.h"
#include "units/convert_info.h"

class QLabel;
class QListWidget;
class QPushButton;

namespace zor {

class TConvertInfoDlg : public TDlgForm {
  Q_OBJECT
 public:
  explicit TConvertInfoDlg(QWidget* parent = nullptr);
  ConvertInfoModel& Model() { return model_; }
  // False when there is no unit list (message 666 was shown).
  bool Activated() const { return activated_; }

  void DimensionBoxClick(int row);
  void UnitsBoxClick(int row, bool ctrl);
  void CopyBtnClick();

  QListWidget* DimensionBox() const { return groups_; }
  QListWidget* UnitsBox() const { return units_; }
  QLabel* ConvValue() const { return conv_; }
  QLabel* ConInvValue() const { return inv_; }
  QPushButton* CopyBtn() const { return copy_; }

 private:
  void ShowUnits();
  void ShowState();
  ConvertInfoModel model_;
  bool activated_ = false;
  QListWidget *groups_, *units_;
  QLabel *dlabel_, *conv_, *inv_;
  QPushButton* copy_;
};

// The Options menu's "Unit Conversion Info": shows the dialog modally
// (message 666 instead when there is no unit list).
void OpenUnitConversionInfo(QWidget* parent = nullptr);

}  // namespace zor
