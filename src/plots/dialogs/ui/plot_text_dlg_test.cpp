// The plot text dialog and the line, box and polyline dialogs as a user
// drives them: markup buttons on a selection, a symbol grid, several items,
// a refused box, and the Plot window opening them by a double click, the
// object menu and the tool bar. Screenshots of each dialog.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QMdiSubWindow>
#include <QRadioButton>
#include <QSlider>
#include <QSpinBox>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QToolButton>
#include <QtTest/QTest>
#include <cmath>
#include <memory>

#include "app/child_windows.h"
#include "core/host.h"
#include "core/message_ids.h"
#include "core/ui/screenshot.h"
#include "core/ui/when_modal.h"
#include "plots/dialogs/ui/object_dlgs.h"
#include "plots/dialogs/ui/plot_dialog_host.h"
#include "plots/dialogs/ui/plot_text_dlg.h"
#include "plots/model/plot_list.h"
#include "plots/tools/plot_tools.h"
#include "plots/ui/plot_form.h"
#include "plots/ui/plot_tools.h"
#include "shell/program.h"
#include "shell/ui/main_frame.h"
#include "shell/ui/stand_in_windows.h"

namespace zor {
namespace {

// One sine curve of n points at x = 0 to n - 1. Its values stay within -1 to 1, so the fixed y
// limits of -1.5 and 1.5 hold it for each n.
PlotCurve Curve(int n, int color, int symbol) {
  PlotCurve c;
  c.AxisName = {"x", "y"};
  c.NPts = static_cast<int16_t>(n);
  for (int i = 0; i < n; ++i) {
    c.X.push_back(i);
    c.Y.push_back(std::sin(i / 3.0));
  }
  c.MinV = {0, -1.5};
  c.MaxV = {static_cast<double>(n), 1.5};
  c.Interval = {5, 0.5};
  c.Style = {3, 3};
  c.PlotDigits = {3, 3};
  c.ColorNo = static_cast<int16_t>(color), c.LineNo = 3, c.SymbolNo = static_cast<int16_t>(symbol);
  c.SymbolSize = 6;
  return c;
}

// Delivers the event to the widget before returning. The button that caused the event and the
// buttons still held are separate: a drag move has NoButton with LeftButton held, the release has
// LeftButton with none held.
void SendMouse(QWidget* w, QEvent::Type type, QPoint at, Qt::MouseButton button, Qt::MouseButtons buttons) {
  QMouseEvent e(type, QPointF(at), w->mapToGlobal(QPointF(at)), button, buttons, {});
  QApplication::sendEvent(w, &e);
}

// The object starts out selected and leaves ArrowHead at its default, which the line dialog test
// relies on to see that a refused OK stored nothing.
PlotObject Obj(PlotObjectKind k, SmallRect r) {
  PlotObject o;
  o.ObjectType = static_cast<uint8_t>(k);
  o.theRect = r;
  o.LineNo = 1;
  o.LineColor = 0x0000FF;
  o.FillColor = 0xFFFFFF;
  o.Curvature = k == PlotObjectKind::Line ? 4 : 20;
  o.SingleArrow = true;
  o.Selected = true;
  return o;
}

// Runs the program with test hosts held as members. The program is given their addresses, so
// TearDown has to uninstall them before the fixture is destroyed.
class PlotTextGui : public ::testing::Test {
 protected:
  void SetUp() override {
    ProgramSetup setup;
    setup.Engine.Hosts.Editor = &editor;
    setup.Engine.Hosts.Alerts = &alerts;
    setup.Engine.Hosts.Warnings = &warnings;
    StartProgram(setup);
    Plots().DisposeAll();
  }
  // The frame goes first, while the tabs and hosts its windows may use are still there; the tabs
  // follow, and the host pointers are cleared last.
  void TearDown() override {
    frame.reset();
    Plots().DisposeAll();
    InstallPlotDialogs(nullptr);
    InstallWarningHost(nullptr);
    InstallEditorHost(nullptr);
    InstallAlertHost(nullptr);
    ResetProgramState();
  }
  // The sizes matter to the tests: the first item has 14, the other two 12. The reference returned
  // is to the tab inside the global plot list, so DisposeAll ends its use.
  PlotTab& TabWithTexts() {
    PlotTab& t = Plots().CreateTab();
    t.Curves = {Curve(20, 2, 1), Curve(20, 3, 4)};
    t.Texts.push_back(Plots().NewText(-999, "Pressure", 0, 1, 1, 14, 0, 0, false));
    t.Texts.push_back(Plots().NewText(-999, "x_1", 0, 0, 1, 12, 0, 0, false));
    t.Texts.push_back(Plots().NewText(-999, "Note", 0, 0, 1, 12, 0, 0, false));
    Plots().Select(0);
    return t;
  }
  PlainTextEditorHost editor;
  HeadlessAlertHost alerts;
  CollectingWarningHost warnings;
  std::unique_ptr<MainFrame> frame;
};

TEST_F(PlotTextGui, TextDialogMarksUpTheSelectionAndShowsTheSymbolGrid) {
  PlotTab& t = TabWithTexts();
  PlotTextDialogModel m(t);
  // The item number has to be set before Activate, which loads that item, and the dialog is built
  // only over an activated model.
  m.TextItemNo = 0;
  ASSERT_TRUE(m.Activate());
  TPlotTextDlg dlg(m);
  ShowAndSaveScreenshot(&dlg, "plot_text_dialog");
  EXPECT_EQ(dlg.windowTitle(), "Format Text Item");
  EXPECT_FALSE(dlg.ApplyBtn->isVisible());
  EXPECT_TRUE(dlg.LinkGroup->isVisible());

  // "ess" of "Pressure" in bold, then size 9 on the same letters.
  dlg.TextEdit->setFocus();
  // Start 2 and length 3: after "Pr" come the letters "ess".
  dlg.TextEdit->setSelection(2, 3);
  QTest::mouseClick(dlg.BoldButton, Qt::LeftButton);
  EXPECT_EQ(dlg.TextEdit->text(), "Pr\\bess\\bure");
  EXPECT_EQ(dlg.TextEdit->selectedText(), "\\bess\\b");  // a second Bold takes the codes off
  dlg.SizeV->setText("9");  // the text box keeps its selection for the size
  // setText does not emit editingFinished, so the test emits it to stand for leaving the box.
  emit dlg.SizeV->editingFinished();
  // The size codes go around the whole selection, bold codes included: \fs09 opens it, with two
  // digits, and \fs14 returns to the item's own size for "ure".
  EXPECT_EQ(dlg.TextEdit->text(), "Pr\\fs09\\bess\\b\\fs14ure");
  // The 9 applied to the selection only, so the size box goes back to the item's 14.
  EXPECT_EQ(dlg.SizeV->text(), "14");

  // The accent cells want a selection; the Greek cells insert at the caret.
  dlg.TextEdit->setCursorPosition(0);
  // With nothing selected this cell only raises the alert. The text stays as it was, which the
  // startsWith check below depends on.
  dlg.ActOnCell(3, 22);
  EXPECT_EQ(alerts.last_text, "Please first select the text that is to receive the dot.");
  dlg.OpenSymbolGrid(1);
  ASSERT_NE(dlg.OpenGrid, nullptr);
  QApplication::processEvents();
  SaveScreenshot(dlg.OpenGrid, "plot_text_symbol_grid");
  // The centre of the first cell: 1 + 18 / 2 = 10 in both directions, the leading 1 stepping over
  // the popup's edge.
  const QPoint alpha(1 + SymbolGridPopup::kCell / 2, 1 + SymbolGridPopup::kCell / 2);
  EXPECT_EQ(dlg.OpenGrid->CellAt(alpha), 1);
  // A drag as the user makes it: the pointer reaches the cell with the left button held, then the
  // button is released there.
  SendMouse(dlg.OpenGrid, QEvent::MouseMove, alpha, Qt::NoButton, Qt::LeftButton);
  SendMouse(dlg.OpenGrid, QEvent::MouseButtonRelease, alpha, Qt::LeftButton, Qt::NoButton);
  QApplication::processEvents();
  // The caret was put at 0, so the symbol and its codes land before "Pr".
  EXPECT_TRUE(dlg.TextEdit->text().startsWith("\\sa\\nPr"));
  SaveScreenshot(&dlg, "plot_text_dialog_marked_up");

  QTest::mouseClick(dlg.OKBtn, Qt::LeftButton);
  EXPECT_EQ(dlg.result(), QDialog::Accepted);
  // OK writes the text box to the tab's item with its markup codes unchanged.
  EXPECT_EQ(t.Texts[0].theText, "\\sa\\nPr\\fs09\\bess\\b\\fs14ure");
}

TEST_F(PlotTextGui, SeveralItemsAndARefusedSize) {
  PlotTab& t = TabWithTexts();
  // With several items selected, Activate takes them together, though TextItemNo still names one
  // of them.
  for (PlotText& x : t.Texts) x.Selected = true;
  {
    PlotTextDialogModel m(t);
    m.TextItemNo = 0;
    ASSERT_TRUE(m.Activate());
    TPlotTextDlg dlg(m);
    ShowAndSaveScreenshot(&dlg, "plot_text_dialog_several");
    EXPECT_EQ(dlg.windowTitle(), "Format Selected Text Items");
    EXPECT_FALSE(dlg.TextEdit->isVisible());
    EXPECT_TRUE(dlg.BoldCB->isVisible());
    // For several items the spin box holds a change, not a size: 2 turns 14 into 16 and 12 into
    // 14, so each item keeps its own size relative to the others.
    dlg.SizeUpDown->setValue(2);
    QTest::mouseClick(dlg.OKBtn, Qt::LeftButton);
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
  }
  EXPECT_EQ(t.Texts[0].SizeNo, 16);
  EXPECT_EQ(t.Texts[1].SizeNo, 14);
  // Clearing the selection makes the next model work on the single item 1 again.
  for (PlotText& x : t.Texts) x.Selected = false;

  PlotTextDialogModel m(t);
  m.TextItemNo = 1;
  ASSERT_TRUE(m.Activate());
  TPlotTextDlg dlg(m);
  dlg.show();
  dlg.SizeV->setText("1x");
  QTest::mouseClick(dlg.OKBtn, Qt::LeftButton);
  // The result of an open dialog is 0, the same as Rejected, so this shows only that OK did not
  // accept. The selected text below shows that the user was sent back to the box.
  EXPECT_NE(dlg.result(), QDialog::Accepted);
  EXPECT_EQ(dlg.SizeV->selectedText(), "1x");
  QTest::mouseClick(dlg.CancelBtn, Qt::LeftButton);
  // The 14 comes from the first dialog's change; neither the refused OK nor Cancel altered it.
  EXPECT_EQ(t.Texts[1].SizeNo, 14);
}

TEST_F(PlotTextGui, ObjectDialogsForAPlot) {
  PlotTab& t = Plots().CreateTab();
  t.Objects = {Obj(PlotObjectKind::Line, {20, 30, 200, 90})};
  // One owner serves all the models below, although t.Objects is replaced between them; each model
  // is activated after the replacement.
  PlotObjectOwner owner(t, {1280, 1024});
  {
    LineDialogModel m(owner);
    ASSERT_TRUE(m.Activate());
    TLineDlg dlg(m);
    ShowAndSaveScreenshot(&dlg, "plot_line_dialog");
    EXPECT_EQ(dlg.windowTitle(), "Plot Line Characteristics");
    EXPECT_FALSE(dlg.NameGroup->isVisible());
    // A click on the fourth sample row picks the Simple head.
    QTest::mouseClick(dlg.ArrowSamples, Qt::LeftButton, {}, QPoint(40, 3 * 22 + 10));
    // The click is at y = 3 * 22 + 10 = 76, inside the row from 66 to 87, which is index 3 counted
    // from 0.
    EXPECT_TRUE(dlg.HeadRB[3]->isChecked());
    // One bad number must hold back the whole dialog, so the arrow head picked above may not be
    // stored either.
    dlg.Y2E->setText("4x");
    QTest::mouseClick(dlg.OKBtn, Qt::LeftButton);
    EXPECT_NE(dlg.result(), QDialog::Accepted);
    EXPECT_EQ(t.Objects[0].ArrowHead, 0);  // nothing stored yet
    dlg.Y2E->setText("95");
    QTest::mouseClick(dlg.OKBtn, Qt::LeftButton);
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
    EXPECT_EQ(t.Objects[0].ArrowHead, 3);
    // The box for the line's second y is the rectangle's Bottom, which was 90.
    EXPECT_EQ(t.Objects[0].theRect.Bottom, 95);
  }
  const std::pair<PlotObjectKind, const char*> boxes[] = {{PlotObjectKind::Box, "plot_box_dialog_rectangle"},
                                                          {PlotObjectKind::Circle, "plot_box_dialog_ellipse"},
                                                          {PlotObjectKind::Meta, "plot_box_dialog_picture"}};
  for (const auto& [kind, shot] : boxes) {
    t.Objects = {Obj(kind, {40, 40, 160, 100})};
    t.Objects[0].FillStyleNo = 1;
    t.Objects[0].FillColor = 0x80FFFF;
    BoxDialogModel m(owner);
    ASSERT_TRUE(m.Activate());
    TBoxDlg dlg(m);
    ShowAndSaveScreenshot(&dlg, shot);
    // The three kinds share one dialog and differ in what it shows: a picture has no line
    // settings, and only a rectangle has the corner bar.
    EXPECT_EQ(dlg.LineGroup->isVisible(), kind != PlotObjectKind::Meta);
    EXPECT_EQ(dlg.CornerBar->isVisible(), kind == PlotObjectKind::Box);
    EXPECT_FALSE(dlg.AngleGroup->isVisible());
    QTest::mouseClick(dlg.CancelBtn, Qt::LeftButton);
  }
  t.Objects = {Obj(PlotObjectKind::PolyLine, {})};
  t.Objects[0].SingleArrow = false;
  SetPolylineVertices(t.Objects[0], {{30, 30}, {120, 40}, {80, 110}});
  // The object was made with an empty rectangle, so its bounds have to be worked out after the
  // vertices are set and before the dialog reads them.
  UpdatePolylineBounds(t.Objects[0]);
  t.Objects[0].FillStyleNo = 2;
  PolylineDialogModel m(owner);
  ASSERT_TRUE(m.Activate());
  TPolylineDlg dlg(m);
  ShowAndSaveScreenshot(&dlg, "plot_polyline_dialog");
  EXPECT_TRUE(dlg.FillGroup->isVisible());
  EXPECT_FALSE(dlg.SmoothCB->isVisible());
  dlg.LeftE->setText("50");
  QTest::mouseClick(dlg.OKBtn, Qt::LeftButton);
  // Vertex 0, at x = 30, is the leftmost point, so a left edge of 50 must put it at exactly 50.
  EXPECT_EQ(PolylineVertices(t.Objects[0])[0].x, 50);
}

TEST_F(PlotTextGui, ThePlotWindowOpensTheDialogs) {
  frame = std::make_unique<MainFrame>("ZOR", 1024);
  frame->resize(1000, 760);
  TPlotForm* form = AttachPlotWindow(frame.get());
  InstallPlotDialogHost(frame.get());
  frame->show();
  PlotTab& t = TabWithTexts();
  // The 999 values are markers: drawing the text must replace them with its real extent. The check
  // after the repaint proves that, and the double click needs it to hit the item.
  t.Texts[0].theRect = {200, 140, 999, 999};
  t.Objects = {Obj(PlotObjectKind::Box, {300, 250, 400, 300})};
  t.Objects[0].Selected = false;
  ChildWindows().ShowChild(kSlotPlot);
  ChildWindows().BringToFront(kSlotPlot);
  ASSERT_TRUE(QTest::qWaitForWindowExposed(form));
  form->Frame()->resize(760, 620);
  QApplication::processEvents();
  QWidget* canvas = form->Canvas();
  canvas->repaint();
  ASSERT_NE(t.Texts[0].theRect.Right, 999);

  // Double click on the text, Bold on the whole text, OK.
  bool opened = false;
  // Set up before the double click, because the dialog then runs its own event loop. The callback
  // has to close whatever dialog comes, or the test would hang; hence the reject for a wrong type.
  WhenModalDialog([&opened](QDialog* d) {
    auto* dlg = qobject_cast<TPlotTextDlg*>(d);
    opened = dlg != nullptr;
    if (!dlg) return d->reject();
    QTest::mouseClick(dlg->BoldButton, Qt::LeftButton);
    SaveScreenshot(dlg, "plot_window_text_dialog");
    QTest::mouseClick(dlg->OKBtn, Qt::LeftButton);
  });
  QTest::mouseDClick(canvas, Qt::LeftButton, {}, QPoint(t.Texts[0].theRect.Left + 3, t.Texts[0].theRect.Top + 3));
  QApplication::processEvents();
  EXPECT_TRUE(opened);
  EXPECT_EQ(Plots().Tabs[0].Texts[0].theText, "\\bPressure\\b");
  canvas->repaint();
  SaveScreenshot(frame.get(), "plot_window_bold_text");

  // The tool bar's text tool: a new item where the user clicks, cancelled.
  const std::vector<PlotText> before = Plots().Tabs[0].Texts;
  opened = false;
  SmallRect placed{};
  WhenModalDialog([&opened, &placed](QDialog* d) {
    auto* dlg = qobject_cast<TPlotTextDlg*>(d);
    // Apply is visible for a new item, while the first test finds it hidden for an existing one,
    // so it tells the two uses apart.
    opened = dlg != nullptr && dlg->ApplyBtn->isVisible();
    // The new item is already the last text of the tab while its dialog is open; Cancel has to
    // take it out again.
    placed = Plots().Tabs[0].Texts.back().theRect;
    d->reject();
  });
  ASSERT_NE(PlotWindowTools(), nullptr);
  PlotWindowTools()->ClickTool(PlotToolButton::Text);
  QApplication::processEvents();
  // Choosing the tool opens nothing yet; the dialog waits for the click that gives the place.
  EXPECT_FALSE(opened);
  QTest::mouseClick(canvas, Qt::LeftButton, {}, QPoint(160, 150));
  QApplication::processEvents();
  EXPECT_TRUE(opened);
  // The item's place is in plot coordinates: the click on the canvas plus the scroll offset, so
  // 160 when the view is not scrolled.
  EXPECT_EQ(placed.Left, 160 + form->ScrollPos().x());
  EXPECT_EQ(placed.Top, 150 + form->ScrollPos().y());
  EXPECT_EQ(Plots().Tabs[0].Texts, before);

  // The object menu's Properties opens the box dialog; Cancel changes nothing.
  const std::vector<PlotObject> objects = Plots().Tabs[0].Objects;
  opened = false;
  WhenModalDialog([&opened](QDialog* d) {
    opened = qobject_cast<TBoxDlg*>(d) != nullptr;
    d->reject();
  });
  // One pixel inside the left edge of the box, which spans 300 to 400 across and 250 to 300 down.
  QTest::mouseDClick(canvas, Qt::LeftButton, {}, QPoint(301, 270));
  QApplication::processEvents();
  ASSERT_TRUE(form->ObjectMenu()->isVisible());
  form->ObjectMenu()->findChild<QAction*>("Properties1")->trigger();
  QApplication::processEvents();
  EXPECT_TRUE(opened);
  std::vector<PlotObject> after = Plots().Tabs[0].Objects;
  // Clicking an object may change its selection, which is not an edit, so the flag is cleared on
  // both sides before they are compared.
  for (PlotObject& o : after) o.Selected = false;
  std::vector<PlotObject> expected = objects;
  for (PlotObject& o : expected) o.Selected = false;
  EXPECT_EQ(after, expected);
}

}  // namespace
}  // namespace zor
