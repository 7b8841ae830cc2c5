// The Array Editor's model: the grid, the array blocks of the Equations text
// and the checks of its OK.
#include "tables/functions/array_editor.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "core/charsets.h"
#include "core/errors.h"
#include "core/message_ids.h"
#include "core/numformat.h"
#include "core/numtext.h"
#include "core/textutil.h"
#include "core/tokens.h"
#include "equations/compile_state.h"
#include "equations/driver.h"
#include "equations/names.h"

namespace zor {

// ---- The grid ------------------------------------------------------------------

void ArrayGrid::Resize(int rows, int cols) {
  // Both counts are at least 1, so the grid always has a cell and the index arithmetic below never
  // works with a width of 0.
  rows = std::clamp(rows, 1, kMaxCount);
  cols = std::clamp(cols, 1, kMaxCount);
  // The cells lie row by row, so a new width moves them: going from 3 to 4 columns, cell (2,1)
  // moves from index 3 to index 4. A plain resize of the old vector would mix up the rows, hence
  // the copy into a new one.
  std::vector<std::string> cells(static_cast<size_t>(rows) * static_cast<size_t>(cols));
  for (int r = 1; r <= std::min(rows, rows_); ++r)
    for (int c = 1; c <= std::min(cols, cols_); ++c)
      cells[static_cast<size_t>((r - 1) * cols + (c - 1))] = std::move(cells_[static_cast<size_t>((r - 1) * cols_ + (c - 1))]);
  // The old rows_ and cols_ are needed to index the old cells, so they change only after the copy.
  cells_ = std::move(cells);
  rows_ = rows;
  cols_ = cols;
}

const std::string& ArrayGrid::Cell(int row, int col) const {
  // The result is a reference, so a position outside the grid needs an empty string that outlives
  // the call.
  static const std::string none;
  if (row < 1 || row > rows_ || col < 1 || col > cols_) return none;
  return cells_[static_cast<size_t>((row - 1) * cols_ + (col - 1))];
}

void ArrayGrid::SetCell(int row, int col, std::string text) {
  if (row < 1 || row > rows_ || col < 1 || col > cols_) return;
  cells_[static_cast<size_t>((row - 1) * cols_ + (col - 1))] = std::move(text);
}

void ArrayGrid::Clear() {
  for (std::string& s : cells_) s.clear();
}

bool ArrayGrid::AnyData() const {
  return std::any_of(cells_.begin(), cells_.end(), [](const std::string& s) { return !TrimBlanks(s).empty(); });
}

std::optional<int> ParseGridCount(std::string_view text) {
  const auto n = GroupedStrToInt(TrimBlanks(text));
  if (!n) return std::nullopt;
  // A number out of range is corrected, not refused: "0" gives 1 and "500" gives 200.
  return std::clamp<int>(*n, 1, ArrayGrid::kMaxCount);
}

// ---- Array blocks in the Equations text ------------------------------------------

std::string ArrayStartLine(std::string_view name) { return "{Array " + std::string(name) + "}"; }
std::string ArrayEndLine(std::string_view name) { return "{Array " + std::string(name) + " end}"; }

namespace {

// One line of the text: its start and its end (before the line break).
struct LineSpan {
  size_t start, end;
};

// The spans are offsets into text, so an edit can be built from them directly. "a\nb\n" gives
// {0,1} and {2,3}: a final line break starts no further empty line. A CR before the LF stays
// inside the span.
std::vector<LineSpan> LineSpans(std::string_view text) {
  std::vector<LineSpan> out;
  size_t pos = 0;
  while (pos < text.size()) {
    size_t nl = text.find('\n', pos);
    const size_t end = nl == std::string_view::npos ? text.size() : nl;
    out.push_back({pos, end});
    pos = nl == std::string_view::npos ? text.size() : nl + 1;
  }
  return out;
}

// The whole line must match, apart from case and a CR at its end; a marker with other text on the
// same line is not found.
bool LineEquals(std::string_view text, const LineSpan& s, std::string_view line) {
  std::string_view l = text.substr(s.start, s.end - s.start);
  if (!l.empty() && l.back() == '\r') l.remove_suffix(1);
  return EqualNoCase(l, line);
}

// Answers the index of the first matching line in spans, not a text offset, or -1.
int FindLine(std::string_view text, const std::vector<LineSpan>& spans, std::string_view line) {
  for (size_t i = 0; i < spans.size(); ++i)
    if (LineEquals(text, spans[i], line)) return static_cast<int>(i);
  return -1;
}

// The array part of a variable's name ("X" of "X[3,2]"); "" when it has no "[".
std::string_view ArrayBase(std::string_view name) {
  const size_t lb = name.find('[');
  return lb == std::string_view::npos ? std::string_view() : name.substr(0, lb);
}

}  // namespace

bool HasEquationLine(std::string_view text, std::string_view line) {
  const auto spans = LineSpans(text);
  return FindLine(text, spans, line) >= 0;
}

std::vector<std::string> EditableArrays(const BlockRec& b, std::string_view equationsText) {
  std::vector<std::string> names;
  const auto spans = LineSpans(equationsText);
  for (const VariableRec& v : b.Variable) {
    if (v.Name.empty() || v.Name[0] == '@') continue;
    // A variable without "[" gives an empty base and is passed over; X[1] and X[2] both give X,
    // which the search below lets in once.
    const std::string base(ArrayBase(v.Name));
    if (base.empty()) continue;
    if (std::any_of(names.begin(), names.end(), [&](const std::string& n) { return EqualNoCase(n, base); }))
      continue;
    if (FindLine(equationsText, spans, ArrayStartLine(base)) >= 0 &&
        FindLine(equationsText, spans, ArrayEndLine(base)) >= 0)
      names.push_back(base);
  }
  std::sort(names.begin(), names.end(),
            [](const std::string& a, const std::string& c) { return UpperCase(a) < UpperCase(c); });
  return names;
}

namespace {

// The variables of b whose value an equation fixes without naming any other
// variable (X[2]=1.5, X[3]=2*pi): those a block of the Array Editor may have
// written. A value computed from other variables is no constant to show.
std::vector<bool> DirectlyAssigned(const BlockRec& b) {
  // Variable numbers count from 1, so entry 0 stays unused and the vector is one longer than the
  // variable count.
  std::vector<bool> out(static_cast<size_t>(b.NVars()) + 1, false);
  for (const auto& e : b.Equations) {
    if (!e) continue;
    const std::vector<int32_t>& code = e->PolArray;
    // The number of the first variable met in the equation, 0 while there is none. X[2]=1.5 ends
    // with only set and other false, so X[2] is marked; X[2]=Y+1 meets a second variable and marks
    // nothing.
    int only = 0;
    bool other = false;
    for (size_t i = 0; i < code.size() && !other; ++i) {
      const int32_t t = code[i];
      if (t == tok::EndOfCode) break;
      if (tok::HasArgWord(t)) {
        if (i + 1 >= code.size()) break;
        // The word after such a token is its operand; stepping over it here keeps it from being
        // read as a token itself.
        const int32_t arg = code[++i];
        if (t == tok::Var) {
          if (only == 0) only = arg;
          else if (only != arg) other = true;
        } else if (t != tok::NamedConst) {
          other = true;
        }
      } else if (t == tok::TableRunNo || t == tok::TableName || t == tok::LoopNo) {
        other = true;
      }
    }
    // An equation without variables leaves only at 0, which must not mark the unused entry.
    if (!other && only >= 1 && only <= b.NVars()) out[static_cast<size_t>(only)] = true;
  }
  return out;
}

// The value of an element as the grid shows it: in its display format, or,
// when that format would drop digits (OK writes the grid back into the
// equations), in the shortest form that reads back to the same value.
std::string ElementText(const VariableRec& v) {
  std::string text = FormatNumber(v.Value, v.DisplayF);
  double back = 0;
  // The formatted text is kept if it reads back to exactly the same value. With two decimals
  // 1.23456 would show as 1.23, which reads back differently, so the shortest exact form is
  // written instead. A value that is not finite keeps its formatted text.
  if (!std::isfinite(v.Value) || (TryParseReal(text, back) && back == v.Value)) return text;
  char buf[40];
  const auto r = std::to_chars(buf, buf + sizeof buf, v.Value);
  // to_chars writes no terminating zero, so the text is taken up to the end pointer it returns.
  text.assign(buf, r.ptr);
  // to_chars writes a point whatever the settings are, while the grid's texts follow the decimal
  // separator in effect.
  if (DecimalSeparator != '.') std::replace(text.begin(), text.end(), '.', DecimalSeparator);
  return text;
}

}  // namespace

bool LoadArrayIntoGrid(const BlockRec& b, std::string_view name, ArrayGrid& g) {
  // Upper case to compare with UCName, which makes the search independent of how the name was
  // typed.
  const std::string key = UpperCase(TrimBlanks(name)).substr(0, 30);
  // A grid left from another array never lends its cells to this one.
  g.Clear();
  if (key.empty()) return false;
  struct Element {
    int row, col;
    std::string text;
  };
  // The elements are collected first because the grid's size is known only after all variables
  // have been looked at, and SetCell ignores positions outside the current size.
  std::vector<Element> found;
  int maxRow = 0, maxCol = 0;
  const std::vector<bool> direct = DirectlyAssigned(b);
  for (size_t k = 1; k <= b.Variable.size(); ++k) {
    const VariableRec& v = b.Variable[k - 1];
    if (v.Name.empty() || v.Name[0] == '@') continue;
    // When UCName is empty the reference holds a temporary, which C++ keeps alive until the end of
    // this loop pass.
    const std::string& uc = v.UCName.empty() ? UpperCase(v.Name) : v.UCName;
    if (ArrayBase(uc) != key) continue;
    const size_t lb = uc.find('['), rb = uc.rfind(']');
    if (rb == std::string::npos || rb <= lb) continue;
    const std::string subs = uc.substr(lb + 1, rb - lb - 1);
    // Either a comma or the list separator may part the subscripts. "3,2" gives row 3, column 2;
    // "3" has no separator, so the whole text is the row and the column stays 1.
    size_t comma = subs.find_first_of(std::string(",") + ListSeparator);
    int row = 0, col = 1;
    bool ok = false;
    TryParseInteger(subs.substr(0, comma), row, ok);
    if (!ok) continue;
    if (comma != std::string::npos) {
      TryParseInteger(subs.substr(comma + 1), col, ok);
      if (!ok) continue;
    }
    // Elements the grid cannot hold are left out before the maximum is taken, so Resize below
    // never has to cut the size.
    if (row < 1 || col < 1 || row > ArrayGrid::kMaxCount || col > ArrayGrid::kMaxCount) continue;
    maxRow = std::max(maxRow, row);
    maxCol = std::max(maxCol, col);
    const bool constant = v.InUse == -1 && k < direct.size() && direct[k];
    // An element computed from other variables is recorded with an empty text: it still counts for
    // the grid's size but shows as a blank cell.
    found.push_back({row, col, constant ? ElementText(v) : std::string()});
  }
  // Without elements the grid keeps its size, but its cells have already been emptied.
  if (maxRow < 1 || maxCol < 1) return false;
  g.Resize(maxRow, maxCol);
  for (Element& e : found)
    if (!e.text.empty()) g.SetCell(e.row, e.col, std::move(e.text));
  return true;
}

std::string ArrayColumnHeader(std::string_view name, int col, int cols) {
  const std::string n = TrimBlanks(name);
  // An empty name gets the "?" as well, and the test for it must come first because n[0] is read
  // next.
  std::string s = (n.empty() || n[0] == '-') ? std::string("?") : n;
  s += "[i";
  s += cols > 1 ? "," + std::to_string(col) + "]" : std::string("]");
  return s;
}

std::string ArrayRowHeader(int row) { return "  Row " + std::to_string(row); }

std::string CopyGridCells(const ArrayGrid& g, int top, int left, int bottom, int right) {
  std::string out;
  for (int r = top; r <= bottom; ++r) {
    // The break goes before each row but the first, so the copied text has no line break at its
    // end.
    if (r > top) out += "\r\n";
    for (int c = left; c <= right; ++c) {
      if (c > left) out += '\t';
      out += g.Cell(r, c);
    }
  }
  return out;
}

bool PasteIntoGrid(ArrayGrid& g, std::string_view textIn, int row, int col) {
  std::string text = Trim(textIn);
  if (!text.empty() && text.back() == ';') text.pop_back();
  row = std::max(row, 1);
  col = std::max(col, 1);
  const int startCol = col;
  size_t pos = 0;
  // Set once a row runs past the last column. The rest of that row is then skipped without being
  // checked, so a text there does not make the paste fail.
  bool skipRow = false;
  // The <= lets an empty text through once, which empties the starting cell, and also a last empty
  // cell after a final tab.
  while (pos <= text.size() && row <= g.Rows()) {
    const size_t end = text.find_first_of("\t\n", pos);
    const std::string_view raw =
        std::string_view(text).substr(pos, end == std::string::npos ? std::string::npos : end - pos);
    // The split is at LF alone, so in text with CR LF breaks the CR is still attached to the last
    // cell of each row when Trim gets it.
    const std::string cell = Trim(raw);
    if (!skipRow) {
      double v = 0;
      if (!cell.empty() && !TryParseReal(cell, v)) return false;
      g.SetCell(row, col, cell);
    }
    if (end == std::string::npos) break;
    if (text[end] == '\t') {
      ++col;
      if (col > g.Cols()) skipRow = true;
    } else {
      ++row;
      // Each further row begins at the column where the paste began, not at column 1.
      col = startCol;
      skipRow = false;
    }
    pos = end + 1;
  }
  return true;
}

std::vector<std::string> ArrayBlockLines(std::string_view nameIn, const ArrayGrid& g, bool rangeNotation,
                                         const ArrayLineFit& fit) {
  std::vector<std::string> lines;
  // An empty list, without even the marker lines, is what tells ArrayBlockEdit to remove the old
  // block.
  if (!g.AnyData()) return lines;
  const std::string name = TrimBlanks(nameIn);
  const std::string S(1, ListSeparator), Q(1, StatementSeparator);
  const int R = g.Rows(), C = g.Cols();
  lines.push_back(ArrayStartLine(name));
  if (rangeNotation) {
    // One equation per column. A grid of 3 rows and 2 columns named X gives X[1..3,1]=[...] and
    // X[1..3,2]=[...], with a comma as list separator. Blank cells are not skipped here;
    // WriteArrayBlock refuses them beforehand.
    for (int c = 1; c <= C; ++c) {
      std::string line = name + "[1.." + std::to_string(R);
      if (C > 1) line += S + std::to_string(c);
      line += "]=[";
      for (int r = 1; r <= R; ++r) {
        if (r > 1) line += S;
        line += g.Cell(r, c);
      }
      line += "]";
      lines.push_back(std::move(line));
    }
  } else {
    // With the default fit a character counts 7 + 2 = 9, so a line of 71 characters (639) still
    // takes another element and one of 72 (648) does not. The product is made in long long so that
    // a long line cannot overflow it.
    const long long perChar = std::max(fit.charWidth, 0) + 2;
    std::string line;
    for (int r = 1; r <= R; ++r) {
      for (int c = 1; c <= C; ++c) {
        // The width is checked before an element is added, so a line may exceed it by its last
        // element but an element is never split.
        if (!line.empty() && static_cast<long long>(line.size()) * perChar > fit.clientWidth) {
          lines.push_back(std::move(line));
          line.clear();
        }
        const std::string cell = TrimBlanks(g.Cell(r, c));
        if (cell.empty()) continue;
        // The separator is written only between elements of the same line, so neither a new line
        // begins with one nor a finished line ends with one.
        if (!line.empty()) line += Q + "  ";
        line += name + "[" + std::to_string(r);
        if (C > 1) line += S + std::to_string(c);
        line += "]=" + cell;
      }
    }
    // The last line has not reached the width check again and must be added here.
    if (!line.empty()) lines.push_back(std::move(line));
  }
  lines.push_back(ArrayEndLine(name));
  return lines;
}

std::optional<TextReplacement> ArrayBlockEdit(std::string_view text, std::string_view nameIn,
                                              const std::vector<std::string>& lines) {
  const std::string name = TrimBlanks(nameIn);
  const auto spans = LineSpans(text);
  const int first = FindLine(text, spans, ArrayStartLine(name));
  const int last = FindLine(text, spans, ArrayEndLine(name));
  TextReplacement edit;
  bool removesBlock = false;
  if (first >= 0) {
    edit.start = static_cast<int>(spans[static_cast<size_t>(first)].start);
    if (last >= first) {
      const LineSpan& end = spans[static_cast<size_t>(last)];
      // Taking the line break along keeps an empty line from being left where the block stood; a
      // block on the text's last line may have none.
      const size_t stop = end.end < text.size() ? end.end + 1 : end.end;  // with its line break
      edit.length = static_cast<int>(stop - spans[static_cast<size_t>(first)].start);
      removesBlock = true;
    }
  } else {
    edit.start = static_cast<int>(text.size());
  }
  if (lines.empty() && !removesBlock) return std::nullopt;
  for (const std::string& l : lines) edit.text += l + "\n";
  const bool atEnd = static_cast<size_t>(edit.start + edit.length) >= text.size();
  // Without this break the start marker would be joined to the text's last line, and the
  // whole-line search would not find the block next time.
  if (first < 0 && !text.empty() && text.back() != '\n') edit.text.insert(0, "\n");
  // A block that ended the text without a line break is replaced the same way.
  if (removesBlock && atEnd && !text.empty() && text.back() != '\n' && !edit.text.empty()) edit.text.pop_back();
  return edit;
}

bool WriteArrayBlock(std::string_view nameIn, const ArrayGrid& g, bool rangeNotation, const ArrayLineFit& fit,
                     EditorHost& editor) {
  const std::string name = TrimBlanks(nameIn);
  ArrayEditorState().lastName = name.substr(0, 30);
  ClearError();
  if (name.empty() || name[0] == '-') {
    SetError(kMsgEnterArrayName);
    return false;
  }
  // The check reports through ErrorState, which is why the error was cleared above. Its own error
  // is then replaced, so that every bad name gives the same message.
  CheckVariableName(name);
  // A blank inside the name would be dropped from the equations, which then
  // name another array than the block's marker lines.
  if (ErrorState != 0 || name.find_first_of("[ \t") != std::string::npos) {
    ClearError();
    SetError(kMsgEnterValidArrayName);
    return false;
  }
  if (rangeNotation) {
    // Range notation writes every cell, so a gap would leave an empty place in the list. The
    // search goes down each column in turn, so the gap named is the topmost one of the leftmost
    // column that has any. Element notation skips blank cells and needs no such check.
    for (int c = 1; c <= g.Cols(); ++c)
      for (int r = 1; r <= g.Rows(); ++r) {
        if (!TrimBlanks(g.Cell(r, c)).empty()) continue;
        SetPlaceholder(1, std::to_string(r));
        SetPlaceholder(2, g.Cols() > 1 ? " column " + std::to_string(c) : std::string());
        SetError(kMsgMissingRow);
        return false;
      }
  }
  const auto edit = ArrayBlockEdit(editor.Text(), name, ArrayBlockLines(name, g, rangeNotation, fit));
  // No edit means there was neither data nor an old block; that still counts as success.
  if (edit) editor.ReplaceRanges({*edit});
  return true;
}

ArrayEditorMemory& ArrayEditorState() {
  static ArrayEditorMemory memory;
  return memory;
}

bool CompileForArrayEditor() {
  // An error left from an earlier command would otherwise be taken for a failure of this
  // compilation.
  ClearError();
  EnsureCompiled(true);
  SetCurrentBlock(nullptr);
  return ErrorState <= 0;
}

// The flag is global; clearing it is what makes the next command read the equations again,
// including a block just written.
void ArrayEditorClosed() { EquationsCompiled = false; }

}  // namespace zor
