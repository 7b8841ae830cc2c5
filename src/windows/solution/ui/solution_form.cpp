/*
 * Shows the solution as a tabbed, scrollable page and turns mouse and keyboard input into calls on
 * a shared solution model, which holds the tabs, the selection and the layout. A change in the
 * engine leads to Refresh, which activates the model, copies its tabs to the tab bar and asks for
 * a repaint; paintEvent then has the model lay out the page and draws the resulting display list.
 * Copying and printing lay out the same model for other targets. The functions at the end create
 * the one window, show or hide it as solutions come and go, and install the services the rest of
 * the program calls.
 */
#include "windows/solution/ui/solution_form.h"

#include <QApplication>
#include <QBuffer>
#include <QClipboard>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QPushButton>
#include <QScrollBar>
#include <QSvgGenerator>
#include <QTabBar>
#include <QVBoxLayout>

#include "app/child_windows.h"
#include "app/commands.h"
#include "core/solution_values.h"
#include "core/document_resets.h"
#include "core/errors.h"
#include "core/host.h"
#include "core/model.h"
#include "core/options.h"
#include "core/model_events.h"
#include "core/ui/model_signals.h"
#include "equations/compile_state.h"
#include "equations/services.h"
#include "equations/solution_state.h"
#include "windows/solution/solution_analyses.h"
#include "reports/print/print_plan.h"
#include "reports/print/ui/print_surfaces.h"
#include "windows/solution/ui/display_painter.h"
#include "windows/solution/ui/format_soln_dlg.h"

