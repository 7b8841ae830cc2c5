// The X-Y-Z plot setup model over real tables: the limits it proposes, the
// checks of OK, the curve records of each kind, the recorded macro line and
// its replay, the failures of gathering and gridding and Abort.
#include "plots/dialogs/contour_setup.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>

#include "core/host.h"
#include "core/macro_recorder.h"
#include "core/numformat.h"
#include "plots/model/curve_layouts.h"
#include "plots/model/plot_section.h"
#include "solver/text_test_fixture.h"
#include "tables/table_model.h"

namespace zor {
namespace {

class AbortAfter : public ProgressHost {
 public:
  explicit AbortAfter(int polls) : left_(polls) {}
  bool AbortRequested() override { return --left_ < 0; }

 private:
  int left_;
};

class ContourSetupTest : public testing_support::EquationTextTest {
 protected:
  void SetUp() override {
    EquationTextTest::SetUp();
    InstallAlertHost(&alerts);
    InstallMacroRecorder(&recorder);
    ResetAllTables();
    Plots().DisposeAll();
    ContourKept() = ContourKeptSettings{};
  }
  void TearDown() override {
    InstallMacroRecorder(nullptr);
    Plots().DisposeAll();
    ResetAllTables();
    ContourKept() = ContourKeptSettings{};
    EquationTextTest::TearDown();
  }
  // A Lookup table of `rows` rows whose columns Column1.. hold f(row, column).
  TableRec* MakeTable(const char* name, int rows, int cols, const std::function<double(int, int)>& f) {
    TableRec* t = NewTable(kTableLookup, rows, cols, name);
    for (int r = 1; r <= rows; ++r)
      for (int c = 1; c <= cols; ++c) t->SetCell(r, c, f(r, c));
    return t;
  }
  // Scattered samples of z = x on [0, 1]^2 with a colour column 10 - y:
  // columns X, Y, Z, C.
  TableRec* PlaneTable(int rows) {
    return MakeTable("Plane", rows, 4, [rows](int r, int c) {
      const double x = std::fmod(r * 0.618034, 1.0), y = std::fmod(r * 0.7548777, 1.0);
      return c == 1 ? x : c == 2 ? y : c == 3 ? x : 10 - y;
    });
  }
  ContourSetupModel Opened(ContourKind kind) {
    ContourSetupModel m;
    EXPECT_TRUE(m.FormActivate());
    m.ChooseX(0);
    m.ChooseY(1);
    m.ChooseZ(2);
    m.SetKind(kind);
    return m;
  }
  HeadlessAlertHost alerts;
  CollectingMacroRecorder recorder;
};

TEST_F(ContourSetupTest, ProposedLimitsFromTheData) {
  // X 0.3..9.7, Y 0.05..2000 (geometric), Z -2.5..7.25.
  MakeTable("Scales", 20, 3, [](int r, int c) {
    const double f = (r - 1) / 19.0;
    return c == 1 ? 0.3 + 9.4 * f : c == 2 ? 0.05 * std::pow(40000.0, f) : -2.5 + 9.75 * f;
  });
  ContourSetupModel m;
  ASSERT_TRUE(m.FormActivate());
  EXPECT_EQ(m.Title, "Plot 1");
  EXPECT_EQ(m.MinText[0], "0");
  EXPECT_EQ(m.MaxText[0], "10");
  EXPECT_EQ(m.IntervalText[0], "1");
  EXPECT_EQ(m.Digits[0], 1);
  m.SetLog(2, true);
  EXPECT_NEAR(m.tMinV[1], 0.01, 1e-15);
  EXPECT_NEAR(m.tMaxV[1], 10000, 1e-9);
  EXPECT_EQ(m.Digits[1], 0);
  // Z: the exact data extremes, a tenth of the range as interval.
  EXPECT_EQ(m.tMinV[2], -2.5);
  EXPECT_EQ(m.tMaxV[2], 7.25);
  EXPECT_EQ(m.MinText[2], FormatNumber(-2.5, DecForm{3, 3}));
  EXPECT_EQ(m.IntervalText[2], FormatNumber(0.975, DecForm{3, 3}));
  // A column chosen with Ctrl held keeps the limits.
  m.EditLimit(1, 0, "-3");
  m.ChooseX(1, true);
  EXPECT_EQ(m.MinText[0], "-3");

  // "2-D table data" on 12 columns of 30 rows.
  MakeTable("Block", 30, 12, [](int r, int c) { return r * c; });
  m.ChooseTableTab(1);
  m.TableRBClick();
  EXPECT_EQ(m.MinText[0], "1");
  EXPECT_EQ(m.MaxText[0], "12");
  EXPECT_EQ(m.IntervalText[0], "1");
  EXPECT_EQ(m.MinText[1], "1");
  EXPECT_EQ(m.MaxText[1], "30");
  EXPECT_EQ(m.IntervalText[1], "3");
  EXPECT_EQ(m.tMaxV[2], 360);
}

TEST_F(ContourSetupTest, TwoDimensionalDataNeedTwentyCells) {
  MakeTable("Cells", 6, 4, [](int r, int c) { return r + 0.1 * c * c; });
  struct Case {
    const char* firstCol;
    const char* lastCol;
    const char* lastRow;
    bool ok;
  } cases[] = {{"1", "4", "5", true}, {"2", "4", "6", false}};
  for (const Case& c : cases) {
    ContourSetupModel m = Opened(ContourKind::Bands);
    m.TableRBClick();
    m.FirstCol2D = c.firstCol;
    m.LastCol2D = c.lastCol;
    m.LastRow2D = c.lastRow;
    alerts.last_text.clear();
    EXPECT_EQ(m.OKBtnClick(), c.ok) << c.lastCol;
    if (!c.ok) {
      EXPECT_EQ(alerts.last_text, "There is not enough data to prepare the contour plot.");
      EXPECT_EQ(Plots().Count(), 1);  // only the first case's plot
    } else {
      const PlotCurve& band = Plots().Tab(1)->Curves[0];
      EXPECT_EQ(band.Y[9], -99);  // the Z column of 2-D table data
      EXPECT_EQ(Plots().Tab(1)->Texts.size(), 2u);  // "Column" and "Row"
      EXPECT_EQ(Plots().Tab(1)->Texts[0].theText, "Column");
    }
  }
}

TEST_F(ContourSetupTest, ContourValuesAreChecked) {
  PlaneTable(60);
  {
    // 101 isometric lines are too many: the smallest interval is 1/49.
    ContourSetupModel m = Opened(ContourKind::Lines);
    m.EditLimit(3, 0, "0");
    m.EditLimit(3, 1, "1");
    m.EditLimit(3, 2, "0.01");
    EXPECT_FALSE(m.OKBtnClick());
    EXPECT_EQ(m.RefusedField, ContourField::IntervalZ);
    EXPECT_EQ(alerts.last_text, "The interval is too small.  For the specified range, the lower limit for the interval is " +
                                    FormatNumber(1.0 / 49, DecForm{3, 4}) + ".");
    EXPECT_EQ(Plots().Count(), 0);
    // Colour bands take up to 250 levels.
    m.SetKind(ContourKind::Bands);
    EXPECT_TRUE(m.OKBtnClick());
  }
  ContourSetupModel z = Opened(ContourKind::Lines);
  z.EditLimit(3, 2, "0");
  EXPECT_FALSE(z.OKBtnClick());
  EXPECT_EQ(z.RefusedField, ContourField::IntervalZ);
  z.EditLimit(3, 2, "0.1");
  z.EditLimit(1, 1, "-5");  // max below min
  EXPECT_FALSE(z.OKBtnClick());
  EXPECT_EQ(z.RefusedField, ContourField::MaxX);
  EXPECT_EQ(Plots().Count(), 1);
}

TEST_F(ContourSetupTest, IsometricLinesOneCurvePerLevelThatMeetsTheData) {
  PlaneTable(80);
  ContourSetupModel m = Opened(ContourKind::Lines);
  // Levels -1, -0.5 lie below the data and make no curves.
  m.EditLimit(3, 0, "-1");
  m.EditLimit(3, 1, "1");
  m.EditLimit(3, 2, "0.25");
  m.LegendBox = true;
  ASSERT_TRUE(m.OKBtnClick());
  const PlotTab& tab = *Plots().Tab(1);
  ASSERT_GE(tab.Curves.size(), 3u);
  for (size_t i = 0; i < tab.Curves.size(); ++i) {
    const PlotCurve& c = tab.Curves[i];
    EXPECT_EQ(c.PlotType, static_cast<uint8_t>(PlotKind::ContourPlot));
    EXPECT_EQ(c.PlotNo, static_cast<int>(i) + 1);
    EXPECT_EQ(c.NPts % 2, 0);
  }
  // z = x: each curve lies along one level, in rising order; its label
  // names the level.
  double previous = -1;
  for (size_t i = 0; i < tab.Curves.size(); ++i) {
    const PlotCurve& c = tab.Curves[i];
    double mean = 0;
    for (double x : c.X) mean += x / c.NPts;
    const double level = std::stod(tab.Texts[2 + i].theText);
    EXPECT_NEAR(mean, level, 0.03) << i;
    EXPECT_NEAR(std::fmod(level + 1, 0.25), 0, 1e-12) << level;
    EXPECT_GT(level, previous);
    previous = level;
  }
  // Two axis titles and one label per curve.
  EXPECT_EQ(tab.Texts.size(), 2 + tab.Curves.size());
  EXPECT_EQ(tab.Texts[0].theText, "Column1");
}

// A table of runs over a 5 x 5 grid of two inputs: the contour lines follow
// the data (the surface through the runs) within a tenth of the contour
// interval everywhere, the edges included, and every label stands inside the
// plot frame.
TEST_F(ContourSetupTest, GriddedRunsAreContouredAsTheyStand) {
  auto x = [](int r) { return 100.0 * ((r - 1) / 5 + 1); };
  auto y = [](int r) { return 300.0 + 50.0 * ((r - 1) % 5); };
  auto z = [](double px, double ty) { return 0.25 + 0.05 * std::log(px / 100) + 0.04 * std::sqrt((ty - 300) / 50); };
  MakeTable("Runs", 25, 3, [&](int r, int c) { return c == 1 ? x(r) : c == 2 ? y(r) : z(x(r), y(r)); });
  ContourSetupModel m = Opened(ContourKind::Lines);
  m.EditLimit(1, 0, "100");
  m.EditLimit(1, 1, "500");
  m.EditLimit(2, 0, "300");
  m.EditLimit(2, 1, "500");
  const double interval = 0.02;
  m.EditLimit(3, 0, "0.26");
  m.EditLimit(3, 1, "0.38");
  m.EditLimit(3, 2, "0.02");
  m.LegendBox = true;
  ASSERT_TRUE(m.OKBtnClick()) << alerts.last_text;
  const PlotTab& tab = *Plots().Tab(1);
  ASSERT_GE(tab.Curves.size(), 5u);
  // The data's own surface: bilinear between the runs.
  auto data = [&](double px, double ty) {
    const double fi = std::clamp((px - 100) / 100, 0.0, 4.0), fj = std::clamp((ty - 300) / 50, 0.0, 4.0);
    const int i = std::min(3, static_cast<int>(fi)), j = std::min(3, static_cast<int>(fj));
    const double u = fi - i, v = fj - j;
    auto at = [&](int a, int b) { return z(100.0 * (a + 1), 300.0 + 50.0 * b); };
    return (1 - u) * ((1 - v) * at(i, j) + v * at(i, j + 1)) + u * ((1 - v) * at(i + 1, j) + v * at(i + 1, j + 1));
  };
  for (size_t k = 0; k < tab.Curves.size(); ++k) {
    const PlotCurve& c = tab.Curves[k];
    const double level = std::stod(tab.Texts[2 + k].theText);
    double worst = 0;
    for (int p = 0; p < c.NPts; ++p)
      worst = std::max(worst, std::fabs(data(c.X[static_cast<size_t>(p)], c.Y[static_cast<size_t>(p)]) - level));
    EXPECT_LT(worst, interval / 10) << "level " << level;
    const SmallRect& r = tab.Texts[2 + k].theRect;
    EXPECT_GE(r.Left, tab.H0) << level;
    EXPECT_LE(r.Left + 7 * static_cast<int>(tab.Texts[2 + k].theText.size()), tab.HMax) << level;
    EXPECT_GE(r.Top, tab.VMax) << level;
    EXPECT_LE(r.Top + 12, tab.V0) << level;
  }
}

TEST_F(ContourSetupTest, CurveRecordsOfBandsSurfaceAndPoints) {
  PlaneTable(100);
  ContourSetupModel b = Opened(ContourKind::Bands);
  b.ResolutionPosition = 0;
  ASSERT_TRUE(b.OKBtnClick());
  const PlotCurve& band = Plots().Tab(1)->Curves[0];
  EXPECT_EQ(band.NPts, 2604);
  // The contour values as the edits show them.
  EXPECT_DOUBLE_EQ(band.Y[3], std::stod(b.MinText[2]));
  EXPECT_DOUBLE_EQ(band.Y[4], std::stod(b.MaxText[2]));
  EXPECT_DOUBLE_EQ(band.Y[5], std::stod(b.IntervalText[2]));
  EXPECT_EQ(band.Y[6], 1);
  EXPECT_EQ(band.Y[11], -5);
  const double marks[5] = {999, 0, 0, 1, 2};
  for (size_t i = 0; i < 5; ++i) EXPECT_EQ(band.Y[20 + i], marks[i]) << i;
  EXPECT_TRUE(BandedGridOf(band));
  // The colour legend right of the plot keeps the new tab's tool bar off it.
  const PlotTab& bt = *Plots().Tab(1);
  if (bt.Settings.BandedLegend) {
    EXPECT_GE(bt.Settings.ToolBar_Left, bt.HMax + 110);
    EXPECT_GT(bt.Settings.PlotWindowWidth, bt.Settings.ToolBar_Left);
  }

  ContourSetupModel s = Opened(ContourKind::Surface3D);
  EXPECT_EQ(s.ResolutionPosition, 0);  // the last resolution is kept
  s.ResolutionPosition = 25;
  ASSERT_TRUE(s.OKBtnClick());
  const PlotTab& st = *Plots().Tab(2);
  EXPECT_EQ(s.NGridX, 62);
  EXPECT_EQ(st.Curves[0].NPts, 63 * 63 + 20);
  EXPECT_TRUE(Surface3DOf(st.Curves[0]));
  const Plot3DView v = Stored3DView(st);
  EXPECT_EQ(v.TrackBars[3], 150);
  EXPECT_EQ(v.Camera[2], 8);
  // The surface of z = x rises along X: heights 0 .. 1.
  const auto s3 = *Surface3DOf(st.Curves[0]);
  EXPECT_NEAR(*SurfaceHeight(st.Curves[0], s3, 0, 30), 0, 0.05);
  EXPECT_NEAR(*SurfaceHeight(st.Curves[0], s3, 62, 30), 1, 0.05);

  ContourSetupModel p = Opened(ContourKind::Points3D);
  p.EditLimit(3, 0, "5");
  p.EditLimit(3, 1, "6");  // no Z lies in 5..6
  ASSERT_TRUE(p.OKBtnClick());
  EXPECT_EQ(Plots().Tab(3)->Curves[0].NPts, 20);
  EXPECT_EQ(Plots().Tab(3)->Curves[0].YScale, 2);
}

TEST_F(ContourSetupTest, ColourVariableOfASurface) {
  PlaneTable(60);
  ContourSetupModel m = Opened(ContourKind::Surface3D);
  EXPECT_EQ(m.ZGroupCaption, "[ Z-Axis Variable ]");
  m.GroupBox3Click();
  EXPECT_EQ(m.ZGroupCaption, "[ Color Variable ]");
  EXPECT_TRUE(m.ZListYellow);
  m.ChooseZ(3);  // the colour column 10 - y
  // The Z edits show the colour range (disabled).
  EXPECT_GT(m.tMinV[3], 9);
  EXPECT_LE(m.tMaxV[3], 10);
  EXPECT_EQ(m.MaxText[2], FormatNumber(m.tMaxV[3], DecForm{3, 3}));
  EXPECT_FALSE(m.LimitsEnabled[2]);
  m.GroupBox3Click();
  EXPECT_EQ(m.ZItem, 2);
  EXPECT_EQ(m.ZAxisColorItemIndex, 3);
  ASSERT_TRUE(m.OKBtnClick());
  const PlotCurve& c = Plots().Tab(1)->Curves[0];
  EXPECT_EQ(c.ContourColorVarName, "Column4");
  const auto s3 = *Surface3DOf(c);
  // Colour follows 10 - y: high at y's low end.
  EXPECT_GT(*SurfaceColor(c, s3, 30, 0), 0.9);
  EXPECT_LT(*SurfaceColor(c, s3, 30, 62), 0.1);
  // The colour title.
  bool colourTitle = false;
  for (const PlotText& t : Plots().Tab(1)->Texts) colourTitle |= t.theText.rfind("color: ", 0) == 0;
  EXPECT_TRUE(colourTitle);
}

TEST_F(ContourSetupTest, RecordedLineReplaysToTheSameCurve) {
  PlaneTable(70);
  ContourSetupModel m = Opened(ContourKind::Surface3D);
  m.LegendBox = false;
  m.ResolutionPosition = 25;
  ASSERT_TRUE(m.OKBtnClick());
  ASSERT_EQ(recorder.lines.size(), 1u);
  const std::string line = recorder.lines[0];
  EXPECT_EQ(line, "NEWCONTOURPLOT  TABLE='Plane'  X=Column1  Y=Column2  Z=Column3  TYPE=3DSurface  LEGEND=NO  RESOLUTION=25");
  ASSERT_TRUE(ReplayContourLine(line));
  ASSERT_EQ(Plots().Count(), 2);
  EXPECT_EQ(Plots().Tab(2)->Curves[0].X, Plots().Tab(1)->Curves[0].X);
  EXPECT_EQ(Plots().Tab(2)->Curves[0].Y, Plots().Tab(1)->Curves[0].Y);

  // Typed limits are recorded and replayed.
  recorder.lines.clear();
  ContourSetupModel b = Opened(ContourKind::Gradient);
  EXPECT_FALSE(b.LegendBox);  // kept from the last OK
  b.LegendBox = true;
  b.EditLimit(3, 2, "0.2");
  b.EditLimit(1, 1, "1.5");
  ASSERT_TRUE(b.OKBtnClick());
  ASSERT_EQ(recorder.lines.size(), 1u);
  EXPECT_NE(recorder.lines[0].find("TYPE=Gradient  LEGEND=YES  RESOLUTION=25  XMAX=1.5  ZINT=0.2"), std::string::npos)
      << recorder.lines[0];
  ASSERT_TRUE(ReplayContourLine(recorder.lines[0]));
  EXPECT_EQ(Plots().Tab(4)->Curves[0].X, Plots().Tab(3)->Curves[0].X);
  EXPECT_EQ(Plots().Tab(4)->Curves[0].Y[5], 0.2);
  EXPECT_FALSE(ReplayContourLine("NEWCONTOURPLOT  TABLE='Nowhere'  X=a  Y=b  Z=c  TYPE=Isometric"));
}

TEST_F(ContourSetupTest, RecordedThreeDKindsReplayAsTheirOwnKind) {
  PlaneTable(50);
  const std::pair<ContourKind, const char*> cases[] = {{ContourKind::Points3D, "  TYPE=3DPoints  "},
                                                       {ContourKind::Surface3D, "  TYPE=3DSurface  "}};
  for (const auto& [kind, word] : cases) {
    SCOPED_TRACE(word);
    recorder.lines.clear();
    ContourSetupModel m = Opened(kind);
    ASSERT_TRUE(m.OKBtnClick());
    ASSERT_EQ(recorder.lines.size(), 1u);
    EXPECT_NE(recorder.lines[0].find(word), std::string::npos) << recorder.lines[0];
    const int made = Plots().Count();
    ASSERT_TRUE(ReplayContourLine(recorder.lines[0]));
    ASSERT_EQ(Plots().Count(), made + 1);
    const PlotCurve& first = Plots().Tab(made)->Curves[0];
    const PlotCurve& again = Plots().Tab(made + 1)->Curves[0];
    EXPECT_EQ(again.YScale, kind == ContourKind::Points3D ? 2 : first.YScale);
    EXPECT_EQ(Surface3DOf(again).has_value(), kind == ContourKind::Surface3D);
    EXPECT_EQ(again.NPts, first.NPts);
    EXPECT_EQ(again.X, first.X);
    EXPECT_EQ(again.Y, first.Y);
  }
  // A line with an empty kind, as older recordings of a surface have.
  ASSERT_TRUE(ReplayContourLine("NEWCONTOURPLOT  TABLE='Plane'  X=Column1  Y=Column2  Z=Column3  TYPE=  LEGEND=NO"));
  EXPECT_TRUE(Surface3DOf(Plots().Tab(Plots().Count())->Curves[0]).has_value());
}

TEST_F(ContourSetupTest, MissingValuesAskOnceAndNoAbandonsThePlot) {
  TableRec* t = PlaneTable(40);
  t->SetCell(7, 3, kNotSet);
  t->SetCell(9, 1, kNotSet);
  alerts.answer = kModalNo;
  ContourSetupModel m = Opened(ContourKind::Bands);
  EXPECT_FALSE(m.OKBtnClick());
  EXPECT_EQ(alerts.last_text, "Missing data in row 7 for Column3.  Continue plotting all remaining data? ");
  EXPECT_EQ(Plots().Count(), 0);
  alerts.answer = kModalYes;
  const int asked = alerts.count;
  ASSERT_TRUE(m.OKBtnClick());
  EXPECT_EQ(alerts.count, asked + 1);  // once for both rows
  // Later OKs of the same dialog do not ask again.
  EXPECT_FALSE(m.doPlotDataWarnings);
  ASSERT_TRUE(m.OKBtnClick());
  EXPECT_EQ(alerts.count, asked + 1);
}

TEST_F(ContourSetupTest, GriddingFailuresDiscardTheNewPlot) {
  // Two rows at the same place, no smoothing: one point, a singular system.
  MakeTable("Twice", 2, 3, [](int r, int c) { return c == 3 ? r : 0.5; });
  Plots().CreateTab();
  Plots().Select(0);
  ContourSetupModel m = Opened(ContourKind::Bands);
  m.SmoothPosition = 0;
  m.EditLimit(1, 0, "0");
  m.EditLimit(1, 1, "1");
  m.EditLimit(2, 0, "0");
  m.EditLimit(2, 1, "1");
  EXPECT_FALSE(m.OKBtnClick());
  EXPECT_EQ(alerts.last_text, "Singularity encountered.");
  EXPECT_EQ(Plots().Count(), 1);
  // The bi-quadratic method has its own message.
  m.SetMethod(1);
  EXPECT_FALSE(m.OKBtnClick());
  EXPECT_EQ(alerts.last_text.rfind("Singularity encountered while preparing the plot", 0), 0u);
  EXPECT_EQ(Plots().Count(), 1);
  EXPECT_EQ(Plots().Current, 0);
}

TEST_F(ContourSetupTest, AbortDiscardsThePlotAndRestoresTheCurrentOne) {
  PlaneTable(2000);
  Plots().CreateTab();
  Plots().CreateTab();
  Plots().Select(0);
  ContourSetupModel m = Opened(ContourKind::Bands);
  m.ResolutionPosition = 101;  // 100 x 100 cells: 2000 points stay
  AbortAfter stop(20);
  m.Progress = &stop;
  EXPECT_FALSE(m.OKBtnClick());
  EXPECT_TRUE(m.Aborted);
  EXPECT_EQ(Plots().Count(), 2);
  EXPECT_EQ(Plots().Current, 0);
  EXPECT_EQ(m.PlotNumber, 1);
}

TEST_F(ContourSetupTest, PointsOverlayOnASurface) {
  PlaneTable(50);
  ASSERT_TRUE(Opened(ContourKind::Surface3D).OKBtnClick());
  ContourSetupModel o;
  ASSERT_TRUE(o.FormActivate(ContourSetupModel::Mode::Overlay));
  EXPECT_EQ(o.Kind, ContourKind::Points3D);
  EXPECT_EQ(o.KindEnabled, (std::array<bool, 5>{false, false, false, false, true}));
  EXPECT_FALSE(o.LimitsEnabled[0]);  // the surface's limits stand
  o.PointColor = 4;
  ASSERT_TRUE(o.OKBtnClick());
  const PlotTab& tab = *Plots().Tab(1);
  ASSERT_EQ(tab.Curves.size(), 2u);
  EXPECT_EQ(tab.Curves[1].PlotNo, 2);
  EXPECT_EQ(tab.Curves[1].ColorNo, 4);
  EXPECT_GT(PointSet3DCount(tab.Curves[1]), 40);  // a few may lie beyond the rounded Z limits
  EXPECT_TRUE(Surface3DOf(tab.Curves[0]));
}

TEST_F(ContourSetupTest, CurvesSurviveTheDocumentCodec) {
  PlaneTable(90);
  ASSERT_TRUE(Opened(ContourKind::Gradient).OKBtnClick());
  ASSERT_TRUE(Opened(ContourKind::Surface3D).OKBtnClick());
  ContourSetupModel p = Opened(ContourKind::Points3D);
  ASSERT_TRUE(p.OKBtnClick());
  const std::vector<uint8_t> bytes = WritePlotSection(Plots().Tabs, false);
  std::vector<PlotTab> back;
  ASSERT_TRUE(ReadPlotSection(bytes.data(), bytes.size(), PlotSectionOptions{}, back).Ok);
  ASSERT_EQ(back.size(), 3u);
  for (size_t t = 0; t < 3; ++t) {
    const PlotCurve &a = Plots().Tabs[t].Curves[0], &b = back[t].Curves[0];
    EXPECT_EQ(a.NPts, b.NPts);
    EXPECT_EQ(a.X, b.X) << t;
    EXPECT_EQ(a.Y, b.Y) << t;
    EXPECT_EQ(a.YScale, b.YScale);
  }
  // Points on the edge of the rounded Z limits may fall outside.
  EXPECT_GT(PointSet3DCount(back[2].Curves[0]), 80);
}

TEST_F(ContourSetupTest, UpdateKeepsBandSettingsAndRemembersTheColumns) {
  PlaneTable(60);
  ContourSetupModel b = Opened(ContourKind::Bands);
  ASSERT_TRUE(b.OKBtnClick());
  Plots().Tab(1)->Curves[0].Y[6] = 0;  // full spectrum off
  ContourSetupModel u;
  ASSERT_TRUE(u.FormActivate(ContourSetupModel::Mode::Update));
  EXPECT_EQ(u.Kind, ContourKind::Bands);
  EXPECT_EQ(u.ZItem, 2);
  u.SetKind(ContourKind::Gradient);
  ASSERT_TRUE(u.OKBtnClick());
  EXPECT_EQ(Plots().Count(), 1);
  const PlotCurve& c = Plots().Tab(1)->Curves[0];
  EXPECT_EQ(c.Y[6], 0);
  EXPECT_EQ(c.Y[11], 5);
  // The next new plot starts from the remembered choices.
  ContourSetupModel n;
  ASSERT_TRUE(n.FormActivate());
  EXPECT_EQ(n.ZItem, 2);
  EXPECT_EQ(n.Title, "Plot 2");
}

// A whole pipeline with a known answer: samples of a quadratic surface in a
// table, gridded by bi-quadratic fits into colour bands, come back as the
// surface at every grid node.
TEST_F(ContourSetupTest, BiquadraticBandsOfAQuadraticSurface) {
  auto f = [](double x, double y) { return 1 + 2 * x + 3 * y + 4 * x * x + 5 * y * y + 6 * x * y; };
  MakeTable("Quadratic", 150, 3, [&](int r, int c) {
    const double x = std::fmod(r * 0.618034, 1.0) * 4 - 2, y = std::fmod(r * 0.7548777, 1.0) * 2;
    return c == 1 ? x : c == 2 ? y : f(x, y);
  });
  ContourSetupModel m = Opened(ContourKind::Bands);
  m.SetMethod(1);
  m.EditLimit(1, 0, "-2");
  m.EditLimit(1, 1, "2");
  m.EditLimit(2, 0, "0");
  m.EditLimit(2, 1, "2");
  ASSERT_TRUE(m.OKBtnClick());
  const PlotCurve& c = Plots().Tab(1)->Curves[0];
  const auto g = *BandedGridOf(c);
  for (int i = 0; i <= g.nx; i += 7)
    for (int j = 0; j <= g.nx; j += 5) {
      const double x = -2 + 4.0 * i / g.nx, y = 2.0 * j / g.nx;
      EXPECT_NEAR(*BandedZ(c, g, i, j), f(x, y), 1e-8 * std::max(1.0, std::fabs(f(x, y))));
    }
}

}  // namespace
}  // namespace zor
