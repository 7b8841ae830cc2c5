// A Diagram window in run mode on the screen: the controls placed from the
// model, the in-place edit box over an input, Tab, the mode command, child
// window navigation, and the run-mode dialogs (screenshots of each).
#include <gtest/gtest.h>

#include <cmath>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QSpinBox>
#include <QTest>

#include "app/child_windows.h"
#include "app/commands.h"
#include "core/charsets.h"
#include "core/host.h"
#include "core/ui/gform.h"
#include "core/ui/screenshot.h"
#include "diagram/diagram_model.h"
#include "diagram/modes.h"
#include "diagram/run_items.h"
#include "diagram/ui/diagram_control_dialogs.h"
#include "diagram/ui/diagram_window_test_fixture.h"
#include "diagram/ui/diagram_form.h"
#include "diagram/ui/diagram_run.h"
#include "equations/vartable.h"
#include "shell/program.h"
#include "shell/ui/main_frame.h"

namespace zor {
namespace {

class DiagramRunTest : public testing_support::DiagramWindowTest {
 protected:
  int Var(const char* name, double value) {
    const int k = FindOrAddVariable(name);
    MainBlock().Var(k).Value = value;
    return k;
  }
  DiagramTextRec& Input(int k, int left, int top, const std::string& text) {
    DiagramTextRec t;
    t.TextType = static_cast<uint8_t>(DiagTextType::inputvar);
    t.VarNo = static_cast<int16_t>(k);
    t.theRect = {static_cast<int16_t>(left), static_cast<int16_t>(top), 9999, 9999};
    t.theText = text;
    TheDiagram().TextList.push_back(t);
    return TheDiagram().TextList.back();
  }
};

TEST_F(DiagramRunTest, RunModeControlsEditBoxAndTab) {
  DiagramModel& m = TheDiagram();
  m.Settings.ToolBarVisible = false;  // run mode
  const int x = Var("X", 4);
  MainBlock().Var(x).Lower = 0;
  MainBlock().Var(x).Upper = 10;
  Input(x, 20, 20, "4").Slider = DiagramSlider{};
  const int f = Var("Fluid$", 0);
  MainBlock().Var(f).isStringVar = true;
  DiagramTextRec& dd = Input(f, 20, 90, "");
  dd.DropDown = DiagramDropDown{{"H_2O", "ALPHA_1", "T_1_2", "V_DOT"}};
  dd.DropDownIndex = 2;
  dd.Justification = 1;  // formatted display
  const int p = Var("P", 101.3);
  Input(p, 20, 140, "101.3");
  DiagramCheckBoxRec c;
  c.Caption = "Insulated";
  c.HoldLeft = 250;
  c.HoldTop = 20;
  c.FontSize = 10;
  m.CheckButtonList.push_back(c);
  DiagramRadioGroupRec g;
  g.Caption = "Fluid";
  g.HoldLeft = 250;
  g.HoldTop = 60;
  g.Width = 200;
  g.Height = 100;
  g.Columns = 2;
  g.Items = {"Water", "Air", "R134a"};
  g.DowhenChecked.assign(3, {});
  g.ItemIndex = 1;
  g.Color = kDiagramWhite;
  m.RadioGroupList.push_back(g);
  Show();
  DiagramRunView* v = AttachRunView(main);
  ASSERT_NE(v->Slider(0), nullptr);
  EXPECT_EQ(v->Slider(0)->value(), -20);  // 4 of 0..10
  ASSERT_NE(v->DropDown(1), nullptr);
  EXPECT_EQ(v->DropDown(1)->currentText(), "T_1_2");
  ASSERT_NE(v->CheckBox(0), nullptr);
  EXPECT_EQ(v->CheckBox(0)->text(), "Insulated");
  ASSERT_NE(v->RadioGroup(0), nullptr);
  EXPECT_TRUE(v->RadioGroup(0)->findChildren<QRadioButton*>()[1]->isChecked());
  EXPECT_TRUE(v->Slider(0)->isEnabled());

  // A click on the input opens the box over it; typing and Enter store.
  QTest::mouseClick(main, Qt::LeftButton, {}, QPoint(25, 145));
  ASSERT_TRUE(v->Edit()->isVisible());
  EXPECT_EQ(v->Edit()->text(), "101.3");
  v->Edit()->setText("120");
  EXPECT_TRUE(SaveScreenshot(main, "diagram_run_mode_controls"));
  QTest::keyClick(v->Edit(), Qt::Key_Return);
  EXPECT_FALSE(v->Edit()->isVisible());
  EXPECT_EQ(MainBlock().Var(p).Value, 120);

  // Tab from the slider goes to the drop-down, then to the input's box.
  v->Slider(0)->setFocus();
  QTest::keyClick(v->Slider(0), Qt::Key_Tab);
  EXPECT_EQ(QApplication::focusWidget(), v->DropDown(1));
  QTest::keyClick(v->DropDown(1), Qt::Key_Tab);
  EXPECT_TRUE(v->Edit()->isVisible());
  EXPECT_EQ(DiagramEdit().Item, 2);

  // The Solve command takes the typed value first; a bad one stops it.
  v->Edit()->setText("abc");
  int64_t tick = DiagramClockMs();  // each reading of the clock two seconds later
  SetDiagramClock([&tick] { return tick += 2000; });
  EXPECT_FALSE(ChildWindows().CommitDiagramInput());
  SetDiagramClock(nullptr);
  EXPECT_EQ(alerts.last_text, "Illegal input for P.");

  // Options > Show Diagram Tool Bar: edit mode, the controls disabled.
  v->Edit()->setText("7");
  ASSERT_TRUE(v->CommitEdit());
  frame->Area()->setActiveSubWindow(main->Frame());
  Commands().Find(kCmdShowDiagramToolBar)->Handler();
  QApplication::processEvents();
  EXPECT_TRUE(m.Settings.ToolBarVisible);
  EXPECT_FALSE(v->Slider(0)->isEnabled());
  EXPECT_EQ(Commands().Find(kCmdShowDiagramToolBar)->Caption, "&Hide Diagram Tool Bar");
}

// Numbers typed into an input's box in the window, under either convention:
// read as the convention means, or refused with the box left open and the
// variable as it was; never a 0.
TEST_F(DiagramRunTest, TypedNumbersAreReadAsTheConventionMeansOrRefused) {
  TheDiagram().Settings.ToolBarVisible = false;  // run mode
  const int p = Var("P", 7);
  Input(p, 20, 140, "7");
  Show();
  DiagramRunView* v = AttachRunView(main);
  int64_t tick = DiagramClockMs();  // each message a second after the last
  SetDiagramClock([&tick] { return tick += 2000; });
  const double kRefused = NAN;
  struct Case {
    bool comma;
    const char* text;
    double value;
  };
  const Case cases[] = {
      {false, "2.5", 2.5},          {false, "1,234.5", 1234.5},   {false, "-2.5E-1", -0.25},
      {false, "1E-310", 1e-310},    {false, "2,5", kRefused},     {false, "0,001", kRefused},
      {false, "1.5E-400", kRefused}, {false, "abc", kRefused},
      {true, "2,5", 2.5},           {true, "1.234,5", 1234.5},    {true, "-2,5E-1", -0.25},
      {true, "2.5", kRefused},      {true, "0.5", kRefused},      {true, "1,5E-400", kRefused},
  };
  for (const Case& c : cases) {
    if (c.comma) SetDecimalCommaCharsets(); else SetDecimalPointCharsets();
    MainBlock().Var(p).Value = 7;
    if (!v->Edit()->isVisible()) QTest::mouseClick(main, Qt::LeftButton, {}, QPoint(25, 145));
    ASSERT_TRUE(v->Edit()->isVisible()) << c.text;
    v->Edit()->setText(QString::fromUtf8(c.text));
    alerts.last_text.clear();
    QTest::keyClick(v->Edit(), Qt::Key_Return);
    if (std::isnan(c.value)) {
      EXPECT_TRUE(v->Edit()->isVisible()) << c.text;
      EXPECT_EQ(alerts.last_text, "Illegal input for P.") << c.text;
      EXPECT_EQ(MainBlock().Var(p).Value, 7) << c.text;
    } else {
      EXPECT_FALSE(v->Edit()->isVisible()) << c.text;
      EXPECT_EQ(MainBlock().Var(p).Value, c.value) << c.text;
    }
  }
  SetDiagramClock(nullptr);
  SetDecimalPointCharsets();
}

// Ctrl+Shift+D (Windows > Show/Hide Toolbars) shows and hides the Diagram's
// tool bars without the mode command: the Options menu item still names
// what it will do next.
TEST_F(DiagramRunTest, TheOptionsItemFollowsTheToolBarsWhateverChangedThem) {
  Show();
  QAction* item = frame->Action(kCmdShowDiagramToolBar);
  ASSERT_NE(item, nullptr);
  for (bool on : {true, false, true}) {
    ChildWindows().ShowDiagramToolBars(on);
    QApplication::processEvents();
    ASSERT_EQ(TheDiagram().Settings.ToolBarVisible, on);
    const std::string want = on ? "&Hide Diagram Tool Bar" : "&Show Diagram Tool Bar";
    EXPECT_EQ(item->text().toStdString(), want) << on;
    EXPECT_EQ(Commands().Find(kCmdShowDiagramToolBar)->Caption, want) << on;
  }
  ChildWindows().ShowDiagramToolBars(false);
  QApplication::processEvents();
}

TEST_F(DiagramRunTest, ChildWindowNavigation) {
  DiagramModel& m = TheDiagram();
  HotAreaWindow w;
  w.DiagramWindowNo = 1;
  w.Caption = "Pump";
  m.HotAreaWindows.push_back(w);
  HotAreaRec h;
  h.Name = "Pump";
  h.Form = 0;
  h.inWindowNo = 0;
  m.HotAreaList.push_back(h);
  Show();
  TDiagramForm* child = ShowDiagramWindow(1);
  ASSERT_NE(child, nullptr);
  QApplication::processEvents();
  DiagramRunView* v = AttachRunView(child);
  v->Sync();
  ASSERT_NE(v->UpButton(), nullptr);
  EXPECT_TRUE(SaveScreenshot(child, "diagram_child_navigation"));
  // Up from a hot area of the main window leads to the main window.
  QTest::mouseClick(v->UpButton(), Qt::LeftButton);
  QApplication::processEvents();
  EXPECT_FALSE(child->ShownByProgram());
  EXPECT_TRUE(main->ShownByProgram());

  // The home button keeps its dragged place after a resize (edit mode drag).
  ShowDiagramWindow(1);
  SetAllToolBars(m, true, false);  // the Diagram in edit mode, its child with it
  QApplication::processEvents();
  QPushButton* home = v->HomeButton();
  QTest::mousePress(home, Qt::LeftButton, {}, QPoint(5, 5));
  QMouseEvent move(QEvent::MouseMove, QPointF(5, 5), home->mapToGlobal(QPointF(-95, -45)), Qt::LeftButton,
                   Qt::LeftButton, {});
  QApplication::sendEvent(home, &move);
  QTest::mouseRelease(home, Qt::LeftButton, {}, QPoint(5, 5));
  const QPoint dragged = home->pos();
  child->resize(child->width() + 80, child->height() + 40);
  QApplication::processEvents();
  v->Sync();
  EXPECT_EQ(home->pos(), dragged);
  EXPECT_NE(m.HotAreaWindows[0].GotoDRect.Left, 0);
}

TEST_F(DiagramRunTest, DialogScreenshots) {
  CheckBoxDialogModel c;
  c.ActivateNew();
  c.Caption = "Insulated";
  c.Checked = {"Q = 0"};
  RadioDialogModel r;
  r.ActivateNew();
  r.Caption = "Fluid";
  MovieDialogModel mv;
  mv.ActivateNew();
  AnimationDialogModel a;
  a.Activate(TheDiagram().Settings, {}, -1);
  SaveMovieDialogModel s;
  struct Shot {
    TDlgForm* d;
    const char* name;
  };
  for (const Shot& sh : {Shot{MakeCheckBoxDialog(c, nullptr), "diagram_check_box_dialog"},
                         Shot{MakeRadioDialog(r, nullptr), "diagram_radio_dialog"},
                         Shot{MakeMovieDialog(mv, nullptr), "diagram_movie_dialog"},
                         Shot{MakeAnimationDialog(a, nullptr), "diagram_animation_dialog"},
                         Shot{MakeSaveMovieDialog(s, nullptr), "diagram_save_movie_dialog"}}) {
    EXPECT_TRUE(ShowAndSaveScreenshot(sh.d, sh.name)) << sh.name;
    delete sh.d;
  }
  // The radio preview follows the counts: 5 buttons in 2 columns at size 10.
  RadioDialogModel r2;
  r2.ActivateNew();
  TDlgForm* d = MakeRadioDialog(r2, nullptr);
  auto spins = d->findChildren<QSpinBox*>();
  ASSERT_GE(spins.size(), 3);
  spins[2]->setValue(2);  // columns
  spins[1]->setValue(5);  // buttons
  EXPECT_EQ(d->findChild<QGroupBox*>("RadioPreview")->height(), 89);
  delete d;
}

}  // namespace
}  // namespace zor
