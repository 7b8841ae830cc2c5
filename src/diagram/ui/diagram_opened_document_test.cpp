// A Diagram of a document saved and opened again as the user opens it, in
// the windowed program: what its windows show after the first press of each
// of its buttons is what that press computed.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QFrame>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <set>
#include <string>

#include "analyses/solve_table.h"
#include "analyses/ui/analysis_dialogs.h"
#include "app/child_windows.h"
#include "app/commands.h"
#include "core/message_ids.h"
#include "core/model.h"
#include "core/errors.h"
#include "core/ui/screenshot.h"
#include "core/ui/when_modal.h"
#include "core/warning_list.h"
#include "diagram/buttons.h"
#include "diagram/diagram_model.h"
#include "diagram/draw/diagram_text.h"
#include "diagram/ui/diagram_animation_bar.h"
#include "diagram/ui/diagram_buttons.h"
#include "diagram/ui/diagram_edit.h"
#include "diagram/ui/diagram_form.h"
#include "diagram/ui/diagram_run.h"
#include "documents/doc_io.h"
#include "documents/doc_reset.h"
#include "equations/solution_state.h"
#include "equations/vartable.h"
#include "shell/file_commands.h"
#include "shell/menu_commands.h"
#include "shell/ui/main_frame.h"
#include "shell/ui/program_screen.h"
#include "shell/ui/windowed_program_test_fixture.h"
#include "tables/table_model.h"

