/*
 * Draws a page of styled text and turns clicks on its rows into jumps, dialogs and menus. Open
 * stores the mode and block and calls Rebuild, which takes a new page from BuildDebugPage and has
 * the canvas measure and place its texts. The canvas passes mouse presses back to PressAt, which
 * looks up the row's target, and popup_ carries that target to the menu handlers. A changed
 * solution refreshes the Check Units page through the event loop, while a change of document
 * releases the window. InstallDebugWindow registers the host through which the window is opened.
 */
#include "windows/solution/ui/debug_form.h"

#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QUrl>
#include <QVBoxLayout>
#include <map>

#include "app/child_windows.h"
#include "core/document_resets.h"
#include "core/fp_status.h"
#include "core/host.h"
#include "core/model.h"
#include "core/model_events.h"
#include "core/options.h"
#include "app/help_files.h"
#include "core/ui/alert_window.h"
#include "core/ui/links.h"
#include "core/ui/model_signals.h"
#include "solver/solver_state.h"
#include "units/dialogs/routine_var_units.h"
#include "units/ui/func_proc_units_dlg.h"
#include "windows/equations/ui/formatted_form.h"

namespace zor {

namespace {

// The window in use, or null. It can be reset while the old widget still awaits deletion, so that
// the next opening creates a new one.
TDebugForm* g_form = nullptr;
constexpr int kClickDelayMs = 100;

// Numbers without a case of their own, 1 among them, give Arial.
QString FaceOf(int fontNo) {
  switch (fontNo) {
    case 2: return "Times New Roman";
    case 3: return "Courier New";
    case 4: return "MS Sans Serif";
    case 5: return "Century SchoolBook";
    case 6: return "Bookman Old Style";
    case 7: return "System";
    default: return "Arial";
  }
}

// Size 2 and numbers not listed give 10 points.
int PointsOf(int sizeNo) {
  switch (sizeNo) {
    case 1: return 8;
    case 3: return 12;
    case 4: return 14;
    case 5: return 16;
    case 6: return 18;
    default: return 10;
  }
}

// Looks that differ only in font, such as bold and plain underline, fall to black.
QColor ColourOf(int look) {
  switch (look) {
    case kLookRedUnderline: return QColor(255, 0, 0);
    case kLookBlue:
    case kLookBlueItalic: return QColor(0, 0, 255);
    case kLookGreen: return QColor(0, 128, 0);
    case kLookGray: return QColor(128, 128, 128);
    default: return QColor(0, 0, 0);
  }
}

}  // namespace

// ---- The canvas ----

DebugCanvas::DebugCanvas(TDebugForm* form) : QWidget(form), form_(form) {
  setObjectName("DebugCanvas");
  setAutoFillBackground(true);
  QPalette pal = palette();
  pal.setColor(QPalette::Window, Qt::white);
  setPalette(pal);
}

// Layout measures and paintEvent draws with the font from here, so the stored widths fit the drawn
// text.
QFont DebugCanvas::FontOf(int look) const {
  QFont f = font_;
  f.setUnderline(look == kLookRedUnderline || look == kLookUnderline);
  f.setBold(look == kLookBold);
  f.setItalic(look == kLookBlueItalic);
  return f;
}

// Turns the lines and columns of the page into pixel positions. placed_ keeps pointers to the
// texts of the page, so this must run again whenever page_ is replaced.
void DebugCanvas::Layout() {
  font_ = QFont(FaceOf(FormatInfo().SFontNo), PointsOf(FormatInfo().SFontSizeNo));
  const QFontMetrics fm(font_);
  // At least 1, so that rows and columns keep a size even if the metrics report zero.
  cw_ = std::max(1, fm.averageCharWidth());
  lh_ = std::max(1, fm.height());
  placed_.clear();
  link_ = QRect();
  std::map<int, int> pen;  // line -> pen position after its last text
  int width = 50;
  for (const DebugText& t : form_->Page().texts) {
    // A positive column is an absolute place, and any other value continues after the last text on
    // the line. With a column width of 7, a text at column 10 that is 40 wide runs from 70 to 110,
    // and a following one with column 0 starts at 110. A line not yet used starts at 0.
    const int x = t.column > 0 ? t.column * cw_ : pen[t.line];
    const int w = QFontMetrics(FontOf(t.look)).horizontalAdvance(QString::fromStdString(t.text));
    placed_.push_back({x, t.line * lh_, w, &t});
    pen[t.line] = x + w;
    width = std::max(width, x + w + 5);
    // One rectangle is kept, so the last link text on a page counts. Without a link it stays empty
    // and contains no point.
    if (t.link) link_ = QRect(x, t.line * lh_, w, lh_);
  }
  // The scroll area takes its range from this size. One line more than the page has is left free:
  // 20 lines of 15 pixels give 315.
  setFixedSize(width + 10, (form_->Page().lines + 1) * lh_);
  update();
}

void DebugCanvas::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.fillRect(rect(), Qt::white);
  p.setPen(Qt::black);
  for (int line : form_->Page().rules) {
    const int y = (line + 1) * lh_ - 3;
    p.drawLine(5, y, 500, y);
  }
  for (const Placed& pl : placed_) {
    p.setFont(FontOf(pl.text->look));
    p.setPen(ColourOf(pl.text->look));
    p.drawText(QRect(pl.x, pl.y, pl.width + 2, lh_), Qt::AlignLeft | Qt::AlignVCenter,
               QString::fromStdString(pl.text->text));
  }
}

