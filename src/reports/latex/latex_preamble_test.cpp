/*
 * Tests the preamble, the expansion of macros, the copy to the clipboard and, where pdflatex is
 * installed, a real compilation. The text tests build a LatexOut in memory and compare it with a
 * golden file or with expected pieces. The clipboard test runs the whole way from an equation to
 * the clipboard text. The compile tests write a complete document into a temporary folder of their
 * own and judge it by the exit status and the PDF.
 */
#include "reports/latex/latex_preamble.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include <unistd.h>

#include "core/catalogue.h"
#include "core/host.h"
#include "core/paths.h"
#include "core/scoped_user_folder.h"
#include "core/textutil.h"
#include "reports/latex/latex_clipboard.h"
#include "reports/latex/latex_equations.h"
#include "units/unitlib.h"

namespace zor {
namespace {

const std::string kTestData = std::string(ZOR_TESTDATA_DIR) + "/latex/testdata/";

// A LatexOut without a file name gathers its lines in memory, so these tests need no file for the
// output.
std::string Preamble(const LatexOptions& o) {
  LatexOut out;
  WriteLatexPreamble(out, o);
  return out.Text();
}

// A file that cannot be read fails the test with its path, but does not stop it.
std::string ReadText(const std::string& path) {
  std::string s;
  EXPECT_TRUE(ReadWholeFile(path, s)) << path;
  return s;
}

// Pins the whole preamble for default options. A change to a default, a fixed line or the macro
// table has to be made in the golden file as well.
TEST(LatexPreamble, DefaultsMatchTheGolden) {
  const std::string p = Preamble(LatexOptions{});
  EXPECT_EQ(p, ReadText(kTestData + "preamble_defaults.tex"));
  std::size_t colours = 0, macros = 0;
  for (const std::string& line : SplitLines(p)) {
    // StartsWith counts as 0 or 1 here, so the sums are the numbers of matching lines.
    colours += StartsWith(line, "\\definecolor{");
    macros += StartsWith(line, "\\newcommand{");
  }
  EXPECT_EQ(colours, 12u);
  // The 7 report macros plus one definition for each property function.
  EXPECT_EQ(macros, 7u + kPropertyFunctionCount);
  EXPECT_EQ(p.find("\\begin{center}"), std::string::npos);  // no title, no centre block
}

TEST(LatexPreamble, GeometryAndTitle) {
  LatexOptions o;
  o.inches = false;
  o.topMargin = "2.54";
  o.leftMargin = "abc";
  o.title = "  a_b & c%";
  o.leftJustify = false;
  o.landscape = true;
  o.numberPages = false;
  o.fontSize = 12;
  const std::string p = Preamble(o);
  // One search string over four lines also checks their order and that nothing stands between
  // them.
  EXPECT_NE(p.find("\\documentclass[12pt]{article}\n\\usepackage{lscape}\n\\landscape\n\\pagestyle{empty}\n"),
            std::string::npos);
  // 2.54 cm is 1 inch, and 1 - 1.6 gives -0.6.
  EXPECT_NE(p.find("\\setlength{\\headsep}{-0.6in}\n"), std::string::npos) << p;
  EXPECT_EQ(p.find("sidemargin"), std::string::npos);  // a margin that is no number writes no line
  EXPECT_EQ(p.find("footskip"), std::string::npos);    // landscape
  // The default width is read as centimetres because inches is off: 6.5 / 2.54 is about 2.56, plus
  // 0.3 is 2.86, which two significant digits make 2.9.
  EXPECT_NE(p.find("\\setlength{\\textwidth}{2.9in}\n"), std::string::npos) << p;  // 6.5 cm + 0.3 in
  EXPECT_NE(p.find("\\begin{document}\n\\begin{center}\n\\bf \\mbox{a$\\_$b $\\&$ c$\\%$}\n"
                   "\\vspace{0.2 in}\n\\end{center}\n"),
            std::string::npos)
      << p;
}

TEST(LatexPreamble, MacrosExpandToPlainLatex) {
  struct Row {
    std::string in, out;
  };
  // The rows cover each report macro, nested braces, a head that is never closed ("\\F{R134a}"
  // inside an open \\left() and macros that follow each other directly.
  for (const Row& r : {
           Row{"\\abs{x^{2}}", "\\left|x^{2}\\right|"},
           Row{"\\V{Temp}", "\\mbox{\\it Temp}"},
           Row{"\\F{f}", "\\mbox{f}"},
           Row{"\\SC{abc}", "\\mbox{'abc'}\\ "},
           Row{"\\K{if} x", "\\mbox{if\\ } x"},
           Row{"a\\KS{then}", "a\\mbox{\\ then\\ }"},
           Row{"\\I \\I x", "\\mbox{\\hspace{0.20in}} \\mbox{\\hspace{0.20in}} x"},
           Row{"{\\color{blue} text}", "{ text}"},
           Row{"kg^{} \\! \\cdot \\!K", "kg  \\cdot K"},
           Row{"\\enthalpy \\left(\\F{R134a}", "\\mbox{h} \\left(\\mbox{R134a}"},
           Row{"\\cp \\cv \\compressibilityfactor ", "\\mbox{c_p} \\mbox{c_v} \\mathrm{Z} "},
           Row{"\\V{\\abs{a}}", "\\mbox{\\it \\left|a\\right|}"},
       }) {
    std::string s = r.in;
    ExpandLatexMacros(s);
    EXPECT_EQ(s, r.out) << r.in;
  }
  // Every property macro the translator writes has an expansion.
  for (int slot = 1; slot <= kPropertyFunctionCount; ++slot) {
    // Slots are counted from 1, since 0 stands for an unknown name. The loop catches a function
    // whose name yields a macro that the table lacks or spells differently.
    const std::string macro = LatexPropertyMacro(PropertyFunctionSlot(slot).Name);
    std::string s = macro + " \\left(";
    ExpandLatexMacros(s);
    // The first check shows that the macro was replaced, the second that the text behind it, with
    // its space, was left alone.
    EXPECT_FALSE(StartsWith(s, macro + " ")) << s;
    EXPECT_TRUE(EndsWith(s, " \\left(")) << s;
  }
}

TEST(LatexClipboard, CopyAsLatexExpandsAndRemovesTheWorkFile) {
  // The work file lies in the user folder: one of this test's own.
  const ScopedUserFolder user("latex_clipboard");
  ReadUnitsFile(ZOR_SOURCE_DATA_DIR);
  ASSERT_TRUE(CopyEquationsAsLatex("Temp = 2*sin(alpha)"));
  // The text holds the equation alone, without a preamble, and each line ends in CR LF, the last
  // one included.
  EXPECT_EQ(Clipboard().GetText(),
            "\\begin{displaymath} \r\n"
            "\\mbox{\\it Temp}  = 2\\cdot \\sin{ \\left( \\alpha \\right) } \r\n"
            "\\end{displaymath}\r\n"
            "\r\n");
  EXPECT_FALSE(std::filesystem::exists(std::filesystem::path(UserFolder()) / "ZORTmp.tex"));
}

// pdflatex, when it is installed, compiles the preamble with the Equations
// section of a worked example and of a text calling every property function.
class LatexPdf : public ::testing::TestWithParam<std::string> {};

TEST_P(LatexPdf, E2ECompilesWithPdflatex) {
  if (std::system("command -v pdflatex >/dev/null 2>&1") != 0) GTEST_SKIP() << "pdflatex is not installed";
  ReadUnitsFile(ZOR_SOURCE_DATA_DIR);
  namespace fs = std::filesystem;
  // The process number and the stem of the example keep parallel runs and the examples apart.
  const fs::path dir = fs::temp_directory_path() / ("zor_latex_" + std::to_string(::getpid()) + "_" +
                                                    fs::path(GetParam()).stem().string());
  fs::create_directories(dir);
  const std::string tex = (dir / "report.tex").string();
  std::string equations;
  ASSERT_TRUE(ReadWholeFile(GetParam(), equations)) << GetParam();
  // Both layouts of the equations must compile. The second pass writes over the report.tex of the
  // first.
  for (bool numbers : {true, false}) {
    LatexOptions o;
    // The title holds '_', '&' and '%', so the escaping in the preamble is compiled as well.
    o.title = "Test_report & 100%";
    o.color = true;
    o.equationNumbers = numbers;
    LatexOut out(tex);
    ASSERT_TRUE(out.Open());
    WriteLatexPreamble(out, o);
    WriteLatexEquations(out, MakeLatexContext('.'), o, equations);
    out.WriteLine("\\end{document}");
    ASSERT_TRUE(out.Close());
    // Without a prompt and with a halt at the first error, a bad document ends in an exit status
    // other than 0 instead of waiting for input. The time limit ends a run that hangs. The output
    // goes to a file so that a failure can show it.
    const std::string cmd = "cd '" + dir.string() +
                            "' && openout_any=p timeout 120 pdflatex -no-shell-escape -interaction=nonstopmode "
                            "-halt-on-error report.tex >pdflatex.out 2>&1";
    const int status = std::system(cmd.c_str());
    std::string log;
    ReadWholeFile((dir / "pdflatex.out").string(), log);
    EXPECT_EQ(status, 0) << log;
    EXPECT_TRUE(fs::exists(dir / "report.pdf"));
  }
  if (!HasFailure() && !std::getenv("ZOR_KEEP_LATEX")) fs::remove_all(dir);  // kept for a look at what failed
}

INSTANTIATE_TEST_SUITE_P(Examples, LatexPdf,
                         ::testing::Values(std::string(ZOR_TESTDATA_DIR) + "/../../examples/rankine.txt",
                                           std::string(ZOR_TESTDATA_DIR) + "/../../examples/routines.txt",
                                           kTestData + "all_properties.txt"),
                         [](const auto& info) {
                           // GoogleTest accepts letters, digits and underscores in these names and
                           // wants them unique; the stems of the three files meet both rules.
                           std::string s = std::filesystem::path(info.param).stem().string();
                           return s;
                         });

}  // namespace
}  // namespace zor
