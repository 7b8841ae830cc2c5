// After a document switch no window shows the previous document, shown or
// hidden, in front or behind: the Check Units window goes, the Solution
// window's tabs (and the Windows menu built from them) are the new
// document's, the Computational Flow window lists only the new document's
// blocks, and the Uncertainty dialog chooses nothing by the old document's
// variable numbers and never offers an integration variable as measured.
// Driven through the windowed program, switching by Open and by New.
#include <gtest/gtest.h>

#include <QApplication>
#include <fstream>
#include <string>
#include <vector>

#include "analyses/uncertainty.h"
#include "app/child_windows.h"
#include "app/commands.h"
#include "core/model.h"
#include "core/ui/screenshot.h"
#include "core/window_slots.h"
#include "shell/file_commands.h"
#include "shell/ui/windowed_program_test_fixture.h"
#include "windows/solution/comp_flow.h"
#include "windows/solution/ui/comp_flow_form.h"
#include "windows/solution/ui/debug_form.h"

namespace zor {
namespace {

class DocumentSwitchWindows : public testing_support::WindowedProgramTest {
 protected:
  // A text document of its own to open.
  std::string Write(const std::string& name, const std::string& text) {
    const std::string path = ::testing::TempDir() + "/switch_" + name;
    std::ofstream(path) << text;
    return path;
  }
  static bool Has(const std::vector<std::string>& list, const std::string& s) {
    for (const std::string& x : list)
      if (x == s) return true;
    return false;
  }
  // The previous document: a procedure with locals (its own Solution tab),
  // two blocks, solved, its Check Units window shown.
  void ShowPreviousDocument() {
    SetText(
        "FUNCTION p(x)\n  p := 2*x\nEND\n"
        "a + b = 3\na - b = 1\nc = p(a)\n");
    ASSERT_TRUE(Commands().Run("Solve")) << alerts.last_text;
    QApplication::processEvents();
    ASSERT_TRUE(Has(ChildWindows().TabCaptions(kSlotSolution), "p"));
    ChildWindows().ShowUnitCheckListing();
    QApplication::processEvents();
    ASSERT_TRUE(ChildWindows().Exists(kSlotDebug));
  }
  // What is left of the previous document in the windows, described.
  std::vector<std::string> LeftOver() {
    QApplication::processEvents();
    QApplication::processEvents();
    std::vector<std::string> left;
    if (ChildWindows().Exists(kSlotDebug) || (DebugForm() != nullptr && DebugForm()->isVisible()))
      left.push_back("the Check Units window");
    for (const std::string& t : ChildWindows().TabCaptions(kSlotSolution))
      if (t == "p") left.push_back("Solution tab " + t);
    ChildWindows().ShowChild(kSlotCompFlow);
    QApplication::processEvents();
    if (TCompFlowForm* f = CompFlowForm()) {
      for (const FlowRoot& r : f->Tree().roots)
        for (const FlowGroup& g : r.groups)
          if (g.kind == 0) left.push_back("Computational Flow group " + g.text);
    }
    return left;
  }
};

TEST_F(DocumentSwitchWindows, OpenAndNewLeaveNoWindowOfThePreviousDocument) {
  ShowPreviousDocument();
  ASSERT_TRUE(OpenFileName(Write("b.txt", "z = 1\n"))) << alerts.last_text;
  EXPECT_EQ(LeftOver(), std::vector<std::string>{});
  SaveScreenshot(&screen->Frame(), "document_switch_after_open");

  ShowPreviousDocument();
  ASSERT_TRUE(New1Click());
  EXPECT_EQ(LeftOver(), std::vector<std::string>{});
}

TEST_F(DocumentSwitchWindows, UncertaintyChoosesNothingOfThePreviousDocument) {
  // The previous document's choice, by its variable numbers.
  SetText("a = 2\nb = 3\nc = a*b\n");
  ASSERT_TRUE(Commands().Run("Solve")) << alerts.last_text;
  Uncertainties().CalcVars = {1, 2, 3};
  Uncertainties().MeasVars = {1, 2, 3};
  // The next document integrates over t: t is stepped, never measured.
  ASSERT_TRUE(OpenFileName(Write("integral.txt", "k = 2\nF = INTEGRAL(k*t^2, t, 0, 1)\nG = F + k\n")))
      << alerts.last_text;
  UncertaintyDialogModel m;
  m.Activate(false);
  std::vector<std::string> measured, chosen;
  for (const UncertaintyItem& i : m.Measured) measured.push_back(i.Name);
  for (const auto* list : {&m.Calculated, &m.Measured})
    for (const UncertaintyItem& i : *list)
      if (i.Chosen) chosen.push_back(i.Name);
  EXPECT_FALSE(Has(measured, "t"));
  EXPECT_TRUE(Has(measured, "k"));
  EXPECT_EQ(chosen, std::vector<std::string>{});
}

}  // namespace
}  // namespace zor
