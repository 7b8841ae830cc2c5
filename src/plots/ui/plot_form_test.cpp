// The Plot window in the main window: two plot tabs built in code, the window
// shown through the window table, a tab switched by a mouse click on the tab
// strip, and the Plots and Windows menus following the plot list.
#include <gtest/gtest.h>

#include <QAction>
#include <QFontMetrics>
#include <QCheckBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QApplication>
#include <QMdiSubWindow>
#include <QMenu>
#include <QtTest/QTest>
#include <cmath>
#include <memory>

#include "app/child_windows.h"
#include "app/commands.h"
#include "app/engine.h"
#include "shell/program.h"
#include "shell/ui/main_frame.h"
#include "shell/ui/stand_in_windows.h"
#include "core/host.h"
#include "core/solution_values.h"
#include "equations/compile_state.h"
#include "equations/services.h"
#include "equations/solution_state.h"
#include "windows/solution/solution_window.h"
#include "windows/solution/ui/solution_form.h"
#include "documents/doc_io.h"
#include "core/ui/screenshot.h"
#include "core/ui/when_modal.h"
#include "plots/model/plot_list.h"
#include "plots/model/regression_plot.h"
#include "core/text_measure.h"
#include "plots/ui/curve_fit_dlg.h"
#include "plots/ui/plot_form.h"
#include "plots/window/plot_geometry.h"

