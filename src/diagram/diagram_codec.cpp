/*
 * Turns a DiagramModel into the bytes of two document sections and back: the items (settings, text
 * items, hot areas, buttons) and the objects (drawn objects, Report text, check boxes, radio
 * groups). Items of every kind share one record layout whose fields change meaning with the kind,
 * so each writing function has a reading counterpart that must change with it. The version carried
 * by Reader decides which stored fields count. Decoding works on a copy and replaces the model
 * only on success. Record counts are written as 16-bit numbers, so DiagramStoreProblem should be
 * asked before encoding.
 */
#include "diagram/diagram_codec.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "core/binio.h"
#include "core/display_style.h"
#include "core/textutil.h"
#include "diagram/buttons.h"

namespace zor {
namespace {

constexpr int kMaxRecordSize = 1 << 16;  // a stored record-size field
constexpr int kTextBytes = 256;          // theText: length byte and 255 characters

// ---- Errors -------------------------------------------------------------------

struct Reader {
  ByteReader r;
  double V;
  std::string error;
  explicit Reader(const std::vector<uint8_t>& b, double v) : r(b), V(v) {}
  // Keeps only the first reason, since later failures are mostly consequences of it. The byte
  // reader is marked as failed too, which makes every later Need refuse. The result is false so
  // that callers can write return Fail(...).
  bool Fail(const std::string& why) {
    if (error.empty()) error = why;
    r.Fail();
    return false;
  }
  bool Need(uint64_t n, const char* what) {
    if (!r.ok() || n > r.remaining()) return Fail(std::string("truncated ") + what);
    return true;
  }
  bool I16(int16_t& v, const char* what) {
    v = r.I16();
    return r.ok() || Fail(std::string("truncated ") + what);
  }
  bool I32(int32_t& v, const char* what) {
    v = r.I32();
    return r.ok() || Fail(std::string("truncated ") + what);
  }
  // A stored length: not negative and not past the end.
  bool Len(int32_t& n, const char* what) {
    if (!I32(n, what)) return false;
    // Tested before the cast to an unsigned number, so that -1 is reported as a negative size and
    // not as a truncated section.
    if (n < 0) return Fail(std::string("negative size in ") + what);
    return Need(static_cast<uint64_t>(n), what);
  }
  bool Take(std::vector<uint8_t>& out, size_t n, const char* what) {
    // The check comes before the resize, so a damaged length cannot ask for more memory than there
    // are bytes left.
    if (!Need(n, what)) return false;
    out.resize(n);
    if (n) r.Bytes(out.data(), n);
    return true;
  }
  bool Skip(uint64_t n, const char* what) {
    if (!Need(n, what)) return false;
    r.Skip(static_cast<size_t>(n));
    return true;
  }
  // A record image: `size` stored bytes over a zero-filled record of `full`
  // bytes, any excess skipped.
  bool Image(std::vector<uint8_t>& rec, size_t full, int size, int excess, const char* what) {
    rec.assign(full, 0);
    // Bytes the file does not have stay zero, so fields added after the document was stored read
    // as 0. With size 10, full 12 and excess 3, ten bytes are copied, two stay zero and 10 - 10 +
    // 3 = 3 are skipped.
    const size_t n = std::min<size_t>(static_cast<size_t>(size), full);
    if (!Need(n, what)) return false;
    r.Bytes(rec.data(), n);
    return Skip(static_cast<uint64_t>(size) - n + static_cast<uint64_t>(excess), what);
  }
  // Splits a stored record size into the part this program knows and the rest to skip. With a
  // programSize of 400, a stored 1000 gives size 400 and excess 600, while a stored 100 gives size
  // 100 and excess 0. Zero, negative and very large sizes are refused as damage.
  bool RecordSize(int& size, int& excess, int programSize, const char* what) {
    int32_t s = 0;
    if (!I32(s, what)) return false;
    if (s <= 0 || s > kMaxRecordSize) return Fail(std::string("bad record size of ") + what);
    size = std::min<int>(s, programSize);
    excess = s - size;
    return true;
  }
};

// ---- Little-endian fields of a record image ---------------------------------

int16_t GetI16(const std::vector<uint8_t>& b, size_t o) { return static_cast<int16_t>(b[o] | (b[o + 1] << 8)); }
// Each byte is widened to 32 unsigned bits before the shift; shifting a promoted int by 24 could
// run into its sign bit.
uint32_t GetU32(const std::vector<uint8_t>& b, size_t o) {
  return static_cast<uint32_t>(b[o]) | static_cast<uint32_t>(b[o + 1]) << 8 |
         static_cast<uint32_t>(b[o + 2]) << 16 | static_cast<uint32_t>(b[o + 3]) << 24;
}
int32_t GetI32(const std::vector<uint8_t>& b, size_t o) { return static_cast<int32_t>(GetU32(b, o)); }
SmallRect GetRect(const std::vector<uint8_t>& b, size_t o) {
  return {GetI16(b, o), GetI16(b, o + 2), GetI16(b, o + 4), GetI16(b, o + 6)};
}
// Reads a length byte and that many characters. The length is limited to the field's own width, so
// a damaged length byte cannot pull in the bytes of the next field.
std::string GetStr(const std::vector<uint8_t>& b, size_t o, int maxLen) {
  const int len = std::min<int>(b[o], maxLen);
  return Cp1252ToUtf8(std::string_view(reinterpret_cast<const char*>(&b[o + 1]), static_cast<size_t>(len)));
}

// Stores the low 16 bits of v, low byte first. A negative number keeps its two's complement
// pattern: -2 becomes FE FF.
void PutI16(std::vector<uint8_t>& b, size_t o, int v) {
  b[o] = static_cast<uint8_t>(v & 0xFF);
  b[o + 1] = static_cast<uint8_t>((static_cast<unsigned>(v) >> 8) & 0xFF);
}
void PutU32(std::vector<uint8_t>& b, size_t o, uint32_t v) {
  for (int i = 0; i < 4; ++i) b[o + static_cast<size_t>(i)] = static_cast<uint8_t>(v >> (8 * i));
}
void PutRect(std::vector<uint8_t>& b, size_t o, const SmallRect& r) {
  PutI16(b, o, r.Left);
  PutI16(b, o + 2, r.Top);
  PutI16(b, o + 4, r.Right);
  PutI16(b, o + 6, r.Bottom);
}
// Cuts after the conversion because the limit counts stored bytes. An accented letter that takes
// two bytes in UTF-8 takes one here, and cutting the UTF-8 text first could split it in half.
std::string ToFile(const std::string& utf8, size_t maxLen) {
  std::string s = Utf8ToCp1252(utf8);
  if (s.size() > maxLen) s.resize(maxLen);
  return s;
}
// The field takes maxLen + 1 bytes, and maxLen must not exceed 255 because the length is a single
// byte.
void PutStr(std::vector<uint8_t>& b, size_t o, const std::string& utf8, int maxLen) {
  const std::string s = ToFile(utf8, static_cast<size_t>(maxLen));
  b[o] = static_cast<uint8_t>(s.size());
  std::memcpy(&b[o + 1], s.data(), s.size());
}

// ---- The text item record ----------------------------------------------------

DiagramTextRec DecodeTextRec(const std::vector<uint8_t>& b) {
  // The offsets are fixed and unchecked, so b must be a full record; callers pad shorter ones with
  // zeros first. Bytes 5 to 8 are left out here because ReadDiagramTextItem takes them as the
  // drop-down flag.
  DiagramTextRec t;
  t.TextType = b[0];
  t.VarNo = GetI16(b, 1);
  t.DropDownIndex = GetI16(b, 3);
  // The ten raw bytes are kept beside the double. An extended number holds more digits than a
  // double, so only the raw bytes let an unchanged value be written back exactly.
  std::copy(b.begin() + 9, b.begin() + 19, t.ValueBits.begin());
  t.Value = ExtendedToDouble(&b[9]);
  t.theRect = GetRect(b, 19);
  t.CopyRect = GetRect(b, 27);
  t.VarNo_Left = GetI16(b, 35);
  t.VarNo_Top = GetI16(b, 37);
  t.ColorVarNo = GetI16(b, 39);
  t.SizeNo = GetI16(b, 41);
  t.FontNo = GetI16(b, 43);
  t.StyleNo = GetI16(b, 45);
  t.Justification = GetI16(b, 47);
  t.Opaque = b[49] != 0;
  t.Box = b[50] != 0;
  t.SliderShowValue = b[51] != 0;
  t.WithUnits = b[52] != 0;
  t.ShowVar = b[53] != 0;
  t.Orientation = b[54];
  t.VarNameWidth = GetI16(b, 55);
  t.UnitsWidth = GetI16(b, 57);
  t.Angle = GetI16(b, 59);
  t.WindowNo = GetI16(b, 61);
  t.AlignID = GetI16(b, 63);
  t.NDropDownStrings = GetI16(b, 65);
  t.Hidden = b[67] != 0;
  t.Selected = b[68] != 0;
  t.FileNo = GetI16(b, 69);
  t.HideVarNo = GetI16(b, 71);
  t.Len = GetI16(b, 73);
  // The text takes a length byte and 255 characters, 75 + 256 = 331, which is where the variable
  // name starts. That name ends at 331 + 31 = 362, the next field.
  t.theText = GetStr(b, 75, 255);
  // A variable's name holds no control characters: a damaged record's are
  // dropped, so that no line or field written from the name is split.
  t.VarName = GetStr(b, 331, 30);
  std::erase_if(t.VarName, [](char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7F; });
  t.PurgeVarNo = GetI32(b, 362);
  t.TextColor = GetU32(b, 366);
  t.FillColor = GetU32(b, 370);
  t.DropDownWidth = GetI32(b, 378);
  t.Locked = b[394] != 0;
  t.HoldHidden = b[395] != 0;
  t.HoldLocked = b[396] != 0;
  return t;
}

// Mirrors DecodeTextRec offset by offset; bytes that no field covers stay zero. A field moved in
// one function must move in the other as well.
std::vector<uint8_t> EncodeTextRec(const DiagramTextRec& t) {
  std::vector<uint8_t> b(kDiagramTextRecSize, 0);
  b[0] = t.TextType;
  PutI16(b, 1, t.VarNo);
  PutI16(b, 3, t.DropDownIndex);
  PutU32(b, 5, t.DropDown ? 1u : 0u);
  // The raw bytes are reused only while they still stand for Value; once the program has changed
  // the value they are stale and it is encoded anew. NaN never equals itself, so it needs its own
  // test or its stored bits would be lost.
  const bool bitsHold = ExtendedToDouble(t.ValueBits.data()) == t.Value ||
                        (std::isnan(t.Value) && std::isnan(ExtendedToDouble(t.ValueBits.data())));
  const std::array<uint8_t, 10> v = bitsHold ? t.ValueBits : DoubleToExtended(t.Value);
  std::copy(v.begin(), v.end(), b.begin() + 9);
  PutRect(b, 19, t.theRect);
  PutRect(b, 27, t.CopyRect);
  PutI16(b, 35, t.VarNo_Left);
  PutI16(b, 37, t.VarNo_Top);
  PutI16(b, 39, t.ColorVarNo);
  PutI16(b, 41, t.SizeNo);
  PutI16(b, 43, t.FontNo);
  PutI16(b, 45, t.StyleNo);
  PutI16(b, 47, t.Justification);
  b[49] = t.Opaque;
  b[50] = t.Box;
  b[51] = t.SliderShowValue;
  b[52] = t.WithUnits;
  b[53] = t.ShowVar;
  b[54] = t.Orientation;
  PutI16(b, 55, t.VarNameWidth);
  PutI16(b, 57, t.UnitsWidth);
  PutI16(b, 59, t.Angle);
  PutI16(b, 61, t.WindowNo);
  PutI16(b, 63, t.AlignID);
  PutI16(b, 65, t.NDropDownStrings);
  b[67] = t.Hidden;
  b[68] = t.Selected;
  PutI16(b, 69, t.FileNo);
  PutI16(b, 71, t.HideVarNo);
  PutI16(b, 73, t.Len);
  PutStr(b, 75, t.theText, 255);
  PutStr(b, 331, t.VarName, 30);
  PutU32(b, 362, static_cast<uint32_t>(t.PurgeVarNo));
  PutU32(b, 366, t.TextColor);
  PutU32(b, 370, t.FillColor);
  PutU32(b, 378, static_cast<uint32_t>(t.DropDownWidth));
  b[394] = t.Locked;
  b[395] = t.HoldHidden;
  b[396] = t.HoldLocked;
  return b;
}

// ---- Writing items -------------------------------------------------------------

struct Writer {
  ByteWriter w;
  bool old;
  int ItemSize() const { return old ? kDiagramTextOldRecSize : kDiagramTextRecSize; }
  // A shorter size simply cuts the record's tail, so the old layout is the beginning of the new
  // one.
  void Record(const std::vector<uint8_t>& rec, size_t size) { w.Bytes(rec.data(), std::min(size, rec.size())); }
  // Len + 1 bytes: the short string of `text` and zeros after its characters.
  void Text(const std::string& cp1252, int len) {
    // The run has the length the record's Len promises, whatever the text is. For "Air" and a len
    // of 4 the five bytes are 03, the three letters and 00. ReadItemText consumes exactly that
    // many.
    std::vector<uint8_t> bytes(static_cast<size_t>(std::max(0, len)) + 1, 0);
    bytes[0] = static_cast<uint8_t>(cp1252.size());
    std::memcpy(bytes.data() + 1, cp1252.data(), std::min(cp1252.size(), bytes.size() - 1));
    w.Bytes(bytes.data(), bytes.size());
  }
};

// One item in the item encoding, with its drop-down entries.
void WriteDiagramTextItem(Writer& out, DiagramTextRec t) {
  // The item is a copy, so the fields borrowed below for storage never reach the model. The text
  // is saved first because a drop-down list overwrites it with "1"; an item with an entries file
  // gets it back further down.
  const std::string name = t.theText;
  if (t.DropDown) {
    t.NDropDownStrings = static_cast<int16_t>(t.DropDown->Items.size());
    t.theText = "1";
  }
  // The colours travel in CopyRect, low word first: a FillColor of 0x00FF8040 gives Left 0x8040
  // and Top 0x00FF. Settings records and the hot-area records with negative window numbers keep
  // real positions in CopyRect and must not be overwritten.
  if (t.WindowNo >= 0 && t.TextType != static_cast<uint8_t>(DiagTextType::ToolbarButton)) {
    t.CopyRect.Left = static_cast<int16_t>(t.FillColor & 0xFFFF);
    t.CopyRect.Top = static_cast<int16_t>(t.FillColor >> 16);
    t.CopyRect.Right = static_cast<int16_t>(t.TextColor & 0xFFFF);
    t.CopyRect.Bottom = static_cast<int16_t>(t.TextColor >> 16);
  }
  if (t.FileNo > 0) t.theText = name;
  const std::string text = ToFile(t.theText, 255);
  t.Len = static_cast<int16_t>(text.size());
  // A slider has no field of its own. An index of 99, or -99 for whole numbers, marks it, and Len
  // carries its width. Len must be set before the text is written, since it also fixes the length
  // of the text run.
  if (t.Slider) {
    t.DropDownIndex = t.Slider->IntegerOnly ? -99 : 99;
    t.Len = static_cast<int16_t>(t.Slider->Width);
  }
  out.Record(EncodeTextRec(t), static_cast<size_t>(out.ItemSize()));
  out.Text(text, t.Len);
  if (!t.DropDown) return;
  // Each entry follows as a hidden item record of its own and so counts as a record in the list.
  // Its Len is one more than the text, so "Air" is stored with Len 4 and a zero after the letters.
  for (const std::string& item : t.DropDown->Items) {
    DiagramTextRec s;
    s.FillColor = 0;
    s.theRect = s.CopyRect = SmallRect{-100, 0, 0, 0};
    s.Hidden = true;
    const std::string e = ToFile(item, 255);
    s.Len = static_cast<int16_t>(e.size() + 1);
    s.theText = item;
    out.Record(EncodeTextRec(s), static_cast<size_t>(out.ItemSize()));
    out.Text(e, s.Len);
  }
}

// Stores a window's settings in the fields of a text item. The type ToolbarButton lets the reader
// recognise the record and also keeps WriteDiagramTextItem from putting colours over the tool
// bar's rectangle. Only the main window adds the animation's action, table, interval and flags.
DiagramTextRec SettingsRecord(const DiagramSettings& s, int windowNo, bool mainWindow) {
  DiagramTextRec t;
  t.FillColor = 0;
  t.TextType = static_cast<uint8_t>(DiagTextType::ToolbarButton);
  t.theRect = {s.AnimationBarLeft, s.AnimationBarTop, s.DiagramGridSpacing.X, s.DiagramGridSpacing.Y};
  t.CopyRect = s.ToolBar;
  t.ColorVarNo = s.DiagramGridColorNo;
  t.Opaque = s.DrawGrid;
  t.Box = s.ToolBarVisible;
  t.WindowNo = static_cast<int16_t>(windowNo);
  t.theText = "Calculate";
  if (mainWindow) {
    t.VarNameWidth = s.AnimationAction;
    t.UnitsWidth = s.AnimationTable;
    t.Hidden = s.AnimationBarHidden;
    t.Selected = s.AnimationLoop;
    t.HideVarNo = s.AnimationInterval;
  }
  return t;
}

// Reverses SettingsRecord. Fields that the document's version did not store yet keep the defaults
// of a new DiagramSettings.
DiagramSettings SettingsOf(const DiagramTextRec& t, double V) {
  DiagramSettings s;
  if (V >= 4.884) {
    s.ToolBar = t.CopyRect;
    s.ToolBarVisible = t.Box;
  }
  if (V >= 7.0) {
    s.AnimationBarLeft = t.theRect.Left;
    s.AnimationBarTop = t.theRect.Top;
    s.DiagramGridSpacing = {t.theRect.Right, t.theRect.Bottom};
    s.DiagramGridColorNo = t.ColorVarNo;
    s.DrawGrid = t.Opaque;
    s.AnimationInterval = t.HideVarNo;
    s.AnimationLoop = t.Selected;
    s.AnimationAction = t.VarNameWidth;
    s.AnimationTable = t.UnitsWidth;
    s.AnimationBarHidden = t.Hidden;
  }
  return s;
}

// A marker above zero announces a picture; EncodeDiagramSection writes a single zero in its place
// when there is none. ReadPictureBlock reads the fields in this same order.
void WritePictureBlock(ByteWriter& w, const DiagramPicture& p) {
  w.I32(16);
  w.I16(p.mm);
  w.I16(p.xExt);
  w.I16(p.yExt);
  w.I16(0);
  w.I32(static_cast<int32_t>(p.Bits.size()));
  w.Bytes(p.Bits.data(), p.Bits.size());
}

// Record A, B or C of a hot area.
DiagramTextRec HotAreaRecord(const HotAreaRec& h, const HotAreaWindow& win, int kind) {
  // A hot area is spread over several records told apart by a negative WindowNo. Kind -1 defines
  // the area and its window, -3 holds the rectangles and captions of its two buttons. For -2 the
  // caller replaces CopyRect and theText with those of the picture.
  DiagramTextRec t;
  t.FillColor = 0;
  t.WindowNo = static_cast<int16_t>(kind);
  t.VarNo = static_cast<int16_t>(h.inWindowNo);
  t.DropDownIndex = -1;
  t.Box = win.ToolBarVisible;
  t.VarNameWidth = win.ToolBarLeft;
  t.UnitsWidth = win.ToolBarTop;
  if (kind == -1) {
    t.theRect = h.theRect;
    t.CopyRect = {win.Left, win.Top, win.Width, win.Height};
    t.ColorVarNo = h.VarNo[0];
    t.SizeNo = h.VarNo[1];
    t.FontNo = h.VarNo[2];
    t.StyleNo = h.VarNo[3];
    // Stored the other way round, so a zero byte means that the button is visible.
    t.Hidden = !win.GotoDBtnVisible;
    t.Selected = h.Enabled;
    t.theText = h.Name;
  } else {
    t.theRect = win.GotoDRect;
    t.CopyRect = win.UpaLevelRect;
    // The character 1 separates the two captions in the one text field; SplitAtOne takes them
    // apart again.
    t.theText = win.GotoCaption + '\x01' + win.UpCaption;
  }
  return t;
}

// ---- Buttons ---------------------------------------------------------------------

DiagTextType TextTypeOf(TButtonType b) {
  switch (b) {
    case TButtonType::PlotBButton: return DiagTextType::PlotButton;
    case TButtonType::LinkBButton: return DiagTextType::LinkButton;
    case TButtonType::PrintBButton: return DiagTextType::PrintButton;
    case TButtonType::MovieBButton: return DiagTextType::MovieButton;
    case TButtonType::CalcBButton: return DiagTextType::CalcButton;
    case TButtonType::HelpBButton: return DiagTextType::HelpButton;
    case TButtonType::SaveBButton: return DiagTextType::SaveButton;
    case TButtonType::LoadBButton: return DiagTextType::LoadButton;
  }
  return DiagTextType::CalcButton;
}

// Fits a button into the fields of a text item. Each kind uses them differently: plot, link, print
// and movie buttons keep their window number in DropDownIndex, while the others use WindowNo
// itself. ReadButton has to follow every change made here.
DiagramTextRec ButtonRecord(const DiagramButtonRec& b) {
  DiagramTextRec t;
  t.FillColor = 0;
  t.TextType = static_cast<uint8_t>(TextTypeOf(b.ButtonType));
  // The record holds edges, the button holds a size, so the right edge is left plus width.
  // ReadButton subtracts them again.
  t.theRect = {static_cast<int16_t>(b.HoldLeft), static_cast<int16_t>(b.HoldTop), static_cast<int16_t>(b.HoldLeft + b.Width),
               static_cast<int16_t>(b.HoldTop + b.Height)};
  t.Box = b.Visible;
  t.SliderShowValue = true;
  const bool file = !b.GlyphFileName.empty();
  // A picture file's name takes the place of the caption, and a negative Justification tells the
  // reader which of the two it finds.
  const std::string marked = file ? b.GlyphFileName : b.Caption;
  const int16_t markerA = file ? -1 : (b.HasGlyph ? 1 : 0);
  const int16_t markerB = file ? -1 : 0;
  const auto i16 = [](int32_t v) { return static_cast<int16_t>(v); };
  switch (b.ButtonType) {
    case TButtonType::PlotBButton:
      t.VarNo = i16(b.Tag);
      t.DropDownIndex = i16(b.WindowNo);
      t.Justification = markerA;
      t.VarNo_Left = b.VarNo[0];
      t.VarNo_Top = b.VarNo[1];
      t.HideVarNo = i16(b.HideVarNo);
      t.theText = marked;
      break;
    case TButtonType::LinkBButton:
      t.VarNo = i16(b.LinkButtonNo);
      t.DropDownIndex = i16(b.WindowNo);
      // The order of the tests matters: face 3 wins over a picture file, and the file wins over
      // the bitmap number.
      t.Justification = b.GlyphInd == 3 ? -3 : file ? -1 : i16(b.LinkBitmapNo);
      t.VarNo_Left = b.VarNo[0];
      t.VarNo_Top = b.VarNo[1];
      t.HideVarNo = i16(b.HideVarNo);
      t.Hidden = b.Hidden;
      t.theText = marked + '\x01' + b.LinkButtonFileName;
      break;
    case TButtonType::PrintBButton:
      t.VarNo = i16(b.LinkButtonNo);
      t.DropDownIndex = i16(b.WindowNo);
      t.Justification = markerA;
      t.theText = marked;
      break;
    case TButtonType::MovieBButton:
      t.VarNo = i16(b.LinkButtonNo);
      t.DropDownIndex = i16(b.WindowNo);
      t.Justification = i16(b.LinkBitmapNo);
      t.Hidden = b.ShowButtons;
      t.WithUnits = b.AutoRepeat;
      t.ShowVar = b.LockAspect;
      t.Opaque = b.WithSound;
      t.VarNameWidth = b.NativeW;
      t.UnitsWidth = b.NativeH;
      t.ColorVarNo = b.VarNo[0];
      t.SizeNo = b.VarNo[1];
      t.FontNo = b.VarNo[2];
      t.StyleNo = b.VarNo[3];
      t.theText = b.LinkButtonFileName;
      break;
    case TButtonType::CalcBButton:
      t.VarNo = i16(b.Tag);
      // The index field is taken by the table here, which is why a calculate button stores its
      // window in WindowNo.
      t.DropDownIndex = i16(b.CalcButtonTableID);
      t.WindowNo = i16(b.WindowNo);
      t.Justification = markerB;
      t.VarNo_Left = b.VarNo[0];
      t.VarNo_Top = b.VarNo[1];
      t.HideVarNo = i16(b.HideVarNo);
      t.Hidden = b.Hidden;
      t.Opaque = b.SkipCalcButtonConfirms;
      t.SliderShowValue = !b.HasGlyph;
      t.theText = marked;
      break;
    case TButtonType::HelpBButton:
    case TButtonType::SaveBButton:
    case TButtonType::LoadBButton:
      t.VarNo = b.ButtonType == TButtonType::HelpBButton ? 0 : i16(b.LinkButtonNo);
      t.WindowNo = i16(b.WindowNo);
      t.Justification = markerB;
      t.VarNo_Left = b.VarNo[0];
      t.VarNo_Top = b.VarNo[1];
      t.Hidden = b.Hidden;
      t.Opaque = !b.HasGlyph;
      t.theText = marked + '\x01' + b.LinkButtonFileName;
      break;
  }
  return t;
}

void SplitAtOne(const std::string& text, std::string& first, std::string& second) {
  const size_t p = text.find('\x01');
  // Without a separator the whole text is the first part and the second is emptied, so no old
  // value stays in it.
  if (p == std::string::npos) {
    first = text;
    second.clear();
  } else {
    first = text.substr(0, p);
    second = text.substr(p + 1);
  }
}

// A button from its record, or nothing (the reader's gates and checks).
std::optional<DiagramButtonRec> ReadButton(const DiagramTextRec& t, double V, int hotAreas) {
  DiagramButtonRec b;
  // Only the corner is moved inside the window. The size comes from the stored edges, so a button
  // from -10 to 40 starts at 0 and is still 50 wide.
  b.HoldLeft = std::max<int32_t>(0, t.theRect.Left);
  b.HoldTop = std::max<int32_t>(0, t.theRect.Top);
  b.Width = t.theRect.Right - t.theRect.Left;
  b.Height = t.theRect.Bottom - t.theRect.Top;
  b.Visible = t.Box;
  // Must run after the caption and HasGlyph are set, because it takes the file name from the first
  // and overrides the second. Some kinds clear the caption afterwards, others leave the file name
  // in it.
  const auto glyphFile = [&](bool clearCaption) {
    if (t.Justification < 0) {
      b.GlyphFileName = b.Caption;
      b.HasGlyph = true;
      if (clearCaption) b.Caption.clear();
    }
  };
  switch (static_cast<DiagTextType>(t.TextType)) {
    case DiagTextType::CalcButton:
      // Before 6.757 a hidden calculate button is not taken over at all. A record whose rectangle
      // has neither width nor height gives no button in any version.
      if (V < 6.757 && t.Hidden) return std::nullopt;
      if (t.theRect.Right == t.theRect.Left && t.theRect.Bottom == t.theRect.Top) return std::nullopt;
      b.ButtonType = TButtonType::CalcBButton;
      b.Caption = t.theText;
      b.WindowNo = t.WindowNo;
      b.Tag = t.VarNo;
      b.CalcButtonTableID = t.DropDownIndex;
      b.Hidden = t.Hidden;
      b.SkipCalcButtonConfirms = t.Opaque;
      b.HideVarNo = t.HideVarNo;
      b.VarNo[0] = t.VarNo_Left;
      b.VarNo[1] = t.VarNo_Top;
      b.HasGlyph = !t.SliderShowValue;
      glyphFile(false);
      break;
    case DiagTextType::PlotButton:
      b.ButtonType = TButtonType::PlotBButton;
      b.Caption = t.theText;
      b.WindowNo = t.DropDownIndex;
      b.Tag = t.VarNo;
      b.LinkButtonNo = -1;
      // Older documents did not store these variables, so the fields keep their defaults and the
      // stored bytes are ignored.
      if (V >= 8.189) {
        b.VarNo[0] = t.VarNo_Left;
        b.VarNo[1] = t.VarNo_Top;
        b.HideVarNo = t.HideVarNo;
      }
      b.HasGlyph = t.Justification >= 1;
      glyphFile(false);
      break;
    case DiagTextType::LinkButton:
      b.ButtonType = TButtonType::LinkBButton;
      SplitAtOne(t.theText, b.Caption, b.LinkButtonFileName);
      b.WindowNo = t.DropDownIndex;
      b.LinkButtonNo = t.VarNo;
      b.Hidden = t.Hidden;
      if (V >= 7.025) {
        b.VarNo[0] = t.VarNo_Left;
        b.VarNo[1] = t.VarNo_Top;
        b.HideVarNo = t.HideVarNo;
      }
      b.LinkBitmapNo = t.Justification;
      b.HasGlyph = t.Justification >= 1;
      // Tested before glyphFile, which takes any negative number as the sign of a picture file and
      // would turn the caption into a file name.
      if (t.Justification == -3) {
        b.GlyphInd = 3;
        b.Hidden = true;
      } else {
        glyphFile(true);
      }
      break;
    case DiagTextType::PrintButton:
      // A print button may not refer to a window beyond the hot areas read so far. This works
      // because EncodeDiagramSection writes all hot areas before the first button.
      if (t.DropDownIndex > hotAreas) return std::nullopt;
      b.ButtonType = TButtonType::PrintBButton;
      b.Caption = t.theText;
      b.WindowNo = t.DropDownIndex;
      b.Tag = t.VarNo;
      // Only 0 and 1 are accepted as choices; anything else falls back to 0.
      b.LinkButtonNo = t.VarNo == 0 || t.VarNo == 1 ? t.VarNo : 0;
      b.HasGlyph = t.Justification >= 1;
      glyphFile(true);
      break;
    case DiagTextType::MovieButton:
      b.ButtonType = TButtonType::MovieBButton;
      b.LinkButtonFileName = t.theText;
      b.WindowNo = t.DropDownIndex;
      b.LinkButtonNo = t.VarNo;
      b.LinkBitmapNo = t.Justification;
      b.ShowButtons = t.Hidden;
      b.AutoRepeat = t.WithUnits;
      b.LockAspect = t.ShowVar;
      b.WithSound = t.Opaque;
      b.NativeW = t.VarNameWidth;
      b.NativeH = t.UnitsWidth;
      b.VarNo = {t.ColorVarNo, t.SizeNo, t.FontNo, t.StyleNo};
      break;
    case DiagTextType::SaveButton:
    case DiagTextType::LoadButton:
    case DiagTextType::HelpButton: {
      const auto kind = static_cast<DiagTextType>(t.TextType);
      // Help buttons got each of these fields slightly earlier than save and load buttons, hence
      // two pairs of version limits.
      const double hiddenGate = kind == DiagTextType::HelpButton ? 7.141 : 7.143;
      const double varGate = kind == DiagTextType::HelpButton ? 7.04 : 7.043;
      if (V < hiddenGate && t.Hidden) return std::nullopt;
      b.ButtonType = kind == DiagTextType::SaveButton   ? TButtonType::SaveBButton
                     : kind == DiagTextType::LoadButton ? TButtonType::LoadBButton
                                                        : TButtonType::HelpBButton;
      SplitAtOne(t.theText, b.Caption, b.LinkButtonFileName);
      b.Hidden = t.Hidden;
      b.WindowNo = t.WindowNo;
      b.LinkButtonNo = t.VarNo;
      if (V >= varGate) {
        b.VarNo[0] = t.VarNo_Left;
        b.VarNo[1] = t.VarNo_Top;
      }
      b.HasGlyph = !t.Opaque;
      if (!t.Opaque) glyphFile(false);
      break;
    }
    default: return std::nullopt;
  }
  // The face the button widgets draw: a picture file, the standard icon of
  // its kind, or none; a transparent link button keeps its face.
  if (b.GlyphInd != kFaceTransparent) {
    if (b.ButtonType == TButtonType::MovieBButton)
      SetButtonFace(b, b.NativeW <= 0 || b.NativeH <= 0 ? kFaceIcon : kFacePlain);
    else
      b.GlyphInd = static_cast<uint8_t>(!b.HasGlyph ? kFacePlain : b.GlyphFileName.empty() ? kFaceIcon : kFacePicture);
  }
  return b;
}

// ---- Reading items ------------------------------------------------------------------

struct ItemRead {
  DiagramTextRec Item;
  bool HasDropDownFlag = false;
  std::optional<DiagramPicture> Picture;  // record C's picture block
  bool HasPictureBlock = false;
};

bool ReadPictureBlock(Reader& in, std::optional<DiagramPicture>& out, const char* what) {
  int32_t marker = 0;
  if (!in.I32(marker, what)) return false;
  // No picture is a valid result: the answer is true and out keeps what it held. The picture is
  // built in a local variable, so a read that fails halfway leaves out alone as well.
  if (marker <= 0) return true;
  DiagramPicture p;
  int16_t reserved = 0;
  if (!in.I16(p.mm, what) || !in.I16(p.xExt, what) || !in.I16(p.yExt, what) || !in.I16(reserved, what))
    return false;
  int32_t n = 0;
  if (!in.Len(n, what) || !in.Take(p.Bits, static_cast<size_t>(n), what)) return false;
  out = std::move(p);
  return true;
}

// Len + 1 text bytes: the whole run is consumed, at most 256 bytes kept.
bool ReadItemText(Reader& in, int len, std::string& text, const char* what) {
  if (len < 0) return in.Fail(std::string("negative text length in ") + what);
  // The run is one byte longer than len, so it has at least one byte and bytes[0] below always
  // exists. A negative len has already been refused.
  const uint64_t n = static_cast<uint64_t>(len) + 1;
  if (!in.Need(n, what)) return false;
  std::vector<uint8_t> bytes;
  in.Take(bytes, static_cast<size_t>(n), what);
  bytes.resize(std::min<size_t>(bytes.size(), kTextBytes));
  std::string raw;
  // From 4.202 on the first byte is the length, limited to the bytes at hand. Older texts have no
  // length byte and end at the first zero.
  if (in.V >= 4.202) {
    const size_t l = std::min<size_t>(bytes[0], bytes.size() - 1);
    raw.assign(reinterpret_cast<const char*>(bytes.data() + 1), l);
  } else {
    raw.assign(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    raw = raw.substr(0, raw.find('\0'));
  }
  text = Cp1252ToUtf8(raw);
  return true;
}

// Reads what WriteDiagramTextItem wrote, in the same order: record, text, entries and, for a hot
// area's picture record, the picture block. The next record starts right behind, so even parts
// that are not used have to be consumed.
bool ReadDiagramTextItem(Reader& in, int recSize, int excess, int& counter, ItemRead& out) {
  std::vector<uint8_t> rec;
  if (!in.Image(rec, kDiagramTextRecSize, recSize, excess, "Diagram item")) return false;
  DiagramTextRec t = DecodeTextRec(rec);
  out.HasDropDownFlag = GetI32(rec, 5) != 0;
  // Before 5.15 an item had a colour number and a white background. Later documents carry both
  // colours in CopyRect, as packed by WriteDiagramTextItem.
  if (in.V < 5.15) {
    t.FillColor = kDiagramWhite;
    t.TextColor = FGColorByIndex(t.ColorVarNo);
  } else {
    const uint16_t lo = static_cast<uint16_t>(t.CopyRect.Left);
    t.FillColor = lo == 0 ? kDiagramWhite : (static_cast<uint32_t>(static_cast<uint16_t>(t.CopyRect.Top)) << 16) | lo;
    t.TextColor = (static_cast<uint32_t>(static_cast<uint16_t>(t.CopyRect.Bottom)) << 16) |
                  static_cast<uint16_t>(t.CopyRect.Right);
  }
  if (!ReadItemText(in, t.Len, t.theText, "Diagram item text")) return false;
  // Buttons never pass through SettleTextItem, and ReadButton takes a calculate button's hide
  // variable without a version test, so the field is cleared here for them.
  if (in.V < 7.02) t.HideVarNo = 0;
  if (out.HasDropDownFlag) {
    t.DropDown = DiagramDropDown{};
    // In documents before 4.815 the flag may be set but no entry records follow, so the list stays
    // empty and nothing more is read.
    if (in.V >= 4.815) {
      if (t.NDropDownStrings < 0) return in.Fail("negative drop-down count");
      for (int k = 0; k < t.NDropDownStrings; ++k) {
        std::vector<uint8_t> s;
        if (!in.Image(s, kDiagramTextRecSize, recSize, excess, "drop-down entry")) return false;
        // Of an entry's record only the length at offset 73 matters, since the entry itself is in
        // the text behind it.
        const int l = GetI16(s, 73);
        std::string entry;
        if (!ReadItemText(in, l, entry, "drop-down entry")) return false;
        t.DropDown->Items.push_back(std::move(entry));
        // Entries count as records, so the caller's loop counter moves along. With 5 records,
        // settings as the first and an item with 3 entries as the second, c goes from 2 to 5 and
        // the loop ends.
        ++counter;
      }
      // A list with entries always has one chosen; a negative index becomes the first.
      if (t.DropDownIndex < 0 && !t.DropDown->Items.empty()) t.DropDownIndex = 0;
    }
  }
  if (t.WindowNo == -2 && in.V >= 5.5) {
    out.HasPictureBlock = true;
    if (!ReadPictureBlock(in, out.Picture, "hot-area picture")) return false;
  }
  out.Item = std::move(t);
  return true;
}

// What every text item gets when read (TextList or a picture's members).
void SettleTextItem(DiagramTextRec& t, double V) {
  // A variable for the top position counts only together with one for the left position.
  if (t.VarNo_Top > 0 && t.VarNo_Left == 0) t.VarNo_Top = 0;
  // The stored right and bottom edges are not kept, so code using the model must not take them for
  // the item's size in the file.
  t.theRect.Right = kUnmeasuredEdge;
  t.theRect.Bottom = kUnmeasuredEdge;
  if (t.TextType == static_cast<uint8_t>(DiagTextType::justtext) && V < 6.088) {
    std::string s;
    for (size_t i = 0; i < t.theText.size(); ++i) {
      // In plain texts before 6.088 the pair of a backslash and n shrinks to the backslash alone,
      // so the four characters a\nb become the three characters a\b.
      if (t.theText[i] == '\\' && i + 1 < t.theText.size() && t.theText[i + 1] == 'n') {
        s += '\\';
        ++i;
      } else {
        s += t.theText[i];
      }
    }
    t.theText = s;
  }
  if (V < 7.02) {
    t.Hidden = false;
    t.HideVarNo = 0;
  }
}

// ---- The Diagram section reader -------------------------------------------------------

struct SectionState {
  DiagramModel& m;
  int currentHotArea = -1;  // position in HotAreaList
};

HotAreaWindow* CurrentWindow(SectionState& st) {
  // Null before the first hot area, so stray window records are ignored by the callers. The
  // pointer is good only until another window is added.
  if (st.currentHotArea < 0) return nullptr;
  const int f = st.m.HotAreaList[static_cast<size_t>(st.currentHotArea)].Form;
  return f >= 0 ? &st.m.HotAreaWindows[static_cast<size_t>(f)] : nullptr;
}


// Sorts one record into the model, first by its window number and then by its type. Records -3, -2
// and a window's settings belong to the latest -1 record, so the order in the file matters.
// Anything that matches no case is dropped without an error.
void Dispatch(SectionState& st, ItemRead& it, double V) {
  DiagramTextRec& t = it.Item;
  DiagramModel& m = st.m;
  switch (t.WindowNo) {
    case -1: {
      HotAreaRec h;
      h.Name = t.theText;
      h.theRect = t.theRect;
      // Hot areas whose names differ at most in case share one window. If "Pump" exists, "PUMP"
      // takes over its Form and no window is added, but the lines below still overwrite the shared
      // window's position and flags.
      for (size_t k = 0; k < m.HotAreaList.size(); ++k)
        if (UpperCase(m.HotAreaList[k].Name) == UpperCase(h.Name)) {
          h.Form = m.HotAreaList[k].Form;
          break;
        }
      if (h.Form < 0) {
        HotAreaWindow w;
        // Taken before the area is added, so the first hot area gets window 1 and the second gets
        // 2; 0 is the main window.
        w.DiagramWindowNo = static_cast<int>(m.HotAreaList.size()) + 1;
        w.Caption = h.Name;
        m.HotAreaWindows.push_back(w);
        h.Form = static_cast<int>(m.HotAreaWindows.size()) - 1;
      }
      h.Enabled = t.Selected;
      h.doPrint = false;
      h.inWindowNo = V >= 5.032 ? t.VarNo : 0;
      if (V >= 6.72) h.VarNo = {t.ColorVarNo, t.SizeNo, t.FontNo, t.StyleNo};
      m.HotAreaList.push_back(h);
      st.currentHotArea = static_cast<int>(m.HotAreaList.size()) - 1;
      HotAreaWindow& w = m.HotAreaWindows[static_cast<size_t>(h.Form)];
      w.Left = t.CopyRect.Left;
      w.Top = t.CopyRect.Top;
      // Right and Bottom hold a width and a height here, not edges, just as HotAreaRecord stores
      // them.
      w.Width = t.CopyRect.Right;
      w.Height = t.CopyRect.Bottom;
      if (V >= 4.884) {
        w.ToolBarLeft = t.VarNameWidth;
        w.ToolBarTop = t.UnitsWidth;
        w.ToolBarVisible = t.Box;
      } else {
        w.ToolBarLeft = w.ToolBarTop = 15;
        w.ToolBarVisible = false;
      }
      w.InWindowNo = h.inWindowNo;
      // The flag was not stored before 7.58, so older windows show the button.
      w.GotoDBtnVisible = V < 7.58 || !t.Hidden;
      return;
    }
    case -3:
      if (HotAreaWindow* w = CurrentWindow(st)) {
        w->GotoDRect = t.theRect;
        w->UpaLevelRect = t.CopyRect;
        // Captions are replaced only when the separator is there; otherwise the window keeps the
        // ones it has.
        if (t.theText.find('\x01') != std::string::npos) SplitAtOne(t.theText, w->GotoCaption, w->UpCaption);
      }
      return;
    case -2:
      if (HotAreaWindow* w = CurrentWindow(st)) {
        w->DiagramOffset = {t.CopyRect.Left, t.CopyRect.Top};
        w->PictureFileName = t.theText;
        if (it.Picture) w->Background = std::move(it.Picture);
      }
      return;
    default: break;
  }
  // The three hot-area numbers are dealt with above, so any other negative number, or one above
  // 999, belongs to no window.
  if (t.WindowNo < 0 || t.WindowNo > 999) return;
  const auto type = static_cast<DiagTextType>(t.TextType);
  // Relies on the button types lying next to each other in DiagTextType, from CalcButton to
  // MovieButton. A type added between them would be taken for a button.
  if (type >= DiagTextType::CalcButton && type <= DiagTextType::MovieButton) {
    if (auto b = ReadButton(t, V, static_cast<int>(m.HotAreaList.size()))) m.ButtonList.push_back(std::move(*b));
    return;
  }
  if (type == DiagTextType::ToolbarButton) {
    // Settings of a hot area's window. Those of the main window are the section's first record and
    // are read by ReadDiagramSection.
    if (HotAreaWindow* w = CurrentWindow(st)) w->Settings = SettingsOf(t, V);
    return;
  }
  if (t.TextType > static_cast<uint8_t>(DiagTextType::ToolbarButton)) return;
  SettleTextItem(t, V);
  // The mark written by WriteDiagramTextItem. Len was the slider's width then, and a value outside
  // 50 to 200 is ignored in favour of the default width.
  if (t.DropDownIndex == 99 || t.DropDownIndex == -99) {
    DiagramSlider s;
    if (t.Len >= 50 && t.Len <= 200) s.Width = t.Len;
    s.IntegerOnly = t.DropDownIndex == -99;
    t.Slider = s;
  }
  m.TextList.push_back(std::move(t));
}

// Reads the background picture, the record count, from 9.37 on the record size, then the settings
// and the items. Documents before 4.07 hold nothing but the picture.
bool ReadDiagramSection(Reader& in, DiagramModel& m) {
  if (!ReadPictureBlock(in, m.Background, "Diagram picture")) return false;
  if (in.V < 4.07) return true;
  int16_t count = 0;
  if (!in.I16(count, "Diagram items")) return false;
  if (count < 0) return in.Fail("negative Diagram item count");
  // Without a size field the old record length applies to everything. With one, the stored size is
  // used for the settings record, and the items after it are read at kDiagramTextRecSize.
  int settingsSize = kDiagramTextOldRecSize, settingsExcess = 0, itemSize = kDiagramTextOldRecSize;
  if (in.V >= 9.37) {
    if (!in.RecordSize(settingsSize, settingsExcess, kDiagramTextRecSize, "Diagram items")) return false;
    itemSize = kDiagramTextRecSize;
  }
  m.Settings = DiagramSettings{};
  m.Settings.ToolBar = {15, 15, 15, 15};
  m.Settings.ToolBarVisible = false;
  SectionState st{m};
  // Counts from 1, because the settings record is part of the stored count. When it has been read,
  // the loop goes on with record 2.
  int c = 1;
  if (in.V >= 4.81 && count > 0) {
    std::vector<uint8_t> rec;
    if (!in.Image(rec, kDiagramTextRecSize, settingsSize, settingsExcess, "Diagram settings")) return false;
    DiagramTextRec t = DecodeTextRec(rec);
    int len = t.Len;
    // An impossible length is taken as 0 here and does not fail the section; the one byte of the
    // empty text is still consumed.
    if (len < 0 || len > 255) len = 0;
    if (!ReadItemText(in, len, t.theText, "Diagram settings")) return false;
    // Before 6.757 the first record describes a calculate button instead of the settings, which
    // then keep the defaults set above.
    if (in.V < 6.757) {
      if (auto b = ReadButton(t, in.V, 0)) m.ButtonList.push_back(std::move(*b));
    } else {
      m.Settings = SettingsOf(t, in.V);
    }
    c = 2;
  }
  for (; c <= count; ++c) {
    ItemRead it;
    // The counter is passed by reference, because drop-down entries use up records of the count
    // too.
    if (!ReadDiagramTextItem(in, itemSize, 0, c, it)) return false;
    Dispatch(st, it, in.V);
  }
  return true;
}

// ---- The objects section -------------------------------------------------------------

std::vector<std::string> SplitStatementLines(const std::string& text) {
  std::vector<std::string> lines;
  // An empty text gives no lines at all, while a text ending in a line break gives an empty last
  // line. CR, LF and the pair CR LF each end one line, so "a\r\nb" gives two lines and not three.
  if (text.empty()) return lines;
  std::string cur;
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '\r' || c == '\n') {
      lines.push_back(cur);
      cur.clear();
      if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
    } else {
      cur += c;
    }
  }
  lines.push_back(cur);
  return lines;
}

// int32 size and that many bytes, taken up to a zero byte.
bool ReadSizedText(Reader& in, std::string& out, bool toZero, const char* what) {
  int32_t n = 0;
  std::vector<uint8_t> b;
  if (!in.Len(n, what) || !in.Take(b, static_cast<size_t>(n), what)) return false;
  std::string raw(b.begin(), b.end());
  // Captions are stored with a closing zero that has to come off; statements are taken at their
  // full stored size.
  if (toZero) raw = raw.substr(0, raw.find('\0'));
  out = Cp1252ToUtf8(raw);
  return true;
}

void WriteSizedText(ByteWriter& w, const std::string& utf8, bool zero) {
  std::string s = Utf8ToCp1252(utf8);
  // The zero is part of the stored size, so the caption "Fan" has size 4.
  if (zero) s.push_back('\0');
  w.I32(static_cast<int32_t>(s.size()));
  w.Bytes(s);
}

// Check boxes and radio groups borrow the fields of a drawn object: the font size sits in LineNo,
// the style in ArrowHead, and Right and Bottom of the rectangle are the width and height.
// ControlRecord stores them in the same places.
void ControlFromRecord(DiagramControlRec& c, const PlotObject& o) {
  c.WindowNo = o.WindowNo;
  c.VarNo = o.VarNo;
  c.HideVarNo = o.HideVarNo;
  c.HoldLeft = o.theRect.Left;
  c.HoldTop = o.theRect.Top;
  c.Width = o.theRect.Right;
  c.Height = o.theRect.Bottom;
  c.FontColor = o.LineColor;
  c.Color = o.FillColor;
  c.FontSize = o.LineNo;
  c.FontStyle = o.ArrowHead;
  c.ExecuteonChange = o.SingleArrow;
}

PlotObject ControlRecord(const DiagramControlRec& c, PlotObjectKind kind) {
  PlotObject o;
  o.ObjectType = static_cast<uint8_t>(kind);
  o.LineNo = c.FontSize;
  o.theRect = {c.HoldLeft, c.HoldTop, c.Width, c.Height};
  o.LineColor = c.FontColor;
  o.FillColor = c.Color;
  o.ArrowHead = c.FontStyle;
  o.SingleArrow = c.ExecuteonChange;
  o.WindowNo = c.WindowNo;
  o.HideVarNo = c.HideVarNo;
  o.Hide = c.Hidden;
  o.VarNo = c.VarNo;
  return o;
}

// Resets the fields that a document of this version could not have stored, so that leftover bytes
// in an old record are not taken for settings. The limits overlap on purpose: an object from
// before 5.5 passes through all later blocks as well.
void ConvertObject(PlotObject& o, const DiagramReadOptions& opt) {
  const double V = opt.Version;
  const bool line = o.ObjectType == static_cast<uint8_t>(PlotObjectKind::Line);
  if (V < 7.0) o.Locked = false;
  // Lines of this age had no choice of curvature or arrow, so they get the fixed look given here.
  if (V < 5.014 && line) {
    o.Curvature = 3;
    o.SingleArrow = true;
  }
  if (V < 5.5) {
    o.NormalizeH = o.NormalizeV = o.isTransparent = o.AutoSizeRTF = o.AnimateSkip = false;
    o.HideVarNo = 0;
    o.Hide = false;
    o.VarNo = {};
    o.IsZoomPlotObj = o.Smooth = false;
    o.AnimateOrder = 0;
    o.AspectRatio = 1.0f;
    o.HasMembers = false;
    o.aMetaSize = 0;
  }
  if (V < 7.0) {
    o.Angle = o.AngleVarNo = o.LineColorVarNo = o.FillColorVarNo = 0;
    o.VarNo = {};
  }
  if (V < 7.02) {
    o.Hide = false;
    o.HideVarNo = 0;
  }
  if (V < 7.451) {
    o.NPts = o.SelectedPt = o.LineVarNo = o.TransparentVarNo = 0;
    o.FlipHoriz = o.FlipVert = false;
    o.ExtraPORSI = {};
    o.DiagPlotWindowNo = 0;
  }
  if (V < 9.093) o.FlipHoriz = o.FlipVert = false;
  // Done for every version: these fields are working state and are not taken from a document.
  for (int i = 0; i < 4; ++i) o.RotatedRect[static_cast<size_t>(i)] = {};
  o.HoldLocked = o.HoldHidden = false;
  // Comes after the blocks that clear VarNo, so an object that has lost its first variable there
  // loses its hide variable too.
  if (o.VarNo[0] < 1) o.HideVarNo = 0;
  // An object cannot point to a plot tab that does not exist; it falls back to 0.
  if (o.DiagPlotWindowNo > opt.PlotTabs) o.DiagPlotWindowNo = 0;
}

struct ObjectsState {
  DiagramModel& m;
  const DiagramReadOptions& opt;
};

// Reads one list and, by calling itself, the member lists inside it. Drawn objects go into list,
// while check boxes, radio groups and the Report text go straight into the model. Each record may
// be followed by data of its own kind, which has to be consumed completely before the next record
// can be read.
bool ReadObjectList(Reader& in, ObjectsState& st, int depth, std::vector<DiagramObject>& list,
                    std::vector<DiagramTextRec>* memberTexts) {
  // Limits the recursion, so a damaged document ends with an error instead of using up the stack.
  if (depth > kMaxDiagramListDepth) return in.Fail("Diagram object lists nested too deep");
  const double V = in.V;
  int16_t count = 0;
  if (!in.I16(count, "Diagram objects")) return false;
  if (count < 0) return in.Fail("negative Diagram object count");
  int size = V >= 5.5 ? kPlotObjectOldRecSize : 67, excess = 0;
  if (V >= 9.37 && !in.RecordSize(size, excess, kPlotObjectRecSize, "Diagram object")) return false;
  // The highest kind known to each version. A record above it is passed over as a bare record,
  // with no attempt to read data behind it.
  const int maxKind = V >= 9.26 ? 11 : V >= 8.75 ? 10 : V >= 7.126 ? 8 : 6;
  const int itemSize = V >= 9.37 ? kDiagramTextRecSize : kDiagramTextOldRecSize;
  for (int e = 0; e < count; ++e) {
    std::vector<uint8_t> rec;
    if (!in.Image(rec, kPlotObjectRecSize, size, excess, "Diagram object")) return false;
    if (rec[0] > maxKind) continue;
    DiagramObject obj;
    obj.Rec = DecodePlotObject(rec.data(), static_cast<size_t>(size));
    ConvertObject(obj.Rec, st.opt);
    const auto kind = static_cast<PlotObjectKind>(obj.Rec.ObjectType);
    // Everything after a text separator is a text item, so the remaining count is used up here and
    // the list is finished. Entries advance c as in the items section. Without memberTexts the
    // items are read and discarded.
    if (kind == PlotObjectKind::TextSeparator && V >= 6.12) {
      obj.Rec.HasMembers = false;
      list.push_back(std::move(obj));
      for (int c = e + 1; c < count; ++c) {
        ItemRead it;
        if (!ReadDiagramTextItem(in, itemSize, 0, c, it)) return false;
        SettleTextItem(it.Item, V);
        if (memberTexts) memberTexts->push_back(std::move(it.Item));
      }
      return true;
    }
    // No member lists were stored before 6.12, so the flag must not cause one to be read.
    if (V < 6.12) obj.Rec.HasMembers = false;
    if (obj.Rec.HasMembers) {
      if (kind == PlotObjectKind::Group) {
        int32_t n = 0;
        if (!in.I32(n, "group members")) return false;
        // Only the low 16 bits are the number of members. Space for all of them, four bytes each,
        // is checked before the loop starts.
        const uint32_t members = static_cast<uint16_t>(n & 0xFFFF);
        if (!in.Need(static_cast<uint64_t>(members) * 4, "group members")) return false;
        for (uint32_t k = 0; k < members; ++k) obj.GroupList.push_back(in.r.I32());
      } else if (!ReadObjectList(in, st, depth + 1, obj.Members, &obj.MemberTexts)) {
        return false;
      }
    }
    // A line with an impossible LineNo is dropped only now, after its members have been read, so
    // that the next record is found in the right place.
    if (kind == PlotObjectKind::Line && (obj.Rec.LineNo < 1 || obj.Rec.LineNo > 8)) continue;
    switch (kind) {
      case PlotObjectKind::PolyLine: {
        int32_t n = 0;
        if (!in.Len(n, "polyline points")) return false;
        // Points always end up as a block of kPolylinePointBytes: a shorter one is filled with
        // zeros, and the surplus of a longer one is skipped.
        const size_t keep = std::min<size_t>(static_cast<size_t>(n), kPolylinePointBytes);
        if (!in.Take(obj.Rec.Points, keep, "polyline points")) return false;
        obj.Rec.Points.resize(kPolylinePointBytes, 0);
        if (!in.Skip(static_cast<uint64_t>(n) - keep, "polyline points")) return false;
        break;
      }
      case PlotObjectKind::CheckBox: {
        DiagramCheckBoxRec c;
        ControlFromRecord(c, obj.Rec);
        std::string notChecked, checked;
        // The statements for the unchecked state come before those for the checked state, the
        // order in which WriteObjectList writes them.
        if (!ReadSizedText(in, c.Caption, true, "check box") || !ReadSizedText(in, notChecked, false, "check box") ||
            !ReadSizedText(in, checked, false, "check box"))
          return false;
        c.DowhenNotChecked = SplitStatementLines(notChecked);
        c.DoWhenChecked = SplitStatementLines(checked);
        // The state is kept in AnimateSkip; a check box from before 7.809 keeps its default state.
        if (V >= 7.809) c.Checked = obj.Rec.AnimateSkip;
        st.m.CheckButtonList.push_back(std::move(c));
        continue;
      }
      case PlotObjectKind::RadioGroup: {
        DiagramRadioGroupRec g;
        ControlFromRecord(g, obj.Rec);
        g.Columns = obj.Rec.AngleVarNo;
        g.FillColorVarNo = obj.Rec.FillColorVarNo;
        if (!ReadSizedText(in, g.Caption, true, "radio group")) return false;
        int32_t k = 0;
        if (!in.I32(k, "radio group")) return false;
        if (k < 0) return in.Fail("negative radio button count");
        // A button needs at least two size fields of four bytes each, so a count that cannot fit
        // is refused before the loop.
        if (!in.Need(static_cast<uint64_t>(k) * 8, "radio group")) return false;
        for (int32_t b = 0; b < k; ++b) {
          std::string caption, statements;
          if (!ReadSizedText(in, caption, true, "radio button") ||
              !ReadSizedText(in, statements, false, "radio button"))
            return false;
          // Surplus buttons are still read, since skipping the read would leave the reader in the
          // middle of the group.
          if (b >= kMaxRadioButtons) continue;
          g.Items.push_back(caption);
          g.DowhenChecked.push_back(SplitStatementLines(statements));
        }
        // A stored index outside the buttons leaves LastButtonChecked at -1 while ItemIndex
        // becomes 0. For three buttons and a stored 7 the first button is checked, but no earlier
        // choice is recorded.
        const int index = obj.Rec.oldColorNo;
        g.ItemIndex = index >= 0 && index < static_cast<int>(g.Items.size()) ? index : -1;
        g.LastButtonChecked = g.ItemIndex;
        if (g.ItemIndex < 0 && !g.Items.empty()) g.ItemIndex = 0;
        st.m.RadioGroupList.push_back(std::move(g));
        continue;
      }
      case PlotObjectKind::Meta: {
        int32_t n = 0;
        if (!in.I32(n, "picture")) return false;
        // A picture object without data is left out of the list.
        if (n <= 0) continue;
        if (!in.Need(static_cast<uint64_t>(n), "picture") || !in.Take(obj.Rec.Picture, static_cast<size_t>(n), "picture"))
          return false;
        obj.Rec.aMetaSize = n;
        break;
      }
      case PlotObjectKind::RichText: {
        int32_t n = 0;
        if (!in.Len(n, "rich text") || !in.Take(obj.RichText, static_cast<size_t>(n), "rich text")) return false;
        // The Report text travels as a rich text object with a window number of its own. It
        // belongs to the model and must not appear among the drawn objects.
        if (obj.Rec.WindowNo == kReportTextWindow) {
          st.m.ReportText = std::move(obj.RichText);
          continue;
        }
        break;
      }
      default: break;
    }
    list.push_back(std::move(obj));
  }
  return true;
}

const DiagramObject* SeparatorOf(const std::vector<DiagramObject>& list) {
  for (const DiagramObject& o : list)
    if (o.Rec.ObjectType == static_cast<uint8_t>(PlotObjectKind::TextSeparator)) return &o;
  return nullptr;
}

// The record count a list is written with (see WriteObjectList).
long ObjectListCount(const DiagramModel& m, const std::vector<DiagramObject>& list,
                     const std::vector<DiagramTextRec>* texts, bool top) {
  // Has to give exactly the number of records that WriteObjectList writes, or the reader stops
  // early or runs on. Separators are left out of the loop and counted once at the end. A top list
  // with 2 objects and 1 check box gives 2 + 1 + 1 = 4, the extra one being the Report text.
  long count = 0;
  for (const DiagramObject& o : list)
    if (o.Rec.ObjectType != static_cast<uint8_t>(PlotObjectKind::TextSeparator)) ++count;
  if (top) count += 1 + static_cast<long>(m.CheckButtonList.size() + m.RadioGroupList.size());
  if (SeparatorOf(list)) count += 1 + (texts ? CountWithEntries(*texts) : 0);
  return count;
}

// The largest record count among a list and the member lists below it.
long LargestListCount(const DiagramModel& m, const std::vector<DiagramObject>& list,
                      const std::vector<DiagramTextRec>* texts, bool top) {
  // Every list stores its own count, so it is the largest one that has to stay within the limit
  // and not the sum of all.
  long most = ObjectListCount(m, list, texts, top);
  for (const DiagramObject& o : list) most = std::max(most, LargestListCount(m, o.Members, &o.MemberTexts, false));
  return most;
}

// The record count of the Diagram section (see EncodeDiagramSection).
long SectionItemCount(const DiagramModel& m) {
  // Counts the records EncodeDiagramSection writes. The first is the main settings, and a hot area
  // takes three (-1, -3 and its settings) plus one for a picture. Two items with 3 entries between
  // them, a hot area with a picture and one button give 1 + 2 + 3 + 4 + 1 = 11.
  long count = 1 + static_cast<long>(m.TextList.size()) + m.CountDropDownStrings() +
               static_cast<long>(m.ButtonList.size());
  for (const HotAreaRec& h : m.HotAreaList) {
    count += 3;
    if (h.Form >= 0 && m.HotAreaWindows[static_cast<size_t>(h.Form)].Background) ++count;
  }
  return count;
}

// A text separator takes every record after it in its list as a text item,
// so it goes last: after the list's other objects (and, in the top list,
// after the Report text and the controls), followed by the list's texts.
void WriteObjectList(Writer& out, const DiagramModel& m, const std::vector<DiagramObject>& list,
                     const std::vector<DiagramTextRec>* texts, bool top, int plotTabs) {
  ByteWriter& w = out.w;
  const DiagramObject* separator = SeparatorOf(list);
  w.I16(static_cast<int16_t>(ObjectListCount(m, list, texts, top)));
  const size_t size = out.old ? kPlotObjectOldRecSize : kPlotObjectRecSize;
  if (!out.old) w.I32(kPlotObjectRecSize);
  for (const DiagramObject& o : list) {
    PlotObject rec = o.Rec;
    const auto kind = static_cast<PlotObjectKind>(rec.ObjectType);
    if (kind == PlotObjectKind::TextSeparator) continue;
    // The flag makes the reader expect a member list, so it is set when there are members, and
    // whenever it is set a list is written, even an empty one.
    rec.HasMembers = !o.Members.empty() || !o.GroupList.empty() || o.Rec.HasMembers;
    out.Record(EncodePlotObject(rec), size);
    if (rec.HasMembers) {
      if (kind == PlotObjectKind::Group) {
        w.I32(static_cast<int32_t>(o.GroupList.size()));
        for (int32_t v : o.GroupList) w.I32(v);
      } else {
        WriteObjectList(out, m, o.Members, &o.MemberTexts, false, plotTabs);
      }
    }
    switch (kind) {
      case PlotObjectKind::PolyLine: {
        // Padded or cut to the fixed size in a copy, so the stored length matches the constant
        // written before it.
        std::vector<uint8_t> pts = rec.Points;
        pts.resize(kPolylinePointBytes, 0);
        w.I32(kPolylinePointBytes);
        w.Bytes(pts.data(), pts.size());
        break;
      }
      case PlotObjectKind::Meta:
        w.I32(static_cast<int32_t>(rec.Picture.size()));
        w.Bytes(rec.Picture.data(), rec.Picture.size());
        break;
      case PlotObjectKind::RichText:
        w.I32(static_cast<int32_t>(o.RichText.size()));
        w.Bytes(o.RichText.data(), o.RichText.size());
        break;
      default: break;
    }
  }
  if (top) {
    // Written even when the text is empty, because ObjectListCount always counts this record in
    // the top list.
    PlotObject report;
    report.ObjectType = static_cast<uint8_t>(PlotObjectKind::RichText);
    report.WindowNo = kReportTextWindow;
    report.AspectRatio = 1.0f;
    out.Record(EncodePlotObject(report), size);
    w.I32(static_cast<int32_t>(m.ReportText.size()));
    w.Bytes(m.ReportText.data(), m.ReportText.size());
    for (const DiagramCheckBoxRec& c : m.CheckButtonList) {
      PlotObject rec = ControlRecord(c, PlotObjectKind::CheckBox);
      rec.AnimateSkip = c.Checked;
      out.Record(EncodePlotObject(rec), size);
      WriteSizedText(w, c.Caption, true);
      WriteSizedText(w, JoinStatementLines(c.DowhenNotChecked), false);
      WriteSizedText(w, JoinStatementLines(c.DoWhenChecked), false);
    }
    for (const DiagramRadioGroupRec& g : m.RadioGroupList) {
      PlotObject rec = ControlRecord(g, PlotObjectKind::RadioGroup);
      // The chosen button goes into oldColorNo and the columns into AngleVarNo, where
      // ReadObjectList looks for them. The number of buttons is put into Angle too, but the reader
      // takes it from the count behind the caption.
      rec.oldColorNo = static_cast<int16_t>(g.ItemIndex);
      rec.FillColorVarNo = g.FillColorVarNo;
      rec.Angle = static_cast<int16_t>(g.Items.size());
      rec.AngleVarNo = g.Columns;
      out.Record(EncodePlotObject(rec), size);
      WriteSizedText(w, g.Caption, true);
      w.I32(static_cast<int32_t>(g.Items.size()));
      for (size_t b = 0; b < g.Items.size(); ++b) {
        WriteSizedText(w, g.Items[b], true);
        // A group may have fewer statement lists than buttons; the missing ones are stored as
        // empty texts, since the reader expects two texts for each button.
        WriteSizedText(w, b < g.DowhenChecked.size() ? JoinStatementLines(g.DowhenChecked[b]) : std::string(), false);
      }
    }
  }
  if (separator) {
    PlotObject rec = separator->Rec;
    rec.HasMembers = false;
    out.Record(EncodePlotObject(rec), size);
    if (texts)
      for (const DiagramTextRec& t : *texts) WriteDiagramTextItem(out, t);
  }
}

}  // namespace

