/*
 * Builds three modal-style Qt forms over model objects that the caller owns, for hot area
 * settings, group settings and picking a picture from folders. The first two fill their widgets
 * from the model once, and on OK copy the raw entries back and let the model's Ok() judge them; a
 * refusal keeps the form open on the entry at fault. The picture form writes through to its model
 * while the user browses, so its accepting button has nothing left to copy. Since each form holds
 * its model by reference, the model must outlive the form.
 */
#include "diagram/ui/hot_area_dlg.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QImageReader>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QScrollBar>
#include <QVBoxLayout>

#include "core/errors.h"
#include "core/paths.h"
#include "core/ui/plain_text.h"

namespace zor {

namespace {
QString Q(const std::string& s) { return QString::fromStdString(s); }
std::string S(const QString& s) { return s.toStdString(); }

// Callers return without accept() after this, so the dialog stays open. Selecting the whole entry
// lets the next keystroke replace it.
void Refuse(QLineEdit* e) {
  PlaySound(1);
  e->setFocus();
  e->selectAll();
}
}  // namespace

// ---- Hot area ----

TModifyHotAreaDlg::TModifyHotAreaDlg(HotAreaDialogModel& m, QWidget* parent) : TDlgForm(parent), model_(m) {
  setWindowTitle("Modify Hot Area Information");
  HelpContext = m.HelpContext();
  auto* v = new QVBoxLayout(this);
  auto* nameRow = new QHBoxLayout;
  NameBox = new QLineEdit(Q(m.Name));
  NameBox->setMaxLength(255);
  nameRow->addWidget(new TextLabel("Name:"));
  nameRow->addWidget(NameBox);
  v->addLayout(nameRow);
  EnabledRB = new QCheckBox("Enabled");
  EnabledRB->setChecked(m.Enabled);
  v->addWidget(EnabledRB);
  auto* place = new QGridLayout;
  auto* loc = new QGroupBox("Location");
  auto* lg = new QGridLayout(loc);
  LeftBox = new QLineEdit(Q(m.Left));
  TopBox = new QLineEdit(Q(m.Top));
  lg->addWidget(new TextLabel("Left"), 0, 0);
  lg->addWidget(LeftBox, 0, 1);
  lg->addWidget(new TextLabel("Top"), 1, 0);
  lg->addWidget(TopBox, 1, 1);
  auto* size = new QGroupBox("Size");
  auto* sg = new QGridLayout(size);
  WidthBox = new QLineEdit(Q(m.Width));
  HeightBox = new QLineEdit(Q(m.Height));
  sg->addWidget(new TextLabel("Width"), 0, 0);
  sg->addWidget(WidthBox, 0, 1);
  sg->addWidget(new TextLabel("Height"), 1, 0);
  sg->addWidget(HeightBox, 1, 1);
  place->addWidget(loc, 0, 0);
  place->addWidget(size, 0, 1);
  v->addLayout(place);
  auto* fromRow = new QHBoxLayout;
  AccessedFromBox = new QComboBox;
  for (const WindowChoice& w : m.Windows()) {
    // The window number travels as item data, so OkClicked() reads it back without depending on
    // the row order.
    AccessedFromBox->addItem(Q(w.Name), w.WindowNo);
    // The row just added is the last one, hence count() - 1. When no window matches, the combo box
    // stays on its first row, and OK then stores that row's number.
    if (w.WindowNo == m.AccessedFrom) AccessedFromBox->setCurrentIndex(AccessedFromBox->count() - 1);
  }
  fromRow->addWidget(new TextLabel("Accessed from:"));
  fromRow->addWidget(AccessedFromBox, 1);
  v->addLayout(fromRow);
  HomeButtonCB = new QCheckBox(Q(m.NavigationCaption()));
  // Set before toggled is connected below, so filling in the initial state does not call
  // SetNavigation().
  HomeButtonCB->setChecked(m.Navigation);
  v->addWidget(HomeButtonCB);
  auto* buttons = new QHBoxLayout;
  OKBtn = new QPushButton("OK");
  OKBtn->setDefault(true);
  DeleteBtn = new QPushButton("Delete");
  CancelBtn = new QPushButton("Cancel");
  buttons->addWidget(OKBtn);
  buttons->addWidget(DeleteBtn);
  buttons->addWidget(CancelBtn);
  v->addLayout(buttons);
  connect(OKBtn, &QPushButton::clicked, this, &TModifyHotAreaDlg::OkClicked);
  connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
  // Delete and OK both end in accept(), so deleted_ is what lets the caller tell them apart
  // through Deleted(). The entries are not copied to the model on this path.
  connect(DeleteBtn, &QPushButton::clicked, this, [this] {
    model_.Delete();
    deleted_ = true;
    accept();
  });
  // The navigation buttons change at once (Cancel keeps the change).
  connect(HomeButtonCB, &QCheckBox::toggled, this, [this](bool on) { model_.SetNavigation(on); });
  EnabledRB->setFocus();
}

// Hands the entries to the model as typed text and leaves the number checks to its Ok(). The copy
// comes first because Ok() takes no arguments and can only judge what the model holds; a refused
// entry therefore remains in the model too.
void TModifyHotAreaDlg::OkClicked() {
  model_.Name = S(NameBox->text());
  model_.Enabled = EnabledRB->isChecked();
  model_.Left = S(LeftBox->text());
  model_.Top = S(TopBox->text());
  model_.Width = S(WidthBox->text());
  model_.Height = S(HeightBox->text());
  model_.AccessedFrom = AccessedFromBox->currentData().toInt();
  // Ok() reports a single field, so one entry is refused at a time; a second bad one shows up at
  // the next OK. Only None closes the dialog.
  switch (model_.Ok()) {
    case HotAreaField::None: accept(); return;
    case HotAreaField::Left: Refuse(LeftBox); return;
    case HotAreaField::Top: Refuse(TopBox); return;
    case HotAreaField::Width: Refuse(WidthBox); return;
    case HotAreaField::Height: Refuse(HeightBox); return;
  }
}

// ---- Group ----

TDiagGroupDlg::TDiagGroupDlg(GroupDialogModel& m, QWidget* parent) : TDlgForm(parent), model_(m) {
  setWindowTitle(Q(m.Caption()));
  HelpContext = m.HelpContext();
  auto* v = new QVBoxLayout(this);
  LockedB = new QCheckBox("Locked");
  LockedB->setChecked(m.Locked);
  HideB = new QCheckBox("Hide");
  HideB->setChecked(m.Hide);
  v->addWidget(LockedB);
  v->addWidget(HideB);
  auto* g = new QGroupBox("Group Name");
  auto* gl = new QVBoxLayout(g);
  NameEdit = new QLineEdit(Q(m.Name));
  NameEdit->setMaxLength(20);
  gl->addWidget(NameEdit);
  v->addWidget(g);
  auto* row = new QHBoxLayout;
  OKBtn = new QPushButton("OK");
  OKBtn->setDefault(true);
  CancelBtn = new QPushButton("Cancel");
  row->addWidget(OKBtn);
  row->addWidget(CancelBtn);
  v->addLayout(row);
  connect(OKBtn, &QPushButton::clicked, this, &TDiagGroupDlg::OkClicked);
  connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
}

// Ok() answers just yes or no here, and a no is always put down to the name, the one free-text
// entry.
void TDiagGroupDlg::OkClicked() {
  model_.Locked = LockedB->isChecked();
  model_.Hide = HideB->isChecked();
  model_.Name = S(NameEdit->text());
  if (model_.Ok()) {
    accept();
  } else {
    Refuse(NameEdit);
  }
}

// ---- Palette ----

TDiagPaletteDlg::TDiagPaletteDlg(PaletteModel& m, QWidget* parent) : TDlgForm(parent), model_(m) {
  setWindowTitle("Select Figure from Palette");
  auto* v = new QVBoxLayout(this);
  ComboBox1 = new QComboBox;
  // Filled before currentIndexChanged is connected: the first item added changes the index, and
  // ShowFolder() would then run while ScrollBar1 and OKBtn are still null. The constructor calls
  // it itself at the end.
  for (const std::string& c : m.Choices()) ComboBox1->addItem(Q(c));
  v->addWidget(ComboBox1);
  PaletteItem = new TextLabel;
  // A fixed size keeps the layout still while browsing and gives ShowPicture() the box to scale
  // into.
  PaletteItem->setFixedSize(240, 180);
  PaletteItem->setAlignment(Qt::AlignCenter);
  PaletteItem->setFrameShape(QFrame::Box);
  v->addWidget(PaletteItem);
  ScrollBar1 = new QScrollBar(Qt::Horizontal);
  v->addWidget(ScrollBar1);
  auto* row = new QHBoxLayout;
  OKBtn = new QPushButton("Paste");
  CancelBtn = new QPushButton("Cancel");
  row->addWidget(OKBtn);
  row->addWidget(CancelBtn);
  v->addLayout(row);
  connect(ComboBox1, &QComboBox::currentIndexChanged, this, [this] { ShowFolder(); });
  // The scroll position is the index into the model's Files(), so the model follows each move at
  // once.
  connect(ScrollBar1, &QScrollBar::valueChanged, this, [this](int at) {
    model_.Current = at;
    ShowPicture();
  });
  connect(OKBtn, &QPushButton::clicked, this, &QDialog::accept);
  connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
  ShowFolder();
}

// Switches the model to the folder picked in the combo box, then refits the scroll bar to its
// files. A folder with nothing to paste hides the bar and disables Paste, and ShowPicture() draws
// the model's empty text.
void TDiagPaletteDlg::ShowFolder() {
  model_.Choose(ComboBox1->currentIndex());
  const bool any = model_.PasteEnabled();
  OKBtn->setEnabled(any);
  ScrollBar1->setVisible(any);
  if (any) {
    // Changing the range or value would emit valueChanged and draw a picture midway. With the
    // signals blocked, the single ShowPicture() below draws it, and Current stays as Choose() left
    // it.
    const QSignalBlocker block(ScrollBar1);
    // The range is inclusive: 5 files give 0 to 4.
    ScrollBar1->setRange(0, static_cast<int>(model_.Files().size()) - 1);
    ScrollBar1->setValue(0);
  }
  ShowPicture();
}

void TDiagPaletteDlg::ShowPicture() {
  if (!model_.PasteEnabled()) {
    // The empty text is painted onto a pixmap of the label's size, so it sits at a fixed spot on
    // white instead of being centred like a label text.
    QPixmap pm(PaletteItem->size());
    pm.fill(Qt::white);
    QPainter p(&pm);
    QFont f = p.font();
    f.setPointSize(12);
    p.setFont(f);
    p.drawText(25, 50, PaletteModel::kEmptyText);
    PaletteItem->setPixmap(pm);
    return;
  }
  // A device or a pipe is no picture (and would be read without end).
  QImage image;
  // The image stays null both when the file is not a regular one and when it cannot be decoded;
  // either way the path is shown below.
  if (IsRegularFile(Chosen())) image = QImageReader(Q(Chosen())).read();
  if (image.isNull()) {
    // Setting a text also drops the label's previous pixmap, so the last picture does not linger
    // beside another file's name.
    PaletteItem->setText(Q(Chosen()));
    return;
  }
  // Fits the picture inside the 240 x 180 label without distortion: 1000 x 500 becomes 240 x 120.
  // Smaller pictures are enlarged the same way.
  PaletteItem->setPixmap(QPixmap::fromImage(image).scaled(PaletteItem->size(), Qt::KeepAspectRatio,
                                                          Qt::SmoothTransformation));
}

// Checks Current against the list on every call, so an empty folder or an index out of range
// yields an empty string. With 3 files, 2 gives the last one and 3 gives nothing.
std::string TDiagPaletteDlg::Chosen() const {
  const auto& files = model_.Files();
  if (model_.Current < 0 || static_cast<size_t>(model_.Current) >= files.size()) return {};
  return files[static_cast<size_t>(model_.Current)];
}

}  // namespace zor