// The left and right buttons act alike; the kind of target decides whether a menu opens.
void DebugCanvas::mousePressEvent(QMouseEvent* e) {
  if (e->button() == Qt::LeftButton || e->button() == Qt::RightButton) form_->PressAt(e->position().toPoint());
}

// ---- The window ----

QRect& TDebugForm::Placement() {
  // Shared by successive windows, so a new one opens where the last was closed. closeEvent writes
  // it and ShowDebugWindow reads it.
  static QRect r(30, 60, 670, 450);
  return r;
}

TDebugForm::TDebugForm(QWidget* parent) : TGForm(parent) {
  setObjectName("DebugForm");
  Tag = kSlotDebug;
  scroll_ = new QScrollArea(this);
  scroll_->setObjectName("DebugScroller");
  scroll_->setBackgroundRole(QPalette::Base);
  canvas_ = new DebugCanvas(this);
  scroll_->setWidget(canvas_);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(scroll_);
  resize(Placement().size());
  // Its pages (Check Units, missing equations, traceback) are of the
  // document: a switch frees the window, as a change of the equations does.
  auto* switched = new ModelSignals(DocumentEvents(), this);
  connect(switched, &ModelSignals::changed, this, [this] {
    // A window that g_form no longer names has already been given up and must not release its
    // successor.
    if (g_form != this) return;
    if (ChildWindows().Exists(kSlotDebug)) {
      ChildWindows().ReleaseChild(kSlotDebug);
    } else {
      hide();
      // Deletion waits for the event loop, because this code runs inside a signal of the form's
      // own child.
      deleteLater();
    }
    g_form = nullptr;
  });
  // A compile, a solve or a change of the unit system changes the Check
  // Units verdicts: the page follows once the engine's work has returned
  // to the event loop, or when the window is shown again.
  auto* notices = new ModelSignals(SolutionEvents(), this);
  connect(notices, &ModelSignals::changed, this, [this] {
    // One refresh is queued at a time, so ten notices in a row cause a single rebuild.
    if (refreshPending_ || page_.mode != kDebugModeCheckUnits) return;
    refreshPending_ = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
          refreshPending_ = false;
          // Open may have changed the mode between queuing and running, so it is tested again.
          if (page_.mode != kDebugModeCheckUnits) return;
          if (isVisible()) {
            Rebuild();
          } else {
            stale_ = true;
          }
        },
        Qt::QueuedConnection);
  });
}