// ---- Public entry points ---------------------------------------------------------------

std::string JoinStatementLines(const std::vector<std::string>& lines) {
  // Lines that do not look like a statement are stored empty, but their line break stays, so the
  // others keep their positions. The lines a=1, note and CALL f(x) become "a=1", an empty line and
  // "CALL f(x)". The tests use an upper-case copy; the line itself is stored as typed.
  std::string out;
  for (size_t i = 0; i < lines.size(); ++i) {
    if (i > 0) out += "\r\n";
    std::string u = UpperCase(lines[i]);
    // Leading blanks must go before the tests that look at the start of the line; a line of blanks
    // only becomes empty.
    if (u.size() >= 2) u.erase(0, u.find_first_not_of(' ') == std::string::npos ? u.size() : u.find_first_not_of(' '));
    const bool starts = !u.empty() && (u[0] == '{' || u[0] == '"' || u[0] == '\\');
    const bool keep = u.find('=') != std::string::npos || starts || u.find(".HIDE") != std::string::npos ||
                      u.find(".SHOW") != std::string::npos || u.rfind("CALL", 0) == 0 || u.rfind("$", 0) == 0;
    if (keep) out += lines[i];
  }
  return out;
}

bool DecodeDiagramSection(const std::vector<uint8_t>& bytes, const DiagramReadOptions& opt, DiagramModel& m,
                          std::string& error) {
  // Starts from a copy, so the parts stored in the objects section are kept and the caller's model
  // stays untouched when the section is damaged. Only the parts read here are cleared first.
  DiagramModel d = m;
  d.TextList.clear();
  d.ButtonList.clear();
  d.HotAreaList.clear();
  d.HotAreaWindows.clear();
  d.Background.reset();
  d.DiagramOffset = {};
  d.Settings = DiagramSettings{};
  Reader in(bytes, opt.Version);
  if (!ReadDiagramSection(in, d)) {
    error = in.error.empty() ? "truncated Diagram section" : in.error;
    return false;
  }
  m = std::move(d);
  return true;
}

