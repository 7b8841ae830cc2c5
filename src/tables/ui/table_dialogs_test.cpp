// The Parametric table dialogs driven as a user would, after a real compile:
// New Parametric Table from the menu command (clicks, double clicks, typing,
// an empty name refused), Insert/Delete Variables with the table choice box
// and a drag within the list (Apply, then Cancel puts the tables back), Alter
// Values over Parametric tables, Insert or Delete Lookup rows with Undo, and
// a column's Alter Values opened from its header marker (values, Apply,
// Cancel, an equation). Each dialog leaves a screenshot.
#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiSubWindow>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTest>
#include <QTimer>
#include <functional>

#include "app/child_windows.h"
#include "app/commands.h"
#include "app/engine.h"
#include "shell/program.h"
#include "shell/ui/main_frame.h"
#include "shell/ui/stand_in_windows.h"
#include "core/macro_recorder.h"
#include "core/ui/when_modal.h"
#include "core/options.h"
#include "solver/text_test_fixture.h"
#include "tables/ui/table_choice_box.h"
#include "tables/ui/table_dialogs_ui.h"
#include "tables/ui/table_form.h"
#include "tables/ui/table_windows.h"
#include "core/ui/screenshot.h"

namespace zor {
namespace {

// The whole text must match, so "A" would not find "A[1]". The item's rectangle is in viewport
// coordinates, which is why the viewport is clicked.
void ClickItem(QListWidget* l, const QString& text, Qt::KeyboardModifiers mods = {}) {
  const auto found = l->findItems(text, Qt::MatchExactly);
  ASSERT_FALSE(found.isEmpty()) << text.toStdString();
  QTest::mouseClick(l->viewport(), Qt::LeftButton, mods, l->visualItemRect(found.first()).center());
}

// A plain click comes first, so the item is already selected when the double click arrives, as
// with a real mouse.
void DoubleClickItem(QListWidget* l, const QString& text) {
  const auto found = l->findItems(text, Qt::MatchExactly);
  ASSERT_FALSE(found.isEmpty()) << text.toStdString();
  const QPoint p = l->visualItemRect(found.first()).center();
  QTest::mouseClick(l->viewport(), Qt::LeftButton, {}, p);
  QTest::mouseDClick(l->viewport(), Qt::LeftButton, {}, p);
}

// Replaces a field's content by keystrokes instead of setting it, so the field's own key handling
// and change signals take part. It works for line edits and spin boxes alike.
void Retype(QWidget* w, const QString& text) {
  w->setFocus();
  QTest::keyClick(w, Qt::Key_A, Qt::ControlModifier);
  QTest::keyClick(w, Qt::Key_Delete);
  QTest::keyClicks(w, text);
}

// Radio buttons and check boxes take clicks on their indicator and text only.
void Click(QAbstractButton* b) {
  // Eight pixels from the left at half height hits the indicator. The centre of a wide box may lie
  // beyond its text, where a click does nothing.
  const bool box = qobject_cast<QRadioButton*>(b) != nullptr || qobject_cast<QCheckBox*>(b) != nullptr;
  QTest::mouseClick(b, Qt::LeftButton, {}, box ? QPoint(8, b->height() / 2) : b->rect().center());
}

// A drag with the left button from one point of a list to another.
void Drag(QWidget* from, QPoint a, QWidget* to, QPoint b) {
  QTest::mousePress(from, Qt::LeftButton, {}, a);
  const QPoint mid = a + QPoint(0, 8);
  // The moves are built by hand so that they report the left button as held.
  QMouseEvent move(QEvent::MouseMove, mid, from->mapToGlobal(mid), Qt::NoButton, Qt::LeftButton, {});
  QApplication::sendEvent(from, &move);
  const QPoint g = to->mapToGlobal(b);
  // All the events go to the widget that was pressed, as it keeps the mouse until release. The
  // target point is therefore converted to that widget's coordinates, even when the target is
  // another widget.
  QMouseEvent move2(QEvent::MouseMove, from->mapFromGlobal(g), g, Qt::NoButton, Qt::LeftButton, {});
  QApplication::sendEvent(from, &move2);
  QMouseEvent release(QEvent::MouseButtonRelease, from->mapFromGlobal(g), g, Qt::LeftButton, Qt::NoButton, {});
  QApplication::sendEvent(from, &release);
}

// Lists the names in column order, so one comparison checks both which columns a table has and how
// they are arranged.
std::vector<std::string> Titles(const TableRec& t) {
  std::vector<std::string> n;
  for (const TDataLink& c : t.Columns) n.push_back(c.Name());
  return n;
}

// Adds a main window with table windows and a macro recorder to the equation fixture. Each test
// starts from a solved set of equations, which supplies the variables the dialogs offer.
class TableDialogsGui : public testing_support::EquationTextTest {
 protected:
  void SetUp() override {
    EquationTextTest::SetUp();
    ResetAllTables();
    FormatInfo().ShowSum = false;
    main = std::make_unique<ZorMainWindow>();
    main->resize(900, 620);
    AttachTableWindows(main.get());
    main->show();
    // Gives the variables X, Y, Z and A[1]. Z comes out as 3, which the column equation test below
    // counts on.
    ASSERT_EQ(Solve("X = 1\nY = 2\nZ = X + Y\nA[1] = 4\n"), 0) << alerts.last_text;
    InstallMacroRecorder(&recorder);
  }
  void TearDown() override {
    // The recorder is a member of the fixture, so it is uninstalled before it is destroyed.
    InstallMacroRecorder(nullptr);
    DetachTableWindows();
    main.reset();
    ResetAllTables();
    EquationTextTest::TearDown();
  }
  // Variable numbers are looked up by name, so tests don't depend on the order the compiler gives
  // them.
  int Var(const char* name) { return VariableIndexByName(MainBlock(), name); }
  TTableForm* Show(int kind) {
    QApplication::processEvents();
    TTableForm* f = TableForm(kind);
    if (f == nullptr) return nullptr;
    f->ShowInMainWindow();
    f->Frame()->move(0, 0);
    f->Frame()->resize(560, 360);
    f->Refresh();
    QApplication::processEvents();
    f->SetActivatedAt(0);
    return f;
  }
  std::unique_ptr<ZorMainWindow> main;
  CollectingMacroRecorder recorder;
};

TEST_F(TableDialogsGui, NewParametricTableFromTheMenuCommand) {
  // Two tables exist beforehand, so the dialog must propose "Table 3".
  NewParametricTable(3, {Var("X")}, "Table 1");
  NewParametricTable(3, {Var("Y")}, "Table 2");
  bool checked = false;
  // Armed before the command runs, because the dialog blocks inside Run until it is closed.
  WhenModal([&](QWidget* w) {
    auto* d = qobject_cast<TNewTableDlg*>(w);
    ASSERT_NE(d, nullptr);
    checked = true;
    EXPECT_EQ(d->windowTitle(), "New Parametric Table");
    EXPECT_EQ(d->NameEdit()->text(), "Table 3");
    // OK stays off until at least one variable has been chosen for the table.
    EXPECT_FALSE(d->OkButton()->isEnabled());
    EXPECT_FALSE(d->ApplyButton()->isVisible());
    EXPECT_NE(d->VarList()->findItems("A[1]", Qt::MatchExactly).size(), 0);
    // Switching arrays off takes A[1] out of the list of variables on offer.
    Click(d->ShowArrays());
    EXPECT_EQ(d->VarList()->findItems("A[1]", Qt::MatchExactly).size(), 0);
    ClickItem(d->VarList(), "Y");
    EXPECT_TRUE(d->AddButton()->isEnabled());
    Click(d->AddButton());
    // A double click adds a variable just as the Add button does. Y was added first, so the
    // columns must be Y, X and not alphabetical.
    DoubleClickItem(d->VarList(), "X");
    EXPECT_EQ(d->TableList()->count(), 2);
    EXPECT_TRUE(d->OkButton()->isEnabled());
    // An empty name keeps the dialog open.
    Retype(d->NameEdit(), "   ");
    Click(d->OkButton());
    EXPECT_TRUE(d->isVisible());
    EXPECT_EQ(TableCount(kTableParametric), 2);
    Retype(d->NameEdit(), "  Runs  ");
    Retype(d->RunsBox(), "5");
    SaveScreenshot(d, "new_parametric_table");
    Click(d->OkButton());
  });
  ASSERT_TRUE(Commands().IsEnabled("Dialog:NewParametricTable"));
  Commands().Run("Dialog:NewParametricTable");
  ASSERT_TRUE(checked);
  ASSERT_EQ(TableCount(kTableParametric), 3);
  const TableRec* t = CurrentTable(kTableParametric);
  EXPECT_EQ(t->Name, "Runs");
  EXPECT_EQ(t->NR, 5);
  EXPECT_EQ(Titles(*t), (std::vector<std::string>{"Y", "X"}));
  ASSERT_FALSE(recorder.lines.empty());
  // The recorded line gives the quoted name, the run count and the variables in column order.
  EXPECT_EQ(recorder.lines.back(), "NewTable 'Runs'  Runs=5 Y X ");
  TTableForm* f = Show(kTableParametric);
  ASSERT_NE(f, nullptr);
  SaveScreenshot(f->Frame(), "new_parametric_table_window");
}

// Changes two of three tables at once, applies, then cancels, to show that Cancel goes back to the
// state before the dialog even after an Apply.
TEST_F(TableDialogsGui, InsertDeleteVariablesOverTwoTablesThenCancel) {
  const int A = Var("A[1]"), X = Var("X"), Y = Var("Y"), Z = Var("Z");
  TableRec* t1 = NewParametricTable(3, {X, Y}, "Table 1");
  TableRec* t2 = NewParametricTable(3, {Y, Z}, "Table 2");
  NewParametricTable(2, {A}, "Table 3");
  t1->SetCell(1, 1, 11.0);
  t1->SetCell(2, 2, 22.0);
  t2->SetCell(3, 1, 33.0);
  SelectTable(kTableParametric, 1);
  TTableForm* f = Show(kTableParametric);
  ASSERT_NE(f, nullptr);
  TNewTableDlg d(main.get());
  // The mode is set before Activate, which fills the dialog according to it.
  d.Model().InsertVars = true;
  d.Activate();
  d.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&d));
  EXPECT_EQ(d.windowTitle(), "Insert/Delete Variables");
  EXPECT_TRUE(d.ApplyButton()->isVisible());
  // Three tables and one more entry, which comes before them. Row 2 of the list is therefore the
  // second table.
  EXPECT_EQ(d.ChoiceBox()->count(), 4);
  // Shift-click on the second table in the open list: two of three chosen.
  d.ChoiceBox()->showPopup();
  QAbstractItemView* v = d.ChoiceBox()->view();
  QTest::mouseClick(v->viewport(), Qt::LeftButton, Qt::ShiftModifier, v->visualRect(v->model()->index(2, 0)).center());
  EXPECT_EQ(d.Model().Choice.Summary(), "2 (of 3) tables selected");
  EXPECT_TRUE(v->isVisible());  // Shift keeps the list open
  SaveScreenshot(v->window(), "table_choice_list");
  d.ChoiceBox()->hidePopup();
  // The picked table became current: the list shows its columns.
  ASSERT_EQ(d.TableList()->count(), 2);
  EXPECT_EQ(d.TableList()->item(0)->text(), "Y");
  // Y out, X in; then X dragged above Z.
  ClickItem(d.TableList(), "Y");
  Click(d.RemoveButton());
  DoubleClickItem(d.VarList(), "X");
  QListWidget* l = d.TableList();
  ASSERT_EQ(l->count(), 2);
  ASSERT_EQ(l->item(1)->text(), "X");
  Drag(l->viewport(), l->visualItemRect(l->item(1)).center(), l->viewport(), l->visualItemRect(l->item(0)).center());
  ASSERT_EQ(l->item(0)->text(), "X");
  SaveScreenshot(&d, "insert_delete_variables");
  Click(d.ApplyButton());
  EXPECT_EQ(Titles(*t1), (std::vector<std::string>{"X", "Z"}));
  EXPECT_EQ(Titles(*t2), (std::vector<std::string>{"X", "Z"}));
  // X was in Table 1 already and keeps its value 11. The 22 belonged to Y; column 2 is now Z,
  // newly added and empty.
  EXPECT_EQ(t1->Cell(1, 1), 11.0);
  EXPECT_FALSE(t1->IsSet(2, 2));
  QApplication::processEvents();
  SaveScreenshot(f->Frame(), "insert_delete_variables_applied");
  // Escape is Cancel: every table as it was.
  QTest::keyClick(&d, Qt::Key_Escape);
  EXPECT_FALSE(d.isVisible());
  EXPECT_EQ(Titles(*t1), (std::vector<std::string>{"X", "Y"}));
  EXPECT_EQ(Titles(*t2), (std::vector<std::string>{"Y", "Z"}));
  // The values come back along with the columns.
  EXPECT_EQ(t1->Cell(2, 2), 22.0);
  EXPECT_EQ(t2->Cell(3, 1), 33.0);
}

