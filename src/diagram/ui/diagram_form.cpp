/*
 * Keeps one main Diagram form and a child form for each hot-area window number, and paints them
 * all from the shared model that TheDiagram() answers. AttachDiagramWindow comes first: until it
 * has made the main form, the mode queries answer false and the main window cannot be shown. Child
 * forms are made on first request and then found again by number. Changes to the model reach the
 * screen through RedrawDiagramWindows, whose repaints also bring the status bar, buttons,
 * animation bar and scroll extent into step with the model.
 */
#include "diagram/ui/diagram_form.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QImage>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPainter>
#include <QStatusBar>
#include <map>

#include "core/document_resets.h"
#include "core/errors.h"
#include "core/message_ids.h"
#include "core/textutil.h"
#include "core/prefs.h"
#include "core/ui/plain_text.h"
#include "core/ui/model_signals.h"
#include "core/window_slots.h"
#include "diagram/diagram_model.h"
#include "diagram/draw/diagram_draw.h"
#include "diagram/modes.h"
#include "diagram/mouse_edit.h"
#include "diagram/movies.h"
#include "diagram/ui/diagram_animation_bar.h"
#include "diagram/ui/diagram_output.h"
#include "diagram/ui/diagram_paint.h"
#include "diagram/ui/diagram_plot_pictures.h"
#include "diagram/ui/diagram_buttons.h"
#include "diagram/ui/diagram_edit.h"
#include "diagram/ui/diagram_run.h"
#include "diagram/ui/diagram_scroll.h"
#include "diagram/ui/web_form_screen.h"
#include "plots/ui/qpainter_plot_canvas.h"

