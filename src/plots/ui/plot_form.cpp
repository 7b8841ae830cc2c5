#include "plots/ui/plot_form.h"

#include <QCloseEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPainter>
#include <QPalette>
#include <QTimer>

#include "app/child_commands.h"
#include "app/child_windows.h"
#include "plots/draw/plot_draw.h"
#include "plots/model/plot_list.h"
#include "plots/output/ui/plot_output_commands.h"
#include "plots/ui/qpainter_plot_canvas.h"

namespace zor {

namespace {

TPlotForm* g_form = nullptr;

QString CaptionOf(const PlotTab& t, int number) {
  return QString::fromStdString(t.UserCaption.empty() ? "Plot " + std::to_string(number) : t.UserCaption);
}

}  // namespace

PlotCanvasWidget::PlotCanvasWidget(TPlotForm* form) : QWidget(form), form_(form) {
  setAttribute(Qt::WA_OpaquePaintEvent);
}

void PlotCanvasWidget::paintEvent(QPaintEvent*) {
  QPainter p(this);
  form_->PaintCurrent(p);
}

TPlotForm::TPlotForm(QWidget* parent) : TGForm(parent) {
  Tag = kSlotPlot;
  setWindowTitle("Plot Window 0");
  canvas_ = new PlotCanvasWidget(this);
  tabs_ = new QTabBar(this);
  tabs_->setDrawBase(false);
  tabs_->setExpanding(false);
  QFont bold = tabs_->font();
  bold.setBold(true);
  tabs_->setFont(bold);
  connect(tabs_, &QTabBar::currentChanged, this, [this](int i) { TabChanged(i); });
  // New tabs leave room for the strip above their plot rectangle.
  if (Plots().TabStripHeight == 0) Plots().TabStripHeight = tabs_->sizeHint().height();
  resize(640, 480);
}

TPlotForm::~TPlotForm() {
  if (g_form != this) return;
  g_form = nullptr;
  InstallChildCommands(kSlotPlot, nullptr);
}

void TPlotForm::resizeEvent(QResizeEvent* e) {
  TGForm::resizeEvent(e);
  canvas_->setGeometry(rect());
  tabs_->setGeometry(0, 0, width(), tabs_->sizeHint().height());
  tabs_->raise();
}

void TPlotForm::Sync() {
  PlotList& list = Plots();
  syncing_ = true;
  while (tabs_->count() > list.Count()) tabs_->removeTab(tabs_->count() - 1);
  for (int i = 0; i < list.Count(); ++i) {
    const QString caption = CaptionOf(list.Tabs[static_cast<size_t>(i)], i + 1);
    if (i < tabs_->count()) {
      if (tabs_->tabText(i) != caption) tabs_->setTabText(i, caption);
    } else {
      tabs_->addTab(caption);
    }
  }
  // With no plot left there is nothing to show: the window hides.
  if (list.Count() == 0 && ShownByProgram()) QTimer::singleShot(0, this, [this] {
    if (Plots().Count() == 0) HideFromMainWindow();
  });
  if (list.Count() > 0 && (list.Current < 0 || list.Current >= list.Count())) list.Select(0);
  if (list.Count() > 0 && tabs_->currentIndex() != list.Current) tabs_->setCurrentIndex(list.Current);
  syncing_ = false;
  if (const PlotTab* t = list.CurrentTab()) setWindowTitle(CaptionOf(*t, list.Current + 1));
  tabs_->setGeometry(0, 0, width(), tabs_->sizeHint().height());
  tabs_->raise();
  canvas_->update();
}

void TPlotForm::TabChanged(int index) {
  if (syncing_ || index < 0) return;
  PlotList& list = Plots();
  if (index >= list.Count()) return;
  // The tab being left is stored back before the new one is loaded.
  if (list.Current >= 0 && list.Current < list.Count() && list.Current != index) list.Freshen(list.Current + 1);
  list.Select(index);
  PlotTab& t = *list.CurrentTab();
  setWindowTitle(CaptionOf(t, index + 1));
  // The window takes the size the tab was last shown at.
  QWidget* frame = Frame() != nullptr ? static_cast<QWidget*>(Frame()) : this;
  if (t.Settings.PlotWindowWidth > 0 && t.Settings.PlotWindowHeight > 0 && !frame->isMaximized() &&
      !frame->isMinimized()) {
    frame->resize(t.Settings.PlotWindowWidth, t.Settings.PlotWindowHeight);
  }
  canvas_->update();
}

void TPlotForm::ShowTab(int index) {
  Sync();
  if (index < 0 || index >= tabs_->count()) return;
  if (tabs_->currentIndex() == index) {
    TabChanged(index);
  } else {
    tabs_->setCurrentIndex(index);
  }
}

void TPlotForm::PaintCurrent(QPainter& p) {
  PlotList& list = Plots();
  PlotTab* t = list.CurrentTab();
  const bool white = t != nullptr && t->Settings.PlotWindowBackgroundColor != 0;
  p.fillRect(canvas_->rect(), white ? QColor(Qt::white) : palette().color(QPalette::Button));
  if (t == nullptr || t->Curves.empty()) return;
  // A plot still being put together has nothing to show yet.
  if (t->Curves[0].PlotType == static_cast<uint8_t>(PlotKind::Constructing)) return;
  if (t->Is3D()) return;  // the 3-D view draws itself
  ++paints_;
  p.setRenderHint(QPainter::Antialiasing, false);
  QPainterPlotCanvas canvas(p, true);
  PlotDrawOptions options;
  options.Texts.TabStripHeight = tabs_->height();
  options.Objects.EditMode = t->Settings.ShowToolBar;
  const PlotDrawResult r = DrawPlot(*t, canvas, options);
  if (r.ForceRedraw) canvas_->update();
}

bool TPlotForm::event(QEvent* e) {
  if (e->type() == QEvent::WindowActivate) Sync();
  return TGForm::event(e);
}

void TPlotForm::showEvent(QShowEvent* e) {
  TGForm::showEvent(e);
  Sync();
}

void TPlotForm::closeEvent(QCloseEvent* e) {
  // Closing only hides the window; the plots stay in the document.
  if (Plots().Current >= 0) Plots().Freshen(Plots().Current + 1);
  e->ignore();
  HideFromMainWindow();
}

std::vector<std::string> TPlotForm::TabCaptions() const {
  std::vector<std::string> out;
  const PlotList& list = Plots();
  for (int i = 0; i < list.Count(); ++i)
    out.push_back(CaptionOf(list.Tabs[static_cast<size_t>(i)], i + 1).toStdString());
  return out;
}

int TPlotForm::CurrentTab() const {
  const PlotList& list = Plots();
  return list.Count() > 0 && list.Current >= 0 && list.Current < list.Count() ? list.Current : -1;
}

namespace {

// The Plot window as the menus' command target.
class PlotWindowCommands : public ChildWindowCommands {
 public:
  ChildEditQueries Queries() const override {
    ChildEditQueries q;
    if (const PlotTab* t = Plots().CurrentTab()) {
      q.plotTexts = static_cast<int>(t->Texts.size());
      q.plotObjects = static_cast<int>(t->Objects.size());
      q.plotType = t->Curves.empty() ? 0 : t->Curves[0].PlotType;
      q.plotToolBarVisible = t->Settings.ShowToolBar;
    }
    return q;
  }
  std::vector<std::string> TabCaptions() const override {
    return g_form != nullptr ? g_form->TabCaptions() : std::vector<std::string>{};
  }
  int CurrentTab() const override { return g_form != nullptr ? g_form->CurrentTab() : -1; }
  void Copy(bool) override { CopyCurrentPlot(); }
  void SelectTab(int index) override {
    if (g_form != nullptr) g_form->ShowTab(index);
  }
};

PlotWindowCommands g_commands;

}  // namespace

TPlotForm* PlotForm() { return g_form; }

TPlotForm* AttachPlotWindow(ZorMainWindow* main) {
  if (g_form != nullptr) return g_form;
  g_form = new TPlotForm;
  if (main != nullptr) {
    QMdiSubWindow* sub = main->AddChild(g_form, kSlotPlot - 1);
    sub->resize(680, 540);
  }
  InstallChildCommands(kSlotPlot, &g_commands);
  return g_form;
}

}  // namespace zor
