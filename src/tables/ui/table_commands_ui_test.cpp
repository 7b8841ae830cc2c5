// The table commands driven as a user would: right clicks open the cell,
// row and column menus (screenshots of each), their items copy, paste,
// border, colour, sum and delete; the keyboard copies and pastes; the Sort,
// Paste Special and file-read problem dialogs are filled in and confirmed;
// a table and a selection print to PDF and are read back.
#include "tables/ui/table_commands_ui.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QContextMenuEvent>
#include <QDir>
#include <QFile>
#include <QMdiSubWindow>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>
#include <QTest>
#include <QTextBlock>
#include <QTimer>
#include <deque>
#include <functional>

#include "core/errors.h"
#include "core/model.h"
#include "core/numformat.h"
#include "core/options.h"
#include "core/ui/when_modal.h"
#include "reports/print/print_plan.h"
#include "reports/print/ui/print_surfaces.h"
#include "tables/lookup_files.h"
#include "tables/table_text.h"
#include "tables/ui/table_form.h"
#include "tables/ui/table_windows.h"
#include "core/ui/screenshot.h"

namespace zor {
namespace {

// Waits for a menu by re-arming a zero-delay timer until the active popup is a QMenu, then calls
// act once. A menu opened by a right click holds that call in its own event loop, so this must be
// armed before the click; the timer then fires inside the loop. Arm it only when a menu will open,
// because an unanswered wait keeps polling and would take the next menu instead.
void WhenPopup(std::function<void(QMenu*)> act) {
  QTimer::singleShot(0, [act] {
    auto* m = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    if (m == nullptr) {
      WhenPopup(act);
      return;
    }
    act(m);
  });
}

// Clicks the item named name of an open menu with the mouse.
void ClickItem(QMenu* m, const char* name) {
  // Items are found by object name, so changing texts such as "Show Sum" and "Hide Sum" don't
  // matter. A failed assertion leaves only this helper, not the test that called it.
  QAction* a = m->findChild<QAction*>(name);
  ASSERT_NE(a, nullptr) << name;
  QTest::mouseClick(m, Qt::LeftButton, {}, m->actionGeometry(a).center());
}

// Stands in for the message boxes: each question is recorded, then answered from the script or,
// once that is used up, with consent. Tests therefore run through confirmations by default and
// prove from the recorded texts that a question was asked.
class AnswerAlerts : public AlertHost {
 public:
  int ShowMessage(const std::string& text, int kind, int) override {
    asked.push_back(text);
    if (!answers.empty()) {
      const int a = answers.front();
      answers.pop_front();
      return a;
    }
    // Consent depends on the buttons shown: an OK/Cancel warning expects OK, and other kinds get
    // Yes.
    return kind == kAlertWarningOkCancel ? kModalOk : kModalYes;
  }
  // Taken from the front, one for each question. With {kModalCancel}, the first question is
  // refused and the second falls through to the default consent.
  std::deque<int> answers;
  // Holds every text asked during a test and is not emptied between steps, so the expected sizes
  // add up.
  std::vector<std::string> asked;
};

// Runs each test on a real main window with the table windows attached, while alerts and clipboard
// are replaced by the fixture's own hosts. Tables, blocks, the sum option and the error state are
// shared by the whole process, so they are reset both before and after a test.
class TableCommandsUiTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ClearError();
    ResetAllTables();
    ResetBlocks();
    // A sum row counts in the grid model's rowCount, so the row counts checked below hold only
    // when it starts switched off.
    FormatInfo().ShowSum = false;
    InstallAlertHost(&alerts);
    InstallClipboardHost(&clip);
    main = std::make_unique<ZorMainWindow>();
    main->resize(900, 620);
    AttachTableWindows(main.get());
    main->show();
  }
  void TearDown() override {
    // The table windows are detached while the main window they were attached to still exists.
    DetachTableWindows();
    main.reset();
    ResetAllTables();
    ResetBlocks();
    FormatInfo().ShowSum = false;
    // The hosts are members of this fixture, so the program must let go of their addresses before
    // the fixture is destroyed.
    InstallAlertHost(nullptr);
    InstallClipboardHost(nullptr);
    ClearError();
  }
  // Brings up the window of a table kind at a fixed place and size, so that cells clicked by
  // coordinates are laid out and on screen. Returns nullptr when the kind has no window, which the
  // tests assert on before going further.
  TTableForm* Show(int kind) {
    // Events queued by a table change made just before get to run before the window is looked up.
    QApplication::processEvents();
    TTableForm* f = TableForm(kind);
    if (f == nullptr) return nullptr;
    f->ShowInMainWindow();
    f->Frame()->move(0, 0);
    f->Frame()->resize(640, 420);
    f->Refresh();
    QApplication::processEvents();
    f->SetActivatedAt(0);
    return f;
  }
  // Fills each cell with ten times its row plus its column, so a value tells where it came from:
  // 23 is row 2, column 3. This stays unambiguous up to nine columns.
  TableRec* Lookup(int rows, int cols) {
    TableRec* t = NewTable(kTableLookup, rows, cols, "Lookup 1");
    for (int r = 1; r <= rows; ++r)
      for (int c = 1; c <= cols; ++c) t->SetCell(r, c, 10 * r + c);
    return t;
  }
  // Tests count rows and columns from 1 as the engine does, while the grid model counts from 0.
  // The result is in viewport coordinates, so clicks must go to the grid's viewport and not to the
  // grid.
  static QPoint CellCenter(TTableForm* f, int row, int col) {
    return f->Grid()->visualRect(f->Model()->index(row - 1, col - 1)).center();
  }
  // A right click as the system delivers it: a context-menu event.
  static void RightClick(QWidget* w, QPoint p) {
    // sendEvent delivers at once, so the menu opens and closes before this returns. Whatever is to
    // act on the menu must be armed earlier.
    QContextMenuEvent e(QContextMenuEvent::Mouse, p, w->mapToGlobal(p));
    QApplication::sendEvent(w, &e);
  }
  static void RightClickCell(TTableForm* f, int row, int col) { RightClick(f->Grid()->viewport(), CellCenter(f, row, col)); }
  // Aims 5 pixels below the top edge of the row's label, in the coordinates of the header's own
  // viewport.
  static void RightClickRowLabel(TTableForm* f, int row) {
    QHeaderView* h = f->Grid()->verticalHeader();
    RightClick(h->viewport(), QPoint(10, h->sectionViewportPosition(row - 1) + 5));
  }
  // Aims 20 pixels inside the left edge of the column, well away from the marker that sits near
  // its right end.
  static void RightClickHeader(TTableForm* f, int col) {
    QHeaderView* h = f->Grid()->horizontalHeader();
    RightClick(h->viewport(), QPoint(h->sectionViewportPosition(col - 1) + 20, 10));
  }
  // Selects a block without dragging: the plain click sets one corner and the Shift click extends
  // the selection to the other.
  static void DragSelect(TTableForm* f, int r1, int c1, int r2, int c2) {
    QTest::mouseClick(f->Grid()->viewport(), Qt::LeftButton, {}, CellCenter(f, r1, c1));
    QTest::mouseClick(f->Grid()->viewport(), Qt::LeftButton, Qt::ShiftModifier, CellCenter(f, r2, c2));
  }