namespace zor {
namespace {

PlotCurve Curve(int n, double xMax, double (*f)(double)) {
  PlotCurve c;
  c.AxisName = {"x", "y"};
  c.NPts = n;
  for (int i = 0; i < n; ++i) {
    const double x = xMax * i / (n - 1);
    c.X.push_back(x);
    c.Y.push_back(f(x));
  }
  c.MinV = {0, -1.5};
  c.MaxV = {xMax, 1.5};
  c.Interval = {xMax / 5, 0.5};
  c.GridLines = {true, true};
  // Scale numbers as a new plot gets them: automatic style, 3 digits.
  c.Style = {3, 3};
  c.PlotDigits = {3, 3};
  c.ColorNo = 2, c.LineNo = 3, c.SymbolNo = 1, c.PlotNo = 1;
  return c;
}

class PlotFormGui : public ::testing::Test {
 protected:
  void SetUp() override {
    ProgramSetup setup;
    setup.Engine.Hosts.Editor = &editor;
    setup.Engine.Hosts.Alerts = &alerts;
    setup.Engine.Hosts.Warnings = &warnings;
    StartProgram(setup);
    Plots().DisposeAll();
  }
  void TearDown() override {
    frame.reset();
    Plots().DisposeAll();
    InstallWarningHost(nullptr);
    InstallEditorHost(nullptr);
    InstallAlertHost(nullptr);
    ResetProgramState();
  }
  PlainTextEditorHost editor;
  HeadlessAlertHost alerts;
  CollectingWarningHost warnings;
  std::unique_ptr<MainFrame> frame;
};

TEST_F(PlotFormGui, ShowsTabsAndSwitchesByClick) {
  frame = std::make_unique<MainFrame>("ZOR", 1024);
  frame->resize(1000, 720);
  auto* equations = new EquationsStandIn;
  editor.Attach(equations);
  frame->AddChildWindow(equations, kSlotEquations);
  TPlotForm* form = AttachPlotWindow(frame.get());
  InstallCurveFitDialog(frame.get());
  frame->show();
  ASSERT_TRUE(ChildWindows().Exists(kSlotPlot));
  EXPECT_FALSE(ChildWindows().IsShown(kSlotPlot));

  // No plots: the menus have nothing to offer.
  frame->UpdateNow();
  EXPECT_FALSE(frame->Action("ShowPlotWindow")->isEnabled());
  EXPECT_FALSE(frame->Action("CurveFit")->isEnabled());

  PlotTab& a = Plots().CreateTab();
  a.Curves.push_back(Curve(40, 6.283, [](double x) { return std::sin(x); }));
  PlotTab& b = Plots().CreateTab();
  b.UserCaption = "Cosine";
  b.Curves.push_back(Curve(25, 12.566, [](double x) { return std::cos(x); }));
  Plots().Select(0);

  ChildWindows().ShowChild(kSlotPlot);
  ChildWindows().BringToFront(kSlotPlot);
  ASSERT_TRUE(QTest::qWaitForWindowExposed(form));
  QApplication::processEvents();
  EXPECT_TRUE(ChildWindows().IsShown(kSlotPlot));
  EXPECT_EQ(ChildWindows().TabCaptions(kSlotPlot), (std::vector<std::string>{"Plot 1", "Cosine"}));
  EXPECT_EQ(ChildWindows().CurrentTab(kSlotPlot), 0);
  ASSERT_EQ(form->TabStrip()->count(), 2);
  EXPECT_EQ(form->windowTitle(), "Plot 1");
  EXPECT_GT(form->PaintCount(), 0);

  frame->UpdateNow();
  EXPECT_TRUE(frame->Action("ShowPlotWindow")->isEnabled());
  EXPECT_TRUE(frame->Action("CurveFit")->isEnabled());
  // The Windows menu lists the plot tabs.
  QAction* plots = frame->Action("ShowPlotWindow");
  ASSERT_NE(plots->menu(), nullptr);
  QStringList items;
  for (QAction* it : plots->menu()->actions()) items << it->text();
  EXPECT_TRUE(items.join("|").contains("Cosine")) << items.join("|").toStdString();

  // The curve is drawn: some pixel inside the plot rectangle is not background.
  const QImage first = form->Canvas()->grab().toImage();
  SaveScreenshot(frame.get(), "plot_window_first_tab");

  // A click on the second tab makes it current and draws it.
  const int paints = form->PaintCount();
  const QRect second = form->TabStrip()->tabRect(1);
  QTest::mouseClick(form->TabStrip(), Qt::LeftButton, {}, second.center());
  QApplication::processEvents();
  EXPECT_EQ(Plots().Current, 1);
  EXPECT_EQ(ChildWindows().CurrentTab(kSlotPlot), 1);
  EXPECT_EQ(form->windowTitle(), "Cosine");
  QTest::qWait(50);
  EXPECT_GT(form->PaintCount(), paints);
  const QImage other = form->Canvas()->grab().toImage();
  EXPECT_NE(first, other);
  SaveScreenshot(frame.get(), "plot_window_second_tab");

  // The window table selects tabs too (Windows menu, macro commands).
  ChildWindows().SelectTab(kSlotPlot, 0);
  EXPECT_EQ(Plots().Current, 0);
  EXPECT_EQ(form->TabStrip()->currentIndex(), 0);

  // A tab added while the window is shown appears when it is shown again.
  Plots().CreateTab().Curves.push_back(Curve(10, 1, [](double x) { return x * x - 1; }));
  ChildWindows().ShowChild(kSlotPlot);
  ChildWindows().BringToFront(kSlotPlot);
  QApplication::processEvents();
  form->Sync();
  EXPECT_EQ(form->TabStrip()->count(), 3);

  // Closing only hides it; the plots stay.
  form->Frame()->close();
  QApplication::processEvents();
  EXPECT_FALSE(ChildWindows().IsShown(kSlotPlot));
  EXPECT_TRUE(ChildWindows().Exists(kSlotPlot));
  EXPECT_EQ(Plots().Count(), 3);

  // With every plot gone the window hides itself when shown.
  Plots().DisposeAll();
  ChildWindows().ShowChild(kSlotPlot);
  QTest::qWait(20);
  EXPECT_FALSE(ChildWindows().IsShown(kSlotPlot));
  EXPECT_TRUE(ChildWindows().TabCaptions(kSlotPlot).empty());
}


// Curve Fit > Plot on the plot that is shown: the fitted curve and its
// legend are drawn at once, and the legend's middle dot is one character.
TEST_F(PlotFormGui, CurveFitPlotRepaintsTheShownPlotAtOnce) {
  frame = std::make_unique<MainFrame>("ZOR", 1024);
  frame->resize(1000, 720);
  auto* equations = new EquationsStandIn;
  editor.Attach(equations);
  frame->AddChildWindow(equations, kSlotEquations);
  TPlotForm* form = AttachPlotWindow(frame.get());
  InstallCurveFitDialog(frame.get());
  frame->show();
  PlotCurve data = Curve(12, 5, [](double x) { return 1 + 0.5 * x * x; });
  data.TableNo = 2;
  Plots().CreateTab().Curves.push_back(data);
  Plots().Select(0);
  ChildWindows().ShowChild(kSlotPlot);
  ChildWindows().BringToFront(kSlotPlot);
  ASSERT_TRUE(QTest::qWaitForWindowExposed(form));
  QTest::qWait(50);
  const QImage before = form->Canvas()->grab().toImage();
  const int paints = form->PaintCount();

  WhenModal([](QWidget* w) {
    auto* d = qobject_cast<TCurveFitDlg*>(w);
    ASSERT_NE(d, nullptr);
    QTest::mouseClick(d->PolyB, Qt::LeftButton);
    d->OrderBox->setValue(2);
    QTest::mouseClick(d->OKBtn, Qt::LeftButton);  // Fit
    d->LegendBox->setChecked(true);
    QTest::mouseClick(d->OKBtn, Qt::LeftButton);  // Plot
  });
  Commands().Run("Dialog:CurveFit");
  QTest::qWait(50);
  const PlotTab& t = *Plots().Tab(1);
  ASSERT_EQ(t.Curves.size(), 2u);
  ASSERT_EQ(t.Texts.size(), 1u);
  EXPECT_NE(t.Texts[0].theText.find("\xC2\xB7"), std::string::npos) << t.Texts[0].theText;
  EXPECT_GT(form->PaintCount(), paints);
  EXPECT_NE(form->Canvas()->grab().toImage(), before);
  SaveScreenshot(frame.get(), "plot_window_curve_fit");
}

// A regression plot of large values: its turned Y axis title stands left of
// the scale numbers on screen (picture plot_window_regression_titles).
TEST_F(PlotFormGui, RegressionPlotTitleStandsLeftOfTheNumbers) {
  frame = std::make_unique<MainFrame>("ZOR", 1024);
  frame->resize(1000, 720);
  TPlotForm* form = AttachPlotWindow(frame.get());
  frame->show();
  RegressionPlotInput in;
  for (int i = 0; i < 8; ++i) {
    in.Actual.push_back(20150.5 + 260.25 * i);
    in.Predicted.push_back(20150.5 + 260.25 * i + (i % 3 - 1) * 40.125);
  }
  in.LastRow = 8;
  in.DependentName = "W_net";
  in.UnitsText = "[kW]";
  const FixedPitchMeasure measure(4, 12);  // narrower than the screen's: the placement alone would overlap
  AddRegressionPlot(in, 0, measure);
  ChildWindows().ShowChild(kSlotPlot);
  ChildWindows().BringToFront(kSlotPlot);
  ChildWindows().SelectTab(kSlotPlot, Plots().Current);
  ASSERT_TRUE(QTest::qWaitForWindowExposed(form));
  QTest::qWait(50);
  const PlotTab& t = *Plots().CurrentTab();
  const PlotText& title = t.Texts.back();
  ASSERT_EQ(title.IsAxisTitle, 2);
  // The numbers ("20,000"-wide at the axis font) lie between the title and the plot.
  const QFontMetrics fm(QFont("Arial", 10));
  EXPECT_LT(title.theRect.Right, t.H0 - fm.horizontalAdvance("20000")) << title.theRect.Right << " " << t.H0;
  SaveScreenshot(frame.get(), "plot_window_regression_titles");
}

void SendMouse(QWidget* w, QEvent::Type type, QPoint at, Qt::MouseButton button, Qt::MouseButtons buttons,
               Qt::KeyboardModifiers mods = {}) {
  QMouseEvent e(type, QPointF(at), w->mapToGlobal(QPointF(at)), button, buttons, mods);
  QApplication::sendEvent(w, &e);
  QApplication::processEvents();
}

void DragMouse(QWidget* w, QPoint from, QPoint to, Qt::KeyboardModifiers mods = {}) {
  SendMouse(w, QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton, mods);
  SendMouse(w, QEvent::MouseMove, (from + to) / 2, Qt::NoButton, Qt::LeftButton, mods);
  SendMouse(w, QEvent::MouseMove, to, Qt::NoButton, Qt::LeftButton, mods);
  SendMouse(w, QEvent::MouseButtonRelease, to, Qt::LeftButton, Qt::NoButton, mods);
}

TEST_F(PlotFormGui, EditsTextsObjectsAndTabsWithMouseAndKeys) {
  frame = std::make_unique<MainFrame>("ZOR", 1024);
  frame->resize(1000, 760);
  TPlotForm* form = AttachPlotWindow(frame.get());
  frame->show();
  PlotTab& a = Plots().CreateTab();
  a.UserCaption = "P";
  a.Settings.TabColor = 0x80FFFF;  // light yellow (0x00BBGGRR)
  a.Curves.push_back(Curve(40, 6.283, [](double x) { return std::sin(x); }));
  Plots().NewText(1, "Peak", 0, 0, 1, 12, 0, 1, false);
  a.Texts.back().theRect = {200, 140, 999, 999};
  PlotObject box;
  box.ObjectType = static_cast<uint8_t>(PlotObjectKind::Box);
  box.theRect = {300, 250, 400, 300};
  box.LineColor = 0xFF0000;
  box.LineNo = 1;
  a.Objects.push_back(box);
  PlotTab& b = Plots().CreateTab();
  b.Curves.push_back(Curve(25, 12.566, [](double x) { return std::cos(x); }));
  Plots().Select(0);
  ChildWindows().ShowChild(kSlotPlot);
  ChildWindows().BringToFront(kSlotPlot);
  ASSERT_TRUE(QTest::qWaitForWindowExposed(form));
  form->Frame()->resize(760, 620);
  QApplication::processEvents();
  QWidget* canvas = form->Canvas();
  canvas->repaint();
  PlotTab& t = Plots().Tabs[0];
  ASSERT_TRUE(t.Settings.ShowToolBar);
  EXPECT_TRUE(form->ToolBar()->isVisible());
  ASSERT_NE(t.Texts[0].theRect.Right, 999) << "the text is measured when drawn";

  // A click on the text selects it; a click on the box with Shift adds the box.
  const QPoint text(t.Texts[0].theRect.Left + 3, t.Texts[0].theRect.Top + 3);
  SendMouse(canvas, QEvent::MouseButtonPress, text, Qt::LeftButton, Qt::LeftButton);
  SendMouse(canvas, QEvent::MouseButtonRelease, text, Qt::LeftButton, Qt::NoButton);
  EXPECT_TRUE(t.Texts[0].Selected);
  SendMouse(canvas, QEvent::MouseButtonPress, {350, 275}, Qt::LeftButton, Qt::LeftButton, Qt::ShiftModifier);
  SendMouse(canvas, QEvent::MouseButtonRelease, {350, 275}, Qt::LeftButton, Qt::NoButton, Qt::ShiftModifier);
  EXPECT_TRUE(t.Objects[0].Selected);
  EXPECT_TRUE(t.Texts[0].Selected);
  canvas->repaint();
  ShowAndSaveScreenshot(frame.get(), "plot_window_selection");

  // Dragging the text moves both selected items.
  DragMouse(canvas, text, text + QPoint(20, 10));
  EXPECT_EQ(t.Texts[0].theRect.Left, 220);
  EXPECT_EQ(t.Objects[0].theRect.Left, 320);
  // Arrow keys move the selection; Esc does not drop it.
  QTest::keyClick(canvas, Qt::Key_Down);
  EXPECT_EQ(t.Texts[0].theRect.Top, 151);

  // A rubber band: drawn over the cached plot while the button is down.
  SendMouse(canvas, QEvent::MouseButtonPress, {150, 330}, Qt::LeftButton, Qt::LeftButton);
  EXPECT_FALSE(t.Texts[0].Selected);
  SendMouse(canvas, QEvent::MouseMove, {420, 350}, Qt::NoButton, Qt::LeftButton);
  SendMouse(canvas, QEvent::MouseMove, {450, 380}, Qt::NoButton, Qt::LeftButton);
  EXPECT_EQ(form->Editor().Mode(), DragMode::Band);
  canvas->repaint();
  SaveScreenshot(frame.get(), "plot_window_rubber_band");
  SendMouse(canvas, QEvent::MouseButtonRelease, {450, 380}, Qt::LeftButton, Qt::NoButton);
  EXPECT_EQ(form->Editor().Mode(), DragMode::None);

  // Right and Left with nothing selected change the tab.
  ClearPlotSelection(t);
  QTest::keyClick(canvas, Qt::Key_Right);
  EXPECT_EQ(Plots().Current, 1);
  QTest::keyClick(canvas, Qt::Key_Left);
  EXPECT_EQ(Plots().Current, 0);

  // A double click on empty space hides the tool bar, and shows it again.
  QTest::mouseDClick(canvas, Qt::LeftButton, {}, QPoint(720, 580));
  QApplication::processEvents();
  EXPECT_FALSE(Plots().Tabs[0].Settings.ShowToolBar);
  EXPECT_FALSE(form->ToolBar()->isVisible());
  QTest::mouseDClick(canvas, Qt::LeftButton, {}, QPoint(720, 580));
  QApplication::processEvents();
  EXPECT_TRUE(form->ToolBar()->isVisible());

  // The first tab is painted in its colour.
  const QImage strip = form->TabStrip()->grab().toImage();
  const QRect first = form->TabStrip()->tabRect(0);
  EXPECT_EQ(strip.pixelColor(first.left() + 3, first.center().y()), QColor(0xFF, 0xFF, 0x80));

  // A double click on the box opens the objects' pop-up menu; with one object
  // the z-order items are off.
  QTest::mouseDClick(canvas, Qt::LeftButton, {}, QPoint(t.Objects[0].theRect.Left + 1, t.Objects[0].theRect.Top + 20));
  QApplication::processEvents();
  ASSERT_TRUE(form->ObjectMenu()->isVisible());
  EXPECT_TRUE(t.Objects[0].Selected);
  EXPECT_FALSE(form->ObjectMenu()->findChild<QAction*>("MovetoFront")->isEnabled());
  form->ObjectMenu()->hide();
  ClearPlotSelection(t);

  // With the zoom button down a band makes a zoomed copy in a new tab.
  form->SetToolButtons(false, true);
  DragMouse(canvas, {200, 200}, {400, 350});
  form->SetToolButtons(false, false);
  ASSERT_EQ(form->TabStrip()->count(), 3);
  EXPECT_EQ(form->TabStrip()->tabText(2), "P (zoom)");
  EXPECT_EQ(Plots().Current, 2);
  EXPECT_LT(Plots().Tabs[2].Curves[0].MaxV[0], Plots().Tabs[0].Curves[0].MaxV[0]);
  canvas->repaint();
  SaveScreenshot(frame.get(), "plot_window_zoomed");
  form->DeleteTabAt(2);
  form->ShowTab(0);

  // Tab commands: duplicate, move, delete; the strip follows.
  form->DuplicateCurrent();
  ASSERT_EQ(form->TabStrip()->count(), 3);
  EXPECT_EQ(form->TabStrip()->tabText(2), "P (copy)");
  EXPECT_EQ(Plots().Current, 2);
  form->MoveTabTo(2, 0);
  EXPECT_EQ(form->TabStrip()->tabText(0), "P (copy)");
  EXPECT_EQ(form->windowTitle(), "P (copy)");
  form->DeleteTabAt(0);
  EXPECT_EQ(form->TabStrip()->count(), 2);
  SaveScreenshot(frame.get(), "plot_window_tabs");
  // Deleting every tab hides the window.
  form->DeleteTabAt(0);
  form->DeleteTabAt(0);
  QTest::qWait(20);
  EXPECT_FALSE(ChildWindows().IsShown(kSlotPlot));
}


// Deleting a plot tab by the user makes the shown solution stale: Windows >
// Solution no longer offers the old values, and the next calculation
// compiles the equations afresh.
TEST_F(PlotFormGui, DeletingATabMakesTheSolutionStale) {
  frame = std::make_unique<MainFrame>("ZOR", 1024);
  frame->resize(1000, 720);
  auto* equations = new EquationsStandIn;
  editor.Attach(equations);
  frame->AddChildWindow(equations, kSlotEquations);
  frame->AddChildWindow(new TSolutionForm, kSlotSolution);
  InstallSolutionWindowServices();
  TPlotForm* form = AttachPlotWindow(frame.get());
  frame->show();
  equations->EditorWidget()->setPlainText("x = 2\ny = x^2\n");
  frame->Action("Solve")->trigger();
  QApplication::processEvents();
  ASSERT_TRUE(SolutionAvailable());
  ASSERT_TRUE(EquationsCompiled);
  for (int i = 0; i < 2; ++i) Plots().CreateTab().Curves.push_back(Curve(10, 1.0, [](double x) { return x; }));
  Plots().Select(0);
  ChildWindows().ShowChild(kSlotPlot);
  frame->UpdateNow();
  EXPECT_TRUE(frame->Action("ShowSolution")->isEnabled());

  form->DeleteTabAt(0);
  frame->UpdateNow();
  EXPECT_FALSE(SolutionAvailable());
  EXPECT_FALSE(EquationsCompiled);
  EXPECT_FALSE(frame->Action("ShowSolution")->isEnabled());
  EXPECT_FALSE(ChildWindows().IsShown(kSlotSolution));
  InstallSolutionValuesService(nullptr);
  InstallSolutionWindowService(nullptr);
  InstallFormatDialog(nullptr);
}

TEST_F(PlotFormGui, DocumentWithPlotsShowsTheWindow) {
  frame = std::make_unique<MainFrame>("ZOR", 1024);
  frame->resize(1000, 720);
  TPlotForm* form = AttachPlotWindow(frame.get());
  frame->show();
  // A document without plots leaves the window hidden.
  DocumentWindows().ShowDocumentWindows();
  QApplication::processEvents();
  EXPECT_FALSE(ChildWindows().IsShown(kSlotPlot));
  PlotTab& a = Plots().CreateTab();
  a.Curves.push_back(Curve(10, 1, [](double x) { return x; }));
  Plots().CreateTab().Curves.push_back(Curve(10, 1, [](double x) { return -x; }));
  Plots().Current = 1;
  DocumentWindows().ShowDocumentWindows();
  QApplication::processEvents();
  EXPECT_TRUE(ChildWindows().IsShown(kSlotPlot));
  EXPECT_EQ(form->TabStrip()->count(), 2);
  EXPECT_EQ(form->TabStrip()->currentIndex(), 1);
  // Before a save the window's size goes into the tab.
  form->Frame()->resize(700, 500);
  QApplication::processEvents();
  DocumentWindows().StoreWindowState();
  EXPECT_EQ(Plots().Tabs[1].Settings.PlotWindowWidth, 700);
  InstallDocumentWindowsService(nullptr);
}

}  // namespace
}  // namespace zor
