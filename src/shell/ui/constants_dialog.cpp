/*
 * Shows the constants table in a grid, lets the user paste or add a constant, and registers the
 * command that opens the dialog. Both dialogs leave the decisions to their models: handlers copy
 * fields in, ask the model, then redraw or close. An accepted new constant travels from
 * TNewConstDlg::Result through the table model's Add back into the grid, and switches the first
 * dialog from pasting to storing. Its size and column widths outlive it in one static record, read
 * by the constructor and written by done.
 */
#include "shell/ui/constants_dialog.h"

#include <QApplication>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QResizeEvent>
#include <QScreen>
#include <QStackedWidget>
#include <QTableWidget>
#include <QVBoxLayout>

#include "app/commands.h"
#include "core/paths.h"
#include "core/ui/plain_text.h"
#include "documents/constants_file.h"
#include "shell/calculate_commands.h"

namespace zor {

namespace {

// The Constants dialog's size and column widths when it was last closed,
// kept for the run of the program as the dialog reopens with them.
struct ConstantsDialogLayout {
  // False until a dialog has closed once; the constructor then uses its default sizes.
  bool kept = false;
  QSize size;
  // Name, Description and Value only, since the Units column stretches.
  int widths[3] = {0, 0, 0};
};
ConstantsDialogLayout& LastLayout() {
  static ConstantsDialogLayout layout;  // one per run, outlives every dialog
  return layout;
}

// Scale of a pixel size designed for 96 dots per inch: a 144 dpi screen gives 1.5. Without a
// screen for the widget the primary one counts, and without either the scale is 1.
double ScreenScale(const QWidget* w) {
  const QScreen* s = w->screen() != nullptr ? w->screen() : QGuiApplication::primaryScreen();
  return s != nullptr ? s->logicalDotsPerInch() / 96.0 : 1.0;
}

}  // namespace

// ---------------------------------------------------------------- Constants

TConstantDlg::TConstantDlg(QWidget* parent)
    : TDlgForm(parent),
      grid_(new QTableWidget(this)),
      paste_(new QPushButton("Paste", this)),
      add_(new QPushButton("Add", this)),
      store_(new QPushButton("Store", this)),
      done_(new QPushButton("Done", this)) {
  setObjectName("ConstantDlg");
  setWindowTitle("Constants");
  HelpContext = kConstantsHelpContext;
  grid_->setObjectName("ConstantGrid");
  grid_->setColumnCount(4);
  grid_->setHorizontalHeaderLabels({"Name", "Description", "Value", "Units"});
  QFont bold = grid_->horizontalHeader()->font();
  bold.setBold(true);
  grid_->horizontalHeader()->setFont(bold);
  grid_->horizontalHeader()->setSectionsClickable(true);
  grid_->horizontalHeader()->setSortIndicatorShown(false);
  // The Units column fills the grid's width whatever the dialog's size.
  grid_->horizontalHeader()->setStretchLastSection(true);
  grid_->verticalHeader()->hide();
  grid_->setSelectionBehavior(QAbstractItemView::SelectRows);
  grid_->setSelectionMode(QAbstractItemView::SingleSelection);
  grid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  paste_->setObjectName("PasteBtn");
  add_->setObjectName("AddBtn");
  store_->setObjectName("StoreBtn");
  done_->setObjectName("DoneBtn");
  auto* help = new QPushButton("Help", this);
  help->setObjectName("HelpBtn");
  // An auto-default button takes over Enter when it gets the focus; with that off, Enter stays
  // with the default button, Paste.
  for (QPushButton* b : {paste_, add_, store_, done_, help}) b->setAutoDefault(false);
  paste_->setDefault(true);

  auto* buttons = new QHBoxLayout;
  buttons->addWidget(paste_);
  buttons->addWidget(store_);
  buttons->addStretch();
  buttons->addWidget(add_);
  buttons->addStretch();
  buttons->addWidget(help);
  buttons->addWidget(done_);
  buttons->addSpacing(30 - buttons->spacing());
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(grid_, 1);
  layout->addLayout(buttons);

  connect(paste_, &QPushButton::clicked, this, &TConstantDlg::PasteBtnClick);
  connect(add_, &QPushButton::clicked, this, &TConstantDlg::AddBtnClick);
  connect(store_, &QPushButton::clicked, this, &TConstantDlg::StoreBtnClick);
  connect(done_, &QPushButton::clicked, this, &TConstantDlg::DoneBtnClick);
  connect(help, &QPushButton::clicked, this, [this] { emit helpRequested(HelpContext); });
  connect(grid_, &QTableWidget::cellDoubleClicked, this, [this](int, int) { PasteBtnClick(); });
  // The model sorts, not the grid, so row numbers mean the same in both. The selection keeps its
  // row position, not its constant.
  connect(grid_->horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int column) {
    model_.SortBy(column);
    Refill(grid_->currentRow());
  });

  const bool canAdd = model_.AddEnabled();
  add_->setEnabled(canAdd);
  store_->setEnabled(canAdd);
  // Store stays hidden until AddBtnClick puts it in Paste's place.
  store_->hide();