  AnswerAlerts alerts;
  ClipboardHost clip;
  std::unique_ptr<ZorMainWindow> main;
};

// Checks that the menu and the keys reach the same clipboard commands, then follows one table
// through paste, cut, undo and a paste that needs a new row.
TEST_F(TableCommandsUiTest, CellMenuCopiesAndPastesAndKeysDoTheSame) {
  Lookup(5, 3);
  TTableForm* f = Show(kTableLookup);
  ASSERT_NE(f, nullptr);
  DragSelect(f, 1, 1, 2, 3);
  bool shown = false;
  // The callback changes locals by reference, which is sound because it runs inside the right
  // click below, while they are still alive.
  WhenPopup([&](QMenu* m) {
    shown = true;
    EXPECT_EQ(m->objectName(), "PopupMenu1");
    EXPECT_EQ(m->findChild<QAction*>("CopywHeaders")->shortcut(), QKeySequence("Ctrl+H"));
    SaveScreenshot(m, "table_cell_menu");
    ClickItem(m, "Copy1");
  });
  // Row 2, column 2 lies inside the selected block, and the click leaves the selection alone: all
  // six cells are copied, not just the one under the mouse.
  RightClickCell(f, 2, 2);
  EXPECT_TRUE(shown);
  // Cells are parted by tabs and rows by CR LF, with no line end after the last row.
  EXPECT_EQ(clip.GetText(), "11\t12\t13\r\n21\t22\t23");

  // Ctrl+V at row 4, column 1 pastes the two lines there.
  QTest::mouseClick(f->Grid()->viewport(), Qt::LeftButton, {}, CellCenter(f, 4, 1));
  // Two lines pasted at row 4 fill rows 4 and 5, just fitting the table's five rows, so nothing is
  // asked here.
  QTest::keyClick(f->Grid(), Qt::Key_V, Qt::ControlModifier);
  const TableRec* t = CurrentTable(kTableLookup);
  EXPECT_EQ(t->Cell(4, 1), 11);
  EXPECT_EQ(t->Cell(5, 3), 23);
  // Ctrl+X then Undo.
  DragSelect(f, 4, 1, 4, 2);
  QTest::keyClick(f->Grid(), Qt::Key_X, Qt::ControlModifier);
  // Cutting leaves the cell unset rather than zero.
  EXPECT_FALSE(CurrentTable(kTableLookup)->IsSet(4, 1));
  ASSERT_TRUE(Undo(kTableLookup));
  EXPECT_EQ(CurrentTable(kTableLookup)->Cell(4, 1), 11);
  // Pasting more rows than the table has asks once and grows it.
  clip.SetText("1\n2\n3");
  // Three lines from row 4 need rows 4, 5 and 6, one more than the table has. The alert host
  // agrees by default, so the table grows to 6.
  QTest::mouseClick(f->Grid()->viewport(), Qt::LeftButton, {}, CellCenter(f, 4, 3));
  QTest::keyClick(f->Grid(), Qt::Key_V, Qt::ControlModifier);
  QApplication::processEvents();
  // A total of one also shows that the earlier paste, the cut and the undo asked nothing.
  EXPECT_EQ(alerts.asked.size(), 1u);
  EXPECT_EQ(CurrentTable(kTableLookup)->NR, 6);
  EXPECT_EQ(f->Model()->rowCount(), 6);
  // The current cell is back on the paste's first row.
  EXPECT_EQ(f->Grid()->currentIndex().row() + 1, 4);
  EXPECT_EQ(f->Grid()->currentIndex().column() + 1, 3);
  SaveScreenshot(f->Frame(), "table_after_paste");
}

