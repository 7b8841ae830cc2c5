// The Plot window's 3-D view, the Modify 3-D dialog, the cross-hairs and the
// animation panel, shown offscreen with screenshots of each.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>


#include <QApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QTemporaryDir>
#include <QtTest/QTest>
#include <cmath>
#include <memory>

#include "analyses/solve_table.h"
#include "app/child_windows.h"
#include "app/engine.h"
#include "shell/program.h"
#include "shell/ui/main_frame.h"
#include "shell/ui/stand_in_windows.h"
#include "core/document_resets.h"
#include "core/host.h"
#include "core/ui/screenshot.h"
#include "core/ui/when_modal.h"
#include "plots/draw/plot_draw.h"
#include "plots/model/plot_list.h"
#include "plots/ui/animation_panel.h"
#include "plots/ui/crosshairs.h"
#include "plots/ui/modify3d_dlg.h"
#include "plots/ui/plot3d_view.h"
#include "plots/ui/plot_form.h"
#include "plots/window/plot_window_hosts.h"

namespace zor {
namespace {

// z = sin(x) cos(y) over a 40 x 40 grid.
PlotCurve Surface() {
  // The first 20 entries of X and Y are a header and the samples follow from index 20, so the two
  // header writes at index 0 and the push_back calls below depend on the arrays being sized to 20
  // first.
  const int n = 40;
  PlotCurve c;
  c.PlotType = static_cast<uint8_t>(PlotKind::Plot3D);
  c.YScale = 1;
  c.X.assign(20, 0);
  c.Y.assign(20, 0);
  c.X[0] = c.Y[0] = n;
  // X[1] and X[2] hold the X range 0 to 6.28 and Y[1] and Y[2] the Y range. The grid-position test
  // further down reads 3.14, the middle of this X range, when the bar stands at 0.
  c.X[1] = 0, c.X[2] = 6.28, c.X[3] = -1, c.X[4] = 1;
  c.Y[1] = 0, c.Y[2] = 6.28, c.Y[3] = 1, c.Y[4] = 0.5;
  // The camera goes into X[5] to X[7] and the scaling into Y[5] to Y[7]. The X scale bar test
  // checks Y[5] for the value it has set.
  c.X[5] = 5.54, c.X[6] = 3.6, c.X[7] = 6.5;
  c.Y[5] = c.Y[6] = c.Y[7] = 1;
  c.X[8] = c.Y[8] = -1;
  c.X[9] = c.Y[9] = 1;
  c.X[10] = -1, c.Y[10] = 1;
  // Both loops include n, so 40 steps give 41 x 41 samples. Sample (i, j) lands at index 20 + i *
  // 41 + j.
  for (int i = 0; i <= n; ++i)
    for (int j = 0; j <= n; ++j) {
      const double z = std::sin(6.28 * i / n) * std::cos(6.28 * j / n);
      // Heights are stored as a fraction of the range -1 to 1: z = -1 gives 0, z = 0 gives 0.5 and
      // z = 1 gives 1.
      c.X.push_back((z + 1) / 2);
      c.Y.push_back((z + 1) / 2);
    }
  // 20 header entries and 41 * 41 = 1681 samples make 1701, which fits in int16_t. A grid of 181
  // steps or more would overflow it.
  c.NPts = static_cast<int16_t>(c.X.size());
  c.AxisName = {"x", "y"};
  c.ContourVarAxisName = c.ContourColorVarName = "z";
  return c;
}

// A helix of m points in set p.
PlotCurve Helix(int m, int p, int color, double phase) {
  // X holds the header, then m x values, then m z values. Y holds the header and m y values and is
  // padded with zeros to the same length. m must be at least 2, because the z step divides by m -
  // 1.
  PlotCurve c;
  c.PlotType = static_cast<uint8_t>(PlotKind::Plot3D);
  c.YScale = 2;
  c.PlotNo = static_cast<int16_t>(p);
  c.SymbolNo = 1;
  c.SymbolSize = 6;
  c.SymbolShowEvery = 1;
  c.LineNo = 1;
  c.ColorNo = static_cast<int16_t>(color);
  c.TableNo = 1;
  c.X.assign(20, 0);
  c.Y.assign(20, 0);
  c.X[1] = -1, c.X[2] = 1, c.X[3] = -1;
  c.Y[1] = -1, c.Y[2] = 1, c.Y[3] = 1;
  c.X[5] = 5.54, c.X[6] = 3.6, c.X[7] = 6.5;  // the isometric camera
  c.Y[5] = c.Y[6] = c.Y[7] = 1;
  c.X[8] = c.Y[8] = -1;
  c.X[9] = c.Y[9] = 1;
  for (int q = 0; q < m; ++q) {
    c.X.push_back(0.8 * std::cos(phase + q * 0.3));
    c.Y.push_back(0.8 * std::sin(phase + q * 0.3));
  }
  // z climbs evenly from -1 to 1: for m = 40 the first point is -1 + 0 and the last is -1 + 78 /
  // 39 = 1.
  for (int q = 0; q < m; ++q) c.X.push_back(-1 + 2.0 * q / (m - 1));
  c.Y.resize(c.X.size(), 0);
  // The count covers the header and both blocks of m values, so a helix of 40 points has NPts =
  // 100.
  c.NPts = static_cast<int16_t>(20 + 2 * m);
  c.AxisName = {"x", "y"};
  c.ContourVarAxisName = p == 1 ? "z" : "w";
  return c;
}

// Samples f at n evenly spaced points from 0 to 10, both ends included; n must be at least 2. With
// n = 5 the x values are 0, 2.5, 5, 7.5 and 10. The parameter is a plain function pointer, so the
// lambdas passed in cannot capture anything.
PlotCurve Line2D(int n, double (*f)(double)) {
  PlotCurve c;
  c.AxisName = {"x", "y"};
  c.NPts = static_cast<int16_t>(n);
  for (int i = 0; i < n; ++i) {
    const double x = 10.0 * i / (n - 1);
    c.X.push_back(x);
    c.Y.push_back(f(x));
  }
  c.MinV = {0, -1.5};
  c.MaxV = {10, 1.5};
  c.Interval = {2, 0.5};
  c.Style = {3, 3};
  c.PlotDigits = {3, 3};
  c.ColorNo = 2, c.LineNo = 1, c.SymbolNo = 1, c.PlotNo = 1;
  return c;
}

// Runs each test in a started program with a real main frame and the Plot window attached. The
// plot list is shared by the whole process, so it is emptied on both sides of a test; that is why
// the tests can address their first tab as index 0.
class PlotViewGui : public ::testing::Test {
 protected:
  void SetUp() override {
    // The hosts are handed over before StartProgram, so the program has them from its start. They
    // are members of the fixture and so live until after TearDown has uninstalled them.
    ProgramSetup setup;
    setup.Engine.Hosts.Editor = &editor;
    setup.Engine.Hosts.Alerts = &alerts;
    setup.Engine.Hosts.Warnings = &warnings;
    StartProgram(setup);
    Plots().DisposeAll();
    frame = std::make_unique<MainFrame>("ZOR", 1024);
    frame->resize(1100, 800);
    auto* equations = new EquationsStandIn;
    editor.Attach(equations);
    frame->AddChildWindow(equations, kSlotEquations);
    form = AttachPlotWindow(frame.get());
    frame->show();
  }
  void TearDown() override {
    // The windows go first, while the plot list and the hosts they use are still there. The hosts
    // are uninstalled after that, before the fixture's members are destroyed.
    frame.reset();
    Plots().DisposeAll();
    InstallWarningHost(nullptr);
    InstallEditorHost(nullptr);
    InstallAlertHost(nullptr);
    ResetProgramState();
  }
  // Brings the Plot window up on the given tab. An ASSERT failing in here leaves this helper but
  // not the calling test. The resize comes after ShowTab because showing a tab applies the window
  // size stored in it.
  void ShowPlots(int index) {
    Plots().Select(index);
    ChildWindows().ShowChild(kSlotPlot);
    ChildWindows().BringToFront(kSlotPlot);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form));
    form->ShowTab(index);
    if (form->Frame() != nullptr) form->Frame()->resize(980, 720);
    QApplication::processEvents();
  }
  PlainTextEditorHost editor;
  HeadlessAlertHost alerts;
  CollectingWarningHost warnings;
  std::unique_ptr<MainFrame> frame;
  TPlotForm* form = nullptr;
};