bool DecodeDiagramObjects(const std::vector<uint8_t>& bytes, const DiagramReadOptions& opt, DiagramModel& m,
                          std::string& error, int* dropped) {
  // The counterpart for the objects section: items, buttons and hot areas are kept, and m changes
  // only on success.
  DiagramModel d = m;
  d.ObjectList.clear();
  d.CheckButtonList.clear();
  d.RadioGroupList.clear();
  d.ReportText.clear();
  Reader in(bytes, opt.Version);
  ObjectsState st{d, opt};
  if (!ReadObjectList(in, st, 0, d.ObjectList, nullptr)) {
    error = in.error.empty() ? "truncated Diagram objects" : in.error;
    return false;
  }
  // Needs the complete object list, so it runs after the reading. The number it answers is passed
  // on only when the caller asks for it.
  const int n = ResolveDiagramGroups(d);
  if (dropped) *dropped = n;
  m = std::move(d);
  return true;
}

// The order is fixed by the reader: picture, count, record size, main settings, text items, hot
// areas, buttons. The count is written before the records, so each record added here must also be
// counted in SectionItemCount.
std::vector<uint8_t> EncodeDiagramSection(const DiagramModel& m, bool oldLayout) {
  Writer out{ByteWriter{}, oldLayout};
  ByteWriter& w = out.w;
  if (m.Background) WritePictureBlock(w, *m.Background);
  else w.I32(0);
  w.I16(static_cast<int16_t>(SectionItemCount(m)));
  if (!oldLayout) w.I32(kDiagramTextRecSize);
  WriteDiagramTextItem(out, SettingsRecord(m.Settings, 0, true));
  for (const DiagramTextRec& t : m.TextList) WriteDiagramTextItem(out, t);
  // Stands in for the window of a hot area that has none, so its records are still written, with
  // default values.
  const HotAreaWindow none;
  for (const HotAreaRec& h : m.HotAreaList) {
    const HotAreaWindow& win = h.Form >= 0 ? m.HotAreaWindows[static_cast<size_t>(h.Form)] : none;
    // The -1 record must come first, because Dispatch attaches the ones after it to the latest hot
    // area.
    WriteDiagramTextItem(out, HotAreaRecord(h, win, -1));
    WriteDiagramTextItem(out, HotAreaRecord(h, win, -3));
    if (win.Background) {
      // Written by hand and not through WriteDiagramTextItem, because the value at offset 382 has
      // no field in DiagramTextRec and has to be put into the encoded record. The picture block
      // must follow its text directly.
      DiagramTextRec c = HotAreaRecord(h, win, -2);
      c.CopyRect = {win.DiagramOffset.X, win.DiagramOffset.Y, win.Background->xExt, win.Background->yExt};
      // A picture without a file name gets one made from its window number, such as DIAGRAM_2.WMF.
      c.theText = win.PictureFileName.empty() ? "DIAGRAM_" + std::to_string(win.DiagramWindowNo) + ".WMF"
                                              : win.PictureFileName;
      const std::string text = ToFile(c.theText, 255);
      c.Len = static_cast<int16_t>(text.size());
      std::vector<uint8_t> rec = EncodeTextRec(c);
      PutU32(rec, 382, static_cast<uint32_t>(static_cast<int32_t>(win.Background->mm)));
      out.Record(rec, static_cast<size_t>(out.ItemSize()));
      out.Text(text, c.Len);
      WritePictureBlock(w, *win.Background);
    }
    WriteDiagramTextItem(out, SettingsRecord(win.Settings, win.DiagramWindowNo, false));
  }
  for (const DiagramButtonRec& b : m.ButtonList) WriteDiagramTextItem(out, ButtonRecord(b));
  return std::move(w.data());
}

