/*
 * Puts a column's heading, number format, width, background and place into widgets and passes the
 * edits to the FormatColumnModel the dialog holds. Style, digits, colour, width and position reach
 * the model as they change, while title, units and alternate units are read from their edits on
 * OK. After a style or digits choice ShowExample copies the model's state back into the widgets.
 * FormatTableColumn runs the dialog modally and assigns the caller's fields only after an Ok
 * result.
 */
#include "tables/ui/format_table_dlg.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include "core/host.h"
#include "core/numformat.h"
#include "core/ui/plain_text.h"
#include "units/ui/unit_fields.h"

namespace zor {

namespace {
// Indexed together with stats_ and with the texts array in ShowExample, so a change of order has
// to be made in both places.
const char* const kStatNames[5] = {"Sum", "Average", "Std. Dev", "Minimum", "Maximum"};
}

// Fills the widgets from the model before any signal is connected, so the initial values do not
// come back through the model's setters. The texts that depend on the style are left to the
// ShowExample call at the end.
TFormatTableDlg::TFormatTableDlg(const FormatColumnFields& fields, const TableRec* table, bool showUncertainty,
                                 int lastColumn, QWidget* parent)
    : TDlgForm(parent), model_(fields, table, showUncertainty, lastColumn) {
  setObjectName("FormatTableDlg");
  HelpContext = kFormatColumnHelpContext;
  const FormatColumnFields& f = model_.Fields();
  setWindowTitle(QString::fromStdString(model_.Caption()));

  // Column header: title, units, alternate units.
  header_ = new QGroupBox("Column Header", this);
  title_ = new QLineEdit(QString::fromStdString(f.TitleStr), header_);
  title_->setObjectName("Title");
  title_->setEnabled(model_.TitleEnabled());
  units_ = new QLineEdit(QString::fromStdString(f.UnitStr), header_);
  units_->setObjectName("Units");
  alt_ = new QLineEdit(QString::fromStdString(model_.InitialAltUnits()), header_);
  alt_->setObjectName("AltUnits");
  altLabel_ = new TextLabel("Alternate units", header_);
  showAlt_ = new QCheckBox("Show values in alternate units", header_);
  showAlt_->setChecked(model_.InitialAltChecked());
  // One palette serves three kinds of widget: the line edit draws with Text, the label and the
  // check box with WindowText.
  QPalette red = alt_->palette();
  red.setColor(QPalette::Text, AltUnitsColor());
  red.setColor(QPalette::WindowText, AltUnitsColor());
  for (QWidget* w : {static_cast<QWidget*>(alt_), static_cast<QWidget*>(altLabel_), static_cast<QWidget*>(showAlt_)}) {
    w->setPalette(red);
    w->setVisible(model_.AltUnitsShown());
  }
  auto* hl = new QFormLayout(header_);
  hl->addRow("Title", title_);
  hl->addRow("Units", units_);
  hl->addRow(altLabel_, alt_);
  hl->addRow(showAlt_);
  AttachUnitsMenu(this, units_, alt_);

  // Format: style, digits, colour, width, statistics.
  format_ = new QGroupBox(this);
  auto* fl = new QVBoxLayout(format_);
  formatBody_ = new QWidget(format_);
  auto* grid = new QGridLayout(formatBody_);
  grid->setContentsMargins(0, 0, 0, 0);
  styleBox_ = new QPushButton(formatBody_);
  styleBox_->setObjectName("StyleBox");
  digitsBox_ = new QPushButton(formatBody_);
  digitsBox_->setObjectName("DigitsBox");
  digitsBox_->setFixedWidth(40);
  digitsLabel_ = new TextLabel("Digits", formatBody_);
  colour_ = MakeSwatchBox(
      formatBody_, kTableBackColors, [](int i) { return RgbColor(TableBackColor(i)); },
      [](int i) { return QString(TableBackColorName(i)); });
  colour_->setObjectName("ColorBox");
  // The list index is the colour index itself, here and in the SetBackColor connection below, so
  // the swatches must keep the order of the table colours.
  colour_->setCurrentIndex(f.BackColorIndex);
  width_ = new QSpinBox(formatBody_);
  width_->setObjectName("WidthSpin");
  // The range comes before the value because a spin box clamps to the range in force, which is 0
  // to 99 until it is set.
  width_->setRange(kMinColumnWidth, kMaxColumnWidth);
  width_->setValue(f.ColWidth);
  // The Style box stays when the column is to be hidden, so that the choice
  // can be taken back.
  auto* styleRow = new QHBoxLayout;
  styleRow->addWidget(new TextLabel("Style", format_));
  // ShowExample hides formatBody_ for a hidden column, and that hides its children too. The box
  // therefore becomes a child of format_ itself.
  styleBox_->setParent(format_);
  styleRow->addWidget(styleBox_);
  styleRow->addStretch();
  // The digits widgets share the Style row and so leave formatBody_ as well, which is why
  // ShowExample has to hide them one by one.
  digitsLabel_->setParent(format_);
  digitsBox_->setParent(format_);
  styleRow->addWidget(digitsLabel_);
  styleRow->addWidget(digitsBox_);
  grid->addWidget(new TextLabel("Background", formatBody_), 1, 0);
  grid->addWidget(colour_, 1, 1);
  grid->addWidget(new TextLabel("Width", formatBody_), 1, 2);
  grid->addWidget(width_, 1, 3);
  // Statistics take grid rows 2 to 6, below the Background and Width row, and each value spans the
  // three columns beside its name.
  for (int i = 0; i < 5; ++i) {
    stats_[i] = new TextLabel(formatBody_);
    stats_[i]->setObjectName(QString("Stat%1").arg(i));
    grid->addWidget(new TextLabel(kStatNames[i], formatBody_), 2 + i, 0);
    grid->addWidget(stats_[i], 2 + i, 1, 1, 3);
  }
  note_ = new TextLabel(FormatColumnModel::HiddenNote(), format_);
  note_->setWordWrap(true);
  note_->setObjectName("HiddenNote");
  fl->addLayout(styleRow);
  fl->addWidget(formatBody_);
  fl->addWidget(note_);

  // Position.
  position_ = new QGroupBox("Position", this);
  column_ = new QSpinBox(position_);
  column_->setObjectName("ColumnSpin");
  // If the last column is below 1, Qt makes the minimum, 1, the only value the box accepts.
  column_->setRange(1, model_.LastColumn());
  column_->setValue(model_.Position());
  auto* pl = new QHBoxLayout(position_);
  pl->addWidget(new TextLabel("Column", position_));
  pl->addWidget(column_);
  pl->addStretch();

  ok_ = new QPushButton("OK", this);
  ok_->setDefault(true);
  cancel_ = new QPushButton("Cancel", this);
  delete_ = new QPushButton("Delete", this);
  delete_->setObjectName("DeleteBtn");
  auto* help = new QPushButton("Help", this);
  // Push buttons in a dialog are auto-default, so without this Enter would press whichever of
  // these has the focus instead of OK.
  for (QPushButton* b : {cancel_, delete_, help}) b->setAutoDefault(false);
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(ok_);
  buttons->addWidget(cancel_);
  buttons->addWidget(delete_);
  buttons->addWidget(help);

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(header_);
  layout->addWidget(format_);
  layout->addWidget(position_);
  layout->addLayout(buttons);
  // Ties the dialog to its size hint, so it shrinks and grows as ShowExample hides and shows
  // groups, and the user cannot resize it.
  layout->setSizeConstraint(QLayout::SetFixedSize);

  delete_->setVisible(model_.DeleteShown());
  // ShowExample repeats this test, since its own setVisible calls would otherwise bring both
  // groups back.
  if (model_.MultipleColumns()) {
    header_->hide();
    position_->hide();
  }
  (model_.TitleEnabled() ? static_cast<QWidget*>(title_) : static_cast<QWidget*>(units_))->setFocus();

  connect(styleBox_, &QPushButton::clicked, this, &TFormatTableDlg::PopStyleMenu);
  connect(digitsBox_, &QPushButton::clicked, this, &TFormatTableDlg::PopDigitsMenu);
  connect(colour_, &QComboBox::currentIndexChanged, this, [this](int i) { model_.SetBackColor(i); });
  connect(width_, &QSpinBox::valueChanged, this, [this](int v) { model_.SetWidth(v); });
  connect(column_, &QSpinBox::valueChanged, this, [this](int v) { model_.SetPosition(v); });
  connect(ok_, &QPushButton::clicked, this, &TFormatTableDlg::OKBtnClick);
  connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);
  connect(delete_, &QPushButton::clicked, this, &TFormatTableDlg::DeleteBtnClick);
  connect(help, &QPushButton::clicked, this, [this] { emit helpRequested(HelpContext); });
  ShowExample();
}

