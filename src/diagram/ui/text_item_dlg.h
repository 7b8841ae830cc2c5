// The Qt views of the text item dialog (TDiagTextDlg) and the drop-down
// strings dialog (TGetDiagramStrings). Each copies its controls into its
// model (diagram/dialogs/text_item.h, strings_dialog.h), which checks and
// stores them.
#pragma once
#include <QKeyEvent>
#include <QLabel>

#include "core/ui/gform.h"
#include "diagram/dialogs/strings_dialog.h"
#include "diagram/dialogs/text_item.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QTextEdit;
class QToolButton;

namespace zor {

class ColourPanel;

class TDiagTextDlg : public TDlgForm {
  Q_OBJECT
 public:
  explicit TDiagTextDlg(TextItemDialogModel& m, QWidget* parent = nullptr);
  QGroupBox *KindGroup = nullptr, *FontGroup = nullptr, *LocationGroup = nullptr, *NameGroup = nullptr,
            *SliderGroup = nullptr, *OrientationGroup = nullptr;
  QRadioButton *TextRB = nullptr, *InputRB = nullptr, *OutputRB = nullptr, *FormattedRB = nullptr;
  QRadioButton *HorizontalB = nullptr, *VerticalB = nullptr;
  QLineEdit* TextEdit = nullptr;
  QLabel* TextLabel = nullptr;
  QWidget* MarkupButtons = nullptr;
  QTextEdit* RichEdit = nullptr;
  QListWidget* ListBox1 = nullptr;
  QLabel* ListLabel = nullptr;
  QCheckBox *HideArraysCB = nullptr, *ShowUnitsB = nullptr, *ShowVarNameB = nullptr, *FormatDisplayCB = nullptr,
            *BrowseFileCB = nullptr, *SliderCB = nullptr;
  QPushButton* EditStringsBtn = nullptr;
  QComboBox* SFontBox = nullptr;
  QLineEdit* SizeV = nullptr;
  QCheckBox *BoldBox = nullptr, *ItalicBox = nullptr, *UnderlineBox = nullptr, *OpaqueBox = nullptr,
            *FrameBox = nullptr, *HideB = nullptr;
  ColourPanel *TextColorBox = nullptr, *FillColorBox = nullptr;
  QLineEdit *LeftEdit = nullptr, *TopEdit = nullptr, *NameEdit = nullptr;
  QSpinBox* TabEdit = nullptr;
  QLabel* TabLabel = nullptr;
  QLineEdit *MinEdit = nullptr, *MaxEdit = nullptr;
  QSpinBox* SliderWidthSpin = nullptr;
  QCheckBox *ShowValueCB = nullptr, *IntegersCB = nullptr;
  QPushButton *OKBtn = nullptr, *DeleteBtn = nullptr, *CancelBtn = nullptr, *ApplyBtn = nullptr;
  std::vector<QLabel*> BoundLabels;

  void ShowModel();
  void OkClicked();
  void ApplyClicked();
  void DeleteClicked();
  // Wraps the text edit's selection in markup (subscript "\d", superscript "\u").
  void WrapSelection(const char* open);
  void InsertMarkup(const std::string& s);

 protected:
  void reject() override;
  // A key that no control took sounds the beep, at most once a second.
  void keyPressEvent(QKeyEvent* e) override;

 private:
  void Take();
  void ShowKind();
  void FillList();
  void Refused(QWidget* w, bool unexpected);
  bool filling_ = false;
  TextItemDialogModel& model_;
};

class TGetDiagramStrings : public TDlgForm {
  Q_OBJECT
 public:
  explicit TGetDiagramStrings(StringsDialogModel& m, QWidget* parent = nullptr);
  QPlainTextEdit* theChoices = nullptr;
  QCheckBox* CB1 = nullptr;
  QLineEdit* FileNameEdit = nullptr;
  QPushButton *Browse = nullptr, *OKBtn = nullptr, *CancelBtn = nullptr;
  void ShowModel();

 private:
  StringsDialogModel& model_;
};

// Runs the strings dialog for an item (message 374 when its file is gone).
void RunStringsDialog(QWidget* parent, DiagramTextRec& item);

}  // namespace zor
