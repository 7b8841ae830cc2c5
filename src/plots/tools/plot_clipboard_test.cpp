/*
 * Tests the clipboard codec in three ways: items are encoded and decoded again, pasted items are
 * taken through the document's section writer and reader, and a good stream is spoiled one field
 * at a time to see it refused. Sample supplies the items for these, and the byte offsets in the
 * tests follow from its order of one text, a line, a polyline and a picture. A last test decodes
 * stored streams from the test data folder.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <fstream>
#include <iterator>

#include "plots/model/plot_section.h"
#include "plots/tools/plot_clipboard.h"

namespace zor {
namespace {

// The bytes are copied because an offset into the stream need not be aligned for an int32.
int32_t I32At(const std::vector<uint8_t>& b, size_t at) {
  int32_t v = 0;
  std::memcpy(&v, b.data() + at, 4);
  return v;
}

void PutI32(std::vector<uint8_t>& b, size_t at, int32_t v) { std::memcpy(b.data() + at, &v, 4); }

// The order of the objects matters: the malformed-stream test computes where each record starts
// from it, and compares the polyline's record with the line's to find NPts.
PlotClipItems Sample() {
  PlotClipItems items;
  PlotText t;
  t.theRect = {10, 20, 80, 35};
  t.theText = "Pressure [kPa]";
  t.ColorNo = 3;
  items.Texts.push_back(t);
  PlotObject line;
  line.ObjectType = static_cast<uint8_t>(PlotObjectKind::Line);
  line.theRect = {5, 6, 70, 80};
  line.LineColor = 0x0000FF;
  line.ArrowHead = 2;
  PlotObject poly = NewPolylineObject(false, 2);
  SetPolylineVertices(poly, {{1, 2}, {30, 40}, {50, 2}});
  UpdatePolylineBounds(poly);
  PlotObject pic;
  pic.ObjectType = static_cast<uint8_t>(PlotObjectKind::Meta);
  pic.theRect = {20, 20, 120, 70};
  pic.Picture = {0x89, 'P', 'N', 'G', 1, 2, 3};
  items.Objects = {line, poly, pic};
  return items;
}

TEST(PlotClipboard, OneSelectedTextGivesTheTextFormatOnly) {
  PlotClipItems items;
  items.Texts = Sample().Texts;
  const PlotClipboardBlocks b = EncodePlotClipboard(items);
  ASSERT_EQ(b.Texts.size(), 8u + kPlotTextRecSize);
  EXPECT_EQ(I32At(b.Texts, 0), 1);
  EXPECT_EQ(I32At(b.Texts, 4), 0);
  EXPECT_TRUE(b.Objects.empty());
  const auto back = DecodePlotClipboardTexts(b.Texts.data(), b.Texts.size());
  ASSERT_TRUE(back);
  ASSERT_EQ(back->size(), 1u);
  EXPECT_EQ((*back)[0], items.Texts[0]);
  // With nothing to write the encoder returns before the counts, so the block is empty rather than
  // 8 bytes of zeros.
  EXPECT_TRUE(EncodePlotClipboard(PlotClipItems{}).Texts.empty());
}

TEST(PlotClipboard, ObjectsRoundTripWithPointsAndPicture) {
  const PlotClipItems items = Sample();
  const PlotClipboardBlocks b = EncodePlotClipboard(items);
  EXPECT_EQ(b.Texts.size(), 8u + kPlotTextRecSize);
  // The sum is 8 + 408 + 3 * 165 + 4000 + 7 = 4918 bytes; the 7 are the picture's.
  ASSERT_EQ(b.Objects.size(), 8u + kPlotTextRecSize + 3u * kPlotObjectRecSize + kPolylinePointBytes + 7u);
  const auto texts = DecodePlotClipboardTexts(b.Objects.data(), b.Objects.size());
  ASSERT_TRUE(texts);
  EXPECT_EQ(texts->size(), 1u);
  const auto objs = DecodePlotClipboardObjects(b.Objects.data(), b.Objects.size());
  ASSERT_TRUE(objs);
  ASSERT_EQ(objs->size(), 3u);
  EXPECT_EQ((*objs)[0].LineColor, 0x0000FFu);
  EXPECT_EQ((*objs)[0].theRect, items.Objects[0].theRect);
  EXPECT_EQ(PolylineVertices((*objs)[1]), PolylineVertices(items.Objects[1]));
  EXPECT_EQ((*objs)[1].FillColor, kStoredGreen);
  EXPECT_EQ((*objs)[2].Picture, items.Objects[2].Picture);
  EXPECT_EQ((*objs)[2].aMetaSize, 7);
  // Kinds a plot does not draw and empty pictures are not written.
  PlotClipItems odd;
  // Both objects are filtered out and there are no texts, so the encoder takes its early return.
  odd.Objects.resize(2);
  odd.Objects[0].ObjectType = static_cast<uint8_t>(PlotObjectKind::RadioGroup);
  odd.Objects[1].ObjectType = static_cast<uint8_t>(PlotObjectKind::Meta);
  EXPECT_TRUE(EncodePlotClipboard(odd).Objects.empty());
}

TEST(PlotClipboard, PastedPictureSurvivesTheDocument) {
  const PlotClipboardBlocks b = EncodePlotClipboard(Sample());
  auto objs = DecodePlotClipboardObjects(b.Objects.data(), b.Objects.size());
  ASSERT_TRUE(objs);
  std::vector<PlotTab> tabs(1);
  tabs[0].PlotWindowNo = 1;
  PlotCurve c;  // a tab is stored with its curves
  c.NPts = 2;
  c.X = {0, 1};
  c.Y = {1, 2};
  tabs[0].Curves.push_back(c);
  PasteObjectItems(tabs[0], std::move(*objs), false, 1);
  PastePictureObject(tabs[0], {'<', 's', 'v', 'g', '/', '>'}, 2000, 100, 500, 400, false, 1);
  const std::vector<uint8_t> section = WritePlotSection(tabs, false);
  std::vector<PlotTab> back;
  const PlotSectionResult r = ReadPlotSection(section.data(), section.size(), {}, back);
  ASSERT_TRUE(r.Ok) << r.Reason;
  ASSERT_EQ(back.size(), 1u);
  ASSERT_EQ(back[0].Objects.size(), 4u);
  EXPECT_EQ(back[0].Objects[2].Picture, Sample().Objects[2].Picture);
  // The 2000 by 100 picture is limited to a width of 500, a quarter of its size, so its height
  // becomes 25 and the rectangle runs from 20 to 45.
  EXPECT_EQ(back[0].Objects[3].theRect, (SmallRect{20, 20, 520, 45}));
  EXPECT_EQ(back[0].Objects[3].Picture.size(), 6u);
  // The first vertex was (1, 2), so pasting has moved the polyline by 5 both ways.
  EXPECT_EQ(PolylineVertices(back[0].Objects[1]).front(), (PixelPoint{6, 7}));
}

TEST(PlotClipboard, MalformedStreamsGiveNothing) {
  const std::vector<uint8_t> good = EncodePlotClipboard(Sample()).Objects;
  // The records start at 416, 581 and 4746; the last offset also skips the polyline's 4000-byte
  // point block.
  const size_t obj0 = 8 + kPlotTextRecSize;
  const size_t obj1 = obj0 + kPlotObjectRecSize;
  const size_t obj2 = obj1 + kPlotObjectRecSize + kPolylinePointBytes;
  ASSERT_EQ(good[obj1], static_cast<uint8_t>(PlotObjectKind::PolyLine));
  // Where NPts sits in the record: find the polyline's 3.
  size_t nptsAt = 0;
  // Looks for a low byte 3 followed by a high byte 0 where the line's record holds 0, which passes
  // over fields with the same value in both. The search starts at 1 because byte 0 is the kind, so
  // 0 can mean not found.
  for (size_t i = 1; i + 1 < kPlotObjectRecSize; ++i)
    if (good[obj1 + i] == 3 && good[obj1 + i + 1] == 0 && good[obj0 + i] == 0) {
      nptsAt = i;
      break;
    }
  ASSERT_NE(nptsAt, 0u);
  // Each case changes one thing in a fresh copy. An object count of 4 passes the early size check,
  // since 4502 bytes are left and 4502 / 165 is 27, and fails only when the fourth record cannot
  // be read; the huge count fails at the check itself. NPts is spoiled bytewise: 600 is 0x58 then
  // 0x02, and a high byte of 0xFF over the 3 gives -253. A picture size of 8 is one more than the
  // bytes left.
  struct Case {
    const char* what;
    std::function<void(std::vector<uint8_t>&)> spoil;
  } cases[] = {
      {"negative text count", [](auto& b) { PutI32(b, 0, -1); }},
      {"negative object count", [](auto& b) { PutI32(b, 4, -5); }},
      {"text count beyond the stream", [](auto& b) { PutI32(b, 0, 1000000); }},
      {"object count beyond the stream", [](auto& b) { PutI32(b, 4, 4); }},
      {"huge object count", [](auto& b) { PutI32(b, 4, 0x7FFFFFFF); }},
      {"NPts 600", [&](auto& b) { b[obj1 + nptsAt] = 600 & 0xFF, b[obj1 + nptsAt + 1] = 600 >> 8; }},
      {"negative NPts", [&](auto& b) { b[obj1 + nptsAt + 1] = 0xFF; }},
      {"truncated point block", [&](auto& b) { b.resize(obj1 + kPlotObjectRecSize + 3000); }},
      {"picture beyond the stream", [&](auto& b) { PutI32(b, obj2 + 107, 8); }},
      {"empty picture", [&](auto& b) { PutI32(b, obj2 + 107, 0); }},
      {"negative picture size", [&](auto& b) { PutI32(b, obj2 + 107, -7); }},
      {"kind a plot does not draw", [&](auto& b) { b[obj0] = static_cast<uint8_t>(PlotObjectKind::Group); }},
      {"truncated counts", [](auto& b) { b.resize(6); }},
  };
  // The unspoiled stream has to decode, or the refusals below would prove nothing.
  ASSERT_TRUE(DecodePlotClipboardObjects(good.data(), good.size()));
  for (const Case& c : cases) {
    std::vector<uint8_t> b = good;
    c.spoil(b);
    EXPECT_FALSE(DecodePlotClipboardObjects(b.data(), b.size())) << c.what;
  }
  std::vector<uint8_t> t = good;
  PutI32(t, 0, 2);  // two texts claimed, one there (the object bytes are too few for 408)
  // This leaves 508 bytes after the counts, room for one text record, so the count of 2 is refused
  // before any record is read.
  t.resize(8 + kPlotTextRecSize + 100);
  EXPECT_FALSE(DecodePlotClipboardTexts(t.data(), t.size()));
  EXPECT_FALSE(DecodePlotClipboardTexts(nullptr, 0));
}

// The fuzz seeds are streams the codec reads.
TEST(PlotClipboard, FuzzSeedsAreWellFormed) {
  const std::filesystem::path dir = std::filesystem::path(ZOR_TESTDATA_DIR) / "testdata/clipboard";
  int n = 0;
  for (const auto& e : std::filesystem::directory_iterator(dir)) {
    std::ifstream f(e.path(), std::ios::binary);
    const std::vector<uint8_t> b((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    // Either decoder will do, because a text block may state objects it does not carry, and then
    // only the text decoder accepts it.
    EXPECT_TRUE(DecodePlotClipboardObjects(b.data(), b.size()) || DecodePlotClipboardTexts(b.data(), b.size()))
        << e.path();
    ++n;
  }
  // Without this an empty folder would pass, as the loop would check nothing.
  EXPECT_GE(n, 2);
}

}  // namespace
}  // namespace zor
