// Text and export forms of the document, and the conversion of an equations
// text between the decimal-point and decimal-comma conventions.
#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "core/binio.h"
#include "core/charsets.h"
#include "core/handles.h"
#include "core/numformat.h"
#include "core/textutil.h"
#include "documents/doc_binary.h"
#include "documents/doc_io.h"
#include "equations/text_regions.h"
#include "tables/table_model.h"

namespace zor {

// Writes a document as plain text or as a line-by-line export file, reads both back, and switches
// an equations text between decimal conventions. Both decoders start from a cleared document with
// default settings, cut the equations at the first zero byte, convert them with TextFromFile, take
// their directives, and then let a $KEYBOARD directive decide the decimal separator. The export
// form has hardly any labels: meaning comes from line order alone, so EncodeExportDocument and
// DecodeExportDocument must change together. Variables come before tables in it, because a
// Parametric column refers to a variable by number.
void TakeDefaultSettings(DocumentData& d) {
  d.Units = DefaultUnitInfo();
  d.Stop = DefaultStopCriteria();
  d.DefaultVars = UserDefaultVarInfo();
  d.OptionsBlock = DefaultOptionsBlock();
  d.CustomColors = DefaultCustomColors();
  d.Integral = DefaultIntegralStepSettings();
  // The options a binary document stores beside these: the complex mode and
  // the largest condition number (kept in the first window slot).
  d.Complex = DefaultFormatInfo().doComplex;
  d.Usingj = DefaultFormatInfo().Usingj;
  // The slots are created only when there are none, because the next line writes to the first one;
  // existing placements are kept.
  if (d.Windows.Slots.empty()) d.Windows.Slots.assign(kLoopedWindowSlots, WindowPlacementRec{});
  d.Windows.Slots[0].D = DefaultFormatInfo().ConditionNumberMaxExp;
}

namespace {

// Only a line feed without a carriage return before it gains one, so "a\nb\r\nc" becomes
// "a\r\nb\r\nc" and a second pass changes nothing. A carriage return standing alone is left as it
// is.
std::string ToCrLfText(const std::string& s) {
  std::string t;
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '\n' && (i == 0 || s[i - 1] != '\r')) t += '\r';
    t += s[i];
  }
  return t;
}

// Everything the caller had in d is dropped, so this must run before the first field is read into
// it.
void InitDefaults(DocumentData& d) {
  d = DocumentData{};
  TakeDefaultSettings(d);
  d.Version = ProgramDocumentVersion();
}

// Extended values as text: the markers by their stored spelling, others in
// shortest round-trip form.
std::string NumText(double v) {
  // The marker and the infinities go first, as their stored spellings lie beyond the range of a
  // double and printf could not produce them.
  if (IsNotSet(v)) return "9.99E+3998";
  if (std::isinf(v)) return v > 0 ? "1E+3999" : "-1E+3999";
  char buf[40];
  // Seventeen significant digits bring back the same double when read again; 0.1 is written as
  // 0.10000000000000001.
  std::snprintf(buf, sizeof buf, "%.17G", v);
  return buf;
}

// Blanks and tabs are dropped wherever they stand and a comma counts as the point, so "1 234,5"
// reads as 1234.5. Empty text, trailing characters and NaN are refused.
bool ParseNum(const std::string& s, double& v) {
  std::string t;
  for (char c : s)
    if (c != ' ' && c != '\t') t += c == ',' ? '.' : c;
  if (t.empty()) return false;
  char* end = nullptr;
  errno = 0;
  v = std::strtod(t.c_str(), &end);
  if (end == t.c_str() || *end != '\0' || std::isnan(v)) return false;
  // Both 9.99E+3998 and 1E+3999 overflow to infinity in strtod, so only the spelling can tell the
  // not-set marker from an open limit. The sign is split off first to make the test work for
  // negative text too.
  if (std::isinf(v) || std::fabs(v) > 1e306) {
    const bool neg = t[0] == '-';
    const std::string body = neg ? t.substr(1) : t;
    if (body.rfind("9.99E", 0) == 0 || body.rfind("9.99e", 0) == 0) v = neg ? -kNotSet : kNotSet;
    else v = neg ? kOpenLower : kOpenUpper;
  }
  return true;
}

