/*
 * Turns copied diagram items into byte streams for the clipboard and reads them back.
 * EncodeDiagramClipStreams fills a slot for each kind of stream that has content.
 * DecodeDiagramClipStreams gathers everything in a fresh set, lets SettlePastedItems rebind the
 * variables by name, and replaces the caller's items only when all of it could be read. Variable
 * numbers belong to the document copied from, which is why names travel along. The last functions
 * build a metafile from pixels and add foreign pictures and text to a diagram as new, selected
 * objects.
 */
#include "diagram/clip_streams.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <chrono>
#include <map>
#include <mutex>
#include <type_traits>

#include "core/binio.h"
#include "core/errors.h"
#include "core/model.h"
#include "core/textutil.h"
#include "diagram/diagram_codec.h"
#include "diagram/modes.h"
#include "plots/tools/plot_clipboard.h"

namespace zor {

namespace {

// Byte offsets, within an encoded text record, of the two 32-bit flags that tell the decoder
// whether slider or drop-down data follows the record.
constexpr size_t kSliderFlag = 386;
constexpr size_t kDropDownFlag = 5;
constexpr int kClipShortMax = 255;

// Reads byte by byte, low byte first, because the record fields lie at odd offsets and must not
// depend on the machine's alignment or byte order.
uint32_t GetU32(const uint8_t* b) {
  return static_cast<uint32_t>(b[0]) | (static_cast<uint32_t>(b[1]) << 8) | (static_cast<uint32_t>(b[2]) << 16) |
         (static_cast<uint32_t>(b[3]) << 24);
}
// Does not grow the vector: it must already reach o + 4. The value 0x0102 is stored as 02 01 00
// 00.
void PutU32(std::vector<uint8_t>& b, size_t o, uint32_t v) {
  for (int i = 0; i < 4; ++i) b[o + static_cast<size_t>(i)] = static_cast<uint8_t>(v >> (8 * i));
}
// Keeps the low 16 bits, so -2 is stored as FE FF, and the cast in GetI16 brings the sign back.
void PutI16(std::vector<uint8_t>& b, size_t o, int v) {
  b[o] = static_cast<uint8_t>(v & 0xFF);
  b[o + 1] = static_cast<uint8_t>((v >> 8) & 0xFF);
}
int16_t GetI16(const uint8_t* b) { return static_cast<int16_t>(b[0] | (b[1] << 8)); }

// A short string of at most 255 characters at b[o]: length byte, characters.
void PutShort(std::vector<uint8_t>& b, size_t o, const std::string& utf8) {
  // The cut comes after the conversion, when a character is one byte; cutting the UTF-8 text could
  // split a letter. The field needs 256 bytes from o, the length byte included.
  std::string s = Utf8ToCp1252(utf8);
  if (s.size() > kClipShortMax) s.resize(kClipShortMax);
  b[o] = static_cast<uint8_t>(s.size());
  std::copy(s.begin(), s.end(), b.begin() + static_cast<long>(o) + 1);
}
// The length is a single byte, so the read stays within the 256-byte field, provided the caller's
// record holds all of it.
std::string GetShort(const uint8_t* b) {
  return Cp1252ToUtf8(std::string_view(reinterpret_cast<const char*>(b + 1), b[0]));
}

// A number outside 1 to NVars gives "", which the callers treat as unbound.
std::string UpperVarName(int varNo) {
  const BlockRec& b = MainBlock();
  if (varNo < 1 || varNo > b.NVars()) return {};
  return UpperCase(b.Var(varNo).Name);
}

// Expects a name already in upper case. Numbers start at 1, so 0 can mean that the name is not
// there; the first match wins.
int FindMainVariable(const std::string& ucName) {
  const BlockRec& b = MainBlock();
  for (int k = 1; k <= b.NVars(); ++k)
    if (b.Var(k).UCName == ucName || UpperCase(b.Var(k).Name) == ucName) return k;
  return 0;
}

// The pictures of copied buttons, for pastes within this run. The table is
// process-wide because the clipboard is: any window of the program may paste.
struct ButtonPicture {
  bool HasGlyph = false;
  uint8_t GlyphInd = 0;
};
std::mutex g_picturesMutex;                      // guards the table below
// Entries are not erased, so a button copied earlier in this run still finds its picture after
// later copies.
std::map<uint32_t, ButtonPicture> g_pictures;    // token -> picture of a copied button

// Tokens start at a value drawn from the clock, so that another running copy
// of the program is unlikely to hand out the same numbers.
uint32_t NewToken() {
  static std::atomic<uint32_t> next{static_cast<uint32_t>(
      std::chrono::steady_clock::now().time_since_epoch().count() & 0x7FFF0000u) | 1u};  // per process
  // Token 0 in a button record means no picture, so the counter skips it when it wraps around.
  uint32_t t = next++;
  return t == 0 ? next++ : t;
}

}  // namespace

// ---- Texts ----

std::vector<uint8_t> EncodeDiagramTextStream(const std::vector<DiagramTextRec>& texts) {
  ByteWriter w;
  w.I32(static_cast<int32_t>(texts.size()));
  // Taken by value, since the record is adjusted for the clipboard and the caller's items must
  // stay as they are. Group membership is reset here because the item stream restores it.
  for (DiagramTextRec t : texts) {
    t.inGroup = -1;
    t.HoldHidden = t.HoldLocked = false;
    t.VarName = UpperVarName(t.VarNo);
    if (t.DropDown) t.NDropDownStrings = static_cast<int16_t>(t.DropDown->Items.size());
    std::vector<uint8_t> rec = EncodeDiagramTextRecord(t);
    // Set after encoding, so that the flags agree exactly with the parts written below; a mismatch
    // would make the decoder read the next record from the wrong place.
    PutU32(rec, kDropDownFlag, t.DropDown ? 1u : 0u);
    PutU32(rec, kSliderFlag, t.Slider ? 1u : 0u);
    w.Bytes(rec.data(), rec.size());
    if (t.DropDown) {
      w.I32(static_cast<int32_t>(t.DropDown->Items.size()));
      w.I32(t.DropDownWidth);
      for (const std::string& item : t.DropDown->Items) {
        std::string s = Utf8ToCp1252(item);
        if (s.size() > kClipShortMax) s.resize(kClipShortMax);
        // The length goes out twice, as four bytes and as one, and the decoder expects both. The
        // item "abc" therefore takes 4 + 1 + 3 = 8 bytes.
        w.I32(static_cast<int32_t>(s.size()));
        w.U8(static_cast<uint8_t>(s.size()));
        w.Bytes(s);
      }
    }
    if (t.Slider) {
      w.I32(t.Slider->Width);
      w.I32(t.VarNo);
      w.Bool(t.Slider->IntegerOnly);
    }
  }
  return w.data();
}

std::optional<std::vector<DiagramTextRec>> DecodeDiagramTextStream(const uint8_t* p, size_t n) {
  ByteReader r(p, n);
  const int32_t count = r.I32();
  // Dividing the remaining bytes avoids an overflow in count times record size, and refuses a huge
  // count before reserve asks for the memory.
  if (!r.ok() || count < 0 || static_cast<size_t>(count) > r.remaining() / kDiagramTextRecSize) return std::nullopt;
  std::vector<DiagramTextRec> out;
  out.reserve(static_cast<size_t>(count));
  std::vector<uint8_t> rec(kDiagramTextRecSize);
  for (int32_t i = 0; i < count; ++i) {
    if (!r.Bytes(rec.data(), rec.size())) return std::nullopt;
    DiagramTextRec t = DecodeDiagramTextRecord(rec);
    if (t.TextType > static_cast<uint8_t>(DiagTextType::ToolbarButton)) return std::nullopt;
    if (rec[75] > kClipShortMax || rec[331] > 30) return std::nullopt;
    if (GetU32(&rec[kDropDownFlag]) != 0) {
      const int32_t k = r.I32();
      const int32_t width = r.I32();
      // Each string takes at least its length and its length byte.
      if (!r.ok() || k < 0 || static_cast<size_t>(k) > r.remaining() / 5) return std::nullopt;
      DiagramDropDown dd;
      for (int32_t j = 0; j < k; ++j) {
        const int32_t len = r.I32();
        // The extra 1 is the length byte that stands between the length and the characters.
        if (!r.ok() || len < 0 || len > kClipShortMax || static_cast<size_t>(len) + 1 > r.remaining())
          return std::nullopt;
        const uint8_t lb = r.U8();
        std::string s = r.Text(static_cast<size_t>(len));
        // The shorter of the two lengths decides the text, but all len bytes have been read, so
        // the next item starts at the right place.
        s.resize(std::min<size_t>(lb, s.size()));
        dd.Items.push_back(Cp1252ToUtf8(s));
      }
      t.DropDown = std::move(dd);
      t.DropDownWidth = width;
      t.NDropDownStrings = static_cast<int16_t>(std::min<int32_t>(k, 32767));
      // An index outside the list falls back to the first string, or to -1 when the list is empty.
      if (t.DropDownIndex < 0 || t.DropDownIndex >= k) t.DropDownIndex = k > 0 ? 0 : -1;
    }
    if (GetU32(&rec[kSliderFlag]) != 0) {
      DiagramSlider s;
      s.Width = r.I32();
      r.I32();  // the variable number: the item's own VarNo binds it
      s.IntegerOnly = r.Bool();
      if (!r.ok()) return std::nullopt;
      // An unusable slider width is replaced instead of refusing the whole stream, unlike a
      // button's size in DecodeDiagramButtonStream.
      if (s.Width <= 0 || s.Width > 32767) s.Width = kDefaultSliderWidth;
      t.Slider = s;
    }
    t.Selected = false;
    t.inGroup = -1;
    out.push_back(std::move(t));
  }
  return out;
}

// ---- Buttons ----

std::vector<uint8_t> EncodeDiagramButtonStream(const std::vector<DiagramButtonRec>& buttons) {
  ByteWriter w;
  w.I32(static_cast<int32_t>(buttons.size()));
  for (const DiagramButtonRec& b : buttons) {
    // Zero filled, so the bytes that nothing below writes have a fixed value and the token at 276
    // reads as 0 when the button has no picture to hand over.
    std::vector<uint8_t> rec(kDiagramButtonClipRecSize, 0);
    PutU32(rec, 0, static_cast<uint32_t>(b.HoldLeft));
    PutU32(rec, 4, static_cast<uint32_t>(b.HoldTop));
    PutU32(rec, 8, static_cast<uint32_t>(b.Width));
    PutU32(rec, 12, static_cast<uint32_t>(b.Height));
    PutU32(rec, 16, static_cast<uint32_t>(b.Tag));
    // A short string fills 256 bytes, so the caption runs from 20 to 275, right up to the token.
    // Likewise 298 + 256 = 554 and 554 + 256 = 810; moving one field means moving those after it.
    PutShort(rec, 20, b.Caption);
    // A picture with a file name needs no token, as the decoder takes the name itself as the sign
    // of a picture. Any other picture is known only to this process and goes through the table.
    if (b.HasGlyph && b.GlyphFileName.empty()) {
      const uint32_t token = NewToken();
      std::lock_guard<std::mutex> lock(g_picturesMutex);
      g_pictures[token] = {b.HasGlyph, b.GlyphInd};
      PutU32(rec, 276, token);
    }
    PutU32(rec, 288, static_cast<uint32_t>(b.WindowNo));
    rec[293] = static_cast<uint8_t>(b.ButtonType);
    PutU32(rec, 294, static_cast<uint32_t>(b.LinkButtonNo));
    PutShort(rec, 298, b.LinkButtonFileName);
    PutShort(rec, 554, b.GlyphFileName);
    PutU32(rec, 810, static_cast<uint32_t>(b.LinkBitmapNo));
    rec[815] = b.WithSound;
    rec[816] = b.AutoRepeat;
    rec[817] = b.LockAspect;
    rec[818] = b.ShowButtons;
    PutI16(rec, 819, b.NativeW);
    PutI16(rec, 821, b.NativeH);
    // The four numbers fill 823 to 830, just before the held position at 831.
    for (size_t k = 0; k < 4; ++k) PutI16(rec, 823 + 2 * k, b.VarNo[k]);
    PutU32(rec, 831, static_cast<uint32_t>(b.HoldLeft));
    PutU32(rec, 835, static_cast<uint32_t>(b.HoldTop));
    rec[839] = b.SkipCalcButtonConfirms;
    PutU32(rec, 840, static_cast<uint32_t>(b.CalcButtonTableID));
    PutU32(rec, 844, static_cast<uint32_t>(b.HideVarNo));
    rec[848] = b.Hidden;
    rec[849] = b.Selected;
    w.Bytes(rec.data(), rec.size());
  }
  return w.data();
}

std::optional<std::vector<DiagramButtonRec>> DecodeDiagramButtonStream(const uint8_t* p, size_t n) {
  ByteReader r(p, n);
  const int32_t count = r.I32();
  if (!r.ok() || count < 0 || static_cast<size_t>(count) > r.remaining() / kDiagramButtonClipRecSize)
    return std::nullopt;
  std::vector<DiagramButtonRec> out;
  std::vector<uint8_t> rec(kDiagramButtonClipRecSize);
  for (int32_t i = 0; i < count; ++i) {
    if (!r.Bytes(rec.data(), rec.size())) return std::nullopt;
    const uint8_t* b = rec.data();
    // Checked before the byte is cast to the enum below, so no value beyond the last button type
    // gets through.
    if (b[293] > static_cast<uint8_t>(TButtonType::LoadBButton)) return std::nullopt;
    DiagramButtonRec x;
    // The place comes from the held position (831); the first two fields
    // repeat it for other readers of the record.
    x.Width = static_cast<int32_t>(GetU32(b + 8));
    x.Height = static_cast<int32_t>(GetU32(b + 12));
    // The fields are read as signed, so a size above 0x7FFFFFFF shows up as negative. One bad size
    // refuses the whole stream.
    if (x.Width < 0 || x.Height < 0 || x.Width > 32767 || x.Height > 32767) return std::nullopt;
    x.Tag = static_cast<int32_t>(GetU32(b + 16));
    x.Caption = GetShort(b + 20);
    const uint32_t token = GetU32(b + 276);
    if (token != 0) {
      std::lock_guard<std::mutex> lock(g_picturesMutex);
      auto it = g_pictures.find(token);
      // A token of another program finds nothing: no picture.
      if (it != g_pictures.end()) {
        x.HasGlyph = it->second.HasGlyph;
        x.GlyphInd = it->second.GlyphInd;
      }
    }
    x.WindowNo = static_cast<int32_t>(GetU32(b + 288));
    x.ButtonType = static_cast<TButtonType>(b[293]);
    x.LinkButtonNo = static_cast<int32_t>(GetU32(b + 294));
    x.LinkButtonFileName = GetShort(b + 298);
    x.GlyphFileName = GetShort(b + 554);
    // Comes after the token lookup, so a named picture counts even where no token was stored.
    if (!x.GlyphFileName.empty()) x.HasGlyph = true;
    x.LinkBitmapNo = static_cast<int32_t>(GetU32(b + 810));
    x.WithSound = b[815] != 0;
    x.AutoRepeat = b[816] != 0;
    x.LockAspect = b[817] != 0;
    x.ShowButtons = b[818] != 0;
    x.NativeW = GetI16(b + 819);
    x.NativeH = GetI16(b + 821);
    for (size_t k = 0; k < 4; ++k) x.VarNo[k] = GetI16(b + 823 + 2 * k);
    x.HoldLeft = static_cast<int32_t>(GetU32(b + 831));
    x.HoldTop = static_cast<int32_t>(GetU32(b + 835));
    x.SkipCalcButtonConfirms = b[839] != 0;
    x.CalcButtonTableID = static_cast<int32_t>(GetU32(b + 840));
    x.HideVarNo = static_cast<int32_t>(GetU32(b + 844));
    x.Hidden = b[848] != 0;
    // The stored selection at 849 is deliberately not read; a pasted button starts unselected and
    // visible.
    x.Selected = false;
    x.Visible = true;
    out.push_back(std::move(x));
  }
  return out;
}

// ---- Objects ----

std::vector<uint8_t> EncodeDiagramObjectStream(const std::vector<DiagramObject>& objects) {
  // Uses the plot clipboard's format, which takes just the Rec of an object. What DiagramObject
  // keeps beside it, such as RichText, does not travel in this stream.
  PlotClipItems items;
  for (const DiagramObject& o : objects) {
    PlotObject r = o.Rec;
    r.Selected = false;
    r.HoldHidden = r.HoldLocked = false;
    items.Objects.push_back(std::move(r));
  }
  return EncodePlotClipboard(items).Objects;
}

std::optional<std::vector<DiagramObject>> DecodeDiagramObjectStream(const uint8_t* p, size_t n) {
  auto objects = DecodePlotClipboardObjects(p, n);
  if (!objects) return std::nullopt;
  std::vector<DiagramObject> out;
  out.reserve(objects->size());
  for (PlotObject& o : *objects) {
    DiagramObject d;
    o.Locked = false;
    // The member list is not part of this stream, so a pasted group must not claim to have
    // members.
    o.HasMembers = false;
    d.Rec = std::move(o);
    out.push_back(std::move(d));
  }
  return out;
}

std::vector<uint8_t> EncodeDiagramItemStream(const DiagramClipItems& items) {
  // Returning no bytes makes EncodeDiagramClipStreams leave the slot unset. Texts and buttons
  // alone do not call for an item stream, as they have their own.
  if (items.Objects.empty() && items.CheckBoxes.empty() && items.RadioGroups.empty()) return {};
  // The encoder works on a whole model, so the items are placed in a temporary one whose flags can
  // be cleared freely.
  DiagramModel copy;
  copy.ObjectList = items.Objects;
  copy.CheckButtonList = items.CheckBoxes;
  copy.RadioGroupList = items.RadioGroups;
  for (DiagramObject& o : copy.ObjectList) {
    o.Rec.Selected = false;
    o.Rec.HoldHidden = o.Rec.HoldLocked = false;
  }
  return EncodeDiagramObjects(copy, false);
}

// The texts and buttons must already be in items, because the drawn objects may refer to them as
// group members. All work is done on m, so a failure leaves items untouched.
bool DecodeDiagramItemStream(const uint8_t* p, size_t n, DiagramClipItems& items, std::string& error) {
  DiagramModel m;
  m.TextList = items.Texts;
  m.ButtonList = items.Buttons;
  // Cleared first, so that a group number of 0 or more after decoding can only come from this
  // stream.
  for (DiagramTextRec& t : m.TextList) t.inGroup = -1;
  for (DiagramButtonRec& b : m.ButtonList) b.inGroup = -1;
  if (!DecodeDiagramObjects(std::vector<uint8_t>(p, p + n), DiagramReadOptions{}, m, error)) return false;
  // Pasted items are never locked, members of a locked group included.
  for (DiagramObject& o : m.ObjectList) o.Rec.Locked = false;
  for (DiagramTextRec& t : m.TextList)
    if (t.inGroup >= 0) t.Locked = false;
  items.Objects = std::move(m.ObjectList);
  items.CheckBoxes = std::move(m.CheckButtonList);
  items.RadioGroups = std::move(m.RadioGroupList);
  items.Texts = std::move(m.TextList);
  items.Buttons = std::move(m.ButtonList);
  return true;
}

DiagramClipStreams EncodeDiagramClipStreams(const DiagramClipItems& items) {
  DiagramClipStreams s;
  // An empty result leaves the slot unset, which the reader takes as absent and not as damaged.
  auto put = [](std::optional<std::vector<uint8_t>>& slot, std::vector<uint8_t> bytes) {
    if (!bytes.empty()) slot = std::move(bytes);
  };
  put(s.Items, EncodeDiagramItemStream(items));
  put(s.Names, EncodeDiagramVariableNames(items));
  if (!items.Objects.empty()) put(s.Objects, EncodeDiagramObjectStream(items.Objects));
  if (!items.Texts.empty()) put(s.Texts, EncodeDiagramTextStream(items.Texts));
  if (!items.Buttons.empty()) put(s.Buttons, EncodeDiagramButtonStream(items.Buttons));
  return s;
}

bool DecodeDiagramClipStreams(const DiagramClipStreams& s, DiagramClipItems& items, std::string& error,
                               std::vector<std::string>* dropped) {
  DiagramClipItems got;
  std::string why;
  // The first failure stays in why and turns the later reads into no-ops, so the message names the
  // part that failed first.
  auto read = [&](const std::optional<std::vector<uint8_t>>& bytes, auto decode, auto& out, const char* what) {
    if (!bytes || !why.empty()) return;
    if (auto v = decode(bytes->data(), bytes->size())) out = std::move(*v);
    else why = std::string(what) + " are cut short or damaged";
  };
  // Texts and buttons are read before the item stream, which starts from them to rebuild the
  // groups.
  read(s.Texts, DecodeDiagramTextStream, got.Texts, "the text items");
  read(s.Buttons, DecodeDiagramButtonStream, got.Buttons, "the buttons");
  // The object stream is a fallback for a missing item stream, not for a damaged one: if the item
  // stream cannot be read, the paste fails.
  if (why.empty() && s.Items) {
    std::string e;
    if (!DecodeDiagramItemStream(s.Items->data(), s.Items->size(), got, e)) why = "the drawn objects: " + e;
  } else {
    read(s.Objects, DecodeDiagramObjectStream, got.Objects, "the drawn objects");
  }
  std::optional<DiagramVariableNames> names;
  if (why.empty() && s.Names) {
    names = DecodeDiagramVariableNames(s.Names->data(), s.Names->size());
    if (!names) why = "the names of their variables are cut short or damaged";
  }
  if (!why.empty()) {
    error = std::string(MessageText(kMsgClipboardItemsUnreadable));
    ReplaceAll(error, "%%1", why);
    return false;
  }
  // Without a names stream a null pointer is passed, and variable numbers are then merely checked
  // against this document's range.
  std::vector<std::string> lost = SettlePastedItems(got, names ? &*names : nullptr);
  if (dropped != nullptr) *dropped = std::move(lost);
  items = std::move(got);
  return true;
}

// ---- Variable names ----

namespace {

// Calls fn on every variable number the items carry apart from a text
// item's own variable (which its record names): positions, sizes, colours,
// angles, line and fill styles, hide variables. A plain text's string
// display flag is no variable and is left out.
template <class Fn>
void ForEachLinkedVariable(DiagramClipItems& items, Fn&& fn) {
  // Both the encoder of the names and SettlePastedItems go through this list, so a variable field
  // added here is named on copy and rebound on paste. Since fn receives a reference, it can
  // replace the number; it must accept each integer type the records use.
  for (DiagramTextRec& t : items.Texts) {
    if (t.TextType != static_cast<uint8_t>(DiagTextType::justtext)) fn(t.VarNo_Left);
    fn(t.VarNo_Top);
    fn(t.ColorVarNo);
    fn(t.HideVarNo);
  }
  for (DiagramObject& o : items.Objects) {
    PlotObject& r = o.Rec;
    fn(r.LineColorVarNo);
    fn(r.FillColorVarNo);
    fn(r.AngleVarNo);
    fn(r.HideVarNo);
    fn(r.LineVarNo);
    fn(r.TransparentVarNo);
    fn(r.FillStyleVarNo);
    for (int16_t& v : r.VarNo) fn(v);
  }
  for (DiagramButtonRec& b : items.Buttons) {
    for (int16_t& v : b.VarNo) fn(v);
    fn(b.HideVarNo);
  }
  auto control = [&](DiagramControlRec& c) {
    for (int16_t& v : c.VarNo) fn(v);
    fn(c.HideVarNo);
  };
  for (DiagramCheckBoxRec& c : items.CheckBoxes) control(c);
  for (DiagramRadioGroupRec& g : items.RadioGroups) {
    control(g);
    fn(g.FillColorVarNo);
  }
}

}  // namespace

std::vector<uint8_t> EncodeDiagramVariableNames(const DiagramClipItems& items) {
  std::map<int, std::string> names;
  // The walk needs items it may change, so it runs on a copy although nothing is altered here.
  DiagramClipItems copy = items;
  // An unbound or out-of-range number has no name and is passed over. The map keeps one entry for
  // a variable however many items use it.
  auto note = [&](auto& v) {
    if (std::string name = UpperVarName(v); !name.empty()) names.emplace(static_cast<int>(v), std::move(name));
  };
  ForEachLinkedVariable(copy, note);
  for (DiagramTextRec& t : copy.Texts)
    if (t.TextType != static_cast<uint8_t>(DiagTextType::justtext)) note(t.VarNo);
  if (names.empty()) return {};
  ByteWriter w;
  w.I32(static_cast<int32_t>(names.size()));
  // A one-letter name takes 4 + 1 + 1 = 6 bytes: number, length byte, character. The decoder's
  // minimum of 5 bytes an entry rests on this layout.
  for (const auto& [number, name] : names) {
    std::string s = Utf8ToCp1252(name);
    if (s.size() > kClipShortMax) s.resize(kClipShortMax);
    w.I32(number);
    w.U8(static_cast<uint8_t>(s.size()));
    w.Bytes(s);
  }
  return w.data();
}

std::optional<DiagramVariableNames> DecodeDiagramVariableNames(const uint8_t* p, size_t n) {
  ByteReader r(p, n);
  const int32_t count = r.I32();
  // Each entry takes at least its number and its length byte.
  if (!r.ok() || count < 0 || static_cast<size_t>(count) > r.remaining() / 5) return std::nullopt;
  DiagramVariableNames names;
  for (int32_t i = 0; i < count; ++i) {
    const int32_t number = r.I32();
    const uint8_t len = r.U8();
    if (!r.ok() || len > r.remaining()) return std::nullopt;
    std::string s = r.Text(len);
    // Variable numbers start at 1, so a smaller one means the stream is damaged. If a number
    // appears twice, the later name replaces the earlier.
    if (!r.ok() || number < 1) return std::nullopt;
    names[number] = Cp1252ToUtf8(s);
  }
  return names;
}

// ---- Paste ----

std::vector<std::string> SettlePastedItems(DiagramClipItems& items, const DiagramVariableNames* names) {
  const int nVars = MainBlock().NVars();
  std::vector<std::string> dropped;
  // Lists a missing name once, in the order first met, however many items were bound to it.
  auto drop = [&](const std::string& name) {
    if (std::find(dropped.begin(), dropped.end(), name) == dropped.end()) dropped.push_back(name);
  };
  // A number the copy named follows its name here; a name this document
  // lacks, and a number without a name, bind nothing.
  auto follow = [&](auto& v) {
    if (v == 0) return;
    if (names == nullptr) {
      if (v < 0 || v > nVars) v = 0;
      return;
    }
    const auto it = names->find(static_cast<int>(v));
    const int k = it == names->end() ? 0 : FindMainVariable(UpperCase(it->second));
    if (k == 0 && it != names->end()) drop(it->second);
    v = static_cast<std::remove_reference_t<decltype(v)>>(k);
  };
  for (DiagramTextRec& t : items.Texts) {
    // For a plain text VarNo_Left is a flag, so it is cleared here rather than looked up. The
    // names stream leaves out its own number too, which is therefore only checked for range.
    if (t.TextType == static_cast<uint8_t>(DiagTextType::justtext)) {
      t.VarNo_Left = 0;
      if (t.VarNo < 0 || t.VarNo > nVars) t.VarNo = 0;
      continue;
    }
    // The item's own variable is the one its record names; an item that
    // names one this document lacks keeps the name and shows itself unbound.
    std::string name = t.VarName;
    // The name in the text's own record comes first; the names stream serves when that is empty.
    if (name.empty() && names != nullptr)
      if (const auto it = names->find(t.VarNo); it != names->end()) name = it->second;
    if (!name.empty()) {
      const int k = FindMainVariable(UpperCase(name));
      t.VarNo = static_cast<int16_t>(k);
      if (k == 0) {
        t.VarName = name;
        drop(name);
        if (t.TextType == static_cast<uint8_t>(DiagTextType::inputvar)) t.theText = kUnboundInputText;
      }
    } else {
      // With a names stream, an item that still has no name ends up unbound; without one, its
      // number stays if it is in range.
      follow(t.VarNo);
    }
  }
  // May run only once on the same items: a second pass would take the new numbers for old ones and
  // bind the wrong variables. The texts' own VarNo, settled above, is not part of this walk.
  ForEachLinkedVariable(items, follow);
  for (DiagramButtonRec& b : items.Buttons) b.Locked = b.HoldLocked = b.HoldHidden = false;
  for (DiagramCheckBoxRec& c : items.CheckBoxes) c.Locked = c.HoldLocked = c.HoldHidden = false;
  for (DiagramRadioGroupRec& g : items.RadioGroups) g.Locked = g.HoldLocked = g.HoldHidden = false;
  return dropped;
}

// ---- Pictures and text from other programs ----

std::vector<uint8_t> BitmapMetafile(int width, int height, const std::vector<uint32_t>& argb) {
  // The pixels are row by row from the top, and their count must match the size exactly; otherwise
  // the result is empty.
  if (width <= 0 || height <= 0 || argb.size() != static_cast<size_t>(width) * static_cast<size_t>(height)) return {};
  const uint32_t bits = static_cast<uint32_t>(argb.size() * 4);
  // Record lengths in bytes, which must match what is written below. A 2 by 2 bitmap has 16 bytes
  // of pixels, so the middle record takes 136 and the file 88 + 136 + 20 = 244.
  const uint32_t header = 88, stretch = 80 + 40 + bits, eof = 20;
  ByteWriter w;
  auto rect = [&](int l, int t, int r, int b) {
    w.I32(l), w.I32(t), w.I32(r), w.I32(b);
  };
  // The header: bounds in pixels, frame in hundredths of millimetres (96 dpi).
  w.U32(1);
  w.U32(header);
  rect(0, 0, width - 1, height - 1);
  // Multiplying first keeps the precision in integer arithmetic: 96 pixels give 2540, which is
  // 25.4 mm, whereas 2540 / 96 alone would be cut to 26.
  rect(0, 0, width * 2540 / 96, height * 2540 / 96);
  w.U32(0x464D4520);
  w.U32(0x10000);
  w.U32(header + stretch + eof);
  w.U32(3);
  w.U16(1);
  w.U16(0);
  w.U32(0), w.U32(0), w.U32(0);
  w.I32(1024), w.I32(768), w.I32(271), w.I32(203);
  // The bitmap, stretched onto its own size.
  w.U32(81);
  w.U32(stretch);
  rect(0, 0, width - 1, height - 1);
  w.I32(0), w.I32(0), w.I32(0), w.I32(0);
  w.I32(width), w.I32(height);
  // Offsets count from the start of this record: the 40-byte bitmap header begins at 80 and the
  // pixels at 120, as in the length computed for stretch.
  w.U32(80), w.U32(40), w.U32(120), w.U32(bits);
  w.U32(0);
  w.U32(0x00CC0020);
  w.I32(width), w.I32(height);
  w.U32(40), w.I32(width), w.I32(height);
  w.U16(1), w.U16(32);
  w.U32(0), w.U32(bits), w.I32(0), w.I32(0), w.U32(0), w.U32(0);
  // A positive height in the bitmap header means the bottom row comes first, so the rows are
  // written in reverse; of two rows, the second goes out before the first. At 32 bits a pixel the
  // rows need no padding.
  for (int y = height - 1; y >= 0; --y)
    for (int x = 0; x < width; ++x) w.U32(argb[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)]);
  w.U32(14), w.U32(eof), w.U32(0), w.U32(16), w.U32(eof);
  return w.data();
}