// Brings the widgets in line with the model after a style or digits change. For a hidden column
// the Format group keeps only its Style row and the note; with several columns the header and
// position groups stay hidden whatever the style.
void TFormatTableDlg::ShowExample() {
  const bool hidden = model_.HiddenStyle();
  format_->setTitle(QString::fromStdString(model_.GroupTitle()));
  formatBody_->setVisible(!hidden);
  digitsBox_->setVisible(!hidden);
  digitsLabel_->setVisible(!hidden);
  position_->setVisible(!hidden && !model_.MultipleColumns());
  header_->setVisible(!hidden && !model_.MultipleColumns());
  note_->setVisible(hidden);
  styleBox_->setText(QString::fromStdString(model_.StyleText()));
  styleBox_->setEnabled(model_.StyleBoxEnabled());
  digitsBox_->setText(QString::fromStdString(model_.DigitsText()));
  digitsBox_->setEnabled(model_.DigitsEnabled());
  digitsLabel_->setEnabled(model_.DigitsEnabled());
  const ColumnStatistics s = model_.Statistics();
  const std::string* texts[5] = {&s.sum, &s.average, &s.stdDev, &s.minimum, &s.maximum};
  // Sum and Average are written even when empty, which clears them. The other three keep their
  // last text when the model gives an empty one.
  for (int i = 0; i < 5; ++i)
    if (i < 2 || !texts[i]->empty()) stats_[i]->setText(QString::fromStdString(*texts[i]));
}