TEST_F(PlotViewGui, SurfaceWithPanelAndLegend) {
  // The tab is filled completely before ShowPlots, since showing it is what loads its settings
  // into the view and the panel.
  PlotTab& t = Plots().CreateTab();
  t.Curves.push_back(Surface());
  t.Curves[0].X[4] = 1;  // legend shown
  t.Settings.ExtraB[3] = 3;  // axis scales and names
  t.Settings.ExtraB[5] = 1;  // axes with their legend
  t.Settings.ExtraB[7] = 1;  // rainbow
  t.Settings.ExtraInt = {0, 0, 0, 100, 60, 500, 0};
  ShowPlots(0);
  Plot3DController* c = Plot3DOf(form);
  ASSERT_NE(c, nullptr);
  EXPECT_TRUE(c->View()->isVisible());
  EXPECT_TRUE(c->Panel()->isVisible());
  EXPECT_TRUE(c->Panel()->ShowLegendCB->isChecked());
  EXPECT_FALSE(c->Panel()->ModPlot3DBtn->isVisible());
  EXPECT_EQ(c->Panel()->ColorCB->checkState(), Qt::Checked);
  EXPECT_TRUE(SaveScreenshot(form, "plot3d_surface"));

  // The presets place the camera; the panel's bars store into the tab.
  c->Panel()->FrontBtn->click();
  EXPECT_EQ(c->State().camera, kCameraFront);
  c->Panel()->XScaleTB->setValue(-10);
  // The bar value -10 stands for a scale of 0.1. The next line checks that the handler also wrote
  // it into the tab, in entry Y[5] of the first curve.
  EXPECT_DOUBLE_EQ(c->State().scaling.x, 0.1);
  EXPECT_DOUBLE_EQ(Plots().Tabs[0].Curves[0].Y[5], 0.1);
  c->Panel()->XScaleTB->setValue(0);
  c->Panel()->IsometricBtn->click();
  EXPECT_EQ(c->State().camera, kCameraIsometric);

  // Up and Down over the view: the focal length times 105/100 and back.
  c->Panel()->FocalLengthTB->setValue(100);
  // The steps are rounded to whole numbers: 100 * 1.05 = 105, then 105 * 1.05 = 110.25 gives 110,
  // then 110 / 1.05 = 104.76 gives 105.
  const std::pair<Qt::Key, int> steps[] = {{Qt::Key_Up, 105}, {Qt::Key_Up, 110}, {Qt::Key_Down, 105}};
  for (const auto& [key, want] : steps) {
    QTest::keyClick(c->View(), key);
    EXPECT_EQ(c->State().focalLength, want);
  }
  c->Panel()->FocalLengthTB->setValue(100);

  // Ctrl+Shift with the X and Y planes on reads the surface out in the caption.
  c->Panel()->XGridCB->setChecked(true);
  c->Panel()->YGridCB->setChecked(true);
  // Position 0 is the middle of the bar, so the X plane stands at (0 + 6.28) / 2 = 3.14.
  c->Panel()->XGridPosition->setValue(0);
  c->Panel()->YGridPosition->setValue(0);
  EXPECT_EQ(c->Panel()->XValue->text(), "3.14");
  // The caption is kept here because switching the read-out off has to put exactly this text back.
  const QString caption = form->windowTitle();
  c->ShowCoordinates(true);
  EXPECT_TRUE(form->windowTitle().startsWith("at x=3.14 and y=3.14,   z=")) << form->windowTitle().toStdString();
  c->ShowCoordinates(false);
  EXPECT_EQ(form->windowTitle(), caption);
  EXPECT_TRUE(SaveScreenshot(form, "plot3d_surface_grid_planes"));

  // The grid limits: the position bar's context menu asks for the values the
  // planes' lines reach along its axis (here 0 to 6.28, the whole X range).
  WhenModalDialog([](QDialog* d) {
    // rfind with position 0 matches at the start of the string or not at all, so a result of 0
    // means that the title begins with this text.
    EXPECT_EQ(d->windowTitle().toStdString().rfind("Grid limits for ", 0), 0u);
    auto* lo = d->findChild<QLineEdit*>("MinEdit");
    auto* hi = d->findChild<QLineEdit*>("MaxEdit");
    ASSERT_NE(lo, nullptr);
    ASSERT_NE(hi, nullptr);
    EXPECT_EQ(lo->text(), "0");
    lo->setText("3.14");
    d->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
  });
  // The callback is registered before this signal is emitted, as the limits are checked directly
  // after it and the dialog must have been answered by then.
  emit c->Panel()->XGridPosition->customContextMenuRequested(QPoint(2, 2));
  // Limits are stored in scene units, where the axis runs from -1 to 1. The entered 3.14 becomes 2
  // * 3.14 / 6.28 - 1 = 0, and the untouched maximum 6.28 becomes 1.
  EXPECT_NEAR(c->State().gridSpan[0].min, 0.0, 1e-3);
  EXPECT_NEAR(c->State().gridSpan[0].max, 1.0, 1e-9);
  EXPECT_TRUE(SaveScreenshot(form, "plot3d_grid_limits"));

  // The window keeps the panel's width; a 2-D tab lets it narrow again.
  ASSERT_NE(form->Frame(), nullptr);
  // 400 is below the 640 pixels a 3-D tab asks for, so the form has to stay wider than this
  // request.
  form->Frame()->resize(400, 600);
  QApplication::processEvents();
  EXPECT_GE(form->width(), Plot3DController::kMinimumWidth3D);
  PlotTab& flat = Plots().CreateTab();
  flat.Curves.push_back(Surface());
  // The plot type of the first curve decides here: the same data with type 0 makes a tab that Is3D
  // reports as flat.
  flat.Curves[0].PlotType = 0;
  form->ShowTab(1);
  QApplication::processEvents();
  EXPECT_FALSE(Plots().Tabs[1].Is3D());
  EXPECT_EQ(form->minimumWidth(), 0);
}

