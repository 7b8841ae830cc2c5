// The printed form of a table (see the header).
#include "tables/table_print.h"

#include <algorithm>
#include <cmath>

#include "core/drawing.h"
#include "core/model.h"
#include "core/options.h"
#include "tables/format_column.h"
#include "tables/table_view.h"

namespace zor {

namespace {

constexpr uint32_t kBlack = 0x000000, kUnitsBlue = 0x0000FF, kUnitsPurple = 0x800080;

// Limits the text handed to the printer to 60 bytes.
std::string Cut60(std::string s) {
  if (s.size() > 60) s.resize(60);
  return s;
}

// A text's printed width; with formatted names the characters after a "_"
// or "^" count 0.8 of their width and the marks themselves nothing.
int Measure(const TablePrintTarget& out, int style, const std::string& s) {
  // Without formatted names the marks are ordinary characters and the text is measured in one
  // piece.
  if (!FormatInfo().ShowSubscripts) return out.TextWidth(style, s);
  int w = 0;
  bool small = false;
  for (size_t i = 0; i < s.size();) {
    size_t n = 1;
    const unsigned char ch = static_cast<unsigned char>(s[i]);
    // The lead byte of a UTF-8 sequence gives its length, so a character of several bytes is
    // measured whole and not byte by byte.
    if (ch >= 0xC0) n = ch >= 0xF0 ? 4 : ch >= 0xE0 ? 3 : 2;
    const std::string one = s.substr(i, n);
    i += n;
    if (one == "_" || one == "^") {
      // Nothing resets this: everything after the first mark is small. If each character is 10
      // wide, "T_sat" measures 10 + 3 * 8 = 34.
      small = true;
      continue;
    }
    const int cw = out.TextWidth(style, one);
    w += small ? static_cast<int>(std::lround(cw * 0.8)) : cw;
  }
  return w;
}

struct PrintCell {
  std::string text;
  bool input = false;
};

// Builds what is printed in one cell, and serves both the width measurement in Setup and the
// output in Band, so the two agree. Rows are used as direct indexes into Data, columns count from
// 1. A row past the end of Data, which can happen for the Sum row, prints as empty.
PrintCell CellText(int kind, const TableRec& t, int row, int col) {
  PrintCell p;
  const TDataLink& c = t.Columns[static_cast<size_t>(col - 1)];
  const double v = static_cast<size_t>(row) < c.Data.size() ? c.Data[static_cast<size_t>(row)] : kNotSet;
  if (IsNotSet(v)) return p;
  const CellView cell = ViewCell(kind, t, row, col);
  p.text = cell.Text;
  // Texts that stand for a missing value on screen are left blank on paper.
  if (p.text == "not defined" || (c.isStrVar && p.text == "??")) p.text.clear();
  // The Sum row, NR + 1, is never an input.
  p.input = kind == kTableParametric && row <= t.NR && cell.Input;
  if (c.UncertaintyPos < 0 && !cell.AltText.empty()) p.text += "  {" + cell.AltText + "}";
  return p;
}

struct UnitsText {
  std::string text;
  uint32_t rgb = kUnitsBlue;
};

// Gives the units line of a column heading with its color. Parametric columns take their units
// from the header information and may show alternate units even without main units; the other
// kinds add alternate units only after a main text.
UnitsText ColumnUnitsText(int kind, const TableRec& t, int col) {
  UnitsText u;
  const ColumnHeader h = HeaderInfo(kind, t, col);
  const TDataLink& c = t.Columns[static_cast<size_t>(col - 1)];
  if (kind == kTableParametric) {
    if (!h.Units.empty()) u.text = "[" + h.Units + "]";
    if (c.ShowAltUnits && !h.AltUnits.empty()) u.text += "  {[" + h.AltUnits + "]}";
    return u;
  }
  // An Integral column's units are its variable's, as the window heads it.
  if (kind == kTableIntegral) u.text = h.Units.empty() ? std::string() : "[" + h.Units + "]";
  else u.text = c.UnitsPart();
  if (!u.text.empty() && c.ShowAltUnits) u.text += "  {[" + c.AltUnits + "]}";
  // An Arrays column without units of its own falls back on automatically found ones, set apart by
  // the purple color.
  if (u.text.empty() && kind == kTableArrays && h.AutoUnits && !h.Units.empty()) {
    u.text = "[" + h.Units + "]";
    u.rgb = kUnitsPurple;
  }
  return u;
}

// Prints a table too wide for the page as bands of columns, one below the other. Setup must run
// first, since it fixes the ranges and column widths; Band then prints one band and tells where
// the next begins. Band sets first_ and last_, which Heading and X read to place the columns. The
// target and the table are held by reference and must outlive the printer.
class BandPrinter {
 public:
  BandPrinter(TablePrintTarget& out, int kind, const TableRec& t, int id) : out_(out), kind_(kind), t_(t), id_(id) {}

