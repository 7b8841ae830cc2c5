#include "plots/model/plot_section.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>

#include "core/binio.h"
#include "diagram/install.h"
#include "documents/doc_test_support.h"
#include "plots/model/install.h"
#include "plots/model/plot_records.h"
#include "shell/program.h"

namespace zor {
namespace {

using namespace doctest;

std::vector<double> Seq(int n, double a, double step) {
  std::vector<double> v;
  for (int i = 0; i < n; ++i) v.push_back(a + step * i);
  return v;
}

PlotCurve Curve(PlotKind kind, int n, int plotNo) {
  PlotCurve c;
  c.NPts = static_cast<int16_t>(n);
  c.PlotType = static_cast<uint8_t>(kind);
  c.PlotNo = static_cast<int16_t>(plotNo);
  c.XScale = 1;
  c.YScale = 1;
  c.MinV = {0, -1};
  c.MaxV = {10, 1};
  c.Interval = {2, 0.5};
  c.AxisName = {"T", "P"};
  c.AxisUnits = {"C", "kPa"};
  c.ConstValue = -999;
  c.LineNo = 1;
  c.SymbolNo = 2;
  c.X = Seq(n, 0, 1);
  c.Y = Seq(n, 1, 0.25);
  return c;
}

PlotText Text(const std::string& s, int16_t left) {
  PlotText t;
  t.theText = s;
  t.theRect = {left, 20, static_cast<int16_t>(left + 50), 40};
  t.myCopyRect = t.theRect;
  t.ColorNo = 3;
  t.ShowVarName = true;
  return t;
}

PlotTab RichTab() {
  PlotTab t;
  t.UserCaption = "Pressure vs temperature";
  t.Settings.PlotClipRect = {120, 50, 655, 406};
  t.Settings.UserCaption = t.UserCaption;
  t.Settings.MinMaxVarNo = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
  t.Settings.Description = "all kinds";
  t.Settings.TabColor = kButtonFaceColor;
  t.Settings.ExtraB = {1, 0, 1, 3, 1, 2, 3, 1, 0, 0};
  int no = 1;
  for (PlotKind k : {PlotKind::Both, PlotKind::Lines, PlotKind::Symbols, PlotKind::Bars, PlotKind::ContourPlot,
                     PlotKind::BandedPlot, PlotKind::PolarPlot})
    t.Curves.push_back(Curve(k, 3 + no, no)), ++no;
  // Parametric curve with both uncertainty sets (no size field before the first).
  PlotCurve p = Curve(PlotKind::Lines, 3, no++);
  p.TableNo = 1;
  p.DoUncertainty = {true, true};
  p.Uncertainty[0] = std::vector<double>{0.1, 0.2, 0.3};
  p.Uncertainty[1] = std::vector<double>{0.4, 0.5, 0.6};
  p.MUncertainty[1] = std::vector<double>{1, 2, 3};
  t.Curves.push_back(p);
  // Lookup curve with a Y uncertainty only.
  PlotCurve l = Curve(PlotKind::Symbols, 2, no++);
  l.TableNo = 2;
  l.Uncertainty[1] = std::vector<double>{7, 8};
  t.Curves.push_back(l);
  t.Texts = {Text("first", 10), Text(std::string(200, 'a'), 30), Text("third", 700)};
  t.Texts[2].Opaque = false;
  PlotObject line;
  line.ObjectType = static_cast<uint8_t>(PlotObjectKind::Line);
  line.theRect = {1, 2, 30, 40};
  line.Curvature = 3;
  line.LineColor = 0xFF;
  PlotObject poly;
  poly.ObjectType = static_cast<uint8_t>(PlotObjectKind::PolyLine);
  poly.theRect = {5, 5, 60, 60};
  poly.NPts = 2;
  poly.Points.assign(kPolylinePointBytes, 0);
  poly.Points[0] = 7;
  PlotObject pic;
  pic.ObjectType = static_cast<uint8_t>(PlotObjectKind::Meta);
  pic.theRect = {0, 0, 20, 20};
  pic.Picture = {1, 2, 3, 4, 5};
  pic.aMetaSize = 5;
  PlotObject box;
  box.ObjectType = static_cast<uint8_t>(PlotObjectKind::Box);
  box.theRect = {10, 10, 20, 20};
  box.FillColor = 0x00FF00;
  t.Objects = {line, poly, pic, box};
  return t;
}

PlotTab Tab3D() {
  PlotTab t;
  t.UserCaption = "Surface";
  t.Settings.UserCaption = t.UserCaption;
  PlotCurve s = Curve(PlotKind::Plot3D, 12, 1);
  t.Curves.push_back(s);
  PlotCurve pts = Curve(PlotKind::Symbols, 4, 2);
  t.Curves.push_back(pts);
  t.Settings.ExtraInt = {10, 20, 30, 40, 50, 60, 0};
  return t;
}

std::vector<PlotTab> ReadBack(const std::vector<uint8_t>& bytes, double version, PlotSectionResult* res = nullptr) {
  std::vector<PlotTab> tabs;
  PlotSectionOptions opt;
  opt.Version = version;
  PlotSectionResult r = ReadPlotSection(bytes.data(), bytes.size(), opt, tabs);
  EXPECT_TRUE(r.Ok || res) << r.Reason;
  if (res) *res = r;
  else EXPECT_EQ(r.Consumed, bytes.size());
  return tabs;
}

TEST(PlotSection, EveryTabRoundTripsByteForByteInBothLayouts) {
  PlotTab empty;  // no curve with points: C = 0
  empty.Curves.push_back(Curve(PlotKind::Lines, 0, 1));
  std::vector<PlotTab> tabs = {RichTab(), empty, Tab3D()};
  for (bool old : {false, true}) {
    SCOPED_TRACE(old ? "backward-compatible" : "current");
    const double version = old ? 9.3691 : 9.5001;
    std::vector<uint8_t> first = WritePlotSection(tabs, old);
    std::vector<PlotTab> back = ReadBack(first, version);
    ASSERT_EQ(back.size(), 2u);  // the tab without points is not a tab
    // The tab without points was written as C = 0 and did not come back.
    std::vector<PlotTab> kept = {tabs[0], tabs[2]};
    EXPECT_EQ(FirstDifference(WritePlotSection(back, old), WritePlotSection(kept, old)), -1);
    EXPECT_EQ(first[0], 3);
    const PlotTab& r = back[0];
    EXPECT_EQ(r.UserCaption, "Pressure vs temperature");
    EXPECT_EQ(r.Settings.MinMaxVarNo, tabs[0].Settings.MinMaxVarNo);
    ASSERT_EQ(r.Curves.size(), 9u);
    EXPECT_EQ(r.Curves[0].X, tabs[0].Curves[0].X);
    EXPECT_EQ(r.Curves[6].PlotType, static_cast<uint8_t>(PlotKind::PolarPlot));
    EXPECT_EQ(r.Curves[7].Uncertainty[0], tabs[0].Curves[7].Uncertainty[0]);
    EXPECT_EQ(r.Curves[7].MUncertainty[1], tabs[0].Curves[7].MUncertainty[1]);
    EXPECT_FALSE(r.Curves[7].MUncertainty[0]);
    EXPECT_FALSE(r.Curves[8].Uncertainty[0]);
    EXPECT_EQ(r.Curves[8].Uncertainty[1], tabs[0].Curves[8].Uncertainty[1]);
    EXPECT_EQ(r.Curves[0].ConstValue, -999);
    ASSERT_EQ(r.Texts.size(), 3u);
    EXPECT_EQ(r.Texts[1].theText, std::string(200, 'a'));  // 80 + 80 + 40 in the old layout
    EXPECT_EQ(r.Objects.size(), 4u);
    EXPECT_EQ(r.Objects[1].Points, tabs[0].Objects[1].Points);
    EXPECT_EQ(r.Objects[2].Picture, tabs[0].Objects[2].Picture);
    EXPECT_EQ(back[1].Settings.ExtraInt, tabs[2].Settings.ExtraInt);
    EXPECT_EQ(back[1].Curves[0].X, tabs[2].Curves[0].X);
  }
  // A document without plots.
  EXPECT_EQ(WritePlotSection({}, false), (std::vector<uint8_t>{0, 0}));
  EXPECT_TRUE(ReadBack({0, 0}, 9.5).empty());
}

TEST(PlotSection, ParametricUncertaintyHasNoSizeFieldLookupHasOne) {
  for (int table : {1, 2}) {
    PlotTab t;
    PlotCurve c = Curve(PlotKind::Lines, 2, 1);
    c.TableNo = static_cast<int16_t>(table);
    c.Uncertainty[1] = std::vector<double>{1, 2};
    t.Curves.push_back(c);
    std::vector<uint8_t> b = WritePlotSection({t}, false);
    // tab count, C, size, record, X, Y; then the size field or the record.
    const size_t at = 2 + 2 + 4 + 524 + 40;
    int32_t next = 0;
    std::memcpy(&next, &b[at], 4);
    if (table == 2) {
      EXPECT_EQ(next, 524);
    }
    else EXPECT_EQ(next & 0xFFFF, 2);  // NPts of the uncertainty record
    // The first array of the block is NPts x 10 zero bytes.
    const size_t arrays = at + (table == 2 ? 4 : 0) + 524;
    EXPECT_EQ(std::vector<uint8_t>(b.begin() + arrays, b.begin() + arrays + 20), std::vector<uint8_t>(20, 0));
    std::vector<PlotTab> back = ReadBack(b, 9.5);
    ASSERT_EQ(back.size(), 1u);
    EXPECT_FALSE(back[0].Curves[0].Uncertainty[0]);
    EXPECT_EQ(back[0].Curves[0].Uncertainty[1], c.Uncertainty[1]);
  }
}

TEST(PlotSection, ErrorBarMarkerDropsTheUncertaintyRecord) {
  PlotTab t;
  PlotCurve c = Curve(PlotKind::Lines, 2, 1);
  c.ErrorBarButtonNo[0] = -9999;
  c.Uncertainty[0] = std::vector<double>{1, 2};
  t.Curves.push_back(c);
  std::vector<uint8_t> b = WritePlotSection({t}, false);
  EXPECT_EQ(b[2], 1);  // one record counted
  std::vector<PlotTab> back = ReadBack(b, 9.5);
  EXPECT_FALSE(back[0].Curves[0].Uncertainty[0]);
}

TEST(PlotSection, LongTextsInTheBackwardCompatibleLayout) {
  PlotTab t;
  t.Curves.push_back(Curve(PlotKind::Lines, 2, 1));
  std::string s250;
  for (int i = 0; i < 250; ++i) s250 += static_cast<char>('a' + i % 26);
  t.Texts = {Text(s250, 10), Text("", 20)};  // an empty text is not written
  std::vector<uint8_t> b = WritePlotSection({t}, true);
  std::vector<PlotTab> back = ReadBack(b, 9.3691);
  ASSERT_EQ(back[0].Texts.size(), 1u);
  EXPECT_EQ(back[0].Texts[0].theText, s250.substr(0, 240));
}

// The documents' plot fixture as this model writes it: theText80 and a
// non-empty rectangle for the text, aMetaSize, the absent uncertainty array
// as zeros, axes 1.
std::vector<uint8_t> CanonicalFixture() {
  std::vector<uint8_t> b = PlotsSection();
  std::fill(b.begin() + 1120, b.begin() + 1140, 0);  // second array of the block: absent
  b[1146] = 5;
  std::memcpy(&b[1147], "label", 5);
  b[1146 + 85] = 10;  // a text with an empty rectangle is not written: Right 10, Bottom 10
  b[1146 + 87] = 10;
  b[5729 + 107] = 7;  // aMetaSize of the picture
  for (size_t rec : {8, 576}) {  // the curve and its uncertainty copy: axes 1 (as read)
    b[rec + 151] = 1;
    b[rec + 208] = 1;
  }
  return b;
}

TEST(PlotSection, DocumentFixtureRoundTripsAndJunkSlotsAreWrittenAsZero) {
  const std::vector<uint8_t> canon = CanonicalFixture();
  std::vector<PlotTab> tabs = ReadBack(canon, 9.5);
  ASSERT_EQ(tabs.size(), 1u);
  EXPECT_EQ(tabs[0].UserCaption, "Plot 1");
  EXPECT_EQ(FirstDifference(WritePlotSection(tabs, false), canon), -1);

  std::vector<uint8_t> junk = canon;
  // Pointer slots: curve XYData, next, MTRDataPtr (and in its uncertainty
  // copy), XtraString; text HF; objects' Pts, aRichEd, aMeta, CopyPts,
  // InGroup; settings FirstPlotInfo. String tails: AxisName, theText,
  // UserCaption.
  const size_t curve = 8, ucurve = 576, text = 1146, poly = 1560, pic = 5729, settings = 5909;
  std::vector<size_t> offsets;
  for (size_t base : {curve, ucurve})
    for (size_t o : {2, 6, 180, 204, 440, 70, 100}) offsets.push_back(base + o);
  for (size_t o : {89, 152 + 10, 300}) offsets.push_back(text + o);
  for (size_t base : {poly, pic})
    for (size_t o : {33, 99, 111, 115, 159}) offsets.push_back(base + o);
  for (size_t o : {73, 447 + 20}) offsets.push_back(settings + o);
  for (size_t o : offsets) junk[o] = 0xA5;
  std::vector<PlotTab> fromJunk = ReadBack(junk, 9.5);
  ASSERT_EQ(fromJunk.size(), 1u);
  EXPECT_EQ(fromJunk[0].Curves, tabs[0].Curves);
  EXPECT_EQ(fromJunk[0].Texts, tabs[0].Texts);
  EXPECT_EQ(fromJunk[0].Objects, tabs[0].Objects);
  EXPECT_EQ(fromJunk[0].Settings, tabs[0].Settings);
  EXPECT_EQ(FirstDifference(WritePlotSection(fromJunk, false), canon), -1);
}

TEST(PlotSection, ConstValueIsAnExactSixByteReal) {
  const uint8_t bytes[6] = {0x8A, 0x9A, 0x99, 0x99, 0xF9, 0xF9};
  EXPECT_NEAR(Real48Value(bytes), -999.9, 1e-9);
  auto back = Real48Bytes(Real48Value(bytes));
  EXPECT_EQ(std::vector<uint8_t>(back.begin(), back.end()), std::vector<uint8_t>(bytes, bytes + 6));
  std::vector<uint8_t> rec(524, 0);
  rec[0] = 1;
  std::memcpy(&rec[130], bytes, 6);
  EXPECT_EQ(EncodePlotCurve(DecodePlotCurve(rec.data(), rec.size())), rec);
}

// Malformed sections: the second tab is damaged, the first is kept.
TEST(PlotSection, MalformedTabsAreRefusedAndEarlierTabsKept) {
  PlotTab good;
  good.Curves.push_back(Curve(PlotKind::Lines, 2, 1));
  const std::vector<uint8_t> one = WritePlotSection({good}, false);
  const std::vector<uint8_t> tabBlock(one.begin() + 2, one.end());
  auto twoTabs = [&](const std::vector<uint8_t>& second) {
    std::vector<uint8_t> b = {2, 0};
    b.insert(b.end(), tabBlock.begin(), tabBlock.end());
    b.insert(b.end(), second.begin(), second.end());
    return b;
  };
  auto patched = [&](size_t at, std::vector<uint8_t> v) {
    std::vector<uint8_t> b = tabBlock;
    std::copy(v.begin(), v.end(), b.begin() + static_cast<std::ptrdiff_t>(at));
    return b;
  };
  const size_t textCount = 2 + 4 + 524 + 40;
  struct Case {
    const char* name;
    std::vector<uint8_t> second;
  } cases[] = {
      {"negative record count", {0xFF, 0xFF}},
      {"no points", patched(6, {0, 0})},
      {"negative points", patched(6, {0xFF, 0xFF})},
      {"arrays beyond the end", patched(6, {0xFF, 0x7F})},
      {"negative text count", patched(textCount, {0xFE, 0xFF})},
      {"truncated", std::vector<uint8_t>(tabBlock.begin(), tabBlock.begin() + 300)},
      {"negative record size", patched(2, {0xFF, 0xFF, 0xFF, 0xFF})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PlotSectionResult res;
    std::vector<PlotTab> tabs = ReadBack(twoTabs(c.second), 9.5, &res);
    EXPECT_FALSE(res.Ok);
    EXPECT_EQ(res.FailedTab, 2);
    EXPECT_EQ(tabs.size(), 1u);
  }
}

TEST(PlotSection, OversizedPointBlockKeepsItsFirst4000BytesAndBadPicturesAreRefused) {
  PlotTab t;
  t.Curves.push_back(Curve(PlotKind::Lines, 1, 1));
  PlotObject poly;
  poly.ObjectType = static_cast<uint8_t>(PlotObjectKind::PolyLine);
  poly.theRect = {1, 1, 9, 9};
  poly.Points.assign(kPolylinePointBytes, 3);
  t.Objects.push_back(poly);
  std::vector<uint8_t> b = WritePlotSection({t}, false);
  // Grow the point block to 5000 bytes, then append a settings record.
  const size_t objStart = 2 + 2 + 4 + 524 + 20 + 2 + 4 + 2 + 4;
  const size_t sizeAt = objStart + 165;
  std::vector<uint8_t> big(b.begin(), b.begin() + static_cast<std::ptrdiff_t>(sizeAt));
  ByteWriter w;
  w.I32(5000);
  w.Bytes(std::vector<uint8_t>(5000, 9).data(), 5000);
  big.insert(big.end(), w.data().begin(), w.data().end());
  big.insert(big.end(), b.begin() + static_cast<std::ptrdiff_t>(sizeAt + 4 + 4000), b.end());
  std::vector<PlotTab> back = ReadBack(big, 9.5);
  ASSERT_EQ(back.size(), 1u);
  EXPECT_EQ(back[0].Objects[0].Points, std::vector<uint8_t>(4000, 9));

  // A picture whose stream runs beyond the section.
  PlotObject pic;
  pic.ObjectType = static_cast<uint8_t>(PlotObjectKind::Meta);
  pic.theRect = {1, 1, 9, 9};
  pic.Picture = {1, 2, 3};
  t.Objects = {pic};
  b = WritePlotSection({t}, false);
  b[sizeAt] = 0xFF;
  b[sizeAt + 1] = 0x7F;
  PlotSectionResult res;
  EXPECT_TRUE(ReadBack(b, 9.5, &res).empty());
  EXPECT_FALSE(res.Ok);
}

TEST(PlotSection, ObjectRulesOnReading) {
  PlotTab t;
  t.Curves.push_back(Curve(PlotKind::Lines, 1, 1));
  PlotObject line;
  line.ObjectType = static_cast<uint8_t>(PlotObjectKind::Line);
  line.theRect = {40, 40, 40, 40};  // zero length
  line.Curvature = 0;
  PlotObject off = line;
  off.theRect = {1, 1, -5, 3};  // a negative right: dropped
  t.Objects = {line, off};
  std::vector<PlotTab> back = ReadBack(WritePlotSection({t}, false), 9.5);
  ASSERT_EQ(back[0].Objects.size(), 1u);
  EXPECT_EQ(back[0].Objects[0].theRect.Right, 50);
  EXPECT_EQ(back[0].Objects[0].Curvature, 3);
}

TEST(PlotSection, LaterCurvesTakeTheAxisSettingsOfTheFirst) {
  std::vector<PlotCurve> c = {Curve(PlotKind::Lines, 1, 1), Curve(PlotKind::Lines, 1, 2),
                              Curve(PlotKind::Lines, 1, 3)};
  c[1].MinV = {5, 5};
  c[2].YScale = 2;
  c[2].MinV = {7, 7};
  c[2].XScale = 9;
  AlignCurveScales(c);
  EXPECT_EQ(c[1].MinV[0], 0);
  EXPECT_EQ(c[1].MinV[1], -1);
  EXPECT_EQ(c[2].XScale, 1);
  EXPECT_EQ(c[2].MinV[0], 0);
  EXPECT_EQ(c[2].MinV[1], 7);  // first curve of the right axis
}

// Through the document: the plot section opens into the plot list and is
// saved from it unchanged; a damaged second tab is reported and dropped.
// Documents as the program reads them: the plot model is a step of its start-up.
// The Diagram's sections of the fixture document stay as stored (its model
// is taken out for the test) so that the bytes show the plots alone.
class ProgramDocumentTest : public DocumentTest {
 protected:
  void SetUp() override {
    StartProgram();
    UninstallDiagramModel();
    DocumentTest::SetUp();
  }
  void TearDown() override {
    DocumentTest::TearDown();
    InstallDiagramModel();
  }
};

TEST_F(ProgramDocumentTest, DocumentPlotsOpenIntoThePlotListAndSaveUnchanged) {
  DocumentData d = RichDocument();
  d.Opaque.Plots = CanonicalFixture();
  const auto bytes = EncodeBinaryDocument(d, false);
  WriteBytes(Path("plots.zor"), bytes);
  EXPECT_TRUE(ReadDocumentFile(false, Path("plots.zor")));
  ASSERT_EQ(Plots().Count(), 1);
  EXPECT_EQ(Plots().Tab(1)->Texts.at(0).theText, "label");
  EXPECT_TRUE(SaveDocument(Path("again.zor")));
  EXPECT_EQ(FirstDifference(ReadBytes(Path("again.zor")), bytes), -1);

  // Two tabs, the second without points in its curve.
  std::vector<uint8_t> two = CanonicalFixture();
  two[0] = 2;
  std::vector<uint8_t> bad(two.begin() + 2, two.end());
  bad[6] = 0;
  bad[7] = 0;
  two.insert(two.end(), bad.begin(), bad.end());
  std::vector<PlotTab> tabs;
  PlotSectionResult res = ReadPlotSection(two.data(), two.size(), {}, tabs);
  EXPECT_EQ(res.FailedTab, 2);
  EXPECT_EQ(tabs.size(), 1u);
  EXPECT_TRUE(SectionCodec(DocumentSection::Plots).Load(two, 9.5001, true));
  EXPECT_EQ(Plots().Count(), 1);
  EXPECT_NE(alerts.last_text.find("while reading plot 2 in"), std::string::npos) << alerts.last_text;
  EXPECT_EQ(alerts.last_text.find("error  occurred") != std::string::npos, true) << alerts.last_text;
  ResetDocument();
  EXPECT_EQ(Plots().Count(), 0);
}

// The fuzz seeds of the plot section reader are sections of real tabs: each
// reads whole in its layout (".old": the backward-compatible one) and is
// written back byte for byte.
TEST(PlotSection, FuzzSeedsAreRealTabs) {
  const std::filesystem::path dir = std::filesystem::path(ZOR_TESTDATA_DIR) / "testdata/section";
  int n = 0;
  for (const auto& e : std::filesystem::directory_iterator(dir)) {
    SCOPED_TRACE(e.path().string());
    std::ifstream f(e.path(), std::ios::binary);
    const std::vector<uint8_t> b((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    const bool old = e.path().extension() == ".old";
    const std::vector<PlotTab> tabs = ReadBack(b, old ? 9.3691 : 9.5001);
    EXPECT_FALSE(tabs.empty());
    EXPECT_EQ(FirstDifference(WritePlotSection(tabs, old), b), -1);
    ++n;
  }
  EXPECT_GE(n, 4);
}

}  // namespace
}  // namespace zor