// Texts and objects of a 3-D tab move with the mouse as on a 2-D tab; a
// press elsewhere turns the scene.
TEST_F(PlotViewGui, TextsAndObjectsMoveInTheSceneAndOtherPressesTurnIt) {
  PlotTab& t = Plots().CreateTab();
  t.Curves.push_back(Surface());
  t.Settings.ExtraInt = {0, 0, 0, 100, 60, 500, 0};
  PlotText note;
  note.theText = "note";
  note.theRect = {600, 80, 660, 96};
  t.Texts.push_back(note);
  PlotObject box;
  box.ObjectType = static_cast<uint8_t>(PlotObjectKind::Box);
  box.theRect = {100, 300, 160, 340};
  t.Objects.push_back(box);
  ShowPlots(0);
  Plot3DController* c = Plot3DOf(form);
  ASSERT_NE(c, nullptr);
  QWidget* view = c->View();
  // Delivers one mouse event straight to the view, with matching local and global positions, and
  // then runs the events it has queued.
  auto send = [&](QEvent::Type type, QPoint at, Qt::MouseButton button, Qt::MouseButtons buttons) {
    QMouseEvent e(type, QPointF(at), view->mapToGlobal(QPointF(at)), button, buttons, {});
    QApplication::sendEvent(view, &e);
    QApplication::processEvents();
  };
  // Takes the start in form coordinates, in which the text and object rectangles are given, and
  // maps it to the view. The moves carry no button of their own, just the held left button, as
  // real move events do.
  auto drag = [&](QPoint formFrom, QPoint by) {
    const QPoint from = view->mapFrom(form, formFrom);
    send(QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton);
    send(QEvent::MouseMove, from + by / 2, Qt::NoButton, Qt::LeftButton);
    send(QEvent::MouseMove, from + by, Qt::NoButton, Qt::LeftButton);
    send(QEvent::MouseButtonRelease, from + by, Qt::LeftButton, Qt::NoButton);
  };
  // The press at 605 falls inside the measured text. Moving by (30, 20) takes the corner from
  // (600, 80) to (630, 100).
  drag({605, 88}, {30, 20});  // the drawing measures the text: 600 to 619
  const PlotText& moved = Plots().Tabs[0].Texts[0];
  EXPECT_EQ(moved.theRect.Left, 630);
  EXPECT_EQ(moved.theRect.Top, 100);
  EXPECT_FALSE(moved.Selected);
  // (130, 320) is the middle of the box, and its left edge goes from 100 to 80.
  drag({130, 320}, {-20, 0});
  EXPECT_EQ(Plots().Tabs[0].Objects[0].theRect.Left, 80);
  EXPECT_FALSE(Plots().Tabs[0].Objects[0].Selected);

  // A double click, or a right press, on a text asks for its dialog.
  struct Dialogs : PlotDialogHost {
    std::vector<int> texts;
    bool FormatText(PlotTab&, int index) override {
      // Records which text was asked for. Returning false answers as a dialog that changed
      // nothing.
      texts.push_back(index);
      return false;
    }
  } dialogs;
  InstallPlotDialogs(&dialogs);
  const QPoint onText = view->mapFrom(form, QPoint(635, 105));
  send(QEvent::MouseButtonDblClick, onText, Qt::LeftButton, Qt::LeftButton);
  send(QEvent::MouseButtonPress, onText, Qt::RightButton, Qt::RightButton);
  send(QEvent::MouseButtonRelease, onText, Qt::RightButton, Qt::NoButton);
  // The host is a local object, so it is uninstalled before the test goes on.
  InstallPlotDialogs(nullptr);
  // One entry comes from the double click and one from the right press; the release after it must
  // add none.
  EXPECT_EQ(dialogs.texts, (std::vector<int>{0, 0}));

  const Vec3 cameraBefore = c->State().camera;
  // (400, 400) lies outside both the text and the box, so this drag turns the camera and leaves
  // the text at 630.
  drag({400, 400}, {40, 10});
  EXPECT_NE(c->State().camera.x, cameraBefore.x);
  EXPECT_EQ(Plots().Tabs[0].Texts[0].theRect.Left, 630);
}

