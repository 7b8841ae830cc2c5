// The Modify Axis dialog: one axis of the current plot tab at a time, with
// the polar layout (circumferential and radial axes) for polar plots. The
// view copies its widgets into ModifyAxisModel (plots/dialogs/modify_axis.h)
// and shows what it answers; the model does the work.
#pragma once
#include "core/ui/gform.h"
#include "plots/dialogs/modify_axis.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;

namespace zor {

class TModAxisDlg : public TDlgForm {
  Q_OBJECT
 public:
  TModAxisDlg(ModifyAxisModel& m, QWidget* parent = nullptr);

  QRadioButton *Xaxis = nullptr, *YAxis1 = nullptr, *YAxis2 = nullptr, *XAxis2 = nullptr;
  QCheckBox* ReverseCB = nullptr;
  QLabel *MinL = nullptr, *MaxL = nullptr, *IntervalL = nullptr, *AngleL = nullptr;
  QLineEdit *MinVE = nullptr, *MaxVE = nullptr, *IntervalV = nullptr, *MinorTicksV = nullptr;
  QSpinBox *SpinSegments = nullptr, *SpinScale = nullptr, *OrientationEdit = nullptr;
  QCheckBox *AutoRescaleCB = nullptr, *LogTicks = nullptr, *GridBox = nullptr, *ZeroBox = nullptr;
  QCheckBox *ClockwiseCB = nullptr, *ShowScaleBox = nullptr, *BoldBox = nullptr, *ItalicBox = nullptr;
  QCheckBox* SameFontCB = nullptr;
  QRadioButton *LinearBox = nullptr, *LogBox = nullptr;
  QPushButton *GridsorTicksC = nullptr, *Stylebox = nullptr, *DigitBox = nullptr;
  QLabel* ScaleByL = nullptr;
  QGroupBox* DisplayBox = nullptr;
  QComboBox *SFontBox = nullptr, *ColorBox = nullptr;
  QLineEdit* SizeV = nullptr;
  QPushButton *OKBtn = nullptr, *CancelBtn = nullptr;

  // The widget that shows a refused field.
  QWidget* FieldWidget(AxisField f) const;

 protected:
  void reject() override;

 private:
  void Show();
  void Take();
  void UpdateControls();
  void Switch(int axisNo);
  void Refuse(AxisField f);
  void OkClicked();
  void StyleMenu();
  void DigitMenu();
  ModifyAxisModel& model_;
  bool filling_ = false;
};

}  // namespace zor
