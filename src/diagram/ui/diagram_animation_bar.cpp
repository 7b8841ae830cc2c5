/*
 * Floats a bar over the main Diagram window that plays, pauses, steps and records the Diagram's
 * animation. A button press goes to state_, SyncButtons shows the new state, and RunAnimation then
 * solves the model or a parametric table and returns only when that is over. During the run host_
 * reaches back through the screen functions at the end of the class to redraw, wait and write
 * frames. While the Diagram's tool bars are shown, mouse events on the bar and its child widgets
 * are intercepted to drag it or open its characteristics.
 */
#include "diagram/ui/diagram_animation_bar.h"

#include <QApplication>
#include <QPainter>
#include <QButtonGroup>
#include <QDir>
#include <QEventLoop>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QMouseEvent>
#include <QSlider>
#include <QTimer>
#include <QToolButton>
#include <algorithm>

#include "app/commands.h"
#include "core/document_state.h"
#include "core/errors.h"
#include "core/run_context.h"
#include "core/ui/plain_text.h"
#include "diagram/control_dialogs.h"
#include "diagram/diagram_model.h"
#include "diagram/run_items.h"
#include "diagram/draw/diagram_draw.h"
#include "diagram/draw/diagram_text.h"
#include "diagram/ui/diagram_control_dialogs.h"
#include "diagram/ui/diagram_form.h"
#include "diagram/ui/diagram_output.h"
#include "equations/compile_state.h"
#include "plots/output/emf_canvas.h"
#include "plots/output/pixel_writers.h"
#include "plots/ui/qpainter_plot_canvas.h"
#include "tables/table_model.h"

