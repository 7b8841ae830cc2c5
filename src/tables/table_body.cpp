/*
 * Turns a table into a byte stream and back. The stream starts with signed column and row counts
 * whose signs tell whether a string marker and row looks follow, then holds one block per column:
 * title field, values, constant flags, display format and cell texts. WriteTableBody fixes that
 * order, and both readers must follow it byte for byte, branching on the same format version.
 * ReadHead does the counts for both readers and refuses impossible sizes before memory is taken.
 * The two MultipleTableRec functions handle a separate record of fixed size and likewise depend on
 * each other's field order.
 */
#include "tables/table_body.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "core/errors.h"
#include "core/handles.h"
#include "core/numformat.h"
#include "core/options.h"

namespace zor {

namespace {

// A short string whose bytes are already in the stored code page (titles carry
// control characters and width bytes that are not text).
void WriteRawShort(ByteWriter& w, std::string_view bytes, int maxLen) {
  // The field takes maxLen + 1 bytes whatever the text length, so the fields after it keep their
  // offsets. Longer input is cut; maxLen must not exceed 255, because the length is stored in one
  // byte.
  size_t n = std::min(bytes.size(), static_cast<size_t>(maxLen));
  w.U8(static_cast<uint8_t>(n));
  w.Bytes(bytes.data(), n);
  w.Zeros(static_cast<size_t>(maxLen) - n);
}

// Reads the whole field before judging the length byte, so that the reader stands at the next
// field afterwards. In a 30-byte field a length byte of 31 fails the reader; in a 255-byte field
// no length byte can be too large.
std::string ReadRawShort(ByteReader& r, int maxLen) {
  uint8_t n = r.U8();
  std::string s(static_cast<size_t>(maxLen), '\0');
  if (!r.Bytes(s.data(), s.size())) return std::string();
  if (n > maxLen) {
    r.Fail();
    return std::string();
  }
  s.resize(n);
  return s;
}

bool ParametricVarOk(int varNo) { return varNo >= 1 && varNo <= MainBlock().NVars(); }

// Whether column c is written as a string column.
bool IsStringColumnForWrite(const TableRec& t, const TDataLink& c) {
  // For a Parametric column the variable's own flag decides and the column's copy counts only when
  // the variable number is out of range. The other kinds are string columns when either the format
  // or the flag says so.
  if (t.Kind == kTableParametric) {
    if (ParametricVarOk(c.VarNo)) return MainBlock().Var(c.VarNo).isStringVar;
    return c.isStrVar;
  }
  return c.LForm.Style == DecStyle::StrVar || c.isStrVar;
}

// Rows past the end of RowInfo count as plain. The answer decides the sign of the stored row
// count.
bool HasRowInfo(const TableRec& t) {
  for (int r = 1; r <= t.NR && static_cast<size_t>(r) < t.RowInfo.size(); ++r)
    if (t.RowInfo[r].ColorNo != -1 || t.RowInfo[r].Border) return true;
  return false;
}

void Corrupt() {
  ErrorBeep();
  SetError(kMsgBodyCorrupt);
}

// Reads the column counts and the row information common to both targets.
struct BodyHead {
  // After a successful ReadHead, nc == 0 means an empty body and the other members keep their
  // defaults; otherwise nc and nr are both positive.
  int nc = 0, nr = 0;
  bool marker = false, rowInfo = false;
  std::vector<TRowInfoItem> looks;  // index 0 unused
};

// The signs of the two counts are flags: a negative column count announces the string marker, a
// negative row count the row looks. Success with nc still 0 is the empty body, which callers must
// test for before using nr.
bool ReadHead(ByteReader& r, BodyHead& h, bool ctrl) {
  int nc = r.I16();
  if (!r.ok()) return false;
  if (nc == 0) return true;
  if (nc < 0) {
    h.marker = true;
    nc = -nc;
    // Steps over the marker text: one length byte and 15 bytes of text, as WriteTableBody writes
    // them. The text itself is not checked.
    r.Skip(16);
  }
  h.nc = nc;
  int64_t nr = r.I16();
  // -32765 is an escape, not a count: the real count follows in 32 bits. The writer's 16-bit
  // counts stay between -32759 and 32759, so the two cannot be confused.
  if (nr == -32765) nr = r.I32();
  if (!r.ok()) return false;
  if (nr == 0) {
    return false;
  }
  if (nr < 0) {
    h.rowInfo = true;
    nr = -nr;
  }
  // Every row needs at least 11 bytes per column (value and flag) and the row
  // information 4 bytes per row: refuse counts the bytes cannot hold before
  // anything is allocated.
  uint64_t need = static_cast<uint64_t>(nr) * (h.rowInfo ? 4 : 0) +
                  static_cast<uint64_t>(nr) * 11u * static_cast<uint64_t>(nc);
  // With 3 columns and 2,000,000,000 rows, need is 66,000,000,000 bytes, which 64 bits hold
  // easily. The test must stay ahead of the assign below, which allocates by nr.
  if (nr > kMaxTableRows || need > r.remaining()) {
    r.Fail();
    return false;
  }
  h.nr = static_cast<int>(nr);
  if (h.rowInfo) {
    h.looks.assign(static_cast<size_t>(h.nr) + 1, TRowInfoItem{});
    for (int i = 1; i <= h.nr; ++i) {
      uint8_t border = r.U8();
      uint8_t extra = r.U8();
      int16_t color = r.I16();
      TRowInfoItem it{border != 0, extra != 0, color};
      // The four bytes are consumed even when the look is dropped, so the next row stays aligned.
      // One bad byte resets the whole look; a negative colour passes.
      if (color > 32 || border > 1 || ctrl) it = TRowInfoItem{false, false, 0};
      h.looks[i] = it;
    }
  }
  return r.ok();
}

// Splits a stored title into its text, width and colour.
void ParseStoredTitle(std::string raw, bool ctrl, std::string& title, int& width, int& back,
                      bool& hadWidth) {
  // The stored bytes are text, line feed, width byte, colour byte, and the last three may be
  // missing. Without a line feed, width is left untouched and hadWidth stays false, so the caller
  // has to supply a width.
  hadWidth = false;
  size_t lf = raw.find('\n');
  if (lf != std::string::npos) {
    int w = lf + 1 < raw.size() ? static_cast<uint8_t>(raw[lf + 1]) : 0;
    // A missing width byte arrives here as 0 and gets 90, just like a width outside 20 to 250.
    if (w == 0 || w < 20 || w > 250 || ctrl) w = 90;
    width = w;
    hadWidth = true;
    // Takes out the line feed and the width byte together, which moves a colour byte to the end of
    // raw, where the next step looks for it.
    raw.erase(lf, std::min<size_t>(2, raw.size() - lf));
  }
  back = 0;
  while (!raw.empty() && raw.back() == '\0') raw.pop_back();
  if (!raw.empty()) {
    uint8_t last = static_cast<uint8_t>(raw.back());
    // Values 1 to 7 are control characters, so a printable last letter is not mistaken for a
    // colour.
    if (last >= 1 && last <= 7) {
      back = last;
      raw.pop_back();
    }
  }
  // Converted only after the control bytes are gone: a width byte such as 200 would otherwise
  // become a letter in the title.
  title = Cp1252ToUtf8(raw);
}

// The tolerance is relative, one part in 10^12, so that a mark which passed through another number
// format is still recognised.
bool OldEmptyMark(double v) { return std::fabs(v - 9.99e98) <= 9.99e98 * 1e-12; }

// Reads one stored string (int32 L, then L bytes: a length byte and text).
bool ReadCellString(ByteReader& r, std::string& out) {
  // L counts the length byte as well: "hello" is stored as L = 6, then 5, then five letters. L is
  // checked against its range and the remaining bytes before the string is allocated.
  int32_t L = r.I32();
  if (!r.ok() || L < 1 || L > 256 || static_cast<size_t>(L) > r.remaining()) {
    r.Fail();
    return false;
  }
  uint8_t n = r.U8();
  std::string s(static_cast<size_t>(L - 1), '\0');
  r.Bytes(s.data(), s.size());
  // A text shorter than L - 1 is accepted and the surplus bytes are dropped; a longer one means
  // the two lengths contradict each other.
  if (!r.ok() || n > L - 1) {
    r.Fail();
    return false;
  }
  s.resize(n);
  out = Cp1252ToUtf8(s);
  return true;
}

DecForm ReadDecForm(ByteReader& r) {
  DecForm f;
  f.Style = r.U8();
  f.Digits = r.I16();
  // An unknown style falls back to Auto without failing the body. The digits are kept as read.
  if (f.Style > DecStyle::TimeForm) f.Style = DecStyle::Auto;
  return f;
}

}  // namespace

// The table is not changed. What is written depends on kind, lookup mode and version together, and
// the reader has to be given the same three, since only the string marker and the row looks
// announce themselves in the bytes.
void WriteTableBody(ByteWriter& w, const TableRec& t, const TableBodyWriteOptions& opts) {
  const int kind = t.Kind;
  const int nc = t.ColumnCount();
  const double ver = opts.formatVersion;
  const bool lookupMode = opts.asLookupFile;
  BlockRec& m = MainBlock();

  // The string columns are found before the first byte goes out, because the sign of the column
  // count has to tell the reader whether cell texts follow.
  std::vector<bool> isStr(static_cast<size_t>(nc));
  bool anyStr = false;
  for (int i = 0; i < nc; ++i) {
    isStr[i] = IsStringColumnForWrite(t, t.Columns[i]);
    anyStr = anyStr || isStr[i];
  }
  if (anyStr) {
    w.I16(static_cast<int16_t>(-nc));
    w.ShortString(std::string("T") + kTableBodyVersionText, 15);
  } else {
    w.I16(static_cast<int16_t>(nc));
  }
  if (nc == 0) return;

  const int nr = t.NR;
  const bool info = HasRowInfo(t);
  int32_t count = info ? -nr : nr;
  // 32759 rows still go out as a 16-bit count, or as -32759 with row looks. From 32760 on the
  // escape and a 32-bit count are used, which keeps plain counts clear of -32765.
  if (nr >= 32760) {
    w.I16(-32765);
    w.I32(count);
  } else {
    w.I16(static_cast<int16_t>(count));
  }
  if (info)
    for (int r = 1; r <= nr; ++r) {
      TRowInfoItem it = static_cast<size_t>(r) < t.RowInfo.size() ? t.RowInfo[r] : TRowInfoItem{};
      w.Bool(it.Border);
      w.Bool(it.Extra);
      w.I16(it.ColorNo);
    }
  // A lookup file has neither the variable list nor the first index, even when the table is
  // Parametric or Arrays. The reader's asLookupFile must agree or every later field shifts.
  if (!lookupMode) {
    if (kind == kTableParametric)
      for (const TDataLink& c : t.Columns) w.I16(static_cast<int16_t>(c.VarNo));
    else if (kind == kTableArrays)
      w.I16(t.MinArrayNumber);
  }

  for (int i = 0; i < nc; ++i) {
    const TDataLink& c = t.Columns[i];
    // Converted first, so the length limits below count stored bytes and a cut cannot split a
    // character.
    std::string text = Utf8ToCp1252(c.Title);
    DecForm form = c.LForm;
    if (kind == kTableParametric && ParametricVarOk(c.VarNo)) {
      const VariableRec& v = m.Var(c.VarNo);
      if (lookupMode) {
        text = Utf8ToCp1252(v.Name);
        const std::string units = t.ColumnUnits(c.Column);  // those the numbers are in
        // Name and units share the title field, parted by a carriage return: T in K becomes
        // "T\r[K]". ReadTableBodyToLookupFile splits at that character.
        if (!units.empty()) text += "\r[" + Utf8ToCp1252(units) + "]";
        form = v.DisplayF;
      }
    }
    if (kind == kTableIntegral) {
      // The units the window heads the column with (its variable's now).
      const std::string u = t.ColumnUnits(i + 1);
      text = Utf8ToCp1252(c.Name());
      if (!u.empty()) text += "\r" + Utf8ToCp1252(lookupMode ? "[" + u + "]" : u);
    }
    if (isStr[i]) form.Style = DecStyle::StrVar;
    const size_t maxText = ver < 9.37 ? 30 : 255;
    if (text.size() > maxText) text.resize(maxText);
    // In the old form 27 bytes of text, the line feed, the width and a colour fill the 30-byte
    // field exactly. A longer title goes out without its width and reads back as 90 wide.
    if (text.size() <= 27 || (ver > 9.37 && text.size() < 250)) {
      int wd = c.ColWidth;
      if (wd > 250 || wd < 20) wd = 90;
      text += '\n';
      text += static_cast<char>(wd);
    }
    // The colour has to be the last byte, since ParseStoredTitle looks for it there. It is left
    // out when the text already fills the field.
    if (c.BackColorIndex != 0 && text.size() < maxText) text += static_cast<char>(c.BackColorIndex & 0xFF);
    if (ver < 9.37) {
      WriteRawShort(w, text, 30);
    } else {
      WriteRawShort(w, text, 255);
      w.ShortString(c.Equation, 255);
      w.Bytes(c.DataXTRAInts.data(), c.DataXTRAInts.size());
      w.Bool(c.ShowAltUnits);
      w.Bytes(c.DataXTRABools.data(), c.DataXTRABools.size());
      w.Bytes(c.DataXTRAEXT.data(), c.DataXTRAEXT.size());
      w.ShortString(c.AltUnits, 30);
    }
    // All values of the column come first, then all its flags. Row 0 of Data is not stored, and
    // rows the vector does not reach are written as kNotSet.
    for (int r = 1; r <= nr; ++r)
      w.Extended(static_cast<size_t>(r) < c.Data.size() ? c.Data[r] : kNotSet);
    for (int r = 1; r <= nr; ++r)
      w.Bool(static_cast<size_t>(r) < c.TableConst.size() && c.TableConst[r] != 0);
    // Parametric columns outside lookup files carry no format; on reading it comes from the
    // variable.
    if (!(kind == kTableParametric && !lookupMode)) {
      w.U8(form.Style);
      w.I16(form.Digits);
    }
    if (isStr[i]) {
      for (int r = 1; r <= nr; ++r) {
        double v = static_cast<size_t>(r) < c.Data.size() ? c.Data[r] : kNotSet;
        std::string s;
        // A string cell holds an index into the string table, which means nothing in another run,
        // so the text is stored too. An index outside the table gives an empty text, so each row
        // still has its entry.
        if (v >= 1 && v <= StringTableCount()) s = Utf8ToCp1252(StringByIndex(static_cast<int>(std::lround(v))));
        if (s.size() > 255) s.resize(255);
        w.I32(static_cast<int32_t>(s.size()) + 1);
        w.U8(static_cast<uint8_t>(s.size()));
        w.Bytes(s);
      }
    }
  }
}

// Until the counts and the variable list have been read, t is untouched, and an empty body leaves
// it so while returning true. A later failure leaves t partly filled, so the caller should discard
// it.
bool ReadTableBody(ByteReader& r, const TableBodyReadOptions& opts, TableRec& t, TableBodyInfo* info) {
  TableBodyInfo local;
  TableBodyInfo& inf = info ? *info : local;
  inf = TableBodyInfo{};
  const int kind = opts.kind;
  const double ver = opts.formatVersion;
  BodyHead h;
  if (!ReadHead(r, h, opts.ctrlKeyDown)) {
    Corrupt();
    return false;
  }
  if (h.nc == 0) {
    inf.empty = true;
    return true;
  }
  inf.hadStringMarker = h.marker;
  inf.hadRowInfo = h.rowInfo;
  std::vector<int> varNos;
  int16_t firstIndex = 0;
  if (!opts.asLookupFile) {
    if (kind == kTableParametric) {
      varNos.resize(static_cast<size_t>(h.nc));
      for (int& v : varNos) v = r.I16();
    } else if (kind == kTableArrays) {
      firstIndex = r.I16();
    }
  }
  if (!r.ok()) {
    Corrupt();
    return false;
  }

  t.Kind = kind;
  t.NR = h.nr;
  t.FirstR = 1;
  t.LastR = h.nr;
  t.MinArrayNumber = firstIndex;
  t.Columns.clear();
  t.Columns.reserve(static_cast<size_t>(h.nc));
  const bool paramNoFormat = kind == kTableParametric && !opts.asLookupFile;
  for (int i = 1; i <= h.nc; ++i) {
    TDataLink c = NewDataLink(h.nr, kind);
    c.Column = i;
    c.VarNo = paramNoFormat ? varNos[i - 1] : i;
    std::string raw;
    if (ver < 9.37) {
      raw = ReadRawShort(r, 30);
    } else {
      raw = ReadRawShort(r, 255);
      c.Equation = r.ShortString(255);
      r.Bytes(c.DataXTRAInts.data(), c.DataXTRAInts.size());
      c.ShowAltUnits = r.Bool();
      r.Bytes(c.DataXTRABools.data(), c.DataXTRABools.size());
      r.Bytes(c.DataXTRAEXT.data(), c.DataXTRAEXT.size());
      c.AltUnits = r.ShortString(30);
      // The field is read even for older versions to keep the position; only its content is
      // dropped.
      if (ver < 9.392) c.AltUnits.clear();
    }
    if (!r.ok()) {
      Corrupt();
      return false;
    }
    bool hadWidth = false;
    ParseStoredTitle(raw, opts.ctrlKeyDown, c.Title, c.ColWidth, c.BackColorIndex, hadWidth);
    if (!hadWidth) c.ColWidth = 90;
    // ReadHead checked the total once, but titles and cell texts have used up bytes since then.
    // This makes sure that 11 bytes per row, a 10-byte value and a flag, are still there.
    if (r.remaining() < static_cast<size_t>(h.nr) * 11u) {
      r.Fail();
      Corrupt();
      return false;
    }
    for (int row = 1; row <= h.nr; ++row) {
      // A cell whose bytes hold no number reads as NaN, which the readers refuse.
      double v = r.ExtendedNumberOrNaN();
      if (ver < 4.72 && OldEmptyMark(v)) v = kNotSet;
      c.Data[row] = v;
    }
    for (int row = 1; row <= h.nr; ++row) c.TableConst[row] = r.Bool() ? 1 : 0;
    if (kind == kTableParametric && !opts.asLookupFile) {
      // The variable's string flag decides below whether cell texts are read for this column, so
      // this step must come before them.
      if (opts.bindParametricVariables && ParametricVarOk(c.VarNo)) {
        const VariableRec& v = MainBlock().Var(c.VarNo);
        c.Title = v.Name;
        c.LForm = v.DisplayF;
        c.isStrVar = v.isStringVar;
      }
    } else {
      c.LForm = ReadDecForm(r);
      c.isStrVar = c.LForm.Style == DecStyle::StrVar;
    }
    if (kind == kTableIntegral) {
      // The body holds no variable number for Integral columns; this replaces the column number
      // set above.
      c.VarNo = 32766;
      c.VarNoCopy = 0;
    }
    if (c.isStrVar && h.marker) {
      for (int row = 1; row <= h.nr; ++row) {
        std::string s;
        if (!ReadCellString(r, s)) {
          Corrupt();
          return false;
        }
        // The index read from the body is overwritten with that of the text in the current string
        // table.
        int idx = InternString(s);
        c.Data[row] = idx > 0 ? idx : kNotSet;
      }
    }
    if (!r.ok()) {
      Corrupt();
      return false;
    }
    t.Columns.push_back(std::move(c));
  }
  t.SyncGridCounts();
  if (h.rowInfo)
    for (int i = 1; i <= h.nr && static_cast<size_t>(i) < t.RowInfo.size(); ++i) t.RowInfo[i] = h.looks[i];
  if (kind == kTableParametric && FormatInfo().ShowSum)
    for (int c = 1; c <= t.ColumnCount(); ++c) t.FillSumAvg(c);
  return true;
}

// Unlike ReadTableBody this fills rows from index 0, drops row looks and constant flags, and
// expects no variable list. On failure the record is left empty, with both counts 0.
bool ReadTableBodyToLookupFile(ByteReader& r, double ver, LookupFileRec& rec) {
  BodyHead h;
  rec.Columns.clear();
  rec.NRows = rec.NColumns = 0;
  if (!ReadHead(r, h, false)) {
    Corrupt();
    return false;
  }
  if (h.nc == 0) return true;
  rec.NRows = h.nr;
  rec.NColumns = h.nc;
  rec.Columns.reserve(static_cast<size_t>(h.nc));
  for (int i = 1; i <= h.nc; ++i) {
    ColumnDataRec c;
    c.ColumnNo = i;
    std::string raw = ver < 9.37 ? ReadRawShort(r, 30) : ReadRawShort(r, 255);
    // Passes over the 406 bytes between title and values: equation, extra integers,
    // alternate-units flag, extra booleans, extra bytes and alternate units. The sum must change
    // with the fields WriteTableBody puts there.
    if (ver >= 9.37) r.Skip(256 + 40 + 1 + 8 + 70 + 31);
    if (!r.ok() || r.remaining() < static_cast<size_t>(h.nr) * 11u) {
      r.Fail();
      Corrupt();
      rec.Columns.clear();
      rec.NRows = rec.NColumns = 0;
      return false;
    }
    size_t lf = raw.find('\n');
    // Cutting at the line feed removes the width and colour bytes in one go.
    if (lf != std::string::npos) raw.resize(lf);
    size_t cr = raw.find('\r');
    std::string name = cr == std::string::npos ? raw : raw.substr(0, cr);
    // "T\r[K]" gives the name T and the units [K], brackets included.
    std::string units = cr == std::string::npos ? std::string() : raw.substr(cr + 1);
    while (!name.empty() && name.back() == '\0') name.pop_back();
    if (name.size() > 30) name.resize(30);
    if (units.size() > 30) units.resize(30);
    c.theColumnName = Cp1252ToUtf8(name);
    c.theColumnUnits = Cp1252ToUtf8(units);
    c.theData.resize(static_cast<size_t>(h.nr));
    for (int row = 0; row < h.nr; ++row) {
      // A cell whose bytes hold no number reads as NaN, which the readers refuse.
      double v = r.ExtendedNumberOrNaN();
      if (ver < 4.72 && OldEmptyMark(v)) v = kNotSet;
      c.theData[row] = v;
    }
    r.Skip(static_cast<size_t>(h.nr));
    c.theDisplay = ReadDecForm(r);
    c.isStrVar = c.theDisplay.Style == DecStyle::StrVar;
    if (c.isStrVar && h.marker)
      for (int row = 0; row < h.nr; ++row) {
        std::string s;
        // Leaving the loop is enough: ReadCellString has failed the reader, and the check below
        // clears the record.
        if (!ReadCellString(r, s)) break;
        int idx = InternString(s);
        c.theData[row] = idx > 0 ? idx : kNotSet;
      }
    if (!r.ok()) {
      Corrupt();
      rec.Columns.clear();
      rec.NRows = rec.NColumns = 0;
      return false;
    }
    rec.Columns.push_back(std::move(c));
  }
  return true;
}

// The order and widths are the file format: twelve 32-bit numbers put Name at offset 48. The old
// form ends before CopyLookupName, whose 256 bytes are the difference between 899 and 643.
void EncodeMultipleTableRec(ByteWriter& w, const TableRec& t, bool oldForm) {
  size_t start = w.size();
  w.I32(t.ID);
  w.I32(t.NR);
  w.I32(t.ColumnCount());
  w.I32(t.RowCountField);
  w.I32(t.ColCountField);
  w.I32(t.NExtra);
  w.I32(t.LeftCol);
  w.I32(t.TopRow);
  w.I32(t.WH);
  w.I32(t.WW);
  w.I32(0);  // FirstLink
  w.I32(0);  // ExtraLink
  w.ShortString(t.Name, 255);
  w.ShortString(t.Description, 255);
  w.I32(static_cast<int32_t>(t.RowInfo.size()));
  w.I32(0);  // RowInfoPtr
  for (int v : t.SelRect) w.I32(v);
  w.I32(t.ECol);
  w.I32(t.ERow);
  w.Bool(t.PrintSelected);
  w.Bool(t.HoldPrintSelected);
  w.Bool(t.ShowDescriptionHint);
  w.Bool(t.PrintDescription);
  w.Bool(t.ShowMTRUncertainty);
  w.I16(t.nousenow);
  w.Bool(t.Modified);
  w.Bytes(t.ExtraTableB.data(), 3);
  w.I32(t.FirstR);
  w.I32(t.LastR);
  w.F64(t.DateTime);
  w.U32(t.TabColor);
  w.I16(t.FirstRunVarNo);
  w.I16(t.LastRunVarNo);
  w.I16(t.MinArrayNumber);
  w.I16(t.MaxArrayNumber);
  for (int32_t v : t.ExtraI) w.I32(v);
  if (!oldForm) w.ShortString(t.CopyLookupName, 255);
  (void)start;
}

// Size and remaining bytes are checked first, so a refusal leaves t as it was. ReadTableBody also
// sets FirstR, LastR and MinArrayNumber, so when both fill the same table the later call decides
// these.
bool DecodeMultipleTableRec(ByteReader& r, int size, TableRec& t) {
  if (size != kMultipleTableRecSize && size != kMultipleTableRecOldSize) {
    r.Fail();
    return false;
  }
  if (r.remaining() < static_cast<size_t>(size)) {
    r.Fail();
    return false;
  }
  r.Skip(24);  // ID, NR, NC, RowCount, ColCount, NExtra: the body decides them
  t.LeftCol = r.I32();
  t.TopRow = r.I32();
  t.WH = r.I32();
  t.WW = r.I32();
  r.Skip(8);
  t.Name = r.ShortString(255);
  t.Description = r.ShortString(255);
  r.Skip(8);
  for (int& v : t.SelRect) v = r.I32();
  t.ECol = r.I32();
  t.ERow = r.I32();
  t.PrintSelected = r.Bool();
  t.HoldPrintSelected = r.Bool();
  t.ShowDescriptionHint = r.Bool();
  t.PrintDescription = r.Bool();
  t.ShowMTRUncertainty = r.Bool();
  r.I16();
  t.nousenow = 0;
  t.Modified = r.Bool();
  r.Bytes(t.ExtraTableB.data(), 3);
  t.FirstR = r.I32();
  t.LastR = r.I32();
  t.DateTime = r.F64();
  t.TabColor = r.U32();
  t.FirstRunVarNo = r.I16();
  t.LastRunVarNo = r.I16();
  t.MinArrayNumber = r.I16();
  t.MaxArrayNumber = r.I16();
  for (int32_t& v : t.ExtraI) v = r.I32();
  // The name is passed over and cleared, not restored, but its bytes must be consumed so that the
  // next record starts in the right place.
  if (size == kMultipleTableRecSize) r.Skip(256);
  t.CopyLookupName.clear();
  return r.ok();
}

}  // namespace zor