// Going through ParseNum means that "5.0" and "1E3" are accepted as whole numbers, while 2.5 is
// not. Both bounds are inclusive and are tested before the cast, which is undefined for a double
// out of range. On failure v is left alone.
bool ParseInt(const std::string& s, long long& v, long long lo, long long hi) {
  double x = 0;
  if (!ParseNum(s, x) || std::isinf(x) || x != std::floor(x) || x < static_cast<double>(lo) ||
      x > static_cast<double>(hi))
    return false;
  v = static_cast<long long>(x);
  return true;
}

// Low byte first; the cast restores the sign, so FF FF reads as -1. SetI16 is the inverse.
int16_t I16Of(const std::array<uint8_t, kOptionsBlockSize>& b, size_t off) {
  return static_cast<int16_t>(b[off] | (b[off + 1] << 8));
}
void SetI16(std::array<uint8_t, kOptionsBlockSize>& b, size_t off, int v) {
  b[off] = static_cast<uint8_t>(v & 0xFF);
  b[off + 1] = static_cast<uint8_t>((static_cast<unsigned>(v) >> 8) & 0xFF);
}

// A table cell of the export form: the sign or a blank, one digit, the point,
// eleven digits, "E", the exponent's sign and four exponent digits.
std::string ExportCellText(double v) {
  // Not-set and infinite values share one marker, which has the same 20 characters as an ordinary
  // cell.
  if (IsNotSet(v) || !std::isfinite(v)) return " 9.99000000000E+3998";
  char buf[48];
  std::snprintf(buf, sizeof buf, "%.11E", v);
  std::string t = buf;
  const size_t e = t.find('E');
  const char sign = t[e + 1];
  // printf gives at least two exponent digits, padded here to four: -12.5 is first
  // -1.25000000000E+01 and ends as -1.25000000000E+0001.
  std::string digits = t.substr(e + 2);
  while (digits.size() < 4) digits.insert(digits.begin(), '0');
  t = t.substr(0, e) + "E" + sign + digits;
  if (t[0] != '-') t.insert(t.begin(), ' ');
  return t;
}

// The current table of a kind, or null.
const TableRec* ExportedTable(const DocumentData& d, int kind) {
  // Kinds count from 1, the lists from 0.
  const auto& list = d.Tables.Lists[static_cast<size_t>(kind - 1)];
  if (list.empty()) return nullptr;
  const int32_t cur = d.Tables.Current[static_cast<size_t>(kind - 1)];
  // Current also counts from 1. A value outside the list, zero included, falls back to the first
  // table.
  const auto& t = cur >= 1 && static_cast<size_t>(cur) <= list.size() ? list[static_cast<size_t>(cur - 1)]
                                                                         : list.front();
  // A table without rows or columns is treated as none, so callers need no check for an empty
  // grid.
  return t && t->NR > 0 && t->ColumnCount() > 0 ? t.get() : nullptr;
}

// The Parametric or Lookup table section of the export form, "0 0" for none.
void WriteExportTable(std::string& o, const DocumentData& d, int kind) {
  auto line = [&](const std::string& s) { o += s + "\r\n"; };
  const TableRec* t = ExportedTable(d, kind);
  if (!t) {
    line("0 0");
    return;
  }
  line(std::to_string(t->NR) + " " + std::to_string(t->ColumnCount()));
  // A Parametric column needs one line, its variable's number, since name and format stand in the
  // variable list. A Lookup column takes three lines: heading, style and digits.
  for (const TDataLink& c : t->Columns) {
    if (kind == kTableParametric) {
      line(std::to_string(c.VarNo));
    } else {
      // The heading as "name[units]": units given without brackets get them,
      // so that the reader finds them again.
      std::string title = c.Name();
      std::string units = c.UnitsPart();
      if (!units.empty() && units.front() != '[') units = "[" + units + "]";
      title += units;
      line(title.substr(0, 255));
      line(std::to_string(static_cast<int>(c.LForm.Style)));
      line(std::to_string(c.LForm.Digits));
    }
  }
  // Cells run along each row before the next row starts, and the decoder fills them in that same
  // order. The leading 1 marks an input cell; Lookup cells get 0 here.
  for (int row = 1; row <= t->NR; ++row)
    for (int col = 1; col <= t->ColumnCount(); ++col) {
      const bool input = kind == kTableParametric && t->IsInput(row, col);
      line(std::string(input ? "1" : "0") + " " + ExportCellText(t->Cell(row, col)));
    }
}

}  // namespace