// Alters column 1 while column 2 holds values stored with a last argument of false. Apply empties
// those as well, and Cancel must bring them back.
TEST_F(TableDialogsGui, AlterValuesOverAParametricTable) {
  TableRec* t = NewParametricTable(5, {Var("X"), Var("Y")}, "Table 1");
  for (int r = 1; r <= 5; ++r) t->SetCell(r, 2, 100.0 + r, false);
  TTableForm* f = Show(kTableParametric);
  ASSERT_NE(f, nullptr);
  TAlterValuesDlg d(main.get());
  d.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&d));
  EXPECT_EQ(d.Columns()->count(), 2);
  EXPECT_EQ(d.ChoiceBox()->currentText(), "Table 1");
  EXPECT_FALSE(d.ChoiceBox()->isEnabled());
  Retype(d.FirstRun(), "1");
  Retype(d.LastRun(), "5");
  Retype(d.FirstValue(), "0");
  Retype(d.IncOrLast(), "10");
  SaveScreenshot(&d, "alter_parametric_values");
  d.ApplyClick();
  // From 0 to 10 over runs 1 to 5 the step is 10 / 4 = 2.5, so run 2 gets 2.5 and run 5 gets 10.
  EXPECT_EQ(t->Cell(2, 1), 2.5);
  EXPECT_EQ(t->Cell(5, 1), 10.0);
  EXPECT_FALSE(t->IsSet(3, 2));
  // Last (log) from -1: refused with the focus on the first value.
  d.RuleBox()->setCurrentIndex(3);
  // A logarithmic series cannot start from a negative number, so OK must refuse it, keep the
  // dialog open and move the focus to the wrong field.
  Retype(d.FirstValue(), "-1");
  Retype(d.IncOrLast(), "1000");
  Click(d.OkButton());
  EXPECT_TRUE(d.isVisible());
  EXPECT_TRUE(d.FirstValue()->hasFocus());
  Click(d.ClearButton());
  EXPECT_TRUE(d.ClearButton()->isChecked());
  EXPECT_FALSE(d.FirstValue()->isEnabled());
  QTest::keyClick(&d, Qt::Key_Escape);
  // Run 1 was empty before the Apply and is empty again, and 103 is back in column 2.
  EXPECT_FALSE(t->IsSet(1, 1));
  EXPECT_EQ(t->Cell(3, 2), 103.0);
}

