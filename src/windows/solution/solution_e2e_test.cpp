// The Solution window after real solutions: the listing, the copy text and
// the grey type of a block that failed.
#include <gtest/gtest.h>

#include "solver/solver_state.h"
#include "solver/text_test_fixture.h"
#include "windows/solution/solution_fixture.h"
#include "windows/solution/solution_listing.h"
#include "windows/solution/solution_window.h"

namespace zor {
namespace {

class SolutionAfterSolve : public testing_support::EquationTextTest {
 protected:
  void SetUp() override {
    EquationTextTest::SetUp();
    SolutionModel().Reset();
    FormatInfo().AutoCheckUnits = true;
  }
  void TearDown() override {
    SolutionModel().Reset();
    EquationTextTest::TearDown();
  }
  std::string PageText() {
    SolutionModel().Activate();
    PageOptions o;
    o.measure = &m;
    o.widthColumns = 20;
    return solution_fixture::PageText(SolutionModel().Layout(o), m);
  }
  FixedPitchMeasure m{8, 14};
};

TEST_F(SolutionAfterSolve, ListsTheSolvedVariablesAndCopiesThem) {
  ASSERT_EQ(Solve("a=2\nb=a^2+1\nc=sqrt(b)\n"), 0);
  EXPECT_TRUE(SolutionModel().VarinSolution());
  const std::string page = PageText();
  EXPECT_EQ(page.rfind("Unit Settings: SI C kPa kJ mass deg\n", 0), 0u) << page;
  EXPECT_NE(page.find("a = 2\nb = 5\nc = 2.236\n"), std::string::npos) << page;
  EXPECT_NE(page.find("No unit problems were detected."), std::string::npos) << page;
  EXPECT_NE(page.find("Calculation time = "), std::string::npos);
  EXPECT_EQ(page.find("gray type"), std::string::npos);
  EXPECT_EQ(SolutionModel().CopyText(), "Variables in Main\r\na=2 \r\nb=5 \r\nc=2.236 \r\n");
}

// Whatever the order of the text, the listing is alphabetical, and the
// elements of an array follow their subscripts.
TEST_F(SolutionAfterSolve, ListsInAlphabeticalOrder) {
  ASSERT_EQ(Solve("zeta=1\nX[10]=3\nb=2\nX[2]=4\nAlpha=5\n"), 0);
  EXPECT_EQ(SolutionModel().CopyText(),
            "Variables in Main\r\nAlpha=5 \r\nb=2 \r\nX[2]=4 \r\nX[10]=3 \r\nzeta=1 \r\n");
}

// The console listing names a module call's variables as the module's tab
// does, after the Main variables.
TEST_F(SolutionAfterSolve, ListingNamesModuleVariablesAsTheirTab) {
  ASSERT_EQ(Solve("MODULE sq(x : y)\n  A = x + 1\n  y = A^2\nEND\nCALL sq(2 : z)\nw = 1\n"), 0)
      << alerts.last_text;
  const std::string text = SolutionListingText(MainBlock(), ListingStyle::Text);
  EXPECT_EQ(text.find('@'), std::string::npos) << text;
  const size_t w = text.find("w=1\n"), a = text.find("sq\\1: A=3\n");
  EXPECT_NE(w, std::string::npos) << text;
  EXPECT_NE(a, std::string::npos) << text;
  EXPECT_LT(w, a) << text;
}

TEST_F(SolutionAfterSolve, AnEvaluationErrorInABlockGreysItsVariables) {
  EXPECT_NE(Solve("z = 2\nx + y = 3\nx*y = ln(y-5)\n"), 0);
  EXPECT_GT(report.failedBlock, 0);
  const std::string page = PageText();
  EXPECT_NE(page.find("Variables in gray type may not have been correctly evaluated."), std::string::npos)
      << page;
  // A later solution that succeeds clears it.
  ASSERT_EQ(Solve("a=1\n"), 0);
  EXPECT_EQ(report.failedBlock, 0);
  EXPECT_EQ(PageText().find("gray type"), std::string::npos);
}

}  // namespace
}  // namespace zor
