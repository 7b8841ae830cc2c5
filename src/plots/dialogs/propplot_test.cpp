// The property plot model over the program's own substances: the dialog's
// layout rules, the diagrams OK builds (checked against published property
// values of water, R134a and moist air), the labels and titles, the axes,
// the recorded macro line and its replay, and the entries OK refuses.
#include "plots/dialogs/propplot.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "core/macro_recorder.h"
#include "core/substances.h"
#include "core/text_measure.h"
#include "plots/model/plot_list.h"
#include "properties/eos/geneos.h"
#include "solver/text_test_fixture.h"

namespace zor {
namespace {

TEST(PropPlotNumbers, RoundingUnitsAndLabelTexts) {
  const struct {
    int n;
    double x, rounded;
  } rounding[] = {{2, 123.456, 125}, {2, 0.012345, 0.012}, {1, 57.3, 60}, {2, 120.4, 120}, {2, -123.456, -125}, {2, 0, 0}};
  for (const auto& c : rounding) EXPECT_NEAR(RoundIsolineValue(c.n, c.x), c.rounded, 1e-12) << c.n << " " << c.x;

  UnitInfoRec si;  // SI, mass basis, C, kPa, kJ
  int digits = -1;
  EXPECT_EQ(SUnits(6, si, &digits), " [m\\u3\\/kg]");
  EXPECT_EQ(digits, 3);
  EXPECT_EQ(SUnits(-6, si), " [m3/kg]");
  EXPECT_EQ(SUnits(1, si), " [\u00B0C]");
  UnitInfoRec eng = si;
  eng.Units = UnitType::Eng;
  eng.Specific = SpecificType::Molar;
  eng.TUnits = TUnitType::KR;
  EXPECT_EQ(SUnits(5, eng, &digits), " [Btu/lbmol-R]");
  EXPECT_EQ(SUnits(1, eng), " [R]");
  EXPECT_EQ(SUnits(2, eng, &digits), " [psia]");
  EXPECT_EQ(digits, 1);

  UnitInfo() = UnitInfoRec{};
  EXPECT_EQ(IsolineLabelText(2.5E+05, 2), " 2.5E5 kPa ");
  EXPECT_EQ(IsolineLabelText(150, 1), " 150\u00B0C ");
  EXPECT_EQ(IsolineLabelText(0.4, 7), " 0.4 ");
}

TEST(PropPlotNumbers, AxisScalesLinearAndLogarithmic) {
  auto scale = [](double lo, double hi, bool log) {
    std::vector<PlotCurve> curves(2);
    curves[0].Y = {lo, (lo + hi) / 2};
    curves[1].Y = {hi};
    curves[1].LogLinear[1] = log ? 1 : 0;
    ScalePropertyAxis(curves, 2);
    EXPECT_EQ(curves[0].MinV[1], curves[1].MinV[1]);  // every curve gets the scale
    return curves[1];
  };
  const PlotCurve a = scale(3.7, 96.2, false);
  EXPECT_DOUBLE_EQ(a.MinV[1], 0);
  EXPECT_DOUBLE_EQ(a.MaxV[1], 100);
  EXPECT_EQ(a.MajorTicks[1], 10);
  EXPECT_DOUBLE_EQ(a.Interval[1], 10);
  EXPECT_EQ(a.PlotDigits[1], 0);
  const PlotCurve b = scale(0.0123, 0.0456, false);
  EXPECT_NEAR(b.MinV[1], 0.01, 1e-12);
  EXPECT_NEAR(b.MaxV[1], 0.05, 1e-12);
  EXPECT_NEAR(b.Interval[1], 0.005, 1e-12);
  EXPECT_EQ(b.PlotDigits[1], 3);
  EXPECT_EQ(b.Style[1], 1);
  const PlotCurve c = scale(0.5, 5000, true);
  EXPECT_NEAR(c.MinV[1], 0.1, 1e-12);
  EXPECT_NEAR(c.MaxV[1], 10000, 1e-9);
  EXPECT_EQ(c.MajorTicks[1], 5);
  EXPECT_EQ(c.PlotDigits[1], 0);
  const PlotCurve flat = scale(7, 7, false);  // no range: the data value, no division by zero
  EXPECT_EQ(flat.MinV[1], 7);
  EXPECT_EQ(flat.MaxV[1], 7);
  EXPECT_TRUE(std::isfinite(flat.Interval[1]));

  // Screen coordinates: Y grows downwards, a log of a value <= 0 is -999.
  const SmallRect r{100, 50, 500, 350};
  PlotCurve k;
  k.MinV = {0, 0};
  k.MaxV = {100, 100};
  EXPECT_EQ(PropertyPlotToScreen(r, 1, 50, k), 300);
  EXPECT_EQ(PropertyPlotToScreen(r, 2, 1e9, k), -32766);
  EXPECT_EQ(PropertyPlotToScreen(r, 2, 1000, c), 110);
  EXPECT_EQ(PropertyPlotToScreen(r, 2, 0, c), -999);
}

// Where a curve crosses a value of one coordinate: the other coordinate,
// interpolated linearly.
std::optional<double> CrossingAt(const std::vector<double>& along, const std::vector<double>& other, double v) {
  for (size_t k = 1; k < along.size(); ++k) {
    const double a = along[k - 1], b = along[k];
    if ((a - v) * (b - v) <= 0 && a != b) return other[k - 1] + (v - a) / (b - a) * (other[k] - other[k - 1]);
  }
  return std::nullopt;
}

const PlotText* TextWith(const PlotTab& tab, const std::string& text) {
  for (const PlotText& t : tab.Texts)
    if (t.theText == text) return &t;
  return nullptr;
}

class PropPlotTest : public testing_support::EquationTextTest {
 protected:
  void SetUp() override {
    EquationTextTest::SetUp();
    UnitInfo() = UnitInfoRec{};
    Plots().DisposeAll();
    PropPlotSettings() = PropPlotMemory{};
  }
  void TearDown() override {
    for (SubstanceRec& s : SubstanceTable()) s.ReferenceState = 0;
    InvalidateGenEOSCache();
    InstallMacroRecorder(nullptr);
    Routes().MacroRunning = false;
    EquationTextTest::TearDown();
  }
  // The dialog opened on a substance and diagram, every box emptied.
  void Open(const std::string& substance, PropPlotKind kind) {
    m.Activate(substance);
    ASSERT_GE(m.SubstanceNo, 0);
    ASSERT_EQ(m.Items[static_cast<size_t>(m.SubstanceNo)].Name, substance);
    if (kind != PropPlotKind::Psy) m.ChooseKind(kind);
    for (size_t i = 0; i < 6; ++i) {
      m.First.Checked[i] = m.Second.Checked[i] = false;
      m.First.Text[i].clear();
      m.Second.Text[i].clear();
    }
  }
  void Set(PropPlotGroup& g, int box, const std::string& text) {
    g.Checked[static_cast<size_t>(box - 1)] = true;
    g.Text[static_cast<size_t>(box - 1)] = text;
  }
  std::vector<const PlotCurve*> CurvesOf(const PlotTab& tab, int code) {
    std::vector<const PlotCurve*> out;
    for (const PlotCurve& c : tab.Curves)
      if (c.TableNo == code) out.push_back(&c);
    return out;
  }
  FixedPitchMeasure measure;
  PropPlotModel m{&measure};
};

TEST_F(PropPlotTest, SteamTsDiagramMeetsIapws95) {
  Open("Steam_IAPWS", PropPlotKind::TS);
  EXPECT_TRUE(m.VHVisible);
  EXPECT_TRUE(m.ReferenceVisible);
  Set(m.First, 1, "1000");
  m.SetShowQuality(false);
  ASSERT_TRUE(m.Ok());
  PlotTab* tab = Plots().Tab(m.PlotNumber);
  ASSERT_NE(tab, nullptr);
  ASSERT_EQ(tab->Curves.size(), 3u);
  const PlotCurve& liquid = tab->Curves[0];
  const PlotCurve& vapour = tab->Curves[1];
  EXPECT_EQ(liquid.TableNo, -11);
  EXPECT_EQ(vapour.TableNo, -12);
  // Saturated entropies at 100 C (IAPWS-95 tables): 1.3072 and 7.3542 kJ/kg-K.
  EXPECT_NEAR(CrossingAt(liquid.Y, liquid.X, 100).value_or(0), 1.3072, 0.002);
  EXPECT_NEAR(CrossingAt(vapour.Y, vapour.X, 100).value_or(0), 7.3542, 0.002);
  const PlotCurve& isobar = tab->Curves[2];
  EXPECT_EQ(isobar.TableNo, -13);
  ASSERT_GE(isobar.X.size(), 2u);
  EXPECT_NEAR(isobar.X[0], 2.138, 0.002);
  EXPECT_NEAR(isobar.X[1], 6.585, 0.002);
  EXPECT_NEAR(isobar.Y[0], 179.88, 0.02);
  EXPECT_EQ(isobar.ConstValue, 1000);
  EXPECT_EQ(isobar.YScale, 2);
  // The label sits halfway between the saturated states.
  const PlotText* label = TextWith(*tab, " 1000 kPa ");
  ASSERT_NE(label, nullptr);
  const SmallRect& r = tab->Settings.PlotClipRect;
  const PlotCurve& last = tab->Curves.back();
  const int xs = PropertyPlotToScreen(r, 1, (isobar.X[0] + isobar.X[1]) / 2, last);
  const int ys = PropertyPlotToScreen(r, 2, isobar.Y[0], last);
  EXPECT_EQ(label->theRect.Left, xs - 8 * 10 / 3);
  EXPECT_EQ(label->theRect.Top, ys - 14 / 3);
  const PlotText* xTitle = TextWith(*tab, "s [kJ/kg-K]");
  const PlotText* yTitle = TextWith(*tab, "T [\u00B0C]");
  ASSERT_TRUE(xTitle && yTitle);
  EXPECT_EQ(xTitle->IsAxisTitle, 1);
  EXPECT_EQ(yTitle->IsAxisTitle, 2);
  EXPECT_EQ(yTitle->Orientation, 1);
  EXPECT_EQ(tab->UserCaption, "T-s: Steam_IAPWS");
  EXPECT_NE(TextWith(*tab, "Steam_IAPWS"), nullptr);
  EXPECT_EQ(tab->Settings.SubstanceNo, FindSubstance("Steam_IAPWS"));
  EXPECT_EQ(tab->Settings.UnitSettings, 1 | 2 | 4 | 8 | 16);
  // Axes: the whole dome and isobar inside, the same scale on every curve.
  for (const PlotCurve& c : tab->Curves) {
    EXPECT_EQ(c.MinV, liquid.MinV);
    EXPECT_EQ(c.MaxV, liquid.MaxV);
  }
  EXPECT_LE(liquid.MinV[0], 0.0);
  EXPECT_GE(liquid.MaxV[1], 373.9);
}

TEST_F(PropPlotTest, R134aPhDiagramRecordsAndReplaysItsLine) {
  CollectingMacroRecorder recorder;
  InstallMacroRecorder(&recorder);
  Open("R134a", PropPlotKind::PH);
  EXPECT_EQ(m.First.Caption, "T =");
  EXPECT_EQ(m.Second.Caption, "s=");
  Set(m.First, 1, "-20");
  Set(m.First, 2, "40");
  Set(m.Second, 1, "1");
  m.SetShowQuality(true);
  ASSERT_TRUE(m.Ok());
  ASSERT_EQ(recorder.lines.size(), 1u);
  EXPECT_EQ(recorder.lines[0], "PropPlot R134a PH 2 -20 40 1 1 DoQLines");
  const PlotTab& tab = *Plots().Tab(m.PlotNumber);
  ASSERT_EQ(tab.Curves.size(), 9u);
  EXPECT_EQ(tab.Curves[0].TableNo, -41);
  EXPECT_EQ(tab.Curves[0].DoSpline, 1);
  EXPECT_EQ(tab.Curves[1].DoSpline, 0);
  const auto isotherms = CurvesOf(tab, -43);
  const auto quality = CurvesOf(tab, -44);
  const auto entropy = CurvesOf(tab, -46);
  ASSERT_EQ(isotherms.size(), 2u);
  ASSERT_EQ(quality.size(), 4u);
  ASSERT_EQ(entropy.size(), 1u);
  for (int q = 0; q < 4; ++q) EXPECT_DOUBLE_EQ(quality[static_cast<size_t>(q)]->ConstValue, 0.2 * (q + 1));
  EXPECT_EQ(entropy[0]->LineNo, 4);
  for (const PlotCurve& c : tab.Curves) EXPECT_EQ(c.LogLinear[1], 1);
  // Points 17 and 18 of the -20 C isotherm: the saturated states at P_sat.
  const PlotCurve& cold = *isotherms[0];
  ASSERT_GE(cold.X.size(), 18u);
  EXPECT_NEAR(cold.Y[16], 132.82, 0.1);
  EXPECT_NEAR(cold.Y[17], 132.82, 0.1);
  EXPECT_NEAR(cold.X[16], 25.49, 0.05);
  EXPECT_NEAR(cold.X[17], 238.41, 0.05);
  EXPECT_NE(TextWith(tab, "h [kJ/kg]"), nullptr);
  EXPECT_EQ(tab.UserCaption, "P-h: R134a");

  // The recorded line replays into the same plot.
  const auto request = ParsePropPlotMacroLine(recorder.lines[0]);
  ASSERT_TRUE(request.has_value());
  EXPECT_EQ(request->FirstTexts, (std::vector<std::string>{"-20", "40"}));
  int replayed = 0;
  ASSERT_TRUE(RunPropPlotMacro(*request, &measure, &replayed));
  ASSERT_EQ(replayed, 2);
  EXPECT_EQ(Plots().Tab(2)->Curves.size(), 9u);
  EXPECT_EQ(Plots().Tab(2)->Curves[2].X, cold.X);

  // In the default reference state (h = 0 and s = 0 for the saturated liquid
  // at -40 C) s = 1.8 kJ/kg-K lies beyond the diagram: the line is not drawn
  // and its box is cleared, so the record keeps the count only.
  recorder.lines.clear();
  m.Second.Text[0] = "1.8";
  m.Second.Checked[0] = true;
  ASSERT_TRUE(m.Ok());
  EXPECT_TRUE(CurvesOf(*Plots().Tab(m.PlotNumber), -46).empty());
  EXPECT_FALSE(m.Second.Checked[0]);
  EXPECT_EQ(recorder.lines[0], "PropPlot R134a PH 2 -20 40 1 DoQLines");

  // With the IIR reference state (h = 200, s = 1 at 0 C) the saturated
  // liquid at 0 C has h = 200 and the s = 1.8 line lies in the vapour.
  recorder.lines.clear();
  PropPlotModel iir(&measure);
  iir.Activate("R134a");
  iir.ChooseReference(3);
  for (size_t i = 0; i < 6; ++i) iir.First.Checked[i] = iir.Second.Checked[i] = false;
  Set(iir.First, 1, "-20");
  Set(iir.First, 2, "40");
  Set(iir.First, 3, "0");
  Set(iir.Second, 1, "1.8");
  ASSERT_TRUE(iir.Ok());
  EXPECT_EQ(recorder.lines[0], "PropPlot R134a PH 3 -20 40 0 1 1.8 DoQLines");
  const PlotTab& it = *Plots().Tab(iir.PlotNumber);
  EXPECT_EQ(CurvesOf(it, -46).size(), 1u);
  const PlotCurve& zero = *CurvesOf(it, -43)[2];
  ASSERT_GE(zero.X.size(), 18u);
  EXPECT_NEAR(zero.X[16], 200.0, 0.01);
  EXPECT_NEAR(zero.Y[16], 293.0, 0.5);
  EXPECT_EQ(SubstanceTable()[static_cast<size_t>(FindSubstance("R134a"))].ReferenceState, 3);
}

TEST_F(PropPlotTest, WaterTvRecordAndIdealGasWithoutDome) {
  CollectingMacroRecorder recorder;
  InstallMacroRecorder(&recorder);
  Open("Water", PropPlotKind::TV);
  Set(m.First, 3, "500");
  m.SetShowQuality(false);
  ASSERT_TRUE(m.Ok());
  ASSERT_EQ(recorder.lines.size(), 1u);
  EXPECT_EQ(recorder.lines[0], "PropPlot Water TV 1 500 0 ");
  EXPECT_EQ(Plots().Tab(m.PlotNumber)->Curves.front().LogLinear[0], 1);

  PropPlotModel air(&measure);
  air.Activate("Air");
  air.ChooseKind(PropPlotKind::TS);
  EXPECT_EQ(air.SubTypeID, 1);
  EXPECT_FALSE(air.QualityVisible);
  for (size_t i = 0; i < 6; ++i) air.First.Checked[i] = air.Second.Checked[i] = false;
  Set(air.First, 1, "100");
  Set(air.First, 2, "500");
  ASSERT_TRUE(air.Ok());
  const PlotTab& tab = *Plots().Tab(air.PlotNumber);
  ASSERT_EQ(tab.Curves.size(), 2u);
  EXPECT_EQ(tab.Curves[0].TableNo, -13);  // the first isobar opens the plot
  EXPECT_EQ(tab.Curves[0].YScale, 1);
  EXPECT_EQ(tab.Curves[1].YScale, 2);
  EXPECT_EQ(tab.Curves[1].Style[1], 2);
  // Labels inclined along the lines.
  const PlotText* label = TextWith(tab, " 500 kPa ");
  ASSERT_NE(label, nullptr);
  EXPECT_EQ(label->Orientation, 2);
  EXPECT_NE(label->Angle, 0);
}

TEST_F(PropPlotTest, PsychrometricChartNormalAndMollier) {
  Open("AirH2O", PropPlotKind::Psy);
  EXPECT_EQ(m.PropPlotType, PropPlotKind::Psy);
  EXPECT_FALSE(m.KindButtonsVisible);
  EXPECT_TRUE(m.PsychrometricVisible);
  EXPECT_EQ(m.QualityCaption, "Show lines of constant rel. humidity");
  EXPECT_TRUE(m.QualityChecked);
  EXPECT_EQ(m.First.Caption, "wb=");
  Set(m.First, 1, "15");
  Set(m.Second, 1, "0.85");
  m.PressureText = "101.325";
  ASSERT_TRUE(m.Ok());
  const PlotTab& tab = *Plots().Tab(m.PlotNumber);
  const PlotCurve& sat = tab.Curves[0];
  EXPECT_EQ(sat.TableNo, -51);
  EXPECT_DOUBLE_EQ(sat.ConstValue, 101.325);
  EXPECT_NEAR(CrossingAt(sat.X, sat.Y, 20).value_or(0), 0.01468, 1e-4);
  EXPECT_NE(TextWith(tab, "Pressure = 101.3 [kPa]       "), nullptr);
  EXPECT_EQ(tab.UserCaption, "Psychrometric Plot");
  EXPECT_EQ(CurvesOf(tab, -52).size(), static_cast<size_t>(m.NQ));
  EXPECT_EQ(CurvesOf(tab, -53).size(), 1u);
  EXPECT_EQ(CurvesOf(tab, -56).size(), 1u);
  // The temperature axis spans the saturation line.
  EXPECT_DOUBLE_EQ(sat.MinV[0], *std::min_element(sat.X.begin(), sat.X.end()));

  PropPlotModel mollier(&measure);
  mollier.Activate("AirH2O");
  mollier.Mollier = true;
  ASSERT_TRUE(mollier.Ok());
  const PlotTab& mt = *Plots().Tab(mollier.PlotNumber);
  EXPECT_EQ(mt.Curves[0].TableNo, -59);
  EXPECT_LT(*std::max_element(mt.Curves[0].X.begin(), mt.Curves[0].X.end()), 0.2);  // humidity ratio on X
  EXPECT_NE(TextWith(mt, "Humidity Ratio"), nullptr);
}

TEST_F(PropPlotTest, DialogLayoutFollowsSubstanceAndKind) {
  m.Activate("Steam_IAPWS");
  m.ChooseKind(PropPlotKind::TH);
  EXPECT_EQ(m.PropPlotType, PropPlotKind::TH);
  // An ideal gas cannot draw T-h: the kind falls back to T-s.
  const auto air = std::find_if(m.Items.begin(), m.Items.end(), [](const PropPlotItem& i) { return i.Name == "Air"; });
  m.ChooseSubstance(static_cast<int>(air - m.Items.begin()));
  EXPECT_EQ(m.PropPlotType, PropPlotKind::TS);
  EXPECT_FALSE(m.THEnabled);
  EXPECT_FALSE(m.VHVisible);
  // Brines and the "_MH" twins are not offered.
  for (const PropPlotItem& i : m.Items) {
    EXPECT_EQ(i.Name.find("_MH"), std::string::npos) << i.Name;
    EXPECT_NE(SubstanceTable()[static_cast<size_t>(i.Number)].Kind, 102) << i.Name;
  }
  // A Helmholtz fluid on T-s: the h-or-v panel turns the second group into h lines.
  m.Activate("R134a");
  m.ChooseKind(PropPlotKind::TS);
  EXPECT_TRUE(m.VHVisible);
  EXPECT_EQ(m.Second.Caption, "v =");
  EXPECT_EQ(m.Second.Units, " [m^3/kg]");
  m.ChooseConstantH(true);
  EXPECT_EQ(m.Second.Caption, "h =");
  EXPECT_GT(m.NS, 0);
  // The caption line toggles the group; typing checks, emptying unchecks.
  ASSERT_TRUE(m.First.Checked[0]);
  m.ClickGroup(1, 30);
  EXPECT_TRUE(m.First.Checked[0]);
  m.ClickGroup(1, 5);
  EXPECT_EQ(m.First.Checked, (std::array<bool, 6>{}));
  EXPECT_EQ(m.First.Title, "[ ] Include lines of ");
  m.ClickGroup(1, 5);
  for (int i = 0; i < 6; ++i)
    EXPECT_EQ(m.First.Checked[static_cast<size_t>(i)], !m.First.Text[static_cast<size_t>(i)].empty());
  EXPECT_EQ(m.First.Title, "[X] Include lines of ");
  m.First.Text[5].clear();
  m.PressEdit(6);
  EXPECT_TRUE(m.First.Checked[5]);
  m.LeaveEdit(6);
  EXPECT_FALSE(m.First.Checked[5]);
}

TEST_F(PropPlotTest, BadEntriesMakeNoPlotAndCancelKeepsTheReference) {
  Open("R134a", PropPlotKind::PH);
  Set(m.First, 1, "-20");
  Set(m.Second, 1, "1.8");
  Set(m.Second, 2, "abc");
  ASSERT_FALSE(m.Ok());
  EXPECT_EQ(m.RefusedBox, 12);
  EXPECT_EQ(Plots().Count(), 0);
  // The same entry under a macro names the field and the text.
  m.MacroRunning = true;
  ASSERT_FALSE(m.Ok());
  EXPECT_EQ(ErrorState, kMsgStoredText);
  const std::string text = LoadMessage(kMsgStoredText);
  EXPECT_NE(text.find("2 of the second group (s=)"), std::string::npos) << text;
  EXPECT_NE(text.find("'abc'"), std::string::npos) << text;
  const auto bad = ParsePropPlotMacroLine("PropPlot R134a PH 1 x2 0 DoQLines");
  ASSERT_TRUE(bad.has_value());
  ClearError();
  EXPECT_FALSE(RunPropPlotMacro(*bad, &measure));
  EXPECT_EQ(ErrorState, kMsgStoredText);
  EXPECT_EQ(Plots().Count(), 0);

  // A substance the list does not hold is refused by name, not replaced by
  // the first fluid of the list; an unknown name stays "not a substance".
  for (const char* line : {"PropPlot R407C_MH TS 1 100 0 ", "PropPlot EG TS 1 100 0 "}) {
    SCOPED_TRACE(line);
    const auto unlisted = ParsePropPlotMacroLine(line);
    ASSERT_TRUE(unlisted.has_value());
    ClearError();
    EXPECT_FALSE(RunPropPlotMacro(*unlisted, &measure));
    EXPECT_EQ(ErrorState, kMsgStoredText);
    EXPECT_NE(LoadMessage(kMsgStoredText).find(unlisted->Substance), std::string::npos);
    EXPECT_EQ(Plots().Count(), 0);
    PropPlotModel u(&measure);
    u.Activate(unlisted->Substance);
    EXPECT_EQ(u.SubstanceNo, -1);
  }
  const auto unknown = ParsePropPlotMacroLine("PropPlot NoSuchFluid TS 1 100 0 ");
  ASSERT_TRUE(unknown.has_value());
  ClearError();
  EXPECT_FALSE(RunPropPlotMacro(*unknown, &measure));
  EXPECT_EQ(ErrorState, kMsgNotASubstance);
  ClearError();

  // A reference state chosen and cancelled is put back.
  const size_t r134a = static_cast<size_t>(FindSubstance("R134a"));
  PropPlotModel c(&measure);
  c.Activate("R134a");
  const std::string before = c.First.Text[0];
  c.ChooseReference(1);
  EXPECT_EQ(SubstanceTable()[r134a].ReferenceState, 1);
  c.Cancel();
  EXPECT_EQ(SubstanceTable()[r134a].ReferenceState, 0);
  EXPECT_FALSE(before.empty());
}

}  // namespace
}  // namespace zor
