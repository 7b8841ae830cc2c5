/*
 * Edits the properties of one tab and, separately, writes a table's data to a file the user picks.
 * The dialog works on its own copy of the caller's fields, f_: colour, animation and speed change
 * it at once, while title, position, description and the print flag stay in their widgets until
 * Fields() merges the two. It closes with a result code that tells the caller what to do next,
 * after the matching callback has run where there is one. The table save chooses a filter, asks
 * for a name, has the target judged and only then writes, keeping the last filter for the next
 * call.
 */
#include "tables/ui/tab_info_dlg.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSlider>
#include <QSpinBox>
#include <QVBoxLayout>
#include <algorithm>
#include <optional>

#include "core/errors.h"
#include "core/host.h"
#include "core/message_ids.h"
#include "core/paths.h"
#include "core/textutil.h"
#include "core/ui/plain_text.h"
#include "core/write_access.h"
#include "equations/save_dialogs.h"
#include "equations/special_names.h"

namespace zor {

namespace {

QString Q(const std::string& s) { return QString::fromStdString(s); }

// Any value with a non-zero high byte shows as the palette's button colour, whichever system
// colour it names. Otherwise red is the lowest byte: 0x00336699 gives red 0x99, green 0x66, blue
// 0x33.
QColor ShownColor(uint32_t c, const QPalette& pal) {
  if ((c & 0xFF000000u) != 0) return pal.color(QPalette::Button);
  return QColor(static_cast<int>(c & 0xFF), static_cast<int>((c >> 8) & 0xFF), static_cast<int>((c >> 16) & 0xFF));
}

}  // namespace

std::string PlotPictureFileName(const std::string& caption) {
  std::string name;
  for (char c : caption) {
    if (c == ':')
      name += ' ';
    else if (c != '"' && c != '/')
      name += c;
  }
  const size_t dot = name.rfind('.');
  // A dot at the very end is no extension and stays.
  if (dot != std::string::npos && dot + 1 < name.size()) {
    const std::string upper = UpperCase(name);
    const std::string ext = upper.substr(dot);
    // The search runs from the front, so "a.bmp b.BMP" is cut to "a". The position found in the
    // upper-case copy is used on name, which requires both to have the same length.
    name.resize(upper.find(ext));
  }
  return name;
}

// A known extension wins over the remembered filter; the comparison includes the dot and ignores
// case.
int TableSaveFilterIndex(const std::string& ext, int remembered) {
  const std::string e = UpperCase(ext);
  if (e == ".LKT") return 4;
  if (e == ".CSV") return 5;
  if (e == ".DAT") return 6;
  return remembered < 1 ? 1 : remembered;
}

// The numbers are 1-based positions in TableSaveFilters, so reordering that list means changing
// this function and TableSaveFilterIndex too. Filters 1, 4, 5 and 6 leave both options off.
LookupWriteOptions TableSaveOptions(int filter) {
  LookupWriteOptions o;
  o.ColumnNames = filter == 2 || filter == 3;
  o.LookupFormat = filter == 3;
  return o;
}

const char* TableSaveFilters() {
  return "Data only (*.txt)|*.txt|Column names and data (*.txt)|*.txt|ZOR Lookup File Format (*.txt)|*.txt|"
         "ZOR Lookup Table Format (*.lkt)|*.lkt|Data only (*.csv)|*.csv|Data only (*.dat)|*.dat";
}

bool SaveTableFromTabInfo(int kind, const std::string& title, const std::string& ext) {
  // The data dialog's filter choice, kept for the rest of the run.
  static int rememberedFilter = 0;
  FileDialogRequest r;
  r.Save = true;
  r.Title = "Save Table as";
  r.Filter = TableSaveFilters();
  r.FilterIndex = TableSaveFilterIndex(ext, rememberedFilter);
  r.DefaultExt = "txt";
  // The table's name is the document's: the dialog proposes it beside the
  // document, and a file saved there is judged as the document's write.
  const std::string documentPath = OpenDocumentPathOfNames();
  // A document path without a folder part falls back to the current folder.
  r.InitialFolder = FolderPart(documentPath).empty() ? CurrentFolder() : FolderPart(documentPath);
  r.InitialFile = FileNamePart(title);
  const FileDialogAnswer a = AskSaveDialog(r);
  if (a.Path.empty()) return false;
  const std::optional<std::string> target = ProposedNameWriteTarget(a.Path, r.InitialFolder, documentPath);
  if (!target) {
    // An empty target is a refusal. Its reason is in ErrorState, which either names a message to
    // load or says that the text itself is already stored.
    Alert(ErrorState == kMsgStoredText ? StoredMessageText : LoadMessage(ErrorState), kAlertError, true);
    return false;
  }
  const size_t slash = target->find_last_of("/\\");
  if (slash != std::string::npos) AddSearchDirectory(target->substr(0, slash));
  // Set only once the target is accepted, so a cancelled or refused save keeps the earlier choice;
  // a write that fails afterwards does not undo it.
  rememberedFilter = a.FilterIndex;
  // Written exactly where it was judged to land, never through a link.
  LookupWriteOptions options = TableSaveOptions(a.FilterIndex);
  options.FollowLink = false;
  return WriteLookupFile(*target, kind, options);
}

TTabInfoDlg::TTabInfoDlg(const TabInfoDlgFields& f, QWidget* parent) : TDlgForm(parent), f_(f) {
  setObjectName("TabInfo");
  setWindowTitle(Q(f.DialogCaption));
  HelpContext = f.isPlotWindow && f.PlotGroups ? 7 : 6;
  // These lines bring the copy into range before any widget reads it: an Animate of 3 becomes 0, a
  // tab without plot groups never animates, and an interval of 0 or less becomes 1.
  if (f_.Animate > 2) f_.Animate = 0;
  if (!f_.PlotGroups) f_.Animate = 0;
  if (f_.AInterval <= 0) f_.AInterval = 1;

  auto* top = new QVBoxLayout(this);
  auto* form = new QFormLayout;
  TitleEdit = new QLineEdit(Q(f.Title));
  TitleEdit->setMaxLength(80);
  TitleEdit->setEnabled(f.isPlotWindow || f.TN != 3);
  TitleEdit->setAutoFillBackground(true);
  form->addRow("Title", TitleEdit);
  PositionSpin = new QSpinBox;
  // The upper bound is at least 1, so a MaxPosition of 0 still gives a valid range. Position 5 of
  // 3 is shown as 3.
  PositionSpin->setRange(1, std::max(f.MaxPosition, 1));
  PositionSpin->setValue(std::clamp(f.Position, 1, std::max(f.MaxPosition, 1)));
  PositionSpin->setEnabled(f.MaxPosition > 1);
  ColorPanel = new QPushButton;
  ColorPanel->setFixedWidth(60);
  auto* row = new QHBoxLayout;
  row->addWidget(PositionSpin);
  row->addStretch();
  row->addWidget(new TextLabel("Color"));
  row->addWidget(ColorPanel);
  form->addRow("Position", row);
  DescriptionMemo = new QPlainTextEdit(Q(f.Description));
  DescriptionMemo->setMaximumHeight(70);
  form->addRow("Description", DescriptionMemo);
  PrintCB = new QCheckBox(f.isPlotWindow ? "Print Description when printing plot"
                                         : "Print Description when printing table");
  PrintCB->setChecked(f.PrintDescription);
  form->addRow(PrintCB);
  top->addLayout(form);

  AnimateGroup = new QGroupBox;
  auto* agv = new QVBoxLayout(AnimateGroup);
  AnimateCB = new QCheckBox("Time Sequence Display");
  agv->addWidget(AnimateCB);
  auto* ag = new QHBoxLayout;
  agv->addLayout(ag);
  LoopCB = new QCheckBox("Loop");
  LoopCB->setChecked(f_.Animate == 2);
  SpeedBar = new QSlider(Qt::Horizontal);
  SpeedBar->setRange(1, 100);
  // Only the slider is limited to 100; a larger interval stays in f_ until the slider is moved.
  SpeedBar->setValue(std::clamp(f_.AInterval, 1, 100));
  ag->addWidget(LoopCB);
  ag->addWidget(new TextLabel("Slow"));
  ag->addWidget(SpeedBar);
  ag->addWidget(new TextLabel("Fast"));
  top->addWidget(AnimateGroup);
  TemplateGroup = new QGroupBox("Plot Templates");
  auto* tg = new QHBoxLayout(TemplateGroup);
  SaveTemplateBtn = new QPushButton("Save Template");
  ApplyTemplateBtn = new QPushButton("Apply Template");
  tg->addWidget(SaveTemplateBtn);
  tg->addWidget(ApplyTemplateBtn);
  top->addWidget(TemplateGroup);
  const bool groups = f.isPlotWindow && f.PlotGroups;
  AnimateGroup->setVisible(groups);
  TemplateGroup->setVisible(groups);

  auto* buttons = new QHBoxLayout;
  OKBtn = new QPushButton("OK");
  OKBtn->setDefault(true);
  CancelBtn = new QPushButton("Cancel");
  DuplicateBtn = new QPushButton("Duplicate");
  DeleteBtn = new QPushButton("Delete");
  SaveBtn = new QPushButton("Save");
  for (QPushButton* b : {OKBtn, CancelBtn, DuplicateBtn, DeleteBtn, SaveBtn}) buttons->addWidget(b);
  top->addLayout(buttons);

  // Has to follow the setting of LoopCB, which SetAnimate reads to tell 1 from 2; otherwise a
  // looping plot would open as 1. It also precedes the connections, so the initial values set off
  // no handlers.
  SetAnimate(f_.Animate != 0);
  PaintColor();

  connect(AnimateCB, &QCheckBox::toggled, this, [this](bool on) { SetAnimate(on); });
  connect(LoopCB, &QCheckBox::toggled, this, [this] {
    if (f_.Animate != 0) f_.Animate = LoopCB->isChecked() ? 2 : 1;
  });
  // Moving the slider also switches the time sequence on.
  connect(SpeedBar, &QSlider::valueChanged, this, [this](int v) {
    f_.AInterval = v;
    SetAnimate(true);
  });
  connect(ColorPanel, &QPushButton::clicked, this, [this] {
    const QColor c = QColorDialog::getColor(ShownColor(f_.TabColor, palette()), this, "Tab Color");
    // A cancelled colour dialog returns an invalid colour, and the old one is kept.
    if (!c.isValid()) return;
    // The high byte stays zero, so a picked colour is never taken for a system colour by
    // ShownColor.
    f_.TabColor = static_cast<uint32_t>(c.red()) | (static_cast<uint32_t>(c.green()) << 8) |
                  (static_cast<uint32_t>(c.blue()) << 16);
    PaintColor();
  });
  connect(OKBtn, &QPushButton::clicked, this, [this] {
    if (f_.Animate != 0) f_.Animate = LoopCB->isChecked() ? 2 : 1;
    done(kTabInfoResultOk);
  });
  connect(CancelBtn, &QPushButton::clicked, this, [this] { reject(); });
  connect(DuplicateBtn, &QPushButton::clicked, this, [this] { done(kTabInfoResultDuplicate); });
  connect(DeleteBtn, &QPushButton::clicked, this, [this] { DeleteClicked(); });
  connect(SaveBtn, &QPushButton::clicked, this, [this] {
    // The callback runs while the dialog is still open and can read Fields(); the dialog closes
    // whatever the callback did.
    if (OnSave) OnSave(*this);
    done(kTabInfoResultSave);
  });
  connect(SaveTemplateBtn, &QPushButton::clicked, this, [this] {
    // Without a callback, or when it answers false, the dialog stays open.
    if (OnSaveTemplate && OnSaveTemplate(*this)) {
      if (f_.Animate != 0) f_.Animate = LoopCB->isChecked() ? 2 : 1;
      done(kTabInfoResultOk);
    }
  });
  connect(ApplyTemplateBtn, &QPushButton::clicked, this, [this] {
    if (OnApplyTemplate) OnApplyTemplate(*this);
  });
}

// Keeps three things in step: the value in f_, the check box and the caption of the Save button.
// The loop box decides between 1 and 2.
void TTabInfoDlg::SetAnimate(bool on) {
  f_.Animate = on ? (LoopCB->isChecked() ? 2 : 1) : 0;
  if (AnimateCB->isChecked() != on) {
    // When the slider is the caller, setChecked would emit toggled and enter this method a second
    // time; the blocker prevents that.
    const QSignalBlocker block(AnimateCB);
    AnimateCB->setChecked(on);
  }
  SaveBtn->setText(on ? "Movie" : "Save");
}

// Shows the colour on the button and also behind the title text, as a preview of the tab.
void TTabInfoDlg::PaintColor() {
  const QColor c = ShownColor(f_.TabColor, palette());
  ColorPanel->setStyleSheet(QString("background-color: %1").arg(c.name()));
  QPalette p = TitleEdit->palette();
  p.setColor(QPalette::Base, c);
  TitleEdit->setPalette(p);
}

// Only a modified table of kind 2 asks first; any answer but yes keeps the dialog open. The
// question names the title as edited now, not as it was on opening.
void TTabInfoDlg::DeleteClicked() {
  if (!f_.isPlotWindow && f_.TN == 2 && f_.Modified) {
    SetPlaceholder(1, TitleEdit->text().toStdString());
    if (Alert(LoadMessage(kMsgDeleteModifiedLookupQuestion), kAlertInformationYesNo, true) != kModalYes) return;
  }
  done(kTabInfoResultDelete);
}

// Reached from Cancel, Escape and the window's close button alike, so OnCancel runs for each of
// them before the dialog closes.
void TTabInfoDlg::reject() {
  if (OnCancel) OnCancel(*this);
  TDlgForm::done(kTabInfoResultCancel);
}

// Starts from f_, which holds the colour and animation, and overlays what is still in the widgets.
// It changes nothing, so callbacks may use it while the dialog is open.
TabInfoDlgFields TTabInfoDlg::Fields() const {
  TabInfoDlgFields f = f_;
  f.Title = TitleEdit->text().toStdString();
  // The limit of 255 counts UTF-8 bytes, not characters.
  f.Description = DescriptionMemo->toPlainText().toStdString().substr(0, 255);
  f.Position = PositionSpin->value();
  f.PrintDescription = PrintCB->isChecked();
  return f;
}

}  // namespace zor