// A new table window opens larger than a small table; a paste (also one
// that adds rows) or a sort keeps the size the user sees.
TEST_F(TableCommandsUiTest, PasteAndSortKeepTheWindowSize) {
  Lookup(5, 3);
  QApplication::processEvents();
  // Show() is not used here because it resizes the frame, and this test needs the size the window
  // chose for itself.
  TTableForm* f = TableForm(kTableLookup);
  ASSERT_NE(f, nullptr);
  f->ShowInMainWindow();
  f->Refresh();
  QApplication::processEvents();
  f->SetActivatedAt(0);
  const QSize opened = f->Frame()->size();
  ASSERT_GT(opened.width(), 500);  // wider than the table's three columns
  QTest::mouseClick(f->Grid()->viewport(), Qt::LeftButton, {}, CellCenter(f, 4, 1));
  clip.SetText("7\t8\n9\t10\n11\t12");  // one row more than the table has
  QTest::keyClick(f->Grid(), Qt::Key_V, Qt::ControlModifier);
  QApplication::processEvents();
  ASSERT_EQ(CurrentTable(kTableLookup)->NR, 6);
  EXPECT_EQ(f->Frame()->size(), opened);
  bool sorted = false;
  WhenPopup([&](QMenu* m) {
    // The dialog's handler is armed before the item is clicked, since the dialog opens as a result
    // of that click and then blocks until it is closed.
    WhenModal([&](QWidget* w) {
      auto* d = qobject_cast<TSortForm*>(w);
      ASSERT_NE(d, nullptr);
      sorted = true;
      d->findChild<QPushButton*>("OK")->click();
    });
    ClickItem(m, "Sort1");
  });
  RightClickHeader(f, 1);
  QApplication::processEvents();
  EXPECT_TRUE(sorted);
  EXPECT_EQ(f->Frame()->size(), opened);
  SaveScreenshot(main.get(), "table_size_after_paste_and_sort");
}