void TDebugForm::showEvent(QShowEvent* e) {
  TGForm::showEvent(e);
  if (stale_ && page_.mode == kDebugModeCheckUnits) Rebuild();
  stale_ = false;
}

TDebugForm::~TDebugForm() {
  if (g_form == this) g_form = nullptr;
}

// Rebuild reads the mode from page_ and the block from block_, so both are set first. Scrolling to
// the start happens only here; a Rebuild after a command does not reset the scroll bars.
void TDebugForm::Open(DebugWindowMode mode, BlockRec* block) {
  stale_ = false;
  page_.mode = mode;
  block_ = block;
  Rebuild();
  scroll_->horizontalScrollBar()->setValue(0);
  scroll_->verticalScrollBar()->setValue(0);
}

void TDebugForm::Rebuild() {
  // Copied out because page_, which holds the mode, is overwritten below.
  const DebugWindowMode mode = page_.mode;
  // The block may have gone with a new compilation.
  bool known = block_ == nullptr;
  // block_ is only compared with the present blocks, not dereferenced, since it may point to one
  // that is gone. In that case the page is built without a block.
  for (const auto& b : Blocks().blocks) known = known || b.get() == block_;
  if (!known) block_ = nullptr;
  QApplication::setOverrideCursor(Qt::WaitCursor);
  page_ = BuildDebugPage(mode, block_, memory_);
  QApplication::restoreOverrideCursor();
  setWindowTitle(QString::fromStdString(page_.caption));
  // Must follow the new page at once: until then placed_ still points to texts of the old one.
  canvas_->Layout();
}

// Inside the main window the active subwindow decides; a free-standing form asks for the
// application's active window.
bool TDebugForm::InFront() const {
  if (const QMdiSubWindow* f = Frame(); f != nullptr && MainWindow() != nullptr)
    return MainWindow()->Area()->activeSubWindow() == f;
  return QApplication::activeWindow() == window();
}

bool TDebugForm::event(QEvent* e) {
  // Starts the clock that PressAt uses to tell the activating click from a later one.
  if (e->type() == QEvent::WindowActivate) activated_.start();
  return TGForm::event(e);
}

void TDebugForm::closeEvent(QCloseEvent* e) {
  e->ignore();
  const QWidget* outer = Frame() != nullptr ? static_cast<const QWidget*>(Frame()) : this;
  // The geometry of the outer frame is saved, because that is what ShowDebugWindow sets on the
  // next new window.
  Placement() = outer->geometry();
  HideFromMainWindow();
}

void TDebugForm::keyPressEvent(QKeyEvent* e) {
  QScrollBar* v = scroll_->verticalScrollBar();
  switch (e->key()) {
    case Qt::Key_Home:
      v->setValue(0);
      scroll_->horizontalScrollBar()->setValue(0);
      return;
    case Qt::Key_End: v->setValue(v->maximum()); return;
    // A page step is one line less than the visible height, so a line stays in view: 300 pixels
    // with 15 per line move by 285. The scroll bar limits the value to its range.
    case Qt::Key_PageUp: v->setValue(v->value() - (scroll_->viewport()->height() - canvas_->LineHeight())); return;
    case Qt::Key_PageDown: v->setValue(v->value() + (scroll_->viewport()->height() - canvas_->LineHeight())); return;
    case Qt::Key_Up: v->triggerAction(QAbstractSlider::SliderSingleStepSub); return;
    case Qt::Key_Down: v->triggerAction(QAbstractSlider::SliderSingleStepAdd); return;
    case Qt::Key_Left: scroll_->horizontalScrollBar()->triggerAction(QAbstractSlider::SliderSingleStepSub); return;
    case Qt::Key_Right: scroll_->horizontalScrollBar()->triggerAction(QAbstractSlider::SliderSingleStepAdd); return;
    default: TGForm::keyPressEvent(e);
  }
}

