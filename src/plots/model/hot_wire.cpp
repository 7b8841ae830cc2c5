/*
 * Carries table values into a tab's curves and lets axes and texts follow. CurvePass finds each
 * curve's table and columns, copies or rebuilds the points and collects the extremes per axis;
 * Rescale turns those extremes into new limits; TextPass then places texts with the limits now in
 * force, so it has to run last. The passes share the array of three axis tracks (X, first Y,
 * second Y) and the changed flag, which decides whether the undo copy is dropped.
 */
#include "plots/model/hot_wire.h"

#include <algorithm>
#include <cmath>

#include "core/document_state.h"
#include "core/model.h"
#include "core/numformat.h"
#include "core/textutil.h"
#include "core/values.h"
#include "plots/model/plot_math.h"
#include "plots/model/plot_section.h"
#include "tables/table_model.h"

namespace zor {
namespace {

constexpr int kArraysKind = 3;

// Min and Max start the wrong way round so that the first value sets both. Carrier points into
// tab.Curves, so no curve may be added or removed between CurvePass and Rescale.
struct AxisTrack {
  double Min = 1e308, Max = -1e308;
  bool Seen = false;
  PlotCurve* Carrier = nullptr;
};

bool Empty(double v) { return v >= kNotSet; }

// The curve's table: its number when that table still has the name the curve
// last saw; else the table of that name; for Arrays and Integral curves the
// only table of the kind. Keeps the number and the name up to date.
TableRec* ResolveTable(PlotCurve& c) {
  const int kind = c.TableNo;
  TableRec* t = TableByID(kind, c.PlotTableID);
  // An empty former name accepts the number as it is and records the name, from then on the name
  // must agree too, apart from case.
  if (t && (c.FormerTableName.empty() || UpperCase(t->Name) == UpperCase(c.FormerTableName))) {
    c.FormerTableName = t->Name;
    return t;
  }
  if (!c.FormerTableName.empty()) {
    const std::string want = UpperCase(c.FormerTableName);
    // Table numbers shift when tables are moved, so the name decides here and the number is
    // corrected to match.
    for (int id = 1; id <= TableCount(kind); ++id)
      if (UpperCase(TableByID(kind, id)->Name) == want) {
        c.PlotTableID = id;
        return TableByID(kind, id);
      }
  }
  if ((kind == 3 || kind == 4) && TableCount(kind) == 1) {
    c.PlotTableID = 1;
    c.FormerTableName = TableByID(kind, 1)->Name;
    return TableByID(kind, 1);
  }
  // The former name is kept, so a table that gets this name later can still be found.
  c.PlotTableID = 0;
  return nullptr;
}

// Column of an axis: by title (without its units line) in Arrays tables, by
// variable number elsewhere; 0 when none.
int AxisColumn(const TableRec& t, const PlotCurve& c, size_t i) {
  for (int col = 1; col <= t.ColumnCount(); ++col) {
    const TDataLink& l = *t.Col(col);
    if (t.Kind == kArraysKind) {
      // A title without a line break is compared whole, because find then answers npos and substr
      // takes everything.
      const std::string title = l.Title.substr(0, l.Title.find('\r'));
      if (title == c.AxisName[i]) return col;
    } else if (l.VarNo == c.AxisVar[i]) {
      return col;
    }
  }
  return 0;
}

double RowValue(const TableRec& t, int col, int row, const PlotCurve& c, size_t i) {
  // String columns have no number to plot, so the row number stands in and such a cell never
  // counts as empty.
  if (c.Style[i] == DecStyle::StrVar) return row;
  return t.Cell(row, col);
}

double PointUncertainty(const TableRec& t, int col, int row) {
  const TDataLink& l = *t.Col(col);
  if (!t.ShowMTRUncertainty) return 0;
  const BlockRec& main = MainBlock();
  // Variable numbers count from 1, so variable 1 is element 0. A column without a usable variable
  // answers 0, as one without an uncertainty does.
  if (l.VarNo < 1 || l.VarNo > static_cast<int>(main.Variable.size())) return 0;
  const VariableRec& v = main.Variable[static_cast<size_t>(l.VarNo - 1)];
  if (v.UncertaintyPos < 0 || v.Uncertainty >= kNotSet) return 0;
  if (row < 0 || static_cast<size_t>(row) >= l.UncertData.size()) return 0;
  return l.UncertData[static_cast<size_t>(row)];
}

void Track(AxisTrack& a, double v) {
  a.Min = std::min(a.Min, v);
  a.Max = std::max(a.Max, v);
  a.Seen = true;
}

// Rebuilds a curve from every row whose X and Y are set; false when fewer
// than two points result (the curve then stays as it was).
bool Rebuild(PlotCurve& c, const TableRec& t, int xc, int yc) {
  // Collected apart from the curve, so that returning false leaves its old points whole.
  std::vector<double> x, y;
  for (int r = 1; r <= t.RowCount(); ++r) {
    const double xv = RowValue(t, xc, r, c, 0), yv = RowValue(t, yc, r, c, 1);
    if (Empty(xv) || Empty(yv)) continue;
    x.push_back(xv);
    y.push_back(yv);
  }
  if (x.size() < 2 || x.size() > static_cast<size_t>(kMaxPlotPoints)) return false;
  c.NPts = static_cast<int16_t>(x.size());
  // LastRun now holds the number of filled rows; CurvePass compares it with rows - empty to see
  // whether another rebuild is due.
  c.LastRun = c.NPts;
  c.X = std::move(x);
  c.Y = std::move(y);
  // Resizing keeps the error values already there and pads with 0: {0.5, 0.5} becomes {0.5, 0.5,
  // 0} for three points.
  for (auto* arrays : {&c.Uncertainty, &c.MUncertainty})
    for (auto& a : *arrays)
      if (a) a->resize(static_cast<size_t>(c.NPts), 0.0);
  return true;
}

void CurvePass(PlotTab& tab, std::array<AxisTrack, 3>& axes, bool& changed) {
  bool y1Started = false, y2Started = false;
  for (size_t ci = 0; ci < tab.Curves.size(); ++ci) {
    PlotCurve& c = tab.Curves[ci];
    if (c.X.empty()) continue;
    // A carrier is set before its own points are tracked; setting it later would wipe extremes
    // already collected for that axis.
    if (ci == 0) axes[0] = AxisTrack{1e308, -1e308, false, &c};
    if (c.YScale == 2 && !y2Started) {
      y2Started = true;
      axes[2] = AxisTrack{1e308, -1e308, false, &c};
    } else if (c.YScale != 2 && !y1Started) {
      y1Started = true;
      axes[1] = AxisTrack{1e308, -1e308, false, &c};
    }
    // Property plots use negative numbers here and have no table to read from.
    if (c.TableNo <= 0 || c.TableNo > 4) continue;
    TableRec* t = ResolveTable(c);
    if (!t) continue;
    const int xc = AxisColumn(*t, c, 0), yc = AxisColumn(*t, c, 1);
    if (!xc || !yc) continue;
    const int rows = t->RowCount();
    if (c.HotWire && c.PlotAllRowsinTable && rows > 0) {
      int empty = 0;
      for (int r = 1; r <= rows; ++r)
        if (Empty(RowValue(*t, xc, r, c, 0)) || Empty(RowValue(*t, yc, r, c, 1))) ++empty;
      // With 4 rows, one of them empty, and LastRun 2, the count differs (2 against 3) and the
      // curve is rebuilt.
      if (c.LastRun != rows - empty) {
        if (Rebuild(c, *t, xc, yc)) changed = true;
        continue;
      }
    }
    // The table has become shorter than the curve's range: the curve keeps its points and adds
    // nothing to the axis extremes.
    if (c.LastRun > rows) continue;
    AxisTrack& yAxis = axes[c.YScale >= 2 ? 2 : 1];
    // k counts points and r counts rows. They part at the first empty row: with row 3 empty, row 4
    // is point k = 2.
    int k = 0;
    for (int r = std::max<int>(c.FirstRun, 1); r <= c.LastRun; ++r) {
      const double v[2] = {RowValue(*t, xc, r, c, 0), RowValue(*t, yc, r, c, 1)};
      if (Empty(v[0]) || Empty(v[1])) continue;
      if (k >= c.NPts || static_cast<size_t>(k) >= c.X.size() || static_cast<size_t>(k) >= c.Y.size()) break;
      std::vector<double>* data[2] = {&c.X, &c.Y};
      const int cols[2] = {xc, yc};
      for (size_t i = 0; i < 2; ++i) {
        double& stored = (*data[i])[static_cast<size_t>(k)];
        if (c.HotWire && stored != v[i]) {
          stored = v[i];
          changed = true;
        }
        // The stored value is tracked, so a curve that is not hot-wired still takes part in
        // scaling, with the points it shows.
        Track(i == 0 ? axes[0] : yAxis, stored);
        auto& u = c.Uncertainty[i];
        if (c.HotWire && c.DoUncertainty[i] && u && c.ErrorBarButtonNo[i] == 0 &&
            static_cast<size_t>(k) < u->size())
          (*u)[static_cast<size_t>(k)] = PointUncertainty(*t, cols[i], r);
      }
      ++k;
    }
  }
}

void Rescale(PlotTab& tab, std::array<AxisTrack, 3>& axes, bool& changed) {
  for (size_t a = 0; a < 3; ++a) {
    AxisTrack& ax = axes[a];
    // AutoAxisScaling is used from element 1: 1 for X, 2 and 3 for the two Y axes. An axis without
    // tracked points keeps its limits.
    if (!tab.Settings.AutoAxisScaling[a + 1] || !ax.Seen || !ax.Carrier) continue;
    // Both Y axes use element 1 of the per-axis fields, since a curve belongs to one Y scale at a
    // time.
    const size_t e = a == 0 ? 0 : 1;
    PlotCurve& src = *ax.Carrier;
    const bool log = src.LogLinear[e] == 1;
    AutoScale s = AutomaticAxisScale(ax.Min, ax.Max, log);
    src.MinV[e] = s.Min;
    src.MaxV[e] = s.Max;
    src.MajorTicks[e] = static_cast<int16_t>(s.MajorTicks);
    if (log) {
      src.Style[e] = DecStyle::FloatDecimal;
      src.PlotDigits[e] = 0;
    } else {
      src.Style[e] = DecStyle::Auto;
      // Limits 0 to 100 with 5 major ticks give an interval of 20; zero ticks would divide by
      // zero.
      if (src.MajorTicks[e] != 0) src.Interval[e] = (src.MaxV[e] - src.MinV[e]) / src.MajorTicks[e];
    }
    // Each curve holds its own copy of the limits, so those sharing the axis must receive them
    // too, or they would be placed by different scales.
    for (PlotCurve& c : tab.Curves) {
      if (&c == &src) continue;
      if (a == 0 && c.XScale != 1) continue;
      if (a > 0 && c.YScale != src.YScale) continue;
      c.MinV[e] = src.MinV[e];
      c.MaxV[e] = src.MaxV[e];
      c.LogLinear[e] = src.LogLinear[e];
      c.ZeroLine[e] = src.ZeroLine[e];
      if (a > 0) c.MajorTicks[e] = src.MajorTicks[e];
    }
    MarkDocumentChanged();
    changed = true;
  }
}

// Value 3 on 0 to 10 with origin 100 and extent 400 gives 220. A negative extent runs upwards: 97
// on 0 to 100 from 400 over -300 gives 109. Equal limits and logarithms of values not above zero
// answer 32600, far off the plot.
int PixelOf(double v, double lo, double hi, bool log, int origin, int extent) {
  double f = 0;
  if (log) {
    if (v <= 0 || lo <= 0 || hi <= 0) return 32600;
    f = (std::log10(v) - std::log10(lo)) / (std::log10(hi) - std::log10(lo));
  } else {
    f = (v - lo) / (hi - lo);
  }
  const double p = origin + std::round(f * extent);
  if (!std::isfinite(p)) return 32600;
  // Clamping comes before the cast, as a double beyond the int range has no defined conversion.
  return static_cast<int>(std::clamp(p, -32600.0, 32600.0));
}

const PlotCurve* CurveNumbered(const PlotTab& tab, int plotNo) {
  for (const PlotCurve& c : tab.Curves)
    if (c.PlotNo == plotNo) return &c;
  return nullptr;
}

void TextPass(PlotTab& tab, bool& changed) {
  for (PlotText& t : tab.Texts) {
    // A negative LegendPlotNo names the curve by its PlotNo, and PointNo counts from 1.
    if (t.PointNo >= 1 && t.LegendPlotNo < 0) {
      const PlotCurve* c = CurveNumbered(tab, -t.LegendPlotNo);
      const size_t k = static_cast<size_t>(t.PointNo - 1);
      if (c && k < c->X.size() && k < c->Y.size()) {
        const int px = PixelOf(c->X[k], c->MinV[0], c->MaxV[0], c->LogLinear[0] == 1, tab.H0, tab.HMax - tab.H0);
        const int py = PixelOf(c->Y[k], c->MinV[1], c->MaxV[1], c->LogLinear[1] == 1, tab.V0, tab.VMax - tab.V0);
        const auto left = static_cast<int16_t>(std::clamp(px + t.PointOffsetX + 6, -32768, 32767));
        const auto top = static_cast<int16_t>(std::clamp(py + t.PointOffsetY - 10, -32768, 32767));
        // Only a real move counts as a change, so a second refresh with the same data leaves the
        // text alone.
        if (left != t.theRect.Left || top != t.theRect.Top) {
          t.theRect = {left, top, 999, 999};
          changed = true;
        }
      }
    }
    if (t.VarNo < 0) {
      for (const PlotCurve& c : tab.Curves) {
        if (c.PlotNo != -t.VarNo) continue;
        const size_t eq = t.theText.find('=');
        // "Area = old [m2]" splits into "Area = " and " [m2]" around the new number. Without an
        // equals sign or a bracket, that part is empty.
        const std::string head = eq == std::string::npos ? std::string() : t.theText.substr(0, eq + 1) + " ";
        const size_t br = t.theText.find(" [");
        const std::string tail = br == std::string::npos ? std::string() : t.theText.substr(br);
        t.theText = head + CurveIntegral(c) + tail;
      }
    }
  }
}

}  // namespace

bool RefreshHotWiredCurves(PlotTab& tab, const HotWireOptions& opt) {
  bool changed = false;
  // Tables are read only when an axis scales itself or some curve is hot-wired; otherwise the
  // stored points stand and only the texts are brought up to date.
  bool gate = !opt.PrintingActive &&
              (tab.Settings.AutoAxisScaling[1] || tab.Settings.AutoAxisScaling[2] ||
               tab.Settings.AutoAxisScaling[3] ||
               std::any_of(tab.Curves.begin(), tab.Curves.end(), [](const PlotCurve& c) { return c.HotWire; }));
  if (gate) {
    if (tab.Curves.empty() || opt.UpdatesSuspended) return false;
    std::array<AxisTrack, 3> axes{};
    CurvePass(tab, axes, changed);
    Rescale(tab, axes, changed);
  }
  if (!opt.PrintingActive) TextPass(tab, changed);
  if (changed) {
    tab.UndoTexts.clear();
    tab.UndoObjects.clear();
    tab.UndoCurves.reset();
    tab.UndoType = 0;
    tab.UndoSettings = tab.Settings;
  }
  return changed;
}

}  // namespace zor
