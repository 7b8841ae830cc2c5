/*
 * Plays plot animations in the Plot window from a small button panel, writes their frames as
 * pictures, and draws run markers on an overlay above the canvas. Start hands the current tab to
 * the player and Schedule arms the timer; Step then advances one frame, redraws and schedules the
 * next, until Advance answers false and Ended resets the buttons. The animated tab is remembered
 * by index, and Rebind gives the player the tab again before it is used. The maps of panels and
 * overlays, keyed by form, and g_running are shared by the whole process.
 */
#include "plots/ui/animation_panel.h"

#include <QBuffer>
#include <QEvent>
#include <QHBoxLayout>
#include <QImage>
#include <QImageWriter>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <map>
#include <utility>
#include <vector>

#include "analyses/solve_table.h"
#include "core/document_resets.h"
#include "core/document_state.h"
#include "core/ui/plain_text.h"
#include "plots/draw/plot_draw.h"
#include "plots/model/hot_wire.h"
#include "plots/model/plot_list.h"
#include "plots/output/pixel_writers.h"
#include "plots/ui/plot_form.h"
#include "plots/ui/qpainter_plot_canvas.h"

namespace zor {

namespace {

std::map<TPlotForm*, AnimationPanel*>& Panels() {
  static std::map<TPlotForm*, AnimationPanel*> m;
  return m;
}
bool g_running = false;

QToolButton* Button(QWidget* parent, const QString& tip, bool checkable) {
  auto* b = new QToolButton(parent);
  SetTextToolTip(b, tip);
  b->setCheckable(checkable);
  b->setAutoRaise(true);
  return b;
}

}  // namespace

bool PlotAnimationRunning() { return g_running; }

namespace {

// The Plot window's animation as the main window's commands see it.
class PanelAnimation final : public PlotAnimationService {
 public:
  bool Running() override { return g_running; }
  // This requests the stop and does not finish it: g_running is cleared in Ended, which a later
  // Step calls once Advance answers false.
  void Stop() override {
    for (const auto& [form, panel] : Panels())
      if (panel->Player().Running()) panel->Stop();
  }
};

}  // namespace

AnimationPanel::AnimationPanel(TPlotForm* form) : QFrame(form), form_(form) {
  setFrameShape(QFrame::Panel);
  setFrameShadow(QFrame::Raised);
  setAutoFillBackground(true);
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(6, 2, 2, 2);
  row->setSpacing(1);
  StartAnimationB = Button(this, "Start animation", true);
  PauseAnimationB = Button(this, "Pause animation", true);
  StopAnimationB = Button(this, "Stop animation", true);
  LoopB = Button(this, "Loop", true);
  AnimateX = Button(this, "Close", false);
  for (QToolButton* b : {StartAnimationB, PauseAnimationB, StopAnimationB, LoopB, AnimateX}) row->addWidget(b);
  // Frames set their own delay, so the timer fires once and Schedule rearms it after the redraw;
  // slow drawing cannot pile up ticks.
  timer_.setSingleShot(true);
  connect(&timer_, &QTimer::timeout, this, [this] { Step(); });
  connect(StartAnimationB, &QToolButton::clicked, this, [this] { Start(); });
  // toggled also fires on setChecked, unlike clicked, so Stop on a paused animation releases the
  // pause through this handler.
  connect(PauseAnimationB, &QToolButton::toggled, this, [this](bool down) {
    if (down) {
      StartAnimationB->setChecked(false);
      StopAnimationB->setChecked(false);
    } else if (player_.Running()) {
      StartAnimationB->setChecked(true);
    }
    if (!Rebind()) return;
    player_.Pause(down);
    if (!down) Schedule();
  });
  connect(StopAnimationB, &QToolButton::clicked, this, [this] { Stop(); });
  connect(LoopB, &QToolButton::clicked, this, [this] {
    PlotTab* t = Plots().CurrentTab();
    if (t == nullptr) return;
    // A click swaps 1 and 2, where 2 means looping; 0 is the value that keeps the panel hidden in
    // FollowTab.
    t->Settings.Animate = t->Settings.Animate == 1 ? 2 : 1;
    LoopB->setChecked(t->Settings.Animate == 2);
  });
  connect(AnimateX, &QToolButton::clicked, this, [this] {
    timer_.stop();
    Rebind();
    player_.Close();
    if (PlotTab* t = Plots().CurrentTab()) t->Settings.Animate = 0;
    Ended();
    hide();
    MarkDocumentChanged();
  });
  // Key events go to the widget that has the focus, so both the form and its canvas are watched
  // for Escape.
  form->installEventFilter(this);
  form->Canvas()->installEventFilter(this);
  // A press that starts an edit stops a running animation.
  connect(form, &TPlotForm::AnimationStopRequested, this, [this] {
    if (!Rebind()) return;
    player_.Stop();
    Schedule();
  });
  adjustSize();
  hide();
}

void AnimationPanel::SetButtonIcons() {
  if (iconsSet_) return;
  iconsSet_ = true;
  const std::pair<QToolButton*, QStyle::StandardPixmap> icons[] = {
      {StartAnimationB, QStyle::SP_MediaPlay}, {PauseAnimationB, QStyle::SP_MediaPause},
      {StopAnimationB, QStyle::SP_MediaStop},  {LoopB, QStyle::SP_BrowserReload},
      {AnimateX, QStyle::SP_TitleBarCloseButton}};
  for (const auto& [button, icon] : icons) button->setIcon(style()->standardIcon(icon));
}

void AnimationPanel::showEvent(QShowEvent* e) {
  SetButtonIcons();
  QFrame::showEvent(e);
}

// While the animated tab exists, End runs on it; if its index is no longer in the list, the player
// is dropped without a tab to work on.
AnimationPanel::~AnimationPanel() {
  if (player_.Running()) {
    PlotList& list = Plots();
    if (tabIndex_ >= 0 && tabIndex_ < list.Count()) {
      player_.Rebind(list.Tabs[static_cast<size_t>(tabIndex_)]);
      player_.End();
    } else {
      player_.Abandon();
    }
  }
  g_running = false;
}

// Answers true when an animation runs and its tab is the one shown, so callers may go on with the
// player. In the other cases a running animation has been ended here, with timer and buttons
// reset.
bool AnimationPanel::Rebind() {
  if (!player_.Running()) return false;
  PlotList& list = Plots();
  if (tabIndex_ < 0 || tabIndex_ >= list.Count()) {
    timer_.stop();
    player_.Abandon();
    Ended();
    return false;
  }
  // This must come before the test for another tab, because End below works on the tab the player
  // holds.
  player_.Rebind(list.Tabs[static_cast<size_t>(tabIndex_)]);
  if (list.Current != tabIndex_) {
    // Another tab is shown: the animated one gets its items back.
    timer_.stop();
    player_.End();
    Ended();
    return false;
  }
  return true;
}

void AnimationPanel::FollowTab() {
  // Ends an animation left running on a tab that is no longer shown, before the panel turns to the
  // new one.
  Rebind();
  PlotTab* t = Plots().CurrentTab();
  if (t == nullptr || t->Settings.Animate == 0 || t->Is3D()) {
    hide();
    return;
  }
  LoopB->setChecked(t->Settings.Animate == 2);
  // The icons must be in place before adjustSize, as the position below is computed from the
  // panel's final size.
  SetButtonIcons();
  adjustSize();
  int x = t->Settings.AnimatePanelLeft, y = t->Settings.AnimatePanelTop;
  // With neither coordinate positive the panel goes to the lower left, 10 pixels in: a form 400
  // high and a panel 30 high give y = 360.
  if (x <= 0 && y <= 0) {
    x = 10;
    y = form_->height() - height() - 10;
  }
  // The inner max keeps the upper bound at 0 or more when the form is smaller than the panel;
  // std::clamp requires bounds in order.
  move(std::clamp(x, 0, std::max(0, form_->width() - width())), std::clamp(y, 0, std::max(0, form_->height() - height())));
  show();
  raise();
}

void AnimationPanel::Start() {
  Rebind();
  PlotTab* t = Plots().CurrentTab();
  timer_.stop();
  // Set after Rebind, which still needs the old index to end an animation on the tab it belonged
  // to.
  tabIndex_ = Plots().Current;
  if (t == nullptr || !player_.Start(*t)) {
    Ended();
    return;
  }
  g_running = true;
  form_->SetAnimating(true);
  StartAnimationB->setChecked(true);
  PauseAnimationB->setChecked(false);
  StopAnimationB->setChecked(false);
  form_->Redraw();
  Schedule();
}

void AnimationPanel::Schedule() {
  if (!player_.Running()) return;
  const int d = player_.DelayMs();
  // A negative delay means paused. No tick is pending then, and releasing the pause button calls
  // Schedule again.
  if (d < 0) {
    timer_.stop();  // paused: the frame holds
    return;
  }
  timer_.start(d);
}

void AnimationPanel::Step() {
  if (!Rebind()) return;
  if (!player_.Advance()) {
    Ended();
    return;
  }
  form_->Redraw();
  Schedule();
}

void AnimationPanel::Stop() {
  StartAnimationB->setChecked(false);
  PauseAnimationB->setChecked(false);
  StopAnimationB->setChecked(true);
  if (!Rebind()) return;
  player_.Stop();
  Schedule();
}

// Used when the tabs themselves are being disposed of, so it neither rebinds nor calls End on
// them.
void AnimationPanel::Abandon() {
  if (!player_.Running()) return;
  timer_.stop();
  player_.Abandon();
  Ended();
}

void AnimationPanel::Escape() {
  Rebind();
  timer_.stop();
  player_.Escape();
  Ended();
}

void AnimationPanel::Ended() {
  g_running = false;
  form_->SetAnimating(false);
  StartAnimationB->setChecked(false);
  PauseAnimationB->setChecked(false);
  StopAnimationB->setChecked(true);
  form_->Redraw();
}

// Draws the frames in a loop of its own, without the timer, and answers an error text or an empty
// string. The first frame is drawn before Advance is called, since Start already sets it up.
std::string AnimationPanel::WriteFrames(const std::string& fileName) {
  PlotTab* t = Plots().CurrentTab();
  if (t == nullptr) return "There is no plot to write.";
  const std::string ext = FileExtensionLower(fileName);
  QByteArray format = QByteArray::fromStdString(ext);
  // One spelling per format lets the support test and the quality choice below work on a single
  // name.
  if (ext == "jpeg") format = "jpg";
  if (ext == "tiff") format = "tif";
  if (!QImageWriter::supportedImageFormats().contains(format))
    return "Frames cannot be written as ." + ext + " pictures.";
  timer_.stop();
  if (player_.Running()) {
    Rebind();
    player_.End();
  }
  if (!player_.Start(*t, true)) return "";
  g_running = true;
  std::string error;
  int k = 1;
  do {
    QImage img(form_->Canvas()->size(), QImage::Format_RGB32);
    img.fill(Qt::white);
    {
      // The inner block destroys the painter before the image is encoded, so all drawing has
      // reached img.
      QPainter p(&img);
      QPainterPlotCanvas canvas(p, true);
      PlotDrawOptions options;
      options.Context.Exporting = true;
      options.Context.DoingBitmap = true;
      options.Objects.Animating = true;
      DrawPlot(*t, canvas, options);
    }
    const std::string name = AnimationFrameFileName(fileName, k++);
    // Each frame replaces what is at its name, as every picture does: a link
    // or another name of someone's file planted there is never written.
    QByteArray bytes;
    // Encoding goes to memory first, so a picture that cannot be encoded leaves the file at its
    // name untouched. Quality 99 applies to jpg; -1 leaves the choice to Qt.
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    std::string reason;
    if (!img.save(&buffer, format.constData(), format == "jpg" ? 99 : -1) ||
        !WriteFileBytes(name, std::vector<uint8_t>(bytes.begin(), bytes.end()), reason)) {
      error = "The picture file " + name + " could not be written.";
      break;
    }
  } while (player_.Advance());
  player_.End();  // every mark restored, also after a failure
  Ended();
  return error;
}

void AnimationPanel::mousePressEvent(QMouseEvent* e) { grab_ = e->position().toPoint(); }

void AnimationPanel::mouseMoveEvent(QMouseEvent* e) {
  if (!(e->buttons() & Qt::LeftButton)) return;
  // The position is relative to the panel, which moves along. Grabbed at (5, 5) with the pointer
  // now at (25, 10), the panel moves by (20, 5).
  const QPoint to = mapToParent(e->position().toPoint() - grab_);
  move(to);
  if (PlotTab* t = Plots().CurrentTab()) {
    t->Settings.AnimatePanelLeft = static_cast<int16_t>(to.x());
    t->Settings.AnimatePanelTop = static_cast<int16_t>(to.y());
  }
}

bool AnimationPanel::eventFilter(QObject* o, QEvent* e) {
  if ((o == form_ || o == form_->Canvas()) && e->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(e)->key() == Qt::Key_Escape &&
      player_.Running())
    Escape();
  return QFrame::eventFilter(o, e);
}

// Gives a form one panel, and answers the same one on later calls. The panel is a child of the
// form, so Qt deletes it with the form.
AnimationPanel* AttachAnimationPanel(TPlotForm* form) {
  auto& m = Panels();
  if (auto it = m.find(form); it != m.end()) return it->second;
  auto* p = new AnimationPanel(form);
  m[form] = p;
  // One for the process: it only asks the panels that exist.
  static PanelAnimation animation;
  InstallPlotAnimation(&animation);
  // Opening or clearing a document disposes of every tab; an animation of the
  // old document must not step or restore marks on the new one's tabs.
  static const bool resetAdded = [] {
    // Runs inside the initialiser of a static, so a second form does not register a second reset;
    // the one reset visits all panels in the map.
    RegisterDocumentReset([] {
      for (const auto& [form, panel] : Panels()) panel->Abandon();
    });
    return true;
  }();
  (void)resetAdded;
  // Keeps a deleted panel out of the map. The form pointer serves as a key here and is not
  // followed.
  QObject::connect(p, &QObject::destroyed, [form] { Panels().erase(form); });
  return p;
}

AnimationPanel* AnimationPanelOf(TPlotForm* form) {
  auto it = Panels().find(form);
  return it == Panels().end() ? nullptr : it->second;
}

// ---- Run markers ----

RunMarkerOverlay::RunMarkerOverlay(QWidget* parent) : QWidget(parent) {
  setAttribute(Qt::WA_TransparentForMouseEvents);
  setAttribute(Qt::WA_NoSystemBackground);
  setAttribute(Qt::WA_TranslucentBackground);
}

// The overlay takes the parent's current size on every call, so it follows a resized canvas. An
// empty list hides it.
void RunMarkerOverlay::SetMarkers(std::vector<CanvasPoint> pts) {
  pts_ = std::move(pts);
  setGeometry(parentWidget()->rect());
  raise();
  setVisible(!pts_.empty());
  update();
}

void RunMarkerOverlay::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(Qt::red);
  p.setBrush(Qt::red);
  for (const CanvasPoint& c : pts_) p.drawEllipse(QPoint(c.x, c.y), 4, 4);
}

