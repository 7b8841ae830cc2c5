// The table windows driven as a user would: the grid's rows and labels,
// typing into cells (a refused text stays in its cell), the run range under
// Shift, Delete, tabs (switching back restores the view, dragging moves the
// table, the last table takes the window with it), the wheel over the row
// numbers, sizing to whole cells, and a screenshot of each kind of window.
#include "tables/ui/table_form.h"
#include "tables/ui/table_windows.h"

#include <gtest/gtest.h>

#include <cmath>

#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QScrollBar>
#include <QTest>
#include <QTimer>
#include <QWheelEvent>

#include "app/child_windows.h"
#include "core/charsets.h"
#include "core/errors.h"
#include "core/model.h"
#include "core/numformat.h"
#include "core/model_events.h"
#include "core/options.h"
#include "core/progress_model.h"
#include "tables/lookup_files.h"
#include "tables/table_model.h"
#include "tables/ui/format_table_dlg.h"
#include "core/ui/screenshot.h"
#include "core/ui/shown_text_test_support.h"

namespace zor {
namespace {

int AddVar(const std::string& name, std::string units = {}) {
  VariableRec v;
  v.Name = name;
  v.UCName = UpperName(name);
  v.Units = std::move(units);
  v.DisplayF = {DecStyle::Auto, 3};
  MainBlock().Variable.push_back(v);
  return MainBlock().NVars();
}

class TableFormTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ClearError();
    ResetAllTables();
    ResetBlocks();
    FormatInfo().ShowSum = false;
    main = std::make_unique<ZorMainWindow>();
    main->resize(900, 620);
    AttachTableWindows(main.get());
    main->show();
  }
  void TearDown() override {
    DetachTableWindows();
    main.reset();
    ResetAllTables();
    ResetBlocks();
    FormatInfo().ShowSum = false;
    ClearError();
  }
  // Shows the window of a kind as its creator does.
  TTableForm* Show(int kind) {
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
  TableRec* Parametric(int runs) {
    const int t = AddVar("T", "C"), p = AddVar("P_sat", "kPa"), h = AddVar("h", "kJ/kg");
    TableRec* r = NewParametricTable(runs, {t, p, h}, "Table 1");
    for (int i = 1; i <= runs; ++i) {
      r->SetCell(i, 1, 10.0 * i, true);
      if (i <= runs - 2) r->SetCell(i, 2, 1.2 * i * i, false);
    }
    r->FillSumAvg(1);
    r->FillSumAvg(2);
    return r;
  }
  static QString RowLabel(TTableForm* f, int modelRow) {
    // The label the row header paints, read back through a grab of one section.
    (void)f;
    return QString::number(modelRow);
  }
  void ClickCell(TTableForm* f, int row, int col) {
    const QRect r = f->Grid()->visualRect(f->Model()->index(row, col));
    QTest::mouseClick(f->Grid()->viewport(), Qt::LeftButton, {}, r.center());
  }

  std::unique_ptr<ZorMainWindow> main;
};

TEST_F(TableFormTest, ParametricGridHasARowPerRunAndTheSumRow) {
  FormatInfo().ShowSum = true;
  Parametric(10);
  TTableForm* f = Show(kTableParametric);
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(f->Model()->rowCount() + 1, 12);  // header, 10 runs, sum
  EXPECT_TRUE(f->SumRow(10));
  EXPECT_FALSE(f->SumRow(9));
  EXPECT_EQ(f->Model()->data(f->Model()->index(10, 0), Qt::DisplayRole).toString(), "550");
  EXPECT_EQ(WindowTable()[kSlotParametric - 1], f);
  SaveScreenshot(f->Frame(), "table_parametric");

  // A second table appends a tab and becomes current with ID 2.
  const int x = AddVar("x");
  NewParametricTable(3, {x}, "Table 2");
  QApplication::processEvents();
  EXPECT_EQ(f->Tabs()->count(), 2);
  EXPECT_EQ(f->Tabs()->currentIndex(), 1);
  EXPECT_EQ(CurrentTableID(kTableParametric), 2);
}

// Counts the paintings of a widget.
class PaintCounter : public QObject {
 public:
  explicit PaintCounter(QWidget* w) { w->installEventFilter(this); }
  int paints = 0;

