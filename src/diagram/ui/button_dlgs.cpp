/*
 * Builds the Qt dialogs that edit the Diagram's buttons, each a view over a model held by
 * reference, which must outlive the dialog. The base constructor makes the shared controls and
 * leaves the Extra layout empty above them; a derived constructor fills Extra and then calls
 * ShowShared, which also arms the handlers muted until then. A handler that will redraw the shared
 * fields first saves the typed text with TakeShared. OK runs TakeShared, the virtual Take and the
 * model's Ok in that order, and the dialog closes through Finish only when no field is refused.
 */
#include "diagram/ui/button_dlgs.h"
#include "core/shipped_data.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QImageReader>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>
#include <cstdio>

#include "core/errors.h"
#include "core/host.h"
#include "core/paths.h"
#include "core/ui/icons.h"
#include "core/ui/plain_text.h"

namespace zor {

namespace {
QString Q(const std::string& s) { return QString::fromStdString(s); }
std::string S(const QString& s) { return s.toStdString(); }

// Selecting the whole text lets the next keystroke replace the refused entry. The dialog stays
// open because OkClicked returns without calling Finish.
void Refuse(QLineEdit* e) {
  PlaySound(1);
  e->setFocus();
  e->selectAll();
}

// Opens the caption edit's picture dialog when it is entered while the
// picture choice holds.
class PictureEntry : public QObject {
 public:
  PictureEntry(QObject* parent, std::function<void()> f) : QObject(parent), f_(std::move(f)) {}
  bool eventFilter(QObject*, QEvent* e) override {
    // Only a mouse press counts, so reaching the edit with the Tab key does not call f_. Returning
    // false lets the press go on to the edit as usual.
    if (e->type() == QEvent::MouseButtonPress) f_();
    return false;
  }