namespace zor {

namespace {
// Set by AttachSolutionWindow and reset by the form's destructor. It is null outside that span, so
// the entry points below test it before they use the form.
TSolutionForm* g_form = nullptr;
// Shared by the layouts for painting, ScreenPage and SelectAll, so that they place a line at the
// same height. Pictures and print use margins of their own.
constexpr int kTopMargin = 10;
}  // namespace

// ---- The page view ----

SolutionPageView::SolutionPageView(TSolutionForm* form) : QAbstractScrollArea(form), form_(form) {
  setObjectName("SolutionPage");
  viewport()->setBackgroundRole(QPalette::Base);
  viewport()->setAutoFillBackground(true);
  viewport()->setMouseTracking(false);
  setFocusPolicy(Qt::StrongFocus);
}

// Converts between viewport and page: page position = viewport position + offset. With the page
// scrolled down by 120, a click at y = 30 means page y = 150.
QPoint SolutionPageView::PageOffset() const {
  return QPoint(horizontalScrollBar()->value(), verticalScrollBar()->value());
}

// Lays the page out again on each paint, so a changed model needs no more than an update of the
// viewport to appear.
void SolutionPageView::paintEvent(QPaintEvent*) {
  QPainter p(viewport());
  p.fillRect(viewport()->rect(), Qt::white);
  const DisplayFontArray fonts = ScreenDisplayFonts();
  const QtTextMeasure m(fonts, viewport());
  const QPoint off = PageOffset();
  PageOptions o;
  o.measure = &m;
  o.widthColumns = viewport()->width() / m.CharWidth();
  o.target = PageTarget::Screen;
  // Holding Shift during a repaint draws the page without colours.
  o.color = !(QGuiApplication::queryKeyboardModifiers() & Qt::ShiftModifier);
  o.topMargin = kTopMargin;
  // The visible band is given in page coordinates: an offset of 100 and a viewport 300 high make
  // it 100 to 400.
  o.visibleTop = off.y();
  o.visibleBottom = off.y() + viewport()->height();
  o.clipRight = viewport()->width() + off.x();
  const DisplayList dl = form_->Model().Layout(o);
  // The ranges come from the layout just made. Shrinking a range can move a scroll bar, but this
  // pass still paints with the offset read above.
  form_->UpdateScrollRanges(dl);
  p.translate(-off);
  PaintDisplayList(p, dl, fonts, m);
  // Drawn while the painter is still shifted by the offset, because the rectangle is kept in page
  // coordinates.
  if (dragging_ && !focusRect_.isNull()) {
    p.setPen(QPen(Qt::black, 1, Qt::DotLine));
    p.drawRect(focusRect_);
  }
  // The button is a child widget of the viewport and does not scroll with the painting, so each
  // paint places it anew. The model gives the middle of its line: page y 200, offset 50 and a
  // height of 24 put its top at 138.
  QPushButton* b = form_->checkUnits_;
  const SolutionWindowModel& model = form_->Model();
  if (model.CheckUnitsButtonShown()) {
    b->move(model.CheckUnitsButtonX() - off.x(), model.CheckUnitsButtonY() - off.y() - b->height() / 2);
    b->show();
  } else {
    b->hide();
  }
}

void SolutionPageView::mousePressEvent(QMouseEvent* e) {
  const QPoint pt = e->pos() + PageOffset();
  // A right press takes the path of a double click, which opens either a format dialog or the
  // pop-up menu, and starts no drag.
  if (e->button() == Qt::RightButton) {
    mouseDoubleClickEvent(e);
    return;
  }
  if (e->button() != Qt::LeftButton) return;
  buttonDown_ = true;
  dragging_ = false;
  // Kept in viewport coordinates, since mouseMoveEvent subtracts it from a viewport position.
  hitY_ = e->pos().y();
  focusRect_ = QRect();
  SolutionWindowModel& model = form_->Model();
  switch (model.Click(pt.x(), pt.y())) {
    case SolutionWindowModel::ClickResult::Warnings:
      Windows().ShowWindow("Warnings");
      break;
    case SolutionWindowModel::ClickResult::Arrays:
      // The Arrays table on the tab named like this one ("Main" and so on).
      Windows().ShowWindow("Arrays:" + model.SelectedCaption());
      break;
    default:
      break;
  }
  viewport()->update();
}

// Dragging exists for key variables alone: the left button must be down, their tab selected, and
// the last click must have hit a variable, whose number is then above 0.
void SolutionPageView::mouseMoveEvent(QMouseEvent* e) {
  SolutionWindowModel& model = form_->Model();
  if (!buttonDown_ || model.SelectedObject() != kKeyVariablesTabObject || model.LastHitVarNo() <= 0) {
    dragging_ = false;
    return;
  }
  const VariableRec& v = MainBlock().Var(model.LastHitVarNo());
  // The right and bottom values of SolnRect lie just outside the rectangle, whereas a QRect made
  // from two points includes both, hence the - 1. The frame follows the mouse vertically only.
  focusRect_ = QRect(QPoint(v.SolnRect[0], v.SolnRect[1]), QPoint(v.SolnRect[2] - 1, v.SolnRect[3] - 1))
                   .translated(0, e->pos().y() - hitY_);
  // The sign of Show marks the selection: turning -3 into 3 deselects the variable and keeps its
  // number.
  if (e->pos().y() - hitY_ > 3) {
    // Only the dragged variable stays selected.
    for (int k : KeyVariableList())
      if (k != model.LastHitVarNo() && MainBlock().Var(k).Show < 0)
        MainBlock().Var(k).Show = static_cast<int16_t>(-MainBlock().Var(k).Show);
  }
  dragging_ = true;
  viewport()->update();
}

void SolutionPageView::mouseReleaseEvent(QMouseEvent* e) {
  buttonDown_ = false;
  SolutionWindowModel& model = form_->Model();
  if (dragging_ && model.LastHitVarNo() > 0) {
    // The drop position must be a page position, so the scroll offset is added; without it a drop
    // on a scrolled page would land too high.
    model.DropKeyVariable(model.LastHitVarNo(), e->pos().y() + PageOffset().y());
    emit form_->formatChanged();
  }
  dragging_ = false;
  focusRect_ = QRect();
  viewport()->update();
}

void SolutionPageView::mouseDoubleClickEvent(QMouseEvent* e) {
  const QPoint pt = e->pos() + PageOffset();
  SolutionWindowModel& model = form_->Model();
  bool popup = false;
  const auto target = model.FormatTargetAt(pt.x(), pt.y(), &popup);
  // repaint draws at once, where update would wait for the event loop, so the page is current
  // before a dialog or menu covers it.
  viewport()->repaint();
  if (target) {
    form_->OpenFormatDialog(*target);
  } else if (popup) {
    // popup returns immediately, so the selection below is cleared while the menu is still open.
    form_->popup_->popup(e->globalPosition().toPoint());
  }
  model.Unselect();
  viewport()->update();
}

void SolutionPageView::keyPressEvent(QKeyEvent* e) {
  SolutionWindowModel& model = form_->Model();
  switch (e->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
      // Enter opens the format dialog for the current selection. Without one the key is still
      // consumed and nothing happens.
      if (const auto target = model.FormatTargetOfSelection()) {
        form_->OpenFormatDialog(*target);
        model.Unselect();
        viewport()->update();
      }
      return;
    case Qt::Key_Home:
      horizontalScrollBar()->setValue(0);
      verticalScrollBar()->setValue(0);
      return;
    case Qt::Key_End:
      verticalScrollBar()->setValue(verticalScrollBar()->maximum());
      return;
    default:
      // Other keys, such as the arrows and the page keys, get the standard scrolling of the scroll
      // area.
      QAbstractScrollArea::keyPressEvent(e);
  }
}

void SolutionPageView::resizeEvent(QResizeEvent* e) {
  QAbstractScrollArea::resizeEvent(e);
  // A new width changes the number of columns, so the whole page has to be laid out again and not
  // just the uncovered strip.
  viewport()->update();
}

// ---- The window ----

TSolutionForm::TSolutionForm(QWidget* parent) : TGForm(parent) {
  setWindowTitle("Solution");
  setObjectName("SolutionWindow");
  Tag = 2;
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  tabs_ = new QTabBar(this);
  tabs_->setObjectName("SolutionTabs");
  tabs_->setExpanding(false);
  tabs_->setDrawBase(true);
  layout->addWidget(tabs_);
  view_ = new SolutionPageView(this);
  layout->addWidget(view_, 1);
  // Belongs to the viewport and to no layout, because paintEvent moves it next to its line and
  // decides whether it shows.
  checkUnits_ = new QPushButton("Check Units", view_->viewport());
  checkUnits_->setObjectName("CheckUnits");
  checkUnits_->hide();
  popup_ = new QMenu(this);
  QAction* underline = popup_->addAction("Underline comments");
  underline->setCheckable(true);
  connect(underline, &QAction::triggered, this, [this](bool on) {
    Model().underlineKeyComments = on;
    view_->viewport()->update();
  });
  connect(tabs_, &QTabBar::currentChanged, this, [this](int index) {
    // Removing and adding tabs makes the bar report a new current tab. Without this test those
    // reports would overwrite the model's own selection in the middle of a rebuild.
    if (rebuildingTabs_) return;
    Model().SelectTab(index);
    view_->horizontalScrollBar()->setValue(0);
    view_->verticalScrollBar()->setValue(0);
    view_->viewport()->update();
  });
  connect(checkUnits_, &QPushButton::clicked, this, [this] {
    // The main window's Check Units command (as F8).
    Commands().Run("CheckUnits");
    Refresh();
  });
  // A compile, a solve or a document read or reset changes what is shown:
  // refresh once the engine's work has returned to the event loop.
  auto* notices = new ModelSignals(SolutionEvents(), this);
  connect(notices, &ModelSignals::changed, this, [this] {
    // One solve can raise several notices; the first queues a refresh and the others find it
    // pending, so the page is refreshed once.
    if (refreshPending_) return;
    refreshPending_ = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
          // Reset before the refresh, so that a change arriving during it queues another one. A
          // hidden window skips the work, and showEvent catches up later.
          refreshPending_ = false;
          if (isVisible()) Refresh();
        },
        Qt::QueuedConnection);
  });
  // A document switch: the tabs the window (and the Windows menu) offers are
  // the emptied model's at once, shown or not.
  auto* switched = new ModelSignals(DocumentEvents(), this);
  connect(switched, &ModelSignals::changed, this, [this] {
    RebuildTabBar();
    view_->viewport()->update();
  });
  resize(560, 380);
}

