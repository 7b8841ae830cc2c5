// The Qt views of the Diagram's button dialogs over their models
// (diagram/dialogs/button_dialogs.h): the shared part (caption or picture,
// location and size, Hide, the name, OK, Cancel, Delete) in TDiagButtonDlg,
// and what each member adds in its own class.
#pragma once
#include <QIcon>
#include <QLabel>

#include "core/ui/gform.h"
#include "diagram/dialogs/button_dialogs.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QVBoxLayout;

namespace zor {

// The dialogs' answers beyond OK and Cancel: the member's delete result.
class TDiagButtonDlg : public TDlgForm {
  Q_OBJECT
 public:
  QLineEdit* Edit1 = nullptr;
  QLabel* CaptionLabel = nullptr;
  QComboBox* GlyphIndB = nullptr;
  QGroupBox* CaptionGroup = nullptr;
  QLineEdit *LeftE = nullptr, *TopE = nullptr, *WidthE = nullptr, *HeightE = nullptr, *NameEdit = nullptr;
  QCheckBox* HideB = nullptr;
  QPushButton *OKBtn = nullptr, *CancelBtn = nullptr, *DeleteBtn = nullptr;
  std::vector<QLabel*> BoundLabels;
  // The result: QDialog's Accepted, Rejected, or the member's delete result.
  int Result() const { return result_; }
  void ShowShared();
  void OkClicked();

 protected:
  TDiagButtonDlg(ButtonDialogModel& m, bool transparentChoice, QWidget* parent);
  // Where a member adds its controls (above the shared ones).
  QVBoxLayout* Extra = nullptr;
  void TakeShared();
  virtual void Take() {}
  void Finish(int result);
  void AskPicture();
  ButtonDialogModel& base_;
  int result_ = 0;
  bool activating_ = true;
};

class TDiagPlotButtonDlg : public TDiagButtonDlg {
  Q_OBJECT
 public:
  TDiagPlotButtonDlg(PlotButtonDialogModel& m, QWidget* parent = nullptr);
  QRadioButton *doLinkRB = nullptr, *showPlotRB = nullptr;
  QComboBox* PlotNameList = nullptr;
  QCheckBox* AspectCB = nullptr;

 private:
  void Take() override;
  void ShowKind();
  PlotButtonDialogModel& model_;
};

class THelpButtonInfoDlg : public TDiagButtonDlg {
  Q_OBJECT
 public:
  THelpButtonInfoDlg(HelpButtonDialogModel& m, QWidget* parent = nullptr);
  QLineEdit* Edit2 = nullptr;
  QPushButton* Browse = nullptr;

 private:
  void Take() override;
  HelpButtonDialogModel& model_;
};

class TPrintButtonDlg : public TDiagButtonDlg {
  Q_OBJECT
 public:
  TPrintButtonDlg(PrintButtonDialogModel& m, QWidget* parent = nullptr);
  QRadioButton *NoConfirmRB = nullptr, *DialogRB = nullptr;

 private:
  void Take() override;
  PrintButtonDialogModel& model_;
};

class TDiagLinkButtonDlg : public TDiagButtonDlg {
  Q_OBJECT
 public:
  TDiagLinkButtonDlg(LinkButtonDialogModel& m, QWidget* parent = nullptr);
  QRadioButton* KindRB[6] = {};
  QLineEdit *ProgramEdit = nullptr, *DocumentEdit = nullptr, *MacroEdit = nullptr;
  QSpinBox* DistributableSpin = nullptr;
  QComboBox *WindowList = nullptr, *LookupList = nullptr, *BitMapList = nullptr;
  QPushButton* BrowseBtn[3] = {};  // program, document, macro

 private:
  void Take() override;
  void ShowKind();
  LinkButtonDialogModel& model_;
};

class TLoadSaveButtonInfoDlg : public TDiagButtonDlg {
  Q_OBJECT
 public:
  TLoadSaveButtonInfoDlg(LoadSaveButtonDialogModel& m, QWidget* parent = nullptr);
  QLineEdit* FileName = nullptr;

 private:
  LoadSaveButtonDialogModel& model_;
};

// Standard button picture n (0..35) from the program folder's
// icons/buttons; null when it is missing.
QIcon DiagramButtonPicture(int n);

// The size of a picture file (BMP, JPEG), nullopt when it cannot be read.
std::optional<std::pair<int, int>> PictureFileSize(const std::string& path);

}  // namespace zor
