/*
 * Runs the EXCEL. macro statements on one in-memory workbook of text cells and answers WORD. and
 * MATLAB. statements with a macro error. MacroExcelCommand marks the statement as handled, picks
 * the sub-command, resolves its argument and changes the workbook that Book() holds. That pointer
 * is null until NEW or OPEN succeeds and again after QUIT, so ActiveSheet, SelectionText,
 * PasteText and SaveWorkbook may run only behind the null check. The cell map holds no empty
 * strings: a missing entry is an empty cell, a rule that CELL, PasteText and ReadCsv all keep.
 * Failures go out through SetMacroError.
 */
#include "macros/office_commands.h"

#include <dlfcn.h>
#include <unistd.h>

#include <charconv>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <type_traits>

#include "core/binio.h"
#include "core/charsets.h"
#include "core/csv_field.h"
#include "core/errors.h"
#include "core/host.h"
#include "core/message_ids.h"
#include "core/paths.h"
#include "core/textutil.h"
#include "core/write_access.h"
#include "macros/macro_arguments.h"

#ifdef ZOR_HAVE_XLSXWRITER
#include <xlsxwriter.h>
#endif

namespace zor {

namespace {

// The workbook of the EXCEL. commands: one for the program, as the one
// spreadsheet application a macro drives would be.
std::unique_ptr<OfficeWorkbook>& Book() {
  // Handed out by reference, so callers can replace or reset the workbook itself and not just use
  // it.
  static std::unique_ptr<OfficeWorkbook> book;
  return book;
}

bool HasHead(std::string_view s, std::string_view head) {
  return s.size() >= head.size() && s.compare(0, head.size(), head) == 0;
}

// The sub-command word at the start of rest (upper case): whole, followed by
// "(", a blank or the end.
bool IsSubCommand(const std::string& rest, std::string_view word) {
  // The length test comes first, so the character after the word is read only when there is one.
  // ".COPY(A1:B2)" matches ".COPY", while ".COPYX" does not.
  return HasHead(rest, word) && (rest.size() == word.size() || rest[word.size()] == '(' || rest[word.size()] == ' ');
}

// The text after the first "(", trimmed, one closing ")" removed; nullopt
// without "(".
std::optional<std::string> Parenthesised(const std::string& rest) {
  // The closing bracket is optional and only one is removed: "(A1" and "(A1)" both give "A1", and
  // "(f(x))" gives "f(x)".
  const size_t open = rest.find('(');
  if (open == std::string::npos) return std::nullopt;
  std::string a = Trim(rest.substr(open + 1));
  if (!a.empty() && a.back() == ')') a.pop_back();
  return Trim(a);
}

// A string variable's text for a name ending in "$" or holding "$[".
std::string ResolveStringVariable(const std::string& text) {
  std::string t = TrimRight(text);
  std::string value;
  if ((!t.empty() && t.back() == '$') || t.find("$[") != std::string::npos) {
    // At most the first 255 bytes of the value are used. When the lookup returns false, the
    // trimmed text itself is the result.
    if (MainStringVariable(t, value)) return value.substr(0, 255);
  }
  return t;
}

// The argument of the Excel commands other than CELL.
std::string ExcelArgument(const std::string& raw) {
  // The lookup comes before the quotes are stripped: 'n$' written in quotes ends in a quote mark,
  // not in "$", and so stays plain text.
  std::string a = ResolveStringVariable(raw);
  StripQuotes(a);
  return a;
}


// The whole text must be a number: "3.5" passes, "3.5 m" does not, and with a decimal comma "3,5"
// is read as 3.5. Use v only when the result is true.
bool ParseNumber(std::string text, double& v) {
  text = Trim(text);
  if (IsDecimalComma()) {
    for (char& c : text)
      if (c == ',') c = '.';
  }
  if (text.empty()) return false;
  // std::from_chars refuses a leading plus sign, so it is stepped over.
  const char* b = text.data() + (text[0] == '+' ? 1 : 0);
  const auto r = std::from_chars(b, text.data() + text.size(), v);
  return r.ec == std::errc() && r.ptr == text.data() + text.size();
}

// Needs a workbook. The index is in range because NEW and OPEN both start with one sheet and SHEET
// sets active to a sheet that exists.
OfficeSheet& ActiveSheet() {
  OfficeWorkbook& b = *Book();
  return b.sheets[b.active];
}

// "A1:C3" into the selection; false when it is not a range.
bool ParseRange(const std::string& text, int& r0, int& c0, int& r1, int& c1) {
  const size_t colon = text.find(':');
  if (colon == std::string::npos) return false;
  if (!ParseCellReference(Trim(text.substr(0, colon)), r0, c0) || !ParseCellReference(Trim(text.substr(colon + 1)), r1, c1))
    return false;
  // Rows and columns are put in order separately, so "C1:A3" selects the same cells as "A1:C3".
  // Loops over the selection rely on first <= last.
  if (r1 < r0) std::swap(r0, r1);
  if (c1 < c0) std::swap(c0, c1);
  return true;
}

// Missing cells add nothing but their tab, so each row has the same number of fields. Each row
// ends with CR LF, the last one too, which PasteText takes off again.
std::string SelectionText() {
  const OfficeWorkbook& b = *Book();
  const OfficeSheet& s = b.sheets[b.active];
  std::string text;
  for (int r = b.selRow; r <= b.selLastRow; ++r) {
    for (int c = b.selCol; c <= b.selLastCol; ++c) {
      if (c > b.selCol) text += '\t';
      const auto it = s.cells.find({r, c});
      if (it != s.cells.end()) text += it->second;
    }
    text += "\r\n";
  }
  return text;
}

void PasteText(const std::string& textIn) {
  OfficeWorkbook& b = *Book();
  OfficeSheet& s = b.sheets[b.active];
  std::string text = textIn;
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
  int r = b.selRow;
  size_t from = 0;
  // The selection shrinks to its first cell and then grows to the pasted block, as wide as its
  // widest line.
  b.selLastRow = b.selRow;
  b.selLastCol = b.selCol;
  // The <= gives one pass even when nothing but line ends was pasted; that pass has a single empty
  // field and clears the selected cell.
  while (from <= text.size()) {
    size_t end = text.find_first_of("\r\n", from);
    if (end == std::string::npos) end = text.size();
    const std::string line = text.substr(from, end - from);
    int c = b.selCol;
    size_t f = 0;
    for (;;) {
      const size_t tab = line.find('\t', f);
      const std::string cell = line.substr(f, tab == std::string::npos ? std::string::npos : tab - f);
      // An empty field clears the cell it lands on, so a pasted block overwrites old values with
      // blanks too.
      if (cell.empty()) s.cells.erase({r, c});
      else s.cells[{r, c}] = cell;
      b.selLastCol = std::max(b.selLastCol, c);
      if (tab == std::string::npos) break;
      f = tab + 1;
      ++c;
    }
    b.selLastRow = r++;
    // Steps over the LF of a CR LF pair, which would otherwise count as an extra empty line.
    if (end + 1 < text.size() && text[end] == '\r' && text[end + 1] == '\n') ++end;
    from = end + 1;
  }
}

std::string CsvText(const OfficeSheet& s) {
  int rows = 0, cols = 0;
  // The map is ordered by row and then column, so its last entry gives the last row but not the
  // widest column; hence the walk over all cells. The output always starts at A1: a lone value in
  // B2 gives two rows of two fields.
  for (const auto& [at, v] : s.cells) {
    rows = std::max(rows, at.first + 1);
    cols = std::max(cols, at.second + 1);
  }
  std::string text;
  for (int r = 0; r < rows; ++r) {
    for (int c = 0; c < cols; ++c) {
      if (c > 0) text += ',';
      const auto it = s.cells.find({r, c});
      if (it != s.cells.end()) text += CsvField(it->second);
    }
    text += "\r\n";
  }
  return text;
}

// Reads the text one character at a time. Inside quotes, commas and line ends belong to the cell;
// outside, a comma moves to the next column and a line end to the next row. Empty fields move the
// position but store nothing.
OfficeSheet ReadCsv(const std::string& text) {
  OfficeSheet s{"Sheet1", {}};
  int r = 0, c = 0;
  std::string cell;
  bool quoted = false, any = false;
  auto put = [&] {
    if (!cell.empty()) s.cells[{r, c}] = cell;
    cell.clear();
    any = false;
  };
  for (size_t i = 0; i < text.size(); ++i) {
    const char ch = text[i];
    if (quoted) {
      // A doubled quote inside a quoted field stands for one quote mark, so this test must come
      // before the one that ends the field.
      if (ch == '"' && i + 1 < text.size() && text[i + 1] == '"') {
        cell += '"';
        ++i;
      } else if (ch == '"') {
        quoted = false;
      } else {
        cell += ch;
      }
    } else if (ch == '"') {
      quoted = true;
      any = true;
    } else if (ch == ',') {
      put();
      ++c;
    } else if (ch == '\r' || ch == '\n') {
      if (ch == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
      put();
      ++r;
      c = 0;
    } else {
      cell += ch;
      any = true;
    }
  }
  // Text without a final line end still has its last field waiting here.
  if (any || !cell.empty()) put();
  return s;
}

#ifdef ZOR_HAVE_XLSXWRITER
// The spreadsheet writer's entries. The library is opened on the first .xlsx
// save rather than linked, as loading it (and the cryptography library it
// needs) at start would cost most of the console program's start-up.
struct XlsxWriter {
  // The types come from the library's header through decltype, so calls through these pointers are
  // checked by the compiler although the library is not linked.
  decltype(&workbook_new) newBook = nullptr;
  decltype(&workbook_add_worksheet) addSheet = nullptr;
  decltype(&worksheet_write_number) writeNumber = nullptr;
  decltype(&worksheet_write_string) writeString = nullptr;
  decltype(&workbook_close) closeBook = nullptr;
  std::string failure;  // why the entries are missing; empty once all are found
};

// Opened once for the program and kept open; safe to call from any thread.
const XlsxWriter& OpenXlsxWriter() {
  // The static is set up once, so a failed load is kept as well and is not tried again while the
  // program runs.
  static const XlsxWriter writer = [] {
    XlsxWriter w;
    // RTLD_NOW resolves the library's symbols here, so a missing one shows as a load failure and
    // not in the middle of a save; RTLD_LOCAL keeps its names out of later symbol lookups.
    void* lib = ::dlopen(ZOR_XLSXWRITER_SONAME, RTLD_NOW | RTLD_LOCAL);
    if (lib == nullptr) {
      const char* why = ::dlerror();
      w.failure = std::string("the spreadsheet library could not be loaded (") + (why != nullptr ? why : "unknown error") + ")";
      return w;
    }
    auto find = [&](auto& entry, const char* name) {
      entry = reinterpret_cast<std::remove_reference_t<decltype(entry)>>(::dlsym(lib, name));
      // Only the first missing name is kept, and one is enough to make WriteXlsx refuse.
      if (entry == nullptr && w.failure.empty()) w.failure = std::string("the spreadsheet library has no entry ") + name;
    };
    find(w.newBook, "workbook_new");
    find(w.addSheet, "workbook_add_worksheet");
    find(w.writeNumber, "worksheet_write_number");
    find(w.writeString, "worksheet_write_string");
    find(w.closeBook, "workbook_close");
    return w;
  }();
  return writer;
}

// Fills in reason only when the library entries are missing; after other failures it stays empty
// and the caller reports the path alone.
bool WriteXlsx(const OfficeWorkbook& book, const std::string& path, std::string& reason) {
  const XlsxWriter& x = OpenXlsxWriter();
  if (!x.failure.empty()) {
    reason = x.failure;
    return false;
  }
  lxw_workbook* wb = x.newBook(path.c_str());
  if (wb == nullptr) return false;
  for (const OfficeSheet& s : book.sheets) {
    lxw_worksheet* ws = x.addSheet(wb, s.name.c_str());
    if (ws == nullptr) ws = x.addSheet(wb, nullptr);  // a name the format refuses
    if (ws == nullptr) continue;
    for (const auto& [at, v] : s.cells) {
      double d = 0;
      // Cells are kept as text, so the type is decided here: "3.5" is written as a number, "Pump"
      // as a string.
      if (ParseNumber(v, d)) x.writeNumber(ws, static_cast<lxw_row_t>(at.first), static_cast<lxw_col_t>(at.second), d, nullptr);
      else x.writeString(ws, static_cast<lxw_row_t>(at.first), static_cast<lxw_col_t>(at.second), v.c_str(), nullptr);
    }
  }
  // The file is written by this closing call, which also frees the workbook, so its result decides
  // whether the save worked.
  return x.closeBook(wb) == LXW_NO_ERROR;
}
#endif

// Writes the workbook into a private folder made beside the target (only
// this process can put a name there, so the spreadsheet library's file is
// never opened through a planted link) and renames it over the target once
// complete.
bool SaveWorkbook(const std::string& name) {
  const std::optional<std::string> target = MacroWriteTarget(name);
  if (!target) return false;
  const std::string& path = *target;
  std::string error;
  if (UpperCase(FileExtension(path)) == ".XLSX") {
#ifdef ZOR_HAVE_XLSXWRITER
    // mkdtemp needs the six X at the very end and overwrites them in place, which is why the name
    // is a string that can be changed. "out.xlsx" gives ".out.xlsx.partXXXXXX".
    std::string folder = JoinPath(FolderPart(path), "." + FileNamePart(path) + ".partXXXXXX");
    std::string reason;
    const bool made = ::mkdtemp(folder.data()) != nullptr;
    if (!made) reason = std::string("no temporary folder could be made beside it: ") + std::strerror(errno);
    const std::string temp = JoinPath(folder, "book.xlsx");
    bool ok = made && WriteXlsx(*Book(), temp, reason);
    // The finished book reaches the target through the rules of every write
    // (a read-only target stays as it is).
    std::string bytes;
    if (ok && !ReadWholeFile(temp, bytes)) {
      reason = "the book written could not be read back";
      ok = false;
    }
    AtomicWriteOptions exactly;
    exactly.FollowLink = false;
    if (ok && !WriteFileAtomic(path, bytes, &reason, exactly)) ok = false;
    // Runs after success and failure alike. The file goes first, as rmdir removes only an empty
    // folder.
    if (made) {
      ::unlink(temp.c_str());
      ::rmdir(folder.c_str());
    }
    if (!ok) {
      SetMacroError("EXCEL.FILESAVEAS could not write " + path + (reason.empty() ? "" : ": " + reason));
      return false;
    }
    return true;
#else
    SetMacroError("EXCEL.FILESAVEAS cannot write .xlsx files in this build: save as .csv.");
    return false;
#endif
  }
  // Each extension other than .xlsx ends here and gets the active sheet alone, as comma-separated
  // text.
  AtomicWriteOptions replace;
  replace.FollowLink = false;
  if (!WriteFileAtomic(path, CsvText(ActiveSheet()), &error, replace)) {
    SetMacroError("EXCEL.FILESAVEAS could not write " + path + ": " + error);
    return false;
  }
  return true;
}

void NotAvailable(const std::string& statement, const char* family, MacroCommandContext& ctx) {
  if (!HasHead(UpperCase(statement), std::string(family) + ".")) return;
  ctx.handled = true;
  SetMacroError(std::string(family) + " automation is not available on this system.");
}

}  // namespace

// The pointer does not own the workbook and dangles once NEW, OPEN, QUIT or ReleaseExcelWorkbook
// replaces or drops it.
const OfficeWorkbook* ExcelWorkbook() { return Book().get(); }
void ReleaseExcelWorkbook() { Book().reset(); }

bool ExcelWritesXlsx() {
#ifdef ZOR_HAVE_XLSXWRITER
  return true;
#else
  return false;
#endif
}

// Column letters count in base 26 with A as 1: "AB2" gives 1 * 26 + 2 = 28, so column 27 and row 1
// from 0. A fourth letter is left for the digit loop, which refuses it. row and col are written
// only on success.
bool ParseCellReference(const std::string& text, int& row, int& col) {
  const std::string t = UpperCase(Trim(text));
  size_t i = 0;
  long c = 0;
  while (i < t.size() && t[i] >= 'A' && t[i] <= 'Z' && i < 3) c = c * 26 + (t[i++] - 'A' + 1);
  if (i == 0 || i == t.size()) return false;
  long r = 0;
  for (size_t j = i; j < t.size(); ++j) {
    if (t[j] < '0' || t[j] > '9' || j - i >= 7) return false;
    r = r * 10 + (t[j] - '0');
  }
  // The largest sheet: 1048576 rows, 16384 columns (XFD).
  if (r < 1 || r > 1048576 || c > 16384) return false;
  row = static_cast<int>(r - 1);
  col = static_cast<int>(c - 1);
  return true;
}

void MacroWordCommand(std::string& statement, MacroCommandContext& ctx) { NotAvailable(statement, "WORD", ctx); }
void MacroMatlabCommand(std::string& statement, MacroCommandContext& ctx) { NotAvailable(statement, "MATLAB", ctx); }

void MacroExcelCommand(std::string& statement, MacroCommandContext& ctx) {
  const std::string upper = UpperCase(TrimLeft(statement));
  if (!HasHead(upper, "EXCEL.")) return;
  ctx.handled = true;
  // Both texts start at the ".", as "EXCEL" has five letters. The upper-case one finds the
  // sub-command; this one keeps the case of names and values.
  const std::string written = TrimLeft(statement).substr(5);  // from the "."
  const std::string rest = upper.substr(5);
  const std::optional<std::string> arg = Parenthesised(written);
  auto logged = [&] { LogMacroStatement(upper, ctx); };
  std::unique_ptr<OfficeWorkbook>& book = Book();

  if (IsSubCommand(rest, ".NEW") || IsSubCommand(rest, ".FILENEW")) {
    book = std::make_unique<OfficeWorkbook>();
    book->sheets.push_back({"Sheet1", {}});
    logged();
    return;
  }
  if (IsSubCommand(rest, ".FILEOPEN") || IsSubCommand(rest, ".OPEN")) {
    if (!arg) {
      SetMacroError("Illegal EXCEL filename " + TrimLeft(written.substr(written.find_first_of(" (") == std::string::npos ? written.size() : written.find_first_of(" ("))));
      return;
    }
    // Logged before the file is looked up, so an opening that fails later is in the log too.
    logged();
    const std::string name = ExcelArgument(*arg);
    if (ErrorState > 0) return;
    const std::optional<std::string> path = LocateFile(name);
    if (!path) {
      // The placeholder must be set before the message is loaded, since the message text takes the
      // file name from it.
      SetPlaceholder(1, name);
      SetMacroError(LoadMessage(kMsgFileNotFound));
      return;
    }
    if (UpperCase(FileExtension(*path)) != ".CSV") {
      SetMacroError("EXCEL.OPEN can read CSV files only on this system.");
      return;
    }
    std::string bytes;
    if (!ReadWholeFile(*path, bytes)) {
      SetMacroError("EXCEL.OPEN could not read " + *path);
      return;
    }
    // The old workbook is replaced only now, after the file was read, so a failed opening leaves
    // it as it was.
    book = std::make_unique<OfficeWorkbook>();
    book->sheets.push_back(ReadCsv(TextFromFile(bytes)));
    return;
  }
  if (IsSubCommand(rest, ".QUIT")) {
    if (!book) {
      SetMacroError("Unable to Quit EXCEL");
      return;
    }
    book.reset();
    logged();
    return;
  }
  // Checked before the workbook is, so an unknown word is reported as such even when no workbook
  // is open.
  const bool known = IsSubCommand(rest, ".CELL") || IsSubCommand(rest, ".COPY") || IsSubCommand(rest, ".RANGE") ||
                     IsSubCommand(rest, ".SHEET") || IsSubCommand(rest, ".PASTE") ||
                     IsSubCommand(rest, ".FILESAVEAS") || IsSubCommand(rest, ".SHOW") || IsSubCommand(rest, ".HIDE");
  if (!known) {
    SetMacroError("Unrecognized EXCEL command");
    return;
  }
  if (!book) {
    SetMacroError("EXCEL has not been started: use EXCEL.NEW or EXCEL.OPEN first.");
    return;
  }
  if (IsSubCommand(rest, ".CELL")) {
    // Cell and value are split at the list separator; without it nothing happens.
    if (!arg) return;
    // Splits at the first separator only, so the value may hold more of them, as in A3, 'a, b'.
    const size_t sep = arg->find(ListSeparator);
    if (sep == std::string::npos) return;
    int row = 0, col = 0;
    const std::string ref = ResolveMacroString(Trim(arg->substr(0, sep)));
    if (!ParseCellReference(ref, row, col)) {
      SetMacroError("Illegal EXCEL cell " + ref);
      return;
    }
    const std::string value = ResolveMacroString(Trim(arg->substr(sep + 1)));
    if (ErrorState > 0) return;
    if (value.empty()) ActiveSheet().cells.erase({row, col});
    else ActiveSheet().cells[{row, col}] = value;
    logged();
  } else if (IsSubCommand(rest, ".COPY") || IsSubCommand(rest, ".RANGE")) {
    // Without brackets the statement always fails below; the text after the word is then gathered
    // only for the message.
    const std::string text = arg ? ExcelArgument(*arg) : TrimLeft(rest.substr(rest.find_first_of(" (") == std::string::npos ? rest.size() : rest.find_first_of(" (")));
    int r0 = 0, c0 = 0, r1 = 0, c1 = 0;
    if (!arg || ErrorState > 0 || !ParseRange(text, r0, c0, r1, c1)) {
      // Drops an error left by resolving the argument before the range message is set.
      ClearError();
      SetMacroError("Illegal EXCEL range " + text);
      return;
    }
    book->selRow = r0;
    book->selCol = c0;
    book->selLastRow = r1;
    book->selLastCol = c1;
    if (IsSubCommand(rest, ".COPY")) Clipboard().SetText(SelectionText());
    logged();
  } else if (IsSubCommand(rest, ".SHEET")) {
    if (!arg || arg->empty()) {
      SetMacroError("Illegal EXCEL sheet name " + (arg ? *arg : std::string()));
      return;
    }
    const std::string name = ExcelArgument(*arg);
    if (ErrorState > 0) return;
    // Names are compared without regard to case, so "sheet1" activates "Sheet1" and adds no second
    // one.
    size_t i = 0;
    while (i < book->sheets.size() && UpperCase(book->sheets[i].name) != UpperCase(name)) ++i;
    if (i == book->sheets.size()) book->sheets.push_back({name, {}});
    book->active = i;
    // The selection belongs to the workbook and not to a sheet, so it goes back to A1 at each
    // change.
    book->selRow = book->selCol = book->selLastRow = book->selLastCol = 0;
    logged();
  } else if (IsSubCommand(rest, ".PASTE")) {
    const std::string text = Clipboard().GetText();
    if (text.empty()) {
      // A picture (or nothing) on the clipboard: a workbook of text cells takes none.
      MacroLogLine("EXCEL.PASTE: the clipboard holds no text; nothing was pasted.");
      return;
    }
    PasteText(text);
    logged();
  } else if (IsSubCommand(rest, ".FILESAVEAS")) {
    // Skips the 11 characters of ".FILESAVEAS". Brackets are optional here, so the name is cut out
    // by hand and not taken from arg.
    std::string name = TrimLeft(written.substr(11));
    if (!name.empty() && name.front() == '(') name.erase(0, 1);
    name = Trim(name);
    if (!name.empty() && name.back() == ')') name.pop_back();
    name = ExcelArgument(Trim(name));
    if (ErrorState > 0) return;
    if (name.empty()) {
      SetMacroError("Illegal EXCEL filename " + name);
      return;
    }
    if (SaveWorkbook(name)) logged();
  } else {
    // SHOW and HIDE: the workbook has no window to show.
    logged();
  }
}

void RegisterOfficeMacroCommands() {
  RegisterMacroCommand(44, MacroWordCommand);
  RegisterMacroCommand(45, MacroExcelCommand);
  RegisterMacroCommand(46, MacroMatlabCommand);
}

}  // namespace zor
