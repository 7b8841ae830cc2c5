// The Qt view of the plot text dialog ("Format Text Item"): the text box
// with its markup buttons and symbol grids, the kind of item (text,
// variable, integral), font, size, colour, orientation, legend, point link
// and frame, and a preview drawn by the plot's own text drawing. The view
// copies its controls into PlotTextDialogModel (plots/dialogs/plot_text.h),
// which does the work.
#pragma once
#include <QFrame>
#include <QWidget>

#include "core/ui/gform.h"
#include "plots/dialogs/plot_text.h"

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QToolButton;

namespace zor {

// The popup grid of 24 Symbol-font characters (4 rows of 6) of one symbol
// button; releasing over a cell reports it, anywhere else only closes.
class SymbolGridPopup : public QFrame {
  Q_OBJECT
 public:
  SymbolGridPopup(int grid, QWidget* parent);
  static constexpr int kCell = 18;
  int Grid() const { return grid_; }
  // The cell (1..24) at a point of the popup, 0 outside.
  int CellAt(QPoint p) const;

 signals:
  void cellChosen(int grid, int cell);

 protected:
  void paintEvent(QPaintEvent*) override;
  void mouseMoveEvent(QMouseEvent* e) override;
  void mouseReleaseEvent(QMouseEvent* e) override;

 private:
  int grid_;
  int hover_ = 0;
  bool armed_ = false;  // a release of the opening press outside the grid keeps it open
};

class TPlotTextDlg : public TDlgForm {
  Q_OBJECT
 public:
  TPlotTextDlg(PlotTextDialogModel& m, QWidget* parent = nullptr);
  PlotTextDialogModel& Model() { return model_; }

  QLineEdit* TextEdit = nullptr;
  QToolButton *BoldButton = nullptr, *ItalicButton = nullptr, *UnderlineButton = nullptr;
  QToolButton *SuperscriptB = nullptr, *SubscriptB = nullptr, *NewLineB = nullptr;
  QToolButton* SymbolB[3] = {nullptr, nullptr, nullptr};
  QCheckBox *BoldCB = nullptr, *ItalicCB = nullptr, *UnderlineCB = nullptr;
  QRadioButton *TextRB = nullptr, *VariableRB = nullptr, *IntegralRB = nullptr;
  QComboBox* ValueBox = nullptr;
  QCheckBox *ShowNameCB = nullptr, *ShowUnitsCB = nullptr, *AutoUpdateCB = nullptr;
  QComboBox *FontBox = nullptr, *ColorBox = nullptr, *LegendBox = nullptr;
  QLabel* SizeLabel = nullptr;
  QLineEdit* SizeV = nullptr;
  QSpinBox* SizeUpDown = nullptr;
  QRadioButton *HorizontalRB = nullptr, *VerticalRB = nullptr, *InclinedRB = nullptr;
  QSpinBox* AngleSpin = nullptr;
  QCheckBox *OpaqueCB = nullptr, *FrameCB = nullptr;
  QGroupBox *LinkGroup = nullptr, *TimeGroup = nullptr;
  QComboBox* PlotListBox = nullptr;
  QSpinBox *PointSpin = nullptr, *OffsetXSpin = nullptr, *OffsetYSpin = nullptr;
  QSpinBox* FrameSpin = nullptr;
  QComboBox* EqualBox = nullptr;
  QWidget* Preview = nullptr;
  QPushButton *OKBtn = nullptr, *CancelBtn = nullptr, *ApplyBtn = nullptr, *DeleteBtn = nullptr;
  SymbolGridPopup* OpenGrid = nullptr;

  // The text box's selection as the markup actions see it (bytes of UTF-8);
  // the box keeps it when it loses the focus to a list or a button.
  MarkupEdit Selection() const;
  // Opens the symbol grid of button 1..3 under it.
  void OpenSymbolGrid(int grid);
  void ActOnCell(int grid, int cell);

 protected:
  void reject() override;
  void mousePressEvent(QMouseEvent* e) override;

 private:
  void Show();     // controls from the model
  void Take();     // controls into the model
  void SetText(const MarkupEdit& e);
  void Markup(char code);
  void OkClicked();
  void ApplyClicked();
  void DeleteClicked();
  bool filling_ = false;
  PlotTextDialogModel& model_;
};

// Opens the dialog for a new item (isNew) or for item `textIndex` of the tab;
// true when the tab was changed. Cancel leaves the tab as it was. A new item
// starts at (newLeft, newTop) when both are given (not negative).
bool RunPlotTextDialog(QWidget* parent, PlotTab& tab, bool isNew, int textIndex, int newLeft = -1,
                       int newTop = -1);

}  // namespace zor
