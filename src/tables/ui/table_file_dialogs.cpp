/*
 * Lets the user delete tables of one kind, or save one table to a file. Saving runs in two stages:
 * TSaveTableDlg picks a kind and a table, then opens SaveTableFileDialog for the path, file type
 * and option boxes, and hands all of it to SaveChosenTable. Deleting turns the selected list rows
 * into table ids for DeleteChosenTables. Both paths rely on lists filled in id order, where row i
 * stands for table i + 1.
 */
#include "tables/ui/table_file_dialogs.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/errors.h"
#include "equations/save_dialogs.h"

namespace zor {

namespace {

constexpr int kDeleteParametricHelpContext = 56;
constexpr int kDeleteLookupHelpContext = 62;

QString Q(const std::string& s) { return QString::fromStdString(s); }

// The row has no parent until the caller adds it to a layout, which then owns it.
QHBoxLayout* ButtonRow(QPushButton* ok, QPushButton* cancel) {
  auto* row = new QHBoxLayout;
  row->addStretch();
  row->addWidget(ok);
  row->addWidget(cancel);
  return row;
}

}  // namespace

// ---- Delete Tables ---------------------------------------------------------------

TDeleteTableDlg::TDeleteTableDlg(int kind, QWidget* parent) : TDlgForm(parent), kind_(kind) {
  setObjectName("DeleteTableDlg");
  HelpContext = kind == kTableLookup ? kDeleteLookupHelpContext : kDeleteParametricHelpContext;
  list_ = new QListWidget(this);
  list_->setObjectName("TableListBox");
  list_->setSelectionMode(QAbstractItemView::ExtendedSelection);
  for (const std::string& e : DeleteTablesEntries(kind)) list_->addItem(Q(e));
  delete_ = new QPushButton("Delete", this);
  delete_->setObjectName("Delete");
  cancel_ = new QPushButton("Cancel", this);
  cancel_->setObjectName("CancelBtn");
  auto* top = new QVBoxLayout(this);
  top->addWidget(list_);
  top->addLayout(ButtonRow(delete_, cancel_));
  // item() returns null for a row outside the list, so a current id of 0 asks for row -1 and
  // nothing is preselected.
  if (QListWidgetItem* cur = list_->item(CurrentTableID(kind) - 1)) {
    cur->setSelected(true);
    list_->setCurrentItem(cur);
    list_->scrollToItem(cur, QAbstractItemView::PositionAtTop);
  }
  // The selection above was made before the signal is connected, so the caption and the Delete
  // button are set by hand once.
  TableListBoxClick();
  connect(list_, &QListWidget::itemSelectionChanged, this, &TDeleteTableDlg::TableListBoxClick);
  connect(delete_, &QPushButton::clicked, this, &TDeleteTableDlg::DeleteClick);
  connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);
}

void TDeleteTableDlg::TableListBoxClick() {
  const int chosen = static_cast<int>(list_->selectedItems().size());
  setWindowTitle(Q(DeleteTablesCaption(kind_, chosen)));
  delete_->setEnabled(chosen > 0);
}

void TDeleteTableDlg::DeleteClick() {
  std::vector<int> ids;
  // The ids are collected before anything is deleted; rows 0 and 2 selected give {1, 3}.
  for (int i = 0; i < list_->count(); ++i)
    if (list_->item(i)->isSelected()) ids.push_back(i + 1);
  if (ids.empty()) return;
  DeleteChosenTables(kind_, ids);
  accept();
}

// ---- The file dialog of Save Table ----------------------------------------------

SaveTableFileDialog::SaveTableFileDialog(const QString& title, int type, const QString& proposedName,
                                         QWidget* parent)
    : QFileDialog(parent, title), type_(type) {
  setObjectName("SaveTableFileDialog");
  // The check boxes below go into the grid layout of Qt's own dialog, which a native dialog would
  // not show.
  setOption(QFileDialog::DontUseNativeDialog, true);
  setAcceptMode(QFileDialog::AcceptSave);
  setFileMode(QFileDialog::AnyFile);
  QStringList filters;
  // Filters are added in type order from 1, which lets the filterSelected handler turn index i
  // back into type i + 1.
  for (int t = 1; t <= kSaveTableTypes; ++t) filters << QString::fromUtf8(SaveTableFileType(t).text);
  setNameFilters(filters);
  const char* captions[3] = {"Include column header information", "Use ZOR Lookup file text format",
                             "Transpose rows and columns"};
  auto* grid = qobject_cast<QGridLayout*>(layout());
  const int row = grid != nullptr ? grid->rowCount() : 0;
  for (int i = 0; i < 3; ++i) {
    boxes_[static_cast<size_t>(i)] = new QCheckBox(captions[i], this);
    boxes_[static_cast<size_t>(i)]->setObjectName(QString("Box%1").arg(101 + i));
    if (grid != nullptr) grid->addWidget(boxes_[static_cast<size_t>(i)], row + i, 0, 1, -1);
  }
  // The state of this box is an input to SaveTableBoxesFor, so toggling it works out the visible
  // boxes again for the same type.
  connect(boxes_[1], &QCheckBox::toggled, this, [this] { TypeChanged(type_); });
  connect(this, &QFileDialog::filterSelected, this, [this, filters](const QString& f) {
    const int i = static_cast<int>(filters.indexOf(f));
    if (i >= 0) TypeChanged(i + 1);
  });
  ChooseType(type);
  if (!proposedName.isEmpty()) selectFile(proposedName);
}