TEST_F(PlotViewGui, PointsPlotAndModifyDialog) {
  PlotTab& t = Plots().CreateTab();
  t.UserCaption = "Helices";
  t.Curves = {Helix(40, 1, 2, 0), Helix(40, 2, 4, 3.14), Helix(20, 3, 9, 1.5)};
  t.Settings.ExtraB[5] = 1;
  t.Settings.ExtraInt = {0, 0, 0, 100, 60, 500, 0};
  PlotText legend;
  legend.theText = "helix 2";
  // This number ties the text to the curve whose PlotNo is 2, which is how deleting that curve
  // below takes the text with it.
  legend.LegendPlotNo = 2;
  legend.theRect = {700, 60, 780, 76};
  t.Texts.push_back(legend);
  ShowPlots(0);
  Plot3DController* c = Plot3DOf(form);
  ASSERT_NE(c, nullptr);
  // Points get the Modify button and no colour bar, whereas the surface test expects the button to
  // be hidden.
  EXPECT_TRUE(c->Panel()->ModPlot3DBtn->isVisible());
  EXPECT_FALSE(c->Panel()->ColorBar1->isVisible());
  EXPECT_TRUE(SaveScreenshot(form, "plot3d_points"));

  TModify3DDlg dlg(form);
  dlg.show();
  QApplication::processEvents();
  EXPECT_EQ(dlg.windowTitle(), "Modify Plot 1: Helices");
  ASSERT_EQ(dlg.PlotListBox->count(), 3);
  EXPECT_EQ(dlg.PlotListBox->item(0)->text(), "z vs x and y (Parametric table)");
  EXPECT_TRUE(SaveScreenshot(&dlg, "modify3d_dialog"));
  // Delete the second curve: its legend text goes with it.
  dlg.PlotListBox->clearSelection();
  dlg.PlotListBox->item(1)->setSelected(true);
  dlg.DeleteBtn->click();
  EXPECT_EQ(dlg.PlotListBox->count(), 2);
  EXPECT_TRUE(Plots().Tabs[0].Texts.empty());
  // Cancel brings the tab back as it was.
  dlg.reject();
  EXPECT_EQ(Plots().Tabs[0].Curves.size(), 3u);
  EXPECT_EQ(Plots().Tabs[0].Texts.size(), 1u);

  TModify3DDlg again(form);
  again.show();
  QApplication::processEvents();
  again.ColorBox->setCurrentIndex(5);
  again.ApplyBtn->click();
  // The test selects nothing in the list itself, and Apply is expected to act on the last of the
  // three curves.
  EXPECT_EQ(Plots().Tabs[0].Curves[2].ColorNo, 5);
  again.TitleEdit->setText(QString(100, 'T'));
  again.accept();
  // The stored caption is cut to 80 characters while the strip keeps the 100 that were typed.
  EXPECT_EQ(Plots().Tabs[0].UserCaption, std::string(80, 'T'));
  EXPECT_EQ(form->TabStrip()->tabText(0), QString(100, 'T'));
}