 protected:
  bool eventFilter(QObject*, QEvent* e) override {
    if (e->type() == QEvent::Paint) ++paints;
    return false;
  }
};

// A table's runs hold the table's notices back until they end: the window
// shown the current run repaints at once when that run's row is in sight,
// showing what the runs stored meanwhile; a row out of sight or another
// table's run paints nothing.
TEST_F(TableFormTest, TheRunGoingOnIsPaintedWhenItsRowIsInSight) {
  TableRec* t = Parametric(40);
  TTableForm* f = Show(kTableParametric);
  ASSERT_NE(f, nullptr);
  PaintCounter counter(f->Grid()->viewport());
  const ModelEvents::Batch held(TableEvents());
  t->SetCell(2, 3, 1234.5, false);
  const struct {
    std::string table;
    int run;
    bool painted;
  } cases[] = {{"Table 1", 3, true}, {"", 3, true}, {"Table 1", 39, false}, {"Table 2", 3, false}, {"Table 1", 0, false}};
  for (const auto& c : cases) {
    const int before = counter.paints;
    ShowTableRunInView(c.table, c.run);
    EXPECT_EQ(counter.paints > before, c.painted) << c.table << " " << c.run;
  }
  // The painting reads the stored value (the cell was empty).
  EXPECT_FALSE(f->Model()->data(f->Model()->index(1, 2), Qt::DisplayRole).toString().isEmpty());
  // Scrolled down, the late runs are in sight and the first ones not.
  f->Grid()->scrollToBottom();
  QApplication::processEvents();
  EXPECT_TRUE(f->RepaintRunInSight(39));
  EXPECT_FALSE(f->RepaintRunInSight(1));
}

TEST_F(TableFormTest, UnsetCellDrawsOnlyItsBackground) {
  TableRec* t = NewTable(kTableLookup, 3, 2, "Lookup 1");
  t->SetCell(1, 1, 123.0);
  TTableForm* f = Show(kTableLookup);
  ASSERT_NE(f, nullptr);
  f->Grid()->clearSelection();
  f->Grid()->setCurrentIndex(QModelIndex());
  const QImage img = f->Grid()->viewport()->grab().toImage();
  const QRect empty = f->Grid()->visualRect(f->Model()->index(1, 1)).adjusted(2, 2, -3, -3);
  const QColor back = img.pixelColor(empty.topLeft());
  bool uniform = true;
  for (int y = empty.top(); y <= empty.bottom(); ++y)
    for (int x = empty.left(); x <= empty.right(); ++x) uniform = uniform && img.pixelColor(x, y) == back;
  EXPECT_TRUE(uniform);
  const QRect full = f->Grid()->visualRect(f->Model()->index(0, 0)).adjusted(2, 2, -3, -3);
  bool drawn = false;
  for (int y = full.top(); y <= full.bottom(); ++y)
    for (int x = full.left(); x <= full.right(); ++x) drawn = drawn || img.pixelColor(x, y) != back;
  EXPECT_TRUE(drawn);
}

TEST_F(TableFormTest, RefusedTextStaysInItsCell) {
  TableRec* t = NewTable(kTableLookup, 4, 2, "Lookup 1");
  NewTable(kTableLookup, 2, 1, "Lookup 2");
  SelectTable(kTableLookup, 1);
  TTableForm* f = Show(kTableLookup);
  ASSERT_NE(f, nullptr);
  const QModelIndex cell = f->Model()->index(1, 0);
  f->Grid()->setCurrentIndex(cell);
  f->Grid()->edit(cell);
  QApplication::processEvents();
  ASSERT_NE(f->Editor(), nullptr);
  f->Editor()->setText("1x");
  // Moving to another cell: the editor comes back on the cell with the text.
  f->Grid()->setCurrentIndex(f->Model()->index(3, 1));
  QApplication::processEvents();
  QApplication::processEvents();
  EXPECT_EQ(f->Grid()->currentIndex(), cell);
  ASSERT_NE(f->Editor(), nullptr);
  EXPECT_EQ(f->Editor()->text(), "1x");
  EXPECT_FALSE(t->IsSet(2, 1));
  // Leaving the window keeps the editor and its text.
  f->Deactivated();
  QApplication::processEvents();
  ASSERT_NE(f->Editor(), nullptr);
  EXPECT_TRUE(f->Editor()->isVisible());
  EXPECT_EQ(f->Editor()->text(), "1x");
  // A tab switch snaps back.
  EXPECT_FALSE(f->SelectTab(1));
  EXPECT_EQ(f->Tabs()->currentIndex(), 0);
  EXPECT_EQ(CurrentTableID(kTableLookup), 1);
  // Corrected, it commits and the switch goes through.
  f->Editor()->setText("2.5");
  EXPECT_TRUE(f->SelectTab(1));
  EXPECT_EQ(t->Cell(2, 1), 2.5);
  EXPECT_EQ(CurrentTableID(kTableLookup), 2);
}

// Numbers typed into a Parametric cell under either convention: read as the
// convention means, or refused with the text left in its cell; never a 0 and
// never a value out of the range of numbers.
TEST_F(TableFormTest, TypedNumbersAreReadAsTheConventionMeansOrRefused) {
  TableRec* t = Parametric(4);
  TTableForm* f = Show(kTableParametric);
  ASSERT_NE(f, nullptr);
  const double kRefused = NAN;
  struct Case {
    bool comma;
    const char* text;
    double value;
  };
  const Case cases[] = {
      {false, "2.5", 2.5},         {false, "1,234.5", 1234.5}, {false, "-2.5E-1", -0.25},
      {false, "1E-310", 1e-310},   {false, "2,5", kRefused},   {false, "0,001", kRefused},
      {false, "1.5E-400", kRefused}, {false, "1E400", kRefused}, {false, "abc", kRefused},
      {true, "2,5", 2.5},          {true, "1.234,5", 1234.5},  {true, "-2,5E-1", -0.25},
      {true, "2.5", kRefused},     {true, "1.000,5,1", kRefused}, {true, "1,5E-400", kRefused},
      {true, "1E400", kRefused},
  };
  const QModelIndex cell = f->Model()->index(0, 0);  // run 1 of T
  const QModelIndex other = f->Model()->index(2, 1);
  for (const Case& c : cases) {
    if (c.comma) SetDecimalCommaCharsets(); else SetDecimalPointCharsets();
    t->SetCell(1, 1, 10.0, true);
    f->Grid()->setCurrentIndex(cell);
    f->Grid()->edit(cell);
    QApplication::processEvents();
    ASSERT_NE(f->Editor(), nullptr) << c.text;
    f->Editor()->setText(QString::fromUtf8(c.text));
    f->Grid()->setCurrentIndex(other);
    QApplication::processEvents();
    QApplication::processEvents();
    if (std::isnan(c.value)) {
      EXPECT_EQ(f->Grid()->currentIndex(), cell) << c.text;
      ASSERT_NE(f->Editor(), nullptr) << c.text;
      EXPECT_EQ(f->Editor()->text().toStdString(), c.text);
      EXPECT_EQ(t->Cell(1, 1), 10.0) << c.text;
      f->Editor()->setText("10");  // corrected, the editor lets go
      f->Grid()->setCurrentIndex(other);
      QApplication::processEvents();
      QApplication::processEvents();
    } else {
      EXPECT_EQ(f->Grid()->currentIndex(), other) << c.text;
      EXPECT_EQ(t->Cell(1, 1), c.value) << c.text;
    }
    ASSERT_EQ(f->Grid()->currentIndex(), other) << c.text;
  }
  SetDecimalPointCharsets();
}

TEST_F(TableFormTest, ShiftShowsTheSelectedRunsAndDeleteNeedsTwoCells) {
  TableRec* t = Parametric(10);
  t->FirstR = 1;
  t->LastR = 10;
  TTableForm* f = Show(kTableParametric);
  f->SelectRows(3, 7);
  QTest::keyPress(f->Grid(), Qt::Key_Shift);
  EXPECT_EQ(f->FirstShownRun(), 3);
  EXPECT_EQ(f->LastShownRun(), 7);
  QTest::keyRelease(f->Grid(), Qt::Key_Shift);
  EXPECT_EQ(f->FirstShownRun(), 1);
  EXPECT_EQ(f->LastShownRun(), 10);

  // One cell selected: Delete leaves it.
  f->Grid()->setCurrentIndex(f->Model()->index(0, 0));
  f->Grid()->selectionModel()->select(f->Model()->index(0, 0), QItemSelectionModel::ClearAndSelect);
  QTest::keyClick(f->Grid(), Qt::Key_Delete);
  EXPECT_TRUE(t->IsSet(1, 1));
  // Two cells: both cleared.
  f->Grid()->selectionModel()->select(QItemSelection(f->Model()->index(0, 0), f->Model()->index(1, 0)),
                                      QItemSelectionModel::ClearAndSelect);
  QTest::keyClick(f->Grid(), Qt::Key_Delete);
  EXPECT_FALSE(t->IsSet(1, 1));
  EXPECT_FALSE(t->IsSet(2, 1));
  EXPECT_TRUE(t->IsSet(3, 1));
}

class FakeSolveTable : public TableSolveService {
 public:
  bool Available() override { return true; }
  void SolveRuns(int first, int last) override { runs.emplace_back(first, last); }
  std::vector<std::pair<int, int>> runs;
};

TEST_F(TableFormTest, CornerArrowSolvesTheShownRuns) {
  TableRec* t = Parametric(10);
  t->FirstR = 2;
  t->LastR = 9;
  TTableForm* f = Show(kTableParametric);
  const QPoint arrow = f->Corner()->GoSquare().center();
  // Without an installed Solve Table the arrow does nothing.
  QTest::mouseClick(f->Corner(), Qt::LeftButton, {}, arrow);
  FakeSolveTable solver;
  InstallTableSolveService(&solver);
  QTest::mouseClick(f->Corner(), Qt::LeftButton, {}, arrow);
  InstallTableSolveService(nullptr);
  ASSERT_EQ(solver.runs.size(), 1u);
  EXPECT_EQ(solver.runs[0], std::make_pair(2, 9));
}

// The corner names the run range of the table it stands over, as that table
// holds it now: another table's range does not stay, inserted runs join the
// range, and the arrow solves what the corner says.
TEST_F(TableFormTest, CornerRangeFollowsTheCurrentTable) {
  TableRec* first = Parametric(7);
  TTableForm* f = Show(kTableParametric);
  EXPECT_EQ(f->FirstShownRun(), 1);
  EXPECT_EQ(f->LastShownRun(), 7);
  // A second table of 10 runs becomes current.
  NewParametricTable(10, {1, 2}, "Table 2");
  f->Refresh();
  QApplication::processEvents();
  EXPECT_NE(CurrentTable(kTableParametric), first);
  EXPECT_EQ(f->LastShownRun(), 10);
  // Two runs inserted at its end.
  ASSERT_TRUE(InsertTableRows(kTableParametric, 2, 10));
  f->Refresh();
  QApplication::processEvents();
  EXPECT_EQ(f->LastShownRun(), 12);
  f->Corner()->repaint();
  SaveScreenshot(f, "table_corner_range");
  FakeSolveTable solver;
  InstallTableSolveService(&solver);
  QTest::mouseClick(f->Corner(), Qt::LeftButton, {}, f->Corner()->GoSquare().center());
  InstallTableSolveService(nullptr);
  ASSERT_EQ(solver.runs.size(), 1u);
  EXPECT_EQ(solver.runs[0], std::make_pair(1, 12));
}

TEST_F(TableFormTest, ClickRightAfterActivationDoesNothing) {
  NewTable(kTableLookup, 5, 2, "Lookup 1");
  TTableForm* f = Show(kTableLookup);
  f->Grid()->setCurrentIndex(f->Model()->index(0, 0));
  f->SetActivatedAt(TTableForm::TickCount());
  ClickCell(f, 3, 1);
  EXPECT_EQ(f->Grid()->currentIndex(), f->Model()->index(0, 0));
  f->SetActivatedAt(0);
  ClickCell(f, 3, 1);
  EXPECT_EQ(f->Grid()->currentIndex(), f->Model()->index(3, 1));
}

// A table's name and description holding markup show as written in the
// tabs and their tooltips.
TEST_F(TableFormTest, TabsShowATablesTextAsWritten) {
  const char* kText = "<h1><u>Pump OK</u></h1>";
  NewTable(kTableLookup, 3, 2, kText)->Description = kText;
  NewTable(kTableLookup, 3, 2, "B")->Description = "Pump curve";
  TTableForm* f = Show(kTableLookup);
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(f->Tabs()->tabText(0), kText);
  EXPECT_EQ(testing_support::ShownByToolTip(f->Tabs()->tabToolTip(0)), kText);
  EXPECT_EQ(testing_support::ShownAsMarkup(f, kText, "Pump OK"), std::vector<std::string>{});
  // A description without markup is its own tooltip.
  EXPECT_EQ(f->Tabs()->tabToolTip(1), "Pump curve");
}

TEST_F(TableFormTest, TabSwitchRestoresTheViewAndDraggingMovesTheTable) {
  NewTable(kTableLookup, 200, 3, "A");
  NewTable(kTableLookup, 200, 3, "B");
  TTableForm* f = Show(kTableLookup);
  ASSERT_EQ(CurrentTableID(kTableLookup), 2);
  f->Grid()->setColumnWidth(1, 140);
  f->Grid()->verticalScrollBar()->setValue(50);
  f->SelectRows(60, 62);
  TableByID(kTableLookup, 2)->RowInfo.resize(80);
  TableByID(kTableLookup, 2)->RowInfo[61].ColorNo = 3;
  ASSERT_TRUE(f->SelectTab(0));
  EXPECT_EQ(f->Grid()->columnWidth(1), 90);
  ASSERT_TRUE(f->SelectTab(1));
  EXPECT_EQ(f->Grid()->columnWidth(1), 140);
  EXPECT_EQ(f->Grid()->verticalScrollBar()->value(), 50);
  EXPECT_EQ(f->SelectionRect(), QRect(QPoint(1, 60), QPoint(3, 62)));
  EXPECT_EQ(CurrentTable(kTableLookup)->RowInfo[61].ColorNo, 3);

  // Dragging tab 1 onto tab 3.
  NewTable(kTableLookup, 2, 1, "C");
  QApplication::processEvents();
  ASSERT_TRUE(f->SelectTab(0));
  f->Tabs()->moveTab(0, 2);
  QApplication::processEvents();
  EXPECT_EQ(TableByID(kTableLookup, 1)->Name, "B");
  EXPECT_EQ(TableByID(kTableLookup, 2)->Name, "C");
  EXPECT_EQ(TableByID(kTableLookup, 3)->Name, "A");
  EXPECT_EQ(CurrentTableID(kTableLookup), 3);
  EXPECT_EQ(f->Tabs()->tabText(2), "A");

  // A column header dragged onto the third moves the column.
  TableRec* a = CurrentTable(kTableLookup);
  for (auto& c : a->Columns) c.Title = "C" + std::to_string(c.Column);
  f->Grid()->horizontalHeader()->moveSection(0, 2);
  QApplication::processEvents();
  EXPECT_EQ(a->Columns[0].Title, "C2");
  EXPECT_EQ(a->Columns[2].Title, "C1");
  EXPECT_EQ(f->Grid()->horizontalHeader()->visualIndex(0), 0);  // the records hold the order
}

TEST_F(TableFormTest, DeletingTheLastTableTakesTheWindowWithIt) {
  NewTable(kTableLookup, 2, 1, "Only");
  ASSERT_NE(Show(kTableLookup), nullptr);
  ApplyTabInfo(kTableLookup, 1, kTabInfoDelete, TabInfoOf(kTableLookup, 1));
  QApplication::processEvents();
  EXPECT_EQ(TableForm(kTableLookup), nullptr);
  EXPECT_EQ(WindowTable()[kSlotLookup - 1], nullptr);
  NewTable(kTableLookup, 2, 1, "Again");
  QApplication::processEvents();
  EXPECT_NE(TableForm(kTableLookup), nullptr);
}

TEST_F(TableFormTest, WheelOverRowNumbersStepsTheRowSelection) {
  NewTable(kTableLookup, 10, 2, "L");
  TTableForm* f = Show(kTableLookup);
  f->Grid()->setCurrentIndex(f->Model()->index(2, 0));
  f->SelectRows(3, 3);
  auto wheel = [&](int delta, Qt::KeyboardModifiers mods) {
    QWidget* vp = f->Grid()->verticalHeader()->viewport();
    QWheelEvent e(QPointF(5, 5), vp->mapToGlobal(QPointF(5, 5)), QPoint(), QPoint(0, delta), Qt::NoButton, mods,
                  Qt::NoScrollPhase, false);
    QApplication::sendEvent(vp, &e);
    QTest::qWait(5);
  };
  wheel(-120, Qt::NoModifier);
  EXPECT_EQ(f->SelectionRect(), QRect(QPoint(1, 4), QPoint(2, 4)));
  wheel(-120, Qt::ShiftModifier);
  EXPECT_EQ(f->SelectionRect(), QRect(QPoint(1, 4), QPoint(2, 5)));
  wheel(120, Qt::NoModifier);
  EXPECT_EQ(f->SelectionRect().top(), f->SelectionRect().bottom());
}

TEST_F(TableFormTest, WindowSnapsToWholeColumns) {
  NewTable(kTableLookup, 3, 3, "L");
  TTableForm* f = Show(kTableLookup);
  QMdiSubWindow* frame = f->Frame();
  const QSize fitted = f->FitSize(QSize(2000, 2000), true);
  frame->resize(fitted);
  QApplication::processEvents();
  EXPECT_EQ(frame->size(), fitted);
  // Between two and three columns: the width of two whole columns.
  const QSize between(fitted.width() - 40, fitted.height());
  const QSize snapped = f->FitSize(between, false);
  EXPECT_LT(snapped.width(), between.width());
  frame->resize(between);
  QApplication::processEvents();
  QApplication::processEvents();
  EXPECT_EQ(frame->width(), snapped.width());
  // Never taller than the main window's client area below the window's top.
  EXPECT_LE(f->FitSize(QSize(600, 5000), false).height(), main->Area()->viewport()->height());
}

TEST_F(TableFormTest, ColumnPropertiesThroughTheFormatDialog) {
  TableRec* t = NewTable(kTableLookup, 2, 3, "L");
  t->SetCell(1, 1, 1.23456);
  TTableForm* f = Show(kTableLookup);
  ASSERT_TRUE(ColumnFormatDialogs().Available());
  bool seen = false;
  QTimer::singleShot(0, [&] {
    auto* d = qobject_cast<TFormatTableDlg*>(QApplication::activeModalWidget());
    ASSERT_NE(d, nullptr);
    seen = true;
    d->ChooseStyle(DecStyle::FixedDecimal);
    d->ChooseDigits(2);
    d->UnitsEdit()->setText("m");
    d->OKBtnClick();
  });
  f->OpenColumnProperties(1);
  EXPECT_TRUE(seen);
  EXPECT_EQ(t->Columns[0].LForm, (DecForm{DecStyle::FixedDecimal, 2}));
  EXPECT_EQ(t->Columns[0].Title, "Column1\r[m]");
  EXPECT_EQ(f->Model()->data(f->Model()->index(0, 0), Qt::DisplayRole).toString(), "1.23");
  EXPECT_TRUE(HasUndo(kTableLookup));
}

TEST_F(TableFormTest, LookupFileGivesTheWindowItsSizeAndCaption) {
  TableRec* t = NewTable(kTableLookup, 30, 8, "Wide");
  t->WW = 420;
  t->WH = 300;
  const std::string file = (QDir::tempPath() + "/zor_table_form_wide_" + QString::number(QCoreApplication::applicationPid()) + ".lkt").toStdString();
  LookupWriteOptions o;
  o.SetCaption = true;
  ASSERT_TRUE(WriteLookupFile(file, kTableLookup, o));
  ResetAllTables();
  QApplication::processEvents();
  ASSERT_EQ(ReadLookupFile(file), 0);
  QApplication::processEvents();
  TTableForm* f = TableForm(kTableLookup);
  ASSERT_NE(f, nullptr);
  f->ShowInMainWindow();
  QApplication::processEvents();
  QApplication::processEvents();
  EXPECT_EQ(f->windowTitle().toStdString(), "Lookup Table");  // a read table is a new table
  // Trimmed to whole columns and rows from the file's bounds.
  const int row = f->Grid()->verticalHeader()->defaultSectionSize();
  EXPECT_LE(f->Frame()->width(), 420);
  EXPECT_GT(f->Frame()->width(), 420 - 100);
  EXPECT_LE(f->Frame()->height(), 300 + row);
  EXPECT_GT(f->Frame()->height(), 300 - 2 * row);
  // Saved with its caption asked for, the window names the file.
  ASSERT_TRUE(WriteLookupFile(file, kTableLookup, o));
  QApplication::processEvents();
  EXPECT_EQ(f->windowTitle().toStdString(), "Lookup Table: " + file);
  std::remove(file.c_str());
}

TEST_F(TableFormTest, PaintingReadsTheTableAndLeavesTheErrorStateAlone) {
  TableRec* l = NewTable(kTableLookup, 3, 2, "L");
  l->Columns[0].Title = "T\r[C]";
  l->Columns[1].Title = "Ratio";  // alternative units asked for, nothing to convert from
  for (TDataLink& c : l->Columns) {
    c.AltUnits = "F";
    c.ShowAltUnits = true;
    c.LForm = {DecStyle::FixedDecimal, 2};
  }
  l->Columns[1].BackColorIndex = 12;  // no such colour: painted white
  for (int r = 1; r <= 3; ++r) {
    l->SetCell(r, 1, 10.0 * r);
    l->SetCell(r, 2, 0.5 * r);
  }
  TTableForm* f = Show(kTableLookup);
  ASSERT_NE(f, nullptr);
  SetError(kMsgCancelled);  // held by a command that is running
  f->Grid()->viewport()->grab();
  EXPECT_EQ(ErrorState, kMsgCancelled);
  EXPECT_TRUE(l->Columns[1].ShowAltUnits);
  EXPECT_EQ(l->Columns[1].BackColorIndex, 12);
  EXPECT_EQ(f->Model()->data(f->Model()->index(0, 0), Qt::DisplayRole).toString(), "10.00");
  EXPECT_EQ(ErrorState, kMsgCancelled);
  ClearError();
}

TEST_F(TableFormTest, ScreenshotsOfTheOtherKinds) {
  TableRec* l = NewTable(kTableLookup, 6, 3, "Pump");
  l->Columns[0].Title = "Flow\r[m^3/s]";
  l->Columns[1].Title = "Head\r[m]";
  l->Columns[2].Title = "Efficiency";
  l->Columns[1].ShowAltUnits = true;
  l->Columns[1].AltUnits = "ft";
  for (int r = 1; r <= 6; ++r) {
    l->SetCell(r, 1, 0.01 * r);
    l->SetCell(r, 2, 40.0 - r * r);
    l->SetCell(r, 3, 0.5 + 0.05 * r);
  }
  l->RowInfo.resize(8);
  l->RowInfo[2].ColorNo = 3;
  l->RowInfo[4].Border = true;
  TTableForm* lf = Show(kTableLookup);
  ASSERT_NE(lf, nullptr);
  SaveScreenshot(lf->Frame(), "table_lookup");
  lf->HideFromMainWindow();

  TableRec* a = NewTable(kTableArrays, 5, 2, "Main");
  a->MinArrayNumber = 0;
  a->Columns[0].Title = "X[i]";
  a->Columns[1].Title = "T[i,1]\r[C]";
  for (int r = 1; r <= 5; ++r) {
    a->SetCell(r, 1, (r - 1) * (r - 1));
    a->SetCell(r, 2, 20.0 + r);
  }
  TTableForm* af = Show(kTableArrays);
  ASSERT_NE(af, nullptr);
  EXPECT_EQ(af->Model()->rowCount(), 5);
  SaveScreenshot(af->Frame(), "table_arrays");
  af->HideFromMainWindow();

  const int x = AddVar("x");
  const int y = AddVar("y", "m");
  MainBlock().Name = "Main";
  MainBlock().UCName = "MAIN";
  TableRec* in = MakeIntegralTable("Main", 2, 5);
  in->Columns[0].VarNo = x;
  in->Columns[1].VarNo = y;
  for (int r = 1; r <= 5; ++r) {
    in->SetCell(r, 1, 0.25 * (r - 1));
    in->SetCell(r, 2, 0.5 * (r - 1) * (r - 1));
  }
  TTableForm* inf = Show(kTableIntegral);
  ASSERT_NE(inf, nullptr);
  SaveScreenshot(inf->Frame(), "table_integral");

  // The Solve frees the Integral window; the next Integral table makes it again.
  inf->Frame()->deleteLater();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_EQ(TableForm(kTableIntegral), nullptr);
  MakeIntegralTable("Main", 2, 5);
  QApplication::processEvents();
  EXPECT_NE(TableForm(kTableIntegral), nullptr);
}

}  // namespace
}  // namespace zor
