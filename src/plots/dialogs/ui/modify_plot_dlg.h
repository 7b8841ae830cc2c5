// Qt views of the Modify Plot dialog and its two companions, Modify
// Automatic Plot Data and the error bar dialog. Each copies its widgets into
// its model (plots/dialogs/modify_plot.h, autodata.h, errorbars.h), calls the
// model's handler and shows the model again; the models do the work.
#pragma once
#include <functional>

#include <QListWidget>

#include "core/ui/gform.h"
#include "plots/dialogs/autodata.h"
#include "plots/dialogs/errorbars.h"
#include "plots/dialogs/modify_plot.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSlider;
class QSpinBox;
class QToolButton;

namespace zor {

// The curve list: several items may be selected; a drag with the right
// button moves one item (the left button keeps its usual selection).
class CurveListBox : public QListWidget {
  Q_OBJECT
 public:
  using QListWidget::QListWidget;
  // A right-button press chose `row` alone; a drag dropped `from` on `to`.
  std::function<void(int row)> RightPressed;
  std::function<void(int from, int to)> Dropped;

 protected:
  void mousePressEvent(QMouseEvent* e) override;
  void mouseMoveEvent(QMouseEvent* e) override;
  void mouseReleaseEvent(QMouseEvent* e) override;

 private:
  bool rightDown_ = false, dragging_ = false;
  QPoint downAt_;
  int dragRow_ = -1;
};

class TModifyPlotDlg : public TDlgForm {
  Q_OBJECT
 public:
  explicit TModifyPlotDlg(QWidget* parent = nullptr);
  ModifyPlotModel& Model() { return model_; }
  // Fills the dialog from the model (after Model().Open).
  void Activate();

  QLineEdit* TitleEdit = nullptr;
  CurveListBox* PlotListBox = nullptr;
  QLabel* ReorderedLabel = nullptr;
  QPushButton *ApplyBtn = nullptr, *DeleteBtn = nullptr, *DumpDataBtn = nullptr;
  QGroupBox *PlotOptions = nullptr, *SymbolGroup = nullptr, *LineGroup = nullptr, *SmoothGroup = nullptr;
  QGroupBox *ErrorGroup = nullptr, *XAxisGroup = nullptr, *YAxisGroup = nullptr;
  QCheckBox* AutoUpdate = nullptr;
  QPushButton* HotWirePropsB = nullptr;
  QComboBox *SymbolBox = nullptr, *LineBox = nullptr, *ColorBox = nullptr, *SplineBox = nullptr;
  QSlider *SizeTrack = nullptr, *SmoothPts = nullptr;
  QLineEdit* ShowSymbolEdit = nullptr;
  QToolButton *SpinUp = nullptr, *SpinDown = nullptr;
  QCheckBox *SmoothChkBox = nullptr, *ErrorBarsXCB = nullptr, *ErrorBarsYCB = nullptr;
  QRadioButton *X1RB = nullptr, *X2RB = nullptr, *Y1RB = nullptr, *Y2RB = nullptr;
  QGroupBox* BandGroup = nullptr;
  QCheckBox *BandedLegendBox = nullptr, *FullSpectrumCB = nullptr, *GradientCB = nullptr, *SuperimposeCB = nullptr;
  QPushButton* BandedUpdateButton = nullptr;
  QGroupBox* GradientBox = nullptr;
  QSlider *DensitySB = nullptr, *LengthSB = nullptr, *ArrowHeadSB = nullptr;
  QLabel *DensityImage = nullptr, *LengthImage = nullptr;
  QComboBox *BorderColorBox = nullptr, *BorderLineBox = nullptr, *GridColorBox = nullptr, *GridLineBox = nullptr;
  QLineEdit *Width = nullptr, *Height = nullptr, *LeftEdit = nullptr, *TopEdit = nullptr;
  QPushButton* WidthUnits = nullptr;
  QLabel *HeightUnits = nullptr, *LeftUnits = nullptr, *TopUnits = nullptr;
  QSpinBox *MajorTickSpin = nullptr, *MinorTickSpin = nullptr;
  QCheckBox *XChange = nullptr, *WhiteBG = nullptr, *SidebySideCB = nullptr;
  QGroupBox* TimeGroup = nullptr;
  QSpinBox* SpinFrame = nullptr;
  QComboBox* EqualGreaterCB = nullptr;
  QPushButton *OKBtn = nullptr, *CancelBtn = nullptr;

  QWidget* FieldWidget(ModifyPlotModel::Field f) const;

 public slots:
  void accept() override;
  void reject() override;

 private:
  void Show();
  void Take();
  // Take, run, show, redraw the plot.
  void Act(const std::function<void()>& f);
  void ListClicked();
  void ShowRefused();
  void DrawPreviews();
  void RedrawPlot();
  ModifyPlotModel model_;
  bool filling_ = false;
};

class TAutoDataDlg : public TDlgForm {
  Q_OBJECT
 public:
  TAutoDataDlg(AutoDataModel& m, QWidget* parent = nullptr);
  QComboBox *WhichTableBox = nullptr, *TableIDBox = nullptr;
  QListWidget *ListBoxX = nullptr, *ListBoxY = nullptr;
  QGroupBox *TableBox = nullptr, *GroupBox1 = nullptr, *GroupBox2 = nullptr;
  QSpinBox *SpinFirst = nullptr, *SpinLast = nullptr;
  QCheckBox* AllRowsCB = nullptr;
  QPushButton *OKBtn = nullptr, *CancelBtn = nullptr;

 public slots:
  void accept() override;

 private:
  void Show();
  void Take();
  AutoDataModel& model_;
  bool filling_ = false;
};

class TErrorBarDlg : public TDlgForm {
  Q_OBJECT
 public:
  TErrorBarDlg(ErrorBarModel& m, QWidget* parent = nullptr);
  struct SideWidgets {
    QGroupBox* Group = nullptr;
    QRadioButton *AbsoluteRB = nullptr, *RelativeRB = nullptr, *TableRB = nullptr;
    QLineEdit *AbsEdit = nullptr, *RelEdit = nullptr;
    QGroupBox* TableBox = nullptr;
    QComboBox *WhichTableBox = nullptr, *TableIDBox = nullptr;
    QListWidget* ListBox = nullptr;
  };
  SideWidgets Side[2];
  QCheckBox* IdenticalCB = nullptr;
  QPushButton *OKBtn = nullptr, *CancelBtn = nullptr;

 public slots:
  void accept() override;

 private:
  void Show();
  void Take();
  ErrorBarModel& model_;
  bool filling_ = false;
};

}  // namespace zor