// ---- Text form ----

std::vector<uint8_t> EncodeTextDocument(const DocumentData& d) {
  // The header, "{$DS.}" or "{$DS,}", must be the very first text, since the decoder removes it
  // only from the start.
  std::string t = "{$DS";
  t += d.FileDecimalSeparator == ',' ? ',' : '.';
  t += "}";
  // Protected equations stay protected in this form too: the password goes
  // after the text, where the reader takes it from (as in the binary form).
  std::string protection;
  if (!d.Password.empty()) protection = "{$PW$ " + d.Password.substr(0, 30) + "}";
  t += ToCrLfText(d.Equations + protection);
  // The zero byte ends the text for the decoder, so the line break after it never becomes part of
  // the equations.
  t += '\0';
  t += "\r\n";
  return std::vector<uint8_t>(t.begin(), t.end());
}

// Any bytes can be read as text, so this does not fail; input without a header or zero byte is
// taken whole.
bool DecodeTextDocument(const uint8_t* p, size_t n, DocumentData& d) {
  InitDefaults(d);
  // Set after InitDefaults, which would clear it again.
  d.TakesDefaultSettings = true;
  std::string t(reinterpret_cast<const char*>(p), n);
  size_t z = t.find('\0');
  if (z != std::string::npos) t.resize(z);
  // Only a whole header is one; anything else is text.
  const TextFormHeader header = ReadTextFormHeader(t);
  // Without a header the separator stays at its initial value. With one, the header is erased
  // before the text is converted, so it does not show up among the equations.
  if (header.separator) {
    d.FileDecimalSeparator = header.separator;
    t.erase(0, header.length);
  }
  d.Equations = TextFromFile(t);
  TakeDirectives(d.Equations, d);
  TakeStatedDecimalSeparator(d);
  return true;
}

// ---- Export form ----

std::vector<uint8_t> EncodeExportDocument(const DocumentData& d) {
  std::string o;
  auto line = [&](const std::string& s) { o += s + "\r\n"; };
  auto num = [&](long long v) { line(std::to_string(v)); };
  // The format number steers the decoder: below -800 it expects twenty min/max variables instead
  // of ten, and below -302 Lookup columns with heading, style and digits.
  num(-854);
  num(static_cast<int>(d.Units.Units));
  num(static_cast<int>(d.Units.Specific));
  num(static_cast<int>(d.Units.TUnits));
  num(static_cast<int>(d.Units.PUnits));
  num(static_cast<int>(d.Units.Trig));
  line(NumText(d.Units.RDConv));
  line(NumText(d.Stop.ResidTol));
  line(NumText(d.Stop.VarChangeTol));
  num(d.Stop.Iterations);
  num(d.Stop.Time);
  const auto& ob = d.OptionsBlock;
  num(ob[0] != 0 ? 1 : 0);
  num(I16Of(ob, 1));
  num(I16Of(ob, 3));
  // The tolerance is a ten-byte extended number at offsets 5 to 14, which is why the next setting
  // starts at 15.
  ByteReader tr(ob.data() + 5, 10);
  line(NumText(tr.Extended()));
  num(I16Of(ob, 15));
  // Twenty 16-bit numbers fill offsets 73 to 112. The method at offset 37 follows them in the file
  // although it lies earlier in the block, and the decoder reads it in that place.
  for (int i = 0; i < 20; ++i) num(I16Of(ob, 73 + 2 * static_cast<size_t>(i)));
  num(I16Of(ob, 37));
  std::string eq = ToCrLfText(d.Equations);
  // One more than the line feeds, as the last line has none of its own: "a\r\nb" counts as 2, and
  // the zero byte written next belongs to the second line.
  long long c = std::count(eq.begin(), eq.end(), '\n') + 1;
  num(c);
  o += eq;
  o += '\0';
  o += "\r\n";
  num(static_cast<long long>(d.MainVariables.size()));
  for (const VariableRec& v : d.MainVariables) {
    line(v.Name);
    line(NumText(v.Value));
    line(NumText(v.Guess));
    line(NumText(v.Lower));
    line(NumText(v.Upper));
    line(v.Units);
    num(v.DisplayF.Style);
    num(v.DisplayF.Digits);
  }
  WriteExportTable(o, d, kTableParametric);
  WriteExportTable(o, d, kTableLookup);
  // After the tables, lines a reader of the older form passes over: the
  // Lookup table's name and its text cells (their values are indices into
  // this run's strings, which mean nothing to another).
  if (const TableRec* t = ExportedTable(d, kTableLookup)) {
    line("LookupTableName");
    line(t->Name);
    // The cells are collected first because their number is written ahead of them, and values
    // without a text are left out of that number.
    std::vector<std::string> cells;
    for (const TDataLink& c : t->Columns) {
      if (!c.isStrVar) continue;
      for (int row = 1; row <= t->NR; ++row) {
        const double v = t->Cell(row, c.Column);
        // A value that is not an index into the present strings has no text to write, so the cell
        // is passed over.
        if (IsNotSet(v) || !(v >= 1 && v <= StringTableCount())) continue;
        std::string text = StringByIndex(static_cast<int>(std::lround(v)));
        // A line break inside a text would split its entry in two and shift everything read after
        // it; blanks take its place.
        std::replace(text.begin(), text.end(), '\r', ' ');
        std::replace(text.begin(), text.end(), '\n', ' ');
        cells.push_back(std::to_string(row) + " " + std::to_string(c.Column) + " " + text);
      }
    }
    line("LookupTextCells");
    line(std::to_string(cells.size()));
    for (const std::string& c : cells) line(c);
  }
  return std::vector<uint8_t>(o.begin(), o.end());
}

