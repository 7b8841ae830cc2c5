/*
 * Builds the report window's four modal dialogs and the window methods that run them. A
 * constructor fills its list and buttons, and the override of accept checks the choice and copies
 * it into public fields before the base class closes the dialog. The window reads those fields
 * after exec returns Accepted and passes them to its insertion or paste methods. The tab dialog
 * differs: it is given the editor and writes the new stops into it itself, so its caller ignores
 * the result.
 */
#include "reports/ui/report_dialogs.h"

#include <QCheckBox>
#include <QClipboard>
#include <QGuiApplication>
#include <QDialogButtonBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMimeData>
#include <QPushButton>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextEdit>
#include <QVBoxLayout>
#include <cmath>

#include "core/errors.h"
#include "core/options.h"
#include "plots/model/plot_list.h"
#include "plots/output/plot_output.h"
#include "reports/ui/report_form.h"

namespace zor {

namespace {

constexpr int kReportHelp = 396;

// QDialog::accept is virtual, so this one connection reaches the accept override of whichever
// dialog is passed in. The box is a child of the dialog, which deletes it.
QDialogButtonBox* Buttons(QDialog* d, const char* ok = "OK") {
  auto* b = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, d);
  b->button(QDialogButtonBox::Ok)->setText(ok);
  QObject::connect(b, &QDialogButtonBox::accepted, d, &QDialog::accept);
  QObject::connect(b, &QDialogButtonBox::rejected, d, &QDialog::reject);
  return b;
}

}  // namespace

// ---- Insert Variable ----

InsertVariableDlg::InsertVariableDlg(QWidget* parent) : TDlgForm(parent) {
  setWindowTitle("Insert Variable");
  setObjectName("InsertVariableDlg");
  HelpContext = kReportHelp;
  auto* layout = new QVBoxLayout(this);
  list_ = new QListWidget(this);
  layout->addWidget(list_);
  hideArrays_ = new QCheckBox("Hide array variables", this);
  layout->addWidget(hideArrays_);
  auto* group = new QGroupBox("Insertion Type", this);
  auto* g = new QHBoxLayout(group);
  NameBox = new QCheckBox("Name", group);
  ValueBox = new QCheckBox("Value", group);
  UnitsBox = new QCheckBox("Units", group);
  for (QCheckBox* b : {NameBox, ValueBox, UnitsBox}) {
    b->setChecked(true);
    g->addWidget(b);
  }
  layout->addWidget(group);
  layout->addWidget(Buttons(this));
  connect(hideArrays_, &QCheckBox::toggled, this, &InsertVariableDlg::FillList);
  connect(list_, &QListWidget::itemDoubleClicked, this, &InsertVariableDlg::accept);
  // Nothing has toggled the check box yet, so the first fill has to be asked for here.
  FillList();
}

// Each row carries its variable number as item data, because the row index depends on the array
// filter. Refilling moves the selection back to the first row.
void InsertVariableDlg::FillList() {
  list_->clear();
  for (const InsertVariableItem& item : InsertVariableItems(hideArrays_->isChecked())) {
    auto* row = new QListWidgetItem(QString::fromStdString(item.caption), list_);
    row->setData(Qt::UserRole, item.varNo);
  }
  if (list_->count() > 0) list_->setCurrentRow(0);
}

void InsertVariableDlg::accept() {
  const int type = InsertTypeFromBoxes(NameBox->isChecked(), ValueBox->isChecked(), UnitsBox->isChecked());
  // With no insertion type the dialog stays open and the fields keep their old values. A double
  // click on a row arrives here too, so it passes the same tests.
  if (type == 0) {
    PlaySound(FormatInfo().Sounds[4]);
    return;
  }
  if (list_->currentItem() == nullptr) return;
  InsertType = type;
  VarNo = list_->currentItem()->data(Qt::UserRole).toInt();
  TDlgForm::accept();
}

// ---- Select Plot ----

SelectPlotDlg::SelectPlotDlg(QWidget* parent) : TDlgForm(parent) {
  setWindowTitle("Select Plot");
  setObjectName("SelectPlotDlg");
  auto* layout = new QVBoxLayout(this);
  list_ = new QListWidget(this);
  // Plots are numbered from 1 and added in order, so row r stands for plot r + 1; accept relies on
  // this.
  for (int n = 1; n <= Plots().Count(); ++n) list_->addItem(QString::fromStdString(PlotTabCaption(Plots(), n)));
  if (list_->count() > 0) list_->setCurrentRow(0);
  layout->addWidget(list_);
  auto_ = new QCheckBox("Automatic Update", this);
  auto_->setChecked(true);
  layout->addWidget(auto_);
  layout->addWidget(Buttons(this));
}

void SelectPlotDlg::accept() {
  if (list_->currentRow() < 0) return;
  // Row 0 gives plot 1. The test above keeps an empty list from yielding plot 0.
  PlotNo = list_->currentRow() + 1;
  TDlgForm::accept();
}

// ---- Paste Special ----

PasteSpecialDlg::PasteSpecialDlg(const QMimeData* data, QWidget* parent) : TDlgForm(parent) {
  setWindowTitle("Select clipboard format to paste");
  setObjectName("PasteSpecialDlg");
  HelpContext = kReportHelp;
  auto* layout = new QVBoxLayout(this);
  list_ = new QListWidget(this);
  layout->addWidget(list_);
  auto add = [this](const char* text, const char* format) {
    auto* row = new QListWidgetItem(text, list_);
    row->setData(Qt::UserRole, QString(format));
  };
  // Rows follow this fixed order, so plain text is preselected whenever it is present. With null
  // data, or none of these formats, the list stays empty and OK does nothing.
  if (data != nullptr) {
    if (data->hasText()) add("Text", "text/plain");
    if (data->hasImage()) add("Picture", "image");
    if (data->hasFormat("text/rtf")) add("Formatted Text (RTF)", "text/rtf");
    if (data->hasFormat(kReportMimeType)) add("Text including ZOR codes", kReportMimeType);
  }
  if (list_->count() > 0) list_->setCurrentRow(0);
  layout->addWidget(Buttons(this, "Paste"));
}