namespace zor {
namespace {

class OpenedDiagram : public testing_support::WindowedProgramTest {
 protected:
  static int Var(const char* name, double value) {
    const int k = FindOrAddVariable(name);
    MainBlock().Var(k).Value = value;
    MainBlock().Var(k).Guess = value;
    return k;
  }
  static DiagramTextRec& Item(DiagTextType type, int k, SmallRect r) {
    DiagramTextRec t;
    t.TextType = static_cast<uint8_t>(type);
    t.VarNo = static_cast<int16_t>(k);
    t.VarName = MainBlock().Var(k).Name;
    t.theRect = r;
    t.ShowVar = type == DiagTextType::outputvar;
    t.theText = type == DiagTextType::inputvar ? "3" : "";
    TheDiagram().TextList.push_back(t);
    return TheDiagram().TextList.back();
  }
  // Saves the document, empties the program and opens the file through the
  // File menu's path; then Ctrl+D and Ctrl+Shift+D as the user presses them.
  void SaveOpenAndRun(const std::string& path) {
    ASSERT_TRUE(SaveDocument(path));
    ResetDocument();
    ASSERT_TRUE(OpenFileName(path)) << alerts.last_text;
    QApplication::processEvents();
    Trigger("ShowDiagram");
    ASSERT_TRUE(DiagramToolBarsShown());  // saved in edit mode
    Trigger(kCmdShowHideToolbars);
    ASSERT_FALSE(DiagramToolBarsShown());
    main = MainDiagramForm();
    ASSERT_NE(main, nullptr);
  }
  void Trigger(const char* id) {
    QAction* a = screen->Frame().Action(id);
    ASSERT_NE(a, nullptr) << id;
    a->trigger();
    QTest::qWait(20);
    QApplication::processEvents();
  }
  // Types into the input item at (x, y) and leaves it with Tab.
  void Type(int x, int y, const char* text) {
    DiagramRunView* v = AttachRunView(main);
    QTest::mouseClick(main, Qt::LeftButton, {}, QPoint(x, y));
    ASSERT_TRUE(v->Edit()->isVisible());
    v->Edit()->setText(text);
    QTest::keyClick(v->Edit(), Qt::Key_Tab);
    QApplication::processEvents();
  }
  void Press(int button) {
    QTest::mouseClick(DiagramButtonWidget(main, button), Qt::LeftButton, {}, QPoint(5, 5));
    QTest::qWait(20);
    QApplication::processEvents();
  }
  TDiagramForm* main = nullptr;
};

// The Parametric table's rows hold the results of a solve at A = 3 when the
// document is saved. After opening it, A = 4 typed and the Calculate button
// (Solve Table without questions, the animation bar shown) pressed first of
// all: every run is computed for A = 4 and shown so. Stop during the runs
// ends them with a message, and the rows not computed are emptied, never
// left with the file's values.
TEST_F(OpenedDiagram, TheFirstTableButtonPressComputesEveryRunOverStaleRows) {
  SetText("C = 2*A\ny = A*x\n");
  DiagramModel& m = TheDiagram();
  m.MainVisible = true;
  m.Settings.ToolBarVisible = true;
  const int a = Var("A", 3), x = Var("x", 1), c = Var("C", 6), y = Var("y", 15);
  Item(DiagTextType::inputvar, a, {20, 20, 120, 40});
  Item(DiagTextType::outputvar, c, {20, 60, 200, 80});
  Item(DiagTextType::outputvar, y, {20, 90, 200, 110});
  DiagramButtonRec run = NewDiagramButton(TButtonType::CalcBButton, 0);
  run.Caption = "Run table";
  run.Tag = 1;
  run.SkipCalcButtonConfirms = true;
  run.CalcButtonTableID = 1;
  run.HoldLeft = 250, run.HoldTop = 20, run.Width = 90, run.Height = 28;
  m.ButtonList.push_back(run);
  m.Settings.AnimationBarHidden = false;
  m.Settings.AnimationAction = 1;
  m.Settings.AnimationTable = 1;
  m.Settings.AnimationInterval = 12;  // no waiting between frames
  m.Settings.AnimationBarLeft = 20, m.Settings.AnimationBarTop = 300;
  TableRec* t = NewParametricTable(5, {x, y}, "T1");
  ASSERT_NE(t, nullptr);
  for (int r = 1; r <= 5; ++r) {
    t->SetCell(r, 1, r, true);
    t->SetCell(r, 2, 3.0 * r, false);  // computed at A = 3
  }
  SaveOpenAndRun(::testing::TempDir() + "/stale_table_rows.zor");
  t = ParametricTable();
  ASSERT_NE(t, nullptr);
  ASSERT_DOUBLE_EQ(t->Cell(4, 2), 12);  // the file's rows are back
  DiagramAnimationBar* bar = MainAnimationBar(false);
  ASSERT_NE(bar, nullptr);
  ASSERT_TRUE(bar->isVisible());

  Type(25, 28, "4");
  const int shown = alerts.count;
  Press(0);
  for (int r = 1; r <= 5; ++r) {
    ASSERT_TRUE(t->IsSet(r, 2)) << "run " << r;
    EXPECT_DOUBLE_EQ(t->Cell(r, 2), 4.0 * r) << "run " << r;
  }
  EXPECT_EQ(alerts.count, shown) << alerts.last_text;
  EXPECT_EQ(bar->State().Down(), AnimationButton::Stop);
  EXPECT_FALSE(bar->State().Running());
  const BlockRec& b = MainBlock();
  EXPECT_DOUBLE_EQ(b.Var(VariableIndexByName(b, "y")).Value, 20);  // the last run's
  EXPECT_TRUE(SaveScreenshot(&screen->Frame(), "diagram_opened_table_button_every_run"));

  // Stop while run 2 waits: the message says so, and runs 3 to 5 are empty.
  for (int r = 1; r <= 5; ++r) t->SetCell(r, 2, 3.0 * r, false);
  bar->SetPace(6);
  const int paceMs = PaceOfInterval(6, 0).PauseMs;
  QTimer::singleShot(paceMs + paceMs / 2, bar, [bar] { bar->Stop(); });
  Press(0);
  int solved = 0;
  while (solved < 5 && t->IsSet(solved + 1, 2)) {
    EXPECT_DOUBLE_EQ(t->Cell(solved + 1, 2), 4.0 * (solved + 1));
    ++solved;
  }
  EXPECT_GE(solved, 1);
  EXPECT_LT(solved, 5);
  for (int r = solved + 1; r <= 5; ++r) EXPECT_FALSE(t->IsSet(r, 2)) << "run " << r << " keeps " << t->Cell(r, 2);
  EXPECT_EQ(alerts.last_text, LoadMessage(kMsgCancelled));
}

// The button that asks for the Solve Table settings first, pressed first
// after opening, the dialog's "Use input from Diagram" left unticked: every
// run fails, the message names the Diagram input the runs lack and the box
// that takes it, and no row keeps the file's values.
TEST_F(OpenedDiagram, ATableRunWithoutTheDiagramsInputsNamesThemAndTheBox) {
  SetText("C = 2*A\ny = A*x\n");
  DiagramModel& m = TheDiagram();
  m.MainVisible = true;
  m.Settings.ToolBarVisible = true;
  const int a = Var("A", 3), x = Var("x", 1), y = Var("y", 15);
  Item(DiagTextType::inputvar, a, {20, 20, 120, 40});
  DiagramButtonRec ask = NewDiagramButton(TButtonType::CalcBButton, 0);
  ask.Caption = "Table ask";
  ask.Tag = 1;
  ask.SkipCalcButtonConfirms = false;
  ask.CalcButtonTableID = 1;
  ask.HoldLeft = 250, ask.HoldTop = 20, ask.Width = 90, ask.Height = 28;
  m.ButtonList.push_back(ask);
  TableRec* t = NewParametricTable(3, {x, y}, "T1");
  ASSERT_NE(t, nullptr);
  for (int r = 1; r <= 3; ++r) {
    t->SetCell(r, 1, r, true);
    t->SetCell(r, 2, 3.0 * r, false);
  }
  SaveOpenAndRun(::testing::TempDir() + "/table_without_diagram_inputs.zor");
  t = ParametricTable();
  ASSERT_NE(t, nullptr);
  Type(25, 28, "4");
  bool asked = false;
  WhenModalDialog([&asked](QDialog* d) {
    auto* dlg = qobject_cast<TSolveTableDlg*>(d);
    ASSERT_NE(dlg, nullptr);
    asked = true;
    EXPECT_FALSE(dlg->UseDiagramW->isChecked());
    dlg->OKBtnClick();
  });
  Press(0);
  EXPECT_TRUE(asked);
  EXPECT_NE(alerts.last_text.find("gives no value to A"), std::string::npos) << alerts.last_text;
  EXPECT_NE(alerts.last_text.find("\"Use input from Diagram\""), std::string::npos) << alerts.last_text;
  for (int r = 1; r <= 3; ++r) EXPECT_FALSE(t->IsSet(r, 2)) << "run " << r << " keeps " << t->Cell(r, 2);
  // With the Diagram window hidden the dialog's box is disabled: the same
  // failing run from the menu names neither the inputs nor the box.
  QWidget* frame = qobject_cast<QMdiSubWindow*>(main->parentWidget()) != nullptr ? main->parentWidget() : main;
  frame->hide();
  QApplication::processEvents();
  ASSERT_FALSE(TheDiagram().MainVisible);
  asked = false;
  WhenModalDialog([&asked](QDialog* d) {
    auto* dlg = qobject_cast<TSolveTableDlg*>(d);
    ASSERT_NE(dlg, nullptr);
    asked = true;
    EXPECT_FALSE(dlg->UseDiagramW->isEnabled());
    dlg->OKBtnClick();
  });
  alerts.last_text.clear();
  Commands().Run("SolveTable");
  QApplication::processEvents();
  EXPECT_TRUE(asked);
  EXPECT_FALSE(alerts.last_text.empty());
  EXPECT_EQ(alerts.last_text.find("Use input from Diagram"), std::string::npos) << alerts.last_text;
}

// An output item bound to mk, in a document opened again; the equation of
// mk renamed to mkx: after the next calculation the item shows no value, is
// drawn as unbound, and the warnings name it once. Bound again (the equation
// back), it shows the new result.
TEST_F(OpenedDiagram, AnOutputWhoseVariableTheEquationsLostShowsNoValue) {
  SetText("mk = mdot*k\nmdot = 1000*D^2\nk = 2\n");
  DiagramModel& m = TheDiagram();
  m.MainVisible = true;
  m.Settings.ToolBarVisible = true;
  const int d = Var("D", 0.2);
  Item(DiagTextType::inputvar, d, {20, 20, 120, 40});
  ASSERT_TRUE(Commands().Run("Solve"));
  const int mk = VariableIndexByName(MainBlock(), "mk");
  ASSERT_GT(mk, 0);
  ASSERT_DOUBLE_EQ(MainBlock().Var(mk).Value, 80);
  Item(DiagTextType::outputvar, mk, {20, 60, 220, 80});
  DiagramButtonRec calc = NewDiagramButton(TButtonType::CalcBButton, 0);
  calc.Caption = "Calculate";
  calc.SkipCalcButtonConfirms = true;
  calc.HoldLeft = 250, calc.HoldTop = 20, calc.Width = 90, calc.Height = 28;
  m.ButtonList.push_back(calc);
  SaveOpenAndRun(::testing::TempDir() + "/renamed_output.zor");

  SetText("mkx = mdot*k\nmdot = 1000*D^2\nk = 2\n");
  Trigger("Solve");
  Type(25, 28, "0.3");
  WarningsModel().SetupForWarnings();
  Press(0);
  const BlockRec& b = MainBlock();
  ASSERT_DOUBLE_EQ(b.Var(VariableIndexByName(b, "mkx")).Value, 180);
  const int item = 1;
  DiagramTextContext ctx;
  ctx.draw.editMode = false;
  ctx.solutionCurrent = SolutionAvailable();
  const DiagramTextRec& out = TheDiagram().TextList[item];
  EXPECT_EQ(DiagramItemText(out, ctx, MainBlockVars(), {}), "mk = ????");
  EXPECT_TRUE(MainBlockVars()(out.VarNo).gone);
  int named = 0;
  for (const WarningLine& l : WarningsModel().Lines())
    named += l.Text.find("output of mk ") != std::string::npos ? 1 : 0;
  EXPECT_EQ(named, 1);
  EXPECT_TRUE(SaveScreenshot(main, "diagram_output_variable_gone"));

  SetText("mk = mdot*k\nmdot = 1000*D^2\nk = 2\n");
  Press(0);
  ctx.solutionCurrent = SolutionAvailable();
  EXPECT_FALSE(MainBlockVars()(out.VarNo).gone);
  EXPECT_EQ(DiagramItemText(TheDiagram().TextList[item], ctx, MainBlockVars(), {}), "mk = 180");
}

// A child window "Details" saved in edit mode with a main Diagram saved in
// edit mode too. Opened again: the main window switched to run mode takes
// the child with it (a calculation and a click on the main window's check
// box leave the child hidden, and the click ticks the box); the child opened
// then runs. Ctrl+Shift+D with the child in front switches the child (and
// with it the main window) to edit mode, where a click on its check box
// selects the box and calculates nothing.
TEST_F(OpenedDiagram, ChildWindowsShareTheModeOfTheDiagram) {
  SetText("C = 100*G + H\n");
  DiagramModel& m = TheDiagram();
  m.MainVisible = true;
  m.Settings.ToolBarVisible = true;
  HotAreaWindow w;
  w.DiagramWindowNo = 1;
  w.Caption = "Details";
  w.ToolBarVisible = true;
  m.HotAreaWindows.push_back(w);
  HotAreaRec h;
  h.Name = "Details";
  h.Form = 0;
  h.theRect = {400, 200, 480, 260};
  m.HotAreaList.push_back(h);
  for (int win : {0, 1}) {
    DiagramCheckBoxRec box;
    box.Caption = win == 0 ? "Heated" : "Fouled";
    box.WindowNo = win;
    box.HoldLeft = 40, box.HoldTop = 140, box.Width = 90, box.Height = 18;
    box.DoWhenChecked = {win == 0 ? "H = 7" : "G = 1"};
    box.DowhenNotChecked = {win == 0 ? "H = 0" : "G = 0"};
    box.ExecuteonChange = true;
    m.CheckButtonList.push_back(box);
  }
  DiagramButtonRec calc = NewDiagramButton(TButtonType::CalcBButton, 0);
  calc.Caption = "Calculate";
  calc.SkipCalcButtonConfirms = true;
  calc.HoldLeft = 250, calc.HoldTop = 20, calc.Width = 90, calc.Height = 28;
  m.ButtonList.push_back(calc);
  SaveOpenAndRun(::testing::TempDir() + "/child_in_edit_mode.zor");
  EXPECT_FALSE(DiagramWindowInEditMode(1));

  Press(0);
  DiagramRunView* v = AttachRunView(main);
  ASSERT_NE(v->CheckBox(0), nullptr);
  QTest::mouseClick(v->CheckBox(0), Qt::LeftButton, {}, QPoint(8, v->CheckBox(0)->height() / 2));
  QTest::qWait(20);
  QApplication::processEvents();
  EXPECT_TRUE(TheDiagram().CheckButtonList[0].Checked);
  if (THotAreaForm* child = HotAreaForm(1)) EXPECT_FALSE(child->isVisible());
  EXPECT_TRUE(SaveScreenshot(&screen->Frame(), "diagram_child_stays_hidden_after_click"));

  // The child opened from the run-mode Diagram runs.
  TDiagramForm* child = ShowDiagramWindow(1);
  ASSERT_NE(child, nullptr);
  QApplication::processEvents();
  EXPECT_FALSE(DiagramWindowInEditMode(1));
  // Ctrl+Shift+D with the child in front: the child goes to edit mode.
  Trigger(kCmdShowHideToolbars);
  EXPECT_TRUE(DiagramWindowInEditMode(1));
  EXPECT_TRUE(DiagramToolBarsShown());
  DiagramRunView* cv = AttachRunView(child);
  cv->Sync();
  QApplication::processEvents();
  QCheckBox* b = cv->CheckBox(1);
  ASSERT_NE(b, nullptr);
  const double c = MainBlock().Var(VariableIndexByName(MainBlock(), "C")).Value;
  QTest::mouseClick(child, Qt::LeftButton, {}, b->geometry().topLeft() + QPoint(6, b->height() / 2));
  QApplication::processEvents();
  EXPECT_FALSE(TheDiagram().CheckButtonList[1].Checked);
  EXPECT_TRUE(TheDiagram().CheckButtonList[1].Selected);
  EXPECT_DOUBLE_EQ(MainBlock().Var(VariableIndexByName(MainBlock(), "C")).Value, c);
  // The whole palette stands in the small window, every tool of it.
  DiagramEditController* edit = DiagramEditing(child);
  ASSERT_NE(edit, nullptr);
  QFrame* palette = edit->ToolBar();
  ASSERT_TRUE(palette->isVisible());
  EXPECT_TRUE(child->rect().contains(palette->geometry())) << child->height() << " " << palette->height();
  for (QWidget* tool : palette->findChildren<QToolButton*>())
    EXPECT_TRUE(palette->rect().contains(tool->geometry())) << tool->toolTip().toStdString();
  EXPECT_TRUE(SaveScreenshot(child, "diagram_child_follows_mode_keys"));
  // Made lower and higher again: at every height each tool stands whole in
  // the window, no two overlap, and a window high enough has two columns.
  QWidget* frame = qobject_cast<QMdiSubWindow*>(child->parentWidget()) != nullptr ? child->parentWidget() : child;
  const QSize start = frame->size();
  for (int h : {160, 120, 300, 700, 200, start.height()}) {
    frame->resize(std::max(start.width(), 420), h);
    QApplication::processEvents();
    const QList<QToolButton*> tools = palette->findChildren<QToolButton*>();
    std::set<int> columns;
    for (QToolButton* tool : tools) {
      const QRect g(palette->mapTo(child, tool->geometry().topLeft()), tool->size());
      EXPECT_TRUE(child->rect().contains(g)) << "height " << h << ": " << tool->toolTip().toStdString();
      columns.insert(tool->x());
      for (QToolButton* other : tools)
        EXPECT_TRUE(other == tool || !other->geometry().intersects(tool->geometry())) << "height " << h;
    }
    if (h >= 700) {
      EXPECT_EQ(columns.size(), 2u) << "height " << h;
    }
  }
}

}  // namespace
}  // namespace zor
