// The windowed program as a user drives it through save and open: a solved
// document with its Report saved, another one made, then the first opened
// again. No solution of it is current until a Solve: the Solution window
// stays closed, the Report keeps the values it showed when saved, a LaTeX
// report offers no Solution section, and the document counts as unchanged.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>
#include <filesystem>
#include <memory>

#include "app/child_windows.h"
#include "app/commands.h"
#include "core/document_state.h"
#include "core/host.h"
#include "core/model.h"
#include "core/window_slots.h"
#include "equations/solution_state.h"
#include "equations/vartable.h"
#include "reports/latex/latex_report.h"
#include "reports/report_model.h"
#include "documents/rich_text.h"
#include "reports/ui/report_form.h"
#include "shell/file_commands.h"
#include "shell/program.h"
#include "shell/ui/main_frame.h"
#include "shell/ui/program_screen.h"
#include "shell/ui/windowed_program_test_fixture.h"
#include "tables/table_model.h"

namespace zor {
namespace {

class ReopenSessionTest : public testing_support::WindowedProgramTest {
 protected:
  void SetUp() override {
    WindowedProgramTest::SetUp();
    InstallFileDialogHost(&files);
  }
  void TearDown() override {
    InstallFileDialogHost(nullptr);
    WindowedProgramTest::TearDown();
  }
  static double Value(const char* name) {
    const int k = VariableIndexByName(MainBlock(), name);
    return k > 0 ? MainBlock().Var(k).Value : -1;
  }
  static std::string ReportText() { return RichTextPlain(TheReport().text.paragraphs); }
  // Opens `path` as File > Open does, with the file dialog answering it.
  bool Open(const std::string& path) {
    files.answer = [path](const FileDialogRequest&) { return path; };
    const bool ok = Commands().Run("Open");
    QApplication::processEvents();
    return ok;
  }

