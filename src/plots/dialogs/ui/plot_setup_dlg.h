// Qt views of the New Plot Setup dialog (X-Y, bar, polar and overlay plots
// from table columns) and its three small companions: the string-label skip,
// Delete Plot Window and the two-number scale limit dialog. The views copy
// their widgets into PlotSetupModel (plots/dialogs/plot_setup.h) and show
// what it answers; the model does the work.
#pragma once
#include <QStyledItemDelegate>

#include "core/ui/gform.h"
#include "plots/dialogs/plot_setup.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;
class QSpinBox;

namespace zor {

// Paints the entries of the line, symbol, bar fill and colour lists.
class PlotLookDelegate : public QStyledItemDelegate {
  Q_OBJECT
 public:
  enum Kind { Line, Symbol, Bar, Colour };
  PlotLookDelegate(Kind kind, QObject* parent) : QStyledItemDelegate(parent), kind_(kind) {}
  void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
  QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const override { return {90, 18}; }

 private:
  Kind kind_;
};

class TPlotSetupDlg : public TDlgForm {
  Q_OBJECT
 public:
  TPlotSetupDlg(PlotSetupModel& m, QWidget* parent = nullptr);

  QComboBox *WhichTableBox = nullptr, *TableIDBox = nullptr;
  QListWidget *ListBoxX = nullptr, *ListBoxY = nullptr;
  QGroupBox *XAxisBox = nullptr, *YAxisBox = nullptr, *AxisLabelsBoxX = nullptr;
  QLineEdit *MinXV = nullptr, *MaxXV = nullptr, *IntervalVX = nullptr;
  QLineEdit *MinYV = nullptr, *MaxYV = nullptr, *IntervalVY = nullptr;
  QLabel *IntervalX = nullptr, *IntervalY = nullptr;
  QRadioButton *LinearX = nullptr, *LogX = nullptr, *LinearY = nullptr, *LogY = nullptr;
  QPushButton *XStylebox = nullptr, *XDigitBox = nullptr, *YStyleBox = nullptr, *YDigitBox = nullptr;
  QCheckBox *GridX = nullptr, *GridY = nullptr;
  QComboBox *XScaleBox = nullptr, *YScaleBox = nullptr;
  QComboBox *SFontBoxX = nullptr, *StyleBoxX = nullptr, *OrientationBoxX = nullptr;
  QSpinBox *SizeVX = nullptr, *SpinSegments = nullptr, *SpinFirst = nullptr, *SpinLast = nullptr;
  QComboBox *LineBox = nullptr, *SymbolBox = nullptr, *BarBox = nullptr, *ColorBox = nullptr;
  QLabel *LineL = nullptr, *SymbolBarL = nullptr;
  QCheckBox *SmoothingBox = nullptr, *AutoUpdate = nullptr, *LegendBox = nullptr, *ErrorBarsCB = nullptr;
  QCheckBox *LabelPointCB = nullptr, *doPrintCB = nullptr;
  QLineEdit *TitleEdit = nullptr, *DescriptionEdit = nullptr;
  QPushButton *OKBtn = nullptr, *CancelBtn = nullptr;

  // The widget that shows a refused field.
  QWidget* FieldWidget(PlotSetupField f) const;

 protected:
  void reject() override;

 private:
  void Show();
  void Take();
  void OkClicked();
  void StyleMenu(int axis);
  void DigitMenu(int axis);
  static bool CtrlHeld();
  PlotSetupModel& model_;
  bool filling_ = false;
};

class TSkipStrLabelDlg : public TDlgForm {
  Q_OBJECT
 public:
  explicit TSkipStrLabelDlg(int skip, QWidget* parent = nullptr);
  int Skip = 0;
  QLabel *Label1 = nullptr, *Label3 = nullptr;
  QSpinBox* SkipEdit = nullptr;
  QPushButton *BitBtn1 = nullptr, *BitBtn2 = nullptr;
};

class TDeletePlotDlg : public TDlgForm {
  Q_OBJECT
 public:
  explicit TDeletePlotDlg(QWidget* parent = nullptr);
  QListWidget* PlotListBox = nullptr;
  QPushButton *Delete = nullptr, *CancelBtn = nullptr;
  // The tab to show after Delete (0-based; -1 when none is left).
  int NextTab = -1;
};

class TScaleMinMax : public TDlgForm {
  Q_OBJECT
 public:
  TScaleMinMax(const QString& caption, double minV, double maxV, QWidget* parent = nullptr);
  double MinV = 0, MaxV = 0;
  QLineEdit *MinEdit = nullptr, *MaxEdit = nullptr;
  QPushButton *OKBtn = nullptr, *BitBtn1 = nullptr;
};

// Registers the Plots menu's New Plot (X-Y, bar, polar), Overlay Plot and
// Delete Plot Window dialogs (windowed program).
void InstallPlotSetupDialogs(QWidget* parent);

}  // namespace zor
