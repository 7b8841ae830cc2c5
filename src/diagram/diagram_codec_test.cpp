// The Diagram's document sections: a fixture of every record kind written
// byte by byte, decoded into the model and encoded back; the readers' version
// gates and settled cases; damaged input.
#include <gtest/gtest.h>

#include <cstring>

#include "core/binio.h"
#include "diagram/diagram_codec.h"
#include "diagram/diagram_model.h"
#include "documents/doc_binary.h"

namespace zor {
namespace {

constexpr double kV = 9.4571;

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
Rec Item(int type, int window, const std::string& text) {
  Rec r(397);
  r.u8(0, static_cast<uint8_t>(type)).i16(61, window).i16(73, static_cast<int>(text.size())).text(75, text);
  return r;
}
// A window item: colours black on white as the writer stores them.
Rec WindowItem(int type, const std::string& text) {
  return Item(type, 0, text).rect(27, 0xFFFF, 0x00FF, 0, 0).i32(370, 0xFFFFFF).rect(19, 10, 20, 9999, 9999);
}
void Put(ByteWriter& w, const Rec& r, size_t n = 397) { w.Bytes(r.b.data(), n); }
// Record and Len + 1 text bytes (length byte, characters, zeros).
void PutItem(ByteWriter& w, const Rec& r, size_t n = 397) {
  Put(w, r, n);
  const int len = r.b[73] | (r.b[74] << 8);
  std::vector<uint8_t> t(static_cast<size_t>(len) + 1, 0);
  std::memcpy(t.data(), &r.b[75], std::min<size_t>(t.size(), 256));
  w.Bytes(t.data(), t.size());
}
void Sized(ByteWriter& w, const std::string& s) {
  w.I32(static_cast<int32_t>(s.size()));
  w.Bytes(s);
}
Rec Settings(int window, bool mainWindow) {
  Rec r = Item(11, window, "Calculate").rect(19, 10, 10, 20, 20).rect(27, 30, 15, 330, 45).u8(50, 1);
  if (mainWindow) r.u8(67, 1);
  return r;
}
Rec Button(int type, const std::string& text, int top) {
  return Item(type, 0, text).rect(19, 10, top, 90, top + 25).u8(50, 1).u8(51, 1);
}

std::vector<uint8_t> DiagramFixture() {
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

Rec Obj(int kind) { return Rec(165).u8(0, static_cast<uint8_t>(kind)); }

std::vector<uint8_t> ObjectsFixture(int groupMember = 2) {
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
  // A checked check box and a radio group with its second button checked.
  Put(w, Obj(7).i16(1, 8).rect(5, 300, 10, 100, 20).i32(17, 0xFFFFFF).u8(79, 1), 165);
  Sized(w, std::string("Box\0", 4));
  Sized(w, "");
  Sized(w, "x=1\r\n\r\nCALL P");
  Put(w, Obj(8).i16(1, 8).i16(3, 1).rect(5, 300, 40, 120, 60).i16(25, 2).i16(27, 1), 165);
  Sized(w, std::string("Pick\0", 5));
  w.I32(2);
  for (const char* b : {"A", "B"}) {
    Sized(w, std::string(b) + std::string(1, '\0'));
    Sized(w, std::string("y=") + (b[0] == 'A' ? "1" : "2"));
  }
  return w.data();
}

bool DecodeBoth(const std::vector<uint8_t>& dg, const std::vector<uint8_t>& ob, double v, DiagramModel& m,
                std::string& err, int* dropped = nullptr) {
  DiagramReadOptions opt;
  opt.Version = v;
  return DecodeDiagramSection(dg, opt, m, err) && DecodeDiagramObjects(ob, opt, m, err, dropped);
}

long FirstDifference(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
  for (size_t i = 0; i < std::min(a.size(), b.size()); ++i)
    if (a[i] != b[i]) return static_cast<long>(i);
  return a.size() == b.size() ? -1 : static_cast<long>(std::min(a.size(), b.size()));
}

TEST(DiagramCodec, FixtureDecodesAndEncodesByteIdentically) {
  const auto dg = DiagramFixture(), ob = ObjectsFixture();
  DiagramModel m;
  std::string err;
  int dropped = -1;
  ASSERT_TRUE(DecodeBoth(dg, ob, kV, m, err, &dropped)) << err;
  EXPECT_EQ(dropped, 0);
  EXPECT_EQ(FirstDifference(EncodeDiagramSection(m, false), dg), -1);
  EXPECT_EQ(FirstDifference(EncodeDiagramObjects(m, false), ob), -1);

  // What the model holds.
  ASSERT_EQ(m.TextList.size(), 4u);
  ASSERT_TRUE(m.TextList[0].DropDown);
  EXPECT_EQ(m.TextList[0].DropDown->Items, (std::vector<std::string>{"red", "green", "blue"}));
  EXPECT_EQ(m.TextList[0].FillColor, kDiagramWhite);
  ASSERT_TRUE(m.TextList[1].Slider);
  EXPECT_EQ(m.TextList[1].Slider->Width, 120);
  EXPECT_EQ(m.TextList[1].theText, "5");
  EXPECT_EQ(m.TextList[3].HideVarNo, 6);
  ASSERT_EQ(m.HotAreaList.size(), 2u);
  ASSERT_EQ(m.HotAreaWindows.size(), 2u);
  EXPECT_TRUE(m.HotAreaWindows[0].Background);
  EXPECT_FALSE(m.HotAreaWindows[1].Background);
  EXPECT_EQ(m.HotAreaWindows[0].GotoCaption, "Main");
  EXPECT_EQ(m.HotAreaWindows[1].DiagramWindowNo, 2);
  ASSERT_EQ(m.ButtonList.size(), 9u);
  EXPECT_EQ(m.ButtonList[0].GlyphFileName, "calc.bmp");
  EXPECT_EQ(m.ButtonList[1].Caption, "Calculate");
  EXPECT_TRUE(m.ButtonList[1].GlyphFileName.empty());
  EXPECT_EQ(m.ButtonList[3].GlyphInd, 3);
  EXPECT_TRUE(m.ButtonList[3].Hidden);
  EXPECT_EQ(m.ButtonList[3].LinkButtonFileName, "other.zor");
  EXPECT_EQ(m.ButtonList[5].LinkButtonFileName, "clip.avi");
  EXPECT_TRUE(m.ButtonList[5].Caption.empty());
  EXPECT_FALSE(m.ButtonList[6].HasGlyph);  // help without glyph
  EXPECT_TRUE(m.ButtonList[7].HasGlyph);   // save with the standard glyph

  ASSERT_EQ(m.ObjectList.size(), 5u);
  EXPECT_EQ(m.ObjectList[1].Members.size(), 3u);  // two objects and the separator
  EXPECT_EQ(m.ObjectList[1].MemberTexts.size(), 2u);
  EXPECT_EQ(m.ObjectList[3].RichText, (std::vector<uint8_t>{'{', '\\', 'r', 't', 'f', '1', ' ', 'h', 'i', '}'}));
  EXPECT_EQ(std::string(m.ReportText.begin(), m.ReportText.end()), "{\\rtf1 report}");
  // The group's members point back to it.
  EXPECT_EQ(m.ObjectList[2].InGroup, 4);
  EXPECT_EQ(m.TextList[0].inGroup, 4);
  ASSERT_EQ(m.RadioGroupList.size(), 1u);
  EXPECT_EQ(m.RadioGroupList[0].inGroup, 4);
  EXPECT_EQ(m.RadioGroupList[0].ItemIndex, 1);
  ASSERT_EQ(m.CheckButtonList.size(), 1u);
  EXPECT_TRUE(m.CheckButtonList[0].Checked);
  EXPECT_EQ(m.CheckButtonList[0].DoWhenChecked, (std::vector<std::string>{"x=1", "", "CALL P"}));
}

TEST(DiagramCodec, OlderFormWritesReadsAndWritesTheSame) {
  DiagramModel m;
  std::string err;
  ASSERT_TRUE(DecodeBoth(DiagramFixture(), ObjectsFixture(), kV, m, err)) << err;
  const auto dg = EncodeDiagramSection(m, true), ob = EncodeDiagramObjects(m, true);
  DiagramModel back;
  ASSERT_TRUE(DecodeBoth(dg, ob, 9.3691, back, err)) << err;
  EXPECT_EQ(FirstDifference(EncodeDiagramSection(back, true), dg), -1);
  EXPECT_EQ(FirstDifference(EncodeDiagramObjects(back, true), ob), -1);
  EXPECT_EQ(back.TextList.size(), m.TextList.size());
  EXPECT_EQ(back.ButtonList.size(), m.ButtonList.size());
}

TEST(DiagramCodec, WriterForms) {
  // No Diagram: the empty form of the documents.
  DiagramModel empty;
  for (bool old : {false, true}) {
    ByteWriter w;
    WriteEmptyDiagram(w, old);
    EXPECT_EQ(EncodeDiagramSection(empty, old), w.data());
    ByteWriter o;
    WriteEmptyDiagramObjects(o, old);
    EXPECT_EQ(EncodeDiagramObjects(empty, old), o.data());
  }
  // A drop-down of three entries adds four to the count; the item stores
  // "1", each entry a text one byte longer than itself.
  DiagramModel m;
  DiagramTextRec t;
  t.TextType = 1;
  t.theText = "ignored";
  t.DropDown = DiagramDropDown{{"a", "bb", "ccc"}};
  m.TextList.push_back(t);
  auto b = EncodeDiagramSection(m, false);
  EXPECT_EQ(b[4] | (b[5] << 8), 5);
  const size_t item = 4 + 2 + 4 + 397 + 10;
  EXPECT_EQ(b[item + 75], 1);
  EXPECT_EQ(b[item + 76], '1');
  const size_t entry = item + 397 + 2;
  EXPECT_EQ(b[entry + 73], 2);                      // Len of "a" + 1
  EXPECT_EQ(b[entry + 397], 1);                     // its length byte
  EXPECT_EQ(b[entry + 397 + 2], 0);                 // the spare byte
  // Fill FFFFFF stores FFFF / 00FF in CopyRect; a fill whose low word is 0
  // reads white.
  EXPECT_EQ(b[item + 27], 0xFF);
  EXPECT_EQ(b[item + 28], 0xFF);
  EXPECT_EQ(b[item + 29], 0xFF);
  EXPECT_EQ(b[item + 30], 0x00);
  m.TextList[0].DropDown.reset();
  m.TextList[0].FillColor = 0x00FF0000;
  DiagramModel r;
  std::string err;
  DiagramReadOptions opt;
  opt.Version = kV;
  ASSERT_TRUE(DecodeDiagramSection(EncodeDiagramSection(m, false), opt, r, err)) << err;
  EXPECT_EQ(r.TextList[0].FillColor, kDiagramWhite);
  // Statements: assignments and CALL lines stay, a plain word leaves its line empty.
  EXPECT_EQ(JoinStatementLines({"x=1", "word", "CALL P"}), "x=1\r\n\r\nCALL P");
}

TEST(DiagramCodec, ReaderVersionGates) {
  std::string err;
  DiagramReadOptions opt;
  {  // 4.5: no settings record, 75-byte records, the first record is an item.
    ByteWriter w;
    w.I32(0);
    w.I16(1);
    PutItem(w, WindowItem(0, "hi"), 75);
    DiagramModel m;
    opt.Version = 4.5001;
    ASSERT_TRUE(DecodeDiagramSection(w.data(), opt, m, err)) << err;
    ASSERT_EQ(m.TextList.size(), 1u);
    EXPECT_EQ(m.TextList[0].theText, "hi");
  }
  {  // 6.0: "\n" in a plain text becomes "\".
    ByteWriter w;
    w.I32(0);
    w.I16(2);
    PutItem(w, Settings(0, true), 75);
    PutItem(w, WindowItem(0, "a\\nb"), 75);
    DiagramModel m;
    opt.Version = 6.0001;
    ASSERT_TRUE(DecodeDiagramSection(w.data(), opt, m, err)) << err;
    ASSERT_EQ(m.TextList.size(), 1u);
    EXPECT_EQ(m.TextList[0].theText, "a\\b");
  }
  // A polybox is skipped by 8.0 and kept by 9.3; a picture of size 0 is dropped.
  for (double v : {8.0001, 9.3001}) {
    ByteWriter w;
    w.I16(3);
    Put(w, Obj(10), 115);
    Put(w, Obj(1).i16(1, 1), 115);
    Put(w, Obj(3), 115);
    w.I32(0);
    DiagramModel m;
    opt.Version = v;
    ASSERT_TRUE(DecodeDiagramObjects(w.data(), opt, m, err)) << err;
    ASSERT_EQ(m.ObjectList.size(), v < 9 ? 1u : 2u) << v;
    EXPECT_EQ(m.ObjectList.back().Rec.ObjectType, 1);
  }
  {  // Help buttons hidden: dropped from 7.0, kept from 7.2.
    for (double v : {7.0001, 7.2001}) {
      ByteWriter w;
      w.I32(0);
      w.I16(2);
      PutItem(w, Settings(0, true), 75);
      PutItem(w, Button(6, "Help\x01", 10).u8(67, 1), 75);
      DiagramModel m;
      opt.Version = v;
      ASSERT_TRUE(DecodeDiagramSection(w.data(), opt, m, err)) << err;
      EXPECT_EQ(m.ButtonList.size(), v < 7.1 ? 0u : 1u) << v;
    }
  }
  {  // A radio group stored with no button checked reads with the first checked.
    ByteWriter w;
    w.I16(1);
    w.I32(165);
    Put(w, Obj(8).i16(3, -1), 165);
    Sized(w, std::string("G\0", 2));
    w.I32(2);
    for (int k = 0; k < 2; ++k) {
      Sized(w, std::string("b\0", 2));
      Sized(w, "");
    }
    DiagramModel m;
    opt.Version = kV;
    ASSERT_TRUE(DecodeDiagramObjects(w.data(), opt, m, err)) << err;
    ASSERT_EQ(m.RadioGroupList.size(), 1u);
    EXPECT_EQ(m.RadioGroupList[0].ItemIndex, 0);
    EXPECT_EQ(m.RadioGroupList[0].LastButtonChecked, -1);
  }
  {  // Hot areas "Area" and "AREA" share one child window.
    ByteWriter w;
    w.I32(0);
    w.I16(7);
    w.I32(397);
    PutItem(w, Settings(0, true));
    for (const char* name : {"Area", "AREA"}) {
      PutItem(w, Item(0, -1, name));
      PutItem(w, Item(0, -3, "a\x01b"));
      PutItem(w, Settings(1, false));
    }
    DiagramModel m;
    opt.Version = kV;
    ASSERT_TRUE(DecodeDiagramSection(w.data(), opt, m, err)) << err;
    ASSERT_EQ(m.HotAreaList.size(), 2u);
    EXPECT_EQ(m.HotAreaWindows.size(), 1u);
    EXPECT_EQ(m.HotAreaList[0].Form, m.HotAreaList[1].Form);
  }
}

TEST(DiagramCodec, DamagedInputFailsAndLeavesTheModel) {
  const auto dg = DiagramFixture(), ob = ObjectsFixture();
  DiagramModel held;
  std::string err;
  ASSERT_TRUE(DecodeBoth(dg, ob, kV, held, err)) << err;
  DiagramReadOptions opt;
  opt.Version = kV;
  for (size_t cut = 0; cut < dg.size(); ++cut) {
    DiagramModel m = held;
    std::string why;
    ASSERT_FALSE(DecodeDiagramSection(std::vector<uint8_t>(dg.begin(), dg.begin() + cut), opt, m, why)) << cut;
    EXPECT_FALSE(why.empty());
    ASSERT_EQ(m, held) << cut;
  }
  for (size_t cut = 0; cut < ob.size(); ++cut) {
    DiagramModel m = held;
    std::string why;
    ASSERT_FALSE(DecodeDiagramObjects(std::vector<uint8_t>(ob.begin(), ob.begin() + cut), opt, m, why)) << cut;
    ASSERT_EQ(m, held) << cut;
  }
  // Negative and huge counts.
  for (int16_t count : {int16_t{-1}, int16_t{32767}}) {
    ByteWriter w;
    w.I16(count);
    w.I32(165);
    DiagramModel m;
    std::string why;
    EXPECT_FALSE(DecodeDiagramObjects(w.data(), opt, m, why));
    EXPECT_FALSE(why.empty());
  }
  {  // Nested pictures 17 deep.
    ByteWriter w;
    for (int d = 0; d <= 17; ++d) {
      w.I16(1);
      w.I32(165);
      Put(w, Obj(3).i32(103, 1), 165);
    }
    DiagramModel m;
    std::string why;
    EXPECT_FALSE(DecodeDiagramObjects(w.data(), opt, m, why));
    EXPECT_NE(why.find("deep"), std::string::npos) << why;
  }
}

TEST(DiagramCodec, SettledOpenCases) {
  std::string err;
  DiagramReadOptions opt;
  opt.Version = kV;
  {  // Len over 255 is consumed whole; entries of 255 characters read whole.
    ByteWriter w;
    w.I32(0);
    w.I16(4);
    w.I32(397);
    PutItem(w, Settings(0, true));
    PutItem(w, WindowItem(1, "7").i16(73, 300));
    const std::string long255(255, 'z');
    PutItem(w, WindowItem(1, "1").i32(5, 1).i16(65, 1));
    PutItem(w, Item(0, 0, long255).u8(67, 1).i16(73, 256));
    DiagramModel m;
    ASSERT_TRUE(DecodeDiagramSection(w.data(), opt, m, err)) << err;
    ASSERT_EQ(m.TextList.size(), 2u);
    EXPECT_EQ(m.TextList[0].theText, "7");
    EXPECT_EQ(m.TextList[1].DropDown->Items.at(0), long255);
  }
  {  // Nine radio buttons keep eight; a member index of 70000 is dropped and
     // the other members still relink.
    ByteWriter w;
    w.I16(2);
    w.I32(165);
    Put(w, Obj(11).i32(103, 1).u8(82, 1), 165);
    w.I32(6);
    for (int v : {70000, 88, 88, 88, 88, 0}) w.I32(v);
    Put(w, Obj(8), 165);
    Sized(w, std::string("G\0", 2));
    w.I32(9);
    for (int k = 0; k < 9; ++k) {
      Sized(w, std::string("b\0", 2));
      Sized(w, "y=" + std::to_string(k));
    }
    DiagramModel m;
    int dropped = 0;
    ASSERT_TRUE(DecodeDiagramObjects(w.data(), opt, m, err, &dropped)) << err;
    EXPECT_EQ(dropped, 1);
    ASSERT_EQ(m.RadioGroupList.size(), 1u);
    EXPECT_EQ(m.RadioGroupList[0].Items.size(), 8u);
    EXPECT_EQ(m.ObjectList[0].GroupList, (std::vector<int32_t>{88, 88, 88, 88, 0}));
    EXPECT_EQ(m.RadioGroupList[0].inGroup, 0);
    EXPECT_TRUE(m.RadioGroupList[0].Hidden);  // follows the hidden group
  }
}

TEST(DiagramCodec, BackgroundsBecomePictureObjects) {
  DiagramModel m;
  std::string err;
  ASSERT_TRUE(DecodeBoth(DiagramFixture(), ObjectsFixture(), kV, m, err)) << err;
  ConvertOldBackgrounds(m);
  EXPECT_FALSE(m.Background);
  EXPECT_FALSE(m.HotAreaWindows[0].Background);
  ASSERT_EQ(m.ObjectList.size(), 7u);
  const PlotObject& main = m.ObjectList[5].Rec;
  EXPECT_EQ(main.ObjectType, static_cast<uint8_t>(PlotObjectKind::Meta));
  EXPECT_EQ(main.theRect, (SmallRect{0, 0, 10, 5}));
  ASSERT_EQ(main.Picture.size(), 22u + 4u);
  EXPECT_EQ(main.Picture[0], 0xD7);
  EXPECT_EQ(main.Picture[3], 0x9A);
  EXPECT_EQ(std::string(main.Picture.begin() + 22, main.Picture.end()), "WMF!");
  EXPECT_EQ(m.ObjectList[6].Rec.WindowNo, 1);
  // The converted model writes and reads back to the same bytes.
  const auto dg = EncodeDiagramSection(m, false), ob = EncodeDiagramObjects(m, false);
  DiagramModel back;
  ASSERT_TRUE(DecodeBoth(dg, ob, kV, back, err)) << err;
  EXPECT_EQ(EncodeDiagramSection(back, false), dg);
  EXPECT_EQ(EncodeDiagramObjects(back, false), ob);
}

}  // namespace
}  // namespace zor
