#include "shell/ui/distributable_dialogs.h"

#include <QApplication>
#include <QCheckBox>
#include <QEvent>
#include <QFileDialog>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>
#include <filesystem>

#include "core/charsets.h"
#include "core/errors.h"
#include "core/host.h"
#include "core/message_ids.h"
#include "core/paths.h"
#include "core/prefs.h"
#include "core/textutil.h"
#include "core/ui/plain_text.h"
#include "core/write_access.h"
#include "equations/save_dialogs.h"
#include "shell/distributable_rules.h"

namespace zor {

namespace {

bool g_agreed = false;

QString Q(const std::string& s) { return QString::fromStdString(s); }
std::string S(const QString& s) { return s.toStdString(); }
std::string UpperExtOf(const std::string& p) { return UpperCase(FileExtension(p)); }

// The topic F1 opens over the agreement, the notice and the setup dialog:
// that of the Make Distributable Program command.
constexpr int kDistributableHelpContext = 187;
constexpr int kTagDocument = 101;
constexpr int kTagHelp = 201;
constexpr int kTagPicture = 901;
constexpr int kTagNoBrowse = 500;

// The check boxes in the order of the dialog: CB1 to CB13 by their flag.
constexpr int kFlagOfBox[kDistributableFlagCount] = {
    kDistEquationsVisible, kDistEquationsReadOnly, kDistFormattedVisible, kDistDiagramForemost,
    kDistMaximize,         kDistFitDiagram,        kDistCalculateMenu,    kDistTableMenu,
    kDistPlotMenu,         kDistSolutionWindows,   kDistArraysIntegral,   kDistLookupTables,
    kDistReportWindow};

}  // namespace

// ---- Agreement ----

TIAgreeForm::TIAgreeForm(QWidget* parent)
    : TDlgForm(parent),
      memo_(new QPlainTextEdit(this)),
      agree_(new QPushButton("&I agree", this)),
      no_(new QPushButton("&No thanks", this)) {
  setWindowTitle("Agreement ");
  setModal(true);
  HelpContext = kDistributableHelpContext;
  memo_->setReadOnly(true);
  const std::string first = LoadMessage(kMsgEmpty761);
  memo_->setPlainText(
      Q(first) + "\n" +
      "A distributable program is a copy of this program with the chosen documents, the units list and the "
      "constants table appended to it. It opens those documents with a reduced set of menus and windows.\n\n"
      "The equations of the documents are stored in a scrambled form that keeps them from casual reading; it is "
      "not a protection against a determined reader.\n\n"
      "By choosing \"I agree\" you accept responsibility for the programs you make and give away, and for "
      "the results they compute.");
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(agree_);
  buttons->addWidget(no_);
  buttons->addStretch();
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(memo_);
  layout->addLayout(buttons);
  resize(460, 300);
  agree_->setDefault(true);
  connect(agree_, &QPushButton::clicked, this, &QDialog::accept);
  connect(no_, &QPushButton::clicked, this, &QDialog::reject);
}

bool AgreementAccepted() { return g_agreed; }
void ForgetAgreement() { g_agreed = false; }

bool AskAgreement(QWidget* parent) {
  if (g_agreed) return true;
  TIAgreeForm form(parent);
  g_agreed = form.exec() == QDialog::Accepted;
  return g_agreed;
}

// ---- Notice ----

TStdAloneMsgDlg::TStdAloneMsgDlg(const std::string& exeName, const std::string& userLib, QWidget* parent,
                                 const std::vector<std::string>& calledFiles)
    : TDlgForm(parent), theExeName_(exeName), userLib_(userLib), list_(new QListWidget(this)) {
  setWindowTitle("Notice!");
  setModal(true);
  HelpContext = kDistributableHelpContext;
  auto* memo = new QPlainTextEdit(this);
  memo->setReadOnly(true);
  memo->setPlainText(
      "The folders listed below exist in the user library folder (USERLIB) of this program. A distributable "
      "program that uses their functions, procedures or data needs them too.\n\n"
      "Checked folders, and files added with Include, are copied into a folder \"UserLib\" beside the new "
      "program. Copies that are already there are kept.\n\n"
      "The library files whose functions and procedures the documents call are listed after the folders, "
      "checked: without them the program cannot solve those documents.");
  memo->setFixedHeight(110);
  for (const std::string& name : UserLibrarySubfolders(userLib_)) {
    auto* item = new QListWidgetItem(Q(name), list_);
    item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
    item->setCheckState(Qt::Unchecked);
    item->setData(Qt::UserRole, true);  // a folder
  }
  NDirectories = list_->count();
  for (const std::string& file : calledFiles) {
    auto* item = new QListWidgetItem(Q(file), list_);
    item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
    item->setCheckState(Qt::Checked);
    item->setData(Qt::UserRole, false);  // a file
  }
  auto* include = new QPushButton("&Include", this);
  auto* ok = new QPushButton("OK", this);
  auto* cancel = new QPushButton("Cancel", this);
  ok->setDefault(true);
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(include);
  buttons->addStretch();
  buttons->addWidget(ok);
  buttons->addWidget(cancel);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(memo);
  layout->addWidget(list_);
  layout->addLayout(buttons);
  resize(440, 360);
  pickFiles = [this] { return QFileDialog::getOpenFileNames(this, "Include File in UserLib folder"); };
  connect(include, &QPushButton::clicked, this, [this] {
    for (const QString& f : pickFiles()) {
      auto* item = new QListWidgetItem(f, list_);
      item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
      item->setCheckState(Qt::Checked);
      item->setData(Qt::UserRole, false);
    }
  });
  connect(ok, &QPushButton::clicked, this, [this] {
    if (CopyChecked()) accept();
  });
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

bool TStdAloneMsgDlg::CopyChecked() {
  bool any = false;
  for (int i = 0; i < list_->count(); ++i) any = any || list_->item(i)->checkState() == Qt::Checked;
  if (!any) return true;
  namespace fs = std::filesystem;
  std::string folder = FolderPart(theExeName_);
  if (folder.empty()) folder = ".";
  const std::string target = JoinPath(folder, "UserLib");
  std::vector<std::string> created;
  std::string error;
  bool ok = true;
  std::error_code ec;
  if (!fs::is_directory(target, ec)) {
    if (fs::create_directories(target, ec)) {
      created.push_back(target);
    } else {
      ok = false;
      error = target + ": " + ec.message();
    }
  }
  for (int i = 0; ok && i < list_->count(); ++i) {
    QListWidgetItem* item = list_->item(i);
    if (item->checkState() != Qt::Checked) continue;
    const std::string name = S(item->text());
    if (item->data(Qt::UserRole).toBool()) {
      ok = CopyFolderKeepingCopies(JoinPath(userLib_, name), JoinPath(target, name), created, error);
    } else {
      const fs::path dst = fs::path(target) / fs::path(name).filename();
      if (fs::exists(dst, ec) || fs::is_symlink(dst, ec)) continue;
      std::string why;
      if (CopyFileTo(name, dst.string(), false, &why)) {
        created.push_back(dst.string());
      } else {
        ok = false;
        error = dst.string() + ": " + why;
      }
    }
  }
  for (const std::string& c : created) (std::filesystem::is_directory(c, ec) ? StandAloneDirectoryList : StandAloneFileList).push_back(c);
  if (!ok) {
    SetPlaceholder(1, error);
    Alert(LoadMessage(kMsgCannotWrite), kAlertError, true);
  }
  return ok;
}

// ---- Setup dialog ----

TStandAloneDlg::TStandAloneDlg(const std::string& documentPath, QWidget* parent) : TDlgForm(parent) {
  setWindowTitle("Distributable Program Setup");
  setModal(true);
  HelpContext = kDistributableHelpContext;
  rec_ = DefaultDistributableSettings();
  programFile = RunningProgramFile();
  runNotice = [](TStdAloneMsgDlg& d) { return d.exec() == QDialog::Accepted; };
  pickDocuments = [this] {
    return QFileDialog::getOpenFileNames(this, "Open", QString(), "ZOR files (*.zor *.ZOR)");
  };

  auto tagged = [this](QLineEdit* e, int tag) {
    e->setProperty("tag", tag);
    e->installEventFilter(this);
    return e;
  };
  exeName_ = tagged(new QLineEdit(this), 0);
  auto* top = new QFormLayout;
  top->addRow("Distributable program file name", exeName_);

  tabs_ = new QTabWidget(this);
  // Startup tab.
  auto* startup = new QWidget;
  auto* group = new QGroupBox("Startup message", startup);
  none_ = new QRadioButton("None", group);
  showMsg_ = new QRadioButton("Show following message", group);
  showFig_ = new QRadioButton("Display figure in file  (click Browse to select file)", group);
  memo_ = new QPlainTextEdit(group);
  figure_ = tagged(new QLineEdit(group), kTagPicture);
  auto* gl = new QVBoxLayout(group);
  gl->addWidget(none_);
  gl->addWidget(showMsg_);
  gl->addWidget(showFig_);
  gl->addWidget(memo_);
  gl->addWidget(figure_);
  none_->setChecked(true);
  auto* splashBox = new QGroupBox("Splash screen lines", startup);
  auto* sl = new QVBoxLayout(splashBox);
  for (auto& e : splash_) {
    e = tagged(new QLineEdit(splashBox), kTagNoBrowse);
    sl->addWidget(e);
  }
  menuName_ = tagged(new QLineEdit(startup), kTagNoBrowse);
  us_ = new QCheckBox("Use US number settings (decimal point, comma list separator)", startup);
  web_ = new QCheckBox("Web interface", startup);
  auto* stl = new QVBoxLayout(startup);
  stl->addWidget(group);
  stl->addWidget(splashBox);
  auto* mn = new QFormLayout;
  mn->addRow("Name of the menu that lists the files", menuName_);
  stl->addLayout(mn);
  stl->addWidget(us_);
  stl->addWidget(web_);
  stl->addStretch();  // spare height below the controls, whichever start-up choice hides some
  tabs_->addTab(startup, "Startup");

  // File Information tab.
  auto* info = new QWidget;
  spin_ = new QSpinBox(info);
  spin_->setRange(1, kDistributableSlots);
  spin_->setPrefix("File ");
  fn_ = tagged(new QLineEdit(info), kTagDocument);
  menuText_ = tagged(new QLineEdit(info), kTagNoBrowse);
  fh_ = tagged(new QLineEdit(info), kTagHelp);
  auto* fl = new QFormLayout;
  fl->addRow("File number", spin_);
  fl->addRow("File name", fn_);
  fl->addRow("Menu text", menuText_);
  fl->addRow("Help file", fh_);
  auto* boxes = new QGridLayout;
  for (int k = 0; k < kDistributableFlagCount; ++k) {
    const int flag = kFlagOfBox[k];
    auto* cb = new QCheckBox(DistributableFlagCaption(flag), info);
    cb->setObjectName(QString("CB%1").arg(k + 1));
    cb_[static_cast<std::size_t>(flag)] = cb;
    boxes->addWidget(cb, k % 7, k / 7);
  }
  connect(cb_[kDistMaximize], &QCheckBox::toggled, this, [this](bool on) {
    cb_[kDistFitDiagram]->setEnabled(on);
    if (!on) cb_[kDistFitDiagram]->setChecked(false);
  });
  auto* il = new QVBoxLayout(info);
  il->addLayout(fl);
  il->addLayout(boxes);
  il->addStretch();
  tabs_->addTab(info, "File Information");

  // View and Reorder Files tab.
  auto* order = new QWidget;
  reorderCaption_ = new TextLabel(order);
  reorder_ = new QListWidget(order);
  reorder_->setDragDropMode(QAbstractItemView::InternalMove);
  reorder_->setDefaultDropAction(Qt::MoveAction);
  delete_ = new QPushButton("&Delete", order);
  showFiles_ = new QRadioButton("Show file names", order);
  showMenus_ = new QRadioButton("Show menu names", order);
  showMenus_->setChecked(true);
  auto* ol = new QVBoxLayout(order);
  ol->addWidget(reorderCaption_);
  ol->addWidget(reorder_);
  auto* orow = new QHBoxLayout;
  orow->addWidget(showFiles_);
  orow->addWidget(showMenus_);
  orow->addStretch();
  orow->addWidget(delete_);
  ol->addLayout(orow);
  tabs_->addTab(order, "View and Reorder Files");

  browse_ = new QPushButton("&Browse", this);
  ok_ = new QPushButton("OK", this);
  cancel_ = new QPushButton("Cancel", this);
  save_ = new QPushButton("Save Make Distributable Information (.MDI) file", this);
  load_ = new QPushButton("Load Make Distributable Information (.MDI) file", this);
  ok_->setDefault(true);
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(browse_);
  buttons->addStretch();
  buttons->addWidget(ok_);
  buttons->addWidget(cancel_);
  auto* mdi = new QHBoxLayout;
  mdi->addWidget(save_);
  mdi->addWidget(load_);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(top);
  layout->addWidget(tabs_);
  layout->addLayout(mdi);
  layout->addLayout(buttons);
  resize(640, 600);

  connect(none_, &QRadioButton::toggled, this, [this] { StartupKindChanged(); });
  connect(showMsg_, &QRadioButton::toggled, this, [this] { StartupKindChanged(); });
  connect(showFig_, &QRadioButton::toggled, this, [this] { StartupKindChanged(); });
  connect(memo_, &QPlainTextEdit::textChanged, this, [this] {
    if (memo_->hasFocus()) showMsg_->setChecked(true);
  });
  connect(spin_, &QSpinBox::valueChanged, this, [this](int n) {
    GetFileInfo(shownSlot_);
    SetFileInfo(n);
    browse_->setEnabled(false);
  });
  connect(tabs_, &QTabWidget::currentChanged, this, [this](int i) { TabChanged(i); });
  connect(showFiles_, &QRadioButton::toggled, this, [this] { ListMenuNames(); });
  connect(delete_, &QPushButton::clicked, this, [this] { delete reorder_->currentItem(); });
  connect(browse_, &QPushButton::clicked, this, [this] { Browse(); });
  connect(web_, &QCheckBox::clicked, this, [this](bool checked) {
    if (!checked || WebForms().Offered()) return;
    web_->setChecked(false);
    Alert("Web-form descriptions cannot be made by this program.", kAlertError, true);
  });
  connect(save_, &QPushButton::clicked, this, [this] {
    tabs_->setCurrentIndex(0);
    GetFileInfo(shownSlot_);
    FileDialogRequest r;
    r.Save = true;
    r.Title = "Save Make Distributable Information File";
    r.Filter = "Make Distributable Info (.MDI)|*.MDI";
    r.DefaultExt = "MDI";
    const std::string path = AskSaveDialog(r).Path;
    if (path.empty()) return;
    AddSearchDirectory(FolderPart(path));
    SaveMdi(path);
  });
  connect(load_, &QPushButton::clicked, this, [this] {
    tabs_->setCurrentIndex(0);
    FileDialogRequest r;
    r.Title = "Load Make Distributable Information File.";
    r.Filter = "Make Distributable Information File(.MDI)|*.MDI";
    r.MustExist = true;
    const std::string path = FileDialogs().AskForFile(r);
    if (!path.empty()) LoadMdi(path);
  });
  connect(ok_, &QPushButton::clicked, this, [this] {
    if (Build()) accept();
  });
  connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);

  // From the open document.
  std::string doc = documentPath;
  if (!doc.empty() && UpperExtOf(doc) != ".ZOR") doc = StripExtension(doc) + ".zor";
  exeName_->setText(Q(documentPath.empty() ? std::string() : StripExtension(documentPath)));
  menuName_->setText(kDefaultDistributableMenuName);
  if (UpperExtOf(documentPath) == ".ZOZ") Alert(LoadMessage(kMsgDistributableZorOnly), kAlertWarning, true);
  us_->setChecked(false);
  us_->setEnabled(DecimalSeparator == '.');
  ClearStandAlone();
  fn_->setText(Q(doc));
  fh_->clear();
  menuText_->setText(Q(StripExtension(FileNamePart(doc))));
  for (int f = 0; f < kDistributableFlagCount; ++f) cb_[static_cast<std::size_t>(f)]->setChecked(DistributableFlagDefault(f));
  GetFileInfo(1);
  SetFileInfo(1);
  StartupKindChanged();
}

void TStandAloneDlg::ClearStandAlone() {
  rec_.PictureOffset = 0;
  for (auto& slot : rec_.Slots) ClearDistributableSlot(slot);
}

void TStandAloneDlg::GetFileInfo(int n) {
  if (n < 1 || n > kDistributableSlots) return;
  DistributableSlot& slot = rec_.Slots[static_cast<std::size_t>(n - 1)];
  const std::string name = TrimLeft(S(fn_->text()));
  if (name.empty()) {
    ClearDistributableSlot(slot);
    return;
  }
  if (name != "-" && !FileExistsOnPath(name)) return;
  slot.FileName = name;
  const std::string help = Trim(S(fh_->text()));
  slot.HelpFile = help.empty() ? std::string() : HelpFileStoredForm(help);
  slot.MenuText = TrimLeft(S(menuText_->text()));
  for (int f = 0; f < kDistributableFlagCount; ++f) slot.Flags[static_cast<std::size_t>(f)] = cb_[static_cast<std::size_t>(f)]->isChecked();
}

void TStandAloneDlg::SetFileInfo(int n) {
  if (n < 1 || n > kDistributableSlots) return;
  shownSlot_ = n;
  if (spin_->value() != n) {
    const QSignalBlocker block(spin_);
    spin_->setValue(n);
  }
  const DistributableSlot& slot = rec_.Slots[static_cast<std::size_t>(n - 1)];
  fn_->setText(Q(slot.FileName));
  menuText_->setText(Q(slot.MenuText));
  fh_->setText(Q(slot.HelpFile));
  for (int f = 0; f < kDistributableFlagCount; ++f)
    cb_[static_cast<std::size_t>(f)]->setChecked(slot.Empty() ? DistributableFlagDefault(f) : slot.Flags[static_cast<std::size_t>(f)]);
  cb_[kDistFitDiagram]->setEnabled(cb_[kDistMaximize]->isChecked());
}

void TStandAloneDlg::ListMenuNames() {
  reorder_->clear();
  reorderCaption_->setText(menuName_->text());
  for (int i = 0; i < kDistributableSlots; ++i) {
    const DistributableSlot& slot = rec_.Slots[static_cast<std::size_t>(i)];
    if (slot.MenuText.empty() && slot.FileName != "-") continue;
    QString text;
    if (slot.Separator()) {
      text = "-";
    } else {
      text = Q(showFiles_->isChecked() ? slot.FileName : slot.MenuText);
    }
    auto* item = new QListWidgetItem(text, reorder_);
    item->setData(Qt::UserRole, i + 1);
  }
}

void TStandAloneDlg::DoReorder() {
  std::vector<int> order;
  for (int i = 0; i < reorder_->count(); ++i) order.push_back(reorder_->item(i)->data(Qt::UserRole).toInt());
  ReorderDistributableSlots(rec_, order);
  SetFileInfo(1);
}

void TStandAloneDlg::TabChanged(int index) {
  if (lastTab_ == 2) {
    DoReorder();
  } else {
    GetFileInfo(shownSlot_);
  }
  if (index == 2) ListMenuNames();
  lastTab_ = index;
}

void TStandAloneDlg::StartupKindChanged() {
  memo_->setVisible(showMsg_->isChecked());
  figure_->setVisible(showFig_->isChecked());
  if (showFig_->isChecked()) {
    bEdit_ = figure_;
    browse_->setEnabled(true);
  } else if (none_->isChecked()) {
    browse_->setEnabled(false);
  }
}

bool TStandAloneDlg::eventFilter(QObject* o, QEvent* e) {
  if (e->type() == QEvent::FocusIn) {
    if (auto* edit = qobject_cast<QLineEdit*>(o)) {
      const int tag = edit->property("tag").toInt();
      const bool browses = tag <= 300 || tag == kTagPicture;
      if (browses) bEdit_ = edit;
      browse_->setEnabled(browses);
    }
  }
  return TDlgForm::eventFilter(o, e);
}

void TStandAloneDlg::Browse() {
  if (bEdit_ == nullptr) return;
  const int tag = bEdit_->property("tag").toInt();
  if (tag == kTagDocument) {
    const QStringList files = pickDocuments();
    if (files.isEmpty()) return;
    const int first = spin_->value();
    int n = first;
    for (const QString& f : files) {
      if (n > kDistributableSlots) break;
      const std::string path = S(f);
      AddSearchDirectory(FolderPart(path));
      SetFileInfo(n);
      fn_->setText(f);
      std::string menu = FileNamePart(path);
      if (UpperExtOf(menu) == ".ZOR") menu = StripExtension(menu);
      menuText_->setText(Q(menu));
      GetFileInfo(n);
      ++n;
    }
    SetFileInfo(first);
    return;
  }
  FileDialogRequest r;
  if (tag == kTagHelp) {
    r.Title = "Help file";
    r.Filter = "HTML files (.HTM)|*.HTM|Help files (.CHM)|*.CHM|Portable Document Files (.PDF)|*.PDF|Text files (.TXT)|*.TXT";
  } else if (tag == kTagPicture) {
    r.Title = "Startup picture";
    r.Filter = "Bitmap files (.BMP)|*.BMP|JPEG files (.JPG)|*.JPG|Window metafiles (.WMF)|*.WMF";
  } else {
    r.Save = true;
    r.Title = "Distributable program file name";
  }
  r.MustExist = !r.Save;
  const std::string path = AskSaveDialog(r).Path;
  if (path.empty()) return;
  AddSearchDirectory(FolderPart(path));
  bEdit_->setText(Q(tag == kTagHelp ? HelpFileStoredForm(path) : path));
}

void TStandAloneDlg::FillRecordHead() {
  rec_.Version = kDistributableRecordVersion;
  if (showMsg_->isChecked()) {
    rec_.Startup = StartupKind::Message;
    rec_.StartupText = S(memo_->toPlainText());
  } else if (showFig_->isChecked()) {
    const std::string e = UpperExtOf(S(figure_->text()));
    rec_.Startup = e == ".WMF" ? StartupKind::Wmf : (e == ".JPG" || e == ".JPEG") ? StartupKind::Jpeg : StartupKind::Bmp;
    rec_.StartupText = Trim(S(figure_->text()));
  } else {
    rec_.Startup = StartupKind::None;
    rec_.StartupText.clear();
  }
  rec_.US = us_->isChecked() && us_->isEnabled();
  for (std::size_t k = 0; k < 3; ++k) rec_.Splash[k] = S(splash_[k]->text());
  rec_.MenuName = S(menuName_->text());
}

void TStandAloneDlg::ShowRecordHead() {
  memo_->clear();
  figure_->clear();
  switch (rec_.Startup) {
    case StartupKind::None:
      none_->setChecked(true);
      break;
    case StartupKind::Message:
      showMsg_->setChecked(true);
      memo_->setPlainText(Q(rec_.StartupText));
      break;
    default:
      showFig_->setChecked(true);
      figure_->setText(Q(rec_.StartupText));
      break;
  }
  for (std::size_t k = 0; k < 3; ++k) splash_[k]->setText(Q(rec_.Splash[k]));
  us_->setEnabled(DecimalSeparator == '.');
  us_->setChecked(rec_.US && us_->isEnabled());
  menuName_->setText(Q(rec_.MenuName));
  StartupKindChanged();
}

bool TStandAloneDlg::SaveMdi(const std::string& path) {
  FillRecordHead();
  std::string error;
  if (!WriteMdiFile(path, Trim(S(exeName_->text())), rec_, error)) {
    Alert(WriteFailureText(path, error), kAlertError, true);
    return false;
  }
  return true;
}

bool TStandAloneDlg::LoadMdi(const std::string& path) {
  ClearStandAlone();
  std::string data, name, reason;
  DistributableSettings rec;
  if (!ReadWholeFile(path, data, std::size_t{1} << 20) ||
      !DecodeMdiFile(reinterpret_cast<const uint8_t*>(data.data()), data.size(), name, rec, reason)) {
    SetPlaceholder(1, "(" + (reason.empty() ? std::string("the file cannot be read") : reason) + ")");
    SetPlaceholder(2, FileNamePart(path));
    Alert(LoadMessage(kMsgUnexpectedReadError), kAlertError, true);
    return false;
  }
  rec_ = rec;
  exeName_->setText(Q(name));
  ShowRecordHead();
  SetFileInfo(1);
  return true;
}

bool TStandAloneDlg::Build() {
  // Leaving another tab stores what it shows (the slot, the new order);
  // the build then goes on from the Startup tab in the same click.
  if (tabs_->currentIndex() != 0) tabs_->setCurrentIndex(0);
  ClearError();
  const std::string name = Trim(S(exeName_->text()));
  const int check = CheckDistributableProgramName(name);
  if (check < 0) {
    ErrorBeep();
    exeName_->setFocus();
    exeName_->selectAll();
    return false;
  }
  if (check > 0) {
    Alert(LoadMessage(check), kAlertError, true);
    return false;
  }
  FillRecordHead();
  if (showFig_->isChecked()) {
    const std::string e = UpperExtOf(S(figure_->text()));
    if (e != ".BMP" && e != ".WMF" && e != ".JPG" && e != ".JPEG") {
      ErrorBeep();
      figure_->setFocus();
      figure_->selectAll();
      return false;
    }
  }
  GetFileInfo(shownSlot_);
  if (ErrorState != 0) {
    ErrorBeep();
    return false;
  }
  bool any = false;
  for (const auto& slot : rec_.Slots) any = any || slot.HoldsDocument();
  if (!any) {
    tabs_->setCurrentIndex(1);
    ErrorBeep();
    return false;
  }
  // A document that cannot be a web form closes the dialog unbuilt.
  if (web_->isChecked() && WebForms().CheckLimits(name, rec_)) return true;
  std::vector<std::string> documents;
  for (const auto& slot : rec_.Slots)
    if (slot.HoldsDocument()) documents.push_back(slot.FileName);
  TStdAloneMsgDlg notice(name, ResolvePath(JoinPath(ProgramFolder(), "USERLIB")).value_or(JoinPath(ProgramFolder(), "USERLIB")), this,
                         LibraryFilesCalledBy(documents));
  if (!runNotice(notice)) return false;
  DistributableBuild b;
  b.ProgramFile = programFile;
  if (DistributableMode) b.ProgramLength = Distributable().Program.Settings.ProgramLength;
  b.Target = name;
  b.PictureFile = rec_.StartupText;
  QApplication::setOverrideCursor(Qt::WaitCursor);
  std::string error;
  const bool ok = BuildDistributableProgram(b, rec_, error);
  QApplication::restoreOverrideCursor();
  if (!ok) {
    Alert(WriteFailureText(name, error), kAlertError, true);
    return false;
  }
  // The web-form description goes beside the program (failures reported).
  if (web_->isChecked()) WebForms().Write(name, rec_);
  // The program is made: say so, with where it is and what it holds.
  const size_t count = documents.size();
  Alert("The distributable program " + name + " was made with " + std::to_string(count) +
            (count == 1 ? " document." : " documents."),
        kAlertInformation, false);
  return true;
}

// ---- Start-up picture ----

TSAStartup::TSAStartup(QWidget* parent)
    : TDlgForm(parent), image_(new TextLabel(this)), panel_(new QWidget(this)), ok_(new QPushButton("OK", panel_)) {
  setModal(true);
  setWindowTitle(Q(FileNamePart(RunningProgramFile())));
  auto* pl = new QHBoxLayout(panel_);
  pl->addStretch();
  pl->addWidget(ok_);
  pl->addStretch();
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addWidget(image_, 0, Qt::AlignHCenter);  // a dialog wider than the picture for its title
  layout->addWidget(panel_);
  ok_->setDefault(true);
  connect(ok_, &QPushButton::clicked, this, &QDialog::accept);
}

bool TSAStartup::LoadPicture(const QByteArray& bytes, StartupKind kind) {
  const char* format = kind == StartupKind::Bmp ? "BMP" : kind == StartupKind::Jpeg ? "JPG" : nullptr;
  if (format == nullptr) return false;  // no metafile reader here
  QImage img;
  if (!img.loadFromData(bytes, format) || img.isNull()) return false;
  image_->setPixmap(QPixmap::fromImage(img));
  image_->setFixedSize(img.size());
  return true;
}

void TSAStartup::showEvent(QShowEvent* e) {
  const QSize pic = image_->pixmap().size();
  // Without a picture the box is its OK button, whole.
  image_->setVisible(!pic.isEmpty());
  setFixedSize(std::max(pic.width(), panel_->sizeHint().width()), pic.height() + panel_->sizeHint().height());
  if (QScreen* s = screen()) {
    const QRect g = s->availableGeometry();
    const int left = std::max(0, (g.width() - width()) / 2);
    const int top = std::max(48, (g.height() - height() - 48) / 2);
    move(g.left() + left, g.top() + top);
  }
  TDlgForm::showEvent(e);
}

}  // namespace zor