// Takes the lines strictly in order and stops at the first that does not fit, giving the reason.
// On failure d is left partly filled, so a caller should use it only after true.
bool DecodeExportDocument(const uint8_t* p, size_t n, DocumentData& d, std::string& reason) {
  InitDefaults(d);
  // Lines are split in memory: the file itself is never rewritten.
  std::vector<std::string> lines;
  {
    std::string cur;
    for (size_t i = 0; i < n; ++i) {
      char c = static_cast<char>(p[i]);
      if (c == '\r' || c == '\n') {
        lines.push_back(cur);
        cur.clear();
        // A carriage return with its line feed ends one line, not two. Either character alone also
        // ends a line, and blank lines are kept because each line's position carries meaning.
        if (c == '\r' && i + 1 < n && p[i + 1] == '\n') ++i;
      } else {
        cur += c;
      }
    }
    if (!cur.empty()) lines.push_back(cur);
  }
  size_t at = 0;
  auto bad = [&](const char* what) {
    // The count of lines already taken equals the number, from 1, of the line just read, which is
    // the one reported.
    reason = std::string("malformed export file (") + what + ", line " + std::to_string(at) + ")";
    return false;
  };
  auto next = [&](std::string& s) {
    if (at >= lines.size()) return false;
    s = lines[at++];
    return true;
  };
  auto nextInt = [&](long long& v, long long lo, long long hi) {
    std::string s;
    return next(s) && ParseInt(s, v, lo, hi);
  };
  auto nextNum = [&](double& v) {
    std::string s;
    return next(s) && ParseNum(s, v);
  };
  long long format = 0, v = 0;
  if (!nextInt(format, -100000, 0)) return bad("format number");
  long long u[5];
  for (long long& x : u)
    if (!nextInt(x, 0, 3)) return bad("unit system");
  // The loop allows up to 3 for all five numbers, but only the pressure unit has that many
  // choices. The ranges are settled before the casts to the enumerations.
  if (u[0] > 1 || u[1] > 1 || u[2] > 1 || u[4] > 1) return bad("unit system");
  d.Units.Units = static_cast<UnitType>(u[0]);
  d.Units.Specific = static_cast<SpecificType>(u[1]);
  d.Units.TUnits = static_cast<TUnitType>(u[2]);
  d.Units.PUnits = static_cast<PUnitType>(u[3]);
  d.Units.Trig = static_cast<TrigType>(u[4]);
  // The energy unit and the extra units have no line in this form, so they get fixed values here.
  d.Units.EUnits = EnergyType::kJoule;
  d.Units.ExtraU.fill(0);
  if (!nextNum(d.Units.RDConv)) return bad("angle factor");
  if (!nextNum(d.Stop.ResidTol) || !nextNum(d.Stop.VarChangeTol)) return bad("stop criteria");
  if (!nextInt(v, -32768, 32767)) return bad("stop criteria");
  // A negative iteration count is replaced by 1000; zero is kept.
  d.Stop.Iterations = static_cast<int16_t>(v < 0 ? 1000 : v);
  if (!nextInt(v, INT32_MIN, INT32_MAX)) return bad("stop criteria");
  d.Stop.Time = static_cast<int32_t>(v);
  auto& ob = d.OptionsBlock;
  if (!nextInt(v, -32768, 32767)) return bad("min/max settings");
  ob[0] = v != 0;
  if (!nextInt(v, -32768, 32767)) return bad("min/max settings");
  SetI16(ob, 1, static_cast<int>(v));
  if (!nextInt(v, -32768, 32767)) return bad("min/max settings");
  SetI16(ob, 3, static_cast<int>(v));
  double tol = 0;
  if (!nextNum(tol)) return bad("min/max settings");
  ByteWriter tw;
  tw.Extended(tol);
  std::copy(tw.data().begin(), tw.data().end(), ob.begin() + 5);
  if (!nextInt(v, -32768, 32767)) return bad("min/max settings");
  SetI16(ob, 15, static_cast<int>(v));
  // -854 gives twenty variables and -800 gives ten. With ten, the other ten places keep their
  // defaults from InitDefaults.
  const int indep = format < -800 ? 20 : 10;
  for (int i = 0; i < indep; ++i) {
    if (!nextInt(v, -32768, 32767)) return bad("min/max variables");
    SetI16(ob, 73 + 2 * static_cast<size_t>(i), static_cast<int>(v));
  }
  if (!nextInt(v, -32768, 32767)) return bad("min/max method");
  SetI16(ob, 37, static_cast<int>(v));
  long long c = 0;
  if (!nextInt(c, 0, static_cast<long long>(lines.size()))) return bad("equation line count");
  // The count was already limited to the whole file; this checks it against the lines still left,
  // so the loop below cannot run past the end.
  if (at + static_cast<size_t>(c) > lines.size()) return bad("equations");
  std::string eq;
  for (long long i = 0; i < c; ++i) {
    if (i) eq += "\r\n";
    eq += lines[at++];
  }
  // The last equations line ends with the zero byte the encoder wrote; it is cut off here with all
  // that follows it.
  size_t z = eq.find('\0');
  if (z != std::string::npos) eq.resize(z);
  d.Equations = TextFromFile(eq);
  TakeDirectives(d.Equations, d);
  TakeStatedDecimalSeparator(d);
  long long nv = 0;
  if (!nextInt(nv, 0, kMaxVariables)) return bad("variable count");
  for (long long k = 0; k < nv; ++k) {
    VariableRec var;
    std::string name, units;
    if (!next(name) || name.empty()) return bad("variable name");
    var.Name = TextFromFile(name).substr(0, 30);
    if (!nextNum(var.Value) || !nextNum(var.Guess) || !nextNum(var.Lower) || !nextNum(var.Upper))
      return bad("variable values");
    // Limits of 1e98 or beyond in either direction count as open, so an upper limit of 1E99
    // becomes kOpenUpper.
    if (var.Upper >= 1e98) var.Upper = kOpenUpper;
    if (var.Lower <= -1e98) var.Lower = kOpenLower;
    if (!next(units)) return bad("variable units");
    var.Units = TextFromFile(units).substr(0, 30);
    long long style = 0, digits = 0;
    if (!nextInt(style, -32768, 32767) || !nextInt(digits, -32768, 32767)) return bad("display format");
    // A style outside the known range is ignored and the record's initial one stays.
    if (style >= 0 && style <= DecStyle::TimeForm) var.DisplayF.Style = static_cast<uint8_t>(style);
    var.DisplayF.Digits = static_cast<int16_t>(digits);
    var.UCName = UpperName(var.Name);
    var.ArrayNo = -32766;
    var.Show = 1;
    var.HoldValue = 0;
    // Both a plain name such as s$ and an array element such as s$[2] mark a string variable.
    var.isStringVar = var.Name.back() == '$' || var.Name.find("$[") != std::string::npos;
    // A string variable's value is the index of its text: it is shown as
    // that text whatever format the file gave it.
    // A number is never shown as a string's text (as the binary form reads it).
    if (var.isStringVar)
      var.DisplayF = {DecStyle::StrVar, 0};
    else if (var.DisplayF.Style == DecStyle::StrVar)
      var.DisplayF.Style = 3;
    d.MainVariables.push_back(std::move(var));
  }
  // The Parametric and Lookup tables: "0 0" when there is none.
  std::shared_ptr<TableRec> lookupRead;
  for (int kind : {kTableParametric, kTableLookup}) {
    std::string s;
    if (!next(s)) return bad("table");
    long long rows = 0, cols = 0;
    char extra = 0;
    // Exactly two numbers may stand on the line: the third field catches trailing text, so "3 2 x"
    // gives 3 matches and is refused.
    if (std::sscanf(s.c_str(), "%lld %lld %c", &rows, &cols, &extra) != 2) return bad("table");
    // No column or cell lines follow a table without rows, so reading goes on with the next kind.
    if (rows <= 0) continue;
    // Rows and columns are bounded before they are multiplied. Each cell has a line of its own, so
    // a 3 by 2 table needs at least six more lines; a larger claim is refused before memory is
    // taken for it.
    if (rows > kMaxTableRows || cols < 1 || cols > kMaxTableColumns || rows * cols > kMaxTableCells ||
        static_cast<uint64_t>(rows * cols) > lines.size() - at)
      return bad("table size");
    auto t = std::make_shared<TableRec>();
    t->Kind = kind;
    t->NR = static_cast<int32_t>(rows);
    t->FirstR = 1;
    t->LastR = t->NR;
    t->ID = 1;
    t->Name = kind == kTableParametric ? "Table 1" : "Lookup 1";
    for (long long c = 1; c <= cols; ++c) {
      TDataLink col = NewDataLink(t->NR, kind);
      col.Column = static_cast<int32_t>(c);
      col.VarNo = static_cast<int32_t>(c);
      // From format -302 upward a Lookup column has a single number line, which is read and
      // dropped, and the heading is made up as Column1, Column2 and so on.
      if (kind == kTableParametric || format >= -302) {
        long long vn = 0;
        if (!nextInt(vn, 0, kind == kTableParametric ? static_cast<long long>(d.MainVariables.size()) : 32767))
          return bad("table column");
        if (kind == kTableParametric) {
          if (vn < 1) return bad("table column");
          // The number was checked against the variable list and is at least 1, so the index is
          // valid. Heading, format and string flag come from that variable.
          const VariableRec& var = d.MainVariables[static_cast<size_t>(vn - 1)];
          col.VarNo = static_cast<int32_t>(vn);
          col.Title = var.Name;
          col.LForm = var.DisplayF;
          col.isStrVar = var.isStringVar;
        } else {
          col.Title = "Column" + std::to_string(c);
        }
      } else {
        std::string title;
        long long style = 0, digits = 0;
        if (!next(title) || !nextInt(style, 0, 6) || !nextInt(digits, -32768, 32767)) return bad("table column");
        title = TextFromFile(title);
        const size_t br = title.find('[');
        // A carriage return separates name and units in the stored heading: "T[C]" becomes
        // "T\r[C]". A heading that starts with the bracket is left whole.
        if (br != std::string::npos && br > 0) title.insert(br, "\r");
        col.Title = title;
        col.LForm = DecForm{static_cast<uint8_t>(style), static_cast<int16_t>(digits)};
        col.isStrVar = col.LForm.Style == 4;
      }
      t->Columns.push_back(std::move(col));
    }
    t->SyncGridCounts();
    for (int row = 1; row <= t->NR; ++row)
      for (int c = 1; c <= t->ColumnCount(); ++c) {
        std::string cell;
        if (!next(cell)) return bad("table cell");
        long long flag = 0;
        double v = 0;
        std::string f, num;
        const size_t sp = cell.find_first_not_of(' ');
        const size_t mid = sp == std::string::npos ? sp : cell.find(' ', sp);
        // The first word is the input flag and the rest the value. Blanks before the flag are
        // skipped, and those in front of the number are dropped by ParseNum.
        if (mid == std::string::npos || !ParseInt(cell.substr(0, mid), flag, -1, 1) ||
            !ParseNum(cell.substr(mid), v))
          return bad("table cell");
        // Open limits have no meaning in a cell, so anything beyond 1e306 is not set. The narrow
        // range below 1e99 does the same for the shorter marker 9.99E98.
        if (std::fabs(v) > 1e306 || (v > 9.98e98 && v < 1e99)) v = kNotSet;
        TDataLink& col = t->Columns[static_cast<size_t>(c - 1)];
        col.Data[static_cast<size_t>(row)] = v;
        col.TableConst[static_cast<size_t>(row)] = flag != 0;
      }
    // The sums can be filled only now, when the last row has been read.
    if (kind == kTableParametric && FormatInfo().ShowSum)
      for (int c = 1; c <= t->ColumnCount(); ++c) t->FillSumAvg(c);
    // The pointer is copied before the move below empties t; table and list then share one object,
    // so later changes through it reach the document.
    if (kind == kTableLookup) lookupRead = t;
    d.Tables.Lists[static_cast<size_t>(kind - 1)] = {std::move(t)};
    d.Tables.Current[static_cast<size_t>(kind - 1)] = 1;
  }
  // The Lookup table's name and text cells, where the file has them.
  TableRec* lookup = lookupRead.get();
  std::string s;
  // The tail is optional: a file that ends after its tables is complete. An unknown line ends the
  // reading without an error.
  while (next(s)) {
    if (s == "LookupTableName") {
      std::string name;
      if (!next(name)) return bad("Lookup table name");
      if (lookup && !name.empty()) lookup->Name = TextFromFile(name).substr(0, 255);
    } else if (s == "LookupTextCells") {
      long long count = 0;
      if (!nextInt(count, 0, static_cast<long long>(lines.size() - at))) return bad("Lookup text cells");
      for (long long k = 0; k < count; ++k) {
        std::string cell;
        if (!next(cell)) return bad("Lookup text cell");
        long long row = 0, col = 0;
        // Only the first two blanks separate fields, so "2 1 hot water" is row 2, column 1 and the
        // text "hot water".
        const size_t a = cell.find(' ');
        const size_t b = a == std::string::npos ? a : cell.find(' ', a + 1);
        if (b == std::string::npos || !ParseInt(cell.substr(0, a), row, 1, kMaxTableRows) ||
            !ParseInt(cell.substr(a + 1, b - a - 1), col, 1, kMaxTableColumns))
          return bad("Lookup text cell");
        if (!lookup || row > lookup->NR || col > lookup->ColumnCount()) return bad("Lookup text cell");
        TDataLink& c = lookup->Columns[static_cast<size_t>(col - 1)];
        if (!c.isStrVar) return bad("Lookup text cell");
        // The number read with the cell was an index of the run that wrote the file; it is
        // replaced by the index of the same text in this run.
        c.Data[static_cast<size_t>(row)] = InternString(TextFromFile(cell.substr(b + 1)));
      }
    } else {
      break;  // lines of a later form
    }
  }
  return true;
}