// Takes the row menu through its toggles, checking that the item texts follow the row's state, and
// ends by inserting runs above rows that carry a border and colour.
TEST_F(TableCommandsUiTest, RowMenuBordersColoursAndSum) {
  // Adds a variable and returns the count after the push, which is its number because variables
  // are counted from 1.
  const int a = [] {
    VariableRec v;
    v.Name = "A";
    v.UCName = "A";
    v.DisplayF = {DecStyle::Auto, 3};
    MainBlock().Variable.push_back(v);
    return MainBlock().NVars();
  }();
  TableRec* p = NewParametricTable(5, {a}, "Table 1");
  for (int r = 1; r <= 5; ++r) p->SetCell(r, 1, r, true);
  TTableForm* f = Show(kTableParametric);
  ASSERT_NE(f, nullptr);
  // A right click on run 3 selects it and opens the row menu.
  WhenPopup([&](QMenu* m) {
    EXPECT_EQ(m->objectName(), "PopupMenu2");
    EXPECT_EQ(m->findChild<QAction*>("SetBorder1")->text(), "Add Border");
    EXPECT_EQ(m->findChild<QAction*>("InsertRowAbove1")->text(), "Insert Runs");
    EXPECT_EQ(m->findChild<QAction*>("ShowSum")->text(), "Show Sum");
    SaveScreenshot(m, "table_row_menu");
    ClickItem(m, "SetBorder1");
  });
  RightClickRowLabel(f, 3);
  // RowInfo is indexed by run number, so entry 3 is run 3 with no shift.
  EXPECT_TRUE(CurrentTable(kTableParametric)->RowInfo[3].Border);
  WhenPopup([&](QMenu* m) {
    // The same item now offers the opposite, so the menu must have been built again from the run's
    // current state.
    EXPECT_EQ(m->findChild<QAction*>("SetBorder1")->text(), "Remove Border");
    QMenu* colors = m->findChild<QMenu*>("BackgroundColor1");
    ASSERT_NE(colors, nullptr);
    ASSERT_EQ(colors->actions().size(), 9);
    // The submenu is opened by hand at the right edge of its parent, only so that it can be
    // pictured.
    colors->popup(m->mapToGlobal(QPoint(m->width(), 0)));
    QApplication::processEvents();
    SaveScreenshot(colors, "table_row_colors");
    // The action is fetched before the menus close and triggered after. It still exists then,
    // because this callback runs inside the menu's event loop and the menu's owner has not yet got
    // control back.
    QAction* yellow = colors->findChild<QAction*>("Color3");
    colors->close();
    m->close();
    yellow->trigger();
  });
  RightClickRowLabel(f, 3);
  EXPECT_EQ(CurrentTable(kTableParametric)->RowInfo[3].ColorNo, 3);
  // Show Sum adds the sum row; Hide Sum takes it away.
  WhenPopup([&](QMenu* m) { ClickItem(m, "ShowSum"); });
  RightClickRowLabel(f, 1);
  QApplication::processEvents();
  // Five runs and the sum row make six. SumRow takes a grid row counted from 0, so 5 is the sixth.
  EXPECT_EQ(f->Model()->rowCount(), 6);
  EXPECT_TRUE(f->SumRow(5));
  SaveScreenshot(f->Frame(), "table_row_looks_sum");
  WhenPopup([&](QMenu* m) {
    EXPECT_EQ(m->findChild<QAction*>("ShowSum")->text(), "Hide Sum");
    ClickItem(m, "ShowSum");
  });
  RightClickRowLabel(f, 1);
  QApplication::processEvents();
  EXPECT_EQ(f->Model()->rowCount(), 5);
  // Insert Runs from the menu: two runs above the selected ones.
  DragSelect(f, 1, 1, 2, 1);
  WhenPopup([&](QMenu* m) { ClickItem(m, "InsertRowAbove1"); });
  RightClickRowLabel(f, 1);
  QApplication::processEvents();
  EXPECT_EQ(CurrentTable(kTableParametric)->NR, 7);
  // Run 1 has moved down by two, so its value 1 is now in run 3.
  EXPECT_EQ(CurrentTable(kTableParametric)->Cell(3, 1), 1);
  EXPECT_EQ(CurrentTable(kTableParametric)->RowInfo[3].ColorNo, 3);  // looks stay on their rows
  EXPECT_EQ(f->Model()->rowCount(), 7);
}

