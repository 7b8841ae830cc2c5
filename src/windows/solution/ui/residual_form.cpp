/*
 * Shows the residuals as text with one block per listing line, so a block number in the display is
 * also an index into listing_.lines. SetupDisplay builds both and Clear empties both, driven by
 * solution notices and by the window being shown, hidden or closed. A mouse press finds its line
 * with LineAt, and PressLine keeps that line's equation in popupEqn_, on which the menu commands
 * then act. Printing builds a listing of its own, and the adapters near the end reach the window
 * through g_form.
 */
#include "windows/solution/ui/residual_form.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QContextMenuEvent>
#include <QFontMetrics>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>
#include <QVBoxLayout>

#include "app/child_windows.h"
#include "app/commands.h"
#include "core/errors.h"
#include "core/host.h"
#include "core/message_ids.h"
#include "core/options.h"
#include "core/ui/model_signals.h"
#include "core/model_events.h"
#include "core/document_state.h"
#include "equations/report.h"
#include "reports/print/line_printer.h"
#include "reports/print/print_plan.h"
#include "reports/print/ui/print_surfaces.h"
#include "units/check/unitcheck.h"
#include "windows/equations/find_replace.h"

namespace zor {

namespace {
// The one Residuals window: null until AttachResidualsWindow makes it and again once it is
// destroyed. The print and search adapters are static objects that can outlast the form, so they
// test this pointer before using it.
TResidualForm* g_form = nullptr;
constexpr qint64 kDoublePressMs = 200;
constexpr int kStatusLineHeight = 20;

// Takes the font of the first plain text editor found in the window of slot 0, so the listing
// matches the equations. Without that window or editor the application font serves.
QFont EquationsFont() {
  if (TGForm* eq = WindowTable()[0])
    if (auto* ed = eq->findChild<QPlainTextEdit*>()) return ed->font();
  return QApplication::font();
}
}  // namespace

TResidualForm::TResidualForm(QWidget* parent) : TGForm(parent) {
  setWindowTitle("Residuals");
  setObjectName("ResidualForm");
  resize(630, 400);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  status_ = new QPlainTextEdit(this);
  status_->setObjectName("StatusMemo");
  status_->setReadOnly(true);
  status_->setFixedHeight(kStatusLineHeight);
  status_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  status_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  status_->setFrameShape(QFrame::NoFrame);
  status_->document()->setDocumentMargin(2);
  status_->setContextMenuPolicy(Qt::CustomContextMenu);
  display_ = new QTextEdit(this);
  display_->setObjectName("ResDisplay");
  display_->setReadOnly(true);
  display_->setLineWrapMode(QTextEdit::NoWrap);
  display_->setContextMenuPolicy(Qt::NoContextMenu);
  display_->setMouseTracking(true);
  // A scroll area's mouse events arrive at its viewport, so the tracking and the event filter
  // belong there. Without tracking, moves would be reported only while a button is held, and the
  // status line would not follow the mouse.
  display_->viewport()->setMouseTracking(true);
  display_->viewport()->installEventFilter(this);
  layout->addWidget(status_);
  layout->addWidget(display_, 1);

  popup_ = new QMenu(this);
  jump_ = popup_->addAction("Jump to  Equation Window", this, [this] { JumpToEquation(); });
  checkUnits_ = popup_->addAction("Check Units", this, [this] { CheckUnitsOfEquation(); });
  toggleUnits_ = popup_->addAction("Disable Unit Checking", this, [this] { ToggleUnitCheckingOfEquation(); });
  varInfo_ = popup_->addAction("Variable Information", this, [this] { VariableInformation(); });
  popup_->addSeparator();
  copy_ = popup_->addAction("Copy", this, [this] { CopySelection(); });
  popup_->addAction("Cancel");

  statusPopup_ = new QMenu(this);
  showUnitsAction_ = statusPopup_->addAction("Hide Units", this, [this] { SetShowStatusUnits(!showUnits_); });
  statusPopup_->addSeparator();
  autoSizeAction_ = statusPopup_->addAction("AutoSize", this, [this] { SetAutoSize(!autoSize_); });
  autoSizeAction_->setCheckable(true);
  autoSizeAction_->setChecked(autoSize_);
  connect(status_, &QWidget::customContextMenuRequested, this,
          [this](const QPoint& p) { statusPopup_->popup(status_->mapToGlobal(p)); });
  // Gives PressLine its times in milliseconds; it must run before the first mouse press arrives.
  clock_.start();
  ApplyTextMetrics();
  // A new solution or changed equations: the listing is built again.
  auto* notices = new ModelSignals(SolutionEvents(), this);
  connect(notices, &ModelSignals::changed, this, [this] {
    // Cleared first, because the old listing points at equation records that may have been
    // replaced. A window not shown stays empty, and showEvent fills it later.
    Clear();
    if (ShownByProgram()) SetupDisplay();
  });
}

TResidualForm::~TResidualForm() {
  if (g_form == this) g_form = nullptr;
}

void TResidualForm::ApplyTextMetrics() {
  const QFont f = EquationsFont();
  display_->setFont(f);
  display_->document()->setDefaultFont(f);
  const QFontMetrics fm(f);
  // The mean width of the 52 letters, in whole pixels, is the unit for the tab stops.
  const int w = fm.horizontalAdvance("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ") / 52;
  // Tab stops: the block field, four residual and count fields, then the text.
  QTextOption opt = display_->document()->defaultTextOption();
  QList<QTextOption::Tab> tabs;
  // With w = 8 the first stop is at 53.3 pixels and the others follow 42.7 apart, at 96, 138.7 and
  // so on, six in all.
  double x = w * 480.0 / 72.0;
  tabs.append(QTextOption::Tab(x, QTextOption::LeftTab));
  for (int k = 1; k <= 5; ++k) {
    x += w * 384.0 / 72.0;
    tabs.append(QTextOption::Tab(x, QTextOption::LeftTab));
  }
  opt.setTabs(tabs);
  display_->document()->setDefaultTextOption(opt);
}

void TResidualForm::SetupDisplay() {
  QApplication::setOverrideCursor(Qt::WaitCursor);
  checkUnits_->setEnabled(FormatInfo().AutoCheckUnits);
  jump_->setEnabled(true);
  // Runs before each build of the listing, here and in PrintResidualsListing; keep the two calls
  // in this order.
  PrepareResidualsListing();
  listing_ = BuildResidualsListing();
  // The equation chosen by an earlier press belongs to the old listing, so a menu command must not
  // find it here any more.
  popupEqn_ = nullptr;
  QTextDocument* doc = display_->document();
  doc->clear();
  QTextCursor c(doc);
  // Groups the insertions into one edit, so the document is not laid out again after each piece.
  c.beginEditBlock();
  QTextCharFormat plain;
  plain.setForeground(Qt::black);
  plain.setFont(display_->font());
  for (size_t k = 0; k < listing_.lines.size(); ++k) {
    const ResidualLine& line = listing_.lines[k];
    // An emptied document already has one block, so a new one is inserted only between lines. This
    // keeps block k equal to listing line k, on which LineAt and RewriteUnitsField rely.
    if (k > 0) c.insertBlock();
    QTextCharFormat base = plain;
    switch (line.look) {
      case ResidualLine::Look::Count:
      case ResidualLine::Look::Note: base.setForeground(Qt::blue); break;
      case ResidualLine::Look::Header:
      case ResidualLine::Look::RedNote: base.setForeground(Qt::red); break;
      case ResidualLine::Look::Plain: break;
    }
    // Character formats per byte: bold and red runs over the base.
    const std::string& t = line.text;
    // One flag per byte of the line; the part of a run that reaches past the end of the text is
    // ignored.
    std::vector<int> bold(t.size(), 0), red(t.size(), 0);
    for (const StyleRun& r : line.runs)
      for (int i = r.start; i < r.start + r.length && i < static_cast<int>(t.size()); ++i)
        (r.kind == StyleRun::Bold ? bold : red)[static_cast<size_t>(i)] = 1;
    // Inserts the longest stretches with equal flags. In a line of 10 bytes with a bold run at
    // start 2, length 3, the pieces are bytes 0 to 1, 2 to 4 and 5 to 9. An empty line inserts
    // nothing but keeps its block.
    size_t i = 0;
    while (i < t.size()) {
      size_t j = i;
      while (j < t.size() && bold[j] == bold[i] && red[j] == red[i]) ++j;
      QTextCharFormat f = base;
      if (bold[i]) f.setFontWeight(QFont::Bold);
      if (red[i]) f.setForeground(Qt::red);
      c.insertText(QString::fromStdString(t.substr(i, j - i)), f);
      i = j;
    }
  }
  c.endEditBlock();
  display_->moveCursor(QTextCursor::Start);
  display_->verticalScrollBar()->setValue(0);
  QApplication::restoreOverrideCursor();
}

void TResidualForm::Clear() {
  display_->clear();
  listing_ = {};
  popupEqn_ = nullptr;
  status_->clear();
}

int TResidualForm::LineAt(const QPoint& viewportPos) const {
  // cursorForPosition gives the nearest text position even for a point in the blank area, so a
  // point under the text would count as the last line without the check below.
  const QTextCursor c = display_->cursorForPosition(viewportPos);
  const QRect r = display_->cursorRect(c);
  // Below the last line there is no line.
  if (viewportPos.y() > r.bottom() + 1 && c.block() == display_->document()->lastBlock()) return -1;
  return c.blockNumber();
}

// Makes the line's equation the target of the popup menu and sets which items are enabled. Returns
// true only if the press counted as the second of a double press and jumped. A line outside the
// listing drops the target but still records the time.
bool TResidualForm::PressLine(int line, bool rightButton, qint64 nowMs) {
  bool jumped = false;
  if (line < 0 || line >= static_cast<int>(listing_.lines.size())) {
    popupEqn_ = nullptr;
    lastPress_ = nowMs;
    return false;
  }
  popupEqn_ = listing_.lines[static_cast<size_t>(line)].eqn;
  toggleUnits_->setText("Disable Unit Checking");
  const bool has = popupEqn_ != nullptr;
  jump_->setEnabled(has);
  // UnitsOK is 0 after a check that found no problem, so there is nothing to check again until it
  // changes.
  checkUnits_->setEnabled(has && FormatInfo().AutoCheckUnits && popupEqn_->UnitsOK != 0);
  toggleUnits_->setEnabled(has);
  varInfo_->setEnabled(has);
  if (has && !popupEqn_->DoCheckUnits) toggleUnits_->setText("Enable Unit Checking");
  copy_->setEnabled(display_->textCursor().hasSelection());
  // After a press at 1000 ms, a left press at 1150 jumps and one at 1200 does not, as the gap must
  // be under 200. popupEqn_ is already set above, so the jump goes to the line just pressed.
  if (!rightButton && nowMs - lastPress_ < kDoublePressMs) {
    JumpToEquation();
    jumped = true;
  }
  lastPress_ = nowMs;
  return jumped;
}

// Describes the equation under the mouse in the status line, and empties it over lines that have
// no equation, such as those whose eqn is null.
void TResidualForm::HoverLine(int line) {
  if (line < 0 || line >= static_cast<int>(listing_.lines.size()) ||
      listing_.lines[static_cast<size_t>(line)].eqn == nullptr) {
    status_->clear();
    return;
  }
  const ResidualLine& l = listing_.lines[static_cast<size_t>(line)];
  // A line that names no block is treated as belonging to the main block.
  BlockRec* b = l.block != nullptr ? l.block : &MainBlock();
  const QString text = QString::fromStdString(ResidualStatusText(*b, *l.eqn, showUnits_));
  // Mouse moves along one line give the same text again, so it is set only when it differs.
  if (status_->toPlainText() != text) status_->setPlainText(text);
  int lines = 1;
  if (autoSize_) {
    status_->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    const QFontMetrics fm(status_->font());
    // The 4 pixels are the document margin of 2 on either side.
    const int width = std::max(1, status_->viewport()->width() - 4);
    // Estimates the wrapped lines from the unwrapped width: 900 pixels of text in a width of 400
    // give 900 / 400 + 1 = 3. The height is held between 1 and 5 lines.
    lines = std::clamp(fm.horizontalAdvance(text) / width + 1, 1, 5);
  } else {
    status_->setLineWrapMode(QPlainTextEdit::NoWrap);
  }
  status_->setFixedHeight(kStatusLineHeight * lines);
  status_->moveCursor(QTextCursor::Start);
}

void TResidualForm::SetShowStatusUnits(bool on) {
  showUnits_ = on;
  showUnitsAction_->setText(on ? "Hide Units" : "Show Units");
  // The text on show was made with the former setting; the next mouse move over an equation writes
  // it anew.
  status_->clear();
}

void TResidualForm::SetAutoSize(bool on) {
  autoSize_ = on;
  autoSizeAction_->setChecked(on);
  // Switching off shrinks the status line at once, while switching on takes effect with the next
  // HoverLine.
  if (!on) {
    status_->setLineWrapMode(QPlainTextEdit::NoWrap);
    status_->setFixedHeight(kStatusLineHeight);
  }
}

void TResidualForm::JumpToEquation() {
  ChildWindows().ShowChild(kSlotEquations);
  ChildWindows().BringToFront(kSlotEquations);
  // Without a chosen equation the Equations window still comes to the front, but its selection is
  // left alone.
  if (popupEqn_ != nullptr) {
    heldSelStart_ = EditorPlace(popupEqn_->SelBeg - 1);
    heldSelEnd_ = EditorPlace(popupEqn_->SelEnd - 1);
    // EditorPlace may yield a negative place, which is clamped to the start of the text for the
    // selection; the held values stay as they were.
    Editor().Select(std::max(0, heldSelStart_), std::max(0, heldSelEnd_));
  }
}

// Replaces the units field of one equation in the listing and in the display alike, so the two
// stay in step without a rebuild. Nothing happens if the equation is not listed or its line has
// fewer than four tabs.
void TResidualForm::RewriteUnitsField(const EquationRec& e, const std::string& text) {
  const int line = listing_.LineOf(&e);
  if (line < 0) return;
  ResidualLine& l = listing_.lines[static_cast<size_t>(line)];
  // The units field lies between the third and the fourth TAB.
  size_t tabs[4];
  size_t from = 0;
  for (int k = 0; k < 4; ++k) {
    tabs[k] = l.text.find('\t', from);
    if (tabs[k] == std::string::npos) return;
    from = tabs[k] + 1;
  }
  // In a line whose tabs stand at 1, 3, 5 and 9, the field starts at 6 and is 9 - 5 - 1 = 3 long.
  const size_t start = tabs[2] + 1, length = tabs[3] - tabs[2] - 1;
  const int delta = static_cast<int>(text.size()) - static_cast<int>(length);
  l.text.replace(start, length, text);
  // Runs that begin behind the start of the field move by the change in length, so they keep
  // covering the same words.
  for (StyleRun& r : l.runs)
    if (r.start > static_cast<int>(start)) r.start += delta;
  QTextBlock block = display_->document()->findBlockByNumber(line);
  if (!block.isValid()) return;
  QTextCursor c(block);
  c.setPosition(block.position() + static_cast<int>(start));
  // The old length is used here because the display still holds the old field; inserting over this
  // selection replaces it.
  c.setPosition(block.position() + static_cast<int>(start + length), QTextCursor::KeepAnchor);
  QTextCharFormat f;
  f.setForeground(Qt::black);
  c.insertText(QString::fromStdString(text), f);
  QTextCursor collapse = display_->textCursor();
  collapse.clearSelection();
  display_->setTextCursor(collapse);
}

void TResidualForm::CheckUnitsOfEquation() {
  if (popupEqn_ == nullptr) return;
  // An explicit request turns checking on for this equation, even if it was disabled before.
  popupEqn_->DoCheckUnits = true;
  // The check reports through the global ErrorState, so an older error must be gone before it
  // runs.
  ClearError();
  CheckUnits(popupEqn_, 0, 0, false);
  popupEqn_->UnitsOK = static_cast<int16_t>(ErrorState);
  const bool problem = ErrorState != 0;
  // The message is fetched before the ClearError below, while ErrorState still tells which text
  // applies. For kMsgStoredText the wording comes from StoredMessageText instead of the message
  // table.
  std::string message = !problem ? LoadMessage(kMsgNoUnitProblems)
                        : ErrorState == kMsgStoredText ? StoredMessageText : LoadMessage(ErrorState);
  ClearError();
  if (problem) {
    if (Alerts().ShowMessage(message + "  Show Variable Information?", kAlertInformationYesNo, 0) == kModalYes)
      VariableInformation();
  } else {
    Alerts().ShowMessage(message, kAlertInformation, 0);
  }
  // UnitsOK is read anew, since VariableInformation may have set it to -9 in the meantime; like
  // any value other than 0, that shows as " ? ".
  RewriteUnitsField(*popupEqn_, popupEqn_->UnitsOK == 0 ? "OK " : " ? ");
  MarkDocumentChanged();
}

void TResidualForm::ToggleUnitCheckingOfEquation() {
  if (popupEqn_ == nullptr) return;
  ToggleUnitChecking(*popupEqn_);
  // Checking turned on again: the field tells what a check finds now, not
  // what the skipped check left.
  if (popupEqn_->DoCheckUnits && FormatInfo().AutoCheckUnits) {
    RecheckEquationUnits(*popupEqn_);
  }
  // The field is rewritten after switching off as well as on, since its text depends on the
  // equation's present state.
  RewriteUnitsField(*popupEqn_, UnitsFieldText(*popupEqn_));
}

void TResidualForm::VariableInformation() {
  if (popupEqn_ == nullptr) return;
  // The equation's block is found through its listing line; without one the main block is taken.
  const int line = listing_.LineOf(popupEqn_);
  BlockRec* b = line >= 0 && listing_.lines[static_cast<size_t>(line)].block != nullptr
                    ? listing_.lines[static_cast<size_t>(line)].block
                    : &MainBlock();
  std::vector<int> vars;
  ClearError();
  if (!EquationVariableSubset(*b, *popupEqn_, vars)) {
    Alerts().ShowMessage(LoadMessage(kMsgModuleVariableInEquation), kAlertInformation, 0);
    return;
  }
  // Accepted changes may touch units that other equations use too, so the earlier results no
  // longer hold. The value -9 is not 0, so PressLine offers Check Units for these equations again.
  if (OpenVariableSubset(*b, vars) && FormatInfo().AutoCheckUnits) {
    for (auto& blk : Blocks().blocks)
      if (blk)
        for (auto& e : blk->Equations) e->UnitsOK = -9;
  }
  display_->viewport()->update();
}

void TResidualForm::CopySelection() {
  // Qt separates the blocks of a selection with U+2029, which is turned into line ends for other
  // programs. An empty selection leaves the clipboard as it is.
  const QString s = display_->textCursor().selectedText().replace(QChar::ParagraphSeparator, "\r\n");
  if (!s.isEmpty()) Clipboard().SetText(s.toStdString());
}

bool TResidualForm::FindText(const QString& text, bool wholeWord, bool matchCase) {
  QTextDocument::FindFlags flags;
  if (wholeWord) flags |= QTextDocument::FindWholeWords;
  if (matchCase) flags |= QTextDocument::FindCaseSensitively;
  QTextCursor from = display_->textCursor();
  // Starts one character past the beginning of the current selection, so a repeated search moves
  // on: with a match at 10 selected, the next search begins at 11. It does not wrap around at the
  // end; it plays the sound and returns false.
  from.setPosition(from.selectionStart());
  if (display_->textCursor().hasSelection()) from.movePosition(QTextCursor::NextCharacter);
  const QTextCursor found = display_->document()->find(text, from, flags);
  if (found.isNull()) {
    PlayNotFoundSound();
    return false;
  }
  display_->setTextCursor(found);
  display_->setFocus();
  return true;
}

bool TResidualForm::eventFilter(QObject* watched, QEvent* e) {
  if (watched == display_->viewport()) {
    if (e->type() == QEvent::MouseButtonPress) {
      auto* me = static_cast<QMouseEvent*>(e);
      const int line = LineAt(me->position().toPoint());
      const bool right = me->button() == Qt::RightButton;
      // Comes before the popup, because it chooses the equation and enables the menu items that
      // are about to be shown.
      PressLine(line, right, clock_.elapsed());
      if (right && line >= 0) popup_->popup(me->globalPosition().toPoint());
    } else if (e->type() == QEvent::MouseMove) {
      HoverLine(LineAt(static_cast<QMouseEvent*>(e)->position().toPoint()));
    }
  }
  return TGForm::eventFilter(watched, e);
}

void TResidualForm::showEvent(QShowEvent* e) {
  TGForm::showEvent(e);
  // Text that is still there is kept, along with its scroll position; only an empty window is
  // built.
  if (IsEmpty()) {
    ApplyTextMetrics();
    SetupDisplay();
  }
}

void TResidualForm::hideEvent(QHideEvent* e) {
  TGForm::hideEvent(e);
  // Closed (not minimised): emptied, rebuilt from the top when shown again.
  if (!ShownByProgram()) Clear();
}

void TResidualForm::closeEvent(QCloseEvent* e) {
  // The close is refused and the window hidden, so the form lives on and g_form stays valid for
  // printing, searching and showing it again.
  e->ignore();
  Clear();
  HideFromMainWindow();
}

void TResidualForm::Print(LinePrinter& lp) { PrintResidualsListing(lp); }

// Prints a listing built for the purpose, so the window's own text, scroll position and popupEqn_
// are not disturbed.
void PrintResidualsListing(LinePrinter& lp) {
  PrepareResidualsListing();
  const ResidualsListing l = BuildResidualsListing(true);
  // Field starts in character widths from the left margin. With a margin of 100 and a width of 10,
  // the third field begins at 100 + 20 * 10 = 300. Fields past the sixth would share its column.
  static constexpr int kColumns[] = {0, 7, 20, 33, 39, 48};
  for (const ResidualLine& line : l.lines) {
    if (lp.Stopped()) break;
    lp.AdvancePrintLines(1);
    const std::string& t = line.text;
    size_t start = 0;
    for (int field = 0; start <= t.size(); ++field) {
      size_t end = t.find('\t', start);
      if (end == std::string::npos) end = t.size();
      int x = lp.LeftMargin() + kColumns[std::min(field, 5)] * lp.CharWidth();
      // Draw the field piecewise: bold runs in the bold font.
      size_t i = start;
      while (i < end) {
        bool bold = false;
        // The piece ends at the end of the field or at the nearest bold boundary beyond i,
        // whichever comes first. For a field from 0 to 10 with bold from 4 to 7, the pieces are 0
        // to 4, 4 to 7 and 7 to 10. Since j is greater than i each time, the loop moves on.
        size_t j = end;
        for (const StyleRun& r : line.runs) {
          if (r.kind != StyleRun::Bold) continue;
          const size_t rs = static_cast<size_t>(r.start), re = rs + static_cast<size_t>(r.length);
          if (i >= rs && i < re) {
            bold = true;
            j = std::min(j, re);
          } else if (rs > i) {
            j = std::min(j, rs);
          }
        }
        const std::string piece = t.substr(i, j - i);
        const int font = bold ? kPrintFontBold : kPrintFontNormal;
        lp.DrawText(font, x, lp.Y(), piece);
        // Advances by the width in the font just used, as bold and normal text differ in width.
        x += lp.TextWidth(font, piece);
        i = j;
      }
      if (end >= t.size()) break;
      start = end + 1;
    }
  }
}

bool TResidualForm::PrintToPdf(const QString& path) {
  // Declared before the printer that draws on it, so it is destroyed after it.
  QtPdfSurface pdf(path);
  LinePrinter lp(pdf);
  if (!lp.BeginPrintJob(PrintJobTitle(), 1)) return false;
  Print(lp);
  lp.EndPrintJob();
  return true;
}

namespace {
class ResidualsPrinting : public PrintableWindow {
 public:
  bool Exists() const override { return g_form != nullptr; }
  bool Visible() const override { return g_form != nullptr && g_form->ShownByProgram(); }
  // Judged by the main block rather than by the window's text, because printing builds a fresh
  // listing.
  bool HasContent() const override { return MainBlock().CanShowResiduals || MainBlock().NEqns() > 0; }
  void Print(LinePrinter& lp, int, const PrintContext&) override {
    if (g_form != nullptr) g_form->Print(lp);
  }
};
ResidualsPrinting g_printing;

class ResidualsSearch : public TextSearchTarget {
 public:
  // Nothing to do here: FindText steps past the start of the selection itself.
  void StepPastSelectionStart() override {}
  void CaretToTop() override {
    if (g_form) g_form->Display()->moveCursor(QTextCursor::Start);
  }
  void Find(const std::string& text, SearchOptions o, bool) override {
    if (g_form) g_form->FindText(QString::fromStdString(text), o.WholeWord, o.MatchCase);
  }
};
ResidualsSearch g_search;
}  // namespace

TResidualForm* AttachResidualsWindow(ZorMainWindow* main) {
  // A later call returns the same form and registers nothing twice. If the first call had no main
  // window, a later one does not add the form to it.
  if (g_form == nullptr) {
    g_form = new TResidualForm;
    g_form->Tag = kSlotResiduals;
    RegisterPrintableWindow(kPrintResiduals, &g_printing);
    InstallSearchTarget(kSearchResiduals, &g_search);
    if (main != nullptr) {
      // AddChild gets the slot less one, while Tag holds the slot number itself.
      QMdiSubWindow* sub = main->AddChild(g_form, kSlotResiduals - 1);
      sub->setGeometry(10, 25, 630, 400);
    }
  }
  return g_form;
}

TResidualForm* ResidualsForm() { return g_form; }

void RegisterResultWindowCommands(CommandRegistry& registry) {
  // Each command keeps its own copy, since this local is gone by the time the command runs.
  auto show = [](int slot) {
    ChildWindows().ShowChild(slot);
    ChildWindows().BringToFront(slot);
  };
  // The main window's F11 command of that id (the Computational Flow window,
  // the Residuals window with Ctrl held) stays when it is there already.
  if (registry.Find("ShowResiduals") == nullptr)
    registry.Add({"ShowResiduals", "&Residuals", "", [] { return ChildWindows().Exists(kSlotResiduals); },
                  [show] { show(kSlotResiduals); }});
  registry.Add({"ShowCompFlow", "&Computational Flow", "", [] { return ChildWindows().Exists(kSlotCompFlow); },
                [show] { show(kSlotCompFlow); }});
}

}  // namespace zor