TSolutionForm::~TSolutionForm() {
  // A form that is not the registered one leaves the pointer alone.
  if (g_form == this) g_form = nullptr;
}

// Makes the tab bar a copy of the model's tabs and selection. The flag keeps the bar's signals
// from reaching the model until the copy is complete.
void TSolutionForm::RebuildTabBar() {
  rebuildingTabs_ = true;
  while (tabs_->count() > 0) tabs_->removeTab(0);
  for (const SolutionTab& t : Model().Tabs()) tabs_->addTab(QString::fromStdString(t.caption));
  if (Model().SelectedTab() >= 0) tabs_->setCurrentIndex(Model().SelectedTab());
  tabs_->setVisible(Model().TabStripVisible() && tabs_->count() > 0);
  rebuildingTabs_ = false;
}

// The order matters: activating the model can change its tabs, a missing selection then falls to
// the first tab, and only after that is the bar copied from the model.
void TSolutionForm::Refresh() {
  Model().Activate();
  if (Model().SelectedTab() < 0 && !Model().Tabs().empty()) Model().SelectTab(0);
  RebuildTabBar();
  // The caption says whether the values are a solution of the current
  // equations or what the last calculation left.
  // A search that ended short shows the best point it found, named so.
  const MinMaxSummary* search = AnalysisResults().MinMax();
  // The first case that holds names the window: values that are no solution come before a search
  // that ended short, and that comes before complex mode.
  if (!SolutionAvailable()) setWindowTitle(QString::fromStdString(LoadMessage(kMsgLastIterationValues)));
  else if (search != nullptr && search->endedShort) setWindowTitle(kBestPointCaption);
  else setWindowTitle(MainBlock().doComplex ? "Solution (Complex Mode)" : "Solution");
  view_->viewport()->update();
}