  void Setup(int firstCol, int lastCol, int firstRow, int lastRow) {
    a_ = firstCol;
    b_ = lastCol;
    r1_ = firstRow;
    r2_ = lastRow;
    gap_ = 4 * out_.CharWidth();
    const int nr = t_.NR;
    const int d = nr < 10 ? 1 : nr < 100 ? 2 : nr < 1000 ? 3 : 4;
    // The label column has room for "Run " and the digits of the highest row number, plus a gap on
    // either side. A table of 12 rows reserves two digits.
    label_ = out_.TextWidth(kPrintStylePlain, "Run ") + d * out_.TextWidth(kPrintStylePlain, "9") + 2 * gap_;
    // One entry more than there are columns, so that column numbers index it directly.
    width_.assign(static_cast<size_t>(t_.NC()) + 1, 0);
    for (int c = 1; c <= t_.NC(); ++c) {
      const TDataLink& col = t_.Columns[static_cast<size_t>(c - 1)];
      int w = 0;
      const std::string& title = col.Title;
      const size_t cr = title.find('\r');
      // A carriage return splits the title into name and units, which are printed on separate
      // lines, so the wider part counts.
      if (cr == std::string::npos) {
        w = Measure(out_, kPrintStyleBold, title);
      } else {
        w = std::max(Measure(out_, kPrintStyleBold, title.substr(0, cr)),
                     Measure(out_, kPrintStyleBold, title.substr(cr + 1)));
      }
      if (kind_ == kTableParametric || kind_ == kTableIntegral) {
        const ColumnHeader h = HeaderInfo(kind_, t_, c);
        if (!h.Units.empty()) w = std::max(w, Measure(out_, kPrintStyleBold, "[" + h.Units + "]"));
      }
      // Measured in bold even for cells that may print plain, since the style is chosen later.
      // Only the rows to be printed count, so a selection can give narrower columns than the whole
      // table.
      for (int r = r1_; r <= r2_; ++r) w = std::max(w, Measure(out_, kPrintStyleBold, CellText(kind_, t_, r, c).text));
      if (kind_ == kTableParametric && FormatInfo().ShowSum)
        w = std::max(w, Measure(out_, kPrintStyleBold, CellText(kind_, t_, t_.NR + 1, c).text));
      width_[static_cast<size_t>(c)] = w;
    }
    avail_ = out_.PageWidth() - out_.LeftMargin() - out_.RightMargin() - label_;
  }