void PasteSpecialDlg::accept() {
  if (list_->currentItem() == nullptr) return;
  Format = list_->currentItem()->data(Qt::UserRole).toString();
  TDlgForm::accept();
}

// ---- Set Tab Positions ----

SetTabsDlg::SetTabsDlg(QTextEdit* edit, QWidget* parent) : TDlgForm(parent), rtf_(edit) {
  setWindowTitle("Set Tab Positions");
  setObjectName("SetTabsDlg");
  auto* layout = new QVBoxLayout(this);
  list_ = new QListWidget(this);
  layout->addWidget(list_);
  auto* row = new QHBoxLayout;
  edit_ = new QLineEdit(this);
  units_ = new QPushButton("in", this);
  units_->setFlat(true);
  add_ = new QPushButton("Add", this);
  remove_ = new QPushButton("Remove", this);
  row->addWidget(edit_);
  row->addWidget(units_);
  row->addWidget(add_);
  row->addWidget(remove_);
  layout->addLayout(row);
  layout->addWidget(Buttons(this));
  // The model works in whole points while the editor keeps pixels, so a stop at 96 pixels is
  // loaded as 72 points.
  std::vector<int> points;
  for (const QTextOption::Tab& t : rtf_->textCursor().blockFormat().tabPositions())
    points.push_back(static_cast<int>(std::lround(t.position * 0.75)));  // pixels to points
  Tabs.Load(points);
  Show();
  edit_->clear();
  // No row is current and the edit box is empty at this point, so both buttons start disabled; the
  // connections below enable them as text or a row appears.
  add_->setEnabled(false);
  remove_->setEnabled(false);
  connect(edit_, &QLineEdit::textChanged, this, [this](const QString& t) { add_->setEnabled(!t.trimmed().isEmpty()); });
  connect(list_, &QListWidget::currentRowChanged, this, [this](int r) { remove_->setEnabled(r >= 0); });
  connect(add_, &QPushButton::clicked, this, &SetTabsDlg::Add);
  connect(units_, &QPushButton::clicked, this, &SetTabsDlg::ToggleUnits);
  connect(remove_, &QPushButton::clicked, this, [this] {
    // Show lists Tabs.Items() in order, so the list row is also the index in the model.
    Tabs.Remove(list_->currentRow());
    Show();
  });
}

// Redraws the list and the unit button from Tabs, which holds the real state. Call it after each
// change to Tabs, or the rows no longer match the indices that Remove uses.
void SetTabsDlg::Show() {
  list_->clear();
  for (const std::string& s : Tabs.Items()) list_->addItem(QString::fromStdString(s));
  units_->setText(Tabs.Centimetres() ? "cm" : "in");
}

void SetTabsDlg::Add() {
  // A text the model refuses is answered with a sound. The box is emptied either way, which also
  // disables Add again through textChanged.
  if (!Tabs.Add(edit_->text().trimmed().toStdString())) PlaySound(FormatInfo().Sounds[0]);
  edit_->clear();
  Show();
}

void SetTabsDlg::ToggleUnits() {
  Tabs.ToggleUnits();
  Show();
}

// Turns the points back into pixels, the reverse of the constructor: 72 points become 96 pixels.
// Every stop is written as a left tab. With a selection, setBlockFormat applies the format to all
// the paragraphs it covers.
void SetTabsDlg::accept() {
  QTextCursor c = rtf_->textCursor();
  QTextBlockFormat f = c.blockFormat();
  QList<QTextOption::Tab> tabs;
  for (int p : Tabs.Points()) tabs.append(QTextOption::Tab(p / 0.75, QTextOption::LeftTab));
  f.setTabPositions(tabs);
  c.setBlockFormat(f);
  TDlgForm::accept();
}

// ---- The window's use of them ----

void TReportForm::InsertVariableDialog() {
  InsertVariableDlg dlg(this);
  if (dlg.exec() == QDialog::Accepted) InsertVariable(dlg.InsertType, dlg.VarNo, true);
}

void TReportForm::InsertPlotDialog() {
  SelectPlotDlg dlg(this);
  if (dlg.exec() == QDialog::Accepted) InsertPlot(dlg.PlotNo, dlg.AutoUpdate()->isChecked());
}

void TReportForm::TabsDialog() {
  SetTabsDlg dlg(Editor(), this);
  dlg.exec();
}

void TReportForm::PasteSpecialDialog() {
  const QMimeData* data = QGuiApplication::clipboard()->mimeData();
  // With no formats to offer the dialog would be empty, so the editor's ordinary paste is used.
  if (data == nullptr || data->formats().isEmpty()) {
    Editor()->paste();
    return;
  }
  PasteSpecialDlg dlg(data, this);
  if (dlg.exec() != QDialog::Accepted) return;
  // The editor's PasteFormat has no branch named for plain text; "text" matches none of its richer
  // formats and so falls through to the plain text branch. The other names are passed on as they
  // are.
  Editor()->PasteFormat(data, dlg.Format == "text/plain" ? QString("text") : dlg.Format);
}

}  // namespace zor
