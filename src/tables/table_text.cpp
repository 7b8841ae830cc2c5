/*
 * Turns tables into text and back in two forms. The export form is strict: a size line, heading
 * lines for each column, then one "flag value" line per cell, row by row, and its reader must
 * consume lines in exactly the order the writer produced them. Delimited text is loose: fields are
 * cut one at a time with quotes and a separator that may be found along the way, and a text where
 * a number was expected may turn the column into strings or bring up a repair dialog and a second
 * pass. Failures are recorded through SetError, and the cell loops stop once ErrorState is set.
 */
#include "tables/table_text.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "core/charsets.h"
#include "core/errors.h"
#include "core/handles.h"
#include "core/numformat.h"
#include "core/numtext.h"
#include "core/options.h"
#include "core/textutil.h"
#include "core/unattended.h"

namespace zor {

// ---- Text cursor ----------------------------------------------------------

bool TextCursor::ReadLine(std::string& line) {
  // A last line without a line end is still returned, while a text that ends in a line end gives
  // no extra empty line after it.
  if (pos >= text.size()) {
    line.clear();
    return false;
  }
  size_t e = text.find('\n', pos);
  size_t end = e == std::string_view::npos ? text.size() : e;
  line.assign(text.substr(pos, end - pos));
  if (!line.empty() && line.back() == '\r') line.pop_back();
  pos = e == std::string_view::npos ? text.size() : e + 1;
  return true;
}

// Stops quietly at the end of the text; zero or a negative n skips nothing.
void TextCursor::SkipLines(int n) {
  std::string dummy;
  for (int i = 0; i < n && ReadLine(dummy); ++i) {
  }
}

// ---- Fields of lookup text -------------------------------------------------

std::string LookupFieldReader::Field() {
  // Cuts the next field and leaves pos behind its separator. The quote flags describe this field
  // alone, so callers must read them before the next call.
  std::string f;
  bool dq = false, sq = false;
  wasQuoted = false;
  quoteOpen = false;
  // Where the quoted text began and where the last quote closed it.
  size_t quotedFrom = std::string::npos, quotedTo = 0;
  // A row with too few fields gives empty ones for the remaining columns instead of taking them
  // from the next line.
  if (lineEnded) return f;
  while (pos < text.size()) {
    char ch = text[pos];
    // The '\r' is not consumed, so further calls on this row stop here again and answer empty
    // fields until SkipRestOfLine moves on.
    if (ch == '\r') break;  // the line ends here; the rest is skipped after the row
    ++pos;
    if (ch == '\n') {
      lineEnded = true;
      break;
    }
    // Outside quotes a run of blanks counts as one, so columns lined up with blanks don't produce
    // empty fields between them.
    bool quoted = dq || sq;
    if (!quoted && ch == ' ' && prev == ' ') {
      while (pos < text.size() && text[pos] == ' ') ++pos;
      continue;
    }
    prev = ch;
    if (ch == '\t' && AnySep()) sep = kSepTab;
    // A doubled double quote inside double quotes is one quote of the text.
    if (dq && ch == '"' && pos < text.size() && text[pos] == '"') {
      f += ch;
      ++pos;
      continue;
    }
    // A quote of the other kind inside quotes is plain text: "it's" in double quotes keeps its
    // apostrophe.
    if ((ch == '"' && !sq) || (ch == '\'' && !dq)) {
      bool& open = ch == '"' ? dq : sq;
      open = !open;
      // Both positions count in f, not in the source text, because the quote characters themselves
      // are not copied.
      if (quotedFrom == std::string::npos) quotedFrom = f.size();
      quotedTo = f.size();
      wasQuoted = true;
      lastQuote = ch;
      continue;
    }
    if (quoted) {
      f += ch;
      continue;
    }
    // Done before the separator test, so with decimal commas an unquoted "1,5" becomes "1.5" and
    // its comma can't end the field.
    if (IsDecimalComma() && ch == ',') ch = '.';
    // While any separator is accepted, the first list separator met settles sep, and the test
    // below already uses the new value.
    if (AnySep() && ch == ListSeparator) sep = static_cast<uint8_t>(ListSeparator);
    bool isSep = AnySep() ? ch == ' ' : ch == static_cast<char>(sep);
    if (isSep) {
      // Blanks that indent a row would otherwise count as an empty first field and shift the
      // values one column to the right.
      if (AnySep() && f.empty() && rowStart) continue;
      // Blanks before a TAB or a list separator pad the field: that
      // separator is the one that ends it, not a second, empty field.
      if (AnySep()) {
        // With ';' as list separator, "12 ; 34" ends the first field at the blank, finds the ';'
        // behind it and continues after that, giving 12 and 34.
        size_t q = pos;
        while (q < text.size() && text[q] == ' ') ++q;
        if (q < text.size() && (text[q] == '\t' || text[q] == ListSeparator)) {
          sep = text[q] == '\t' ? kSepTab : static_cast<uint8_t>(ListSeparator);
          pos = q + 1;
          prev = text[q];
        }
      }
      break;
    }
    f += ch;
    rowStart = false;
  }
  quoteOpen = dq || sq;
  rowStart = false;
  // Blanks around a value are padding; inside quotes they are text.
  if (!wasQuoted) {
    f = TrimBlanks(f);
  } else if (!quoteOpen) {
    // Padding outside the quotes goes, blanks inside stay. For ` "a b" ,` f is " a b " with
    // quotedFrom 1 and quotedTo 4: cutting at 4 and then dropping the first character leaves "a
    // b". The end is cut first because erasing at the front would shift quotedTo. Where other text
    // stands outside the quotes, that side is left as it is.
    if (f.find_first_not_of(' ', quotedTo) == std::string::npos) f.erase(quotedTo);
    if (f.find_first_not_of(' ') >= quotedFrom) f.erase(0, quotedFrom);
  }
  if (f.size() > 255) f.resize(255);
  return f;
}

// Must run before the first field of each row. It also puts back rowSeparator, so a separator
// found in one row is not carried into the next.
void LookupFieldReader::StartRow() {
  lineEnded = false;
  rowStart = true;
  prev = 0;
  sep = rowSeparator;
}

void LookupFieldReader::SkipRestOfLine() {
  // When Field() has already taken the '\n', pos is at the next row, and skipping again would lose
  // that row.
  if (lineEnded) return;
  size_t e = text.find('\n', pos);
  pos = e == std::string_view::npos ? text.size() : e + 1;
  lineEnded = true;
}

// Walks back line by line over lines holding nothing but blanks, TABs, commas and semicolons, as
// spreadsheets leave below their data. For "1\n;;\n" the end moves from 5 to 4 to 1, and the step
// below takes the line end back in: "1\n". The result is a view into the caller's text, which must
// outlive it.
std::string_view WithoutTrailingEmptyLines(std::string_view text) {
  size_t end = text.size();
  while (end > 0) {
    const size_t lineStart = text.rfind('\n', end - 1);
    const size_t from = lineStart == std::string_view::npos ? 0 : lineStart + 1;
    if (text.substr(from, end - from).find_first_not_of(" \t\r,;") != std::string_view::npos) break;
    if (lineStart == std::string_view::npos) return text.substr(0, 0);
    end = lineStart;
  }
  // Keep the line end of the last filled line.
  if (end < text.size()) ++end;
  return text.substr(0, end);
}

namespace {

// An unfinished last line counts too: "a\nb" is two lines, and so is "a\nb\n".
int64_t CountLines(std::string_view text, size_t from) {
  if (from >= text.size()) return 0;
  int64_t n = std::count(text.begin() + static_cast<std::ptrdiff_t>(from), text.end(), '\n');
  if (text.back() != '\n') ++n;
  return n;
}

// The whole text must be one integer apart from blanks and TABs around it, so "12x" fails and v
// stays untouched. A number too large for 64 bits comes back as the nearest limit, so callers
// still have to check the range.
bool ParseIntStrict(std::string_view s, int64_t& v) {
  size_t a = s.find_first_not_of(" \t");
  if (a == std::string_view::npos) return false;
  size_t b = s.find_last_not_of(" \t");
  std::string t(s.substr(a, b - a + 1));
  char* end = nullptr;
  long long x = std::strtoll(t.c_str(), &end, 10);
  if (end == t.c_str() || *end != '\0') return false;
  v = x;
  return true;
}

// A value of the export form. Exponents beyond a double: 9.99E+3998 is the
// not-set mark, anything larger an open limit.
bool ParseExportValue(std::string_view s, double& v) {
  size_t a = s.find_first_not_of(' ');
  if (a == std::string_view::npos) return false;
  std::string t(s.substr(a));
  while (!t.empty() && (t.back() == ' ' || t.back() == '\r')) t.pop_back();
  size_t e = t.find_first_of("eE");
  if (e != std::string::npos) {
    int64_t ex = 0;
    // Handled before strtod sees the whole number, which would turn every such exponent into
    // infinity or zero and lose the difference between the marks.
    if (ParseIntStrict(std::string_view(t).substr(e + 1), ex) && (ex > 308 || ex < -308)) {
      char* end = nullptr;
      std::string mant = t.substr(0, e);
      // The mantissa is read alone for its size and sign: "9.99E+3998" gives kNotSet, "1.0E+3999"
      // kOpenUpper and "-1.0E+3999" kOpenLower. Exponents below -308 become plain zero.
      double m = std::strtod(mant.c_str(), &end);
      if (end == mant.c_str() || *end != '\0') return false;
      if (ex < -308) v = 0;
      else if (ex == 3998 && m >= 9.98) v = kNotSet;
      else v = m < 0 ? kOpenLower : (m >= 9.98 && ex == 3998 ? kNotSet : kOpenUpper);
      return true;
    }
  }
  char* end = nullptr;
  v = std::strtod(t.c_str(), &end);
  if (end == t.c_str() || *end != '\0') return false;
  // Numbers in this narrow range are read as not set as well, although their exponent fits a
  // double.
  if (v > 9.98e98 && v < 1e99) v = kNotSet;
  return true;
}

}  // namespace

// ---- Export form ---------------------------------------------------------

std::string ExportNumber(double v, int width) {
  if (width < 10) width = 10;
  // Nine places go to the sign, the leading digit, the point, the E and a signed four-digit
  // exponent. Width 17 leaves 8 decimals: 1.5 becomes " 1.50000000E+0000".
  int digits = width - 9;
  std::string mant;
  std::string exps;
  if (IsNotSet(v) || std::isinf(v) || std::isnan(v)) {
    bool neg = v < 0;
    if (IsNotSet(v) && !neg) {
      mant = "9." + std::string("99") + std::string(static_cast<size_t>(std::max(0, digits - 2)), '0');
      exps = "+3998";
    } else {
      mant = "1." + std::string(static_cast<size_t>(digits), '0');
      exps = "+3999";
    }
    return std::string(neg ? "-" : " ") + mant + "E" + exps;
  }
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.*E", digits, std::fabs(v));
  std::string s(buf);
  size_t e = s.find('E');
  // printf writes at least two exponent digits, so the exponent is spelled again with four: "E+05"
  // becomes "E+0005". That keeps ordinary numbers as long as the +3998 and +3999 marks need.
  int ex = std::atoi(s.c_str() + e + 1);
  char eb[16];
  std::snprintf(eb, sizeof eb, "%c%04d", ex < 0 ? '-' : '+', std::abs(ex));
  return std::string(v < 0 ? "-" : " ") + s.substr(0, e) + "E" + eb;
}

std::string WriteTableSection(const TableRec* t, int kind) {
  // ReadTableSection takes this line as "no table" and reports success, so a missing table
  // survives a round trip.
  if (!t) return "0 0\r\n";
  std::string out;
  out += std::to_string(t->NR) + " " + std::to_string(t->ColumnCount()) + "\r\n";
  // Parametric columns need just their variable number, since title and format are taken from the
  // variable when read. Other kinds store title, style and digits, three lines each.
  if (kind == kTableParametric) {
    for (const TDataLink& c : t->Columns) out += std::to_string(c.VarNo) + "\r\n";
  } else {
    for (const TDataLink& c : t->Columns) {
      std::string title = c.Title;
      size_t cr = title.find('\r');
      if (cr != std::string::npos) title.erase(cr, 1);
      out += title + "\r\n" + std::to_string(c.LForm.Style) + "\r\n" + std::to_string(c.LForm.Digits) + "\r\n";
    }
  }
  for (int r = 1; r <= t->NR; ++r)
    for (const TDataLink& c : t->Columns) {
      // Slot 0 of the cell vectors is not used. A column shorter than the table is filled up with
      // not-set cells, because the reader expects exactly NR times the column count.
      const bool in = static_cast<size_t>(r) < c.TableConst.size() && c.TableConst[r];
      const double v = static_cast<size_t>(r) < c.Data.size() ? c.Data[r] : kNotSet;
      int flag = kind == kTableParametric && in ? 1 : 0;
      out += std::to_string(flag) + " " + ExportNumber(v) + "\r\n";
    }
  return out;
}

// Takes cells in the order WriteTableSection wrote them, across each row. Data and TableConst must
// already reach index NR. On a failure the cells read so far keep their new values.
bool ReadExportCells(TextCursor& c, TableRec& t) {
  std::string line;
  for (int r = 1; r <= t.NR; ++r)
    for (TDataLink& col : t.Columns) {
      if (ErrorState != 0) return false;
      if (!c.ReadLine(line)) {
        SetError(kMsgReadLookup);
        return false;
      }
      size_t a = line.find_first_not_of(' ');
      // Splits at the first blank after the flag. The number's own sign place may be a second
      // blank, as in "0  1.5E+0000", and ParseExportValue skips it.
      size_t b = a == std::string::npos ? std::string::npos : line.find(' ', a);
      int64_t flag = 0;
      double v = 0;
      if (b == std::string::npos || !ParseIntStrict(std::string_view(line).substr(a, b - a), flag) ||
          !ParseExportValue(std::string_view(line).substr(b + 1), v)) {
        SetError(kMsgReadLookup);
        return false;
      }
      col.Data[r] = v;
      col.TableConst[r] = flag != 0 ? 1 : 0;
    }
  return true;
}

// A null result means either "no table" or a failure; ok tells them apart, being true just for the
// first.
std::unique_ptr<TableRec> ReadTableSection(TextCursor& c, int kind, bool* ok) {
  if (ok) *ok = false;
  std::string line;
  if (!c.ReadLine(line)) {
    SetError(kMsgReadLookup);
    return nullptr;
  }
  std::string_view lv(line);
  size_t a = lv.find_first_not_of(' ');
  size_t sp = a == std::string_view::npos ? a : lv.find(' ', a);
  int64_t nr = 0, nc = 0;
  if (sp == std::string_view::npos || !ParseIntStrict(lv.substr(a, sp - a), nr) ||
      !ParseIntStrict(lv.substr(sp + 1), nc)) {
    SetError(kMsgReadLookup);
    return nullptr;
  }
  if (nc == 0) {
    if (ok) *ok = true;
    return nullptr;
  }
  int64_t headerLines = kind == kTableParametric ? nc : 3 * nc;
  // The size line is checked against the text before any column is allocated, so a damaged one
  // can't ask for a huge table. A lookup table of 3 rows and 2 columns needs 6 heading lines and 6
  // cell lines, 12 in all. Both limits come before nr * nc, which keeps the product from
  // overflowing.
  if (nr < 0 || nc < 0 || nr > kMaxTableRows || nc > kMaxTableColumns ||
      nr * nc > kMaxTableCells || headerLines + nr * nc > CountLines(c.text, c.pos)) {
    SetError(kMsgReadLookup);
    return nullptr;
  }
  auto t = std::make_unique<TableRec>();
  t->Kind = kind;
  t->NR = static_cast<int>(nr);
  t->LastR = t->NR;
  for (int i = 1; i <= nc; ++i) {
    TDataLink col = NewDataLink(t->NR, kind);
    col.Column = i;
    col.VarNo = i;
    if (kind == kTableParametric) {
      c.ReadLine(line);
      int64_t v = 0;
      if (!ParseIntStrict(line, v)) {
        SetError(kMsgReadLookup);
        return nullptr;
      }
      col.VarNo = static_cast<int32_t>(v);
      BlockRec& m = MainBlock();
      // A number outside the main block's variables is not an error: the column keeps it, without
      // a title or format from a variable.
      if (col.VarNo >= 1 && col.VarNo <= m.NVars()) {
        col.Title = m.Var(col.VarNo).Name;
        col.LForm = m.Var(col.VarNo).DisplayF;
        col.isStrVar = m.Var(col.VarNo).isStringVar;
      }
    } else {
      std::string title, st, dg;
      c.ReadLine(title);
      c.ReadLine(st);
      c.ReadLine(dg);
      int64_t s = 0, d = 0;
      // Checked here because the casts below would squeeze a wrong style into a byte. Digits are
      // clamped instead of refused.
      if (!ParseIntStrict(st, s) || !ParseIntStrict(dg, d) || s < 0 || s > 6) {
        SetError(kMsgReadLookup);
        return nullptr;
      }
      col.Title = ColumnTitleFromHeading(title);
      col.LForm = DecForm{static_cast<uint8_t>(s), static_cast<int16_t>(std::clamp<int64_t>(d, -32768, 32767))};
      col.isStrVar = col.LForm.Style == DecStyle::StrVar;
    }
    t->Columns.push_back(std::move(col));
  }
  if (!ReadExportCells(c, *t)) return nullptr;
  t->SyncGridCounts();
  if (ok) *ok = true;
  return t;
}

// ---- Delimited text cells ------------------------------------------------

namespace {

FileRepairDialog g_defaultRepair;
// Never null: installing a null dialog puts the default back.
FileRepairDialog* g_repair = &g_defaultRepair;

void MakeStringColumn(TDataLink& c) { ConvertColumnToStrings(c); }

// Columns of a first data line: one more than its separator characters.
int CountFieldsInLine(std::string_view line, uint8_t sep) {
  char s = sep == kSepAny || sep == 2 ? ' ' : static_cast<char>(sep);
  return 1 + static_cast<int>(std::count(line.begin(), line.end(), s));
}

}  // namespace

std::vector<std::string> LineFields(std::string_view line, uint8_t sep, std::vector<bool>* quoted) {
  // Cutting at the line end first means the reader sees one row, whatever follows in the caller's
  // text.
  const size_t cut = line.find_first_of("\r\n");
  LookupFieldReader fr{line.substr(0, cut), 0, sep};
  std::vector<std::string> out;
  if (quoted) quoted->clear();
  while (!fr.AtEof() && !fr.lineEnded) {
    out.push_back(fr.Field());
    if (quoted) quoted->push_back(fr.wasQuoted);
  }
  // Separators at the end of a line make no columns: "a,b,," gives two fields. A quoted empty
  // field is kept if the caller asked for the quote flags. Both lists shrink together so their
  // indexes still match.
  while (!out.empty() && out.back().empty() && !(quoted && quoted->back())) {
    out.pop_back();
    if (quoted) quoted->pop_back();
  }
  return out;
}

// True when each name is quoted and the next line has at least one filled field without quotes,
// such as "x" "y" above 1 2. If the next line is all quoted too, the first can't be told from data
// and the answer is false.
bool IsHeadingsLine(std::string_view line, std::string_view next, uint8_t sep) {
  std::vector<bool> q;
  const std::vector<std::string> names = LineFields(line, sep, &q);
  if (names.empty()) return false;
  for (bool b : q)
    if (!b) return false;
  const std::vector<std::string> cells = LineFields(next, sep, &q);
  for (size_t i = 0; i < cells.size(); ++i)
    if (!q[i] && !cells[i].empty()) return true;
  return false;
}

// Nobody to answer: the read is abandoned as without a screen (message 749).
FileRepairDialog& FileRepair() { return NobodyToAnswer() ? g_defaultRepair : *g_repair; }

// The dialog is kept by pointer and not owned, so it must stay alive until another one, or null,
// is installed.
void InstallFileRepairDialog(FileRepairDialog* d) { g_repair = d ? d : &g_defaultRepair; }

// Fills t row by row and hands the settings actually used back in set. The table must have its
// shape beforehand; it is reshaped here only when the repair dialog changes the settings.
bool ReadDelimitedCells(std::string_view text, DelimitedReadSettings& set, TableRec& t,
                        std::string_view fileName) {
  t.EnsureColumnSizes();
  bool haveAnswer = false;
  bool convert = false;
  // Each pass reads from the top. A restart follows only from an answer of the repair dialog, and
  // haveAnswer lets that be asked once.
  for (int attempt = 0; attempt < 3; ++attempt) {
    TextCursor cur(text);
    cur.SkipLines(set.skipLines);
    if (set.readHeaders) cur.ReadLine(set.headerLine);
    if (set.readUnits) cur.ReadLine(set.unitsLine);
    LookupFieldReader fr{text, cur.pos, set.separator};
    bool restart = false;
    for (int r = 1; r <= t.NR && ErrorState == 0 && !restart; ++r) {
      fr.StartRow();
      for (int ci = 1; ci <= t.ColumnCount(); ++ci) {
        TDataLink& c = t.Columns[ci - 1];
        std::string f = fr.Field();
        if (f.empty() && fr.AtEof()) {
          // The file ended early: the cells not read keep their values.
          ErrorBeep();
          set.separator = fr.sep;
          return ErrorState == 0;
        }
        // An empty field, or "" (a spreadsheet's empty cell), is not set.
        if (fr.EmptyCell(f)) {
          c.Data[r] = kNotSet;
          continue;
        }
        if (c.isStrVar) {
          // A string cell holds the string's index as a number; an index of zero or less is stored
          // as not set.
          int idx = InternString(f);
          c.Data[r] = idx > 0 ? idx : kNotSet;
          continue;
        }
        bool ok = false;
        double v = ParseRealOrInf(IsDecimalComma() ? LocalizeDecimalPoint(f) : f, ok);
        // '12' in single quotes is a string and fails this test although it parses; "12" in double
        // quotes is stored as the number 12.
        if (ok && !(fr.wasQuoted && !f.empty() && fr.lastQuote == '\'')) {
          c.Data[r] = v;
          continue;
        }
        // A text in quotes is a string as written: its column holds strings
        // without a question (single quotes are the program's own mark of a
        // string; a number in double quotes stays a number).
        if (fr.wasQuoted) {
          MakeStringColumn(c);
          int idx = InternString(f);
          c.Data[r] = idx > 0 ? idx : kNotSet;
          continue;
        }
        SetPlaceholder(1, "'" + f + "'");
        SetPlaceholder(2, "row " + std::to_string(r) + " column " + std::to_string(ci));
        // Below row 1 the layout has already worked for a row, so the question is just whether
        // this column holds strings. A yes converts the whole column, and its later texts take the
        // isStrVar path above without asking again.
        if (r > 1) {
          int ans = Alert(LoadMessage(kMsgPasteNonNumeric), kAlertWarningYesNo, true);
          if (ans != kModalYes) {
            // Nobody chose No in a run nobody watches: the read failed, and
            // the message says which file, not that a user cancelled.
            if (QuestionsAnsweredUnseen()) {
              SetPlaceholder(1, std::string(fileName));
              SetError(kMsgLookupReadAborted);
            } else {
              SetError(kMsgCancelled);
            }
            return false;
          }
          MakeStringColumn(c);
          int idx = InternString(f);
          c.Data[r] = idx > 0 ? idx : kNotSet;
          continue;
        }
        // In row 1 a text may just as well mean headings or a wrong separator, so it is accepted
        // silently only when strings are allowed or the user has already agreed to convert.
        if (set.allowStrings || (haveAnswer && convert)) {
          MakeStringColumn(c);
          int idx = InternString(f);
          c.Data[r] = idx > 0 ? idx : kNotSet;
          continue;
        }
        if (haveAnswer) {
          SetError(kMsgCancelled);
          return false;
        }
        const FileRepairAnswer a = FileRepair().Ask(std::string(fileName), set);
        set.asked = true;
        haveAnswer = true;
        if (!a.ok) {
          SetPlaceholder(1, fileName);
          SetError(kMsgLookupReadAborted);
          return false;
        }
        convert = a.convertToStrings;
        bool changed = a.skipLines != set.skipLines || a.separator != set.separator ||
                       a.readHeaders != set.readHeaders || a.readUnits != set.readUnits;
        // Same settings would fail at the same field, so no new pass is made: either the column is
        // converted and reading goes on from here, or the read is cancelled.
        if (!changed) {
          if (!convert) {
            SetError(kMsgCancelled);
            return false;
          }
          MakeStringColumn(c);
          int idx = InternString(f);
          c.Data[r] = idx > 0 ? idx : kNotSet;
          continue;
        }
        set.skipLines = std::max(0, a.skipLines);
        set.separator = a.separator;
        set.readHeaders = a.readHeaders;
        set.readUnits = a.readUnits;
        // Re-shape the table for the new settings and read again.
        TextCursor c2(text);
        c2.SkipLines(set.skipLines);
        std::string tmp;
        if (set.readHeaders) c2.ReadLine(tmp);
        if (set.readUnits) c2.ReadLine(tmp);
        // Noted before the first data line is read, because the row count below has to include
        // that line.
        size_t firstPos = c2.pos;
        std::string first;
        c2.ReadLine(first);
        int cols = std::clamp(CountFieldsInLine(first, set.separator), 1, kMaxLookupColumns);
        int64_t rows = std::clamp<int64_t>(CountLines(text, firstPos), 1, kMaxTableRows);
        // Columns are added at the end but not taken away: if the new separator gives fewer
        // fields, the surplus columns stay and read as not set.
        if (cols > t.ColumnCount()) t.InsertDeleteColumns(t.ColumnCount(), cols - t.ColumnCount());
        for (int k = 1; k <= t.ColumnCount(); ++k) {
          TDataLink& nc = t.Columns[k - 1];
          if (nc.Title.rfind("New ", 0) == 0) {
            nc.Title = "Column" + std::to_string(k);
            nc.LForm = DecForm{DecStyle::Auto, 3};
          }
        }
        t.SetRowCount(static_cast<int>(rows));
        // Values stored by the abandoned pass would otherwise remain in cells the next pass
        // doesn't reach.
        t.ClearRows();
        restart = true;
        break;
      }
      // Fields beyond the last column are dropped, and the next row starts on its own line.
      if (!restart) fr.SkipRestOfLine();
    }
    if (!restart) {
      // Hands back the separator the reader ended with, so the caller learns what was found when
      // it had left the choice open.
      set.separator = fr.sep;
      return ErrorState == 0;
    }
  }
  return ErrorState == 0;
}

}  // namespace zor
