// The Qt views of the drawn objects' property dialogs: lines and arrows
// (TLineDlg), rectangles, ellipses, pictures and rich-text blocks (TBoxDlg),
// polylines and polygons (TPolylineDlg). Each copies its controls into its
// model of plots/dialogs/object_props.h, which checks and stores them
// through the owner (a plot tab here; a Diagram window brings its own).
#pragma once
#include <QLabel>
#include <QPushButton>

#include "core/ui/gform.h"
#include "plots/dialogs/object_props.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLineEdit;
class QRadioButton;
class QSlider;
class QSpinBox;

namespace zor {

// The colour panel of a dialog: shows a stored colour (0x00BBGGRR) and opens
// the shared colour dialog, with the document's 16 custom colours, on a click.
class ColourPanel : public QPushButton {
  Q_OBJECT
 public:
  explicit ColourPanel(QWidget* parent = nullptr);
  void SetColour(uint32_t stored);
  // The colour dialog's 16 custom colours back to the program's standard ones.
  static void RestoreStandardCustomColours();
  uint32_t Colour() const { return colour_; }
 signals:
  void colourChosen(uint32_t stored);

 private:
  uint32_t colour_ = 0;
};

// The parts every object dialog has: the time-sequence group, the name
// group, Locked and Hide, and the buttons.
class ObjectDlgBase : public TDlgForm {
  Q_OBJECT
 public:
  QGroupBox *TimeGroup = nullptr, *NameGroup = nullptr;
  QSpinBox* FrameSpin = nullptr;
  QComboBox* EqualBox = nullptr;
  QLineEdit* NameEdit = nullptr;
  QCheckBox *LockedB = nullptr, *HideB = nullptr;
  QPushButton *OKBtn = nullptr, *CancelBtn = nullptr, *DeleteBtn = nullptr;

 protected:
  ObjectDlgBase(ObjectDialogBase& m, QWidget* parent);
  // Adds the shared groups and the buttons at the bottom of `layout`.
  void AddSharedParts(QLayout* layout);
  void ShowShared();
  void TakeShared();
  // Underlines the labels a name binds while the name box holds text.
  void UnderlineBound();
  void Refused(QWidget* field);
  void reject() override;
  std::vector<QLabel*> boundLabels_;

 private:
  ObjectDialogBase& base_;
};

class TLineDlg : public ObjectDlgBase {
  Q_OBJECT
 public:
  TLineDlg(LineDialogModel& m, QWidget* parent = nullptr);
  QWidget* ArrowSamples = nullptr;
  QRadioButton* HeadRB[5] = {};
  QSlider* SizeBar = nullptr;
  QCheckBox* DoubleArrowCB = nullptr;
  QComboBox* LineBox = nullptr;
  ColourPanel* ColorPanel = nullptr;
  QLineEdit *X1E = nullptr, *Y1E = nullptr, *X2E = nullptr, *Y2E = nullptr;
  void ShowModel();
  void OkClicked();

 private:
  void Take();
  LineDialogModel& model_;
};

class TBoxDlg : public ObjectDlgBase {
  Q_OBJECT
 public:
  TBoxDlg(BoxDialogModel& m, QWidget* parent = nullptr);
  QWidget* Sample = nullptr;
  QGroupBox *LineGroup = nullptr, *FillGroup = nullptr, *AngleGroup = nullptr, *LocationGroup = nullptr;
  QComboBox *LineBox = nullptr, *FillBox = nullptr;
  ColourPanel *LineColorPanel = nullptr, *FillColorPanel = nullptr;
  QCheckBox *TransparentCB = nullptr, *FixAspectCB = nullptr, *FlipHCB = nullptr, *FlipVCB = nullptr,
            *AutoSizeCB = nullptr;
  QSlider* CornerBar = nullptr;
  QLineEdit *LeftE = nullptr, *TopE = nullptr, *WidthE = nullptr, *HeightE = nullptr, *AngleE = nullptr;
  void ShowModel();
  void OkClicked();

 protected:
  bool eventFilter(QObject* o, QEvent* e) override;

 private:
  void Take();
  bool filling_ = false;
  BoxDialogModel& model_;
};

class TPolylineDlg : public ObjectDlgBase {
  Q_OBJECT
 public:
  TPolylineDlg(PolylineDialogModel& m, QWidget* parent = nullptr);
  QGroupBox *FillGroup = nullptr, *LocationGroup = nullptr;
  QComboBox *LineBox = nullptr, *FillBox = nullptr;
  ColourPanel *LineColorPanel = nullptr, *FillColorPanel = nullptr;
  QCheckBox *SmoothCB = nullptr, *TransparentCB = nullptr;
  QLineEdit *LeftE = nullptr, *TopE = nullptr;
  void ShowModel();
  void OkClicked();

 private:
  void Take();
  PolylineDialogModel& model_;
};

// The screen the dialogs cap points and locations by: that of `w`.
ScreenSize ScreenOf(const QWidget* w);

// Opens the property dialog of object `objectIndex` of the tab (line, box,
// ellipse, picture, polyline); true when the tab was changed.
bool RunObjectDialog(QWidget* parent, PlotTab& tab, int objectIndex);

}  // namespace zor