// Returns true when the press was used. Past the link, a press must meet every condition below
// before a row reacts.
bool TDebugForm::PressAt(QPoint pt) {
  // The link is a command the user aims at: it acts also on the click that
  // brings the window forward. The rows (which jump or open a dialog) wait
  // until the window is in front, so that a click meant only to bring it
  // forward does not act on them.
  if (page_.mode == kDebugModeMissing && canvas_->LinkRect().contains(pt)) {
    JumpToCompFlowClick();
    return true;
  }
  if (!InFront()) return false;
  // The click that activates the window can arrive after the activation, when InFront is already
  // true; presses in the first kClickDelayMs are therefore dropped.
  if (activated_.isValid() && activated_.elapsed() < kClickDelayMs) return false;
  // Only the first clickColumns columns react: 80 columns of 7 pixels reach to x = 560.
  if (pt.x() > page_.clickColumns * canvas_->ColumnWidth() || pt.y() < 0) return false;
  // Whole-number division gives the row: y = 47 with lines of 15 is row 3.
  const DebugTarget* t = page_.TargetAt(pt.y() / canvas_->LineHeight());
  if (t == nullptr) return false;
  switch (t->kind) {
    case DebugTarget::JumpToLine:
      JumpToDebugLine(t->editorLine, t->name);
      return true;
    case DebugTarget::ConstrainedVariable: {
      // t points into page_, so a copy is passed that does not depend on the page staying as it
      // is.
      const DebugTarget copy = *t;
      OpenConstrainedVariable(copy);
      Rebuild();
      return true;
    }
    case DebugTarget::EquationMenu:
      // The menu opens without waiting and its handlers run later, so the target is copied to a
      // member they can read.
      popup_ = *t;
      PopMenu(popup_, canvas_->mapToGlobal(pt));
      return true;
    default: return false;
  }
}

// Builds a new menu for each press, with the page's mode choosing the entries. popup returns at
// once, so the menu is allocated and deletes itself when closed.
void TDebugForm::PopMenu(const DebugTarget& t, QPoint globalPos) {
  auto* menu = new QMenu(this);
  menu->setAttribute(Qt::WA_DeleteOnClose);
  menu_ = menu;
  if (page_.mode == kDebugModeConstrained) {
    menu->setObjectName("ConstrainedPopup");
    connect(menu->addAction("Jump to Equations Window"), &QAction::triggered, this, &TDebugForm::JumpToEquationClick);
    connect(menu->addAction("Set Variable Units"), &QAction::triggered, this, &TDebugForm::SetVariableUnitsClick);
    connect(menu->addAction("Jump to Computational Flow Window"), &QAction::triggered, this,
            &TDebugForm::JumpToCompFlowClick);
    menu->addSeparator();
    menu->addAction("Cancel");
  } else {
    menu->setObjectName("UnitCheckPopUp");
    // The Formatted Equations window, showing this equation alone under
    // the Debug window.
    QAction* formatted = menu->addAction("Show Formatted Eqn");
    formatted->setEnabled(ChildWindows().Exists(kSlotFormatted));
    connect(formatted, &QAction::triggered, this, [this] {
      const QWidget* outer = Frame() != nullptr ? static_cast<const QWidget*>(Frame()) : this;
      if (TFormattedForm* f = FormattedForm(); f != nullptr && popup_.eqn != nullptr)
        f->ShowSingleEquation(*popup_.eqn, popup_.routine, popup_.block != nullptr ? popup_.block->Tag : 0,
                              outer->geometry());
      ChildWindows().ShowChild(kSlotFormatted);
      ChildWindows().BringToFront(kSlotFormatted);
    });
    connect(menu->addAction("Jump to Equations Window"), &QAction::triggered, this, &TDebugForm::JumpToEquationClick);
    connect(menu->addAction("Set Variable Units"), &QAction::triggered, this, &TDebugForm::SetVariableUnitsClick);
    QAction* disable = menu->addAction("Disable Unit Checking");
    // Offered only while checking is still on for this equation.
    disable->setEnabled(t.eqn != nullptr && t.eqn->DoCheckUnits);
    connect(disable, &QAction::triggered, this, &TDebugForm::DisableUnitCheckingClick);
    menu->addSeparator();
    connect(menu->addAction("Help"), &QAction::triggered, this, [] {
      const std::string page = HelpPageToShow(kDebugPopupHelpTopic);
      if (!page.empty()) OpenLink(QUrl::fromLocalFile(QString::fromStdString(page)).toString());
    });
  }
  menu->popup(globalPos);
}

