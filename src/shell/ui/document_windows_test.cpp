// The child windows as a document keeps them: saved with the Solution window
// in front, read back with the Equations window in front (a document just
// read has no current solution); and a new Parametric table
// window placed inside the client area with its caption.
#include <gtest/gtest.h>

#include <QApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QTest>
#include <filesystem>

#include "app/child_windows.h"
#include "core/host.h"
#include "core/model.h"
#include "core/ui/screenshot.h"
#include "core/warning_list.h"
#include "documents/doc_io.h"
#include "documents/doc_model.h"
#include "shell/program.h"
#include "shell/solve_command.h"
#include "shell/ui/document_windows.h"
#include "shell/ui/main_frame.h"
#include "shell/ui/stand_in_windows.h"
#include "tables/table_model.h"
#include "tables/table_view.h"
#include "tables/ui/table_form.h"
#include "tables/ui/table_windows.h"
#include "windows/solution/ui/solution_form.h"

namespace zor {
namespace {

class DocumentWindowsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ProgramSetup setup;
    setup.Engine.Hosts.Editor = &editor;
    setup.Engine.Hosts.Alerts = &alerts;
    setup.Engine.Hosts.Warnings = &warnings;
    StartProgram(setup);
    frame = std::make_unique<MainFrame>("ZOR", 1024);
    frame->resize(900, 640);
    equations = new EquationsStandIn;
    editor.Attach(equations);
    frame->AddChildWindow(equations, kSlotEquations);
    frame->AddChildWindow(new TSolutionForm, kSlotSolution);
    AttachTableWindows(frame.get());
    InstallDocumentWindowPlacement(*frame);
    frame->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(frame.get()));
  }
  void TearDown() override {
    // The table windows' owner follows the frame it was attached to: it goes
    // with it, so that the next test attaches its own.
    DetachTableWindows();
    frame.reset();
    InstallWarningHost(nullptr);
    InstallEditorHost(nullptr);
    InstallAlertHost(nullptr);
    ResetProgramState();
  }
  PlainTextEditorHost editor;
  HeadlessAlertHost alerts;
  ModelWarningHost warnings;
  std::unique_ptr<MainFrame> frame;
  EquationsStandIn* equations = nullptr;
};

TEST_F(DocumentWindowsTest, TheWindowsComeBackWithoutTheSolutionWhenRead) {
  equations->EditorWidget()->setPlainText("x = 2\ny = 3*x\n");
  Solve1Click();
  ChildWindows().ShowChild(kSlotEquations);
  ChildWindows().ShowChild(kSlotSolution);
  ChildWindows().BringToFront(kSlotSolution);
  QApplication::processEvents();
  ASSERT_EQ(ChildWindows().ActiveChild(), kSlotSolution);
  const std::string path = (std::filesystem::path(::testing::TempDir()) / "front_solution.zor").string();
  ASSERT_TRUE(SaveDocument(path));
  const WindowPlacementData& stored = OpenDocument().Windows;
  EXPECT_EQ(stored.Slots[kSlotSolution - 1].Stack, 1);
  EXPECT_EQ(stored.Slots[kSlotEquations - 1].Stack, 2);
  EXPECT_EQ(stored.Slots[kSlotParametric - 1].Stack, 0);

  // The document read again: its windows are back, but the Solution window
  // shows no solution of a document just read, so it stays closed and the
  // Equations window is in front.
  ASSERT_TRUE(ReadDocumentFile(false, path));
  QApplication::processEvents();
  EXPECT_FALSE(ChildWindows().IsShown(kSlotSolution));
  EXPECT_TRUE(ChildWindows().IsShown(kSlotEquations));
  EXPECT_EQ(ChildWindows().ActiveChild(), kSlotEquations);
}

TEST_F(DocumentWindowsTest, ANewParametricTableOpensInsideTheClientAreaWithItsCaption) {
  equations->EditorWidget()->setPlainText("x = 2\ny = 3*x\n");
  Solve1Click();
  // The client area after the user made the main window smaller.
  frame->resize(700, 480);
  QApplication::processEvents();
  NewParametricTable(5, {VariableIndexByName(MainBlock(), "x"), VariableIndexByName(MainBlock(), "y")}, "Table 1");
  QApplication::processEvents();
  ASSERT_TRUE(ChildWindows().Exists(kSlotParametric));
  ChildWindows().ShowChild(kSlotParametric);
  ChildWindows().BringToFront(kSlotParametric);
  QApplication::processEvents();
  QMdiSubWindow* sub = nullptr;
  for (QMdiSubWindow* s : frame->Area()->subWindowList())
    if (qobject_cast<TTableForm*>(s->widget()) != nullptr) sub = s;
  ASSERT_NE(sub, nullptr);
  const QRect client = frame->Area()->viewport()->rect();
  EXPECT_TRUE(client.contains(sub->geometry())) << sub->geometry().x() << "," << sub->geometry().y() << " "
                                                << sub->width() << "x" << sub->height();
  EXPECT_EQ(sub->windowTitle().toStdString(), "Parametric Table");
  EXPECT_TRUE(SaveScreenshot(frame.get(), "new_parametric_table"));
}

// The Integral table's window stays with its table through every Solve (the
// solve makes the table again), shown after each, its headings with units.
TEST_F(DocumentWindowsTest, TheIntegralTableWindowStaysThroughEverySolve) {
  equations->EditorWidget()->setPlainText(
      "$IntegralTable t:0.5, y\n$VarInfo y UNITS='m'\ny = Integral(2, t, 0, 1)\n");
  for (int solve = 1; solve <= 3; ++solve) {
    Solve1Click();
    QApplication::processEvents();
    ASSERT_TRUE(ChildWindows().Exists(kSlotIntegral)) << "solve " << solve;
    EXPECT_TRUE(ChildWindows().IsShown(kSlotIntegral)) << "solve " << solve;
    const TTableForm* f = TableForm(kTableIntegral);
    ASSERT_NE(f, nullptr) << "solve " << solve;
    ASSERT_EQ(f->Model()->columnCount(), 2);
    ASSERT_NE(f->Table(), nullptr);
    EXPECT_EQ(HeaderInfo(kTableIntegral, *f->Table(), 2).Units, "m") << "solve " << solve;
    EXPECT_EQ(f->Model()->rowCount(), 3) << "solve " << solve;
  }
}

}  // namespace
}  // namespace zor