PictureSize PastedPictureSize(int width, int height, int clientWidth, int clientHeight, bool keepSize) {
  PictureSize s{width, height};
  if (keepSize || clientWidth <= 0 || clientHeight <= 0 || width <= 0 || height <= 0) return s;
  // The larger ratio governs both sides, so the proportions stay, and 1.05 leaves a margin. A 2000
  // by 1000 picture in a 1000 by 800 window gives 1.05 * 2 = 2.1 and becomes 952 by 476. A picture
  // is not enlarged, as r must exceed 1.
  const double r = 1.05 * std::max(static_cast<double>(width) / clientWidth, static_cast<double>(height) / clientHeight);
  if (r > 1) {
    s.width = static_cast<int>(std::lround(width / r));
    s.height = static_cast<int>(std::lround(height / r));
  }
  return s;
}

int AddPastedPicture(DiagramWindowRef w, std::vector<uint8_t> bytes, PictureSize size) {
  // Tested before anything changes, so -1 leaves both the items and the selection as they were.
  if (!RoomInDiagram(w.m, 0, 1)) return -1;
  DiagramObject o;
  o.Rec.ObjectType = static_cast<uint8_t>(PlotObjectKind::Meta);
  o.Rec.WindowNo = static_cast<int16_t>(w.windowNo);
  o.Rec.AspectRatio = 1.0f;
  // The rectangle holds 16-bit coordinates, so the far edges stop at 32767 instead of wrapping to
  // negative values.
  o.Rec.theRect = {20, 20, static_cast<int16_t>(std::min(20 + size.width, 32767)),
                   static_cast<int16_t>(std::min(20 + size.height, 32767))};
  // Must precede the move below, after which bytes no longer holds the picture.
  o.Rec.aMetaSize = static_cast<int32_t>(bytes.size());
  o.Rec.Picture = std::move(bytes);
  o.Rec.Selected = true;
  // Clears the old selection before the new object joins the list; afterwards it would clear the
  // object's own Selected flag as well.
  UnselectAll(w);
  w.m.ObjectList.push_back(std::move(o));
  w.sel.SelectedObjectNo = static_cast<int>(w.m.ObjectList.size()) - 1;
  return w.sel.SelectedObjectNo;
}

