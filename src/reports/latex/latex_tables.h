// The table sections of the LaTeX report: each chosen table of a kind
// becomes a subsection with its description and one longtable per group of
// columns (the Run or Row column repeated in each), its cells in the table's
// display formats, entered-value styles, uncertainties and colours.
//
// How to use it:
//   LatexSectionOptions o;  o.color = true;
//   std::string tex;
//   WriteLatexTables(tex, kTableParametric, 8, o, context);   // chosen tables only
#pragma once
#include <string>

#include "reports/latex/latex_sections.h"
#include "tables/table_model.h"

namespace zor {

// Every chosen table of the kind (HoldPrintSelected takes PrintSelected of
// every table of the kind), columnsPerGroup columns to a longtable.
void WriteLatexTables(LatexOut& out, int kind, int columnsPerGroup, const LatexSectionOptions& o,
                      const LatexContext& cx);
// One table: heading, description, the column groups. A table without
// columns writes its heading and description only.
void WriteLatexTableSection(LatexOut& out, const TableRec& t, int columnsPerGroup,
                            const LatexSectionOptions& o, const LatexContext& cx);
// The text of one cell (row 1..NR, NR + 1 the sum row) before the LaTeX
// number step; entered tells whether it was typed in (Parametric only).
std::string LatexTableCellText(const TableRec& t, const TDataLink& c, int row, bool* entered = nullptr);

}  // namespace zor