void SaveTableFileDialog::ChooseType(int type) {
  selectNameFilter(QString::fromUtf8(SaveTableFileType(type).text));
  // Called directly, so the boxes and suffix are right without waiting for filterSelected.
  TypeChanged(type);
}

void SaveTableFileDialog::TypeChanged(int type) {
  // Out-of-range types are pulled to the nearest valid one, so 0 becomes 1.
  type_ = std::clamp(type, 1, kSaveTableTypes);
  const SaveTableBoxesShown shown = SaveTableBoxesFor(type_, boxes_[1]->isChecked());
  boxes_[0]->setVisible(shown.columnNames);
  boxes_[1]->setVisible(shown.lookupFormat);
  boxes_[2]->setVisible(shown.transpose);
  setDefaultSuffix(QString::fromUtf8(SaveTableFileType(type_).extension));
}

SaveTableBoxes SaveTableFileDialog::Boxes() const {
  // TypeChanged hides boxes but does not uncheck them, so a hidden box still reports its last
  // state here.
  return SaveTableBoxes{boxes_[0]->isChecked(), boxes_[1]->isChecked(), boxes_[2]->isChecked()};
}

QCheckBox* SaveTableFileDialog::Box(int controlId) const {
  // Ids 101 to 103 map to boxes 0 to 2, matching the object names given in the constructor.
  if (controlId < 101 || controlId > 103) return nullptr;
  return boxes_[static_cast<size_t>(controlId - 101)];
}

// ---- Save Table ------------------------------------------------------------------

TSaveTableDlg::TSaveTableDlg(int activeKind, QWidget* parent) : TDlgForm(parent) {
  setObjectName("SaveTableDlg");
  setWindowTitle("Save Table");
  auto* box = new QGroupBox("Table", this);
  which_ = new QComboBox(box);
  which_->setObjectName("WhichTableBox");
  tables_ = new QComboBox(box);
  tables_->setObjectName("TableIDBox");
  auto* bl = new QVBoxLayout(box);
  bl->addWidget(which_);
  bl->addWidget(tables_);
  ok_ = new QPushButton("Save", this);
  ok_->setObjectName("OKBtn");
  ok_->setDefault(true);
  cancel_ = new QPushButton("Cancel", this);
  cancel_->setObjectName("CancelBtn");
  auto* top = new QVBoxLayout(this);
  top->addWidget(box);
  top->addLayout(ButtonRow(ok_, cancel_));
  setMinimumWidth(320);

  for (int k = 1; k <= 4; ++k) {
    // Kinds without tables are skipped, so a combo index is not a kind; the kind travels as item
    // data instead.
    if (TableCount(k) == 0) continue;
    const std::string& caption = TableWindowCaption(k);
    which_->addItem(Q(caption.empty() ? TableKindName(k) : caption), k);
  }
  int index = which_->findData(activeKind);
  if (index < 0) index = 0;
  which_->setCurrentIndex(index);
  // With no tables at all the combo is empty, the item data converts to 0, and Save stays
  // disabled.
  kind_ = which_->itemData(index).toInt();
  TableIDFill();
  ok_->setEnabled(kind_ != 0);
  connect(which_, &QComboBox::currentIndexChanged, this, &TSaveTableDlg::WhichTableBoxChange);
  connect(tables_, &QComboBox::currentIndexChanged, this, [this](int i) {
    if (i >= 0 && kind_ != 0) {
      remembered_[static_cast<size_t>(kind_)] = i + 1;
      ok_->setEnabled(true);
    }
  });
  connect(ok_, &QPushButton::clicked, this, &TSaveTableDlg::OKBtnClick);
  connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);
}

void TSaveTableDlg::TableIDFill() {
  // Adding the first item to an empty combo selects it; unblocked, that would overwrite
  // remembered_ with 1 before it is read below.
  const QSignalBlocker quiet(tables_);
  tables_->clear();
  if (kind_ == 0) return;
  for (const auto& t : TableList(kind_)) tables_->addItem(Q(t->Name));
  int& chosen = remembered_[static_cast<size_t>(kind_)];
  // A remembered id that no longer fits falls back to the current table: 5 remembered, 3 tables
  // and current table 2 give id 2, index 1.
  if (chosen < 1 || chosen > TableCount(kind_)) chosen = std::max(CurrentTableID(kind_), 1);
  tables_->setCurrentIndex(chosen - 1);
}

void TSaveTableDlg::WhichTableBoxChange(int index) {
  kind_ = index >= 0 ? which_->itemData(index).toInt() : 0;
  TableIDFill();
  ok_->setEnabled(kind_ != 0);
}

void TSaveTableDlg::OKBtnClick() {
  if (kind_ == 0) return;
  const int id = tables_->currentIndex() + 1;
  const TableRec* t = TableByID(kind_, id);
  if (t == nullptr) return;
  SaveTableFileDialog files(Q(SaveTableTitle(kind_, t->Name)), InitialSaveTableType(kind_), Q(t->Name), this);
  // Cancelling the file dialog ends the whole save instead of returning to the table choice.
  if (files.exec() != QDialog::Accepted || files.selectedFiles().isEmpty()) {
    reject();
    return;
  }
  const std::string path = JudgedSaveName(files.selectedFiles().front().toStdString());
  if (path.empty()) {
    reject();
    return;
  }
  if (!SaveChosenTable(kind_, id, path, files.FileType(), files.Boxes())) {
    // The code is copied before ClearError resets it. The dialog is accepted even after a failed
    // save, so Accepted does not prove that a file was written.
    const int err = ErrorState;
    ClearError();
    if (err != 0) Alert(LoadMessage(err), kAlertError, true);
  }
  accept();
}

}  // namespace zor
