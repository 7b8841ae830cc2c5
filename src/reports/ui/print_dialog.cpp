/*
 * Shows the Print dialog, the selection dialog and the progress window, and starts print and
 * preview jobs on a printer surface. Showing the Print dialog activates its model and fills the
 * controls from it; a click on a window's box goes to the model, which may ask for the selection
 * dialog, and the boxes are then redrawn from the model. Print and Preview copy the controls back
 * into the model, have it check the page range, and then let it print. The choices live in the
 * models, so a control changed without its model is overwritten at the next redraw.
 */
#include "reports/ui/print_dialog.h"

#include <QApplication>
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPageSetupDialog>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QSpinBox>
#include <QVBoxLayout>
#include <optional>

#include "app/child_windows.h"
#include "app/commands.h"
#include "core/errors.h"
#include "core/message_ids.h"
#include "core/print_options.h"
#include "core/ui/plain_text.h"
#include "reports/print/ui/print_surfaces.h"
#include "reports/ui/macro_printing.h"

namespace zor {

namespace {

// Grayed, where part of a window's items are chosen, becomes Qt's partial check; a state other
// than Checked or Grayed shows as unchecked.
Qt::CheckState QtState(BoxState s) {
  switch (s) {
    case BoxState::Checked: return Qt::Checked;
    case BoxState::Grayed: return Qt::PartiallyChecked;
    default: return Qt::Unchecked;
  }
}

// Sizes are given for 96 dpi and scaled to the widget's screen, with the fraction cut off: 508 at
// 144 dpi gives 762. Without a screen the size stays as given.
int ScaledToScreen(int px, const QWidget* w) {
  const QScreen* screen = w->screen();
  const double dpi = screen != nullptr ? screen->logicalDotsPerInch() : 96.0;
  return static_cast<int>(px * dpi / 96.0);
}

}  // namespace

// ---- Selection dialog ----

TPrintSelectDlg::TPrintSelectDlg(int windowNo, QWidget* parent) : TDlgForm(parent), model_(windowNo) {
  setWindowTitle(QString::fromStdString(model_.Caption()));
  HelpContext = model_.HelpContext();
  setWindowFlag(Qt::WindowContextHelpButtonHint, false);
  list_ = new QListWidget(this);
  ok_ = new QPushButton("OK", this);
  cancel_ = new QPushButton("Cancel", this);
  all_ = new QPushButton("All", this);
  none_ = new QPushButton("None", this);
  ok_->setDefault(true);
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(ok_);
  buttons->addWidget(cancel_);
  buttons->addStretch(1);
  buttons->addWidget(all_);
  buttons->addWidget(none_);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(list_, 1);
  layout->addLayout(buttons);
  setSizeGripEnabled(true);
  setMinimumSize(ScaledToScreen(508, this), ScaledToScreen(174, this));
  resize(minimumSize());

  filling_ = true;
  const auto& items = model_.Items();
  for (size_t i = 0; i < items.size(); ++i) {
    auto* item = new QListWidgetItem(QString::fromStdString(items[i]), list_);
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
    item->setCheckState(model_.Checked(static_cast<int>(i)) ? Qt::Checked : Qt::Unchecked);
  }
  filling_ = false;
  // Connected after the rows exist, so giving them their first check states neither writes to the
  // model nor starts lastCheck_.
  connect(list_, &QListWidget::itemChanged, this, &TPrintSelectDlg::ItemChanged);
  connect(list_, &QListWidget::itemClicked, this, &TPrintSelectDlg::ItemClicked);
  connect(ok_, &QPushButton::clicked, this, &TPrintSelectDlg::OKBtnClick);
  connect(cancel_, &QPushButton::clicked, this, &TPrintSelectDlg::CancelBtnClick);
  connect(all_, &QPushButton::clicked, this, &TPrintSelectDlg::AllButtonClick);
  connect(none_, &QPushButton::clicked, this, &TPrintSelectDlg::NoneButtonClick);
}

// The list's changes reach the model here, both from a click on the check box and from the
// setCheckState call in ItemClicked.
void TPrintSelectDlg::ItemChanged(QListWidgetItem* item) {
  if (filling_) return;
  // The check box toggled by itself: the click that follows must not toggle
  // it back.
  lastCheck_.start();
  model_.SetChecked(list_->row(item), item->checkState() == Qt::Checked);
}

// Lets a click on an item's text toggle it too. A click on the check box has already changed the
// item just before this signal, so a change at most 100 ms old means the toggle is done.
void TPrintSelectDlg::ItemClicked(QListWidgetItem* item) {
  if (lastCheck_.isValid() && lastCheck_.elapsed() <= 100) return;
  item->setCheckState(item->checkState() == Qt::Checked ? Qt::Unchecked : Qt::Checked);
  // setCheckState ran ItemChanged, which started the timer again. Unless it is cleared here, a
  // second click on the text within 100 ms would be ignored.
  lastCheck_.invalidate();
}

void TPrintSelectDlg::OKBtnClick() {
  cbState = model_.Accept();
  accept();
}

// Escape and the window's close button also end here, through the reject() override, so they
// restore the marks as Cancel does.
void TPrintSelectDlg::CancelBtnClick() {
  cbState = model_.Cancel();
  // The base class is named because this class's own reject() calls CancelBtnClick; a plain
  // reject() would recurse without end.
  QDialog::reject();
}

// Marks every item and closes the dialog at once as accepted, with no OK needed.
void TPrintSelectDlg::AllButtonClick() {
  cbState = model_.All();
  accept();
}

void TPrintSelectDlg::NoneButtonClick() {
  cbState = model_.None();
  accept();
}

// ---- Progress ----

TPrintProgressDlg::TPrintProgressDlg(QWidget* parent) : QDialog(parent, Qt::FramelessWindowHint | Qt::Dialog) {
  setWindowTitle("Printing in progress...");
  auto* layout = new QVBoxLayout(this);
  auto* panel = new TextLabel("Printing in progress...", this);
  panel->setAlignment(Qt::AlignCenter);
  panel->setFrameShape(QFrame::Panel);
  panel->setMinimumSize(220, 40);
  abort_ = new QPushButton("Abort", this);
  layout->addWidget(panel);
  layout->addWidget(abort_, 0, Qt::AlignHCenter);
  // The button just sets a flag; the job stops when it next asks Aborted().
  connect(abort_, &QPushButton::clicked, this, [this] {
    QApplication::beep();
    aborted_ = true;
  });
}

// The job runs on the GUI thread, so a click on Abort is delivered when this takes the pending
// events. How quickly Abort works therefore depends on how often the job calls it.
bool TPrintProgressDlg::Aborted() {
  QApplication::processEvents();
  return aborted_;
}

// ---- Print dialog ----

TPrintDlg::TPrintDlg(QWidget* parent) : TDlgForm(parent), activeChild_(ChildWindows().ActiveChild()) {
  setWindowTitle("Print");
  auto* windows = new QGroupBox("Print", this);
  auto* wl = new QVBoxLayout(windows);
  // boxes_[i] belongs to the model's box i throughout this class, so the model may not have more
  // boxes than the 11 places of the array.
  auto& boxes = model_.Boxes();
  for (size_t i = 0; i < boxes.size(); ++i) {
    auto* cb = new QCheckBox(boxes[i].caption, windows);
    cb->setTristate(boxes[i].mayGray);
    boxes_[i] = cb;
    wl->addWidget(cb);
    const int no = boxes[i].windowNo;
    // clicked comes from the user's clicks and not from setCheckState, so redrawing the boxes does
    // not come back into BoxClicked.
    connect(cb, &QCheckBox::clicked, this, [this, no] { BoxClicked(no); });
    // The line number box is created here alone, while FormActivate and TakeControls use it
    // without a check, so the model's boxes must include the Equations.
    if (no == kPrintEquations) {
      lineNumbers_ = new QCheckBox("with line numbers", windows);
      lineNumbers_->setContentsMargins(20, 0, 0, 0);
      auto* row = new QHBoxLayout;
      row->addSpacing(20);
      row->addWidget(lineNumbers_);
      wl->addLayout(row);
    }
  }

  auto* printerRow = new QHBoxLayout;
  printerName_ = new TextLabel(this);
  printerName_->setFrameShape(QFrame::StyledPanel);
  printerName_->setMinimumWidth(180);
  printerButton_ = new QPushButton("Printer...", this);
  printerRow->addWidget(new TextLabel("Printer:", this));
  printerRow->addWidget(printerName_, 1);
  printerRow->addWidget(printerButton_);

  copies_ = new QSpinBox(this);
  copies_->setRange(1, 999);
  auto* copiesRow = new QHBoxLayout;
  copiesRow->addWidget(new TextLabel("Copies:", this));
  copiesRow->addWidget(copies_);
  copiesRow->addStretch(1);

  color_ = new QCheckBox("Print in color", this);
  pageBreaks_ = new QCheckBox("Page breaks", this);

  auto* range = new QGroupBox("Page Range", this);
  auto* rl = new QGridLayout(range);
  allRB_ = new QRadioButton("All", range);
  pagesRB_ = new QRadioButton("Pages", range);
  pageRange_ = new QLineEdit(range);
  pageRange_->setMaxLength(255);
  rl->addWidget(allRB_, 0, 0);
  rl->addWidget(pagesRB_, 1, 0);
  rl->addWidget(pageRange_, 1, 1);
  allRB_->setChecked(true);

  ok_ = new QPushButton("Print", this);
  ok_->setDefault(true);
  preview_ = new QPushButton("Preview", this);
  unselect_ = new QPushButton("Unselect All", this);
  cancel_ = new QPushButton("Cancel", this);
  auto* buttons = new QVBoxLayout;
  for (QPushButton* b : {ok_, preview_, unselect_, cancel_}) buttons->addWidget(b);
  buttons->addStretch(1);

  auto* right = new QVBoxLayout;
  right->addLayout(printerRow);
  right->addLayout(copiesRow);
  right->addWidget(color_);
  right->addWidget(pageBreaks_);
  right->addWidget(range);
  right->addStretch(1);

  auto* layout = new QHBoxLayout(this);
  layout->addWidget(windows);
  layout->addLayout(right, 1);
  layout->addLayout(buttons);

  // textEdited reports typing but not setText, so filling the field in FormActivate does not
  // switch the choice to Pages.
  connect(pageRange_, &QLineEdit::textEdited, this, [this] { pagesRB_->setChecked(true); });
  connect(ok_, &QPushButton::clicked, this, &TPrintDlg::OKBtnClick);
  connect(preview_, &QPushButton::clicked, this, &TPrintDlg::PreviewButtonClick);
  connect(unselect_, &QPushButton::clicked, this, &TPrintDlg::UnselectBtnClick);
  connect(cancel_, &QPushButton::clicked, this, [this] {
    model_.doReset = true;
    reject();
  });
  // The system dialog works on the shared printer itself, so what is chosen there outlasts this
  // dialog. The name is read again afterwards, whatever button closed it.
  connect(printerButton_, &QPushButton::clicked, this, [this] {
    PrepareSharedPrinterDialog();
    QPrintDialog dlg(&SharedPrinter(), this);
    dlg.setOption(QAbstractPrintDialog::PrintToFile, true);
    dlg.exec();
    printerName_->setText(SharedPrinterName());
  });
}

// Returns null for a window number that has no box.
QCheckBox* TPrintDlg::CheckBox(int windowNo) const {
  const auto& boxes = model_.Boxes();
  for (size_t i = 0; i < boxes.size(); ++i)
    if (boxes[i].windowNo == windowNo) return boxes_[i];
  return nullptr;
}

void TPrintDlg::showEvent(QShowEvent* e) {
  TDlgForm::showEvent(e);
  FormActivate();
}

// Activate comes first because the lines after it copy the model's values. It runs again at each
// show and replaces whatever the controls held.
void TPrintDlg::FormActivate() {
  HelpContext = 18;
  model_.Activate();
  pageRange_->setText(QString::fromStdString(model_.pageRange));
  (model_.allPages ? allRB_ : pagesRB_)->setChecked(true);
  printerName_->setText(printerForTest != nullptr ? QStringLiteral("Test printer") : SharedPrinterName());
  lineNumbers_->setChecked(model_.lineNumbers);
  pageBreaks_->setChecked(model_.pageBreaks);
  color_->setChecked(model_.color);
  // The spin box starts at 1, so a model with 0 copies shows 1.
  copies_->setValue(std::max(1, model_.copies));
  ShowBoxes();
}

// A disabled box is drawn unchecked whatever state the model holds for it, and the model's state
// is left alone.
void TPrintDlg::ShowBoxes() {
  auto& boxes = model_.Boxes();
  for (size_t i = 0; i < boxes.size(); ++i) {
    QSignalBlocker block(boxes_[i]);
    boxes_[i]->setEnabled(boxes[i].enabled);
    boxes_[i]->setCheckState(boxes[i].enabled ? QtState(boxes[i].state) : Qt::Unchecked);
  }
}

// Click returns true when the window's items must be chosen one by one. The selection's cbState is
// applied after Cancel too, since Cancel also yields a state: with one of three items marked it is
// Grayed. Qt has already toggled the clicked box by itself, and ShowBoxes puts the model's answer
// in its place.
void TPrintDlg::BoxClicked(int windowNo) {
  if (model_.Click(windowNo)) {
    TPrintSelectDlg sel(windowNo, this);
    sel.exec();
    model_.ApplySelection(windowNo, sel.cbState);
  }
  ShowBoxes();
}

void TPrintDlg::UnselectBtnClick() {
  model_.UnselectAll();
  ShowBoxes();
}

// Must run before CheckPageRange and RunJob, which work from the model and do not look at the
// controls.
void TPrintDlg::TakeControls() {
  model_.allPages = allRB_->isChecked();
  model_.pageRange = pageRange_->text().toStdString();
  model_.lineNumbers = lineNumbers_->isChecked();
  model_.pageBreaks = pageBreaks_->isChecked();
  model_.color = color_->isChecked();
  model_.copies = copies_->value();
}

TPrintDlg::JobResult TPrintDlg::RunJob(bool previewing) {
  if (previewing) {
    // The preview hands its own printer to the callback, so the surface is built there. A preview
    // has no abort check and yields no macro line, and it counts as Printed.
    RunPrintPreview(
        this,
        [this](QPrinter& printer) {
          QtPrinterSurface surface(printer);
          model_.Print(surface, {}, nullptr);
        },
        previewReady);
    return JobResult::Printed;
  }
  QPrinter* printer = printerForTest != nullptr ? printerForTest : &SharedPrinter();
  // No printer on this system (or a file chosen in the printer dialog): the
  // job goes to a PDF file the user names now, for this job only.
  std::optional<PrinterJobFile> file;
  // A test's printer brings its own output file, so no name is asked for.
  if (printerForTest == nullptr) {
    // Declared before the surface, the file object is destroyed after it, so the chosen name holds
    // for the whole job.
    file.emplace(*printer);
    if (file->Cancelled()) return JobResult::Cancelled;
  }
  TPrintProgressDlg progress(this);
  progress.show();
  QtPrinterSurface surface(*printer);
  const bool started = model_.Print(surface, [&progress] { return progress.Aborted(); }, &lastMacroLine);
  progress.hide();
  if (!started) {
    Alert(LoadMessage(kMsgPrinterException), 0, true);
    return JobResult::Failed;
  }
  // An empty line means there is nothing to record.
  if (!lastMacroLine.empty()) RecordMacroLine(lastMacroLine);
  return JobResult::Printed;
}

void TPrintDlg::OKBtnClick() {
  // A nonzero PrintFontNo turns the click away before the controls are read. This matters because
  // Aborted() delivers events in the middle of a job.
  if (PrintFontNo != 0) return;
  TakeControls();
  ClearError();
  // A bad range such as "1a" leaves its message number in ErrorState; it is shown and cleared, and
  // the dialog stays open for a correction.
  if (!model_.CheckPageRange()) {
    Alert(LoadMessage(ErrorState), 0, true);
    ClearError();
    return;
  }
  // A cancelled file choice leaves the dialog open with its choices. A printer failure, already
  // reported by RunJob, closes it as a printed job does.
  if (RunJob(false) == JobResult::Cancelled) return;
  model_.doReset = true;
  // The window that was active before the dialog comes back to the front.
  if (activeChild_ > 0) ChildWindows().BringToFront(activeChild_);
  accept();
}

void TPrintDlg::PreviewButtonClick() {
  if (PrintFontNo != 0) return;
  TakeControls();
  ClearError();
  if (!model_.CheckPageRange()) {
    Alert(LoadMessage(ErrorState), 0, true);
    ClearError();
    return;
  }
  // The preview shows one copy: with 3 chosen, the model holds 1 while it runs and 3 again
  // afterwards.
  const int copies = model_.copies;
  model_.copies = 1;
  RunJob(true);
  model_.copies = copies;
  // The choices stay as they are for a following Print.
  model_.doReset = false;
}

void ShowPrintDialog(QWidget* parent) {
  TPrintDlg dlg(parent);
  dlg.exec();
}

void InstallPrintCommands(QWidget* mainWindow) {
  InstallQtHeaderClock();
  // The macros' PRINT and PRINTSETUP use the same printer.
  InstallProgramMacroPrinting();
  // The command keeps the mainWindow pointer, so the window must live as long as the command can
  // be called.
  Commands().Add({"Print", "&Print...", "Ctrl+P", {}, [mainWindow] { ShowPrintDialog(mainWindow); }});
}

}  // namespace zor