TEST_F(TableDialogsGui, InsertLookupRowsWithUndoAndCancel) {
  TableRec* t = NewTable(kTableLookup, 5, 2, "Lookup 1");
  for (int r = 1; r <= 5; ++r) t->SetCell(r, 1, r);
  TTableForm* f = Show(kTableLookup);
  ASSERT_NE(f, nullptr);
  bool shown = false;
  WhenModal([&](QWidget* w) {
    auto* d = qobject_cast<TInsertRunsDlg*>(w);
    ASSERT_NE(d, nullptr);
    shown = true;
    EXPECT_EQ(d->windowTitle(), "Insert or Delete Lookup Table Rows");
    EXPECT_EQ(d->TopButton()->text(), "At top");
    Click(d->AfterButton());
    EXPECT_TRUE(d->AfterBox()->isEnabled());
    Retype(d->AfterBox(), "2");
    Retype(d->RowsBox(), "3");
    // Switching to Delete and back shows that the labels follow the choice, and leaves Insert
    // selected for the OK.
    Click(d->DeleteButton());
    EXPECT_EQ(d->TopButton()->text(), "From the top");
    Click(d->InsertButton());
    SaveScreenshot(d, "insert_lookup_rows");
    Click(d->OkButton());
  });
  ASSERT_TRUE(Commands().IsEnabled("Dialog:InsertDeleteLookupRows"));
  Commands().Run("Dialog:InsertDeleteLookupRows");
  ASSERT_TRUE(shown);
  // Three rows after row 2 make 5 + 3 = 8. Rows 3 to 5 are new and empty, and the old row 3 is now
  // row 6.
  ASSERT_EQ(t->NR, 8);
  EXPECT_EQ(t->Cell(6, 1), 3.0);
  EXPECT_FALSE(t->IsSet(3, 1));
  // The direct Undo is called only if the command did not run, so the change is undone once.
  ASSERT_TRUE(Commands().Run("TableUndo") || Undo(kTableLookup));
  EXPECT_EQ(t->NR, 5);
  // Cancel changes nothing and leaves no undo copy.
  WhenModal([](QWidget* w) { QTest::keyClick(w, Qt::Key_Escape); });
  Commands().Run("Dialog:InsertDeleteLookupRows");
  EXPECT_EQ(t->NR, 5);
  // A cancelled dialog must drop the copy it took; otherwise Undo would be offered with nothing to
  // undo.
  EXPECT_FALSE(HasUndo(kTableLookup));
}

