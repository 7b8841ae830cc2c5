/*
 * Writes the chosen tables of one kind as LaTeX longtables, splitting a wide table into groups of
 * columns that follow one another. WriteLatexTables picks the tables, WriteLatexTableSection
 * writes heading and description and cuts the groups, and WriteColumnGroup prints names, units and
 * rows. Cell text comes from LatexTableCellText as plain text or as a finished formula with an
 * uncertainty; escaping, styles and colours are added around it afterwards. Columns, rows and
 * variable numbers count from 1, and a missing value travels as kNotSet until it becomes a blank
 * cell.
 */
#include "reports/latex/latex_tables.h"

#include <algorithm>
#include <cmath>

#include "core/binio.h"
#include "core/handles.h"
#include "core/numformat.h"
#include "core/options.h"
#include "core/textutil.h"
#include "core/values.h"

namespace zor {

namespace {

// An Integral table is tied to its block by name, ignoring case, and the first match wins. Without
// a match it belongs to Main, so the result is not null.
const BlockRec* IntegralBlock(const TableRec& t) {
  for (const auto& b : Blocks().blocks)
    if (b && EqualNoCase(b->Name, t.Name)) return b.get();
  return &MainBlock();
}

// The variable a column stands for (Parametric: Main; Integral: the table's
// block); nullptr for the other kinds or a number out of range.
const VariableRec* ColumnVariable(const TableRec& t, const TDataLink& c) {
  const BlockRec* b = nullptr;
  if (t.Kind == kTableParametric) b = &MainBlock();
  if (t.Kind == kTableIntegral) b = IntegralBlock(t);
  if (b == nullptr || c.VarNo < 1 || c.VarNo > static_cast<int>(b->Variable.size())) return nullptr;
  return &b->Variable[static_cast<size_t>(c.VarNo - 1)];
}

// Rows outside the stored data read as kNotSet, so a column shorter than the table gives blank
// cells instead of a read past its end.
double DataAt(const std::vector<double>& v, int row) {
  return row >= 0 && static_cast<size_t>(row) < v.size() ? v[static_cast<size_t>(row)] : kNotSet;
}

// Works like the conversion of variable names in the Solution section but with its own order of
// steps, and the caller supplies the "$" signs around the result.
std::string ColumnNameToLatex(const TDataLink& c, const LatexContext& cx) {
  std::string name = std::string(c.Name());
  // This comes first because the later steps add commands with backslashes of their own, which
  // must not be replaced.
  ReplaceAll(name, "\\", "\\backslash ");
  std::replace(name.begin(), name.end(), '`', '\'');
  CollapseLatexCarets(name);
  ProtectLatexSpecials(name, true);
  // A final "&" would end the heading's cell: it is a character of the name.
  if (!name.empty() && name.back() == '&') name.back() = kLatexAmpersand;
  ProtectLatexSpecials(name, false);
  LatexPrimes(name, cx);
  for (const auto& [suffix, command] : {std::pair{"_dot", "\\dot "}, std::pair{"_ddot", "\\ddot "},
                                        std::pair{"_bar", "\\bar "}, std::pair{"_hat", "\\hat "},
                                        std::pair{"_tilde", "\\tilde "}})
    name = DecorationToLatex(name, suffix, command, cx, true);
  // One subscript step: the math one. A second, text-mode step over its
  // result would open math inside math.
  SubscriptsToLatex(name, cx, true);
  SuperscriptsToLatex(name, cx, true, '|');
  GreekToLatex(name, cx, true);
  WrapLatexVariables(name, cx);
  while (!name.empty() && name.back() == ' ') name.pop_back();
  // The placeholders for the separator and infinity are resolved last, so the steps before handle
  // each as a single character.
  ReplaceAll(name, std::string(1, kLatexSubscriptSep), std::string(1, cx.listSeparator));
  ReplaceAll(name, std::string(1, kLatexInfinity), "\\infty");
  return name;
}

// Parametric columns take their units from the variable, other kinds from the second part of the
// column title; the result goes into math set in \rm.
std::string ColumnUnitsToLatex(const TableRec& t, const TDataLink& c) {
  std::string text;
  // An Integral table made before its variables had units has titles
  // without them: the variable's units stand in.
  const bool unitsOfVariable = t.Kind == kTableParametric ||
                               (t.Kind == kTableIntegral && c.Title.find('\r') == std::string::npos);
  if (unitsOfVariable) {
    const VariableRec* v = ColumnVariable(t, c);
    // Units held for the column go before the variable's own. If neither gives any text, the
    // result is empty and no brackets are printed.
    const std::string* held = HeldColumnUnits(c);
    std::string u = held != nullptr ? std::string(*held) : v != nullptr ? std::string(v->Units) : std::string();
    TrimLatexLine(u);
    u = TrimLeftBlanks(u);
    EscapeLatexMathText(u);
    text = u.empty() ? std::string() : "{\\color{blue} \\left[" + u + "\\right] }";
  } else {
    if (c.Title.find('\r') == std::string::npos) {
      text = " ";
    } else {
      text = std::string(c.UnitsPart());
      // The title's own brackets are removed because \left[ and \right] are added below: "[kJ/kg]"
      // gives one pair around kJ/kg, not two.
      if (text.size() >= 2 && text.front() == '[' && text.back() == ']') text = text.substr(1, text.size() - 2);
      EscapeLatexMathText(text);
      text = "{\\color{blue} \\left[" + text + "\\right] }";
    }
    // In an Arrays table, units that were set automatically replace those of the title and are
    // told apart by their purple colour.
    if (t.Kind == kTableArrays) {
      const BlockRec& m = MainBlock();
      if (c.VarNoCopy >= 1 && c.VarNoCopy <= static_cast<int>(m.Variable.size())) {
        const VariableRec& v = m.Variable[static_cast<size_t>(c.VarNoCopy - 1)];
        if (v.AutoSetUnits && !v.Units.empty()) {
          std::string u = CutUtf8(v.Units, 52);
          EscapeLatexMathText(u);
          text = "{\\color{purple} \\left[" + u + "\\right] }";
        }
      }
    }
  }
  // The units were escaped as they were read ($ and % included).
  text = ReplaceAllNoCase("ohm", "\\Omega", text);
  if (text != " ") ReplaceAll(text, "-", " \\mbox{-} ");
  return text;
}

void WriteColumnGroup(LatexOut& out, const TableRec& t, int first, int last, const LatexSectionOptions& o,
                      const LatexContext& cx) {
  // The table has one column more than the group, for the row number. Columns 9 to 11 give n = 3,
  // the layout "c|ccc" and a rule drawn by \cline{1-4}.
  const int n = last - first + 1;
  out.WriteLine("\\setlength\\LTleft{0pt}");
  out.WriteLine("\\setlength\\LTright{0pt}");
  out.WriteLine("\\begin{longtable}{c|" + std::string(static_cast<size_t>(n), 'c') + "}");
  const bool parametric = t.Kind == kTableParametric;
  out.Write(parametric ? "Run & " : "Row & ");
  for (int col = first; col <= last; ++col) {
    out.Write("$" + ColumnNameToLatex(*t.Col(col), cx) + "$");
    if (col < last) out.Write(" & ");
    else out.WriteLine(" \\\\");
  }
  out.Write(" & ");
  for (int col = first; col <= last; ++col) {
    out.Write("$\\rm " + ColumnUnitsToLatex(t, *t.Col(col)) + "$");
    if (col < last) out.Write(" & ");
    else out.WriteLine(" \\\\");
  }
  out.WriteLine("\\cline{1-" + std::to_string(n + 1) + "}");
  const FormatInfoRec& fi = FormatInfo();
  const bool sumRow = parametric && fi.ShowSum;
  // The sum is handled as one more row: with NR = 10 the loop runs to 11, and row 11 is labelled
  // Sum and read from the data at index 11.
  const int rows = t.NR + (sumRow ? 1 : 0);
  for (int i = 1; i <= rows; ++i) {
    const bool isSum = sumRow && i == rows;
    // Array rows are labelled with their array index: when MinArrayNumber is 0, the first row
    // shows 0. Other kinds show the plain row number.
    if (isSum) out.Write("Sum &");
    else out.Write(std::to_string(t.Kind == kTableArrays ? i + t.MinArrayNumber - 1 : i) + " & ");
    for (int col = first; col <= last; ++col) {
      const TDataLink& c = *t.Col(col);
      bool entered = false;
      std::string cell = LatexTableCellText(t, c, i, &entered);
      if (c.isStrVar) {
        cell = LatexEscapeText(cell);  // a string prints as it stands
      } else {
        // Only "%" and "_" are escaped in a number, since the cell may already be a formula such
        // as "${5\pm 1}$" whose "$", braces and backslash must stay.
        ReplaceAll(cell, "%", "\\%");
        ReplaceAll(cell, "_", "\\_");
      }
      NumberToLatex(cell, cx, true);
      if (parametric && !isSum) {
        // Style and colour come in pairs: element 0 for values marked in TableConst, element 1 for
        // the others. The sum row takes neither.
        const size_t k = entered ? 0 : 1;
        const int style = fi.PrintHiliteTable[k];
        if (style == 1) cell = "\\bf " + cell + " \\rm";
        if (style == 2) cell = "\\it " + cell + " \\rm";
        if (o.color) cell = "{\\color{" + std::string(TextColorName(fi.HiliteTableColorNo[k])) + "} " + cell + "}";
      }
      if (o.color) {
        int back = 0;
        // A colour set for the row goes before the column's background; 0 means no box. The box is
        // put on last, so it encloses the text colour and style.
        if (static_cast<size_t>(i) < t.RowInfo.size() && t.RowInfo[static_cast<size_t>(i)].ColorNo > 0)
          back = t.RowInfo[static_cast<size_t>(i)].ColorNo;
        else
          back = c.BackColorIndex;
        if (back > 0) cell = "\\colorbox{" + std::string(CellColorName(back)) + "}{" + cell + "}";
      }
      out.Write(cell);
      if (col < last) out.Write(" & ");
      else if (i < rows) out.WriteLine(" \\\\");
    }
  }
  out.WriteLine();
  out.WriteLine("\\end{longtable}");
}

}  // namespace

// Gives the text of one cell before escaping; entered may be null when the caller does not need
// it. A missing value returns a blank early, with entered left false.
std::string LatexTableCellText(const TableRec& t, const TDataLink& c, int row, bool* entered) {
  if (entered != nullptr) *entered = false;
  DecForm f = c.LForm;
  const VariableRec* v = ColumnVariable(t, c);
  // The variable's own display format replaces the column's where a variable is found, so the
  // table shows it as elsewhere.
  if ((t.Kind == kTableParametric || t.Kind == kTableIntegral) && v != nullptr) f = v->DisplayF;
  const double x = DataAt(c.Data, row);
  if (x == kNotSet) return " ";
  std::string text = std::string(c.isStrVar ? StringByIndex(static_cast<int>(std::lround(x))) : FormatNumber(x, f));
  if (t.Kind == kTableParametric && entered != nullptr && row >= 1 && static_cast<size_t>(row) < c.TableConst.size())
    *entered = c.TableConst[static_cast<size_t>(row)] == 1;
  if (t.Kind == kTableParametric && !c.UncertData.empty() && t.ShowMTRUncertainty && text != " " &&
      c.UncertaintyPos >= 0) {
    // The sum row, one past NR, has its uncertainty in a field of its own. A value of 12.3 with
    // uncertainty 0.5 becomes "${12.3\pm 0.5}$"; without an uncertainty the plain number stays.
    const double u = row == t.NR + 1 ? c.SumUncertainty : DataAt(c.UncertData, row);
    if (u != kNotSet) text = "${" + text + "\\pm " + std::string(FormatNumber(u, f)) + "}$";
  }
  return text;
}

void WriteLatexTableSection(LatexOut& out, const TableRec& t, int columnsPerGroup, const LatexSectionOptions& o,
                            const LatexContext& cx) {
  std::string heading = TableKindName(t.Kind) + ":";
  if (!t.Name.empty()) heading += LatexHeadingText(" " + t.Name, cx);
  out.WriteLine("\\subsection*{" + heading + "}");
  if (!t.Description.empty()) {
    out.WriteLine(LatexDescriptionText(t.Description, false));
    out.WriteLine("\\newline");
  }
  const int nc = t.ColumnCount();
  // With 19 columns and 8 per group the tables hold columns 1 to 8, 9 to 16 and 17 to 19. The
  // lower limit of 1 also keeps the loop moving when the setting is 0.
  const int per = std::clamp(columnsPerGroup, 1, 20);
  for (int first = 1; first <= nc; first += per) WriteColumnGroup(out, t, first, std::min(nc, first + per - 1), o, cx);
}

void WriteLatexTables(LatexOut& out, int kind, int columnsPerGroup, const LatexSectionOptions& o,
                      const LatexContext& cx) {
  for (const auto& t : TableList(kind)) {
    if (!t) continue;
    // The current choice is copied for each table, printed or not, before it is acted on; empty
    // places in the list are passed over.
    t->HoldPrintSelected = t->PrintSelected;
    if (t->PrintSelected) WriteLatexTableSection(out, *t, columnsPerGroup, o, cx);
  }
}

}  // namespace zor