namespace zor {
namespace {

// The bar of the one main Diagram window, which owns it as a child widget.
DiagramAnimationBar* g_bar = nullptr;

QToolButton* Button(QWidget* parent, const QString& text, bool checkable) {
  auto* b = new QToolButton(parent);
  b->setText(text);
  b->setCheckable(checkable);
  b->setAutoRaise(false);
  // A click on the bar must not take the keyboard focus from the widget that has it.
  b->setFocusPolicy(Qt::NoFocus);
  return b;
}

}  // namespace

DiagramAnimationBar::DiagramAnimationBar(TDiagramForm* form)
    : QWidget(form), form_(form), host_(std::make_unique<DiagramAnimationHost>(state_, static_cast<DiagramAnimationScreen&>(*this))) {
  setObjectName("AnimationBar");
  setAutoFillBackground(true);
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(2, 1, 2, 1);
  row->setSpacing(2);
  play_ = Button(this, "Play", true);
  pause_ = Button(this, "Pause", true);
  stop_ = Button(this, "Stop", true);
  step_ = Button(this, "Step", true);
  // Only these four exclude each other; Loop and Save Movie are left out of the group and toggle
  // on their own.
  auto* group = new QButtonGroup(this);
  group->setExclusive(true);
  for (QToolButton* b : {play_, pause_, stop_, step_}) {
    group->addButton(b);
    row->addWidget(b);
  }
  loop_ = Button(this, "Loop", true);
  row->addWidget(loop_);
  loopEdit_ = new QLineEdit("#", this);
  loopEdit_->setReadOnly(true);
  loopEdit_->setFixedWidth(40);
  row->addWidget(loopEdit_);
  pace_ = new QSlider(Qt::Horizontal, this);
  pace_->setRange(1, 12);
  pace_->setFixedWidth(80);
  SetTextToolTip(pace_, "Pace: slow to fast");
  row->addWidget(pace_);
  runEdit_ = new QLineEdit("Run=99999", this);
  runEdit_->setReadOnly(true);
  runEdit_->setFixedWidth(80);
  row->addWidget(runEdit_);
  movie_ = Button(this, "Save Movie", true);
  row->addWidget(movie_);
  // About 430 by 27 pixels; the buttons' own sizes decide the rest.
  resize(std::max(430, sizeHint().width()), std::max(27, sizeHint().height()));

  DiagramSettings& s = TheDiagram().Settings;
  // A bar never shown before has no pace yet: it starts at the slowest.
  if (s.AnimationInterval == 0) s.AnimationInterval = 1;
  state_.Interval() = s.AnimationInterval;
  NormalizedAnimationInterval(state_.Interval());
  state_.SetLoop(s.AnimationLoop);
  pace_->setValue(state_.Interval());
  loop_->setChecked(s.AnimationLoop);
  move(s.AnimationBarLeft, s.AnimationBarTop);
  SyncButtons();

  // The connections come after the stored pace and loop have been put into the controls, so
  // restoring them does not run SetPace or SetLoop.
  connect(play_, &QToolButton::clicked, this, [this] { Play(); });
  connect(pause_, &QToolButton::clicked, this, [this] { Pause(); });
  connect(stop_, &QToolButton::clicked, this, [this] { Stop(); });
  connect(step_, &QToolButton::clicked, this, [this] { Step(); });
  connect(loop_, &QToolButton::toggled, this, [this](bool on) { SetLoop(on); });
  connect(pace_, &QSlider::valueChanged, this, [this](int v) { SetPace(v); });
  connect(movie_, &QToolButton::clicked, this, [this] {
    // The button is checkable and the click has just pressed it in; it is released before the
    // dialog opens.
    movie_->setChecked(false);
    if (DiagramToolBarsShown()) return;
    // "Save Diagram Window Animation Files": the folder, the interval and
    // the type of the frames.
    const std::string& folder = state_.Frames().folder;
    SaveMovieDialogModel d;
    d.Activate();
    if (folder.size() >= 2) d.Directory = folder;
    d.NFrames = std::max(1, state_.Frames().saveEvery);
    if (RunSaveMovieDialog(d, this) != DialogAnswer::Ok) {
      state_.Frames().Stop();
      return;
    }
    SaveMovie(d.Directory, std::max(1, d.NFrames), static_cast<MovieFrameFormat>(d.Type));
  });
  // Mouse events go to the child under the pointer, not to the bar, so each child needs the
  // filter. Only children existing now are covered: a control added to the bar has to be created
  // above this line.
  for (QWidget* w : findChildren<QWidget*>()) w->installEventFilter(this);
  InstallAnimationHost(host_.get());
}

DiagramAnimationBar::~DiagramAnimationBar() {
  // If another host has been installed since, it is left in place. Otherwise the global must be
  // cleared now, as host_ is destroyed right after this body.
  if (&Animation() == host_.get()) InstallAnimationHost(nullptr);
  // The form can delete the bar as its child; with the pointer cleared, MainAnimationBar can make
  // a new one.
  if (g_bar == this) g_bar = nullptr;
}

void DiagramAnimationBar::OpenCharacteristics() {
  DiagramSettings& s = TheDiagram().Settings;
  // The dialog is filled from the settings, so they first take over the place where the bar really
  // is.
  s.AnimationBarLeft = static_cast<int16_t>(x());
  s.AnimationBarTop = static_cast<int16_t>(y());
  std::vector<std::string> tables;
  for (const auto& t : TableList(kTableParametric)) tables.push_back(t->Name);
  AnimationDialogModel d;
  // The table number counts from 1 and the list from 0, so table 1 selects entry 0.
  d.Activate(s, tables, CurrentTableID(kTableParametric) - 1);
  switch (RunAnimationDialog(d, this)) {
    case DialogAnswer::Ok:
      d.StoreTo(s);
      move(s.AnimationBarLeft, s.AnimationBarTop);
      MarkDocumentChanged();
      break;
    case DialogAnswer::Delete:
      d.Delete(s);
      SetLoop(false);
      AnimationLoop = false;
      ShowAnimationBar(false);
      MarkDocumentChanged();
      break;
    case DialogAnswer::Cancel: break;
  }
}

// True means that the event is used up. With the tool bars hidden it returns false, and the press
// works the buttons normally. With them shown every press is swallowed, so dragging the bar by its
// Play button starts nothing.
bool DiagramAnimationBar::Press(QMouseEvent* e) {
  if (!DiagramToolBarsShown()) return false;
  if (e->button() == Qt::RightButton) {
    // After the press has been handled: the dialog is modal.
    QTimer::singleShot(0, this, [this] { OpenCharacteristics(); });
    return true;
  }
  if (e->button() == Qt::LeftButton) {
    dragging_ = true;
    moved_ = false;
    dragStart_ = e->globalPosition().toPoint();
  }
  return true;
}

bool DiagramAnimationBar::Move(QMouseEvent* e) {
  if (!DiagramToolBarsShown()) return false;
  if (!dragging_) return true;
  const QPoint now = e->globalPosition().toPoint();
  const QPoint delta = now - dragStart_;
  if (delta.isNull()) return true;
  // The start point follows the pointer, so each delta is only the last stretch: pointer x going
  // 100, 105, 112 moves a bar at 10 to 15 and then 22. Global coordinates are needed because local
  // ones shift with the bar.
  dragStart_ = now;
  QPoint to = pos() + delta;
  // The bar stays inside its window.
  if (QWidget* p = parentWidget()) {
    // std::clamp needs an upper bound not below the lower one. In a window 400 wide a bar of 430
    // would give -30; the bound becomes 0 and the bar sits at the left edge.
    to.setX(std::clamp(to.x(), 0, std::max(0, p->width() - width())));
    to.setY(std::clamp(to.y(), 0, std::max(0, p->height() - height())));
  }
  move(to);
  moved_ = true;
  return true;
}

bool DiagramAnimationBar::Release(QMouseEvent*) {
  // A drag under way is finished even if the tool bars have been hidden meanwhile, so dragging_
  // cannot stay set.
  if (!DiagramToolBarsShown() && !dragging_) return false;
  // A plain click without movement leaves the document unchanged.
  if (dragging_ && moved_) {
    DiagramSettings& s = TheDiagram().Settings;
    s.AnimationBarLeft = static_cast<int16_t>(x());
    s.AnimationBarTop = static_cast<int16_t>(y());
    MarkDocumentChanged();
  }
  dragging_ = moved_ = false;
  return true;
}

bool DiagramAnimationBar::eventFilter(QObject* watched, QEvent* e) {
  switch (e->type()) {
    case QEvent::MouseButtonPress:
    // Qt sends the second press of a quick pair as a double click; unhandled, it would reach the
    // button below.
    case QEvent::MouseButtonDblClick:
      if (Press(static_cast<QMouseEvent*>(e))) return true;
      break;
    case QEvent::MouseMove:
      if (Move(static_cast<QMouseEvent*>(e))) return true;
      break;
    case QEvent::MouseButtonRelease:
      if (Release(static_cast<QMouseEvent*>(e))) return true;
      break;
    case QEvent::ContextMenu:
      // The right press already opens the characteristics, so a child's own context menu is
      // suppressed.
      if (DiagramToolBarsShown()) return true;
      break;
    default: break;
  }
  return QWidget::eventFilter(watched, e);
}

// The filter is installed on the children only; these three overrides serve presses on the bar's
// bare background.
void DiagramAnimationBar::mousePressEvent(QMouseEvent* e) {
  if (!Press(e)) QWidget::mousePressEvent(e);
}

void DiagramAnimationBar::mouseMoveEvent(QMouseEvent* e) {
  if (!Move(e)) QWidget::mouseMoveEvent(e);
}

void DiagramAnimationBar::mouseReleaseEvent(QMouseEvent* e) {
  if (!Release(e)) QWidget::mouseReleaseEvent(e);
}

void DiagramAnimationBar::SyncButtons() {
  QToolButton* down = state_.Down() == AnimationButton::Play    ? play_
                      : state_.Down() == AnimationButton::Pause ? pause_
                      : state_.Down() == AnimationButton::Step  ? step_
                                                                : stop_;
  // setChecked does not emit clicked, so showing the state never starts or stops a run.
  down->setChecked(true);
  loopEdit_->setText(QString::fromStdString(state_.LoopText()));
  runEdit_->setText(QString::fromStdString(state_.RunText()));
}

void DiagramAnimationBar::Play() {
  // The state decides whether this press has to start a run. The buttons are updated first because
  // RunAnimation does not return until the run ends.
  const bool start = state_.PressPlay(DiagramToolBarsShown());
  SyncButtons();
  if (start) RunAnimation();
}

void DiagramAnimationBar::Step() {
  const bool start = state_.PressStep(DiagramToolBarsShown());
  SyncButtons();
  if (start) RunAnimation();
}

void DiagramAnimationBar::Pause() {
  state_.PressPause(DiagramToolBarsShown());
  SyncButtons();
  // A paused calculation waits inside its frame (DiagramAnimationHost).
}

void DiagramAnimationBar::Stop() {
  state_.PressStop();
  AnimationLoop = false;
  SyncButtons();
}

void DiagramAnimationBar::SetLoop(bool on) {
  state_.SetLoop(on);
  TheDiagram().Settings.AnimationLoop = on;
  if (!on) AnimationLoop = false;
  // setChecked emits toggled, which calls SetLoop once more; by then the button agrees and the
  // calls end. Switching on does not touch AnimationLoop, which RunAnimation sets at its start.
  if (loop_->isChecked() != on) loop_->setChecked(on);
}

void DiagramAnimationBar::SetPace(int position) {
  state_.Interval() = static_cast<int16_t>(position);
  TheDiagram().Settings.AnimationInterval = NormalizedAnimationInterval(state_.Interval());
  if (pace_->value() != state_.Interval()) pace_->setValue(state_.Interval());
}

bool DiagramAnimationBar::SaveMovie(const std::string& folder, int every, MovieFrameFormat format) {
  if (DiagramToolBarsShown()) return false;
  MovieFolderServices s;
  s.exists = [](const std::string& f) { return QDir(QString::fromStdString(f)).exists(); };
  s.askCreate = [](const std::string& q) { return Alert(q, kAlertInformationYesNo, false) == kModalYes; };
  s.create = [](const std::string& f) { return QDir().mkpath(QString::fromStdString(f)); };
  s.error = [](const std::string& e) { Alert(e, kAlertError, true); };
  const auto dir = MovieFolder(folder, s);
  // No usable folder, for instance because the user declined to create it, ends the recording
  // before anything runs.
  if (!dir) {
    state_.Frames().Stop();
    return false;
  }
  SetLoop(false);
  // Save Movie runs as Play does, with the frame saving set up after it.
  state_.PressPlay(false);
  // Recording has to be set up before RunAnimation, which writes the frames while it blocks and
  // calls Frames().Stop() at its end.
  state_.Frames().Start(*dir, every, format);
  SyncButtons();
  RunAnimation();
  movie_->setChecked(false);
  return true;
}

void DiagramAnimationBar::RunAnimation() {
  DiagramModel& m = TheDiagram();
  pace_->setValue(state_.Interval());
  {
    const AnimatedRunScope animating;
    // If action 1 finds no table, nothing is solved: the Solve branch asks for action 0 and is no
    // fallback.
    if (m.Settings.AnimationAction == 1 && SelectTable(kTableParametric, m.Settings.AnimationTable) &&
        ParametricTable() != nullptr) {
      // The runs take the Diagram's inputs, as a Calculate button's do.
      const ScopedDiagramTableRun useDiagram;
      SolveTableRequest rq;
      rq.DiagramAnimating = true;
      rq.EmptyRunsNotSolved = true;
      SolveTable(rq);
    } else if (m.Settings.AnimationAction == 0) {
      AnimationLoop = state_.Loop();
      Commands().Run("Solve");
      // Cleared again so that an ordinary Solve later does not loop.
      AnimationLoop = false;
    }
  }
  state_.Frames().Stop();
  SyncButtons();
}

void DiagramAnimationBar::Redraw() {
  RedrawDiagramWindows();
  // The loop text must be set before SyncButtons copies it to the edit; a LoopCounter of 3 shows
  // as "#3".
  if (LoopCounter > 0 && state_.Loop()) state_.SetLoopText("#" + std::to_string(LoopCounter));
  SyncButtons();
  // Paint events are handled here while clicks and keys stay queued. They are delivered in
  // ProcessEvents, whose loop takes all events.
  QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void DiagramAnimationBar::ShowTexts() { SyncButtons(); }

// Waits ms milliseconds in a nested event loop, which keeps Pause and Stop working during a run. A
// negative time counts as 0.
void DiagramAnimationBar::ProcessEvents(int ms) {
  QEventLoop loop;
  QTimer::singleShot(std::max(0, ms), &loop, &QEventLoop::quit);
  loop.exec();
}

bool DiagramAnimationBar::WriteFrame(const std::string& path, MovieFrameFormat format) {
  if (format == MovieFrameFormat::Emf) return WriteDiagramEmfFrame(0, path);
  DiagramPictureOptions o;
  o.quality = 80;
  o.colour = true;  // frames are always in colour
  o.animating = true;
  return MakeDiagramPicture(TheDiagram(), 0, path, o);
}

// May return null: when no bar exists and make is false, or when there is no main form to own one.
DiagramAnimationBar* MainAnimationBar(bool make) {
  if (g_bar == nullptr && make && MainDiagramForm() != nullptr) g_bar = new DiagramAnimationBar(MainDiagramForm());
  return g_bar;
}

void ShowAnimationBar(bool on) {
  TheDiagram().Settings.AnimationBarHidden = !on;
  // Hiding passes make as false, so a bar is not created just to be hidden.
  if (DiagramAnimationBar* bar = MainAnimationBar(on)) bar->setVisible(on);
}

bool WriteDiagramEmfFrame(int windowNo, const std::string& path) {
  DiagramModel& m = TheDiagram();
  const CanvasRect extent = MeasureDiagram(m, windowNo);
  // The metafile canvas needs another canvas to measure with, so a painter on a single pixel
  // provides it. The image is declared before its painter and thus outlives it.
  QImage scratch(1, 1, QImage::Format_RGB32);
  QPainter p(&scratch);
  QPainterPlotCanvas measure(p, true);
  MetafileInfo info;
  // The picture runs from the origin to the far edges: contents from x 50 to 300 give a width of
  // 300, not 250. An empty Diagram still gets one pixel.
  info.Width = std::max(1, extent.right);
  info.Height = std::max(1, extent.bottom);
  info.Dpi = 96;
  info.Caption = "Diagram";
  EmfPlotCanvas emf(measure, info);
  DiagramDrawContext ctx;
  ctx.editMode = DiagramToolBarsShown();
  ctx.toClip = true;
  const DiagramValueFn values = MainBlockValues();
  DrawDiagramObjects(emf, m, windowNo, ctx, values);
  DiagramTextContext tctx;
  tctx.draw = ctx;
  // Text items are drawn after the objects and so lie on top of them.
  DrawDiagramTextItems(emf, m, windowNo, tctx, MainBlockVars(), values);
  std::string reason;
  const std::vector<uint8_t> bytes = emf.Finish(reason);
  // An empty result means failure, and no file is written; the reason text is not passed on to the
  // caller.
  if (bytes.empty()) return false;
  return WriteFileBytes(path, bytes, reason);
}

}  // namespace zor