void TSolutionForm::SelectTab(int index) {
  // The bar sends its signal only when the index changes. For the tab already current the model is
  // therefore told directly; otherwise the signal handler tells it and also scrolls to the top.
  if (index == tabs_->currentIndex()) {
    Model().SelectTab(index);
    view_->viewport()->update();
  } else {
    tabs_->setCurrentIndex(index);
  }
}

void TSolutionForm::showEvent(QShowEvent* e) {
  TGForm::showEvent(e);
  Refresh();
}

bool TSolutionForm::event(QEvent* e) {
  if (e->type() == QEvent::WindowDeactivate) Model().Deactivate();
  return TGForm::event(e);
}

// With a page 1000 high, a viewport of 300 and lines of 16, the range is 0 to 700 and a page step
// is 284, which leaves one line of the previous view visible. A page that fits gets the range 0.
void TSolutionForm::UpdateScrollRanges(const DisplayList& dl) {
  QScrollBar* h = view_->horizontalScrollBar();
  QScrollBar* v = view_->verticalScrollBar();
  h->setRange(0, std::max(0, dl.width - view_->viewport()->width()));
  h->setPageStep(view_->viewport()->width());
  h->setSingleStep(dl.columnUnit);
  v->setRange(0, std::max(0, dl.height - view_->viewport()->height()));
  v->setPageStep(std::max(1, view_->viewport()->height() - dl.lineHeight));
  v->setSingleStep(dl.lineHeight);
}