  // Prints the band starting at column first; answers the next band's first column.
  int Band(int first) {
    // The large answer lies past the last column and so ends the caller's loop.
    if (!t_.ValidColumn(first)) return 32766;
    // The band has its first column before any width is checked. A column wider than the page
    // therefore still prints, and the caller's loop moves on.
    last_ = first;
    while (last_ + 1 <= b_ && BandWidth(first, last_ + 1) <= avail_) ++last_;
    first_ = first;
    // A band starts on a new page unless its heading and two rows fit on
    // this one: a heading never ends a page with no row under it.
    const bool description = kind_ != kTableArrays && !t_.Description.empty() && t_.PrintDescription;
    const int need = 5 + (description ? 4 : 0) + 2;
    // A drop in the line number means that a new page has begun. Stopping there keeps the loop
    // from running on when a page is shorter than the lines needed, which are 7, or 11 with a
    // description.
    for (const int start = out_.LineNo(); out_.LinesLeftOnPage() < need && out_.LineNo() >= start;) out_.Advance(1);
    Heading(false);
    const bool sumShown = kind_ == kTableParametric && FormatInfo().ShowSum;
    for (int i = r1_; i <= r2_ && !out_.Aborted(); ++i) {
      const bool sum = i > t_.NR;
      if (sum && !sumShown) break;
      std::string label;
      switch (kind_) {
        case kTableParametric: label = "Run " + std::to_string(i); break;
        // Array rows are labelled with their index: if the lowest index is 0, row 1 is labelled 0.
        case kTableArrays: label = " " + std::to_string(i + t_.MinArrayNumber - 1); break;
        default: label = "Row " + std::to_string(i); break;
      }
      if (sum) label = "Sum";
      const int before = out_.LineNo();
      out_.Advance(1);
      const int lh = out_.LineHeight();
      const int right = out_.LeftMargin() + label_ + BandWidth(first_, last_);
      if (static_cast<size_t>(i) < t_.RowInfo.size() && t_.RowInfo[static_cast<size_t>(i)].Border) {
        const int y = out_.LineNo() * lh + 9 * lh / 10;
        out_.HLine(out_.LeftMargin(), right, y, std::max(out_.PenWidth() / 2, 1));
        const int color = t_.RowInfo[static_cast<size_t>(i)].ColorNo;
        // The tint reaches one line height up from the border line and is laid down before the
        // row's text. Color numbers outside 0 to 7 mean no tint.
        if (color >= 0 && color <= 7) out_.Fill(out_.LeftMargin(), y - lh, right, y, TableBackColor(color));
      }
      // The line number fell during the advance, so this row is the first on a new page and the
      // column headings are repeated above it.
      if (out_.LineNo() < before && out_.PageShown()) Heading(true);
      out_.Text(sum ? kPrintStyleBold : kPrintStylePlain, out_.LeftMargin(), label_, TablePrintTarget::Align::Left,
                kBlack, false, label);
      for (int j = first_; j <= last_; ++j) {
        const PrintCell cell = CellText(kind_, t_, i, j);
        if (cell.text.empty()) continue;
        int style = kPrintStylePlain;
        uint32_t rgb = kBlack;
        if (kind_ == kTableParametric) {
          // Index 0 holds the style and color for input cells, index 1 those for all others. The
          // Sum row ignores both and prints bold in black.
          const size_t w = cell.input ? 0 : 1;
          style = sum ? kPrintStyleBold : std::clamp(FormatInfo().PrintHiliteTable[w] + 1, 1, 3);
          if (!sum && FormatInfo().PrintColor) rgb = ColorRGBByIndex(FormatInfo().HiliteTableColorNo[w]);
        }
        const int x = X(j);
        // The box begins 99 to the left of the column and is 109 wider, so it ends 10 past the
        // column's right edge. Right-aligned text thus has spare room on the left.
        out_.Text(style, x - 99, width_[static_cast<size_t>(j)] + 109, TablePrintTarget::Align::Right, rgb, false,
                  Cut60(cell.text + " "));
      }
      const int vx = out_.LeftMargin() + label_ - gap_;
      // One line tall; the pieces of successive rows join into an unbroken rule beside the labels.
      out_.VLine(vx, out_.LineNo() * lh, (out_.LineNo() + 1) * lh, out_.PenWidth());
    }
    return last_ + 1;
  }

  int LastCol() const { return b_; }

 private:
  // Each column counts with one gap after it, and b below a gives 0. With widths 50 and 60 and a
  // gap of 20 the sum is 150, and X puts the second column 70 after the first.
  int BandWidth(int a, int b) const {
    int w = 0;
    for (int c = std::max(a, 1); c <= b && c <= t_.NC(); ++c) w += width_[static_cast<size_t>(c)] + gap_;
    return w;
  }
  int X(int col) const { return out_.LeftMargin() + label_ + BandWidth(first_, col - 1); }

  // Prints title, column names, units and the rule below them. A continuation on a new page leaves
  // out the leading blank line and the description.
  void Heading(bool continuation) {
    const int lm = out_.LeftMargin();
    if (!continuation) out_.Advance(1);
    std::string title;
    switch (kind_) {
      case kTableParametric: title = id_ >= 1 ? "Parametric Table: " + t_.Name : "Parametric Table"; break;
      case kTableLookup: title = id_ >= 1 ? "Lookup Table: " + t_.Name : "Lookup Table"; break;
      case kTableArrays: title = "Arrays Table: " + t_.Name; break;
      default: title = "Integral Table: " + t_.Name; break;
    }
    out_.Text(kPrintStyleBold, lm, out_.TextWidth(kPrintStyleBold, title), TablePrintTarget::Align::Left, kBlack, true,
              title);
    out_.Advance(1);
    if (!continuation && kind_ != kTableArrays && !t_.Description.empty() && t_.PrintDescription) {
      const int limit = out_.PageWidth() - 3 * lm;
      if (out_.TextWidth(kPrintStylePlain, t_.Description) < limit) {
        out_.Text(kPrintStylePlain, lm, limit, TablePrintTarget::Align::Left, kBlack, false, t_.Description);
      } else {
        for (const std::string& line : SplitPrintedDescription(t_.Description, limit, out_)) {
          out_.Text(kPrintStylePlain, lm, limit, TablePrintTarget::Align::Left, kBlack, false, line);
          // The advance after the last line and the one below leave an empty line after a split
          // description.
          out_.Advance(1);
        }
      }
      out_.Advance(1);
    }
    for (int j = first_; j <= last_; ++j) {
      const ColumnHeader h = HeaderInfo(kind_, t_, j);
      if (FormatInfo().ShowSubscripts)
        out_.Typeset(X(j), width_[static_cast<size_t>(j)], kBlack, h.Name, false);
      else
        out_.Text(kPrintStyleBold, X(j), width_[static_cast<size_t>(j)], TablePrintTarget::Align::Center, kBlack,
                  false, Cut60(h.Name));
    }
    out_.Advance(1);
    bool anyUnits = false;
    for (int j = first_; j <= last_; ++j) {
      const UnitsText u = ColumnUnitsText(kind_, t_, j);
      if (u.text.empty()) continue;
      anyUnits = true;
      // Only plain bracketed units are typeset; a text with alternate units in braces is printed
      // as it stands.
      if (FormatInfo().ShowSubscripts && u.text.front() == '[' && u.text.find('{') == std::string::npos)
        out_.Typeset(X(j), width_[static_cast<size_t>(j)], u.rgb, u.text, true);
      else
        out_.Text(kPrintStylePlain, X(j), width_[static_cast<size_t>(j)], TablePrintTarget::Align::Center, u.rgb,
                  false, Cut60(u.text));
    }
    // The units line takes up space only if some column in this band has units.
    if (anyUnits) out_.Advance(1);
    const int lh = out_.LineHeight();
    const int y = out_.LineNo() * lh + lh / 2;
    out_.HLine(lm, lm + label_ + BandWidth(first_, last_), y, out_.PenWidth());
    // Starts at the horizontal rule and runs to the bottom of the line, where the first row's
    // piece takes over.
    out_.VLine(lm + label_ - gap_, y, (out_.LineNo() + 1) * lh, out_.PenWidth());
    // Band has already advanced for the row that caused the continuation, so the heading must step
    // past its own rule. After a first heading, Band's loop makes that step.
    if (continuation) out_.Advance(1);
  }

