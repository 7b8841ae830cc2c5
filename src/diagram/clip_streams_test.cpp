// The Diagram's clipboard streams: record images byte for byte, round trips,
// objects between plots and Diagrams, and streams that lie.
#include "diagram/clip_streams.h"

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "diagram/diagram_codec.h"
#include "diagram/edit_test_fixture.h"
#include "diagram/editing.h"
#include "diagram/grouping.h"
#include "diagram/modes.h"
#include "equations/vartable.h"
#include "plots/tools/plot_clipboard.h"

namespace zor {
namespace {

using namespace edittest;

class ClipStreamsTest : public EditTest {
 protected:
  void TearDown() override {
    MainBlock().Variable.clear();
    EditTest::TearDown();
  }
};

TEST_F(ClipStreamsTest, TextImageHoldsTextAndUpperCaseName) {
  const int k = FindOrAddVariable("Speed");
  DiagramTextRec t = Text(5, 6, 50, 20, "hello");
  t.TextType = static_cast<uint8_t>(DiagTextType::inputvar);
  t.VarNo = static_cast<int16_t>(k);
  t.DropDown = DiagramDropDown{{"one", "two"}};
  t.DropDownIndex = 1;
  t.Slider = DiagramSlider{120, true};
  const std::vector<uint8_t> s = EncodeDiagramTextStream({t});
  ASSERT_GE(s.size(), 4u + 397u);
  const uint8_t* rec = s.data() + 4;
  EXPECT_EQ(rec[75], 5);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(rec + 76), 5), "hello");
  EXPECT_EQ(rec[331], 5);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(rec + 332), 5), "SPEED");
  auto back = DecodeDiagramTextStream(s.data(), s.size());
  ASSERT_TRUE(back.has_value());
  ASSERT_EQ(back->size(), 1u);
  EXPECT_EQ((*back)[0].theText, "hello");
  EXPECT_EQ((*back)[0].DropDown->Items, (std::vector<std::string>{"one", "two"}));
  EXPECT_EQ((*back)[0].DropDownIndex, 1);
  EXPECT_EQ((*back)[0].Slider->Width, 120);
  EXPECT_TRUE((*back)[0].Slider->IntegerOnly);
  // Pasted where the variable has another number: the name binds it.
  MainBlock().Variable.clear();
  FindOrAddVariable("Other");
  const int k2 = FindOrAddVariable("speed");
  DiagramClipItems items;
  items.Texts = *back;
  SettlePastedItems(items);
  EXPECT_EQ(items.Texts[0].VarNo, k2);
}

// Items copied in one document and pasted into another whose variables have
// other numbers: every variable an item carries follows its name; one the
// document lacks is dropped and named, and the item of a missing variable
// keeps its name and shows itself unbound, never another variable's value.
TEST_F(ClipStreamsTest, PastedItemsBindTheirVariablesByNameAndDropUnknownOnes) {
  for (const char* name : {"A", "S", "C", "X", "HIDE"}) FindOrAddVariable(name);
  auto var = [](const char* name) { return static_cast<int16_t>(VariableIndexByName(MainBlock(), name)); };
  DiagramClipItems copied;
  DiagramTextRec out = Text(5, 6, 50, 20, "");
  out.TextType = static_cast<uint8_t>(DiagTextType::outputvar);
  out.VarNo = var("C");
  out.VarNo_Left = var("X");
  out.HideVarNo = var("HIDE");
  DiagramTextRec in = Text(5, 40, 50, 60, "2");
  in.TextType = static_cast<uint8_t>(DiagTextType::inputvar);
  in.VarNo = var("A");
  in.ColorVarNo = var("S");
  copied.Texts = {out, in};
  DiagramObject box = Box(10, 20, 110, 70);
  box.Rec.AngleVarNo = var("X");
  box.Rec.FillColorVarNo = var("C");
  copied.Objects = {box};
  DiagramButtonRec button;
  button.VarNo = {var("S"), 0, 0, 0};
  button.HideVarNo = var("HIDE");
  copied.Buttons = {button};
  const DiagramClipStreams streams = EncodeDiagramClipStreams(copied);
  ASSERT_TRUE(streams.Names.has_value());

  // The other document: Q1..Q10, then A, S and X under other numbers; no C, no HIDE.
  MainBlock().Variable.clear();
  for (int i = 1; i <= 10; ++i) FindOrAddVariable("Q" + std::to_string(i));
  for (const char* name : {"X", "S", "A"}) FindOrAddVariable(name);
  DiagramClipItems pasted;
  std::string error;
  std::vector<std::string> dropped;
  ASSERT_TRUE(DecodeDiagramClipStreams(streams, pasted, error, &dropped)) << error;
  EXPECT_EQ(dropped, (std::vector<std::string>{"C", "HIDE"}));
  const DiagramTextRec& o = pasted.Texts[0];
  EXPECT_EQ(o.VarNo, 0);  // not Q3, the number C had
  EXPECT_EQ(o.VarName, "C");
  EXPECT_TRUE(ItemUnbound(o));
  EXPECT_EQ(o.VarNo_Left, var("X"));
  EXPECT_EQ(o.HideVarNo, 0);
  const DiagramTextRec& i = pasted.Texts[1];
  EXPECT_EQ(i.VarNo, var("A"));
  EXPECT_EQ(i.ColorVarNo, var("S"));
  EXPECT_FALSE(ItemUnbound(i));
  EXPECT_EQ(pasted.Objects[0].Rec.AngleVarNo, var("X"));
  EXPECT_EQ(pasted.Objects[0].Rec.FillColorVarNo, 0);
  EXPECT_EQ(pasted.Buttons[0].VarNo[0], var("S"));
  EXPECT_EQ(pasted.Buttons[0].HideVarNo, 0);

  // A names stream that lies refuses the paste.
  DiagramClipStreams bad = streams;
  bad.Names->resize(bad.Names->size() - 1);
  EXPECT_FALSE(DecodeDiagramClipStreams(bad, pasted, error));
}