// Follows column 2 through selection by right click, a sort of that column alone and its deletion,
// then checks which menus an Arrays window offers.
TEST_F(TableCommandsUiTest, ColumnMenuSelectsColumnSortsAndDeletes) {
  TableRec* t = Lookup(5, 3);
  // The unset cell in row 3 shows where the sort puts empty cells.
  const double v[] = {3, 1, kNotSet, 2, 5};
  for (int r = 1; r <= 5; ++r) t->SetCell(r, 2, v[r - 1]);
  TTableForm* f = Show(kTableLookup);
  ASSERT_NE(f, nullptr);
  // The third column, index 2 in the grid, gets a width of its own so that it can be recognised
  // after the deletion.
  f->Grid()->setColumnWidth(2, 140);
  // Only one cell is selected beforehand, so a full-column selection in the menu callback must
  // come from the right click.
  QTest::mouseClick(f->Grid()->viewport(), Qt::LeftButton, {}, CellCenter(f, 1, 1));
  bool sorted = false;
  WhenPopup([&](QMenu* m) {
    EXPECT_EQ(m->objectName(), "PopupMenu3");
    const QRect s = f->SelectionRect();
    // The rectangle has columns as x and rows as y, both from 1: column 2, rows 1 to 5.
    EXPECT_EQ(s, QRect(QPoint(2, 1), QPoint(2, 5)));
    SaveScreenshot(m, "table_column_menu");
    WhenModal([&](QWidget* w) {
      auto* d = qobject_cast<TSortForm*>(w);
      ASSERT_NE(d, nullptr);
      EXPECT_EQ(d->windowTitle(), "Sort Column2 in Lookup 1");
      EXPECT_EQ(d->BotSpin->value(), 5);
      EXPECT_TRUE(d->AllColumns->isChecked());
      // The dialog starts with all columns chosen. Sorting this column alone lets column 1 prove
      // that the other cells stay put.
      QTest::mouseClick(d->thisColumn, Qt::LeftButton);
      QTest::mouseClick(d->Descending, Qt::LeftButton);
      SaveScreenshot(d, "table_sort_dialog");
      sorted = true;
      d->findChild<QPushButton*>("OK")->click();
    });
    ClickItem(m, "Sort1");
  });
  RightClickHeader(f, 2);
  EXPECT_TRUE(sorted);
  // The table is looked up again after a command instead of relying on the earlier pointer.
  t = CurrentTable(kTableLookup);
  // In descending order the unset cell comes first, then 5, 3, 2, 1.
  const double desc[] = {kNotSet, 5, 3, 2, 1};
  for (int r = 1; r <= 5; ++r) EXPECT_EQ(t->Cell(r, 2), desc[r - 1]) << r;
  EXPECT_EQ(t->Cell(1, 1), 11);
  // Delete column 2: column 3 becomes column 2 with its width.
  WhenPopup([&](QMenu* m) { ClickItem(m, "Deletecolumn1"); });
  RightClickHeader(f, 2);
  QApplication::processEvents();
  t = CurrentTable(kTableLookup);
  ASSERT_EQ(t->NC(), 2);
  // Columns is a vector counted from 0, so entry 1 is the second column. It keeps the title
  // "Column3" because titles move with their columns.
  EXPECT_EQ(t->Columns[1].Title, "Column3");
  EXPECT_EQ(f->Grid()->columnWidth(1), 140);
  // Arrays windows open no column menu.
  NewTable(kTableArrays, 2, 2, "Main");
  TTableForm* arrays = Show(kTableArrays);
  ASSERT_NE(arrays, nullptr);
  // No WhenPopup is armed for this click: it would go on waiting and catch the cell menu opened
  // next.
  RightClickHeader(arrays, 1);  // returns at once: no menu
  bool cellMenu = false;
  WhenPopup([&](QMenu* m) {
    cellMenu = m->objectName() == "PopupMenu1";
    // The cell menu still opens for Arrays tables, but without the items that would change cells.
    EXPECT_FALSE(m->findChild<QAction*>("Cut1")->isEnabled());
    EXPECT_FALSE(m->findChild<QAction*>("Paste1")->isEnabled());
    m->close();
  });
  RightClickCell(arrays, 1, 1);
  EXPECT_TRUE(cellMenu);
}

// Deleting the last column removes the table itself, and with no table of the kind left its window
// goes too. The user is asked first, and both answers are tried.
TEST_F(TableCommandsUiTest, DeletingTheOnlyColumnOfTheOnlyTableTakesTheWindow) {
  VariableRec v;
  v.Name = "A";
  v.UCName = "A";
  MainBlock().Variable.push_back(v);
  NewParametricTable(3, {MainBlock().NVars()}, "Table 1")->SetCell(1, 1, 1.0);
  TTableForm* f = Show(kTableParametric);
  ASSERT_NE(f, nullptr);
  // Only the first question is scripted; the second deletion finds the queue empty and is
  // confirmed by default.
  alerts.answers = {kModalCancel};
  WhenPopup([&](QMenu* m) { ClickItem(m, "Deletecolumn1"); });
  RightClickHeader(f, 1);
  QApplication::processEvents();
  EXPECT_EQ(alerts.asked.size(), 1u);
  ASSERT_EQ(TableForm(kTableParametric), f);  // Cancel keeps it
  WhenPopup([&](QMenu* m) { ClickItem(m, "Deletecolumn1"); });
  RightClickHeader(f, 1);
  // A second round handles events that were queued while the first one ran.
  QApplication::processEvents();
  QApplication::processEvents();
  EXPECT_EQ(alerts.asked.size(), 2u);
  EXPECT_EQ(TableCount(kTableParametric), 0);
  EXPECT_EQ(TableForm(kTableParametric), nullptr);
}

