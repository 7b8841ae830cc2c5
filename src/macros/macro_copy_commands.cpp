// COPY: a range of a table, a span of the Equations text or the Solution to
// the clipboard as text; a plot or the Diagram as a picture.
#include "macros/macro_copy_commands.h"

#include <algorithm>
#include <vector>

#include "core/host.h"
#include "core/numtext.h"
#include "core/options.h"
#include "core/paths.h"
#include "core/textutil.h"
#include "macros/macro_arguments.h"
#include "macros/macro_print_commands.h"
#include "macros/macro_table_commands.h"
#include "plots/model/plot_list.h"
#include "plots/output/plot_output.h"
#include "tables/table_commands.h"
#include "tables/table_model.h"
#include "windows/solution/solution_window.h"

namespace zor {

namespace {

// A table name argument: a string variable's text, quotes, a folder and a
// file extension removed.
std::string TableNameArgument(std::string& rest) {
  std::string name;
  NextToken(rest, name);
  if (!name.empty() && name.find('$') == name.size() - 1) {
    std::string value;
    if (MainStringVariable(name, value)) name = value;
  }
  StripQuotes(name);
  if (const size_t slash = name.find_last_of("/\\"); slash != std::string::npos) name = name.substr(slash + 1);
  const std::string upper = UpperCase(name);
  size_t cut = std::string::npos;
  for (const char* ext : {".CSV", ".LKT", ".DAT", ".TXT"}) cut = std::min(cut, upper.find(ext));
  if (cut != std::string::npos) name.resize(cut);
  return name;
}

// R and C tokens give the first and then the last row and column; "R2:R5"
// reads as two tokens.
void CopyTableRange(int kind, std::string rest, bool headers) {
  const TableRec* t = CurrentTable(kind);
  if (t == nullptr) return;
  int rows[2] = {1, t->NR}, cols[2] = {1, t->ColumnCount()};
  int nRows = 0, nCols = 0;
  while (!Trim(rest).empty()) {
    std::string token;
    NextToken(rest, token);
    if (!token.empty() && token.back() == '$') {
      std::string value;
      if (MainStringVariable(token, value)) token = value;
    }
    if (const size_t colon = token.find(':'); colon != std::string::npos) {
      rest = token.substr(colon + 1) + " " + rest;
      token.resize(colon);
    }
    token = Trim(token);
    if (token.size() < 2) continue;
    if (token[0] == 'R' && nRows < 2) rows[nRows++] = MacroIntegerArgument(token.substr(1));
    else if (token[0] == 'C' && nCols < 2) cols[nCols++] = MacroIntegerArgument(token.substr(1));
  }
  TableGridRect sel;
  sel.Left = std::max(cols[0], 1);
  sel.Top = std::max(rows[0], 1);
  sel.Right = std::min(cols[1], t->ColumnCount());
  sel.Bottom = std::min(rows[1], t->NR);
  if (sel.Empty()) return;
  Clipboard().SetText(TableCopyText(kind, sel, headers, false));
}

// The start of each line of the text (0-based) and its length without the
// line end.
struct TextLines {
  std::vector<size_t> start, length;
  explicit TextLines(const std::string& text) {
    size_t at = 0;
    while (at <= text.size()) {
      const size_t end = text.find('\n', at);
      const size_t stop = end == std::string::npos ? text.size() : end;
      start.push_back(at);
      length.push_back(stop > at && text[stop - 1] == '\r' ? stop - at - 1 : stop - at);
      if (end == std::string::npos) break;
      at = end + 1;
    }
  }
};

// "L2C5": line 2, column 5 (from 1); a plain number a character position
// from 1. Answers the 0-based position.
long EquationTextPosition(const std::string& text, const TextLines& lines) {
  if (text.empty()) return 0;
  if (text[0] != 'L') return MacroIntegerArgument(text) - 1L;
  const size_t c = text.find('C');
  const int line = MacroIntegerArgument(text.substr(1, c == std::string::npos ? std::string::npos : c - 1));
  const int column = c == std::string::npos ? 1 : MacroIntegerArgument(text.substr(c + 1));
  if (line < 1 || static_cast<size_t>(line) > lines.start.size()) return -1;
  const size_t n = static_cast<size_t>(line - 1);
  return static_cast<long>(lines.start[n]) + std::min<long>(column, static_cast<long>(lines.length[n])) - 1;
}

void CopyEquations(std::string rest) {
  std::string range, token;
  bool colon = false;
  NextToken(rest, range);
  while (!Trim(rest).empty()) {
    NextToken(rest, token);
    range += token;
    if (!colon && !token.empty() && token[0] == 'C') {
      range += ':';
      colon = true;
    }
  }
  const std::string text = Editor().Text();
  const TextLines lines(text);
  const long size = static_cast<long>(text.size());
  long start = 0, length = size;
  if (!range.empty()) {
    const size_t split = range.find(':');
    start = std::clamp(EquationTextPosition(range.substr(0, split), lines), 0L, size);
    length = size - start;
    if (split != std::string::npos && split + 1 < range.size()) {
      const long to = EquationTextPosition(range.substr(split + 1), lines);
      const long l = to - start + 1;
      if (l >= 0 && l <= size - start) length = l;
    }
  }
  Clipboard().SetText(text.substr(static_cast<size_t>(start), static_cast<size_t>(length)));
}

// COPY PLOT: the tab of that number (1 to the number of plots) or caption
// (any case) as a PNG picture; neither found, nothing is copied.
void CopyPlot(std::string rest) {
  std::string token;
  NextToken(rest, token);
  token = ResolveMacroString(token);
  PlotList& plots = Plots();
  int number = GroupedStrToInt(token).value_or(0);
  if (number < 1 || number > plots.Count()) {
    number = 0;
    for (int i = 1; i <= plots.Count() && number == 0; ++i)
      if (UpperCase(PlotTabCaption(plots, i)) == UpperCase(token)) number = i;
  }
  if (number == 0) return;
  PictureRequest rq;
  rq.Format = PictureFormat::Png;
  rq.Resolution = FormatInfo().PlotCopyRes;
  rq.Color = FormatInfo().CopyPlotInColor;
  rq.Caption = PlotTabCaption(plots, number);
  std::vector<uint8_t> png;
  std::string reason;
  if (!PlotPictures().PictureBytes(*PlotTabForPicture(number), rq, png, reason)) {
    SetMacroError("The plot was not copied: " + reason + ".");
    return;
  }
  Clipboard().SetPicture(png);
}

// COPY DIAG: the main Diagram window as a PNG picture.
void CopyDiagram() {
  std::vector<uint8_t> png;
  std::string reason;
  if (!MacroPrinting().DiagramPicture(png, reason)) {
    SetMacroError("The Diagram was not copied: " + reason + ".");
    return;
  }
  Clipboard().SetPicture(png);
}

}  // namespace

void MacroCopyCommand(std::string& upper, MacroCommandContext& ctx) {
  if (upper.rfind("COPY ", 0) != 0) return;
  ctx.handled = true;
  LogMacroStatement(upper, ctx);
  std::string rest = upper.substr(5), word;
  NextToken(rest, word);
  bool headers = false;
  if (word == "/H") {
    headers = true;
    NextToken(rest, word);
  }
  auto selectNamed = [](int kind, const std::string& name) {
    if (const int id = FindTableTab(kind, name); id >= 1) {
      SelectTable(kind, id);
      return true;
    }
    return false;
  };
  if (word == "PARAMETRICTABLE" || word == "LOOKUPTABLE") {
    const int kind = word == "PARAMETRICTABLE" ? kTableParametric : kTableLookup;
    if (TableCount(kind) == 0) return;
    std::string name = TableNameArgument(rest);
    if (kind == kTableLookup) name = ResolveMacroString(name);
    selectNamed(kind, name);
    CopyTableRange(kind, rest, headers);
  } else if (word == "ARRAYSTABLE" || word == "INTEGRALTABLE") {
    const int kind = word == "ARRAYSTABLE" ? kTableArrays : kTableIntegral;
    // Both tables are made by a solve: without a solution of the equations
    // as they stand neither is copied.
    if (RefusedTableWithoutSolution("COPY", kind, "copy")) return;
    if (TableCount(kind) == 0) return;
    std::string held = rest, token;
    NextToken(rest, token);
    if (!selectNamed(kind, ResolveMacroString(token))) {
      // No table of that name: the token is a range and the first table is
      // copied.
      rest = held;
      SelectTable(kind, 1);
    }
    CopyTableRange(kind, rest, headers);
  } else if (word.rfind("EQUATION", 0) == 0) {
    CopyEquations(rest);
  } else if (word.rfind("SOLUTION", 0) == 0) {
    if (RefusedWithoutCurrentSolution("COPY", "there is no solution to copy")) return;
    CopySolution(true);
  } else if (word.rfind("PLOT", 0) == 0) {
    CopyPlot(rest);
  } else if (word.rfind("DIAG", 0) == 0) {
    CopyDiagram();
  }
}

void RegisterMacroCopyCommands() { RegisterMacroCommand(41, MacroCopyCommand); }

}  // namespace zor