TEST_F(PlotViewGui, CrossHairsReadTheAxes) {
  PlotTab& t = Plots().CreateTab();
  t.Curves.push_back(Line2D(50, [](double x) { return std::sin(x); }));
  ShowPlots(0);
  CrossHairsController* ch = CrossHairsOf(form);
  ASSERT_NE(ch, nullptr);
  ch->SetOn(true);
  EXPECT_TRUE(ch->StatusBar()->isVisible());
  const PlotTab& shown = Plots().Tabs[0];
  // H0, HMax, V0 and VMax are the pixel edges set when the tab is drawn, so the window has to be
  // shown before they are read.
  const int midX = (shown.H0 + shown.HMax) / 2, midY = (shown.V0 + shown.VMax) / 2;
  ch->Follow({midX, midY});
  EXPECT_TRUE(ch->StatusText().startsWith(" X=")) << ch->StatusText().toStdString();
  EXPECT_TRUE(ch->StatusText().contains("Y=")) << ch->StatusText().toStdString();
  // Outside the plot the read-out is that of the nearest edge.
  ch->Follow({shown.H0 - 40, midY});
  // 40 pixels left of the plot still reads as X = 0, the lower axis limit that Line2D sets.
  EXPECT_TRUE(ch->StatusText().startsWith(" X=0.000")) << ch->StatusText().toStdString();
  ch->Follow({midX + 37, midY - 61});
  EXPECT_TRUE(SaveScreenshot(form, "plot_crosshairs"));
  ch->SetOn(false);
  EXPECT_FALSE(ch->StatusBar()->isVisible());
  // Shift and Ctrl held: cross-hairs until one of them is released.
  QTest::keyPress(form->Canvas(), Qt::Key_Control, Qt::ShiftModifier | Qt::ControlModifier);
  EXPECT_TRUE(ch->IsOn());
  QTest::keyRelease(form->Canvas(), Qt::Key_Control, Qt::ShiftModifier);
  EXPECT_FALSE(ch->IsOn());
}