// Pastes a name line, a units line and three data rows into columns 2 and 3 of a table with only
// two rows.
TEST_F(TableCommandsUiTest, PasteSpecialFromTheCorner) {
  Lookup(2, 3);
  TTableForm* f = Show(kTableLookup);
  ASSERT_NE(f, nullptr);
  clip.SetText("Rho\tT\r\n[kg/m^3]\tC\r\n1\t2\r\n3\t4\r\n5\t6");
  bool seen = false;
  WhenModal([&](QWidget* w) {
    auto* d = qobject_cast<TLookupTablePaste*>(w);
    ASSERT_NE(d, nullptr);
    EXPECT_TRUE(d->Options[0]->isChecked());
    // Despite the control's name, this value is the column where the paste starts: with 2, "Rho"
    // lands in Columns[1], the second column.
    d->RowEdit->setValue(2);
    QTest::mouseClick(d->Options[2], Qt::LeftButton);
    SaveScreenshot(d, "table_paste_special");
    seen = true;
    d->findChild<QPushButton*>("OKBtn")->click();
  });
  QTest::mouseClick(f->Corner(), Qt::LeftButton, {}, f->Corner()->rect().center());
  EXPECT_TRUE(seen);
  const TableRec* t = CurrentTable(kTableLookup);
  // Name and units are joined by a carriage return. Units that already have brackets are kept as
  // they are, while a bare "C" gets them.
  EXPECT_EQ(t->Columns[1].Title, "Rho\r[kg/m^3]");
  EXPECT_EQ(t->Columns[2].Title, "T\r[C]");
  // The two heading lines become titles and use up no rows, so the three data lines need rows 1 to
  // 3. That is one more than the table had, hence the single question.
  EXPECT_EQ(t->NR, 3);
  EXPECT_EQ(t->Cell(3, 3), 6);
  EXPECT_EQ(alerts.asked.size(), 1u);
}

// Tries the repair dialog at three levels: asked directly, during the opening of a file, and from
// the cell reader alone. Cancel is checked in the last two.
TEST_F(TableCommandsUiTest, FileReadProblemDialogAnswersTheReader) {
  Lookup(1, 1);
  Show(kTableLookup);
  // The process number keeps test runs at the same time from sharing a file.
  const QString path = QDir::tempPath() + "/zor_bad_lookup_" + QString::number(QCoreApplication::applicationPid()) + ".txt";
  {
    // The inner scope closes the file, so its text is on disk before the dialog loads it.
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("T;P\n1;2\n3;4\n");
  }
  DelimitedReadSettings cur;
  cur.skipLines = 0;
  // The file is parted by semicolons, so a Tab setting does not fit it.
  cur.separator = kSepTab;
  WhenModal([&](QWidget* w) {
    auto* d = qobject_cast<TFileErrDlg*>(w);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->DelimBox->currentText(), "Tab");
    EXPECT_TRUE(d->REdit->isReadOnly());
    EXPECT_EQ(d->REdit->lineWrapMode(), QPlainTextEdit::NoWrap);
    EXPECT_TRUE(d->REdit->toPlainText().startsWith("T;P"));
    // A click in the text tells where it is.
    const QRect r = d->REdit->cursorRect(QTextCursor(d->REdit->document()->findBlockByNumber(1)));
    QTest::mouseClick(d->REdit->viewport(), Qt::LeftButton, {}, r.center() + QPoint(8, 0));
    QTest::mouseMove(d->REdit->viewport(), r.center() + QPoint(9, 0));
    EXPECT_TRUE(d->Label3->text().startsWith("Line: 2   Col: "));
    SaveScreenshot(d, "table_file_read_problem");
    d->findChild<QPushButton*>("OKBtn")->click();
  });
  // Ask returns only after the dialog is closed. Confirming it untouched gives back the settings
  // it was opened with.
  FileRepairAnswer a = FileRepair().Ask(path.toStdString(), cur);
  EXPECT_TRUE(a.ok);
  EXPECT_EQ(a.skipLines, 0);
  EXPECT_FALSE(a.readHeaders);
  EXPECT_FALSE(a.readUnits);
  // "Any above", skip one row, read headers.
  WhenModal([&](QWidget* w) {
    auto* d = qobject_cast<TFileErrDlg*>(w);
    ASSERT_NE(d, nullptr);
    // The list position is not the separator value: entry 4 is answered as separator 1.
    d->DelimBox->setCurrentIndex(4);
    // Changing the number ticks the skip box by itself, as the next check shows.
    d->SpinRows->setValue(1);
    EXPECT_TRUE(d->SkipRowsCB->isChecked());
    d->ReadHeadersCB->setChecked(true);
    d->findChild<QPushButton*>("OKBtn")->click();
  });
  a = FileRepair().Ask(path.toStdString(), cur);
  EXPECT_EQ(a.separator, 1);
  EXPECT_EQ(a.skipLines, 1);
  EXPECT_TRUE(a.readHeaders);

  // The reader asks while opening the file: semicolons and a header line.
  ResetAllTables();
  QApplication::processEvents();
  WhenModal([&](QWidget* w) {
    auto* d = qobject_cast<TFileErrDlg*>(w);
    ASSERT_NE(d, nullptr);
    // Entry 3 is the semicolon. With the first line read as headers, "T" and "P" become titles and
    // the data starts at "1;2", so row 2, column 2 holds 4.
    d->DelimBox->setCurrentIndex(3);
    d->ReadHeadersCB->setChecked(true);
    d->findChild<QPushButton*>("OKBtn")->click();
  });
  EXPECT_EQ(ReadLookupFile(path.toStdString(), "", true), 0) << LoadMessage(ErrorState);
  const TableRec* read = CurrentTable(kTableLookup);
  ASSERT_NE(read, nullptr);
  ASSERT_EQ(read->NC(), 2);
  EXPECT_EQ(read->Columns[0].Title, "T");
  EXPECT_EQ(read->Cell(1, 1), 1);
  EXPECT_EQ(read->Cell(2, 2), 4);
  // Cancel while opening: message 749 and no table.
  ResetAllTables();
  ClearError();
  WhenModal([&](QWidget* w) { w->findChild<QPushButton*>("CancelBtn")->click(); });
  // A cancelled read returns the message number instead of 0 and leaves no half-filled table
  // behind.
  EXPECT_EQ(ReadLookupFile(path.toStdString(), "", true), kMsgLookupReadAborted);
  EXPECT_EQ(TableCount(kTableLookup), 0);
  ClearError();

  // Cancel: the reader stops with message 749.
  TableRec t;
  t.Kind = kTableLookup;
  t.NR = 2;
  t.Columns.push_back(NewDataLink(2, kTableLookup));
  t.Columns.push_back(NewDataLink(2, kTableLookup));
  WhenModal([&](QWidget* w) { w->findChild<QPushButton*>("CancelBtn")->click(); });
  DelimitedReadSettings set;
  set.separator = kSepTab;
  // The text has semicolons while the setting says Tab, so the reader has to ask. The path is
  // passed along because the dialog loads its text from the file.
  EXPECT_FALSE(ReadDelimitedCells("T;P\n1;2\n", set, t, path.toStdString()));
  EXPECT_EQ(ErrorState, kMsgLookupReadAborted);
  ClearError();
  QFile::remove(path);
}

