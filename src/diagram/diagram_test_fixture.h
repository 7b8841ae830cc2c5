// Shared by the Diagram tests: the Diagram and graphic-objects sections of a
// document written byte by byte, holding every record kind.
#pragma once
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "core/binio.h"

namespace zor::diagramtest {

inline constexpr double kV = 9.4571;

struct Rec {
  std::vector<uint8_t> b;
  explicit Rec(size_t n) : b(n, 0) {}
  Rec& u8(size_t o, uint8_t v) { b[o] = v; return *this; }
  Rec& i16(size_t o, int v) {
    b[o] = static_cast<uint8_t>(v & 0xFF);
    b[o + 1] = static_cast<uint8_t>((v >> 8) & 0xFF);
    return *this;
  }
  Rec& i32(size_t o, int32_t v) {
    for (int i = 0; i < 4; ++i) b[o + i] = static_cast<uint8_t>((static_cast<uint32_t>(v) >> (8 * i)) & 0xFF);
    return *this;
  }
  Rec& rect(size_t o, int l, int t, int r, int bo) { return i16(o, l).i16(o + 2, t).i16(o + 4, r).i16(o + 6, bo); }
  Rec& text(size_t o, const std::string& s) {
    b[o] = static_cast<uint8_t>(s.size());
    for (size_t i = 0; i < s.size(); ++i) b[o + 1 + i] = static_cast<uint8_t>(s[i]);
    return *this;
  }
};

// A text item record: kind, window, text (Len set, text inside the record).
inline Rec Item(int type, int window, const std::string& text) {
  Rec r(397);
  r.u8(0, static_cast<uint8_t>(type)).i16(61, window).i16(73, static_cast<int>(text.size())).text(75, text);
  return r;
}
// A window item: colours black on white as the writer stores them.
inline Rec WindowItem(int type, const std::string& text) {
  return Item(type, 0, text).rect(27, 0xFFFF, 0x00FF, 0, 0).i32(370, 0xFFFFFF).rect(19, 10, 20, 9999, 9999);
}
inline void Put(ByteWriter& w, const Rec& r, size_t n = 397) { w.Bytes(r.b.data(), n); }
// Record and Len + 1 text bytes (length byte, characters, zeros).
inline void PutItem(ByteWriter& w, const Rec& r, size_t n = 397) {
  Put(w, r, n);
  const int len = r.b[73] | (r.b[74] << 8);
  std::vector<uint8_t> t(static_cast<size_t>(len) + 1, 0);
  std::memcpy(t.data(), &r.b[75], std::min<size_t>(t.size(), 256));
  w.Bytes(t.data(), t.size());
}
inline void Sized(ByteWriter& w, const std::string& s) {
  w.I32(static_cast<int32_t>(s.size()));
  w.Bytes(s);
}
inline Rec Settings(int window, bool mainWindow) {
  Rec r = Item(11, window, "Calculate").rect(19, 10, 10, 20, 20).rect(27, 30, 15, 330, 45).u8(50, 1);
  if (mainWindow) r.u8(67, 1);
  return r;
}
inline Rec Button(int type, const std::string& text, int top) {
  return Item(type, 0, text).rect(19, 10, top, 90, top + 25).u8(50, 1).u8(51, 1);
}

inline std::vector<uint8_t> DiagramFixture() {
  ByteWriter w;
  w.I32(16);  // the main window's background
  w.I16(8);
  w.I16(254);
  w.I16(127);
  w.I16(0);
  Sized(w, "WMF!");
  w.I16(24);
  w.I32(397);
  PutItem(w, Settings(0, true));
  // An input with a drop-down of three entries.
  PutItem(w, WindowItem(1, "1").i16(1, 1).i16(3, 1).i32(5, 1).i16(65, 3));
  for (std::string e : {"red", "green", "blue"})
    PutItem(w, Item(0, 0, e).rect(19, -100, 0, 0, 0).rect(27, -100, 0, 0, 0).u8(67, 1).i16(73, static_cast<int>(e.size()) + 1));
  // An input with a slider 120 wide, an output, a named plain text.
  PutItem(w, WindowItem(1, "5").i16(1, 2).i16(3, 99).i16(73, 120));
  PutItem(w, WindowItem(2, "").i16(1, 1).u8(53, 1));
  PutItem(w, WindowItem(0, "Label").i16(1, 3).i16(35, 4).i16(37, 5).i16(71, 6));
  // A hot area whose window has a background: records A, B, C (and the
  // picture block), D.
  auto hotArea = [&](const std::string& name, int n, bool picture) {
    PutItem(w, Item(0, -1, name).i16(3, -1).rect(19, 50 * n, 50, 50 * n + 40, 90).rect(27, 100, 100, 500, 250)
                   .i16(55, 15).i16(57, 15).u8(68, 1));
    PutItem(w, Item(0, -3, "Main\x01Up").i16(3, -1).rect(19, 400, 200, 440, 220).rect(27, 440, 200, 480, 220)
                   .i16(55, 15).i16(57, 15));
    if (picture) {
      PutItem(w, Item(0, -2, "DOC_1.WMF").i16(3, -1).rect(19, 400, 200, 440, 220).rect(27, 0, 0, 508, 254)
                     .i16(55, 15).i16(57, 15).i32(382, 8));
      w.I32(16);
      w.I16(8);
      w.I16(508);
      w.I16(254);
      w.I16(0);
      Sized(w, "pic");
    }
    PutItem(w, Settings(n, false));
  };
  hotArea("Pics", 1, true);
  hotArea("Plain", 2, false);
  // The eight button kinds: calculate with a glyph file and without, plot,
  // link hidden by its glyph index, print, movie, help, save, load.
  PutItem(w, Button(3, "calc.bmp", 300).i16(1, 1).i16(47, -1).u8(51, 0));
  PutItem(w, Button(3, "Calculate", 330).i16(1, 2));
  PutItem(w, Button(4, "Plot", 360).i16(1, 2).i16(47, 1));
  PutItem(w, Button(7, "Link\x01other.zor", 390).i16(47, -3).u8(67, 1));
  PutItem(w, Button(9, "Print", 420).i16(1, 1));
  PutItem(w, Button(10, "clip.avi", 450).u8(67, 1).u8(52, 1).i16(55, 320).i16(57, 240));
  PutItem(w, Button(6, "Help\x01help.txt", 480).u8(49, 1));
  PutItem(w, Button(5, "Save\x01", 510).i16(1, 3));
  PutItem(w, Button(8, "Load\x01in.txt", 540).i16(1, 3).u8(49, 1));
  return w.data();
}

inline Rec Obj(int kind) { return Rec(165).u8(0, static_cast<uint8_t>(kind)); }

inline std::vector<uint8_t> ObjectsFixture(int groupMember = 2) {
  ByteWriter w;
  w.I16(8);  // five objects, the report text, a check box, a radio group
  w.I32(165);
  Put(w, Obj(1).i16(1, 1).rect(5, 10, 10, 50, 50).i32(17, 0xFF), 165);
  // A picture with two member objects, a separator and two member items.
  Put(w, Obj(3).rect(5, 60, 60, 160, 110).i32(103, 1).i32(107, 4), 165);
  w.I16(5);
  w.I32(165);
  Put(w, Obj(0).i16(1, 1).rect(5, 60, 60, 100, 100), 165);
  Put(w, Obj(1).i16(1, 2).rect(5, 70, 70, 90, 90), 165);
  Put(w, Obj(4), 165);
  PutItem(w, WindowItem(0, "first"));
  PutItem(w, WindowItem(0, "second"));
  Sized(w, "META");
  // A polyline of three points.
  Put(w, Obj(9).i16(1, 1).i16(29, 3).u8(56, 1), 165);
  w.I32(4000);
  std::vector<uint8_t> pts(4000, 0);
  pts[0] = 10, pts[8] = 20, pts[16] = 30;
  w.Bytes(pts.data(), pts.size());
  // Rich text.
  Put(w, Obj(5).rect(5, 100, 100, 200, 150), 165);
  Sized(w, "{\\rtf1 hi}");
  // A group: the polyline, the first text item, the first radio group.
  Put(w, Obj(11).i32(103, 1), 165);
  w.I32(7);
  for (int v : {groupMember, 88, 0, 88, 88, 88, 0}) w.I32(v);
  // The Report window's text.
  Rec report = Obj(5).i16(57, -999);
  const float one = 1.0f;
  std::memcpy(&report.b[95], &one, 4);
  Put(w, report, 165);
  Sized(w, "{\\rtf1 report}");
  // A checked check box and a radio group with its second button checked,
  // black on white as the tools make them.
  Put(w, Obj(7).i16(1, 8).rect(5, 300, 10, 100, 20).i32(17, 0xFFFFFF).u8(79, 1), 165);
  Sized(w, std::string("Box\0", 4));
  Sized(w, "");
  Sized(w, "x=1\r\n\r\nCALL P");
  Put(w, Obj(8).i16(1, 8).i16(3, 1).rect(5, 300, 40, 120, 60).i32(17, 0xFFFFFF).i16(25, 2).i16(27, 1), 165);
  Sized(w, std::string("Pick\0", 5));
  w.I32(2);
  for (const char* b : {"A", "B"}) {
    Sized(w, std::string(b) + std::string(1, '\0'));
    Sized(w, std::string("y=") + (b[0] == 'A' ? "1" : "2"));
  }
  return w.data();
}

}  // namespace zor::diagramtest
