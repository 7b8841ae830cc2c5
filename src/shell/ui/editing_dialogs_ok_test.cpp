// The editing dialogs outside the Diagram opened on what a solved document
// holds, in the windowed program, and closed with OK without a change: the
// saved document keeps every byte. (The Diagram's own dialogs are checked in
// diagram/ui/diagram_dialog_ok_test.cpp.)
#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>

#include "app/child_windows.h"
#include "app/commands.h"
#include "core/host.h"
#include "core/model.h"
#include "core/ui/when_modal.h"
#include "core/window_slots.h"
#include "documents/doc_io.h"
#include "equations/vartable.h"
#include "plots/dialogs/plot_setup.h"
#include "plots/model/plot_list.h"
#include "plots/window/plot_window_hosts.h"
#include "shell/program.h"
#include "shell/ui/main_frame.h"
#include "shell/ui/program_screen.h"
#include "shell/ui/windowed_program_test_fixture.h"
#include "tables/table_model.h"
#include "tables/ui/table_form.h"

namespace zor {
namespace {

std::vector<char> Bytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Where two files first differ, for the failure message.
std::string FirstDifference(const std::vector<char>& a, const std::vector<char>& b) {
  size_t i = 0;
  while (i < a.size() && i < b.size() && a[i] == b[i]) ++i;
  std::string s = "sizes " + std::to_string(a.size()) + " and " + std::to_string(b.size()) + ", first difference at " +
                  std::to_string(i) + ":";
  for (size_t k = i; k < i + 12 && k < a.size() && k < b.size(); ++k)
    s += " " + std::to_string(static_cast<unsigned char>(a[k])) + "/" + std::to_string(static_cast<unsigned char>(b[k]));
  return s;
}

class EditingDialogsOkTest : public testing_support::WindowedProgramTest {
 protected:
  std::string Path(const std::string& name) const {
    return (std::filesystem::path(::testing::TempDir()) / ("editing_ok_" + name)).string();
  }
};

TEST_F(EditingDialogsOkTest, OkWithoutAChangeKeepsTheDocumentByteForByte) {
  Editor().SetText("x^2 + y = 10\nx - y = 2\n");
  ASSERT_TRUE(Commands().Run("Solve"));
  QApplication::processEvents();
  const int x = VariableIndexByName(MainBlock(), "x"), y = VariableIndexByName(MainBlock(), "y");
  TableRec* table = NewParametricTable(3, {x, y}, "Table 1");
  ASSERT_NE(table, nullptr);
  for (int r = 1; r <= 3; ++r) {
    table->SetCell(r, 1, r);
    table->SetCell(r, 2, 2.5 * r);
  }
  // A plot of y against x from the table, as the New Plot dialog makes it.
  PlotSetupModel plot;
  ASSERT_TRUE(plot.Activate(PlotSetupModel::Mode::XY));
  for (size_t i = 0; i < plot.Items.size(); ++i) {
    if (plot.Items[i].Name == "x") plot.ChooseX(static_cast<int>(i));
    if (plot.Items[i].Name == "y") plot.ChooseY({static_cast<int>(i)});
  }
  ASSERT_TRUE(plot.Ok());
  ChildWindows().ShowChild(kSlotParametric);
  // Variable Information's OK closes the result windows as it should: they
  // are closed already, so that only the document's data are compared.
  ChildWindows().HideChild(kSlotSolution);
  ChildWindows().BringToFront(kSlotParametric);
  QTest::qWait(50);
  const struct {
    const char* what;
    std::function<void()> open;
  } cases[] = {
      {"variable information", [] { Commands().Run("VariableInformation"); }},
      {"table column",
       [this] {
         auto* f = dynamic_cast<TTableForm*>(screen->Frame().Children().Form(kSlotParametric));
         ASSERT_NE(f, nullptr);
         f->OpenColumnProperties(2);
       }},
      {"plot", [] { PlotDialogs().ModifyPlot(Plots()); }},
      {"plot axis", [] { PlotDialogs().ModifyAxis(*Plots().CurrentTab(), 1); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_TRUE(SaveDocument(Path("before.zor"), false, true));
    OkClicker ok;
    ok.Arm();
    c.open();
    QApplication::processEvents();
    EXPECT_FALSE(ok.title.empty()) << "no dialog opened";
    EXPECT_FALSE(ok.refused) << ok.title << " refused its own OK";
    ASSERT_TRUE(SaveDocument(Path("after.zor"), false, true));
    const std::vector<char> before = Bytes(Path("before.zor")), after = Bytes(Path("after.zor"));
    EXPECT_TRUE(before == after) << ok.title << " changed the document: " << FirstDifference(before, after);
  }
}

}  // namespace
}  // namespace zor