DisplayList TSolutionForm::ScreenPage() {
  const DisplayFontArray fonts = ScreenDisplayFonts();
  const QtTextMeasure m(fonts, view_->viewport());
  PageOptions o;
  o.measure = &m;
  o.widthColumns = std::max(1, view_->viewport()->width() / m.CharWidth());
  o.topMargin = kTopMargin;
  o.clipRight = view_->viewport()->width();
  return Model().Layout(o);
}

// The selecting is done by the layout itself when selectAll is set, so the display list it returns
// is not needed.
void TSolutionForm::SelectAll() {
  Model().Unselect();
  const DisplayFontArray fonts = ScreenDisplayFonts();
  const QtTextMeasure m(fonts, view_->viewport());
  PageOptions o;
  o.measure = &m;
  o.widthColumns = std::max(1, view_->viewport()->width() / m.CharWidth());
  o.topMargin = kTopMargin;
  o.selectAll = true;
  Model().Layout(o);
  view_->viewport()->update();
}

void TSolutionForm::Undo() {
  Model().Undo();
  emit formatChanged();
  view_->viewport()->update();
}

// Answers whether the dialog applied a change. The selection is dropped in both cases, but the
// refresh and the formatChanged signal follow only an applied one.
bool TSolutionForm::OpenFormatDialog(const FormatRequest& r) {
  const bool applied = FormatDialog().Open(r);
  Model().Unselect();
  if (applied) {
    Refresh();
    emit formatChanged();
  }
  ActivateTime = 0;
  view_->viewport()->update();
  return applied;
}

// Lays the page out for a picture and hands back its size. The width follows the window but is at
// least 250. Ten lines of 16 give a height of 11 * 16 + 4 + 5 = 185, so one spare line stays below
// the text.
DisplayList TSolutionForm::PictureLayout(int& width, int& height) {
  const DisplayFontArray fonts = ScreenDisplayFonts();
  const QtTextMeasure m(fonts);
  PageOptions o;
  o.measure = &m;
  width = std::max(250, view_->viewport()->width());
  o.widthColumns = std::max(1, width / m.CharWidth());
  o.target = PageTarget::Copy;
  o.topMargin = 5;
  o.clipRight = width;
  DisplayList dl = Model().Layout(o);
  height = std::max(dl.lineHeight, (dl.lines + 1) * dl.lineHeight + 4 + o.topMargin);
  return dl;
}

QByteArray TSolutionForm::RenderSvg() {
  int w = 0, h = 0;
  const DisplayList dl = PictureLayout(w, h);
  const DisplayFontArray fonts = ScreenDisplayFonts();
  const QtTextMeasure m(fonts);
  QBuffer buffer;
  buffer.open(QIODevice::WriteOnly);
  QSvgGenerator gen;
  gen.setOutputDevice(&buffer);
  gen.setSize(QSize(w, h));
  gen.setViewBox(QRect(0, 0, w, h));
  gen.setTitle("Solution window");
  {
    // The generator finishes the SVG when painting ends, so the painter has to be destroyed by the
    // closing brace before the buffer is read.
    QPainter p(&gen);
    p.fillRect(QRect(0, 0, w, h), Qt::white);
    PaintDisplayList(p, dl, fonts, m);
  }
  return buffer.data();
}

QImage TSolutionForm::RenderImage() {
  int w = 0, h = 0;
  const DisplayList dl = PictureLayout(w, h);
  const DisplayFontArray fonts = ScreenDisplayFonts();
  QImage img(w, h, QImage::Format_ARGB32_Premultiplied);
  img.fill(Qt::white);
  QPainter p(&img);
  // Measured against the image and not the screen, so the text widths fit the device that is
  // painted on.
  const QtTextMeasure m(fonts, &img);
  PaintDisplayList(p, dl, fonts, m);
  return img;
}

