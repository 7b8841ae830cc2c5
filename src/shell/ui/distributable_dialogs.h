// The windows of distributable programs: the agreement asked once per run
// (TIAgreeForm), the setup dialog that builds a program (TStandAloneDlg), the
// notice that copies user-library folders beside it (TStdAloneMsgDlg) and the
// start-up picture window of a running program (TSAStartup).
#pragma once
#include <QStringList>
#include <array>
#include <functional>
#include <string>
#include <vector>

#include "core/ui/gform.h"
#include "documents/distributable.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QTabWidget;
class QListWidgetItem;

namespace zor {

class TIAgreeForm : public TDlgForm {
  Q_OBJECT
 public:
  explicit TIAgreeForm(QWidget* parent = nullptr);
  QPushButton* AgreeButton() const { return agree_; }
  QPushButton* NoButton() const { return no_; }

 private:
  QPlainTextEdit* memo_;
  QPushButton *agree_, *no_;
};
// Whether "I agree" was answered in this run; Ask shows the form when not.
bool AgreementAccepted();
bool AskAgreement(QWidget* parent);
void ForgetAgreement();  // tests

class TStdAloneMsgDlg : public TDlgForm {
  Q_OBJECT
 public:
  // exeName: the program file to make; userLib: the program's user-library
  // folder; calledFiles: the library files the documents call, listed ticked.
  TStdAloneMsgDlg(const std::string& exeName, const std::string& userLib, QWidget* parent = nullptr,
                  const std::vector<std::string>& calledFiles = {});
  QListWidget* List() const { return list_; }
  int NDirectories = 0;
  std::vector<std::string> StandAloneFileList, StandAloneDirectoryList;
  // Tests replace the Include button's file choice.
  std::function<QStringList()> pickFiles;
  // OK's work: copies the checked entries; false (reported) on a failure.
  bool CopyChecked();

 private:
  std::string theExeName_, userLib_;
  QListWidget* list_;
};

class TStandAloneDlg : public TDlgForm {
  Q_OBJECT
 public:
  // documentPath: the open document's file (slot 1 and the program name come from it).
  explicit TStandAloneDlg(const std::string& documentPath, QWidget* parent = nullptr);

  DistributableSettings& Record() { return rec_; }
  QTabWidget* Tabs() const { return tabs_; }
  QLineEdit* ProgramName() const { return exeName_; }
  QSpinBox* FileSpin() const { return spin_; }
  QLineEdit* FileNameEdit() const { return fn_; }
  QLineEdit* MenuTextEdit() const { return menuText_; }
  QLineEdit* HelpFileEdit() const { return fh_; }
  QCheckBox* Flag(int flag) const { return cb_[static_cast<std::size_t>(flag)]; }
  QCheckBox* WebInterface() const { return web_; }
  QListWidget* ReorderList() const { return reorder_; }
  QPlainTextEdit* MessageMemo() const { return memo_; }
  QLineEdit* PictureName() const { return figure_; }
  QRadioButton* NoneRadio() const { return none_; }
  QRadioButton* MessageRadio() const { return showMsg_; }
  QRadioButton* PictureRadio() const { return showFig_; }
  QLineEdit* SplashLine(int k) const { return splash_[static_cast<std::size_t>(k)]; }
  QLineEdit* MenuName() const { return menuName_; }
  QPushButton* BrowseButton() const { return browse_; }

  void GetFileInfo(int n);
  void SetFileInfo(int n);
  void ClearStandAlone();
  void ListMenuNames();
  void DoReorder();
  bool SaveMdi(const std::string& path);
  bool LoadMdi(const std::string& path);
  // OK: builds the program; answers whether the dialog may close.
  bool Build();

  // Replaceable for tests: the program file copied, the notice dialog's
  // answer, the several-file choice of Browse.
  std::string programFile;
  std::function<bool(TStdAloneMsgDlg&)> runNotice;
  std::function<QStringList()> pickDocuments;

 protected:
  bool eventFilter(QObject* o, QEvent* e) override;

 private:
  void Browse();
  void StartupKindChanged();
  void TabChanged(int index);
  void ShowRecordHead();
  void FillRecordHead();

  DistributableSettings rec_;
  QTabWidget* tabs_;
  QLineEdit *exeName_, *fn_, *menuText_, *fh_, *figure_, *menuName_;
  std::array<QLineEdit*, 3> splash_{};
  std::array<QCheckBox*, kDistributableFlagCount> cb_{};
  QSpinBox* spin_;
  QPlainTextEdit* memo_;
  QRadioButton *none_, *showMsg_, *showFig_, *showFiles_, *showMenus_;
  QCheckBox *us_, *web_;
  QListWidget* reorder_;
  QLabel* reorderCaption_;
  QPushButton *browse_, *ok_, *cancel_, *save_, *load_, *delete_;
  QLineEdit* bEdit_ = nullptr;  // the field Browse fills
  int lastTab_ = 0;
  int shownSlot_ = 1;
};

// The start-up picture of a running distributable program.
class TSAStartup : public TDlgForm {
  Q_OBJECT
 public:
  explicit TSAStartup(QWidget* parent = nullptr);
  // Loads the picture from the bytes (BMP or JPEG); false when they hold none.
  bool LoadPicture(const QByteArray& bytes, StartupKind kind);
  QLabel* Image() const { return image_; }

 protected:
  void showEvent(QShowEvent* e) override;

 private:
  QLabel* image_;
  QWidget* panel_;
  QPushButton* ok_;
};

}  // namespace zor
