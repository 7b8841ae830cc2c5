// The Diagram's document sections: a fixture of every record kind written
// byte by byte, decoded into the model and encoded back; the readers' version
// gates and settled cases; damaged input.
#include <gtest/gtest.h>

#include <cstring>

#include "core/binio.h"
#include "diagram/diagram_codec.h"
#include "diagram/diagram_model.h"
#include "diagram/diagram_test_fixture.h"
#include "documents/doc_binary.h"

namespace zor {
namespace {

using namespace diagramtest;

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
      PutItem(w, Item(0, -3, "a\x01" "b"));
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

// A text separator takes the records after it in its list as text items:
// it is written last, so that the Report text, the check boxes and the
// objects after it in the list are kept and the section reads back.
TEST(DiagramCodec, TextSeparatorIsWrittenLastInItsList) {
  DiagramModel m;
  DiagramObject box, separator, group;
  box.Rec.ObjectType = static_cast<uint8_t>(PlotObjectKind::Box);
  separator.Rec.ObjectType = static_cast<uint8_t>(PlotObjectKind::TextSeparator);
  group.Rec.ObjectType = static_cast<uint8_t>(PlotObjectKind::Box);
  group.Members = {separator, box};
  DiagramTextRec member;
  member.theText = "inside";
  group.MemberTexts = {member};
  m.ObjectList = {box, separator, group};
  const std::string report = "{\\rtf1 report}";
  m.ReportText.assign(report.begin(), report.end());
  DiagramCheckBoxRec check;
  check.Caption = "Pump on";
  check.DoWhenChecked = {"x=1"};
  m.CheckButtonList = {check};

  const std::vector<uint8_t> bytes = EncodeDiagramObjects(m, false);
  DiagramModel back;
  std::string err;
  DiagramReadOptions opt;
  ASSERT_TRUE(DecodeDiagramObjects(bytes, opt, back, err)) << err;
  EXPECT_EQ(back.ReportText, m.ReportText);
  ASSERT_EQ(back.CheckButtonList.size(), 1u);
  EXPECT_EQ(back.CheckButtonList[0].Caption, "Pump on");
  ASSERT_EQ(back.ObjectList.size(), 3u);
  EXPECT_EQ(back.ObjectList.back().Rec.ObjectType, static_cast<uint8_t>(PlotObjectKind::TextSeparator));
  const DiagramObject& g = back.ObjectList[1];
  ASSERT_EQ(g.Members.size(), 2u);
  EXPECT_EQ(g.Members[0].Rec.ObjectType, static_cast<uint8_t>(PlotObjectKind::Box));
  ASSERT_EQ(g.MemberTexts.size(), 1u);
  EXPECT_EQ(g.MemberTexts[0].theText, "inside");
  // Written again and read: the same bytes from then on.
  const std::vector<uint8_t> again = EncodeDiagramObjects(back, false);
  DiagramModel third;
  ASSERT_TRUE(DecodeDiagramObjects(again, opt, third, err)) << err;
  EXPECT_EQ(FirstDifference(EncodeDiagramObjects(third, false), again), -1);
}

// Counts are 16-bit fields: a model past them is named, never written.
TEST(DiagramCodec, CountsPastTheirFieldsAreNamed) {
  DiagramModel m;
  EXPECT_EQ(DiagramStoreProblem(m), "");
  EXPECT_TRUE(DiagramHasRoomFor(m, 10, 10));
  m.TextList.resize(kMaxDiagramRecords - 1);
  EXPECT_EQ(DiagramStoreProblem(m), "");
  EXPECT_FALSE(DiagramHasRoomFor(m, 1, 0));
  m.TextList.emplace_back();
  EXPECT_NE(DiagramStoreProblem(m).find("at most 32767"), std::string::npos) << DiagramStoreProblem(m);
  m.TextList.clear();
  DiagramObject group;
  group.Rec.ObjectType = static_cast<uint8_t>(PlotObjectKind::Box);
  group.Members.resize(kMaxDiagramRecords + 1);
  m.ObjectList = {group};
  EXPECT_NE(DiagramStoreProblem(m).find("objects in one list"), std::string::npos);
  m.ObjectList.clear();
  m.ObjectList.resize(kMaxDiagramRecords);
  EXPECT_NE(DiagramStoreProblem(m).find("objects"), std::string::npos);  // with the Report text
  EXPECT_FALSE(DiagramHasRoomFor(m, 0, 1));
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

namespace zor {
namespace {

// A damaged record whose item name holds a line break or a tab: the name is
// read without them (a line written from it is never split); the text
// itself is kept as it stands.
TEST(DiagramCodec, ItemNamesAreReadWithoutControlCharacters) {
  DiagramTextRec t;
  t.TextType = static_cast<uint8_t>(DiagTextType::inputvar);
  t.VarName = "T\r\nCALC\tX";
  t.theText = "a\tb";
  const DiagramTextRec back = DecodeDiagramTextRecord(EncodeDiagramTextRecord(t));
  EXPECT_EQ(back.VarName, "TCALCX");
  EXPECT_EQ(back.theText, "a\tb");
}

}  // namespace
}  // namespace zor
