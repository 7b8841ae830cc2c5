/*
 * Turns a DocumentData into the bytes of a binary document or of a library, and back. The sections
 * follow one another without a directory, so writer and reader must keep the same order, and a
 * section read with a wrong size shifts all that come after it. The writer knows two layouts: the
 * current one, with a size in front of many records, and an older one with fixed sizes. The reader
 * takes the version from the header and uses it to choose which sections exist and how large their
 * records are. Plots and Diagram parts are walked for their length and kept as raw bytes. Main
 * variables are read early, since the tables, uncertainty and string values refer to them.
 */
#include "documents/doc_binary.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "core/binio.h"
#include "core/textutil.h"
#include "documents/doc_io.h"
#include "documents/doc_rtf.h"
#include "equations/routines.h"
#include "equations/string_names.h"

namespace zor {

namespace {

// Limits of the decoder beyond the bytes that remain.
constexpr int kMaxRecordSize = 1 << 16;   // any stored record-size field
constexpr int kMaxBlocks = 5000;          // subprogram blocks
constexpr int kMaxListDepth = 16;         // nested Diagram object lists
constexpr int kMaxVariableCount = kMaxVariables;

// Keeps the first reason, so the precise one given deep inside is not replaced by a broader one on
// the way out. It returns false so that callers can return it directly.
bool Fail(DecodeError& err, const std::string& why) {
  if (err.Reason.empty()) err.Reason = why;
  return false;
}

// Reads a record-size field: a positive size up to kMaxRecordSize. Answers
// the number of bytes to read into the program's record and the excess.
bool ReadSize(ByteReader& r, int programSize, int& size, int& excess, DecodeError& err,
              const char* what) {
  int32_t s = r.I32();
  if (!r.ok()) return Fail(err, std::string("truncated ") + what);
  if (s <= 0 || s > kMaxRecordSize) return Fail(err, std::string("bad record size of ") + what);
  // For a program record of 397 bytes, a stored size of 300 gives 300 and excess 0, and a stored
  // 450 gives 397 and excess 53. A shorter record leaves the caller's tail untouched and a longer
  // one is read in part.
  size = std::min<int>(s, programSize);
  excess = s - size;
  return true;
}

// The count is 64 bits wide so that callers can pass a product of count and record size without
// overflow before it is compared with the bytes that remain.
bool SkipChecked(ByteReader& r, uint64_t n, DecodeError& err, const char* what) {
  if (n > r.remaining()) {
    r.Fail();
    return Fail(err, std::string("truncated ") + what);
  }
  r.Skip(static_cast<size_t>(n));
  return true;
}

// Reads `stored` bytes into the front of a record image, skipping `excess`.
bool ReadImage(ByteReader& r, std::vector<uint8_t>& image, int stored, int excess, DecodeError& err,
               const char* what) {
  // The bytes of the image beyond those stored keep what the caller put there, either zeros or the
  // encoding of a default record. That is how short records of older layouts get their missing
  // fields.
  if (static_cast<size_t>(stored) > image.size()) stored = static_cast<int>(image.size());
  if (!r.Bytes(image.data(), static_cast<size_t>(stored))) return Fail(err, std::string("truncated ") + what);
  return SkipChecked(r, static_cast<uint64_t>(excess), err, what);
}

// An offset past the end gives 0 instead of a read outside the buffer. The cast keeps the sign, so
// the bytes FF FF give -1.
int16_t I16At(const std::vector<uint8_t>& b, size_t off) {
  if (off + 2 > b.size()) return 0;
  return static_cast<int16_t>(b[off] | (b[off + 1] << 8));
}
int32_t I32At(const std::vector<uint8_t>& b, size_t off) {
  if (off + 4 > b.size()) return 0;
  return static_cast<int32_t>(static_cast<uint32_t>(b[off]) | (static_cast<uint32_t>(b[off + 1]) << 8) |
                              (static_cast<uint32_t>(b[off + 2]) << 16) |
                              (static_cast<uint32_t>(b[off + 3]) << 24));
}
// Unlike the readers above this has no bounds check: off + 2 must lie within b.
void PutI16(std::vector<uint8_t>& b, size_t off, int16_t v) {
  b[off] = static_cast<uint8_t>(v & 0xFF);
  b[off + 1] = static_cast<uint8_t>((static_cast<uint16_t>(v) >> 8) & 0xFF);
}
void PutI32(std::vector<uint8_t>& b, size_t off, int32_t v) {
  for (int i = 0; i < 4; ++i) b[off + i] = static_cast<uint8_t>((static_cast<uint32_t>(v) >> (8 * i)) & 0xFF);
}

// ---- Header ----

std::string HeaderText(const DocumentData& d, bool oldFormat) {
  // X marks real mode, C complex mode and c complex mode with j. A complex document using j and a
  // decimal comma gets c, the version and a closing comma.
  std::string t = d.Complex ? (d.Usingj ? "c" : "C") : "X";
  t += oldFormat ? kOldFormatVersion : kDocumentProgramVersion;
  if (d.FileDecimalSeparator == ',') t += ",";
  return t;
}

// Parses the header text into d; answers whether it carried a mode character.
bool ParseHeader(std::string t, DocumentData& d, std::string& versionText) {
  bool mode = false;
  // W is read like X, as real mode. With no letter at all the text is left whole, and the document
  // keeps its defaults for mode and separator.
  if (!t.empty() && (t[0] == 'W' || t[0] == 'X' || t[0] == 'C' || t[0] == 'c')) {
    mode = true;
    d.Complex = t[0] == 'C' || t[0] == 'c';
    d.Usingj = t[0] == 'c';
    t.erase(0, 1);
    // The L stands behind the comma, so it has to go first: X10.5,L leaves 10.5 and sets the comma
    // as separator.
    if (!t.empty() && t.back() == 'L') t.pop_back();  // no printer layer here: not applied
    if (!t.empty() && t.back() == ',') {
      d.FileDecimalSeparator = ',';
      t.pop_back();
    }
  }
  // A comma within the version text is left in place; the caller turns it into a point before it
  // reads the number.
  versionText = t;
  return mode;
}

// ---- Variables ----

// The marks of VariableRec::InUse a stored record treats apart.
constexpr int16_t kInUseKnown = -1;
constexpr int16_t kInUseMacroValue = -4;

const VariableRec& DefaultVariable() {
  static const VariableRec v{};
  return v;
}

}  // namespace

// The order and widths here are the stored record, and ReadVariableRecord must read the same
// fields in the same order. The older layout is the front part of the current one, which lets a
// single reader handle both.
void WriteVariableRecord(ByteWriter& w, const VariableRec& v, bool oldFormat) {
  const size_t start = w.size();
  w.ShortString(v.Name, 30);
  w.Extended(v.Value);
  w.Extended(v.Guess);
  w.Extended(v.Lower);
  w.Extended(v.Upper);
  w.Bool(v.DidJCCalc);
  // A value a macro gave (-4) is the run's, not the document's: stored, it is
  // a value that is known (-1), which the next compile forgets as any other.
  w.I16(v.InUse == kInUseMacroValue ? kInUseKnown : v.InUse);
  w.U8(v.DisplayF.Style);
  w.I16(v.DisplayF.Digits);
  w.ShortString(v.Units, 30);
  w.I16(v.GuessVarNo);
  w.I16(v.LowerVarNo);
  w.I16(v.UpperVarNo);
  w.I16(v.KeyVarNo);
  w.I16(v.ArrayNo);
  w.I16(v.ColNo);
  w.I16(v.Show);
  // The older record ends here. Uncertainties, which come later, are written by WriteUncertainty
  // as separate entries in that layout.
  if (oldFormat) return;
  w.ShortString(v.UCName, 30);
  w.I16(v.DebugUse);
  w.I16(v.DebugBlock);
  w.Bool(v.isStringVar);
  w.Bool(v.AutoSetUnits);
  w.I16(v.CommonVarNo);
  for (int32_t x : v.SolnRect) w.I32(x);
  w.Extended(v.Uncertainty);
  w.Bool(v.RelativeUC);
  w.Bool(v.showedWarning);
  w.I16(v.UncertaintyPos);
  w.I16(v.UCXTra);
  w.U8(static_cast<uint8_t>(v.EType));
  w.I16(v.PVarNo);
  w.Extended(v.HoldValue);
  w.I16(v.IntegralColWidth);
  w.I16(v.Extra);
  w.Bool(v.inStatus);
  w.I16(v.IFBlock);
  w.I16(v.IFXTRA);
  w.I16(v.IFVarNo);
  w.ShortString(v.AltUnits, 30);
  for (int32_t x : v.VariableRecInteger) w.I32(x);
  for (bool b : v.ShowAltUnits) w.Bool(b);
  for (bool b : v.VariableRecBoolean) w.Bool(b);
  for (double x : v.VariableRecExtended) w.Extended(x);
  (void)start;
}

// The record is copied into a full-size image first and then parsed, so every field is read
// whatever the stored size was. Bytes beyond the size known here are skipped, which leaves the
// reader at the next record.
bool ReadVariableRecord(ByteReader& r, int stored, VariableRec& v) {
  if (stored <= 0) return false;
  // The stored bytes go over the image of a default record, so that a shorter
  // stored form leaves the record's tail at its defaults.
  ByteWriter def;
  WriteVariableRecord(def, DefaultVariable(), false);
  std::vector<uint8_t> img = def.data();
  const int take = std::min(stored, kVariableRecSize);
  if (!r.Bytes(img.data(), static_cast<size_t>(take))) return false;
  // A record longer than the known one, as a newer version may store, must still be passed over
  // whole.
  if (stored > take) {
    if (static_cast<size_t>(stored - take) > r.remaining()) {
      r.Fail();
      return false;
    }
    r.Skip(static_cast<size_t>(stored - take));
  }
  ByteReader b(img);
  v = VariableRec{};
  v.Name = b.ShortString(30);
  v.Value = b.Extended();
  v.Guess = b.Extended();
  v.Lower = b.Extended();
  v.Upper = b.Extended();
  v.DidJCCalc = b.Bool();
  v.InUse = b.I16();
  // A file that kept a macro's mark (written before it was left out) would
  // have its own equation refused as setting that variable a second time.
  if (v.InUse == kInUseMacroValue) v.InUse = kInUseKnown;
  v.DisplayF.Style = b.U8();
  v.DisplayF.Digits = b.I16();
  v.Units = b.ShortString(30);
  v.GuessVarNo = b.I16();
  v.LowerVarNo = b.I16();
  v.UpperVarNo = b.I16();
  v.KeyVarNo = b.I16();
  v.ArrayNo = b.I16();
  v.ColNo = b.I16();
  v.Show = b.I16();
  v.UCName = b.ShortString(30);
  v.DebugUse = b.I16();
  v.DebugBlock = b.I16();
  v.isStringVar = b.Bool();
  v.AutoSetUnits = b.Bool();
  v.CommonVarNo = b.I16();
  for (int32_t& x : v.SolnRect) x = b.I32();
  v.Uncertainty = b.Extended();
  v.RelativeUC = b.Bool();
  v.showedWarning = b.Bool();
  v.UncertaintyPos = b.I16();
  v.UCXTra = b.I16();
  // A byte above 2 names no value of the type, so it is taken as the real part instead of being
  // cast.
  uint8_t et = b.U8();
  v.EType = et <= 2 ? static_cast<RealImagType>(et) : RealImagType::realPart;
  v.PVarNo = b.I16();
  v.HoldValue = b.Extended();
  v.IntegralColWidth = b.I16();
  v.Extra = b.I16();
  v.inStatus = b.Bool();
  v.IFBlock = b.I16();
  v.IFXTRA = b.I16();
  v.IFVarNo = b.I16();
  v.AltUnits = b.ShortString(30);
  for (int32_t& x : v.VariableRecInteger) x = b.I32();
  for (bool& x : v.ShowAltUnits) x = b.Bool();
  for (bool& x : v.VariableRecBoolean) x = b.Bool();
  for (double& x : v.VariableRecExtended) x = b.Extended();
  return b.ok();
}

namespace {

void WriteVariables(ByteWriter& w, const std::vector<VariableRec>& vars, bool oldFormat) {
  // The count is stored in 16 bits, so the list must not be longer than 32767.
  w.I16(static_cast<int16_t>(vars.size()));
  if (!oldFormat) w.I32(kVariableRecSize);
  int ord = 0;
  // Each record is copied, since the changes below are meant for the file and must not reach the
  // document in memory.
  for (VariableRec v : vars) {
    // The variable's number in the list, starting at 1, is stored here; the reader sets the field
    // back to 0.
    v.DebugUse = static_cast<int16_t>(++ord);
    v.Extra = 0;
    // A cleared value is replaced by the one held from before, so the file gets a usable number;
    // otherwise the held value is brought in line with the current one.
    if (v.Value != kCleared) v.HoldValue = v.Value;
    else v.Value = v.HoldValue;
    // Units that were set automatically are not stored, so after loading they do not pass for
    // units the user gave.
    if (v.AutoSetUnits) v.Units.clear();
    WriteVariableRecord(w, v, oldFormat);
  }
}

// The convention the names of a document are read into: a text that states
// its own is read as written, whatever convention is in effect.
char NamesSeparator(const DocumentData& d, const DecodeOptions& opt) {
  return StatedDecimalSeparator(d.Equations) ? d.FileDecimalSeparator : opt.CurrentDecimalSeparator;
}

// Serves both the Main variables and those of a subprogram. After the raw record is read, fields
// that belong to a run are reset, and those a given version did not have get fixed values.
bool ReadVariables(ByteReader& r, double V, const DocumentData& d, char currentSep,
                   std::vector<VariableRec>& out, DecodeError& err) {
  int16_t count = r.I16();
  if (!r.ok()) return Fail(err, "truncated variable section");
  if (count < 0) return Fail(err, "negative variable count");
  if (count > kMaxVariableCount) return Fail(err, "variable count above the limit of a block");
  // Before 9.37 no size is stored, so it follows from the version; from 9.37 on ReadSize
  // overwrites both values.
  int size = V < 3.2 ? 124 : kOldVariableRecSize, excess = 0;
  if (V >= 9.37 && !ReadSize(r, kVariableRecSize, size, excess, err, "variable record")) return false;
  // The whole list is checked against the remaining bytes before memory is reserved, in 64 bits so
  // that the product cannot wrap.
  if (static_cast<uint64_t>(count) * static_cast<uint64_t>(size + excess) > r.remaining())
    return Fail(err, "truncated variable section");
  out.clear();
  out.reserve(static_cast<size_t>(count));
  for (int k = 1; k <= count; ++k) {
    VariableRec v;
    // The full stored size is passed on, excess included, because ReadVariableRecord does the
    // cutting and skipping itself.
    if (!ReadVariableRecord(r, size + excess, v)) return Fail(err, "malformed variable record");
    if (V < 3.2) {
      v.ArrayNo = -32766;
      v.ColNo = 0;
    }
    // With a decimal comma the array indices are parted by a semicolon. A name A[1,2] from a file
    // with points becomes A[1;2] when names are read with commas, and the reverse holds the other
    // way round.
    if (d.FileDecimalSeparator != currentSep) {
      for (char& c : v.Name) {
        if (currentSep == ',' && c == ',') c = ';';
        else if (currentSep == '.' && c == ';') c = ',';
      }
    }
    if (v.Name.empty()) return Fail(err, "variable without a name");
    // Made again from the name, and after the separators were changed, so a stored capital form
    // cannot disagree with it.
    v.UCName = UpperName(v.Name);
    if (V < 3.34) v.Show = 1;
    // The name decides whether this is a string variable, not the stored flag. Style 4 goes with
    // string variables, so a numeric one that has it gets style 3.
    if (IsStoredStringVariableName(v.Name, d.Complex)) {
      v.Value = 1.0;
      v.Guess = 1.0;
      v.DisplayF.Style = 4;
      v.isStringVar = true;
    } else {
      v.isStringVar = false;
      if (v.DisplayF.Style == 4) v.DisplayF.Style = 3;
    }
    if (std::isnan(v.Guess)) v.Guess = 1.0;
    // Guess and limits may refer to another variable by its number, from 1 to count. Anything
    // outside that range becomes 0, so later code does not index past the list.
    if (v.GuessVarNo < 1 || v.GuessVarNo > count) v.GuessVarNo = 0;
    if (v.LowerVarNo < 1 || v.LowerVarNo > count) v.LowerVarNo = 0;
    if (v.UpperVarNo < 1 || v.UpperVarNo > count) v.UpperVarNo = 0;
    // From here down to SolnRect are leftovers of the run that saved the file, so they are reset
    // for every version.
    v.DebugUse = v.DebugBlock = 0;
    v.AutoSetUnits = false;
    v.CommonVarNo = 0;
    v.UCXTra = 0;
    v.showedWarning = false;
    v.EType = RealImagType::realPart;
    v.PVarNo = 0;
    v.IntegralColWidth = 0;
    // The array number is dropped for all versions here, not just for those before 3.2 above.
    v.ArrayNo = -32766;
    std::fill(std::begin(v.SolnRect), std::end(v.SolnRect), 0);
    if (V < 9.37) {
      v.Uncertainty = kNotSet;
      v.UncertaintyPos = -32760;
      v.RelativeUC = false;
      v.IFBlock = v.IFXTRA = v.IFVarNo = 0;
      v.AltUnits.clear();
    }
    // This comes after the string case, so a string variable holds 1 as well and not the number
    // that was stored.
    v.HoldValue = v.Value;
    if (V < 6.89) v.KeyVarNo = 0;
    // Files before 4.72 wrote an open limit as a number of 9e98 or more in size. These become the
    // present open limits, or they would count as real bounds.
    if (V < 4.72) {
      if (v.Upper >= 9e98) v.Upper = kOpenUpper;
      if (v.Lower <= -9e98) v.Lower = kOpenLower;
    }
    out.push_back(std::move(v));
  }
  return true;
}

// ---- Options block (min/max settings) ----

void WriteOptionsBlock(ByteWriter& w, const std::array<uint8_t, kOptionsBlockSize>& ob, bool oldFormat) {
  // The current layout stores the block as it is with its size in front. What follows is for the
  // older layout, which is shorter and keeps some settings in other places.
  if (!oldFormat) {
    w.I32(kOptionsBlockSize);
    w.Bytes(ob.data(), ob.size());
    return;
  }
  std::vector<uint8_t> b(kOptionsBlockSize, 0);
  for (size_t i = 0; i < b.size(); ++i) b[i] = ob[i];
  // The older layout expects these 20 bytes at 17, and ReadOptionsBlock copies them back to 73.
  for (size_t i = 0; i < 20; ++i) b[17 + i] = ob[73 + i];
  int32_t pop = std::abs(I32At(b, 43)), gen = std::abs(I32At(b, 47));
  int k = 4;
  // Finds k so that 2 to the power k is the value at 43, between 4 and 7. For 64 the halving goes
  // to 32 and 16, so k ends at 6.
  while (pop > 16 && k < 7) {
    pop /= 2;
    ++k;
  }
  // The smallest j for which 8 * 2^j is not below the value at 47, or 8 if none is large enough.
  // For 128 that is 4, as 8 * 16 = 128.
  int i = 8;
  for (int j = 1; j <= 8; ++j)
    if (gen <= 8 * (1 << j)) {
      i = j;
      break;
    }
  // Both powers share one int16: 32 and 128 give 100 * 4 + 5 = 405. Values between the steps are
  // not kept exactly.
  PutI16(b, 41, static_cast<int16_t>(100 * i + k));
  w.Bytes(b.data(), kOldOptionsBlockSize);
}

bool ReadOptionsBlock(ByteReader& r, double V, std::array<uint8_t, kOptionsBlockSize>& ob, DecodeError& err) {
  // Starts from zeros, so a short stored block leaves the settings behind its end at 0.
  std::vector<uint8_t> b(kOptionsBlockSize, 0);
  if (V >= 9.37) {
    int size = 0, excess = 0;
    if (!ReadSize(r, kOptionsBlockSize, size, excess, err, "options block")) return false;
    if (!ReadImage(r, b, size, excess, err, "options block")) return false;
  } else {
    if (!ReadImage(r, b, kOldOptionsBlockSize, 0, err, "options block")) return false;
    std::copy(b.begin() + 17, b.begin() + 37, b.begin() + 73);
    // Byte 40 takes 1 to 8, and 3 stands in where the version did not store it or the value is
    // outside that range.
    if (V < 7.091) b[40] = 3;
    else if (b[40] < 1 || b[40] > 8) b[40] = 3;
    if (V < 6.742) b[39] = 1;
    // Files before 6.78 have no packed number at 41, so both settings get fixed values, 32 and
    // 128.
    if (V < 6.78) {
      PutI32(b, 43, 32);
      PutI32(b, 47, 128);
    } else {
      // Undoes the packing of WriteOptionsBlock: 405 gives i = 4 and k = 5, which become 128 and
      // 32.
      int w = I16At(b, 41);
      int i = w / 100, k = w - 100 * i;
      // The limits keep a damaged number from giving a shift wider than an int, and the results
      // stay at 16 to 128 and 16 to 2048.
      k = std::clamp(k, 4, 7);
      i = std::clamp(i, 1, 8);
      PutI32(b, 43, 1 << k);
      PutI32(b, 47, 8 * (1 << i));
    }
  }
  std::copy(b.begin(), b.end(), ob.begin());
  return true;
}

// ---- Window placement ----

void WriteWindowPlacement(ByteWriter& w, const WindowPlacementData& wp, bool oldFormat) {
  // The number of slots written is fixed. A document with fewer gets small hidden windows for the
  // rest, so the count always matches the records that follow.
  w.I16(kLoopedWindowSlots);
  if (!oldFormat) w.I32(kWindowPlacementRecSize);
  for (int s = 0; s < kLoopedWindowSlots; ++s) {
    WindowPlacementRec rec;
    if (static_cast<size_t>(s) < wp.Slots.size()) rec = wp.Slots[static_cast<size_t>(s)];
    else rec = WindowPlacementRec{20, 20, 40, 40, false, 0, 0, 0, 0, 0};
    w.I16(rec.Left);
    w.I16(rec.Top);
    w.I16(rec.Right);
    w.I16(rec.Bottom);
    w.Bool(rec.Shown);
    w.I16(rec.A);
    w.I16(rec.B);
    w.I16(rec.Stack);
    w.I16(rec.C);
    w.I16(rec.D);
  }
  w.I16(wp.ActiveWindow);
}

bool ReadWindowPlacement(ByteReader& r, double V, WindowPlacementData& wp, DecodeError& err) {
  // Before 3.9 the file does not say how many windows it holds, so the number follows from the
  // version.
  int count;
  if (V < 3.2) count = 18;
  else if (V < 3.9) count = 9;
  else count = r.I16();
  if (!r.ok()) return Fail(err, "truncated window placement");
  if (count < 0 || count > 256) return Fail(err, "bad window count");
  int size = kWindowPlacementRecSize, excess = 0;
  if (V >= 9.37 && !ReadSize(r, kWindowPlacementRecSize, size, excess, err, "window placement")) return false;
  wp.Slots.clear();
  for (int s = 1; s <= count; ++s) {
    std::vector<uint8_t> img(kWindowPlacementRecSize, 0);
    if (!ReadImage(r, img, size, excess, err, "window placement")) return false;
    // The record has already been read at this point, which moves the reader past it; it is just
    // not kept.
    if (s > kLoopedWindowSlots) continue;  // plot windows of old files
    WindowPlacementRec rec;
    rec.Left = I16At(img, 0);
    rec.Top = I16At(img, 2);
    rec.Right = I16At(img, 4);
    rec.Bottom = I16At(img, 6);
    // A single byte, which is why the fields after it stand at odd offsets from 9 on.
    rec.Shown = img[8] != 0;
    rec.A = I16At(img, 9);
    rec.B = I16At(img, 11);
    rec.Stack = I16At(img, 13);
    rec.C = I16At(img, 15);
    rec.D = I16At(img, 17);
    wp.Slots.push_back(rec);
  }
  wp.ActiveWindow = r.I16();
  if (!r.ok()) return Fail(err, "truncated window placement");
  return true;
}

// ---- Subprogram blocks ----

void WriteSubprograms(ByteWriter& w, const std::vector<SubprogramData>& blocks, bool oldFormat) {
  w.I16(static_cast<int16_t>(blocks.size()));
  if (!oldFormat) w.I32(kBlockHeadSize);
  for (const SubprogramData& b : blocks) {
    ByteWriter name;
    name.ShortString(b.Name, 30);
    // The head is written back as it was read, with the current name laid over its front, so
    // fields this code does not interpret survive a load and save.
    std::array<uint8_t, kBlockHeadSize> head = b.Head;
    std::copy(name.data().begin(), name.data().end(), head.begin());
    w.Bytes(head.data(), head.size());
    // Each block's variables follow its head directly, in the same form as the Main variables.
    WriteVariables(w, b.Variables, oldFormat);
  }
}

bool ReadSubprograms(ByteReader& r, double V, const DocumentData& d, char sep, std::vector<SubprogramData>& out,
                     DecodeError& err) {
  int16_t count = r.I16();
  if (!r.ok()) return Fail(err, "truncated subprogram section");
  if (count < 0 || count > kMaxBlocks) return Fail(err, "bad subprogram count");
  int size = kBlockHeadSize, excess = 0;
  if (V >= 9.37 && !ReadSize(r, kBlockHeadSize, size, excess, err, "subprogram head")) return false;
  out.clear();
  for (int i = 0; i < count; ++i) {
    SubprogramData b;
    // A fresh image for each block, so a short head does not inherit bytes from the block before.
    std::vector<uint8_t> img(kBlockHeadSize, 0);
    if (!ReadImage(r, img, size, excess, err, "subprogram head")) return false;
    std::copy(img.begin(), img.end(), b.Head.begin());
    ByteReader nr(img);
    b.Name = nr.ShortString(30);
    // An empty name is refused, because the block is later looked up by its name.
    if (!nr.ok() || b.Name.empty()) return Fail(err, "malformed subprogram name");
    if (!ReadVariables(r, V, d, sep, b.Variables, err)) return false;
    out.push_back(std::move(b));
  }
  return true;
}

// ---- Uncertainty ----

void WriteUncertainty(ByteWriter& w, const DocumentData& d, bool oldFormat) {
  // Works on a copy, since the integration settings are laid over some of its slots below and the
  // document's own record must stay as it is.
  UncertaintySettingsRec u = d.Uncertainty;
  std::vector<const VariableRec*> perVar;
  int m = kUncertaintySlots;
  if (oldFormat) {
    // Variable records of the older layout have no uncertainty fields, so these go out here as
    // numbered entries. In the current layout the list stays empty and its count is 0.
    for (const VariableRec& v : d.MainVariables)
      if (!IsNotSet(v.Uncertainty)) perVar.push_back(&v);
    // m is the highest index and not a count: the loops below run from 0 to m, so 30 stands for 31
    // entries.
    m = u.MeasuredCount > 30 ? kUncertaintySlots : 30;
  }
  // The $INTEGRALAUTOSTEP settings travel in spare slots.
  u.Uncertainties[26] = d.Integral.IntegralFixedStep;
  u.Uncertainties[27] = d.Integral.IntegralMaxStep;
  u.Uncertainties[28] = d.Integral.IntegralMinStep;
  u.Uncertainties[29] = d.Integral.IntegralHalve;
  u.Uncertainties[30] = d.Integral.IntegralDouble;
  u.Calculated[30] = static_cast<int16_t>(d.Integral.IntegralCutEveryNSteps);
  u.Flags[30] = d.Integral.IntegralRichardson ? 1 : 0;
  w.I32(m);
  w.U8(u.Flag1);
  w.U8(u.Flag2);
  w.I32(u.CalculatedCount);
  w.I32(u.MeasuredCount);
  w.I32(u.Value1);
  w.I32(u.Value2);
  for (int i = 0; i <= m; ++i) w.I32(u.Measured[static_cast<size_t>(i)]);
  // This list has 31 entries whatever m is, and the reader counts on that too.
  for (int i = 0; i <= 30; ++i) w.Extended(u.Uncertainties[static_cast<size_t>(i)]);
  for (int i = 0; i <= m; ++i) w.I16(u.MeasuredSources[static_cast<size_t>(i)]);
  for (int i = 0; i <= m; ++i) w.I16(u.Calculated[static_cast<size_t>(i)]);
  for (int i = 0; i <= m; ++i) w.U8(u.Flags[static_cast<size_t>(i)]);
  w.I32(static_cast<int32_t>(perVar.size()));
  for (const VariableRec* v : perVar) {
    // The distance from the first variable gives its index, and + 1 its stored number: the third
    // variable is written as 3. The pointers must therefore point into d.MainVariables itself and
    // not into a copy.
    w.I32(static_cast<int32_t>(v - d.MainVariables.data()) + 1);
    w.Extended(v->Uncertainty);
    w.I16(v->UncertaintyPos);
    w.I16(v->UCXTra);
    w.Bool(v->RelativeUC);
    w.Bool(v->showedWarning);
  }
  w.I32(0);
}

bool ReadUncertainty(ByteReader& r, double V, DocumentData& d, DecodeError& err) {
  int32_t stored = r.I32();
  if (!r.ok()) return Fail(err, "truncated uncertainty section");
  // Before 8.767 the lists have 31 entries and the number stored in front of them is read but not
  // used.
  int m = 30;
  if (V >= 8.767) {
    if (stored < 30 || stored > kUncertaintySlots) return Fail(err, "bad uncertainty slot count");
    m = stored;
  }
  // Filled apart from the document, which gets it at the very end. Integration settings and
  // variables are changed along the way, so after a failure d is not to be used.
  UncertaintySettingsRec u;
  u.Flag1 = r.U8();
  u.Flag2 = r.U8();
  u.CalculatedCount = r.I32();
  u.MeasuredCount = r.I32();
  u.Value1 = r.I32();
  u.Value2 = r.I32();
  for (int i = 0; i <= m; ++i) u.Measured[static_cast<size_t>(i)] = r.I32();
  for (int i = 0; i <= 30; ++i) u.Uncertainties[static_cast<size_t>(i)] = r.Extended();
  for (int i = 0; i <= m; ++i) u.MeasuredSources[static_cast<size_t>(i)] = r.I16();
  for (int i = 0; i <= m; ++i) u.Calculated[static_cast<size_t>(i)] = r.I16();
  for (int i = 0; i <= m; ++i) u.Flags[static_cast<size_t>(i)] = r.U8();
  if (!r.ok()) return Fail(err, "truncated uncertainty section");
  // From 5.146 on slots 26 to 30 carry the integration settings, and this takes them out again.
  if (V >= 5.146) {
    IntegralStepSettingsRec& s = d.Integral;
    s.IntegralFixedStep = u.Uncertainties[26];
    s.IntegralMaxStep = u.Uncertainties[27];
    s.IntegralMinStep = u.Uncertainties[28];
    s.IntegralHalve = u.Uncertainties[29];
    s.IntegralDouble = u.Uncertainties[30];
    s.IntegralCutEveryNSteps = u.Calculated[30];
    s.IntegralRichardson = u.Flags[30] != 0;
    // A step limit of practically zero counts as not set and gets its default.
    if (std::fabs(s.IntegralHalve) < 1e-20) s.IntegralHalve = 0.001;
    if (std::fabs(s.IntegralDouble) < 1e-20) s.IntegralDouble = 1e-5;
    // The limit for doubling the step must lie below the one for halving it, or a step could call
    // for both. With halving at 0.001 it becomes 0.00001.
    if (s.IntegralDouble > s.IntegralHalve) s.IntegralDouble = s.IntegralHalve / 100;
    // The borrowed slots are emptied, so the settings do not show up as uncertainties of measured
    // variables.
    for (int i = 26; i <= 30; ++i) {
      u.Uncertainties[static_cast<size_t>(i)] = 0;
      u.Calculated[static_cast<size_t>(i)] = 0;
      u.Flags[static_cast<size_t>(i)] = 0;
      u.MeasuredSources[static_cast<size_t>(i)] = 0;
    }
  }
  int32_t k = r.I32();
  if (!r.ok()) return Fail(err, "truncated uncertainty section");
  // An entry takes 20 bytes: 4 for the number, 10 for the uncertainty, two of 2 and two of 1.
  if (k < 0 || static_cast<uint64_t>(k) * 20 > r.remaining()) return Fail(err, "bad uncertainty entry count");
  for (int i = 0; i < k; ++i) {
    int32_t vn = r.I32();
    // Needs the Main variables to be read already; numbers start at 1.
    if (vn < 1 || vn > static_cast<int32_t>(d.MainVariables.size()))
      return Fail(err, "Error encountered in reading uncertainty analysis.");
    VariableRec& v = d.MainVariables[static_cast<size_t>(vn - 1)];
    v.Uncertainty = r.Extended();
    v.UncertaintyPos = r.I16();
    // The stored UCXTra is read to keep the position but not used, and the field is set to 0.
    r.I16();
    v.UCXTra = 0;
    v.RelativeUC = r.Bool();
    v.showedWarning = r.Bool();
  }
  r.I32();  // end
  if (!r.ok()) return Fail(err, "truncated uncertainty section");
  d.Uncertainty = u;
  return true;
}

// ---- Custom colours, routine parameters, string values, var-info lists ----

void WriteCustomColors(ByteWriter& w, const std::vector<std::string>& colors) {
  w.I32(static_cast<int32_t>(colors.size()));
  for (const std::string& c : colors) {
    // Cut after the conversion, so the limit counts stored bytes and the length fits its single
    // byte.
    std::string s = Utf8ToCp1252(c).substr(0, 255);
    // The size counts the length byte too: a text of 10 bytes is stored as 11, then 10, then the
    // text.
    w.I32(static_cast<int32_t>(s.size() + 1));
    w.U8(static_cast<uint8_t>(s.size()));
    w.Bytes(s);
  }
}

bool ReadCustomColors(ByteReader& r, std::vector<std::string>& out, bool& replaced, DecodeError& err) {
  int32_t n = r.I32();
  if (!r.ok()) return Fail(err, "truncated custom colours");
  // An entry needs at least its own 4-byte size, which bounds the count before the loop starts.
  if (n < 0 || static_cast<uint64_t>(n) * 4 > r.remaining()) return Fail(err, "bad custom colour count");
  // Tells the caller whether the file had a list of its own; with an empty one the defaults stay.
  replaced = n > 0;
  std::vector<std::string> list;
  for (int i = 0; i < n; ++i) {
    int32_t L = r.I32();
    if (!r.ok() || L < 1 || L > 256 || static_cast<size_t>(L) > r.remaining())
      return Fail(err, "bad custom colour entry");
    std::string s = r.Text(static_cast<size_t>(L));
    size_t len = static_cast<uint8_t>(s[0]);
    // The length byte may be smaller than the entry, in which case the rest is ignored, but it
    // must not reach beyond it.
    if (len > s.size() - 1) return Fail(err, "bad custom colour entry");
    list.push_back(Cp1252ToUtf8(s.substr(1, len)));
  }
  // More than one white entry means the list was not really filled in, so the default colours are
  // used for the whole list.
  int white = 0;
  for (const std::string& c : list)
    if (UpperCase(c).find("FFFFFF") != std::string::npos) ++white;
  out = white > 1 ? DefaultCustomColors() : list;
  return true;
}

void WriteRoutineParameters(ByteWriter& w, const std::vector<std::array<uint8_t, kParRecSize>>& recs,
                            bool oldFormat) {
  w.I32(static_cast<int32_t>(recs.size()));
  if (!oldFormat) w.I32(kParRecSize);
  // The older record is the front part of the current one, so cutting it short is enough.
  for (const auto& rec : recs) w.Bytes(rec.data(), oldFormat ? kOldParRecSize : kParRecSize);
}

bool ReadRoutineParameters(ByteReader& r, double V, std::vector<std::array<uint8_t, kParRecSize>>& out,
                           DecodeError& err) {
  int32_t n = r.I32();
  if (!r.ok()) return Fail(err, "truncated routine parameter section");
  int size = kOldParRecSize, excess = 0;
  if (V >= 9.37 && !ReadSize(r, kParRecSize, size, excess, err, "routine parameter record")) return false;
  // The product is checked against the remaining bytes in 64 bits, so a huge count fails here and
  // not after many records.
  if (n < 0 || static_cast<uint64_t>(n) * static_cast<uint64_t>(size + excess) > r.remaining())
    return Fail(err, "bad routine parameter count");
  out.clear();
  for (int i = 0; i < n; ++i) {
    std::vector<uint8_t> img(kParRecSize, 0);
    if (!ReadImage(r, img, size, excess, err, "routine parameter record")) return false;
    // Name and routine name are short strings of 30: a longer length byte is damage.
    if (img[0] > 30 || img[31] > 30) return Fail(err, "malformed routine parameter record");
    // Offset 123 is the display style: two names of 31 bytes, three values of 10 and the units of
    // 31 stand before it.
    if (img[123] == 4) {  // string style on a name without "$"
      std::string name(reinterpret_cast<const char*>(&img[1]), img[0]);
      if (name.find('$') == std::string::npos) img[123] = 3;
    }
    // The older record ends before these fields. They get the same places as in
    // EncodeSavedParInfo: the int32 at 202, and four values from 256 on.
    if (V < 9.37) {
      std::fill(img.begin() + kOldParRecSize, img.end(), 0);
      PutI32(img, 202, -32766);
      ByteWriter ext;
      for (int j = 0; j < 4; ++j) ext.Extended(kUndefined);
      std::copy(ext.data().begin(), ext.data().end(), img.begin() + 256);
    }
    std::array<uint8_t, kParRecSize> rec{};
    std::copy(img.begin(), img.end(), rec.begin());
    out.push_back(rec);
  }
  return true;
}

}  // namespace

// Writes a full record from the little that is kept for a parameter: names, units, display form
// and flags. The fields in between are fillers, yet their widths matter, since DecodeSavedParInfo
// and ReadRoutineParameters go by offset.
std::array<uint8_t, kParRecSize> EncodeSavedParInfo(const SavedParInfo& s) {
  ByteWriter w;
  w.ShortString(s.Name, 30);
  w.ShortString(s.Routine, 30);
  w.Extended(kRoutineValueNotSet);  // Value
  w.Extended(0);                    // two spare values
  w.Extended(0);
  w.ShortString(s.Info.Units, 30);
  w.U8(static_cast<uint8_t>(s.Info.DisplayF.Style));
  w.I16(s.Info.DisplayF.Digits);
  w.I16(s.Info.Show);
  w.Zeros(12);                       // ParVarNo, InUse, inFuncNo
  w.I16(-32766);                     // ArrayNo
  w.I16(0);                          // ColNo
  w.Bool(IsStringParameterName(s.Name));
  w.Bool(false);                     // AutoSetUnits: only the user's units are kept
  w.Bool(s.Info.SetUnits);
  w.Zeros(3 + 16 + 4);               // Selected, spare flags, SolnRect, link
  w.ShortString(s.Info.AltUnits, 30);
  w.Bool(false);                     // isInteger
  w.I32(-32766);                     // ValueInt
  w.Zeros(40 + 10);
  for (int j = 0; j < 4; ++j) w.Extended(kRoutineValueNotSet);
  std::array<uint8_t, kParRecSize> rec{};
  // Whatever the fields above do not cover stays zero, and nothing is copied past the end of the
  // record.
  std::copy_n(w.data().begin(), std::min(w.size(), rec.size()), rec.begin());
  return rec;
}

// Reads the fields in the order EncodeSavedParInfo writes them and answers false for a record
// without a parameter or routine name. Numbers out of range are replaced and do not make it fail.
bool DecodeSavedParInfo(const std::array<uint8_t, kParRecSize>& image, SavedParInfo& s) {
  ByteReader r(image.data(), image.size());
  s = SavedParInfo{};
  s.Name = r.ShortString(30);
  s.Routine = UpperName(r.ShortString(30));
  r.Skip(30);
  const std::string units = r.ShortString(30);
  int style = r.U8();
  int digits = r.I16();
  int show = r.I16();
  // Passes over the 12 bytes of numbers, the array number and the column number.
  r.Skip(16);
  r.Skip(1);  // IsStringVar: the name says it
  const bool autoUnits = r.Bool();
  s.Info.SetUnits = r.Bool();
  r.Skip(23);
  s.Info.AltUnits = r.ShortString(30);
  if (!r.ok() || s.Name.empty() || s.Routine.empty()) return false;
  // Units the unit check set are its own, made again at each check.
  s.Info.Units = autoUnits ? std::string() : units;
  // Style 4 is for strings, so on a parameter whose name is not a string name it falls back to 3,
  // as for variables.
  if (style < 0 || style > 4 || (style == 4 && !IsStringParameterName(s.Name))) style = 3;
  if (digits < 0 || digits > 15) digits = 4;
  s.Info.DisplayF = DecForm{static_cast<uint8_t>(style), static_cast<int16_t>(digits)};
  s.Info.Show = static_cast<int16_t>(show < 0 || show > 3 ? 1 : show);
  // The whole record is kept beside the decoded values, so saving can return even the fields that
  // are not decoded here.
  s.Image.assign(image.begin(), image.end());
  return true;
}

// Collects the records for a save: first those held from a loaded file, then those of the routines
// now defined in the document.
std::vector<std::array<uint8_t, kParRecSize>> RoutineParInfoToSave() {
  std::vector<std::array<uint8_t, kParRecSize>> out;
  for (const SavedParInfo& s : SavedRoutineParInfo()) {
    std::array<uint8_t, kParRecSize> rec{};
    // A kept image goes out unchanged. Entries made while running have none and are encoded
    // afresh.
    if (s.Image.size() == rec.size())
      std::copy(s.Image.begin(), s.Image.end(), rec.begin());
    else
      rec = EncodeSavedParInfo(s);
    out.push_back(rec);
  }
  for (int i = 1; i <= RoutineCount(); ++i) {
    const FuncProcRec* r = Routine(i);
    // Routines from a library, and those with no place in the text, are left out, as their
    // settings do not belong to this document.
    if (r == nullptr || r->FromLibrary || r->DefinedAt < 0) continue;
    HeldParInfoMap held;
    HoldParInfo(r->Pars, held);
    for (const ParRec& p : r->Pars) {
      // Only parameters that HoldParInfo put into the map are written, each looked up by its
      // capital name.
      const auto it = held.find(p.UCName);
      if (it != held.end()) out.push_back(EncodeSavedParInfo(SavedParInfo{r->Name, p.Name, it->second, {}}));
    }
  }
  return out;
}

// With add false the records replace the list, as when a document is opened; with add true they
// join those already there. Records without names are left out.
void TakeRoutineParInfo(const std::vector<std::array<uint8_t, kParRecSize>>& records, bool add) {
  auto& list = SavedRoutineParInfo();
  if (!add) list.clear();
  for (const auto& rec : records) {
    SavedParInfo s;
    if (DecodeSavedParInfo(rec, s)) list.push_back(std::move(s));
  }
}

namespace {

void WriteStringValues(ByteWriter& w, const DocumentData& d) {
  // One line for each Main variable, so the line number identifies the variable. Variables without
  // a text get an empty line, and any surplus texts are dropped.
  std::vector<std::string> lines(d.MainVariables.size());
  for (size_t i = 0; i < d.MainVariables.size() && i < d.StringValues.size(); ++i)
    lines[i] = Utf8ToCp1252(d.StringValues[i]);
  std::string text = JoinLines(lines);
  // The reader compares this count with its own number of variables and ignores the texts if they
  // differ. The length counts the zero byte at the end.
  w.I32(static_cast<int32_t>(d.MainVariables.size()));
  w.I32(static_cast<int32_t>(text.size() + 1));
  w.Bytes(text);
  w.U8(0);
  // Tells the reader that the variable-information lists follow.
  w.I32(1);
}

void WriteVarInfoLists(ByteWriter& w, const std::vector<VarInfoListData>& lists) {
  for (const VarInfoListData& l : lists) {
    // An empty list must not be written, since a line count of 0 ends the section.
    if (l.LineCount <= 0) continue;
    w.I32(l.LineCount);
    w.ShortString(l.BlockName, 255);
    std::string t = Utf8ToCp1252(l.Text);
    w.I32(static_cast<int32_t>(t.size() + 1));
    w.Bytes(t);
    w.U8(0);
  }
  w.I32(0);
}

// Text up to its first zero byte.
std::string UpToZero(const std::string& s) {
  size_t z = s.find('\0');
  return z == std::string::npos ? s : s.substr(0, z);
}

bool ReadVarInfoLists(ByteReader& r, DocumentData& d, DecodeError& err) {
  d.VarInfoLists.clear();
  // The loop is bounded, so damaged data cannot keep it collecting lists without end.
  for (int guard = 0; guard < kMaxBlocks + 2; ++guard) {
    // The data may also just stop here, without the closing 0.
    if (r.AtEnd()) return true;
    int32_t count = r.I32();
    if (!r.ok()) return Fail(err, "truncated variable-information lists");
    if (count < 0) return Fail(err, "negative variable-information line count");
    if (count == 0) {
      if (r.remaining() >= 4) r.I32();  // continuation marker
      return true;
    }
    VarInfoListData l;
    l.LineCount = count;
    l.BlockName = r.ShortString(255);
    int32_t L = r.I32();
    if (!r.ok()) return Fail(err, "truncated variable-information lists");
    if (L < 0 || static_cast<size_t>(L) > r.remaining()) return Fail(err, "bad variable-information list length");
    l.Text = Cp1252ToUtf8(UpToZero(r.Text(static_cast<size_t>(L))));
    l.BlockName = UpperCase(l.BlockName);
    bool known = l.BlockName == "MAIN";
    // Needs the subprograms to be read already, as their names decide which lists belong to the
    // document.
    for (const SubprogramData& b : d.Subprograms)
      if (UpperName(b.Name) == l.BlockName) known = true;
    if (!known) return true;  // an unknown block ends the section
    d.VarInfoLists.push_back(std::move(l));
  }
  return Fail(err, "too many variable-information lists");
}

// ---- Opaque sections: stored records of other subsystems ----

bool ReadLen(ByteReader& r, int32_t& n, DecodeError& err, const char* what) {
  // A negative length is refused before the cast to size_t, where it would turn into a huge
  // number.
  n = r.I32();
  if (!r.ok()) return Fail(err, std::string("truncated ") + what);
  if (n < 0) return Fail(err, std::string("negative size in ") + what);
  if (static_cast<size_t>(n) > r.remaining()) return Fail(err, std::string("truncated ") + what);
  return true;
}

bool SkipSized(ByteReader& r, DecodeError& err, const char* what) {
  int32_t n = 0;
  if (!ReadLen(r, n, err, what)) return false;
  r.Skip(static_cast<size_t>(n));
  return true;
}

}  // namespace

// Walks the plots without keeping any of them. After success the reader stands behind the section,
// and KeepScanned copies the bytes in between, so each size here has to be exact.
bool ScanPlotsSection(ByteReader& r, double V, bool hasModeChar, DecodeError& err) {
  // Files before 3.9 and files without mode character hold one tab and no count.
  int tabs = 1;
  if (V >= 3.9 && hasModeChar) {
    tabs = r.I16();
    if (!r.ok()) return Fail(err, "truncated plot section");
    if (tabs < 0) return Fail(err, "negative plot count");
  }
  // Curve records: 509 bytes before 3.0, 180 before 5.5, then sized.
  const int fixedCurveSize = V < 3.0 ? 509 : V < 5.5 ? 180 : 0;
  for (int t = 0; t < tabs; ++t) {
    int C = 1;
    if (V >= 3.0) {
      C = r.I16();
      if (!r.ok()) return Fail(err, "truncated plot");
      if (C < 0) return Fail(err, "negative plot record count");
      // A tab without curves has no texts, objects or settings after it either.
      if (C == 0) continue;
    }
    // C counts records and not curves. A curve with uncertainties takes two or three of them, so i
    // is advanced in the body, once for each record read.
    for (int i = 1; i <= C;) {
      int size = fixedCurveSize, excess = 0;
      if (!fixedCurveSize && !ReadSize(r, 524, size, excess, err, "plot curve")) return false;
      std::vector<uint8_t> rec(524, 0);
      if (!ReadImage(r, rec, size, excess, err, "plot curve")) return false;
      // Kept with the excess, because an uncertainty record of a table 1 curve has this same size
      // and no size field of its own.
      const int curveSize = size + excess;
      int npts = I16At(rec, 0);
      if (npts < (V < 3.0 ? 0 : 1)) return Fail(err, "plot curve without points");
      // X and Y: 10 bytes a value (an extended, or the old 6-byte real and 4 spare bytes).
      if (!SkipChecked(r, static_cast<uint64_t>(npts) * 20, err, "plot curve data")) return false;
      ++i;
      if (V < 4.64) continue;  // no uncertainty records yet
      const bool perTable = V >= 6.572;
      const bool tableOne = I16At(rec, 149) == 1;
      // Before 6.572 only curves with a 1 at offset 149 can have uncertainty records; later the
      // others can too, with a size in front.
      if (!tableOne && !perTable) continue;
      bool unc1 = I32At(rec, 141) != 0, unc2 = I32At(rec, 145) != 0;
      if (perTable) {
        // A reference of -9999 means that no uncertainty is stored for this axis, even if its
        // value at 141 or 145 is not zero.
        unc1 = unc1 && I16At(rec, 236) != -9999;
        unc2 = unc2 && I16At(rec, 238) != -9999;
      }
      if (unc1 || unc2) {
        int usize = curveSize, uexcess = 0;
        // For table 1 the size stays that of the curve; otherwise the record brings its own.
        if (!tableOne && !ReadSize(r, 524, usize, uexcess, err, "plot uncertainty")) return false;
        if (!SkipChecked(r, static_cast<uint64_t>(usize + uexcess) + static_cast<uint64_t>(npts) * 20, err,
                         "plot uncertainty"))
          return false;
        ++i;
        // A third record follows when one of these two fields is set, and this one has a size in
        // front in both cases.
        if (perTable && (I32At(rec, 244) != 0 || I32At(rec, 248) != 0)) {
          if (!ReadSize(r, 524, usize, uexcess, err, "plot uncertainty")) return false;
          if (!SkipChecked(r, static_cast<uint64_t>(usize + uexcess) + static_cast<uint64_t>(npts) * 20, err,
                           "plot uncertainty"))
            return false;
          ++i;
        }
      }
    }
    // A section before 3.0 ends after its curves.
    if (V < 3.0) return true;
    int16_t T = r.I16();
    if (!r.ok()) return Fail(err, "truncated plot texts");
    if (T < 0) return Fail(err, "negative plot text count");
    // Texts are 122 bytes before 5.5 and 152 up to 9.37, where the stored size takes over.
    int tsize = V < 5.5 ? 122 : 152, texcess = 0;
    if (V >= 9.37 && !ReadSize(r, 408, tsize, texcess, err, "plot text")) return false;
    if (!SkipChecked(r, static_cast<uint64_t>(T) * static_cast<uint64_t>(tsize + texcess), err, "plot texts"))
      return false;
    if (V >= 4.015) {
      int16_t O = r.I16();
      if (!r.ok()) return Fail(err, "truncated plot objects");
      if (O < 0) return Fail(err, "negative plot object count");
      int osize = V < 5.5 ? 67 : 115, oexcess = 0;
      if (V >= 9.37 && !ReadSize(r, 165, osize, oexcess, err, "plot object")) return false;
      for (int o = 0; o < O; ++o) {
        std::vector<uint8_t> rec(165, 0);
        if (!ReadImage(r, rec, osize, oexcess, err, "plot object")) return false;
        // Objects of kinds 9 and 3 are followed by a length and that many bytes. For kind 3 a
        // negative length is accepted and means no data.
        if (rec[0] == 9 || rec[0] == 3) {
          int32_t n = r.I32();
          if (!r.ok()) return Fail(err, "truncated plot object");
          if (n < 0 && rec[0] == 9) return Fail(err, "negative size in plot object");
          if (n > 0 && !SkipChecked(r, static_cast<uint64_t>(n), err, "plot object")) return false;
        }
      }
    }
    // The settings at the end of a tab have a length in front from 5.5 on, and a fixed 79 bytes
    // before.
    if (V >= 5.5) {
      if (!SkipSized(r, err, "plot settings")) return false;
    } else if (!SkipChecked(r, 79, err, "plot settings")) {
      return false;
    }
  }
  return true;
}

namespace {

// One Diagram item: record, text, drop-down string records (each counted) and,
// for a hot-area background record, its picture block.
bool ScanDiagramItem(ByteReader& r, double V, int recSize, int& counter, DecodeError& err) {
  // The record is held at 397 bytes, the size of the current layout. An older one of 75 bytes
  // leaves the rest zero, and a larger one is read in part and skipped.
  std::vector<uint8_t> rec(397, 0);
  if (!ReadImage(r, rec, std::min(recSize, 397), std::max(0, recSize - 397), err, "Diagram item")) return false;
  int len = I16At(rec, 73);
  if (len < 0) return Fail(err, "negative text length in Diagram item");
  // One byte more than the length at offset 73 is stored: a text of 9 takes 10 bytes.
  if (!SkipChecked(r, static_cast<uint64_t>(len) + 1, err, "Diagram item text")) return false;
  if (I32At(rec, 5) != 0 && V >= 4.815) {
    int n = I16At(rec, 65);
    if (n < 0) return Fail(err, "negative drop-down count");
    for (int k = 0; k < n; ++k) {
      std::vector<uint8_t> s(397, 0);
      if (!ReadImage(r, s, std::min(recSize, 397), std::max(0, recSize - 397), err, "drop-down entry"))
        return false;
      int l = I16At(s, 73);
      if (l < 0) return Fail(err, "negative drop-down length");
      if (!SkipChecked(r, static_cast<uint64_t>(l) + 1, err, "drop-down entry")) return false;
      // Drop-down entries count among the items of the section. The counter is the caller's loop
      // variable, so this keeps the caller from reading them as items once more.
      ++counter;
    }
  }
  if (I16At(rec, 61) == -2 && V >= 5.5) {
    int32_t marker = r.I32();
    if (!r.ok()) return Fail(err, "truncated picture");
    // A picture has 8 bytes in front of its sized data; a marker of 0 or less means there is none.
    if (marker > 0) {
      if (!SkipChecked(r, 8, err, "picture")) return false;
      if (!SkipSized(r, err, "picture")) return false;
    }
  }
  return true;
}

// Walks one list of Diagram objects, calling itself for lists nested in an object. The depth limit
// stops damaged data from using up the stack.
bool ScanObjectList(ByteReader& r, double V, int depth, DecodeError& err) {
  if (depth > kMaxListDepth) return Fail(err, "Diagram object lists nested too deep");
  int16_t count = r.I16();
  if (!r.ok()) return Fail(err, "truncated Diagram objects");
  if (count < 0) return Fail(err, "negative Diagram object count");
  int size = V >= 5.5 ? 115 : 67, excess = 0;
  if (V >= 9.37 && !ReadSize(r, 165, size, excess, err, "Diagram object")) return false;
  // The kinds known grew with the versions. A record of a higher kind is passed over as a bare
  // record, with no data expected after it.
  const int maxKind = V >= 9.26 ? 11 : V >= 8.75 ? 10 : V >= 7.126 ? 8 : 6;
  const int itemSize = V >= 9.37 ? 397 : 75;
  for (int e = 0; e < count; ++e) {
    std::vector<uint8_t> rec(165, 0);
    if (!ReadImage(r, rec, size, excess, err, "Diagram object")) return false;
    const int kind = rec[0];
    if (kind > maxKind) continue;
    // From here on the rest of the list is Diagram items and not objects. The object counts as
    // one, so with 5 in all and this as the second, three items follow, drop-down entries
    // included.
    if (kind == 4 && V >= 6.12) {
      for (int c = e + 1; c < count; ++c)
        if (!ScanDiagramItem(r, V, itemSize, c, err)) return false;
      return true;
    }
    // A value at 103 says that members follow: for kind 11 a number with 4 bytes for each member,
    // for the others a complete nested list.
    if (I32At(rec, 103) != 0 && V >= 6.12) {
      if (kind == 11) {
        int32_t n = r.I32();
        if (!r.ok()) return Fail(err, "truncated group");
        // The low 16 bits alone hold the number of members, read as unsigned.
        uint64_t members = static_cast<uint16_t>(n & 0xFFFF);
        if (!SkipChecked(r, members * 4, err, "group members")) return false;
      } else if (!ScanObjectList(r, V, depth + 1, err)) {
        return false;
      }
    }
    if (kind == 0 && (I16At(rec, 1) < 1 || I16At(rec, 1) > 8)) continue;
    switch (kind) {
      case 9: case 3: case 5: {
        int32_t n = r.I32();
        if (!r.ok()) return Fail(err, "truncated Diagram object");
        if (n < 0 && kind != 3) return Fail(err, "negative size in Diagram object");
        if (n > 0 && !SkipChecked(r, static_cast<uint64_t>(n), err, "Diagram object")) return false;
        break;
      }
      // Kind 7 has three parts, each with its length in front.
      case 7:
        for (int k = 0; k < 3; ++k)
          if (!SkipSized(r, err, "check box")) return false;
        break;
      case 8: {
        if (!SkipSized(r, err, "radio group")) return false;
        int32_t buttons = r.I32();
        if (!r.ok()) return Fail(err, "truncated radio group");
        // Each button takes at least its two size fields; the Diagram keeps
        // the first eight.
        if (buttons < 0 || static_cast<uint64_t>(buttons) * 8 > r.remaining())
          return Fail(err, "bad radio button count");
        // Two sized parts for each button, so 3 buttons mean 6 parts.
        for (int b = 0; b < 2 * buttons; ++b)
          if (!SkipSized(r, err, "radio button")) return false;
        break;
      }
      default: break;
    }
  }
  return true;
}

}  // namespace

// Walks the background picture, the settings record and the items. Before 4.07 the section ends
// after the picture.
bool ScanDiagramSection(ByteReader& r, double V, DecodeError& err) {
  int32_t marker = r.I32();
  if (!r.ok()) return Fail(err, "truncated Diagram section");
  if (marker > 0) {
    if (!SkipChecked(r, 8, err, "Diagram picture")) return false;
    if (!SkipSized(r, err, "Diagram picture")) return false;
  }
  if (V < 4.07) return true;
  int16_t count = r.I16();
  if (!r.ok()) return Fail(err, "truncated Diagram items");
  if (count < 0) return Fail(err, "negative Diagram item count");
  int settingsSize = 75, itemSize = 75;
  if (V >= 9.37) {
    int32_t s = r.I32();
    if (!r.ok()) return Fail(err, "truncated Diagram items");
    if (s <= 0 || s > kMaxRecordSize) return Fail(err, "bad Diagram item size");
    // The stored size applies to the settings record alone; the items of this layout are taken as
    // 397 bytes.
    settingsSize = s;
    itemSize = 397;
  }
  int c = 1;
  // The settings record counts as the first item, so the loop then starts at 2: a count of 3 means
  // the settings and two items.
  if (V >= 4.81 && count > 0) {
    std::vector<uint8_t> rec(397, 0);
    if (!ReadImage(r, rec, std::min(settingsSize, 397), std::max(0, settingsSize - 397), err,
                   "Diagram settings"))
      return false;
    int len = I16At(rec, 73);
    // A length outside 0 to 255 is read as an empty text, which still leaves one byte to skip.
    if (len < 0 || len > 255) len = 0;
    if (!SkipChecked(r, static_cast<uint64_t>(len) + 1, err, "Diagram settings")) return false;
    c = 2;
  }
  for (; c <= count; ++c)
    if (!ScanDiagramItem(r, V, itemSize, c, err)) return false;
  return true;
}

bool ScanDiagramObjectsSection(ByteReader& r, double V, DecodeError& err) {
  return ScanObjectList(r, V, 0, err);
}

namespace {

// Whether a Diagram section of an older layout holds a picture or items
// beyond its settings record.
bool OldDiagramHoldsContent(const std::vector<uint8_t>& bytes, double V) {
  if (bytes.empty()) return false;
  ByteReader r(bytes);
  if (r.I32() > 0) return true;
  if (V < 4.07) return false;
  const int16_t count = r.I16();
  // From 4.81 on a count of 1 is just the settings record, so content starts at 2. A read that
  // fails counts as content, so the user is asked rather than the data dropped in silence.
  return !r.ok() || count > (V >= 4.81 ? 1 : 0);
}

// Whether Diagram objects of an older layout are more than an empty report text.
bool OldObjectsHoldContent(const std::vector<uint8_t>& bytes, double V) {
  if (bytes.empty()) return false;
  ByteReader r(bytes);
  const int16_t count = r.I16();
  // Here too anything doubtful counts as content: more than one object, a failed read or a section
  // that is too short.
  if (!r.ok() || count > 1) return true;
  if (count == 0) return false;
  const size_t size = V >= 5.5 ? 115 : 67;
  if (r.remaining() < size + 4) return true;
  const uint8_t kind = r.U8();
  r.Skip(size - 1);
  // One object of kind 5 with a length of 0 is the empty report text, the same that
  // WriteEmptyDiagramObjects writes.
  return kind != 5 || r.I32() != 0;
}

}  // namespace

// A tab count of 0, which ScanPlotsSection takes as a complete section.
void WriteEmptyPlots(ByteWriter& w) { w.I16(0); }

// Writes the smallest section that ScanDiagramSection accepts: no picture and the settings record
// with its text. Count, size and text length must agree with what that scan skips.
void WriteEmptyDiagram(ByteWriter& w, bool oldFormat) {
  w.I32(0);  // no background picture
  w.I16(1);  // the settings record alone
  const int size = oldFormat ? 75 : 397;
  if (!oldFormat) w.I32(397);
  std::vector<uint8_t> rec(397, 0);
  rec[0] = 11;  // settings record
  PutI16(rec, 19, 10);  // animation bar position
  PutI16(rec, 21, 10);
  // Grid spacing 0 (never set); the tool bar at (425, 15).
  PutI16(rec, 27, 425);
  PutI16(rec, 29, 15);
  PutI16(rec, 31, 425);
  PutI16(rec, 33, 15);
  rec[67] = 1;  // animation bar hidden
  // The length that the scan reads at 73; the text then takes one byte more.
  PutI16(rec, 73, 9);
  const char* calc = "Calculate";
  rec[75] = 9;
  std::memcpy(&rec[76], calc, 9);
  w.Bytes(rec.data(), static_cast<size_t>(size));
  // The length byte and the nine letters, 10 bytes in all, written again after the record as its
  // text.
  w.Bytes(&rec[75], 10);
}

// A length of 1 and a single zero byte, since the reader expects a length here from 4.42 on.
void WriteEmptyStringList(ByteWriter& w) {
  w.I32(1);
  w.U8(0);
}

void WriteEmptyDiagramObjects(ByteWriter& w, bool oldFormat) {
  w.I16(1);  // the report text object
  const int size = oldFormat ? 115 : 165;
  if (!oldFormat) w.I32(165);
  std::vector<uint8_t> rec(165, 0);
  rec[0] = 5;
  PutI16(rec, 57, -999);
  const float one = 1.0f;
  std::memcpy(&rec[95], &one, 4);
  w.Bytes(rec.data(), static_cast<size_t>(size));
  // The report text has a length of 0, so no bytes follow it.
  w.I32(0);
}

// ---- Text and directives ----

namespace {

std::string ToCrLf(const std::string& s) {
  std::string t;
  t.reserve(s.size() + s.size() / 16);
  for (size_t i = 0; i < s.size(); ++i) {
    // A CR is added only where none stands before the LF, so a text that already has CR LF is not
    // changed, and doing this twice does no harm.
    if (s[i] == '\n' && (i == 0 || s[i - 1] != '\r')) t += '\r';
    t += s[i];
  }
  return t;
}

// Removes the first "{tag" ... "}" span; answers its inner text.
bool TakeSpan(std::string& text, const char* tag, std::string& inner) {
  // The span runs to the first closing brace. With the tag {$PW$ and a blank, x=1{$PW$ abc} gives
  // abc and leaves x=1. Without a closing brace the text is left as it is.
  size_t a = text.find(tag);
  if (a == std::string::npos) return false;
  size_t b = text.find('}', a);
  if (b == std::string::npos) return false;
  const size_t tl = std::strlen(tag);
  inner = text.substr(a + tl, b - a - tl);
  text.erase(a, b - a + 1);
  return true;
}

}  // namespace

namespace {

// The directives that travel after the Equations text, in UTF-8.
std::string DirectiveTail(const DocumentData& d) {
  std::string t;
  if (!d.NoUnitCheck.empty()) {
    t += "{$NC$";
    // Each entry ends with the byte 1, the last one too, so TakeDirectives finds an empty piece at
    // the end and drops it.
    for (const std::string& e : d.NoUnitCheck) t += e + '\x01';
    t += "}";
  }
  if (!d.Password.empty()) t += "{$PW$ " + d.Password.substr(0, 30) + "}";
  return t;
}

}  // namespace

// The directives are joined on before the conversion, so they get the same line ends and character
// set as the text.
std::string TextWithDirectives(const DocumentData& d) { return Utf8ToCp1252(ToCrLf(d.Equations + DirectiveTail(d))); }

// Chooses between plain and rich text. Plain serves when there are no highlights and the equations
// fit the 8-bit set; in both forms the directives come last.
std::string StoredEquationsText(const DocumentData& d) {
  // Letters outside the 8-bit set are kept in the rich-text form, which
  // names every character.
  if (d.Highlights.empty() && CharactersOutsideCp1252(d.Equations).empty()) return TextWithDirectives(d);
  return WriteRtfText(d.Equations, d.Highlights, Utf8ToCp1252(ToCrLf(DirectiveTail(d))));
}

// Removes the directives from the text and moves them into the document, the reverse of
// DirectiveTail. The spans may stand anywhere in the text; for each kind the first one is taken.
void TakeDirectives(std::string& text, DocumentData& d) {
  std::string inner;
  if (TakeSpan(text, "{$PW$ ", inner)) d.Password = TrimBlanksTabs(inner).substr(0, 30);
  if (TakeSpan(text, "{$WD$ ", inner)) d.WorkingFolder = inner;
  if (TakeSpan(text, "{$NC$", inner)) {
    d.NoUnitCheck.clear();
    size_t s = 0;
    for (size_t i = 0; i <= inner.size(); ++i) {
      // The end of the text closes a piece as the byte 1 does, so a last entry without its mark is
      // kept. Pieces that are empty or all blanks are left out.
      if (i == inner.size() || inner[i] == '\x01') {
        std::string e = inner.substr(s, i - s);
        size_t f = e.find_first_not_of(' ');
        if (f != std::string::npos) d.NoUnitCheck.push_back(e.substr(f));
        s = i + 1;
      }
    }
  }
}

namespace {

bool ReadText(ByteReader& r, DocumentData& d, DecodeError& err) {
  int32_t n = r.I32();
  if (!r.ok()) return Fail(err, "truncated equations text");
  if (n < 0) return Fail(err, "negative equations text length");
  if (static_cast<size_t>(n) > r.remaining()) return Fail(err, "truncated equations text");
  std::string t = UpToZero(r.Text(static_cast<size_t>(n)));
  d.Highlights.clear();
  // The beginning of the text tells the two forms of StoredEquationsText apart; nothing else in
  // the file marks which was used.
  if (t.rfind("{\\rtf", 0) == 0) {
    std::string reason;
    if (!ReadRtfText(t, d.Equations, d.Highlights, reason)) return Fail(err, reason);
  } else {
    d.Equations = Cp1252ToUtf8(t);
  }
  // Taken before the directives are removed, so that a changed length shows whether the highlights
  // need cutting.
  const size_t full = d.Equations.size();
  TakeDirectives(d.Equations, d);
  TakeStatedDecimalSeparator(d);
  // The directives stand after the text; spans never reach into them.
  if (d.Equations.size() != full) {
    // A highlight reaching past the new end is cut to it. With 100 left, one from 90 to 120
    // becomes 90 to 100, and one from 105 on is erased.
    const int len = static_cast<int>(d.Equations.size());
    std::erase_if(d.Highlights, [&](TextHighlight& h) {
      h.End = std::min(h.End, len);
      return h.Start >= h.End;
    });
  }
  return true;
}

void WriteText(ByteWriter& w, const std::string& stored) {
  // The exact length is written with no zero byte after it. The reader nevertheless stops at a
  // zero if it finds one.
  w.I32(static_cast<int32_t>(stored.size()));
  w.Bytes(stored);
}

void WriteOpaqueOrEmpty(ByteWriter& w, const std::vector<uint8_t>& bytes, bool have,
                        const std::function<void()>& empty) {
  // The reader expects the section to be there, so one with no kept bytes gets its empty form.
  // Kept bytes go out unconverted and thus have to be of the layout being written.
  if (have && !bytes.empty()) w.Bytes(bytes.data(), bytes.size());
  else empty();
}

// Copies the bytes a scan passed over into `out`.
bool KeepScanned(ByteReader& r, const uint8_t* base, std::vector<uint8_t>& out,
                 const std::function<bool()>& scan) {
  // base must be the start of the buffer the reader was made on, because pos counts from there.
  size_t start = r.pos();
  if (!scan()) return false;
  out.assign(base + start, base + r.pos());
  return true;
}

}  // namespace

std::vector<uint8_t> EncodeBinaryDocument(const DocumentData& d, bool oldFormat) {
  ByteWriter w;
  // Room for the large parts at once (the kept sections, the text and the
  // tables' cells), so the buffer is not copied as it grows.
  size_t cells = 0;
  for (const auto& list : d.Tables.Lists)
    for (const auto& t : list)
      if (t) cells += static_cast<size_t>(std::max(t->NR, 0)) * t->Columns.size();
  const size_t estimate = d.Opaque.Plots.size() + d.Opaque.Diagram.size() + d.Opaque.StringList.size() +
                          d.Opaque.DiagramObjects.size() + d.Equations.size() + 12 * cells +
                          256 * d.MainVariables.size() + 65536;
  w.Reserve(estimate + estimate / 8);
  w.ShortString(HeaderText(d, oldFormat), 15);
  WriteText(w, StoredEquationsText(d));
  WriteUnitInfo(w, d.Units);
  if (!oldFormat) w.I32(kStopCriteriaRecSize);
  WriteStopCriteria(w, d.Stop);
  if (!oldFormat) w.I32(kDefaultVarArraySize);
  WriteDefaultVarArray(w, d.DefaultVars);
  WriteVariables(w, d.MainVariables, oldFormat);
  const bool have = !d.Opaque.Empty();
  for (int k = 1; k <= 4; ++k) WriteTablesSection(w, k, d.Tables, oldFormat);
  // The end mark of the four tables sections; the reader refuses the document if it is not 0.
  w.I32(0);
  WriteOpaqueOrEmpty(w, d.Opaque.Plots, have, [&] { WriteEmptyPlots(w); });
  WriteOptionsBlock(w, d.OptionsBlock, oldFormat);
  WriteWindowPlacement(w, d.Windows, oldFormat);
  WriteOpaqueOrEmpty(w, d.Opaque.Diagram, have, [&] { WriteEmptyDiagram(w, oldFormat); });
  WriteOpaqueOrEmpty(w, d.Opaque.StringList, have, [&] { WriteEmptyStringList(w); });
  WriteOpaqueOrEmpty(w, d.Opaque.DiagramObjects, have, [&] { WriteEmptyDiagramObjects(w, oldFormat); });
  WriteSubprograms(w, d.Subprograms, oldFormat);
  WriteUncertainty(w, d, oldFormat);
  WriteCustomColors(w, d.CustomColors);
  WriteRoutineParameters(w, d.RoutineParameters, oldFormat);
  WriteStringValues(w, d);
  WriteVarInfoLists(w, d.VarInfoLists);
  return std::move(w.data());
}

// A quick test on the first bytes: a length byte of 2 to 15, then a mode letter or digit, then the
// version. X10.5 passes by its 1 after the letter, and 3.1 by the point after its first digit.
bool LooksLikeBinaryDocument(const uint8_t* p, size_t n) {
  if (n < 16 || p[0] < 2 || p[0] > 15) return false;
  char m = static_cast<char>(p[1]);
  if (m != 'W' && m != 'X' && m != 'C' && m != 'c' && !(m >= '0' && m <= '9')) return false;
  char c2 = static_cast<char>(p[2]);
  // A header without mode character starts with the version text itself.
  const bool digitFirst = m >= '0' && m <= '9';
  return (c2 >= '0' && c2 <= '9') || (digitFirst && (c2 == '.' || c2 == ','));
}

bool DecodeBinaryDocument(const uint8_t* p, size_t n, DocumentData& d, DecodeError& err, const DecodeOptions& opt) {
  // Everything is reset first, so sections that an older file does not have leave their defaults
  // and nothing of an earlier document.
  d = DocumentData{};
  d.OptionsBlock = DefaultOptionsBlock();
  d.CustomColors = DefaultCustomColors();
  d.Integral = DefaultIntegralStepSettings();
  ByteReader r(p, n);
  std::string header = r.ShortString(15);
  if (!r.ok()) return Fail(err, "the file has no document header");
  std::string versionText;
  const bool mode = ParseHeader(header, d, versionText);
  std::string vt = versionText;
  std::replace(vt.begin(), vt.end(), ',', '.');
  char* end = nullptr;
  double V = std::strtod(vt.c_str(), &end);
  // The whole text must be a number. The range is tested in the negative so that a NaN is refused
  // as well.
  if (vt.empty() || end == vt.c_str() || *end != '\0' || !(V > 0 && V < 1000))
    return Fail(err, "the header holds no version number");
  // Lifts a version just above the limits it is compared with, so 9.37 becomes 9.3701 and counts
  // as 9.37 or later whatever the rounding.
  V += 0.0001;
  d.Version = V;
  if (V > ProgramDocumentVersion() + 1e-9 && opt.AcceptNewerVersion && !opt.AcceptNewerVersion(versionText))
    return Fail(err, "");
  if (!ReadText(r, d, err)) return false;

  // 1. unit system
  {
    std::vector<uint8_t> img;
    ByteWriter def;
    // The defaults are encoded and the stored bytes laid over them, so the 15 bytes of an older
    // file still make a complete record. Stop criteria and default variable information are read
    // the same way.
    WriteUnitInfo(def, d.Units);
    img = def.data();
    const int size = V < 6.418 ? 15 : kUnitInfoRecSize;
    if (!ReadImage(r, img, size, 0, err, "unit system")) return false;
    if (V < 6.418) {
      img[5] = 1;
      std::fill(img.begin() + 16, img.end(), 0);
    }
    ByteReader ur(img);
    if (!ReadUnitInfo(ur, d.Units)) return Fail(err, "malformed unit system");
    // Derived from the angle setting rather than trusted from the file, so the two cannot
    // disagree.
    d.Units.RDConv = d.Units.Trig == TrigType::Degrees ? kDegreesToRadians : 1.0;
  }
  // 2. stop criteria
  {
    int size = kStopCriteriaRecSize, excess = 0;
    if (V >= 9.37 && !ReadSize(r, kStopCriteriaRecSize, size, excess, err, "stop criteria")) return false;
    ByteWriter def;
    WriteStopCriteria(def, d.Stop);
    std::vector<uint8_t> img = def.data();
    if (!ReadImage(r, img, size, excess, err, "stop criteria")) return false;
    ByteReader sr(img);
    if (!ReadStopCriteria(sr, d.Stop)) return Fail(err, "malformed stop criteria");
    if (d.Stop.Iterations < 0) d.Stop.Iterations = 1000;
  }
  // 3. default variable information, Main variables
  {
    int size = kDefaultVarArraySize, excess = 0;
    if (V >= 9.37 && !ReadSize(r, kDefaultVarArraySize, size, excess, err, "default variable information"))
      return false;
    ResetDefaultVarInfo(d.DefaultVars);
    ByteWriter def;
    WriteDefaultVarArray(def, d.DefaultVars);
    std::vector<uint8_t> img = def.data();
    if (!ReadImage(r, img, size, excess, err, "default variable information")) return false;
    ByteReader dr(img);
    if (!ReadDefaultVarArray(dr, d.DefaultVars)) return Fail(err, "malformed default variable information");
    for (DefaultVarInfoRec& e : d.DefaultVars) {
      if (V < 4.3231) e.DisplayF.Style = 3;
      // The same change of open limits as in ReadVariables, here for the defaults that new
      // variables take.
      if (V < 4.72) {
        if (e.Upper >= 9e98) e.Upper = kOpenUpper;
        if (e.Lower <= -9e98) e.Lower = kOpenLower;
      }
    }
  }
  if (!ReadVariables(r, V, d, NamesSeparator(d, opt), d.MainVariables, err)) return false;
  auto stopHere = [&] {
    // Marks the document as read in part, so the sections left out are not taken for empty ones.
    d.Incomplete = true;
    d.StringValues.assign(d.MainVariables.size() + 1, std::string());
    return true;
  };
  // 4. tables: four sections and their end mark, or in files before 5.5 the
  // bare bodies of the Parametric, Lookup and (from 3.2) Arrays tables.
  if (V >= 5.5) {
    for (int k = 1; k <= 4; ++k)
      if (!ReadTablesSection(r, k, V, d.MainVariables, d.Tables, err)) return false;
    if (r.I32() != 0 || !r.ok()) return Fail(err, "missing end of the tables sections");
  } else if (!ReadOldTableBodies(r, V, d.MainVariables, d.Tables, err)) {
    return false;
  }
  if (opt.TextVariablesAndTablesOnly) return stopHere();
  d.Opaque.FormatVersion = V;
  d.Opaque.HasModeChar = mode;
  // 6. plots, 7. options block and window placement
  if (!KeepScanned(r, p, d.Opaque.Plots, [&] { return ScanPlotsSection(r, V, mode, err); })) return false;
  if (!ReadOptionsBlock(r, V, d.OptionsBlock, err)) return false;
  if (!ReadWindowPlacement(r, V, d.Windows, err)) return false;
  // 8.-10. Diagram (from 3.51), string list (from 4.42), Diagram objects (from 4.43)
  if (V >= 3.51 &&
      !KeepScanned(r, p, d.Opaque.Diagram, [&] { return ScanDiagramSection(r, V, err); }))
    return false;
  if (V >= 4.42 && !KeepScanned(r, p, d.Opaque.StringList, [&] {
        int32_t sn = r.I32();
        if (!r.ok() || sn < 0 || static_cast<size_t>(sn) > r.remaining()) return Fail(err, "bad string list");
        r.Skip(static_cast<size_t>(sn));
        return true;
      }))
    return false;
  if (V >= 4.43 &&
      !KeepScanned(r, p, d.Opaque.DiagramObjects, [&] { return ScanDiagramObjectsSection(r, V, err); }))
    return false;
  // The Diagram sections of a layout older than the backward-compatible one
  // cannot be written back as they were read: a Diagram that holds anything
  // is left out (the save asks first), an empty one is dropped.
  if (V < kOldFormatNumber) {
    if (OldDiagramHoldsContent(d.Opaque.Diagram, V) || OldObjectsHoldContent(d.Opaque.DiagramObjects, V))
      d.Incomplete = true;
    // With these empty the writer puts the empty forms in their place, in the layout being
    // written.
    d.Opaque.Diagram.clear();
    d.Opaque.StringList.clear();
    d.Opaque.DiagramObjects.clear();
  }
  // 11.-13. subprograms (from 4.6), uncertainty (from 4.617), custom colours (from 5.042)
  if (V >= 4.6 && !ReadSubprograms(r, V, d, NamesSeparator(d, opt), d.Subprograms, err)) return false;
  if (V >= 4.617 && !ReadUncertainty(r, V, d, err)) return false;
  if (V >= 5.042) {
    bool replaced = false;
    std::vector<std::string> colors;
    if (!ReadCustomColors(r, colors, replaced, err)) return false;
    // A file without colours of its own keeps the defaults set at the start.
    if (replaced) d.CustomColors = colors;
  }
  // 15. routine parameter information, 16. string values and lists
  if (V >= 6.38 && !r.AtEnd() && !ReadRoutineParameters(r, V, d.RoutineParameters, err)) return false;
  // One entry more than there are variables, set even when the file has no string values, so that
  // code indexing by variable finds an entry.
  d.StringValues.assign(d.MainVariables.size() + 1, std::string());
  if (V >= 6.89 && !r.AtEnd()) {
    int32_t count = r.I32();
    if (!r.ok()) return Fail(err, "truncated string values");
    // If the count does not match, the lines cannot be assigned to variables, so the texts and the
    // lists behind them are left unread.
    if (count == static_cast<int32_t>(d.MainVariables.size())) {
      int32_t L = r.I32();
      if (!r.ok()) return Fail(err, "truncated string values");
      if (L < 0 || static_cast<size_t>(L) > r.remaining()) return Fail(err, "bad string value length");
      if (L > 0) {
        d.StringValues = SplitLinesAtCrOrLf(Cp1252ToUtf8(UpToZero(r.Text(static_cast<size_t>(L)))), true);
        d.HasStringValues = true;
        int32_t marker = r.I32();
        if (!r.ok()) return Fail(err, "truncated string values");
        if (marker == 1 && !ReadVarInfoLists(r, d, err)) return false;
      }
    }
  }
  return true;
}

// ---- Library form ----

bool LooksLikeLibrary(const uint8_t* p, size_t n) {
  // The header field takes 31 bytes, a length byte and 30 characters, so anything shorter cannot
  // be a library.
  return n >= 31 && p[0] >= 3 && p[0] <= 30 && p[1] == '$' && p[2] == 'S' && p[3] == 'B';
}

std::vector<uint8_t> EncodeLibraryDocument(const DocumentData& d, bool oldFormat) {
  ByteWriter w;
  std::string h = oldFormat ? "$SB1-" : "$SB2-";
  // In this header the comma stands before the mode letter, not at the end as in a document, and a
  // CR closes the text.
  if (d.FileDecimalSeparator == ',') h += ",";
  h += d.Complex ? (d.Usingj ? "c" : "C") : "X";
  h += oldFormat ? kOldFormatVersion : kDocumentProgramVersion;
  h += "\r";
  w.ShortString(h, 30);
  // A library stores plain text alone: highlights and directives are not written.
  std::string text = Utf8ToCp1252(ToCrLf(d.Equations));
  WriteText(w, text);
  WriteSubprograms(w, d.Subprograms, oldFormat);
  WriteRoutineParameters(w, d.RoutineParameters, oldFormat);
  return std::move(w.data());
}

bool DecodeLibraryDocument(const uint8_t* p, size_t n, DocumentData& d, DecodeError& err, const DecodeOptions& opt) {
  d = DocumentData{};
  d.OptionsBlock = DefaultOptionsBlock();
  d.CustomColors = DefaultCustomColors();
  d.Integral = DefaultIntegralStepSettings();
  // Units, stop criteria and default variable information are not stored in a library, so they are
  // set here.
  d.Units = DefaultUnitInfo();
  d.Stop = DefaultStopCriteria();
  d.DefaultVars = UserDefaultVarInfo();
  ByteReader r(p, n);
  std::string h = r.ShortString(30);
  if (!r.ok() || h.rfind("$SB", 0) != 0) return Fail(err, "not a library file");
  size_t dash = h.find('-');
  if (dash == std::string::npos) return Fail(err, "malformed library header");
  std::string rest = h.substr(dash + 1);
  if (!rest.empty() && rest[0] == ',') {
    d.FileDecimalSeparator = ',';
    rest.erase(0, 1);
  }
  // The CR has to go before the number is read, since anything left after the version makes the
  // header invalid.
  if (!rest.empty() && rest.back() == '\r') rest.pop_back();
  if (!rest.empty() && (rest[0] == 'X' || rest[0] == 'C' || rest[0] == 'c')) {
    d.Complex = rest[0] != 'X';
    d.Usingj = rest[0] == 'c';
    rest.erase(0, 1);
  }
  std::replace(rest.begin(), rest.end(), ',', '.');
  char* end = nullptr;
  double V = std::strtod(rest.c_str(), &end);
  if (rest.empty() || end == rest.c_str() || *end != '\0' || !(V > 0 && V < 1000))
    return Fail(err, "the library header holds no version number");
  V += 0.0001;
  d.Version = V;
  int32_t len = r.I32();
  if (!r.ok() || len < 0 || static_cast<size_t>(len) > r.remaining()) return Fail(err, "bad library text length");
  d.Equations = Cp1252ToUtf8(UpToZero(r.Text(static_cast<size_t>(len))));
  TakeStatedDecimalSeparator(d);
  // Version 4.6 itself passes this test, because V was raised to 4.6001 above.
  if (V > 4.6 && !ReadSubprograms(r, V, d, NamesSeparator(d, opt), d.Subprograms, err)) return false;
  if (V >= 6.38 && !r.AtEnd() && !ReadRoutineParameters(r, V, d.RoutineParameters, err)) return false;
  return true;
}

}  // namespace zor
