// The printed form of a table: a title, the description, a two-line column
// heading and one line per row with its label and right-aligned cell
// texts, in vertical bands of columns when the table is wider than the
// page. The layout is drawn on a TablePrintTarget, which the printing code
// implements over its line printer (tables/ui/) and tests record.
//
// How to use it
// -------------
//   class MyTarget : public TablePrintTarget { ... };
//   PrintTableBands(target, kTableLookup, /*id*/ 2, nullptr);     // whole table 2
//   TableGridRect sel{2, 1, 9, 4};
//   PrintTableBands(target, kTableLookup, 0, &sel);                // Print Selection
//
// Printing reads the table by its ID and measures the columns into its own
// list: the windows' current table and the columns' grid widths stay as
// they were.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "tables/table_commands.h"

namespace zor {

// Print styles.
inline constexpr int kPrintStylePlain = 1, kPrintStyleBold = 2, kPrintStyleItalic = 3;

// Where a table is printed: device pixels, the current print line, and
// drawing on that line. Text is drawn with its top at LineNo() * LineHeight().
class TablePrintTarget {
 public:
  enum class Align { Left, Center, Right };
  virtual ~TablePrintTarget() = default;
  virtual int CharWidth() const = 0;
  virtual int LineHeight() const = 0;
  virtual int LeftMargin() const = 0;
  virtual int RightMargin() const = 0;
  virtual int PageWidth() const = 0;
  virtual int PenWidth() const { return 1; }
  virtual int TextWidth(int style, const std::string& text) const = 0;
  virtual int LineNo() const = 0;
  // Moves on n lines (a new page may start: LineNo() goes down).
  virtual void Advance(int n) = 0;
  // Lines left before the page breaks (a target without pages: many).
  virtual int LinesLeftOnPage() const { return 1 << 20; }
  // Whether the current page is printed (inside the page range).
  virtual bool PageShown() const { return true; }
  // The user asked to stop: checked between bands.
  virtual bool Aborted() const { return false; }
  // Text on the current line in the box x .. x + width.
  virtual void Text(int style, int x, int width, Align align, uint32_t rgb, bool underline,
                    const std::string& text) = 0;
  // A column name (or bracketed units) typeset with subscripts, centred in
  // the box; used while formatted names are on. Default: plain text.
  virtual void Typeset(int x, int width, uint32_t rgb, const std::string& text, bool units) {
    Text(units ? 1 : 2, x, width, Align::Center, rgb, false, text);
  }
  virtual void HLine(int x1, int x2, int y, int width) = 0;
  virtual void VLine(int x, int y1, int y2, int width) = 0;
  virtual void Fill(int x1, int y1, int x2, int y2, uint32_t rgb) = 0;
};

// Prints table id of kind (0: the current table), or with a selection the
// selected cells of it (columns cut to the table's last column). Answers
// the number of bands printed.
int PrintTableBands(TablePrintTarget& out, int kind, int id, const TableGridRect* selection);

// The lines of a description too wide for one printed line: at most three,
// the first two ending at a blank, "+", "-" or "^" at position 50 or later
// where the text up to it is wider than limit.
std::vector<std::string> SplitPrintedDescription(const std::string& text, int limit, const TablePrintTarget& out);

}  // namespace zor
