// The Array Editor's model: the written block in both notations and both
// decimal conventions, the block replaced in place, the checks of OK, the
// grid counts, paste, and arrays read back from compiled equations.
#include "tables/functions/array_editor.h"

#include <gtest/gtest.h>

#include "app/engine.h"
#include "core/charsets.h"
#include "core/errors.h"
#include "core/host.h"
#include "core/message_ids.h"
#include "core/model.h"
#include "core/numtext.h"
#include "equations/compile_state.h"

namespace zor {
namespace {

class ArrayEditorTest : public ::testing::Test {
 protected:
  void SetUp() override {
    EngineSetup setup;
    setup.Hosts.Editor = &editor;
    setup.Hosts.Alerts = &alerts;
    StartEngine(setup);
  }
  void TearDown() override {
    SetDecimalPointCharsets();
    InstallEditorHost(nullptr);
    InstallAlertHost(nullptr);
    ResetEngineState();
  }
  static ArrayGrid Grid(int rows, int cols, const std::vector<std::string>& cells) {
    ArrayGrid g(rows, cols);
    for (int r = 1; r <= rows; ++r)
      for (int c = 1; c <= cols; ++c) g.SetCell(r, c, cells[static_cast<size_t>((r - 1) * cols + (c - 1))]);
    return g;
  }
  TextBufferEditor editor;
  HeadlessAlertHost alerts;
};

using Lines = std::vector<std::string>;

TEST_F(ArrayEditorTest, BlocksInRangeAndElementNotation) {
  const ArrayLineFit wide{2000, 7};
  const ArrayGrid x = Grid(3, 1, {"1", "2", "3"});
  EXPECT_EQ(ArrayBlockLines("X", x, true, wide), (Lines{"{Array X}", "X[1..3]=[1,2,3]", "{Array X end}"}));
  EXPECT_EQ(ArrayBlockLines("X", x, false, wide), (Lines{"{Array X}", "X[1]=1;  X[2]=2;  X[3]=3", "{Array X end}"}));
  // A line is written out once its characters x (7 + 2) pixels pass the editor's width.
  EXPECT_EQ(ArrayBlockLines("X", x, false, {100, 7}),
            (Lines{"{Array X}", "X[1]=1;  X[2]=2", "X[3]=3", "{Array X end}"}));
  const ArrayGrid y = Grid(2, 2, {"1", "2", "3", " 4"});
  EXPECT_EQ(ArrayBlockLines("Y", y, true, wide),
            (Lines{"{Array Y}", "Y[1..2,1]=[1,3]", "Y[1..2,2]=[2, 4]", "{Array Y end}"}));
  EXPECT_EQ(ArrayBlockLines("Y", y, false, wide),
            (Lines{"{Array Y}", "Y[1,1]=1;  Y[1,2]=2;  Y[2,1]=3;  Y[2,2]=4", "{Array Y end}"}));
  // Empty cells are left out of element notation; no data, no block.
  EXPECT_EQ(ArrayBlockLines("Y", Grid(2, 2, {"", "2", " ", ""}), false, wide),
            (Lines{"{Array Y}", "Y[1,2]=2", "{Array Y end}"}));
  EXPECT_TRUE(ArrayBlockLines("Y", ArrayGrid(2, 2), false, wide).empty());
  // Under a decimal comma the list separator is ";" and the equation separator ":".
  SetDecimalCommaCharsets();
  EXPECT_EQ(ArrayBlockLines("Y", Grid(2, 2, {"1,5", "2", "3", "4"}), true, wide),
            (Lines{"{Array Y}", "Y[1..2;1]=[1,5;3]", "Y[1..2;2]=[2;4]", "{Array Y end}"}));
  EXPECT_EQ(ArrayBlockLines("Y", Grid(1, 2, {"1,5", "2"}), false, wide),
            (Lines{"{Array Y}", "Y[1;1]=1,5:  Y[1;2]=2", "{Array Y end}"}));
}

TEST_F(ArrayEditorTest, TheBlockIsReplacedExactlyAtItsPlace) {
  const Lines block = {"{Array X}", "X[1..2]=[5,6]", "{Array X end}"};
  struct Case {
    const char* text;
    Lines lines;
    const char* result;
  } cases[] = {
      {"a=1\n{ARRAY x}\nX[1..3]=[1,2,3]\n{array X END}\nb=2\n", block,
       "a=1\n{Array X}\nX[1..2]=[5,6]\n{Array X end}\nb=2\n"},
      {"a=1\n{Array X}\nX[1]=1\n{Array X end}", block, "a=1\n{Array X}\nX[1..2]=[5,6]\n{Array X end}"},
      {"a=1", block, "a=1\n{Array X}\nX[1..2]=[5,6]\n{Array X end}\n"},
      {"", block, "{Array X}\nX[1..2]=[5,6]\n{Array X end}\n"},
      // No data: the block goes.
      {"a=1\n{Array X}\nX[1]=1\n{Array X end}\nb=2\n", {}, "a=1\nb=2\n"},
      // An end line before the start line: nothing is removed, the block goes in at the start line.
      {"{Array X end}\n{Array X}\n", block, "{Array X end}\n{Array X}\nX[1..2]=[5,6]\n{Array X end}\n{Array X}\n"},
  };
  for (const Case& c : cases) {
    TextBufferEditor e;
    e.SetText(c.text);
    const auto edit = ArrayBlockEdit(c.text, "X", c.lines);
    ASSERT_TRUE(edit) << c.text;
    e.ReplaceRanges({*edit});
    EXPECT_EQ(e.Text(), c.result) << c.text;
  }
  EXPECT_FALSE(ArrayBlockEdit("a=1\n", "X", {}));
}

TEST_F(ArrayEditorTest, OkChecksTheNameAndTheCells) {
  const ArrayLineFit fit;
  editor.SetText("a=1\n");
  struct Case {
    const char* name;
    int message;
  } names[] = {{"-> Enter Array Name", kMsgEnterArrayName}, {"", kMsgEnterArrayName},
               {"X[2]", kMsgEnterValidArrayName}, {"a b", kMsgEnterValidArrayName},
               {"2x", kMsgEnterValidArrayName},    {"x+y", kMsgEnterValidArrayName}};
  for (const Case& c : names) {
    EXPECT_FALSE(WriteArrayBlock(c.name, Grid(1, 1, {"1"}), true, fit)) << c.name;
    EXPECT_EQ(ErrorState, c.message) << c.name;
  }
  EXPECT_EQ(ArrayEditorState().lastName, "x+y");
  // Range notation needs every cell.
  EXPECT_FALSE(WriteArrayBlock("X", ArrayGrid(3, 1), true, fit));
  EXPECT_EQ(LoadMessage(ErrorState), "Missing data in row 1 ");
  EXPECT_FALSE(WriteArrayBlock("Y", Grid(2, 2, {"1", "2", "3", ""}), true, fit));
  EXPECT_EQ(LoadMessage(ErrorState), "Missing data in row 2  column 2");
  EXPECT_EQ(editor.Text(), "a=1\n");
  // An empty grid in element notation removes the block.
  ASSERT_TRUE(WriteArrayBlock("X", Grid(1, 1, {"4"}), false, fit));
  EXPECT_EQ(editor.Text(), "a=1\n{Array X}\nX[1]=4\n{Array X end}\n");
  EXPECT_EQ(ArrayEditorState().lastName, "X");
  ASSERT_TRUE(WriteArrayBlock("x", ArrayGrid(3, 1), false, fit));
  EXPECT_EQ(editor.Text(), "a=1\n");
}

TEST_F(ArrayEditorTest, CountsPasteAndCopy) {
  struct Case {
    const char* text;
    std::optional<int> count;
  } counts[] = {{"500", 200}, {"0", 1}, {" 12 ", 12}, {"-3", 1}, {"", std::nullopt}, {"1.5", std::nullopt},
                {"ab", std::nullopt}};
  for (const Case& c : counts) EXPECT_EQ(ParseGridCount(c.text), c.count) << c.text;

  ArrayGrid g(3, 2);
  // A wider block loses its third values; pasting stops after the last row.
  ASSERT_TRUE(PasteIntoGrid(g, "1\t2\t3\r\n4\t5\t6\r\n7\t8\t9\r\n10\t11\t12\r\n", 1, 1));
  EXPECT_EQ(CopyGridCells(g, 1, 1, 3, 2), "1\t2\r\n4\t5\r\n7\t8");
  // From the current cell; "1;" fills one cell.
  ArrayGrid h(3, 2);
  ASSERT_TRUE(PasteIntoGrid(h, " 1; ", 2, 2));
  EXPECT_EQ(h.Cell(2, 2), "1");
  EXPECT_EQ(CopyGridCells(h, 1, 1, 3, 2), "\t\r\n\t1\r\n\t");
  // A word stops the paste; what came before it stays.
  EXPECT_FALSE(PasteIntoGrid(h, "7\nword\n9", 1, 1));
  EXPECT_EQ(h.Cell(1, 1), "7");
  EXPECT_EQ(h.Cell(2, 1), "");
  EXPECT_EQ(h.Cell(3, 1), "");
  // What Copy gives, Paste takes back, empty cells included.
  ArrayGrid k(3, 2);
  ASSERT_TRUE(PasteIntoGrid(k, CopyGridCells(h, 1, 1, 3, 2), 1, 1));
  EXPECT_EQ(CopyGridCells(k, 1, 1, 3, 2), CopyGridCells(h, 1, 1, 3, 2));
  // Resizing keeps the cells inside both sizes.
  k.Resize(1, 500);
  EXPECT_EQ(k.Rows(), 1);
  EXPECT_EQ(k.Cols(), ArrayGrid::kMaxCount);
  EXPECT_EQ(k.Cell(1, 1), "7");
  EXPECT_EQ(ArrayColumnHeader("T", 1, 1), "T[i]");
  EXPECT_EQ(ArrayColumnHeader("T", 2, 3), "T[i,2]");
  EXPECT_EQ(ArrayColumnHeader("-> Enter Array Name", 1, 1), "?[i]");
  EXPECT_EQ(ArrayRowHeader(7), "  Row 7");
}

TEST_F(ArrayEditorTest, ArraysAreListedAndLoadedFromTheCompiledEquations) {
  editor.SetText(
      "{Array X}\nX[1..3]=[1,2,3]\n{Array X end}\n"
      "{Array T}\nT[1,1]=1.5;  T[2,2]=4\n{Array T end}\nT[1,2]=T[1,1]*2\n"
      "Y[1]=5\n{Array Z}\n");
  ASSERT_TRUE(CompileForArrayEditor());
  EXPECT_EQ(EditableArrays(MainBlock(), editor.Text()), (Lines{"T", "X"}));
  ArrayGrid g;
  ASSERT_TRUE(LoadArrayIntoGrid(MainBlock(), "x", g));
  EXPECT_EQ(g.Rows(), 3);
  EXPECT_EQ(g.Cols(), 1);
  EXPECT_EQ(CopyGridCells(g, 1, 1, 3, 1), "1\r\n2\r\n3");
  // Another array: nothing of X stays; computed elements are left empty.
  ASSERT_TRUE(LoadArrayIntoGrid(MainBlock(), "T", g));
  EXPECT_EQ(g.Rows(), 2);
  EXPECT_EQ(g.Cols(), 2);
  EXPECT_EQ(CopyGridCells(g, 1, 1, 2, 2), "1.5\t\r\n\t4");  // T[1,2] is computed
  EXPECT_FALSE(LoadArrayIntoGrid(MainBlock(), "NONE", g));
  ArrayEditorClosed();
  EXPECT_FALSE(EquationsCompiled);
}

TEST_F(ArrayEditorTest, LongRangeLinesAreWrittenWholeAndReadBackEqual) {
  ArrayGrid g(200, 1);
  std::vector<double> values;
  for (int r = 1; r <= 200; ++r) {
    values.push_back(1.234567890123e-5 * r * r + 1000.0 / r);
    char buf[40];
    std::snprintf(buf, sizeof buf, "%.17g", values.back());
    g.SetCell(r, 1, buf);
  }
  editor.SetText("s=sum(V[i],i=1,200)\n");
  ASSERT_TRUE(WriteArrayBlock("V", g, true, ArrayLineFit{}));
  const Lines lines = [&] {
    Lines out;
    std::string t = editor.Text();
    size_t p = 0;
    while (p < t.size()) {
      size_t n = t.find('\n', p);
      out.push_back(t.substr(p, n - p));
      p = n + 1;
    }
    return out;
  }();
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_GT(lines[2].size(), 2000u);
  ASSERT_TRUE(CompileForArrayEditor()) << ErrorState;
  for (int r = 1; r <= 200; ++r) {
    const int k = VariableIndexByName(MainBlock(), "V[" + std::to_string(r) + "]");
    ASSERT_GT(k, 0) << r;
    EXPECT_EQ(MainBlock().Var(k).Value, values[static_cast<size_t>(r - 1)]) << r;
  }
  // Loaded again, the grid holds texts that give the same values, whatever
  // digits the elements' display format shows.
  ArrayGrid back;
  ASSERT_TRUE(LoadArrayIntoGrid(MainBlock(), "V", back));
  ASSERT_EQ(back.Rows(), 200);
  for (int r = 1; r <= 200; ++r) {
    double v = 0;
    ASSERT_TRUE(TryParseReal(back.Cell(r, 1), v)) << back.Cell(r, 1);
    EXPECT_EQ(v, values[static_cast<size_t>(r - 1)]) << r;
  }
}

}  // namespace
}  // namespace zor