void TSolutionForm::Copy() {
  // Holding Ctrl copies plain text without rendering the two pictures.
  const bool textOnly = QGuiApplication::queryKeyboardModifiers() & Qt::ControlModifier;
  // In this batch mode CopySolution alone does the work; no picture is rendered and the clipboard
  // is not set here.
  if (Routes().BatchMode == 11) {
    CopySolution(false);
    return;
  }
  QByteArray svg;
  QImage image;
  if (!textOnly) {
    svg = RenderSvg();
    image = RenderImage();
  }
  const std::string text = CopySolution(false);
  auto* mime = new QMimeData;
  mime->setText(QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())));
  if (!textOnly) {
    mime->setData("image/svg+xml", svg);
    mime->setImageData(image);
  }
  // The clipboard takes ownership of the data object, so it is not deleted here. It offers text,
  // SVG and a bitmap together, and the receiving program picks one.
  QGuiApplication::clipboard()->setMimeData(mime);
  view_->viewport()->update();
}

// Works on the model and the printer alone, so it needs no window. A tabNo outside the tab list
// prints the selected tab, and a printer without a Qt surface prints nothing.
void PrintSolutionTab(SolutionWindowModel& model, LinePrinter& lp, int tabNo) {
  QtPrintSurface* surface = QtSurfaceOf(lp);
  if (surface == nullptr) return;
  const int hold = model.SelectedTab();
  if (tabNo >= 0 && tabNo < static_cast<int>(model.Tabs().size())) model.SelectTab(tabNo);
  QPaintDevice* device = surface->Device();
  const DisplayFontArray fonts = DisplayFontsForDevice(device);
  const QtTextMeasure m(fonts, device);
  PageOptions o;
  o.measure = &m;
  o.target = PageTarget::Print;
  o.lineHeight = lp.LineHeight();
  o.leftMargin = lp.LeftMargin();
  // Relates the printer's resolution to the 96 dots per inch of the screen: 600 dots per inch give
  // a scale of 6.25.
  o.scale = lp.PrintPPI() / 96.0;
  // The columns that fit between the margins: a page 4800 wide with margins of 300 and characters
  // 60 wide has room for 70.
  o.widthColumns = std::max(1, (lp.PageWidth() - lp.LeftMargin() - lp.RightMargin()) / lp.CharWidth());
  o.color = surface->Color();
  o.topMargin = 0;
  o.clipRight = lp.PageWidth() - lp.RightMargin();
  const DisplayList dl = model.Layout(o);
  for (int line = 0; line < dl.lines && !lp.Stopped(); ++line) {
    lp.AdvancePrintLines(1);
    const int dy = lp.Y() - line * dl.lineHeight;
    PaintDisplayList(surface->Painter(), dl, fonts, m, dy, line, line);
  }
  // Printing must not change the tab the user is looking at, so the earlier selection is put back.
  if (tabNo >= 0 && hold >= 0) model.SelectTab(hold);
}

void TSolutionForm::PrintTab(LinePrinter& lp, int tabNo) { PrintSolutionTab(Model(), lp, tabNo); }

bool TSolutionForm::PrintToPdf(const QString& path, int tabNo) {
  QtPdfSurface pdf(path);
  LinePrinter lp(pdf);
  if (!lp.BeginPrintJob(PrintJobTitle(), 1)) return false;
  PrintTab(lp, tabNo);
  lp.EndPrintJob();
  return true;
}

// ---- The shell's entry points ----

