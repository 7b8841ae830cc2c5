#include "windows/solution/ui/format_soln_dlg.h"

#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QSpinBox>
#include <QVBoxLayout>

#include "core/display_style.h"
#include "core/model.h"
#include "equations/routines.h"

namespace zor {

namespace {
constexpr int kStyles[] = {3, 1, 0, 5, 6};
constexpr const char* kStyleNames[] = {"Auto format", "Fixed decimal", "Exponential", "Engineering", "Time"};
constexpr int kHilites[] = {1, 2, 3, 4, 0};
constexpr const char* kHiliteNames[] = {"Normal", "Underline", "Bold", "Box", "Hidden"};
}  // namespace

TFormatSolnDlg::TFormatSolnDlg(const FormatRequest& request, QWidget* parent)
    : TDlgForm(parent), request_(request) {
  setWindowTitle(request.caption.empty() ? QString("Specify Format and Units")
                                         : QString::fromStdString(request.caption));
  setObjectName("FormatSolnDlg");
  HelpContext = 170;
  DecForm form{3, 4};
  std::string units, alt;
  int show = 1;
  if (request.routine > 0) {
    if (FuncProcRec* r = Routine(request.routine);
        r != nullptr && request.local >= 0 && request.local < static_cast<int>(r->Pars.size())) {
      const ParRec& p = r->Pars[static_cast<size_t>(request.local)];
      form = p.DisplayF;
      units = p.Units;
      alt = p.AltUnits;
      show = p.Show;
    }
  } else if (request.block >= 0 && request.block < static_cast<int>(Blocks().blocks.size())) {
    const BlockRec& b = *Blocks().blocks[static_cast<size_t>(request.block)];
    if (request.varNo >= 1 && request.varNo <= b.NVars()) {
      const VariableRec& v = b.Var(request.varNo);
      form = v.DisplayF;
      units = v.Units;
      alt = v.AltUnits;
      show = v.Show;
    }
  }
  initialForm_ = form;
  initialUnits_ = QString::fromStdString(units);
  initialAlt_ = QString::fromStdString(alt);
  initialHilite_ = UnpackDisplayStyle(show).hilite;

  auto* layout = new QVBoxLayout(this);
  auto* grid = new QFormLayout;
  style_ = new QComboBox(this);
  for (int i = 0; i < 5; ++i) style_->addItem(kStyleNames[i], kStyles[i]);
  style_->setCurrentIndex(std::max(0, style_->findData(static_cast<int>(form.Style))));
  style_->setEnabled(form.Style != 4);
  digits_ = new QSpinBox(this);
  digits_->setRange(0, 9);
  digits_->setValue(form.Digits);
  units_ = new QLineEdit(initialUnits_, this);
  units_->setObjectName("Units");
  altUnits_ = new QLineEdit(initialAlt_, this);
  hilite_ = new QComboBox(this);
  for (int i = 0; i < 5; ++i) hilite_->addItem(kHiliteNames[i], kHilites[i]);
  hilite_->setCurrentIndex(std::max(0, hilite_->findData(initialHilite_)));
  grid->addRow("Format", style_);
  grid->addRow("Digits", digits_);
  grid->addRow("Units", units_);
  grid->addRow("Alternate units", altUnits_);
  grid->addRow("Hilite", hilite_);
  layout->addLayout(grid);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  layout->addWidget(buttons);
  connect(buttons, &QDialogButtonBox::accepted, this, [this] {
    Apply();
    accept();
  });
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  units_->setFocus();
}

void TFormatSolnDlg::Apply() {
  FormatChange c;
  const DecForm form{static_cast<uint8_t>(style_->currentData().toInt()), static_cast<int16_t>(digits_->value())};
  if (!(form == initialForm_)) c.displayF = initialForm_.Style == 4 ? DecForm{4, form.Digits} : form;
  QString units = units_->text().trimmed();
  units.replace(' ', QChar(0xB7));  // inner blanks become middle dots
  if (units != initialUnits_) c.units = units.toStdString();
  if (units.isEmpty()) c.altUnits = std::string();
  else if (altUnits_->text().trimmed() != initialAlt_) c.altUnits = altUnits_->text().trimmed().toStdString();
  const int hilite = hilite_->currentData().toInt();
  if (hilite != initialHilite_) c.hilite = hilite;
  ApplyFormatChange(request_, c);
}

bool QtFormatDialogService::Open(const FormatRequest& request) {
  ++opened;
  TFormatSolnDlg dlg(request, QApplication::activeWindow());
  return dlg.exec() == QDialog::Accepted;
}

}  // namespace zor