 private:
  std::function<void()> f_;
};
}  // namespace

// The number is padded to two digits, so 7 gives button_07.svg. Even the longest int, 11
// characters with its sign, needs 23 bytes with the ending null and fits the buffer.
QIcon DiagramButtonPicture(int n) {
  char name[24];
  std::snprintf(name, sizeof name, "button_%02d.svg", n);
  const QString file =
      QString::fromStdString(JoinPath(JoinPath(JoinPath(ShippedDataFolder(), kIconFolderName), "buttons"), name));
  return QFileInfo(file).isFile() ? SvgIcon(file) : QIcon();
}

std::optional<std::pair<int, int>> PictureFileSize(const std::string& path) {
  if (!IsRegularFile(path)) return std::nullopt;  // a device or a pipe is no picture
  // The reader is asked for the size alone, not for a decoded image. An unreadable file gives an
  // invalid size, which becomes nullopt.
  QImageReader reader(Q(path));
  const QSize s = reader.size();
  if (!s.isValid()) return std::nullopt;
  return std::pair{s.width(), s.height()};
}

// Lays out the shared controls without filling them. It cannot call ShowShared itself, as the
// derived controls do not exist yet; activating_ stays true until the derived constructor makes
// that call.
TDiagButtonDlg::TDiagButtonDlg(ButtonDialogModel& m, bool transparentChoice, QWidget* parent)
    : TDlgForm(parent), base_(m) {
  setWindowTitle(Q(m.Caption()));
  HelpContext = m.HelpContext();
  auto* v = new QVBoxLayout(this);
  Extra = new QVBoxLayout;
  v->addLayout(Extra);
  CaptionGroup = new QGroupBox;
  auto* cg = new QGridLayout(CaptionGroup);
  GlyphIndB = new QComboBox;
  // The row number is cast to GlyphChoice and back, so the rows must keep the order of that enum.
  // The optional transparent row comes last and leaves the indexes 0 to 2 unchanged.
  GlyphIndB->addItems({"Plain button (no icon)", "Button with standard icon", "Button with picture"});
  if (transparentChoice) GlyphIndB->addItem("Transparent button");
  CaptionLabel = new TextLabel("Caption:");
  Edit1 = new QLineEdit;
  Edit1->setMaxLength(255);
  cg->addWidget(GlyphIndB, 0, 0, 1, 2);
  cg->addWidget(CaptionLabel, 1, 0);
  cg->addWidget(Edit1, 1, 1);
  v->addWidget(CaptionGroup);
  auto* place = new QGroupBox("Location and size");
  auto* pg = new QGridLayout(place);
  LeftE = new QLineEdit;
  TopE = new QLineEdit;
  WidthE = new QLineEdit;
  HeightE = new QLineEdit;
  auto* leftLabel = new TextLabel("Left");
  auto* topLabel = new TextLabel("Top");
  BoundLabels = {leftLabel, topLabel};
  pg->addWidget(leftLabel, 0, 0);
  pg->addWidget(LeftE, 0, 1);
  pg->addWidget(topLabel, 0, 2);
  pg->addWidget(TopE, 0, 3);
  pg->addWidget(new TextLabel("Width"), 1, 0);
  pg->addWidget(WidthE, 1, 1);
  pg->addWidget(new TextLabel("Height"), 1, 2);
  pg->addWidget(HeightE, 1, 3);
  v->addWidget(place);
  HideB = new QCheckBox("Hide");
  v->addWidget(HideB);
  auto* ng = new QGroupBox("Name");
  auto* nl = new QVBoxLayout(ng);
  NameEdit = new QLineEdit;
  NameEdit->setMaxLength(20);
  nl->addWidget(NameEdit);
  v->addWidget(ng);
  auto* row = new QHBoxLayout;
  OKBtn = new QPushButton("OK");
  OKBtn->setDefault(true);
  CancelBtn = new QPushButton("Cancel");
  DeleteBtn = new QPushButton("Delete");
  row->addWidget(OKBtn);
  row->addWidget(CancelBtn);
  row->addWidget(DeleteBtn);
  v->addLayout(row);
  connect(OKBtn, &QPushButton::clicked, this, &TDiagButtonDlg::OkClicked);
  connect(CancelBtn, &QPushButton::clicked, this, [this] { Finish(kButtonDialogCancel); });
  connect(DeleteBtn, &QPushButton::clicked, this, [this] { Finish(base_.DeleteResult()); });
  connect(GlyphIndB, &QComboBox::currentIndexChanged, this, [this](int i) {
    // ShowShared sets this combo box too; without the test its change would come back here and ask
    // for the picture again.
    if (activating_) return;
    // The typed texts must be in the model before ShowShared writes the model back over the edits,
    // or they would be lost.
    TakeShared();
    base_.ChooseGlyph(static_cast<GlyphChoice>(i));
    if (i == static_cast<int>(GlyphChoice::Picture)) AskPicture();
    ShowShared();
  });
  // The filter object has the dialog as its parent and is deleted with it. This is how another
  // picture can be picked while the choice already stands on Picture, when the combo box reports
  // no change.
  Edit1->installEventFilter(new PictureEntry(this, [this] {
    if (!activating_ && base_.Glyph == GlyphChoice::Picture) {
      TakeShared();
      AskPicture();
      ShowShared();
    }
  }));
  // A name that is more than blanks underlines the bound labels. This handler is not muted by
  // activating_, so the name that ShowShared puts into the edit sets the underlines when the
  // dialog opens.
  connect(NameEdit, &QLineEdit::textChanged, this, [this](const QString& t) {
    for (QLabel* l : BoundLabels) {
      QFont f = l->font();
      f.setUnderline(!t.trimmed().isEmpty());
      l->setFont(f);
    }
  });
}

void TDiagButtonDlg::AskPicture() {
  FileDialogRequest r;
  r.Title = "Select the picture that will appear on the button";
  r.Filter = "Bitmap files (*.bmp)|*.bmp|JPEG files (*.jpg)|*.jpg";
  const std::string path = FileDialogs().AskForFile(r);
  // A cancelled file dialog leaves the model as it was. An unreadable picture is still passed on,
  // with nullopt as its size, and the model decides what to do with it.
  if (path.empty()) return;
  base_.PictureChosen(path, PictureFileSize(path));
}

// Copies the model into the shared controls with the handlers muted. Clearing activating_ at the
// end is also what arms them for the first time, so every derived constructor has to call this
// once its own controls are made.
void TDiagButtonDlg::ShowShared() {
  activating_ = true;
  ButtonDialogModel& m = base_;
  GlyphIndB->setCurrentIndex(static_cast<int>(m.Glyph));
  CaptionLabel->setText(Q(m.CaptionLabel()));
  Edit1->setText(Q(m.ButtonCaption));
  LeftE->setText(Q(m.Left));
  TopE->setText(Q(m.Top));
  WidthE->setText(Q(m.Width));
  HeightE->setText(Q(m.Height));
  HideB->setChecked(m.Hidden);
  HideB->setVisible(m.HideShown);
  NameEdit->setText(Q(m.Name));
  activating_ = false;
}

// The reverse of ShowShared, except for the glyph: the combo box handler has already stored that
// through ChooseGlyph.
void TDiagButtonDlg::TakeShared() {
  ButtonDialogModel& m = base_;
  m.ButtonCaption = S(Edit1->text());
  m.Left = S(LeftE->text());
  m.Top = S(TopE->text());
  m.Width = S(WidthE->text());
  m.Height = S(HeightE->text());
  m.Hidden = HideB->isChecked();
  m.Name = S(NameEdit->text());
}

// The model sees the texts only after TakeShared and Take, so both must come before Ok. Ok names
// the first thing to correct as a field, and the matching edit gets the focus.
void TDiagButtonDlg::OkClicked() {
  TakeShared();
  Take();
  switch (base_.Ok()) {
    case ButtonField::None: Finish(kButtonDialogOk); return;
    case ButtonField::Left: Refuse(LeftE); return;
    case ButtonField::Top: Refuse(TopE); return;
    case ButtonField::Width: Refuse(WidthE); return;
    case ButtonField::Height: Refuse(HeightE); return;
    case ButtonField::Name: Refuse(NameEdit); return;
    // The base class has no edit for a file name to point at, so it only keeps the dialog open.
    case ButtonField::FileName: return;
  }
}

// A delete result closes the dialog as Accepted, just as OK does, so a caller must read Result()
// to tell them apart. It is stored before done(), which ends a modal exec().
void TDiagButtonDlg::Finish(int result) {
  result_ = result;
  done(result == kButtonDialogCancel ? QDialog::Rejected : QDialog::Accepted);
}

// ---- Plot ----

TDiagPlotButtonDlg::TDiagPlotButtonDlg(PlotButtonDialogModel& m, QWidget* parent)
    : TDiagButtonDlg(m, false, parent), model_(m) {
  doLinkRB = new QRadioButton("Add button to link to Plot window");
  showPlotRB = new QRadioButton("Show plot in Diagram window");
  PlotNameList = new QComboBox;
  for (const PlotChoice& p : m.Plots()) PlotNameList->addItem(Q(p.Caption));
  PlotNameList->setCurrentIndex(m.PlotIndex);
  AspectCB = new QCheckBox("Maintain aspect ratio of plot rectangle");
  AspectCB->setChecked(m.MaintainAspect);
  Extra->addWidget(doLinkRB);
  Extra->addWidget(showPlotRB);
  Extra->addWidget(PlotNameList);
  Extra->addWidget(AspectCB);
  (m.IsButton || m.IsNew ? doLinkRB : showPlotRB)->setChecked(true);
  doLinkRB->setEnabled(m.KindsEnabled());
  showPlotRB->setEnabled(m.KindsEnabled());
  DeleteBtn->setVisible(m.DeleteShown());
  // One connection serves both radio buttons: they exclude each other, so doLinkRB toggling off
  // means that showPlotRB was chosen.
  connect(doLinkRB, &QRadioButton::toggled, this, [this](bool on) {
    if (activating_) return;
    TakeShared();
    model_.ChooseButtonKind(on);
    ShowShared();
    ShowKind();
  });
  connect(PlotNameList, &QComboBox::currentIndexChanged, this, [this](int i) {
    if (activating_) return;
    TakeShared();
    model_.ChoosePlot(i);
    ShowShared();
  });
  // editingFinished comes on Enter or when the edit loses the focus, not from setText, so
  // ShowShared cannot call this handler again. The check box is copied first because WidthLeft
  // works on the model, not on the controls.
  connect(WidthE, &QLineEdit::editingFinished, this, [this] {
    TakeShared();
    model_.MaintainAspect = AspectCB->isChecked();
    model_.WidthLeft();
    ShowShared();
  });
  connect(HeightE, &QLineEdit::editingFinished, this, [this] {
    TakeShared();
    model_.MaintainAspect = AspectCB->isChecked();
    model_.HeightLeft();
    ShowShared();
  });
  ShowShared();
  ShowKind();
}

// The caption group and the aspect box are alternatives: exactly one of them is visible for either
// kind.
void TDiagPlotButtonDlg::ShowKind() {
  CaptionGroup->setVisible(model_.IsButton);
  AspectCB->setVisible(!model_.IsButton);
}

void TDiagPlotButtonDlg::Take() {
  // An empty combo box reports -1, which is stored as 0.
  model_.PlotIndex = std::max(0, PlotNameList->currentIndex());
  model_.IsButton = doLinkRB->isChecked();
  model_.MaintainAspect = AspectCB->isChecked();
}

// ---- Help ----

THelpButtonInfoDlg::THelpButtonInfoDlg(HelpButtonDialogModel& m, QWidget* parent)
    : TDiagButtonDlg(m, false, parent), model_(m) {
  auto* row = new QHBoxLayout;
  Edit2 = new QLineEdit(Q(m.FileName));
  Browse = new QPushButton("Browse");
  row->addWidget(new TextLabel("Help File Name:"));
  row->addWidget(Edit2, 1);
  row->addWidget(Browse);
  Extra->addLayout(row);
  OKBtn->setEnabled(m.OkEnabled());
  connect(Edit2, &QLineEdit::textChanged, this, [this](const QString& t) {
    // OkEnabled looks at the model, so each edit of the text is stored at once.
    model_.FileName = S(t);
    OKBtn->setEnabled(model_.OkEnabled());
  });
  connect(Browse, &QPushButton::clicked, this, [this] {
    FileDialogRequest r;
    r.Title = "Browse for help file";
    r.Filter =
        "Portable Document Files (*.pdf)|*.pdf|HTML files (*.htm)|*.htm|Compiled Help files (*.chm)|*.chm|Text "
        "files (*.txt)|*.txt|Older Help Files (*.hlp)|*.hlp|All files (*.*)|*.*";
    const std::string path = FileDialogs().AskForFile(r);
    if (path.empty()) return;
    AddSearchDirectory(S(QFileInfo(Q(path)).absolutePath()));
    // setText fires textChanged, which stores the path in the model and updates the OK button.
    Edit2->setText(Q(path));
  });
  ShowShared();
}

void THelpButtonInfoDlg::Take() { model_.FileName = S(Edit2->text()); }

// ---- Print ----

TPrintButtonDlg::TPrintButtonDlg(PrintButtonDialogModel& m, QWidget* parent)
    : TDiagButtonDlg(m, false, parent), model_(m) {
  auto* g = new QGroupBox("Action");
  auto* gl = new QVBoxLayout(g);
  NoConfirmRB = new QRadioButton("Print Diagram Window with no confirmation");
  DialogRB = new QRadioButton("Bring up Print Dialog Window");
  gl->addWidget(NoConfirmRB);
  gl->addWidget(DialogRB);
  (m.Action == 1 ? DialogRB : NoConfirmRB)->setChecked(true);
  Extra->addWidget(g);
  // The base constructor has already connected Delete to DeleteResult. Without removing that
  // connection one click would call Finish twice, with the base's answer first.
  disconnect(DeleteBtn, nullptr, this, nullptr);
  connect(DeleteBtn, &QPushButton::clicked, this, [this] { Finish(model_.Delete()); });
  ShowShared();
}

void TPrintButtonDlg::Take() { model_.Action = DialogRB->isChecked() ? 1 : 0; }

// ---- Link ----

TDiagLinkButtonDlg::TDiagLinkButtonDlg(LinkButtonDialogModel& m, QWidget* parent)
    : TDiagButtonDlg(m, true, parent), model_(m) {
  auto* g = new QGroupBox("Link");
  auto* gl = new QGridLayout(g);
  const char* const kKinds[6] = {"Start External Program", "Open ZOR File", "Open Distributable File",
                                 "Open Child Window", "Play Macro (adapted)", "Open Lookup File"};
  ProgramEdit = new QLineEdit(Q(m.ProgramFile));
  DocumentEdit = new QLineEdit(Q(m.DocumentFile));
  MacroEdit = new QLineEdit(Q(m.MacroFile));
  DistributableSpin = new QSpinBox;
  DistributableSpin->setRange(1, 100);
  DistributableSpin->setValue(m.DistributableNo);
  WindowList = new QComboBox;
  for (const auto& [name, no] : m.Windows()) WindowList->addItem(Q(name), no);
  WindowList->setCurrentIndex(m.WindowIndex);
  LookupList = new QComboBox;
  LookupList->addItems({"Prompt for *.LKT files", "Prompt for *.TXT files", "Prompt for *.CSV files",
                        "Prompt for any file (*.*)"});
  LookupList->setCurrentIndex(m.LookupIndex);
  // Row i of kKinds, controls and KindRB belongs together, and the button id i + 1 is the model's
  // ButtonNo: "Play Macro" is row 4 and kind 5. A new kind must be entered at the same place in
  // each array, also in ShowKind.
  QWidget* controls[6] = {ProgramEdit, DocumentEdit, DistributableSpin, WindowList, MacroEdit, LookupList};
  auto* group = new QButtonGroup(this);
  for (int i = 0; i < 6; ++i) {
    KindRB[i] = new QRadioButton(kKinds[i]);
    group->addButton(KindRB[i], i + 1);
    gl->addWidget(KindRB[i], i, 0);
    gl->addWidget(controls[i], i, 1);
  }
  // Browse for the program, document and macro kinds, by the chosen kind.
  for (int kind : {1, 2, 5}) {
    auto* b = new QPushButton("Browse");
    // The kinds 1, 2 and 5 take the slots 0, 1 and 2, while the grid row stays kind - 1.
    BrowseBtn[kind == 5 ? 2 : kind - 1] = b;
    gl->addWidget(b, kind - 1, 2);
    connect(b, &QPushButton::clicked, this, [this, kind] {
      FileDialogRequest r;
      r.DefaultExt = kind == 1 ? "EXE" : kind == 2 ? "ZOR" : "ZMF";
      r.Filter = kind == 1   ? "Applications (.EXE)|*.EXE|All files (*.*)|*.*"
                 : kind == 2 ? "ZOR files (.ZOR)|*.ZOR"
                             : "ZOR Macro files (.ZMF)|*.ZMF";
      const std::string path = FileDialogs().AskForFile(r);
      if (path.empty()) return;
      AddSearchDirectory(S(QFileInfo(Q(path)).absolutePath()));
      (kind == 1 ? ProgramEdit : kind == 2 ? DocumentEdit : MacroEdit)->setText(Q(path));
    });
  }
  KindRB[3]->setEnabled(m.ChildWindowEnabled());
  Extra->addWidget(g);
  BitMapList = new QComboBox;
  // A missing picture file still gets its row, with an empty icon, so the row number remains the
  // picture number.
  for (int i = 0; i < 36; ++i) BitMapList->addItem(DiagramButtonPicture(i), QString("Picture %1").arg(i));
  BitMapList->setCurrentIndex(m.BitMapNo);
  Extra->addWidget(BitMapList);
  DeleteBtn->setVisible(m.DeleteShown());
  connect(group, &QButtonGroup::idClicked, this, [this](int id) {
    model_.ButtonNo = id;
    ShowKind();
  });
  connect(LookupList, &QComboBox::activated, this, [this] {
    model_.ButtonNo = static_cast<int>(LinkKind::Lookup);
    ShowKind();
  });
  // Qt calls slots in the order they were connected, so the base handler has already stored the
  // new glyph when ShowKind reads it.
  connect(GlyphIndB, &QComboBox::currentIndexChanged, this, [this] { ShowKind(); });
  ShowShared();
  ShowKind();
}

void TDiagLinkButtonDlg::ShowKind() {
  QWidget* controls[6] = {ProgramEdit, DocumentEdit, DistributableSpin, WindowList, MacroEdit, LookupList};
  for (int i = 0; i < 6; ++i) {
    // The group is exclusive, so checking the chosen button releases the one before. idClicked
    // answers only to the user's clicks and does not fire from here.
    KindRB[i]->setChecked(model_.ButtonNo == i + 1);
    controls[i]->setEnabled(model_.ButtonNo == i + 1);
  }
  BrowseBtn[0]->setEnabled(model_.ButtonNo == 1);
  BrowseBtn[1]->setEnabled(model_.ButtonNo == 2);
  BrowseBtn[2]->setEnabled(model_.ButtonNo == 5);
  BitMapList->setVisible(model_.Glyph != GlyphChoice::Picture);
}

// ButtonNo is not read here, as the click handlers have kept it current.
void TDiagLinkButtonDlg::Take() {
  model_.ProgramFile = S(ProgramEdit->text());
  model_.DocumentFile = S(DocumentEdit->text());
  model_.MacroFile = S(MacroEdit->text());
  model_.DistributableNo = DistributableSpin->value();
  model_.WindowIndex = std::max(0, WindowList->currentIndex());
  model_.LookupIndex = std::max(0, LookupList->currentIndex());
  model_.BitMapNo = std::max(0, BitMapList->currentIndex());
}

// ---- Load and save ----

TLoadSaveButtonInfoDlg::TLoadSaveButtonInfoDlg(LoadSaveButtonDialogModel& m, QWidget* parent)
    : TDiagButtonDlg(m, false, parent), model_(m) {
  auto* row = new QHBoxLayout;
  auto* label = new TextLabel("FileName$");
  // The label must join BoundLabels before ShowShared, whose setText on the name triggers the
  // underlining.
  BoundLabels.push_back(label);
  FileName = new QLineEdit(Q(m.LinkButtonFileName));
  row->addWidget(label);
  row->addWidget(FileName, 1);
  Extra->addLayout(row);
  ShowShared();
}

}  // namespace zor