namespace {
// The Solution window in the Print dialog: one item per tab, with the tabs'
// print marks kept here (a tab list that changes starts with no marks but
// the ones of the tabs that stayed).
class SolutionPrinting : public PrintableWindow {
 public:
  bool Exists() const override { return g_form != nullptr; }
  bool Visible() const override { return g_form != nullptr && g_form->ShownByProgram(); }
  // Content and tabs are answered from the model, so these questions work without a form.
  bool HasContent() const override { return SolutionModel().VarinSolution(); }
  int ItemCount() const override { return static_cast<int>(SolutionModel().Tabs().size()); }
  std::string ItemCaption(int i) const override { return SolutionModel().Tabs()[static_cast<size_t>(i)].caption; }
  bool ItemMarked(int i) const override {
    // The marks may be shorter than the tab list; a tab beyond their end counts as unmarked.
    return static_cast<size_t>(i) < marks_.size() && marks_[static_cast<size_t>(i)];
  }
  void SetItemMarked(int i, bool on) override {
    if (i < 0) return;
    // The list grows to the number of tabs on the first mark: with three tabs, marking item 2
    // gives false, false, true, and an index of 5 is ignored.
    if (marks_.size() < static_cast<size_t>(ItemCount())) marks_.resize(static_cast<size_t>(ItemCount()), false);
    if (static_cast<size_t>(i) < marks_.size()) marks_[static_cast<size_t>(i)] = on;
  }
  int CurrentItem() const override { return SolutionModel().SelectedTab(); }
  void SetCurrentItem(int i) override {
    if (g_form != nullptr) g_form->SelectTab(i);
  }
  bool TabsShown() const override { return SolutionModel().TabStripVisible(); }
  void Print(LinePrinter& lp, int item, const PrintContext&) override {
    if (g_form != nullptr) g_form->PrintTab(lp, item);
  }

 private:
  std::vector<bool> marks_;
};
// Registered by its address, so it lives as long as the program.
SolutionPrinting g_printing;
}  // namespace

// Creates and registers the window on the first call. Later calls return the same form and ignore
// their argument.
TSolutionForm* AttachSolutionWindow(ZorMainWindow* main) {
  if (g_form == nullptr) {
    g_form = new TSolutionForm;
    RegisterPrintableWindow(kPrintSolution, &g_printing);
    if (main != nullptr) {
      // Window-table entry 2; the table's index 0 holds entry 1 (Equations).
      QMdiSubWindow* sub = main->AddChild(g_form, 1);
      sub->resize(560, 380);
    }
  }
  return g_form;
}

TSolutionForm* SolutionForm() { return g_form; }

void ShowSolutionAfterSolve() {
  // Called without a form or without variables in the solution, this does nothing, so an empty
  // window does not come up.
  if (g_form == nullptr || !SolutionModel().VarinSolution()) return;
  g_form->Refresh();
  g_form->ShowInMainWindow();
}

namespace {
// What the compiler asks of the Solution window: a solution that is no longer
// valid is no longer shown; the Debug window is the window host's.
class QtSolutionWindowService : public SolutionWindowService {
 public:
  void ShowDebugWindow() override { DebugWindows().ShowDebugWindow(kDebugModeMissing, nullptr); }
};
class QtSolutionValues : public SolutionValuesService {
 public:
  // Mode 1 discards the solution as well as hiding the window; other modes only hide it.
  void Clear(int mode) override {
    if (mode == 1) {
      // The last solution is stale: nothing offers its values any more
      // (Windows > Solution stays disabled until the next solve), and the
      // equations are compiled afresh before the next calculation.
      ForgetSolution();
      EquationsCompiled = false;
      ChildWindowTable& w = ChildWindows();
      if (w.Exists(kSlotSolution) && w.IsShown(kSlotSolution)) w.HideChild(kSlotSolution);
    }
    // Asked again after the table, which may already have hidden the form; it also covers a form
    // that the table does not show.
    if (g_form != nullptr && g_form->ShownByProgram()) g_form->HideFromMainWindow();
  }
};
}  // namespace

void InstallSolutionWindowServices() {
  // Static because the installers are given addresses that must stay valid after this function
  // returns; repeated calls install the same objects.
  static QtFormatDialogService dialog;
  static QtSolutionWindowService window;
  static QtSolutionValues values;
  InstallFormatDialog(&dialog);
  InstallSolutionWindowService(&window);
  InstallSolutionValuesService(&values);
}

}  // namespace zor