// ---- Decimal conventions ----

namespace {

// A $KEYBOARD US or EU directive of a text: from its "$" to its line's end,
// and the convention it names.
struct KeyboardDirective {
  size_t from, to;
  char separator;
};

// The $KEYBOARD directives of a text in text order: "$KEYBOARD" (any case)
// beginning a line's statement text, then after blanks US or EU.
std::vector<KeyboardDirective> KeyboardDirectives(const std::string& s) {
  std::vector<KeyboardDirective> found;
  const TextRegions regions = ScanTextRegions(s);
  for (size_t i = 0; i < s.size(); ++i) {
    // A dollar sign inside a name, a comment or a quoted text does not start a line's code and is
    // passed over.
    if (!regions.LineCodeStart[i] || s[i] != '$') continue;
    std::string u;
    size_t k = i + 1;
    for (; k < s.size() && u.size() < 8 && std::isalpha(static_cast<unsigned char>(s[k])); ++k)
      u += static_cast<char>(std::toupper(static_cast<unsigned char>(s[k])));
    if (u != "KEYBOARD") continue;
    while (k < s.size() && (s[k] == ' ' || s[k] == '\t')) ++k;
    std::string w;
    for (; k < s.size() && w.size() < 2; ++k) w += static_cast<char>(std::toupper(static_cast<unsigned char>(s[k])));
    if (w != "US" && w != "EU") continue;
    // The range stops before the line break, or at the end of the text on the last line, so
    // removing a directive leaves its line empty but present.
    const size_t end = std::min(s.find_first_of("\r\n", i), s.size());
    found.push_back({i, end, w == "US" ? '.' : ','});
  }
  return found;
}

}  // namespace