// A new style can hide or show whole groups and change the digits box, so the full refresh follows
// the model call.
void TFormatTableDlg::ChooseStyle(int style) {
  model_.ChooseStyle(style);
  ShowExample();
}

void TFormatTableDlg::ChooseDigits(int digits) {
  model_.ChooseDigits(digits);
  ShowExample();
}

// The menu is built afresh on each click, so ticks and enabled entries match the model at that
// moment. exec blocks until it closes, which lets the menu live on the stack.
void TFormatTableDlg::PopStyleMenu() {
  QMenu menu(this);
  for (const ColumnStyleEntry& e : model_.StyleMenu()) {
    QAction* a = menu.addAction(e.caption);
    a->setEnabled(e.enabled);
    a->setCheckable(true);
    a->setChecked(e.ticked);
    // Copied because the lambda runs from exec, after the loop variable e is gone.
    const int style = e.style;
    connect(a, &QAction::triggered, this, [this, style] { ChooseStyle(style); });
  }
  menu.exec(styleBox_->mapToGlobal(QPoint(0, styleBox_->height())));
}

void TFormatTableDlg::PopDigitsMenu() {
  QMenu menu(this);
  const FormatColumnFields& f = model_.Fields();
  // In the time format the digits value selects the layout instead of a number of decimals: 1 is
  // hours and minutes, 2 adds the seconds.
  if (f.Form.Style == DecStyle::TimeForm) {
    menu.addAction("Hr:Min", [this] { ChooseDigits(1); });
    menu.addAction("Hr:Min:Sec", [this] { ChooseDigits(2); });
  } else {
    for (int d = 0; d <= 9; ++d) {
      QAction* a = menu.addAction(QString::number(d), [this, d] { ChooseDigits(d); });
      a->setCheckable(true);
      a->setChecked(d == f.Form.Digits);
    }
  }
  menu.exec(digitsBox_->mapToGlobal(QPoint(0, digitsBox_->height())));
}

// The model checks and takes the texts in one call. When it refuses, the dialog stays open with
// the alternate units selected for retyping, and result_ is left unchanged.
void TFormatTableDlg::OKBtnClick() {
  if (!model_.Ok(units_->text().toStdString(), alt_->text().toStdString(), title_->text().toStdString(),
                 showAlt_->isChecked())) {
    Alerts().Beep();
    alt_->setFocus();
    alt_->selectAll();
    return;
  }
  result_ = FormatColumnResult::Ok;
  accept();
}

// Does not call model_.Ok, so a bad alternate unit cannot stop a deletion.
void TFormatTableDlg::DeleteBtnClick() {
  result_ = FormatColumnResult::Delete;
  accept();
}

FormatColumnResult FormatTableColumn(FormatColumnFields& fields, const TableRec* table, bool showUncertainty,
                                     int lastColumn, QWidget* parent) {
  TFormatTableDlg dlg(fields, table, showUncertainty, lastColumn,
                      parent != nullptr ? parent : QApplication::activeWindow());
  dlg.exec();
  // result_ starts as Cancel and only the OK and Delete handlers change it, so closing with Escape
  // leaves the caller's fields alone.
  if (dlg.Result() == FormatColumnResult::Ok) fields = dlg.Model().Fields();
  return dlg.Result();
}

}  // namespace zor