int AddPastedText(DiagramWindowRef w, const std::string& text, int clientWidth, int clientHeight) {
  if (!RoomInDiagram(w.m, 0, 1)) return -1;
  // Plain text as rich text: braces and backslashes escaped, lines as \par,
  // a letter beyond code page 1252 as \uN (with '?' for readers without it).
  std::string rtf = "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Arial;}}\\f0\\fs20 ";
  for (size_t i = 0; i < text.size();) {
    const unsigned char b = static_cast<unsigned char>(text[i]);
    // The lead byte gives the length of the UTF-8 letter: C3 starts a pair, E2 a group of three. A
    // stray byte counts as one, so the loop moves on, and the next line keeps a letter cut off at
    // the end within the text.
    size_t len = b < 0x80 ? 1 : (b & 0xE0) == 0xC0 ? 2 : (b & 0xF0) == 0xE0 ? 3 : (b & 0xF8) == 0xF0 ? 4 : 1;
    len = std::min(len, text.size() - i);
    const std::string_view letter = std::string_view(text).substr(i, len);
    i += len;
    const std::string one = Utf8ToCp1252Trial(letter);
    // A "?" from a letter of several bytes means code page 1252 lacks it. The length test keeps a
    // question mark that was really in the text.
    if (len > 1 && one == "?") {
      AppendRtfUnicodeEscape(rtf, Utf8LetterCodePoint(letter));
      continue;
    }
    for (char c : one) {
      if (c == '\\' || c == '{' || c == '}') rtf += '\\';
      // The space ends the control word and is not shown. Carriage returns are dropped, so a CR LF
      // pair makes one line break, not two.
      if (c == '\n') rtf += "\\par ";
      else if (c != '\r') rtf += c;
    }
  }
  rtf += "}";
  DiagramObject o;
  o.Rec.ObjectType = static_cast<uint8_t>(PlotObjectKind::RichText);
  o.Rec.WindowNo = static_cast<int16_t>(w.windowNo);
  o.Rec.AspectRatio = 1.0f;
  // The lower limits keep the box at least 20 by 20 in a tiny window: 25 - 5 across and 40 - 20
  // down.
  o.Rec.theRect = {5, 20, static_cast<int16_t>(std::max(clientWidth - 20, 25)),
                   static_cast<int16_t>(std::max(clientHeight - 10, 40))};
  o.RichText.assign(rtf.begin(), rtf.end());
  o.Rec.Selected = true;
  UnselectAll(w);
  w.m.ObjectList.push_back(std::move(o));
  w.sel.SelectedObjectNo = static_cast<int>(w.m.ObjectList.size()) - 1;
  return w.sel.SelectedObjectNo;
}

}  // namespace zor