TEST_F(ClipStreamsTest, PlainTextLosesItsStringVariableDisplay) {
  FindOrAddVariable("S$");
  DiagramClipItems items;
  items.Texts = {Text(0, 0, 10, 10)};
  items.Texts[0].VarNo_Left = 1;
  SettlePastedItems(items);
  EXPECT_EQ(items.Texts[0].VarNo_Left, 0);
}

TEST_F(ClipStreamsTest, ObjectRecordAndPlotRoundTrip) {
  DiagramObject o = Box(10, 20, 110, 70);
  o.Rec.RotatedRect[0] = {0x01020304, 0};
  o.Rec.LineColor = 0x123456;
  const std::vector<uint8_t> s = EncodeDiagramObjectStream({o, Poly({{1, 2}, {30, 40}})});
  // Two counts (texts, objects), then the record.
  ASSERT_GE(s.size(), 8u + 165u);
  EXPECT_EQ(s[8 + 119], 0x04);
  EXPECT_EQ(s[8 + 122], 0x01);
  auto back = DecodeDiagramObjectStream(s.data(), s.size());
  ASSERT_TRUE(back.has_value());
  ASSERT_EQ(back->size(), 2u);
  EXPECT_EQ((*back)[0].Rec.LineColor, 0x123456u);
  EXPECT_EQ(PolyVertices((*back)[1].Rec), (std::vector<CanvasPoint>{{1, 2}, {30, 40}}));
  // A plot's objects paste into a Diagram and go back with their look.
  PlotClipItems plot;
  plot.Objects = {o.Rec};
  const std::vector<uint8_t> fromPlot = EncodePlotClipboard(plot).Objects;
  auto diagram = DecodeDiagramObjectStream(fromPlot.data(), fromPlot.size());
  ASSERT_TRUE(diagram.has_value());
  const std::vector<uint8_t> again = EncodeDiagramObjectStream(*diagram);
  auto toPlot = DecodePlotClipboardObjects(again.data(), again.size());
  ASSERT_TRUE(toPlot.has_value());
  EXPECT_EQ((*toPlot)[0].theRect, o.Rec.theRect);
  EXPECT_EQ((*toPlot)[0].LineColor, o.Rec.LineColor);
}