  TablePrintTarget& out_;
  int kind_;
  const TableRec& t_;
  int id_;
  int a_ = 1, b_ = 0, r1_ = 1, r2_ = 0;
  int gap_ = 0, label_ = 0, avail_ = 0;
  // Column range of the band being printed, set anew by each call of Band.
  int first_ = 1, last_ = 1;
  std::vector<int> width_;
};

}  // namespace

// Cuts a description into at most three lines: two cut by width and the remainder without its
// leading blanks. The third line is not measured. An empty text gives one empty line.
std::vector<std::string> SplitPrintedDescription(const std::string& text, int limit, const TablePrintTarget& out) {
  std::vector<std::string> lines;
  std::string rest = text;
  auto take = [&] {
    // No line is cut before its 50th character. The cut falls at the first break character where
    // the text so far is wider than the limit, and that character stays at the end of the line.
    for (size_t i = 49; i < rest.size(); ++i) {
      const char ch = rest[i];
      if ((ch == ' ' || ch == '+' || ch == '-' || ch == '^') &&
          out.TextWidth(kPrintStylePlain, rest.substr(0, i + 1)) > limit) {
        std::string line = rest.substr(0, i + 1);
        rest.erase(0, i + 1);
        return line;
      }
    }
    std::string line = rest;
    rest.clear();
    return line;
  };
  lines.push_back(take());
  if (!rest.empty()) lines.push_back(take());
  const size_t a = rest.find_first_not_of(' ');
  if (a != std::string::npos) lines.push_back(rest.substr(a));
  return lines;
}

// Answers the number of bands printed, or 0 if there is no table, no column or nothing selected.
// An id below 1 means the current table.
int PrintTableBands(TablePrintTarget& out, int kind, int id, const TableGridRect* selection) {
  const TableRec* t = id >= 1 ? TableByID(kind, id) : CurrentTable(kind);
  if (t == nullptr || t->NC() == 0) return 0;
  int a = 1, b = t->NC(), r1 = 1;
  // The Sum row counts as row NR + 1, so a selection can include it or leave it out.
  int r2 = t->NR + (kind == kTableParametric && FormatInfo().ShowSum ? 1 : 0);
  if (selection != nullptr) {
    if (selection->Empty()) return 0;
    a = std::max(selection->Left, 1);
    b = std::min(selection->Right, t->NC());
    r1 = std::max(selection->Top, 1);
    r2 = std::min(selection->Bottom, r2);
    if (b < a) return 0;
  }
  // The table's own ID is passed, not the argument, so that the current table is also headed by
  // its name.
  BandPrinter p(out, kind, *t, t->ID);
  p.Setup(a, b, r1, r2);
  int bands = 0;
  int first = a;
  do {
    // If four columns fit at a time, columns 1 to 10 start bands at 1, 5 and 9; the answer 11 then
    // ends the loop with three bands.
    first = p.Band(first);
    ++bands;
    out.Advance(1);
  } while (first <= b && !out.Aborted());
  return bands;
}

}  // namespace zor
