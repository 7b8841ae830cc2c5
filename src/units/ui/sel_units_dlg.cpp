/*
 * Runs the units list dialog, in which a unit text is picked or the list itself is edited, loaded,
 * merged and saved. The editing buttons change the model and then call Refill, which rebuilds the
 * list box, the title and the Exit button's state from it. Paste, Save and Exit set outcome_
 * before they close the dialog, because done() hands it to the model; left alone, it stays Cancel.
 * The two Pick functions place the dialog, run it and return a text when the outcome is Paste.
 */
#include "units/ui/sel_units_dlg.h"

#include <QApplication>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QInputDialog>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

#include "core/errors.h"
#include "core/host.h"
#include "core/paths.h"
#include "core/prefs.h"
#include "core/ui/plain_text.h"
#include "equations/save_dialogs.h"

namespace zor {

namespace {

// The error is cleared once shown, so that it is not reported a second time. Zero means there is
// nothing to report.
void ShowErrorState() {
  if (ErrorState == 0) return;
  Alert(LoadMessage(ErrorState), kAlertError, true);
  ClearError();
}

// The object name is the key Button() searches by. Auto-default is off so that Enter goes to
// Paste, the button made default.
QPushButton* MakeButton(QWidget* parent, const char* name, const char* caption, const char* hint) {
  auto* b = new QPushButton(caption, parent);
  b->setObjectName(name);
  b->setAutoDefault(false);
  if (hint != nullptr) SetTextToolTip(b, hint);
  return b;
}

}  // namespace

TSelUnitsDlg::TSelUnitsDlg(QWidget* parent) : TDlgForm(parent), list_(new QListWidget(this)) {
  setObjectName("SelUnitsDlg");
  HelpContext = kUnitsListHelpContext;
  list_->setObjectName("ListBox1");
  list_->setFixedWidth(150);
  auto* paste = MakeButton(this, "PasteB", "Paste", nullptr);
  paste->setDefault(true);
  auto* cancel = MakeButton(this, "CancelBtn", "Cancel", nullptr);
  auto* group = new QGroupBox(this);
  auto* load = MakeButton(group, "Load", "Load", "Load unit file");
  auto* save = MakeButton(group, "SaveB", "Save ", "Save unit file");
  auto* add = MakeButton(group, "IncludeBtn", "Add New", "Add a new unit");
  auto* merge = MakeButton(group, "MergeB", "Merge", "Merge variables in current file");
  auto* remove = MakeButton(group, "ExcludeBtn", "Remove", "Remove unit from list");
  auto* clear = MakeButton(group, "ClearB", "Clear All", "Remove all units from list");
  exit_ = MakeButton(group, "ExitB", "Exit", "Save changes and exit without pasting");
  auto* g = new QVBoxLayout(group);
  for (QPushButton* b : {load, save, add, merge, remove, clear, exit_}) g->addWidget(b);
  auto* right = new QVBoxLayout;
  right->addWidget(paste);
  right->addWidget(cancel);
  right->addWidget(group);
  right->addStretch();
  auto* layout = new QHBoxLayout(this);
  layout->addWidget(list_);
  layout->addLayout(right);

  connect(paste, &QPushButton::clicked, this, &TSelUnitsDlg::PasteBClick);
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
  connect(list_, &QListWidget::itemDoubleClicked, this, [this] { PasteBClick(); });
  connect(load, &QPushButton::clicked, this, &TSelUnitsDlg::LoadClick);
  connect(save, &QPushButton::clicked, this, &TSelUnitsDlg::SaveBClick);
  connect(add, &QPushButton::clicked, this, &TSelUnitsDlg::IncludeBtnClick);
  connect(merge, &QPushButton::clicked, this, &TSelUnitsDlg::MergeBClick);
  connect(remove, &QPushButton::clicked, this, &TSelUnitsDlg::ExcludeBtnClick);
  connect(clear, &QPushButton::clicked, this, &TSelUnitsDlg::ClearBClick);
  connect(exit_, &QPushButton::clicked, this, &TSelUnitsDlg::ExitBClick);

  Refill();
  list_->setFocus();
}

// The search goes through nested children, so it also finds the buttons inside the group box; an
// unknown name gives null.
QPushButton* TSelUnitsDlg::Button(const QString& objectName) const {
  return findChild<QPushButton*>(objectName);
}

// Rebuilds the box and selects a row, pulled back to the last one when it lies past the end. After
// row 4 of five is removed, select is 4 and count is 4, so row 3 is selected. An emptied list
// gives -1 and no selection.
void TSelUnitsDlg::Refill(int select) {
  list_->clear();
  for (const std::string& s : model_.Items()) list_->addItem(QString::fromStdString(s));
  if (select >= list_->count()) select = list_->count() - 1;
  if (select >= 0) list_->setCurrentRow(select);
  setWindowTitle(QString::fromStdString(model_.FileName()));
  exit_->setEnabled(model_.ExitEnabled());
}

// The outcome is set before accept(), which runs done() and uses it there. -1 tells the model that
// no row is selected.
void TSelUnitsDlg::PasteBClick() {
  const QList<QListWidgetItem*> sel = list_->selectedItems();
  model_.Paste(sel.isEmpty() ? -1 : list_->row(sel.front()));
  outcome_ = UnitsListClose::Paste;
  accept();
}

void TSelUnitsDlg::IncludeBtnClick() {
  bool ok = false;
  const QString answer =
      QInputDialog::getText(this, "New Unit String", "Enter a unit designation", QLineEdit::Normal, "", &ok);
  // The flag tells Cancel apart from an empty answer, which still goes to AddNew.
  if (!ok) return;
  if (model_.AddNew(answer.toStdString())) Refill(static_cast<int>(model_.Items().size()) - 1);
}

void TSelUnitsDlg::MergeBClick() {
  model_.Merge();
  Refill(list_->currentRow());
}

void TSelUnitsDlg::ExcludeBtnClick() {
  const int row = list_->currentRow();
  // In Qt a row can be current without being selected, so both are checked. After the removal the
  // same row number selects the entry that moved up.
  if (row < 0 || !list_->item(row)->isSelected()) return;
  model_.Remove(row);
  Refill(row);
}

void TSelUnitsDlg::ClearBClick() {
  model_.ClearAll();
  Refill();
}

void TSelUnitsDlg::LoadClick() {
  FileDialogRequest r;
  r.Title = "Open Units List File";
  r.Filter = kUnitsListFilter;
  r.DefaultExt = "unt";
  r.MustExist = true;
  const std::string file = FileDialogs().AskForFile(r);
  if (file.empty()) return;
  // The box is refilled after a failed load too, so it shows what the model holds by then.
  if (!model_.Load(file)) ShowErrorState();
  Refill();
}

void TSelUnitsDlg::SaveBClick() {
  FileDialogRequest r;
  r.Save = true;
  r.Title = "Save Units List File as";
  r.Filter = kUnitsListFilter;
  r.DefaultExt = "unt";
  // The dialog starts in the default start-up folder with the list's name.
  r.InitialFile = JoinPath(ProgramFolder(), FileNamePart(model_.FileName()));
  const std::string file = AskSaveDialog(r).Path;
  if (file.empty()) return;
  // A failed save leaves the dialog open with the list as it was.
  if (!model_.Save(file)) {
    ShowErrorState();
    return;
  }
  Refill(list_->currentRow());
  // Rejected means no text is pasted, while KeepEdits still keeps the changes to the list.
  outcome_ = UnitsListClose::KeepEdits;
  done(QDialog::Rejected);
}

void TSelUnitsDlg::ExitBClick() {
  outcome_ = UnitsListClose::KeepEdits;
  done(QDialog::Rejected);
}

// accept(), reject(), Esc and the window's close button all end up here. Close must come before
// SaveDefaultUnitsFile, which takes no list and writes the shared one.
void TSelUnitsDlg::done(int r) {
  // Every way out but Cancel keeps the edits of the list, and an edited
  // list in use is written back to its file.
  model_.Close(outcome_);
  if (outcome_ != UnitsListClose::Cancel) SaveDefaultUnitsFile();
  TDlgForm::done(r);
}

std::optional<std::string> PickUnitsFromList(QWidget* owner, int dy) {
  TSelUnitsDlg dlg(owner);
  dlg.adjustSize();
  if (owner != nullptr) {
    const QRect frame = owner->frameGeometry();
    QPoint at(frame.right() + 1, frame.top() + dy);
    if (const QScreen* s = owner->screen()) {
      const QRect avail = s->availableGeometry();
      // With an owner from x = 400 to 699, the dialog goes to 700. If it is 260 wide and the
      // screen ends at 799, 960 is too far, so it moves to 400 - 260 = 140.
      if (at.x() + dlg.width() > avail.right()) at.setX(std::max(avail.left(), frame.left() - dlg.width()));
      // The inner max keeps the upper bound from falling below the lower one, which std::clamp
      // does not allow; a dialog taller than the screen starts at its top.
      at.setY(std::clamp(at.y(), avail.top(), std::max(avail.top(), avail.bottom() - dlg.height())));
    }
    dlg.move(at);
  }
  if (dlg.exec() != QDialog::Accepted || dlg.Outcome() != UnitsListClose::Paste) return std::nullopt;
  return dlg.Model().Units();
}

std::optional<std::string> PickUnitsAt(const QPoint& at, QWidget* owner) {
  TSelUnitsDlg dlg(owner);
  dlg.adjustSize();
  const QSize size = dlg.frameGeometry().size().expandedTo(dlg.size());
  int left = at.x();
  // For a dialog 300 high, a point at y = 400 gives 250, and one at y = 100 gives 10 instead of
  // -50.
  int top = std::max(10, at.y() - size.height() / 2);
  const QScreen* s = QGuiApplication::screenAt(at);
  // A point that lies on no screen falls back to the primary one.
  if (s == nullptr) s = QGuiApplication::primaryScreen();
  if (s != nullptr) {
    const QRect screen = s->geometry();
    // With a screen bottom of 1079, a height of 300 and top at 850, the end at 1150 is too low, so
    // top becomes 1080 - 300 - 25 = 755.
    if (top + size.height() > screen.bottom()) top = screen.bottom() + 1 - size.height() - 25;
    if (left + size.width() > screen.right()) left = left - size.width() - 5;
  }
  dlg.move(left, top);
  if (dlg.exec() != QDialog::Accepted || dlg.Outcome() != UnitsListClose::Paste) return std::nullopt;
  return dlg.Model().Units();
}

}  // namespace zor