TEST_F(ClipStreamsTest, ButtonsCutAndPasteWithTheirSettings) {
  DiagramButtonRec b;
  b.ButtonType = TButtonType::LinkBButton;
  b.Caption = "Open";
  b.LinkButtonFileName = "next.zor";
  b.HoldLeft = 40, b.HoldTop = 30, b.Width = 70, b.Height = 24;
  b.HasGlyph = true;
  b.GlyphInd = 3;
  b.WithSound = true;
  b.Selected = true;
  m.ButtonList = {b};
  DiagramClipItems cut = CutSelection(W());
  EXPECT_TRUE(m.ButtonList.empty());
  const std::vector<uint8_t> s = EncodeDiagramButtonStream(cut.Buttons);
  ASSERT_EQ(s.size(), 4u + kDiagramButtonClipRecSize);
  EXPECT_EQ(s[4 + 293], static_cast<uint8_t>(TButtonType::LinkBButton));
  auto back = DecodeDiagramButtonStream(s.data(), s.size());
  ASSERT_TRUE(back.has_value());
  DiagramClipItems items;
  items.Buttons = *back;
  PasteItems(W(), items);
  ASSERT_EQ(m.ButtonList.size(), 1u);
  const DiagramButtonRec& p = m.ButtonList[0];
  EXPECT_EQ(p.Caption, "Open");
  EXPECT_EQ(p.LinkButtonFileName, "next.zor");
  EXPECT_EQ(p.HoldLeft, 50);
  EXPECT_TRUE(p.WithSound);
  EXPECT_TRUE(p.HasGlyph);
  EXPECT_EQ(p.GlyphInd, 3);
  // A picture token this program never handed out gives no picture.
  std::vector<uint8_t> foreign = s;
  foreign[4 + 276] ^= 0x5A;
  foreign[4 + 279] ^= 0x40;
  auto other = DecodeDiagramButtonStream(foreign.data(), foreign.size());
  ASSERT_TRUE(other.has_value());
  EXPECT_FALSE((*other)[0].HasGlyph);
}

TEST_F(ClipStreamsTest, LyingStreamsGiveNothing) {
  DiagramTextRec t = Text(0, 0, 10, 10, "x");
  t.DropDown = DiagramDropDown{{"a"}};
  const std::vector<uint8_t> texts = EncodeDiagramTextStream({t});
  DiagramButtonRec b;
  const std::vector<uint8_t> buttons = EncodeDiagramButtonStream({b});
  const std::vector<uint8_t> objects = EncodeDiagramObjectStream({Poly({{1, 1}, {5, 5}})});
  for (size_t cut = 0; cut < texts.size(); ++cut)
    EXPECT_FALSE(DecodeDiagramTextStream(texts.data(), cut).has_value()) << cut;
  for (size_t cut = 0; cut < buttons.size(); cut += 7)
    EXPECT_FALSE(DecodeDiagramButtonStream(buttons.data(), cut).has_value()) << cut;
  for (size_t cut = 0; cut < objects.size(); cut += 13)
    EXPECT_FALSE(DecodeDiagramObjectStream(objects.data(), cut).has_value()) << cut;
  // A count of a million over a short stream.
  for (std::vector<uint8_t> s : {texts, buttons, objects}) {
    s[0] = 0x40, s[1] = 0x42, s[2] = 0x0F, s[3] = 0;
    EXPECT_FALSE(DecodeDiagramTextStream(s.data(), s.size()).has_value());
    EXPECT_FALSE(DecodeDiagramButtonStream(s.data(), s.size()).has_value());
    EXPECT_FALSE(DecodeDiagramObjectStream(s.data(), s.size()).has_value());
  }
  // A drop-down count that the stream cannot hold, a string longer than 255.
  std::vector<uint8_t> bad = texts;
  const size_t dd = 4 + 397;
  bad[dd] = 0xFF, bad[dd + 1] = 0xFF, bad[dd + 2] = 0xFF, bad[dd + 3] = 0x7F;
  EXPECT_FALSE(DecodeDiagramTextStream(bad.data(), bad.size()).has_value());
  bad = texts;
  bad[dd + 8] = 0x00, bad[dd + 9] = 0x01;  // L = 256
  EXPECT_FALSE(DecodeDiagramTextStream(bad.data(), bad.size()).has_value());
  // Plot texts are not Diagram buttons.
  PlotClipItems plot;
  plot.Texts.resize(3);
  const std::vector<uint8_t> plotTexts = EncodePlotClipboard(plot).Texts;
  EXPECT_FALSE(DecodeDiagramButtonStream(plotTexts.data(), plotTexts.size()).has_value());
}

// A box and a text item grouped, selected as a group is by a click.
void GroupBoxAndText(DiagramModel& m, DiagramSelection& sel) {
  m.ObjectList = {Box(10, 20, 110, 70)};
  m.TextList = {Text(30, 80, 90, 100, "pump")};
  m.ObjectList[0].Rec.Selected = true;
  m.TextList[0].Selected = true;
  ASSERT_EQ(GroupSelection({m, sel, 0, true}), 1);
}