TEST_F(PlotViewGui, AnimationPanelPlaysAndWritesFrames) {
  PlotTab& t = Plots().CreateTab();
  t.Curves = {Line2D(50, [](double x) { return std::sin(x); }), Line2D(50, [](double x) { return std::cos(x); }),
              Line2D(50, [](double x) { return std::sin(x) * std::cos(x); })};
  t.Curves[1].ColorNo = 4;
  t.Curves[2].ColorNo = 9;
  // The first curve keeps its default order, so three different orders give the three frames
  // expected below.
  t.Curves[1].AnimateOrder = 1;
  t.Curves[2].AnimateOrder = 2;
  t.Settings.Animate = 1;
  t.Settings.AnimateInterval = 100;
  // This is a copy by value: playing changes the curves in the tab, and they have to equal this
  // copy again when it ends.
  const std::vector<PlotCurve> before = t.Curves;
  ShowPlots(0);
  AnimationPanel* panel = AnimationPanelOf(form);
  ASSERT_NE(panel, nullptr);
  panel->FollowTab();
  EXPECT_TRUE(panel->isVisible());
  panel->Start();
  EXPECT_TRUE(PlotAnimationRunning());
  // A curve left out of a frame is marked by a negative LineNo, so the curves really are altered
  // while the animation runs.
  EXPECT_LT(Plots().Tabs[0].Curves[1].LineNo, 0);  // frame 0 shows the first curve only
  QApplication::processEvents();
  EXPECT_TRUE(SaveScreenshot(form, "plot_animation_panel"));
  // Three frames at 20 ms: done well within a second (the limit is for a
  // loaded machine).
  EXPECT_TRUE(QTest::qWaitFor([] { return !PlotAnimationRunning(); }, 10000));
  EXPECT_EQ(Plots().Tabs[0].Curves, before);

  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const std::string name = (dir.path() + "/cycle.png").toStdString();
  // WriteFrames returns an error text, empty on success. It puts a five-digit number before the
  // extension, starting at 00001.
  EXPECT_EQ(panel->WriteFrames(name), "");
  for (const char* f : {"/cycle_00001.png", "/cycle_00002.png", "/cycle_00003.png"})
    EXPECT_TRUE(QFileInfo::exists(dir.path() + f)) << f;
  EXPECT_FALSE(QFileInfo::exists(dir.path() + "/cycle_00004.png"));
  EXPECT_EQ(Plots().Tabs[0].Curves, before);
  // The .emf name must be refused with a message.
  EXPECT_NE(panel->WriteFrames((dir.path() + "/x.emf").toStdString()), "");
  // Links planted at the frames' names (a received folder): each frame
  // replaces the link, the files they lead to are never written.
  const std::filesystem::path d = dir.path().toStdString();
  std::ofstream(d / "victim.txt") << "keep";
  std::ofstream(d / "other.txt") << "keep";
  std::filesystem::create_symlink(d / "victim.txt", d / "movie_00001.png");
  std::filesystem::create_hard_link(d / "other.txt", d / "movie_00002.png");
  EXPECT_EQ(panel->WriteFrames((d / "movie.png").string()), "");
  for (const char* f : {"victim.txt", "other.txt"}) {
    std::ifstream in(d / f);
    EXPECT_TRUE(std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>()) == "keep") << f;
  }
  EXPECT_FALSE(std::filesystem::is_symlink(d / "movie_00001.png"));
}