int CountWithEntries(const std::vector<DiagramTextRec>& texts) {
  int n = 0;
  // An item takes one record and each of its entries another, so two items, one of them with 3
  // entries, count as 5.
  for (const DiagramTextRec& t : texts) n += 1 + (t.DropDown ? static_cast<int>(t.DropDown->Items.size()) : 0);
  return n;
}

// Answers an empty text when the model fits, otherwise a message for the user. The encoders do not
// check for themselves: they cut the counts to 16 bits.
std::string DiagramStoreProblem(const DiagramModel& m) {
  auto over = [](long n, const char* what) {
    return std::string("the Diagram holds ") + std::to_string(n) + " " + what +
           "; a document stores at most " + std::to_string(kMaxDiagramRecords) + ".";
  };
  const long items = SectionItemCount(m);
  if (items > kMaxDiagramRecords) return over(items, "items (with drop-down entries, hot areas and buttons)");
  const long objects = LargestListCount(m, m.ObjectList, nullptr, true);
  if (objects > kMaxDiagramRecords) return over(objects, "objects in one list");
  for (const DiagramTextRec& t : m.TextList)
    if (t.DropDown && static_cast<long>(t.DropDown->Items.size()) > kMaxDiagramRecords)
      return over(static_cast<long>(t.DropDown->Items.size()), "entries in one drop-down list");
  return {};
}