// Returns the page text with its columns kept in place, written to standard output by the "-"
// argument. If the tool cannot run, the result is empty and checks for missing text would pass, so
// the test looks for the tool first.
QString PdfText(const QString& pdf) {
  QProcess p;
  p.start("pdftotext", {"-layout", pdf, "-"});
  p.waitForFinished(20000);
  return QString::fromUtf8(p.readAllStandardOutput());
}

TEST_F(TableCommandsUiTest, PrintsBandsAndSelectionToPdf) {
  if (QStandardPaths::findExecutable("pdftotext").isEmpty()) GTEST_SKIP() << "pdftotext missing";
  // Fourteen columns are more than a page takes, so the table has to be printed in several bands.
  TableRec* t = NewTable(kTableLookup, 4, 14, "Wide");
  for (int r = 1; r <= 4; ++r)
    for (int c = 1; c <= 14; ++c) t->SetCell(r, c, 1000.5 * r + c);
  for (TDataLink& c : t->Columns) c.Title = "Temperature_" + std::to_string(c.Column) + "\r[K]";
  t->Description = "A table wider than the page";
  t->PrintDescription = true;
  t->RowInfo.assign(6, TRowInfoItem{});
  // RowInfo goes by row number, so entry 2 gives looks to row 2.
  t->RowInfo[2] = {true, false, 3};
  // The second table becomes the current one, so printing table 1 below works on a table that the
  // window is not showing.
  TableRec* small = NewTable(kTableLookup, 2, 2, "Small");
  small->SetCell(1, 1, 42);
  TTableForm* f = Show(kTableLookup);
  ASSERT_NE(f, nullptr);
  const int width0 = f->Grid()->columnWidth(0);

  const bool heldSubscripts = FormatInfo().ShowSubscripts;
  // With subscripts off, names are printed as typed and "Temperature_14" can be found in the text.
  // The user option is held and put back later, since it is shared.
  FormatInfo().ShowSubscripts = false;
  const QString pdf = QDir::tempPath() + "/zor_table_print_" + QString::number(QCoreApplication::applicationPid()) + ".pdf";
  {
    // The surface lives in a scope of its own, so it is gone before the PDF is read.
    QtPdfSurface surface(pdf);
    LinePrinter lp(surface);
    ASSERT_TRUE(lp.BeginPrintJob("Tables", 1));
    PrintTableOnJob(lp, kTableLookup, 1);
    lp.EndPrintJob();
  }
  const QString text = PdfText(pdf);
  // The heading and the description repeat with each band, so both must appear at least twice.
  EXPECT_GE(text.count("Lookup Table: Wide"), 2) << text.toStdString();
  EXPECT_GE(text.count("A table wider than the page"), 2);
  EXPECT_TRUE(text.contains("Temperature_14"));
  EXPECT_TRUE(text.contains("Row 4"));
  // The window still shows its own table with its widths.
  EXPECT_EQ(CurrentTable(kTableLookup)->Name, "Small");
  EXPECT_EQ(f->Grid()->columnWidth(0), width0);
  EXPECT_EQ(f->Model()->rowCount(), 2);
  // Only makes a picture of the first page for looking at; its result is not checked.
  QProcess::execute("pdftoppm", {"-png", "-r", "50", "-f", "1", "-l", "1", pdf,
                                 QString(ZOR_SCREENSHOT_DIR) + "/table_print_wide"});

  // Formatted names: the subscript is typeset, not printed with its "_".
  FormatInfo().ShowSubscripts = true;
  const QString pdf3 = QDir::tempPath() + "/zor_table_subscripts_" + QString::number(QCoreApplication::applicationPid()) + ".pdf";
  {
    QtPdfSurface surface(pdf3);
    LinePrinter lp(surface);
    ASSERT_TRUE(lp.BeginPrintJob("Tables", 1));
    PrintTableOnJob(lp, kTableLookup, 1);
    lp.EndPrintJob();
  }
  FormatInfo().ShowSubscripts = heldSubscripts;
  const QString sub = PdfText(pdf3);
  EXPECT_TRUE(sub.contains("Temperature"));
  // This text is also the start of "Temperature_10" to "Temperature_14", so one check covers those
  // columns too.
  EXPECT_FALSE(sub.contains("Temperature_1"));
  QProcess::execute("pdftoppm", {"-png", "-r", "60", "-f", "1", "-l", "1", pdf3,
                                 QString(ZOR_SCREENSHOT_DIR) + "/table_print_subscripts"});
  QFile::remove(pdf3);

  // The Print dialog offers the tables and prints the marked ones.
  PrintDialogModel dialog;
  dialog.Activate();
  PrintBox* box = dialog.Box(kPrintLookup);
  ASSERT_NE(box, nullptr);
  EXPECT_TRUE(box->enabled);
  PrintSelectModel pick(kPrintLookup);
  ASSERT_EQ(pick.Items().size(), 2u);
  EXPECT_EQ(pick.Items()[0], "Wide");
  // Marks only the second table, so the output must hold "Small" and not "Wide".
  pick.SetChecked(0, false);
  pick.SetChecked(1, true);
  dialog.ApplySelection(kPrintLookup, pick.Accept());
  const QString pdf4 = QDir::tempPath() + "/zor_table_dialog_" + QString::number(QCoreApplication::applicationPid()) + ".pdf";
  std::string macro;
  {
    QtPdfSurface surface(pdf4);
    ASSERT_TRUE(dialog.Print(surface, {}, &macro));
  }
  const QString both = PdfText(pdf4);
  EXPECT_TRUE(both.contains("Lookup Table: Small"));
  EXPECT_FALSE(both.contains("Lookup Table: Wide"));
  // The recorded command names the table by its number among the Lookup tables, here 2.
  EXPECT_NE(macro.find("LOOK2"), std::string::npos);
  QFile::remove(pdf4);

  // Print Selection of the current table.
  DragSelect(f, 1, 2, 2, 2);
  const QString pdf2 = QDir::tempPath() + "/zor_table_selection_" + QString::number(QCoreApplication::applicationPid()) + ".pdf";
  {
    QtPdfSurface surface(pdf2);
    ASSERT_TRUE(PrintTableSelection(f, surface));
  }
  const QString sel = PdfText(pdf2);
  EXPECT_TRUE(sel.contains("Lookup Table: Small"));
  EXPECT_TRUE(sel.contains("Column2"));
  EXPECT_FALSE(sel.contains("Column1"));
  EXPECT_FALSE(sel.contains("42"));
  QFile::remove(pdf);
  QFile::remove(pdf2);
}

}  // namespace
}  // namespace zor
