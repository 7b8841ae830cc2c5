// The Lookup table dialogs, Delete Tables, Save Table (with its file dialog
// scripted) and the Array Editor, each opened through its menu command and
// driven with the keyboard and the mouse; a screenshot of each is saved.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

#include "app/commands.h"
#include "app/engine.h"
#include "core/errors.h"
#include "core/host.h"
#include "core/macro_recorder.h"
#include "core/message_ids.h"
#include "core/model.h"
#include "core/paths.h"
#include "tables/ui/array_editor_dlg.h"
#include "tables/ui/lookup_dialogs_ui.h"
#include "tables/ui/table_dialog_commands.h"
#include "tables/ui/table_file_dialogs.h"
#include "tables/ui/table_form.h"
#include "tables/ui/table_windows.h"
#include "core/ui/screenshot.h"

namespace zor {
namespace {

// Runs act on the next modal dialog of type T once it is up; a dialog of
// another type is closed so that the test cannot hang on it.
template <class T>
void WhenModal(std::function<void(T*)> act) {
  // The zero timer fires once an event loop runs, normally the one inside the dialog's exec. A
  // test therefore calls WhenModal first and then the command that blocks.
  QTimer::singleShot(0, [act] {
    QWidget* w = QApplication::activeModalWidget();
    if (w == nullptr) {
      // No dialog is up yet, so the same action is queued again for the next turn of the loop.
      WhenModal<T>(act);
      return;
    }
    if (auto* d = qobject_cast<T*>(w)) {
      act(d);
    } else {
      // Closing the stranger ends its modal loop, so the failure is reported and the test goes on.
      ADD_FAILURE() << "unexpected dialog " << w->metaObject()->className();
      w->close();
    }
  });
}

void Type(QWidget* w, const QString& text) {
  // Selects the old content so that the typed keys replace it; this works for line edits and spin
  // boxes alike. With an empty text nothing is typed and the old content stays.
  QTest::keyClick(w, Qt::Key_A, Qt::ControlModifier);
  QTest::keyClicks(w, text);
}

// The grid's open cell editor (the grid itself when none is open).
QWidget* CellEditor(QTableWidget* g) {
  // A closed editor can linger, hidden, until its deferred deletion, so only a visible one counts.
  for (QLineEdit* e : g->findChildren<QLineEdit*>())
    if (e->isVisible()) return e;
  return g;
}

void Click(QAbstractButton* b) { QTest::mouseClick(b, Qt::LeftButton); }
// A check box takes clicks on its box and text only: near its left end.
void Tick(QCheckBox* b) { QTest::mouseClick(b, Qt::LeftButton, {}, QPoint(8, b->height() / 2)); }

class LookupDialogsGui : public ::testing::Test {
 protected:
  void SetUp() override {
    // The fake editor and alert hosts go in with the engine start, before the main window exists,
    // so the tests can read the equations text and the messages from these objects.
    EngineSetup setup;
    setup.Hosts.Editor = &editor;
    setup.Hosts.Alerts = &alerts;
    StartEngine(setup);
    InstallMacroRecorder(&macro);
    main = std::make_unique<ZorMainWindow>();
    main->resize(900, 620);
    AttachTableWindows(main.get());
    // Makes the dialog commands available to Commands().Run, which is how the tests open their
    // dialogs.
    RegisterLookupDialogCommands(Commands());
    main->show();
    // The process ID in the name keeps test programs running at the same time apart. Leftovers
    // under the same name are removed before the folder is made.
    dir = std::filesystem::temp_directory_path() /
          ("zor_table_dialogs_" + std::to_string(QCoreApplication::applicationPid()));
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
  }
  void TearDown() override {
    // The table windows are detached while the main window they were attached to still exists.
    DetachTableWindows();
    main.reset();
    // The recorder and hosts are members of this fixture, so the global pointers to them are taken
    // back before the fixture is destroyed.
    InstallMacroRecorder(nullptr);
    InstallEditorHost(nullptr);
    InstallAlertHost(nullptr);
    ResetEngineState();
    std::filesystem::remove_all(dir);
  }
  // Takes columns before rows, while NewTable takes rows first. The titles C1, C2 and so on let a
  // test see which columns survived a change.
  static TableRec* Lookup(const std::string& name, int cols, int rows = 3) {
    TableRec* t = NewTable(kTableLookup, rows, cols, name);
    for (int c = 1; c <= cols; ++c) t->Columns[c - 1].Title = "C" + std::to_string(c);
    return t;
  }
  std::string Read(const std::string& name) const {
    // Binary mode keeps CR LF as it was written, so the tests can check line ends. A file that
    // cannot be opened reads as an empty string.
    std::ifstream f(dir / name, std::ios::binary);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
  }
  TextBufferEditor editor;
  HeadlessAlertHost alerts;
  CollectingMacroRecorder macro;
  std::unique_ptr<ZorMainWindow> main;
  std::filesystem::path dir;
};

TEST_F(LookupDialogsGui, NewLookupTableRefusesBadTitlesAndMakesTheTable) {
  // Tables 1 and 3 leave a gap, and the dialog is expected to propose the free name "Lookup 2".
  Lookup("Lookup 1", 2);
  Lookup("Lookup 3", 2);
  // Set inside the dialog script; without it the test could not tell that the script had never
  // run.
  bool seen = false;
  WhenModal<TNewLookupDlg>([&](TNewLookupDlg* d) {
    seen = true;
    EXPECT_EQ(d->windowTitle(), "New Lookup Table");
    EXPECT_EQ(d->TitleEdit()->text(), "Lookup 2");
    EXPECT_EQ(d->RowsEdit()->value(), 20);
    EXPECT_EQ(d->ColumnsEdit()->value(), 2);
    // The first title is only spaces, the second differs from an existing name just in case. Both
    // must be refused, which gives the two alerts counted at the end.
    for (const char* bad : {"   ", "LOOKUP 3"}) {
      Type(d->TitleEdit(), bad);
      Click(d->OKBtn());
      EXPECT_TRUE(d->isVisible()) << bad;
      EXPECT_EQ(alerts.last_text,
                "The table name provided is either illegal or it duplicates an existing Lookup Table name.");
      EXPECT_TRUE(d->TitleEdit()->hasSelectedText());
    }
    Type(d->TitleEdit(), "Pressure");
    Type(d->RowsEdit(), "5");
    Type(d->ColumnsEdit(), "3");
    EXPECT_TRUE(SaveScreenshot(d, "new_lookup_table_dialog"));
    // Return in the last spin box must reach the default button, so OK is pressed here without the
    // mouse.
    QTest::keyClick(d->ColumnsEdit(), Qt::Key_Return);
  });
  ASSERT_TRUE(Commands().Run("Dialog:NewLookupTable"));
  EXPECT_TRUE(seen);
  ASSERT_EQ(TableCount(kTableLookup), 3);
  // The new table is expected to become the current one, not merely to be added.
  const TableRec* t = CurrentTable(kTableLookup);
  EXPECT_EQ(t->Name, "Pressure");
  EXPECT_EQ(t->NR, 5);
  EXPECT_EQ(t->ColumnCount(), 3);
  EXPECT_EQ(alerts.count, 2);
  ASSERT_FALSE(macro.lines.empty());
  EXPECT_EQ(macro.lines.back(), "NewLookup 'Pressure'  Rows=5  Cols=3");
  // Lets queued events run before the table window is looked up.
  QApplication::processEvents();
  ASSERT_NE(TableForm(kTableLookup), nullptr);
  // Tabs count from 0, so the third table sits on tab 2.
  EXPECT_EQ(TableForm(kTableLookup)->Tabs()->tabText(2), "Pressure");
}

TEST_F(LookupDialogsGui, LookupColumnsAreInsertedAndDeletedFromTheDialog) {
  Lookup("Lookup 1", 2);
  TableRec* wide = Lookup("Lookup 2", 6);
  // The dialog opens on the current table, so table 1 is made current and the Down key then has to
  // move to the six-column one.
  SelectTable(kTableLookup, 1);
  // Delete 5 columns after column 3 of the 6-column table: 4 to 6 go.
  WhenModal<TInsertColsDlg>([&](TInsertColsDlg* d) {
    EXPECT_EQ(d->TableIDBox()->currentText(), "Lookup 1");
    EXPECT_TRUE(d->InsertButton()->isChecked());
    EXPECT_TRUE(d->AtLeft()->isChecked());
    EXPECT_FALSE(d->AfterColEdit()->isEnabled());
    QTest::keyClick(d->TableIDBox(), Qt::Key_Down);
    // Chosen only so that the switch to Delete has a right-hand position to move away from.
    Click(d->AtRight());
    Click(d->DeleteButton());
    EXPECT_EQ(d->AtLeft()->text(), "From left");
    EXPECT_EQ(d->AtRight()->text(), "From right");
    EXPECT_TRUE(d->AtLeft()->isChecked());  // "At right" moved to "From left"
    Click(d->AfterColumn());
    EXPECT_TRUE(d->AfterColEdit()->isEnabled());
    Type(d->AfterColEdit(), "3");
    Type(d->ColsEdit(), "5");
    EXPECT_TRUE(SaveScreenshot(d, "insert_lookup_columns_dialog"));
    Click(d->OKBtn());
  });
  ASSERT_TRUE(Commands().Run("Dialog:InsertDeleteLookupCols"));
  // Five columns were asked for but only three follow column 3, so the count is cut and C3 becomes
  // the last column.
  ASSERT_EQ(wide->ColumnCount(), 3);
  EXPECT_EQ(wide->Columns[2].Title, "C3");
  // Deleting columns records no macro line; the insertion below records one.
  EXPECT_TRUE(macro.lines.empty());

  // One column at the left of Lookup 1.
  WhenModal<TInsertColsDlg>([&](TInsertColsDlg* d) {
    // Lands on Lookup 1 wherever the dialog opened, since Up on the first entry does nothing. The
    // other settings stay at their defaults, which insert one column at the left.
    QTest::keyClick(d->TableIDBox(), Qt::Key_Up);
    Click(d->OKBtn());
  });
  ASSERT_TRUE(Commands().Run("Dialog:InsertDeleteLookupCols"));
  EXPECT_EQ(TableByID(kTableLookup, 1)->Columns[0].Title, "New 1");
  ASSERT_EQ(macro.lines.size(), 1u);
  EXPECT_EQ(macro.lines[0], "InsertLookupColumn 'Lookup 1' 0 'New 1'");

  // Deleting every column of the tables asks 416; the last one takes the window.
  for (int left = 2; left >= 1; --left) {
    WhenModal<TInsertColsDlg>([&](TInsertColsDlg* d) {
      Click(d->DeleteButton());
      // Both tables have three columns by now, so nine covers the whole table and brings up the
      // question about deleting it.
      Type(d->ColsEdit(), "9");
      Click(d->OKBtn());
    });
    // Reset on each pass so that the check below counts one question per table.
    alerts.count = 0;
    ASSERT_TRUE(Commands().Run("Dialog:InsertDeleteLookupCols"));
    EXPECT_EQ(alerts.count, 1);
    EXPECT_EQ(alerts.last_text, LoadMessage(kMsgDeleteTableQuestion));
    EXPECT_EQ(TableCount(kTableLookup), left - 1);
  }
  // The window goes only after queued events have run, hence the call before the check.
  QApplication::processEvents();
  EXPECT_EQ(TableForm(kTableLookup), nullptr);
}

TEST_F(LookupDialogsGui, DeleteTablesCountsTheChosenOnesAndDeletesThemFromTheLast) {
  for (int i = 1; i <= 5; ++i) Lookup("L" + std::to_string(i), 2);
  // The current table is the one the dialog preselects, here the last row.
  SelectTable(kTableLookup, 5);
  WhenModal<TDeleteTableDlg>([&](TDeleteTableDlg* d) {
    QListWidget* list = d->TableListBox();
    EXPECT_EQ(list->count(), 5);
    EXPECT_EQ(list->item(1)->text(), "2. L2");
    EXPECT_EQ(d->windowTitle(), "Delete 1 Lookup  table");
    EXPECT_TRUE(list->item(4)->isSelected());
    auto click = [&](int row, Qt::KeyboardModifiers mods) {
      // Item views take mouse events on their viewport, and visualItemRect answers in viewport
      // coordinates, so the click goes there and not to the list itself.
      QTest::mouseClick(list->viewport(), Qt::LeftButton, mods, list->visualItemRect(list->item(row)).center());
    };
    // Ctrl and click takes the preselected row out again, leaving nothing chosen and the Delete
    // button disabled.
    click(4, Qt::ControlModifier);
    EXPECT_EQ(d->windowTitle(), "Delete 0 Lookup  tables");
    EXPECT_FALSE(d->DeleteBtn()->isEnabled());
    // The plain click selects L2 alone and the Ctrl click adds L4, so two tables are chosen.
    click(1, Qt::NoModifier);
    click(3, Qt::ControlModifier);
    EXPECT_EQ(d->windowTitle(), "Delete 2 Lookup  tables");
    EXPECT_TRUE(d->DeleteBtn()->isEnabled());
    EXPECT_TRUE(SaveScreenshot(d, "delete_lookup_tables_dialog"));
    Click(d->DeleteBtn());
  });
  ASSERT_TRUE(Commands().Run("Dialog:DeleteLookupTable"));
  // The higher table goes first, so the ID of the lower one is still right when its turn comes.
  EXPECT_EQ(macro.lines, (std::vector<std::string>{"DELETELOOKUP 'L4'", "DELETELOOKUP 'L2'"}));
  ASSERT_EQ(TableCount(kTableLookup), 3);
  // L1, L3 and L5 remain and the IDs close up, so L3 moves from 3 to 2.
  EXPECT_EQ(TableByID(kTableLookup, 2)->Name, "L3");
  EXPECT_EQ(CurrentTableID(kTableLookup), 1);

  // The only Parametric table: its window goes, and a new table brings it back.
  const int a = [] {
    VariableRec v;
    v.Name = v.UCName = "A";
    MainBlock().Variable.push_back(v);
    // The count after the push is the number of the new variable, counting from 1; the Parametric
    // table takes it as its column.
    return MainBlock().NVars();
  }();
  NewParametricTable(3, {a}, "Table 1");
  QApplication::processEvents();
  ASSERT_NE(TableForm(kTableParametric), nullptr);
  WhenModal<TDeleteTableDlg>([&](TDeleteTableDlg* d) {
    EXPECT_EQ(d->windowTitle(), "Delete 1 Parametric  table");
    QTest::keyClick(d->DeleteBtn(), Qt::Key_Space);
  });
  ASSERT_TRUE(Commands().Run("Dialog:DeleteParametricTable"));
  QApplication::processEvents();
  EXPECT_EQ(TableCount(kTableParametric), 0);
  EXPECT_EQ(TableForm(kTableParametric), nullptr);
  NewParametricTable(2, {a}, "Table 1");
  QApplication::processEvents();
  EXPECT_NE(TableForm(kTableParametric), nullptr);
}

// Scripts the Save Table dialog and its file dialog: the table, the type, the
// file name, the check boxes to tick.
struct SaveScript {
  QString table;
  int type = 0;  // 0: keep the proposed type
  std::string file;
  // IDs of the check boxes to click, once the file type is set.
  std::vector<int> tick;
  // Extra checks on the file dialog, run after the type and the boxes are set and before the name
  // is typed. When empty, a screenshot of the outer dialog is taken instead.
  std::function<void(SaveTableFileDialog*)> look;
};

TEST_F(LookupDialogsGui, SaveTableWritesTheSettledForm) {
  const int a = [] {
    VariableRec v;
    v.Name = v.UCName = "A";
    MainBlock().Variable.push_back(v);
    return MainBlock().NVars();
  }();
  NewParametricTable(2, {a}, "Table 1");
  Lookup("Other", 2);
  TableRec* t = Lookup("Data", 2, 2);
  // The CR between name and unit has to come out as a space in the text files checked below.
  t->Columns[0].Title = "T\r[C]";
  t->Columns[1].Title = "P\r[kPa]";
  for (int r = 1; r <= 2; ++r) {
    t->SetCell(r, 1, 10 * r);
    t->SetCell(r, 2, 100 * r);
  }
  // The other table is current at first, so saving Data also shows that the choice in the dialog
  // decides.
  SelectTable(kTableLookup, 1);
  // The search folders are shared state, emptied here and again at the end so that only this
  // test's saves count.
  ClearSearchFolders();
  auto save = [&](const SaveScript& s) {
    WhenModal<TSaveTableDlg>([&](TSaveTableDlg* d) {
      EXPECT_EQ(d->WhichTableBox()->count(), 2);
      // Both kinds of table exist, so the list has two entries with Parametric first; Down moves
      // to the Lookup tables.
      EXPECT_EQ(d->WhichTableBox()->currentText(), "Parametric Table");
      QTest::keyClick(d->WhichTableBox(), Qt::Key_Down);
      EXPECT_EQ(d->Kind(), kTableLookup);
      QTest::keyClick(d->TableIDBox(), Qt::Key_End);
      EXPECT_EQ(d->TableIDBox()->currentText(), s.table);
      if (s.look == nullptr) {
        EXPECT_TRUE(SaveScreenshot(d, "save_table_dialog"));
      }
      // Queued before OK is clicked, because that click blocks in the file dialog's own modal loop
      // until this inner script closes it.
      WhenModal<SaveTableFileDialog>([&](SaveTableFileDialog* f) {
        EXPECT_EQ(f->windowTitle(), "Save Lookup Table:" + s.table);
        EXPECT_EQ(f->FileType(), kSaveLookupLkt);
        // The type proposed first has no options, so the three boxes must be out of sight until
        // another type is chosen.
        for (int id = 101; id <= 103; ++id) EXPECT_FALSE(f->Box(id)->isVisible()) << id;
        // The type list, name edit and button box are found by the object names Qt gives them in
        // its own file dialog. If one is missing the dialog is rejected, so that its loop ends and
        // the test fails instead of hanging.
        auto* types = f->findChild<QComboBox*>("fileTypeCombo");
        if (types == nullptr) {
          ADD_FAILURE() << "no file type list";
          f->reject();
          return;
        }
        if (s.type != 0) {
          // File types count from 1 and list rows from 0. The arrow keys change the type the way a
          // user does; the wanted type has to be in the list, or the loops would not end.
          types->setFocus();
          while (types->currentIndex() + 1 < s.type) QTest::keyClick(types, Qt::Key_Down);
          while (types->currentIndex() + 1 > s.type) QTest::keyClick(types, Qt::Key_Up);
        }
        EXPECT_EQ(f->FileType(), s.type == 0 ? kSaveLookupLkt : s.type);
        for (int id : s.tick) Tick(f->Box(id));
        if (s.look) s.look(f);
        auto* name = f->findChild<QLineEdit*>("fileNameEdit");
        if (name == nullptr) {
          ADD_FAILURE() << "no file name edit";
          f->reject();
          return;
        }
        // The scripts give bare file names, so this decides that they land in the test's folder.
        f->setDirectory(QString::fromStdString(dir.string()));
        Type(name, QString::fromStdString(s.file));
        // The name's completer may hold the Enter key: the Save button is pressed.
        auto* buttons = f->findChild<QDialogButtonBox*>("buttonBox");
        QPushButton* saveButton = buttons != nullptr ? buttons->button(QDialogButtonBox::Save) : nullptr;
        if (saveButton == nullptr) {
          ADD_FAILURE() << "no Save button";
          f->reject();
          return;
        }
        Click(saveButton);
        // A dialog still open here means the save was refused. It is reported with the button
        // state and the typed name, then rejected so that its loop can end.
        if (f->isVisible()) {
          ADD_FAILURE() << "the file dialog stayed open " << saveButton->isEnabled() << " "
                        << name->text().toStdString();
          f->reject();
        }
      });
      Click(d->OKBtn());
    });
    ASSERT_TRUE(Commands().Run("Dialog:SaveTable"));
  };

  // .txt of type 4: names and data with box 101 unchecked.
  save({"Data", kSaveNamesTxt, "names.txt", {}, [](SaveTableFileDialog* f) {
          EXPECT_TRUE(f->Box(101)->isVisible());
          EXPECT_TRUE(f->Box(103)->isVisible());
          EXPECT_TRUE(SaveScreenshot(f, "save_table_file_dialog"));
        }});
  // Names are quoted, values are separated by tabs and lines end in CR LF: row 1 holds 10 and 100,
  // row 2 holds 20 and 200.
  EXPECT_EQ(Read("names.txt"), "'T [C]'\t'P [kPa]'\r\n10\t100\r\n20\t200\r\n");
  // Saving has made Data, the second Lookup table, the current one.
  EXPECT_EQ(CurrentTableID(kTableLookup), 2);
  // .prn of type 1 with box 101: the header as well.
  save({"Data", kSaveDataTxt, "data.prn", {101}, nullptr});
  // Two ways to the same bytes: the names type without a box, and the data type with box 101
  // ticked.
  EXPECT_EQ(Read("data.prn"), Read("names.txt"));
  // Box 102 hides box 103; .lkt ignores the boxes.
  save({"Data", kSaveDataTxt, "b.lkt", {101, 102}, [](SaveTableFileDialog* f) {
          EXPECT_FALSE(f->Box(103)->isVisible());
          EXPECT_TRUE(f->Box(102)->isChecked());
        }});
  // The type chosen was plain data, so the marker after the first byte shows that the .lkt
  // extension settled the format.
  EXPECT_EQ(Read("b.lkt").substr(1, 6), "W9.369");
  // The temporary folder may be reached by another spelling of its path, so the resolved form is
  // looked for among the search folders, with the plain path as a fallback.
  const std::string folder = ResolvePath(dir.string()).value_or(dir.string());
  EXPECT_NE(std::find(SearchFolders().begin(), SearchFolders().end(), folder), SearchFolders().end());
  EXPECT_EQ(alerts.count, 0) << alerts.last_text;
  ClearSearchFolders();
}

TEST_F(LookupDialogsGui, ArrayEditorWritesAndEditsBlocksOfTheEquations) {
  // Lines stand before and after the block, so the comparison below also shows that the edit
  // replaces the block in place and leaves its surroundings alone.
  editor.SetText("a=1\n{Array X}\nX[1..3]=[1,2,3]\n{Array X end}\nb=X[2]\n");
  // Edit X: the second value becomes 5, in place.
  WhenModal<TInsertArrayDlg>([&](TInsertArrayDlg* d) {
    // Entry 0 is the prompt for a new name and the arrays found in the text follow, so one array
    // gives two entries.
    ASSERT_EQ(d->ArrayNameList()->count(), 2);
    EXPECT_EQ(d->ArrayNameList()->itemText(0), TInsertArrayDlg::kEnterName);
    EXPECT_EQ(d->ArrayNameList()->currentText(), "X");
    EXPECT_EQ(d->RowEdit()->text(), "3");
    EXPECT_EQ(d->ColEdit()->text(), "1");
    ArrayGridWidget* g = d->GridWidget();
    EXPECT_EQ(g->horizontalHeaderItem(0)->text(), "X[i]");
    EXPECT_EQ(g->verticalHeaderItem(1)->text(), "  Row 2");
    EXPECT_EQ(g->item(2, 0)->text(), "3");
    g->setFocus();
    g->setCurrentCell(1, 0);
    // Typing on a selected cell opens its editor with the old value replaced. From then on the
    // keys have to go to that editor, not to the grid.
    QTest::keyClicks(g, "5");
    QTest::keyClick(CellEditor(g), Qt::Key_Return);
    QApplication::processEvents();
    EXPECT_EQ(g->currentRow(), 2);  // Enter went one row down
    QApplication::processEvents();
    EXPECT_TRUE(SaveScreenshot(d, "array_editor_dialog"));
    Click(d->OKBtn());
  });
  ASSERT_TRUE(Commands().Run("Dialog:ArrayEditor"));
  EXPECT_EQ(editor.Text(), "a=1\n{Array X}\nX[1..3]=[1,5,3]\n{Array X end}\nb=X[2]\n");

  // A new 2 by 2 array Y in element notation, typed and pasted.
  QApplication::clipboard()->setText("3\t4\t99\r\n");
  WhenModal<TInsertArrayDlg>([&](TInsertArrayDlg* d) {
    EXPECT_EQ(d->ArrayNameList()->currentText(), "X");  // the array last written
    Type(d->ArrayNameList()->lineEdit(), "Y");
    // Counts out of range are clamped: 500 gives 200 rows and 0 gives 1, and the click on the up
    // button then makes 2.
    Type(d->RowEdit(), "500");
    EXPECT_EQ(d->Grid().Rows(), 200);
    Type(d->RowEdit(), "0");
    EXPECT_EQ(d->Grid().Rows(), 1);
    Click(d->findChild<QToolButton*>("RowEditUp"));
    Type(d->ColEdit(), "2");
    // With a second column the headers carry two indices, and they already use the name just
    // typed.
    EXPECT_EQ(d->GridWidget()->horizontalHeaderItem(1)->text(), "Y[i,2]");
    ArrayGridWidget* g = d->GridWidget();
    g->setFocus();
    g->setCurrentCell(0, 0);
    QTest::keyClicks(g, "1");
    QTest::keyClick(CellEditor(g), Qt::Key_Tab);
    QApplication::processEvents();
    // Tab has moved on to the next cell, so the editor is looked up again instead of reusing the
    // earlier one.
    QTest::keyClicks(CellEditor(g), "2");
    QTest::keyClick(CellEditor(g), Qt::Key_Return);
    QApplication::processEvents();
    g->setCurrentCell(1, 0);
    QTest::keyClick(g, Qt::Key_V, Qt::ControlModifier);  // the third value is dropped
    // The model counts from 1 and the widget from 0: the paste began at widget cell (1, 0), so 3
    // and 4 fill row 2 of the model.
    EXPECT_EQ(d->Grid().Cell(2, 2), "4");
    // The 7 replaces the pasted 3 in the same cell, while the word ends the paste before the 4 is
    // touched.
    QApplication::clipboard()->setText("7\tword");
    Click(d->findChild<QToolButton*>("PasteButton"));  // stops at the word
    EXPECT_EQ(d->Grid().Cell(2, 1), "7");
    EXPECT_EQ(d->Grid().Cell(2, 2), "4");
    // One click switches the output to single elements such as Y[1,1]=1, where the block of X was
    // written as a range.
    Tick(d->UseArrayNotation());
    Click(d->OKBtn());
  });
  ASSERT_TRUE(Commands().Run("Dialog:ArrayEditor"));
  // The block of X stays as it was, and the new block goes to the end of the text.
  EXPECT_EQ(editor.Text(),
            "a=1\n{Array X}\nX[1..3]=[1,5,3]\n{Array X end}\nb=X[2]\n"
            "{Array Y}\nY[1,1]=1;  Y[1,2]=2;  Y[2,1]=7;  Y[2,2]=4\n{Array Y end}\n");

  // Refusals keep the dialog open: no name, a name with brackets, a missing cell.
  WhenModal<TInsertArrayDlg>([&](TInsertArrayDlg* d) {
    EXPECT_EQ(d->ArrayNameList()->count(), 3);  // X and Y
    // The prompt entry counts as no name, which gives the first refusal.
    d->ArrayNameList()->setCurrentIndex(0);
    Click(d->OKBtn());
    EXPECT_TRUE(d->isVisible());
    EXPECT_EQ(alerts.last_text, "Please enter the array name.");
    Type(d->ArrayNameList()->lineEdit(), "Z[1]");
    Click(d->OKBtn());
    EXPECT_EQ(alerts.last_text, "Please enter a valid name (without brackets) for the array.");
    Type(d->ArrayNameList()->lineEdit(), "Z");
    // The grid still has the two rows of Y, the array last written, so one more row is empty and
    // its first cell is reported as missing.
    Click(d->findChild<QToolButton*>("RowEditUp"));
    Click(d->OKBtn());
    EXPECT_EQ(alerts.last_text, "Missing data in row 3  column 1");
    EXPECT_TRUE(d->isVisible());
    QApplication::processEvents();
    EXPECT_TRUE(SaveScreenshot(d, "array_editor_refused"));
    d->reject();
  });
  ASSERT_TRUE(Commands().Run("Dialog:ArrayEditor"));
  // One alert for each of the three refusals; the two successful runs before raised none.
  EXPECT_EQ(alerts.count, 3);
  EXPECT_EQ(editor.Text().find("Array Z"), std::string::npos);
}

}  // namespace
}  // namespace zor
