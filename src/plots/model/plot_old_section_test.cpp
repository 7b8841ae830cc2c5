// Plot sections of older files, made by hand in their stored layouts.
#include <gtest/gtest.h>

#include "core/binio.h"
#include "core/model.h"
#include "plots/model/plot_section.h"
#include "tables/table_model.h"

namespace zor {
namespace {

// A curve record of `size` bytes with the fields these tests set.
std::vector<uint8_t> OldCurve(size_t size, int npts, int tableNo, double minX, double maxX, int ticksX,
                              const std::string& xName, const std::string& yName, uint8_t kind = 1) {
  PlotCurve c;
  c.NPts = static_cast<int16_t>(npts);
  c.PlotType = kind;
  c.TableNo = static_cast<int16_t>(tableNo);
  c.MinV = {minX, 0};
  c.MaxV = {maxX, 1};
  c.MajorTicks = {static_cast<int16_t>(ticksX), 0};
  c.AxisName = {xName, yName};
  c.AxisVar = {1, 2};
  c.XScale = 2;  // junk for old files
  std::vector<uint8_t> rec = EncodePlotCurve(c);
  // The older layouts are leading parts of the full record, so cutting is enough. At 180 bytes
  // everything from offset 180 on is gone, including PlotTableID at 184 and XScale at 208; the
  // longer records still carry the junk XScale.
  rec.resize(size);
  return rec;
}

// Writes n values rising by one: n = 2 and first = 5 give 5 and 6.
void ExtendedValues(ByteWriter& w, int n, double first) {
  for (int i = 0; i < n; ++i) w.Extended(first + i);
}

// Reads one section with the given version. Without `out` the read must succeed and use up every
// byte, which catches a record length that is wrong for the version. With `out` neither is checked
// here, and the caller judges the result.
std::vector<PlotTab> Read(const ByteWriter& w, double version, bool mode = true, PlotSectionResult* out = nullptr) {
  PlotSectionOptions opt;
  opt.Version = version;
  opt.HasModeChar = mode;
  std::vector<PlotTab> tabs;
  PlotSectionResult res = ReadPlotSection(w.data().data(), w.size(), opt, tabs);
  if (out) {
    *out = res;
  } else {
    EXPECT_TRUE(res.Ok) << res.Reason;
  }
  if (!out) {
    EXPECT_EQ(res.Consumed, w.size());
  }
  return tabs;
}

class OldPlotSections : public ::testing::Test {
 protected:
  // Tables are shared state outside the fixture, and the reader looks them up. Clearing them on
  // both sides keeps a table of one test from changing what another test reads.
  void SetUp() override { ResetAllTables(); }
  void TearDown() override { ResetAllTables(); }
};

TEST_F(OldPlotSections, Version5ParametricCurvesAndTheirCaption) {
  // The table has to exist before the read. The 180-byte record ends before PlotTableID, so the
  // expected 1 cannot come from the file.
  ASSERT_TRUE(NewTable(1, 3, 2, "Table 1"));
  ByteWriter w;
  w.I16(1);  // tab count
  // Number of curves in the tab. Each curve record is followed at once by its X values and then
  // its Y values.
  w.I16(2);
  for (int k = 0; k < 2; ++k) {
    auto rec = OldCurve(180, 2, 1, 0, 10, 5, "T", "P");
    w.Bytes(rec.data(), rec.size());
    ExtendedValues(w, 2, 0);
    ExtendedValues(w, 2, 5);
  }
  w.I16(0);  // texts of 122 bytes: none
  w.I16(1);  // one object of 67 bytes: a line with colour index 2
  PlotObject line;
  line.ObjectType = 0;
  line.oldColorNo = 2;
  line.Angle = 0;
  line.theRect = {1, 1, 20, 20};
  auto orec = EncodePlotObject(line);
  // The first 67 bytes still hold both the colour index and LineColor. The reader turns the index
  // into a colour and resets it to 0.
  w.Bytes(orec.data(), 67);
  PlotSettings s;
  s.PlotClipRect = {100, 40, 500, 300};
  auto srec = EncodePlotSettings(s);
  // 79 bytes end before PlotWindowWidth at offset 359, so the reader has to supply it. The
  // expected 400 equals the width of the clip rectangle, 500 - 100.
  w.Bytes(srec.data(), 79);
  std::vector<PlotTab> tabs = Read(w, 5.0001);
  ASSERT_EQ(tabs.size(), 1u);
  ASSERT_EQ(tabs[0].Curves.size(), 2u);
  for (const PlotCurve& c : tabs[0].Curves) {
    EXPECT_EQ(c.XScale, 1);
    EXPECT_EQ(c.PlotTableID, 1);
    EXPECT_EQ(c.Interval[0], 2);  // before 6.04: (Max - Min) / MajorTicks
  }
  EXPECT_EQ(tabs[0].Curves[1].Y, (std::vector<double>{5, 6}));
  // The caption is made from the axis names, Y first.
  EXPECT_EQ(tabs[0].UserCaption, "P vs T");
  ASSERT_EQ(tabs[0].Objects.size(), 1u);
  EXPECT_EQ(tabs[0].Objects[0].LineColor, 0x0000FFu);  // red, red in the low byte
  EXPECT_EQ(tabs[0].Objects[0].oldColorNo, 0);
  EXPECT_EQ(tabs[0].Objects[0].Curvature, 3);
  EXPECT_EQ(tabs[0].Settings.PlotWindowWidth, 400);
}

TEST_F(OldPlotSections, Version33OneTabOldArraysAndSecondYAxis) {
  ByteWriter w;  // no tab count before 3.9
  w.I16(3);
  for (int k = 0; k < 3; ++k) {
    auto rec = OldCurve(180, 2, 2, 0, 1, 0, "x", "y");
    w.Bytes(rec.data(), rec.size());
    for (int a = 0; a < 2; ++a) {  // 6-byte reals, then 4 bytes each
      // X gets 1.5 and Y gets 2.5 as first value. These numbers and -2.25 are exact in binary, so
      // the arrays can be compared for equality.
      w.Real48(1.5 + a);
      w.Real48(-2.25);
      w.Zeros(8);
    }
  }
  w.I16(0);  // texts
  auto srec = EncodePlotSettings(PlotSettings{});
  w.Bytes(srec.data(), 79);  // no objects before 4.015
  std::vector<PlotTab> tabs = Read(w, 3.3001);
  ASSERT_EQ(tabs.size(), 1u);
  ASSERT_EQ(tabs[0].Curves.size(), 3u);
  EXPECT_EQ(tabs[0].Curves[0].YScale, 1);
  // The first curve stays on scale 1 and the later two are expected on scale 2.
  EXPECT_EQ(tabs[0].Curves[1].YScale, 2);
  EXPECT_EQ(tabs[0].Curves[2].YScale, 2);
  EXPECT_EQ(tabs[0].Curves[0].X, (std::vector<double>{1.5, -2.25}));
  EXPECT_EQ(tabs[0].Curves[0].Y, (std::vector<double>{2.5, -2.25}));
  EXPECT_NEAR(tabs[0].Curves[0].ConstValue, -999.9, 1e-9);  // before 4.04
  EXPECT_EQ(tabs[0].Settings.SubstanceNo, -1);
}

TEST_F(OldPlotSections, Version6IntervalFromTicks) {
  // Four ticks over 0..10 give an interval of 2.5. Zero ticks would mean a division by zero, and
  // the interval is then 1.
  for (int ticks : {4, 0}) {
    ByteWriter w;
    w.I16(1);
    w.I16(1);
    // In this version the record length precedes the curve and the settings, but not the texts or
    // objects. It must agree with the bytes written after it.
    w.I32(524);
    auto rec = OldCurve(524, 1, 2, 0, 10, ticks, "a", "b");
    w.Bytes(rec.data(), rec.size());
    ExtendedValues(w, 1, 0);
    ExtendedValues(w, 1, 0);
    w.I16(0);  // texts of 152 bytes
    w.I16(0);  // objects of 115 bytes
    w.I32(423);
    // AnimateInterval at offset 413 lies inside these zero bytes, so the 50 expected below is put
    // in by the reader in place of a stored 0.
    w.Zeros(423);
    std::vector<PlotTab> tabs = Read(w, 6.0001);
    ASSERT_EQ(tabs.size(), 1u);
    EXPECT_EQ(tabs[0].Curves[0].Interval[0], ticks == 4 ? 2.5 : 1.0);
    EXPECT_EQ(tabs[0].Settings.AnimateInterval, 50);
  }
}

TEST_F(OldPlotSections, TextsOfAFileWithoutModeCharacterArePlacedByPosition) {
  ByteWriter w;  // one tab, no tab count
  w.I16(1);
  auto rec = OldCurve(180, 1, 2, 0, 1, 0, "x", "y");
  w.Bytes(rec.data(), rec.size());
  for (int a = 0; a < 2; ++a) {
    w.Real48(1);
    w.Zeros(4);
  }
  w.I16(5);
  for (int i = 0; i < 5; ++i) {
    PlotText t;
    t.theRect = {1, 1, 2, 2};
    // The string goes into the short text field at offset 0. The long text field starts at 152,
    // beyond the 122 bytes kept.
    auto trec = EncodePlotText(t, "text " + std::to_string(i + 1));
    w.Bytes(trec.data(), 122);
  }
  w.I16(0);  // objects (from 4.015)
  auto srec = EncodePlotSettings(PlotSettings{});
  w.Bytes(srec.data(), 79);
  std::vector<PlotTab> tabs = Read(w, 4.5001, false);
  ASSERT_EQ(tabs.size(), 1u);
  ASSERT_EQ(tabs[0].Texts.size(), 5u);
  const PlotText& fifth = tabs[0].Texts[4];
  EXPECT_EQ(fifth.theText, "text 5");
  // The stored rectangle is the same for all five texts and is not used: the place follows from
  // the position in the list, so the first text has another Left than the fifth.
  EXPECT_EQ(fifth.theRect.Left, 225);
  EXPECT_EQ(fifth.theRect.Top, 185);
  EXPECT_EQ(fifth.SizeNo, 12);
  EXPECT_EQ(fifth.ColorNo, 1);
  EXPECT_EQ(tabs[0].Texts[0].theRect.Left, 240);
}

TEST_F(OldPlotSections, BeforeVersion3ThePlotIsNotRead) {
  ByteWriter w;
  auto rec = OldCurve(509, 2, 1, 0, 1, 0, "x", "y");
  w.Bytes(rec.data(), rec.size());
  for (int a = 0; a < 2; ++a) {
    w.Real48(1);
    w.Real48(2);
    w.Zeros(8);
  }
  PlotSectionResult res;
  // Passing `res` turns off the checks inside Read, so the byte count is checked here. The old
  // plot must be skipped completely, or whatever follows it in a file would be read from the wrong
  // place.
  std::vector<PlotTab> tabs = Read(w, 2.5001, true, &res);
  EXPECT_TRUE(res.OldPlotNotRead);
  EXPECT_EQ(res.Consumed, w.size());
  ASSERT_EQ(tabs.size(), 1u);
  EXPECT_TRUE(tabs[0].Curves.empty());
  EXPECT_EQ(tabs[0].Settings.TickWidth, 1);  // a new plot's settings
}

TEST_F(OldPlotSections, BandedPlotLegendOfOlderFiles) {
  ByteWriter w;
  w.I16(1);
  w.I16(1);
  w.I32(524);
  auto rec = OldCurve(524, 16, 2, 0, 1, 0, "x", "y", static_cast<uint8_t>(PlotKind::BandedPlot));
  w.Bytes(rec.data(), rec.size());
  ExtendedValues(w, 16, 0);
  ExtendedValues(w, 16, 0);
  w.I16(0);
  w.I16(0);
  w.I32(423);
  w.Zeros(423);
  std::vector<PlotTab> tabs = Read(w, 7.0001);
  ASSERT_EQ(tabs.size(), 1u);
  const std::vector<double>& y = tabs[0].Curves[0].Y;
  // The file holds 11 to 15 in these last five elements, so all the expected numbers come from the
  // reader.
  EXPECT_EQ(std::vector<double>(y.begin() + 11, y.end()), (std::vector<double>{-5, 10, 60, 3, 1}));
}

TEST_F(OldPlotSections, ArraysCurvesFindTheirColumnsByTitle) {
  TableRec* arrays = NewTable(3, 2, 3, "Arrays");
  ASSERT_TRUE(arrays);
  arrays->Col(1)->Title = "X[i]";
  // The title has a second line after the carriage return; the axis name "T[i]" has to match the
  // first line alone.
  arrays->Col(2)->Title = "T[i]\r[C]";
  arrays->Col(3)->Title = "P[i]";
  ByteWriter w;
  w.I16(1);
  w.I16(1);
  w.I32(524);
  // OldCurve stores the columns as 1 and 2. "P[i]" is the title of column 3, so the first number
  // must change, while "T[i]" is already column 2.
  auto rec = OldCurve(524, 1, 3, 0, 1, 0, "P[i]", "T[i]");
  w.Bytes(rec.data(), rec.size());
  ExtendedValues(w, 1, 0);
  ExtendedValues(w, 1, 0);
  w.I16(0);
  // Here a record length follows the count of texts, and likewise that of objects, even when the
  // count is zero.
  w.I32(408);
  w.I16(0);
  w.I32(165);
  w.I32(1160);
  w.Zeros(1160);
  std::vector<PlotTab> tabs = Read(w, 9.5001);
  ASSERT_EQ(tabs.size(), 1u);
  EXPECT_EQ(tabs[0].Curves[0].AxisVar[0], 3);
  EXPECT_EQ(tabs[0].Curves[0].AxisVar[1], 2);
}

}  // namespace
}  // namespace zor
