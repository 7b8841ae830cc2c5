// The Array Editor's model: a grid of texts for a one- or two-dimensional
// array, written into the Equations text as a block of equations between the
// comment lines "{Array NAME}" and "{Array NAME end}", and read back from the
// Main block's directly assigned elements when the array is edited again.
// The Qt dialog (tables/ui/array_editor_dlg.*) shows the grid and calls
// these; it owns no rule of its own.
//
// How to use it
// -------------
//   if (!CompileForArrayEditor()) return;           // the command: compile first
//   ArrayGrid g;                                     // 10 rows, 1 column
//   auto names = EditableArrays(MainBlock(), Editor().Text());
//   LoadArrayIntoGrid(MainBlock(), "X", g);          // cleared, then X's elements
//   g.SetCell(1, 1, "2.5");
//   if (!WriteArrayBlock("X", g, /*range*/ true, fit)) ... ErrorState: 422, 423 or 429
//   ArrayEditorClosed();                             // the next command compiles again
#pragma once
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/host.h"
#include "core/model.h"

namespace zor {

// The values typed for an array: rows 1..Rows(), columns 1..Cols().
class ArrayGrid {
 public:
  // The most rows and columns the grid takes.
  static constexpr int kMaxCount = 200;
  ArrayGrid(int rows = 10, int cols = 1) { Resize(rows, cols); }
  int Rows() const { return rows_; }
  int Cols() const { return cols_; }
  // Sizes the grid (each count brought into 1..kMaxCount); cells inside both
  // sizes keep their text.
  void Resize(int rows, int cols);
  // "" outside the grid.
  const std::string& Cell(int row, int col) const;
  // Ignored outside the grid.
  void SetCell(int row, int col, std::string text);
  // Every cell empty; the size stays.
  void Clear();
  // Some cell holds something besides blanks.
  bool AnyData() const;

 private:
  int rows_ = 0, cols_ = 0;
  std::vector<std::string> cells_;  // row by row
};

// A count typed in the Rows or Columns box, brought into 1..200; nullopt for
// an empty box or text that is not a whole number.
std::optional<int> ParseGridCount(std::string_view text);

// The marker lines of an array's block.
std::string ArrayStartLine(std::string_view name);
std::string ArrayEndLine(std::string_view name);
// Some line of text equals line, ignoring case.
bool HasEquationLine(std::string_view text, std::string_view line);
// The arrays of block b whose block stands in the Equations text (both marker
// lines present): the names up to "[" of the variables that hold one, "@"
// names left out, each once, sorted ignoring case.
std::vector<std::string> EditableArrays(const BlockRec& b, std::string_view equationsText);

// Empties the grid, then puts in each element of array name (any case) that
// an equation assigns directly, formatted by the element's display format;
// the grid takes the largest row and column of the elements. Answers whether
// the array has elements.
bool LoadArrayIntoGrid(const BlockRec& b, std::string_view name, ArrayGrid& g);

// The grid's headers: "NAME[i]" over a one-column array's column, "NAME[i,c]"
// over column c of a wider one ("?" for a name beginning with "-");
// "  Row r" beside row r.
std::string ArrayColumnHeader(std::string_view name, int col, int cols);
std::string ArrayRowHeader(int row);

// The cells of rows top..bottom, columns left..right: cells separated by a
// tab, rows by CR LF.
std::string CopyGridCells(const ArrayGrid& g, int top, int left, int bottom, int right);
// Pastes tab- and line-separated text from cell (row, col): blanks around the
// text and a final ";" are dropped; a row wider than the grid loses its
// values past the last column; pasting stops after the last row. Each cell
// must read as a number (an empty cell empties its grid cell): the first that
// does not stops the paste, keeping what was pasted before it, and answers
// false.
bool PasteIntoGrid(ArrayGrid& g, std::string_view text, int row, int col);

// How wide a written line may be: element notation begins a new line before
// an element once the line's characters x (charWidth + 2) exceed clientWidth.
struct ArrayLineFit {
  int clientWidth = 640;  // the Equations editor's client width in pixels
  int charWidth = 7;      // its font's average character width
};
// The lines of the block for array name: the start line, then in range
// notation NAME[1..R]=[...] (NAME[1..R,c]=[...] per column c of a wider
// array) with every cell as typed, or in element notation NAME[r]=v (or
// NAME[r,c]=v) for each non-empty cell, separated by the equation separator
// and two blanks, then the end line. The list and equation separators are
// those of the decimal convention in effect. Empty when no cell holds data.
std::vector<std::string> ArrayBlockLines(std::string_view name, const ArrayGrid& g, bool rangeNotation,
                                         const ArrayLineFit& fit);
// The one edit that puts lines in place of the block of array name in text:
// the lines from the first start line to the first end line (when both are
// there, in that order) are replaced; without a block the lines go at the end.
// nullopt when nothing changes (no lines and no old block).
std::optional<TextReplacement> ArrayBlockEdit(std::string_view text, std::string_view name,
                                              const std::vector<std::string>& lines);

// The Array Editor's OK: checks the name (422 for none, 423 for an invalid
// one or one with brackets) and, in range notation, that every cell holds
// data (429 with the row and " column c"), then replaces the array's block in
// the Equations editor as one edit (no data: the block is removed). False
// with ErrorState and its placeholders set when a check fails; nothing
// changes then.
bool WriteArrayBlock(std::string_view name, const ArrayGrid& g, bool rangeNotation, const ArrayLineFit& fit,
                     EditorHost& editor = Editor());

// What the Array Editor keeps between openings for the whole run.
struct ArrayEditorMemory {
  std::string lastName;  // the array last written (at most 30 characters)
  int left = 0, top = 0, width = 0, height = 0;
};
ArrayEditorMemory& ArrayEditorState();

// The Array Editor command before its dialog: compiles the equations (without
// solving) so that the Main block's variables and directly assigned values are
// known, and makes Main the current block. False when the compilation failed
// (it reported the error).
bool CompileForArrayEditor();
// After the dialog: the equations count as not compiled, so the next command
// compiles them afresh.
void ArrayEditorClosed();

}  // namespace zor
