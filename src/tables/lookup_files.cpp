#include "tables/lookup_files.h"

#include <algorithm>
#include <chrono>
#include <cmath>

#include "core/binio.h"
#include "core/charsets.h"
#include "core/csv_field.h"
#include "core/errors.h"
#include "core/handles.h"
#include "core/host.h"
#include "core/numformat.h"
#include "core/numtext.h"
#include "core/run_context.h"
#include "core/options.h"
#include "core/paths.h"
#include "core/write_access.h"
#include "core/run_context.h"
#include "core/prefs.h"
#include "core/solution_values.h"
#include "core/textutil.h"
#include "tables/lookup_dialogs.h"
#include "tables/table_body.h"
#include "tables/table_text.h"

namespace zor {

uint32_t LookupReloadIntervalMs = 100;

namespace {

std::vector<std::unique_ptr<LookupFileRec>> g_files;
int g_nextRefNo = 1;

// Lookup files larger than this are refused before they are read.
constexpr size_t kMaxLookupFileBytes = size_t{512} << 20;

uint32_t NowTicks() {
  using namespace std::chrono;
  return static_cast<uint32_t>(
      duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

std::string UpperExt(std::string_view name) { return UpperCase(FileExtension(name)).substr(0, 4); }

// Text of a file (UTF-8 inside; code page 1252 converted).
bool ReadText(const std::string& path, std::string& out) {
  if (!ReadWholeFile(path, out, kMaxLookupFileBytes)) return false;
  out = TextFromFile(out);  // a byte-order mark dropped
  return true;
}

void FileNotFound354(std::string_view name) {
  SetPlaceholder(1, name);
  SetError(kMsgLookupNotFound);
}

// Two integers and nothing but blanks: the rows-and-columns header line.
bool ParseHeaderLine(std::string_view line, int64_t& r, int64_t& c) {
  std::string s = TrimBlanksTabs(line);
  size_t sp = s.find_first_of(" \t");
  if (sp == std::string::npos) return false;
  std::string a = s.substr(0, sp), b = TrimBlanksTabs(std::string_view(s).substr(sp));
  if (b.find_first_of(" \t") != std::string::npos) return false;
  auto isInt = [](const std::string& t, int64_t& v) {
    if (t.empty()) return false;
    size_t i = (t[0] == '-' || t[0] == '+') ? 1 : 0;
    if (i >= t.size() || t.size() > 12) return false;
    for (size_t k = i; k < t.size(); ++k)
      if (t[k] < '0' || t[k] > '9') return false;
    v = std::stoll(t);
    return true;
  };
  return isInt(a, r) && isInt(b, c);
}

DecForm LetterToFormLoaded(char letter, std::string_view rest, bool& isStr) {
  DecForm f{DecStyle::Auto, 3};
  isStr = false;
  switch (static_cast<char>(std::toupper(static_cast<unsigned char>(letter)))) {
    case 'F': f.Style = DecStyle::FixedDecimal; break;
    case 'E': f.Style = DecStyle::FloatDecimal; break;
    case 'S': f.Style = DecStyle::StrVar; isStr = true; break;
    default: f.Style = DecStyle::Auto; break;
  }
  f.Digits = static_cast<int16_t>(FormatDigitsOr(rest, f.Digits));
  return f;
}

char StyleLetter(uint8_t style) {
  switch (style) {
    case DecStyle::FloatDecimal: return 'E';
    case DecStyle::FixedDecimal: return 'F';
    case DecStyle::NoShow: return 'N';
    case DecStyle::StrVar: return 'S';
    case DecStyle::EngDecimal: return 'G';
    case DecStyle::TimeForm: return 'T';
    default: return 'A';
  }
}

// Format line into a table column (the window rules).
void ApplyFormatLineToColumn(std::string_view line, TDataLink& c) {
  std::string s(line);
  size_t a = s.find_first_not_of(' ');
  if (a == std::string::npos) return;
  s = s.substr(a);
  char L = static_cast<char>(std::toupper(static_cast<unsigned char>(s[0])));
  DecForm f{DecStyle::Auto, 3};
  c.isStrVar = false;
  switch (L) {
    case 'F': f.Style = DecStyle::FixedDecimal; break;
    case 'E': f.Style = DecStyle::FloatDecimal; break;
    case 'G': f.Style = DecStyle::EngDecimal; break;
    case 'T': f.Style = DecStyle::TimeForm; break;
    case 'S': f.Style = DecStyle::StrVar; c.isStrVar = true; break;
    default: f.Style = DecStyle::Auto; break;
  }
  f.Digits = static_cast<int16_t>(FormatDigitsOr(std::string_view(s).substr(1), L == 'T' ? 1 : (L == 'S' ? 0 : 3)));
  c.LForm = f;
  size_t sp = s.find(' ');
  std::string rest = sp == std::string::npos ? std::string() : s.substr(sp + 1);
  c.Title = ColumnTitleFromHeading(rest);
  c.Equation.clear();
}

// Format line into a loaded-file column. False for an empty line (ends the read).
bool ApplyFormatLineToLoaded(std::string_view line, ColumnDataRec& c) {
  std::string s(line);
  size_t a = s.find_first_not_of(' ');
  s = a == std::string::npos ? std::string() : s.substr(a);
  while (!s.empty() && (s.back() == ' ' || static_cast<unsigned char>(s.back()) < 14)) s.pop_back();
  if (s.empty()) return false;
  bool isStr = false;
  c.theDisplay = LetterToFormLoaded(s[0], s.size() > 1 ? std::string_view(s).substr(1) : std::string_view(), isStr);
  c.isStrVar = isStr;
  const ColumnHeading h = SplitColumnHeading(s.size() > 3 ? std::string_view(s).substr(3) : std::string_view());
  c.theColumnName = h.name;
  c.theColumnUnits = h.units;
  if (c.theColumnName.size() > 30) c.theColumnName.resize(30);
  if (c.theColumnUnits.size() > 30) c.theColumnUnits.resize(30);
  return true;
}

void MakeLoadedColumns(LookupFileRec& rec, int rows, int cols) {
  rec.NRows = rows;
  rec.NColumns = cols;
  rec.Columns.assign(static_cast<size_t>(cols), ColumnDataRec{});
  for (int i = 0; i < cols; ++i) {
    ColumnDataRec& c = rec.Columns[i];
    c.ColumnNo = i + 1;
    c.theColumnName = "Column" + std::to_string(i + 1);
    c.theDisplay = DecForm{DecStyle::Auto, 3};
    c.theData.assign(static_cast<size_t>(rows), kNotSet);
  }
}

void ClearLoaded(LookupFileRec& rec) {
  rec.Columns.clear();
  rec.NRows = rec.NColumns = 0;
}

// Reads one row of the lookup-file text form (loaded-file rules) from the
// reader's current line, and moves to the next line. A field written in quotes
// is a string, which turns its column to strings; an empty field, and every
// field after the line's end, is not set.
bool ReadTextRow(LookupFieldReader& fr, LookupFileRec& rec, int row, std::string_view fileName) {
  fr.StartRow();
  for (int ci = 0; ci < rec.NColumns; ++ci) {
    const std::string tok = fr.Field();
    if (fr.quoteOpen) {
      SetError(kMsgMissingQuoteMark);
      return false;
    }
    ColumnDataRec& c = rec.Columns[ci];
    // A number in double quotes (as spreadsheets write every field of a
    // .csv) stays a number and "" is an empty cell, as the Open Lookup Table
    // reader takes them; single quotes mark a string.
    bool quotedNumber = false;
    double quotedValue = 0;
    if (fr.wasQuoted && fr.lastQuote == '"' && !c.isStrVar && !tok.empty())
      quotedValue = ParseRealOrInf(tok, quotedNumber);
    if (quotedNumber) {
      c.theData[row - 1] = quotedValue;
    } else if (fr.EmptyCell(tok)) {
      c.theData[row - 1] = kNotSet;  // "" is an empty cell, of strings too
    } else if (fr.wasQuoted) {
      // The column turns to strings here: the numbers above stay as their
      // text, never as indexes into the strings.
      if (!c.isStrVar) InternNumberCells(std::span<double>(c.theData).first(static_cast<size_t>(row - 1)));
      c.theDisplay.Style = DecStyle::StrVar;
      c.isStrVar = true;
      int idx = InternString(tok);
      c.theData[row - 1] = idx > 0 ? idx : kNotSet;
    } else if (!tok.empty()) {
      bool ok = false;
      double v = ParseRealOrInf(tok, ok);
      if (!ok && c.isStrVar) {
        // Text without quotes in a column of strings is a string.
        const int k = InternString(tok);
        c.theData[row - 1] = k > 0 ? k : kNotSet;
        continue;
      }
      if (!ok) {
        SetPlaceholder(1, "in row " + std::to_string(row));
        SetPlaceholder(2, fileName);
        SetError(kMsgReadIOError);
        return false;
      }
      if (c.isStrVar) {
        // A number in a column of strings is kept as it is written.
        const int k = InternString(tok);
        c.theData[row - 1] = k > 0 ? k : kNotSet;
        continue;
      }
      c.theData[row - 1] = v;
    } else {
      c.theData[row - 1] = kNotSet;
    }
  }
  fr.SkipRestOfLine();
  return true;
}

int CountSeparatorsFollowedByText(std::string_view line, char sep, bool outsideQuotes, bool collapseBlanks) {
  int n = 0;
  bool q = false;
  for (size_t i = 0; i < line.size(); ++i) {
    char ch = line[i];
    if (ch == '\n') break;
    if (outsideQuotes && ch == '\'') q = !q;
    if (q || ch != sep) continue;
    if (collapseBlanks && sep == ' ' && i > 0 && line[i - 1] == ' ') continue;
    std::string_view rest = line.substr(i + 1);
    bool more = false;
    for (char r : rest) {
      if (r == '\n') break;
      if (r != ' ' && r != '\r' && (collapseBlanks ? r != sep : true)) {
        more = true;
        break;
      }
    }
    if (more) ++n;
  }
  return n;
}

}  // namespace

// ---- Loaded files ----------------------------------------------------------

int LookupFileRec::ColumnIndex(std::string_view name) const {
  std::string want = UpperCase(name);
  for (const ColumnDataRec& c : Columns)
    if (UpperCase(c.theColumnName) == want) return c.ColumnNo;
  return 0;
}

const std::vector<std::unique_ptr<LookupFileRec>>& LookupFileList() { return g_files; }

LookupFileRec* LookupFileByRef(int refNo) {
  if (refNo <= 0) return nullptr;
  for (auto& f : g_files)
    if (f->RefNo == refNo) return f.get();
  return nullptr;
}

void ResetLookupFiles(bool keepLibraryFiles) {
  if (!keepLibraryFiles) {
    g_files.clear();
    return;
  }
  g_files.erase(std::remove_if(g_files.begin(), g_files.end(),
                               [](const std::unique_ptr<LookupFileRec>& f) { return !f->inLibraryFile; }),
                g_files.end());
}

bool ParseLookupTextToLookupFile(std::string_view text, LookupFileRec& rec, std::string_view fileName) {
  ClearLoaded(rec);
  TextCursor cur(text);
  std::string line;
  int64_t R = 0, C = 0;
  if (!cur.ReadLine(line) || !ParseHeaderLine(line, R, C) || C == 0) {
    SetPlaceholder(1, fileName);
    SetError(kMsgReadLookup);
    return false;
  }
  int64_t nc = C < 0 ? -C : C;
  // Lines after the header line; a row takes at least one line.
  // Rows that run to the end of the file end at its last filled line: an
  // editor's final line ends are no rows.
  int64_t lines = 0, filledLines = 0;
  {
    TextCursor c2 = cur;
    std::string l;
    while (c2.ReadLine(l)) ++lines;
    TextCursor c3(WithoutTrailingEmptyLines(text));
    c3.pos = cur.pos;
    while (c3.ReadLine(l)) ++filledLines;
  }
  int64_t fmtLines = C < 0 ? nc : 0;
  if (R < 0) R = std::max<int64_t>(0, filledLines - fmtLines);
  if (nc > kMaxTableColumns || R < 0 || R > kMaxTableRows || R * nc > kMaxTableCells ||
      fmtLines + R > lines) {
    SetError(kMsgReadLookup);
    return false;
  }
  MakeLoadedColumns(rec, static_cast<int>(R), static_cast<int>(nc));
  rec.LastReloadCheck = NowTicks();
  if (C < 0) {
    for (int i = 0; i < nc; ++i) {
      if (!cur.ReadLine(line)) break;
      if (!ApplyFormatLineToLoaded(line, rec.Columns[i])) break;
    }
  }
  LookupFieldReader fr(text, cur.pos, kSepAny);
  for (int r = 1; r <= R; ++r)
    if (!ReadTextRow(fr, rec, r, fileName)) {
      ClearLoaded(rec);
      return false;
    }
  return true;
}

bool ParseCsvToLookupFile(std::string_view text, LookupFileRec& rec, std::string_view fileName) {
  ClearLoaded(rec);
  text = WithoutTrailingEmptyLines(text);
  std::vector<std::string> lines = SplitLines(text);
  if (lines.empty()) {
    SetError(kMsgReadLookup);
    return false;
  }
  char sep = (lines[0].size() > 1 && lines[0].find('\t', 1) != std::string::npos) ? '\t' : ListSeparator;
  // The names line the program writes above the rows gives the columns'
  // names and units; the rows follow it.
  std::vector<ColumnHeading> headings;
  size_t bodyStart = 0;
  if (lines.size() > 1 && IsHeadingsLine(lines[0], lines[1], static_cast<uint8_t>(sep))) {
    for (const std::string& h : LineFields(lines[0], static_cast<uint8_t>(sep))) headings.push_back(SplitColumnHeading(h));
    bodyStart = text.find('\n');
    bodyStart = bodyStart == std::string_view::npos ? text.size() : bodyStart + 1;
    text = text.substr(bodyStart);
    lines.erase(lines.begin());
  }
  const std::string& l1 = lines[0];
  const bool quotesInFirstRow = l1.find_first_of("'\"") != std::string::npos;
  // Quotes in any row (not only the first) read the rows by the rules of the
  // lookup-file text form, which know quoted fields.
  const bool quotes = text.find_first_of("'\"") != std::string_view::npos;
  if (quotesInFirstRow && l1.find('"') == std::string::npos) {
    // An unmatched quote in line 1 stops the read.
    size_t open = std::string::npos;
    for (size_t i = 0; i < l1.size(); ++i)
      if (l1[i] == '\'') open = open == std::string::npos ? i : std::string::npos;
    if (open != std::string::npos) {
      size_t fieldStart = l1.rfind(sep, open);
      fieldStart = fieldStart == std::string::npos ? 0 : fieldStart + 1;
      SetPlaceholder(1, " in " + l1.substr(fieldStart));
      SetError(kMsgUnmatchedQuote);
      return false;
    }
  }
  int64_t cols = quotesInFirstRow ? std::max<int64_t>(1, static_cast<int64_t>(LineFields(l1, static_cast<uint8_t>(sep)).size()))
                        : 1 + CountSeparatorsFollowedByText(l1, sep, false, false);
  int64_t rows = static_cast<int64_t>(lines.size());
  if (cols > kMaxTableColumns || rows > kMaxTableRows || rows * cols > kMaxTableCells) {
    SetError(kMsgReadLookup);
    return false;
  }
  MakeLoadedColumns(rec, static_cast<int>(rows), static_cast<int>(cols));
  for (size_t i = 0; i < headings.size() && i < rec.Columns.size(); ++i) {
    if (headings[i].name.empty()) continue;
    rec.Columns[i].theColumnName = headings[i].name.substr(0, 30);
    rec.Columns[i].theColumnUnits = headings[i].units.substr(0, 30);
  }
  rec.LastReloadCheck = NowTicks();
  if (quotes) {
    // Rows read with the rules of the lookup-file text form.
    LookupFieldReader fr(text, 0, static_cast<uint8_t>(sep));
    for (int r = 1; r <= rows; ++r)
      if (!ReadTextRow(fr, rec, r, fileName)) {
        ClearLoaded(rec);
        return false;
      }
    return true;
  }
  LookupFieldReader fr(text, 0, static_cast<uint8_t>(sep));
  for (int r = 1; r <= rows; ++r) {
    fr.StartRow();
    for (int ci = 0; ci < cols; ++ci) {
      const std::string t = fr.Field();
      if (t.empty() && !fr.wasQuoted) continue;  // a gap: the cell stays not set
      char* end = nullptr;
      double x = std::strtod(t.c_str(), &end);
      if (fr.wasQuoted || end == t.c_str() || *end != '\0' || std::isinf(x) || std::isnan(x) ||
          t.find_first_of("iInN") != std::string::npos || t.find_first_of("xX") != std::string::npos) {
        size_t bad = end ? static_cast<size_t>(end - t.c_str()) + 1 : 1;
        SetPlaceholder(1, std::to_string(bad));
        SetPlaceholder(2, t);
        SetPlaceholder(3, fileName);
        SetError(kMsgIllegalCharInString);
        ClearLoaded(rec);
        return false;
      }
      rec.Columns[ci].theData[r - 1] = x;
    }
    fr.SkipRestOfLine();
  }
  return true;
}

// A stored cell that holds no number (a NaN pattern; an empty cell is stored
// as the not-set value) is refused when the file is read, with the row and
// column and the file's name, rather than used as a value later.
static bool RefuseNaNCell(int row, int column, std::string_view fileName) {
  SetPlaceholder(1, std::to_string(row));
  SetPlaceholder(2, std::to_string(column));
  SetPlaceholder(3, fileName);
  SetError(kMsgNonNumeric);
  return false;
}

// A lookup file whose bytes do not hold a table (cut short, overwritten, or
// another kind of file) is reported by its name: the readers of the table
// body only know that the bytes ran out or did not fit.
static void NameDamagedLookupFile(std::string_view fileName) {
  if (ErrorState != kMsgBodyCorrupt) return;
  ErrorState = 0;
  SetPlaceholder(1, fileName);
  SetError(kMsgLookupFileDamaged);
}

static bool DecodeLktBodyToLookupFile(const uint8_t* p, size_t n, LookupFileRec& rec, std::string_view fileName);

bool DecodeLktToLookupFile(const uint8_t* p, size_t n, LookupFileRec& rec, std::string_view fileName) {
  const bool ok = DecodeLktBodyToLookupFile(p, n, rec, fileName);
  if (!ok) NameDamagedLookupFile(fileName);
  return ok;
}

static bool DecodeLktBodyToLookupFile(const uint8_t* p, size_t n, LookupFileRec& rec, std::string_view fileName) {
  ByteReader r(p, n);
  std::string hdr = r.ShortString(15);
  if (!r.ok()) {
    SetError(kMsgBodyCorrupt);
    return false;
  }
  if (!hdr.empty() && !(hdr[0] >= '0' && hdr[0] <= '9')) hdr.erase(0, 1);
  bool ok = false;
  double ver = ParseRealOrInf(LocalizeDecimalPoint(hdr), ok);
  if (!ok || !(ver > 0 && ver < 100)) {
    SetError(kMsgBodyCorrupt);
    return false;
  }
  if (!ReadTableBodyToLookupFile(r, ver + 0.0001, rec)) return false;
  for (const ColumnDataRec& c : rec.Columns)
    for (size_t row = 0; row < c.theData.size(); ++row)
      if (std::isnan(c.theData[row])) return RefuseNaNCell(static_cast<int>(row) + 1, c.ColumnNo, fileName);
  return true;
}

bool LoadExternalLookupFile(LookupFileRec& rec, std::string_view nameIn, int refNo) {
  std::string name = Unquote(nameIn);
  if (FileExtension(name).empty()) name += ".LKT";
  auto path = LocateFile(name);
  if (!path) {
    FileNotFound354(nameIn);
    return false;
  }
  std::string bytes;
  if (!ReadWholeFile(*path, bytes, kMaxLookupFileBytes)) {
    SetPlaceholder(1, std::to_string(IOResultFromErrno(errno)));
    SetPlaceholder(2, name);
    SetError(kMsgReadIOError);
    return false;
  }
  std::string ext = UpperExt(name);
  bool ok;
  LookupFileRec tmp;
  if (ext == ".LKT") {
    ok = DecodeLktToLookupFile(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), tmp, name);
  } else {
    bytes = TextFromFile(bytes);  // a byte-order mark dropped
    // Text without the rows-and-columns line is read as delimited rows, as
    // the Lookup Table window reads it: the plain tables the program writes.
    bool headerForm = ext != ".CSV";
    if (headerForm) {
      TextCursor c0(bytes);
      std::string line1;
      int64_t r = 0, c = 0;
      headerForm = !c0.ReadLine(line1) || ParseHeaderLine(line1, r, c);
    }
    ok = headerForm ? ParseLookupTextToLookupFile(bytes, tmp, name) : ParseCsvToLookupFile(bytes, tmp, name);
  }
  if (!ok || ErrorState != 0) return false;
  rec.Columns = std::move(tmp.Columns);
  rec.NRows = tmp.NRows;
  rec.NColumns = tmp.NColumns;
  rec.RefNo = refNo;
  rec.theFileName = *path;
  rec.Selected = rec.InUse = false;
  rec.inLibraryFile = ActiveRun().LoadingLibrary;
  rec.Extra1 = rec.Extra2 = 0;
  rec.DateTime = GetFileDateTime(*path);
  rec.LastReloadCheck = NowTicks();
  return true;
}

LookupFileRec* RefreshLookupFile(LookupFileRec* h) {
  if (!h) return nullptr;
  uint32_t now = NowTicks();
  uint32_t d = now - h->LastReloadCheck;
  uint32_t d2 = h->LastReloadCheck - now;
  if (!h->CheckDue && std::min(d, d2) < LookupReloadIntervalMs) return h;
  h->CheckDue = false;
  double dt = GetFileDateTime(h->theFileName);
  if (dt != 0 && dt != h->DateTime) {
    LookupFileRec fresh;
    bool library = h->inLibraryFile;
    if (!LoadExternalLookupFile(fresh, h->theFileName, h->RefNo)) {
      // The record leaves the list; the reference can never reach another file.
      int ref = h->RefNo;
      g_files.erase(std::remove_if(g_files.begin(), g_files.end(),
                                   [ref](const std::unique_ptr<LookupFileRec>& f) { return f->RefNo == ref; }),
                    g_files.end());
      return nullptr;
    }
    h->Columns = std::move(fresh.Columns);
    h->NRows = fresh.NRows;
    h->NColumns = fresh.NColumns;
    h->DateTime = fresh.DateTime;
    h->inLibraryFile = library;
  }
  h->LastReloadCheck = NowTicks();
  return h;
}

void CheckLookupFilesAgain() {
  for (auto& f : g_files) f->CheckDue = true;
}

// ---- Tables by name ------------------------------------------------------

int FindLookupTab(std::string_view name) {
  std::string want = TrimRightBlanks(UpperCase(name));
  const auto& l = TableList(kTableLookup);
  for (size_t i = 0; i < l.size(); ++i)
    if (TrimRightBlanks(UpperCase(l[i]->Name)) == want) return -static_cast<int>(i + 1);
  return 0;
}

namespace {

// The loaded file that name (upper case) designates now that the disk no
// longer holds it: a file loaded from where the name would have been found
// (its whole path, or the name in the working folder, a search folder, the
// program folder or a folder of the preferences). A file of that name loaded
// from any other folder is not it.
LookupFileRec* LoadedFileNamed(const std::string& name) {
  std::vector<std::string> places{UpperCase(ResolveForWrite(name))};
  if (FolderPart(name).empty()) {
    std::vector<std::string> folders = SearchFolders();
    folders.push_back(ProgramFolder());
    for (const std::string& f : Preferences().Folders) folders.push_back(f);
    for (const std::string& f : folders)
      if (!f.empty()) places.push_back(UpperCase(ResolveForWrite(name, f)));
  }
  for (auto& f : g_files) {
    const std::string path = UpperCase(f->theFileName);
    if (path == name || std::find(places.begin(), places.end(), path) != places.end()) return f.get();
  }
  return nullptr;
}

}  // namespace

int FindLookupTable(std::string_view nameIn, LookupFileRec** handle) {
  if (handle) *handle = nullptr;
  std::string given(nameIn);
  std::string name = UpperCase(given);
  if (int n = FindLookupTab(name)) return n;
  if (name == "PARAMETRIC") return kParametricTableRef;
  if (name.size() >= 4 && name[name.size() - 4] == '.') {
  } else {
    name += ".LKT";
  }
  // The name is resolved first (the document's folder, then the search
  // folders) and a loaded file is taken only when it is the same file: two
  // folders may each hold a file of that name.
  std::string path = name;
  if (auto p = LocateFile(path)) {
    path = *p;
  } else {
    bool found = false;
    if (FolderPart(path).empty()) {
      std::vector<std::string> folders{ProgramFolder()};
      for (const std::string& f : Preferences().Folders) folders.push_back(f);
      for (const std::string& f : folders) {
        if (f.empty()) continue;
        if (auto p = LocateFile(JoinPath(f, path))) {
          path = *p;
          found = true;
          break;
        }
      }
    }
    if (!found) {
      // A loaded file that has gone from the disk keeps the values it was
      // read with: the name finds it in the list as it found it before.
      if (LookupFileRec* kept = LoadedFileNamed(name)) {
        if (handle) *handle = kept;
        return kept->RefNo;
      }
      FileNotFound354(given);
      return 0;
    }
  }
  for (auto& f : g_files)
    if (f->theFileName == path) {
      LookupFileRec* h = RefreshLookupFile(f.get());
      if (!h) return 0;
      if (handle) *handle = h;
      return ErrorState != 0 ? 0 : h->RefNo;
    }
  auto rec = std::make_unique<LookupFileRec>();
  rec->theFileName = path;
  int ref = g_nextRefNo++;
  if (!LoadExternalLookupFile(*rec, path, ref)) {
    if (ErrorState == 0) FileNotFound354(given);
    return 0;
  }
  g_files.push_back(std::move(rec));
  if (handle) *handle = g_files.back().get();
  return ErrorState != 0 ? 0 : ref;
}

int FindTableColumn(std::string_view name, const LookupFileRec* handle, int tableNo) {
  if (handle) {
    if (int c = handle->ColumnIndex(name)) return c;
  } else {
    int kind = tableNo == kParametricTableRef ? kTableParametric : kTableLookup;
    if (TableCount(kind) == 0) {
      SetPlaceholder(1, kind == kTableParametric ? "Parametric" : "Lookup");
      MessageHelpContext = kind == kTableParametric ? 6 : 8;
      SetError(kMsgNoTable);
      return 0;
    }
    const TableRec* t = CurrentTable(kind);
    if (kind == kTableLookup && tableNo != 0 && std::abs(tableNo) <= TableCount(kind))
      t = TableByID(kind, std::abs(tableNo));
    if (t)
      if (int c = t->ColumnIndex(name)) return c;
  }
  SetPlaceholder(1, name);
  SetError(kMsgColumnNotFound);
  return 0;
}

double TableColumnNumber(int nameIndex, const LookupFileRec* handle, int tableNo) {
  const std::string& s = StringByIndex(nameIndex);
  if (!s.empty() && s[0] == '#') {
    bool ok = false;
    double v = ParseRealOrInf(std::string_view(s).substr(1), ok);
    if (!ok) {
      SetPlaceholder(1, s);
      SetError(kMsgEvaluationFailed);
      return kNotSet;
    }
    return v;
  }
  return FindTableColumn(s, handle, tableNo);
}

std::string PropertyKindName(int kind) {
  switch (kind) {
    case 1: return "temperature";
    case 2: return "pressure";
    case 3: return "enthalpy";
    case 4: return "internal energy";
    case 5: return "Entropy";
    case 6: return "volume";
    case 7: return "quality";
    case 11: return "wetbulb";
    case 12: return "dewpoint";
    case 13: return "humidity ratio";
    case 14: return "relative humidity";
    case 18: return "sound speed";
    case 102: return "composition";
    default: return "an input ";
  }
}

// ---- Table views --------------------------------------------------------

int TableView::Rows() const { return table ? table->NR : file ? file->NRows : 0; }
int TableView::Columns() const { return table ? table->ColumnCount() : file ? file->NColumns : 0; }
bool TableView::ValidCell(int row, int col) const {
  return row >= 1 && row <= Rows() && col >= 1 && col <= Columns();
}
double TableView::Cell(int row, int col) const {
  if (!ValidCell(row, col)) return kNotSet;
  return table ? table->Cell(row, col) : file->Cell(row, col);
}
bool TableView::IsSet(int row, int col) const { return ValidCell(row, col) && !IsNotSet(Cell(row, col)); }
bool TableView::IsStringColumn(int col) const {
  if (col < 1 || col > Columns()) return false;
  return table ? table->IsStringColumn(col) : file->Columns[col - 1].isStrVar;
}
std::string TableView::ColumnName(int col) const {
  if (col < 1 || col > Columns()) return std::string();
  return table ? table->ColumnName(col) : file->Columns[col - 1].theColumnName;
}
std::string TableView::ColumnUnits(int col) const {
  if (col < 1 || col > Columns()) return std::string();
  if (table) return table->ColumnUnits(col);
  std::string u = file->Columns[col - 1].theColumnUnits;
  if (u.size() >= 2 && u.front() == '[' && u.back() == ']') u = u.substr(1, u.size() - 2);
  return u;
}
int TableView::ColumnIndex(std::string_view name) const {
  return table ? table->ColumnIndex(name) : file ? file->ColumnIndex(name) : 0;
}
DecForm TableView::ColumnFormat(int col) const {
  if (col < 1 || col > Columns()) return DecForm{DecStyle::Auto, 3};
  return table ? table->Columns[col - 1].LForm : file->Columns[col - 1].theDisplay;
}
std::string TableView::Name() const {
  return table ? table->Name : file ? file->theFileName : std::string();
}

TableView ViewTable(int ref) {
  TableView v;
  v.ref = ref;
  if (ref == kParametricTableRef) {
    v.table = ParametricTable();
  } else if (ref < 0) {
    v.table = TableByID(kTableLookup, -ref);
  } else if (ref > 0) {
    LookupFileRec* f = LookupFileByRef(ref);
    if (f) f = RefreshLookupFile(f);
    v.file = f;
  }
  if (!v && ErrorState == 0) {
    SetPlaceholder(1, ref == kParametricTableRef ? "Parametric" : std::to_string(ref));
    SetError(kMsgLookupNotFound);
  }
  return v;
}

// ---- Text forms written ---------------------------------------------------

namespace {

DecForm ColumnFormatForWrite(const TableRec& t, const TDataLink& c) {
  if (t.Kind == kTableParametric || t.Kind == kTableArrays || t.Kind == kTableIntegral) {
    BlockRec& m = MainBlock();
    int vn = t.Kind == kTableArrays ? c.VarNoCopy : c.VarNo;
    if (t.Kind == kTableParametric && vn >= 1 && vn <= m.NVars()) {
      DecForm f = m.Var(vn).DisplayF;
      if (c.isStrVar) f.Style = DecStyle::StrVar;
      return f;
    }
  }
  DecForm f = c.LForm;
  if (c.isStrVar) f.Style = DecStyle::StrVar;
  return f;
}

std::string CellText(const TableRec& t, const TDataLink& c, int row, bool bareStrings, bool csv) {
  double v = row < static_cast<int>(c.Data.size()) ? c.Data[row] : kNotSet;
  if (IsNotSet(v)) return std::string();
  if (c.isStrVar) {
    std::string s = (v >= 1 && v <= StringTableCount()) ? StringByIndex(static_cast<int>(std::lround(v))) : std::string();
    if (csv) return bareStrings ? CsvField(s, ListSeparator) : CsvQuoted(s);
    return bareStrings ? s : "'" + s + "'";
  }
  // An Integral table holds a solution's steps: written as exactly as they
  // were solved, for a file that another program or a lookup reads on.
  if (t.Kind == kTableIntegral) return ExactNumberText(v);
  return FormatNumberUngrouped(v, ColumnFormatForWrite(t, c));
}

// Units as a heading carries them: in square brackets, which the readers
// take apart from the name ("T [C]"); units that came with their brackets
// keep them.
std::string BracketedUnits(std::string_view u) {
  std::string s = TrimBlanksTabs(u);
  if (s.empty()) return s;
  if (s.front() == '[') return s;
  return "[" + s + "]";
}

// A column's heading in a names line: its name and units.
std::string ColumnHeadingText(const TableRec& t, const TDataLink& c) {
  std::string s;
  if (t.Kind == kTableParametric) {
    s = TrimRightBlanks(c.Title);
    std::string u = t.ColumnUnits(c.Column);
    if (!u.empty() && u != "?") s += " [" + u + "]";
  } else if (t.Kind == kTableIntegral) {
    s = c.Name();
    std::string u = BracketedUnits(t.ColumnUnits(c.Column));
    if (!u.empty()) s += " " + u;
  } else {
    s = c.Name();
    std::string u = BracketedUnits(c.UnitsPart());
    if (!u.empty()) s += " " + u;
  }
  return s;
}

std::string QuotedColumnName(const TableRec& t, const TDataLink& c, bool csv) {
  const std::string s = ColumnHeadingText(t, c);
  return csv ? CsvQuoted(s) : "'" + s + "'";
}

}  // namespace

std::string LookupFileText(const TableRec& t, std::string_view extension, const LookupWriteOptions& o) {
  const bool csv = UpperCase(extension) == ".CSV";
  const std::string sep = csv ? std::string(1, ListSeparator) : std::string("\t");
  const int R = t.NR, C = t.ColumnCount();
  std::string out;
  const bool lookupForm = o.LookupFormat && !csv;
  // The lookup format always names its columns (with their units and
  // formats): without the format lines a table read back would lose them.
  const bool formatLines = lookupForm && !o.Transpose;
  if (lookupForm) out += std::to_string(R) + " " + std::to_string(formatLines ? -C : C) + "\r\n";
  if (formatLines) {
    for (const TDataLink& c : t.Columns) {
      DecForm f = ColumnFormatForWrite(t, c);
      std::string units;
      if (t.Kind == kTableParametric) {
        std::string u = t.ColumnUnits(c.Column);
        if (!u.empty() && u != "?") units = "[" + u + "]";
      } else if (t.Kind == kTableIntegral) {
        units = BracketedUnits(t.ColumnUnits(c.Column));
      } else {
        units = BracketedUnits(c.UnitsPart());
      }
      out += std::string(1, StyleLetter(f.Style)) + std::to_string(f.Digits) + " " + c.Name() + " " + units + "\r\n";
    }
  }
  if (!o.Transpose) {
    if (o.ColumnNames && !lookupForm) {
      for (int i = 0; i < C; ++i) {
        if (i) out += sep;
        out += QuotedColumnName(t, t.Columns[i], csv);
      }
      out += "\r\n";
    }
    for (int r = 1; r <= R; ++r) {
      for (int i = 0; i < C; ++i) {
        if (i) out += sep;
        out += CellText(t, t.Columns[i], r, o.BareStrings, csv);
      }
      out += "\r\n";
    }
  } else {
    for (int i = 0; i < C; ++i) {
      const TDataLink& c = t.Columns[i];
      std::string line;
      if (o.ColumnNames) line += QuotedColumnName(t, c, csv) + sep;
      for (int r = 1; r <= R; ++r) {
        if (r > 1) line += sep;
        const double v = static_cast<size_t>(r) < c.Data.size() ? c.Data[r] : kNotSet;
        if (lookupForm && c.LForm.Style == DecStyle::TimeForm && !IsNotSet(v))
          line += FormatNumberUngrouped(v, DecForm{DecStyle::Auto, 3});
        else
          line += CellText(t, c, r, o.BareStrings, csv);
      }
      out += line + "\r\n";
    }
  }
  return out;
}

std::vector<uint8_t> EncodeLktFile(const TableRec& t) {
  ByteWriter w;
  w.ShortString("W9.369", 15);
  WriteTableBody(w, t, TableBodyWriteOptions{true, 9.369});
  w.I16(0);
  w.I16(0);
  w.I16(static_cast<int16_t>(t.WW));
  w.I16(static_cast<int16_t>(t.WH));
  if (t.Kind == kTableLookup) {
    std::string d = Utf8ToCp1252(t.Description);
    w.I32(static_cast<int32_t>(std::min<size_t>(d.size(), 255)));
    w.Bool(t.ShowDescriptionHint);
    w.Bool(t.PrintDescription);
    w.ShortString(t.Description, 255);
  } else {
    w.I32(0);
  }
  return w.data();
}

static std::unique_ptr<TableRec> DecodeLktBody(const uint8_t* p, size_t n, std::string_view fileName);

std::unique_ptr<TableRec> DecodeLktFile(const uint8_t* p, size_t n, std::string_view fileName) {
  auto t = DecodeLktBody(p, n, fileName);
  if (t == nullptr) NameDamagedLookupFile(fileName);
  return t;
}

static std::unique_ptr<TableRec> DecodeLktBody(const uint8_t* p, size_t n, std::string_view fileName) {
  ByteReader r(p, n);
  std::string hdr = r.ShortString(15);
  if (!r.ok()) {
    SetError(kMsgBodyCorrupt);
    return nullptr;
  }
  if (!hdr.empty() && !(hdr[0] >= '0' && hdr[0] <= '9')) hdr.erase(0, 1);
  bool ok = false;
  double ver = ParseRealOrInf(LocalizeDecimalPoint(hdr), ok);
  if (!ok || !(ver > 0 && ver < 100)) {
    SetError(kMsgBodyCorrupt);
    return nullptr;
  }
  ver += 0.0001;
  auto t = std::make_unique<TableRec>();
  TableBodyReadOptions o;
  o.kind = kTableLookup;
  o.formatVersion = ver;
  o.asLookupFile = true;
  TableBodyInfo bi;
  if (!ReadTableBody(r, o, *t, &bi)) return nullptr;
  if (bi.empty) {
    SetError(kMsgBodyCorrupt);
    return nullptr;
  }
  for (const TDataLink& c : t->Columns)
    for (int row = 1; row <= t->NR && static_cast<size_t>(row) < c.Data.size(); ++row)
      if (std::isnan(c.Data[row])) {
        RefuseNaNCell(row, c.Column, fileName);
        return nullptr;
      }
  int16_t left = r.I16(), top = r.I16(), right = r.I16(), bottom = r.I16();
  if (r.ok()) {
    t->WW = right - left;
    t->WH = bottom - top;
  }
  if (r.ok() && ver > 4.717 && !r.AtEnd()) {
    int32_t dn = r.I32();
    if (r.ok() && dn > 0) {
      bool hint = r.Bool();
      bool print = r.Bool();
      std::string d = r.ShortString(255);
      if (r.ok()) {
        t->ShowDescriptionHint = hint;
        t->PrintDescription = print;
        t->Description = d;
      }
    }
  }
  t->CopyLookupName = std::string(fileName);
  return t;
}

bool WriteTableAsLookupFile(std::string_view fileNameIn, const TableRec& t, const LookupWriteOptions& o) {
  std::string fileName = Unquote(fileNameIn);
  std::string ext = UpperExt(fileName);
  std::string path = ResolveForWrite(fileName);
  if (fileName.empty()) {
    SetPlaceholder(1, fileName);
    SetError(kMsgCannotWrite);
    return false;
  }
  std::string data;
  std::string err;
  bool written = false;
  if (ext == ".LKT") {
    // The binary form holds its texts in the 8-bit set: the letters it
    // writes as '?' are named before it is written.
    Cp1252Losses losses;
    auto b = EncodeLktFile(t);
    data.assign(reinterpret_cast<const char*>(b.data()), b.size());
    if (!losses.Letters().empty())
      Warnings().AddWarning(FileNamePart(path) + " cannot store these characters, written as ?: " + losses.Letters());
  } else {
    data = LookupFileText(t, ext, o);
  }
  if (ext != ".LKT" && o.Append) {
    // The rows go after whatever text the file holds (a title line, a table
    // of another width): the old bytes are kept, and only a file that is no
    // text, or one the write gateway refuses, is not appended to.
    AppendOptions how;
    how.FollowLink = o.FollowLink;
    written = AppendToFile(path, data, &err, how);
  } else {
    AtomicWriteOptions how;
    how.FollowLink = o.FollowLink;
    written = WriteFileAtomic(path, data, &err, how);
  }
  if (!written) {
    ReportWriteFailure(fileName, err);
    return false;
  }
  return true;
}

bool WriteLookupFile(std::string_view fileName, int kind, const LookupWriteOptions& o) {
  TableRec* t = CurrentTable(kind);
  if (!t) return false;
  if (!WriteTableAsLookupFile(fileName, *t, o)) return false;
  // Equations that use lookups find the file just written at their next compile.
  if (kind == kTableLookup) ResetLookupEquations();
  if (o.SetCaption && kind == kTableLookup) {
    TableWindowCaption(kTableLookup) = "Lookup Table: " + std::string(fileName);
    MarkTablesChanged();
  }
  return true;
}

// ---- Format files ----------------------------------------------------------

bool ParseFormatFile(std::string_view text, std::string_view fileName, FormatFileSpec& spec) {
  spec = FormatFileSpec{};
  std::vector<std::string> lines = SplitLines(text);
  int colNo = 0;
  for (std::string& raw : lines) {
    std::string line = TrimBlanksTabs(raw);
    while (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty() || line[0] == '/') continue;
    std::string up = UpperCase(line);
    auto starts = [&](const char* w) { return up.rfind(w, 0) == 0; };
    if (spec.Columns.empty()) {
      if (starts("SKIP")) {
        std::string v = TrimBlanksTabs(line.substr(4));
        auto n = GroupedStrToInt(RemoveDigitGrouping(v));
        if (!n || *n < 0) {
          SetPlaceholder(1, "1");
          SetPlaceholder(2, fileName);
          SetPlaceholder(3, line);
          SetError(kMsgLineSyntax);
          return false;
        }
        spec.Skip = *n;
        continue;
      }
      if (starts("FIXLFCR")) { spec.FixLFCR = true; continue; }
      if (starts("ALLOWSTRINGS")) { spec.AllowStrings = true; continue; }
      if (starts("SEPARATOR")) {
        std::string v = TrimBlanksTabs(UpperCase(line.substr(9)));
        if (v.empty() || v.find("SPACE") != std::string::npos) spec.Separator = ' ';
        else if (v.find("TAB") != std::string::npos) spec.Separator = '\t';
        else if (v.find("COMMA") != std::string::npos || v[0] == ',') spec.Separator = ',';
        else spec.Separator = v[0];
        continue;
      }
      if (starts("READHEADER")) { spec.ReadHeader = true; continue; }
      if (starts("READUNIT")) { spec.ReadUnit = true; continue; }
    }
    ++colNo;
    auto bad = [&]() {
      SetPlaceholder(1, std::to_string(colNo));
      SetPlaceholder(2, fileName);
      SetPlaceholder(3, line);
      SetError(kMsgLineSyntax);
      return false;
    };
    if (colNo > kMaxFormatFileColumns) return bad();
    size_t dash = line.find('-');
    size_t tab1 = line.find('\t');
    if (dash == std::string::npos || tab1 == std::string::npos || dash > tab1) return bad();
    size_t tab2 = line.find('\t', tab1 + 1);
    if (tab2 == std::string::npos) return bad();
    auto first = GroupedStrToInt(TrimBlanksTabs(line.substr(0, dash)));
    auto last = GroupedStrToInt(TrimBlanksTabs(line.substr(dash + 1, tab1 - dash - 1)));
    if (!first || !last || *first < 1 || *last < *first || *last > 100000) return bad();
    FormatFileColumn c;
    c.First = *first;
    c.Last = *last;
    std::string code = TrimBlanksTabs(line.substr(tab1 + 1, tab2 - tab1 - 1));
    c.Form = DecForm{DecStyle::Auto, 3};
    if (!code.empty()) {
      if (code[0] == 'F') c.Form.Style = DecStyle::FixedDecimal;
      else if (code[0] == 'E') c.Form.Style = DecStyle::FloatDecimal;
      else if (code[0] == 'S') c.Form.Style = DecStyle::StrVar;
      if (code.size() > 1) c.Form.Digits = static_cast<int16_t>(FormatDigitsOr(std::string_view(code).substr(1), 0));
    }
    std::string rest = line.substr(tab2 + 1);
    size_t tab3 = rest.find('\t');
    c.Name = TrimBlanksTabs(tab3 == std::string::npos ? rest : rest.substr(0, tab3));
    c.Units = tab3 == std::string::npos ? std::string() : TrimBlanksTabs(rest.substr(tab3 + 1));
    if (c.Name.empty()) c.Name = "Col " + std::to_string(colNo);
    if (c.Name.size() > 30) c.Name.resize(30);
    if (c.Units.size() > 30) c.Units.resize(30);
    spec.Columns.push_back(std::move(c));
  }
  return true;
}

// ---- Lookup files into the Lookup tables ------------------------------------

std::string TableNameFromFileName(std::string_view fileName) {
  std::string f = FileNamePart(Unquote(fileName));
  std::string ext = FileExtension(f);
  if (!ext.empty()) {
    size_t p = f.find(ext);
    if (p != std::string::npos) f = f.substr(0, p);
  }
  return f;
}

namespace {

// Puts the freshly read table t in the Lookup list: a table of the same name
// is replaced at its position.
void InstallReadTable(std::unique_ptr<TableRec> t, std::string_view fileName, const std::string& path,
                      bool keepSolution) {
  std::string name = TableNameFromFileName(fileName);
  if (name.empty()) return;
  t->Name = name;
  t->CopyLookupName = std::string(fileName);
  t->DateTime = GetFileDateTime(path);
  t->Modified = false;
  int old = ExistingName(kTableLookup, name);
  TableRec* added = AddTable(kTableLookup, std::move(t));
  if (old) {
    DeleteTable(kTableLookup, old);
    MoveTable(kTableLookup, added->ID, old);
    if (!keepSolution) SolutionValues().Clear(1);
  }
  added->Modified = false;
}

std::unique_ptr<TableRec> ReadFixedColumns(std::string_view text, const FormatFileSpec& spec) {
  std::vector<std::string> lines = SplitLines(text);
  int64_t rows = static_cast<int64_t>(lines.size());
  if (rows == 1) rows = std::max<int64_t>(1, std::count(lines[0].begin(), lines[0].end(), '\n'));
  int64_t skip = spec.Skip + (spec.ReadHeader ? 1 : 0) + (spec.ReadUnit ? 1 : 0);
  rows -= skip;
  if (rows < 0) rows = 0;
  if (rows > kMaxTableRows || rows * static_cast<int64_t>(spec.Columns.size()) > kMaxTableCells) {
    SetError(kMsgReadLookup);
    return nullptr;
  }
  auto t = std::make_unique<TableRec>();
  t->Kind = kTableLookup;
  t->NR = static_cast<int>(rows);
  t->LastR = t->NR;
  for (size_t i = 0; i < spec.Columns.size(); ++i) {
    const FormatFileColumn& fc = spec.Columns[i];
    TDataLink c = NewDataLink(t->NR, kTableLookup);
    c.Column = static_cast<int>(i) + 1;
    c.VarNo = c.Column;
    c.LForm = fc.Form;
    c.isStrVar = fc.Form.Style == DecStyle::StrVar;
    c.Title = fc.Units.empty() ? fc.Name : fc.Name + "\r" + fc.Units;
    t->Columns.push_back(std::move(c));
  }
  for (int r = 1; r <= t->NR; ++r) {
    size_t li = static_cast<size_t>(skip + r - 1);
    if (li >= lines.size()) break;
    const std::string& line = lines[li];
    for (size_t i = 0; i < spec.Columns.size(); ++i) {
      const FormatFileColumn& fc = spec.Columns[i];
      std::string v;
      if (static_cast<size_t>(fc.First) <= line.size())
        v = line.substr(static_cast<size_t>(fc.First - 1), static_cast<size_t>(fc.Last - fc.First + 1));
      TDataLink& c = t->Columns[i];
      if (c.isStrVar) {
        // A field of blanks is an empty cell, as an empty field of a
        // delimited file is.
        const int idx = TrimBlanksTabs(v).empty() ? 0 : InternString(v);
        c.Data[r] = idx > 0 ? idx : kNotSet;
      } else {
        bool ok = false;
        double x = ParseRealOrInf(TrimBlanksTabs(v), ok);
        if (ok) c.Data[r] = x;
      }
    }
  }
  t->SyncGridCounts();
  return t;
}

}  // namespace

bool MayReplaceLookupTable(const TableRec& t, std::string_view fileName) {
  if (!t.Modified) return true;
  SetPlaceholder(1, t.Name);
  SetPlaceholder(2, fileName);
  return Alert(LoadMessage(kMsgReplaceModifiedLookup), kAlertWarningYesNo, true) == kModalYes;
}

int ReadLookupFile(std::string_view fileNameIn, std::string_view formatFileName, bool keepSolution) {
  std::string fileName = Unquote(fileNameIn);
  std::string ext = UpperExt(fileName);
  auto path = LocateFile(fileName);
  if (!path) {
    if (ext == ".LKT") {
      SetPlaceholder(1, fileName);
      SetError(kMsgFileNotFound);
      return 0;
    }
    ReportIOError(2);
    return 2;
  }
  // The table the file would replace is asked about before the file is read;
  // kept, it becomes the current table, as the file's would have.
  if (const int old = ExistingName(kTableLookup, TableNameFromFileName(fileName)); old > 0) {
    const TableRec* t = TableByID(kTableLookup, old);
    if (t != nullptr && !MayReplaceLookupTable(*t, fileName)) {
      SelectTable(kTableLookup, old);
      return 0;
    }
  }
  if (ext == ".LKT") {
    std::string bytes;
    if (!ReadWholeFile(*path, bytes, kMaxLookupFileBytes)) {
      int code = IOResultFromErrno(errno);
      ReportIOError(code);
      return code;
    }
    auto t = DecodeLktFile(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), fileName);
    if (!t) return 0;  // the error state says why
    InstallReadTable(std::move(t), fileName, *path, keepSolution);
    return 0;
  }
  std::string text;
  if (!ReadText(*path, text)) {
    int code = IOResultFromErrno(errno);
    ReportIOError(code);
    return code;
  }
  FormatFileSpec spec;
  bool haveFormat = !formatFileName.empty();
  if (haveFormat) {
    auto fp = LocateFile(formatFileName);
    std::string ftext;
    if (!fp || !ReadText(*fp, ftext)) {
      SetPlaceholder(1, "File " + std::string(formatFileName));
      SetError(kMsgNameNotFound);
      return 0;
    }
    if (!ParseFormatFile(ftext, formatFileName, spec)) return 0;
    // The line ends are mended in what was read; reading never writes
    // the file.
    if (spec.FixLFCR) {
      std::string fixed;
      for (const std::string& l : SplitLines(text)) fixed += l + "\r\n";
      text = std::move(fixed);
    }
    if (!spec.Columns.empty()) {
      auto t = ReadFixedColumns(WithoutTrailingEmptyLines(text), spec);
      if (!t) return ErrorState;
      InstallReadTable(std::move(t), fileName, *path, keepSolution);
      return 0;
    }
  }
  DelimitedReadSettings set;
  set.skipLines = spec.Skip;
  set.allowStrings = spec.AllowStrings;
  set.readHeaders = spec.ReadHeader;
  set.readUnits = spec.ReadUnit;
  int64_t rows = 0, cols = 0;
  std::vector<std::string> fmtLines;
  TextCursor cur(text);
  std::string line1;
  int64_t R = 0, C = 0;
  bool headerForm = false;
  if (ext == ".TXT" && !haveFormat) {
    TextCursor c0(text);
    c0.ReadLine(line1);
    headerForm = ParseHeaderLine(line1, R, C) && C != 0;
  }
  if (headerForm) {
    cur.ReadLine(line1);
    cols = C < 0 ? -C : C;
    int64_t lines = 0, filledLines = 0;
    {
      TextCursor c2 = cur;
      std::string l;
      while (c2.ReadLine(l)) ++lines;
      TextCursor c3(WithoutTrailingEmptyLines(text));
      c3.pos = cur.pos;
      while (c3.ReadLine(l)) ++filledLines;
    }
    int64_t nf = C < 0 ? cols : 0;
    rows = R < 0 ? std::max<int64_t>(0, filledLines - nf) : R;
    // A row takes at least one line: a header that claims more rows than the
    // file has lines is refused before anything is allocated.
    if (cols > kMaxLookupColumns || rows < 0 || rows > kMaxTableRows || rows * cols > kMaxTableCells ||
        nf + rows > lines) {
      SetPlaceholder(1, fileName);
      SetError(kMsgReadLookup);
      return kMsgReadLookup;
    }
    std::string l;
    for (int64_t i = 0; i < nf; ++i) {
      cur.ReadLine(l);
      fmtLines.push_back(l);
    }
    set.separator = 2;
    set.skipLines = 0;
  } else {
    TextCursor c1(WithoutTrailingEmptyLines(text));
    c1.SkipLines(set.skipLines);
    std::string tmp;
    if (set.readHeaders) c1.ReadLine(tmp);
    if (set.readUnits) c1.ReadLine(tmp);
    size_t firstPos = c1.pos;
    std::string first;
    c1.ReadLine(first);
    size_t a = first.find_first_not_of(' ');
    first = a == std::string::npos ? std::string() : first.substr(a);
    char sep;
    if (spec.Separator) {
      sep = spec.Separator;
    } else {
      size_t ls = first.find(ListSeparator), tb = first.find('\t');
      if (ls != std::string::npos && (tb == std::string::npos || tb > ls)) sep = ListSeparator;
      else if (tb != std::string::npos) sep = '\t';
      else sep = ' ';
    }
    set.separator = static_cast<uint8_t>(sep);
    // The names line the program writes above the rows (quoted headings over
    // a row with numbers) is read as the headings, not as a row of strings.
    if (!haveFormat && !set.readHeaders && !set.readUnits) {
      TextCursor c3 = c1;
      std::string next;
      if (c3.ReadLine(next) && IsHeadingsLine(first, next, set.separator)) {
        set.readHeaders = true;
        firstPos = c1.pos;
        c1.ReadLine(first);
        a = first.find_first_not_of(' ');
        first = a == std::string::npos ? std::string() : first.substr(a);
      }
    }
    // Separators inside quotes are text.
    if (first.find_first_of("'\"") != std::string::npos)
      cols = std::max<int64_t>(1, static_cast<int64_t>(LineFields(first, set.separator).size()));
    else
      cols = 1 + CountSeparatorsFollowedByText(first, sep, false, true);
    rows = 0;
    {
      TextCursor c2(WithoutTrailingEmptyLines(text));
      c2.pos = firstPos;
      std::string l;
      while (c2.ReadLine(l)) ++rows;
    }
    if (rows == 1) rows = std::max<int64_t>(1, std::count(first.begin(), first.end(), '\n'));
    if (cols > kMaxLookupColumns || rows > kMaxTableRows || rows * cols > kMaxTableCells) {
      SetPlaceholder(1, fileName);
      SetError(kMsgReadLookup);
      return kMsgReadLookup;
    }
  }
  auto t = std::make_unique<TableRec>();
  t->Kind = kTableLookup;
  t->NR = static_cast<int>(rows);
  t->LastR = t->NR;
  for (int i = 1; i <= cols; ++i) {
    TDataLink c = NewDataLink(t->NR, kTableLookup);
    c.Column = i;
    c.VarNo = i;
    c.Title = "Column" + std::to_string(i);
    c.LForm = DefaultLookupFormat;
    t->Columns.push_back(std::move(c));
  }
  for (size_t i = 0; i < fmtLines.size() && i < t->Columns.size(); ++i) {
    if (TrimBlanksTabs(fmtLines[i]).empty()) break;
    ApplyFormatLineToColumn(fmtLines[i], t->Columns[i]);
  }
  // Delimited rows end at the last filled line; header-form rows are the
  // rows the header line gives.
  std::string_view body = headerForm ? std::string_view(text).substr(cur.pos) : WithoutTrailingEmptyLines(text);
  if (!ReadDelimitedCells(body, set, *t, fileName)) {
    int e = ErrorState;
    return e ? e : kMsgReadLookup;
  }
  // Header and units lines give the titles.
  auto splitNext = [&](std::string& s) {
    size_t a = s.find_first_not_of(' ');
    s = a == std::string::npos ? std::string() : s.substr(a);
    char sep = set.separator == kSepAny || set.separator == 2 ? ' ' : static_cast<char>(set.separator);
    // A separator inside a quoted heading is part of it.
    size_t p = std::string::npos;
    for (size_t i = 0, q = 0; i < s.size(); ++i) {
      if (s[i] == '\'' || s[i] == '"') q ^= 1;
      if (!q && s[i] == sep) {
        p = i;
        break;
      }
    }
    std::string f = p == std::string::npos ? s : s.substr(0, p);
    s = p == std::string::npos ? std::string() : s.substr(p + 1);
    f = TrimBlanksTabs(f);
    if (f.size() >= 2 && f.front() == '"' && f.back() == '"') {
      std::string u;
      for (size_t i = 1; i + 1 < f.size(); ++i) {
        u += f[i];
        if (f[i] == '"' && f[i + 1] == '"') ++i;
      }
      return TrimBlanksTabs(u);
    }
    return TrimBlanksTabs(Unquote(f));
  };
  // A heading that holds its units ("PR [-]") gives them as a format line
  // does; a units line, when there is one, names them instead.
  if (set.readHeaders) {
    std::string h = set.headerLine;
    for (TDataLink& c : t->Columns) {
      if (TrimBlanksTabs(h).empty()) break;
      c.Title = ColumnTitleFromHeading(splitNext(h));
    }
  }
  if (set.readUnits) {
    std::string u = set.unitsLine;
    for (TDataLink& c : t->Columns) {
      if (TrimBlanksTabs(u).empty()) break;
      c.Title = c.Name() + "\r" + splitNext(u);
    }
  }
  t->SyncGridCounts();
  InstallReadTable(std::move(t), fileName, *path, keepSolution);
  return 0;
}

}  // namespace zor