TEST_F(TableDialogsGui, ColumnAlterValuesFromTheHeaderMarker) {
  TableRec* t = NewTable(kTableLookup, 5, 3, "Lookup 1");
  for (int r = 1; r <= 5; ++r) t->SetCell(r, 1, r);
  TTableForm* f = Show(kTableLookup);
  ASSERT_NE(f, nullptr);
  QHeaderView* h = f->Grid()->horizontalHeader();
  // Section 1 is the second column. The marker is hit 7 pixels inside the column's right edge.
  const int x = h->sectionViewportPosition(1) + h->sectionSize(1) - 7;
  bool shown = false;
  WhenModal([&](QWidget* w) {
    auto* d = qobject_cast<TTableChgDlg*>(w);
    ASSERT_NE(d, nullptr);
    shown = true;
    EXPECT_EQ(d->windowTitle(), "Column2:  Column 2");
    Retype(d->FirstRow(), "1");
    Retype(d->LastRow(), "5");
    Retype(d->FirstValue(), "10");
    Retype(d->IncOrLast(), "20");
    SaveScreenshot(d, "alter_column_values");
    d->ApplyClick();
    // From 10 to 20 over five rows the step is 2.5, so row 2 holds 12.5.
    EXPECT_EQ(t->Cell(2, 2), 12.5);
    // A second Apply makes sure that Cancel returns to the values before the first one, not to
    // those in between.
    d->ApplyClick();
    Click(d->EquationButton());
    EXPECT_TRUE(d->EquationEdit()->isVisible());
    Retype(d->EquationEdit(), "#1*2");
    SaveScreenshot(d, "alter_column_equation");
    QTest::keyClick(d, Qt::Key_Escape);
  });
  QTest::mouseClick(h->viewport(), Qt::LeftButton, {}, QPoint(x, 6));
  ASSERT_TRUE(shown);
  EXPECT_FALSE(t->IsSet(2, 2));  // Cancel after two Applies

  WhenModal([&](QWidget* w) {
    auto* d = qobject_cast<TTableChgDlg*>(w);
    ASSERT_NE(d, nullptr);
    Click(d->EquationButton());
    Retype(d->FirstRow(), "1");
    Retype(d->LastRow(), "3");
    Retype(d->EquationEdit(), "#1*2 + Z");
    // Return in the equation field confirms the dialog like OK.
    QTest::keyClick(d->EquationEdit(), Qt::Key_Return);
  });
  QTest::mouseClick(h->viewport(), Qt::LeftButton, {}, QPoint(x, 6));
  // Column 1 holds the row number and Z is 3, so row 1 gives 1*2 + 3 = 5 and row 3 gives 3*2 + 3 =
  // 9. Row 4 is outside the range and stays empty.
  EXPECT_EQ(t->Cell(1, 2), 5.0);
  EXPECT_EQ(t->Cell(3, 2), 9.0);
  EXPECT_FALSE(t->IsSet(4, 2));
  QApplication::processEvents();
  SaveScreenshot(f->Frame(), "alter_column_equation_window");
}

