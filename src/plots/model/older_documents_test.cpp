// Documents of older versions, made in the field order their writers used,
// open with their tables and their plot; damaged ones are refused with a
// reason. The files of tests/documents/older are the builder's output (set
// ZOR_WRITE_OLDER_DOCUMENTS=1 to write them again).
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "core/binio.h"
#include "documents/doc_test_support.h"
#include "plots/model/plot_list.h"
#include "plots/model/plot_records.h"
#include "shell/program.h"
#include "tables/table_model.h"

namespace zor::doctest {
namespace {

std::string OlderFolder() { return std::string(ZOR_TESTDATA_DIR) + "/../../tests/documents/older"; }

// One layout: the header text and the version number the reader makes of it.
struct OlderLayout {
  const char* file;
  const char* header;
  double V;
};

constexpr OlderLayout kLayouts[] = {
    {"v3_3_no_mode.zor", "3.3", 3.3001},  // no mode character: one tab, 6-byte reals
    {"v5_0.zor", "X5.0", 5.0001},         // bare table bodies, short plot records
    {"v6_0.zor", "X6.0", 6.0001},         // tables sections, Integral count alone
    {"v8_0.zor", "X8.0", 8.0001},         // the old Integral form
    {"v9_2.zor", "X9.2", 9.2001},         // 9.125 tables, unsized plot texts and objects
};

DocumentData BaseDocument() {
  DocumentData d;
  d.Equations = "x = 2\r\ny = x^2";
  d.Units = DefaultUnitInfo();
  d.Stop = DefaultStopCriteria();
  d.DefaultVars = DefaultVarInfo();
  for (const char* name : {"x", "y"}) {
    VariableRec v;
    v.Name = name;
    v.UCName = UpperName(name);
    v.Value = v.HoldValue = name[0] == 'x' ? 2 : 4;
    v.Guess = 1;
    v.Uncertainty = kNotSet;
    d.MainVariables.push_back(v);
  }
  d.Opaque = {};
  return d;
}

// A column of a table body in the 31-byte title layout.
void BodyColumn(ByteWriter& w, const std::string& title, const std::vector<double>& values, bool format) {
  w.ShortString(title, 30);
  for (double v : values) w.Extended(v);
  for (size_t i = 0; i < values.size(); ++i) w.U8(1);
  if (format) {
    w.U8(1);  // FixedDecimal
    w.I16(2);
  }
}

void ParametricBody(ByteWriter& w) {
  w.I16(2);  // columns
  w.I16(3);  // rows, no row information
  w.I16(1);  // the columns' Main variables
  w.I16(2);
  BodyColumn(w, "x", {1, 2, 3}, false);
  BodyColumn(w, "y", {1, 4, 9}, false);
}

void LookupBody(ByteWriter& w) {
  w.I16(2);
  w.I16(2);
  BodyColumn(w, std::string("T\r[C]\n") + static_cast<char>(120), {10, 20}, true);
  BodyColumn(w, "P", {9.99e98, 2.5}, true);  // the empty-cell mark of files before 4.72
}

void ArraysBody(ByteWriter& w) {
  w.I16(1);
  w.I16(2);
  w.I16(1);  // first index
  BodyColumn(w, "A[i]", {7, 8}, true);
}

void IntegralBody(ByteWriter& w) {
  w.I16(2);
  w.I16(2);
  BodyColumn(w, "t", {0, 1}, true);
  BodyColumn(w, "f", {5, 6}, true);
}

std::vector<uint8_t> TableRecord(const std::string& name) {
  Rec r(643);
  r.i32(0, 1).i32(24, 1).i32(28, 1).text(48, name).text(304, "copy.lkt").i32(603, 1).i32(607, 3);
  r.i32(619, 0x00FF00);
  return r.b;
}

void OldTables(ByteWriter& w, double V) {
  if (V < 5.5) {
    ParametricBody(w);
    LookupBody(w);
    if (V >= 3.2) ArraysBody(w);
    return;
  }
  for (int kind = 1; kind <= 2; ++kind) {
    w.I32(1);  // count
    w.U8(1);   // each table with its record
    w.I32(1);  // current
    const auto rec = TableRecord(kind == 1 ? "Runs" : "Steam");
    w.Bytes(rec.data(), rec.size());
    if (kind == 1) ParametricBody(w);
    else LookupBody(w);
  }
  w.I32(1);
  w.U8(0);
  w.I32(1);
  ArraysBody(w);
  if (V < 7.11) {
    w.I32(1);  // the Integral section is its count alone
  } else if (V < 9.125) {
    w.I32(1);
    w.U8(0);
    w.I32(1);
    w.I32(2);  // columns
    w.I32(2);  // rows
    for (int v : {10, 20, 300, 200}) w.I32(v);
    w.ShortString("Main", 255);
    for (int c = 0; c < 2; ++c) Put(w, Rec(172).i32(0, c + 1).text(16, c ? "f" : "t"));
    IntegralBody(w);
  } else {
    w.I32(1);
    w.U8(1);
    w.I32(1);
    const auto rec = TableRecord("Main");
    w.Bytes(rec.data(), rec.size());
    IntegralBody(w);
  }
  w.I32(0);
}

void OldPlots(ByteWriter& w, double V, bool mode) {
  if (V >= 3.9 && mode) w.I16(1);  // tabs
  w.I16(1);                        // curves
  PlotCurve c;
  c.NPts = 3;
  c.PlotType = 1;
  c.TableNo = 1;
  c.AxisVar = {1, 2};
  c.AxisName = {"x", "y"};
  c.MinV = {0, 0};
  c.MaxV = {4, 10};
  c.MajorTicks = {4, 5};
  std::vector<uint8_t> rec = EncodePlotCurve(c);
  const size_t curveSize = V < 5.5 ? 180 : V < 8.0 ? 300 : 524;
  rec.resize(curveSize);
  if (V >= 5.5) w.I32(static_cast<int32_t>(curveSize));
  w.Bytes(rec.data(), rec.size());
  for (const auto& a : {std::vector<double>{1, 2, 3}, std::vector<double>{1, 4, 9}}) {
    if (V < 3.91 || !mode) {
      for (double v : a) w.Real48(v);
      w.Zeros(4 * a.size());
    } else {
      for (double v : a) w.Extended(v);
    }
  }
  w.I16(1);  // texts
  PlotText t;
  t.theRect = {50, 20, 120, 40};
  t.SizeNo = 10;
  t.ColorNo = 2;
  const auto trec = EncodePlotText(t, "label");
  w.Bytes(trec.data(), V < 5.5 ? 122 : 152);
  if (V >= 4.015) {
    w.I16(1);  // objects: a line
    PlotObject o;
    o.ObjectType = 0;
    o.theRect = {10, 10, 60, 60};
    o.Curvature = 3;
    const auto orec = EncodePlotObject(o);
    w.Bytes(orec.data(), V < 5.5 ? 67 : 115);
  }
  PlotSettings s;
  s.PlotClipRect = {60, 30, 460, 330};
  const auto srec = EncodePlotSettings(s);
  if (V >= 5.5) w.I32(423);
  w.Bytes(srec.data(), V < 5.5 ? 79 : 423);
}

void OldWindowPlacement(ByteWriter& w, double V) {
  int count = kLoopedWindowSlots;
  if (V < 3.9) count = 9;
  else w.I16(static_cast<int16_t>(count));
  for (int s = 1; s <= count; ++s) {
    for (int v : {20, 20, 400, 300}) w.I16(static_cast<int16_t>(v));
    w.Bool(s == 1);
    w.Zeros(10);
  }
  w.I16(1);  // active window
}

void OldUncertainty(ByteWriter& w) {
  const int m = 30;
  w.I32(m);
  w.U8(0);
  w.U8(0);
  w.Zeros(16);
  w.Zeros(4 * (m + 1));
  for (int i = 0; i <= 30; ++i) w.Extended(0);
  w.Zeros(2 * (m + 1) * 2 + (m + 1));
  w.I32(0);  // per-variable entries
  w.I32(0);
}

// The document of layout l, section by section in its writer's order.
// diagramItem: the Diagram holds one item besides its settings.
std::vector<uint8_t> OlderDocument(const OlderLayout& l, bool diagramItem = false) {
  const double V = l.V;
  const bool mode = l.header[0] == 'X';
  const DocumentData d = BaseDocument();
  // Header, text, unit system, stop criteria, default information and the
  // Main variables as the writer of the 9.369 form lays them out; the unit
  // system was 15 bytes before 6.418.
  const std::vector<uint8_t> current = EncodeBinaryDocument(d, true);
  ByteReader cr(current);
  cr.Skip(16);
  const size_t textLen = static_cast<size_t>(cr.I32());
  ByteWriter w;
  w.ShortString(l.header, 15);
  const size_t unitAt = 20 + textLen;
  w.Bytes(current.data() + 16, unitAt - 16);
  w.Bytes(current.data() + unitAt, V < 6.418 ? 15 : 32);
  const size_t varsEnd = unitAt + 32 + 28 + 1664 + 2 + 122 * d.MainVariables.size();
  w.Bytes(current.data() + unitAt + 32, varsEnd - unitAt - 32);
  OldTables(w, V);
  OldPlots(w, V, mode);
  const auto ob = DefaultOptionsBlock();
  w.Bytes(ob.data(), 43);
  OldWindowPlacement(w, V);
  if (V >= 3.51) {
    if (V >= 4.07) {
      ByteWriter dg;
      WriteEmptyDiagram(dg, true);
      std::vector<uint8_t> b = dg.data();
      if (diagramItem) {
        b[4] = 2;  // the settings record and one item
        Rec item(75);
        item.i16(73, 1);
        b.insert(b.end(), item.b.begin(), item.b.end());
        b.push_back(1);
        b.push_back('A');
      }
      w.Bytes(b.data(), b.size());
    } else {
      w.I32(0);  // no background picture
    }
  }
  if (V >= 4.42) WriteEmptyStringList(w);
  if (V >= 4.43) {
    if (V >= 5.5) {
      WriteEmptyDiagramObjects(w, true);
    } else {
      w.I16(1);
      Put(w, Rec(67).u8(0, 5));
      w.I32(0);
    }
  }
  if (V >= 4.6) w.I16(0);  // subprograms
  if (V >= 4.617) OldUncertainty(w);
  if (V >= 5.042) w.I32(0);  // custom colours
  if (V >= 6.38) w.I32(0);   // routine parameters
  if (V >= 6.89) {
    w.I32(static_cast<int32_t>(d.MainVariables.size()));
    w.I32(0);
  }
  return w.data();
}

class OlderDocumentTest : public DocumentTest {
 protected:
  void SetUp() override {
    StartProgram();
    DocumentTest::SetUp();
  }
  void TearDown() override {
    ResetDocument();
    DocumentTest::TearDown();
  }
};

TEST_F(OlderDocumentTest, StoredFilesAreTheBuildersOutput) {
  const bool write = std::getenv("ZOR_WRITE_OLDER_DOCUMENTS") != nullptr;
  for (const OlderLayout& l : kLayouts) {
    SCOPED_TRACE(l.file);
    const std::string path = OlderFolder() + "/" + l.file;
    if (write) WriteBytes(path, OlderDocument(l));
    EXPECT_EQ(FirstDifference(ReadBytes(path), OlderDocument(l)), -1);
  }
}

TEST_F(OlderDocumentTest, EachOlderLayoutOpensWithItsTablesAndItsPlot) {
  for (const OlderLayout& l : kLayouts) {
    SCOPED_TRACE(l.file);
    ResetDocument();
    warnings.items.clear();
    alerts.last_text.clear();
    ASSERT_TRUE(ReadDocumentFile(false, OlderFolder() + "/" + l.file)) << alerts.last_text;
    EXPECT_EQ(Editor().Text(), "x = 2\ny = x^2");  // CR LF is one line break
    EXPECT_NEAR(OpenDocument().DocumentVersion, l.V, 1e-9);
    EXPECT_FALSE(OpenDocument().Incomplete);
    EXPECT_TRUE(warnings.items.empty()) << (warnings.items.empty() ? "" : warnings.items[0]);

    const TableRec* par = CurrentTable(kTableParametric);
    ASSERT_TRUE(par);
    EXPECT_EQ(par->Name, l.V < 5.5 ? "Table 1" : "Runs");
    ASSERT_EQ(par->ColumnCount(), 2);
    EXPECT_EQ(par->Col(2)->Title, "y");
    EXPECT_EQ(par->Cell(3, 2), 9);
    const TableRec* look = CurrentTable(kTableLookup);
    ASSERT_TRUE(look);
    EXPECT_EQ(look->Name, l.V < 5.5 ? "Lookup 1" : "Steam");
    EXPECT_EQ(look->Col(1)->Title, "T\r[C]");
    EXPECT_EQ(look->Col(1)->ColWidth, 120);
    EXPECT_EQ(look->Cell(2, 2), 2.5);
    EXPECT_EQ(look->IsSet(1, 2), l.V >= 4.72);  // 9.99E98 was the empty-cell mark
    if (l.V >= 5.5) {
      // Before 6.511 the text after the name was the copy-to-lookup name.
      EXPECT_EQ(look->Description, l.V < 6.511 ? "" : "copy.lkt");
      EXPECT_EQ(look->TabColor, l.V < 6.516 ? TableRec{}.TabColor : 0x00FF00u);
    }
    const TableRec* arr = CurrentTable(kTableArrays);
    ASSERT_TRUE(arr);
    EXPECT_EQ(arr->Cell(2, 1), 8);
    const TableRec* integral = CurrentTable(kTableIntegral);
    EXPECT_EQ(integral != nullptr, l.V >= 7.11);
    if (integral) {
      EXPECT_EQ(integral->Name, "Main");
      EXPECT_EQ(integral->Cell(2, 2), 6);
    }

    ASSERT_EQ(Plots().Count(), 1);
    const PlotTab* tab = Plots().Tab(1);
    ASSERT_EQ(tab->Curves.size(), 1u);
    EXPECT_EQ(tab->Curves[0].X, (std::vector<double>{1, 2, 3}));
    EXPECT_EQ(tab->Curves[0].Y, (std::vector<double>{1, 4, 9}));
    ASSERT_EQ(tab->Texts.size(), 1u);
    EXPECT_EQ(tab->Texts[0].theText, "label");
    // A file without mode character places its texts by their position.
    EXPECT_EQ(tab->Texts[0].theRect.Left, l.header[0] == 'X' ? 50 : 240);
    EXPECT_EQ(tab->Objects.size(), l.V >= 4.015 ? 1u : 0u);
    if (l.V < 5.5) EXPECT_EQ(tab->UserCaption, "y vs x");
  }
}

// Texts and objects of files before 5.507 were placed from the top of the
// plot area; they move down by the height of the Plot window's tab strip.
TEST_F(OlderDocumentTest, OlderTextsMoveBelowTheTabStrip) {
  const int held = Plots().TabStripHeight;
  for (const OlderLayout& l : kLayouts) {
    SCOPED_TRACE(l.file);
    int top[2] = {0, 0};
    for (int strip : {0, 23}) {
      Plots().TabStripHeight = strip;
      ResetDocument();
      ASSERT_TRUE(ReadDocumentFile(false, OlderFolder() + "/" + l.file)) << alerts.last_text;
      ASSERT_EQ(Plots().Count(), 1);
      ASSERT_EQ(Plots().Tab(1)->Texts.size(), 1u);
      top[strip == 0 ? 0 : 1] = Plots().Tab(1)->Texts[0].theRect.Top;
    }
    EXPECT_EQ(top[1] - top[0], l.V < 5.507 ? 23 : 0);
  }
  Plots().TabStripHeight = held;
}

TEST_F(OlderDocumentTest, OlderDocumentSavesInTheCurrentLayoutAndReadsBack) {
  ASSERT_TRUE(ReadDocumentFile(false, OlderFolder() + "/v5_0.zor"));
  ASSERT_TRUE(SaveDocument(Path("again.zor")));
  ResetDocument();
  ASSERT_TRUE(ReadDocumentFile(false, Path("again.zor")));
  EXPECT_NEAR(OpenDocument().DocumentVersion, ProgramDocumentVersion(), 1e-9);
  ASSERT_TRUE(CurrentTable(kTableLookup));
  EXPECT_EQ(CurrentTable(kTableLookup)->Cell(2, 2), 2.5);
  ASSERT_EQ(Plots().Count(), 1);
  EXPECT_EQ(Plots().Tab(1)->Curves.at(0).Y, (std::vector<double>{1, 4, 9}));
  EXPECT_EQ(Plots().Tab(1)->Texts.at(0).theText, "label");
}

// A damaged older document is refused with a reason at every length it can
// be cut to, and a Diagram the program cannot carry over is named before a save.
TEST_F(OlderDocumentTest, DamagedOlderDocumentsAreRefusedWithAReason) {
  for (const OlderLayout& l : kLayouts) {
    SCOPED_TRACE(l.file);
    const std::vector<uint8_t> full = OlderDocument(l);
    int refused = 0;
    for (size_t n = 0; n < full.size(); ++n) {
      DocumentData d;
      DecodeError err;
      if (DecodeBinaryDocument(full.data(), n, d, err)) continue;  // cut in the optional tail sections
      EXPECT_FALSE(err.Reason.empty()) << n;
      ++refused;
    }
    EXPECT_GT(refused, static_cast<int>(full.size()) / 2);
  }
  // A 6.0 document whose Diagram holds an item opens with a warning, and a
  // save asks first: the Diagram of that layout is not carried over.
  WriteBytes(Path("diagram.zor"), OlderDocument(kLayouts[2], true));
  ASSERT_TRUE(ReadDocumentFile(false, Path("diagram.zor")));
  EXPECT_TRUE(OpenDocument().Incomplete);
  EXPECT_FALSE(warnings.items.empty());
  ASSERT_TRUE(CurrentTable(kTableParametric));
  EXPECT_EQ(Plots().Count(), 1);
  alerts.answer = kModalNo;
  EXPECT_FALSE(SaveDocument(Path("diagram.zor")));
  alerts.answer = 0;
}

}  // namespace
}  // namespace zor::doctest
