// The source text of selected objects of the formatted page, as the LaTeX
// and MTEF copies take it.
#include "windows/equations/selected_text.h"
#include "windows/equations/typeset/mtef.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/host.h"
#include "core/options.h"
#include "core/scoped_user_folder.h"
#include "reports/latex/latex_clipboard.h"
#include "solver/text_test_fixture.h"

namespace zor {
namespace {

class SelectedTextTest : public testing_support::EquationTextTest {
 protected:
  void SetUp() override {
    EquationTextTest::SetUp();
    page.Display = FormattedDisplayOptions{};
  }
  // Lays the whole page out, selects everything and takes the texts.
  std::vector<std::string> TextsOfAll() {
    page.DoSelectAll = true;
    page.DrawFormatEqns(canvas, PagePass{}, {0, 0, 2000, 32000});
    page.DoSelectAll = false;
    page.MarkAllSelected();
    return SelectedSourceTexts(page);
  }
  static std::string Joined(const std::vector<std::string>& texts) {
    std::string all;
    for (const std::string& t : texts) all += t + "|";
    return all;
  }
  FormattedPageModel page;
  RecordingPageCanvas canvas;
};

// Headers read from the Equations text, END lines as "End " alone, IF tests
// and CALLs as written (a one-line IF once, with what it carries), the IF
// block's jump labels never.
TEST_F(SelectedTextTest, RoutinesModulesCallsAndIfLinesAsWritten) {
  ASSERT_EQ(Compile("FUNCTION f(a)\n  IF (a > 1) THEN\n    f := 2*a\n  ELSE\n    f := a\n  ENDIF\nEND\n"
                    "PROCEDURE p(x : y)\n  y := x\n  if (x<0) then y := -x  \"one line\"\nEND\n"
                    "MODULE M(p : q)\n  q = p + 1\nEND\n"
                    "x = f(2)\nCALL M(1 : z)\nCALL p(3 : w)\n"),
            0)
      << alerts.last_text;
  EXPECT_EQ(TextsOfAll(), (std::vector<std::string>{"FUNCTION f(a)", "IF (a > 1) THEN", "f:=2*a", "f:=a", "End \n\n",
                                                    "PROCEDURE p(x : y)", "y:=x", "if (x<0) then y := -x",
                                                    "End \n\n", "MODULE M(p : q)", "q=p+1", "End \n\n", "x=f(2)",
                                                    "CALL M(1 : z)", "CALL p(3 : w)"}));
  EXPECT_FALSE(page.IsSelected(false));  // every mark taken is cleared
}

// The labels the compiler gives loops and IF blocks are never copied.
TEST_F(SelectedTextTest, CompilerLabelsOfLoopsAreNotCopied) {
  ASSERT_EQ(Compile("FUNCTION f(a)\n  s := 0\n  REPEAT\n    s := s + 1\n    IF (s > 2) THEN\n      s := s + a\n"
                    "    ENDIF\n  UNTIL (s > 5)\n  DUPLICATE k = 1, 2\n    s := s + k\n  END\n  f := s\nEND\n"
                    "x = f(2)\n"),
            0)
      << alerts.last_text;
  const std::string all = Joined(TextsOfAll());
  EXPECT_EQ(all.find("4000"), std::string::npos) << all;
  EXPECT_EQ(all.find("300"), std::string::npos) << all;
}

TEST_F(SelectedTextTest, UnselectedObjectsGiveNothing) {
  ASSERT_EQ(Compile("x = 1\ny = 2\n"), 0);
  page.DrawFormatEqns(canvas, PagePass{}, {0, 0, 2000, 32000});
  MainBlock().Equations[1]->FormatEqnSelected = true;
  EXPECT_EQ(SelectedSourceTexts(page), std::vector<std::string>{"y=2"});
  EXPECT_TRUE(SelectedSourceTexts(page).empty());
}

// A DUPLICATE loop copies its statement once, with each loop appended.
TEST_F(SelectedTextTest, LoopStatementOnceWithItsLoops) {
  ASSERT_EQ(Compile("c = 3\nN = 4\nDUPLICATE k=1,3\n  DUPLICATE j=2,N\n    z[k,j] = k*c\n  END\nEND\n"), 0)
      << alerts.last_text;
  const std::vector<std::string> texts = TextsOfAll();
  ASSERT_EQ(texts.size(), 3u);
  EXPECT_EQ(texts[2], "z[k,j]=k*c    for k=1 to 3    for j=2 to N");
}

// With units of constants hidden, the units after a number go; brackets
// after a name (an array element) stay.
TEST_F(SelectedTextTest, UnitsOfConstantsHidden) {
  ASSERT_EQ(Compile("z[2] = 5 [m]\nL = z[2] + 3[m]\n"), 0) << alerts.last_text;
  page.Display.ShowConstantUnits = false;
  const std::vector<std::string> texts = TextsOfAll();
  ASSERT_EQ(texts.size(), 2u);
  EXPECT_EQ(texts[0].find("[m]"), std::string::npos) << texts[0];
  EXPECT_NE(texts[0].find("z[2]"), std::string::npos) << texts[0];
  EXPECT_NE(texts[0].find('5'), std::string::npos) << texts[0];
  EXPECT_NE(texts[1].find("z[2]"), std::string::npos) << texts[1];
  EXPECT_EQ(texts[1].find("[m]"), std::string::npos) << texts[1];
  page.Display.ShowConstantUnits = true;
  EXPECT_NE(Joined(TextsOfAll()).find("5[m]"), std::string::npos);
  const std::pair<const char*, const char*> cases[] = {
      {"x = 5 [m] + y[3]", "x = 5  + y[3]"}, {"a = 2.5e3 [kPa]*b", "a = 2.5e3 *b"}, {"u = v [m", "u = v [m"},
      {"w = 1 [m", "w = 1 [m"}};
  for (auto [in, out] : cases) EXPECT_EQ(RemoveConstantUnits(in), out) << in;
}

// The LaTeX writer's display of a selected equation is in the forms the
// MTEF converter reads: the built-in Sum as upright text with its arguments
// in a fence, over a fraction; an integral's limits after "\\int_" and its
// integrand closed after "\\mbox{\\ d}" and the variable.
TEST_F(SelectedTextTest, SumAndIntegralThroughTheLatexWriterIntoMtef) {
  // The LaTeX copy's work file lies in the user folder: one of this test's own.
  const ScopedUserFolder user("selected_text");
  ASSERT_EQ(Compile("x = 2\nq = sum(i^2, i=1, 5)/(1 + x)\ns = integral(t^2, t, 0, 2)\n"), 0) << alerts.last_text;
  auto contains = [](const std::vector<uint8_t>& hay, std::vector<uint8_t> needle) {
    return std::search(hay.begin(), hay.end(), needle.begin(), needle.end()) != hay.end();
  };
  for (int i : {1, 2}) {
    page.DrawFormatEqns(canvas, PagePass{}, {0, 0, 2000, 32000});
    MainBlock().Equations[static_cast<size_t>(i)]->FormatEqnSelected = true;
    const std::vector<std::string> texts = SelectedSourceTexts(page);
    ASSERT_EQ(texts.size(), 1u);
    ASSERT_TRUE(CopyEquationsAsLatex(texts[0] + "\n"));
    const std::string latex = Clipboard().GetText();
    const typeset::MtefEquation eq = typeset::EquationToMtef(latex);
    ASSERT_FALSE(eq.tooLong || eq.unmatchedRight) << latex;
    if (i == 1) {
      EXPECT_TRUE(contains(eq.bytes, {3, 0, 11, 0, 0})) << latex;                    // the fraction
      EXPECT_TRUE(contains(eq.bytes, {2, 2, 129, 'S', 0, 2, 0, 129, 'u', 0})) << latex;  // "Sum" upright
      EXPECT_TRUE(contains(eq.bytes, {3, 0, 1, 3, 0})) << latex;                     // its parentheses
    } else {
      EXPECT_TRUE(contains(eq.bytes, {3, 0, 15, 113, 0})) << latex;                  // integral with limits
      EXPECT_TRUE(contains(eq.bytes, {2, 4, 134, 0x2B, 0x22, 242})) << latex;        // and its sign
    }
  }
}

}  // namespace
}  // namespace zor