TEST_F(PlotViewGui, ANewDocumentEndsTheOldDocumentsAnimation) {
  PlotTab& t = Plots().CreateTab();
  t.Curves = {Line2D(50, [](double x) { return std::sin(x); }), Line2D(50, [](double x) { return std::cos(x); })};
  t.Curves[1].AnimateOrder = 1;
  t.Settings.Animate = 1;
  // With 2000 ms between frames the animation is still running when the reset comes.
  t.Settings.AnimateInterval = 2000;
  ShowPlots(0);
  AnimationPanel* panel = AnimationPanelOf(form);
  ASSERT_NE(panel, nullptr);
  panel->FollowTab();
  panel->Start();
  ASSERT_TRUE(PlotAnimationRunning());
  RunDocumentResets();
  EXPECT_FALSE(PlotAnimationRunning());
  // The next document's first tab is left as it was made.
  PlotTab& next = Plots().CreateTab();
  next.Curves = {Line2D(10, [](double x) { return x; }), Line2D(10, [](double x) { return 2 * x; })};
  // Copied before the tab is shown, so a late step of the old animation would show up as a
  // difference.
  const std::vector<PlotCurve> made = next.Curves;
  ShowPlots(0);
  // Leaves time for a leftover timer to fire before the curves are compared.
  QTest::qWait(50);
  EXPECT_EQ(Plots().Tabs[0].Curves, made);
}

TEST_F(PlotViewGui, RunMarkersSitOnHotWiredCurves) {
  PlotTab& t = Plots().CreateTab();
  t.Curves = {Line2D(5, [](double x) { return std::sin(x); }), Line2D(5, [](double x) { return std::cos(x); })};
  for (PlotCurve& c : t.Curves) c.HotWire = true;
  ShowPlots(0);
  // Run 3 belongs to the third point. Line2D with 5 points puts it at 10 * 2 / 4 = 5, the x value
  // expected of the marker below.
  PlotRefresh().UpdateAnimate(3);
  RunMarkerOverlay* m = RunMarkersOf(form);
  ASSERT_NE(m, nullptr);
  ASSERT_EQ(m->Markers().size(), 2u);
  const PlotTab& shown = Plots().Tabs[0];
  EXPECT_EQ(m->Markers()[0].x, MapToPixel(shown, shown.Curves[0], 1, 5.0));
  EXPECT_TRUE(SaveScreenshot(form, "plot_run_markers"));
}

}  // namespace
}  // namespace zor
