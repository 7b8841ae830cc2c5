/*
 * Collects the settings for a new Lookup table, or for inserting and deleting columns of an
 * existing one, and hands them to the table functions on OK. TNewLookupDlg reads its widgets at
 * that moment and keeps the table made. TInsertColsDlg instead writes each change into request_ as
 * it happens and reads only the table choice on OK. Either dialog closes through accept only when
 * the operation went through, and otherwise stays open for another try.
 */
#include "tables/ui/lookup_dialogs_ui.h"

#include <QApplication>
#include <QButtonGroup>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include "core/errors.h"

namespace zor {

namespace {

constexpr int kNewLookupHelpContext = 57;
constexpr int kInsertColsHelpContext = 61;

// The row has no parent yet; the addLayout call of the caller takes ownership. The stretch pushes
// the buttons to the right.
QHBoxLayout* ButtonRow(QPushButton* ok, QPushButton* cancel) {
  auto* row = new QHBoxLayout;
  row->addStretch();
  row->addWidget(ok);
  row->addWidget(cancel);
  return row;
}

}  // namespace

// ---- New Lookup Table ----------------------------------------------------------

TNewLookupDlg::TNewLookupDlg(QWidget* parent) : TDlgForm(parent) {
  setObjectName("NewLookupDlg");
  setWindowTitle("New Lookup Table");
  HelpContext = kNewLookupHelpContext;
  title_ = new QLineEdit(QString::fromStdString(ProposeLookupTableName()), this);
  title_->setObjectName("TitleEdit");
  rows_ = new QSpinBox(this);
  rows_->setObjectName("RowsEdit");
  rows_->setRange(1, 9000);
  rows_->setValue(20);
  cols_ = new QSpinBox(this);
  cols_->setObjectName("ColumnsEdit");
  cols_->setRange(1, kMaxLookupColumns);
  cols_->setValue(2);
  ok_ = new QPushButton("OK", this);
  ok_->setObjectName("OKBtn");
  ok_->setDefault(true);
  cancel_ = new QPushButton("Cancel", this);
  cancel_->setObjectName("CancelBtn");
  auto* form = new QFormLayout;
  form->addRow("Title", title_);
  form->addRow("No. of Rows", rows_);
  form->addRow("No. of Columns", cols_);
  auto* top = new QVBoxLayout(this);
  top->addLayout(form);
  top->addLayout(ButtonRow(ok_, cancel_));
  connect(ok_, &QPushButton::clicked, this, &TNewLookupDlg::OKBtnClick);
  connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);
  // The proposed name is selected, so typing replaces it at once.
  title_->selectAll();
  title_->setFocus();
}

void TNewLookupDlg::OKBtnClick() {
  // Clears what an earlier operation left, so that the number read after a failure belongs to this
  // call.
  ClearError();
  made_ = NewLookupTable(title_->text().toStdString(), rows_->value(), cols_->value());
  if (made_ == nullptr) {
    // Read before ClearError, so the message is looked up by the number the failed call left.
    const int id = ErrorState;
    ClearError();
    Alert(LoadMessage(id), kAlertError, true);
    title_->setFocus();
    title_->selectAll();
    return;
  }
  accept();
}

// ---- Insert or Delete Lookup Table Columns ------------------------------------------