  const ConstantsDialogLayout& last = LastLayout();
  const double scale = ScreenScale(this);
  if (last.kept) {
    for (int c = 0; c < 3; ++c) grid_->setColumnWidth(c, last.widths[c]);
    resize(last.size);
  } else {
    const int w[3] = {100, 280, 95};
    // The product is truncated: at scale 1.25 the columns get 125, 350 and 118 pixels (95 * 1.25 =
    // 118.75) and the dialog 800 by 525.
    for (int c = 0; c < 3; ++c) grid_->setColumnWidth(c, static_cast<int>(w[c] * scale));
    resize(static_cast<int>(640 * scale), static_cast<int>(420 * scale));
  }
  Refill(0);
}

QPushButton* TConstantDlg::Button(const QString& objectName) const {
  return findChild<QPushButton*>(objectName);
}

// Rebuilds each row from the model. setItem gives the grid ownership of the new item and deletes
// the one it replaces.
void TConstantDlg::Refill(int select) {
  grid_->setRowCount(model_.RowCount());
  for (int r = 0; r < model_.RowCount(); ++r) {
    const ConstantCells c = model_.Row(r);
    const std::string* cells[4] = {&c.name, &c.description, &c.value, &c.units};
    for (int col = 0; col < 4; ++col) {
      auto* item = new QTableWidgetItem(QString::fromStdString(*cells[col]));
      if (col == kConstantValueColumn) item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
      grid_->setItem(r, col, item);
    }
  }
  // The clamp turns -1 (no current row) into 0 and a row past the end into the last one. An empty
  // table must skip it, as its upper bound of -1 would lie below the lower one.
  if (model_.RowCount() > 0) grid_->selectRow(std::clamp(select, 0, model_.RowCount() - 1));
}

void TConstantDlg::PasteBtnClick() {
  // A double click on a row also lands here, even after an addition has hidden the Paste button,
  // so the button's state alone is no guard.
  if (!model_.PasteShown()) return;
  // A paste the model turns down leaves the dialog open.
  if (!model_.Paste(grid_->currentRow())) return;
  accept();
}

void TConstantDlg::AddBtnClick() {
  if (!model_.AddEnabled()) return;
  TNewConstDlg dlg(this);
  if (dlg.exec() != QDialog::Accepted) return;
  // Add returns the new constant's row, which Refill then selects.
  const int row = model_.Add(dlg.Result());
  Refill(row);
  paste_->hide();
  store_->show();
  done_->setText(QString::fromStdString(model_.DoneCaption()));
}

void TConstantDlg::StoreBtnClick() {
  if (!model_.AddEnabled()) return;
  model_.Store(ProgramFolder());
  accept();
}

void TConstantDlg::DoneBtnClick() { reject(); }

// The Done button, Escape and the close box end here, so the model hears of it before the dialog
// closes. Paste and Store end through accept, which goes straight to done and skips this step.
void TConstantDlg::reject() {
  model_.Done();
  TDlgForm::reject();
}

// Accept and reject both arrive here, which makes it the one place to keep the layout. finished_
// lets only the first call write it; the command builds a new dialog for each opening.
void TConstantDlg::done(int r) {
  if (!finished_) {
    finished_ = true;
    ConstantsDialogLayout& last = LastLayout();
    last.kept = true;
    last.size = size();
    for (int c = 0; c < 3; ++c) last.widths[c] = grid_->columnWidth(c);
  }
  TDlgForm::done(r);
}

// --------------------------------------------------------- Add New Constant