// Copy through the streams the clipboard carries, then paste.
bool CopyAndPaste(DiagramModel& m, DiagramSelection& sel, std::string* error = nullptr) {
  const DiagramClipStreams s = EncodeDiagramClipStreams(CopySelection(m, 0));
  DiagramClipItems items;
  std::string e;
  if (!DecodeDiagramClipStreams(s, items, e)) {
    if (error) *error = e;
    return false;
  }
  return PasteItems({m, sel, 0, true}, std::move(items)) > 0;
}

TEST_F(ClipStreamsTest, AGroupPastesAsAGroupWithItsMembersMoved) {
  GroupBoxAndText(m, sel);
  ASSERT_TRUE(CopyAndPaste(m, sel));
  ASSERT_EQ(m.ObjectList.size(), 4u);
  ASSERT_EQ(m.TextList.size(), 2u);
  const DiagramObject& g = m.ObjectList[3];
  EXPECT_EQ(g.Rec.ObjectType, static_cast<uint8_t>(PlotObjectKind::Group));
  EXPECT_EQ(g.GroupList, (std::vector<int32_t>{2, kGroupKindSeparator, 1, kGroupKindSeparator, kGroupKindSeparator,
                                               kGroupKindSeparator, kGroupKindSeparator}));
  EXPECT_EQ(m.ObjectList[2].InGroup, 3);
  EXPECT_EQ(m.TextList[1].inGroup, 3);
  EXPECT_EQ(m.ObjectList[2].Rec.theRect, (SmallRect{20, 30, 120, 80}));
  EXPECT_EQ(m.TextList[1].theRect, (SmallRect{40, 90, 100, 110}));
  EXPECT_EQ(m.TextList[1].theText, "pump");
  // The originals keep their group; the copies are the selection.
  EXPECT_EQ(m.ObjectList[0].InGroup, 1);
  EXPECT_FALSE(m.ObjectList[1].Rec.Selected);
  EXPECT_TRUE(g.Rec.Selected);
  // Ungroup frees the pasted members.
  m.ObjectList[1].Rec.Selected = false;
  ASSERT_TRUE(UngroupSelection(W()));
  EXPECT_EQ(m.ObjectList[2].InGroup, -1);
  EXPECT_EQ(m.TextList[1].inGroup, -1);
}

TEST_F(ClipStreamsTest, RichTextTravelsByteForByte) {
  DiagramObject r = Obj(PlotObjectKind::RichText, 5, 20, 300, 120);
  const std::string rtf = "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\b Bold\\b0  and \\i italic\\i0\\par }";
  r.RichText.assign(rtf.begin(), rtf.end());
  for (int b = 0; b < 256; ++b) r.RichText.push_back(static_cast<uint8_t>(b));  // any byte, zeros too
  r.Rec.Selected = true;
  m.ObjectList = {r};
  ASSERT_TRUE(CopyAndPaste(m, sel));
  ASSERT_EQ(m.ObjectList.size(), 2u);
  EXPECT_EQ(m.ObjectList[1].Rec.ObjectType, static_cast<uint8_t>(PlotObjectKind::RichText));
  EXPECT_EQ(m.ObjectList[1].RichText, r.RichText);
  EXPECT_EQ(m.ObjectList[1].Rec.theRect, (SmallRect{15, 30, 310, 130}));
}

TEST_F(ClipStreamsTest, ABrokenItemStreamRefusesThePaste) {
  GroupBoxAndText(m, sel);
  const DiagramClipStreams good = EncodeDiagramClipStreams(CopySelection(m, 0));
  ASSERT_TRUE(good.Items && good.Objects && good.Texts);
  const std::vector<uint8_t>& items = *good.Items;
  for (size_t cut = 0; cut < items.size(); ++cut) {
    DiagramClipStreams s = good;
    s.Items->resize(cut);
    DiagramClipItems got;
    got.Texts = {Text(0, 0, 1, 1, "kept")};
    std::string error;
    ASSERT_FALSE(DecodeDiagramClipStreams(s, got, error)) << cut;
    EXPECT_NE(error.find("nothing was pasted"), std::string::npos) << error;
    EXPECT_EQ(got.Texts[0].theText, "kept");
  }
  // A member count past the stream; a text stream cut short.
  DiagramClipStreams s = good;
  const size_t count = 2 + 4 + 2 * kPlotObjectRecSize;  // after the box's and the group's records
  ASSERT_EQ(items[6 + kPlotObjectRecSize], static_cast<uint8_t>(PlotObjectKind::Group));
  (*s.Items)[count] = 0xFF, (*s.Items)[count + 1] = 0x7F;
  std::string error;
  DiagramClipItems got;
  EXPECT_FALSE(DecodeDiagramClipStreams(s, got, error));
  EXPECT_NE(error.find("drawn objects"), std::string::npos) << error;
  s = good;
  s.Texts->pop_back();
  EXPECT_FALSE(DecodeDiagramClipStreams(s, got, error));
  EXPECT_NE(error.find("text items"), std::string::npos) << error;
  // Members naming items the copy lacks are dropped, the group stays.
  s = good;
  (*s.Items)[count + 4] = 0x40;  // the box's index becomes 64
  ASSERT_TRUE(DecodeDiagramClipStreams(s, got, error)) << error;
  ASSERT_EQ(got.Objects.size(), 2u);
  EXPECT_EQ(got.Objects[1].GroupList[0], kGroupKindSeparator);
  EXPECT_EQ(got.Objects[0].InGroup, -1);
  EXPECT_EQ(got.Texts[0].inGroup, 1);
}