// With several directives the last one counts; 0 means that none was found.
char StatedDecimalSeparator(const std::string& s) {
  const std::vector<KeyboardDirective> found = KeyboardDirectives(s);
  return found.empty() ? 0 : found.back().separator;
}

void RemoveKeyboardDirectives(std::string& s) {
  const std::vector<KeyboardDirective> found = KeyboardDirectives(s);
  // Erasing from the back keeps the offsets of the earlier directives valid.
  for (auto it = found.rbegin(); it != found.rend(); ++it) s.erase(it->from, it->to - it->from);
}

// Without a directive the separator taken from the file stays as it was.
void TakeStatedDecimalSeparator(DocumentData& d) {
  if (const char stated = StatedDecimalSeparator(d.Equations)) d.FileDecimalSeparator = stated;
}

// Replaces characters one for one in place. The length never changes, so the regions scanned once
// at the start fit the text throughout. A zero byte ends the work.
void ConvertSeparators(std::string& s, char fileSep, char curSep) {
  if (fileSep == curSep) return;
  const bool toComma = curSep == ',';
  const std::string before1 = toComma ? "0123456789(" : "0123456789(=";
  const std::string before2 = "=+-*/^};: ";
  const std::string after = "0123456789E";
  const TextRegions regions = ScanTextRegions(s);
  bool directive = false, afterIntegralTable = false;
  int parens = 0;
  size_t lineStart = 0;
  for (size_t i = 0; i < s.size(); ++i) {
    char c = s[i];
    if (c == '\0') break;
    if (c == '\r' || c == '\n') lineStart = i + 1;
    // The rest of a directive line is left as written, up to its line break.
    if (directive) {
      if (c == '\r' || c == '\n') directive = false;
      continue;
    }
    // Comments and quoted text are kept as written.
    if (regions.Part[i] != TextPart::Code) continue;
    if (c == '(') ++parens;
    else if (c == ')' && parens > 0) --parens;
    if (c == '$') {
      const bool lineStartHere = regions.LineCodeStart[i] || (i > 0 && s[i - 1] == '[');
      std::string word;
      for (size_t k = i + 1; k < s.size() && std::isalpha(static_cast<unsigned char>(s[k])) && word.size() < 20; ++k)
        word += static_cast<char>(std::toupper(static_cast<unsigned char>(s[k])));
      if (word == "INTEGRALTABLE") afterIntegralTable = true;
      // Going to the comma form, words beginning with INT, such as $INTEGRALTABLE, do not stop the
      // conversion of their line. Other directives at a line's start do, in both directions.
      if (lineStartHere && !(toComma && word.rfind("INT", 0) == 0)) directive = true;
      continue;
    }
    auto decimalContext = [&](size_t k) {
      // A separator is decimal only between fitting neighbours: a digit, bracket, operator or
      // blank before it, and a digit, E or the end of the text after it. The point in "1.5"
      // qualifies, the one in "a.b" does not.
      const bool okBefore = k == 0 || before1.find(s[k - 1]) != std::string::npos ||
                            before2.find(s[k - 1]) != std::string::npos;
      const bool okAfter = k + 1 >= s.size() || s[k + 1] == '\0' || after.find(s[k + 1]) != std::string::npos;
      return okBefore && okAfter;
    };
    if (toComma) {
      // One chain handles each character once, so a comma made from a point is not turned into a
      // semicolon as well: "f(1.5,2)" becomes "f(1,5;2)".
      if (c == ',') s[i] = ';';
      else if (c == '.' && decimalContext(i)) s[i] = ',';
      else if (c == ';') s[i] = StatementSeparator;
    } else {
      // The way back: in "f(1,5;2)" the comma stands between digits and becomes a point, then the
      // semicolon becomes a comma, giving "f(1.5,2)".
      if (c == ',' && decimalContext(i)) {
        s[i] = '.';
      } else if (c == ';') {
        s[i] = ',';
      } else if (c == ':' && parens == 0) {
        if (afterIntegralTable) {
          afterIntegralTable = false;
          continue;
        }
        // The colon of an assignment ":=" is no separator and stays.
        if (i + 1 < s.size() && s[i + 1] == '=') continue;
        bool onlyDigits = true;
        // A colon with only digits and blanks before it on its line, as in "10: x=1", ends a label
        // and is kept. So is a colon that comes first on its line.
        for (size_t k = lineStart; k < i; ++k)
          if (std::string("1234567890 ").find(s[k]) == std::string::npos) onlyDigits = false;
        if (onlyDigits) continue;
        s[i] = StatementSeparator;
      }
    }
  }
}

}  // namespace zor