namespace {

// Keeps the plot current during and after a run. The QPointer turns null when the form is deleted,
// and both calls then do nothing.
class PlotWindowRefresh : public PlotRefreshHost {
 public:
  explicit PlotWindowRefresh(TPlotForm* form) : form_(form) {}
  void CheckHotWire() override {
    if (!form_) return;
    // The run is over: its markers go.
    if (RunMarkerOverlay* m = RunMarkersOf(form_)) m->SetMarkers({});
    PlotTab* t = Plots().CurrentTab();
    if (t != nullptr && RefreshHotWiredCurves(*t)) {
      form_->Redraw();
      form_->Canvas()->repaint();
    }
  }
  void UpdateAnimate(int run) override {
    if (!form_ || !form_->isVisible()) return;
    PlotTab* t = Plots().CurrentTab();
    if (t == nullptr) return;
    RefreshHotWiredCurves(*t);
    form_->Redraw();
    // repaint draws at once instead of waiting for the event loop, so the progress shows while a
    // run is still busy.
    form_->Canvas()->repaint();
    if (RunMarkerOverlay* m = RunMarkersOf(form_)) {
      m->SetMarkers(RunMarkers(*t, run));
      m->repaint();
    }
  }
  QPointer<TPlotForm> form_;
};

std::map<TPlotForm*, RunMarkerOverlay*>& Markers() {
  static std::map<TPlotForm*, RunMarkerOverlay*> m;
  return m;
}

}  // namespace

RunMarkerOverlay* RunMarkersOf(TPlotForm* form) {
  auto it = Markers().find(form);
  return it == Markers().end() ? nullptr : it->second;
}

// Adds an overlay the first time a form is seen, but replaces the single host on every call, so
// the form passed last is the one refreshed.
void InstallPlotWindowRefresh(TPlotForm* form) {
  static PlotWindowRefresh* host = nullptr;
  if (Markers().count(form) == 0) {
    auto* overlay = new RunMarkerOverlay(form->Canvas());
    overlay->hide();
    Markers()[form] = overlay;
    QObject::connect(form, &QObject::destroyed, [form] {
      Markers().erase(form);
      InstallPlotRefreshHost(nullptr);
    });
  }
  delete host;
  host = new PlotWindowRefresh(form);
  InstallPlotRefreshHost(host);
}

}  // namespace zor
