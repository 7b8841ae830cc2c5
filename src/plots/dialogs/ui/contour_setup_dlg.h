// The Qt view of the X-Y-Z Plot Setup dialog. It copies its widgets into
// ContourSetupModel (plots/dialogs/contour_setup.h) before each operation and
// shows what the model answers; the model does the work. While OK grids the
// data, the dialog's progress bar and Abort button stand in for the program's
// progress host.
#pragma once
#include <QStyledItemDelegate>

#include "core/host.h"
#include "core/ui/gform.h"
#include "plots/dialogs/contour_setup.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QSlider;
class QSpinBox;
class QWidget;

namespace zor {

// Paints the entries of the 3-D points' colour, symbol and line lists.
class PointLookDelegate : public QStyledItemDelegate {
  Q_OBJECT
 public:
  enum Kind { Colour, Symbol, Line };
  PointLookDelegate(Kind kind, const QComboBox* colourBox, QObject* parent)
      : QStyledItemDelegate(parent), kind_(kind), colourBox_(colourBox) {}
  void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
  QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const override { return {90, 18}; }

 private:
  Kind kind_;
  const QComboBox* colourBox_;
};

class TContourSetupDlg : public TDlgForm, private ProgressHost {
  Q_OBJECT
 public:
  TContourSetupDlg(ContourSetupModel& m, QWidget* parent = nullptr);

  QComboBox *WhichTableBox = nullptr, *TableIDBox = nullptr, *MethodBox = nullptr;
  QRadioButton *ColumnsRB = nullptr, *TableRB = nullptr;
  QGroupBox *GroupTypeBox = nullptr, *GroupRowBox = nullptr, *RowBox2D = nullptr, *ColBox2D = nullptr;
  QListWidget *ListBoxX = nullptr, *ListBoxY = nullptr, *ListBoxZ = nullptr;
  QSpinBox *SpinFirst = nullptr, *SpinLast = nullptr;
  QLineEdit *FirstRow2D = nullptr, *LastRow2D = nullptr, *FirstCol2D = nullptr, *LastCol2D = nullptr;
  QLineEdit *MinXV = nullptr, *MaxXV = nullptr, *IntervalVX = nullptr;
  QLineEdit *MinYV = nullptr, *MaxYV = nullptr, *IntervalVY = nullptr;
  QLineEdit *MinZV = nullptr, *MaxZV = nullptr, *IntervalVZ = nullptr;
  QLabel *IntervalX = nullptr, *IntervalY = nullptr, *IntervalZ = nullptr, *SmoothLabel = nullptr;
  QRadioButton *LinearX = nullptr, *LogX = nullptr, *LinearY = nullptr, *LogY = nullptr;
  QPushButton *XStylebox = nullptr, *XDigitBox = nullptr, *YStyleBox = nullptr, *YDigitBox = nullptr;
  QCheckBox *GridX = nullptr, *GridY = nullptr;
  QGroupBox *GroupBox3 = nullptr, *GroupBox6 = nullptr, *ResolutionBox = nullptr, *PointsBox = nullptr;
  QRadioButton *LinesB = nullptr, *BandsB = nullptr, *GradientRB = nullptr, *Plot3DRB = nullptr, *Plot3DPtsRB = nullptr;
  QCheckBox* LegendBox = nullptr;
  QSlider *ResolutionInd = nullptr, *SmoothIndic = nullptr, *SizeTrack = nullptr;
  QComboBox *ColorBox = nullptr, *SymbolBox = nullptr, *LineBox = nullptr;
  QLineEdit *TitleEdit = nullptr, *DescriptionEdit = nullptr;
  QCheckBox* doPrintCB = nullptr;
  QWidget* ProgressPanel = nullptr;
  QProgressBar* ProgressBar1 = nullptr;
  QPushButton *AbortBtn = nullptr, *OKBtn = nullptr, *CancelBtn = nullptr;

  // The widget that shows a refused field.
  QWidget* FieldWidget(ContourField f) const;
  // Runs OK as the button does (tests).
  void OkClicked();

 protected:
  bool eventFilter(QObject* watched, QEvent* e) override;

 private:
  bool AbortRequested() override;
  void ShowProgress(std::string_view caption, double fraction) override;
  void HideProgress() override;
  // Puts the model's fields into the widgets.
  void ShowModel();
  void Take();
  void StyleMenu(int axis);
  void DigitMenu(int axis);
  static bool CtrlHeld();
  ContourSetupModel& model_;
  bool filling_ = false;
  bool abort_ = false;
};

}  // namespace zor