namespace zor {
namespace {

// The Diagram windows live as long as the main window that holds them; the
// child windows are made when first shown.
TDiagramForm* g_main = nullptr;
ZorMainWindow* g_frame = nullptr;
// Keyed by the model's DiagramWindowNo, not by position in HotAreaWindows.
std::map<int, THotAreaForm*> g_children;



}  // namespace

TDiagramForm::TDiagramForm(int windowNo, QWidget* parent) : TGForm(parent), windowNo_(windowNo) {
  Tag = kSlotDiagram;
  HelpContext = SlotHelpContext(kSlotDiagram);  // child windows too
  setWindowTitle(windowNo == 0 ? "Diagram Window" : QString::fromStdString(LoadMessage(kMsgInputParameters)));
  setAutoFillBackground(true);
  QPalette p = palette();
  p.setColor(QPalette::Window, Qt::white);
  setPalette(p);
  resize(600, 350);
  scrollBars_ = new DiagramScrollBars(this);
  status_ = new QStatusBar(this);
  status_->setObjectName("DiagramStatusBar");
  status_->setSizeGripEnabled(false);
  status_->setProperty(kFixedOnWindow, true);
  // The first two panels are fixed at 110 and 70 pixels; the third has minimum width 0 and stretch
  // 1, so it takes what is left and can shrink with a narrow window.
  const int widths[3] = {110, 70, 500};
  for (int k = 0; k < 3; ++k) {
    panels_[k] = new TextLabel(status_);
    panels_[k]->setMinimumWidth(k < 2 ? widths[k] : 0);
    if (k < 2) panels_[k]->setFixedWidth(widths[k]);
    status_->addWidget(panels_[k], k == 2 ? 1 : 0);
  }
  status_->hide();
  scrollBars_->SetBottomBar(status_);
  InstallDiagramEditing(this);
  // Run mode: the in-place edit box, the item controls, Tab.
  AttachRunView(this);
}

void TDiagramForm::SetStatusText(int panel, const std::string& text) {
  if (panel >= 0 && panel < 3) panels_[panel]->setText(QString::fromStdString(text));
}

void TDiagramForm::SyncStatusBar() {
  SetStatusText(1, windowNo_ == 0 ? " Main" : " Child " + std::to_string(windowNo_));
  const bool edit = DiagramWindowInEditMode(windowNo_);
  // Hidden while editing, or shown while running, is the mismatch that needs work; otherwise
  // return, so a plain repaint does no relayout. isHidden() is asked because isVisible() is also
  // false when merely the parent window is hidden.
  if (status_->isHidden() != edit) return;
  if (!edit)
    for (QLabel* l : panels_) l->clear();
  status_->setVisible(edit);
  scrollBars_->Relayout();
}

namespace {
bool g_fitPending = false;  // FitDiagramToScreenOnce asked, no drawing fitted yet
}  // namespace

// Sets the request and nothing more: the fit happens in a later paint of the main window that
// finds it maximized and active, and the request stays pending until ZoomWindow reports success.
void FitDiagramToScreenOnce() { g_fitPending = true; }

void TDiagramForm::paintEvent(QPaintEvent*) {
  DiagramModel& m = TheDiagram();
  SyncStatusBar();  // the status bar follows the mode
  if (g_fitPending && windowNo_ == 0 && Frame() != nullptr && Frame()->isMaximized() &&
      Frame()->mdiArea() != nullptr && Frame()->mdiArea()->activeSubWindow() == Frame()) {
    const QSize client = scrollBars_->Client();
    // A window without a drawing waits for one.
    if (ZoomWindow(m, windowNo_, -1, client.width(), client.height(), false)) g_fitPending = false;
  }
  SyncDiagramButtons(this);  // the push buttons follow the model and the mode
  // The drawing goes to a back buffer first, so a repaint never flickers.
  QImage buffer(size(), QImage::Format_RGB32);
  buffer.fill(Qt::white);
  CanvasRect extent;
  {
    QPainter bp(&buffer);
    bp.setRenderHint(QPainter::Antialiasing, false);
    // Moves drawing coordinates to window coordinates: with an offset of 100, a shape at x = 120
    // is painted at x = 20.
    bp.translate(-ScrollOffset());
    DiagramPaintOptions o;
    o.editMode = DiagramWindowInEditMode(windowNo_);
    // Asks for the keys held at this moment, since a paint may come long after the last key event.
    // Hot-area frames need Ctrl and Shift together.
    const Qt::KeyboardModifiers keys = QGuiApplication::queryKeyboardModifiers();
    o.hotAreaFrames = (keys & Qt::ControlModifier) && (keys & Qt::ShiftModifier);
    o.grid = true;
    o.controls = false;  // the controls are widgets of their own
    o.client = scrollBars_->Client();
    extent = PaintDiagram(bp, m, windowNo_, o);
  }
  // Left beyond right means an empty extent. It becomes zero so that the maxima below start from
  // 0.
  if (extent.left > extent.right) extent = {0, 0, 0, 0};
  // The main window's animation bar, where the document places it.
  if (windowNo_ == 0) {
    DiagramAnimationBar* bar = MainAnimationBar(!m.Settings.AnimationBarHidden);
    // Visible equal to Hidden means the widget disagrees with the setting, so setVisible is called
    // just when there is something to change.
    if (bar != nullptr && bar->isVisible() == m.Settings.AnimationBarHidden) bar->setVisible(!m.Settings.AnimationBarHidden);
    if (bar != nullptr && bar->isVisible()) {
      // The bar's geometry is in scrolled window coordinates; adding the offset gives drawing
      // coordinates. QRect::right() is the last pixel inside, hence the + 1: a bar at x = 10, 200
      // wide, has right() 209 and reaches to 210.
      const QRect r = bar->geometry().translated(ScrollOffset());
      extent.right = std::max(extent.right, r.right() + 1);
      extent.bottom = std::max(extent.bottom, r.bottom() + 1);
    }
  }
  // Buttons, check boxes, radio groups and item controls reach as far too.
  WidenByControls(this, ScrollOffset(), extent);
  QPainter p(this);
  p.drawImage(0, 0, buffer);
  const CanvasRect& old = scrollBars_->Extent();
  // Setting the extent on change alone keeps an ordinary repaint from touching the scroll bars.
  if (extent.right != old.right || extent.bottom != old.bottom) scrollBars_->SetExtent(extent);
}

QPoint TDiagramForm::ScrollOffset() const { return scrollBars_ ? scrollBars_->Offset() : QPoint(); }

void TDiagramForm::SetScrollOffset(QPoint p) {
  if (scrollBars_) scrollBars_->SetOffset(p);
}

CanvasRect TDiagramForm::DrawnExtent() const { return scrollBars_ ? scrollBars_->Extent() : CanvasRect{}; }

// Closing only hides: the event is refused, so the form survives and the pointers kept here stay
// valid for the next showing.
void TDiagramForm::closeEvent(QCloseEvent* e) {
  e->ignore();
  HideFromMainWindow();
  // The front passes on: a child window gives it to the main Diagram window.
  if (windowNo_ != 0 && g_main != nullptr && g_main->ShownByProgram()) {
    if (QMdiSubWindow* f = g_main->Frame()) f->raise();
  }
}

void TDiagramForm::showEvent(QShowEvent* e) {
  TGForm::showEvent(e);
  if (windowNo_ == 0) TheDiagram().MainVisible = true;
}

void TDiagramForm::hideEvent(QHideEvent* e) {
  TGForm::hideEvent(e);
  if (windowNo_ == 0) TheDiagram().MainVisible = false;
}

// This size holds unless HotAreaForm finds a stored width and height that are both above 0.
THotAreaForm::THotAreaForm(int windowNo, QWidget* parent) : TDiagramForm(windowNo, parent) {
  SetInitialSize(QSize(500, 250));
}

TDiagramForm* AttachDiagramWindow(ZorMainWindow* main) {
  if (g_main == nullptr) {
    g_main = new TDiagramForm(0);
    g_frame = main;
    InstallDiagramPrinting();
    InstallQtWebFormScreen();
    RegisterDiagramModeCommand();
    InstallDiagramPlotPictureRenewal(g_main);
    // A document switch redraws every Diagram window and its controls, in
    // front or not: none keeps the emptied document's values.
    auto* switched = new ModelSignals(DocumentEvents(), g_main);
    QObject::connect(switched, &ModelSignals::changed, g_main, [] { RedrawDiagramWindows(); });
    // A new document's hot areas get windows of their own.
    static bool resetAdded = false;  // the reset step is added once per process
    // The main form can be destroyed and attached again, but a registered reset step remains, so a
    // second registration would run it twice.
    if (!resetAdded) {
      resetAdded = true;
      RegisterDocumentReset([] { DisposeHotAreaForms(); });
    }
    if (main != nullptr) {
      QMdiSubWindow* sub = main->AddChild(g_main, kSlotDiagram - 1);
      sub->adjustSize();
      QObject::connect(g_main, &QObject::destroyed, [] {
        g_main = nullptr;
        g_frame = nullptr;
        g_children.clear();
      });
    }
  }
  return g_main;
}

TDiagramForm* MainDiagramForm() { return g_main; }

// The main form comes first, then the children by ascending window number; hidden ones are
// included.
std::vector<TDiagramForm*> OpenDiagramForms() {
  std::vector<TDiagramForm*> forms;
  if (g_main != nullptr) forms.push_back(g_main);
  for (auto& [n, f] : g_children) forms.push_back(f);
  return forms;
}

// Answers null for a number the model does not list. Caption, size and position are applied when
// the form is made; later calls return the existing form without reading them again.
THotAreaForm* HotAreaForm(int windowNo) {
  const DiagramModel& m = TheDiagram();
  const HotAreaWindow* win = nullptr;
  for (const HotAreaWindow& w : m.HotAreaWindows)
    if (w.DiagramWindowNo == windowNo) win = &w;
  if (win == nullptr) return nullptr;
  auto it = g_children.find(windowNo);
  if (it != g_children.end()) return it->second;
  auto* form = new THotAreaForm(windowNo);
  if (!win->Caption.empty()) form->setWindowTitle(QString::fromStdString(win->Caption));
  g_children[windowNo] = form;
  QObject::connect(form, &QObject::destroyed, [windowNo] { g_children.erase(windowNo); });
  if (g_frame != nullptr) {
    QMdiSubWindow* sub = g_frame->AddChild(form);
    if (win->Width > 0 && win->Height > 0) form->SetInitialSize(QSize(win->Width, win->Height));
    sub->adjustSize();
    // A stored position of 0, 0 leaves the placement to the MDI area.
    if (win->Left > 0 || win->Top > 0) sub->move(win->Left, win->Top);
  }
  // Looking a form up must not put it on screen; ShowDiagramWindow does that.
  form->HideFromMainWindow();
  return form;
}

// Names are compared without regard to case. Form is an index into HotAreaWindows, whose entry
// supplies the window number; a negative one is skipped. With no match that can be shown, the main
// window comes up instead.
TDiagramForm* ShowDiagramNamed(const std::string& caption) {
  const DiagramModel& m = TheDiagram();
  for (const HotAreaRec& h : m.HotAreaList) {
    if (UpperCase(h.Name) != UpperCase(caption) || h.Form < 0) continue;
    if (TDiagramForm* f = ShowDiagramWindow(m.HotAreaWindows[static_cast<size_t>(h.Form)].DiagramWindowNo))
      return f;
  }
  return ShowDiagramWindow(0);
}

TDiagramForm* ShowDiagramWindow(int windowNo) {
  TDiagramForm* f = windowNo == 0 ? static_cast<TDiagramForm*>(g_main) : HotAreaForm(windowNo);
  if (f == nullptr) return nullptr;
  f->ShowInMainWindow();
  if (QMdiSubWindow* sub = f->Frame()) {
    sub->raise();
    if (g_frame != nullptr) g_frame->Area()->setActiveSubWindow(sub);
  }
  return f;
}

// update() only queues a paint, so several calls in a row can merge into one; SyncRunViews runs at
// once.
void RedrawDiagramWindows() {
  if (g_main != nullptr) g_main->update();
  for (auto& [n, f] : g_children) f->update();
  SyncRunViews();
}

bool DiagramToolBarsShown() { return g_main != nullptr && DiagramWindowEditMode(TheDiagram(), 0); }

bool DiagramWindowInEditMode(int windowNo) {
  return g_main != nullptr && DiagramWindowEditMode(TheDiagram(), windowNo);
}

void ShowDiagramToolBars(bool on) {
  DiagramModel& m = TheDiagram();
  SetAllToolBars(m, on, DistributableMode);
  // The setting is read back after SetAllToolBars, so the player follows the mode actually stored,
  // not the one requested.
  Movies().ModeSwitched(m, m.Settings.ToolBarVisible);  // the media player follows the mode
  RedrawDiagramWindows();
}

void DisposeHotAreaForms() {
  for (auto& [n, f] : g_children) {
    // Deletion is deferred because a form's destroyed handler erases from g_children, which would
    // upset this loop if it ran now. Deleting the frame takes the form inside with it.
    if (QMdiSubWindow* sub = f->Frame()) sub->deleteLater();
    else f->deleteLater();
  }
  g_children.clear();
}

}  // namespace zor
