// Whole tables moved between memory and text:
//  - the table section of the export (text) form of a document;
//  - delimited text cells (the value lines of text lookup files).
// Stored Parametric tables (.PAR files) are shell/par_file.h.
//
// How to use it
// -------------
//   std::string s = WriteTableSection(ParametricTable(), kTableParametric);
//   TextCursor c(s);
//   auto t = ReadTableSection(c, kTableParametric);   // nullptr + ErrorState on error
//
//   DelimitedReadSettings set;   set.separator = kSepAny;
//   ReadDelimitedCells(text, set, table, "file.txt");  // fills the sized table
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "tables/table_model.h"

namespace zor {

// A position in a text being read line by line.
struct TextCursor {
  explicit TextCursor(std::string_view t) : text(t) {}
  // The cursor only views its text: a temporary string would dangle.
  explicit TextCursor(std::string&&) = delete;
  explicit TextCursor(const char* t) : text(t) {}
  std::string_view text;
  size_t pos = 0;
  bool AtEnd() const { return pos >= text.size(); }
  // The next line without its CR LF / LF; false at the end.
  bool ReadLine(std::string& line);
  void SkipLines(int n);
};

// ---- Export form ---------------------------------------------------------

// The scientific notation of the export form: sign or blank, one digit, '.',
// w - 9 digits, 'E', exponent sign and four exponent digits.
std::string ExportNumber(double v, int width = 20);
// The section of one table ("0 0\r\n" for a null table). Parametric tables
// list their columns' VarNo; Lookup tables title, style and digits per column.
std::string WriteTableSection(const TableRec* t, int kind);
// Reads a section written by WriteTableSection; nullptr for "0 0" (ok stays
// true) or on an error (ErrorState 153).
std::unique_ptr<TableRec> ReadTableSection(TextCursor& c, int kind, bool* ok = nullptr);
// Reads the cells of an already sized table (rows x columns lines of "flag value").
bool ReadExportCells(TextCursor& c, TableRec& t);

// ---- Delimited text cells ------------------------------------------------

// Separator codes.
inline constexpr uint8_t kSepAny = 1;     // 1 or 2: any separator
inline constexpr uint8_t kSepTab = 9;
inline constexpr uint8_t kSepBlank = 32;
inline constexpr uint8_t kSepComma = 44;
inline constexpr uint8_t kSepSemicolon = 59;

struct DelimitedReadSettings {
  int skipLines = 0;
  uint8_t separator = kSepAny;
  bool readHeaders = false;
  bool readUnits = false;
  bool allowStrings = false;
  std::string headerLine, unitsLine;  // out
  bool asked = false;                 // out: the repair question was asked
};

// The answer of the repair question for a non-numeric value in row 1 (the
// Correct Problem with Lookup File dialog).
struct FileRepairAnswer {
  bool ok = false;            // false: cancel (error 749)
  int skipLines = 0;
  uint8_t separator = kSepTab;
  bool readHeaders = false, readUnits = false;
  bool convertToStrings = false;
};
// The Correct Problem with Lookup File dialog, shown by the Lookup table
// window's code: asked for new read settings of a file whose first data row
// holds text where numbers are expected.
class FileRepairDialog {
 public:
  virtual ~FileRepairDialog() = default;
  // Headless default: cancelled (the read fails with message 749).
  virtual FileRepairAnswer Ask(const std::string& /*fileName*/, const DelimitedReadSettings& /*current*/) {
    return {};
  }
};
// The installed dialog; never null (the headless default until replaced).
FileRepairDialog& FileRepair();
// nullptr restores the headless default.
void InstallFileRepairDialog(FileRepairDialog* d);

// Reads delimited lookup text field by field, the one tokenizer of every
// reader of lookup text rows. A line end ends the row: once it is met every
// further field of the row is empty, and SkipRestOfLine moves to the next
// line. Separators: sep as given, or with kSepAny (1 or 2) a blank until the
// row shows a TAB or the list separator, which then is the row's separator.
// A run of blanks is one separator, blanks around a value are padding, and
// an empty field between two TABs or list separators is empty (not set).
// Quotes (single, or double with a doubled double quote inside) enclose text
// that may hold separators; they are removed from the field.
class LookupFieldReader {
 public:
  LookupFieldReader(std::string_view t, size_t from, uint8_t separator)
      : text(t), pos(from), sep(separator), rowSeparator(separator) {}
  // The next field of the current row ("" after the line end).
  std::string Field();
  // Begins the next row.
  void StartRow();
  // Moves past the line end of the current row.
  void SkipRestOfLine();
  bool AtEof() const { return pos >= text.size(); }
  // Whether the field just read (f) is an empty cell: nothing written, or ""
  // (a spreadsheet's empty cell), in a column of numbers or of strings
  // alike; '' is a string with no letters.
  bool EmptyCell(const std::string& f) const { return f.empty() && (!wasQuoted || lastQuote == '"'); }

  std::string_view text;
  size_t pos = 0;
  uint8_t sep = kSepAny;        // the separator found in this row
  bool lineEnded = false;       // the row's line end has been read
  bool wasQuoted = false;       // the last field read was written in quotes
  char lastQuote = 0;           // and its quote mark
  bool quoteOpen = false;       // the last field's quote was never closed

 private:
  bool AnySep() const { return sep == 1 || sep == 2; }
  uint8_t rowSeparator;
  bool rowStart = true;
  char prev = 0;  // the character read last in this row
};

// The text without the empty lines (nothing but blanks, TABs, a CR or the
// separators of fields, "," and ";") that end it: an editor's final line
// ends are no rows, nor are the rows of empty fields that spreadsheets
// export below their data.
std::string_view WithoutTrailingEmptyLines(std::string_view text);

// The fields of one line separated by sep (a blank: runs of blanks; 1 or 2:
// any), as the cells are read: quotes removed; `quoted` tells which were
// written in quotes.
std::vector<std::string> LineFields(std::string_view line, uint8_t sep, std::vector<bool>* quoted = nullptr);
// A line of column headings the program writes above a table's rows: every
// field a text in quotes, where the line after it holds a field that is not
// (a number), so it cannot be a row of strings.
bool IsHeadingsLine(std::string_view line, std::string_view next, uint8_t sep);

// Reads delimited cells into the sized table t (rows x columns). Non-numeric
// text in a numeric column: row 1 with allowStrings -> string column; later
// rows ask message 748 (Yes: string column; No: error 58); row 1 otherwise the
// repair dialog (cancel: 749; new settings: read again, growing the table).
// False when the error state is set.
bool ReadDelimitedCells(std::string_view text, DelimitedReadSettings& set, TableRec& t,
                        std::string_view fileName);

}  // namespace zor