bool DiagramHasRoomFor(const DiagramModel& m, int items, int objects) {
  // Both numbers are records to be added, so a drop-down list has to be asked for with its entries
  // included. Of the object lists only the top one is looked at.
  return SectionItemCount(m) + items <= kMaxDiagramRecords &&
         ObjectListCount(m, m.ObjectList, nullptr, true) + objects <= kMaxDiagramRecords;
}

std::vector<uint8_t> EncodeDiagramObjects(const DiagramModel& m, bool oldLayout, int plotTabs) {
  Writer out{ByteWriter{}, oldLayout};
  WriteObjectList(out, m, m.ObjectList, nullptr, true, plotTabs);
  return std::move(out.w.data());
}

std::vector<uint8_t> EncodeDiagramStringList() { return {1, 0, 0, 0, 0}; }

// Puts the 22-byte header of a placeable Windows metafile in front of the picture's bits: ten
// words and a checksum. Extents may be negative, so their absolute values give the lower right
// corner of the bounding box.
std::vector<uint8_t> PlaceableMetafile(const DiagramPicture& p) {
  ByteWriter w;
  const uint16_t words[10] = {0xCDD7,
                              0x9AC6,
                              0,
                              0,
                              0,
                              static_cast<uint16_t>(std::abs(p.xExt)),
                              static_cast<uint16_t>(std::abs(p.yExt)),
                              2540,  // extents are hundredths of a millimetre
                              0,
                              0};
  uint16_t sum = 0;
  for (uint16_t v : words) {
    w.U16(v);
    // The checksum is the XOR of the ten words before it.
    sum ^= v;
  }
  w.U16(sum);
  w.Bytes(p.Bits.data(), p.Bits.size());
  return std::move(w.data());
}