void TDebugForm::JumpToEquationClick() {
  if (popup_.eqn != nullptr) JumpToEquation(*popup_.eqn);
}

void TDebugForm::SetVariableUnitsClick() {
  if (popup_.eqn == nullptr) return;
  // An equation with a positive routine number takes its variables from that routine's own model,
  // and the arrays are rebuilt afterwards. Otherwise the block supplies them; with neither, the
  // page is only rebuilt.
  if (popup_.routine > 0) {
    RoutineUnitsModel m(popup_.routine);
    m.AddVariablesOfEquation(*popup_.eqn);
    EnterRoutineUnits(m, QString::fromStdString(popup_.eqn->PEqn), this);
    RebuildArraysAfterUnits();
  } else if (popup_.block != nullptr) {
    SetEquationVariableUnits(*popup_.block, *popup_.eqn);
  }
  Rebuild();
}

void TDebugForm::DisableUnitCheckingClick() {
  if (popup_.eqn == nullptr) return;
  DisableUnitChecking(*popup_.eqn);
  // Emptied before the rebuild, so the target of the old page cannot be used again.
  popup_ = {};
  Rebuild();
}

void TDebugForm::JumpToCompFlowClick() {
  ChildWindows().ShowChild(kSlotCompFlow);
  ChildWindows().BringToFront(kSlotCompFlow);
}

// ---- Opening ----

namespace {

// Opens the window on request, inside the main window if there is one and free-standing otherwise.
class QtDebugWindows : public DebugWindowHost {
 public:
  ZorMainWindow* main = nullptr;
  void ShowDebugWindow(DebugWindowMode mode, BlockRec* block) override {
    FloatingPointStatusScope screen;
    // A window released from the table is on its way out: a new one is made.
    if (main != nullptr && g_form != nullptr && !ChildWindows().Exists(kSlotDebug)) g_form = nullptr;
    if (g_form == nullptr) {
      g_form = new TDebugForm;
      if (main != nullptr) {
        QMdiSubWindow* sub = main->AddChild(g_form, kSlotDebug - 1);
        sub->setGeometry(TDebugForm::Placement());
      } else {
        g_form->setGeometry(TDebugForm::Placement());
      }
    }
    // The page is built before the window is shown. Open also clears stale_, so showEvent does not
    // build it a second time.
    g_form->Open(mode, block);
    if (main != nullptr) {
      ChildWindows().ShowChild(kSlotDebug);
      ChildWindows().BringToFront(kSlotDebug);
    } else {
      g_form->show();
      g_form->raise();
      g_form->activateWindow();
    }
  }
};

}  // namespace

TDebugForm* DebugForm() { return g_form; }

void InstallDebugWindow(ZorMainWindow* main) {
  // Static, because the installed pointer must stay valid after this function returns. A second
  // call only exchanges the main window.
  static QtDebugWindows windows;
  windows.main = main;
  InstallDebugWindowHost(&windows);
  // The traceback hooks exist only on the Qt alert host; with another host they are left out. The
  // depth is read from TracebackList at each call, not fixed here.
  if (auto* alerts = dynamic_cast<QtAlertHost*>(&Alerts())) {
    alerts->TracebackDepth = [] { return static_cast<int>(TracebackList.size()); };
    alerts->ShowTraceback = [] { DebugWindows().ShowDebugWindow(kDebugModeTraceback, nullptr); };
  }
}

}  // namespace zor