// The Tables menu of the main window, as the program builds it: New
// Parametric Table compiles the Equations text, opens the dialog and shows
// the new table's window; Insert/Delete Runs then adds runs to it.
class TablesMenuGui : public ::testing::Test {
 protected:
  // The hosts are handed over in the setup, so they are in place when the program starts. They
  // belong to the fixture and are uninstalled in TearDown.
  void SetUp() override {
    ProgramSetup setup;
    setup.Engine.Hosts.Editor = &editor;
    setup.Engine.Hosts.Alerts = &alerts;
    setup.Engine.Hosts.Warnings = &warnings;
    StartProgram(setup);
    ResetAllTables();
  }
  void TearDown() override {
    // The table windows go before the frame that holds them, and the hosts only after both.
    DetachTableWindows();
    frame.reset();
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

TEST_F(TablesMenuGui, NewParametricTableThenInsertRunsFromTheMenu) {
  frame = std::make_unique<MainFrame>("ZOR", 1024);
  frame->resize(900, 620);
  auto* equations = new EquationsStandIn;
  editor.Attach(equations);
  frame->AddChildWindow(equations, kSlotEquations);
  AttachTableWindows(frame.get());
  frame->show();
  equations->EditorWidget()->setPlainText("T = 300\nP = 2*T\n");
  // Brings the menu's enabled states up to date at once, so they can be checked on the next lines.
  frame->UpdateNow();
  ASSERT_NE(frame->Action("NewParametricTable"), nullptr);
  ASSERT_TRUE(frame->Action("NewParametricTable")->isEnabled());
  // There is no Parametric table yet, so there are no runs to insert; the item is enabled once the
  // table exists.
  EXPECT_FALSE(frame->Action("InsertDeleteRuns")->isEnabled());
  bool shown = false;
  WhenModal([&](QWidget* w) {
    auto* d = qobject_cast<TNewTableDlg*>(w);
    ASSERT_NE(d, nullptr);
    shown = true;
    EXPECT_EQ(d->NameEdit()->text(), "Table 1");
    DoubleClickItem(d->VarList(), "T");
    DoubleClickItem(d->VarList(), "P");
    QTest::keyClick(d->NameEdit(), Qt::Key_Return);
  });
  frame->Action("NewParametricTable")->trigger();
  ASSERT_TRUE(shown);
  ASSERT_EQ(TableCount(kTableParametric), 1);
  EXPECT_EQ(Titles(*CurrentTable(kTableParametric)), (std::vector<std::string>{"T", "P"}));
  EXPECT_TRUE(ChildWindows().IsShown(kSlotParametric));

  frame->UpdateNow();
  ASSERT_TRUE(frame->Action("InsertDeleteRuns")->isEnabled());
  WhenModal([&](QWidget* w) {
    auto* d = qobject_cast<TInsertRunsDlg*>(w);
    ASSERT_NE(d, nullptr);
    Click(d->BottomButton());
    Retype(d->RowsBox(), "3");
    Click(d->OkButton());
  });
  frame->Action("InsertDeleteRuns")->trigger();
  // The run count was left untouched in the dialog, so the new table has its default 10 runs, and
  // three more at the bottom make 13.
  EXPECT_EQ(CurrentTable(kTableParametric)->NR, 13);
  QApplication::processEvents();
  SaveScreenshot(frame.get(), "tables_menu_new_table");
}

}  // namespace
}  // namespace zor