// Replaces the old background pictures by ordinary picture objects in ObjectList. Each picture is
// removed once converted, so a second call finds nothing more to do.
void ConvertOldBackgrounds(DiagramModel& m) {
  auto convert = [&](std::optional<DiagramPicture>& pic, DiagramPoint at, int windowNo) {
    if (!pic) return;
    DiagramObject o;
    o.Rec.ObjectType = static_cast<uint8_t>(PlotObjectKind::Meta);
    // Extents are hundredths of a millimetre, 2540 to the inch, so dividing by 25.4 gives 100
    // units to the inch: 5080 becomes 200.
    const int w = static_cast<int>(std::lround(std::abs(pic->xExt) / 25.4));
    const int h = static_cast<int>(std::lround(std::abs(pic->yExt) / 25.4));
    o.Rec.theRect = {at.X, at.Y, static_cast<int16_t>(at.X + w), static_cast<int16_t>(at.Y + h)};
    o.Rec.WindowNo = static_cast<int16_t>(windowNo);
    // A picture without width gets the ratio 1 instead of a division by zero.
    o.Rec.AspectRatio = w > 0 ? static_cast<float>(h) / static_cast<float>(w) : 1.0f;
    o.Rec.Picture = PlaceableMetafile(*pic);
    o.Rec.aMetaSize = static_cast<int32_t>(o.Rec.Picture.size());
    m.ObjectList.push_back(std::move(o));
    pic.reset();
  };
  convert(m.Background, m.DiagramOffset, 0);
  for (HotAreaWindow& w : m.HotAreaWindows) {
    if (!w.Background) continue;
    convert(w.Background, w.DiagramOffset, w.DiagramWindowNo);
    // The picture object carries the place; nothing of the old picture is kept.
    w.DiagramOffset = {};
    w.PictureFileName.clear();
  }
}

std::vector<uint8_t> EncodeDiagramTextRecord(const DiagramTextRec& t) { return EncodeTextRec(t); }

DiagramTextRec DecodeDiagramTextRecord(const std::vector<uint8_t>& rec) {
  std::vector<uint8_t> b = rec;
  // Fills a short record with zeros, or cuts a long one, to the full size that the fixed offsets
  // in DecodeTextRec rely on.
  b.resize(kDiagramTextRecSize, 0);
  return DecodeTextRec(b);
}

}  // namespace zor