  ScriptedFileDialogHost files;
};

TEST_F(ReopenSessionTest, AReopenedDocumentShowsNoSolutionUntilSolved) {
  const std::string dir = ::testing::TempDir();
  const std::string path = (std::filesystem::path(dir) / "reopened.zor").string();
  std::filesystem::remove(path);
  Editor().SetText("x^2 + y = 10\nx - y = 2\n");
  ASSERT_TRUE(Commands().Run("Solve"));
  QApplication::processEvents();
  ASSERT_TRUE(SolutionAvailable());
  ASSERT_NEAR(Value("x"), 3, 1e-6);
  ChildWindows().ShowChild(kSlotReport);
  ChildWindows().BringToFront(kSlotReport);
  QApplication::processEvents();
  ASSERT_NE(ReportForm(), nullptr);
  ReportForm()->InsertVariable(6, VariableIndexByName(MainBlock(), "x"), false);
  QApplication::processEvents();
  ASSERT_EQ(ReportText(), "x=3");
  ChildWindows().ShowChild(kSlotSolution);
  ChildWindows().BringToFront(kSlotSolution);
  QApplication::processEvents();
  files.answer = [path](const FileDialogRequest&) { return path; };
  ASSERT_TRUE(Commands().Run("SaveAs"));
  ASSERT_TRUE(std::filesystem::exists(path));

  // Another document, then the first one again.
  ASSERT_TRUE(Commands().Run("New"));
  QApplication::processEvents();
  Editor().SetText("z = 4\n");
  ASSERT_TRUE(Commands().Run("Solve"));
  QApplication::processEvents();
  const std::string other = (std::filesystem::path(dir) / "other.zor").string();
  files.answer = [other](const FileDialogRequest&) { return other; };
  ASSERT_TRUE(Commands().Run("SaveAs"));
  const int asked = alerts.count;
  ASSERT_TRUE(Open(path));
  EXPECT_EQ(alerts.count, asked) << alerts.last_text;

  // Opening changed nothing: no "Save?" question before the next Open.
  EXPECT_TRUE(DocumentSaved());
  EXPECT_FALSE(SolutionAvailable());
  EXPECT_FALSE(ChildWindows().IsShown(kSlotSolution));
  EXPECT_FALSE(Commands().IsEnabled("ShowSolution"));
  // The Report shows no value while no solution stands: neither the guesses
  // nor the values of a solve this session did not make.
  ChildWindows().ShowChild(kSlotReport);
  ChildWindows().BringToFront(kSlotReport);
  ReportForm()->Refresh();
  QApplication::processEvents();
  EXPECT_EQ(ReportText(), "x=*");
  EXPECT_TRUE(DocumentSaved());
  LatexReportDialogModel latex;
  latex.Activate();
  EXPECT_FALSE(latex.boxes[kLatexBoxSolution].enabled);

  // A Solve makes the solution current again.
  ASSERT_TRUE(Commands().Run("Solve"));
  QApplication::processEvents();
  EXPECT_TRUE(SolutionAvailable());
  EXPECT_NEAR(Value("x"), 3, 1e-6);
  EXPECT_TRUE(ChildWindows().IsShown(kSlotSolution));
  std::filesystem::remove(path);
  std::filesystem::remove(other);
}

// An underspecified document opened after another one was solved: its
// guesses are no solution, so nothing offers them as one.
TEST_F(ReopenSessionTest, AnUnderspecifiedDocumentOpenedAfterASolveShowsNoSolution) {
  const std::string path = (std::filesystem::path(::testing::TempDir()) / "underspecified.zor").string();
  Editor().SetText("a + b = 3\n");
  files.answer = [path](const FileDialogRequest&) { return path; };
  ASSERT_TRUE(Commands().Run("SaveAs"));
  ASSERT_TRUE(Commands().Run("New"));
  Editor().SetText("x = 2\ny = 3*x\n");
  ASSERT_TRUE(Commands().Run("Solve"));
  QApplication::processEvents();
  ASSERT_TRUE(ChildWindows().IsShown(kSlotSolution));
  const std::string solved = (std::filesystem::path(::testing::TempDir()) / "solved_first.zor").string();
  files.answer = [solved](const FileDialogRequest&) { return solved; };
  ASSERT_TRUE(Commands().Run("SaveAs"));  // so that Open asks nothing
  ASSERT_TRUE(Open(path));
  EXPECT_FALSE(SolutionAvailable());
  EXPECT_FALSE(ChildWindows().IsShown(kSlotSolution));
  EXPECT_FALSE(Commands().IsEnabled("ShowSolution"));
  EXPECT_TRUE(DocumentSaved());
  EXPECT_EQ(Editor().Text().substr(0, 9), "a + b = 3");
  std::filesystem::remove(path);
  std::filesystem::remove(solved);
}

// The Arrays table after the equations changed: a column for each array of
// the current equations only, holding its solved values; the array the text
// no longer uses has no column, and no cell shows a cleared value.
TEST_F(ReopenSessionTest, TheArraysTableHoldsOnlyTheArraysOfTheCurrentEquations) {
  Editor().SetText("$Arrays On\nDuplicate i=1,3\n  x[i] = i\n  y[i] = 2*i\nEnd\n");
  ASSERT_TRUE(Commands().Run("Solve"));
  QApplication::processEvents();
  auto titles = [] {
    std::vector<std::string> out;
    if (const TableRec* t = TableByID(kTableArrays, ArrayTablePosition("Main")))
      for (const TDataLink& c : t->Columns) out.push_back(c.Name());
    return out;
  };
  ASSERT_EQ(titles(), (std::vector<std::string>{"x[i]", "y[i]"}));
  Editor().SetText("$Arrays On\nDuplicate i=1,3\n  x[i] = 10*i\nEnd\nz = x[3] + 1\n");
  ASSERT_TRUE(Commands().Run("Solve"));
  QApplication::processEvents();
  ASSERT_DOUBLE_EQ(Value("z"), 31);
  EXPECT_EQ(titles(), (std::vector<std::string>{"x[i]"}));
  const TableRec* t = TableByID(kTableArrays, ArrayTablePosition("Main"));
  ASSERT_NE(t, nullptr);
  ASSERT_GE(t->Columns.size(), 1u);
  for (int row = 1; row <= 3; ++row) EXPECT_DOUBLE_EQ(t->Columns[0].Data[static_cast<size_t>(row)], 10.0 * row);
  EXPECT_TRUE(ChildWindows().Exists(kSlotArrays));
}

}  // namespace
}  // namespace zor