TNewConstDlg::TNewConstDlg(QWidget* parent)
    : TDlgForm(parent),
      name_(new QLineEdit(this)),
      description_(new QLineEdit(this)),
      siValue_(new QLineEdit(this)),
      siUnits_(new QLineEdit(this)),
      engValue_(new QLineEdit(this)),
      engUnits_(new QLineEdit(this)),
      text_(new QLineEdit(this)),
      value_(new QRadioButton("Value", this)),
      string_(new QRadioButton("String", this)),
      pages_(new QStackedWidget(this)),
      convert_(new QPushButton("Convert", this)) {
  setObjectName("NewConstDlg");
  setWindowTitle("Add New Constant");
  name_->setObjectName("NameEdit");
  description_->setObjectName("DescriptionEdit");
  siValue_->setObjectName("SIValueEdit");
  siUnits_->setObjectName("SIUnitsEdit");
  engValue_->setObjectName("EngValueEdit");
  engUnits_->setObjectName("EngUnitsEdit");
  text_->setObjectName("StringEdit");
  convert_->setObjectName("ConvertBtn");
  name_->setMaxLength(30);
  // The limit also cuts text set by code, such as a converted value.
  for (QLineEdit* e : {siValue_, siUnits_, engValue_, engUnits_, text_}) e->setMaxLength(30);
  description_->setMaxLength(255);
  value_->setChecked(true);

  auto* top = new QFormLayout;
  top->addRow("Name:", name_);
  top->addRow("Description:", description_);
  auto* kind = new QHBoxLayout;
  kind->addWidget(value_);
  kind->addWidget(string_);
  kind->addStretch();
  top->addRow("Type:", kind);

  auto* valuePage = new QWidget(pages_);
  auto* grid = new QGridLayout(valuePage);
  grid->setContentsMargins(0, 0, 0, 0);
  grid->addWidget(new TextLabel("Value", valuePage), 0, 1);
  grid->addWidget(new TextLabel("Units", valuePage), 0, 2);
  grid->addWidget(new TextLabel("SI:", valuePage), 1, 0);
  grid->addWidget(siValue_, 1, 1);
  grid->addWidget(siUnits_, 1, 2);
  grid->addWidget(new TextLabel("English:", valuePage), 2, 0);
  grid->addWidget(engValue_, 2, 1);
  grid->addWidget(engUnits_, 2, 2);
  grid->addWidget(convert_, 3, 1);
  auto* stringPage = new QWidget(pages_);
  auto* sl = new QFormLayout(stringPage);
  sl->setContentsMargins(0, 0, 0, 0);
  sl->addRow("String:", text_);
  // The order matters: Update shows page 0 for a value and page 1 for a string.
  pages_->addWidget(valuePage);
  pages_->addWidget(stringPage);

  auto* ok = new QPushButton("OK", this);
  ok->setObjectName("OKBtn");
  ok->setDefault(true);
  auto* cancel = new QPushButton("Cancel", this);
  cancel->setObjectName("CancelBtn");
  convert_->setAutoDefault(false);
  cancel->setAutoDefault(false);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(ok);
  buttons->addWidget(cancel);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(top);
  layout->addWidget(pages_);
  layout->addLayout(buttons);
  layout->setSizeConstraint(QLayout::SetFixedSize);

  connect(ok, &QPushButton::clicked, this, &TNewConstDlg::OKBtnClick);
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
  connect(convert_, &QPushButton::clicked, this, &TNewConstDlg::ConvertBtnClick);
  // The two radio buttons exclude each other, so choosing either one toggles value_ and one
  // connection is enough.
  connect(value_, &QRadioButton::toggled, this, [this] { Update(); });
  // Edits of the units don't run Update; the Convert and OK handlers read those fields afresh
  // through ToModel.
  for (QLineEdit* e : {siValue_, engValue_}) connect(e, &QLineEdit::textChanged, this, [this] { Update(); });
  Update();
}

QLineEdit* TNewConstDlg::Field(const QString& objectName) const { return findChild<QLineEdit*>(objectName); }

void TNewConstDlg::ToModel() {
  model_.name = name_->text().toStdString();
  model_.description = description_->text().toStdString();
  model_.isString = string_->isChecked();
  model_.siValue = siValue_->text().toStdString();
  model_.siUnits = siUnits_->text().toStdString();
  model_.engValue = engValue_->text().toStdString();
  model_.engUnits = engUnits_->text().toStdString();
  model_.text = text_->text().toStdString();
}

// Only the two values are written back; the other fields stay as the user typed them.
void TNewConstDlg::FromModel() {
  siValue_->setText(QString::fromStdString(model_.siValue));
  engValue_->setText(QString::fromStdString(model_.engValue));
}

void TNewConstDlg::Update() {
  pages_->setCurrentIndex(string_->isChecked() ? 1 : 0);
  // The model must hold the current fields before it is asked whether Convert is possible.
  ToModel();
  convert_->setEnabled(model_.ConvertEnabled());
}

// Moves the focus to the field the model names after a refusal and selects its text, so that
// typing replaces it. With None the focus stays where it is.
void TNewConstDlg::FocusRefused() {
  QLineEdit* field = nullptr;
  switch (model_.Focus()) {
    case NewConstantModel::Field::Name: field = name_; break;
    case NewConstantModel::Field::SIValue: field = siValue_; break;
    case NewConstantModel::Field::EnglishValue: field = engValue_; break;
    case NewConstantModel::Field::SIUnits: field = siUnits_; break;
    case NewConstantModel::Field::EnglishUnits: field = engUnits_; break;
    case NewConstantModel::Field::None: break;
  }
  if (field == nullptr) return;
  field->setFocus();
  field->selectAll();
}

void TNewConstDlg::ConvertBtnClick() {
  ToModel();
  if (model_.Convert()) FromModel();
  else FocusRefused();
}

void TNewConstDlg::OKBtnClick() {
  ToModel();
  // An empty result is a refusal: the dialog stays open with its fields untouched.
  std::optional<ConstantRec> rec = model_.Accept();
  if (!rec) {
    FocusRefused();
    return;
  }
  FromModel();
  // Set before accept, because the caller reads Result as soon as exec returns.
  result_ = std::move(*rec);
  accept();
}

// ------------------------------------------------------------------ command

void RegisterConstantsCommand(CommandRegistry& registry) {
  registry.Add({kCmdConstants, "Co&nstants", "", [] { return ConstantsCommandEnabled; }, [] {
                  // The menu check looks only at the table's flag, so a running calculation is
                  // turned away here.
                  if (CalculationRunning()) return;
                  TConstantDlg dlg(QApplication::activeWindow());
                  dlg.exec();
                }});
}

}  // namespace zor