TInsertColsDlg::TInsertColsDlg(QWidget* parent) : TDlgForm(parent) {
  setObjectName("InsertColsDlg");
  setWindowTitle("Insert or Delete Lookup Table Columns");
  HelpContext = kInsertColsHelpContext;
  tables_ = new QComboBox(this);
  tables_->setObjectName("TableIDBox");
  for (const auto& t : TableList(kTableLookup)) tables_->addItem(QString::fromStdString(t->Name));
  // Table IDs count from 1 and list rows from 0. An ID of 0 would give row -1, meaning no
  // selection, so max holds it at the first row.
  tables_->setCurrentIndex(std::max(CurrentTableID(kTableLookup) - 1, 0));
  cols_ = new QSpinBox(this);
  cols_->setObjectName("ColsEdit");
  cols_->setRange(1, 999);
  auto* action = new QGroupBox(this);
  insert_ = new QRadioButton("Insert Columns", action);
  insert_->setObjectName("InsertButton");
  delete_ = new QRadioButton("Delete Columns", action);
  delete_->setObjectName("DeleteButton");
  auto* al = new QVBoxLayout(action);
  al->addWidget(insert_);
  al->addWidget(delete_);
  // Radio buttons exclude each other among siblings, so the separate group box keeps the position
  // independent of the insert or delete choice.
  auto* where = new QGroupBox(this);
  atLeft_ = new QRadioButton(where);
  atLeft_->setObjectName("Attop");
  atRight_ = new QRadioButton(where);
  atRight_->setObjectName("Atbottom");
  after_ = new QRadioButton("After column", where);
  after_->setObjectName("AfterRow");
  afterCol_ = new QSpinBox(where);
  afterCol_->setObjectName("AfterColEdit");
  afterCol_->setRange(1, 999);
  auto* wl = new QGridLayout(where);
  wl->addWidget(atLeft_, 0, 0);
  wl->addWidget(atRight_, 1, 0);
  wl->addWidget(after_, 2, 0);
  wl->addWidget(afterCol_, 2, 1);
  ok_ = new QPushButton("OK", this);
  ok_->setObjectName("OKBtn");
  ok_->setDefault(true);
  cancel_ = new QPushButton("Cancel", this);
  cancel_->setObjectName("CancelBtn");

  auto* form = new QFormLayout;
  form->addRow("Table", tables_);
  form->addRow("No. of Columns", cols_);
  auto* groups = new QHBoxLayout;
  groups->addWidget(action);
  groups->addWidget(where);
  auto* top = new QVBoxLayout(this);
  top->addLayout(form);
  top->addLayout(groups);
  top->addLayout(ButtonRow(ok_, cancel_));

  // Runs before the connections, so showing the request does not write back into it. It also gives
  // atLeft_ and atRight_ their captions.
  ShowRequest();
  // toggled fires for the button switched off as well as for the one switched on; only the latter
  // may act.
  connect(insert_, &QRadioButton::toggled, this, [this](bool on) {
    if (on) ChooseInsert(true);
  });
  connect(delete_, &QRadioButton::toggled, this, [this](bool on) {
    if (on) ChooseInsert(false);
  });
  // Makes the slot for one position. The returned lambda copies w, so it stays valid after the
  // constructor ends.
  auto whereChosen = [this](int w) {
    return [this, w](bool on) {
      if (!on) return;
      request_.where = w;
      afterCol_->setEnabled(w == kColumnsAfter);
    };
  };
  connect(atLeft_, &QRadioButton::toggled, this, whereChosen(kColumnsAtLeft));
  connect(atRight_, &QRadioButton::toggled, this, whereChosen(kColumnsAtRight));
  connect(after_, &QRadioButton::toggled, this, whereChosen(kColumnsAfter));
  connect(cols_, &QSpinBox::valueChanged, this, [this](int n) { request_.ncols = n; });
  connect(afterCol_, &QSpinBox::valueChanged, this, [this](int n) { request_.col = n; });
  connect(ok_, &QPushButton::clicked, this, &TInsertColsDlg::OKBtnClick);
  connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);
}

void TInsertColsDlg::ShowRequest() {
  cols_->setValue(request_.ncols);
  afterCol_->setValue(request_.col);
  (request_.doInsert ? insert_ : delete_)->setChecked(true);
  ChooseInsert(request_.doInsert);
  // A position other than right or after is shown as at left, so one button ends up checked in
  // each case.
  QRadioButton* w = request_.where == kColumnsAtRight ? atRight_ : request_.where == kColumnsAfter ? after_ : atLeft_;
  w->setChecked(true);
  afterCol_->setEnabled(request_.where == kColumnsAfter);
}

void TInsertColsDlg::ChooseInsert(bool insert) {
  request_.doInsert = insert;
  atLeft_->setText(insert ? "At left" : "From left");
  atRight_->setText(insert ? "At right" : "From right");
  // Deleting from the right is not kept when the user switches over: the choice moves to "From
  // left", and the toggled connection updates request_.where. ShowRequest sets the position after
  // calling this, so a stored right-hand position still shows.
  if (!insert && atRight_->isChecked()) atLeft_->setChecked(true);
}

void TInsertColsDlg::OKBtnClick() {
  // Turns the list row back into a table ID, the reverse of the step in the constructor: row 0 is
  // table 1.
  outcome_ = ApplyLookupColumns(tables_->currentIndex() + 1, request_);
  // A table deleted along with its last columns counts as done too.
  if (outcome_ == LookupColumnsOutcome::Changed || outcome_ == LookupColumnsOutcome::TableDeleted) accept();
}

}  // namespace zor
