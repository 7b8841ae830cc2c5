/*
 * Shows and edits one variable's display format, units and key-variable text in a modal dialog.
 * The constructor fills the widgets from the model, then connects them. Picks from the style,
 * digits, hilite and complex menus go into the model at once through PopMenu, and Update brings
 * the resulting captions back; the colour boxes write to the model directly. Units, alternate
 * units and the memo text stay in their widgets until OKBtnClick hands them to Apply, whose answer
 * decides whether the dialog closes.
 */
#include "units/ui/format_soln_dlg.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/display_style.h"
#include "core/host.h"
#include "core/numformat.h"
#include "core/ui/plain_text.h"
#include "units/ui/unit_fields.h"

namespace zor {

// The handlers are connected after the initial values are set, so filling the colour boxes and the
// check box here does not write back into the model.
TFormatSolnDlg::TFormatSolnDlg(const VariableFormatRequest& request, QWidget* parent)
    : TDlgForm(parent), model_(request) {
  setObjectName("FormatSolnDlg");
  HelpContext = kVariableFormatHelpContext;
  setWindowTitle(QString::fromStdString(model_.Caption()));

  auto* format = new QGroupBox("Format", this);
  style_ = new QPushButton(format);
  style_->setObjectName("StyleBox");
  digits_ = new QPushButton(format);
  digits_->setObjectName("DigitsBox");
  hilite_ = new QPushButton(format);
  hilite_->setObjectName("HiliteBox");
  complex_ = new QPushButton(format);
  complex_->setObjectName("ComplexBox");
  hiliteLabel_ = new TextLabel("Hilite", format);
  complexLabel_ = new TextLabel("Complex", format);
  fcLabel_ = new TextLabel("FG", format);
  bcLabel_ = new TextLabel("BG", format);
  fc_ = MakeSwatchBox(format, 10, [](int i) { return RgbColor(FGColorByIndex(i)); });
  fc_->setObjectName("FGColorBox");
  bc_ = MakeSwatchBox(format, 10, [](int i) { return RgbColor(BGColorByIndex(i)); });
  bc_->setObjectName("BGColorBox");
  // The position in the box is the colour index itself: FC() selects it here and SetFC gets it
  // back on a change, so the swatches must stay in index order.
  fc_->setCurrentIndex(model_.FC());
  bc_->setCurrentIndex(model_.BC());
  units_ = new QLineEdit(QString::fromStdString(model_.InitialUnits()), format);
  units_->setObjectName("Units");
  alt_ = new QLineEdit(QString::fromStdString(model_.InitialAltUnits()), format);
  alt_->setObjectName("AltUnits");
  altLabel_ = new TextLabel("Alternate units", format);
  // One palette serves both widgets: Text colours what is typed in the edit field, WindowText
  // colours the label.
  QPalette red = alt_->palette();
  red.setColor(QPalette::Text, AltUnitsColor());
  red.setColor(QPalette::WindowText, AltUnitsColor());
  alt_->setPalette(red);
  altLabel_->setPalette(red);
  key_ = new QCheckBox("Key Variable", format);
  key_->setObjectName("KeyVariableCB");
  key_->setChecked(model_.KeyChecked());
  memo_ = new QPlainTextEdit(QString::fromStdString(model_.Memo()), format);
  memo_->setObjectName("Memo");
  memo_->setFixedHeight(60);

  auto* g = new QGridLayout(format);
  g->addWidget(new TextLabel("Style", format), 0, 0);
  g->addWidget(style_, 0, 1);
  g->addWidget(new TextLabel("Digits", format), 0, 2);
  g->addWidget(digits_, 0, 3);
  g->addWidget(hiliteLabel_, 1, 0);
  g->addWidget(hilite_, 1, 1);
  g->addWidget(complexLabel_, 1, 2);
  g->addWidget(complex_, 1, 3);
  g->addWidget(fcLabel_, 2, 0);
  g->addWidget(fc_, 2, 1);
  g->addWidget(bcLabel_, 2, 2);
  g->addWidget(bc_, 2, 3);
  g->addWidget(new TextLabel("Units", format), 3, 0);
  g->addWidget(units_, 3, 1, 1, 3);
  g->addWidget(altLabel_, 4, 0);
  g->addWidget(alt_, 4, 1, 1, 3);
  g->addWidget(key_, 5, 0, 1, 4);
  g->addWidget(memo_, 6, 0, 1, 4);

  auto* ok = new QPushButton("OK", this);
  ok->setDefault(true);
  auto* cancel = new QPushButton("Cancel", this);
  auto* help = new QPushButton("Help", this);
  // An auto-default button takes over the Enter key while it has the focus; with this off, Enter
  // still reaches OK from Cancel and Help.
  for (QPushButton* b : {cancel, help}) b->setAutoDefault(false);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(ok);
  buttons->addWidget(cancel);
  buttons->addWidget(help);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(format);
  layout->addLayout(buttons);
  // The dialog follows its layout's size hint, so it grows and shrinks when KeyVariableCBClick
  // shows or hides the memo.
  layout->setSizeConstraint(QLayout::SetFixedSize);

  // The casts give the braced list a single element type; labels, buttons and combo boxes would
  // not deduce one. Visibility is settled here once, as Update refreshes captions and enabled
  // states but not what is shown.
  for (QWidget* w : {static_cast<QWidget*>(hiliteLabel_), static_cast<QWidget*>(hilite_),
                     static_cast<QWidget*>(fcLabel_), static_cast<QWidget*>(fc_), static_cast<QWidget*>(bcLabel_),
                     static_cast<QWidget*>(bc_)})
    w->setVisible(model_.HiliteVisible());
  complexLabel_->setVisible(model_.ComplexVisible());
  complex_->setVisible(model_.ComplexVisible());
  altLabel_->setVisible(model_.AltUnitsVisible());
  alt_->setVisible(model_.AltUnitsVisible());
  key_->setVisible(model_.KeyVisible());
  memo_->setVisible(model_.MemoVisible());
  AttachUnitsMenu(this, units_, alt_);

  connect(style_, &QPushButton::clicked, this, [this] {
    PopMenu(style_,
            {{"Auto format", DecStyle::Auto},
             {"&Fixed decimal", DecStyle::FixedDecimal},
             {"&Exponential", DecStyle::FloatDecimal},
             {"En&gineering", DecStyle::EngDecimal},
             {"Time", DecStyle::TimeForm}},
            model_.Form().Style, &VariableFormatModel::ChooseStyle);
  });
  // The items are built on each click because the meaning of the number depends on the current
  // style: 2 stands for Hr:Min:Sec in the time style and for two digits in the others.
  connect(digits_, &QPushButton::clicked, this, [this] {
    std::vector<std::pair<QString, int>> items;
    if (model_.Form().Style == DecStyle::TimeForm) {
      items = {{"Hr:Min", 1}, {"Hr:Min:Sec", 2}};
    } else {
      for (int d = 0; d <= 9; ++d) items.push_back({QString::number(d), d});
    }
    PopMenu(digits_, items, model_.Form().Digits, &VariableFormatModel::ChooseDigits);
  });
  // The number beside each caption goes to the model, not its position: Hidden is listed last but
  // is 0.
  connect(hilite_, &QPushButton::clicked, this, [this] {
    PopMenu(hilite_, {{"Normal", 1}, {"Underline", 2}, {"Bold", 3}, {"Box", 4}, {"Hidden", 0}}, model_.Hilite(),
            &VariableFormatModel::ChooseHilite);
  });
  connect(complex_, &QPushButton::clicked, this, [this] {
    PopMenu(complex_, {{"Rectangular", 0}, {"Polar (degrees)", 1}, {"Polar (radians)", 2}}, model_.CS(),
            &VariableFormatModel::ChooseComplex);
  });
  // No Update is needed after a colour change, since none of the captions or enabled states it
  // refreshes is a colour box's.
  connect(fc_, &QComboBox::currentIndexChanged, this, [this](int i) { model_.SetFC(i); });
  connect(bc_, &QComboBox::currentIndexChanged, this, [this](int i) { model_.SetBC(i); });
  connect(key_, &QCheckBox::toggled, this, &TFormatSolnDlg::KeyVariableCBClick);
  connect(ok, &QPushButton::clicked, this, &TFormatSolnDlg::OKBtnClick);
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
  connect(help, &QPushButton::clicked, this, [this] { emit helpRequested(HelpContext); });
  Update();
  units_->setFocus();
}

// Ticks the item whose value equals current and passes a picked value to the model through the
// member pointer, then refreshes the captions. Closing the menu without a pick triggers no action
// and leaves the model as it was.
void TFormatSolnDlg::PopMenu(QPushButton* box, const std::vector<std::pair<QString, int>>& items, int current,
                             void (VariableFormatModel::*choose)(int)) {
  QMenu menu(this);
  for (const auto& [caption, value] : items) {
    QAction* a = menu.addAction(caption);
    a->setCheckable(true);
    a->setChecked(value == current);
    // A lambda cannot capture a structured binding before C++20, so the value is copied to a plain
    // variable first.
    const int v = value;
    connect(a, &QAction::triggered, this, [this, choose, v] {
      (model_.*choose)(v);
      Update();
    });
  }
  // The menu opens at the button's lower left corner: for a button 24 pixels high, at its local
  // point (0, 24). exec blocks until the menu closes, so the menu can live on the stack.
  menu.exec(box->mapToGlobal(QPoint(0, box->height())));
}

void TFormatSolnDlg::Update() {
  style_->setText(QString::fromStdString(model_.StyleText()));
  digits_->setText(QString::fromStdString(model_.DigitsText()));
  // Time captions such as Hr:Min:Sec need more room than a single digit.
  digits_->setFixedWidth(model_.Form().Style == DecStyle::TimeForm ? 80 : 40);
  hilite_->setText(QString::fromStdString(model_.HiliteText()));
  complex_->setText(QString::fromStdString(model_.ComplexText()));
  style_->setEnabled(model_.StyleEnabled());
  digits_->setEnabled(model_.DigitsEnabled());
  complex_->setEnabled(model_.ComplexEnabled());
}

// The model is told first because the memo is then filled from it. Typed memo text reaches the
// model through OKBtnClick, so ticking the box again shows the model's text.
void TFormatSolnDlg::KeyVariableCBClick(bool checked) {
  model_.SetKeyVariable(checked);
  if (checked) memo_->setPlainText(QString::fromStdString(model_.Memo()));
  memo_->setVisible(checked);
}

// When Apply refuses, the dialog stays open with the alternate units selected, ready to be typed
// over. With units C, for example, kg is refused and F is accepted.
void TFormatSolnDlg::OKBtnClick() {
  if (!model_.Apply(units_->text().toStdString(), alt_->text().toStdString(), key_->isChecked(),
                    memo_->toPlainText().toStdString())) {
    Alerts().Beep();
    alt_->setFocus();
    alt_->selectAll();
    return;
  }
  accept();
}

// A request the model finds invalid returns false before anything is shown, the same answer as
// Cancel.
bool OpenVariableFormat(const VariableFormatRequest& request, QWidget* parent) {
  TFormatSolnDlg dlg(request, parent != nullptr ? parent : QApplication::activeWindow());
  if (!dlg.Model().Valid()) return false;
  return dlg.exec() == QDialog::Accepted;
}

}  // namespace zor