// The fuzz seed: a group of a box, a rich-text block, a polyline and a check
// box, as the item stream carries it.
TEST_F(ClipStreamsTest, TheItemSeedPastesOneGroupOfFourMembers) {
  std::ifstream f(std::filesystem::path(ZOR_TESTDATA_DIR) / "testdata/clipboard/diagram_items.bin", std::ios::binary);
  DiagramClipStreams s;
  s.Items.emplace(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
  DiagramClipItems items;
  std::string error;
  ASSERT_TRUE(DecodeDiagramClipStreams(s, items, error)) << error;
  ASSERT_EQ(PasteItems(W(), std::move(items)), 5);
  ASSERT_EQ(m.ObjectList.size(), 4u);
  ASSERT_EQ(m.CheckButtonList.size(), 1u);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(m.ObjectList[static_cast<size_t>(i)].InGroup, 3) << i;
  EXPECT_EQ(m.CheckButtonList[0].inGroup, 3);
  EXPECT_EQ(m.CheckButtonList[0].DoWhenChecked, (std::vector<std::string>{"X = 1"}));
  const std::vector<uint8_t>& rtf = m.ObjectList[1].RichText;
  EXPECT_EQ(std::string(rtf.begin(), rtf.end()), "{\\rtf1\\ansi\\b Pump\\b0\\par}");
}

}  // namespace
}  // namespace zor

namespace zor {
namespace {

using namespace edittest;

TEST(PastedPictures, ShrinkWithAMarginUnlessCtrlAndKeepTheirBitmap) {
  // 1.05 x max(1000 / 500, 300 / 400) = 2.1.
  const PictureSize s = PastedPictureSize(1000, 300, 500, 400, false);
  EXPECT_EQ(s.width, 476);
  EXPECT_EQ(s.height, 143);
  EXPECT_EQ(PastedPictureSize(1000, 300, 500, 400, true).width, 1000);
  EXPECT_EQ(PastedPictureSize(100, 50, 500, 400, false).width, 100);
  // One stretch-bits record of the pixels, bottom row first.
  const std::vector<uint8_t> emf = BitmapMetafile(2, 2, {0xFF0000FF, 0xFF00FF00, 0xFFFF0000, 0xFFFFFFFF});
  ASSERT_EQ(emf.size(), 88u + 120u + 16u + 20u);
  auto u32 = [&](size_t at) { return emf[at] | (emf[at + 1] << 8) | (emf[at + 2] << 16) | (uint32_t{emf[at + 3]} << 24); };
  EXPECT_EQ(u32(0), 1u);
  EXPECT_EQ(u32(40), 0x464D4520u);
  EXPECT_EQ(u32(48), emf.size());
  EXPECT_EQ(u32(88), 81u);
  EXPECT_EQ(u32(88 + 120), 0xFFFF0000u);  // the bottom row starts
  EXPECT_EQ(u32(emf.size() - 20), 14u);
  DiagramModel m;
  DiagramSelection sel;
  AddPastedPicture({m, sel, 3, true}, emf, s);
  EXPECT_EQ(m.ObjectList[0].Rec.theRect, (SmallRect{20, 20, 496, 163}));
  EXPECT_EQ(m.ObjectList[0].Rec.WindowNo, 3);
  EXPECT_TRUE(m.ObjectList[0].Rec.Selected);
}

}  // namespace
}  // namespace zor
